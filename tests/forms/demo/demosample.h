// What the forms' demonstrations share: the sample application made in a
// fresh directory, and the display they show on (X11 when DISPLAY is set,
// else an 800 by 600 headless desktop).  Layer: tests (demonstrations);
// calls shell, forms and foundation.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/appbase.h"
#include "foundation/window.h"
#include "foundation/errors.h"
#include "platform/pm/pmsys.h"
#include "shell/sample.h"

namespace demo {

// Makes the sample application with its forms and report in a new
// directory under /tmp named after program; false, with a message, when it
// cannot be made.  Call it before the application object exists: the
// sample's objects must not enter an open-object list.
inline bool MakeSample(const char* program, std::string* dir, KVSTRING& path) {
    std::string pattern = std::string("/tmp/") + program + "_XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    *dir = pattern;
    SetSampleObjectMaker(AddSampleForms);
    if (CreateSampleApplication(dir->c_str(), path) != 0) {
        std::fprintf(stderr, "%s: %s\n", program, GetErrorText());
        return false;
    }
    return true;
}

// Starts the window system on the demonstrations' display; false, with a
// message, when it cannot.
inline bool StartDisplay(const char* program) {
    pm::DisplayOptions display;
    display.kind = std::getenv("DISPLAY") ? pm::DisplayKind::X11 : pm::DisplayKind::Headless;
    display.width = 800;
    display.height = 600;
    if (InitWindowSystem(display) != 0) {
        std::fprintf(stderr, "%s: %s\n", program, GetErrorText());
        return false;
    }
    return true;
}

} // namespace demo
