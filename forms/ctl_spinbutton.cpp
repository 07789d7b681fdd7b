// The spin button: a number typed or stepped.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

#include "platform/pm/spinbutton.h"

long KVFORMSPINBUTTON::Create() {
    return CreateControlWindow(this, &formWindow, WC_SPINBUTTON, "", SPBS_MASTER | SPBS_NUMERICONLY);
}
