// The audible alarm.  Layer: platform/os; calls the C library only.
#pragma once

namespace os {

// Sounds the terminal's bell when standard error is a terminal; the tone's
// frequency (Hz) and length (ms) are what the caller asks for, which a bell
// cannot honour.  Used where no window can tell of a failure.
void Beep(unsigned frequency, unsigned milliseconds);

} // namespace os
