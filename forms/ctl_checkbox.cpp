// The check box: checked while its value is a non-zero number.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMCHECKBOX::Create() { return CreateControlWindow(this, &formWindow, nullptr, "", 0); }
