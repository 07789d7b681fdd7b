// A mouse drag as the display delivers one: a move to the start, the
// button pressed, a move half way and one to the end, the button released
// there.  The caller dispatches what was injected.
#pragma once

#include "platform/pm/pminput.h"

namespace tbytest {

// button 1 (left), 2 (right) or 3 (middle); points on the desktop.
inline void InjectDrag(int button, POINTL from, POINTL to) {
    pm::InjectMouseMove(from.x, from.y);
    pm::InjectButton(button, TRUE, from.x, from.y);
    pm::InjectMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    pm::InjectMouseMove(to.x, to.y);
    pm::InjectButton(button, FALSE, to.x, to.y);
}

} // namespace tbytest
