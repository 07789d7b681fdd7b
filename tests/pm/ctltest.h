// Support for the tests of the standard controls: keys with shift states,
// clicks at window points, and reading a control's window text.
#pragma once

#include <string>

#include "platform/pm/ctlsupport.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace ctl = pm::ctl;

// Shift states held around a key stroke.
constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;

// Injects one key stroke (with the shift keys of mods held around it).
inline void Press(USHORT vk, unsigned mods = 0, uint32_t ch = 0) {
    if (mods & kShift) pm::InjectKey(VK_SHIFT, 0, TRUE);
    if (mods & kCtrl) pm::InjectKey(VK_CTRL, 0, TRUE);
    if (mods & kAlt) pm::InjectKey(VK_ALT, 0, TRUE);
    pm::InjectKeyStroke(vk, ch);
    if (mods & kAlt) pm::InjectKey(VK_ALT, 0, FALSE);
    if (mods & kCtrl) pm::InjectKey(VK_CTRL, 0, FALSE);
    if (mods & kShift) pm::InjectKey(VK_SHIFT, 0, FALSE);
}

// WM_CONTROL's first parameter for a control id and notification code.
inline MPARAM Ctl(USHORT id, USHORT code) { return pm::MPFromShorts(id, code); }

} // namespace pmtest
