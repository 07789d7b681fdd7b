// Internal state of the window system, shared by its files: the window
// records, the class table, the queues, focus, capture and the display.
// Internal to platform/pm; nothing outside this folder includes it.
//
// Windows refer to each other by handle, never by pointer: any message sent
// may destroy any window, so code that sent a message looks windows up again
// by handle afterwards (Find returns null for a destroyed one).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/pm/display.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmtypes.h"

namespace pm::detail {

struct WinClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;     // CS_*
    ULONG words = 0;     // pointer-sized window words per window
};

struct Window {
    HWND hwnd = 0;
    std::string className;
    PFNWP proc = nullptr;
    ULONG classStyle = 0;
    ULONG style = 0;                 // WS_* and the class's low half
    ULONG id = 0;
    std::string text;
    HWND parent = 0;
    HWND owner = 0;                  // may name a destroyed window: check with Find
    std::vector<HWND> children;      // z-order, topmost first
    LONG x = 0, y = 0, cx = 0, cy = 0;   // in the parent, y upwards
    LONG restoreX = 0, restoreY = 0, restoreCx = 0, restoreCy = 0;  // before min/max
    std::vector<uintptr_t> words;
    std::vector<std::pair<ULONG, std::vector<uint8_t>>> presParams;
    cairo_region_t* update = nullptr;   // window-relative, y down from the top edge
    uint64_t invalidations = 0;         // grows with every invalidation
    HWND activeChild = 0;               // the active frame among the children
    HWND lastFocus = 0;                 // frames: the focus window it last held
    bool destroying = false;

    ~Window() {
        if (update) cairo_region_destroy(update);
    }
};

// Raw input as the display delivers it.
struct RawInput {
    enum Kind { Move, ButtonDown, ButtonUp, KeyDown, KeyUp, Wheel } kind;
    LONG x = 0, y = 0;      // desktop coordinates, y upwards
    int button = 0;         // Wheel: the notches
    bool horizontal = false;   // Wheel: sideways
    USHORT vk = 0;
    uint32_t ch = 0;
    unsigned scan = 0;
    ULONG time = 0;
};

// A presentation space handed out by BeginPaint, GetPS or GetScreenPS.
struct PSInfo {
    HWND hwnd;
    cairo_region_t* clip;   // device coordinates; what the PS may have drawn
    bool paint;             // from BeginPaint
};

// A running timer (timer.cpp).
struct TimerEntry {
    HWND hwnd;      // 0: WM_TIMER goes to the queue itself
    ULONG id;
    ULONG period;   // milliseconds, at least 1
    ULONG due;      // clock time of the next WM_TIMER
};

struct ClickState {
    HWND downWindow = 0;     // window that received the press
    LONG downX = 0, downY = 0;
    bool moved = false;      // the pointer left the click tolerance
    bool wasDblClk = false;  // the press came as a double click
    HWND lastPressWindow = 0;    // for double-click detection
    ULONG lastPressTime = 0;
    LONG lastPressX = 0, lastPressY = 0;
    bool lastPressValid = false;
};

struct State {
    bool initialized = false;
    bool haveQueue = false;
    ULONG queueSize = 0;
    HAB hab = 0;
    HWND nextHandle = 0x10000;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::map<std::string, WinClass> classes;

    std::deque<QMSG> posted;
    std::deque<QMSG> cooked;         // input turned into messages, hooks applied
    std::deque<RawInput> raw;
    HWND paintHwnd = 0;              // the WM_PAINT last taken, to validate it
    uint64_t paintInvalidations = 0; //   when its procedure does not

    int sendDepth = 0;
    HWND focus = 0;
    uint64_t focusGeneration = 0;
    HWND capture = 0;
    bool pointerGrabbed = false;     // the display holds its pointer for the capture
    POINTL pointer{0, 0};
    HPOINTER pointerShape = 0;
    USHORT shift = 0;                // KC_SHIFT / KC_CTRL / KC_ALT held
    std::vector<uint32_t> keysDown;  // keys held (virtual key, scan code or character)
    USHORT loneShift = 0;            // a shift key pressed with no other key since
    bool buttonDown[4] = {false, false, false, false};
    ClickState clicks[4];            // index 1 to 3

    std::vector<std::pair<int, InputHook>> inputHooks;
    int nextHookId = 1;
    IdleHook idleHook;
    MessageSpy spy;
    Clock clock;

    std::vector<TimerEntry> timers;
    ULONG nextQueueTimerId = 0;
    bool timerCutoffSet = false;     // ProcessPending: timers due by timerCutoff only,
    ULONG timerCutoff = 0;           //   so each fires at most once per call

    LONG sysValues[SV_LIMIT] = {};
    struct AtomEntry {
        std::string name;
        ULONG uses;
    };
    std::map<ATOM, AtomEntry> atoms;
    ATOM nextAtom = 0xC000;

    std::unique_ptr<Display> display;
    DisplayKind displayKind = DisplayKind::Default;
    cairo_surface_t* surface = nullptr;   // the desktop
    std::unordered_map<HPS, PSInfo> presSpaces;
};

State& S();
Window* Find(HWND hwnd);
// Find, recording PMERR_INVALID_HWND when there is no such window.
Window* Lookup(HWND hwnd);
// Calls the window's procedure (spy, depth); the caller looks the window up
// again afterwards.
MRESULT Deliver(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, SpyKind kind);
// Sends when the window (still) exists; 0 otherwise, recording nothing.
MRESULT SendIfAlive(HWND hwnd, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0);

// ---- Windows (win.cpp) ------------------------------------------------------
// Makes the desktop (width x height, visible) and the object window.
void CreateRootWindows(int width, int height);
// Destroys every window, the roots last.
void DestroyAllWindows();
MRESULT DesktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Takes the frame off its level: another frame of the level becomes active,
// or none.  The frame gets WM_ACTIVATE FALSE.
void DeactivateFrame(HWND frame);

// ---- Geometry (win.cpp) ---------------------------------------------------
// Bottom-left corner of the window in desktop coordinates.
POINTL DesktopOrigin(const Window* w);
// The window's rectangle on the desktop surface (device: y down).
cairo_rectangle_int_t DeviceRect(const Window* w);
// The window and all its ancestors are visible and it hangs under the desktop.
bool IsShowing(const Window* w);
// hwnd is w or below it.
bool InSubtree(HWND hwnd, HWND root);
// The frames around hwnd (CS_FRAME windows among it and its ancestors),
// outermost first.
std::vector<HWND> FrameChain(HWND hwnd);
// Puts w at the top of its siblings (no invalidation).
void RaiseToTop(Window* w);
// Whether the window is disabled itself or inside a disabled window.
bool IsDisabledInTree(const Window* w);

// ---- Painting (paint.cpp) ---------------------------------------------------
// The part of the desktop surface where the window shows (device
// coordinates), without its children when clipChildren.
cairo_region_t* VisibleRegion(const Window* w, bool clipChildren);
// Invalidates, in every showing window, the part of area (device
// coordinates) where it shows.
void InvalidateDesktopArea(const cairo_region_t* area);
// Invalidates the whole window (and its children).
void InvalidateWhole(Window* w);
// The first showing window (parents before children, lower siblings first)
// under root with a non-empty update region; 0 when none.
HWND FindWindowToPaint(HWND root);
void DropUpdate(Window* w);
// The display shows the damaged part of the surface.
void ShowDamage(const cairo_region_t* damage);
// Makes a new desktop surface of the given size (the old content is kept
// where it fits).
bool MakeDesktopSurface(int width, int height);

// ---- Focus and activation (focus.cpp) ------------------------------------------
// Activates the frames around hwnd, outermost first.
void ActivateChain(HWND hwnd);
// ActivateChain, then, when the focus is not inside the innermost frame, it
// goes to the window that frame last gave it to (or the frame).
void ActivateAndRestoreFocus(HWND hwnd);
// Moves focus, activation and capture out of the subtree of w, which is going
// away (hidden or destroyed).
void EvacuateSubtree(HWND hwnd);
void SetFocusInternal(HWND hwnd);

// ---- Input (input.cpp) -------------------------------------------------------------
// Turns the oldest raw input event into messages (input hooks applied) at
// the end of the cooked queue; false when there was none.
bool CookOne();
bool PushRaw(const RawInput& in);
// Tells the display whether a window holds the capture now (after a change).
void SyncPointerGrab();
DisplaySink* Sink();
void ResetInput();

// ---- Queue (message.cpp) ---------------------------------------------------------
// Drops posted and cooked messages for windows of the subtree of hwnd.
void PurgeMessages(HWND hwnd);
void ResetQueue();

// ---- Timers (timer.cpp) -------------------------------------------------------------
// Takes the WM_TIMER of the timer due longest that matches the filter; with
// remove, its next period starts now.  False when none is due.
bool TakeTimer(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove);
// Milliseconds of the system's clock until the next timer is due (0: one is
// due now); -1 when there is no timer, or a test's clock is installed, whose
// time does not pass by waiting.
int MsUntilNextTimer();
// Stops the window's timers (it is destroyed).
void DropTimers(HWND hwnd);
void ResetTimers();

// ---- System values and atoms (sysval.cpp) --------------------------------------------
void ResetSysValues(int width, int height);
void ResetAtoms();

// ---- Clipboard (clipboard.cpp) ------------------------------------------------------------
// Forgets the clipboard's data and gives up the shared clipboard; before the
// display closes.
void ResetClipboard();

} // namespace pm::detail
