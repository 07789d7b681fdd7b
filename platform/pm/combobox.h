// The combo box control: an entry field with a list box, the list either
// always shown below the entry (CBS_SIMPLE) or dropped down from a button
// (CBS_DROPDOWN: the entry can be typed into; CBS_DROPDOWNLIST: the entry
// only shows the selected item).  Layer: platform/pm.
//
// The combo box is built of a standard entry field (id CBID_EDIT) and a
// standard list box (id CBID_LIST), both owned by it.  The list box messages
// (LM_*) and the entry field messages (EM_*), and the window text, are
// passed to them, so that a program fills and reads a combo box as it does
// a list box and an entry field.  Choosing an item (by the mouse, by Up and
// Down in the entry, by type-ahead in a drop-down list) puts its text into
// the entry with the whole text selected; typing the whole text of an item
// (case ignored) selects that item, and any other text clears the selection.
//
// A dropped list is a window of the desktop laid below the combo box (above
// it where the screen ends), as wide as the combo box, as high as the part
// of the combo box's height below the entry field when it was created or
// last sized (a dialog template gives a drop-down combo box the height it
// has with its list dropped); the combo box itself keeps the entry's height.
// It drops and closes with the button, Alt+Down and F4 in the entry,
// CBM_SHOWLIST, and closes on a click in it, Enter, Esc and when the focus
// leaves the combo box.
//
// The owner hears, by WM_CONTROL (the combo box's id, code) with the combo
// box's window as mp2: CBN_EFCHANGE when the entry's text changed (typed or
// set by the program), CBN_EFSCROLL, CBN_LBSELECT when the list's selection
// changed, CBN_LBSCROLL, CBN_SHOWLIST when the list dropped down, CBN_ENTER
// on Enter and when a click in a dropped list, or a double click in a simple
// one, chose an item.  Enter also goes on to the owner's window when no list
// is dropped (a dialog's default button), and so do the other keys the
// entry does not use.  The presentation parameters of the combo box apply
// to its parts.
//
// Not handled yet: CBM_HILITE; following the dialog when it moves while the
// list is dropped (the list closes when the focus leaves instead).
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// Styles (CBS_KINDMASK).
constexpr ULONG CBS_DROPDOWN = 0x0000;
constexpr ULONG CBS_SIMPLE = 0x0001;
constexpr ULONG CBS_DROPDOWNLIST = 0x0002;
constexpr ULONG CBS_KINDMASK = 0x0003;

// Ids of the parts.
constexpr ULONG CBID_EDIT = 0xFFF0;
constexpr ULONG CBID_LIST = 0xFFF1;

// Messages.
constexpr ULONG CBM_SHOWLIST = PM_BLOCK_COMBOBOX + 0;      // mp1 TRUE drops, FALSE closes;
                                                           // reply TRUE when it acted
constexpr ULONG CBM_ISLISTSHOWING = PM_BLOCK_COMBOBOX + 1; // reply TRUE while dropped (or simple)

// Notification codes (WM_CONTROL, high short of mp1).
constexpr USHORT CBN_EFCHANGE = 1;
constexpr USHORT CBN_EFSCROLL = 2;
constexpr USHORT CBN_LBSELECT = 4;
constexpr USHORT CBN_LBSCROLL = 5;
constexpr USHORT CBN_SHOWLIST = 6;
constexpr USHORT CBN_ENTER = 7;

namespace pm {

// Registers WC_COMBOBOX and its style names.
BOOL RegisterComboBoxClass(HAB hab);

} // namespace pm
