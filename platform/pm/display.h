// The display back ends behind the window system: what the window manager
// asks of a display and what a display hands back.  Internal to
// platform/pm.
//
// A display owns no windows: it shows the desktop surface (which the window
// system owns), turns its device's input into raw input events (RawInput, in
// desktop coordinates with y upwards) and reports damage and resizes.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/pm/pmsys.h"
#include "platform/pm/pmtypes.h"

namespace pm::detail {

// What a display reports back to the window system.
class DisplaySink {
public:
    virtual ~DisplaySink() = default;
    virtual void OnMouseMove(LONG x, LONG y, ULONG time) = 0;
    virtual void OnButton(int button, bool down, LONG x, LONG y, ULONG time) = 0;
    virtual void OnKey(USHORT vk, uint32_t ch, bool down, unsigned scan, ULONG time) = 0;
    // Wheel notches at a point (> 0 away from the user, or to the left).
    virtual void OnWheel(int notches, bool horizontal, LONG x, LONG y, ULONG time) = 0;
    // The device's view was resized: the desktop takes the new size.
    virtual void OnResize(int width, int height) = 0;
    // The user asked to close the desktop (its X window).
    virtual void OnCloseRequest() = 0;
};

// What the display asks of the clipboard while the program owns the
// clipboard it shares with other programs (clipboard.cpp implements it).
class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    // The text to give another program (UTF-8, no NUL); false when there is none.
    virtual bool ClipboardText(std::string* text) = 0;
    // Another program has taken the clipboard.
    virtual void ClipboardLost() = 0;
};

class Display {
public:
    virtual ~Display() = default;
    // Opens the device for a desktop of *width x *height; false on failure.
    // 0 for either asks for the device's own size (the screen's); a device
    // smaller than asked gives what fits.  Either way *width and *height
    // are the desktop's size afterwards.
    virtual bool Open(const std::string& name, int* width, int* height, DisplaySink* sink) = 0;
    // Shows the pixels of the surface inside the region (device coordinates).
    virtual void Show(cairo_surface_t* surface, const cairo_region_t* damage) = 0;
    // Reads what the device has waiting, without blocking, and reports it.
    virtual void Pump() = 0;
    // Waits up to timeoutMs (negative: for ever) for device input and reports
    // it; false when the device can never deliver anything.
    virtual bool Wait(int timeoutMs) = 0;
    virtual void SetPointerShape(LONG sptr) = 0;
    // Moves the device's pointer (desktop coordinates); false when the
    // display has no pointer of its own, and the caller then reports the
    // move itself.
    virtual bool WarpPointer(LONG x, LONG y) = 0;
    virtual DisplayKind Kind() const = 0;
    // While a window holds the mouse capture the device's pointer is held
    // too, so that a drag leaving the device's view goes on (the headless
    // display has nothing to hold).
    virtual void GrabPointer(bool grab) { (void)grab; }
    // What the device's screen shows, read back from it as an RGB24 image
    // surface the caller destroys; null when the device has no screen of
    // its own (the headless display shows only the desktop surface).
    virtual cairo_surface_t* CaptureScreen() { return nullptr; }

    // The clipboard shared with other programs; a display without one (the
    // headless display) keeps these defaults.  The program becomes its
    // owner, answering requests from source, or gives it up (source null).
    virtual void SetClipboardOwner(ClipboardSource* source) { (void)source; }
    // Whether another program owns it.
    virtual bool ForeignClipboardOwner() { return false; }
    // Reads the text another program holds there (UTF-8); false when no
    // other program owns it, it has no text, or it does not answer in time.
    virtual bool FetchClipboardText(std::string* text) {
        (void)text;
        return false;
    }
};

std::unique_ptr<Display> MakeHeadlessDisplay();
// Null when this build has no X11 back end.
std::unique_ptr<Display> MakeX11Display();

} // namespace pm::detail
