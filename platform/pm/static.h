// The static control: text with a mnemonic, filled rectangles, frames and
// the group box.  Layer: platform/pm.
//
// Styles (low half of the window style): one kind (SS_TEXT when none is
// given), and for text its alignment.  The text is the window text; "~"
// underlines the next character (the mnemonic a dialog matches), "~~" shows
// one "~".  Text breaks at line ends, and with SS_WORDBREAK also between
// words to fit the width.  Colours: PP_FOREGROUNDCOLORINDEX (text, the
// foreground rectangle and frame; default SYSCLR_WINDOWTEXT),
// PP_BACKGROUNDCOLORINDEX (behind text and inside frames and group boxes,
// default SYSCLR_DIALOGBACKGROUND; the background rectangle and frame use
// the static's own one, default SYSCLR_WINDOW), PP_DISABLEDFOREGROUNDCOLORINDEX.
// A group box or frame paints around the sibling windows that lie in it,
// whatever their z-order.  A static never takes the mouse (it is transparent
// to hit testing, so a group box does not hide the controls in it) nor the
// focus; its keys go to its owner.
//
// SS_ICON shows the pointer resource that the window text names as "#id"
// (the program's resources), centred in the window; a text that names
// none shows nothing.
//
// Not handled yet: bitmaps (SS_BITMAP), SM_SETHANDLE / SM_QUERYHANDLE,
// automatic sizing to the text.
#pragma once

#include "platform/pm/pmtypes.h"

// Kinds (SS_KINDMASK).
constexpr ULONG SS_TEXT = 0x0000;
constexpr ULONG SS_GROUPBOX = 0x0001;      // an etched frame with the text in its top edge
constexpr ULONG SS_FGNDRECT = 0x0002;      // filled with the foreground colour
constexpr ULONG SS_BKGNDRECT = 0x0003;     // filled with the background colour
constexpr ULONG SS_HALFTONERECT = 0x0004;  // filled with the shadow colour
constexpr ULONG SS_FGNDFRAME = 0x0005;     // a one-pixel frame in the foreground colour
constexpr ULONG SS_BKGNDFRAME = 0x0006;    // ... in the background colour
constexpr ULONG SS_HALFTONEFRAME = 0x0007; // ... in the shadow colour
constexpr ULONG SS_ICON = 0x0008;          // a pointer resource's picture ("#id")
constexpr ULONG SS_KINDMASK = 0x000F;
// Text alignment (SS_TEXT).
constexpr ULONG SS_LEFT = 0x0000;
constexpr ULONG SS_CENTER = 0x0010;
constexpr ULONG SS_RIGHT = 0x0020;
constexpr ULONG SS_TOP = 0x0000;
constexpr ULONG SS_VCENTER = 0x0040;
constexpr ULONG SS_BOTTOM = 0x0080;
constexpr ULONG SS_WORDBREAK = 0x0100;     // wrap between words
constexpr ULONG SS_NOMNEMONIC = 0x0200;    // "~" is shown as it is

namespace pm {

// Registers WC_STATIC and its style names.
BOOL RegisterStaticClass(HAB hab);

} // namespace pm
