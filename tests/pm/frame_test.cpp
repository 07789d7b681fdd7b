// Frames: the frame controls and their layout protocol (with extra controls
// of a subclass), the system menu and closing, moving and sizing with the
// mouse, child frames maximized and minimized inside their client, owned
// frames, driven by messages and injected input.
#include "platform/pm/frame.h"

#include <set>
#include <string>

#include "platform/pm/menu.h"
#include "platform/pm/resource.h"
#include "platform/pm/scrollbar.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

// "x,y cxXcy" of a window in its parent.
std::string Where(HWND h) {
    SWP s{};
    if (!pm::QueryWindowPos(h, &s)) return "no window";
    return std::to_string(s.x) + "," + std::to_string(s.y) + " " + std::to_string(s.cx) + "x" +
           std::to_string(s.cy);
}

std::string Rect(const RECTL& r) {
    return std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "-" + std::to_string(r.xRight) +
           "," + std::to_string(r.yTop);
}

class FrameTest : public PmTest {
protected:
    // A frame of the desktop (or another parent) with a recording client
    // watched as "<title>.client".
    HWND Std(HWND parent, ULONG fcf, const char* title, LONG x, LONG y, LONG cx, LONG cy,
             HWND* client = nullptr, ULONG resId = 1) {
        HWND c = 0;
        HWND f = pm::CreateStdWindow(parent, WS_VISIBLE, fcf, kRec, title, WS_VISIBLE | WS_CLIPCHILDREN, 0, resId, &c);
        EXPECT_NE(0u, f) << "frame " << title << " is made";
        names.push_back(std::string(title) + ".client");
        log.Watch(c, names.back().c_str());
        pm::SetWindowPos(f, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
        if (client) *client = c;
        return f;
    }
    void Drag(POINTL from, LONG dx, LONG dy) {
        pm::InjectMouseMove(from.x, from.y);
        pm::InjectButton(1, TRUE, from.x, from.y);
        pm::InjectMouseMove(from.x + dx / 2, from.y + dy / 2);
        pm::InjectMouseMove(from.x + dx, from.y + dy);
        pm::InjectButton(1, FALSE, from.x + dx, from.y + dy);
        Pump();
    }
    POINTL Centre(HWND h) {
        SWP s;
        pm::QueryWindowPos(h, &s);
        return At(h, s.cx / 2, s.cy / 2);
    }
    std::vector<std::string> names;   // storage for watched names
};

TEST_F(FrameTest, FrameControlsAreSetOutAroundTheClient) {
    // Claim: whether made by CreateStdWindow or by CreateWindow with frame
    // data, a frame creates the controls its flags ask for (the menu from its
    // resource) and sets them out inside its border, the client taking the
    // rest; WM_CALCFRAMERECT converts between frame and client rectangles;
    // the title follows the frame's text; a resize lays everything out again.
    const ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU;
    for (bool viaCreateWindow : {false, true}) {
        SCOPED_TRACE(viaCreateWindow ? "CreateWindow" : "CreateStdWindow");
        HWND frame = 0, client = 0;
        if (viaCreateWindow) {
            FRAMECDATA fc{sizeof(FRAMECDATA), fcf, 0, 101};
            frame = pm::CreateWindow(HWND_DESKTOP, WC_FRAME, "Title", 0, 10, 20, 400, 300, 0, HWND_TOP, 101, &fc);
            client = Make(frame, "client", 0, 0, 0, 0, WS_VISIBLE, frame, kRec, FID_CLIENT);
            pm::SendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0);
        } else {
            frame = pm::CreateStdWindow(HWND_DESKTOP, 0, fcf, kRec, "Title", 0, 0, 101, &client);
            pm::SetWindowPos(frame, 0, 10, 20, 400, 300, SWP_MOVE | SWP_SIZE);
        }
        ASSERT_NE(0u, frame) << "the frame is made";
        EXPECT_EQ(101u, pm::QueryWindowId(frame)) << "the frame's id is its resource id";
        EXPECT_EQ(FID_CLIENT, pm::QueryWindowId(client));
        EXPECT_EQ(frame, pm::QueryWindow(client, QW_OWNER)) << "the frame owns its client";
        const struct {
            ULONG fid;
            const char* where;
        } layout[] = {
            {FID_SYSMENU, "4,276 20x20"}, {FID_MINMAX, "356,276 40x20"}, {FID_TITLEBAR, "24,276 332x20"},
            {FID_MENU, "4,256 392x20"},   {FID_CLIENT, "4,4 392x252"},
        };
        for (const auto& l : layout)
            EXPECT_EQ(l.where, Where(pm::WindowFromID(frame, l.fid))) << "frame control " << std::hex << l.fid;
        HWND menu = pm::WindowFromID(frame, FID_MENU);
        EXPECT_EQ("~File", pm::QueryMenuItemText(menu, 110)) << "the menu comes from resource 101";
        EXPECT_EQ(frame, pm::QueryWindow(menu, QW_OWNER)) << "the menu's commands go to the frame";

        RECTL r{10, 20, 410, 320};
        ASSERT_TRUE(pm::SendMsg(frame, WM_CALCFRAMERECT, pm::MPFromPtr(&r), TRUE));
        EXPECT_EQ("14,24-406,276", Rect(r)) << "frame rectangle to client rectangle";
        pm::SendMsg(frame, WM_CALCFRAMERECT, pm::MPFromPtr(&r), FALSE);
        EXPECT_EQ("10,20-410,320", Rect(r)) << "and back";

        pm::SetWindowText(frame, "Renamed");
        EXPECT_EQ("Renamed", pm::WindowText(pm::WindowFromID(frame, FID_TITLEBAR))) << "the title follows";
        pm::SetWindowPos(frame, 0, 0, 0, 300, 200, SWP_SIZE);
        EXPECT_EQ("4,4 292x152", Where(client)) << "the client after a resize";
        EXPECT_EQ("256,176 40x20", Where(pm::WindowFromID(frame, FID_MINMAX)));
        pm::DestroyWindow(frame);
    }
}

TEST_F(FrameTest, ScrollBarsAreFrameControlsThatTalkToTheClient) {
    // Claim: FCF_VERTSCROLL and FCF_HORZSCROLL give the frame scroll bars of
    // the standard class along the client's right and bottom edges (the corner
    // left free); what the user does to them reaches the client as WM_VSCROLL
    // and WM_HSCROLL with the frame-control ids.
    HWND client = 0;
    HWND frame = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL, "Sheet",
                     10, 10, 300, 200, &client);
    HWND vs = pm::WindowFromID(frame, FID_VERTSCROLL), hs = pm::WindowFromID(frame, FID_HORZSCROLL);
    ASSERT_NE(0u, vs);
    ASSERT_NE(0u, hs);
    EXPECT_EQ(WC_SCROLLBAR, pm::QueryClassName(vs));
    EXPECT_EQ("280,20 16x156", Where(vs)) << "along the right edge, above the other";
    EXPECT_EQ("4,4 276x16", Where(hs)) << "along the bottom, short of the corner";
    EXPECT_EQ("4,20 276x156", Where(client));
    for (HWND sb : {vs, hs}) pm::SendMsg(sb, SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, 10));
    log.Only({WM_VSCROLL, WM_HSCROLL});
    POINTL down = At(vs, 8, 3), right = At(hs, 272, 8);
    pm::InjectClick(1, down.x, down.y);
    pm::InjectClick(1, right.x, right.y);
    Pump();
    EXPECT_TRUE(log.Is("the arrows", {
        {"Sheet.client", WM_VSCROLL, sent | p1 | p2, FID_VERTSCROLL, pm::MPFromShorts(0, SB_LINEDOWN)},
        {"Sheet.client", WM_VSCROLL, sent | p1 | p2, FID_VERTSCROLL, pm::MPFromShorts(0, SB_ENDSCROLL)},
        {"Sheet.client", WM_HSCROLL, sent | p1 | p2, FID_HORZSCROLL, pm::MPFromShorts(0, SB_LINERIGHT)},
        {"Sheet.client", WM_HSCROLL, sent | p1 | p2, FID_HORZSCROLL, pm::MPFromShorts(0, SB_ENDSCROLL)},
    }));
}

// An application's frame subclass that adds a toolbar above the client and
// a status bar below it as frame controls.
PFNWP g_frameProc = nullptr;
HWND g_toolbar = 0, g_status = 0;
constexpr LONG kToolbarCy = 28, kStatusCy = 18;

MRESULT AppFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_QUERYFRAMECTLCOUNT: return g_frameProc(hwnd, msg, mp1, mp2) + 2;
    case WM_FORMATFRAME: {
        SWP* swp = pm::PtrFromMP<SWP>(mp1);
        RECTL* rc = pm::PtrFromMP<RECTL>(mp2);
        MRESULT n = g_frameProc(hwnd, msg, mp1, mp2);
        SWP& c = swp[n - 1];
        LONG oldBottom = c.y;
        c.cy -= kToolbarCy + kStatusCy;
        c.y += kStatusCy;
        swp[n] = SWP{c.fl, c.x, c.y + c.cy, c.cx, kToolbarCy, HWND_TOP, g_toolbar};
        swp[n + 1] = SWP{c.fl, c.x, oldBottom, c.cx, kStatusCy, HWND_TOP, g_status};
        if (rc) {
            rc->yBottom += kStatusCy;
            rc->yTop -= kToolbarCy;
        }
        return n + 2;
    }
    case WM_CALCFRAMERECT: {
        MRESULT r = g_frameProc(hwnd, msg, mp1, mp2);
        RECTL* rc = pm::PtrFromMP<RECTL>(mp1);
        if (mp2)
            rc->yTop -= kStatusCy + kToolbarCy;
        else
            rc->yTop += kStatusCy + kToolbarCy;
        return r;
    }
    default: return g_frameProc(hwnd, msg, mp1, mp2);
    }
}

TEST_F(FrameTest, ASubclassAddsFrameControlsThroughTheProtocol) {
    // Claim: a frame subclass that counts two more controls, appends their
    // positions to WM_FORMATFRAME and corrects WM_CALCFRAMERECT gets its
    // toolbar and status bar laid out with the frame's own controls, on every
    // resize and after WM_UPDATEFRAME for a menu bar moved in.
    HWND client = 0;
    HWND frame = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SIZEBORDER, "Main", 0, 0, 0, 0, &client);
    g_toolbar = Make(frame, "toolbar", 0, 0, 0, 0, WS_VISIBLE, frame);
    g_status = Make(frame, "status", 0, 0, 0, 0, WS_VISIBLE, frame);
    g_frameProc = pm::SubclassWindow(frame, AppFrameProc);
    ASSERT_NE(nullptr, g_frameProc);
    pm::SetWindowPos(frame, 0, 0, 0, 400, 300, SWP_SIZE);
    EXPECT_EQ("4,248 392x28", Where(g_toolbar)) << "the toolbar sits on the client";
    EXPECT_EQ("4,4 392x18", Where(g_status)) << "the status bar at the bottom";
    EXPECT_EQ("4,22 392x226", Where(client)) << "the client between them";
    RECTL r{0, 0, 400, 300};
    pm::SendMsg(frame, WM_CALCFRAMERECT, pm::MPFromPtr(&r), TRUE);
    EXPECT_EQ("4,4-396,230", Rect(r)) << "the subclass's correction of the client rectangle";

    pm::SetWindowPos(frame, 0, 0, 0, 500, 200, SWP_SIZE);
    EXPECT_EQ("4,148 492x28", Where(g_toolbar)) << "laid out again after a resize";
    EXPECT_EQ("4,22 492x126", Where(client));

    // A menu bar parked at the object window moves in, as the window type
    // switch does it.
    HWND menu = pm::LoadMenu(HWND_OBJECT, 0, 101);
    ASSERT_NE(0u, menu);
    EXPECT_FALSE(pm::IsWindowVisible(menu)) << "a parked menu shows nowhere";
    pm::SetParent(menu, frame);
    pm::SetOwner(menu, client);
    EXPECT_TRUE(pm::SendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0));
    EXPECT_EQ("4,156 492x20", Where(menu)) << "the menu under the title bar";
    EXPECT_EQ("4,128 492x28", Where(g_toolbar)) << "the toolbar under the menu";
    EXPECT_EQ("4,22 492x106", Where(client));
    pm::SetParent(menu, HWND_OBJECT);
    pm::SendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0);
    EXPECT_EQ("4,148 492x28", Where(g_toolbar)) << "the menu parked again";
}

TEST_F(FrameTest, ChildFramesMaximizeAndMinimizeInsideTheirClient) {
    // Claim: a document frame inside a client maximizes to fill the client
    // (through its maximize button) and restores on a title-bar double click;
    // minimized frames become icons in slots along the client's bottom edge
    // with their controls hidden, can be dragged, go back to a slot when
    // their stored position is cleared, and a double click restores them.
    HWND client = 0;
    Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SIZEBORDER, "Main", 0, 0, 600, 400, &client);
    const ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER;
    HWND doc1 = Std(client, fcf, "Doc 1", 10, 100, 200, 150);
    HWND doc2 = Std(client, fcf, "Doc 2", 250, 100, 200, 150);
    EXPECT_EQ(client, pm::QueryWindow(doc1, QW_OWNER)) << "a document frame is owned by its client";
    pm::SetActiveWindow(doc1);
    Pump();

    HWND minmax = pm::WindowFromID(doc1, FID_MINMAX);
    POINTL maxButton = At(minmax, 30, 10);
    pm::InjectClick(1, maxButton.x, maxButton.y);
    Pump();
    EXPECT_EQ("0,0 592x372", Where(doc1)) << "maximized over the whole client";
    EXPECT_TRUE(pm::QueryWindowStyle(doc1) & WS_MAXIMIZED);
    EXPECT_EQ(doc1, pm::QueryActiveWindow(client));
    POINTL title = Centre(pm::WindowFromID(doc1, FID_TITLEBAR));
    pm::InjectClick(1, title.x, title.y);
    pm::InjectClick(1, title.x, title.y);
    Pump();
    EXPECT_EQ("10,100 200x150", Where(doc1)) << "a double click on the title restores it";

    pm::SendMsg(doc1, WM_SYSCOMMAND, pm::MPFromShorts(SC_MINIMIZE, 0), 0);
    pm::SendMsg(doc2, WM_SYSCOMMAND, pm::MPFromShorts(SC_MINIMIZE, 0), 0);
    EXPECT_EQ("0,0 96x64", Where(doc1)) << "the first icon slot";
    EXPECT_EQ("96,0 96x64", Where(doc2)) << "the next slot";
    EXPECT_FALSE(pm::IsWindowVisible(pm::WindowFromID(doc1, FID_TITLEBAR))) << "an icon shows no title bar";
    EXPECT_FALSE(pm::IsWindowVisible(pm::WindowFromID(doc1, FID_CLIENT))) << "nor its client";

    Drag(Centre(doc1), 200, 150);
    EXPECT_EQ("200,150 96x64", Where(doc1)) << "an icon is dragged";
    EXPECT_EQ(200, static_cast<LONG>(pm::QueryWindowULong(doc1, QWS_XMINIMIZE))) << "and keeps its place";
    EXPECT_EQ(150, static_cast<LONG>(pm::QueryWindowULong(doc1, QWS_YMINIMIZE)));
    // Arranging the icons: clear the stored places and move each to 0, 0.
    for (HWND d : {doc1, doc2}) {
        pm::SetWindowULong(d, QWS_XMINIMIZE, static_cast<uintptr_t>(-1));
        pm::SetWindowULong(d, QWS_YMINIMIZE, static_cast<uintptr_t>(-1));
    }
    SWP swps[2] = {{SWP_MOVE, 0, 0, 0, 0, 0, doc1}, {SWP_MOVE, 0, 0, 0, 0, 0, doc2}};
    pm::SetMultWindowPos(swps, 2);
    EXPECT_EQ("0,0 96x64", Where(doc1)) << "arranged into the free slot";
    EXPECT_EQ("96,0 96x64", Where(doc2)) << "keeps its slot";

    POINTL icon = Centre(doc1);
    pm::InjectClick(1, icon.x, icon.y);
    pm::InjectClick(1, icon.x, icon.y);
    Pump();
    EXPECT_EQ("10,100 200x150", Where(doc1)) << "a double click on an icon restores it";
    EXPECT_TRUE(pm::IsWindowVisible(pm::WindowFromID(doc1, FID_TITLEBAR))) << "with its controls";
    EXPECT_TRUE(pm::IsWindowVisible(pm::WindowFromID(doc1, FID_CLIENT)));
}

TEST_F(FrameTest, OwnedFramesStayAboveTheirOwnerAndHideWithIt) {
    // Claim: a frame of the desktop owned by another frame (or by a window
    // in it) comes above it whenever the owner is activated, and is hidden
    // while its owner is minimized.
    HWND ownerClient = 0;
    HWND owner = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER, "Owner", 0, 0,
                     300, 200, &ownerClient);
    FRAMECDATA fc{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_BORDER, 0, 0};
    HWND tool = pm::CreateWindow(HWND_DESKTOP, WC_FRAME, "Tool", WS_VISIBLE, 320, 0, 100, 100, owner,
                                 HWND_TOP, 7, &fc);
    HWND palette = pm::CreateWindow(HWND_DESKTOP, WC_FRAME, "Palette", WS_VISIBLE, 320, 120, 100, 100,
                                    ownerClient, HWND_TOP, 8, &fc);
    HWND other = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SIZEBORDER, "Other", 50, 50, 300, 200);
    pm::SetActiveWindow(other);
    EXPECT_EQ(other, pm::QueryWindow(HWND_DESKTOP, QW_TOP));
    pm::SetActiveWindow(owner);
    std::vector<HWND> order = pm::EnumChildren(HWND_DESKTOP);
    auto rank = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    EXPECT_LT(rank(tool), rank(owner)) << "the owned tool window is above its owner";
    EXPECT_LT(rank(palette), rank(owner)) << "so is a frame owned by the owner's client";
    EXPECT_LT(rank(owner), rank(other)) << "and the owner above the other frame";

    pm::SendMsg(owner, WM_SYSCOMMAND, pm::MPFromShorts(SC_MINIMIZE, 0), 0);
    EXPECT_FALSE(pm::IsWindowVisible(tool)) << "hidden with the minimized owner";
    EXPECT_FALSE(pm::IsWindowVisible(palette));
    pm::SendMsg(owner, WM_SYSCOMMAND, pm::MPFromShorts(SC_RESTORE, 0), 0);
    EXPECT_TRUE(pm::IsWindowVisible(tool)) << "shown again on restore";
    EXPECT_TRUE(pm::IsWindowVisible(palette));
}

TEST_F(FrameTest, ClosingGoesToTheClient) {
    // Claim: WM_CLOSE sent to a frame reaches its client, whose reply (a
    // refusal) comes back; the system menu's Close and Alt+F4 post WM_CLOSE
    // to the client; the system menu offers Restore only for a minimized or
    // maximized frame.
    HWND client = 0;
    HWND frame = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER, "Doc", 50, 50,
                     300, 200, &client);
    pm::SetActiveWindow(frame);
    Pump();
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
        if (h != client || msg != WM_CLOSE) return false;
        *r = 1;   // refuse
        return true;
    };
    log.Only({WM_CLOSE});
    EXPECT_EQ(1, pm::SendMsg(frame, WM_CLOSE, 0, 0)) << "the client's refusal is the frame's reply";
    EXPECT_TRUE(log.Is("sent on", {{"Doc.client", WM_CLOSE, sent}}));

    HWND sys = pm::WindowFromID(frame, FID_SYSMENU);
    POINTL at = Centre(sys);
    pm::InjectClick(1, at.x, at.y);
    Pump();
    std::vector<HWND> open = pm::QueryOpenPulldowns();
    ASSERT_EQ(1u, open.size()) << "a click opens the system menu";
    EXPECT_FALSE(pm::IsMenuItemEnabled(sys, SC_RESTORE)) << "nothing to restore";
    EXPECT_TRUE(pm::IsMenuItemEnabled(sys, SC_MAXIMIZE));
    EXPECT_EQ("~Close\tAlt+F4", pm::QueryMenuItemText(sys, SC_CLOSE));
    SWP pd;
    pm::QueryWindowPos(open[0], &pd);
    pm::InjectClick(1, pd.x + 20, pd.y + 6);   // the last item: Close
    Pump();
    EXPECT_TRUE(log.Is("Close in the system menu", {{"Doc.client", WM_CLOSE, queued}}));
    EXPECT_EQ(0u, pm::QueryMenuModeMenu()) << "the menu has closed";

    pm::InjectKey(VK_ALT, 0, TRUE);
    pm::InjectKeyStroke(VK_F1 + 3);
    pm::InjectKey(VK_ALT, 0, FALSE);
    Pump();
    EXPECT_TRUE(log.Is("Alt+F4", {{"Doc.client", WM_CLOSE, queued}}));
    EXPECT_EQ(0u, pm::QueryMenuModeMenu()) << "Alt was no lone Alt";
}

TEST_F(FrameTest, OnlyATopFramesCloseNamesAltF4) {
    // Claim: Alt+F4 closes the outermost frame around the focus, so only a
    // frame on the desktop says so in its system menu; a document frame
    // inside another frame's client offers Close without a key.
    HWND mainClient = 0, docClient = 0;
    HWND main = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU, "Main", 20, 20, 500, 400, &mainClient);
    HWND doc = Std(mainClient, FCF_TITLEBAR | FCF_SYSMENU, "Doc", 10, 10, 200, 150, &docClient);
    EXPECT_EQ("~Close\tAlt+F4", pm::QueryMenuItemText(pm::WindowFromID(main, FID_SYSMENU), SC_CLOSE));
    EXPECT_EQ("~Close", pm::QueryMenuItemText(pm::WindowFromID(doc, FID_SYSMENU), SC_CLOSE));
    pm::SetActiveWindow(main);
    pm::SetFocus(docClient);
    Pump();
    log.Only({WM_CLOSE});
    pm::InjectKey(VK_ALT, 0, TRUE);
    pm::InjectKeyStroke(VK_F1 + 3);
    pm::InjectKey(VK_ALT, 0, FALSE);
    Pump();
    EXPECT_TRUE(log.Is("Alt+F4 in the document", {{"Main.client", WM_CLOSE, queued}}));
}

TEST_F(FrameTest, CtrlF6VisitsEachDocumentFrameInTurn) {
    // Claim: with the focus in a document frame, Ctrl+F6 activates the
    // bottommost of the frames beside it and gives it the focus, so that
    // repeating the key visits every one; a hidden frame is passed over.
    HWND mainClient = 0;
    HWND main = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU, "Main", 20, 20, 500, 400, &mainClient);
    HWND clients[3] = {};
    HWND docs[3] = {};
    const char* const titles[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
        docs[i] = Std(mainClient, FCF_TITLEBAR | FCF_SYSMENU, titles[i], 10 + 20 * i, 10, 200, 150, &clients[i]);
    HWND hidden = Std(mainClient, FCF_TITLEBAR, "Hidden", 0, 0, 50, 50);
    pm::ShowWindow(hidden, FALSE);
    pm::SetActiveWindow(main);
    pm::SetFocus(clients[2]);
    Pump();
    auto ctrlF6 = [&] {
        pm::InjectKey(VK_CTRL, 0, TRUE);
        pm::InjectKeyStroke(VK_F1 + 5);
        pm::InjectKey(VK_CTRL, 0, FALSE);
        Pump();
    };
    const int expected[] = {0, 1, 2, 0};   // C on top: A is at the bottom, then B, then C
    for (int step = 0; step < 4; ++step) {
        ctrlF6();
        int want = expected[step];
        EXPECT_EQ(docs[want], pm::QueryActiveWindow(mainClient)) << "press " << step + 1 << ": " << titles[want];
        EXPECT_EQ(clients[want], pm::QueryFocus()) << "press " << step + 1 << ": the focus goes along";
    }
}

TEST_F(FrameTest, AltF6GoesRoundAFrameAndTheFramesItOwns) {
    // Claim: Alt+F6 takes the focus from a document frame to the floating
    // frames that its client owns (a property sheet, a tool window) in turn
    // and then back to the document; a hidden one is passed over, and a
    // frame owning none leaves the focus where it is.
    HWND mainClient = 0, docClient = 0, sheetClient = 0, toolsClient = 0, otherClient = 0;
    HWND main = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SYSMENU, "Main", 20, 20, 500, 400, &mainClient);
    HWND doc = Std(mainClient, FCF_TITLEBAR | FCF_SYSMENU, "Doc", 10, 10, 200, 150, &docClient);
    Std(mainClient, FCF_TITLEBAR | FCF_SYSMENU, "Other", 220, 10, 200, 150, &otherClient);
    HWND sheet = Std(HWND_DESKTOP, FCF_TITLEBAR, "Sheet", 600, 20, 150, 200, &sheetClient);
    HWND tools = Std(HWND_DESKTOP, FCF_TITLEBAR, "Tools", 600, 300, 100, 100, &toolsClient);
    HWND hidden = Std(HWND_DESKTOP, FCF_TITLEBAR, "Hidden", 600, 500, 100, 100);
    for (HWND f : {sheet, tools, hidden}) pm::SetOwner(f, docClient);
    pm::ShowWindow(hidden, FALSE);
    (void)main;
    auto altF6 = [&] {
        pm::InjectKey(VK_ALT, 0, TRUE);
        pm::InjectKeyStroke(VK_F1 + 5);
        pm::InjectKey(VK_ALT, 0, FALSE);
        Pump();
    };
    pm::SetFocus(docClient);
    Pump();
    HWND visits[3] = {};
    for (HWND& v : visits) {
        altF6();
        v = pm::QueryFocus();
    }
    std::set<HWND> secondaries = {visits[0], visits[1]};
    EXPECT_EQ((std::set<HWND>{sheetClient, toolsClient}), secondaries) << "each floating frame once";
    EXPECT_EQ(docClient, visits[2]) << "then back to the document " << sheetClient << " " << toolsClient << " " << visits[0] << " " << visits[1] << " main " << main << " mc " << mainClient << " doc " << doc << " dc " << docClient << " hidden " << hidden << " v2 " << visits[2];
    EXPECT_EQ(doc, pm::QueryActiveWindow(mainClient));

    pm::SetFocus(otherClient);
    Pump();
    altF6();
    EXPECT_EQ(otherClient, pm::QueryFocus()) << "a frame that owns nothing keeps the focus";

    // A modal dialog owned by the document disables it: the key stays in
    // the dialog.
    pm::EnableWindow(doc, FALSE);
    pm::SetFocus(sheetClient);
    Pump();
    altF6();
    EXPECT_EQ(sheetClient, pm::QueryFocus()) << "no way round a modal dialog";
}

TEST_F(FrameTest, TheSystemMenuOffersMoveAndSizeAsTheFrameAllows) {
    // Claim: the system menu lists Restore, Move, Size, Minimize and
    // Maximize as far as the frame has them (Size only with a sizing
    // border), then Close; Move and Size follow the frame's state (a
    // maximized frame neither moves nor sizes, a minimized one does not size).
    struct Case {
        ULONG fcf;
        const char* items;   // ids in order
    } const cases[] = {
        {FCF_TITLEBAR | FCF_SYSMENU, "move,-,close"},
        {FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, "move,size,-,close"},
        {FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, "restore,move,size,minimize,maximize,-,close"},
    };
    auto name = [](MRESULT id) -> std::string {
        switch (id) {
        case SC_RESTORE: return "restore";
        case SC_MOVE: return "move";
        case SC_SIZE: return "size";
        case SC_MINIMIZE: return "minimize";
        case SC_MAXIMIZE: return "maximize";
        case SC_CLOSE: return "close";
        default: return "-";
        }
    };
    for (const Case& c : cases) {
        HWND frame = Std(HWND_DESKTOP, c.fcf, "Sys", 20, 20, 300, 200);
        HWND sys = pm::WindowFromID(frame, FID_SYSMENU);
        MENUITEM mi{};
        ASSERT_TRUE(pm::SendMsg(sys, MM_QUERYITEM, pm::MPFromShorts(SC_SYSMENU, FALSE), pm::MPFromPtr(&mi)));
        HWND pulldown = mi.hwndSubMenu;
        std::string items;
        for (MRESULT i = 0, n = pm::SendMsg(pulldown, MM_QUERYITEMCOUNT); i < n; ++i)
            items += (i ? "," : "") + name(pm::SendMsg(pulldown, MM_ITEMIDFROMPOSITION, i));
        EXPECT_EQ(c.items, items) << std::hex << c.fcf;
        EXPECT_EQ("~Move", pm::QueryMenuItemText(sys, SC_MOVE));
        if (c.fcf & FCF_MINMAX) {
            struct State {
                ULONG swp;
                bool move, size;
            } const states[] = {{SWP_MAXIMIZE, false, false}, {SWP_MINIMIZE, true, false}, {SWP_RESTORE, true, true}};
            for (const State& st : states) {
                pm::SetWindowPos(frame, 0, 0, 0, 0, 0, st.swp);
                Pump();
                // As the menu does when it opens.
                pm::SendMsg(frame, WM_INITMENU, SC_SYSMENU, pm::MPFromHwnd(pulldown));
                EXPECT_EQ(st.move, pm::IsMenuItemEnabled(sys, SC_MOVE) != 0) << std::hex << st.swp;
                EXPECT_EQ(st.size, pm::IsMenuItemEnabled(sys, SC_SIZE) != 0) << std::hex << st.swp;
            }
        }
        pm::DestroyWindow(frame);
    }
}

TEST_F(FrameTest, ATitleWiderThanItsBarShowsItsStart) {
    // Claim: a title that does not fit its bar starts at the bar's left and
    // is cut at the right, instead of losing its start as a centred one
    // would (a help window's "Tabulyst Help - ..."); one that fits is centred.
    struct Case {
        const char* title;
        bool inkAtStart;   // text within the first pixels of the bar
    } cases[] = {{"I                                                            I", true}, {"I", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        HWND frame = Std(HWND_DESKTOP, FCF_TITLEBAR, c.title, 10, 10, 150, 80);
        HWND bar = pm::WindowFromID(frame, FID_TITLEBAR);
        ASSERT_NE(0u, bar);
        pm::SendMsg(bar, TBM_SETHILITE, TRUE, 0);
        pm::UpdateWindow(bar);
        SWP s{};
        pm::QueryWindowPos(bar, &s);
        const POINTL mid = At(bar, 0, s.cy / 2);
        const uint32_t background = pm::QueryDesktopPixel(mid.x + 2, mid.y + s.cy / 2 - 2);
        bool ink = false;
        for (LONG x = 3; x < 14; ++x)
            for (LONG y = -3; y <= 3; ++y) ink |= pm::QueryDesktopPixel(mid.x + x, mid.y + y) != background;
        EXPECT_EQ(c.inkAtStart, ink);
        pm::DestroyWindow(frame);
    }
}

TEST_F(FrameTest, TitleBarMovesAndBorderSizes) {
    // Claim: the title bar shows whether its frame is active and moves the
    // frame when dragged (unless FS_NOMOVE); the sizing border sizes it from
    // the edge or corner that is dragged.
    HWND frame = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SIZEBORDER, "Moved", 100, 100, 300, 200);
    HWND other = Std(HWND_DESKTOP, FCF_TITLEBAR | FCF_SIZEBORDER, "Other", 500, 100, 100, 100);
    HWND title = pm::WindowFromID(frame, FID_TITLEBAR);
    pm::SetActiveWindow(other);
    EXPECT_FALSE(pm::SendMsg(title, TBM_QUERYHILITE, 0, 0)) << "inactive";
    Drag(Centre(title), 50, 30);
    EXPECT_TRUE(pm::SendMsg(title, TBM_QUERYHILITE, 0, 0)) << "the press activated it";
    EXPECT_EQ("150,130 300x200", Where(frame)) << "dragged by its title bar";

    Drag(At(frame, 298, 100), 40, 0);
    EXPECT_EQ("150,130 340x200", Where(frame)) << "the right edge";
    Drag(At(frame, 1, 1), -10, -20);
    EXPECT_EQ("140,110 350x220", Where(frame)) << "the bottom-left corner";
    Drag(At(frame, 100, 218), 0, 100);
    EXPECT_EQ("140,110 350x320", Where(frame)) << "the top edge";
    Drag(At(frame, 200, 1), 0, 800);
    SWP s;
    pm::QueryWindowPos(frame, &s);
    EXPECT_EQ(2 * 4 + 20, s.cy) << "no smaller than its border and title bar";

    pm::SetWindowStyle(frame, FS_NOMOVE, FS_NOMOVE);
    pm::QueryWindowPos(frame, &s);
    Drag(Centre(title), 50, 30);
    SWP after;
    pm::QueryWindowPos(frame, &after);
    EXPECT_EQ(s.x, after.x) << "FS_NOMOVE keeps it in place";
    EXPECT_EQ(s.y, after.y);
}

TEST_F(FrameTest, MissingResourcesFailTheCreation) {
    // Claim: a frame whose menu or accelerator resource is missing is not
    // made, leaves no window behind and reports the loader's error; a missing
    // icon is only left out; frame data of the wrong size refuses the frame.
    std::vector<HWND> before = pm::EnumChildren(HWND_DESKTOP);
    for (ULONG fcf : {FCF_MENU, FCF_ACCELTABLE}) {
        HWND client = 1;
        EXPECT_EQ(0u, pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | fcf, kRec, "x", 0, 0, 60123,
                                          &client));
        EXPECT_EQ(pm::ERR_RESOURCE_NOT_FOUND, pm::TakeLastError()) << "the loader's error, flags " << fcf;
        EXPECT_EQ(0u, client);
        EXPECT_EQ(before, pm::EnumChildren(HWND_DESKTOP)) << "nothing is left behind";
    }
    HWND f = pm::CreateStdWindow(HWND_DESKTOP, 0, FCF_TITLEBAR | FCF_ICON, kRec, "x", 0, 0, 60123, nullptr);
    EXPECT_NE(0u, f) << "a missing icon does not stop the frame";
    EXPECT_EQ(nullptr, pm::QueryFrameIcon(f));
    FRAMECDATA shortData{10, FCF_TITLEBAR, 0, 0};
    EXPECT_EQ(0u, pm::CreateWindow(HWND_DESKTOP, WC_FRAME, "x", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, &shortData))
        << "frame data of another size is refused, not half read";
}

} // namespace
} // namespace pmtest
