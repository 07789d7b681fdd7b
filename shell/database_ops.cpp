// The object operations' own dialogs: the procedure of the list dialog 109
// when it lists tables to attach, and the New Form / New Report dialog 117.  Layer: shell; calls foundation and
// platform/pm.
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmmsg.h"
#include "shell/database.h"

// Runs two dialogs over the object store. TableSelectDlgProc centres its window and makes a
// double-click or Enter in list 101 end the dialog as OK, leaving the rest to default handling.
// NewFormDialog passes its parameters by pointer to NewFormDlgProc, which fills the source list
// from the stored tables and queries while the dialog is being set up. The choice travels back
// through the dialog's own controls, so NewFormDialog reads the list after the modal loop ends and
// before it destroys the window.
MRESULT TableSelectDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: CentreOnScreen(hwnd); break;
    case WM_CONTROL:
        if (pm::LoUShort(mp1) == 101 && pm::HiUShort(mp1) == LN_ENTER) {
            pm::DismissDialog(hwnd, DID_OK);
            return 0;
        }
        break;
    default: break;
    }
    return pm::DefDialogProc(hwnd, msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The New Form / New Report dialog
// ---------------------------------------------------------------------------

namespace {

struct NEWFORMPARAMS {
    KVDATABASE* db;
    long kind;
    std::string proposal;
};

// The name of a record (its first field), and its field 1.
void Fields01(const KVSTRING& record, std::string& name, std::string& field1) {
    std::string r = record.Str();
    size_t end = r.find('\xFF');
    // "Orders\xFF0\xFFx" gives the name "Orders" and field 1 "0". Without a separator, end is
    // npos, so the whole record is the name and field 1 stays empty.
    name = r.substr(0, end);
    field1.clear();
    if (end == std::string::npos) return;
    size_t next = r.find('\xFF', end + 1);
    field1 = r.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
}

MRESULT NewFormDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_INITDLG) return pm::DefDialogProc(dlg, msg, mp1, mp2);
    // Points at the params local of NewFormDialog, which outlives the dialog.
    auto* p = pm::PtrFromMP<NEWFORMPARAMS>(mp2);
    const bool form = p->kind == OBJECT_FORM;
    pm::SetWindowText(dlg, form ? "New Form" : "New Report");
    pm::SetDlgItemText(dlg, DID_NEWFORM_QUICK, form ? "Quick Form" : "Quick Report");
    pm::SetDlgItemText(dlg, DID_NEWFORM_BLANK, form ? "Blank Form" : "Blank Report");
    pm::SetDlgItemText(dlg, DID_NEWFORM_TEXT,
                       form ? "Click Quick Form to create a form with all fields on it.\nClick Blank Form to create "
                              "a blank form."
                            : "Click Quick Report to create a report with all fields on it.\nClick Blank Report to "
                              "create a blank report.");
    HWND combo = pm::WindowFromDlgItem(dlg, DID_NEWFORM_SOURCE);
    pm::SendMsg(combo, EM_SETTEXTLIMIT, pm::MPFromLong(OBJECT_NAME_MAX), 0);
    pm::SetWindowText(combo, p->proposal.c_str());
    // Tables, then select queries, each before the first item that compares
    // greater without regard to case: one sorted list.
    std::vector<std::string> names;
    for (long kind : {OBJECT_TABLE, OBJECT_QUERY}) {
        KVSTRING record;
        for (long rc = p->db->GetFirstObject(kind, record); rc == 0; rc = p->db->GetNextObject(kind, record)) {
            std::string name, field1;
            Fields01(record, name, field1);
            // Field 1 is tested for queries only; a query whose field 1 is missing is left out
            // too.
            if (kind == OBJECT_QUERY && field1 != "0") continue;
            // With "Apple" and "cherry" listed, "Banana" passes the first, stops at the second and
            // goes in at 1. Equal names are passed as well, so a query lands after a table of the
            // same name.
            size_t at = 0;
            while (at < names.size() && KVSTRING(names[at].c_str()).IComp(name.c_str()) <= 0) ++at;
            names.insert(names.begin() + static_cast<long>(at), name);
        }
        // The walk ends on a nonzero code, normally end of file, which must not linger as an
        // error.
        ClearError();
    }
    LONG selected = LIT_NONE;
    for (size_t i = 0; i < names.size(); ++i) {
        // Appending in order keeps list positions equal to indexes in names, which the selection
        // below relies on.
        pm::SendMsg(combo, LM_INSERTITEM, pm::MPFromLong(LIT_END), pm::MPFromPtr(names[i].c_str()));
        if (selected == LIT_NONE && KVSTRING(names[i].c_str()).IComp(p->proposal.c_str()) == 0)
            selected = static_cast<LONG>(i);
    }
    if (selected != LIT_NONE) pm::SendMsg(combo, LM_SELECTITEM, pm::MPFromLong(selected), pm::MPFromLong(TRUE));
    CentreOnScreen(dlg);
    // FALSE tells Presentation Manager that the focus was not moved here.
    return pm::MPFromLong(FALSE);
}

} // namespace

long KVDATABASE::NewFormDialog(long kind, KVSTRING& source, long* button) {
    *button = DID_CANCEL;
    NEWFORMPARAMS params{this, kind, source.Str()};
    HWND owner = appBase ? appBase->hwnd : NULLHANDLE;
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, NewFormDlgProc, NULLHANDLE, DLG_NEWFORM, &params);
    if (!dlg) {
        // Nothing was chosen: the caller makes no object.
        pm::DiscardLastError();
        return 0;
    }
    // The window still exists when this returns, so its controls can be read.
    ULONG answer = pm::ProcessDialog(dlg);
    long rc = 0;
    if (answer == DID_NEWFORM_QUICK || answer == DID_NEWFORM_BLANK) {
        *button = static_cast<long>(answer);
        HWND combo = pm::WindowFromDlgItem(dlg, DID_NEWFORM_SOURCE);
        LONG index = static_cast<LONG>(pm::SendMsg(combo, LM_QUERYSELECTION, pm::MPFromLong(LIT_FIRST), 0));
        // With nothing selected, source keeps the caller's text although *button is already set.
        if (index != LIT_NONE) {
            // The name limit counts characters, and a UTF-8 character takes up to four bytes; the
            // extra byte is the terminator.
            char text[OBJECT_NAME_MAX * 4 + 1] = "";
            pm::SendMsg(combo, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<int>(index), sizeof text),
                        pm::MPFromPtr(text));
            rc = source.Str(text);
        }
    }
    pm::DestroyWindow(dlg);
    return rc;
}
