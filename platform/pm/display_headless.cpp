// The headless display: the desktop surface stays off screen, input comes
// only by injection.  Layer: platform/pm.
#include "platform/pm/display.h"

namespace pm::detail {
namespace {

class HeadlessDisplay : public Display {
public:
    bool Open(const std::string&, int, int, DisplaySink*) override { return true; }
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
