// The headless display: the desktop surface stays off screen, input comes
// only by injection.  Layer: platform/pm.
#include "platform/pm/display.h"

namespace pm::detail {
namespace {

class HeadlessDisplay : public Display {
public:
    // Off screen there is no screen to fit: the window system's default.
    bool Open(const std::string&, int* width, int* height, DisplaySink*) override {
        if (*width <= 0 || *height <= 0) {
            *width = 1280;
            *height = 1024;
        }
        return true;
    }
    void Show(cairo_surface_t*, const cairo_region_t*) override {}
    void Pump() override {}
    bool Wait(int) override { return false; }
    void SetPointerShape(LONG) override {}
    bool WarpPointer(LONG, LONG) override { return false; }
    DisplayKind Kind() const override { return DisplayKind::Headless; }
};

} // namespace

std::unique_ptr<Display> MakeHeadlessDisplay() { return std::make_unique<HeadlessDisplay>(); }

} // namespace pm::detail
