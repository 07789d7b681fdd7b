// The audible alarm through the terminal's bell.  Layer: platform/os.
#include "platform/os/beep.h"

#include <unistd.h>

namespace os {

void Beep(unsigned frequency, unsigned milliseconds) {
    (void)frequency;
    (void)milliseconds;
    if (isatty(STDERR_FILENO) != 1) return;
    const char bell = '\a';
    (void)!write(STDERR_FILENO, &bell, 1);
}

} // namespace os
