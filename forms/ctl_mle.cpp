// The multi-line text.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

#include "platform/pm/mle.h"

long KVFORMMLE::Create() {
    long rc = CreateControlWindow(this, &formWindow, WC_MLE, "", MLS_WORDWRAP | MLS_IGNORETAB);
    if (rc == 0 && length.Int() > 0) formWindow.SendMsg(MLM_SETTEXTLIMIT, reinterpret_cast<MPARAM>(length.Int()), 0);
    return rc;
}
