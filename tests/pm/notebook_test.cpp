// The notebook: its page messages and their failure answers, page windows
// sized to the page area, turning pages by tab clicks, page buttons and
// keys, and the BKN_PAGESELECTED notifications its owner receives.
#include <vector>

#include "platform/pm/notebook.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

constexpr USHORT kId = 9;
// The window and tab sizes the tests use.  Tabs stand on the right edge of
// the page, one below the other: the page's right edge lies 4 (margin) + 6
// (back pages) + the tab width inside the window, the first tab's top 4 + 6
// below the window's top, and tabs follow each other every tab height + 2.
constexpr LONG kCx = 400, kCy = 300, kTabCx = 80, kTabCy = 20;

class NotebookTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        book = pm::CreateWindow(owner, WC_NOTEBOOK, "", WS_VISIBLE | BKS_SPIRALBIND, 10, 10, kCx, kCy, owner,
                                HWND_TOP, kId);
        pm::SendMsg(book, BKM_SETDIMENSIONS, pm::MPFromShorts(kTabCx, kTabCy), BKA_MAJORTAB);
        g_behaviour = [this](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* reply) {
            if (h != owner || msg != WM_CONTROL || pm::HiUShort(mp1) != BKN_PAGESELECTED) return false;
            auto* psn = pm::PtrFromMP<PAGESELECTNOTIFY>(mp2);
            selected.push_back({psn->hwndBook, psn->ulPageIdCur, psn->ulPageIdNew});
            if (onSelect) onSelect();
            *reply = 0;
            return true;
        };
    }
    ULONG Insert(const char* tab, USHORT style = BKA_MAJOR | BKA_AUTOPAGESIZE, USHORT order = BKA_LAST,
                 ULONG ref = 0) {
        ULONG id = static_cast<ULONG>(pm::SendMsg(book, BKM_INSERTPAGE, ref, pm::MPFromShorts(style, order)));
        if (id && tab) pm::SendMsg(book, BKM_SETTABTEXT, id, pm::MPFromPtr(tab));
        return id;
    }
    // The centre of the i-th tab (0-based), in desktop coordinates.
    POINTL Tab(int i) {
        LONG x = kCx - 4 - 6 - kTabCx - 1 + kTabCx / 2;
        LONG y = kCy - 4 - 6 - i * (kTabCy + 2) - kTabCy / 2;
        return At(book, x, y);
    }
    ULONG Top() { return static_cast<ULONG>(pm::SendMsg(book, BKM_QUERYPAGEID, 0, pm::MPFromShorts(BKA_TOP, 0))); }
    MRESULT QueryId(ULONG ref, USHORT order, USHORT filter = 0) {
        return pm::SendMsg(book, BKM_QUERYPAGEID, ref, pm::MPFromShorts(order, filter));
    }

    struct Selected {
        HWND book;
        ULONG cur, next;
        bool operator==(const Selected&) const = default;
    };
    HWND book = 0;
    std::vector<Selected> selected;
    std::function<void()> onSelect;
};

TEST_F(NotebookTest, PageMessagesAndTheirFailureAnswers) {
    // Claim: pages are inserted in the order asked for and found again by
    // BKM_QUERYPAGEID; each message answers its failure so that 0 ("none")
    // and BOOKERR_INVALID_PARAMETERS ("no such page") can be told apart.
    EXPECT_EQ(0, QueryId(0, BKA_FIRST)) << "an empty notebook has no first page";
    EXPECT_EQ(0, pm::SendMsg(book, BKM_QUERYPAGEWINDOWHWND, 77)) << "nor windows of pages";
    ULONG b = Insert("B");
    ULONG d = Insert("D");
    ULONG a = Insert("A", BKA_MAJOR, BKA_FIRST);
    ULONG c = Insert("C", BKA_MAJOR, BKA_NEXT, b);
    ULONG minor = Insert(nullptr, BKA_MINOR, BKA_PREV, d);
    ASSERT_TRUE(a && b && c && d && minor) << "every insertion gives a page id";
    EXPECT_EQ(0, Insert("X", BKA_MAJOR, BKA_NEXT, 12345)) << "a reference that is no page";
    EXPECT_EQ(0, Insert("X", BKA_MAJOR, 99)) << "an unknown order";

    std::vector<ULONG> order;
    for (MRESULT id = QueryId(0, BKA_FIRST); id > 0; id = QueryId(static_cast<ULONG>(id), BKA_NEXT))
        order.push_back(static_cast<ULONG>(id));
    EXPECT_EQ((std::vector<ULONG>{a, b, c, minor, d}), order) << "the page order";
    EXPECT_EQ(static_cast<MRESULT>(d), QueryId(c, BKA_NEXT, BKA_MAJOR)) << "the filter skips the minor page";
    EXPECT_EQ(static_cast<MRESULT>(minor), QueryId(0, BKA_LAST, BKA_MINOR));
    EXPECT_EQ(static_cast<MRESULT>(b), Top()) << "the first page inserted is on top";
    EXPECT_TRUE(selected.empty()) << "without a notification";

    struct Case {
        const char* what;
        MRESULT got, want;
    };
    const Case cases[] = {
        {"next after the last page", QueryId(d, BKA_NEXT), 0},
        {"next after no page", QueryId(999, BKA_NEXT), BOOKERR_INVALID_PARAMETERS},
        {"an unknown query order", QueryId(a, 42), BOOKERR_INVALID_PARAMETERS},
        {"the window of a page without one", pm::SendMsg(book, BKM_QUERYPAGEWINDOWHWND, a), 0},
        {"the window of no page", pm::SendMsg(book, BKM_QUERYPAGEWINDOWHWND, 999), BOOKERR_INVALID_PARAMETERS},
        {"tab text of no page", pm::SendMsg(book, BKM_SETTABTEXT, 999, pm::MPFromPtr("x")), FALSE},
        {"status text of no page", pm::SendMsg(book, BKM_SETSTATUSLINETEXT, 999, pm::MPFromPtr("x")), FALSE},
        {"status text", pm::SendMsg(book, BKM_SETSTATUSLINETEXT, a, pm::MPFromPtr("Seite 1")), TRUE},
        {"a window that is none", pm::SendMsg(book, BKM_SETPAGEWINDOWHWND, a, 0xDEAD), FALSE},
        {"a window for no page", pm::SendMsg(book, BKM_SETPAGEWINDOWHWND, 999, pm::MPFromHwnd(owner)), FALSE},
        {"dimensions of an unknown kind", pm::SendMsg(book, BKM_SETDIMENSIONS, pm::MPFromShorts(1, 1), 9), FALSE},
        {"negative dimensions",
         pm::SendMsg(book, BKM_SETDIMENSIONS, pm::MPFromShorts(-1, 5), BKA_PAGEBUTTON), FALSE},
        {"page button dimensions",
         pm::SendMsg(book, BKM_SETDIMENSIONS, pm::MPFromShorts(20, 20), BKA_PAGEBUTTON), TRUE},
        {"minor tabs of no size", pm::SendMsg(book, BKM_SETDIMENSIONS, 0, BKA_MINORTAB), TRUE},
        {"a colour of an unknown region", pm::SendMsg(book, BKM_SETNOTEBOOKCOLORS, CLR_RED, 77), FALSE},
        {"the page colour",
         pm::SendMsg(book, BKM_SETNOTEBOOKCOLORS, CLR_PALEGRAY, BKA_BACKGROUNDPAGECOLORINDEX), TRUE},
        {"turning to no page", pm::SendMsg(book, BKM_TURNTOPAGE, 999), FALSE},
        {"the count of major pages", pm::SendMsg(book, BKM_QUERYPAGECOUNT, 0, BKA_MAJOR), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.what;

    char buf[16];
    BOOKTEXT bt{buf, sizeof buf};
    EXPECT_EQ(7, pm::SendMsg(book, BKM_QUERYSTATUSLINETEXT, a, pm::MPFromPtr(&bt)));
    EXPECT_STREQ("Seite 1", buf);
}

TEST_F(NotebookTest, PageWindowsFillThePageAreaWhileTheirPageIsOnTop) {
    // Claim: an automatically sized page window takes the page area and is
    // shown only while its page is on top; a window of another size keeps
    // its size at the area's top-left corner; turning hides the old window,
    // shows the new one and tells the owner which pages changed places.
    ULONG p1 = Insert("~Tables"), p2 = Insert("~Queries"), p3 = Insert("Form~s", BKA_MAJOR);
    HWND w1 = Make(book, "page1", 0, 0, 0, 0, 0, book);
    HWND w2 = Make(book, "page2", 0, 0, 0, 0, 0, book);
    HWND w3 = Make(owner, "page3", 0, 0, 50, 40, 0, book);   // not yet a child of the notebook
    ASSERT_TRUE(pm::SendMsg(book, BKM_SETPAGEWINDOWHWND, p1, pm::MPFromHwnd(w1)));
    ASSERT_TRUE(pm::SendMsg(book, BKM_SETPAGEWINDOWHWND, p2, pm::MPFromHwnd(w2)));
    ASSERT_TRUE(pm::SendMsg(book, BKM_SETPAGEWINDOWHWND, p3, pm::MPFromHwnd(w3)));
    EXPECT_EQ(book, pm::QueryWindow(w3, QW_PARENT)) << "a page window becomes the notebook's child";
    EXPECT_EQ(static_cast<MRESULT>(w2), pm::SendMsg(book, BKM_QUERYPAGEWINDOWHWND, p2));

    SWP s1{};
    pm::QueryWindowPos(w1, &s1);
    EXPECT_TRUE(pm::IsWindowVisible(w1)) << "the top page's window shows";
    EXPECT_FALSE(pm::IsWindowVisible(w2));
    EXPECT_GT(s1.cx, kCx / 2) << "it is sized to the page area";
    EXPECT_GT(s1.cy, kCy / 2);
    EXPECT_LT(s1.x + s1.cx, kCx - kTabCx) << "left of the tabs";

    Pump();
    POINTL at = Tab(1);
    pm::InjectClick(1, at.x, at.y, 1000);
    Pump();
    EXPECT_EQ((std::vector<Selected>{{book, p1, p2}}), selected) << "the Queries tab was clicked";
    EXPECT_EQ(p2, Top());
    EXPECT_FALSE(pm::IsWindowVisible(w1));
    EXPECT_TRUE(pm::IsWindowVisible(w2));
    SWP s2{};
    pm::QueryWindowPos(w2, &s2);
    EXPECT_EQ(s1.x, s2.x);
    EXPECT_EQ(s1.y, s2.y);
    EXPECT_EQ(s1.cx, s2.cx);
    EXPECT_EQ(s1.cy, s2.cy) << "every automatically sized page gets the same area";

    pm::SendMsg(book, BKM_TURNTOPAGE, p3);
    SWP s3{};
    pm::QueryWindowPos(w3, &s3);
    EXPECT_EQ(50, s3.cx) << "a window without automatic size keeps its size";
    EXPECT_EQ(s1.y + s1.cy, s3.y + s3.cy) << "at the top of the page area";
    EXPECT_EQ(s1.x, s3.x);

    pm::SetWindowPos(book, 0, 0, 0, kCx + 100, kCy, SWP_SIZE);
    pm::SendMsg(book, BKM_TURNTOPAGE, p1);
    pm::QueryWindowPos(w1, &s2);
    EXPECT_EQ(s1.cx + 100, s2.cx) << "a wider notebook has a wider page area";
}

TEST_F(NotebookTest, KeysAndPageButtonsTurnPages) {
    // Claim: with the focus on the notebook Down and Up move between major
    // tabs, Home and End to the first and last; Alt+PageDown and Alt+PageUp
    // turn to the next and previous page of any kind, also from inside a
    // page window the notebook owns; Alt and a tab's mnemonic turn to that
    // tab; the page buttons turn one page either way; nothing turns past the
    // ends.
    ULONG p1 = Insert("~Tables"), p2 = Insert("~Queries"), minor = Insert(nullptr, BKA_MINOR),
          p3 = Insert("Form~s");
    HWND w1 = Make(book, "page1", 0, 0, 0, 0, 0, book);
    pm::SendMsg(book, BKM_SETPAGEWINDOWHWND, p1, pm::MPFromHwnd(w1));
    pm::SetFocus(book);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_DOWN);   // past the last major tab: nothing
    Key(VK_HOME);
    Key(VK_END);
    Key(VK_UP);
    Key(VK_PAGEUP, 0, KC_ALT);
    Key(VK_PAGEDOWN, 0, KC_ALT);
    Key(0, 's', KC_ALT);
    Key(0, 't', KC_ALT);
    Pump();
    EXPECT_EQ((std::vector<Selected>{{book, p1, p2}, {book, p2, p3}, {book, p3, p1}, {book, p1, p3},
                                     {book, p3, p2}, {book, p2, p1}, {book, p1, p2}, {book, p2, p3},
                                     {book, p3, p1}}),
              selected);
    selected.clear();
    pm::SetFocus(w1);
    Key(VK_PAGEDOWN, 0, KC_ALT);
    Pump();
    EXPECT_EQ((std::vector<Selected>{{book, p1, p2}}), selected) << "Alt+PageDown inside the page window";
    selected.clear();

    // The page buttons sit at the bottom right of the page: next at its
    // right edge, previous just left of it.
    pm::SendMsg(book, BKM_SETDIMENSIONS, pm::MPFromShorts(20, 20), BKA_PAGEBUTTON);
    LONG pageRight = kCx - 4 - 6 - kTabCx;
    LONG y = 4 + 6 + 2 + 2 + 10;   // margin, back pages, strip gap; the strip is at least 24 high
    POINTL next = At(book, pageRight - 3 - 10, y), prev = At(book, pageRight - 3 - 20 - 2 - 10, y);
    pm::InjectClick(1, next.x, next.y, 1000);
    pm::InjectClick(1, prev.x, prev.y, 3000);
    Pump();
    EXPECT_EQ((std::vector<Selected>{{book, p2, minor}, {book, minor, p2}}), selected)
        << "the page buttons also reach the minor page";
}

TEST_F(NotebookTest, DeletingTheTopPageTurnsToItsNeighbour) {
    // Claim: deleting the page on top puts the next page (or, at the end, the
    // previous one) on top and says so, naming no old page; deleting every
    // page leaves none on top.
    ULONG p1 = Insert("A"), p2 = Insert("B"), p3 = Insert("C");
    HWND w1 = Make(book, "page1", 0, 0, 0, 0, 0, book);
    pm::SendMsg(book, BKM_SETPAGEWINDOWHWND, p1, pm::MPFromHwnd(w1));
    EXPECT_TRUE(pm::SendMsg(book, BKM_DELETEPAGE, p1, BKA_SINGLE));
    EXPECT_FALSE(pm::IsWindowVisible(w1)) << "the deleted page's window is hidden";
    EXPECT_TRUE(pm::IsWindow(w1)) << "but not destroyed";
    pm::SendMsg(book, BKM_TURNTOPAGE, p3);
    EXPECT_TRUE(pm::SendMsg(book, BKM_DELETEPAGE, p3, BKA_SINGLE));
    EXPECT_FALSE(pm::SendMsg(book, BKM_DELETEPAGE, p3, BKA_SINGLE)) << "a page is deleted once";
    EXPECT_TRUE(pm::SendMsg(book, BKM_DELETEPAGE, 0, BKA_ALL));
    EXPECT_EQ((std::vector<Selected>{{book, 0, p2}, {book, p2, p3}, {book, 0, p2}, {book, 0, 0}}), selected);
    EXPECT_EQ(0, QueryId(0, BKA_FIRST));
}

TEST_F(NotebookTest, AnOwnerMayDestroyTheNotebookWhenAPageIsSelected) {
    // Claim: the notebook does nothing more after telling its owner of a
    // page change, so an owner may destroy it in reply.
    Insert("A");
    ULONG p2 = Insert("B");
    onSelect = [this] { pm::DestroyWindow(book); };
    pm::SetFocus(book);
    Key(VK_DOWN);
    Pump();
    ASSERT_EQ(1u, selected.size());
    EXPECT_EQ(p2, selected[0].next);
    EXPECT_FALSE(pm::IsWindow(book));
}

TEST_F(NotebookTest, PaintsTheTopTabInThePageColour) {
    // Claim: the page and the tab of the top page are drawn in the page
    // colour, the other tabs in the tab colour.
    Insert("A");
    Insert("B");
    pm::SendMsg(book, BKM_SETNOTEBOOKCOLORS, CLR_YELLOW, BKA_BACKGROUNDPAGECOLORINDEX);
    pm::SendMsg(book, BKM_SETNOTEBOOKCOLORS, CLR_CYAN, BKA_BACKGROUNDMAJORCOLORINDEX);
    Pump();
    POINTL top = Tab(0), other = Tab(1);
    // Near the tab's right end, away from its text.
    EXPECT_EQ(gpi::ColorRGB(CLR_YELLOW), pm::QueryDesktopPixel(top.x + kTabCx / 2 - 3, top.y));
    EXPECT_EQ(gpi::ColorRGB(CLR_CYAN), pm::QueryDesktopPixel(other.x + kTabCx / 2 - 3, other.y));
    POINTL page = At(book, kCx / 3, kCy / 2);
    EXPECT_EQ(gpi::ColorRGB(CLR_YELLOW), pm::QueryDesktopPixel(page.x, page.y));
}

} // namespace
} // namespace pmtest
