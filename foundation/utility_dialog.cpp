// Dialog items and the input dialog.  Layer: foundation; calls platform/pm.
#include "foundation/utility.h"
#include "foundation/window.h"
#include "platform/pm/pmwin.h"

long QueryDlgItemText(HWND dialog, ULONG id, KVSTRING& out) {
    return QueryWindowText(pm::WindowFromID(dialog, id), out, false);
}
