// A demonstration of the notebook, the value set, the multi-line entry
// field and the spin button, the file dialog and the help window, one scene
// per run, for screenshots: views_demo SCENE [OUT.png], SCENE one of
// notebook, valueset, filedlg, help.  On the X11 display it runs until its X
// window is closed; on the headless display it writes the desktop to
// OUT.png.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gpi/gpi.h"
#include "platform/pm/filedlg.h"
#include "platform/pm/frame.h"
#include "platform/pm/help.h"
#include "platform/pm/mle.h"
#include "platform/pm/notebook.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/spinbutton.h"
#include "platform/pm/valueset.h"
#include "resources/resources.h"
#include "tests/pm/demo/demorun.h"

namespace {

constexpr const char* kPanelClass = "ViewsPanel";

// A plain pale grey window, like a dialog's inside.
MRESULT PanelProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        HPS hps = pm::BeginPaint(hwnd, nullptr);
        RECTL all;
        pm::QueryWindowRect(hwnd, &all);
        gpi::FillRect(hps, all, CLR_PALEGRAY);
        pm::EndPaint(hps);
        return 0;
    }
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

HWND Panel(HWND parent, LONG x, LONG y, LONG cx, LONG cy, HWND owner = 0) {
    return pm::CreateWindow(parent, kPanelClass, "", WS_VISIBLE | WS_CLIPCHILDREN, x, y, cx, cy, owner);
}

// A notebook of five pages as the database window has them; the first page
// holds a multi-line entry field and a spin button.
void Notebook() {
    HWND book = pm::CreateWindow(HWND_DESKTOP, WC_NOTEBOOK, "", WS_VISIBLE | BKS_SPIRALBIND, 80, 300, 520, 380,
                                 0, HWND_TOP, 1);
    pm::SendMsg(book, BKM_SETDIMENSIONS, pm::MPFromShorts(76, 24), BKA_MAJORTAB);
    pm::SendMsg(book, BKM_SETDIMENSIONS, 0, BKA_MINORTAB);
    pm::SendMsg(book, BKM_SETNOTEBOOKCOLORS, CLR_PALEGRAY, BKA_BACKGROUNDPAGECOLORINDEX);
    const char* tabs[] = {"~Tables", "~Queries", "Form~s", "~Reports", "~Macros"};
    ULONG first = 0;
    for (const char* t : tabs) {
        ULONG id = static_cast<ULONG>(
            pm::SendMsg(book, BKM_INSERTPAGE, 0, pm::MPFromShorts(BKA_MAJOR | BKA_AUTOPAGESIZE, BKA_LAST)));
        pm::SendMsg(book, BKM_SETTABTEXT, id, pm::MPFromPtr(t));
        if (!first) first = id;
    }
    pm::SendMsg(book, BKM_SETSTATUSLINETEXT, first, pm::MPFromPtr("Page 1 of 5"));
    HWND page = Panel(book, 0, 0, 0, 0, book);
    pm::SendMsg(book, BKM_SETPAGEWINDOWHWND, first, pm::MPFromHwnd(page));
    SWP swp{};
    pm::QueryWindowPos(page, &swp);
    HWND mle = pm::CreateWindow(page, WC_MLE,
                                "SELECT Name, City\nFROM Customers\nWHERE City LIKE 'Ber%' AND the balance "
                                "is above the limit that the sales office set for the quarter",
                                WS_VISIBLE | MLS_BORDER | MLS_WORDWRAP, 10, swp.cy - 130, swp.cx - 20, 120, page,
                                HWND_TOP, 10);
    pm::SendMsg(mle, MLM_SETSEL, 7, 11);
    HWND spin = pm::CreateWindow(page, WC_SPINBUTTON, "", WS_VISIBLE | SPBS_NUMERICONLY | SPBS_JUSTRIGHT, 10,
                                 swp.cy - 170, 120, 26, page, HWND_TOP, 11);
    pm::SendMsg(spin, SPBM_SETLIMITS, 2147483647, -2147483647 - 1);
    pm::SendMsg(spin, SPBM_SETCURRENTVALUE, 1995);
    pm::SetFocus(mle);
}

// The palette's three colour rows and a value set of texts.
void ValueSet() {
    HWND panel = Panel(HWND_DESKTOP, 100, 500, 420, 220);
    for (int row = 0; row < 3; ++row) {
        VSCDATA cd{sizeof(VSCDATA), 1, 16};
        HWND vs = pm::CreateWindow(panel, WC_VALUESET, "", WS_VISIBLE | VS_COLORINDEX | VS_BORDER | VS_ITEMBORDER,
                                   20, 170 - row * 40, 384, 30, panel, HWND_TOP, 105 + row, &cd);
        for (USHORT c = 1; c <= 16; ++c) pm::SendMsg(vs, VM_SETITEM, pm::MPFromShorts(1, c), c - 1);
        pm::SendMsg(vs, VM_SELECTITEM, pm::MPFromShorts(1, 3 + row * 5));
        if (row == 0) pm::SetFocus(vs);
    }
    VSCDATA cd{sizeof(VSCDATA), 2, 3};
    HWND texts = pm::CreateWindow(panel, WC_VALUESET, "", WS_VISIBLE | VS_TEXT | VS_BORDER | VS_ITEMBORDER, 20, 16,
                                  240, 36, panel, HWND_TOP, 108, &cd);
    const char* words[] = {"None", "Normal", "Raised", "Sunken", "Dotted", "Bold"};
    for (int i = 0; i < 6; ++i)
        pm::SendMsg(texts, VM_SETITEM, pm::MPFromShorts(1 + i / 3, 1 + i % 3), pm::MPFromPtr(words[i]));
    pm::SendMsg(texts, VM_SELECTITEM, pm::MPFromShorts(2, 1));
}

// The scratch directory of the file dialog's scene, removed however the
// demonstration ends (the screenshot tool ends it with SIGTERM).
std::string g_scratch;

void RemoveScratch(int) {
    std::error_code ec;
    if (!g_scratch.empty()) std::filesystem::remove_all(g_scratch, ec);
    std::_Exit(0);
}

// The file dialog over a scratch directory of application and dBASE files.
void FileDialog() {
    char dir[] = "/tmp/views_demo.XXXXXX";
    if (!mkdtemp(dir)) return;
    g_scratch = dir;
    std::signal(SIGTERM, RemoveScratch);
    for (const char* d : {"Archiv 1994", "Kunden", "sub"}) std::filesystem::create_directory(g_scratch + "/" + d);
    for (const char* f : {"Orders.DBF", "kunden.dbf", "Ärger mit Lieferanten.DBF", "notes.txt", "SAMPLE.TBY"})
        std::ofstream(g_scratch + "/" + f);
    HWND main = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER,
                                    kPanelClass, "Tabulyst", WS_VISIBLE, 0, 0, nullptr);
    pm::SetWindowPos(main, 0, 40, 120, 900, 760, SWP_MOVE | SWP_SIZE);
    FILEDLG fd;
    fd.title = "Select Table to Attach";
    fd.fullFile = g_scratch + "/*.DBF";
    pm::FileDlg(HWND_DESKTOP, main, &fd);
    RemoveScratch(0);
}

// The help window showing the database window's panel over the main frame.
void Help(HAB hab) {
    RegisterTabulystResources();
    HWND main = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER,
                                    kPanelClass, "Tabulyst", WS_VISIBLE, 0, 101, nullptr);
    pm::SetWindowPos(main, 0, 40, 100, 800, 820, SWP_MOVE | SWP_SIZE);
    static const HELPSUBTABLE sub[] = {2, 280, 280, 281, 281, 282, 282, 283, 283, 0};
    static const HELPTABLE table[] = {{101, sub, 15}, {0, nullptr, 0}};
    HELPINIT init{table, "Tabulyst Help", "TABULYST.HLP", FALSE, 283};
    HWND help = pm::CreateHelpInstance(hab, &init);
    pm::AssociateHelpInstance(help, main);
    pm::SendMsg(help, HM_SET_ACTIVE_WINDOW, pm::MPFromHwnd(main), pm::MPFromHwnd(main));
    pm::SendMsg(help, HM_EXT_HELP);
}

} // namespace

int main(int argc, char** argv) {
    std::string scene = argc > 1 ? argv[1] : "";
    HAB hab = demo::Start("views_demo");
    if (!hab) return 1;
    pm::RegisterClass(hab, kPanelClass, PanelProc, 0, 2);
    if (scene == "notebook") {
        Notebook();
    } else if (scene == "valueset") {
        ValueSet();
    } else if (scene == "filedlg") {
        FileDialog();   // runs until the dialog is closed
    } else if (scene == "help") {
        Help(hab);
    } else {
        std::fprintf(stderr, "usage: views_demo notebook|valueset|filedlg|help [OUT.png]\n");
        pm::Terminate(hab);
        return 2;
    }
    return demo::ShowAndEnd(hab, argc > 2 ? argv[2] : nullptr);
}
