// The list box control: a list of text items with a selection and its own
// vertical scroll bar.  Layer: platform/pm.
//
// Items are numbered from 0 and carry a text and a handle (a pointer-sized
// value of the program's).  A single-selection list box keeps at most one
// item selected; LS_MULTIPLESEL lets a click or Space select and deselect
// items one by one; LS_EXTENDEDSEL selects one item per click, Ctrl+click
// adds or removes one, Shift+click and Shift with the keys select the run
// from the anchor.  The cursor (the item with the dotted frame while the
// list has the focus) is moved by Up, Down, Page Up, Page Down, Home and
// End (the first Up or Down while nothing is selected selects the cursor
// item where it is), by a click and by typing: each character typed within a second of the
// last extends a prefix, and the next item whose text begins with it (case
// ignored, wrapping to the top) becomes the cursor.  Outside LS_MULTIPLESEL
// the selection follows the cursor.  Dragging with button 1 held moves the
// selection with the pointer (a single or extended list).
//
// The owner hears, by WM_CONTROL (the list box's id, code) with the list
// box's window as mp2: LN_SELECT when the selection changed, by the user or
// by LM_SELECTITEM; LN_ENTER on a double click and on the Enter keys;
// LN_SCROLL when the top item changed; LN_SETFOCUS and LN_KILLFOCUS.  Other
// keys (Tab, Esc, Alt combinations ...) go to the owner.
//
// The scroll bar is a child scroll bar along the right edge, owned by the
// list box; it gets the range 0 .. count − visible (below 0 while all items
// fit, which leaves it with nothing to scroll) and the slider visible :
// count.
//
// Colours: PP_FOREGROUNDCOLORINDEX (SYSCLR_WINDOWTEXT),
// PP_BACKGROUNDCOLORINDEX (SYSCLR_WINDOW), PP_HILITEFOREGROUNDCOLORINDEX and
// PP_HILITEBACKGROUNDCOLORINDEX (selected items), PP_BORDERCOLORINDEX,
// PP_DISABLEDFOREGROUNDCOLORINDEX.  The font sets the item height (its
// line height + 2).  Case is ignored for the letters A to Z only.
//
// Not handled yet: owner-drawn items, horizontal scrolling, inserting many
// items in one message, scrolling by itself while a drag is held outside.
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// Styles.
constexpr ULONG LS_MULTIPLESEL = 0x0001;
constexpr ULONG LS_EXTENDEDSEL = 0x0002;
constexpr ULONG LS_NOPOINTERFOCUS = 0x0004;  // a click does not take the focus (a combo box's list)

// Special indexes.
constexpr LONG LIT_END = -1;             // LM_INSERTITEM: after the last item
constexpr LONG LIT_SORTASCENDING = -2;   // LM_INSERTITEM: in ascending order (case ignored)
constexpr LONG LIT_SORTDESCENDING = -3;  // LM_INSERTITEM: in descending order
constexpr LONG LIT_FIRST = -1;           // LM_QUERYSELECTION, LM_SEARCHSTRING: from the start
constexpr LONG LIT_NONE = -1;            // no item (replies; LM_SELECTITEM: every item)
constexpr LONG LIT_ERROR = -4;           // a reply for a bad index

// LM_SEARCHSTRING options (low short of mp1).  Without LSS_PREFIX or
// LSS_SUBSTRING the whole text must match.
constexpr USHORT LSS_CASESENSITIVE = 0x0001;
constexpr USHORT LSS_PREFIX = 0x0002;
constexpr USHORT LSS_SUBSTRING = 0x0004;

// Messages.
constexpr ULONG LM_QUERYITEMCOUNT = PM_BLOCK_LISTBOX + 0;   // reply the number of items
constexpr ULONG LM_INSERTITEM = PM_BLOCK_LISTBOX + 1;       // mp1 index or LIT_END / LIT_SORT*,
                                                            // mp2 text; reply its index or LIT_ERROR
constexpr ULONG LM_DELETEITEM = PM_BLOCK_LISTBOX + 2;       // mp1 index; reply the items left
constexpr ULONG LM_DELETEALL = PM_BLOCK_LISTBOX + 3;        // reply TRUE
constexpr ULONG LM_SELECTITEM = PM_BLOCK_LISTBOX + 4;       // mp1 index (LIT_NONE: all), mp2 TRUE
                                                            // select / FALSE deselect; reply TRUE
constexpr ULONG LM_QUERYSELECTION = PM_BLOCK_LISTBOX + 5;   // mp1 LIT_FIRST or an index: the next
                                                            // selected item after it; reply LIT_NONE
                                                            // when there is none
constexpr ULONG LM_SETITEMTEXT = PM_BLOCK_LISTBOX + 6;      // mp1 index, mp2 text; reply TRUE
constexpr ULONG LM_QUERYITEMTEXTLENGTH = PM_BLOCK_LISTBOX + 7;  // mp1 index; reply bytes or LIT_ERROR
constexpr ULONG LM_QUERYITEMTEXT = PM_BLOCK_LISTBOX + 8;    // mp1 (index, buffer size) as shorts,
                                                            // mp2 buffer; reply the bytes copied
                                                            // (the text cut to whole characters)
constexpr ULONG LM_SETITEMHANDLE = PM_BLOCK_LISTBOX + 9;    // mp1 index, mp2 handle; reply TRUE
constexpr ULONG LM_QUERYITEMHANDLE = PM_BLOCK_LISTBOX + 10; // mp1 index; reply the handle (0)
constexpr ULONG LM_SEARCHSTRING = PM_BLOCK_LISTBOX + 11;    // mp1 (LSS_*, start: LIT_FIRST or the
                                                            // item after which to begin, wrapping),
                                                            // mp2 text; reply the index or LIT_NONE
constexpr ULONG LM_SETTOPINDEX = PM_BLOCK_LISTBOX + 12;     // mp1 index of the first item shown
constexpr ULONG LM_QUERYTOPINDEX = PM_BLOCK_LISTBOX + 13;   // reply it (LIT_NONE when empty)
constexpr ULONG LM_QUERYCURSOR = PM_BLOCK_LISTBOX + 14;     // reply the cursor item (LIT_NONE when empty)
constexpr ULONG LM_QUERYITEMHEIGHT = PM_BLOCK_LISTBOX + 15; // reply the height of an item in pixels

// Notification codes (WM_CONTROL, high short of mp1).
constexpr USHORT LN_SELECT = 1;
constexpr USHORT LN_SETFOCUS = 2;
constexpr USHORT LN_KILLFOCUS = 3;
constexpr USHORT LN_SCROLL = 4;
constexpr USHORT LN_ENTER = 5;

namespace pm {

// Registers WC_LISTBOX and its style names.
BOOL RegisterListBoxClass(HAB hab);

} // namespace pm
