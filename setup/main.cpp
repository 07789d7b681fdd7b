// The entry of the installation program.  Layer: the program; calls setup.
//
// setup needs a display as the main program does: without DISPLAY (and
// without TBY_DISPLAY naming one of the window system's displays) it says so
// and ends with status 1.  The exit status is 0 when the installation
// finished, 1 when it failed and 2 when it was cancelled.
#include "setup/resources.h"
#include "setup/setup.h"

int main(int argc, char* argv[]) {
    HMODULE module = RegisterSetupResources();
    return SetupMain(argc, argv, module);
}
