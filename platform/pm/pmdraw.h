// Drawing helpers shared by the standard windows: the window's font from its
// presentation parameters, raised and sunken edges, mnemonics ("~") in
// texts, and word wrapping.  Layer: platform/pm; calls platform/gpi.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/pm/pmtypes.h"

namespace pm {

// The font of the standard windows when neither they nor a parent carry a
// PP_FONTNAMESIZE presentation parameter.
constexpr const char* kDefaultFont = "8.Helv";

// Makes a font given as "points.face" ("8.Helv", "10.Courier") the current
// font of hps, sized for the space's font resolution; false (and the
// space's font unchanged) when the text is not of that form.
bool UseFont(HPS hps, std::string_view pointsDotFace);

// Makes the window's font (PP_FONTNAMESIZE of the window or its parents;
// fallback when none) the current font of hps.
void UseWindowFont(HPS hps, HWND hwnd, const char* fallback = kDefaultFont);

// The ascender, descender and height of a line of the current font.
struct LineMetrics {
    LONG ascender;
    LONG descender;
    LONG height;        // ascender + descender
    LONG aveCharWidth;
};
LineMetrics QueryLineMetrics(HPS hps);

// Width of a single-line text in the current font; with mnemonic the "~"
// marks are not counted.
LONG TextWidth(HPS hps, std::string_view text, bool mnemonic = false);

// A one-pixel 3D edge just inside rect (right and top exclusive): white on
// the top and left and dark grey on the bottom and right when raised, the
// other way round when sunken.
void DrawEdge(HPS hps, const RECTL& rect, bool raised);

// A one-pixel outline just inside rect in a colour.
void DrawFrameRect(HPS hps, const RECTL& rect, long colorIndex);

// The mnemonic character of a text: the character after the first single
// "~" ("~~" stands for a "~" itself), ASCII letters lower-cased; 0 when the
// text has none.
uint32_t MnemonicOf(std::string_view text);

// Compares a typed character with a mnemonic, ignoring ASCII case.
bool MatchesMnemonic(uint32_t typed, uint32_t mnemonic);

// Splits a text into lines no wider than width in the current font: "\n"
// always breaks, long lines break after the last blank that fits, and a
// word longer than the width is cut between characters.
std::vector<std::string> WrapText(HPS hps, std::string_view text, LONG width);

} // namespace pm
