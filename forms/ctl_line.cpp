// The line: drawn by its section, no window of its own.  Layer: forms; calls foundation and platform/pm.
#include "forms/ctl.h"
#include "platform/pm/pmclasses.h"

long KVFORMLINE::Create() { return 0; }
