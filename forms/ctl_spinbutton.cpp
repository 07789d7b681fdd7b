// The spin button: a number typed or stepped.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

#include <cstdint>

#include "platform/pm/spinbutton.h"

long KVFORMSPINBUTTON::Create() {
    long rc = CreateControlWindow(this, &formWindow, WC_SPINBUTTON, "",
                                  SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | SPBS_FASTSPIN);
    if (rc) return rc;
    // Without limits a spin button holds 0 alone, and a step would put 0
    // over the value shown.
    formWindow.SendMsg(SPBM_SETLIMITS, static_cast<MPARAM>(INT32_MAX), static_cast<MPARAM>(INT32_MIN));
    if (length.Int() > 0) formWindow.SendMsg(SPBM_SETTEXTLIMIT, static_cast<MPARAM>(length.Int()), 0);
    return 0;
}
