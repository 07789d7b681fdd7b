// The scroll bar control, vertical or horizontal.  Layer: platform/pm.
//
// A scroll bar keeps a position within a range and shows it by its slider;
// it never scrolls anything itself.  The user acts on it with the arrows at
// its ends, the page areas on either side of the slider, and the slider,
// which follows the pointer while it is dragged; the owner hears each act as
// WM_VSCROLL (SBS_VERT) or WM_HSCROLL with mp1 the scroll bar's id and mp2
// (position, command) as two shorts:
//   an arrow:     SB_LINEUP / SB_LINEDOWN (SB_LINELEFT / SB_LINERIGHT) on the press,
//   a page area:  SB_PAGEUP / SB_PAGEDOWN (SB_PAGELEFT / SB_PAGERIGHT) on the press,
//   the slider:   SB_SLIDERTRACK with each new position while it is dragged,
//                 SB_SLIDERPOSITION with the final one when it is let go,
//   then, on every release, SB_ENDSCROLL.
// Line and page commands carry the current position; the owner moves it
// with SBM_SETPOS.  The slider's final position becomes the scroll bar's
// position before SB_SLIDERPOSITION is sent.  The vertical scroll bar's
// first value is at its top, the horizontal one's at its left.  With the
// focus, the arrow keys and Page Up / Page Down act as the arrows and the
// page areas; Home and End set the first and last value and send
// SB_SLIDERPOSITION with it.  An arrow or page area held down acts again
// after 400 ms and then every 50 ms (timer 1 of the scroll bar) while the
// pointer stays on it.  WM_MOUSEWHEEL scrolls three lines a notch (then
// SB_ENDSCROLL) and answers TRUE, or FALSE when there is nothing to scroll.
//
// Ranges: SBM_SETSCROLLBAR takes any first and last value.  A last value
// below the first (a list shorter than its window gives such a range) and a
// range of one value leave nothing to scroll: the position stays at the
// first value, the slider is not shown and the scroll bar sends no
// commands.  SBM_QUERYRANGE answers the range as it was given.  The slider's
// length is visible : total of SBM_SETTHUMBSIZE (SBS_THUMBSIZE or not), at
// least a few pixels and at most the whole track; a total of 0 (nothing to
// show) fills the track, without dividing by it.  Positions and ranges are
// shorts, as the messages carry them.
//
// Colours: the scroll bar's own PP_BACKGROUNDCOLORINDEX for the track (not
// inherited; without one the track is a checker of the light and middle
// button colours); arrows and slider in the button colours.
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// Styles.
constexpr ULONG SBS_HORZ = 0x0000;
constexpr ULONG SBS_VERT = 0x0001;
constexpr ULONG SBS_THUMBSIZE = 0x0002;  // accepted: the slider's length always follows SBM_SETTHUMBSIZE
constexpr ULONG SBS_AUTOTRACK = 0x0004;  // accepted: the slider always follows the pointer

// Messages.
constexpr ULONG SBM_SETSCROLLBAR = PM_BLOCK_SCROLLBAR + 0;  // mp1 position, mp2 (first, last)
                                                            // as shorts; reply TRUE
constexpr ULONG SBM_SETPOS = PM_BLOCK_SCROLLBAR + 1;        // mp1 position (kept in the range)
constexpr ULONG SBM_QUERYPOS = PM_BLOCK_SCROLLBAR + 2;      // reply the position
constexpr ULONG SBM_QUERYRANGE = PM_BLOCK_SCROLLBAR + 3;    // reply (first, last) as shorts
constexpr ULONG SBM_SETTHUMBSIZE = PM_BLOCK_SCROLLBAR + 4;  // mp1 (visible, total) as shorts

// Commands (high short of mp2 of WM_VSCROLL and WM_HSCROLL).
constexpr USHORT SB_LINEUP = 1;
constexpr USHORT SB_LINEDOWN = 2;
constexpr USHORT SB_PAGEUP = 3;
constexpr USHORT SB_PAGEDOWN = 4;
constexpr USHORT SB_SLIDERPOSITION = 5;
constexpr USHORT SB_SLIDERTRACK = 6;
constexpr USHORT SB_ENDSCROLL = 7;
constexpr USHORT SB_LINELEFT = SB_LINEUP;
constexpr USHORT SB_LINERIGHT = SB_LINEDOWN;
constexpr USHORT SB_PAGELEFT = SB_PAGEUP;
constexpr USHORT SB_PAGERIGHT = SB_PAGEDOWN;

namespace pm {

// Registers WC_SCROLLBAR and its style names.
BOOL RegisterScrollBarClass(HAB hab);

} // namespace pm
