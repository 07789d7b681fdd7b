// Helpers of the multi-line entry, spin button, notebook, container, file
// dialog and help (ctlsupport.h).  Layer: platform/pm;
// calls platform/gpi and glib.
#include "platform/pm/ctlsupport.h"

#include <glib.h>

#include <algorithm>

#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"

namespace pm::ctl {
namespace {

// Turns a font's metrics into line metrics the controls can divide and step by: height, ascent and
// average width are at least 1, descent at least 0. A presentation space whose query fails gets
// fixed figures instead. Case folding, independent of that, goes through glib.
LineMetrics FromFontMetrics(const FONTMETRICS& fm) {
    LineMetrics m;
    m.ascent = std::max<LONG>(1, fm.lMaxAscender);
    m.descent = std::max<LONG>(0, fm.lMaxDescender);
    m.height = std::max<LONG>(1, fm.lMaxBaselineExt + std::max<LONG>(0, fm.lExternalLeading));
    m.aveWidth = std::max<LONG>(1, fm.lAveCharWidth);
    return m;
}

} // namespace

LineMetrics QueryLineMetrics(HPS hps) {
    FONTMETRICS fm{};
    if (gpi::QueryFontMetrics(hps, &fm) != 0) return LineMetrics{14, 11, 3, 6};
    return FromFontMetrics(fm);
}

LineMetrics WindowLineMetrics(HWND hwnd) { return FromFontMetrics(QueryControlFontMetrics(hwnd)); }

std::string FoldCase(std::string_view s) {
    // The glib folding needs valid UTF-8, so other input takes the ASCII path, which leaves bytes
    // outside A to Z as they are.
    if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    gchar* folded = g_utf8_casefold(s.data(), static_cast<gssize>(s.size()));
    std::string out = folded ? folded : "";
    g_free(folded);
    return out;
}

} // namespace pm::ctl
