// The height a grid gives a row of text in a window's font (its
// presentation parameter, else inherited): the font's baseline extent and
// 4 pixels.  The grids' tests compare their rows with their editors' font.
#pragma once

#include <gtest/gtest.h>

#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmpaint.h"

namespace tbytest {

inline long RowHeightInFontOf(HWND window) {
    HPS hps = pm::GetPS(window);
    EXPECT_NE(nullptr, hps) << "no presentation space for the window";
    if (!hps) return 0;
    pm::SetControlFont(window, hps);
    FONTMETRICS fm{};
    gpi::QueryFontMetrics(hps, &fm);
    pm::ReleasePS(hps);
    return fm.lMaxBaselineExt + 4;
}

} // namespace tbytest
