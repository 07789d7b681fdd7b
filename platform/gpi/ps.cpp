// Presentation spaces on cairo surfaces.  Layer: platform/gpi.
#include "platform/gpi/gpi.h"

#include <new>

struct GPIPS {
    cairo_t* cr = nullptr;
    int devX = 0;   // device position of the rectangle's top-left pixel
    int devY = 0;
    int cx = 0;
    int cy = 0;
};

namespace gpi {
namespace {
// Moves cairo's origin to the rectangle's bottom-left corner with y upwards.
void SetUpTransform(HPS ps) {
    cairo_identity_matrix(ps->cr);
    cairo_translate(ps->cr, ps->devX, ps->devY + ps->cy);
    cairo_scale(ps->cr, 1, -1);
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
    if (c >= 0 && c < 16) return table[c];
    return 0x000000;
}

HPS CreateSurfacePS(cairo_surface_t* target, int devX, int devY, int cx, int cy) {
    HPS ps = new (std::nothrow) GPIPS;
    if (!ps) return nullptr;
    ps->cr = cairo_create(target);
    ps->devX = devX;
    ps->devY = devY;
    ps->cx = cx;
    ps->cy = cy;
    cairo_set_antialias(ps->cr, CAIRO_ANTIALIAS_NONE);
    SetDeviceClip(ps, nullptr);
    return ps;
}

void SetDeviceClip(HPS ps, const cairo_region_t* clip) {
    cairo_identity_matrix(ps->cr);
    cairo_reset_clip(ps->cr);
    cairo_rectangle(ps->cr, ps->devX, ps->devY, ps->cx, ps->cy);
    cairo_clip(ps->cr);
    if (clip) {
        int n = cairo_region_num_rectangles(clip);
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(clip, i, &r);
            cairo_rectangle(ps->cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(ps->cr);
    }
    SetUpTransform(ps);
}

void DestroyPS(HPS ps) {
    if (!ps) return;
    cairo_destroy(ps->cr);
    delete ps;
}

long FillRect(HPS ps, const RECTL& r, long colorIndex) {
    uint32_t rgb = ColorRGB(colorIndex);
    cairo_set_source_rgb(ps->cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
    cairo_rectangle(ps->cr, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom);
    cairo_fill(ps->cr);
    return 0;
}

} // namespace gpi
