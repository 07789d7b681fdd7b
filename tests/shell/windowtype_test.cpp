// Window types: each type's menu bar (owned by the window's frame), its
// accelerator table, its help panel and its tools; installing a type again.
#include <map>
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
    const char* tools;          // command@column, xspan when wider than one unit, by column
};

// From the window types' definition: the close item of each File menu
// tells most menus apart, an item missing from the look-alike the rest.
const TypeCase kTypes[] = {
    {WINDOW_NOAPPLICATION, {124, "E~xit\tAlt-F4", 113}, 0, 6, "267@23"},
    {WINDOW_DATABASE, {113, "~Close application", 182}, 132, 15, "126@16 127@17 128@18 267@23"},
    {WINDOW_TABLEDESIGN, {113, "~Close table", 244}, 0, 23, "191@1 193@2 126@16 127@17 128@18 185@22 267@23"},
    {WINDOW_QUERYDESIGN, {113, "~Close query", 244}, 0, 46,
     "191@1 193@2 195@5 222@6 226@7 126@16 127@17 128@18 185@22 267@23"},
    {WINDOW_FORMDESIGN, {113, "~Close form", 244}, 160, 77,
     "191@1 263@2 193@3 195@5 194@6 196@7 268@8x6 269@14x2 270@16 271@17 272@18 273@19 274@20 275@21 267@23"},
    {WINDOW_REPORTDESIGN, {113, "~Close report", 0}, 160, 117,
     "120@3 238@4 195@5 194@6 196@7 268@8x6 269@14x2 270@16 271@17 272@18 273@19 274@20 275@21 267@23"},
    {WINDOW_MACRODESIGN, {113, "~Close macro", 0}, 0, 143, "239@5 240@6 242@7 243@8 185@22 267@23"},
    {WINDOW_TABLEDATASHEET, {113, "~Close table", 182}, 156, 161,
     "191@1 193@2 248@5 126@16 127@17 128@18 185@22 267@23"},
    {WINDOW_QUERYDATASHEET, {113, "~Close query", 219}, 156, 161,
     "191@1 193@2 248@5 126@16 127@17 128@18 185@22 267@23"},
    {WINDOW_FORMSPREADSHEET, {113, "~Close form", 193}, 156, 161,
     "191@1 263@2 193@3 248@5 126@16 127@17 128@18 185@22 267@23"},
    {WINDOW_FORMVIEW, {113, "~Close form", 263}, 156, 75,
     "191@1 263@2 193@3 248@5 126@16 127@17 128@18 185@22 267@23"},
    {WINDOW_PRINTPREVIEW, {113, "~Close preview", 0}, 166, 136, "121@2x3 122@5x3 278@8x3 267@23"},
};

class WindowTypeTest : public AppTest {
protected:
    HWND MenuBar() { return pm::WindowFromID(app->MainFrame(), FID_MENU); }
    USHORT FirstAccelCommand(HWND frame) {
        std::vector<ACCEL> keys = pm::QueryAccelEntries(pm::QueryAccelTable(frame));
        return keys.empty() ? 0 : keys.front().cmd;
    }
    // The tools shown, by column: command@column, xspan for wider ones; a
    // tool off the toolbar's grid shows as command@?.
    std::string ShownTools() {
        std::map<long, std::string> byColumn;
        for (KVGLISTITEM* n = app->toolbar.tools.First(); n; n = n->next) {
            KVBARTOOL* tool = KVLIST<KVBARTOOL>::DataOf(n);
            long visible = 0, x = 0, y = 0, cx = 0, cy = 0;
            tool->control->IsVisible(&visible);
            if (!visible) continue;
            tool->control->QueryPos(&x, &y, &cx, &cy);
            std::string where = std::to_string(tool->command) + "@";
            bool onGrid = y == 2 && cy == TOOL_UNIT && (x - 2) % TOOL_UNIT == 0 && cx % TOOL_UNIT == 0;
            if (!onGrid) where += "?";
            else where += std::to_string((x - 2) / TOOL_UNIT + 1);
            if (onGrid && cx > TOOL_UNIT) where += "x" + std::to_string(cx / TOOL_UNIT);
            byColumn[x] += (byColumn[x].empty() ? "" : " ") + where;
        }
        std::string all;
        for (const auto& [x, tools] : byColumn) all += (all.empty() ? "" : " ") + tools;
        return all;
    }
    ULONG ExtendedHelpShown() {
        pm::SendMsg(app->helpInstance, HM_DISMISS_WINDOW);
        pm::SendMsg(app->helpInstance, HM_EXT_HELP);
        return pm::QueryHelpPanelShown(app->helpInstance);
    }
};

TEST_F(WindowTypeTest, EachTypeInstallsItsMenuAcceleratorsAndHelp) {
    // Claim: installing a type for a window's frame shows the type's menu bar
    // on the main frame, owned by that frame, and the type's tools, each on
    // its column of the toolbar's grid, all others hidden; gives the frame
    // the type's accelerator table (the designers, datasheets, forms and the
    // preview) and makes its panel the window's extended help.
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
        EXPECT_EQ(c.tools, ShownTools());
        int shown = 0;
        for (HWND m : app->menus) shown += pm::IsWindowVisible(m) ? 1 : 0;
        EXPECT_EQ(1, shown) << "one menu bar shows";
        if (window.frame) window.frame->Destroy();
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WindowTypeTest, TheToolkitsHelpTableCallReachesTheApplication) {
    // Claim: the toolkit's call through its application base (the property
    // sheet makes it when activated) installs the help table of the
    // application, so the frame's extended help is the panel given.
    KVWINDOW window;
    HWND frame = Document(window, "Sheet");
    ASSERT_EQ(0, app->SetWindowType(frame, WINDOW_FORMDESIGN));
    KVAPPBASE* base = app;
    ASSERT_EQ(0, base->SetHelpTable(frame, nullptr, 143));
    EXPECT_EQ(143u, ExtendedHelpShown()) << "the application's table, not the base's empty default";
    window.frame->Destroy();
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

    two.frame->Destroy();
    one.frame->Destroy();
    ASSERT_EQ(0, app->SetWindowType(app->MainFrame(), WINDOW_NOAPPLICATION));
    EXPECT_EQ("267@23", ShownTools()) << "only the help tool once the last window went";
    EXPECT_EQ(app->menus[0], MenuBar());
    EXPECT_EQ(app->MainFrame(), pm::QueryWindow(MenuBar(), QW_OWNER));
    EXPECT_FALSE(pm::IsWindowVisible(app->menus[1])) << "menu 102 is parked again";
    EXPECT_EQ(6u, ExtendedHelpShown());
}

TEST_F(WindowTypeTest, AWindowsHintGoesWhenAnotherWindowBecomesActive) {
    // Claim: a hint stays while its window's frame is the one installed and
    // goes when another frame's type is installed or its window is gone; a
    // text set without a window (the toolbar's) stays.
    KVWINDOW one, two;
    HWND first = Document(one, "One"), second = Document(two, "Two", 40, 40);
    KVSTATUSBAR& bar = app->statusBar;
    ASSERT_EQ(0, app->SetWindowType(first, WINDOW_TABLEDESIGN));
    ASSERT_EQ(0, bar.SetHint(one.hwnd, "Name of field"));
    ASSERT_EQ(0, app->SetWindowType(first, WINDOW_TABLEDESIGN));
    ASSERT_EQ(0, app->SetWindowType(first, WINDOW_DATABASE));
    EXPECT_STREQ("Name of field", bar.GetText()) << "its own frame, whatever the type";
    ASSERT_EQ(0, app->SetWindowType(second, WINDOW_TABLEDESIGN));
    EXPECT_STREQ("", bar.GetText()) << "another frame, though of the same type";

    ASSERT_EQ(0, bar.SetText("Display help information"));
    ASSERT_EQ(0, app->SetWindowType(first, WINDOW_DATABASE));
    EXPECT_STREQ("Display help information", bar.GetText());

    ASSERT_EQ(0, bar.SetHint(two.hwnd, "Type of value"));
    two.frame->Destroy();
    ASSERT_EQ(0, app->SetWindowType(app->MainFrame(), WINDOW_NOAPPLICATION));
    EXPECT_STREQ("", bar.GetText()) << "the hint of a window that has gone, inside the main frame or not";
    ASSERT_EQ(0, bar.SetHint(one.hwnd, "Type of value"));
    bar.ForgetHintsOf(first);
    EXPECT_STREQ("", bar.GetText()) << "the closing frame takes its hints along";
    one.frame->Destroy();
}

} // namespace
} // namespace apptest
