// Painting: update regions, invalidation, WM_PAINT, presentation spaces of
// windows, immediate update, scrolling, and the desktop surface.  Layer:
// platform/pm; calls platform/gpi.
//
// The desktop is one drawing surface.  A window's presentation space draws on
// the window's rectangle of it, (0, 0) the window's bottom-left pixel, and is
// clipped to what of the window shows: the window inside every ancestor,
// without its visible children when it has WS_CLIPCHILDREN, without the
// visible higher siblings (of it and of each ancestor) that have
// WS_CLIPSIBLINGS; windows on the desktop always clip their siblings.  A
// paint presentation space (BeginPaint) is also clipped to the update region.
#pragma once

#include <string>

#include "platform/gpi/gpi.h"
#include "platform/pm/pmtypes.h"

namespace pm {

// Adds rect (window coordinates; null: the whole window) to the update
// region.  Visible children inside it are invalidated too when
// includeChildren is TRUE or when the window lacks WS_CLIPCHILDREN (its
// painting covers them).  Hidden windows collect nothing.
BOOL InvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
// Removes rect (null: everything) from the update region.
BOOL ValidateRect(HWND hwnd, const RECTL* rect);
// The bounding rectangle of the update region (window coordinates); FALSE
// with an empty rectangle when the window needs no painting.
BOOL QueryUpdateRect(HWND hwnd, RECTL* rect);

// Paints now: sends WM_PAINT to the window and then to each of its visible
// descendants that has an update region.
BOOL UpdateWindow(HWND hwnd);

// Begins painting (normally in WM_PAINT): a presentation space clipped to
// the update region, which becomes empty; paintRect receives the bounding
// rectangle of what may be painted (window coordinates).  0 on failure.
HPS BeginPaint(HWND hwnd, RECTL* paintRect = nullptr);
BOOL EndPaint(HPS hps);

// A presentation space on the window for drawing outside WM_PAINT, clipped to
// what of the window shows.  Release it with ReleasePS.
HPS GetPS(HWND hwnd);
BOOL ReleasePS(HPS hps);
// A presentation space on the whole desktop surface, unclipped (font and
// bitmap work before any window exists).  Release it with ReleasePS.
HPS GetScreenPS();

// Scrolls the pixels of rect (null: the whole window) by dx, dy (y upwards)
// and invalidates what they uncover; the update region moves with them.
BOOL ScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* rect);

// The desktop surface (owned by the window system; valid until Terminate or
// a resize of the display).
cairo_surface_t* QueryDesktopSurface();
// The desktop's pixel at desktop coordinates (y upwards) as 0xRRGGBB.
uint32_t QueryDesktopPixel(LONG x, LONG y);
// Writes the desktop surface to a PNG file.
BOOL SaveDesktopPng(const std::string& path);
// Writes what the display's screen shows to a PNG file: on X11 the whole X
// screen as the server has it (the root window with every program's windows
// on it, after all that was drawn has reached the server); on the headless
// display, which has no screen, the desktop surface.
BOOL SaveScreenPng(const std::string& path);

} // namespace pm
