// The clipboard: data of several formats at once, put there and read back by
// any window of the program, and on the X11 display plain text shared with
// other programs through the X CLIPBOARD selection.  Layer: platform/pm.
//
// Use: OpenClipbrd, then EmptyClipbrd and SetClipbrdData for each format to
// put there, or QueryClipbrdData to read one, then CloseClipbrd.  The data of
// a format is a block of bytes, copied in and copied out; CF_TEXT holds UTF-8
// text ended by a NUL.  A private format is the atom of its name in the atom
// table (AddAtom("KVFORM")); the program's formats never leave the program.
//
// Shared text (X11): when the program has put anything on the clipboard, it
// owns the X CLIPBOARD selection and answers other programs' requests for
// text (UTF8_STRING, STRING, TEXT, TARGETS) from its CF_TEXT data while its
// message loop runs.  When another program copies, the program's own data
// is dropped, as from one clipboard, and CF_TEXT is then read from that
// program (waiting at most a second for its answer).  The headless display
// keeps the clipboard within the program.
//
// Not handled yet: delayed rendering, clipboard viewers and their messages,
// bitmaps shared with other programs (CF_BITMAP stays within the program).
#pragma once

#include <cstdint>
#include <string>

#include "platform/pm/pmtypes.h"

// Standard formats.  Private formats are atoms (0xC000 and above).
constexpr ULONG CF_TEXT = 1;     // UTF-8 text ended by a NUL
constexpr ULONG CF_BITMAP = 2;   // the bytes of a bitmap file

// Format information: how the data is held.  Blocks of bytes are the only
// form here; the flag is kept for callers that state it.
constexpr ULONG CFI_POINTER = 0x0400;

// Errors recorded by the clipboard calls (pmerror.h's record).
constexpr uint32_t PMERR_CLIPBOARD_NOT_OPEN = 0x5201;   // the call needs OpenClipbrd first
constexpr uint32_t PMERR_CLIPBOARD_OPEN = 0x5202;       // OpenClipbrd while it is open
constexpr uint32_t PMERR_INVALID_FORMAT = 0x5203;       // neither a standard format nor an atom
constexpr uint32_t PMERR_NO_CLIPBOARD_DATA = 0x5204;    // no data of that format

namespace pm {

// Opens the clipboard for the calls below; FALSE when it is open already.
BOOL OpenClipbrd(HAB hab);
// Closes it; changes made while it was open are offered to other programs.
BOOL CloseClipbrd(HAB hab);
// Removes the data of every format.
BOOL EmptyClipbrd(HAB hab);
// Puts cb bytes of data under a format, replacing what that format held.
BOOL SetClipbrdData(HAB hab, ULONG format, const void* data, ULONG cb, ULONG formatInfo = CFI_POINTER);
// Copies the data of a format into out; FALSE (PMERR_NO_CLIPBOARD_DATA) when
// the clipboard holds none.
BOOL QueryClipbrdData(HAB hab, ULONG format, std::string* out);
// Whether the clipboard holds data of a format (the clipboard need not be
// open); the format information in formatInfo.
BOOL QueryClipbrdFmtInfo(HAB hab, ULONG format, ULONG* formatInfo);
// The formats held, in the order they were put: the first after previous
// (0 to start); 0 after the last.  CF_TEXT stands for another program's
// text while that program owns the shared clipboard.
ULONG EnumClipbrdFmts(HAB hab, ULONG previous);

} // namespace pm
