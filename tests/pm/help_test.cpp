// Help: the help instance on the program's help library, help tables per
// window type, the help commands, F1 on an item, the help window's panel,
// index, contents and history, and the failures the active window hears of.
#include <string>
#include <vector>

#include "platform/pm/frame.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "platform/pm/resource.h"
#include "platform/pm/scrollbar.h"
#include "resources/resources.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

constexpr USHORT kAppId = 4711;   // the active frame's window id
// The shared help subtable: the commands of the Help and File menus.
const HELPSUBTABLE kSubTable[] = {2, 111, 111, 112, 112, 124, 124, 280, 280, 281, 281, 282, 282, 283, 283, 155, 155, 0};

class HelpTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        app = Make(HWND_DESKTOP, "app", 50, 50, 400, 300, WS_VISIBLE, 0, kRecFrame, kAppId);
        HELPINIT init{};
        init.pszHelpWindowTitle = "Tabulyst Help";
        init.pszHelpLibraryName = "TABULYST.HLP";
        init.idUsingHelpPanel = 283;
        help = pm::CreateHelpInstance(hab, &init);
        ASSERT_NE(0u, help) << "the program's library is found";
        ASSERT_TRUE(pm::AssociateHelpInstance(help, app));
        SetWindowType(15);
    }
    // The instance is left for the window system's end to release (the
    // sanitizer run reports anything it would leave behind).
    // As the program installs a window type: one entry for the active frame.
    void SetWindowType(USHORT extPanel) {
        table[0] = HELPTABLE{kAppId, kSubTable, extPanel};
        table[1] = HELPTABLE{0, nullptr, 0};
        pm::CreateHelpTable(help, table);
        pm::SendMsg(help, HM_SET_ACTIVE_WINDOW, pm::MPFromHwnd(app), pm::MPFromHwnd(app));
    }
    ULONG Shown() { return pm::QueryHelpPanelShown(help); }
    std::string Title() { return pm::WindowText(pm::QueryHelpWindow(help)); }

    HWND app = 0, help = 0;
    HELPTABLE table[2];
};

TEST_F(HelpTest, ExtendedHelpShowsThePanelOfTheActiveWindowType) {
    // Claim: general help shows the extended-help panel of the window type
    // installed for the active window, in a help window titled with the
    // instance's title and the panel's; installing another type shows that
    // type's panel; the help window leaves the program's frame alone.
    EXPECT_EQ(0, pm::SendMsg(help, HM_EXT_HELP));
    EXPECT_EQ(15u, Shown());
    EXPECT_EQ("Tabulyst Help - Database window", Title());
    HWND frame = pm::QueryHelpWindow(help);
    HWND client = pm::WindowFromID(frame, FID_CLIENT);
    EXPECT_TRUE(pm::IsWindowVisible(client)) << "the help window and its text show";
    EXPECT_EQ(client, pm::QueryFocus()) << "the help window takes the keys";
    Pump();
    SWP swp{};
    pm::QueryWindowPos(client, &swp);
    bool inked = false;   // some of the panel's text within its first lines
    for (LONG y = swp.cy - 60; y < swp.cy - 8 && !inked; ++y)
        for (LONG x = 8; x < swp.cx - 8 && !inked; ++x) {
            POINTL p = At(client, x, y);
            inked = pm::QueryDesktopPixel(p.x, p.y) == gpi::ColorRGB(CLR_BLACK);
        }
    EXPECT_TRUE(inked) << "the panel's text is drawn";
    EXPECT_EQ(app, pm::QueryWindow(frame, QW_OWNER)) << "owned by the active frame, so it stays above it";
    SetWindowType(46);
    EXPECT_EQ(0, pm::SendMsg(help, HM_EXT_HELP));
    EXPECT_EQ(46u, Shown());
    EXPECT_EQ("Tabulyst Help - Query design", Title());
    EXPECT_TRUE(pm::IsWindow(app));
}

TEST_F(HelpTest, F1GivesHelpOnTheFocusItemOrTheWindow) {
    // Claim: F1 shows the panel of the item with the focus when the subtable
    // has it; otherwise the active window is asked (HM_HELPSUBITEM_NOT_FOUND)
    // and, unless it gives help itself, its extended help is shown; F1 in a
    // window that no help instance serves does nothing.
    HWND item = Make(app, "item", 10, 10, 50, 20, WS_VISIBLE, app, kRec, 280);
    HWND other = Make(app, "other", 70, 10, 50, 20, WS_VISIBLE, app, kRec, 999);
    pm::SetFocus(item);
    Key(VK_F1);
    EXPECT_EQ(280u, Shown()) << "the item's panel";
    EXPECT_EQ("Tabulyst Help - Help index", Title());

    pm::SendMsg(help, HM_DISMISS_WINDOW);
    EXPECT_EQ(0u, Shown()) << "dismissed";
    pm::SetFocus(other);
    log.Only({HM_HELPSUBITEM_NOT_FOUND});
    Key(VK_F1);
    EXPECT_TRUE(log.Is("the window is asked first", {
        {"app", HM_HELPSUBITEM_NOT_FOUND, sent | p1 | p2, kAppId, 999},
    }));
    EXPECT_EQ(15u, Shown()) << "then its extended help";

    pm::SendMsg(help, HM_DISMISS_WINDOW);
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* reply) {
        if (h != app || msg != HM_HELPSUBITEM_NOT_FOUND) return false;
        *reply = TRUE;
        return true;
    };
    pm::SetFocus(other);
    Key(VK_F1);
    EXPECT_EQ(0u, Shown()) << "the window gave help itself";

    HWND stranger = Make(HWND_DESKTOP, "stranger", 500, 50, 100, 100, WS_VISIBLE, 0, kRecFrame, 1);
    pm::SetFocus(stranger);
    Key(VK_F1);
    EXPECT_EQ(0u, Shown()) << "no help instance serves that window";
    EXPECT_EQ(0u, pm::QueryHelpInstance(stranger));
    EXPECT_EQ(help, pm::QueryHelpInstance(other)) << "a window inside the frame is served";
}

TEST_F(HelpTest, F1InAMenuGivesHelpOnTheHighlightedItem) {
    // Claim: F1 while a pull-down of the program's menu is open shows the
    // panel of its highlighted item and ends menu mode.
    HMODULE module = RegisterTabulystResources();
    HWND client = 0;
    HWND frame = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_MENU | FCF_SIZEBORDER, kRec,
                                     "Tabulyst", WS_VISIBLE, module, 101, &client);
    ASSERT_NE(0u, frame);
    pm::SetWindowPos(frame, 0, 60, 60, 400, 300, SWP_MOVE | SWP_SIZE);
    pm::AssociateHelpInstance(help, frame);
    table[0] = HELPTABLE{101, kSubTable, 6};
    pm::CreateHelpTable(help, table);
    pm::SendMsg(help, HM_SET_ACTIVE_WINDOW, pm::MPFromHwnd(frame), 0);
    pm::SetActiveWindow(frame);
    Key(0, 'h', KC_ALT);   // opens "~Help"; its first item, "Help index", is highlighted
    ASSERT_NE(0u, pm::QueryMenuModeMenu()) << "menu mode";
    Key(VK_DOWN);          // "Help contents"
    Key(VK_F1);
    EXPECT_EQ(281u, Shown()) << "the panel of the highlighted item";
    EXPECT_EQ(0u, pm::QueryMenuModeMenu()) << "menu mode ended";
}

TEST_F(HelpTest, IndexContentsUsingHelpAndHistory) {
    // Claim: the index lists the library's panels by title in alphabetical
    // order and the contents in the library's order; Enter opens the chosen
    // title, Backspace and Esc go back, Esc from the first view closes the
    // window; "Using help" shows its panel; the window scrolls a long panel.
    EXPECT_EQ(0, pm::SendMsg(help, HM_HELP_INDEX));
    EXPECT_EQ(0u, Shown()) << "a list, not a panel";
    EXPECT_EQ("Tabulyst Help - Help index", Title());
    Key(VK_HOME);
    Key(VK_NEWLINE, '\r');
    EXPECT_EQ(155u, Shown()) << "'About Tabulyst' comes first in the alphabet";
    Key(VK_BACKSPACE);
    EXPECT_EQ("Tabulyst Help - Help index", Title()) << "back to the index";
    Key(VK_DOWN);
    Key(VK_NEWLINE, '\r');
    EXPECT_EQ(15u, Shown()) << "'Database window' comes second";
    Key(VK_ESC, 0x1B);
    Key(VK_ESC, 0x1B);
    EXPECT_FALSE(pm::IsWindowVisible(pm::QueryHelpWindow(help))) << "Esc from the first view closes";

    EXPECT_EQ(0, pm::SendMsg(help, HM_HELP_CONTENTS));
    Key(VK_NEWLINE, '\r');
    EXPECT_EQ(6u, Shown()) << "the contents begin with the first panel";
    EXPECT_EQ(0, pm::SendMsg(help, HM_DISPLAY_HELP, 0, HM_RESOURCEID));
    EXPECT_EQ(283u, Shown()) << "using help";

    HWND frame = pm::QueryHelpWindow(help);
    pm::SetWindowPos(frame, 0, 0, 0, 260, 160, SWP_SIZE);
    pm::SendMsg(help, HM_DISPLAY_HELP, 15, HM_RESOURCEID);
    HWND bar = pm::WindowFromID(frame, FID_VERTSCROLL);
    ASSERT_NE(0u, bar);
    EXPECT_EQ(0, pm::SendMsg(bar, SBM_QUERYPOS));
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(2, pm::SendMsg(bar, SBM_QUERYPOS)) << "the panel scrolled two lines";
    Key(VK_END);
    EXPECT_GT(pm::SendMsg(bar, SBM_QUERYPOS), 10) << "a long panel in a small window";
}

TEST_F(HelpTest, FailuresAreAnsweredAndReported) {
    // Claim: each failing command answers its error code and tells the
    // active window (HM_ERROR); keys help asks the active window for its
    // panel; a library that is not there refuses the instance; destroying an
    // instance takes its help window, association and F1 with it.
    log.Only({HM_ERROR, HM_QUERY_KEYS_HELP});
    EXPECT_EQ(HMERR_PANEL_NOT_FOUND, pm::SendMsg(help, HM_DISPLAY_HELP, 9999, HM_RESOURCEID));
    EXPECT_EQ(HMERR_NO_KEYS_HELP, pm::SendMsg(help, HM_KEYS_HELP));
    EXPECT_TRUE(log.Is("reported to the active window", {
        {"app", HM_ERROR, sent | p1, HMERR_PANEL_NOT_FOUND},
        {"app", HM_QUERY_KEYS_HELP, sent},
        {"app", HM_ERROR, sent | p1, HMERR_NO_KEYS_HELP},
    }));
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* reply) {
        if (h != app || msg != HM_QUERY_KEYS_HELP) return false;
        *reply = 124;
        return true;
    };
    EXPECT_EQ(0, pm::SendMsg(help, HM_KEYS_HELP));
    EXPECT_EQ(124u, Shown());

    table[0].idAppWindow = kAppId + 1;   // no entry for the active window
    pm::CreateHelpTable(help, table);
    EXPECT_EQ(HMERR_NO_HELP_TABLE, pm::SendMsg(help, HM_EXT_HELP));
    pm::SendMsg(help, HM_SET_ACTIVE_WINDOW, 0, 0);
    EXPECT_EQ(HMERR_NO_ACTIVE_WINDOW, pm::SendMsg(help, HM_EXT_HELP));

    HELPINIT none{};
    none.pszHelpLibraryName = "NOSUCH.HLP";
    EXPECT_EQ(0u, pm::CreateHelpInstance(hab, &none));
    EXPECT_EQ(HMERR_LIBRARY_NOT_FOUND, pm::TakeLastError());

    HWND frame = pm::QueryHelpWindow(help);
    EXPECT_TRUE(pm::DestroyHelpInstance(help));
    EXPECT_FALSE(pm::IsWindow(frame)) << "the help window goes with its instance";
    EXPECT_EQ(0u, pm::QueryHelpInstance(app)) << "and so does the association";
    Key(VK_F1);   // the F1 hook is gone too
    EXPECT_FALSE(pm::DestroyHelpInstance(help)) << "an instance is destroyed once";
}

} // namespace
} // namespace pmtest
