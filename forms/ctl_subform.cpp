// The subform or subreport: the container the other form opens in.  Layer: forms; calls foundation and platform/pm.
//
// Not handled yet: opening the subform inside the container (the form
// window's subform message), its link criteria from the parent's controls.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMSUBFORM::Create() { return CreateControlWindow(this, &formWindow, nullptr, "", 0); }
