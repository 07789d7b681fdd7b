// Accelerator tables: keys that stand for commands, set on frames (and one
// for the whole queue), translated as keyboard input is taken from the
// input, before any window sees it.  Also the system's own keys: F10 and a
// lone Alt for menu mode, Alt with a menu bar mnemonic, Alt+Space for the
// system menu, Alt+F4 to close, Ctrl+F6 for the next of the frames that
// share another frame's client (SC_NEXTWINDOW) and Alt+F6 between a frame
// and the frames it owns (SC_NEXTFRAME).  Layer: platform/pm.
//
// A key goes first to the frames around the window that would receive it
// (the focus window), innermost first: the first table that has the key
// turns it into WM_COMMAND (cmd, (CMDSRC_ACCELERATOR, FALSE)) to that frame,
// which passes it to its client.  Then the queue's table (the command goes to
// the innermost frame), then the system keys.  Only presses are translated,
// repeats included.  Nothing is translated while a menu is in menu mode, for
// a frame that is disabled (the owner of a modal dialog), or when the
// command is a disabled item of the menu bar nearest the focus.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pm/pmtypes.h"
#include "platform/pm/resource.h"

using HACCEL = uintptr_t;

// Flags of an entry: the kind of key, the shift states it needs, and what
// the translation sends.
constexpr USHORT AF_CHAR = 0x0001;        // key is a character (letters in either case)
constexpr USHORT AF_VIRTUALKEY = 0x0002;  // key is a VK_* virtual key
constexpr USHORT AF_SHIFT = 0x0010;
constexpr USHORT AF_CONTROL = 0x0020;
constexpr USHORT AF_ALT = 0x0040;
constexpr USHORT AF_SYSCOMMAND = 0x0100;  // sends WM_SYSCOMMAND instead
constexpr USHORT AF_HELP = 0x0200;        // sends WM_HELP instead

struct ACCEL {
    USHORT fs;       // AF_*
    uint32_t key;    // a Unicode character or a virtual key
    USHORT cmd;
};

namespace pm {

// A table of entries; 0 for none or an entry that is neither a character
// nor a virtual key.  Tables live until DestroyAccelTable or the end of the
// window system.
HACCEL CreateAccelTable(const ACCEL* entries, ULONG count);
// The accelerator table resource id of module, its key names turned into
// virtual keys; 0 with the loader's error when missing, PMERR_INVALID_PARAMETER
// for an entry whose key name is unknown.
HACCEL LoadAccelTable(HMODULE module, ULONG id);
// Destroys a table; frames that had it have none afterwards.
BOOL DestroyAccelTable(HACCEL haccel);
// The entries of a table.
std::vector<ACCEL> QueryAccelEntries(HACCEL haccel);

// Sets the table of a frame (0: the table of the queue); haccel 0 removes it.
BOOL SetAccelTable(HACCEL haccel, HWND frame);
// The table of a frame (0: the queue's); 0 when it has none.
HACCEL QueryAccelTable(HWND frame);

// The virtual key of a key name of the resource format ("Delete", "F6",
// "Newline"); 0 for an unknown name.
USHORT VirtualKeyFromName(const char* name);

// Tries the table on a WM_CHAR: when an entry matches, rewrites qmsg into the
// command for frame and answers TRUE.
BOOL TranslateAccel(HWND frame, HACCEL haccel, QMSG* qmsg);

// Installs the translation of every keyboard message (stdclasses.cpp).
BOOL RegisterAccelerators(HAB hab);

} // namespace pm
