// The window toolkit's part of the application object: the global pointer,
// the resolution and the conversions between hundredths of an inch and
// pixels.  Layer: foundation.
#include "foundation/appbase.h"

#include <cmath>

#include "foundation/errors.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/resource.h"

KVAPPBASE* appBase = nullptr;

KVAPPBASE::KVAPPBASE() { appBase = this; }

KVAPPBASE::~KVAPPBASE() {
    for (auto& [bitmapId, bitmap] : resourceBitmaps) gpi::DeleteBitmap(bitmap);
    if (appBase == this) appBase = nullptr;
}

HACCEL KVAPPBASE::AccelTable(ULONG tableId) {
    auto found = accelTables.find(tableId);
    if (found != accelTables.end()) return found->second;
    pm::DiscardLastError();
    HACCEL table = pm::LoadAccelTable(NULLHANDLE, tableId);
    if (!table) {
        if (KV_SETPMERROR() == 0) SetErrorText("Accelerator table %lu not found.", static_cast<unsigned long>(tableId));
        return 0;
    }
    accelTables[tableId] = table;
    return table;
}

HBITMAP KVAPPBASE::ResourceBitmap(ULONG bitmapId) {
    auto found = resourceBitmaps.find(bitmapId);
    if (found != resourceBitmaps.end()) return found->second;
    pm::DiscardLastError();
    const pm::ImageResource* image = pm::FindBitmap(NULLHANDLE, bitmapId);
    HBITMAP bitmap = nullptr;
    if (!image) {
        if (KV_SETPMERROR() == 0) SetErrorText("Bitmap %lu not found.", static_cast<unsigned long>(bitmapId));
        return nullptr;
    }
    if (gpi::LoadPNG(image->png.data(), image->png.size(), &bitmap) != 0) {
        if (KV_SETPMERROR() == 0) SetErrorText("Bitmap %lu cannot be read.", static_cast<unsigned long>(bitmapId));
        return nullptr;
    }
    resourceBitmaps[bitmapId] = bitmap;
    return bitmap;
}

long KVAPPBASE::SetHelpTable(HWND, const HELPSUBTABLE*, USHORT) { return 0; }

long KVAPPBASE::SetResolution(long fontResX, long fontResY) {
    if (fontResX < 1 || fontResY < 1)
        return SetErrorText("Invalid display resolution %ld by %ld.", fontResX, fontResY);
    fontResolution[0] = fontResX;
    fontResolution[1] = fontResY;
    resolution[0] = (fontResX + 15) / 16 * 16;
    resolution[1] = (fontResY + 15) / 16 * 16;
    return 0;
}

namespace {

// value * numerator / denominator rounded to the nearest integer, halves
// away from zero: the product in integers, the division in floating point.
// For values of 0 and above this is the integer part of the quotient plus
// 0.5; negative values (offsets, drags to the left) round as their
// magnitudes do, so that -100 units are -96 pixels as 100 units are 96.
int32_t Scale(int32_t value, long numerator, long denominator) {
    double quotient = static_cast<double>(static_cast<long long>(value) * numerator) /
                      static_cast<double>(denominator);
    double magnitude = std::trunc(std::fabs(quotient) + 0.5);
    return static_cast<int32_t>(quotient < 0 ? -magnitude : magnitude);
}

} // namespace

void KVAPPBASE::UnitsToPixels(unsigned long count, POINTL* points) const {
    for (unsigned long i = 0; i < count; ++i) {
        points[i].x = Scale(points[i].x, resolution[0], 100);
        points[i].y = Scale(points[i].y, resolution[1], 100);
    }
}

void KVAPPBASE::PixelsToUnits(unsigned long count, POINTL* points) const {
    for (unsigned long i = 0; i < count; ++i) {
        points[i].x = Scale(points[i].x, 100, resolution[0]);
        points[i].y = Scale(points[i].y, 100, resolution[1]);
    }
}
