// Window types: what each type shows (menu bar, accelerator table, tools,
// help panel) and the switch that installs it for the active window's
// frame, moving the one shared menu bar and the toolbar's ownership there.
// Layer: shell; calls platform/pm.
#include <span>

#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/tabulyst.h"

namespace {

// A tool shown by a window type: its command at a column (from 1), span
// tool units wide.
struct ToolPlace {
    long command;
    long column;
    long span = 1;
};

constexpr ToolPlace kNoApplicationTools[] = {{267, 23}};
constexpr ToolPlace kDatabaseTools[] = {{126, 16}, {127, 17}, {128, 18}, {267, 23}};
constexpr ToolPlace kTableDesignTools[] = {{191, 1}, {193, 2}, {126, 16}, {127, 17}, {128, 18}, {185, 22}, {267, 23}};
constexpr ToolPlace kQueryDesignTools[] = {{191, 1},  {193, 2},  {195, 5},  {222, 6},  {226, 7},
                                           {126, 16}, {127, 17}, {128, 18}, {185, 22}, {267, 23}};
constexpr ToolPlace kFormDesignTools[] = {{191, 1},   {263, 2},   {193, 3},   {195, 5},   {194, 6},
                                          {196, 7},   {268, 8, 6}, {269, 14, 2}, {270, 16}, {271, 17},
                                          {272, 18},  {273, 19},  {274, 20},  {275, 21},  {267, 23}};
constexpr ToolPlace kReportDesignTools[] = {{120, 3},    {238, 4},  {195, 5},  {194, 6},  {196, 7},
                                            {268, 8, 6}, {269, 14, 2}, {270, 16}, {271, 17}, {272, 18},
                                            {273, 19},   {274, 20}, {275, 21}, {267, 23}};
constexpr ToolPlace kMacroDesignTools[] = {{239, 5}, {240, 6}, {242, 7}, {243, 8}, {185, 22}, {267, 23}};
constexpr ToolPlace kDatasheetTools[] = {{191, 1},  {193, 2},  {248, 5},  {126, 16},
                                         {127, 17}, {128, 18}, {185, 22}, {267, 23}};
constexpr ToolPlace kFormTools[] = {{191, 1},  {263, 2},  {193, 3},  {248, 5}, {126, 16},
                                    {127, 17}, {128, 18}, {185, 22}, {267, 23}};
constexpr ToolPlace kPreviewTools[] = {{121, 2, 3}, {122, 5, 3}, {278, 8, 3}, {267, 23}};

struct TypeDef {
    long accelTable;   // installed on the window's frame; 0: none
    long helpPanel;    // the window's extended help
    std::span<const ToolPlace> tools;
};

// By window type, from 101.
constexpr TypeDef kTypes[WINDOW_TYPE_COUNT] = {
    {0, 6, kNoApplicationTools},    {101, 15, kDatabaseTools},     {0, 23, kTableDesignTools},
    {0, 46, kQueryDesignTools},     {109, 77, kFormDesignTools},   {109, 117, kReportDesignTools},
    {0, 143, kMacroDesignTools},    {108, 161, kDatasheetTools},   {108, 161, kDatasheetTools},
    {108, 161, kFormTools},         {108, 75, kFormTools},         {110, 136, kPreviewTools},
};

// The panels of the commands that every window type shares: the File
// menu's application commands and the Help menu.
constexpr HELPSUBTABLE kHelpSubTable[] = {2,   111, 111, 112, 112, 124, 124, 280, 280, 281,
                                          281, 282, 282, 283, 283, 155, 155, 0};

long Failed() {
    long rc = KV_SETPMERROR();
    return rc ? rc : SetErrorText("Error setting window type.");
}

} // namespace

long KVAPP::SetWindowType(HWND frameWindow, long type) {
    // A hint left by the window that was active before does not describe
    // this one.
    statusBar.ForgetHintsOutside(frameWindow);
    if (type == windowType && toolbar.hwnd && pm::QueryWindow(toolbar.hwnd, QW_OWNER) == frameWindow) return 0;
    windowType = type;
    toolbar.HideAllTools();
    if (!pm::SetOwner(toolbar.hwnd, frameWindow)) return Failed();
    if (type < WINDOW_NOAPPLICATION || type > WINDOW_PRINTPREVIEW) return 0;

    const TypeDef& def = kTypes[type - WINDOW_NOAPPLICATION];
    SetFrameMenu(menus[type - WINDOW_NOAPPLICATION], frameWindow);
    if (def.accelTable && !pm::SetAccelTable(accelTables[def.accelTable - WINDOW_NOAPPLICATION], frameWindow))
        return Failed();
    for (const ToolPlace& tool : def.tools) toolbar.PlaceTool(tool.command, tool.column, tool.span);
    SetHelpTable(frameWindow, kHelpSubTable, def.helpPanel);
    pm::DiscardLastError();
    return 0;
}

long KVAPP::SetFrameMenu(HWND menu, HWND ownerFrame) {
    HWND mainFrame = MainFrame();
    HWND current = pm::WindowFromID(mainFrame, FID_MENU);
    HWND currentOwner = current ? pm::QueryWindow(current, QW_OWNER) : 0;
    if (current == menu && currentOwner == ownerFrame) {
        pm::DiscardLastError();
        return 0;
    }
    if (current) {
        pm::SetParent(current, HWND_OBJECT, FALSE);
        pm::SetOwner(current, HWND_OBJECT);
    }
    if (menu) {
        pm::SetWindowStyle(menu, MS_ACTIONBAR | WS_CLIPSIBLINGS, MS_ACTIONBAR | WS_CLIPSIBLINGS | WS_SAVEBITS);
        pm::SetWindowId(menu, FID_MENU);
        pm::SetParent(menu, mainFrame, FALSE);
        pm::SetOwner(menu, ownerFrame);
    }
    pm::SendMsg(mainFrame, WM_UPDATEFRAME, FCF_MENU);
    pm::DiscardLastError();
    return 0;
}

long KVAPP::SetHelpTable(HWND frameWindow, const HELPSUBTABLE* subTable, USHORT panel) {
    helpTable[0] = HELPTABLE{static_cast<USHORT>(pm::QueryWindowId(frameWindow)), subTable, panel};
    helpTable[1] = HELPTABLE{};
    helpFrame_ = frameWindow;
    // Before the help instance exists, or without one, there is nothing to
    // tell; its creation takes the table as it stands.
    if (HWND help = pm::QueryHelpInstance(frameWindow)) {
        pm::CreateHelpTable(help, helpTable);
        pm::SendMsg(help, HM_SET_ACTIVE_WINDOW, pm::MPFromHwnd(frameWindow), pm::MPFromHwnd(frameWindow));
    }
    pm::DiscardLastError();
    return 0;
}
