// Input: the keyboard focus, activation, mouse capture, the pointer's
// position and shape, the shift states, and injection of input exactly as a
// display delivers it.  Layer: platform/pm.
//
// Activation works per level.  Windows of CS_FRAME classes are frames; each
// window keeps one active frame among its frame children: frames on the
// desktop form one level, frames inside a client window (the document
// windows of the main client) another.  Activating a frame activates every
// frame around it too, and brings each to the top of its siblings; the
// frame that loses the level gets WM_ACTIVATE FALSE first, then the new one
// WM_ACTIVATE TRUE (mp2 the other frame).  Each frame remembers the focus
// window it last held; activation gives that window the focus again (or the
// frame itself) when the focus is not inside the frame already.
//
// Mouse input goes to the window that holds the capture, otherwise to the
// topmost visible window under the pointer that takes it (CS_HITTEST classes
// are asked WM_HITTEST; a window in a disabled window refuses).  A button
// press first activates the frames around that window.  Button messages come
// as DOWN, UP and then CLICK when the release lands on the window of the
// press and the pointer moved less than SV_CXMOTIONSTART / SV_CYMOTIONSTART;
// a second press on the same window within SV_DBLCLKTIME and SV_CXDBLCLK /
// SV_CYDBLCLK of the first comes as DBLCLK instead of DOWN, and its release
// brings no CLICK.  Keyboard input goes to the focus window, else to the
// active desktop frame; WM_CHAR carries the character, the virtual key, the
// scan code, the shift states and the repeat state.
#pragma once

#include <string>

#include "platform/pm/pmmsg.h"
#include "platform/pm/pmtypes.h"
#include "platform/pm/resource.h"

// System pointers (QuerySysPointer).
constexpr LONG SPTR_ARROW = 1;
constexpr LONG SPTR_TEXT = 2;
constexpr LONG SPTR_WAIT = 3;
constexpr LONG SPTR_MOVE = 4;
constexpr LONG SPTR_SIZEWE = 5;
constexpr LONG SPTR_SIZENS = 6;
constexpr LONG SPTR_SIZENWSE = 7;
constexpr LONG SPTR_SIZENESW = 8;
constexpr LONG SPTR_ILLEGAL = 9;
constexpr LONG SPTR_HAND = 10;
constexpr LONG SPTR_COUNT = 10;

namespace pm {

// ---- Focus ---------------------------------------------------------------
// Gives hwnd the keyboard focus (0 or HWND_DESKTOP: no window has it).  The
// frames around it are activated first; then WM_SETFOCUS (hwnd, FALSE) goes
// to the window losing the focus and WM_SETFOCUS (old, TRUE) to hwnd.  When a
// procedure moves the focus again while it hears of the change, that later
// move wins and the rest of this one is dropped.
BOOL SetFocus(HWND hwnd);
// The focus window; 0 when none.
HWND QueryFocus();

// ---- Activation --------------------------------------------------------------
// Activates a frame (a window of a CS_FRAME class) and the frames around it.
BOOL SetActiveWindow(HWND frame);
// The active frame among the children of parent (HWND_DESKTOP: the desktop
// level); 0 when none.
HWND QueryActiveWindow(HWND parent);
// TRUE when the frame is the active one of its level.
BOOL IsWindowActive(HWND frame);

// ---- Mouse capture -----------------------------------------------------------
// Sends all mouse input to hwnd (0: releases the capture).  Fails with
// PMERR_CAPTURE_HELD while another window holds it.  Hiding or destroying the
// window releases it.
BOOL SetCapture(HWND hwnd);
HWND QueryCapture();

// ---- Pointer --------------------------------------------------------------------
// Pointer position in desktop coordinates.
BOOL QueryPointerPos(POINTL* pt);
// Moves the pointer; a WM_MOUSEMOVE follows as for any move.
BOOL SetPointerPos(LONG x, LONG y);
// A system pointer (SPTR_*); 0 for an unknown one.
HPOINTER QuerySysPointer(LONG id);
// Shows a pointer shape; QueryPointer tells the one shown.
BOOL SetPointer(HPOINTER pointer);
HPOINTER QueryPointer();
// A pointer from pointer resource id of module (NULLHANDLE: the program's):
// a handle for its picture and hot spot, the same for every load of one
// resource, valid for the run.  Such pointers serve as window icons and as
// pictures for the program to draw; SetPointer refuses them for now (the
// displays show system pointers only).  0 with the loader's error when the
// resource is missing.
HPOINTER LoadPointer(HMODULE module, ULONG id);
// The picture of a pointer from LoadPointer; null for any other handle.
const ImageResource* QueryPointerImage(HPOINTER pointer);

// ---- Keyboard and button state -------------------------------------------------
// KC_SHIFT, KC_CTRL and KC_ALT for the shift keys down now.
USHORT QueryShiftState();
// TRUE while the virtual key is held down.
BOOL IsKeyDown(USHORT vk);
// TRUE while mouse button 1, 2 or 3 is held down.
BOOL IsButtonDown(int button);

// ---- Injection -------------------------------------------------------------------
// Input enters here exactly as the display delivers it: desktop coordinates
// (y upwards) and the time of the event in milliseconds (0: the clock's now,
// see pmqueue.h).  It waits with the other input and becomes window messages
// when it is taken.  FALSE (PMERR_INPUT_FULL) when 1000 events are waiting.
BOOL InjectMouseMove(LONG x, LONG y, ULONG time = 0);
// button 1 (left), 2 (right) or 3 (middle).
BOOL InjectButton(int button, BOOL down, LONG x, LONG y, ULONG time = 0);
// Wheel notches at a point: > 0 away from the user (up; with horizontal,
// to the left), < 0 towards.  0 notches: PMERR_INVALID_PARAMETER.
BOOL InjectWheel(LONG notches, LONG x, LONG y, BOOL horizontal = FALSE, ULONG time = 0);
// A key: its virtual key (0 for none), the character it types (0 for none;
// the character without Ctrl or Alt applied), its scan code.  A press of a
// key that is down already is a repeat.
BOOL InjectKey(USHORT vk, uint32_t ch, BOOL down, unsigned scan = 0, ULONG time = 0);

// Conveniences: a move to (x, y), a press and a release there.
BOOL InjectClick(int button, LONG x, LONG y, ULONG time = 0);
// A press and a release of one key.
BOOL InjectKeyStroke(USHORT vk, uint32_t ch = 0, unsigned scan = 0);
// Each character of a UTF-8 text as a press and a release.
BOOL InjectText(const std::string& utf8);

} // namespace pm
