// The window toolkit's part of the application object: the global pointer,
// the resolution and the conversions between hundredths of an inch and
// pixels.  Layer: foundation.
#include "foundation/appbase.h"

#include "foundation/errors.h"

KVAPPBASE* appBase = nullptr;

KVAPPBASE::KVAPPBASE() { appBase = this; }

KVAPPBASE::~KVAPPBASE() {
    if (appBase == this) appBase = nullptr;
}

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

// The integer part, towards zero, of value * numerator / denominator + 0.5:
// the product in integers, the division in floating point.
int32_t Scale(int32_t value, long numerator, long denominator) {
    double product = static_cast<double>(static_cast<long long>(value) * numerator);
    return static_cast<int32_t>(product / static_cast<double>(denominator) + 0.5);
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
