// Starting and ending the window system, choosing its display.  Layer:
// platform/pm.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pm/pmerror.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

constexpr int kMaxSide = 16384;

// An explicit choice wins over TBY_DISPLAY, and that over DISPLAY. A TBY_DISPLAY value other than
// the two exact lower-case words is ignored.
DisplayKind ChooseKind(DisplayKind asked) {
    if (asked != DisplayKind::Default) return asked;
    const char* env = std::getenv("TBY_DISPLAY");
    if (env && std::strcmp(env, "headless") == 0) return DisplayKind::Headless;
    if (env && std::strcmp(env, "x11") == 0) return DisplayKind::X11;
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    return display && *display ? DisplayKind::X11 : DisplayKind::Headless;
}

// The desktop size asked of the display: the options, else TBY_DESKTOP_SIZE
// ("WIDTHxHEIGHT"), else 0 x 0, which the display turns into its screen's
// size (the headless display into 1280x1024); a malformed or absurd setting
// counts as none.
void ChooseSize(const DisplayOptions& o, int* w, int* h) {
    *w = 0;
    *h = 0;
    // Both sides must be in range; a width given without a height is dropped and the environment
    // is asked instead.
    if (o.width > 0 && o.height > 0 && o.width <= kMaxSide && o.height <= kMaxSide) {
        *w = o.width;
        *h = o.height;
        return;
    }
    const char* env = std::getenv("TBY_DESKTOP_SIZE");
    int ew = 0, eh = 0;
    char extra;
    // The %c catches trailing text: "1280x1024" converts two items and is accepted, "1280x1024px"
    // converts three and is refused.
    if (env && std::sscanf(env, "%dx%d%c", &ew, &eh, &extra) == 2 && ew > 0 && eh > 0 &&
        ew <= kMaxSide && eh <= kMaxSide) {
        *w = ew;
        *h = eh;
    }
}

} // namespace
} // namespace detail

using namespace detail;

HAB Initialize(const DisplayOptions& options) {
    State& s = S();
    if (s.initialized) return Fail(PMERR_ALREADY_INITIALIZED);
    int width, height;
    ChooseSize(options, &width, &height);
    DisplayKind kind = ChooseKind(options.kind);
    std::unique_ptr<Display> display =
        kind == DisplayKind::X11 ? MakeX11Display() : MakeHeadlessDisplay();
    // Open receives the size by pointer and may replace it, so the surface, system values and root
    // windows must be made after it, from the final numbers.
    if (!display || !display->Open(options.x11Display, &width, &height, Sink()))
        return Fail(PMERR_NO_DISPLAY);
    if (!MakeDesktopSurface(width, height)) return Fail(PMERR_NO_DISPLAY);
    // The state takes over the display only now that the surface exists too; before this point a
    // failure leaves the system uninitialized and the local pointer releases the display.
    s.display = std::move(display);
    s.displayKind = kind;
    s.initialized = true;
    s.hab = 1;
    ResetSysValues(width, height);
    ResetAtoms();
    ResetInput();
    ResetTimers();
    CreateRootWindows(width, height);
    if (!RegisterStandardClasses(s.hab)) return 0;
    return s.hab;
}

// There is a single queue, kept in the shared state, so the handle is always 1 and a repeated call
// only changes the size.
HMQ CreateMsgQueue(HAB, ULONG cmsg) {
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    if (cmsg == 0) return Fail(PMERR_INVALID_PARAMETER);
    s.haveQueue = true;
    s.queueSize = cmsg;
    return 1;
}

BOOL DestroyMsgQueue(HMQ) {
    State& s = S();
    if (!s.haveQueue) return Fail(PMERR_NO_MSG_QUEUE);
    // Messages still waiting are dropped, not delivered. The window system itself keeps running,
    // and a new queue can be created.
    s.posted.clear();
    s.cooked.clear();
    s.haveQueue = false;
    return TRUE;
}

BOOL Terminate(HAB) {
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    // Windows go first, while the classes, display and surface are all still there.
    DestroyAllWindows();
    // The entries are released in the loop and the map is emptied afterwards, so it is not changed
    // while being walked. Each entry's clip region is freed along with its presentation space.
    for (auto& [hps, info] : s.presSpaces) {
        cairo_region_destroy(info.clip);
        gpi::DestroyPS(hps);
    }
    s.presSpaces.clear();
    ResetQueue();
    ResetTimers();
    ResetInput();
    ResetAtoms();
    ResetClipboard();
    s.classes.clear();
    s.display.reset();
    if (s.surface) cairo_surface_destroy(s.surface);
    // Cleared so that no later call finds the destroyed surface.
    s.surface = nullptr;
    s.haveQueue = false;
    // From here on Initialize is accepted again.
    s.initialized = false;
    s.displayKind = DisplayKind::Default;
    s.clock = nullptr;
    return TRUE;
}

BOOL IsInitialized() { return S().initialized; }

DisplayKind QueryDisplayKind() { return S().displayKind; }

} // namespace pm
