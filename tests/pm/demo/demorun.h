// What the window system's demonstrations share: opening the display with a
// message queue, and at the end either writing the desktop to a PNG file (on
// the headless display) or running until the X window is closed.
// Layer: tests (demonstrations); calls platform/pm.
#pragma once

#include <cstdio>

#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"

namespace demo {

// Opens the display and makes the message queue; 0, with a message naming
// the program, when the display cannot be opened.
inline HAB Start(const char* program) {
    HAB hab = pm::Initialize();
    if (!hab) {
        std::fprintf(stderr, "%s: the display cannot be opened\n", program);
        return 0;
    }
    pm::CreateMsgQueue(hab, 100);
    return hab;
}

// Shows what the demonstration made and ends the window system; the
// program's exit status.  On the headless display it handles what is
// pending and writes the desktop to out (1 without out, or when it cannot be
// written); on the X11 display it runs until the X window is closed.
inline int ShowAndEnd(HAB hab, const char* out) {
    if (pm::QueryDisplayKind() == pm::DisplayKind::Headless) {
        pm::ProcessPending(hab);
        bool ok = out && pm::SaveDesktopPng(out);
        pm::Terminate(hab);
        return ok ? 0 : 1;
    }
    pm::RunMessageLoop(hab);
    pm::Terminate(hab);
    return 0;
}

} // namespace demo
