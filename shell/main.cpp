// The entry of the main program: the one place where the layers meet.  It
// registers the program's resources, gives the application object the
// data-source layer and runs it on the X display.  Layer: the program; calls
// shell, data, resources and platform/pm.
//
// The program needs a display: without DISPLAY (and without TBY_DISPLAY
// naming one of the window system's displays, as tests and scripts do) it
// says so and ends with status 1.
//
// Application files are opened by the application-file module; until the
// program has one, the command line's file and the File menu's New and Open
// report that application files are not available.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "data/datasources.h"
#include "foundation/errors.h"
#include "platform/pm/pmsys.h"
#include "resources/resources.h"
#include "shell/tabulyst.h"

int main(int argc, char* argv[]) {
    RegisterTabulystResources();
    pm::DisplayOptions display;
    if (!std::getenv("TBY_DISPLAY")) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            std::fputs("Tabulyst needs an X display: DISPLAY is not set.\n", stderr);
            return 1;
        }
        display.kind = pm::DisplayKind::X11;
    }
    try {
        KVDBSOURCES dataSources;
        int status = RunTabulyst(argc, argv, &dataSources, nullptr, display);
        if (status != 0 && GetErrorCode() != 0) std::fprintf(stderr, "Tabulyst could not start: %s\n", GetErrorText());
        return status;
    } catch (const std::bad_alloc&) {
        std::fputs("Out of memory!\n", stderr);
        return 1;
    }
}
