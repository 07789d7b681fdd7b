// Bitmaps: memory bitmaps, PNG images, and drawing bitmaps into presentation
// spaces.  Layer: platform/gpi; calls cairo.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gpi/bitmapimpl.h"
#include "platform/gpi/psimpl.h"

namespace gpi {
namespace {

// Makes reference-counted bitmaps around cairo image surfaces, blank or decoded from PNG, and
// paints them into presentation spaces. Both PNG loaders end in FromPngSurface, which like
// CreateBitmap gives its surface to WrapSurface, the owner from then on. Drawing comes together in
// DrawBitmapStretched; the unstretched and packed forms first work out a target or a temporary
// bitmap. A handle starts with one reference, RetainBitmap adds one, and DeleteBitmap frees the
// surface with the last.
struct PngReader {
    const unsigned char* p;
    size_t left;
};

// cairo asks for the data piece by piece, so the reader's position lives on between calls. A
// request is met whole or refused: with 5 bytes left, asking for 8 copies nothing and fails the
// decoding.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    PngReader* r = static_cast<PngReader*>(closure);
    if (length > r->left) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->p, length);
    r->p += length;
    r->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

// Uses up the surface in every outcome: destroyed here after a failed decoding, destroyed by
// WrapSurface when no handle can be made, or kept in the new bitmap.
long FromPngSurface(cairo_surface_t* s, HBITMAP* out) {
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        bool memory = cairo_surface_status(s) == CAIRO_STATUS_NO_MEMORY;
        cairo_surface_destroy(s);
        return memory ? RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the bitmap.")
                      : RecordError(GPIERR_BITMAP_DAMAGED, "The PNG image is damaged or not a PNG image.");
    }
    *out = WrapSurface(s);
    if (!*out) return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the bitmap.");
    return 0;
}

} // namespace

HBITMAP WrapSurface(cairo_surface_t* s) {
    HBITMAP bmp = new (std::nothrow) GPIBITMAP;
    if (!bmp) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    bmp->surface = s;
    bmp->cx = cairo_image_surface_get_width(s);
    bmp->cy = cairo_image_surface_get_height(s);
    return bmp;
}

HBITMAP RetainBitmap(HBITMAP bmp) {
    ++bmp->refs;
    return bmp;
}

HBITMAP CreateBitmap(long cx, long cy) {
    // The product is computed only after both sides have passed their own limits, which keeps it
    // bounded.
    if (cx < 1 || cy < 1 || cx > BITMAP_MAX_SIDE || cy > BITMAP_MAX_SIDE || cx * cy > BITMAP_MAX_PIXELS) {
        RecordError(GPIERR_BITMAP_TOO_LARGE, "A bitmap of that size cannot be made.");
        return nullptr;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(cx),
                                                    static_cast<int>(cy));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the bitmap.");
        return nullptr;
    }
    // A new ARGB32 surface is fully transparent; painting it white makes each pixel opaque, so a
    // fresh bitmap draws as a white sheet instead of leaving no mark.
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    HBITMAP bmp = WrapSurface(s);
    if (!bmp) RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the bitmap.");
    return bmp;
}

void DeleteBitmap(HBITMAP bmp) {
    if (!bmp || --bmp->refs > 0) return;
    cairo_surface_destroy(bmp->surface);
    delete bmp;
}

long QueryBitmapSize(HBITMAP bmp, SIZEL* size) {
    if (!bmp) return RecordError(GPIERR_INVALID_BITMAP, "The bitmap is not valid.");
    size->cx = static_cast<int32_t>(bmp->cx);
    size->cy = static_cast<int32_t>(bmp->cy);
    return 0;
}

long LoadPNG(const void* data, size_t size, HBITMAP* out) {
    *out = nullptr;
    // A null pointer counts as no bytes at all, so the first read fails and the caller gets the
    // damaged-image error.
    PngReader r{static_cast<const unsigned char*>(data), data ? size : 0};
    return FromPngSurface(cairo_image_surface_create_from_png_stream(ReadPng, &r), out);
}

long LoadPNGFile(const std::string& path, HBITMAP* out) {
    *out = nullptr;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // FromPngSurface reports everything but lack of memory as a damaged image, so trouble with the
    // file itself is picked out first.
    if (cairo_surface_status(s) == CAIRO_STATUS_FILE_NOT_FOUND ||
        cairo_surface_status(s) == CAIRO_STATUS_READ_ERROR) {
        cairo_surface_destroy(s);
        return RecordError(GPIERR_FILE, "The image file '" + path + "' cannot be read.");
    }
    return FromPngSurface(s, out);
}

long SavePNGFile(HBITMAP bmp, const std::string& path) {
    if (!bmp) return RecordError(GPIERR_INVALID_BITMAP, "The bitmap is not valid.");
    if (cairo_surface_write_to_png(bmp->surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        return RecordError(GPIERR_FILE, "The image file '" + path + "' cannot be written.");
    return 0;
}

long DrawBitmapStretched(HPS ps, HBITMAP bmp, const RECTL& target, const RECTL* src) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    if (!bmp) return RecordError(GPIERR_INVALID_BITMAP, "The bitmap is not valid.");
    RECTL s = src ? *src : RECTL{0, 0, static_cast<int32_t>(bmp->cx), static_cast<int32_t>(bmp->cy)};
    if (s.xRight <= s.xLeft || s.yTop <= s.yBottom || s.xLeft < 0 || s.yBottom < 0 ||
        s.xRight > bmp->cx || s.yTop > bmp->cy)
        return RecordError(GPIERR_INVALID_PARAMETER, "The part of the bitmap to draw lies outside it.");
    // The target includes both corners, given in either order: 10 and 3 make l = 3 and r = 11,
    // eight cells. The source rectangle leaves out its right and top edges.
    double l = std::min(target.xLeft, target.xRight), r = std::max(target.xLeft, target.xRight) + 1.0;
    double b = std::min(target.yBottom, target.yTop), t = std::max(target.yBottom, target.yTop) + 1.0;
    double sw = double(s.xRight) - s.xLeft, sh = double(s.yTop) - s.yBottom;
    double fx = sw / (r - l), fy = sh / (t - b);
    // Page point (x, y) takes the bitmap pixel at x' = s.left + (x - l)·fx and
    // y' = s.bottom + (y - b)·fy, y' counted from the bitmap's bottom row.
    cairo_matrix_t m;
    // Image rows count from the top, hence the negative fy. With a bitmap 10 high drawn whole at b
    // = 0 and fy = 1, page y = 0.5 gives 10 - 0.5 = 9.5, the middle of the bottom row.
    cairo_matrix_init(&m, fx, 0, 0, -fy, s.xLeft - l * fx, bmp->cy - s.yBottom + b * fy);
    cairo_t* cr = ps->cr;
    cairo_save(cr);
    cairo_set_matrix(cr, &ps->toDevice);
    cairo_rectangle(cr, l, b, r - l, t - b);
    cairo_clip(cr);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(bmp->surface);
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pat);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_pattern_destroy(pat);
    cairo_restore(cr);
    return 0;
}

long DrawBitmap(HPS ps, HBITMAP bmp, const POINTL& pt, const RECTL* src) {
    if (!bmp) return RecordError(GPIERR_INVALID_BITMAP, "The bitmap is not valid.");
    RECTL s = src ? *src : RECTL{0, 0, static_cast<int32_t>(bmp->cx), static_cast<int32_t>(bmp->cy)};
    // The far corner is included, hence the - 1: a 16 by 16 source at (5, 5) ends at (20, 20),
    // again 16 cells, so nothing is stretched.
    RECTL target{pt.x, pt.y, pt.x + (s.xRight - s.xLeft) - 1, pt.y + (s.yTop - s.yBottom) - 1};
    return DrawBitmapStretched(ps, bmp, target, &s);
}

long DrawPackedBitmap(HPS ps, const void* data, size_t size, const RECTL& target) {
    if (!CheckPS(ps)) return GPIERR_INVALID_PS;
    HBITMAP bmp;
    if (long rc = ReadPackedBitmap(data, size, &bmp)) return rc;
    long rc = DrawBitmapStretched(ps, bmp, target, nullptr);
    // The temporary bitmap belongs to this call and goes whether or not the drawing succeeded.
    DeleteBitmap(bmp);
    return rc;
}

} // namespace gpi
