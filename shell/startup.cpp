// The main program's start and end, the start-up logo and the About
// dialog.  Layer: shell; calls foundation and platform/pm.
//
// Start-up: the application object; the window system and the shared
// resources; the logo; the data-source layer; the main frame in window type
// 101; the help; then the application window hears WM_USER with the command
// line (it opens the first argument as the application file and removes the
// logo) and the message loop runs.  Shutdown, once the loop has ended (Exit
// and WM_CLOSE end it only after the application file was closed): the
// help, the main frame, the data-source layer, the window system, the
// application object.
#include <new>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "foundation/window.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "shell/tabulyst.h"

namespace {

// The start-up logo; 0 when it could not be loaded or is gone.
HWND logoWindow = 0;

// Ends a start that failed after the window system was started.
int FailedStart(KVAPP* app) {
    TermWindowSystem();
    logoWindow = 0;
    delete app;
    return 1;
}

} // namespace

void ShowLogo() {
    logoWindow = pm::LoadDialog(HWND_DESKTOP, 0, nullptr, NULLHANDLE, DLG_LOGO);
    if (!logoWindow) {
        pm::DiscardLastError();
        return;
    }
    CentreOnScreen(logoWindow, SWP_SHOW | SWP_ACTIVATE);
    if (application) application->ProcessMessages();
}

void RemoveLogo() {
    if (logoWindow) pm::DestroyWindow(logoWindow);
    logoWindow = 0;
    pm::DiscardLastError();
}

MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) CentreOnScreen(hwnd);
    return pm::DefDialogProc(hwnd, msg, mp1, mp2);
}

int RunTabulyst(int argc, char* argv[], KVDATASOURCES* dataSources, KVAPPFILES* files,
                const pm::DisplayOptions& display) {
    // Every allocation of the program uses the non-throwing form and tests
    // its result (99, "Out of memory!").
    auto* app = new (std::nothrow) KVAPP(dataSources, files);
    if (!app) return 1;
    if (app->Init(display)) {
        // Silent: there may be no screen to show anything on; the error stays
        // recorded for the caller.
        if (app->anchorBlock) TermWindowSystem();
        delete app;
        return 1;
    }

    ShowLogo();
    if (dataSources->Init()) {
        ShowError("Error starting ODBC driver manager.  Check that DLL's can be found and ODBC.INI and "
                  "ODBCINST.INI are installed and setup correctly");
        return FailedStart(app);
    }
    if (app->Create()) {
        ShowError("Could not display main window");
        dataSources->Term();
        return FailedStart(app);
    }
    app->StartHelp();

    if (app->PostMsg(WM_USER, argc, reinterpret_cast<MPARAM>(argv))) {
        ClearError();
        app->SendMsg(WM_USER, argc, reinterpret_cast<MPARAM>(argv));
    }
    RunMessageLoop();

    app->EndHelp();
    app->Destroy();
    if (dataSources->Term()) ClearError();
    TermWindowSystem();
    logoWindow = 0;
    delete app;
    return 0;
}
