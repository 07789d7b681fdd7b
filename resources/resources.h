// Registration of the programs' compiled resource modules.  Layer:
// resources; the generated module files call platform/pm's loader.
//
// A program registers its modules once at start, before anything loads a
// resource (platform/pm/resource.h); test executables do the same in their
// shared main.
#pragma once

#include "platform/pm/resource.h"

// The main program's resources (module "tabulyst"): menus, accelerator
// tables, dialogs, the error message strings, bitmaps and pointers.  Returns
// the module's handle; calling it again returns the same handle.
HMODULE RegisterTabulystResources();
