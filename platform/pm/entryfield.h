// The entry field: one line of editable text.  Layer: platform/pm.
//
// The window text is the field's text (UTF-8); positions and lengths count
// characters.  The caret and the selection (an anchor and the caret, so a
// selection may run either way) are moved by the mouse (a press places the
// caret, dragging selects, Shift extends, a double click selects a word) and
// by the keys Left, Right, Home and End (Ctrl+Left/Right by words), Shift
// extending the selection.  Typing replaces the selection; Insert switches
// between inserting and overwriting.  Backspace and Delete remove the
// selection or one character; Shift+Delete cuts, Ctrl+Insert copies and
// Shift+Insert pastes, through the clipboard's text (EM_CUT, EM_COPY,
// EM_PASTE; EM_CLEAR deletes the selection).  The field scrolls sideways to
// keep the caret in view.
//
// The text limit (EM_SETTEXTLIMIT; 256 characters until set) bounds what
// typing and pasting can add: a key that would pass it is refused and
// EN_OVERFLOW sent, a paste is cut to what fits.  Text the program sets, by
// the window text or by lowering the limit, is never cut, so that a value
// longer than its editor's limit is not lost by showing it.  A paste takes
// the clipboard text's first line.  ES_READONLY (or EM_SETREADONLY) refuses
// every change by the user and EM_CUT, EM_CLEAR and EM_PASTE; the caret,
// selection and copying still work.  ES_UNREADABLE shows each character as
// "*" and refuses to copy or cut.
//
// The owner hears, by WM_CONTROL (the field's id, code) with the field's
// window as mp2: EN_CHANGE after every change of the text, also when the
// program sets it; EN_SCROLL when the first character shown changes;
// EN_SETFOCUS and EN_KILLFOCUS; EN_OVERFLOW.  Keys the field does not use
// (Tab, Backtab, Enter, Esc, Up, Down, Page Up, Page Down, function keys,
// Alt and Ctrl combinations other than the above) go to the owner through
// the default window procedure, so that a dialog, or a procedure that
// subclasses the field, can turn them into commands.
//
// Colours: PP_FOREGROUNDCOLORINDEX (SYSCLR_WINDOWTEXT),
// PP_BACKGROUNDCOLORINDEX (SYSCLR_WINDOW), PP_HILITEFOREGROUNDCOLORINDEX and
// PP_HILITEBACKGROUNDCOLORINDEX (the selection), PP_BORDERCOLORINDEX (the
// margin's border, SYSCLR_BUTTONDARK), PP_DISABLEDFOREGROUNDCOLORINDEX.
//
// The caret blinks (every 500 ms, timer 1 of the field) while the field has
// the focus, and shows at once after every key, click or change.
//
// Not handled yet: ES_AUTOTAB, drag and drop of text.
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// Styles.
constexpr ULONG ES_LEFT = 0x0000;
constexpr ULONG ES_CENTER = 0x0001;      // alignment while the whole text fits
constexpr ULONG ES_RIGHT = 0x0002;
constexpr ULONG ES_AUTOSCROLL = 0x0004;  // accepted: every field scrolls to keep its caret in view
constexpr ULONG ES_MARGIN = 0x0008;      // a border with a margin round the text
constexpr ULONG ES_READONLY = 0x0010;
constexpr ULONG ES_UNREADABLE = 0x0020;  // passwords: shown as "*", never copied

// Messages.  The thirteen from EM_QUERYCHANGED to EM_SETINSERTMODE are
// consecutive, so that a control that wraps a field (the combo box) can pass
// the whole range on.
constexpr ULONG EM_QUERYCHANGED = PM_BLOCK_ENTRYFIELD + 0;   // reply TRUE when the text changed
                                                             // since the last query
constexpr ULONG EM_QUERYSEL = PM_BLOCK_ENTRYFIELD + 1;       // reply (first, end) of the selection
                                                             // as two shorts, first <= end
constexpr ULONG EM_SETSEL = PM_BLOCK_ENTRYFIELD + 2;         // mp1 (anchor, caret) as shorts,
                                                             // each cut to the length
constexpr ULONG EM_SETTEXTLIMIT = PM_BLOCK_ENTRYFIELD + 3;   // mp1 the limit in characters
constexpr ULONG EM_CUT = PM_BLOCK_ENTRYFIELD + 4;            // reply TRUE when done
constexpr ULONG EM_COPY = PM_BLOCK_ENTRYFIELD + 5;
constexpr ULONG EM_CLEAR = PM_BLOCK_ENTRYFIELD + 6;
constexpr ULONG EM_PASTE = PM_BLOCK_ENTRYFIELD + 7;
constexpr ULONG EM_QUERYFIRSTCHAR = PM_BLOCK_ENTRYFIELD + 8; // reply the first character shown
constexpr ULONG EM_SETFIRSTCHAR = PM_BLOCK_ENTRYFIELD + 9;   // mp1 the first character to show
constexpr ULONG EM_QUERYREADONLY = PM_BLOCK_ENTRYFIELD + 10;
constexpr ULONG EM_SETREADONLY = PM_BLOCK_ENTRYFIELD + 11;   // mp1 TRUE read-only; reply the old
constexpr ULONG EM_SETINSERTMODE = PM_BLOCK_ENTRYFIELD + 12; // mp1 TRUE insert, FALSE overwrite;
                                                             // reply the old mode
constexpr ULONG EM_QUERYINSERTMODE = PM_BLOCK_ENTRYFIELD + 13;
constexpr ULONG EM_QUERYTEXTLIMIT = PM_BLOCK_ENTRYFIELD + 14;
// Undoes the user's last edit (a run of typed characters is one), bringing
// back the text and the selection before it; undoing again redoes.
// Alt+Backspace and Ctrl+Z do the same.  Reply TRUE when done, FALSE when
// there is nothing to undo (setting the text ends what can be undone).
constexpr ULONG EM_UNDO = PM_BLOCK_ENTRYFIELD + 15;

// Notification codes (WM_CONTROL, high short of mp1).
constexpr USHORT EN_SETFOCUS = 1;
constexpr USHORT EN_KILLFOCUS = 2;
constexpr USHORT EN_CHANGE = 4;
constexpr USHORT EN_SCROLL = 5;
constexpr USHORT EN_OVERFLOW = 6;   // typing or pasting was refused at the text limit

namespace pm {

// Registers WC_ENTRYFIELD and its style names.
BOOL RegisterEntryFieldClass(HAB hab);

} // namespace pm
