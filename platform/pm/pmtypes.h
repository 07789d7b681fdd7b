// Basic types of the window system: handles, message parameters, procedures,
// and the records that calls and messages pass.  Layer: platform/pm.
// Handles, window words and message parameters are pointer-sized; a handle is
// never reused within a run.
#pragma once

#include <cstdint>

#include "platform/gpi/gpitypes.h"

using HWND = uintptr_t;     // window handle; 0 is no window
using HAB = uintptr_t;      // anchor block of the (one) thread
using HMQ = uintptr_t;      // message queue
using HPOINTER = uintptr_t; // mouse pointer shape
using MPARAM = intptr_t;    // message parameter
using MRESULT = intptr_t;   // message reply
using ULONG = uint32_t;
using LONG = int32_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using BOOL = int;
using ATOM = ULONG;         // entry of the atom table; 0 is none

// Guarded: other libraries (glib under pango) define the same macros.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr HWND NULLHANDLE = 0;
constexpr HWND HWND_DESKTOP = 1;   // the desktop window
constexpr HWND HWND_OBJECT = 2;    // parent of invisible object windows
constexpr HWND HWND_TOP = 3;       // insert-behind: top of the z-order
constexpr HWND HWND_BOTTOM = 4;    // insert-behind: bottom of the z-order

// A window procedure: handle, message, first and second parameter.
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

// A message taken from the queue.
struct QMSG {
    HWND hwnd;      // addressee; 0 for a message to the queue itself (WM_QUIT)
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;     // milliseconds of the system clock when it was queued
    POINTL ptl;     // pointer position (desktop coordinates) at that time
};

// Position, size, z-order and state of a window (SetWindowPos, QueryWindowPos,
// WM_ADJUSTWINDOWPOS, WM_MINMAXFRAME).
struct SWP {
    ULONG fl;               // SWP_* flags: what to change, or the state queried
    LONG x;                 // left edge in the parent, y upwards
    LONG y;                 // bottom edge in the parent
    LONG cx;
    LONG cy;
    HWND hwndInsertBehind;  // HWND_TOP, HWND_BOTTOM or a sibling
    HWND hwnd;
};

// What WM_CREATE carries in its second parameter.
struct CREATESTRUCT {
    HWND hwndParent;
    HWND hwndOwner;
    HWND hwndInsertBehind;
    const char* pszClass;
    const char* pszText;
    ULONG flStyle;
    ULONG id;
    LONG x, y, cx, cy;
    void* pCtlData;
};

// Window parameters exchanged by WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS;
// this is how the window text travels, so that a class can keep its text
// elsewhere (an entry field keeps it in its editor).
struct WNDPARAMS {
    ULONG fsStatus;   // WPM_* flags: which fields are asked for or given
    ULONG cchText;    // bytes of text (without the terminating NUL)
    char* pszText;    // the text (UTF-8); for a query a buffer of cchText + 1
};
constexpr ULONG WPM_TEXT = 0x0001;     // pszText set / asked for
constexpr ULONG WPM_CCHTEXT = 0x0002;  // cchText set / asked for
