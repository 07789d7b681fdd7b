// The text box: one line of text bound to a column, calculated or unbound.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

#include "platform/pm/entryfield.h"
#include "platform/pm/pmwin.h"

long KVFORMENTRY::Create() {
    const ULONG align = alignment.Int() == ALIGN_RIGHT ? ES_RIGHT : alignment.Int() == ALIGN_CENTRE ? ES_CENTER : ES_LEFT;
    long rc = CreateControlWindow(this, &formWindow, WC_ENTRYFIELD, "", ES_AUTOSCROLL | align);
    if (rc == 0 && length.Int() > 0) formWindow.SendMsg(EM_SETTEXTLIMIT, reinterpret_cast<MPARAM>(length.Int()), 0);
    return rc;
}
