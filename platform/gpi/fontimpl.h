// Inside of fonts, shared by the font and text files of the drawing layer
// (not part of its interface).  Layer: platform/gpi; calls pango and
// fontconfig.
#pragma once

#include <pango/pango.h>

#include <string>

#include "platform/gpi/gpifont.h"

namespace gpi {

// An installed face that a face name resolved to.
struct ResolvedFace {
    std::string family;                 // first family name of the font
    std::string face;                   // its full name
    PangoFontDescription* desc;         // family, weight, style and stretch; no size
    uint16_t weightClass;               // 1 to 9
};

// Resolves a face name (see gpifont.h) with the bold and italic selection
// flags to an installed face.  The result lives as long as the program.
const ResolvedFace& ResolveFace(const std::string& faceName, bool bold, bool italic);

// The one pango context in which all text is laid out, in page units with no
// hinting, so that measuring and drawing agree on every device.
PangoContext* LayoutContext();

// A new layout of one line of text (valid UTF-8) in desc in the layout
// context, its characters one after the other as the width table measures
// them (no kerning, no ligatures), with the attributes of more (null for
// none; taken over).
PangoLayout* NewLineLayout(const PangoFontDescription* desc, const char* text, PangoAttrList* more = nullptr);

// The current font of a space: a description with its size (the em height in
// page units), the horizontal stretch of the character box, and the styles
// that are drawn as lines.
struct CurrentFont {
    const ResolvedFace* face;
    PangoFontDescription* desc;         // owned: FreeCurrentFont
    double em;
    double sx;
    bool underline;
    bool strikeout;
};
void GetCurrentFont(HPS hps, CurrentFont* font);
// The same without the description (desc is null): face, size and flags.
void GetCurrentFontFace(HPS hps, CurrentFont* font);
void FreeCurrentFont(CurrentFont* font);

// Widths of the characters first ... first + count - 1 (within 0 to 255) in
// the font, rounded to whole page units; control characters are 0.
void WidthTable(const CurrentFont& font, long first, long count, int32_t* widths);

// Font-wide metrics of a description, in its units.
struct FontLineMetrics {
    double ascent, descent, height, aveWidth, underlinePos, underlineSize;
};
FontLineMetrics LineMetrics(const PangoFontDescription* desc);

} // namespace gpi
