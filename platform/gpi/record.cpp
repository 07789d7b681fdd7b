// Recorded pages: drawing kept as cairo recording surfaces and replayed into
// any presentation space at any scale (the print preview's page).
// Layer: platform/gpi; calls cairo.
#include <algorithm>
#include <new>

#include "platform/gpi/psimpl.h"

namespace gpi {
namespace {

// Makes an empty transparent surface bounded by the page, so unpainted parts let the target show
// through on replay. Failure shows in the surface's status, which callers must check.
cairo_surface_t* NewRecordingSurface(long cx, long cy) {
    cairo_rectangle_t extents = {0, 0, static_cast<double>(cx), static_cast<double>(cy)};
    return cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
}

} // namespace

HRECORDING CreateRecording(long cx, long cy) {
    if (cx < 1 || cy < 1) {
        RecordError(GPIERR_INVALID_PARAMETER, "A recorded page has a size.");
        return nullptr;
    }
    HRECORDING rec = new (std::nothrow) GPIRECORDING;
    if (!rec) return nullptr;
    rec->cx = cx;
    rec->cy = cy;
    rec->surface = NewRecordingSurface(cx, cy);
    if (cairo_surface_status(rec->surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(rec->surface);
        delete rec;
        return nullptr;
    }
    return rec;
}

void DestroyRecording(HRECORDING rec) {
    if (!rec) return;
    // Spaces still on it keep their own reference to the surface and stop
    // following the recording.
    for (HPS ps : rec->spaces) ps->recording = nullptr;
    // Drops only the recording's own reference.
    cairo_surface_destroy(rec->surface);
    delete rec;
}

HPS CreateRecordingPS(HRECORDING rec, long fontResX, long fontResY) {
    if (!rec || fontResX < 1 || fontResY < 1) return nullptr;
    HPS ps = new (std::nothrow) GPIPS;
    if (!ps) return nullptr;
    ps->kind = PSKind::Recording;
    ps->surface = cairo_surface_reference(rec->surface);
    ps->recording = rec;
    // A recording holds drawing operations and no pixels, so CheckPixelTarget refuses this space.
    ps->pixelTarget = false;
    ps->units = PU_LOENGLISH;
    ps->cx = rec->cx;
    ps->cy = rec->cy;
    // One page unit is one unit of the recording, with y flipped: on a page 1100 high, page y 0
    // lands at 1100 and page y 1100 at 0. The page starts at the origin, so pageDev[0] and
    // pageDev[1] keep their initial zeros.
    cairo_matrix_init(&ps->toDevice, 1, 0, 0, -1, 0, static_cast<double>(rec->cy));
    ps->pageDev[2] = static_cast<double>(rec->cx);
    ps->pageDev[3] = static_cast<double>(rec->cy);
    // No minimum width, since the units here are hundredths of an inch and not the pixels of the
    // final target.
    ps->minLineDev = 0;
    ps->fontResX = fontResX;
    ps->fontResY = fontResY;
    ps->unitsPerInchX = 100;
    ps->unitsPerInchY = 100;
    if (!InitPS(ps)) {
        DestroyPS(ps);
        return nullptr;
    }
    // Listed only after InitPS succeeds, so a failed space is never found in the list.
    rec->spaces.push_back(ps);
    return ps;
}

long ClearRecording(HRECORDING rec) {
    if (!rec) return RecordError(GPIERR_INVALID_PARAMETER, "The recording is not valid.");
    // The replacement is made before the old surface is let go, so running out of memory here
    // leaves the recording as it was.
    cairo_surface_t* fresh = NewRecordingSurface(rec->cx, rec->cy);
    if (cairo_surface_status(fresh) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(fresh);
        return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the recorded page.");
    }
    cairo_surface_destroy(rec->surface);
    rec->surface = fresh;
    // Each space has its own reference to the old surface and a context drawing into it, so both
    // are replaced. Attributes and clip rectangles survive, as BindSurface replays the clip.
    for (HPS ps : rec->spaces) {
        cairo_surface_destroy(ps->surface);
        ps->surface = cairo_surface_reference(fresh);
        if (!BindSurface(ps)) return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the recorded page.");
    }
    return 0;
}

long DrawRecording(HPS target, HRECORDING rec, const POINTL& at, double scale) {
    if (!CheckPS(target)) return GPIERR_INVALID_PS;
    // Written as a negated comparison so that a NaN scale is refused too.
    if (!rec || !(scale > 0)) return RecordError(GPIERR_INVALID_PARAMETER, "Invalid recording or scale.");
    // The recording's device space has y down from the page's top; place its
    // bottom-left at `at`, each unit `scale` target units.
    cairo_matrix_t place;
    // With scale 2, at.y 20 and a page 100 high, the recorded top at y 0 goes to 220 and the
    // bottom at y 100 to 20, in the target's page units.
    cairo_matrix_init(&place, scale, 0, 0, -scale, at.x, at.y + rec->cy * scale);
    cairo_matrix_t m;
    // cairo applies the first matrix first: recording to target page, then page to device.
    cairo_matrix_multiply(&m, &place, &target->toDevice);
    cairo_t* cr = target->cr;
    cairo_save(cr);
    cairo_set_matrix(cr, &m);
    cairo_rectangle(cr, 0, 0, static_cast<double>(rec->cx), static_cast<double>(rec->cy));
    // Narrows the target's own clip, still in force here; the save and restore around it keep the
    // change from lasting.
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // The source is fixed in place by the matrix current at this call, so the matrix has to be set
    // before it.
    cairo_set_source_surface(cr, rec->surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return 0;
}

} // namespace gpi
