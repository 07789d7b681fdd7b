// The multi-line entry field (class WC_MLE): its styles, messages and
// notifications.  Layer: platform/pm.
//
// Text is UTF-8 at the interface; positions and counts are characters (code
// points), and a line break counts as one character.  Inside the control a
// line ends with a single line feed; the import and export format decides
// what a line break looks like outside it (MLM_FORMAT).  The window text
// (SetWindowText, WindowText) is the whole text with line-feed line ends.
//
// Owners receive WM_CONTROL (id, code) with the control's handle as mp2.
#pragma once

#include "platform/pm/pmclasses.h"
#include "platform/pm/pmtypes.h"

// ---- Styles (low half of the window style) ------------------------------
constexpr ULONG MLS_WORDWRAP = 0x0001;   // lines wrap at the right edge, at a blank where there is one
constexpr ULONG MLS_BORDER = 0x0002;     // a sunken frame around the field
constexpr ULONG MLS_VSCROLL = 0x0004;    // a vertical scroll bar
constexpr ULONG MLS_HSCROLL = 0x0008;    // a horizontal scroll bar (lines that do not wrap)
constexpr ULONG MLS_READONLY = 0x0010;   // the user cannot change the text
constexpr ULONG MLS_IGNORETAB = 0x0020;  // Tab goes to the owner (dialog navigation) instead of the text

// ---- Messages -------------------------------------------------------------
// mp1 the most characters the user may bring the text to (-1: no limit).
// The limit applies to what the user types and pastes; text the program
// puts in (window text, MLM_INSERT, MLM_IMPORT) is taken whole, so a value
// longer than the limit is never cut.  Reply TRUE.
constexpr ULONG MLM_SETTEXTLIMIT = PM_BLOCK_MLE + 0;
constexpr ULONG MLM_QUERYTEXTLIMIT = PM_BLOCK_MLE + 1;    // reply the limit (-1: none)
// mp1 anchor, mp2 cursor (the caret); clamped to the text; -1 is its end.
constexpr ULONG MLM_SETSEL = PM_BLOCK_MLE + 2;
// mp1 one of MLFQS_*; reply that position.
constexpr ULONG MLM_QUERYSEL = PM_BLOCK_MLE + 3;
// mp1 const char* UTF-8 text that replaces the selection; the caret follows
// it.  Reply the characters inserted.
constexpr ULONG MLM_INSERT = PM_BLOCK_MLE + 4;
// mp1 first character, mp2 count; reply the characters deleted.
constexpr ULONG MLM_DELETE = PM_BLOCK_MLE + 5;
constexpr ULONG MLM_QUERYTEXTLENGTH = PM_BLOCK_MLE + 6;   // reply the characters of the text
// mp1 first character, mp2 count (-1: to the end); reply the bytes they
// take in the current format.
constexpr ULONG MLM_QUERYFORMATTEXTLENGTH = PM_BLOCK_MLE + 7;
// mp1 MLFIE_*: the line-break format of import and export.  Reply TRUE.
constexpr ULONG MLM_FORMAT = PM_BLOCK_MLE + 8;
// mp1 char* transfer buffer, mp2 its size in bytes.  Reply TRUE.
constexpr ULONG MLM_SETIMPORTEXPORT = PM_BLOCK_MLE + 9;
// mp1 LONG* insertion point (in: where; out: after the text), mp2 bytes of
// the transfer buffer to insert.  Reply the characters inserted.
constexpr ULONG MLM_IMPORT = PM_BLOCK_MLE + 10;
// mp1 LONG* first character (in; out: the character after the last one
// exported), mp2 LONG* characters to export (in; out: those that did not
// fit).  Whole characters and whole line breaks only; no terminating NUL.
// Reply the bytes written.
constexpr ULONG MLM_EXPORT = PM_BLOCK_MLE + 11;
constexpr ULONG MLM_SETREADONLY = PM_BLOCK_MLE + 12;      // mp1 BOOL; reply the previous state
constexpr ULONG MLM_QUERYREADONLY = PM_BLOCK_MLE + 13;
constexpr ULONG MLM_SETCHANGED = PM_BLOCK_MLE + 14;       // mp1 BOOL; reply the previous state
constexpr ULONG MLM_QUERYCHANGED = PM_BLOCK_MLE + 15;     // TRUE once the text changed
constexpr ULONG MLM_SETWRAP = PM_BLOCK_MLE + 16;          // mp1 BOOL; reply TRUE
constexpr ULONG MLM_QUERYWRAP = PM_BLOCK_MLE + 17;
constexpr ULONG MLM_QUERYLINECOUNT = PM_BLOCK_MLE + 18;   // lines as shown (wrapped lines count)
constexpr ULONG MLM_LINEFROMCHAR = PM_BLOCK_MLE + 19;     // mp1 position; reply its line (0-based)
constexpr ULONG MLM_CHARFROMLINE = PM_BLOCK_MLE + 20;     // mp1 line (-1: the caret's); reply its first character, -1 when none
constexpr ULONG MLM_QUERYLINELENGTH = PM_BLOCK_MLE + 21;  // mp1 position; reply the length of its line
constexpr ULONG MLM_SETFIRSTCHAR = PM_BLOCK_MLE + 22;     // mp1 position; its line becomes the first shown
constexpr ULONG MLM_QUERYFIRSTCHAR = PM_BLOCK_MLE + 23;   // reply the first character shown
constexpr ULONG MLM_CLEAR = PM_BLOCK_MLE + 24;            // deletes the selection; reply the characters deleted
constexpr ULONG MLM_DISABLEREFRESH = PM_BLOCK_MLE + 25;   // no painting until MLM_ENABLEREFRESH
constexpr ULONG MLM_ENABLEREFRESH = PM_BLOCK_MLE + 26;
// The clipboard (CF_TEXT, line feeds between lines), also by the keys
// Shift+Delete, Ctrl+Insert and Shift+Insert.  Reply TRUE when something was
// cut, copied or pasted.  A paste is held to the text limit like typing: what
// does not fit is left out and MLN_OVERFLOW sent.
constexpr ULONG MLM_CUT = PM_BLOCK_MLE + 27;
constexpr ULONG MLM_COPY = PM_BLOCK_MLE + 28;
constexpr ULONG MLM_PASTE = PM_BLOCK_MLE + 29;
// Undoes the last edit by the user (a run of typed characters is one; so is
// a cut, paste, delete or Enter), restoring the text and the selection
// before it; undoing again redoes.  Alt+Backspace and Ctrl+Z do the same.
// Reply TRUE when done; FALSE when there is nothing to undo (a change by the
// program ends what can be undone).
constexpr ULONG MLM_UNDO = PM_BLOCK_MLE + 30;

// MLM_QUERYSEL.
constexpr MPARAM MLFQS_MINSEL = 0;
constexpr MPARAM MLFQS_MAXSEL = 1;
constexpr MPARAM MLFQS_ANCHORSEL = 2;
constexpr MPARAM MLFQS_CURSORSEL = 3;

// MLM_FORMAT.
constexpr MPARAM MLFIE_CFTEXT = 0;   // line breaks as CR LF (import takes CR LF, LF or CR)
constexpr MPARAM MLFIE_NOTRANS = 1;  // line breaks as LF; nothing translated
constexpr MPARAM MLFIE_WINFMT = 2;   // as MLFIE_CFTEXT

// ---- Notifications (WM_CONTROL) -------------------------------------------
constexpr USHORT MLN_OVERFLOW = 1;   // typing or pasting would pass the text limit; nothing was added
constexpr USHORT MLN_SETFOCUS = 2;
constexpr USHORT MLN_KILLFOCUS = 3;
constexpr USHORT MLN_CHANGE = 7;     // the text changed (by the user or the program)
constexpr USHORT MLN_VSCROLL = 8;    // the first line shown changed
constexpr USHORT MLN_HSCROLL = 9;    // the horizontal offset changed

namespace pm {

// Registers WC_MLE and its style names.
BOOL RegisterMleClass(HAB hab);

} // namespace pm
