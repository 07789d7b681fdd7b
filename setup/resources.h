// Registration of the installation program's resource module ("setup"):
// its two dialogs and the error message strings of the value classes and
// the record file it shares with the main program.  Layer: setup.
#pragma once

#include "platform/pm/resource.h"

// Returns the module's handle; calling it again returns the same handle.
HMODULE RegisterSetupResources();
