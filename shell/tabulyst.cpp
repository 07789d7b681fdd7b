// The application object: its life, the shared resources, the main frame
// with its frame controls, the help instance, the application window's
// messages and commands, dispatching during long work and the placing of new
// object windows.  Layer: shell; calls foundation, platform/pm and
// platform/gpi.  The window types are in windowtype.cpp, the open objects
// and identifiers in appobject.cpp, the program's start and end in
// startup.cpp.
#include "shell/tabulyst.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "foundation/utility.h"
#include "foundation/window.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/pm/controls.h"
#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

KVAPP* application = nullptr;

namespace {

constexpr char kClientFont[] = "8.Helv";

// The status of a window-system call that failed: its recorded error, or a
// free message naming the step when the call recorded none.
long Failed(const char* what) {
    long rc = KV_SETPMERROR();
    return rc ? rc : SetErrorText("%s failed.", what);
}

} // namespace

KVAPP::KVAPP(KVDATASOURCES* dataSources, KVAPPFILES* files)
    : dbManager(dataSources), appFiles(files ? files : &noFiles_) {
    application = this;
    previousHost_ = SetErrorHost(this);
    previousRegistry_ = SetFunctionRegistry(&registry);
}

KVAPP::~KVAPP() {
    // Every object window deletes its object when it closes, so the list is
    // normally empty here.  An object left in it takes itself out of the
    // list as it is deleted; one that does not is taken out here.
    while (KVGLISTITEM* first = openObjects.First()) {
        auto* object = static_cast<KVAPPOBJECT*>(first->data);
        delete object;
        if (openObjects.First() == first) openObjects.Remove(first);
    }
    // A file still open (the object deleted without Destroy) is closed,
    // after the objects that may use it.
    if (currentDatabase) appFiles->CloseAtExit();
    activeObject = nullptr;
    dropDownBitmap = nullptr;
    for (HBITMAP& bmp : bitmaps) {
        if (bmp) gpi::DeleteBitmap(bmp);
        bmp = nullptr;
    }
    SetFunctionRegistry(previousRegistry_);
    SetErrorHost(previousHost_);
    if (application == this) application = nullptr;
}

// ---- Start-up ----------------------------------------------------------------

long KVAPP::Init(const pm::DisplayOptions& display) {
    registry.currentFunction = nullptr;
    registry.showWarnings = 1;
    runningMacro = nullptr;
    singleStep = 0;
    stopAllMacros = 0;

    if (long rc = InitWindowSystem(display)) return rc;

    long first = 0;
    for (int i = 0; i < APP_POINTER_COUNT && !first; ++i) {
        pointers[i] = pm::LoadPointer(NULLHANDLE, APP_POINTER_IDS[i]);
        if (!pointers[i]) first = Failed("Loading a pointer");
    }

    if (!first) {
        HPS hps = pm::GetScreenPS();
        if (!hps) first = Failed("Getting the screen's presentation space");
        if (!first) first = AddFontNames(hps, fontFaces);
        if (!first) first = fontSizes.Str(APP_FONT_SIZES);
        for (int i = 0; i < APP_BITMAP_COUNT && !first; ++i) {
            const pm::ImageResource* image = pm::FindBitmap(NULLHANDLE, APP_BITMAP_IDS[i]);
            if (!image || gpi::LoadPNG(image->png.data(), image->png.size(), &bitmaps[i]) != 0)
                first = Failed("Loading a bitmap");
        }
        if (hps) pm::ReleasePS(hps);
    }
    dropDownBitmap = GetBitmap(110);   // the combo boxes' arrow

    for (int i = 0; i < WINDOW_TYPE_COUNT && !first; ++i) {
        accelTables[i] = pm::LoadAccelTable(NULLHANDLE, WINDOW_NOAPPLICATION + i);
        if (!accelTables[i]) first = Failed("Loading an accelerator table");
    }

    // The menus stay parked at the object window until a window type shows
    // one; each is loaded even when another failed.
    if (!first) {
        for (int i = 0; i < WINDOW_TYPE_COUNT; ++i) {
            menus[i] = pm::LoadMenu(HWND_OBJECT, NULLHANDLE, WINDOW_NOAPPLICATION + i);
            if (!menus[i]) {
                long rc = Failed("Loading a menu");
                if (!first) first = rc;
            }
        }
    }

    for (RECTL& r : floatingWindowRects) r = RECTL{};
    if (!first) pm::DiscardLastError();
    return first;
}

long KVAPP::Create() {
    const ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_ICON;
    if (long rc = CreateStdWindow(HWND_DESKTOP, 0, fcf, nullptr, "Tabulyst", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                  ID_MAINFRAME))
        return rc;
    HWND mainFrame = MainFrame();
    dbManager->SetDialogOwner(mainFrame);
    if (SetPresParam(PP_FONTNAMESIZE, sizeof kClientFont, kClientFont)) ClearError();

    // Every conversion between hundredths of an inch and pixels uses the
    // display's font resolution, rounded up to a multiple of 16.
    HPS hps = nullptr;
    if (long rc = GetPS(&hps)) return rc;
    long xDpi = 0, yDpi = 0;
    long rc = gpi::QueryFontResolution(hps, &xDpi, &yDpi);
    ReleasePS(hps);
    if (rc) return Failed("Reading the display's resolution");
    if ((rc = SetResolution(xDpi, yDpi))) return rc;

    // The frame lays the two out (AppFrameWndProc); the toolbar makes its
    // tools as it is created.  Its panel is painted around the tools, so
    // that a tool the program repaints at once (a designer setting a check
    // right after its window type went in) is not painted over afterwards.
    if ((rc = toolbar.Create(mainFrame, nullptr, nullptr, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, 0, mainFrame,
                             HWND_TOP)))
        return rc;
    if ((rc = statusBar.Create(mainFrame, nullptr, nullptr, WS_VISIBLE, 0, 0, 0, 0, 0, mainFrame, HWND_TOP)))
        return rc;
    if (statusBar.SetPresParam(PP_FONTNAMESIZE, sizeof kClientFont, kClientFont)) ClearError();

    oldFrameProc = pm::SubclassWindow(mainFrame, AppFrameWndProc);
    if (!oldFrameProc) return Failed("Subclassing the main frame");

    const long cxScreen = pm::QuerySysValue(SV_CXSCREEN), cyScreen = pm::QuerySysValue(SV_CYSCREEN);
    if ((rc = frame->SetPos(static_cast<long>(0.05 * cxScreen), static_cast<long>(0.05 * cyScreen),
                            static_cast<long>(0.9 * cxScreen), static_cast<long>(0.9 * cyScreen))))
        return rc;
    if ((rc = frame->Show())) return rc;
    if ((rc = frame->Activate())) return rc;
    return SetWindowType(mainFrame, WINDOW_NOAPPLICATION);
}

long KVAPP::StartHelp() {
    HELPINIT init{helpTable, "Tabulyst Help", "TABULYST.HLP", FALSE, 0};
    helpInstance = pm::CreateHelpInstance(anchorBlock, &init);
    if (!helpInstance) {
        Failed("Creating the help instance");
        ShowError("Error creating help instance.");
        return 0;
    }
    if (!pm::AssociateHelpInstance(helpInstance, MainFrame())) {
        Failed("Associating the help instance");
        ShowError("Error associating help instance with window.");
        return 0;
    }
    // The window type installed before the help existed wrote its table
    // entry; now its window becomes the help's active window as well, so
    // that the help commands work from the start.
    if (helpFrame_) SetHelpTable(helpFrame_, helpTable[0].phstHelpSubTable, helpTable[0].idExtPanel);
    return 0;
}

long KVAPP::EndHelp() {
    if (!helpInstance) return 0;
    pm::AssociateHelpInstance(0, MainFrame());
    pm::DestroyHelpInstance(helpInstance);
    helpInstance = 0;
    pm::DiscardLastError();
    return 0;
}

long KVAPP::Destroy() {
    // A file still open when the program ends is closed first, while its
    // windows can still be asked to close; none of them keeps it open now.
    if (currentDatabase) appFiles->CloseAtExit();
    if (frame) frame->Destroy();
    // The menu bar shown went with the frame; the parked ones stay.
    for (HWND& menu : menus)
        if (menu && !pm::IsWindow(menu)) menu = 0;
    pm::DiscardLastError();
    return 0;
}

HWND KVAPP::MainFrame() const { return frame ? frame->hwnd : 0; }

// ---- Resources ---------------------------------------------------------------------

HBITMAP KVAPP::GetBitmap(ULONG id) const {
    for (int i = 0; i < APP_BITMAP_COUNT; ++i)
        if (APP_BITMAP_IDS[i] == id) return bitmaps[i];
    return nullptr;
}

HPOINTER KVAPP::GetPointer(ULONG id) const {
    for (int i = 0; i < APP_POINTER_COUNT; ++i)
        if (APP_POINTER_IDS[i] == id) return pointers[i];
    return 0;
}

// ---- The application window ----------------------------------------------------------

MRESULT KVAPP::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_USER: {
        long argc = static_cast<long>(mp1);
        char** argv = reinterpret_cast<char**>(mp2);
        if (argc > 1 && argv && argv[1] && appFiles->Open(argv[1])) ShowError("Error opening database.");
        RemoveLogo();
        return 0;
    }
    case WM_PAINT: {
        RECTL r{};
        HPS hps = pm::BeginPaint(hwnd, &r);
        if (hps) {
            gpi::FillRect(hps, r, SYSCLR_WINDOW);
            pm::EndPaint(hps);
        }
        return 0;
    }
    case WM_CLOSE:
        CloseApplicationCommand(true);
        return 0;
    case WM_COMMAND:
        switch (pm::LoUShort(mp1)) {
        case CMD_NEWAPPLICATION: NewApplication(); return 0;
        case CMD_OPENAPPLICATION: OpenApplicationCommand(); return 0;
        case CMD_CLOSEAPPLICATION: CloseApplicationCommand(false); return 0;
        case CMD_EXIT: CloseApplicationCommand(true); return 0;
        case CMD_ABOUT: pm::DialogBox(HWND_DESKTOP, hwnd, AboutDlgProc, NULLHANDLE, DLG_ABOUT); return 0;
        case CMD_HELP:
        case CMD_GENERALHELP:
        case CMD_HELPINDEX:
        case CMD_HELPCONTENTS:
        case CMD_USINGHELP: HelpCommand(pm::LoUShort(mp1)); return 0;
        case CMD_CONNECT: {
            long rc = dbManager->Connect();
            if (rc == ERR_CANCELED) ClearError();
            else if (rc) ShowError("Error connecting to database.");
            return 0;
        }
        default: break;
        }
        break;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

bool KVAPP::ChooseFile(long create, KVSTRING& path, const char* failure) {
    long rc = appFiles->AskFileName(create, path);
    if (rc == ERR_CANCELED) ClearError();
    else if (rc) ShowError("%s", failure);
    return rc == 0;
}

void KVAPP::NewApplication() {
    KVSTRING path;
    if (!ChooseFile(1, path, "Error creating new database.")) return;
    if (appFiles->Create(path.Str())) ShowError("Error creating new database.");
    else if (appFiles->Open(path.Str())) ShowError("Error opening database.");
}

void KVAPP::OpenApplicationCommand() {
    KVSTRING path;
    if (!ChooseFile(0, path, "Error opening database.")) return;
    if (appFiles->Open(path.Str())) ShowError("Error opening database.");
}

void KVAPP::CloseApplicationCommand(bool quit) {
    long rc = appFiles->Close();
    if (rc) {
        // A window that refused to close answered with a status; when it
        // recorded nothing (a cancelled question), the box still says why.
        if (GetErrorCode() == 0) KV_SETERROR(rc);
        ShowError("Error closing database.");
        return;
    }
    if (quit) PostMsg(WM_QUIT);
}

void KVAPP::HelpCommand(USHORT command) {
    HWND help = pm::QueryHelpInstance(hwnd);
    if (!help) {
        pm::DiscardLastError();
        return;
    }
    switch (command) {
    case CMD_HELPINDEX: pm::SendMsg(help, HM_HELP_INDEX); break;
    case CMD_HELPCONTENTS: pm::SendMsg(help, HM_HELP_CONTENTS); break;
    case CMD_USINGHELP: pm::SendMsg(help, HM_DISPLAY_HELP, 0, HM_RESOURCEID); break;
    default: pm::SendMsg(help, HM_EXT_HELP); break;
    }
    pm::DiscardLastError();
}

void KVAPP::ProcessMessages() { pm::ProcessPending(anchorBlock); }

long KVAPP::CreateDocument(KVWINDOW& window, const char* title, ULONG iconId, const char* measure, long* textWidth,
                           long* textHeight) {
    static constexpr char kFont[] = "8.Helv";
    long rc = window.CreateStdWindow(hwnd, 0, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX, nullptr, title,
                                     WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0);
    if (rc == 0) {
        if (HPOINTER icon = GetPointer(iconId)) pm::SendMsg(window.frame->hwnd, WM_SETICON, icon, 0);
        rc = window.SetPresParam(PP_FONTNAMESIZE, sizeof kFont, kFont);
    }
    HPS hps = 0;
    if (rc == 0) rc = window.GetPS(&hps);
    if (rc == 0) {
        rc = window.QueryTextSize(hps, measure, textWidth, textHeight);
        window.ReleasePS(hps);
    }
    return rc;
}

long KVAPP::NextWindowPos(long* x, long* y, long* cx, long* cy) {
    RECTL r{};
    pm::QueryWindowRect(hwnd, &r);
    const long w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    long step = pm::QuerySysValue(SV_CYTITLEBAR) + pm::QuerySysValue(SV_CYSIZEBORDER);
    if (step < 1) step = 1;
    const long width = w - step * std::min((w / 4) / step, (h / 4) / step);

    // The top-left corners of the client's windows, from the client's
    // top-left corner.
    std::vector<POINTL> corners;
    for (HWND child : pm::EnumChildren(hwnd)) {
        SWP s{};
        if (pm::QueryWindowPos(child, &s)) corners.push_back(POINTL{s.x, static_cast<LONG>(h - (s.y + s.cy))});
    }
    long best = 0, fewest = LONG_MAX;
    for (long k = 0; k * step < w / 4 && h - 1 - k * step > 3 * h / 4; ++k) {
        long on = 0;
        for (const POINTL& c : corners) on += c.x == k * step && c.y == k * step;
        if (on < fewest) {
            fewest = on;
            best = k;
        }
    }
    *x = best * step;
    *y = best * step;
    *cx = width;
    *cy = h - 1 - best * step;
    pm::DiscardLastError();
    return 0;
}

// ---- The main frame's subclass -------------------------------------------------------

MRESULT AppFrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    KVAPP* app = application;
    PFNWP frameProc = app && app->oldFrameProc ? app->oldFrameProc : pm::DefFrameProc;
    if (!app) return frameProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_QUERYFRAMECTLCOUNT: return frameProc(hwnd, msg, mp1, mp2) + 2;
    case WM_FORMATFRAME: {
        SWP* swp = pm::PtrFromMP<SWP>(mp1);
        RECTL* clientRect = pm::PtrFromMP<RECTL>(mp2);
        MRESULT n = frameProc(hwnd, msg, mp1, mp2);
        if (!swp || n < 1) return n;
        const LONG status = app->statusBar.GetHeight();
        SWP& client = swp[n - 1];
        const LONG oldBottom = client.y;
        client.cy -= TOOLBAR_HEIGHT + status;
        client.y += status;
        swp[n] = SWP{client.fl, client.x, client.y + client.cy, client.cx, TOOLBAR_HEIGHT, HWND_TOP,
                     app->toolbar.hwnd};
        swp[n + 1] = SWP{client.fl, client.x, oldBottom, client.cx, status, HWND_TOP, app->statusBar.hwnd};
        if (clientRect) {
            clientRect->yBottom += status;
            clientRect->yTop -= TOOLBAR_HEIGHT;
        }
        return n + 2;
    }
    case WM_CALCFRAMERECT: {
        MRESULT reply = frameProc(hwnd, msg, mp1, mp2);
        RECTL* rect = pm::PtrFromMP<RECTL>(mp1);
        if (!rect) return reply;
        // The toolbar lies along the client's top edge and the status bar
        // along its bottom edge.
        const LONG status = app->statusBar.GetHeight();
        if (mp2) {
            rect->yTop -= TOOLBAR_HEIGHT;
            rect->yBottom += status;
        } else {
            rect->yTop += TOOLBAR_HEIGHT;
            rect->yBottom -= status;
        }
        return TRUE;
    }
    default: return frameProc(hwnd, msg, mp1, mp2);
    }
}
