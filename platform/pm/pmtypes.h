// Basic types of the window system: handles, message parameters, procedures.
// Layer: platform/pm.  Handles, window words and message parameters are
// pointer-sized; a handle is never reused within a run.
#pragma once

#include <cstdint>

#include "platform/gpi/gpitypes.h"

using HWND = uintptr_t;     // window handle; 0 is no window
using HAB = uintptr_t;      // anchor block of the (one) thread
using HMQ = uintptr_t;      // message queue
using MPARAM = intptr_t;    // message parameter
using MRESULT = intptr_t;   // message reply
using ULONG = uint32_t;

constexpr HWND NULLHANDLE = 0;
constexpr HWND HWND_DESKTOP = 1;   // the desktop window
constexpr HWND HWND_OBJECT = 2;    // parent of invisible object windows

// A window procedure: handle, message, first and second parameter.
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);
