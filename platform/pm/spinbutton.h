// The spin button (class WC_SPINBUTTON): a one-line field with an up and a
// down arrow that steps through a numeric range or a list of values; its
// styles, messages and notifications.  Layer: platform/pm.
//
// The window text is the field's text.  Whenever that text is a valid value
// (a whole number within the limits, or one of the list's values) it is the
// current value; spinning starts from the current value and puts the new one
// into the field.  Spinning past either end wraps around to the other.
//
// Owners receive WM_CONTROL (id, code) with the spin button's handle as mp2.
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// ---- Styles (low half of the window style) ------------------------------
constexpr ULONG SPBS_MASTER = 0x0001;       // accepted; every spin button shows its own arrows
constexpr ULONG SPBS_NUMERICONLY = 0x0002;  // only digits (and a leading minus) can be typed
constexpr ULONG SPBS_READONLY = 0x0004;     // nothing can be typed; the arrows still spin
constexpr ULONG SPBS_JUSTRIGHT = 0x0008;    // the text is right-aligned (left without this or JUSTCENTER)
constexpr ULONG SPBS_JUSTCENTER = 0x0010;
constexpr ULONG SPBS_NOBORDER = 0x0020;     // no frame around the field
constexpr ULONG SPBS_FASTSPIN = 0x0040;     // a held key spins faster the longer it is held

// ---- Messages -------------------------------------------------------------
// mp1 upper limit, mp2 lower limit: the values become the whole numbers of
// that range (a list of values is dropped); the current value is moved into
// the range.  FALSE when lower > upper.
constexpr ULONG SPBM_SETLIMITS = PM_BLOCK_SPINBUTTON + 0;
// mp1 LONG* upper, mp2 LONG* lower (either may be null).  Reply TRUE.
constexpr ULONG SPBM_QUERYLIMITS = PM_BLOCK_SPINBUTTON + 1;
// mp1 const char* const* values, mp2 their count: the values become the
// list (copied); the first is current.  FALSE for a null list with a count.
constexpr ULONG SPBM_SETARRAY = PM_BLOCK_SPINBUTTON + 2;
// mp1 the value (numeric) or the index in the list; it is shown.  FALSE
// when out of range.
constexpr ULONG SPBM_SETCURRENTVALUE = PM_BLOCK_SPINBUTTON + 3;
// mp1 where the value goes: a LONG* (the number, or the index in the list)
// when the size in mp2 is 0, else a char buffer of that size (the text, cut
// to whole characters); mp2 (size, SPBQ_* what to do with the field).
// Reply TRUE when the field holds a valid value.
constexpr ULONG SPBM_QUERYVALUE = PM_BLOCK_SPINBUTTON + 4;
constexpr ULONG SPBM_SPINUP = PM_BLOCK_SPINBUTTON + 5;     // mp1 steps; reply TRUE
constexpr ULONG SPBM_SPINDOWN = PM_BLOCK_SPINBUTTON + 6;   // mp1 steps; reply TRUE
// mp1 the most characters the user may type into the field (0: no limit).
constexpr ULONG SPBM_SETTEXTLIMIT = PM_BLOCK_SPINBUTTON + 7;

// SPBM_QUERYVALUE: what happens to the field.
constexpr USHORT SPBQ_UPDATEIFVALID = 0;  // nothing: a valid text is the current value already
constexpr USHORT SPBQ_ALWAYSUPDATE = 1;   // an invalid text is replaced by the current value
constexpr USHORT SPBQ_DONOTUPDATE = 2;    // the field stays as it is

// ---- Notifications (WM_CONTROL) -------------------------------------------
constexpr USHORT SPBN_UPARROW = 1;    // the up arrow or the Up key spun the value
constexpr USHORT SPBN_DOWNARROW = 2;
constexpr USHORT SPBN_ENDSPIN = 3;    // the arrow or key was released
constexpr USHORT SPBN_CHANGE = 4;     // the field's text changed
constexpr USHORT SPBN_SETFOCUS = 5;
constexpr USHORT SPBN_KILLFOCUS = 6;

namespace pm {

// Registers WC_SPINBUTTON and its style names.
BOOL RegisterSpinButtonClass(HAB hab);

} // namespace pm
