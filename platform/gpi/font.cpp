// Fonts: installed faces, resolving face names, logical fonts and font
// metrics.  Layer: platform/gpi; calls pango and fontconfig.
#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "platform/gpi/fontimpl.h"
#include "platform/gpi/psimpl.h"

namespace gpi {
namespace {

// Turns face names into pango font descriptions by way of fontconfig, and keeps each presentation
// space's logical fonts, current font id and character box. The current font's name passes through
// GetCurrentFontFace to ResolveFace, which tries the installed faces, then the name without its
// style words, then the aliases, and has Match choose a real font. FillMetrics then measures that
// font at the size the space asks for. Installed faces, resolved faces and measurements are kept
// in function statics, so the face list is the one found at its first use.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Needs a space before the word and at least one character before that, so cutting the word off
// leaves a name: "arial bold" ends with bold, while "semibold" and plain "bold" do not.
bool EndsWithWord(const std::string& lowerName, const char* word) {
    size_t n = std::strlen(word);
    return lowerName.size() > n + 1 && lowerName[lowerName.size() - n - 1] == ' ' &&
           lowerName.compare(lowerName.size() - n, n, word) == 0;
}

// Copies text into a face-name field, cut to whole characters.
void CopyName(char* out, const std::string& text) {
    // One byte is kept for the final zero. When the text is cut, the loop steps back while the
    // first byte left out is a UTF-8 continuation byte, so a character across the limit is dropped
    // whole.
    size_t n = std::min(text.size(), static_cast<size_t>(FACESIZE - 1));
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

uint16_t WeightClass(int pangoWeight) {
    // Each limit is the lowest pango weight of the next class. Normal, 400, passes the first four
    // and stops at 550, which makes class 5; bold, 700, makes class 7.
    static const int limits[8] = {150, 250, 325, 390, 550, 650, 750, 850};
    uint16_t c = 1;
    while (c < 9 && pangoWeight >= limits[c - 1]) ++c;
    return c;
}

// Reads the first value only. The text belongs to the pattern, so it is copied out; a missing
// property gives an empty string.
std::string FcString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

int FcInt(FcPattern* p, const char* object, int fallback) {
    int v;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// Next to the public record this keeps fontconfig's own numbers, so that ResolveFace can ask the
// matcher for this very face; the nine weight classes would be too coarse for that.
struct InstalledFace {
    FONTFACE face;
    std::vector<std::string> familiesLower;   // every family name of the font
    int width;                                 // fontconfig width, 100 normal
    int weight, slant;                         // fontconfig weight and slant
};

// Built at the first call and never freed, so references into the list stay good until the process
// ends.
const std::vector<InstalledFace>& Installed() {
    static std::vector<InstalledFace>* faces = [] {
        auto* v = new std::vector<InstalledFace>;
        FcPattern* pat = FcPatternCreate();
        // Bitmap fonts are left out here, which is why every face below can be marked as an
        // outline.
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        // The listed patterns carry only the properties named here; one read in the loop but not
        // named would look missing in every font.
        FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_WEIGHT, FC_SLANT,
                                           FC_WIDTH, FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(nullptr, pat, os);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* f = set->fonts[i];
            InstalledFace in;
            in.face.family = FcString(f, FC_FAMILY);
            if (in.face.family.empty()) continue;
            in.face.face = FcString(f, FC_FULLNAME);
            if (in.face.face.empty()) {
                std::string style = FcString(f, FC_STYLE);
                in.face.face = in.face.family + (style.empty() ? "" : " " + style);
            }
            // Pango's conversion also changes the weight scale: fontconfig's regular, 80, becomes
            // 400, the scale WeightClass works in.
            PangoFontDescription* d = pango_fc_font_description_from_pattern(f, FALSE);
            in.face.usWeightClass = WeightClass(pango_font_description_get_weight(d));
            in.face.italic = pango_font_description_get_style(d) != PANGO_STYLE_NORMAL;
            pango_font_description_free(d);
            in.face.outline = true;
            // Character-cell fonts rank above FC_MONO and count as fixed too; dual-width fonts
            // rank below it, and a font that states no spacing counts as proportional.
            in.face.fixedPitch = FcInt(f, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
            in.width = FcInt(f, FC_WIDTH, FC_WIDTH_NORMAL);
            in.weight = FcInt(f, FC_WEIGHT, FC_WEIGHT_REGULAR);
            in.slant = FcInt(f, FC_SLANT, FC_SLANT_ROMAN);
            FcChar8* fam;
            for (int k = 0; FcPatternGetString(f, FC_FAMILY, k, &fam) == FcResultMatch; ++k)
                in.familiesLower.push_back(Lower(reinterpret_cast<const char*>(fam)));
            v->push_back(std::move(in));
        }
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(os);
        FcPatternDestroy(pat);
        // Families alphabetically; in each, the regular face first, then by
        // weight, slant and width; the same face found twice (one font in two
        // formats) once.
        auto key = [](const InstalledFace& a) {
            // False sorts before true, so normal width and upright faces lead. Weights go by
            // distance from class 5, the lighter first on a tie: 7, 6, 5 and 4 come out as 5, 4,
            // 6, 7.
            return std::make_tuple(Lower(a.face.family), a.width != FC_WIDTH_NORMAL, a.face.italic,
                                   std::abs(a.face.usWeightClass - 5), a.face.usWeightClass,
                                   Lower(a.face.face));
        };
        std::sort(v->begin(), v->end(), [&](const InstalledFace& a, const InstalledFace& b) {
            return key(a) < key(b);
        });
        // std::unique compares neighbours only, so this has to follow the sort.
        v->erase(std::unique(v->begin(), v->end(),
                             [](const InstalledFace& a, const InstalledFace& b) {
                                 return a.face.family == b.face.family && a.face.face == b.face.face;
                             }),
                 v->end());
        return v;
    }();
    return *faces;
}

bool FamilyInstalled(const std::string& lowerFamily) {
    for (const InstalledFace& f : Installed())
        for (const std::string& name : f.familiesLower)
            if (name == lowerFamily) return true;
    return false;
}

// The system's own face names and the generic family each stands for.
const char* AliasFamily(const std::string& lowerFamily) {
    // ResolveFace looks here only when no installed family has the name, so a real Courier New
    // wins over the generic monospace. Names are compared in lower case and must be written so.
    static const struct {
        const char* name;
        const char* generic;
    } aliases[] = {
        {"helv", "sans-serif"},       {"helvetica", "sans-serif"},
        {"system proportional", "sans-serif"},
        {"tms rmn", "serif"},         {"times new roman", "serif"},
        {"courier", "monospace"},     {"courier new", "monospace"},
        {"system monospaced", "monospace"},
        // fontconfig's own generic names.
        {"sans-serif", "sans-serif"}, {"sans", "sans-serif"},
        {"serif", "serif"},           {"monospace", "monospace"}, {"mono", "monospace"},
    };
    for (const auto& a : aliases)
        if (lowerFamily == a.name) return a.generic;
    return nullptr;
}

// Matches a family with a weight and slant to an installed font.
ResolvedFace* Match(const std::string& family, int fcWeight, int fcSlant, int fcWidth) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, fcWeight);
    FcPatternAddInteger(pat, FC_SLANT, fcSlant);
    FcPatternAddInteger(pat, FC_WIDTH, fcWidth);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions beforehand: the configuration's rules first, then
    // defaults for what is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    auto* r = new ResolvedFace;
    // Even with no match a usable description comes back, so ResolveFace needs no null check.
    if (!m) {
        r->family = "Sans";
        r->face = "Sans";
        r->desc = pango_font_description_from_string("Sans");
        r->weightClass = 5;
        return r;
    }
    r->family = FcString(m, FC_FAMILY);
    r->face = FcString(m, FC_FULLNAME);
    if (r->face.empty()) r->face = r->family;
    r->desc = pango_fc_font_description_from_pattern(m, FALSE);
    r->weightClass = WeightClass(pango_font_description_get_weight(r->desc));
    FcPatternDestroy(m);
    return r;
}

} // namespace

// Entries are never removed and sit behind pointers, so the reference returned stays good;
// GetCurrentFontFace keeps its address and QueryFontMetrics uses it as part of a key.
const ResolvedFace& ResolveFace(const std::string& faceName, bool bold, bool italic) {
    static std::map<std::string, std::unique_ptr<ResolvedFace>> cache;
    // The key is made from the flags as passed, before style words in the name can change them:
    // "Foo Bold" and "Foo" with the bold flag are separate entries.
    std::string key = Lower(faceName) + (bold ? "\x01" : "\x02") + (italic ? "\x01" : "\x02");
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;

    std::string lower = Lower(faceName);
    std::string family;
    // -1 means not settled yet. An exact face match sets both; otherwise the flags decide once the
    // name has been taken apart.
    int width = FC_WIDTH_NORMAL, weight = -1, slant = -1;
    for (const InstalledFace& f : Installed())
        if (Lower(f.face.face) == lower) {
            family = f.face.family;
            // The face's own weight and slant, unless the flags ask for more.
            weight = bold ? std::max(f.weight, int(FC_WEIGHT_BOLD)) : f.weight;
            // Only an upright face is turned italic; an oblique one keeps its own slant.
            slant = italic && f.slant == FC_SLANT_ROMAN ? FC_SLANT_ITALIC : f.slant;
            width = f.width;
            break;
        }
    if (family.empty()) {
        std::string name = faceName;
        // One style word comes off the end each round: "Foo Bold Italic" loses italic, then bold,
        // sets both flags and leaves "Foo". The word regular is dropped without changing a flag.
        for (bool stripped = true; stripped;) {
            stripped = false;
            std::string l = Lower(name);
            for (const char* word : {"bold", "italic", "oblique", "regular"})
                if (EndsWithWord(l, word)) {
                    if (word[0] == 'b') bold = true;
                    if (word[0] == 'i' || word[0] == 'o') italic = true;
                    // Lower keeps the length of the text, so a match found in the lower-case copy
                    // cuts the same bytes here.
                    name.resize(name.size() - std::strlen(word) - 1);
                    stripped = true;
                    break;
                }
        }
        std::string l = Lower(name);
        if (FamilyInstalled(l))
            family = name;
        else if (const char* generic = AliasFamily(l))
            family = generic;
        else
            family = "sans-serif";
    }
    if (weight < 0) weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    if (slant < 0) slant = italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
    ResolvedFace* r = Match(family, weight, slant, width);
    cache.emplace(key, std::unique_ptr<ResolvedFace>(r));
    return *r;
}

// One context shared by all layouts. Without hinting or rounded positions, glyph advances keep
// their fractions instead of snapping to whole pixels.
PangoContext* LayoutContext() {
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* c = pango_font_map_create_context(map);
        g_object_unref(map);
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, opts);
        cairo_font_options_destroy(opts);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return ctx;
}

// Uses up the caller's reference to more, and the caller must unref the layout returned. Kerning,
// ligatures and contextual alternates are switched off so that neighbouring characters do not
// change each other's shapes or advances.
PangoLayout* NewLineLayout(const PangoFontDescription* desc, const char* text, PangoAttrList* more) {
    PangoLayout* layout = pango_layout_new(LayoutContext());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text, -1);
    PangoAttrList* attrs = more ? more : pango_attr_list_new();
    pango_attr_list_insert_before(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0, calt 0"));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    return layout;
}

FontLineMetrics LineMetrics(const PangoFontDescription* desc) {
    static std::map<std::string, FontLineMetrics> cache;
    char* s = pango_font_description_to_string(desc);
    // The text form of the description includes the size, so each size of a font has its own
    // entry.
    std::string key = s;
    g_free(s);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    PangoFontMetrics* m = pango_context_get_metrics(LayoutContext(), desc, nullptr);
    FontLineMetrics r;
    r.ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    r.descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    r.height = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
    r.aveWidth = pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE);
    // Pango gives the position as a height above the baseline, negative when below; the sign is
    // turned so that below is positive.
    r.underlinePos = -pango_font_metrics_get_underline_position(m) / double(PANGO_SCALE);
    r.underlineSize = pango_font_metrics_get_underline_thickness(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    cache.emplace(key, r);
    return r;
}

// Leaves desc null, which spares QueryFontMetrics a copy of the description when its cache already
// has the answer. Id 0, or one without a font, means the default font.
void GetCurrentFontFace(HPS ps, CurrentFont* f) {
    const FATTRS* attrs = nullptr;
    if (ps->charSet != 0) {
        auto it = ps->fonts.find(ps->charSet);
        if (it != ps->fonts.end()) attrs = &it->second;
    }
    if (attrs) {
        // The face last resolved, kept for the next call: text drawn cell by
        // cell asks for one font over and over.
        static char lastName[FACESIZE] = {};
        static unsigned lastStyle = 0;
        static const ResolvedFace* last = nullptr;
        const unsigned style = attrs->fsSelection & (FATTR_SEL_BOLD | FATTR_SEL_ITALIC);
        // Only bold and italic choose the face, so a change of underscore or strikeout alone keeps
        // the last one. Name, style and pointer must be updated together.
        if (!last || style != lastStyle || std::strncmp(lastName, attrs->szFacename, FACESIZE) != 0) {
            const std::string name(attrs->szFacename, strnlen(attrs->szFacename, FACESIZE));
            last = &ResolveFace(name, style & FATTR_SEL_BOLD, style & FATTR_SEL_ITALIC);
            std::strncpy(lastName, attrs->szFacename, FACESIZE);
            lastStyle = style;
        }
        f->face = last;
        f->em = ps->boxCy;
        // The height sets the size and the width becomes a stretch: a box 8 by 16 gives em 16 and
        // sx 0.5. SetCharBox refuses a zero height, which would divide by zero here.
        f->sx = ps->boxCx / ps->boxCy;
        f->underline = attrs->fsSelection & FATTR_SEL_UNDERSCORE;
        f->strikeout = attrs->fsSelection & FATTR_SEL_STRIKEOUT;
    } else {
        // The default font keeps its size whatever the character box.
        static const ResolvedFace& systemFace = ResolveFace("System Proportional", false, false);
        f->face = &systemFace;
        // Ten points in page units: at 144 units an inch, 10 * 144 / 72 = 20.
        f->em = 10.0 * ps->unitsPerInchY / 72.0;
        f->sx = ps->unitsPerInchX / ps->unitsPerInchY;
        f->underline = f->strikeout = false;
    }
    f->desc = nullptr;
}

// The description is a copy, to be released with FreeCurrentFont. Its size is absolute, in page
// units, so pango does not convert it from points by a resolution of its own.
void GetCurrentFont(HPS ps, CurrentFont* f) {
    GetCurrentFontFace(ps, f);
    f->desc = pango_font_description_copy(f->face->desc);
    pango_font_description_set_absolute_size(f->desc, f->em * PANGO_SCALE);
}

void FreeCurrentFont(CurrentFont* f) {
    if (f->desc) pango_font_description_free(f->desc);
    f->desc = nullptr;
}

long QueryFontFaces(std::vector<FONTFACE>* faces) {
    faces->clear();
    for (const InstalledFace& f : Installed()) faces->push_back(f.face);
    return 0;
}

namespace {
// Metrics of a font, in page units of ps.
void FillMetrics(HPS ps, const CurrentFont& f, FONTMETRICS* out);
} // namespace

// Gives exactly one entry, measured at 12 points. ResolveFace finds a face for any name, so an
// unknown one yields the metrics of its replacement and no error.
long QueryFonts(HPS ps, const char* faceName, std::vector<FONTMETRICS>* metrics) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    metrics->clear();
    if (!faceName || !*faceName) return RecordError(GPIERR_INVALID_PARAMETER, "A face name is needed.");
    CurrentFont f{&ResolveFace(faceName, false, false), nullptr, 12.0 * ps->unitsPerInchY / 72.0,
                  ps->unitsPerInchX / ps->unitsPerInchY, false, false};
    f.desc = pango_font_description_copy(f.face->desc);
    pango_font_description_set_absolute_size(f.desc, f.em * PANGO_SCALE);
    FONTMETRICS m;
    FillMetrics(ps, f, &m);
    FreeCurrentFont(&f);
    metrics->push_back(m);
    return 0;
}

long CreateLogFont(HPS ps, long lcid, const FATTRS& attrs) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (lcid < 1 || lcid > 254) return RecordError(GPIERR_INVALID_PARAMETER, "Local font ids run from 1 to 254.");
    if (ps->fonts.count(lcid))
        return RecordError(GPIERR_LCID_IN_USE, "The local font id " + std::to_string(lcid) + " is in use.");
    FATTRS copy = attrs;
    // The caller's name may fill the whole field; the stored copy is made to end within it.
    copy.szFacename[FACESIZE - 1] = '\0';
    ps->fonts[lcid] = copy;
    return 0;
}

long DeleteSetId(HPS ps, long lcid) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (!ps->fonts.erase(lcid))
        return RecordError(GPIERR_LCID_UNKNOWN, "No font under the local id " + std::to_string(lcid) + ".");
    // Without this the space would point at a missing id, and would silently take up whatever font
    // was later created under it.
    if (ps->charSet == lcid) ps->charSet = 0;
    return 0;
}

long QueryNumberSetIds(HPS ps, long* count, long* highest) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    *count = static_cast<long>(ps->fonts.size());
    // The last key of the ordered map is the highest id; callers that do not want it pass null.
    if (highest) *highest = ps->fonts.empty() ? 0 : ps->fonts.rbegin()->first;
    return 0;
}

long SetCharSet(HPS ps, long lcid) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (lcid != 0 && !ps->fonts.count(lcid))
        return RecordError(GPIERR_LCID_UNKNOWN, "No font under the local id " + std::to_string(lcid) + ".");
    ps->charSet = lcid;
    return 0;
}

long QueryCharSet(HPS ps) { return ps ? ps->charSet : 0; }

long SetCharBox(HPS ps, double cx, double cy) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    // Written as !(cx > 0) because each comparison with NaN is false, so NaN is refused as well.
    if (!(cx > 0) || !(cy > 0) || cx > 1e6 || cy > 1e6)
        return RecordError(GPIERR_INVALID_PARAMETER, "A character box is wider and higher than nothing.");
    ps->boxCx = cx;
    ps->boxCy = cy;
    return 0;
}

long QueryCharBox(HPS ps, double* cx, double* cy) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    *cx = ps->boxCx;
    *cy = ps->boxCy;
    return 0;
}

long QueryFontMetrics(HPS ps, FONTMETRICS* out) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    // Windows ask for the metrics of their font on every paint: they are
    // measured once for each font, size, stretch and resolution.
    using Key = std::tuple<const ResolvedFace*, double, double, bool, bool, double>;
    static std::map<Key, FONTMETRICS> cache;
    CurrentFont f;
    GetCurrentFontFace(ps, &f);
    // Holds everything the result depends on; the vertical resolution is there for the nominal
    // point size. A new input to FillMetrics must be added here too, or stale metrics would be
    // returned.
    const Key key{f.face, f.em, f.sx, f.underline, f.strikeout, ps->unitsPerInchY};
    auto it = cache.find(key);
    if (it != cache.end()) {
        *out = it->second;
        return 0;
    }
    GetCurrentFont(ps, &f);
    FillMetrics(ps, f, out);
    FreeCurrentFont(&f);
    // Each new size or stretch adds an entry, so the cache is emptied at 1024 and fills again as
    // fonts are asked for.
    if (cache.size() >= 1024) cache.clear();
    cache.emplace(key, *out);
    return 0;
}

namespace {
void FillMetrics(HPS ps, const CurrentFont& f, FONTMETRICS* out) {
    // The flag fields are only added to further down, so they have to start at zero.
    std::memset(out, 0, sizeof *out);
    const ResolvedFace& face = *f.face;
    FontLineMetrics lm = LineMetrics(f.desc);
    CopyName(out->szFamilyname, face.family);
    CopyName(out->szFacename, face.face);
    out->lEmHeight = static_cast<int32_t>(std::lround(f.em));
    out->lMaxAscender = static_cast<int32_t>(std::lround(lm.ascent));
    out->lMaxDescender = static_cast<int32_t>(std::lround(lm.descent));
    // The sum of the rounded parts, so that the three fields agree: 10.4 and 3.4 give 10 + 3 = 13,
    // although 13.8 would round to 14.
    out->lMaxBaselineExt = out->lMaxAscender + out->lMaxDescender;
    out->lInternalLeading = std::max<int32_t>(0, out->lMaxBaselineExt - out->lEmHeight);
    out->lExternalLeading =
        std::max<int32_t>(0, static_cast<int32_t>(std::lround(lm.height - lm.ascent - lm.descent)));
    // Pango measured the font unstretched, so the width takes sx here; the heights do not depend
    // on it.
    out->lAveCharWidth = static_cast<int32_t>(std::lround(lm.aveWidth * f.sx));
    out->lUnderscoreSize = std::max<int32_t>(1, static_cast<int32_t>(std::lround(lm.underlineSize)));
    out->lUnderscorePosition = static_cast<int32_t>(std::lround(lm.underlinePos));
    // In tenths of a point: an em of 20 at 120 units an inch is 20 * 720 / 120 = 120, or 12
    // points.
    out->sNominalPointSize = static_cast<int16_t>(std::lround(f.em * 720.0 / ps->unitsPerInchY));
    out->usWeightClass = face.weightClass;
    out->fsDefn = FM_DEFN_OUTLINE;
    if (f.underline) out->fsSelection |= FM_SEL_UNDERSCORE;
    if (f.strikeout) out->fsSelection |= FM_SEL_STRIKEOUT;
    if (face.weightClass >= 6) out->fsSelection |= FM_SEL_BOLD;
    if (pango_font_description_get_style(face.desc) != PANGO_STYLE_NORMAL) out->fsSelection |= FM_SEL_ITALIC;
    int32_t widths[224];
    WidthTable(f, 32, 224, widths);
    out->lMaxCharInc = *std::max_element(widths, widths + 224);
    // Fixed pitch as measured: every printable ASCII character as wide as the
    // next (not every font declares its spacing).
    bool fixed = true;
    // Entries 0 to 94 are the characters 32 to 126; the rest count towards the widest character
    // but not towards the pitch.
    for (int i = 1; i < 95; ++i) fixed = fixed && widths[i] == widths[0];
    if (fixed) out->fsType |= FM_TYPE_FIXED;
}
} // namespace

} // namespace gpi
