// The notebook wrapper: pages, tabs, status texts and page windows through
// the window system's notebook, and every refusal of the control mapped to
// its error code and text, with the out parameters left at 0.
#include "foundation/notebook.h"

#include <cstring>
#include <functional>
#include <string>

#include "platform/pm/notebook.h"
#include "tests/foundation/ctltest.h"

namespace kvtest {
namespace {

// The owner gets this id in the low half of a notification's mp1, so the page-turn check compares
// against it. The extra notebooks of the refusal test take kId + 1 and kId + 2 to stay distinct
// under the same owner.
constexpr ULONG kId = 701;

// A notebook that refuses every size and colour, so that each request
// shows the code it maps to.
PFNWP g_notebookProc = nullptr;
// Forwarding uses the procedure that SubclassWindow handed back, so this one can serve only a
// window whose former procedure is already in g_notebookProc.
MRESULT RefusingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // FALSE is the control's failure answer. Which error code results then depends only on the
    // dimension or region the caller asked for, since every request of these two kinds fails
    // alike.
    if (msg == BKM_SETDIMENSIONS || msg == BKM_SETNOTEBOOKCOLORS) return FALSE;
    return g_notebookProc(hwnd, msg, mp1, mp2);
}

// Gives each test a notebook of its own, without pages, as a child of the owner window whose notes
// record what the control reports.
class NotebookTest : public ControlTest {
protected:
    // The base class goes first because owner.hwnd is used here as both parent and owner of the
    // notebook.
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_EQ(0, book.Create(owner.hwnd, WC_NOTEBOOK, nullptr, WS_VISIBLE | BKS_SPIRALBIND, 10, 10,
                                 400, 300, kId, owner.hwnd))
            << GetErrorText();
        Pump();
    }
    // Asks the control directly instead of going through the wrapper, so a tab text that
    // SetTabText only claimed to set would show up. The buffer starts zeroed, so a query that
    // writes nothing yields an empty string.
    std::string TabText(unsigned long page) {
        char buf[64] = {};
        BOOKTEXT text{buf, sizeof buf};
        pm::SendMsg(book.hwnd, BKM_QUERYTABTEXT, static_cast<MPARAM>(page), pm::MPFromPtr(&text));
        return buf;
    }
    KVNOTEBOOK book;
};

TEST_F(NotebookTest, PagesGetTabsStatusTextsAndWindowsAndTurn) {
    // Claim: pages inserted at the end come back in order from QueryPageId;
    // their tab and status texts and windows are set; the first page is on
    // top until TurnToPage, which the owner hears of.
    unsigned long pages[3] = {};
    // The tilde marks the mnemonic letter. It is part of the stored text, so TabText must give it
    // back unchanged.
    const char* tabs[3] = {"~Tables", "~Queries", "~Forms"};
    // Declared outside the loop so that the windows still exist when their visibility is checked
    // at the end.
    KVWINDOW windows[3];
    for (int i = 0; i < 3; ++i) {
        // The first argument is passed by reference and receives the new page's id, which every
        // later call for that page needs.
        ASSERT_EQ(0, book.InsertPage(pages[i], BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)) << GetErrorText();
        EXPECT_NE(0u, pages[i]);
        EXPECT_EQ(0, book.SetTabText(pages[i], tabs[i]));
        EXPECT_EQ(0, book.SetStatusText(pages[i], "Page"));
        // Created without WS_VISIBLE, so a page window seen as visible later was shown by the
        // notebook and not by its creation.
        ASSERT_EQ(0, windows[i].CreateChild(book.hwnd, nullptr, 0, 0, 0, 10, 10));
        EXPECT_EQ(0, book.SetPageWindow(pages[i], windows[i].hwnd));
        EXPECT_EQ(tabs[i], TabText(pages[i]));
    }
    EXPECT_EQ(0, book.SetDimensions(BKA_MAJORTAB, 80, 24));
    EXPECT_EQ(0, book.SetColors(BKA_BACKGROUNDPAGECOLORINDEX, CLR_PALEGRAY));
    unsigned long page = 0;
    // The page argument works both ways: it names the reference page on entry and holds the answer
    // on return. The BKA_NEXT query below therefore starts from pages[0], found here, and arrives
    // at pages[1].
    EXPECT_EQ(0, book.QueryPageId(BKA_FIRST, page, 0));
    EXPECT_EQ(pages[0], page);
    EXPECT_EQ(0, book.QueryPageId(BKA_NEXT, page, BKA_MAJOR));
    EXPECT_EQ(pages[1], page);
    EXPECT_EQ(0, book.QueryPageId(BKA_TOP, page, 0));
    EXPECT_EQ(pages[0], page) << "the first page is on top";
    owner.notes.clear();
    EXPECT_EQ(0, book.TurnToPage(pages[2]));
    Pump();
    // Must stop the test on failure, because the next line indexes the first note.
    ASSERT_EQ(1u, owner.notes.size());
    EXPECT_EQ(pm::MPFromShorts(kId, BKN_PAGESELECTED), owner.notes[0].mp1);
    owner.notes.clear();
    EXPECT_EQ(0, book.QueryPageId(BKA_TOP, page, 0));
    EXPECT_EQ(pages[2], page);
    HWND shown = 0;
    // Asks for a page that is not on top, so the answer cannot simply be the window being shown.
    EXPECT_EQ(0, book.QueryPageWindow(pages[1], shown));
    EXPECT_EQ(windows[1].hwnd, shown);
    EXPECT_TRUE(pm::IsWindowVisible(windows[2].hwnd)) << "the page on top shows its window";
    EXPECT_FALSE(pm::IsWindowVisible(windows[0].hwnd));
}

TEST_F(NotebookTest, EveryRefusalMapsToItsCodeAndText) {
    // Claim: each method turns the control's failure answer into its error
    // of the 600 group with the string table's text, located in the
    // notebook module; a look-up tells "none" (616) from "no such page"
    // (617) and leaves its out parameter at 0, never at -1; a size or colour
    // names the dimension or region that was refused.
    unsigned long page = 0, bare = 0;
    ASSERT_EQ(0, book.InsertPage(page, BKA_MAJOR, BKA_LAST));
    // Inserted last and never given a window. It serves both as the page with no successor and as
    // the page whose window look-up finds none.
    ASSERT_EQ(0, book.InsertPage(bare, BKA_MAJOR, BKA_LAST));
    KVWINDOW pageWindow;
    ASSERT_EQ(0, pageWindow.CreateChild(book.hwnd, nullptr, 0, 0, 0, 10, 10));
    ASSERT_EQ(0, book.SetPageWindow(page, pageWindow.hwnd));
    // Has to differ from every id the notebooks hand out, or the "no such page" cases would hit a
    // real page.
    const unsigned long noPage = 0xFFFF0;
    KVNOTEBOOK empty;
    ASSERT_EQ(0, empty.Create(owner.hwnd, WC_NOTEBOOK, nullptr, WS_VISIBLE, 420, 10, 100, 100, kId + 1,
                              owner.hwnd));
    KVNOTEBOOK refusing;
    ASSERT_EQ(0, refusing.Create(owner.hwnd, WC_NOTEBOOK, nullptr, WS_VISIBLE, 420, 150, 100, 100,
                                 kId + 2, owner.hwnd));
    // Subclassed only after Create, so the control is set up by its own procedure. The plain book
    // stays untouched, which lets the negative tab size and the unknown values be tried on an
    // ordinary notebook.
    g_notebookProc = pm::SubclassWindow(refusing.hwnd, RefusingProc);

    // The lambdas in the table capture these two by reference, so they must be declared before it
    // and are shared by all cases.
    unsigned long id = 0;
    HWND window = 0;
    struct Case {
        const char* what;
        std::function<long()> call;
        long code;
        const char* text;
        // False also for the insert case: it does pass id, but what id holds afterwards is not
        // checked.
        bool outZero;   // the out parameter (id or window) must be 0 after
    } cases[] = {
        {"insert after no page", [&] { id = noPage; return book.InsertPage(id, BKA_MAJOR, BKA_NEXT); },
         601, "Notebook insert page failed.", false},
        {"status text of no page", [&] { return book.SetStatusText(noPage, "x"); }, 602,
         "Notebook status text failed.", false},
        {"tab text of no page", [&] { return book.SetTabText(noPage, "x"); }, 603,
         "Notebook tab text failed.", false},
        {"window of no page", [&] { return book.SetPageWindow(noPage, pageWindow.hwnd); }, 604,
         "Notebook page window failed.", false},
        {"a window that is none", [&] { return book.SetPageWindow(page, 0xDEAD0); }, 604,
         "Notebook page window failed.", false},
        {"negative tab size", [&] { return book.SetDimensions(BKA_MAJORTAB, -1, 5); }, 605,
         "Notebook major tab size could not be set.", false},
        {"minor tab size", [&] { return refusing.SetDimensions(BKA_MINORTAB, 10, 5); }, 606,
         "Notebook minor tab size could not be set.", false},
        {"page button size", [&] { return refusing.SetDimensions(BKA_PAGEBUTTON, 10, 5); }, 607,
         "Notebook page button size could not be set.", false},
        {"an unknown dimension", [&] { return book.SetDimensions(9, 10, 5); }, 605,
         "Notebook major tab size could not be set.", false},
        {"page colour", [&] { return refusing.SetColors(BKA_BACKGROUNDPAGECOLORINDEX, 1); }, 610,
         "Could not set notebook page color.", false},
        {"major tab colour", [&] { return refusing.SetColors(BKA_BACKGROUNDMAJORCOLORINDEX, 1); }, 611,
         "Could not set notebook major tab color.", false},
        {"major tab text colour", [&] { return refusing.SetColors(BKA_FOREGROUNDMAJORCOLORINDEX, 1); },
         612, "Could not set notebook major tab text color.", false},
        {"minor tab colour", [&] { return refusing.SetColors(BKA_BACKGROUNDMINORCOLORINDEX, 1); }, 613,
         "Could not set notebook minor tab color.", false},
        {"minor tab text colour", [&] { return refusing.SetColors(BKA_FOREGROUNDMINORCOLORINDEX, 1); },
         614, "Could not set notebook minor tab text color.", false},
        {"an unknown region", [&] { return book.SetColors(77, 1); }, 610,
         "Could not set notebook page color.", false},
        {"first page of no pages", [&] { id = 5; return empty.QueryPageId(BKA_FIRST, id, 0); }, 616,
         "No pages have been added to the notebook.", true},
        {"the page after the last", [&] { id = bare; return book.QueryPageId(BKA_NEXT, id, 0); }, 616,
         "No pages have been added to the notebook.", true},
        {"the page after no page", [&] { id = noPage; return book.QueryPageId(BKA_NEXT, id, 0); }, 617,
         "Invalid page used to find a notebook page.", true},
        {"the window of a page without one", [&] { window = 7; return book.QueryPageWindow(bare, window); },
         616, "No pages have been added to the notebook.", true},
        {"the window of no page", [&] { window = 7; return book.QueryPageWindow(noPage, window); }, 617,
         "Invalid page used to find a notebook page.", true},
        {"turn to no page", [&] { return book.TurnToPage(noPage); }, 617,
         "Invalid page used to find a notebook page.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearError();
        // Both are reset so that a case using one still passes the check on the other. A look-up
        // case then plants a nonzero value itself: with id = 5 going in, a 0 afterwards can only
        // have been written by the call.
        id = 0;
        window = 0;
        EXPECT_EQ(c.code, c.call());
        EXPECT_EQ(c.code, GetErrorCode());
        EXPECT_STREQ(c.text, GetErrorText());
        // The 20 characters compared are two newlines, "LOC: " and "notebook.cpp:". What follows
        // the colon is left out, so edits that move code within the module do not break the test.
        EXPECT_EQ(0, std::strncmp("\n\nLOC: notebook.cpp:", GetErrorLocation(), 20)) << GetErrorLocation();
        if (c.outZero) {
            EXPECT_EQ(0u, id) << "the page id";
            EXPECT_EQ(0u, window) << "the window";
        }
    }
    // The last case leaves 617 set, and it must not outlive the test.
    ClearError();
}

} // namespace
} // namespace kvtest
