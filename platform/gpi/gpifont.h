// Fonts and text: logical fonts, font metrics, text extents and text output.
// Layer: platform/gpi; calls pango, pangocairo and fontconfig.
//
// Every font is an outline font, scaled to the character box of the
// presentation space: its height is the em height (a 10-point font at 96 dpi
// in pixel units has a box of 13.33 by 13.33), a width other than the height
// stretches the text horizontally.  All sizes are in the space's units.
//
// Face names are resolved to installed fonts: a face name of an installed font
// ("DejaVu Sans Bold") is that font; otherwise trailing style words (" Bold",
// " Italic", " Oblique", " Regular") are taken off and the family is looked up,
// the system's own names standing for the families that are installed here:
// "Helv", "Helvetica" and "System Proportional" for a sans face, "Tms Rmn" and
// "Times New Roman" for a serif face, "Courier" for a monospaced face (an
// installed family of the same name wins).  Any other name falls back to the
// sans face.
//
// Text is UTF-8 (invalid bytes are drawn as U+FFFD).  Characters are set one
// after the other without kerning or ligatures, so the width of a text is the
// sum of its characters' widths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gpi/gpi.h"

constexpr int FACESIZE = 32;   // bytes of a face name with its terminator

// Selection flags of logical fonts.
constexpr uint16_t FATTR_SEL_ITALIC = 0x0001;
constexpr uint16_t FATTR_SEL_UNDERSCORE = 0x0002;
constexpr uint16_t FATTR_SEL_STRIKEOUT = 0x0004;
constexpr uint16_t FATTR_SEL_BOLD = 0x0008;
// Font use: an outline font (the only kind this layer has; other requests get
// one too).
constexpr uint16_t FATTR_FONTUSE_OUTLINE = 0x0001;

// Attributes of a logical font.
struct FATTRS {
    uint16_t fsSelection;          // FATTR_SEL_*
    uint16_t fsFontUse;            // FATTR_FONTUSE_*
    char szFacename[FACESIZE];     // face name, resolved as above
};

// Definition and type flags of font metrics.
constexpr uint16_t FM_DEFN_OUTLINE = 0x0001;
constexpr uint16_t FM_TYPE_FIXED = 0x0001;     // every character as wide as the next
constexpr uint16_t FM_SEL_ITALIC = 0x0001;
constexpr uint16_t FM_SEL_UNDERSCORE = 0x0002;
constexpr uint16_t FM_SEL_STRIKEOUT = 0x0004;
constexpr uint16_t FM_SEL_BOLD = 0x0008;

// Metrics of a font at a size, in the space's units.
struct FONTMETRICS {
    char szFamilyname[FACESIZE];   // installed family ("DejaVu Sans")
    char szFacename[FACESIZE];     // installed face ("DejaVu Sans Bold")
    int32_t lEmHeight;
    int32_t lMaxAscender;          // above the baseline
    int32_t lMaxDescender;         // below the baseline, positive
    int32_t lMaxBaselineExt;       // ascender + descender: the height of a line
    int32_t lInternalLeading;      // baseline extent less the em height
    int32_t lExternalLeading;      // space the font asks for between lines
    int32_t lAveCharWidth;
    int32_t lMaxCharInc;           // widest character of codes 32 to 255
    int32_t lUnderscoreSize;
    int32_t lUnderscorePosition;   // below the baseline, positive
    int16_t sNominalPointSize;     // decipoints
    uint16_t usWeightClass;        // 1 to 9, 5 normal, 7 bold
    uint16_t fsType;               // FM_TYPE_*
    uint16_t fsDefn;               // FM_DEFN_*
    uint16_t fsSelection;          // FM_SEL_*
};

// An installed face.
struct FONTFACE {
    std::string family;            // "DejaVu Sans"
    std::string face;              // "DejaVu Sans Bold Oblique"
    bool outline;                  // always true here
    bool fixedPitch;
    uint16_t usWeightClass;        // 1 to 9, 5 normal, 7 bold
    bool italic;
};

// Indexes of the points of a text box.
constexpr int TXTBOX_TOPLEFT = 0;
constexpr int TXTBOX_BOTTOMLEFT = 1;
constexpr int TXTBOX_TOPRIGHT = 2;
constexpr int TXTBOX_BOTTOMRIGHT = 3;
constexpr int TXTBOX_CONCAT = 4;      // where the next text would start
constexpr int TXTBOX_COUNT = 5;

// Options of CharStringPosAt.
constexpr long CHS_OPAQUE = 0x0001;   // fill the rectangle with the background colour first
constexpr long CHS_CLIP = 0x0002;     // clip the text to the rectangle

// Flags of DrawText.
constexpr unsigned long DT_LEFT = 0x0000;
constexpr unsigned long DT_CENTER = 0x0001;
constexpr unsigned long DT_RIGHT = 0x0002;
constexpr unsigned long DT_TOP = 0x0000;
constexpr unsigned long DT_VCENTER = 0x0004;
constexpr unsigned long DT_BOTTOM = 0x0008;
constexpr unsigned long DT_MNEMONIC = 0x0010;     // "~" underlines the next character
constexpr unsigned long DT_ERASERECT = 0x0020;    // fill the rectangle with the background first
constexpr unsigned long DT_QUERYEXTENT = 0x0040;  // draw nothing; return the text's rectangle
constexpr unsigned long DT_TEXTATTRS = 0x0080;    // use the space's text colours, not the arguments

namespace gpi {

// ---- Faces ------------------------------------------------------------------

// The installed outline faces, each family's regular face first, families in
// alphabetical order.
long QueryFontFaces(std::vector<FONTFACE>* faces);

// The metrics of the fonts that faceName resolves to (one), at 12 points in
// the space's units.
long QueryFonts(HPS hps, const char* faceName, std::vector<FONTMETRICS>* metrics);

// ---- Logical fonts ----------------------------------------------------------

// Creates a logical font under lcid (1 to 254); GPIERR_LCID_IN_USE when taken.
long CreateLogFont(HPS hps, long lcid, const FATTRS& attrs);
long DeleteSetId(HPS hps, long lcid);
// How many local ids are in use, and the highest (0 when none).
long QueryNumberSetIds(HPS hps, long* count, long* highest = nullptr);
// Makes a logical font current (0: the default font, sans at 10 points).
long SetCharSet(HPS hps, long lcid);
long QueryCharSet(HPS hps);
// The character box in page units (see above); sizes of 0 or less are refused.
long SetCharBox(HPS hps, double cx, double cy);
long QueryCharBox(HPS hps, double* cx, double* cy);

// Metrics of the current font at the current character box.
long QueryFontMetrics(HPS hps, FONTMETRICS* metrics);

// ---- Measuring ----------------------------------------------------------------

// The box of text drawn at (0, 0) in the current font: corners at the maximum
// ascender and descender, TXTBOX_CONCAT at the text's width on the baseline.
long QueryTextBox(HPS hps, std::string_view text, POINTL box[TXTBOX_COUNT]);
// Widths of the characters U+0000 + first ... first + count - 1 (first +
// count at most 256), rounded to whole units; control characters are 0.
long QueryWidthTable(HPS hps, long first, long count, int32_t* widths);
// x of the right edge of each character of text, measured from its start, in
// page units (one entry per character, not per byte).
long QueryCharEdges(HPS hps, std::string_view text, std::vector<double>* edges);

// ---- Drawing ----------------------------------------------------------------

// Text on its baseline starting at pt in the current font and text colour;
// the current position becomes the end of the text.
long CharStringAt(HPS hps, const POINTL& pt, std::string_view text);
// The same at the current position.
long CharString(HPS hps, std::string_view text);
// Text at pt with a rectangle (inclusive corners): CHS_OPAQUE fills it with
// the background colour first, CHS_CLIP keeps the text inside it.
long CharStringPosAt(HPS hps, const POINTL& pt, const RECTL& rect, long options,
                     std::string_view text);
// One line of text (up to its first line break) in rect (exclusive right and
// top), aligned by flags, clipped to rect, in colours fore and back (or the
// space's with DT_TEXTATTRS).  With DT_QUERYEXTENT rect becomes the text's
// rectangle and nothing is drawn.
long DrawText(HPS hps, std::string_view text, RECTL* rect, long fore, long back,
              unsigned long flags);

} // namespace gpi
