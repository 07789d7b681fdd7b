// The toggle button: pressed while its value is a non-zero number.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMTOGGLEBUTTON::Create() { return CreateControlWindow(this, &formWindow, nullptr, caption.Str(), 0); }
