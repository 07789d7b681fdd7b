// Window types: each type's menu bar (owned by the window's frame), its
// accelerator table, its help panel and its tools; installing a type again.
#include <string>

#include "platform/pm/accel.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "tests/shell/appfixture.h"

namespace apptest {
namespace {

// The frame's menu bar and what shows it is the right one: an item of it
// with its text, and an item it does not have.
struct MenuCheck {
    USHORT present;
    const char* text;
    USHORT absent;
};

struct TypeCase {
    long type;
    MenuCheck menu;
    USHORT firstAccelCommand;   // the command of the table's first key; 0: no table
    ULONG helpPanel;
};

// From the window types' definition: the close item of each File menu
// tells most menus apart, an item missing from the look-alike the rest.
const TypeCase kTypes[] = {
    {WINDOW_NOAPPLICATION, {124, "E~xit\tAlt-F4", 113}, 0, 6},
    {WINDOW_DATABASE, {113, "~Close application", 182}, 132, 15},
    {WINDOW_TABLEDESIGN, {113, "~Close table", 244}, 0, 23},
    {WINDOW_QUERYDESIGN, {113, "~Close query", 244}, 0, 46},
    {WINDOW_FORMDESIGN, {113, "~Close form", 244}, 160, 77},
    {WINDOW_REPORTDESIGN, {113, "~Close report", 0}, 160, 117},
    {WINDOW_MACRODESIGN, {113, "~Close macro", 0}, 0, 143},
    {WINDOW_TABLEDATASHEET, {113, "~Close table", 182}, 156, 161},
    {WINDOW_QUERYDATASHEET, {113, "~Close query", 219}, 156, 161},
    {WINDOW_FORMSPREADSHEET, {113, "~Close form", 193}, 156, 161},
    {WINDOW_FORMVIEW, {113, "~Close form", 263}, 156, 75},
    {WINDOW_PRINTPREVIEW, {113, "~Close preview", 0}, 166, 136},
};

class WindowTypeTest : public AppTest {
protected:
    HWND MenuBar() { return pm::WindowFromID(app->MainFrame(), FID_MENU); }
    USHORT FirstAccelCommand(HWND frame) {
        std::vector<ACCEL> keys = pm::QueryAccelEntries(pm::QueryAccelTable(frame));
        return keys.empty() ? 0 : keys.front().cmd;
    }
    ULONG ExtendedHelpShown() {
        pm::SendMsg(app->helpInstance, HM_DISMISS_WINDOW);
        pm::SendMsg(app->helpInstance, HM_EXT_HELP);
        return pm::QueryHelpPanelShown(app->helpInstance);
    }
};

TEST_F(WindowTypeTest, EachTypeInstallsItsMenuAcceleratorsAndHelp) {
    // Claim: installing a type for a window's frame shows the type's menu bar
    // on the main frame, owned by that frame; gives the frame the type's
    // accelerator table (the designers, datasheets, forms and the preview)
    // and makes its panel the window's extended help.
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE("window type " + std::to_string(c.type));
        KVWINDOW window;
        HWND frame = c.type == WINDOW_NOAPPLICATION ? app->MainFrame() : Document(window, "Object");
        ASSERT_EQ(0, app->SetWindowType(frame, c.type)) << GetErrorText();
        EXPECT_EQ(c.type, app->windowType);
        HWND menu = MenuBar();
        EXPECT_EQ(app->menus[c.type - WINDOW_NOAPPLICATION], menu);
        EXPECT_EQ(frame, pm::QueryWindow(menu, QW_OWNER)) << "the menu's commands go to the window";
        EXPECT_EQ(frame, pm::QueryWindow(app->toolbar.hwnd, QW_OWNER)) << "and the toolbar's";
        EXPECT_EQ(c.menu.text, pm::QueryMenuItemText(menu, c.menu.present));
        if (c.menu.absent) {
            EXPECT_EQ("", pm::QueryMenuItemText(menu, c.menu.absent));
        }
        EXPECT_EQ(c.firstAccelCommand, FirstAccelCommand(frame)) << "the accelerator table";
        EXPECT_EQ(c.helpPanel, ExtendedHelpShown());
        int shown = 0;
        for (HWND m : app->menus) shown += pm::IsWindowVisible(m) ? 1 : 0;
        EXPECT_EQ(1, shown) << "one menu bar shows";
        if (window.frame) window.frame->Destroy();
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WindowTypeTest, TheSameFrameAgainInstallsNothingAnotherFrameTakesTheMenu) {
    // Claim: installing the type that is installed for the same frame changes
    // nothing; another window of the type gets the menu bar and its own
    // table; type 101 for the main frame brings the start's menu back.
    KVWINDOW one, two;
    HWND first = Document(one, "One"), second = Document(two, "Two", 40, 40);
    ASSERT_EQ(0, app->SetWindowType(first, WINDOW_DATABASE));
    ASSERT_TRUE(pm::SetAccelTable(0, first));
    ASSERT_EQ(0, app->SetWindowType(first, WINDOW_DATABASE));
    EXPECT_EQ(0, FirstAccelCommand(first)) << "the second install did nothing";

    ASSERT_EQ(0, app->SetWindowType(second, WINDOW_DATABASE));
    EXPECT_EQ(second, pm::QueryWindow(MenuBar(), QW_OWNER)) << "the menu bar now serves the second window";
    EXPECT_EQ(132, FirstAccelCommand(second));
    EXPECT_EQ(15u, ExtendedHelpShown());

    ASSERT_EQ(0, app->SetWindowType(app->MainFrame(), WINDOW_NOAPPLICATION));
    EXPECT_EQ(app->menus[0], MenuBar());
    EXPECT_EQ(app->MainFrame(), pm::QueryWindow(MenuBar(), QW_OWNER));
    EXPECT_FALSE(pm::IsWindowVisible(app->menus[1])) << "menu 102 is parked again";
    EXPECT_EQ(6u, ExtendedHelpShown());
}

} // namespace
} // namespace apptest
