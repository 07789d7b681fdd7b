// Menus: pull-downs opened by mnemonic, keyboard and mouse navigation,
// commands to the owner, disabled and checked items, the MM_ messages, and
// a menu bar moved between owners, driven by injected input.
#include "platform/pm/menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/pm/accel.h"
#include "platform/pm/controls.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmpaint.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

const pm::MenuItem kRecent[] = {
    {"~One", 211, false, false, false, {}},
    {"~Two", 212, false, false, false, {}},
};
const pm::MenuItem kFile[] = {
    {"~New", 201, false, false, false, {}},
    {"~Save\tCtrl+S", 202, false, true, false, {}},
    {"", 0, true, false, false, {}},
    {"~Recent", 210, false, false, false, kRecent},
    {"E~xit\tAlt+F4", 203, false, false, false, {}},
};
const pm::MenuItem kEdit[] = {
    {"~Undo", 301, false, false, true, {}},
    {"~Redo", 302, false, false, false, {}},
};
const pm::MenuItem kBar[] = {
    {"~File", 200, false, false, false, kFile},
    {"~Edit", 300, false, false, false, kEdit},
    {"~Quit", 400, false, false, false, {}},
};

MPARAM FromMenu(bool mouse) { return pm::MPFromShorts(CMDSRC_MENU, mouse ? TRUE : FALSE); }

class MenuTest : public PmTest {
protected:
    void SetUp() override {
        PmTest::SetUp();
        frame = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, kRec, "Main",
                                    WS_VISIBLE, 0, 1, &client);
        pm::SetWindowPos(frame, 0, 20, 100, 500, 300, SWP_MOVE | SWP_SIZE);
        log.Watch(client, "client");
        menu = pm::CreateMenuFromItems(frame, frame, FID_MENU, MS_ACTIONBAR | WS_VISIBLE, kBar);
        ASSERT_NE(0u, menu);
        pm::SendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0);
        pm::SetActiveWindow(frame);
        Pump();
    }
    // The pull-down open at each level, outermost first, by id.
    std::vector<ULONG> Open() {
        std::vector<ULONG> ids;
        for (HWND h : pm::QueryOpenPulldowns()) ids.push_back(pm::QueryWindowId(h));
        return ids;
    }
    USHORT Selected(HWND m) { return static_cast<USHORT>(pm::SendMsg(m, MM_QUERYSELITEMID, 0, 0)); }
    // Desktop point of the middle of an item.
    POINTL ItemAt(USHORT id) {
        MENUITEM mi{};
        HWND owner = menu;
        for (HWND p : pm::QueryOpenPulldowns())
            if (pm::SendMsg(p, MM_QUERYITEM, pm::MPFromShorts(id, FALSE), pm::MPFromPtr(&mi))) owner = p;
        RECTL r{};
        EXPECT_TRUE(pm::SendMsg(owner, MM_QUERYITEMRECT, pm::MPFromShorts(id, FALSE), pm::MPFromPtr(&r)))
            << "item " << id << " is shown";
        return At(owner, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
    }
    void AltKey(uint32_t ch) {
        pm::InjectKey(VK_ALT, 0, TRUE);
        pm::InjectKeyStroke(0, ch);
        pm::InjectKey(VK_ALT, 0, FALSE);
        Pump();
    }
    HWND frame = 0, client = 0, menu = 0;
};

TEST_F(MenuTest, APulldownOpensByItsMnemonicAndSendsTheCommand) {
    // Claim: Alt and a bar item's mnemonic open its pull-down with the first
    // item highlighted; the owner hears WM_INITMENU before it opens and
    // WM_MENUSELECT as the highlight moves; Down skips the separator and
    // Enter chooses, which closes the menu and posts WM_COMMAND (CMDSRC_MENU)
    // to the owner, the frame, which hands it to its client.
    log.Only({WM_INITMENU, WM_MENUSELECT, WM_MENUEND, WM_COMMAND});
    AltKey('f');
    EXPECT_EQ(std::vector<ULONG>{200}, Open()) << "Alt+F opened File";
    HWND file = pm::QueryOpenPulldowns().at(0);
    EXPECT_EQ(201, Selected(file)) << "the first item is highlighted";
    EXPECT_TRUE(pm::IsWindowVisible(file));
    EXPECT_TRUE(log.Is("opening", {
        {"client", WM_MENUSELECT, sent | p1, pm::MPFromShorts(200, 0)},
        {"client", WM_INITMENU, sent | p1 | p2, pm::MPFromShorts(200, 0), pm::MPFromHwnd(file)},
        {"client", WM_MENUSELECT, sent | p1, pm::MPFromShorts(201, 0)},
    }));
    pm::InjectKeyStroke(VK_DOWN);
    pm::InjectKeyStroke(VK_DOWN);
    Pump();
    EXPECT_EQ(210, Selected(file)) << "down past the disabled item and the separator";
    pm::InjectKeyStroke(VK_UP);
    pm::InjectKeyStroke(VK_NEWLINE, '\r');
    Pump();
    EXPECT_EQ(std::vector<ULONG>{200}, Open()) << "Enter on a disabled item does nothing";
    pm::InjectKeyStroke(VK_UP);
    pm::InjectKeyStroke(VK_NEWLINE, '\r');
    Pump();
    EXPECT_TRUE(log.Is("choosing New", {
        {"client", WM_MENUSELECT, sent | p1, pm::MPFromShorts(202, 0)},
        {"client", WM_MENUSELECT, sent | p1, pm::MPFromShorts(210, 0)},
        {"client", WM_MENUSELECT, sent | p1, pm::MPFromShorts(202, 0)},
        {"client", WM_MENUSELECT, sent | p1, pm::MPFromShorts(201, 0)},
        {"client", WM_MENUEND, sent},
        {"client", WM_COMMAND, sent | p1 | p2, pm::MPFromShorts(201, 0), FromMenu(false)},
    }));
    EXPECT_EQ(0u, pm::QueryMenuModeMenu()) << "menu mode has ended";
    EXPECT_FALSE(pm::IsWindowVisible(file)) << "the pull-down has closed";
    EXPECT_EQ(client, pm::QueryFocus()) << "the focus never left the client";
}

TEST_F(MenuTest, KeyboardNavigationAcrossBarPulldownsAndCascades) {
    // Claim: F10 enters menu mode on the bar; Left and Right move along it,
    // from pull-down to pull-down once one is open; Right opens a cascade and
    // Left closes it; Esc closes one level at a time; a letter chooses by
    // mnemonic inside a pull-down; a bar item without a pull-down sends its
    // command at once; F10 leaves.
    struct Step {
        const char* what;
        USHORT vk;
        uint32_t ch;
        std::vector<ULONG> open;   // pull-downs open afterwards
        USHORT barSelected;        // highlighted bar item (MIT_NONE: menu mode over)
    };
    const USHORT none = static_cast<USHORT>(MIT_NONE);
    const Step steps[] = {
        {"F10", VK_F1 + 9, 0, {}, 200},
        {"Right", VK_RIGHT, 0, {}, 300},
        {"Right to Quit", VK_RIGHT, 0, {}, 400},
        {"Right wraps round to File", VK_RIGHT, 0, {}, 200},
        {"Down opens File", VK_DOWN, 0, {200}, 200},
        {"Right moves to Edit's pull-down", VK_RIGHT, 0, {300}, 300},
        {"Left back to File", VK_LEFT, 0, {200}, 200},
        {"Up wraps to Exit", VK_UP, 0, {200}, 200},
        {"Up to Recent", VK_UP, 0, {200}, 200},
        {"Right opens the cascade", VK_RIGHT, 0, {200, 210}, 200},
        {"Left closes it", VK_LEFT, 0, {200}, 200},
        {"Esc closes File", VK_ESC, 0, {}, 200},
        {"Esc leaves", VK_ESC, 0, {}, none},
        {"F10 again", VK_F1 + 9, 0, {}, 200},
        {"F10 leaves", VK_F1 + 9, 0, {}, none},
    };
    for (const Step& s : steps) {
        pm::InjectKeyStroke(s.vk, s.ch);
        Pump();
        EXPECT_EQ(s.open, Open()) << s.what;
        EXPECT_EQ(s.barSelected, Selected(menu)) << s.what;
        EXPECT_EQ(s.barSelected != none, pm::QueryMenuModeMenu() == menu) << s.what;
    }
    log.Only({WM_COMMAND});
    AltKey('f');
    pm::InjectKeyStroke(0, 'r');   // Recent: opens the cascade
    pm::InjectKeyStroke(0, 't');   // Two
    Pump();
    EXPECT_TRUE(log.Is("letters", {{"client", WM_COMMAND, p1 | p2, pm::MPFromShorts(212, 0), FromMenu(false)}}));
    AltKey('q');
    EXPECT_TRUE(log.Is("a bar item's own command", {{"client", WM_COMMAND, p1, pm::MPFromShorts(400, 0)}}));
    EXPECT_EQ(0u, pm::QueryMenuModeMenu());
    pm::InjectKey(VK_ALT, 0, TRUE);
    pm::InjectKey(VK_ALT, 0, FALSE);
    Pump();
    EXPECT_EQ(menu, pm::QueryMenuModeMenu()) << "a lone Alt enters menu mode";
    pm::InjectKey(VK_ALT, 0, TRUE);
    pm::InjectKey(VK_ALT, 0, FALSE);
    Pump();
    EXPECT_EQ(0u, pm::QueryMenuModeMenu()) << "and leaves it";
}

TEST_F(MenuTest, TheMouseOpensSwitchesAndChooses) {
    // Claim: a click on a bar item opens its pull-down; moving over another
    // bar item switches pull-downs; hovering over a cascade item opens it; a
    // click on an item chooses it (mouse flag set); a click outside every menu
    // ends menu mode without a command; a disabled item cannot be chosen.
    log.Only({WM_COMMAND});
    POINTL edit = ItemAt(300);
    pm::InjectClick(1, edit.x, edit.y);
    Pump();
    EXPECT_EQ(std::vector<ULONG>{300}, Open()) << "a click opened Edit";
    POINTL file = ItemAt(200);
    pm::InjectMouseMove(file.x, file.y);
    Pump();
    EXPECT_EQ(std::vector<ULONG>{200}, Open()) << "moving along the bar switched to File";
    POINTL recent = ItemAt(210);
    pm::InjectMouseMove(recent.x, recent.y);
    Pump();
    EXPECT_EQ((std::vector<ULONG>{200, 210}), Open()) << "hovering opened the cascade";
    POINTL save = ItemAt(202);
    pm::InjectClick(1, save.x, save.y);
    Pump();
    EXPECT_EQ(std::vector<ULONG>{200}, Open()) << "the disabled item was not chosen; the cascade closed";
    POINTL exit = ItemAt(203);
    pm::InjectClick(1, exit.x, exit.y);
    Pump();
    EXPECT_TRUE(log.Is("a click chooses", {{"client", WM_COMMAND, p1 | p2, pm::MPFromShorts(203, 0), FromMenu(true)}}));

    pm::InjectClick(1, file.x, file.y);
    pm::InjectClick(1, 600, 20);
    Pump();
    EXPECT_EQ(0u, pm::QueryMenuModeMenu()) << "a click outside ends menu mode";
    EXPECT_TRUE(log.Is("no command", {}));
    pm::InjectClick(1, file.x, file.y);
    pm::InjectClick(1, file.x, file.y);
    Pump();
    EXPECT_EQ(0u, pm::QueryMenuModeMenu()) << "a second click on the open item closes it";
}

TEST_F(MenuTest, AHighlightedItemShowsWhetherItCanBeChosen) {
    // Claim: the highlight goes over disabled items as well, but their text
    // stays grey under it, where a choosable item's turns white.
    AltKey('f');
    HWND file = pm::QueryOpenPulldowns().at(0);
    auto inks = [&](USHORT id) {
        RECTL r{};
        EXPECT_TRUE(pm::SendMsg(file, MM_QUERYITEMRECT, pm::MPFromShorts(id, FALSE), pm::MPFromPtr(&r)));
        const POINTL lo = At(file, r.xLeft, r.yBottom), hi = At(file, r.xRight, r.yTop);
        bool grey = false, white = false, lit = false;
        for (LONG y = std::min(lo.y, hi.y) + 1; y < std::max(lo.y, hi.y); ++y)
            for (LONG x = lo.x + 1; x < hi.x; ++x) {
                const uint32_t p = pm::QueryDesktopPixel(x, y);
                grey |= p == gpi::ColorRGB(SYSCLR_DISABLEDTEXT);
                white |= p == gpi::ColorRGB(SYSCLR_HILITEFOREGROUND);
                lit |= p == gpi::ColorRGB(SYSCLR_HILITEBACKGROUND);
            }
        return std::vector<bool>{lit, grey, white};
    };
    EXPECT_EQ((std::vector<bool>{true, false, true}), inks(201)) << "New, highlighted: white on the highlight";
    pm::InjectKeyStroke(VK_DOWN);
    Pump();
    ASSERT_EQ(202, Selected(file));
    EXPECT_EQ((std::vector<bool>{true, true, false}), inks(202)) << "Save, disabled and highlighted: grey on it";
    pm::InjectKeyStroke(VK_ESC);
    pm::InjectKeyStroke(VK_ESC);
    Pump();
}

TEST_F(MenuTest, ItemMessagesChangeAndReportItems) {
    // Claim: the MM_ messages insert, find (in pull-downs when asked), change
    // attributes and texts of, and delete items; the conveniences check and
    // enable items anywhere in the tree.
    EXPECT_TRUE(pm::IsMenuItemChecked(menu, 301)) << "checked in the template";
    EXPECT_FALSE(pm::IsMenuItemEnabled(menu, 202)) << "disabled in the template";
    EXPECT_TRUE(pm::CheckMenuItem(menu, 302, TRUE));
    EXPECT_TRUE(pm::IsMenuItemChecked(menu, 302));
    EXPECT_TRUE(pm::EnableMenuItem(menu, 202, TRUE));
    EXPECT_TRUE(pm::IsMenuItemEnabled(menu, 202));
    EXPECT_FALSE(pm::CheckMenuItem(menu, 999, TRUE)) << "no such item";

    MENUITEM mi{};
    EXPECT_FALSE(pm::SendMsg(menu, MM_QUERYITEM, pm::MPFromShorts(211, FALSE), pm::MPFromPtr(&mi)))
        << "not on the bar itself";
    ASSERT_TRUE(pm::SendMsg(menu, MM_QUERYITEM, pm::MPFromShorts(211, TRUE), pm::MPFromPtr(&mi)));
    EXPECT_EQ(0, mi.iPosition) << "first in its cascade";
    ASSERT_TRUE(pm::SendMsg(menu, MM_QUERYITEM, pm::MPFromShorts(210, TRUE), pm::MPFromPtr(&mi)));
    EXPECT_TRUE(mi.afStyle & MIS_SUBMENU);
    EXPECT_NE(0u, mi.hwndSubMenu);
    EXPECT_EQ(3, pm::SendMsg(menu, MM_ITEMPOSITIONFROMID, pm::MPFromShorts(210, TRUE), 0));
    EXPECT_EQ(300, pm::SendMsg(menu, MM_ITEMIDFROMPOSITION, 1, 0));
    EXPECT_EQ(MIT_ERROR, pm::SendMsg(menu, MM_ITEMIDFROMPOSITION, 7, 0));

    MENUITEM add{1, MIS_TEXT, MIA_DISABLED, 250, 0};
    EXPECT_EQ(1, pm::SendMsg(menu, MM_INSERTITEM, pm::MPFromPtr(&add), pm::MPFromPtr("~View")));
    EXPECT_EQ(250, pm::SendMsg(menu, MM_ITEMIDFROMPOSITION, 1, 0)) << "inserted at its position";
    EXPECT_EQ(4, pm::SendMsg(menu, MM_QUERYITEMCOUNT, 0, 0));
    EXPECT_TRUE(pm::SendMsg(menu, MM_SETITEMTEXT, 250, pm::MPFromPtr("~Window")));
    EXPECT_EQ("~Window", pm::QueryMenuItemText(menu, 250));
    char buf[4];
    EXPECT_EQ(3, pm::SendMsg(menu, MM_QUERYITEMTEXT, pm::MPFromShorts(250, sizeof buf), pm::MPFromPtr(buf)));
    EXPECT_STREQ("~Wi", buf) << "cut to the buffer";
    EXPECT_FALSE(pm::SendMsg(menu, MM_ISITEMVALID, pm::MPFromShorts(250, TRUE), 0)) << "disabled";
    pm::EnableMenuItem(menu, 200, FALSE);
    EXPECT_FALSE(pm::SendMsg(menu, MM_ISITEMVALID, pm::MPFromShorts(201, TRUE), 0)) << "its pull-down is disabled";
    EXPECT_EQ(0u, pm::MenuItemFromMnemonic(menu, 'n')) << "New is not on the bar";
    EXPECT_EQ(250u, pm::MenuItemFromMnemonic(menu, 'W'));

    HWND recent = mi.hwndSubMenu;
    EXPECT_EQ(4, pm::SendMsg(menu, MM_DELETEITEM, pm::MPFromShorts(210, TRUE), 0)) << "items left in File";
    EXPECT_FALSE(pm::IsWindow(recent)) << "its pull-down is destroyed with it";
    HWND edit = 0;
    ASSERT_TRUE(pm::SendMsg(menu, MM_QUERYITEM, pm::MPFromShorts(300, FALSE), pm::MPFromPtr(&mi)));
    edit = mi.hwndSubMenu;
    pm::SendMsg(menu, MM_REMOVEITEM, pm::MPFromShorts(300, FALSE), 0);
    EXPECT_TRUE(pm::IsWindow(edit)) << "a removed item keeps its pull-down";
    pm::DestroyWindow(edit);
    pm::DestroyWindow(menu);
    EXPECT_FALSE(pm::IsWindow(pm::WindowFromID(frame, FID_MENU)));
}

TEST_F(MenuTest, AMenuBarMovedToAnotherOwnerSendsItsCommandsThere) {
    // Claim: the shared menu bar shown on the main frame sends its commands to
    // whichever frame owns it now: the active document frame, whose client
    // receives them; Alt and a mnemonic reach the main frame's bar from a
    // document that has the focus; an accelerator of the document's table for
    // an item of that menu reaches the same client.
    HWND doc1Client = 0, doc2Client = 0;
    HWND doc1 = pm::CreateStdWindow(client, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, kRec, "Doc 1",
                                    WS_VISIBLE, 0, 2, &doc1Client);
    HWND doc2 = pm::CreateStdWindow(client, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, kRec, "Doc 2",
                                    WS_VISIBLE, 0, 3, &doc2Client);
    pm::SetWindowPos(doc1, 0, 10, 10, 200, 150, SWP_MOVE | SWP_SIZE);
    pm::SetWindowPos(doc2, 0, 230, 10, 200, 150, SWP_MOVE | SWP_SIZE);
    log.Watch(doc1Client, "doc1");
    log.Watch(doc2Client, "doc2");
    log.Only({WM_COMMAND});
    for (auto [doc, name] : {std::pair{doc1, "doc1"}, std::pair{doc2, "doc2"}}) {
        pm::SetActiveWindow(doc);
        // What the window type switch does for the newly active document.
        pm::SetOwner(menu, doc);
        pm::SendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0);
        AltKey('e');
        EXPECT_EQ(std::vector<ULONG>{300}, Open()) << "Alt+E from " << name;
        pm::InjectKeyStroke(0, 'r');
        Pump();
        EXPECT_TRUE(log.Is(name, {{name, WM_COMMAND, sent | p1 | p2, pm::MPFromShorts(302, 0), FromMenu(false)}}));
        const ACCEL keys[] = {{AF_CHAR | AF_CONTROL, 'y', 302}};
        pm::SetAccelTable(pm::CreateAccelTable(keys, 1), doc);
        pm::InjectKey(VK_CTRL, 0, TRUE);
        pm::InjectKeyStroke(0, 'y');
        pm::InjectKey(VK_CTRL, 0, FALSE);
        Pump();
        EXPECT_TRUE(log.Is(name, {{name, WM_COMMAND, sent | p1 | p2, pm::MPFromShorts(302, 0),
                                   pm::MPFromShorts(CMDSRC_ACCELERATOR, FALSE)}}));
    }
}

} // namespace
} // namespace pmtest
