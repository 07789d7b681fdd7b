// Helpers of the multi-line entry, spin button, notebook, container, file
// dialog and help beyond what every standard control shares (controls.h):
// line metrics of a font and case folding for every script.
// Layer: platform/pm (internal to the controls); calls platform/gpi and glib.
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

} // namespace pm::ctl
