// The button control: push buttons, check boxes and radio buttons.
// Layer: platform/pm.
//
// A push button, clicked, sends its owner WM_COMMAND (its id, CMDSRC_PUSHBUTTON);
// a check box or radio button sends WM_CONTROL (its id, BN_CLICKED) with
// its window as mp2.  A click is a press and release of mouse button 1 on
// the button (the button looks pressed while the pointer stays on it), the
// Space key (pressed on the key's press, clicked on its release) or
// BM_CLICK.  The automatic kinds change their own state before they notify:
// an auto check box toggles; an auto radio button checks itself and clears
// the other auto radio buttons of its group.  A group is a run of sibling
// windows in z-order (from the top, QW_NEXT, which is the order of a
// dialog's controls) that begins at a window with WS_GROUP and ends before
// the next one.  BM_SETCHECK sets the state without notifying anyone.
//
// The text is the window text, with "~" before the mnemonic.  The default
// push button (BS_DEFAULT, moved by BM_SETDEFAULT) has a dark outline; the
// focus shows as a dotted frame; a disabled button greys its text.  Colours:
// PP_FOREGROUNDCOLORINDEX (text, default SYSCLR_WINDOWTEXT),
// PP_BACKGROUNDCOLORINDEX (face, default SYSCLR_BUTTONMIDDLE),
// PP_DISABLEDFOREGROUNDCOLORINDEX.  Keys other than Space go to the owner,
// so that a dialog sees Tab, Enter, Esc and the arrows.
//
// Not handled yet: three-state check boxes, owner-drawn (user) buttons,
// bitmaps and icons on buttons, repeating while held.
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// Kinds (BS_KINDMASK); BS_AUTO marks the kinds that change their own state.
constexpr ULONG BS_PUSHBUTTON = 0x0000;
constexpr ULONG BS_CHECKBOX = 0x0001;
constexpr ULONG BS_RADIOBUTTON = 0x0002;
constexpr ULONG BS_AUTO = 0x0004;
constexpr ULONG BS_AUTOCHECKBOX = BS_CHECKBOX | BS_AUTO;
constexpr ULONG BS_AUTORADIOBUTTON = BS_RADIOBUTTON | BS_AUTO;
constexpr ULONG BS_KINDMASK = 0x0007;
// Flags.
constexpr ULONG BS_DEFAULT = 0x0100;         // the default push button of a dialog
constexpr ULONG BS_NOPOINTERFOCUS = 0x0200;  // a click does not take the focus

// Messages.
constexpr ULONG BM_CLICK = PM_BLOCK_BUTTON + 0;         // clicks as the user would; reply TRUE
constexpr ULONG BM_QUERYCHECK = PM_BLOCK_BUTTON + 1;    // reply 1 checked, 0 not
constexpr ULONG BM_SETCHECK = PM_BLOCK_BUTTON + 2;      // mp1 the new state (0 or 1); reply the old
constexpr ULONG BM_QUERYCHECKINDEX = PM_BLOCK_BUTTON + 3;  // reply the 0-based index of the
                                                           // checked radio button of the group, -1 none
constexpr ULONG BM_QUERYHILITE = PM_BLOCK_BUTTON + 4;   // reply TRUE while it looks pressed
constexpr ULONG BM_SETHILITE = PM_BLOCK_BUTTON + 5;     // mp1 TRUE pressed look; reply the old
constexpr ULONG BM_SETDEFAULT = PM_BLOCK_BUTTON + 6;    // mp1 TRUE makes it the default button

// Notification codes (WM_CONTROL, high short of mp1).
constexpr USHORT BN_CLICKED = 1;
constexpr USHORT BN_DBLCLICKED = 2;

namespace pm {

// Registers WC_BUTTON and its style names.
BOOL RegisterButtonClass(HAB hab);

} // namespace pm
