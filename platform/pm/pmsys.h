// The window system as a whole: starting and ending it, the display it runs
// on, system values and the atom table.  Layer: platform/pm.
//
// Displays: headless (an off-screen desktop surface; the default when there
// is no DISPLAY, and in the tests, whose environment sets TBY_DISPLAY) and
// X11 (the desktop shown in one X window).  TBY_DISPLAY=headless or x11
// chooses one; TBY_DESKTOP_SIZE=WIDTHxHEIGHT sets the desktop's size.
// Without a size the X11 desktop takes the size of the screen (a size asked
// for is cut to fit it) and the headless one 1280x1024; the X11 desktop then
// follows its X window's size, and a resize keeps the frames on the desktop
// at their distance from its top, each frame's title bar in view.
#pragma once

#include <string>

#include "platform/pm/pmtypes.h"

// System values (QuerySysValue).  Sizes are pixels, times milliseconds.
constexpr LONG SV_CXSCREEN = 1;
constexpr LONG SV_CYSCREEN = 2;
constexpr LONG SV_CXVSCROLL = 3;       // width of a vertical scroll bar
constexpr LONG SV_CYHSCROLL = 4;       // height of a horizontal scroll bar
constexpr LONG SV_CYTITLEBAR = 5;
constexpr LONG SV_CXSIZEBORDER = 6;
constexpr LONG SV_CYSIZEBORDER = 7;
constexpr LONG SV_CXBORDER = 8;
constexpr LONG SV_CYBORDER = 9;
constexpr LONG SV_CXDLGFRAME = 10;
constexpr LONG SV_CYDLGFRAME = 11;
constexpr LONG SV_CXMINMAXBUTTON = 12;
constexpr LONG SV_CYMINMAXBUTTON = 13;
constexpr LONG SV_CXICON = 14;
constexpr LONG SV_CYICON = 15;
constexpr LONG SV_CXPOINTER = 16;
constexpr LONG SV_CYPOINTER = 17;
constexpr LONG SV_CYMENU = 18;
constexpr LONG SV_DBLCLKTIME = 19;     // longest time between the presses of a double click
constexpr LONG SV_CXDBLCLK = 20;       // largest distance between them
constexpr LONG SV_CYDBLCLK = 21;
constexpr LONG SV_CXMOTIONSTART = 22;  // a press moved this far is no click
constexpr LONG SV_CYMOTIONSTART = 23;
constexpr LONG SV_CXVSCROLLARROW = 24;
constexpr LONG SV_CYVSCROLLARROW = 25;
constexpr LONG SV_CXHSCROLLARROW = 26;
constexpr LONG SV_CYHSCROLLARROW = 27;
constexpr LONG SV_CMOUSEBUTTONS = 43;  // number of mouse buttons
constexpr LONG SV_LIMIT = 64;          // indexes run below this

namespace pm {

enum class DisplayKind {
    Default,    // TBY_DISPLAY, else X11 when DISPLAY is set, else headless
    Headless,
    X11,
};

struct DisplayOptions {
    DisplayKind kind = DisplayKind::Default;
    std::string x11Display;   // X display name; empty: DISPLAY
    int width = 0;            // desktop size; 0: TBY_DESKTOP_SIZE or the display's own
    int height = 0;
};

// Starts the window system for the thread on a display: the desktop and the
// object window exist afterwards.  0 (PMERR_NO_DISPLAY) when the display
// cannot be opened, PMERR_ALREADY_INITIALIZED when it runs already.
HAB Initialize(const DisplayOptions& options = {});
// Creates the message queue with room for cmsg posted messages.
HMQ CreateMsgQueue(HAB hab, ULONG cmsg);
// Destroys the queue; its messages are lost.
BOOL DestroyMsgQueue(HMQ hmq);
// Ends the window system: every window is destroyed (with WM_DESTROY), the
// display closed, classes, atoms, hooks and system values forgotten.
BOOL Terminate(HAB hab);
// TRUE while the window system runs.
BOOL IsInitialized();
// The display in use (Headless or X11); Default when not started.
DisplayKind QueryDisplayKind();

// ---- System values ---------------------------------------------------------
// The value (0 and PMERR_INVALID_INDEX for an unknown index).
LONG QuerySysValue(LONG index);
// Changes a value (the double-click time in a test, say); the screen size
// belongs to the display and cannot be set.
BOOL SetSysValue(LONG index, LONG value);

// ---- Atom table ----------------------------------------------------------------
// Names of 1 to 255 bytes, compared without regard to ASCII case.  Adding a
// name that is there already returns its atom and counts one more use;
// DeleteAtom removes one use and the entry with its last.
ATOM AddAtom(const char* name);
ATOM FindAtom(const char* name);
BOOL DeleteAtom(ATOM atom);
// The name of an atom ("" and PMERR_INVALID_ATOM when there is none).
std::string QueryAtomName(ATOM atom);
// Uses counted for an atom (0 when there is none).
ULONG QueryAtomUsage(ATOM atom);

} // namespace pm
