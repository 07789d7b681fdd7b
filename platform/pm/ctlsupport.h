// Helpers of the multi-line entry, spin button, notebook, value set,
// container, file dialog and help beyond what every standard control shares
// (controls.h): line metrics of a font, case folding for every script, and
// the owner notification they all send.  Layer: platform/pm (internal to
// the controls); calls platform/gpi and glib.
#pragma once

#include <string>
#include <string_view>

#include "platform/gpi/gpi.h"
#include "platform/pm/pmtypes.h"

namespace pm::ctl {

// Line metrics of a font, in pixels.
struct LineMetrics {
    LONG height;     // baseline to baseline of two lines
    LONG ascent;     // above the baseline
    LONG descent;    // below the baseline
    LONG aveWidth;   // average character width (at least 1)
};
// Of the current font of a presentation space.
LineMetrics QueryLineMetrics(HPS hps);
// Of the window's font (controls.h, SetControlFont).
LineMetrics WindowLineMetrics(HWND hwnd);

// The text folded for comparisons that ignore case (in every script, not
// only A to Z); invalid bytes fold only their ASCII letters.
std::string FoldCase(std::string_view utf8);

// Sends WM_CONTROL (the control's id, code) with the control's handle as the
// second parameter to its owner, as these controls report; the owner's
// reply.
MRESULT Notify(HWND hwnd, USHORT code);

} // namespace pm::ctl
