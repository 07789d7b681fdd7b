// Presentation spaces: the drawing layer's handle on a target.  Layer:
// platform/gpi; calls cairo.
//
// A presentation space draws into a rectangle of a cairo surface (a window's
// place on the desktop surface, a memory bitmap, a printer page, a recording).
// Its coordinates have (0, 0) at the bottom-left pixel of that rectangle, with
// y growing upwards.  Colours are indexes of the default colour table.
#pragma once

#include <cairo.h>

#include "platform/gpi/gpitypes.h"

struct GPIPS;             // a presentation space
using HPS = GPIPS*;

// Colour indexes of the default colour table.
constexpr long CLR_WHITE = -2;
constexpr long CLR_BLACK = -1;
constexpr long CLR_BACKGROUND = 0;
constexpr long CLR_BLUE = 1;
constexpr long CLR_RED = 2;
constexpr long CLR_PINK = 3;
constexpr long CLR_GREEN = 4;
constexpr long CLR_CYAN = 5;
constexpr long CLR_YELLOW = 6;
constexpr long CLR_NEUTRAL = 7;
constexpr long CLR_DARKGRAY = 8;
constexpr long CLR_DARKBLUE = 9;
constexpr long CLR_DARKRED = 10;
constexpr long CLR_DARKPINK = 11;
constexpr long CLR_DARKGREEN = 12;
constexpr long CLR_DARKCYAN = 13;
constexpr long CLR_BROWN = 14;
constexpr long CLR_PALEGRAY = 15;

namespace gpi {

// RGB (0xRRGGBB) of a colour index; unknown indexes give black.
uint32_t ColorRGB(long colorIndex);

// A presentation space on the rectangle of target whose top-left device pixel
// is (devX, devY), cx by cy pixels.  Null when out of memory.
HPS CreateSurfacePS(cairo_surface_t* target, int devX, int devY, int cx, int cy);

// Restricts drawing to a region given in the target's device coordinates
// (null: the whole rectangle of the presentation space).
void SetDeviceClip(HPS hps, const cairo_region_t* clip);

void DestroyPS(HPS hps);

// Fills the rectangle (right and top exclusive) with a colour index.
long FillRect(HPS hps, const RECTL& rect, long colorIndex);

} // namespace gpi
