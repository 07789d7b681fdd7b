// The toolbar and the status bar of the main frame: the tools and their
// commands, the tools that the program sets, the status bar's text and
// painting, the descriptions the mouse brings up.
#include "shell/toolbar.h"

#include <string>

#include "foundation/button.h"
#include "foundation/combobox.h"
#include "platform/os/syscalls.h"
#include "platform/pm/button.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "tests/shell/appfixture.h"

namespace apptest {
namespace {

// The client of an object window: notes the commands that reach it, a combo
// tool's with the text it sent.
class CommandLog : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg != WM_COMMAND) return KVWINDOW::WndProc(msg, mp1, mp2);
        USHORT id = pm::LoUShort(mp1);
        std::string seen = std::to_string(id);
        if (id == 268 || id == 269)
            seen += "/" + std::to_string(pm::HiUShort(mp1)) + " '" + reinterpret_cast<const char*>(mp2) + "'";
        commands.push_back(seen);
        return 0;
    }
    Log commands;
};

class ToolbarTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        os::Calls().pauseMs = [](long) {};   // the buttons' click shows without waiting
    }
    void TearDown() override {
        os::RestoreCalls();
        AppTest::TearDown();
    }
    KVBARTOOL* Tool(long command) {
        KVBARTOOL* tool = app->toolbar.FindTool(command);
        EXPECT_NE(nullptr, tool) << "tool " << command;
        return tool;
    }
    void Click(HWND hwnd, LONG x, LONG y) {
        POINTL p = At(hwnd, x, y);
        pm::InjectClick(1, p.x, p.y);
        Pump();
    }
    // A point of a window (window coordinates) on the desktop.
    POINTL At(HWND hwnd, LONG x, LONG y) {
        POINTL p{x, y};
        pm::MapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    // Whether text has been drawn in the window's rectangle x0..x1, y0..y1.
    bool Inked(HWND hwnd, LONG x0, LONG y0, LONG x1, LONG y1) {
        for (LONG y = y0; y <= y1; ++y)
            for (LONG x = x0; x <= x1; ++x) {
                POINTL p = At(hwnd, x, y);
                if ((pm::QueryDesktopPixel(p.x, p.y) & 0xFF) < 0x40) return true;
            }
        return false;
    }
    void MoveMouse(HWND hwnd, LONG x, LONG y) {
        POINTL p = At(hwnd, x, y);
        pm::InjectMouseMove(p.x, p.y);
        Pump();
    }
};

TEST_F(ToolbarTest, TheStatusBarShowsItsTextInASunkenPanel) {
    // Claim: the status bar keeps its text and paints it in black inside a
    // sunken pale grey panel; the mouse over an empty part of the toolbar
    // empties it.
    KVSTATUSBAR& bar = app->statusBar;
    EXPECT_STREQ("", bar.GetText());
    RECTL r{};
    pm::QueryWindowRect(bar.hwnd, &r);
    EXPECT_FALSE(Inked(bar.hwnd, 3, 2, 200, r.yTop - 3)) << "nothing written yet";
    ASSERT_EQ(0, bar.SetText("Display help information"));
    Pump();
    EXPECT_STREQ("Display help information", bar.GetText());
    EXPECT_TRUE(Inked(bar.hwnd, 3, 2, 200, r.yTop - 3)) << "the text is painted";
    POINTL corner = At(bar.hwnd, 0, r.yTop - 1), inside = At(bar.hwnd, r.xRight - 5, 3);
    EXPECT_EQ(0x808080u, pm::QueryDesktopPixel(corner.x, corner.y)) << "the sunken panel's dark top-left edge";
    EXPECT_EQ(0xCCCCCCu, pm::QueryDesktopPixel(inside.x, inside.y)) << "pale grey inside";

    MoveMouse(app->toolbar.hwnd, 300, 10);
    EXPECT_STREQ("", bar.GetText()) << "the toolbar empties the status bar";
    EXPECT_FALSE(Inked(bar.hwnd, 3, 2, 200, r.yTop - 3));
}

TEST_F(ToolbarTest, ToolsAreMadeWithTheirFacesAndTheHelpToolShowsAtColumn23) {
    // Claim: the tools are the toolkit's push buttons, toggle buttons and
    // combo boxes with their faces (a bitmap, or a caption for the preview's
    // text buttons) and the font lists of the application object; without an
    // application file only the help tool shows, at x = 22 units of 24
    // pixels + 2, two pixels below the toolbar's top.
    KVBARTOOL* help = Tool(CMD_HELP);
    ASSERT_NE(nullptr, help);
    EXPECT_NE(nullptr, dynamic_cast<KVBUTTON*>(help->control));
    EXPECT_EQ(nullptr, dynamic_cast<KVTOGGLEBUTTON*>(help->control)) << "a push button";
    EXPECT_EQ(app->GetBitmap(111), static_cast<KVBUTTON*>(help->control)->bitmap);
    EXPECT_STREQ("Display help information", help->description.Str());
    long x = 0, y = 0, cx = 0, cy = 0, visible = 0;
    help->control->QueryPos(&x, &y, &cx, &cy);
    help->control->IsVisible(&visible);
    EXPECT_TRUE(visible);
    EXPECT_EQ(530, x);
    EXPECT_EQ(2, y);
    EXPECT_EQ(24, cx);
    EXPECT_EQ(24, cy);
    EXPECT_EQ(static_cast<ULONG>(CMD_HELP), pm::QueryWindowId(help->control->hwnd)) << "its id is its command";

    auto* bold = dynamic_cast<KVTOGGLEBUTTON*>(Tool(270)->control);
    ASSERT_NE(nullptr, bold);
    EXPECT_EQ(app->GetBitmap(125), bold->bitmap);
    auto* print = dynamic_cast<KVBUTTON*>(Tool(121)->control);
    ASSERT_NE(nullptr, print);
    EXPECT_STREQ("~Print", print->text.Str()) << "the preview's tools are text buttons";
    auto* faces = dynamic_cast<KVCOMBOBOX*>(Tool(268)->control);
    auto* sizes = dynamic_cast<KVCOMBOBOX*>(Tool(269)->control);
    ASSERT_NE(nullptr, faces);
    ASSERT_NE(nullptr, sizes);
    EXPECT_STREQ(app->fontFaces.Str(), faces->list.rowSource.Str()) << "the display's font families";
    EXPECT_STREQ(APP_FONT_SIZES, sizes->list.rowSource.Str());
    EXPECT_EQ(5, sizes->listRows);
    for (KVGLISTITEM* n = app->toolbar.tools.First(); n; n = n->next) {
        KVBARTOOL* tool = KVLIST<KVBARTOOL>::DataOf(n);
        tool->control->IsVisible(&visible);
        EXPECT_EQ(tool->command == CMD_HELP, visible != 0) << "tool " << tool->command;
    }
}

TEST_F(ToolbarTest, ToolsTheProgramSetsSendNoCommand) {
    // Claim: the tools' commands go to the window whose type is installed: a
    // push button's and a toggle button's when clicked, a combo box's with
    // its text as it changes; a toggle or combo tool that the program sets
    // (a designer following its selection) sends nothing, keeps what was set
    // and shows it.
    CommandLog designer;
    HWND frame = Document(designer, "Form design");
    ASSERT_EQ(0, app->SetWindowType(frame, WINDOW_FORMDESIGN));

    EXPECT_EQ(0, app->toolbar.SetToolCheck(270, 1));
    EXPECT_EQ(1, app->toolbar.QueryToolCheck(270));
    EXPECT_EQ(0, app->toolbar.SetToolText(269, "12"));
    KVSTRING size;
    EXPECT_EQ(0, app->toolbar.GetToolText(269, size));
    EXPECT_STREQ("12", size.Str());
    EXPECT_EQ(0, app->toolbar.SetToolCheck(270, 0));
    EXPECT_EQ(0, app->toolbar.SetToolCheck(272, 1));
    Pump();
    EXPECT_TRUE(designer.commands.empty()) << "the program's changes sent " << designer.commands.front();
    for (long command : {270L, 272L})
        EXPECT_TRUE(Inked(Tool(command)->control->hwnd, 4, 4, 20, 20))
            << "tool " << command << " set before the toolbar's paint still shows its face";

    Click(Tool(270)->control->hwnd, 12, 12);
    EXPECT_EQ(1, app->toolbar.QueryToolCheck(270)) << "the user checked it";
    Click(Tool(CMD_HELP)->control->hwnd, 12, 12);
    KVCOMBOBOX* combo = static_cast<KVCOMBOBOX*>(Tool(269)->control);
    pm::SetFocus(combo->entry.hwnd);
    pm::InjectText("4");
    Pump();
    // Typing replaces the selected "12": the entry's change (CBN_EFCHANGE, 1)
    // and the list's moves each pass on, with the combo box's text.
    ASSERT_GE(designer.commands.size(), 3u);
    EXPECT_EQ("270", designer.commands[0]) << "the toggle button clicked";
    EXPECT_EQ(std::to_string(CMD_HELP), designer.commands[1]) << "the push button clicked";
    EXPECT_EQ("269/1 '4'", designer.commands.back());
    for (size_t i = 2; i < designer.commands.size(); ++i)
        EXPECT_EQ(0u, designer.commands[i].rfind("269/", 0)) << designer.commands[i];
    EXPECT_EQ(0, app->toolbar.QueryToolCheck(9999)) << "no such tool";
}

TEST_F(ToolbarTest, TheMouseOverAToolShowsItsDescription) {
    // Claim: moving over a tool writes its description into the status bar,
    // moving over the toolbar between tools empties it; a window that is no
    // tool of the toolbar cannot use the tools' procedure.
    HWND help = Tool(CMD_HELP)->control->hwnd;
    MoveMouse(help, 5, 5);
    EXPECT_STREQ("Display help information", app->statusBar.GetText());
    MoveMouse(app->toolbar.hwnd, 100, 10);
    EXPECT_STREQ("", app->statusBar.GetText());

    KVWINDOW stranger;
    ASSERT_EQ(0, stranger.CreateChild(app->hwnd, nullptr, WS_VISIBLE, 0, 0, 20, 20));
    PFNWP own = pm::SubclassWindow(stranger.hwnd, KVBARTOOL::ToolWndProc);
    EXPECT_EQ(TRUE, pm::SendMsg(stranger.hwnd, WM_MOUSEMOVE));
    pm::SubclassWindow(stranger.hwnd, own);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.rfind("Internal error: could not find toolbar tool from window handle.", 0));
}

} // namespace
} // namespace apptest
