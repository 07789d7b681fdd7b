// The Print dialog (107) of KVPRINT (forms/print.h): the page range and the
// copies for the print about to run.  Layer: forms; calls foundation and
// platform/pm.
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/print.h"
#include "platform/gpi/gpiprint.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmwin.h"

namespace {

// Asks which pages and how many copies to print, and stores the answers in KVPRINT, where
// PrintReport picks them up. PrintDialog passes a PRINTDLG to the window procedure, which fills
// the controls, enables the From and To fields for a page range and can run SetupDialog on the
// same settings. When the dialog ends with DID_OK, PrintDialog reads the controls, and only then
// destroys the window.
constexpr ULONG DLG_PRINT = 107;
constexpr ULONG DID_PRINTER = 101;
constexpr ULONG DID_DOCUMENT = 102;
constexpr ULONG DID_ALL = 104;
constexpr ULONG DID_PAGES = 105;
constexpr ULONG DID_FROM = 106;
constexpr ULONG DID_TO = 107;
constexpr ULONG DID_COPIES = 108;
constexpr ULONG DID_SETUP = 109;

struct PRINTDLG {
    KVPRINT* settings;
    const char* document;
};

void EnableRange(HWND dlg, bool on) {
    pm::EnableWindow(pm::WindowFromID(dlg, DID_FROM), on);
    pm::EnableWindow(pm::WindowFromID(dlg, DID_TO), on);
}

MRESULT PrintDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        // mp2 is the PRINTDLG given to LoadDialog. The window keeps the pointer because WM_COMMAND
        // arrives without it and needs the settings.
        PRINTDLG* d = pm::PtrFromMP<PRINTDLG>(mp2);
        pm::SetWindowPtr(dlg, QWL_USER, d);
        const KVPRINT& s = *d->settings;
        pm::SetDlgItemText(dlg, DID_PRINTER, s.description.IsNull() ? s.queueName.Str() : s.description.Str());
        pm::SetDlgItemText(dlg, DID_DOCUMENT, d->document);
        const bool pages = s.range.Int() != 0;
        pm::SendDlgItemMsg(dlg, pages ? DID_PAGES : DID_ALL, BM_SETCHECK, pm::MPFromLong(1));
        EnableRange(dlg, pages);
        pm::SetDlgItemText(dlg, DID_COPIES, s.copies.IsNull() ? "1" : s.copies.Str());
        CentreOnScreen(dlg);
        break;
    }
    case WM_CONTROL:
        if (pm::HiUShort(mp1) == BN_CLICKED && (pm::LoUShort(mp1) == DID_ALL || pm::LoUShort(mp1) == DID_PAGES)) {
            EnableRange(dlg, pm::LoUShort(mp1) == DID_PAGES);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (pm::LoUShort(mp1) == DID_SETUP) {
            PRINTDLG* d = static_cast<PRINTDLG*>(pm::QueryWindowPtr(dlg, QWL_USER));
            // SetupDialog works on the settings themselves, so after a confirmed setup only the
            // printer's label has to be refreshed. A cancelled setup is no failure: its error is
            // cleared and nothing is shown.
            if (d && d->settings->SetupDialog() == 0) {
                const KVPRINT& s = *d->settings;
                pm::SetDlgItemText(dlg, DID_PRINTER, s.description.IsNull() || !*s.description.Str()
                                                         ? s.queueName.Str() : s.description.Str());
            } else if (GetErrorCode() != ERR_CANCELED) {
                ShowError("Error opening print setup dialog.");
            } else {
                ClearError();
            }
            return 0;
        }
        break;
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

// Reads digits up to the first other character: "12abc" gives 12. Text without a leading number,
// or with one too large for a long, makes stol throw and gives 0, which callers take as not given.
long LeadingInteger(const std::string& text) {
    try {
        return std::stol(text);
    } catch (...) {
        return 0;
    }
}

} // namespace

long KVPRINT::PrintDialog(const char* document) {
    std::vector<PRQINFO> queues;
    if (long rc = CountPrintQueues(&queues)) return rc;
    PRINTDLG data{this, document ? document : ""};
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, HWND_DESKTOP, PrintDlgProc, 0, DLG_PRINT, &data);
    if (!dlg) return SetErrorText("Error loading print dialog.");
    const ULONG result = pm::ProcessDialog(dlg);
    long rc = 0;
    if (result != DID_OK) {
        rc = KV_SETERROR(ERR_CANCELED);
    } else {
        // From 0 leaves From empty; To below From becomes From; no copies is one.
        const bool pages = pm::SendDlgItemMsg(dlg, DID_PAGES, BM_QUERYCHECK) != 0;
        const long f = LeadingInteger(pm::QueryDlgItemText(dlg, DID_FROM));
        long t = LeadingInteger(pm::QueryDlgItemText(dlg, DID_TO));
        const long n = LeadingInteger(pm::QueryDlgItemText(dlg, DID_COPIES));
        rc = range.Int(pages ? 1 : 0);
        if (f > 0) from.Int(f);
        else from.SetNull();
        // The text itself is tested because LeadingInteger gives 0 for an empty field too. An
        // empty To prints to the last page. With From 5 and To 3, t becomes 5 and the range is
        // page 5 alone.
        if (pm::QueryDlgItemText(dlg, DID_TO).empty()) {
            to.SetNull();
        } else {
            if (f > 0 && t < f) t = f;
            to.Int(t);
        }
        if (rc == 0) rc = copies.Int(n > 0 ? n : 1);
    }
    pm::DestroyWindow(dlg);
    return rc;
}
