// The access layer's dialogs.  Layer: data.
#include "data/dbdialog.h"

#include <string>
#include <string.h>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace {

// What each dialog's Help button tells.
struct HelpText {
    ULONG dialog;
    const char* text;
};

// LoginDlgProc looks an entry up by the id of the dialog whose Help was pressed; a login dialog
// missing here would show nothing.
const HelpText kHelp[] = {
    {DLG_ORACLELOGIN, "Type the name of the Oracle7 server (its database; empty for the default one), your "
                      "user name and your password.  The tables you create belong to the user name."},
    {DLG_DB2LOGIN, "Type the name of the DB2/2 database (empty for the default one), your user name and your "
                   "password.  The tables you create belong to the user name."},
    {DLG_DBASELOGIN, "Type the directory that holds the dBASE files (.DBF).  Its spelling is kept as typed."},
};

struct Choice {
    const char* const* items;
    long count;
};

// Fills the list and turns Enter into OK. The buttons are left to the default procedure, which
// ends the dialog with the pressed button's id as its result.
MRESULT SelectDataSourceDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const Choice* c = pm::PtrFromMP<const Choice>(mp2);
        for (long i = 0; i < c->count; ++i)
            pm::SendDlgItemMsg(dlg, DID_DATASOURCELIST, LM_INSERTITEM, pm::MPFromLong(LIT_END),
                               pm::MPFromPtr(c->items[i]));
        pm::SendDlgItemMsg(dlg, DID_DATASOURCELIST, LM_SELECTITEM, 0, TRUE);
        CentreOnScreen(dlg);
        break;
    }
    case WM_CONTROL:
        // Enter in the list, or a double click on an item, is OK.
        if (pm::LoUShort(mp1) == DID_DATASOURCELIST && pm::HiUShort(mp1) == LN_ENTER) {
            pm::DismissDialog(dlg, DID_OK);
            return 0;
        }
        break;
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

// Serves all the login dialogs: AskLogin passes the number of entry fields by address, and their
// ids run on from DID_LOGINFIELD, so three fields are 101, 102 and 103.
MRESULT LoginDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        long count = *pm::PtrFromMP<const long>(mp2);
        // A PM entry field takes 32 characters unless told otherwise, so longer names could not be
        // typed without this.
        for (long i = 0; i < count; ++i)
            pm::SendDlgItemMsg(dlg, DID_LOGINFIELD + static_cast<ULONG>(i), EM_SETTEXTLIMIT,
                               pm::MPFromLong(LOGIN_FIELD_MAX));
        CentreOnScreen(dlg);
        break;
    }
    case WM_COMMAND:
        // Help must return here: the default procedure would end the dialog with the button's id,
        // which Outcome would read as Cancel.
        if (pm::LoUShort(mp1) == DID_DBHELP) {
            for (const HelpText& h : kHelp)
                if (h.dialog == pm::QueryWindowId(dlg))
                    pm::MessageBox(HWND_DESKTOP, dlg, h.text, pm::WindowText(dlg).c_str(), DID_DBHELP,
                                   MB_OK | MB_INFORMATION | MB_MOVEABLE);
            return 0;
        }
        break;
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

// The result of a modal dialog as a status: 0 for OK, 96 for Cancel, the
// load failure when it could not be run.
long Outcome(ULONG result, const char* loadFailure) {
    if (result == DID_OK) return 0;
    if (result == DID_ERROR) return SetErrorText("%s", loadFailure);
    return KV_SETERROR(ERR_CANCELED);
}

} // namespace

long KVDBDIALOGS::ChooseDataSource(const char* const* items, long count, KVSTRING& chosen) {
    const char* failure = "Error loading database selection dialog.";
    Choice choice{items, count};
    // WM_INITDLG arrives while the dialog is being loaded, so the local choice is still alive when
    // the list is filled from it.
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, SelectDataSourceDlgProc, 0, DLG_SELECTDATASOURCE, &choice);
    if (!dlg) return SetErrorText("%s", failure);
    long rc = Outcome(pm::ProcessDialog(dlg), failure);
    if (rc == 0) {
        LONG index = static_cast<LONG>(pm::SendDlgItemMsg(dlg, DID_DATASOURCELIST, LM_QUERYSELECTION,
                                                          pm::MPFromLong(LIT_FIRST)));
        // Room for 64 characters of up to four UTF-8 bytes each and the ending zero: 257 bytes.
        // With nothing selected it stays empty, and so does chosen.
        char text[LOGIN_FIELD_MAX * 4 + 1] = "";
        if (index != LIT_NONE)
            pm::SendDlgItemMsg(dlg, DID_DATASOURCELIST, LM_QUERYITEMTEXT,
                               pm::MPFromShorts(static_cast<int>(index), sizeof text), pm::MPFromPtr(text));
        rc = chosen.Str(text);
    }
    // A dismissed dialog is only hidden, which is why its list could still be read above; the
    // window goes here, after Cancel too.
    pm::DestroyWindow(dlg);
    return rc;
}

long KVDBDIALOGS::AskLogin(ULONG dialogId, KVSTRING* fields, long count) {
    const char* failure = "Error loading connection dialog.";
    HWND dlg = pm::LoadDialog(HWND_DESKTOP, owner, LoginDlgProc, 0, dialogId, &count);
    if (!dlg) return SetErrorText("%s", failure);
    long rc = Outcome(pm::ProcessDialog(dlg), failure);
    // Cancel leaves fields untouched. A failing Str ends the loop with the earlier fields already
    // filled.
    for (long i = 0; rc == 0 && i < count; ++i) {
        std::string text = pm::QueryDlgItemText(dlg, DID_LOGINFIELD + static_cast<ULONG>(i));
        rc = fields[i].Str(text.c_str());
        // This copy may be the password. A plain memset just before the string dies could be
        // optimized away; the text in fields remains for the caller to wipe.
        explicit_bzero(text.data(), text.size());
    }
    // The password field's text goes with the window.
    for (long i = 0; i < count; ++i) pm::SetDlgItemText(dlg, DID_LOGINFIELD + static_cast<ULONG>(i), "");
    pm::DestroyWindow(dlg);
    return rc;
}
