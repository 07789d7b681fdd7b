// The command button: its Caption on its face; a push runs On push.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMBUTTON::Create() { return CreateControlWindow(this, &formWindow, nullptr, caption.Str(), 0); }
