// The value set (class WC_VALUESET): a grid of items (colours or short
// texts) of which one is selected; its styles, messages and notifications.
// Layer: platform/pm.
//
// Items are addressed by row and column, both counted from 1; a message
// parameter (row, column) holds the row in its low and the column in its
// high 16 bits.  The grid's size comes from a VSCDATA given as control data
// at creation, or from VM_SETDIMENSIONS (a set made from a dialog template
// has no control data); without either it is one row of one item.  Items
// share the window's area equally.
//
// Owners receive WM_CONTROL (id, code) with (row, column) of the item as mp2
// for VN_SELECT and VN_ENTER, the value set's handle for the others.
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// ---- Styles (low half of the window style): the kind of every item unless
//      VM_SETITEMATTR says otherwise, and frames ---------------------------
constexpr ULONG VS_COLORINDEX = 0x0001;   // items are colour indexes
constexpr ULONG VS_TEXT = 0x0002;         // items are texts
constexpr ULONG VS_BORDER = 0x0010;       // a frame around the set
constexpr ULONG VS_ITEMBORDER = 0x0020;   // a frame around each item

// Control data of WM_CREATE.
struct VSCDATA {
    ULONG cbSize;          // sizeof(VSCDATA)
    USHORT usRowCount;
    USHORT usColumnCount;
};

// ---- Item attributes (VM_SETITEMATTR, VM_QUERYITEMATTR) -------------------
constexpr USHORT VIA_COLORINDEX = 0x0001;  // the item's value is a colour index
constexpr USHORT VIA_TEXT = 0x0002;        // the item's value is a const char* text (copied)
constexpr USHORT VIA_DISABLED = 0x0010;    // the item cannot be selected

// ---- Messages -------------------------------------------------------------
// mp1 (row, column), mp2 the value: a colour index, or a const char* text
// (copied) for a text item.  Reply TRUE, FALSE for no such item.
constexpr ULONG VM_SETITEM = PM_BLOCK_VALUESET + 0;
// mp1 (row, column).  Reply the value (a text item's text as const char*,
// valid until the item changes); 0 for no such item.
constexpr ULONG VM_QUERYITEM = PM_BLOCK_VALUESET + 1;
// mp1 (row, column), mp2 (VIA_* attribute, TRUE to set / FALSE to clear).
// Setting a kind (colour index or text) clears the other.  Reply TRUE,
// FALSE for no such item.
constexpr ULONG VM_SETITEMATTR = PM_BLOCK_VALUESET + 2;
constexpr ULONG VM_QUERYITEMATTR = PM_BLOCK_VALUESET + 3;   // reply the VIA_* attributes
// mp1 (row, column): the item becomes the selected one (VN_SELECT when that
// changes the selection).  FALSE for no such item or a disabled one; the
// selection stays as it was.
constexpr ULONG VM_SELECTITEM = PM_BLOCK_VALUESET + 4;
// Reply (row, column) of the selected item; 0 when none is.
constexpr ULONG VM_QUERYSELECTEDITEM = PM_BLOCK_VALUESET + 5;
// mp1 (rows, columns), each 1 to 255: the grid's size.  Items that remain
// keep their values; the selection is dropped when its item goes.
// Reply TRUE, FALSE for a size out of range.
constexpr ULONG VM_SETDIMENSIONS = PM_BLOCK_VALUESET + 6;

// ---- Notifications (WM_CONTROL) -------------------------------------------
constexpr USHORT VN_SELECT = 1;     // an item was selected (mp2 its row and column)
constexpr USHORT VN_ENTER = 2;      // Enter, the space bar or a double click on the selected item
constexpr USHORT VN_SETFOCUS = 3;
constexpr USHORT VN_KILLFOCUS = 4;

namespace pm {

// Registers WC_VALUESET and its style names.
BOOL RegisterValueSetClass(HAB hab);

} // namespace pm
