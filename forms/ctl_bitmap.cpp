// The bitmap: a picture held as hexadecimal text.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMBITMAP::Create() { return CreateControlWindow(this, &formWindow, nullptr, "", 0); }
