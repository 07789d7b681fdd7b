// Lines, boxes, arcs, fills and scrolling on presentation spaces.
// Layer: platform/gpi; calls cairo.
//
// Paths are built in page coordinates, where a cell (x, y) is the unit square
// from (x, y) to (x + 1, y + 1), and stroked in device space, so a line is
// one unit wide (at least one device pixel) whatever the page units.  A line
// runs through the centres of its end cells and reaches half a unit beyond
// them, so both end cells are covered.  Every shape is one path filled or
// stroked once: where parts overlap, the pixels are still drawn once, which
// keeps the inverting mix exact.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gpi/psimpl.h"

namespace gpi {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Device length of one page unit (the larger of the two axes).
double UnitDev(HPS ps) {
    double x = std::hypot(ps->toDevice.xx, ps->toDevice.yx);
    double y = std::hypot(ps->toDevice.xy, ps->toDevice.yy);
    return std::max(x, y);
}

// Sets up the context in page coordinates for building a path.
void BeginPath(HPS ps) {
    cairo_new_path(ps->cr);
    cairo_set_matrix(ps->cr, &ps->toDevice);
    cairo_set_antialias(ps->cr, ps->antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(ps->cr, CAIRO_FILL_RULE_WINDING);
}

// Strokes the path built in page coordinates in the line attributes.
void StrokePath(HPS ps, cairo_line_cap_t solidCap) {
    cairo_t* cr = ps->cr;
    if (!SetSourceForMix(ps, ps->lineColor)) {
        cairo_new_path(cr);
        return;
    }
    double unit = UnitDev(ps);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, std::max(unit, ps->minLineDev));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    if (ps->lineType == LINETYPE_SOLID) {
        cairo_set_line_cap(cr, solidCap);
        cairo_set_dash(cr, nullptr, 0, 0);
    } else {
        double dash[2] = {unit, ps->lineType == LINETYPE_DOT ? 2 * unit : unit};
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_dash(cr, dash, 2, 0);
    }
    cairo_stroke(cr);
}

void FillPath(HPS ps, long colorIndex) {
    if (!SetSourceForMix(ps, colorIndex)) {
        cairo_new_path(ps->cr);
        return;
    }
    cairo_fill(ps->cr);
}

// A segment from cell a to cell b, both covered: through the cells' centres,
// reaching half a unit beyond each.  A single cell is a run across it.
void AddSegment(cairo_t* cr, const POINTL& a, const POINTL& b) {
    double x0 = a.x + 0.5, y0 = a.y + 0.5, x1 = b.x + 0.5, y1 = b.y + 0.5;
    double len = std::hypot(x1 - x0, y1 - y0);
    if (len == 0) {
        cairo_move_to(cr, a.x, y0);
        cairo_line_to(cr, a.x + 1.0, y0);
        return;
    }
    double ux = (x1 - x0) / len * 0.5, uy = (y1 - y0) / len * 0.5;
    cairo_move_to(cr, x0 - ux, y0 - uy);
    cairo_line_to(cr, x1 + ux, y1 + uy);
}

// The outline of the box between two corners as four runs that share no
// cell, each along one edge.
void AddBoxOutline(cairo_t* cr, long l, long b, long r, long t) {
    if (l == r || b == t) {
        AddSegment(cr, POINTL{int32_t(l), int32_t(b)}, POINTL{int32_t(r), int32_t(t)});
        return;
    }
    cairo_move_to(cr, l, b + 0.5);          // bottom: l .. r - 1
    cairo_line_to(cr, r, b + 0.5);
    cairo_move_to(cr, r + 0.5, b);          // right: b .. t - 1
    cairo_line_to(cr, r + 0.5, t);
    cairo_move_to(cr, r + 1.0, t + 0.5);    // top: r .. l + 1
    cairo_line_to(cr, l + 1.0, t + 0.5);
    cairo_move_to(cr, l + 0.5, t + 1.0);    // left: t .. b + 1
    cairo_line_to(cr, l + 0.5, b + 1.0);
}

// Sets the context's transform to the arc about centre, in page coordinates.
void ArcTransform(HPS ps, const POINTL& centre) {
    cairo_matrix_t arc;
    cairo_matrix_init(&arc, ps->arc.lP, ps->arc.lS, ps->arc.lR, ps->arc.lQ, centre.x + 0.5,
                      centre.y + 0.5);
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &arc, &ps->toDevice);
    cairo_set_matrix(ps->cr, &m);
}

void ArcPoint(HPS ps, const POINTL& centre, double radius, double degrees, double* x, double* y) {
    double a = degrees * kPi / 180.0;
    double ux = std::cos(a) * radius, uy = std::sin(a) * radius;
    *x = centre.x + ps->arc.lP * ux + ps->arc.lR * uy;
    *y = centre.y + ps->arc.lS * ux + ps->arc.lQ * uy;
}

void DeviceOfRect(HPS ps, double x0, double y0, double x1, double y1, cairo_rectangle_int_t* r) {
    cairo_matrix_transform_point(&ps->toDevice, &x0, &y0);
    cairo_matrix_transform_point(&ps->toDevice, &x1, &y1);
    double l = std::min(x0, x1), t = std::min(y0, y1);
    double rr = std::max(x0, x1), b = std::max(y0, y1);
    r->x = static_cast<int>(std::lround(l));
    r->y = static_cast<int>(std::lround(t));
    r->width = static_cast<int>(std::lround(rr)) - r->x;
    r->height = static_cast<int>(std::lround(b)) - r->y;
}

// Whether solid lines along an axis may be filled as the rectangles their
// strokes cover: on pixels, where the stroker gives the same cells, slower.
// Printed pages and recordings keep their lines as lines (a viewer draws a
// thin line at least a pixel wide).
bool AxisLines(HPS ps) {
    cairo_new_path(ps->cr);
    return ps->pixelTarget && ps->lineType == LINETYPE_SOLID && !ps->antialias;
}

// Whether page cells are device pixels: one page unit a pixel, the axes
// those of the device (y perhaps flipped) and the origin on a pixel corner.
bool CellsArePixels(HPS ps) {
    const cairo_matrix_t& m = ps->toDevice;
    return std::fabs(m.xx) == 1 && std::fabs(m.yy) == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
           m.y0 == std::floor(m.y0) && ps->minLineDev <= 1;
}

// Adds the rectangle, in device units, of the cells of the run from a to b
// (one of x or y the same) that a segment through their centres reaching
// half a unit beyond each, a line's width across, strokes.  The context's
// transform is the identity.
void AddRun(HPS ps, const POINTL& a, const POINTL& b) {
    const double half = std::max(UnitDev(ps), ps->minLineDev) / 2;
    const bool across = a.y == b.y;
    double x0, y0, x1, y1;
    if (across) {
        x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x) + 1.0, y0 = y1 = a.y + 0.5;
    } else {
        y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y) + 1.0, x0 = x1 = a.x + 0.5;
    }
    cairo_matrix_transform_point(&ps->toDevice, &x0, &y0);
    cairo_matrix_transform_point(&ps->toDevice, &x1, &y1);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (across) {
        y0 -= half, y1 += half;
    } else {
        x0 -= half, x1 += half;
    }
    cairo_rectangle(ps->cr, x0, y0, x1 - x0, y1 - y0);
}

// Fills the runs added, which share no cell.
void FillRuns(HPS ps) {
    cairo_set_antialias(ps->cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(ps->cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(ps->cr);
}

} // namespace

long Move(HPS ps, const POINTL& pt) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    ps->pos = pt;
    return 0;
}

long QueryCurrentPosition(HPS ps, POINTL* pt) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    *pt = ps->pos;
    return 0;
}

long Line(HPS ps, const POINTL& pt) { return PolyLine(ps, 1, &pt); }

long PolyLine(HPS ps, long count, const POINTL* pts) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (count < 0 || (count > 0 && !pts))
        return RecordError(GPIERR_INVALID_PARAMETER, "A line needs its points.");
    if (count == 0) return 0;
    if (count == 1 && AxisLines(ps) && (ps->pos.x == pts[0].x || ps->pos.y == pts[0].y)) {
        const POINTL a = ps->pos, b = pts[0];
        ps->pos = b;
        if (!SetSourceForMix(ps, ps->lineColor)) return 0;
        cairo_identity_matrix(ps->cr);
        AddRun(ps, a, b);
        FillRuns(ps);
        return 0;
    }
    BeginPath(ps);
    POINTL from = ps->pos;
    for (long i = 0; i < count; ++i) {
        AddSegment(ps->cr, from, pts[i]);
        from = pts[i];
    }
    StrokePath(ps, CAIRO_LINE_CAP_BUTT);
    ps->pos = from;
    return 0;
}

long Segments(HPS ps, long count, const POINTL* ends) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (count < 0 || (count > 0 && !ends))
        return RecordError(GPIERR_INVALID_PARAMETER, "A line needs its points.");
    if (count == 0) return 0;
    // Filled at once, a cell two lines share is drawn once: the same cells as
    // line by line wherever drawing a cell twice changes nothing.
    bool together = ps->mix != FM_INVERT && AxisLines(ps);
    for (long i = 0; together && i < count; ++i)
        together = ends[2 * i].x == ends[2 * i + 1].x || ends[2 * i].y == ends[2 * i + 1].y;
    if (!together) {
        for (long i = 0; i < count; ++i) {
            ps->pos = ends[2 * i];
            if (long rc = PolyLine(ps, 1, &ends[2 * i + 1])) return rc;
        }
        return 0;
    }
    ps->pos = ends[2 * count - 1];
    if (!SetSourceForMix(ps, ps->lineColor)) return 0;
    cairo_identity_matrix(ps->cr);
    for (long i = 0; i < count; ++i) AddRun(ps, ends[2 * i], ends[2 * i + 1]);
    FillRuns(ps);
    return 0;
}

long Box(HPS ps, long control, const POINTL& corner) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (control < DRO_OUTLINE || control > DRO_OUTLINEFILL)
        return RecordError(GPIERR_INVALID_PARAMETER, "A box is drawn as outline, fill or both.");
    long l = std::min(ps->pos.x, corner.x), r = std::max(ps->pos.x, corner.x);
    long b = std::min(ps->pos.y, corner.y), t = std::max(ps->pos.y, corner.y);
    if (control == DRO_FILL) {
        BeginPath(ps);
        cairo_rectangle(ps->cr, l, b, r - l + 1.0, t - b + 1.0);
        FillPath(ps, ps->areaColor);
        return 0;
    }
    if (control == DRO_OUTLINEFILL && ps->mix != FM_INVERT && l != r && b != t && AxisLines(ps) &&
        CellsArePixels(ps) && ColorRGB(ps->lineColor) == ColorRGB(ps->areaColor)) {
        // Outline and inside in one colour: every cell of the box, one
        // rectangle of pixels.
        if (!SetSourceForMix(ps, ps->areaColor)) return 0;
        double x0 = l, y0 = b, x1 = r + 1.0, y1 = t + 1.0;
        cairo_matrix_transform_point(&ps->toDevice, &x0, &y0);
        cairo_matrix_transform_point(&ps->toDevice, &x1, &y1);
        cairo_identity_matrix(ps->cr);
        cairo_rectangle(ps->cr, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
        FillRuns(ps);
        return 0;
    }
    if (control == DRO_OUTLINEFILL && r - l >= 2 && t - b >= 2) {
        BeginPath(ps);
        cairo_rectangle(ps->cr, l + 1.0, b + 1.0, r - l - 1.0, t - b - 1.0);
        FillPath(ps, ps->areaColor);
    }
    if (l != r && b != t && AxisLines(ps)) {
        // The four runs of AddBoxOutline.
        if (!SetSourceForMix(ps, ps->lineColor)) return 0;
        auto pt = [](long x, long y) { return POINTL{static_cast<int32_t>(x), static_cast<int32_t>(y)}; };
        cairo_identity_matrix(ps->cr);
        AddRun(ps, pt(l, b), pt(r - 1, b));
        AddRun(ps, pt(r, b), pt(r, t - 1));
        AddRun(ps, pt(l + 1, t), pt(r, t));
        AddRun(ps, pt(l, b + 1), pt(l, t));
        FillRuns(ps);
        return 0;
    }
    BeginPath(ps);
    AddBoxOutline(ps->cr, l, b, r, t);
    StrokePath(ps, CAIRO_LINE_CAP_BUTT);
    return 0;
}

long Boxes(HPS ps, long count, const RECTL* boxes) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (count < 0 || (count > 0 && !boxes))
        return RecordError(GPIERR_INVALID_PARAMETER, "Boxes need their corners.");
    if (count == 0) return 0;
    BeginPath(ps);
    for (long i = 0; i < count; ++i) {
        const RECTL& b = boxes[i];
        const double l = std::min(b.xLeft, b.xRight), r = std::max(b.xLeft, b.xRight);
        const double bt = std::min(b.yBottom, b.yTop), t = std::max(b.yBottom, b.yTop);
        cairo_rectangle(ps->cr, l, bt, r - l + 1.0, t - bt + 1.0);
    }
    FillPath(ps, ps->areaColor);
    return 0;
}

bool QueryPixelCells(HPS ps) {
    if (!CheckPS(ps)) return false;
    return AxisLines(ps) && CellsArePixels(ps);
}

long FullArc(HPS ps, long control, long multiplier) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (control < DRO_OUTLINE || control > DRO_OUTLINEFILL || multiplier < 0)
        return RecordError(GPIERR_INVALID_PARAMETER, "Invalid full arc.");
    if (control & DRO_FILL) {
        // The disc reaches the outer edge of the outline's cells.
        BeginPath(ps);
        ArcTransform(ps, ps->pos);
        cairo_arc(ps->cr, 0, 0, multiplier + 0.5, 0, 2 * kPi);
        cairo_close_path(ps->cr);
        FillPath(ps, ps->areaColor);
    }
    if (control & DRO_OUTLINE) {
        BeginPath(ps);
        ArcTransform(ps, ps->pos);
        cairo_new_sub_path(ps->cr);
        cairo_arc(ps->cr, 0, 0, multiplier, 0, 2 * kPi);
        cairo_close_path(ps->cr);
        StrokePath(ps, CAIRO_LINE_CAP_BUTT);
    }
    return 0;
}

long PartialArc(HPS ps, const POINTL& centre, long multiplier, double start, double sweep) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (multiplier < 0) return RecordError(GPIERR_INVALID_PARAMETER, "Invalid arc radius.");
    double sx, sy, ex, ey;
    ArcPoint(ps, centre, multiplier, start, &sx, &sy);
    ArcPoint(ps, centre, multiplier, start + sweep, &ex, &ey);
    BeginPath(ps);
    cairo_move_to(ps->cr, ps->pos.x + 0.5, ps->pos.y + 0.5);
    cairo_line_to(ps->cr, sx + 0.5, sy + 0.5);
    ArcTransform(ps, centre);
    double a0 = start * kPi / 180.0, a1 = (start + sweep) * kPi / 180.0;
    if (sweep >= 0)
        cairo_arc(ps->cr, 0, 0, multiplier, a0, a1);
    else
        cairo_arc_negative(ps->cr, 0, 0, multiplier, a0, a1);
    StrokePath(ps, CAIRO_LINE_CAP_SQUARE);
    ps->pos = POINTL{static_cast<int32_t>(std::lround(ex)), static_cast<int32_t>(std::lround(ey))};
    return 0;
}

long FillRect(HPS ps, const RECTL& r, long colorIndex) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return 0;
    BeginPath(ps);
    cairo_rectangle(ps->cr, r.xLeft, r.yBottom, double(r.xRight) - r.xLeft, double(r.yTop) - r.yBottom);
    cairo_set_operator(ps->cr, CAIRO_OPERATOR_OVER);
    SetSourceRGB(ps->cr, ColorRGB(colorIndex));
    cairo_fill(ps->cr);
    return 0;
}

long InvertRect(HPS ps, const RECTL& r) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return 0;
    BeginPath(ps);
    cairo_rectangle(ps->cr, r.xLeft, r.yBottom, double(r.xRight) - r.xLeft, double(r.yTop) - r.yBottom);
    cairo_set_operator(ps->cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(ps->cr, 1, 1, 1);
    cairo_fill(ps->cr);
    return 0;
}

long ScrollRect(HPS ps, const RECTL& r, long dx, long dy) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (!CheckPixelTarget(ps, "Scrolling")) return GPIERR_NOT_SUPPORTED;
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom || (dx == 0 && dy == 0)) return 0;
    cairo_rectangle_int_t dev;
    DeviceOfRect(ps, r.xLeft, r.yBottom, r.xRight, r.yTop, &dev);
    if (dev.width <= 0 || dev.height <= 0) return 0;
    // A copy of the rectangle's pixels, painted back shifted: the source and
    // the target never overlap in one blit.
    cairo_surface_t* copy = cairo_surface_create_similar_image(ps->surface, CAIRO_FORMAT_ARGB32,
                                                               dev.width, dev.height);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(copy);
        return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory while scrolling.");
    }
    cairo_t* c = cairo_create(copy);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(c, ps->surface, -dev.x, -dev.y);
    cairo_paint(c);
    cairo_destroy(c);
    double mx = static_cast<double>(dx), my = static_cast<double>(dy);
    cairo_matrix_transform_distance(&ps->toDevice, &mx, &my);
    cairo_t* cr = ps->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, dev.x, dev.y, dev.width, dev.height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, copy, dev.x + std::lround(mx), dev.y + std::lround(my));
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, dev.x + std::lround(mx), dev.y + std::lround(my), dev.width, dev.height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(copy);
    return 0;
}

long QueryPel(HPS ps, const POINTL& pt, uint32_t* rgb) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (!CheckPixelTarget(ps, "Reading a pixel")) return GPIERR_NOT_SUPPORTED;
    double x = pt.x + 0.5, y = pt.y + 0.5;
    cairo_matrix_transform_point(&ps->toDevice, &x, &y);
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    cairo_surface_t* s = ps->surface;
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_format_t f = cairo_image_surface_get_format(s);
    if (ix < 0 || iy < 0 || ix >= w || iy >= h || (f != CAIRO_FORMAT_ARGB32 && f != CAIRO_FORMAT_RGB24))
        return RecordError(GPIERR_INVALID_PARAMETER, "The pixel lies outside the surface.");
    const unsigned char* row = cairo_image_surface_get_data(s) + iy * cairo_image_surface_get_stride(s);
    uint32_t px;
    std::memcpy(&px, row + ix * 4, 4);
    uint32_t a = f == CAIRO_FORMAT_ARGB32 ? px >> 24 : 255;
    uint32_t red = (px >> 16) & 255, green = (px >> 8) & 255, blue = px & 255;
    if (a != 0 && a != 255) {
        red = red * 255 / a;
        green = green * 255 / a;
        blue = blue * 255 / a;
    }
    *rgb = (red << 16) | (green << 8) | blue;
    return 0;
}

} // namespace gpi
