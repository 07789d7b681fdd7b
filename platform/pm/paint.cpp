// Painting: where each window shows on the desktop surface, update regions
// and invalidation, WM_PAINT order, presentation spaces of windows,
// scrolling, and the desktop surface itself.  Layer: platform/pm; calls
// platform/gpi and cairo.
//
// Regions are cairo regions in device coordinates of the desktop surface (y
// down); a window keeps its update region relative to its own top-left
// corner, so that it moves with the window.
#include <algorithm>

#include "platform/gpi/gpi.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

// Both rectangles are half-open, so ones that merely touch do not overlap: with a.x = 0, a.width =
// 10 and b.x = 10 the test 10 < 10 fails.
bool Overlaps(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

cairo_rectangle_int_t Extents(const cairo_region_t* r) {
    cairo_rectangle_int_t e;
    cairo_region_get_extents(r, &e);
    return e;
}

// A rectangle of window coordinates (y upwards, right and top exclusive) on
// the device.
cairo_rectangle_int_t ToDevice(const Window* w, const RECTL& r) {
    // The y axis flips here: in a window with cy = 100, yBottom = 10 and yTop = 30 become a strip
    // 20 high starting 70 rows below the window's top. An inverted rectangle gets size 0 rather
    // than a negative one, and nothing is clipped to the window.
    cairo_rectangle_int_t d = DeviceRect(w);
    return cairo_rectangle_int_t{d.x + r.xLeft, d.y + (w->cy - r.yTop),
                                 std::max(0, r.xRight - r.xLeft), std::max(0, r.yTop - r.yBottom)};
}

// Inverse of ToDevice: with cy = 100, a strip 70 rows down and 20 high gives yBottom = 10 and yTop
// = 30. An empty device rectangle becomes all zeros, whatever its position.
RECTL ToWindowRect(const Window* w, const cairo_rectangle_int_t& dev) {
    cairo_rectangle_int_t d = DeviceRect(w);
    if (dev.width <= 0 || dev.height <= 0) return RECTL{0, 0, 0, 0};
    LONG left = dev.x - d.x, top = dev.y - d.y;
    return RECTL{left, w->cy - (top + dev.height), left + dev.width, w->cy - top};
}

// The window's update region in device coordinates (a new region).
cairo_region_t* UpdateOnDevice(const Window* w) {
    // Without an update region the result is an empty region, not null; either way the caller must
    // destroy it or hand it to StoreUpdate.
    cairo_region_t* r = w->update ? cairo_region_copy(w->update) : cairo_region_create();
    cairo_rectangle_int_t d = DeviceRect(w);
    cairo_region_translate(r, d.x, d.y);
    return r;
}

// Stores a device region as the window's update region.
void StoreUpdate(Window* w, cairo_region_t* dev) {
    // Takes ownership of dev, which is shifted in place and then kept or destroyed, so the caller
    // must not touch it afterwards.
    cairo_rectangle_int_t d = DeviceRect(w);
    cairo_region_translate(dev, -d.x, -d.y);
    if (w->update) cairo_region_destroy(w->update);
    // An empty region is stored as null, so a window with nothing to paint carries no region
    // object.
    if (cairo_region_is_empty(dev)) {
        cairo_region_destroy(dev);
        w->update = nullptr;
    } else {
        w->update = dev;
    }
}

// Adds the part of area (device coordinates, left unchanged) that the window really shows to its
// update region, then goes down into its children. A hidden window ends the descent for its whole
// subtree.
void InvalidateInto(Window* w, const cairo_region_t* area, bool includeChildren) {
    if (!(w->style & WS_VISIBLE)) return;
    cairo_region_t* mine = VisibleRegion(w, (w->style & WS_CLIPCHILDREN) != 0);
    cairo_region_intersect(mine, area);
    if (!cairo_region_is_empty(mine)) {
        cairo_region_t* upd = UpdateOnDevice(w);
        cairo_region_union(upd, mine);
        StoreUpdate(w, upd);
        // PaintTree compares this counter around WM_PAINT to notice invalidation that happens
        // during painting.
        ++w->invalidations;
    }
    cairo_region_destroy(mine);
    // A parent without WS_CLIPCHILDREN draws across its children, so they must repaint even when
    // the caller did not ask for them.
    if (!includeChildren && (w->style & WS_CLIPCHILDREN)) return;
    // The bounding box is only a cheap first test; the exact intersection with area is made in the
    // recursive call.
    cairo_rectangle_int_t ext = Extents(area);
    for (HWND c : std::vector<HWND>(w->children)) {
        Window* cw = Find(c);
        if (cw && (cw->style & WS_VISIBLE) && Overlaps(DeviceRect(cw), ext))
            InvalidateInto(cw, area, includeChildren);
    }
}

// Depth-first search that returns a parent before its children, so that children are painted over
// it. The child list runs from topmost to lowest, hence the reverse walk; 0 means nothing below
// needs painting.
HWND FindToPaint(Window* w) {
    if (!(w->style & WS_VISIBLE)) return 0;
    if (w->update && !cairo_region_is_empty(w->update)) return w->hwnd;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* cw = Find(*it))
            if (HWND h = FindToPaint(cw)) return h;
    return 0;
}

// Paints the window now when it needs it, then its children, lowest first.
void PaintTree(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    if (w->update && !cairo_region_is_empty(w->update)) {
        // Whatever update region is left after WM_PAINT is dropped, so a handler that never calls
        // BeginPaint is not asked again for the same area. If the counter moved, the region holds
        // new damage and is kept.
        uint64_t before = w->invalidations;
        Deliver(w, WM_PAINT, 0, 0, SpyKind::Sent);
        if ((w = Find(hwnd)) && w->invalidations == before) DropUpdate(w);
    }
    // The handler may have destroyed the window, so the pointer is looked up again from the handle
    // after delivery.
    if (!(w = Find(hwnd))) return;
    // The handles are copied because painting a child can run code that changes the child list.
    std::vector<HWND> kids(w->children.rbegin(), w->children.rend());
    for (HWND c : kids) PaintTree(c);
}

// Takes ownership of clip: it is destroyed here on failure, and otherwise belongs to the
// presSpaces entry until FreePS. The space covers the window's whole rectangle; clip limits what
// reaches the surface.
HPS MakePS(Window* w, cairo_region_t* clip, bool paint) {
    State& s = S();
    cairo_rectangle_int_t d = DeviceRect(w);
    HPS hps = gpi::CreateSurfacePS(s.surface, d.x, d.y, d.width, d.height);
    if (!hps) {
        cairo_region_destroy(clip);
        return nullptr;
    }
    gpi::SetDeviceClip(hps, clip);
    s.presSpaces[hps] = PSInfo{w->hwnd, clip, paint};
    return hps;
}

BOOL FreePS(HPS hps, bool paint) {
    State& s = S();
    auto it = s.presSpaces.find(hps);
    // The paint flag must match, so EndPaint refuses a space from GetPS and ReleasePS refuses one
    // from BeginPaint.
    if (it == s.presSpaces.end() || it->second.paint != paint) return Fail(PMERR_INVALID_HPS);
    // The whole clip is reported as damage, since what was actually drawn is not tracked. This
    // must come before the region is destroyed.
    ShowDamage(it->second.clip);
    cairo_region_destroy(it->second.clip);
    s.presSpaces.erase(it);
    gpi::DestroyPS(hps);
    return TRUE;
}

} // namespace

// Starts with the window's full rectangle and walks up to the desktop, cutting it at each
// ancestor's bounds and by the siblings lying above. The caller owns the result, which may be
// empty but is not null.
cairo_region_t* VisibleRegion(const Window* w, bool clipChildren) {
    cairo_rectangle_int_t r = DeviceRect(w);
    cairo_region_t* region = cairo_region_create_rectangle(&r);
    for (const Window* cur = w; cur && cur->hwnd != HWND_DESKTOP;) {
        const Window* p = Find(cur->parent);
        // A chain that ends at HWND_OBJECT or at a missing parent never reaches the desktop, so
        // nothing of the window shows.
        if (!p || p->hwnd == HWND_OBJECT) {
            cairo_region_destroy(region);
            return cairo_region_create();
        }
        cairo_rectangle_int_t pr = DeviceRect(p);
        cairo_region_intersect_rectangle(region, &pr);
        if (cairo_region_is_empty(region)) return region;
        // Children of the desktop are clipped by their siblings whatever their style. As cur
        // climbs, siblings above an ancestor cut the region too, subject to that ancestor's own
        // style.
        if ((cur->style & WS_CLIPSIBLINGS) || p->hwnd == HWND_DESKTOP) {
            // Taken once before the loop; the region only shrinks, so this box remains a valid
            // outer bound.
            cairo_rectangle_int_t ext = Extents(region);
            for (HWND sib : p->children) {
                // Siblings listed before cur lie above it; those after it cannot cover it.
                if (sib == cur->hwnd) break;
                const Window* sw = Find(sib);
                if (!sw || !(sw->style & WS_VISIBLE)) continue;
                cairo_rectangle_int_t sr = DeviceRect(sw);
                if (Overlaps(sr, ext)) cairo_region_subtract_rectangle(region, &sr);
            }
        }
        cur = p;
    }
    if (clipChildren) {
        for (HWND c : w->children) {
            const Window* cw = Find(c);
            if (!cw || !(cw->style & WS_VISIBLE)) continue;
            cairo_rectangle_int_t cr = DeviceRect(cw);
            cairo_region_subtract_rectangle(region, &cr);
        }
    }
    return region;
}

// Starts at the desktop, so each visible window touching the area gets its own share of the
// damage.
void InvalidateDesktopArea(const cairo_region_t* area) {
    Window* desk = Find(HWND_DESKTOP);
    if (desk && !cairo_region_is_empty(area)) InvalidateInto(desk, area, true);
}

void InvalidateWhole(Window* w) {
    // Accepts null, and does nothing for a window that is not showing.
    if (!w || !IsShowing(w)) return;
    cairo_rectangle_int_t r = DeviceRect(w);
    cairo_region_t* area = cairo_region_create_rectangle(&r);
    InvalidateInto(w, area, true);
    cairo_region_destroy(area);
}

HWND FindWindowToPaint(HWND root) {
    Window* w = Find(root);
    if (!w || !IsShowing(w)) return 0;
    return FindToPaint(w);
}

void DropUpdate(Window* w) {
    if (w->update) cairo_region_destroy(w->update);
    w->update = nullptr;
}

// Without a display this does nothing, and the drawing simply stays in the desktop surface.
void ShowDamage(const cairo_region_t* damage) {
    State& s = S();
    if (s.display && s.surface && !cairo_region_is_empty(damage)) s.display->Show(s.surface, damage);
}

// Replaces the desktop surface, carrying the old pixels over from the top-left corner. A larger
// surface is black in the added area, a smaller one loses what lies outside; if creation fails the
// old surface stays in use.
bool MakeDesktopSurface(int width, int height) {
    State& s = S();
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(fresh) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(fresh);
        return false;
    }
    if (s.surface) {
        cairo_t* cr = cairo_create(fresh);
        cairo_set_source_surface(cr, s.surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s.surface);
    }
    s.surface = fresh;
    return true;
}

} // namespace detail

using namespace detail;

BOOL InvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    // A window that is not showing counts as success, though nothing is recorded for it.
    if (!IsShowing(w)) return TRUE;
    // The rectangle may reach beyond the window; InvalidateInto cuts it to the visible region.
    cairo_rectangle_int_t r = rect ? ToDevice(w, *rect) : DeviceRect(w);
    if (r.width <= 0 || r.height <= 0) return TRUE;
    cairo_region_t* area = cairo_region_create_rectangle(&r);
    InvalidateInto(w, area, includeChildren != 0);
    cairo_region_destroy(area);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECTL* rect) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    // A null rectangle validates the whole window, but leaves the update regions of its children
    // alone.
    if (!rect) {
        DropUpdate(w);
        return TRUE;
    }
    if (!w->update) return TRUE;
    cairo_region_t* upd = UpdateOnDevice(w);
    cairo_rectangle_int_t r = ToDevice(w, *rect);
    cairo_region_subtract_rectangle(upd, &r);
    StoreUpdate(w, upd);
    return TRUE;
}

BOOL QueryUpdateRect(HWND hwnd, RECTL* rect) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    if (!rect) return Fail(PMERR_INVALID_PARAMETER);
    *rect = RECTL{0, 0, 0, 0};
    // FALSE here means there is nothing to update and records no error.
    if (!w->update || cairo_region_is_empty(w->update)) return FALSE;
    // The stored region counts y downwards, so it goes through device coordinates to let
    // ToWindowRect flip it. The answer is the bounding box, which can cover valid pixels as well.
    cairo_region_t* upd = UpdateOnDevice(w);
    *rect = ToWindowRect(w, Extents(upd));
    cairo_region_destroy(upd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    // Paints synchronously: WM_PAINT has been delivered to the window and its subtree before this
    // returns.
    if (IsShowing(w)) PaintTree(hwnd);
    return TRUE;
}

HPS BeginPaint(HWND hwnd, RECTL* paintRect) {
    Window* w = Lookup(hwnd);
    if (paintRect) *paintRect = RECTL{0, 0, 0, 0};
    if (!w) return nullptr;
    // The space is clipped to the part of the update region that is visible now, so paintRect can
    // be smaller than what QueryUpdateRect reports.
    cairo_region_t* clip = VisibleRegion(w, (w->style & WS_CLIPCHILDREN) != 0);
    cairo_region_t* upd = UpdateOnDevice(w);
    cairo_region_intersect(clip, upd);
    cairo_region_destroy(upd);
    // The window is valid from here on, not from EndPaint; anything invalidated while painting
    // starts a new update region and is not lost.
    DropUpdate(w);
    if (paintRect) *paintRect = ToWindowRect(w, Extents(clip));
    return MakePS(w, clip, true);
}

BOOL EndPaint(HPS hps) { return FreePS(hps, true); }

HPS GetPS(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w) return nullptr;
    // Covers the whole visible part of the window and leaves the update region pending, so drawing
    // through this space does not validate anything.
    return MakePS(w, VisibleRegion(w, (w->style & WS_CLIPCHILDREN) != 0), false);
}

BOOL ReleasePS(HPS hps) { return FreePS(hps, false); }

HPS GetScreenPS() {
    Window* desk = Find(HWND_DESKTOP);
    if (!desk) {
        Fail(PMERR_NOT_INITIALIZED);
        return nullptr;
    }
    cairo_rectangle_int_t r = DeviceRect(desk);
    // The clip is the full desktop rectangle with no windows cut out, so drawing goes over them.
    // The space is marked as non-paint and is therefore freed with ReleasePS.
    return MakePS(desk, cairo_region_create_rectangle(&r), false);
}

// Moves the pixels by dx to the right and dy upwards, within rect or the whole window. Device y
// runs down, hence -dy throughout. With dx = 30 in a valid, fully visible area 100 wide, columns
// 0-69 land on 30-99 and columns 0-29 become invalid.
BOOL ScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* rect) {
    State& s = S();
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    cairo_rectangle_int_t area = rect ? ToDevice(w, *rect) : DeviceRect(w);
    cairo_region_t* upd = UpdateOnDevice(w);
    // The update region inside the rectangle moves with the pixels.
    cairo_region_t* inside = cairo_region_copy(upd);
    cairo_region_intersect_rectangle(inside, &area);
    cairo_region_subtract_rectangle(upd, &area);
    cairo_region_translate(inside, dx, -dy);
    // Invalid parts pushed out of the rectangle are dropped, as the pixels there do not move.
    cairo_region_intersect_rectangle(inside, &area);
    cairo_region_union(upd, inside);
    cairo_region_destroy(inside);
    // There are no pixels to move, but the pending update region must still follow the scroll.
    if (!IsShowing(w)) {
        StoreUpdate(w, upd);
        return TRUE;
    }
    cairo_region_t* vis = VisibleRegion(w, (w->style & WS_CLIPCHILDREN) != 0);
    cairo_region_intersect_rectangle(vis, &area);
    // Valid visible pixels move; what they leave, or what had nothing valid
    // to move into it, is invalid.
    cairo_region_t* moved = cairo_region_copy(vis);
    // w->update has not been replaced yet, so this is still the region from before the scroll.
    // Invalid pixels are left out of the copy, and their destinations become invalid.
    cairo_region_t* oldUpd = UpdateOnDevice(w);
    cairo_region_subtract(moved, oldUpd);
    cairo_region_destroy(oldUpd);
    cairo_region_translate(moved, dx, -dy);
    cairo_region_intersect(moved, vis);
    if (!cairo_region_is_empty(moved)) {
        // Source and destination overlap on the same surface, so the pixels go through a snapshot
        // of the visible extents.
        cairo_rectangle_int_t e = Extents(vis);
        cairo_surface_t* snap = cairo_image_surface_create(CAIRO_FORMAT_RGB24, e.width, e.height);
        cairo_t* cr = cairo_create(snap);
        cairo_set_source_surface(cr, s.surface, -e.x, -e.y);
        cairo_paint(cr);
        cairo_destroy(cr);
        cr = cairo_create(s.surface);
        for (int i = 0, n = cairo_region_num_rectangles(moved); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(moved, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(cr);
        // The snapshot's origin stands for (e.x, e.y), so placing it at the shifted point moves
        // each pixel by (dx, -dy); the clip keeps the writes inside moved.
        cairo_set_source_surface(cr, snap, e.x + dx, e.y - dy);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(snap);
        ShowDamage(moved);
    }
    cairo_region_t* uncovered = cairo_region_copy(vis);
    cairo_region_subtract(uncovered, moved);
    cairo_region_union(upd, uncovered);
    cairo_region_destroy(uncovered);
    cairo_region_destroy(moved);
    cairo_region_destroy(vis);
    StoreUpdate(w, upd);
    // Scrolling inside a WM_PAINT handler must count as new invalidation, or PaintTree would drop
    // the region just stored.
    ++w->invalidations;
    // Children painted over by the parent's scroll must repaint.
    if (!(w->style & WS_CLIPCHILDREN)) {
        cairo_region_t* a = cairo_region_create_rectangle(&area);
        for (HWND c : std::vector<HWND>(w->children))
            if (Window* cw = Find(c)) InvalidateInto(cw, a, true);
        cairo_region_destroy(a);
    }
    return TRUE;
}

// The surface is lent without a new reference; MakeDesktopSurface releases it when it makes
// another, so do not keep the pointer across that.
cairo_surface_t* QueryDesktopSurface() { return S().surface; }

// y counts from the bottom: on a surface 480 high, y = 0 reads row 479. Failure returns 0, which
// is also the value of a black pixel, so only the error record tells them apart.
uint32_t QueryDesktopPixel(LONG x, LONG y) {
    cairo_surface_t* s = S().surface;
    if (!s) return Fail(PMERR_NOT_INITIALIZED);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (x < 0 || y < 0 || x >= w || y >= h) return Fail(PMERR_INVALID_PARAMETER);
    // Cairo requires pending drawing to be flushed before the pixel memory is read directly.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* px = data + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 4;
    // The upper byte of an RGB24 pixel is unused, so it is masked off.
    return *reinterpret_cast<const uint32_t*>(px) & 0xFFFFFF;
}

BOOL SaveDesktopPng(const std::string& path) {
    cairo_surface_t* s = S().surface;
    if (!s) return Fail(PMERR_NOT_INITIALIZED);
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) return Fail(PMERR_IO);
    return TRUE;
}

BOOL SaveScreenPng(const std::string& path) {
    State& st = S();
    if (!st.surface || !st.display) return Fail(PMERR_NOT_INITIALIZED);
    cairo_surface_t* screen = st.display->CaptureScreen();
    // When the display delivers no capture, the desktop surface is saved instead.
    if (!screen) return SaveDesktopPng(path);
    cairo_status_t status = cairo_surface_write_to_png(screen, path.c_str());
    // The capture is owned here and must be released on failure too, so the status is kept and
    // tested afterwards.
    cairo_surface_destroy(screen);
    if (status != CAIRO_STATUS_SUCCESS) return Fail(PMERR_IO);
    return TRUE;
}

} // namespace pm
