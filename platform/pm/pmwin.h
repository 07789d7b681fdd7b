// Windows: classes, creation and destruction, the parent and owner trees,
// z-order, position and size, text, styles, window words, subclassing and the
// default window procedure.  Layer: platform/pm.
//
// Coordinates are the platform's: a window's position is the bottom-left
// corner of its rectangle in its parent, y growing upwards; (0, 0) of a
// window is its own bottom-left pixel.  Every call that fails records the
// reason in the last-error record (pmerror.h); an unknown or destroyed handle
// gives PMERR_INVALID_HWND.  Handles are never reused within a run.
#pragma once

#include <string>
#include <vector>

#include "platform/pm/pmmsg.h"
#include "platform/pm/pmtypes.h"

// ---- Window styles (high half; the low half belongs to the class) ------
constexpr ULONG WS_VISIBLE = 0x00010000;
constexpr ULONG WS_DISABLED = 0x00020000;
constexpr ULONG WS_CLIPCHILDREN = 0x00040000;  // painting leaves the children alone
constexpr ULONG WS_CLIPSIBLINGS = 0x00080000;  // painting leaves higher siblings alone
constexpr ULONG WS_SAVEBITS = 0x00100000;      // accepted; the desktop surface keeps every pixel anyway
constexpr ULONG WS_MINIMIZED = 0x00200000;
constexpr ULONG WS_MAXIMIZED = 0x00400000;
constexpr ULONG WS_GROUP = 0x00800000;         // for dialogs: first of a group
constexpr ULONG WS_TABSTOP = 0x01000000;       // for dialogs: reached with Tab
constexpr ULONG WS_CLASSMASK = 0x0000FFFF;     // bits whose meaning is the class's

// ---- Class styles --------------------------------------------------------
constexpr ULONG CS_MOVENOTIFY = 0x0001;   // the windows receive WM_MOVE
constexpr ULONG CS_CLIPCHILDREN = 0x0002; // the windows get WS_CLIPCHILDREN
constexpr ULONG CS_CLIPSIBLINGS = 0x0004; // the windows get WS_CLIPSIBLINGS
constexpr ULONG CS_FRAME = 0x0008;        // the windows take part in activation (frames)
constexpr ULONG CS_HITTEST = 0x0010;      // the windows are asked WM_HITTEST
constexpr ULONG CS_SAVEBITS = 0x0020;     // accepted, no effect

// ---- Relations (QueryWindow) -------------------------------------------
constexpr LONG QW_PARENT = 1;
constexpr LONG QW_OWNER = 2;
constexpr LONG QW_TOP = 3;      // topmost child
constexpr LONG QW_BOTTOM = 4;   // bottommost child
constexpr LONG QW_NEXT = 5;     // next sibling below
constexpr LONG QW_PREV = 6;     // next sibling above

// ---- SetWindowPos flags; QueryWindowPos reports SWP_MINIMIZE / SWP_MAXIMIZE
//      and SWP_SHOW / SWP_HIDE as the state -----------------------------------
constexpr ULONG SWP_MOVE = 0x0001;
constexpr ULONG SWP_SIZE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0010;
constexpr ULONG SWP_HIDE = 0x0020;
constexpr ULONG SWP_ACTIVATE = 0x0040;
constexpr ULONG SWP_DEACTIVATE = 0x0080;
constexpr ULONG SWP_MINIMIZE = 0x0100;
constexpr ULONG SWP_MAXIMIZE = 0x0200;
constexpr ULONG SWP_RESTORE = 0x0400;
constexpr ULONG SWP_NOREDRAW = 0x1000;   // change without invalidating anything
constexpr ULONG SWP_NOADJUST = 0x2000;   // no WM_ADJUSTWINDOWPOS

// The window word of every standard class that belongs to the program.
constexpr LONG QWL_USER = 0;

namespace pm {

class PresParams;   // pmpresparam.h

// ---- Classes --------------------------------------------------------------
// Registers a window class: its procedure, CS_* style and the number of
// pointer-sized window words each of its windows carries (all 0 at
// creation).  Registering a name again replaces the class for windows
// created afterwards.  FALSE for a null procedure or an empty name.
BOOL RegisterClass(HAB hab, const char* className, PFNWP proc, ULONG classStyle, ULONG cWords);

// The class name of a window ("" on failure).
std::string QueryClassName(HWND hwnd);

// ---- Creation and destruction ---------------------------------------------
// Creates a window of a registered class as a child of parent (HWND_DESKTOP,
// HWND_OBJECT or a window), owned by owner (0 for none), at x, y with size
// cx, cy (negative sizes count as 0), in the z-order behind insertBehind
// (HWND_TOP, HWND_BOTTOM or a child of parent).  Sends WM_CREATE with the
// window complete (handle, parent, owner, id, text, position and the
// presentation parameters given); a non-zero reply destroys it again and
// CreateWindow fails.  Then WM_SIZE when the size is not 0, and, with
// WS_VISIBLE, the window is shown.  The window can be used, sent to and given
// children while it handles WM_CREATE.  Returns 0 on failure.
HWND CreateWindow(HWND parent, const char* className, const char* text, ULONG style, LONG x,
                  LONG y, LONG cx, LONG cy, HWND owner = 0, HWND insertBehind = HWND_TOP,
                  ULONG id = 0, void* ctlData = nullptr, const PresParams* presParams = nullptr);

// Destroys a window with all its children: hides it, moves the focus, the
// activation and the mouse capture out of it, drops its posted messages,
// sends WM_DESTROY to it and then to each child (the window first, so its
// children still exist while it handles the message).  Windows it owns are
// not destroyed; their owner becomes 0.  TRUE also when the window is already
// being destroyed.  The desktop and the object window cannot be destroyed.
BOOL DestroyWindow(HWND hwnd);

// TRUE when hwnd is a live window (the desktop and object window included).
BOOL IsWindow(HWND hwnd);

// ---- Relations --------------------------------------------------------------
// The window in relation rel (QW_*) to hwnd; 0 when there is none.
HWND QueryWindow(HWND hwnd, LONG rel);

// Moves hwnd under a new parent, keeping its position numerically (now
// measured in the new parent) and placing it at the top of its new siblings.
// Refuses a parent that is hwnd itself or one of its descendants.
BOOL SetParent(HWND hwnd, HWND newParent, BOOL redraw = TRUE);

// Sets the owner (0 for none).  Refuses an owner whose owner chain leads
// back to hwnd.
BOOL SetOwner(HWND hwnd, HWND newOwner);

// TRUE when hwnd lies below ancestor in the parent tree (not hwnd itself).
BOOL IsChild(HWND hwnd, HWND ancestor);

// The children of a window, topmost first, as they are now.
std::vector<HWND> EnumChildren(HWND parent);

// The first child (topmost first) with this id; 0 when none.
HWND WindowFromID(HWND parent, ULONG id);

// The topmost visible window under pt (in parent's coordinates) among the
// children of parent, descending into its children when children is TRUE;
// parent itself when pt lies inside it and no child covers it; 0 when pt lies
// outside parent.  Disabled windows count; no message is sent.
HWND WindowFromPoint(HWND parent, POINTL pt, BOOL children = TRUE);

// ---- Identity, text, styles -----------------------------------------------
ULONG QueryWindowId(HWND hwnd);
BOOL SetWindowId(HWND hwnd, ULONG id);

// Sets the window text (UTF-8) through WM_SETWINDOWPARAMS.
BOOL SetWindowText(HWND hwnd, const char* text);
// The length of the window text in bytes, through WM_QUERYWINDOWPARAMS.
LONG QueryWindowTextLength(HWND hwnd);
// Copies the text into buf (cchBuf bytes including the NUL, cut before a
// character that does not fit whole); returns the bytes copied.
LONG QueryWindowText(HWND hwnd, LONG cchBuf, char* buf);
// The whole window text ("" on failure).
std::string WindowText(HWND hwnd);

ULONG QueryWindowStyle(HWND hwnd);
// Changes the style bits under mask to those of bits.  WS_VISIBLE and
// WS_DISABLED change through ShowWindow and EnableWindow.
BOOL SetWindowStyle(HWND hwnd, ULONG bits, ULONG mask);

// ---- Visibility and enabling ---------------------------------------------
// Shows or hides a window: WM_SHOW when the state changes, the uncovered or
// covered area is invalidated; hiding moves the focus, the activation and the
// capture out of the window.
BOOL ShowWindow(HWND hwnd, BOOL show);
// TRUE when the window and every ancestor up to the desktop are visible.
BOOL IsWindowVisible(HWND hwnd);
// Enables or disables: WM_ENABLE when the state changes.  A disabled window,
// and every window inside it, receives no mouse input.
BOOL EnableWindow(HWND hwnd, BOOL enable);
// The window's own enabled state.
BOOL IsWindowEnabled(HWND hwnd);

// ---- Position, size, z-order --------------------------------------------
// Changes what swp-style flags say: SWP_MOVE (x, y), SWP_SIZE (cx, cy),
// SWP_ZORDER (behind insertBehind), SWP_SHOW / SWP_HIDE, SWP_ACTIVATE /
// SWP_DEACTIVATE, SWP_MINIMIZE / SWP_MAXIMIZE / SWP_RESTORE.  Sends
// WM_ADJUSTWINDOWPOS first (unless SWP_NOADJUST), WM_MINMAXFRAME for a state
// change, then WM_SIZE when the size changed and WM_MOVE (CS_MOVENOTIFY
// classes) when the position changed.  A minimized or maximized window keeps
// its earlier rectangle and gets it back with SWP_RESTORE.
BOOL SetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// Applies several SetWindowPos records in order; FALSE when one failed.
BOOL SetMultWindowPos(const SWP* swps, ULONG count);
// Position, size and state (fl: SWP_MINIMIZE, SWP_MAXIMIZE, SWP_SHOW or
// SWP_HIDE), with hwndInsertBehind the sibling above.
BOOL QueryWindowPos(HWND hwnd, SWP* swp);
// The window rectangle in its own coordinates: (0, 0, cx, cy).
BOOL QueryWindowRect(HWND hwnd, RECTL* rect);
// Maps points from one window's coordinates to another's (HWND_DESKTOP for
// desktop coordinates).
BOOL MapWindowPoints(HWND from, HWND to, POINTL* points, LONG count);

// ---- Window words --------------------------------------------------------
// Window words are pointer-sized slots 0 .. cWords-1 of the window's class;
// another index fails with PMERR_INVALID_INDEX.  Every standard control
// leaves word QWL_USER to the program (which binds its window objects there)
// and keeps its own state in the words after it.
void* QueryWindowPtr(HWND hwnd, LONG index);
BOOL SetWindowPtr(HWND hwnd, LONG index, void* p);
uintptr_t QueryWindowULong(HWND hwnd, LONG index);
BOOL SetWindowULong(HWND hwnd, LONG index, uintptr_t value);

// ---- Procedures ------------------------------------------------------------
// Replaces the window's procedure and returns the one it replaces (0 on
// failure); the new procedure passes what it does not handle to that one.
PFNWP SubclassWindow(HWND hwnd, PFNWP proc);
// The window's current procedure.
PFNWP QueryWindowProc(HWND hwnd);

// The default window procedure (defwnd.cpp):
//   WM_CLOSE posts WM_QUIT; WM_PAINT validates the update region; WM_CHAR is
//   sent to the owner (0 without one); a button-down gives the window the
//   focus; WM_MOUSEMOVE shows the arrow pointer; WM_HITTEST answers
//   HT_NORMAL, or HT_ERROR inside a disabled window; WM_SETWINDOWPARAMS and
//   WM_QUERYWINDOWPARAMS keep the window text; everything else replies 0.
MRESULT DefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Owners ---------------------------------------------------------------
// Sends WM_CONTROL (the window's id, code) with mp2 to the window's owner;
// the owner's reply, 0 without an owner.
MRESULT SendControlToOwner(HWND hwnd, USHORT code, MPARAM mp2);
// Sends WM_COMMAND (command, (source, 0)) to the window's owner.
MRESULT SendCommandToOwner(HWND hwnd, USHORT command, USHORT source);

} // namespace pm
