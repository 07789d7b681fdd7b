// Inside of bitmaps, shared by the files of the drawing layer (not part of its
// interface).  Layer: platform/gpi; calls cairo.
#pragma once

#include <cairo.h>

#include "platform/gpi/gpibitmap.h"

struct GPIBITMAP {
    cairo_surface_t* surface = nullptr;   // ARGB32 or RGB24 image
    long cx = 0, cy = 0;
    int refs = 1;                         // the caller's handle plus memory spaces on it
};

namespace gpi {
// Adds a reference, for a memory presentation space that draws into bmp.
HBITMAP RetainBitmap(HBITMAP bmp);
// A bitmap around an image surface (taking over the caller's reference); null
// when out of memory.
HBITMAP WrapSurface(cairo_surface_t* surface);
} // namespace gpi
