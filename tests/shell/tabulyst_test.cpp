// The application object: the main frame with its frame controls, the
// shared resources, the application window's commands, dispatching during
// long work, the placing of new object windows and the unit conversions.
#include "shell/tabulyst.h"

#include <functional>
#include <string>

#include "platform/pm/accel.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/help.h"
#include "platform/pm/menu.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/static.h"
#include "tests/shell/appfixture.h"

namespace apptest {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A window that notes the private messages it receives.
class Recorder : public KVWINDOW {
public:
    explicit Recorder(std::vector<ULONG>* seen) : seen_(seen) {}
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg >= WM_USER) seen_->push_back(msg);
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }

private:
    std::vector<ULONG>* seen_;
};

TEST_F(AppTest, TheMainFrameCarriesMenuToolbarAndStatusBarAroundItsClient) {
    // Claim: the main frame "Tabulyst" (id 101) starts at 5% of the screen
    // from its top-left corner with 90% of its size, active; menu bar 101
    // under its title, the 28-pixel toolbar under the menu bar, the status
    // bar (the client font's line height plus 6) along the bottom and the
    // client between them; the frame-rectangle conversion keeps the toolbar
    // and the status bar out of the client's rectangle, both ways.
    HWND frame = app->MainFrame();
    long x = 0, top = 0, cx = 0, cy = 0, active = 0;
    ASSERT_EQ(0, app->frame->QueryPos(&x, &top, &cx, &cy, &active));
    EXPECT_EQ(32, x) << "5% of 640";
    EXPECT_EQ(24, top) << "5% of 480, from the top";
    EXPECT_EQ(576, cx);
    EXPECT_EQ(432, cy);
    EXPECT_TRUE(active) << "the main frame is the active window";
    EXPECT_EQ("Tabulyst", pm::WindowText(frame));
    EXPECT_EQ(ID_MAINFRAME, pm::QueryWindowId(frame));

    HWND menu = pm::WindowFromID(frame, FID_MENU);
    EXPECT_EQ(app->menus[0], menu) << "window type 101's menu bar";
    EXPECT_EQ(frame, pm::QueryWindow(menu, QW_OWNER)) << "its commands go to the main frame";

    SWP m{}, t{}, c{}, s{};
    pm::QueryWindowPos(menu, &m);
    pm::QueryWindowPos(app->toolbar.hwnd, &t);
    pm::QueryWindowPos(app->hwnd, &c);
    pm::QueryWindowPos(app->statusBar.hwnd, &s);
    const long statusHeight = app->statusBar.GetHeight();
    EXPECT_GT(statusHeight, 6) << "a line of the client's font and 6 pixels";
    EXPECT_EQ(TOOLBAR_HEIGHT, t.cy);
    EXPECT_EQ(m.y, t.y + t.cy) << "the toolbar right under the menu bar";
    EXPECT_EQ(t.y, c.y + c.cy) << "the client right under the toolbar";
    EXPECT_EQ(c.y, s.y + s.cy) << "the status bar right under the client";
    EXPECT_EQ(statusHeight, s.cy);
    EXPECT_EQ(c.x, t.x);
    EXPECT_EQ(c.x, s.x);
    EXPECT_EQ(c.cx, t.cx) << "both as wide as the client";
    EXPECT_EQ(c.cx, s.cx);

    SWP f{};
    pm::QueryWindowPos(frame, &f);
    RECTL r{f.x, f.y, f.x + f.cx, f.y + f.cy};
    ASSERT_TRUE(pm::SendMsg(frame, WM_CALCFRAMERECT, pm::MPFromPtr(&r), TRUE));
    POINTL origin{0, 0};
    pm::MapWindowPoints(app->hwnd, HWND_DESKTOP, &origin, 1);
    EXPECT_EQ(origin.x, r.xLeft);
    EXPECT_EQ(origin.y, r.yBottom) << "the client's rectangle starts above the status bar";
    EXPECT_EQ(origin.y + c.cy, r.yTop) << "and ends under the toolbar";
    pm::SendMsg(frame, WM_CALCFRAMERECT, pm::MPFromPtr(&r), FALSE);
    EXPECT_EQ(f.y, r.yBottom) << "and back to the frame's rectangle";
    EXPECT_EQ(f.y + f.cy, r.yTop);

    POINTL middle{c.cx / 2, c.cy / 2};
    pm::MapWindowPoints(app->hwnd, HWND_DESKTOP, &middle, 1);
    EXPECT_EQ(0xFFFFFFu, pm::QueryDesktopPixel(middle.x, middle.y)) << "the client is painted in the window colour";

    pm::SetWindowPos(frame, 0, 0, 0, 500, 300, SWP_SIZE);
    pm::QueryWindowPos(app->toolbar.hwnd, &t);
    pm::QueryWindowPos(app->hwnd, &c);
    EXPECT_EQ(t.y, c.y + c.cy) << "laid out again after a resize";
    EXPECT_EQ(c.cx, t.cx);
}

TEST_F(AppTest, TheSharedResourcesAreLoadedOnce) {
    // Claim: the menus that no window type shows are parked out of sight;
    // the font tools' lists hold the display's outline families and the
    // point sizes; the bitmaps and pointers are found by their resource ids;
    // the resolution is the display's.
    for (int i = 1; i < WINDOW_TYPE_COUNT; ++i) {
        EXPECT_EQ(HWND_OBJECT, pm::QueryWindow(app->menus[i], QW_PARENT)) << "menu " << 101 + i << " is parked";
        EXPECT_FALSE(pm::IsWindowVisible(app->menus[i])) << "menu " << 101 + i;
    }
    std::string faces = app->fontFaces.Str();
    EXPECT_TRUE(Contains(faces, "DejaVu Sans;")) << faces;
    EXPECT_EQ(std::string("8;9;10;11;12;14;16;18;20;22;24;26;28;36;48;72;"), app->fontSizes.Str());
    for (ULONG id : {5u, 103u, 110u, 111u, 135u}) EXPECT_NE(nullptr, app->GetBitmap(id)) << "bitmap " << id;
    EXPECT_EQ(nullptr, app->GetBitmap(136)) << "no bitmap 136 is loaded";
    for (ULONG id : {98u, 99u, 102u, 107u}) {
        const pm::ImageResource* image = pm::QueryPointerImage(app->GetPointer(id));
        ASSERT_NE(nullptr, image) << "pointer " << id;
        EXPECT_EQ(id, image->id);
    }
    EXPECT_EQ(96, app->resolution[0]);
    EXPECT_EQ(96, app->resolution[1]);
    EXPECT_EQ(app->MainFrame(), data.dialogOwner) << "the data sources' dialogs belong to the main frame";
}

TEST_F(AppTest, TheApplicationCommandsReachTheFileModuleAndTheDataSources) {
    // Claim: New asks for a name, creates and opens the file; Open asks and
    // opens; Close closes; Exit and WM_CLOSE close and then end the loop;
    // Connect goes to the data sources.  A cancelled dialog ends a command
    // without a box; any other failure is shown under the command's message
    // and the program goes on.
    struct Case {
        const char* name;
        std::function<void(AppTest&)> setup;
        ULONG msg;
        USHORT command;
        Log calls;
        const char* box;   // null: none
        bool quits;
    } cases[] = {
        {"new", nullptr, WM_COMMAND, CMD_NEWAPPLICATION, {"ask new", "create NEW.TBY", "open NEW.TBY"}, nullptr, false},
        {"new, cancelled", [](AppTest& t) { t.files.askStatus = ERR_CANCELED; }, WM_COMMAND, CMD_NEWAPPLICATION,
         {"ask new"}, nullptr, false},
        {"new, not created", [](AppTest& t) { t.files.createStatus = 1; }, WM_COMMAND, CMD_NEWAPPLICATION,
         {"ask new", "create NEW.TBY"}, "Error creating new database.\n\ncreate refused", false},
        {"new, not opened", [](AppTest& t) { t.files.openStatus = 1; }, WM_COMMAND, CMD_NEWAPPLICATION,
         {"ask new", "create NEW.TBY", "open NEW.TBY"}, "Error opening database.\n\nopen refused", false},
        {"open", [](AppTest& t) { t.files.chosen = "/apps/SALES.TBY"; }, WM_COMMAND, CMD_OPENAPPLICATION,
         {"ask existing", "open /apps/SALES.TBY"}, nullptr, false},
        {"open, no dialog", [](AppTest& t) { t.files.askStatus = 1; }, WM_COMMAND, CMD_OPENAPPLICATION,
         {"ask existing"}, "Error opening database.\n\nno dialog", false},
        {"close", nullptr, WM_COMMAND, CMD_CLOSEAPPLICATION, {"close application file"}, nullptr, false},
        {"exit", nullptr, WM_COMMAND, CMD_EXIT, {"close application file"}, nullptr, true},
        {"WM_CLOSE", nullptr, WM_CLOSE, 0, {"close application file"}, nullptr, true},
        {"exit, a window refuses", [](AppTest& t) { t.files.closeStatus = ERR_CANCELED; }, WM_COMMAND, CMD_EXIT,
         {"close application file"}, "Error closing database.\n\nCanceled by user.", false},
        {"connect", nullptr, WM_COMMAND, CMD_CONNECT, {"connect"}, nullptr, false},
        {"connect, cancelled", [](AppTest& t) { t.data.connectStatus = ERR_CANCELED; }, WM_COMMAND, CMD_CONNECT,
         {"connect"}, nullptr, false},
        {"connect, failed", [](AppTest& t) { t.data.connectStatus = 1; }, WM_COMMAND, CMD_CONNECT, {"connect"},
         "Error connecting to database.\n\nconnect failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files = FakeAppFiles(&log);
        data.connectStatus = 0;
        log.clear();
        boxes.boxes.clear();
        if (c.setup) c.setup(*this);
        if (c.msg == WM_COMMAND) Command(c.command);
        else pm::SendMsg(app->hwnd, c.msg);
        EXPECT_EQ(c.calls, log);
        if (c.box) {
            ASSERT_EQ(1u, boxes.boxes.size()) << "one box";
            EXPECT_TRUE(boxes.boxes[0].text.rfind(c.box, 0) == 0) << boxes.boxes[0].text;
            EXPECT_EQ(app->MainFrame(), boxes.boxes[0].owner) << "the box belongs to the main frame";
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << "no box, but: " << boxes.boxes.front().text;
        }
        EXPECT_EQ(0, GetErrorCode()) << "nothing stays recorded: " << GetErrorText();
        EXPECT_EQ(c.quits, QuitPosted()) << "whether the loop ends";
        QMSG q{};
        while (pm::PeekMsg(app->anchorBlock, &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    }
}

TEST_F(AppTest, WithoutTheFileModuleNoApplicationFileOpens) {
    // Claim: a program without the application-file module says so when a
    // file is to be created or opened, and closing (with none open) lets
    // Exit end the program.
    KVNOAPPFILES none;
    app->appFiles = &none;
    Command(CMD_NEWAPPLICATION);
    Command(CMD_OPENAPPLICATION);
    const char* argv[] = {"tabulyst", "A.TBY", nullptr};
    pm::SendMsg(app->hwnd, WM_USER, 2, reinterpret_cast<MPARAM>(argv));
    const std::string why = "\n\nApplication files are not available in this version.";
    ASSERT_EQ(3u, boxes.boxes.size());
    EXPECT_EQ("Error creating new database." + why, boxes.boxes[0].text);
    EXPECT_EQ("Error opening database." + why, boxes.boxes[1].text) << "the Open command";
    EXPECT_EQ("Error opening database." + why, boxes.boxes[2].text) << "the command line's file";
    Command(CMD_EXIT);
    EXPECT_TRUE(QuitPosted());
    app->appFiles = &files;
}

TEST_F(AppTest, TheHelpCommandsShowTheHelpOfTheActiveWindowType) {
    // Claim: right after start-up General help (menu or toolbar) shows
    // window type 101's panel; the index, the contents and help on help show
    // in the help window too.
    HWND help = pm::QueryHelpInstance(app->hwnd);
    ASSERT_EQ(app->helpInstance, help) << "the main frame's help";
    for (USHORT command : {CMD_HELP, CMD_GENERALHELP}) {
        pm::SendMsg(help, HM_DISMISS_WINDOW);
        Command(command);
        EXPECT_EQ(6u, pm::QueryHelpPanelShown(help)) << "command " << command;
        EXPECT_TRUE(pm::IsWindowVisible(pm::QueryHelpWindow(help)));
    }
    for (USHORT command : {CMD_HELPINDEX, CMD_HELPCONTENTS, CMD_USINGHELP}) {
        pm::SendMsg(help, HM_DISMISS_WINDOW);
        Command(command);
        HWND window = pm::QueryHelpWindow(help);
        EXPECT_TRUE(pm::IsWindowVisible(window)) << "command " << command;
        EXPECT_EQ(0u, pm::QueryHelpPanelShown(help)) << "no panel of the library for command " << command;
        EXPECT_EQ(0u, pm::WindowText(window).rfind("Tabulyst Help", 0)) << pm::WindowText(window);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AppTest, AboutShowsTheProductCentredOnTheScreen) {
    // Claim: About runs dialog 115 modally, owned by the application window
    // and centred on the screen, with the product's name, its icon and an
    // OK button that ends it.
    ULONG shown = 0;
    std::string where, name, icon, ok;
    auto old = pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        shown = id;
        SWP s{};
        pm::QueryWindowPos(dlg, &s);
        where = std::to_string(s.x) + "," + std::to_string(s.y) + " expected " + std::to_string((640 - s.cx) / 2) +
                "," + std::to_string((480 - s.cy) / 2);
        for (HWND item : pm::EnumChildren(dlg)) {
            std::string text = pm::WindowText(item);
            if (text.rfind("Tabulyst", 0) == 0) name = text;
            bool isIcon =
                pm::QueryClassName(item) == WC_STATIC && (pm::QueryWindowStyle(item) & SS_KINDMASK) == SS_ICON;
            if (isIcon) icon = text;
        }
        ok = pm::QueryDlgItemText(dlg, DID_OK);
        pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_OK), BM_CLICK);
    });
    Command(CMD_ABOUT);
    pm::SetDialogResponder(old);
    EXPECT_EQ(DLG_ABOUT, shown);
    size_t cut = where.find(" expected ");
    EXPECT_EQ(where.substr(0, cut), where.substr(cut + 10)) << "centred on the screen";
    EXPECT_EQ("Tabulyst™", name);
    EXPECT_EQ("#101", icon) << "the program's icon";
    EXPECT_EQ("OK", ok);
}

TEST_F(AppTest, ProcessMessagesLeavesQuitForTheMainLoop) {
    // Claim: waiting messages are dispatched up to a WM_QUIT, which stays in
    // the queue with what follows it.
    std::vector<ULONG> seen;
    Recorder window(&seen);
    ASSERT_EQ(0, window.CreateChild(app->hwnd, nullptr, 0, 0, 0, 10, 10));
    window.PostMsg(WM_USER + 5);
    pm::PostMsg(0, WM_QUIT);
    window.PostMsg(WM_USER + 6);
    app->ProcessMessages();
    EXPECT_EQ(std::vector<ULONG>{WM_USER + 5}, seen);
    EXPECT_TRUE(QuitPosted()) << "WM_QUIT waits";
}

TEST_F(AppTest, NewWindowsGoToTheCascadeSlotWithFewestWindows) {
    // Claim: slots lie one title bar and sizing border apart down the
    // diagonal of the client's upper-left quarter; a new window takes the
    // first slot with the fewest windows on it, as wide as the client less
    // the slots' run and reaching to the client's bottom; a client too small
    // for any slot uses the first.
    ASSERT_EQ(24, pm::QuerySysValue(SV_CYTITLEBAR) + pm::QuerySysValue(SV_CYSIZEBORDER))
        << "the cases assume a step of 24";
    struct Case {
        long w, h;
        std::vector<long> windows;   // slots (x = y = slot * 24) holding a window; -1 a window off the slots
        long x, y, cx, cy;
    } cases[] = {
        {400, 300, {}, 0, 0, 328, 299},
        {400, 300, {0}, 24, 24, 328, 275},
        {400, 300, {0, 1}, 48, 48, 328, 251},
        {400, 300, {0, 1, 2, 3}, 0, 0, 328, 299},
        {400, 300, {0, 0, 1, 2, 3}, 24, 24, 328, 275},
        {400, 300, {-1}, 0, 0, 328, 299},
        {40, 3, {}, 0, 0, 40, 2},
    };
    HWND frame = app->MainFrame();
    SWP f{}, c{};
    pm::QueryWindowPos(frame, &f);
    pm::QueryWindowPos(app->hwnd, &c);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h) + " with " + std::to_string(k.windows.size()));
        pm::SetWindowPos(frame, 0, 0, 0, f.cx - c.cx + k.w, f.cy - c.cy + k.h, SWP_SIZE);
        SWP now{};
        pm::QueryWindowPos(app->hwnd, &now);
        ASSERT_EQ(k.w, now.cx);
        ASSERT_EQ(k.h, now.cy);
        std::vector<HWND> made;
        for (long slot : k.windows) {
            long at = slot < 0 ? 10 : slot * 24;
            made.push_back(
                pm::CreateWindow(app->hwnd, WC_STATIC, "", WS_VISIBLE, at, k.h - at - 20, 30, 20, 0, HWND_TOP, 0));
        }
        long x = -1, y = -1, cx = -1, cy = -1;
        EXPECT_EQ(0, app->NextWindowPos(&x, &y, &cx, &cy));
        EXPECT_EQ(k.x, x);
        EXPECT_EQ(k.y, y);
        EXPECT_EQ(k.cx, cx);
        EXPECT_EQ(k.cy, cy);
        for (HWND h : made) pm::DestroyWindow(h);
    }
}

TEST_F(AppTest, UnitsAndPixelsConvertByTheDisplaysRoundedResolution) {
    // Claim: hundredths of an inch become pixels at the resolution per axis
    // (the font resolution rounded up to a multiple of 16) rounded to the
    // nearest pixel, and back.
    struct Case {
        long fontX, fontY;
        POINTL units, pixels;   // units to pixels
        POINTL fromPixels, toUnits;
    } cases[] = {
        {96, 96, {100, 100}, {96, 96}, {1, 1}, {1, 1}},
        {96, 96, {1, 2}, {1, 2}, {96, 48}, {100, 50}},
        {120, 96, {100, 100}, {128, 96}, {128, 96}, {100, 100}},
        {120, 96, {50, 25}, {64, 24}, {64, 24}, {50, 25}},
        {96, 120, {-100, 33}, {-96, 42}, {-96, 42}, {-100, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fontX) + " by " + std::to_string(c.fontY));
        ASSERT_EQ(0, app->SetResolution(c.fontX, c.fontY));
        POINTL p[2] = {c.units, c.fromPixels};
        app->UnitsToPixels(1, &p[0]);
        app->PixelsToUnits(1, &p[1]);
        EXPECT_EQ(c.pixels.x, p[0].x);
        EXPECT_EQ(c.pixels.y, p[0].y);
        EXPECT_EQ(c.toUnits.x, p[1].x);
        EXPECT_EQ(c.toUnits.y, p[1].y);
    }
}

} // namespace
} // namespace apptest
