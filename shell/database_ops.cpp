// The object operations' own dialogs: the procedure of the list dialog 109
// when it lists tables to attach.  Layer: shell; calls foundation and
// platform/pm.
#include "foundation/utility.h"
#include "platform/pm/dialog.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmmsg.h"
#include "shell/database.h"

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
