// The print command of reports with its Print Status dialog (108)
// (forms/printjob.h).  Layer: forms; calls the print job, foundation and
// platform/pm.
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/printjob.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"

namespace {

constexpr ULONG DLG_PRINTSTATUS = 108;
constexpr ULONG DID_PRINTJOB = 101;
constexpr ULONG DID_PRINTPRINTER = 102;
constexpr ULONG DID_PRINTSTATUS = 103;

// The job now running (one thread: one at a time).
struct PRINTSTATUS {
    std::string job;
    std::string printer;
    bool cancel = false;
    HWND dialog = 0;
};
PRINTSTATUS* g_status = nullptr;

MRESULT PrintStatusDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const PRINTSTATUS* s = pm::PtrFromMP<const PRINTSTATUS>(mp2);
        pm::ShowWindow(pm::WindowFromID(dlg, DID_OK), FALSE);
        pm::SetDlgItemText(dlg, DID_PRINTJOB, s->job.c_str());
        pm::SetDlgItemText(dlg, DID_PRINTPRINTER, s->printer.c_str());
        pm::SetDlgItemText(dlg, DID_PRINTSTATUS, "Initializing...");
        CentreOnScreen(dlg);
        break;
    }
    case WM_COMMAND:
        if (pm::LoUShort(mp1) == DID_CANCEL) {
            pm::SetDlgItemText(dlg, DID_PRINTSTATUS, "Canceling print...");
            if (g_status) g_status->cancel = true;
            return 0;
        }
        return 0;
    case WM_CLOSE:
        if (g_status) g_status->cancel = true;
        return 0;
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

// Lets the dialog's Cancel and the other windows respond between steps.
void LetMessagesThrough() {
    if (appBase && appBase->anchorBlock) pm::ProcessPending(appBase->anchorBlock);
}

} // namespace

long RequirePrintable(KVFORM* form) {
    // Forms print as reports do: their sections laid out over their rows.
    KVGLISTITEM* detail = nullptr;
    if (form->FindSection(&detail, SECTION_DETAIL) == 0) return 0;
    return SetErrorText("Form cannot be printed without a detail section.");
}

long OpenReportSource(KVFORM* form, std::unique_ptr<KVRECORDSOURCE>* out) {
    out->reset();
    KVRECORDSOURCE* opened = nullptr;
    long rc = form->OpenRecords(0, nullptr, nullptr, &opened);
    out->reset(opened);
    return rc;
}

HWND PrintStatusWindow() { return g_status ? g_status->dialog : 0; }

long PrintForm(KVFORM* form, long ask) {
    if (long rc = RequirePrintable(form)) return rc;
    if (ask)
        if (long rc = form->print.PrintDialog(form->GetName())) return rc;
    PRINTSTATUS status;
    status.job = form->GetName();
    std::string queue;
    status.printer = PrintQueueOf(form->print, &queue) == 0 ? queue : "";
    ClearError();
    PRINTSTATUS* outer = g_status;
    g_status = &status;
    // Without the dialog the job runs all the same, with nothing shown.
    status.dialog = pm::LoadDialog(HWND_DESKTOP, HWND_DESKTOP, PrintStatusDlgProc, 0, DLG_PRINTSTATUS, &status);
    if (status.dialog) pm::ShowWindow(status.dialog, TRUE);
    auto say = [&status](const std::string& text) {
        if (status.dialog) pm::SetDlgItemText(status.dialog, DID_PRINTSTATUS, text.c_str());
        LetMessagesThrough();
    };
    say("Querying data source");
    std::unique_ptr<KVRECORDSOURCE> rows;
    long rc = status.cancel ? KV_SETERROR(ERR_CANCELED) : OpenReportSource(form, &rows);
    if (rc == 0) {
        say("Performing pass 1");
        rc = PrintReport(
            form, rows.get(),
            [&](long page) {
                say("Printing page " + std::to_string(page));
                return status.cancel;
            },
            nullptr, nullptr);
    }
    if (status.dialog) pm::DestroyWindow(status.dialog);
    g_status = outer;
    // The job's own failure is shown here and not handed on, so that the
    // command that started it does not report it a second time; a cancel
    // still reaches the caller, which says nothing about it.
    if (rc && rc != ERR_CANCELED) {
        ShowError("Error printing '%s'.", form->GetName());
        return 0;
    }
    return rc;
}
