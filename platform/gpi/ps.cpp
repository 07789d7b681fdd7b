// Presentation spaces: creation on each kind of target, attributes, clipping.
// Layer: platform/gpi; calls cairo.
#include "platform/gpi/psimpl.h"

#include <new>

#include "platform/gpi/bitmapimpl.h"

namespace gpi {
namespace {
// Display resolution in pixels per inch, shared by the whole process. PixelGeometry and
// CreateMemoryPS read it when a space is made or moved, so a later change leaves existing spaces
// with the geometry they were given.
long g_displayX = 96;
long g_displayY = 96;

// Resets the attributes and the clip list but not the cairo context, so callers follow it with
// ApplyClip or BindSurface. The unitsPerInch fields must already be set, because the character box
// is derived from them.
void DefaultAttributes(HPS ps) {
    ps->lineColor = ps->areaColor = ps->charColor = CLR_NEUTRAL;
    ps->backColor = CLR_BACKGROUND;
    ps->mix = FM_OVERPAINT;
    ps->backMix = BM_LEAVEALONE;
    ps->lineType = LINETYPE_SOLID;
    ps->arc = ARCPARAMS{1, 1, 0, 0};
    ps->antialias = false;
    ps->pos = POINTL{0, 0};
    ps->fonts.clear();
    ps->charSet = 0;
    // Ten points, the size of the default font.
    ps->boxCx = 10.0 * ps->unitsPerInchX / 72.0;
    // A point is 1/72 inch: at 96 units per inch the box is 13.33 units high, and in PU_LOENGLISH
    // it is 10 * 100 / 72 = 13.89.
    ps->boxCy = 10.0 * ps->unitsPerInchY / 72.0;
    ps->clips.clear();
}

// Sets toDevice and the page rectangle of a space on pixels whose page lies
// at (devX, devY) (top-left, device pixels), cxDev by cyDev device pixels.
void PixelGeometry(HPS ps, double devX, double devY, double cxDev, double cyDev) {
    // A PU_LOENGLISH unit is 1/100 inch, so at 96 pixels per inch 100 units span 96 pixels. Other
    // units map one to one.
    double sx = ps->units == PU_LOENGLISH ? g_displayX / 100.0 : 1.0;
    double sy = ps->units == PU_LOENGLISH ? g_displayY / 100.0 : 1.0;
    // Page y grows upward and device y downward, so the y scale is negative and the origin sits on
    // the page's bottom edge. With devY 10, cyDev 200 and scale 1, page y 0 maps to 210 and page y
    // 200 to 10.
    cairo_matrix_init(&ps->toDevice, sx, 0, 0, -sy, devX, devY + cyDev);
    ps->pageDev[0] = devX;
    ps->pageDev[1] = devY;
    ps->pageDev[2] = cxDev;
    ps->pageDev[3] = cyDev;
    ps->fontResX = g_displayX;
    ps->fontResY = g_displayY;
    ps->unitsPerInchX = ps->units == PU_LOENGLISH ? 100.0 : g_displayX;
    ps->unitsPerInchY = ps->units == PU_LOENGLISH ? 100.0 : g_displayY;
    ps->minLineDev = 1;
}

// The device rectangle of inclusive page corners.
void DeviceRect(HPS ps, const RECTL& r, double* x, double* y, double* w, double* h) {
    // The corners may come in either order; sorting them first puts the + 1 on the upper side.
    // Inclusive corners 0 and 9 cover ten units, from 0 to 10.
    double x0 = r.xLeft < r.xRight ? r.xLeft : r.xRight;
    double x1 = (r.xLeft < r.xRight ? r.xRight : r.xLeft) + 1.0;
    double y0 = r.yBottom < r.yTop ? r.yBottom : r.yTop;
    double y1 = (r.yBottom < r.yTop ? r.yTop : r.yBottom) + 1.0;
    double ax = x0, ay = y0, bx = x1, by = y1;
    // The matrix flips y, so the lower page corner gets the larger device y, and the comparisons
    // below restore a top-left corner and positive sizes. On a page 100 pixels high, y 0 to 9
    // gives device 100 and 90, hence y 90 and height 10.
    cairo_matrix_transform_point(&ps->toDevice, &ax, &ay);
    cairo_matrix_transform_point(&ps->toDevice, &bx, &by);
    *x = ax < bx ? ax : bx;
    *y = ay < by ? ay : by;
    *w = ax < bx ? bx - ax : ax - bx;
    *h = ay < by ? by - ay : ay - by;
}
} // namespace

uint32_t ColorRGB(long c) {
    static const uint32_t table[16] = {
        0xFFFFFF,   // 0 background
        0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00,
        0x000000,   // 7 neutral
        0x808080,   // 8 dark grey
        0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000,
        0xCCCCCC,   // 15 pale grey
    };
    if (c == CLR_WHITE) return 0xFFFFFF;
    if (c == CLR_BLACK) return 0x000000;
    // The range test keeps the table access in bounds; a value such as 16 that is no named colour
    // falls through to black.
    if (c >= 0 && c < 16) return table[c];
    return 0x000000;
}

void SetDisplayResolution(long x, long y) {
    // A zero or negative value leaves that axis as it was, which keeps the scales in PixelGeometry
    // and the divisors in CreateMemoryPS positive.
    if (x > 0) g_displayX = x;
    if (y > 0) g_displayY = y;
}

void QueryDisplayResolution(long* x, long* y) {
    if (x) *x = g_displayX;
    if (y) *y = g_displayY;
}

bool CheckPS(HPS ps) {
    if (ps) return true;
    RecordError(GPIERR_INVALID_PS, "The presentation space is not valid.");
    return false;
}

// Reads ps without a null test, so CheckPS has to come first.
bool CheckPixelTarget(HPS ps, const char* what) {
    if (ps->pixelTarget) return true;
    RecordError(GPIERR_NOT_SUPPORTED, std::string(what) + " needs a presentation space on pixels.");
    return false;
}

void SetSourceRGB(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                         (rgb & 255) / 255.0);
}

// On false the context is untouched and the caller must skip its drawing. Otherwise operator and
// source are both set, so an earlier inverting draw does not carry over into the next one.
bool SetSourceForMix(HPS ps, long colorIndex) {
    switch (ps->mix) {
    case FM_LEAVEALONE:
        return false;
    case FM_INVERT:
        // |white - d| = 255 - d in every channel: an exact inversion that a
        // second drawing undoes.
        cairo_set_operator(ps->cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(ps->cr, 1, 1, 1);
        return true;
    default:
        cairo_set_operator(ps->cr, CAIRO_OPERATOR_OVER);
        SetSourceRGB(ps->cr, ColorRGB(colorIndex));
        return true;
    }
}

void ApplyClip(HPS ps) {
    cairo_t* cr = ps->cr;
    // The page rectangle, the region and the results of DeviceRect are in device units, so no page
    // transform may be in force. The identity matrix stays set on return.
    cairo_identity_matrix(cr);
    // A cairo clip can only shrink, so widening it again means starting from none and replaying
    // every part.
    cairo_reset_clip(cr);
    cairo_rectangle(cr, ps->pageDev[0], ps->pageDev[1], ps->pageDev[2], ps->pageDev[3]);
    cairo_clip(cr);
    if (ps->deviceClip) {
        int n = cairo_region_num_rectangles(ps->deviceClip);
        // The rectangles are gathered into one path and clipped once, which keeps their union.
        // Clipping one at a time would intersect them, and two separate rectangles would leave
        // nothing.
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(ps->deviceClip, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        // An empty region means nothing is visible: the zero-sized rectangle encloses no area, so
        // the clip shuts out all drawing.
        if (n == 0) cairo_rectangle(cr, 0, 0, 0, 0);
        cairo_clip(cr);
    }
    for (const GPIPS::ClipOp& op : ps->clips) {
        double x, y, w, h;
        DeviceRect(ps, op.rect, &x, &y, &w, &h);
        if (op.exclude) {
            // Even-odd over the page and the hole keeps all but the hole.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            // A hole may reach past the page, where even-odd counts it as inside; the page clip
            // set at the start already cuts that part off.
            cairo_rectangle(cr, ps->pageDev[0], ps->pageDev[1], ps->pageDev[2], ps->pageDev[3]);
            cairo_rectangle(cr, x, y, w, h);
            cairo_clip(cr);
            // The fill rule outlives the clip call, so it is put back for the fills that follow.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        } else {
            cairo_rectangle(cr, x, y, w, h);
            cairo_clip(cr);
        }
    }
}

bool BindSurface(HPS ps) {
    cairo_t* cr = cairo_create(ps->surface);
    // cairo_create reports failure through the status of the context it returns, so a failed one
    // is destroyed as well. The old context is released only after this test, which leaves the
    // space with a context if binding fails.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return false;
    }
    if (ps->cr) cairo_destroy(ps->cr);
    ps->cr = cr;
    // A new context starts without a clip, so the stored one is replayed into it.
    ApplyClip(ps);
    return true;
}

bool InitPS(HPS ps) {
    // Attributes come first because BindSurface replays the clip list, which has to be empty for a
    // new space.
    DefaultAttributes(ps);
    return BindSurface(ps);
}

HPS CreateSurfacePS(cairo_surface_t* target, int devX, int devY, int cx, int cy) {
    if (!target) return nullptr;
    HPS ps = new (std::nothrow) GPIPS;
    if (!ps) return nullptr;
    ps->kind = PSKind::Surface;
    // The space holds its own reference, dropped in DestroyPS, so the caller keeps and releases
    // its own.
    ps->surface = cairo_surface_reference(target);
    ps->pixelTarget = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
    ps->units = PU_PELS;
    ps->cx = cx;
    ps->cy = cy;
    PixelGeometry(ps, devX, devY, cx, cy);
    if (!InitPS(ps)) {
        // DestroyPS copes with a half-built space because it tests each handle before releasing
        // it.
        DestroyPS(ps);
        return nullptr;
    }
    return ps;
}

long MoveSurfacePS(HPS ps, cairo_surface_t* target, int devX, int devY, int cx, int cy) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (ps->kind != PSKind::Surface || !target)
        return RecordError(GPIERR_INVALID_PARAMETER, "Only a window's presentation space can be moved.");
    // The device clip is in device coordinates of the old position, so it is dropped; the caller
    // sets a new one with SetDeviceClip if needed.
    if (ps->deviceClip) {
        cairo_region_destroy(ps->deviceClip);
        ps->deviceClip = nullptr;
    }
    ps->cx = cx;
    ps->cy = cy;
    PixelGeometry(ps, devX, devY, cx, cy);
    DefaultAttributes(ps);
    // On the same surface the context can stay and only its clip is rebuilt. A different surface
    // needs a new context, and pixelTarget is worked out again from its type.
    if (target != ps->surface) {
        cairo_surface_destroy(ps->surface);
        ps->surface = cairo_surface_reference(target);
        ps->pixelTarget = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
        if (!BindSurface(ps)) return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory.");
    } else {
        ApplyClip(ps);
    }
    return 0;
}

void SetDeviceClip(HPS ps, const cairo_region_t* clip) {
    if (!ps) return;
    if (ps->deviceClip) cairo_region_destroy(ps->deviceClip);
    // The region is copied, so the caller keeps ownership of its own; null lifts the device clip.
    ps->deviceClip = clip ? cairo_region_copy(clip) : nullptr;
    ApplyClip(ps);
}

HPS CreateMemoryPS(HBITMAP bmp, long units) {
    if (!bmp || (units != PU_PELS && units != PU_LOENGLISH)) return nullptr;
    HPS ps = new (std::nothrow) GPIPS;
    if (!ps) return nullptr;
    ps->kind = PSKind::Memory;
    ps->surface = cairo_surface_reference(bmp->surface);
    ps->bitmap = RetainBitmap(bmp);
    ps->pixelTarget = true;
    ps->units = units;
    PixelGeometry(ps, 0, 0, bmp->cx, bmp->cy);
    // The page size is converted to the space's units and truncated: 200 pixels at 96 per inch are
    // 208.33 hundredths of an inch, stored as 208. The geometry above uses the exact pixel size.
    ps->cx = units == PU_LOENGLISH ? static_cast<long>(bmp->cx * 100.0 / g_displayX) : bmp->cx;
    ps->cy = units == PU_LOENGLISH ? static_cast<long>(bmp->cy * 100.0 / g_displayY) : bmp->cy;
    if (!InitPS(ps)) {
        DestroyPS(ps);
        return nullptr;
    }
    return ps;
}

void ResetPS(HPS ps) {
    if (!ps) return;
    DefaultAttributes(ps);
    ApplyClip(ps);
}

void DestroyPS(HPS ps) {
    if (!ps) return;
    // Taken off the recording's list before the space is freed, since ClearRecording and
    // DestroyRecording walk that list and would reach a dead pointer.
    if (ps->recording) {
        std::vector<HPS>& v = ps->recording->spaces;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == ps) {
                v.erase(v.begin() + static_cast<long>(i));
                break;
            }
    }
    DetachPrinterPS(ps);
    if (ps->cr) cairo_destroy(ps->cr);
    if (ps->surface) cairo_surface_destroy(ps->surface);
    if (ps->deviceClip) cairo_region_destroy(ps->deviceClip);
    // Gives back the reference that CreateMemoryPS took with RetainBitmap.
    if (ps->bitmap) DeleteBitmap(ps->bitmap);
    delete ps;
}

long QueryPSSize(HPS ps, SIZEL* size) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    size->cx = static_cast<int32_t>(ps->cx);
    size->cy = static_cast<int32_t>(ps->cy);
    return 0;
}

long QueryPSUnits(HPS ps) { return ps ? ps->units : 0; }

long QueryFontResolution(HPS ps, long* x, long* y) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (x) *x = ps->fontResX;
    if (y) *y = ps->fontResY;
    return 0;
}

cairo_surface_t* QueryPSSurface(HPS ps) { return ps ? ps->surface : nullptr; }

long QueryPSMatrix(HPS ps, cairo_matrix_t* m) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    *m = ps->toDevice;
    return 0;
}

// ---- Attributes ----

namespace {
// The pointer to member picks the attribute, so the setters share one null check. The value is
// stored as it comes; ColorRGB deals with unknown colours when drawing.
long SetMember(HPS ps, long GPIPS::*field, long value) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    ps->*field = value;
    return 0;
}
} // namespace

long SetColor(HPS ps, long c) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    // Sets three colours at once, while QueryColor reports only the line colour, so a later
    // SetAreaColor or SetCharColor does not show there.
    ps->lineColor = ps->areaColor = ps->charColor = c;
    return 0;
}
long SetLineColor(HPS ps, long c) { return SetMember(ps, &GPIPS::lineColor, c); }
long SetAreaColor(HPS ps, long c) { return SetMember(ps, &GPIPS::areaColor, c); }
long SetCharColor(HPS ps, long c) { return SetMember(ps, &GPIPS::charColor, c); }
long SetBackColor(HPS ps, long c) { return SetMember(ps, &GPIPS::backColor, c); }
long QueryColor(HPS ps) { return ps ? ps->lineColor : CLR_BLACK; }
long QueryBackColor(HPS ps) { return ps ? ps->backColor : CLR_BLACK; }
long QueryMix(HPS ps) { return ps ? ps->mix : FM_OVERPAINT; }

namespace {
// Sets an attribute of a few named values first .. last, where first (the
// default value) stands for defaultMeans.
long SetChoice(HPS ps, long GPIPS::*field, long value, long first, long last, long defaultMeans,
               const char* unknown) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (value < first || value > last) return RecordError(GPIERR_INVALID_PARAMETER, unknown);
    // The default is resolved on storing: after SetMix with FM_DEFAULT, QueryMix returns
    // FM_OVERPAINT, and drawing code has no default case to handle.
    ps->*field = value == first ? defaultMeans : value;
    return 0;
}
} // namespace

long SetMix(HPS ps, long mix) {
    return SetChoice(ps, &GPIPS::mix, mix, FM_DEFAULT, FM_INVERT, FM_OVERPAINT, "Unknown foreground mix.");
}

long SetBackMix(HPS ps, long mix) {
    return SetChoice(ps, &GPIPS::backMix, mix, BM_DEFAULT, BM_OVERPAINT, BM_LEAVEALONE, "Unknown background mix.");
}

long SetLineType(HPS ps, long type) {
    return SetChoice(ps, &GPIPS::lineType, type, LINETYPE_DEFAULT, LINETYPE_ALTERNATE, LINETYPE_SOLID,
                     "Unknown line type.");
}

long SetArcParams(HPS ps, const ARCPARAMS& p) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    // A zero determinant maps the circle onto a line or a point: all four values at 2 give 4 - 4 =
    // 0 and are refused. The products are taken in double so that large values do not overflow.
    if (static_cast<double>(p.lP) * p.lQ - static_cast<double>(p.lR) * p.lS == 0)
        return RecordError(GPIERR_INVALID_PARAMETER, "Arc parameters that flatten every arc.");
    ps->arc = p;
    return 0;
}

long SetAntialias(HPS ps, bool on) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    ps->antialias = on;
    return 0;
}

// ---- Clipping ----

long IntersectClipRect(HPS ps, const RECTL& r) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    // The rectangle is kept in page units and not only applied, because a new device clip or a
    // rebound surface replays the list.
    ps->clips.push_back({false, r});
    ApplyClip(ps);
    return 0;
}

long ExcludeClipRect(HPS ps, const RECTL& r) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    ps->clips.push_back({true, r});
    ApplyClip(ps);
    return 0;
}

long ResetClip(HPS ps) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    // Only the clip rectangles go; the page and the device clip still bound the drawing.
    ps->clips.clear();
    ApplyClip(ps);
    return 0;
}

} // namespace gpi
