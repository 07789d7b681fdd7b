// The standard windows on show, for the reference screenshots: a main frame
// with its menu bar (the database window's, from the program's resources),
// document frames inside its client (one of them minimized), and then one
// of two scenes:
//
//   pm_windows windows [OUT.png]   a dialog with each basic control and a
//                                  message box over it
//   pm_windows menus [OUT.png]     the File pull-down open, with disabled
//                                  items, a key text and its New cascade
//                                  with a check mark
//
// On the X11 display it runs until its X window is closed; with the headless
// display it writes the desktop to OUT.png.  The reference pictures in this
// folder were taken on a private Xvfb display (1280x1024) by the screenshot
// tool xshot, three seconds after the start, from the repository root:
//   xshot tests/pm/demo/windows.png 3 -- build/test/tests/pm/pm_windows windows
//   xshot tests/pm/demo/menus.png 3 -- build/test/tests/pm/pm_windows menus
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpi/gpi.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "resources/resources.h"
#include "tests/pm/demo/demorun.h"

// fontconfig keeps its caches where LeakSanitizer cannot see them (as the
// test executables' main says).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// A client that is white paper.
MRESULT PaperProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = pm::BeginPaint(hwnd, &r);
        gpi::FillRect(hps, r, CLR_WHITE);
        pm::EndPaint(hps);
        return 0;
    }
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

// The dialog of the basic controls, in dialog units.
const char* const kDialogStyles[] = {"titlebar", "sysmenu", "dlgborder"};
const char* const kMargin[] = {"margin"};
const char* const kAutoCheck[] = {"autocheckbox"};
const char* const kAutoRadio[] = {"autoradiobutton"};
const char* const kDefault[] = {"default"};
const char* const kVert[] = {"vert"};
const char* const kHorz[] = {"horz"};
const char* const kGroupBox[] = {"groupbox"};
const pm::DialogControl kControls[] = {
    {"static", pm::CONTROL_NO_ID, "~Name:", 8, 112, 40, 8, {}},
    {"entry", 101, "Order items", 52, 112, 150, 8, kMargin},
    {"static", pm::CONTROL_NO_ID, "Kind", 8, 54, 100, 50, kGroupBox},
    {"button", 201, "~Table", 16, 84, 80, 10, kAutoRadio},
    {"button", 202, "~Query", 16, 72, 80, 10, kAutoRadio},
    {"button", 203, "~Form", 16, 60, 80, 10, kAutoRadio},
    {"button", 301, "~Unique values", 116, 88, 80, 10, kAutoCheck},
    {"button", 302, "~Restrict fields", 116, 76, 80, 10, kAutoCheck},
    {"scrollbar", 401, "", 198, 30, 8, 74, kVert},
    {"scrollbar", 402, "", 8, 36, 184, 8, kHorz},
    {"button", DID_OK, "~OK", 52, 8, 48, 14, kDefault},
    {"button", DID_CANCEL, "~Cancel", 112, 8, 48, 14, {}},
};
const pm::DialogTemplate kDialog = {300, "Query Attributes", 0, 0, 212, 128, kDialogStyles, "8.Helv", kControls};

bool Headless() { return pm::QueryDisplayKind() == pm::DisplayKind::Headless; }

void Settle(HAB hab) {
    pm::ProcessPending(hab);
    pm::WaitForInput(50);
    pm::ProcessPending(hab);
}

// A check mark for the menus scene (Ne~w > ~Query).
void DressMenu(HWND menu) { pm::CheckMenuItem(menu, 126, TRUE); }

} // namespace

int main(int argc, char** argv) {
    std::string scene = argc > 1 ? argv[1] : "windows";
    const char* out = argc > 2 ? argv[2] : nullptr;
    RegisterTabulystResources();
    HAB hab = demo::Start("pm_windows");
    if (!hab) return 1;
    pm::RegisterClass(hab, "paper", PaperProc, 0, 0);
    LONG w = pm::QuerySysValue(SV_CXSCREEN), h = pm::QuerySysValue(SV_CYSCREEN);

    HWND client = 0;
    HWND main = pm::CreateStdWindow(HWND_DESKTOP, 0,
                                    FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU,
                                    "paper", "Tabulyst", WS_VISIBLE | WS_CLIPCHILDREN, 0, 102, &client);
    if (!main) {
        std::fprintf(stderr, "pm_windows: the main frame cannot be made\n");
        return 1;
    }
    pm::SetWindowPos(main, 0, w / 20, h / 20, w * 9 / 10, h * 9 / 10, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    const ULONG docFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;
    HWND docClient = 0;
    HWND doc = pm::CreateStdWindow(client, WS_VISIBLE, docFlags, "paper", "Database: SAMPLE", WS_VISIBLE, 0, 2,
                                   &docClient);
    pm::SetWindowPos(doc, 0, 20, h * 9 / 10 - 380, 420, 280, SWP_MOVE | SWP_SIZE);
    HWND icon = pm::CreateStdWindow(client, WS_VISIBLE, docFlags, "paper", "Orders", WS_VISIBLE, 0, 3, nullptr);
    pm::SetWindowPos(icon, 0, 300, 100, 300, 200, SWP_MOVE | SWP_SIZE);
    pm::SendMsg(icon, WM_SYSCOMMAND, pm::MPFromShorts(SC_MINIMIZE, 0), 0);
    for (ULONG fid : {FID_VERTSCROLL, FID_HORZSCROLL}) {
        HWND sb = pm::WindowFromID(doc, fid);
        pm::SendMsg(sb, SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, 20));
        pm::SendMsg(sb, SBM_SETTHUMBSIZE, pm::MPFromShorts(10, 30));
    }
    pm::SetActiveWindow(doc);
    Settle(hab);

    HWND menu = pm::WindowFromID(main, FID_MENU);
    if (scene == "menus") {
        DressMenu(menu);
        pm::InjectKey(VK_ALT, 0, TRUE);
        pm::InjectKeyStroke(0, 'f');
        pm::InjectKey(VK_ALT, 0, FALSE);
        pm::InjectKeyStroke(VK_DOWN);
        pm::InjectKeyStroke(VK_DOWN);
        pm::InjectKeyStroke(VK_RIGHT);
        pm::InjectKeyStroke(VK_DOWN);
        Settle(hab);
    } else {
        HWND dlg = pm::CreateDialog(HWND_DESKTOP, client, nullptr, kDialog);
        if (!dlg) {
            std::string why;
            pm::TakeLastError(&why);
            std::fprintf(stderr, "pm_windows: the dialog cannot be made: %s\n", why.c_str());
        } else {
            pm::SendDlgItemMsg(dlg, 202, BM_SETCHECK, 1);
            pm::SendDlgItemMsg(dlg, 301, BM_SETCHECK, 1);
            for (ULONG id : {401u, 402u}) {
                pm::SendDlgItemMsg(dlg, id, SBM_SETSCROLLBAR, 3, pm::MPFromShorts(0, 10));
                pm::SendDlgItemMsg(dlg, id, SBM_SETTHUMBSIZE, pm::MPFromShorts(3, 13));
            }
            SWP d;
            pm::QueryWindowPos(dlg, &d);
            pm::SetWindowPos(dlg, 0, w - d.cx - w / 10, h - d.cy - h / 7, 0, 0, SWP_MOVE);
            pm::ShowWindow(dlg, TRUE);
            pm::SetActiveWindow(dlg);
        }
        Settle(hab);
        if (Headless()) {
            // The box waits for an answer: take the picture once it shows.
            pm::SetDialogResponder([&](HWND box, ULONG) {
                Settle(hab);
                if (out) pm::SaveDesktopPng(out);
                pm::DismissDialog(box, MBID_NO);
            });
        }
        pm::MessageBox(HWND_DESKTOP, client,
                       "Table 'Orders' already exists.  Do you want to replace it?\n\n"
                       "The table's rows and its indexes are removed with it.",
                       nullptr, 1, MB_YESNO | MB_DEFBUTTON2 | MB_QUERY | MB_MOVEABLE);
        if (Headless()) {
            pm::Terminate(hab);
            return 0;
        }
    }
    return demo::ShowAndEnd(hab, out);
}
