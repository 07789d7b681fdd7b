// The Print Setup dialog (106) of KVPRINT (forms/print.h): the default
// printer or one of the spooler's queues, the margins and the job
// properties.  Layer: forms; calls foundation, platform/gpi and platform/pm.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/print.h"
#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpiprint.h"
#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace {

// Lets the user choose the default printer or a particular queue, and set the margins. SetupDialog
// first makes sure there are queues, copies the whole KVPRINT and then runs the dialog with a
// SETUPDLG. The window procedure applies a queue choice to the live settings at once, together
// with the queue's details and job properties, while the default-printer flag and the margins are
// read only after DID_OK. Any other result puts the copy back.
constexpr ULONG DLG_PRINTSETUP = 106;
constexpr ULONG DID_DEFAULTPRINTER = 102;
constexpr ULONG DID_SPECIFICPRINTER = 103;
constexpr ULONG DID_QUEUES = 104;
constexpr ULONG DID_LEFT = 105;
constexpr ULONG DID_RIGHT = 106;
constexpr ULONG DID_TOP = 107;
constexpr ULONG DID_BOTTOM = 108;
constexpr ULONG DID_JOBPROPERTIES = 109;

// The combo box is filled from queues in order, so a selected index is also an index into this
// vector; the vector must not change while the dialog is open.
struct SETUPDLG {
    KVPRINT* settings;
    std::vector<PRQINFO> queues;
    std::string defaultName;
    std::string defaultDescription;
};

// Text for a queue: its description, or its name when the description is null or empty, or "" when
// the name is null too, so a null pointer is not returned for a null string.
const char* Shown(const KVSTRING& description, const KVSTRING& name) {
    return description.IsNull() || !*description.Str() ? (name.IsNull() ? "" : name.Str()) : description.Str();
}

void ShowQueue(HWND dlg, const KVPRINT& s) { pm::SetDlgItemText(dlg, DID_QUEUES, Shown(s.description, s.queueName)); }

// The current queue becomes name: its details and the driver's default job
// properties.  Unchanged when it is already the current one.
long ChooseQueue(KVPRINT& s, const std::string& name) {
    // Picking the current queue again must stop here: QueryJobProperties would replace the job
    // properties held now with the driver's defaults.
    if (!s.queueName.IsNull() && name == s.queueName.Str()) return 0;
    // The name has to be set first, because QueryJobProperties looks the queue up by queueName. If
    // that lookup fails, the new name stays.
    if (long rc = s.queueName.Str(name.c_str())) return rc;
    return s.QueryJobProperties();
}

// Switches the live settings to the system's default queue and locks the queue list. The
// defaultPrinter flag is not touched here; SetupDialog sets it from the button on DID_OK.
void DefaultChosen(HWND dlg, SETUPDLG& d) {
    pm::EnableWindow(pm::WindowFromID(dlg, DID_QUEUES), FALSE);
    KVPRINT& s = *d.settings;
    // GetDefaultQueue nulls both of its arguments before it asks the spooler, so it works on
    // locals; passing the settings' own fields would lose the current queue on a failure.
    KVSTRING name, description;
    if (s.GetDefaultQueue(name, description) != 0) {
        ShowError("Error getting default print queue name.");
        return;
    }
    // When the default is already the current queue, its job properties are kept and not fetched
    // again.
    if (!s.queueName.IsNull() && std::string(name.Str()) == s.queueName.Str()) return;
    s.queueName.Str(name.Str());
    s.description.Str(description.IsNull() ? "" : description.Str());
    if (s.QueryJobProperties() != 0) ShowError("Error getting default print queue job properties.");
    ShowQueue(dlg, s);
}

MRESULT PrintSetupDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    SETUPDLG* d = static_cast<SETUPDLG*>(pm::QueryWindowPtr(dlg, QWL_USER));
    switch (msg) {
    case WM_INITDLG: {
        // The window's pointer is not set yet when this message arrives, so d comes from mp2 and
        // is stored for the later ones.
        d = pm::PtrFromMP<SETUPDLG>(mp2);
        pm::SetWindowPtr(dlg, QWL_USER, d);
        const KVPRINT& s = *d->settings;
        // An unset flag counts as the default printer, so the queue list starts out disabled.
        const bool byDefault = s.defaultPrinter.IsNull() || s.defaultPrinter.Int() != 0;
        const std::string shownDefault = d->defaultDescription.empty() ? d->defaultName : d->defaultDescription;
        pm::SetDlgItemText(dlg, DID_DEFAULTPRINTER, ("Default printer: " + shownDefault).c_str());
        pm::SendDlgItemMsg(dlg, byDefault ? DID_DEFAULTPRINTER : DID_SPECIFICPRINTER, BM_SETCHECK, pm::MPFromLong(1));
        HWND combo = pm::WindowFromID(dlg, DID_QUEUES);
        pm::SendMsg(combo, EM_SETTEXTLIMIT, pm::MPFromLong(256), 0);
        for (const PRQINFO& q : d->queues) {
            const std::string& text = q.comment.empty() ? q.name : q.comment;
            pm::SendMsg(combo, LM_INSERTITEM, pm::MPFromLong(LIT_END), pm::MPFromPtr(text.c_str()));
        }
        ShowQueue(dlg, s);
        pm::EnableWindow(combo, !byDefault);
        pm::SetDlgItemText(dlg, DID_LEFT, s.leftMargin.IsNull() ? "" : s.leftMargin.Str());
        pm::SetDlgItemText(dlg, DID_RIGHT, s.rightMargin.IsNull() ? "" : s.rightMargin.Str());
        pm::SetDlgItemText(dlg, DID_TOP, s.topMargin.IsNull() ? "" : s.topMargin.Str());
        pm::SetDlgItemText(dlg, DID_BOTTOM, s.bottomMargin.IsNull() ? "" : s.bottomMargin.Str());
        CentreOnScreen(dlg);
        break;
    }
    case WM_CONTROL:
        // Controls can send notifications before WM_INITDLG has stored the pointer; those go to
        // the default procedure.
        if (!d) break;
        if (pm::HiUShort(mp1) == BN_CLICKED && pm::LoUShort(mp1) == DID_DEFAULTPRINTER) {
            DefaultChosen(dlg, *d);
            return 0;
        }
        if (pm::HiUShort(mp1) == BN_CLICKED && pm::LoUShort(mp1) == DID_SPECIFICPRINTER) {
            pm::EnableWindow(pm::WindowFromID(dlg, DID_QUEUES), TRUE);
            return 0;
        }
        if (pm::LoUShort(mp1) == DID_QUEUES && pm::HiUShort(mp1) == CBN_LBSELECT) {
            const LONG index = static_cast<LONG>(
                pm::SendDlgItemMsg(dlg, DID_QUEUES, LM_QUERYSELECTION, pm::MPFromLong(LIT_FIRST)));
            // With nothing selected the index is negative; the check keeps it, and one past the
            // end, from reaching the vector.
            if (index >= 0 && static_cast<size_t>(index) < d->queues.size()) {
                // A queue whose details cannot be read stays chosen by name;
                // the print job reports it when it runs.
                if (ChooseQueue(*d->settings, d->queues[static_cast<size_t>(index)].name) != 0) ClearError();
            }
            return 0;
        }
        break;
    case WM_COMMAND:
        if (d && pm::LoUShort(mp1) == DID_JOBPROPERTIES) {
            if (d->settings->EditJobProperties() != 0 && GetErrorCode() != ERR_CANCELED)
                ShowError("Error opening job properties dialog.");
            return 0;
        }
        break;
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

// A margin's leading decimal number, 0 when it has none.
double LeadingNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

} // namespace

// Shared by both print dialogs, which call it before opening a window. The spooler's own text is
// appended to the general message when there is some, and the code returned is the one
// SetErrorText recorded.
long CountPrintQueues(std::vector<PRQINFO>* queues) {
    if (gpi::EnumPrintQueues(queues) != 0) {
        std::string why;
        gpi::TakeLastError(&why);
        SetErrorText("Error getting print queue information.");
        if (!why.empty()) AppendErrorText(why.c_str());
        return GetErrorCode();
    }
    if (queues->empty()) return SetErrorText("No print queues available to print to.");
    return 0;
}

long KVPRINT::EditJobProperties() {
    // The drawing layer's printers have no driver dialog of their own: the
    // job properties are the queue's, edited nowhere else.
    return SetErrorText("Error getting printer job properties.");
}

long KVPRINT::SetupDialog() {
    SETUPDLG data{this, {}, {}, {}};
    if (long rc = CountPrintQueues(&data.queues)) return rc;
    // The window procedure writes to this object while the dialog is open, so the copy must be
    // taken before it loads.
    const KVPRINT saved = *this;
    {
        // The default's name is needed just for the button's label. A failed lookup leaves it
        // blank and is cleared, so the specific queues can still be chosen.
        KVSTRING name, description;
        if (GetDefaultQueue(name, description) == 0) {
            data.defaultName = name.IsNull() ? "" : name.Str();
            data.defaultDescription = description.IsNull() ? "" : description.Str();
        } else {
            ClearError();
        }
    }
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, HWND_DESKTOP, PrintSetupDlgProc, 0, DLG_PRINTSETUP, &data);
    if (!dlg) return SetErrorText("Error loading print dialog.");
    const ULONG result = pm::ProcessDialog(dlg);
    long rc = 0;
    // The chosen queue is already in the settings by now; the flag and the margins are still in
    // the controls and must be read before DestroyWindow.
    if (result == DID_OK) {
        rc = defaultPrinter.Int(pm::SendDlgItemMsg(dlg, DID_DEFAULTPRINTER, BM_QUERYCHECK) != 0 ? 1 : 0);
        const std::pair<ULONG, KVSTRING*> margins[] = {
            {DID_LEFT, &leftMargin}, {DID_RIGHT, &rightMargin}, {DID_TOP, &topMargin}, {DID_BOTTOM, &bottomMargin}};
        for (const auto& [id, margin] : margins) {
            const std::string text = pm::QueryDlgItemText(dlg, id);
            // Only the sign is checked: "-0.5" is stored as "0", while "0.75" and text without a
            // number are stored as typed.
            if (rc == 0) rc = margin->Str(LeadingNumber(text) < 0 ? "0" : text.c_str());
        }
    } else {
        // Everything the dialog may have changed goes back as it was.
        *this = saved;
        rc = KV_SETERROR(ERR_CANCELED);
    }
    pm::DestroyWindow(dlg);
    return rc;
}
