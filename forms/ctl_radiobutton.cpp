// The radio button: checked while its value is a non-zero number, or while its option group holds its Option value.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMRADIOBUTTON::Create() { return CreateControlWindow(this, &formWindow, nullptr, "", 0); }
