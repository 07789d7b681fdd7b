// Text: measuring and drawing in the current font of a presentation space.
// Layer: platform/gpi; calls pango, pangocairo and cairo.
//
// Text is laid out once in the layout context, in page units, and the same
// layout is drawn: the device's transform only scales the finished glyph
// positions, so a text measures the same on a window, a memory bitmap, a
// recording and a printed page.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gpi/fontimpl.h"
#include "platform/gpi/psimpl.h"

namespace gpi {
namespace {

// Plain text in a font: the characters U+0020 to U+00FF that the font's
// own glyphs show one to one, each with its advance and ink box, so that a
// line of them is set by adding advances instead of laying it out.  The
// table is made by laying all of them out once in the layout context, so a
// line set from it has the very glyphs and positions a layout gives.
struct PlainFont {
    // The device pixels a glyph inks drawn unscaled with its origin on a
    // whole pixel row, from pixel column floor(x) of its origin x, for each
    // eighth of a pixel that x lies past it.  Cairo places a glyph at a whole
    // pixel or a quarter of one and decides at eighths, so that one drawing
    // in each eighth tells them all.
    struct Raster {
        bool measured = false;
        bool known = false;                    // false: ink past the measuring surface
        bool empty = true;                     // no pixel inked at any offset
        signed char left[8] = {}, right[8] = {};   // columns, inclusive
        signed char top = 0, bottom = 0;       // rows from the origin's, y down, inclusive
    };
    struct Char {
        unsigned glyph = 0;
        int advance = 0;                       // pango units
        int inkLeft = 0, inkRight = 0;         // pango units from the pen
        int inkTop = 0, inkBottom = 0;         // pango units, y down from the baseline
        bool plain = false;
        Raster raster;                         // measured when first asked for
    };
    PangoFont* font = nullptr;                 // referenced
    cairo_scaled_font_t* scaled = nullptr;     // the font's own
    double ascent = 0, descent = 0;
    Char chars[224];                           // U+0020 .. U+00FF
    ~PlainFont() {
        if (font) g_object_unref(font);
    }
};

std::unique_ptr<PlainFont> MakePlainFont(const ResolvedFace* face, double em) {
    auto out = std::make_unique<PlainFont>();
    std::string text;
    std::vector<int> charAt;                   // by byte offset: the code point starting there, or -1
    for (unsigned c = 0x20; c <= 0xFF; ++c) {
        // Controls, and the soft hyphen that a layout hides.
        if ((c >= 0x7F && c < 0xA0) || c == 0xAD) continue;
        char buf[8];
        const size_t n = static_cast<size_t>(g_unichar_to_utf8(c, buf));
        charAt.resize(text.size() + n, -1);
        charAt[text.size()] = static_cast<int>(c);
        text.append(buf, n);
    }
    charAt.push_back(-1);
    PangoFontDescription* desc = pango_font_description_copy(face->desc);
    pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);
    FontLineMetrics lm = LineMetrics(desc);
    out->ascent = lm.ascent;
    out->descent = lm.descent;
    PangoLayout* layout = NewLineLayout(desc, text.c_str());
    pango_font_description_free(desc);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    // The font the letters come in; characters another font shows are left
    // to the layout.
    const size_t letterA = text.find('A');
    for (GSList* r = line->runs; r && !out->font; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        if (static_cast<size_t>(run->item->offset) <= letterA &&
            letterA < static_cast<size_t>(run->item->offset + run->item->length))
            out->font = static_cast<PangoFont*>(g_object_ref(run->item->analysis.font));
    }
    if (out->font) out->scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(out->font));
    for (GSList* r = out->scaled ? line->runs : nullptr; r; r = r->next) {
        auto* run = static_cast<PangoGlyphItem*>(r->data);
        if (run->item->analysis.font != out->font || run->item->analysis.level % 2) continue;
        const PangoGlyphString* gs = run->glyphs;
        const int itemEnd = run->item->offset + run->item->length;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            const int cluster = gs->log_clusters[i];
            const bool alone = (i == 0 || gs->log_clusters[i - 1] != cluster) &&
                               (i + 1 == gs->num_glyphs || gs->log_clusters[i + 1] != cluster);
            const int at = run->item->offset + cluster;
            const int next = i + 1 < gs->num_glyphs ? run->item->offset + gs->log_clusters[i + 1] : itemEnd;
            const int c = charAt[static_cast<size_t>(at)];
            const PangoGlyphInfo& g = gs->glyphs[i];
            if (!alone || c < 0 || next != at + g_utf8_skip[static_cast<unsigned char>(text[static_cast<size_t>(at)])] ||
                (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || g.glyph == PANGO_GLYPH_EMPTY || g.geometry.x_offset ||
                g.geometry.y_offset)
                continue;
            PangoRectangle ink;
            pango_font_get_glyph_extents(out->font, g.glyph, &ink, nullptr);
            PlainFont::Char& ch = out->chars[c - 0x20];
            ch.glyph = g.glyph;
            ch.advance = g.geometry.width;
            ch.inkLeft = ink.x;
            ch.inkRight = ink.x + ink.width;
            ch.inkTop = ink.y;
            ch.inkBottom = ink.y + ink.height;
            ch.plain = true;
        }
    }
    g_object_unref(layout);
    return out;
}

// Glyph tables by face and size; a few dozen fonts are in use at a time.
PlainFont& PlainFontFor(const ResolvedFace* face, double em) {
    static std::map<std::pair<const ResolvedFace*, double>, std::unique_ptr<PlainFont>> fonts;
    auto key = std::make_pair(face, em);
    auto it = fonts.find(key);
    if (it != fonts.end()) return *it->second;
    if (fonts.size() >= 256) fonts.clear();
    return *fonts.emplace(key, MakePlainFont(face, em)).first->second;
}

// A laid-out line of text in the current font: glyphs set from the font's
// table (plain), or a layout shared with the cache below and only read.
struct Laid {
    CurrentFont font;
    PangoLayout* layout = nullptr;
    const PlainFont* plain = nullptr;
    std::string_view text;       // plain: what the glyphs show, valid UTF-8
    double width = 0;            // page units, stretch included
    double ascent = 0, descent = 0;
    // Plain: the ink's box in page units from the pen, y up, stretch
    // included; empty (left > right) when nothing shows.
    double inkLeft = 0, inkRight = -1, inkBottom = 0, inkTop = 0;
    ~Laid() {
        if (layout) g_object_unref(layout);
        FreeCurrentFont(&font);
    }
};

// The glyphs and clusters of the last plain line set on this thread.
struct PlainLine {
    std::vector<cairo_glyph_t> glyphs;
    std::vector<PlainFont::Char*> chars;   // each glyph's entry of its font's table
    std::vector<cairo_text_cluster_t> clusters;
    std::vector<double> edges;   // each character's right edge, pango units / PANGO_SCALE
};
PlainLine& LastPlainLine() {
    thread_local PlainLine line;
    return line;
}

// Sets text from the current font's glyph table; false when a character
// needs the layout (outside U+0020 to U+00FF, shown by another font, or
// malformed).
bool SetPlain(std::string_view text, Laid* out) {
    PlainFont& pf = PlainFontFor(out->font.face, out->font.em);
    if (!pf.scaled) return false;
    PlainLine& line = LastPlainLine();
    line.glyphs.clear();
    line.chars.clear();
    line.clusters.clear();
    line.edges.clear();
    int pen = 0;
    int inkL = INT32_MAX, inkR = INT32_MIN, inkT = INT32_MAX, inkB = INT32_MIN;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        unsigned c = b;
        int n = 1;
        if (b >= 0x80) {
            if ((b != 0xC2 && b != 0xC3) || i + 1 >= text.size() ||
                (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80)
                return false;
            c = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            n = 2;
        }
        if (c < 0x20) return false;
        PlainFont::Char& ch = pf.chars[c - 0x20];
        if (!ch.plain) return false;
        line.glyphs.push_back({ch.glyph, pen / double(PANGO_SCALE), 0});
        line.chars.push_back(&ch);
        line.clusters.push_back({n, 1});
        if (ch.inkLeft < ch.inkRight) {
            inkL = std::min(inkL, pen + ch.inkLeft);
            inkR = std::max(inkR, pen + ch.inkRight);
            inkT = std::min(inkT, ch.inkTop);
            inkB = std::max(inkB, ch.inkBottom);
        }
        pen += ch.advance;
        line.edges.push_back(pen / double(PANGO_SCALE));
        i += static_cast<size_t>(n);
    }
    const double sx = out->font.sx;
    out->plain = &pf;
    out->text = text;
    out->width = pen / double(PANGO_SCALE) * sx;
    out->ascent = pf.ascent;
    out->descent = pf.descent;
    if (inkL < inkR) {
        out->inkLeft = inkL / double(PANGO_SCALE) * sx;
        out->inkRight = inkR / double(PANGO_SCALE) * sx;
        out->inkTop = -inkT / double(PANGO_SCALE);
        out->inkBottom = -inkB / double(PANGO_SCALE);
    }
    return true;
}

// Lines laid out lately, by font and text: a report or a window draws the
// same captions, headings and values over and over, and laying a line out
// (itemizing and shaping it) is the dearest part of drawing it.
struct Shape {
    PangoLayout* layout;
    double width;                // page units before the stretch
    double ascent, descent;
};

class ShapeCache {
public:
    ~ShapeCache() { Clear(); }
    std::string& Key(const CurrentFont& f, long ulStart, long ulEnd, std::string_view text) {
        key_.clear();
        auto put = [this](const void* p, size_t n) { key_.append(static_cast<const char*>(p), n); };
        put(&f.face, sizeof f.face);
        put(&f.em, sizeof f.em);
        char flags = static_cast<char>((f.underline ? 1 : 0) | (f.strikeout ? 2 : 0));
        put(&flags, 1);
        put(&ulStart, sizeof ulStart);
        put(&ulEnd, sizeof ulEnd);
        key_.append(text);
        return key_;
    }
    const Shape* Find(const std::string& key) const {
        auto it = shapes_.find(key);
        return it == shapes_.end() ? nullptr : &it->second;
    }
    const Shape& Add(const std::string& key, const Shape& s) {
        if (shapes_.size() >= kLimit) Clear();
        return shapes_.emplace(key, s).first->second;
    }

private:
    static constexpr size_t kLimit = 4096;
    void Clear() {
        for (auto& [k, s] : shapes_) g_object_unref(s.layout);
        shapes_.clear();
    }
    std::unordered_map<std::string, Shape> shapes_;
    std::string key_;
};

ShapeCache& Shapes() {
    static ShapeCache cache;
    return cache;
}

Shape LayOut(const CurrentFont& font, std::string_view text, long ulStart, long ulEnd) {
    Shape out;
    PangoFontDescription* desc = pango_font_description_copy(font.face->desc);
    pango_font_description_set_absolute_size(desc, font.em * PANGO_SCALE);
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (ulStart >= 0) {
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = static_cast<guint>(ulStart);
        a->end_index = static_cast<guint>(ulEnd);
        pango_attr_list_insert(attrs, a);
    }
    out.layout = NewLineLayout(desc, valid, attrs);
    g_free(valid);
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(out.layout, 0), nullptr, &logical);
    out.width = logical.width / double(PANGO_SCALE);
    FontLineMetrics lm = LineMetrics(desc);
    out.ascent = lm.ascent;
    out.descent = lm.descent;
    pango_font_description_free(desc);
    return out;
}

void Lay(HPS ps, std::string_view text, long ulStart, long ulEnd, Laid* out) {
    GetCurrentFontFace(ps, &out->font);
    if (ulStart < 0 && !out->font.underline && !out->font.strikeout && SetPlain(text, out)) return;
    ShapeCache& cache = Shapes();
    const std::string& key = cache.Key(out->font, ulStart, ulEnd, text);
    const Shape* s = cache.Find(key);
    if (!s) s = &cache.Add(key, LayOut(out->font, text, ulStart, ulEnd));
    out->layout = static_cast<PangoLayout*>(g_object_ref(s->layout));
    out->width = s->width * out->font.sx;
    out->ascent = s->ascent;
    out->descent = s->descent;
}

// Text with the mnemonic markers taken out: "~" underlines the character
// after it, "~~" is a "~"; only the first marker counts.
std::string StripMnemonic(std::string_view text, long* start, long* end) {
    std::string out;
    *start = *end = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '~') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '~') {
            out += '~';
            ++i;
            continue;
        }
        if (*start < 0 && i + 1 < text.size()) {
            *start = static_cast<long>(out.size());
            size_t n = 1;
            while (i + 1 + n < text.size() && (static_cast<unsigned char>(text[i + 1 + n]) & 0xC0) == 0x80) ++n;
            *end = *start + static_cast<long>(n);
        }
    }
    return out;
}

// Device units per page unit along each axis.
void UnitScale(HPS ps, double* ux, double* uy) {
    *ux = std::hypot(ps->toDevice.xx, ps->toDevice.yx);
    *uy = std::hypot(ps->toDevice.xy, ps->toDevice.yy);
}

// Fills a page rectangle (x0, y0)-(x1, y1), edges in page coordinates.
void FillArea(HPS ps, double x0, double y0, double x1, double y1, long color) {
    cairo_t* cr = ps->cr;
    cairo_new_path(cr);
    cairo_set_matrix(cr, &ps->toDevice);
    cairo_set_antialias(cr, ps->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    SetSourceRGB(cr, ColorRGB(color));
    cairo_fill(cr);
}

const cairo_matrix_t kIdentity = {1, 0, 0, 1, 0, 0};

void ClipToArea(HPS ps, double x0, double y0, double x1, double y1) {
    cairo_t* cr = ps->cr;
    cairo_new_path(cr);
    const cairo_matrix_t& m = ps->toDevice;
    if (m.xy == 0 && m.yx == 0) {
        // An upright page: where the corners fall on whole device units the
        // same rectangle is clipped under the identity, the matrix that
        // plain text is then drawn under (see Show).
        double ax = x0, ay = y0, bx = x1, by = y1;
        cairo_matrix_transform_point(&m, &ax, &ay);
        cairo_matrix_transform_point(&m, &bx, &by);
        auto whole = [](double v) { return std::nearbyint(v) == v; };
        if (whole(ax) && whole(ay) && whole(bx) && whole(by)) {
            cairo_set_matrix(cr, &kIdentity);
            cairo_rectangle(cr, std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay));
            cairo_clip(cr);
            return;
        }
    }
    cairo_set_matrix(cr, &m);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
}

// Draws a laid-out line with its baseline starting at (x, y), page units.
// The glyphs are placed in device units scaled from the page's, so that
// they sit where the line was measured on every device.
void Show(HPS ps, const Laid& t, double x, double y, long color, long backColor, bool overpaintBack) {
    cairo_t* cr = ps->cr;
    if (overpaintBack) FillArea(ps, x, y - t.descent, x + t.width, y + t.ascent, backColor);
    if (t.plain && t.text.empty()) return;
    if (!SetSourceForMix(ps, color)) return;
    double dx = x, dy = y;
    cairo_matrix_transform_point(&ps->toDevice, &dx, &dy);
    double ux, uy;
    UnitScale(ps, &ux, &uy);
    if (t.plain) {
        // Each drawing call sets the context up for itself: nothing to restore.
        // The origin is a current point to the context, kept to 1/256 of a
        // device unit: the glyphs start there as those of a layout do.
        const double ox = std::nearbyint(dx * 256) / 256, oy = std::nearbyint(dy * 256) / 256;
        const PlainLine& line = LastPlainLine();
        const int n = static_cast<int>(line.glyphs.size());
        const cairo_glyph_t* glyphs = line.glyphs.data();
        if (ux * t.font.sx == 1 && uy == 1) {
            // One device unit a page unit: the glyphs are moved to the origin
            // themselves and the matrix stays the identity from line to line,
            // so that the context keeps its font instead of looking it up
            // again for each new matrix.  The sums are exact (multiples of
            // 1/1024 far within a double), so the glyphs land where a
            // translated matrix puts them.
            thread_local std::vector<cairo_glyph_t> placed;
            placed.assign(line.glyphs.begin(), line.glyphs.end());
            for (cairo_glyph_t& g : placed) {
                g.x += ox;
                g.y += oy;
            }
            glyphs = placed.data();
            cairo_set_matrix(cr, &kIdentity);
        } else {
            cairo_matrix_t m;
            cairo_matrix_init(&m, ux * t.font.sx, 0, 0, uy, ox, oy);
            cairo_set_matrix(cr, &m);
        }
        cairo_set_scaled_font(cr, t.plain->scaled);
        // Where the target keeps text (a PDF), the characters go with the glyphs.
        if (cairo_surface_has_show_text_glyphs(cairo_get_target(cr)))
            cairo_show_text_glyphs(cr, t.text.data(), static_cast<int>(t.text.size()), glyphs, n,
                                   line.clusters.data(), n, static_cast<cairo_text_cluster_flags_t>(0));
        else
            cairo_show_glyphs(cr, glyphs, n);
        return;
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, ux * t.font.sx, uy);
    static cairo_font_options_t* const opts = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        return o;
    }();
    cairo_set_font_options(cr, opts);
    // The layout fills its underline and strike-out bars as shapes, under the
    // context's own state: set here, so that a line looks the same whatever
    // was drawn before it.  On pixels one unit a pixel the bar is one solid
    // row, as a thin bar smoothed over two rows fades; elsewhere it is
    // smoothed, so that it never falls between rows.  The operator and
    // source are the mix's (SetSourceForMix above).
    cairo_set_antialias(cr, ps->pixelTarget && uy == 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(t.layout, 0));
    cairo_restore(cr);
}

// Draws the glyph at each eighth of a pixel past a whole one, on a surface
// of its own, and notes the pixels it inks.
void MeasureRaster(const PlainFont& pf, PlainFont::Char& ch) {
    PlainFont::Raster& r = ch.raster;
    r.measured = true;
    const double em = std::max(pf.ascent + pf.descent, 1.0);
    const int size = static_cast<int>(std::ceil(em)) * 4 + 16, at = size / 2;
    if (size > 250) return;   // beyond what the table's offsets hold
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, pf.scaled);
    cairo_set_source_rgb(cr, 0, 0, 0);
    int top = INT32_MAX, bottom = INT32_MIN;
    bool known = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    for (int k = 0; k < 8 && known; ++k) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        const cairo_glyph_t g{ch.glyph, at + k / 8.0 + 1 / 16.0, double(at)};
        cairo_show_glyphs(cr, &g, 1);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int left = INT32_MAX, right = INT32_MIN;
        for (int y = 0; y < size; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            for (int x = 0; x < size; ++x) {
                if (!(row[x] >> 24)) continue;
                if (x == 0 || y == 0 || x == size - 1 || y == size - 1) known = false;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
        if (left > right) {
            r.left[k] = 1, r.right[k] = 0;   // nothing at this offset
            continue;
        }
        r.empty = false;
        r.left[k] = static_cast<signed char>(left - at);
        r.right[k] = static_cast<signed char>(right - at);
    }
    if (!r.empty) {
        r.top = static_cast<signed char>(top - at);
        r.bottom = static_cast<signed char>(bottom - at);
    }
    r.known = known;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Whether the pixels a plain line drawn unscaled with its origin at device
// (ox, oy), a whole row, inks all lie inside the device columns c0..c1 and
// rows r0..r1 (inclusive): 1 if so, 0 if not, -1 when that cannot be told.
int RasterWithin(const Laid& t, double ox, double oy, long c0, long c1, long r0, long r1) {
    if (oy != std::floor(oy)) return -1;
    const PlainLine& line = LastPlainLine();
    long left = LONG_MAX, right = LONG_MIN, top = LONG_MAX, bottom = LONG_MIN;
    for (size_t i = 0; i < line.glyphs.size(); ++i) {
        PlainFont::Char& ch = *line.chars[i];
        if (!ch.raster.measured) MeasureRaster(*t.plain, ch);
        const PlainFont::Raster& r = ch.raster;
        if (!r.known) return -1;
        if (r.empty) continue;
        const double x = ox + line.glyphs[i].x, whole = std::floor(x), eighths = (x - whole) * 8;
        const int k = static_cast<int>(eighths);
        // On an eighth itself, both eighths beside it.
        const int kinds = eighths == k ? 2 : 1;
        for (int n = 0; n < kinds; ++n) {
            const int e = n == 0 ? k : (k + 7) % 8;
            const long base = static_cast<long>(whole) - (n == 1 && k == 0 ? 1 : 0);
            if (r.left[e] > r.right[e]) continue;
            left = std::min(left, base + r.left[e]);
            right = std::max(right, base + r.right[e]);
        }
        top = std::min(top, static_cast<long>(oy) + r.top);
        bottom = std::max(bottom, static_cast<long>(oy) + r.bottom);
    }
    return left > right || (left >= c0 && right <= c1 && top >= r0 && bottom <= r1) ? 1 : 0;
}

// Whether a plain line drawn from (x, y) keeps its ink inside the page
// rectangle x0..x1, y0..y1, so that clipping to the rectangle would change
// nothing: unscaled on an upright page of pixels, by the pixels its glyphs
// ink; else (a printed page keeps the glyphs' outlines) with a device unit
// to spare around the outlines.
bool InkWithin(HPS ps, const Laid& t, double x, double y, double x0, double y0, double x1, double y1) {
    if (!t.plain) return false;
    if (t.inkLeft > t.inkRight) return true;
    const cairo_matrix_t& m = ps->toDevice;
    if (ps->pixelTarget && m.xx == 1 && std::fabs(m.yy) == 1 && m.xy == 0 && m.yx == 0 && t.font.sx == 1) {
        // The pixels wholly inside the clip, and the origin as Show places it.
        double ax = x0, ay = y0, bx = x1, by = y1, dx = x, dy = y;
        cairo_matrix_transform_point(&m, &ax, &ay);
        cairo_matrix_transform_point(&m, &bx, &by);
        cairo_matrix_transform_point(&m, &dx, &dy);
        const long c0 = static_cast<long>(std::ceil(std::min(ax, bx)));
        const long c1 = static_cast<long>(std::floor(std::max(ax, bx))) - 1;
        const long r0 = static_cast<long>(std::ceil(std::min(ay, by)));
        const long r1 = static_cast<long>(std::floor(std::max(ay, by))) - 1;
        const int within =
            RasterWithin(t, std::nearbyint(dx * 256) / 256, std::nearbyint(dy * 256) / 256, c0, c1, r0, r1);
        if (within >= 0) return within == 1;
    }
    double ux, uy;
    UnitScale(ps, &ux, &uy);
    if (!(ux > 0) || !(uy > 0)) return false;
    const double mx = 1 / ux, my = 1 / uy;
    return x + t.inkLeft >= x0 + mx && x + t.inkRight <= x1 - mx && y + t.inkBottom >= y0 + my &&
           y + t.inkTop <= y1 - my;
}

bool IsControl(gunichar c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

} // namespace

void WidthTable(const CurrentFont& font, long first, long count, int32_t* widths) {
    std::string text;
    std::vector<long> index(static_cast<size_t>(count), -1);
    for (long i = 0; i < count; ++i) {
        gunichar c = static_cast<gunichar>(first + i);
        if (IsControl(c)) continue;
        index[static_cast<size_t>(i)] = static_cast<long>(text.size());
        char buf[8];
        text.append(buf, static_cast<size_t>(g_unichar_to_utf8(c, buf)));
    }
    PangoLayout* layout = NewLineLayout(font.desc, text.c_str());
    for (long i = 0; i < count; ++i) {
        widths[i] = 0;
        if (index[static_cast<size_t>(i)] < 0) continue;
        PangoRectangle pos;
        pango_layout_index_to_pos(layout, static_cast<int>(index[static_cast<size_t>(i)]), &pos);
        widths[i] = static_cast<int32_t>(std::lround(std::abs(pos.width) / double(PANGO_SCALE) * font.sx));
    }
    g_object_unref(layout);
}

long QueryWidthTable(HPS ps, long first, long count, int32_t* widths) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (first < 0 || count < 0 || first + count > 256 || (count > 0 && !widths))
        return RecordError(GPIERR_INVALID_PARAMETER, "The width table covers the characters 0 to 255.");
    CurrentFont f;
    GetCurrentFont(ps, &f);
    WidthTable(f, first, count, widths);
    FreeCurrentFont(&f);
    return 0;
}

long QueryTextBox(HPS ps, std::string_view text, POINTL box[TXTBOX_COUNT]) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    Laid t;
    Lay(ps, text, -1, -1, &t);
    int32_t w = static_cast<int32_t>(std::lround(t.width));
    int32_t a = static_cast<int32_t>(std::lround(t.ascent));
    int32_t d = static_cast<int32_t>(std::lround(t.descent));
    box[TXTBOX_TOPLEFT] = POINTL{0, a};
    box[TXTBOX_BOTTOMLEFT] = POINTL{0, -d};
    box[TXTBOX_TOPRIGHT] = POINTL{w, a};
    box[TXTBOX_BOTTOMRIGHT] = POINTL{w, -d};
    box[TXTBOX_CONCAT] = POINTL{w, 0};
    return 0;
}

long QueryCharEdges(HPS ps, std::string_view text, std::vector<double>* edges) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    edges->clear();
    Laid t;
    Lay(ps, text, -1, -1, &t);
    if (t.plain) {
        for (double e : LastPlainLine().edges) edges->push_back(e * t.font.sx);
        return 0;
    }
    const char* s = pango_layout_get_text(t.layout);
    for (const char* p = s; *p; p = g_utf8_next_char(p)) {
        PangoRectangle pos;
        pango_layout_index_to_pos(t.layout, static_cast<int>(p - s), &pos);
        double right = std::max(pos.x, pos.x + pos.width) / double(PANGO_SCALE) * t.font.sx;
        edges->push_back(right);
    }
    return 0;
}

long CharStringAt(HPS ps, const POINTL& pt, std::string_view text) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    Laid t;
    Lay(ps, text, -1, -1, &t);
    Show(ps, t, pt.x, pt.y, ps->charColor, ps->backColor, ps->backMix == BM_OVERPAINT);
    ps->pos = POINTL{pt.x + static_cast<int32_t>(std::lround(t.width)), pt.y};
    return 0;
}

long CharString(HPS ps, std::string_view text) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    return CharStringAt(ps, ps->pos, text);
}

long CharStringPosAt(HPS ps, const POINTL& pt, const RECTL& r, long options, std::string_view text) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    double x0 = std::min(r.xLeft, r.xRight), x1 = std::max(r.xLeft, r.xRight) + 1.0;
    double y0 = std::min(r.yBottom, r.yTop), y1 = std::max(r.yBottom, r.yTop) + 1.0;
    Laid t;
    Lay(ps, text, -1, -1, &t);
    if (options & CHS_OPAQUE) FillArea(ps, x0, y0, x1, y1, ps->backColor);
    const bool overpaint = ps->backMix == BM_OVERPAINT && !(options & CHS_OPAQUE);
    // The text's background is clipped as its glyphs are.
    const bool clip = (options & CHS_CLIP) &&
                      !(InkWithin(ps, t, pt.x, pt.y, x0, y0, x1, y1) &&
                        (!overpaint || (pt.x >= x0 && pt.x + t.width <= x1 && pt.y - t.descent >= y0 &&
                                        pt.y + t.ascent <= y1)));
    if (clip) {
        cairo_save(ps->cr);
        ClipToArea(ps, x0, y0, x1, y1);
    }
    Show(ps, t, pt.x, pt.y, ps->charColor, ps->backColor, overpaint);
    if (clip) cairo_restore(ps->cr);
    ps->pos = POINTL{pt.x + static_cast<int32_t>(std::lround(t.width)), pt.y};
    return 0;
}

long DrawText(HPS ps, std::string_view text, RECTL* rect, long fore, long back, unsigned long flags) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (!rect) return RecordError(GPIERR_INVALID_PARAMETER, "Text is drawn into a rectangle.");
    size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string_view::npos) text = text.substr(0, lineEnd);
    long ulStart = -1, ulEnd = -1;
    std::string stripped;
    std::string_view shown = text;
    if (flags & DT_MNEMONIC) shown = stripped = StripMnemonic(text, &ulStart, &ulEnd);
    Laid t;
    Lay(ps, shown, ulStart, ulEnd, &t);
    const RECTL r = *rect;
    double x = r.xLeft;
    if (flags & DT_CENTER)
        x = r.xLeft + ((double(r.xRight) - r.xLeft) - t.width) / 2;
    else if (flags & DT_RIGHT)
        x = r.xRight - t.width;
    double base = r.yTop - t.ascent;
    if (flags & DT_VCENTER)
        base = r.yBottom + ((double(r.yTop) - r.yBottom) - (t.ascent + t.descent)) / 2 + t.descent;
    else if (flags & DT_BOTTOM)
        base = r.yBottom + t.descent;
    // Whole units, so that a text sits on the same pixels wherever it is drawn.
    x = std::round(x);
    base = std::round(base);
    if (flags & DT_QUERYEXTENT) {
        rect->xLeft = static_cast<int32_t>(x);
        rect->xRight = static_cast<int32_t>(std::lround(x + t.width));
        rect->yBottom = static_cast<int32_t>(std::lround(base - t.descent));
        rect->yTop = static_cast<int32_t>(std::lround(base + t.ascent));
        return 0;
    }
    if (flags & DT_TEXTATTRS) {
        fore = ps->charColor;
        back = ps->backColor;
    }
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return 0;
    if (flags & DT_ERASERECT) FillArea(ps, r.xLeft, r.yBottom, r.xRight, r.yTop, back);
    const bool clip = !InkWithin(ps, t, x, base, r.xLeft, r.yBottom, r.xRight, r.yTop);
    if (clip) {
        cairo_save(ps->cr);
        ClipToArea(ps, r.xLeft, r.yBottom, r.xRight, r.yTop);
    }
    Show(ps, t, x, base, fore, back, false);
    if (clip) cairo_restore(ps->cr);
    return 0;
}

} // namespace gpi
