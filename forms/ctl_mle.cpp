// The multi-line text.  Layer: forms; calls foundation.
//
// Not handled yet: its run-time window (Create answers that it is not
// available), its own value display and design drawing; they come with the
// form window.
#include "forms/ctl.h"

long KVFORMMLE::Create() { return ControlWindowsMissing(this); }
