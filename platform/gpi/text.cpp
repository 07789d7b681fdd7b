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
#include <string>
#include <unordered_map>

#include "platform/gpi/fontimpl.h"
#include "platform/gpi/psimpl.h"

namespace gpi {
namespace {

// A laid-out line of text in the current font.  The layout is shared with
// the cache below and only read.
struct Laid {
    CurrentFont font;
    PangoLayout* layout = nullptr;
    double width = 0;            // page units, stretch included
    double ascent = 0, descent = 0;
    ~Laid() {
        if (layout) g_object_unref(layout);
        FreeCurrentFont(&font);
    }
};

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
    out.layout = pango_layout_new(LayoutContext());
    pango_layout_set_single_paragraph_mode(out.layout, TRUE);
    pango_layout_set_font_description(out.layout, desc);
    pango_layout_set_text(out.layout, valid, -1);
    g_free(valid);
    PangoAttrList* attrs = pango_attr_list_new();
    // Characters one after the other, as the width table measures them.
    pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0, calt 0"));
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (ulStart >= 0) {
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = static_cast<guint>(ulStart);
        a->end_index = static_cast<guint>(ulEnd);
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(out.layout, attrs);
    pango_attr_list_unref(attrs);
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

void ClipToArea(HPS ps, double x0, double y0, double x1, double y1) {
    cairo_t* cr = ps->cr;
    cairo_new_path(cr);
    cairo_set_matrix(cr, &ps->toDevice);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
}

// Draws a laid-out line with its baseline starting at (x, y), page units.
void Show(HPS ps, const Laid& t, double x, double y, long color, long backColor, bool overpaintBack) {
    cairo_t* cr = ps->cr;
    if (overpaintBack) FillArea(ps, x, y - t.descent, x + t.width, y + t.ascent, backColor);
    if (!SetSourceForMix(ps, color)) return;
    double dx = x, dy = y;
    cairo_matrix_transform_point(&ps->toDevice, &dx, &dy);
    double ux, uy;
    UnitScale(ps, &ux, &uy);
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
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(t.layout, 0));
    cairo_restore(cr);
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
    PangoLayout* layout = pango_layout_new(LayoutContext());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, font.desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0, calt 0"));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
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
    cairo_save(ps->cr);
    if (options & CHS_OPAQUE) FillArea(ps, x0, y0, x1, y1, ps->backColor);
    if (options & CHS_CLIP) ClipToArea(ps, x0, y0, x1, y1);
    Show(ps, t, pt.x, pt.y, ps->charColor, ps->backColor,
         ps->backMix == BM_OVERPAINT && !(options & CHS_OPAQUE));
    cairo_restore(ps->cr);
    ps->pos = POINTL{pt.x + static_cast<int32_t>(std::lround(t.width)), pt.y};
    return 0;
}

long DrawText(HPS ps, std::string_view text, RECTL* rect, long fore, long back, unsigned long flags) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (!rect) return RecordError(GPIERR_INVALID_PARAMETER, "Text is drawn into a rectangle.");
    size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string_view::npos) text = text.substr(0, lineEnd);
    long ulStart = -1, ulEnd = -1;
    std::string shown = (flags & DT_MNEMONIC) ? StripMnemonic(text, &ulStart, &ulEnd) : std::string(text);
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
    cairo_save(ps->cr);
    if (flags & DT_ERASERECT) FillArea(ps, r.xLeft, r.yBottom, r.xRight, r.yTop, back);
    ClipToArea(ps, r.xLeft, r.yBottom, r.xRight, r.yTop);
    Show(ps, t, x, base, fore, back, false);
    cairo_restore(ps->cr);
    return 0;
}

} // namespace gpi
