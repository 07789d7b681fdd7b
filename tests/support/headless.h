// The display the window tests start on: headless and 640 by 480, so that
// no display or desktop size of the machine changes what they see.
#pragma once

#include "platform/pm/pmsys.h"

namespace tbytest {

inline pm::DisplayOptions HeadlessDisplay() {
    pm::DisplayOptions options;
    options.kind = pm::DisplayKind::Headless;
    options.width = 640;
    options.height = 480;
    return options;
}

} // namespace tbytest
