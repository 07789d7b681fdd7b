// Messages of the window system: their numbers, what their parameters carry,
// and the helpers that pack and unpack parameters.  Layer: platform/pm.
//
// Numbers are this system's own, except where the program's code depends on a
// value: WM_USER is 0x1000 (controls number their private messages from it)
// and WM_BUTTON1DBLCLK is 115 (a control reports a double click with that
// number as its notification code).
#pragma once

#include <cstdint>

#include "platform/pm/pmtypes.h"

// ---- Lifecycle and state ------------------------------------------------
constexpr ULONG WM_NULL = 0;
constexpr ULONG WM_CREATE = 1;          // mp1 control data, mp2 CREATESTRUCT*; reply non-zero refuses
constexpr ULONG WM_DESTROY = 2;         // the window is hidden, its children still exist
constexpr ULONG WM_ENABLE = 3;          // mp1 TRUE enabled / FALSE disabled
constexpr ULONG WM_SHOW = 4;            // mp1 TRUE shown / FALSE hidden
constexpr ULONG WM_MOVE = 5;            // moved in its parent (classes with CS_MOVENOTIFY)
constexpr ULONG WM_SIZE = 6;            // mp1 old (cx, cy), mp2 new (cx, cy) as shorts
constexpr ULONG WM_ADJUSTWINDOWPOS = 7; // mp1 SWP* that the window may change before it applies
constexpr ULONG WM_SETWINDOWPARAMS = 8; // mp1 WNDPARAMS*; reply TRUE when taken
constexpr ULONG WM_QUERYWINDOWPARAMS = 9;  // mp1 WNDPARAMS*; reply TRUE when answered
constexpr ULONG WM_HITTEST = 10;        // mp1 point (window coordinates); reply HT_*
constexpr ULONG WM_ACTIVATE = 11;       // mp1 TRUE activated / FALSE deactivated, mp2 the other window
constexpr ULONG WM_SETFOCUS = 12;       // mp1 the other window, mp2 TRUE gaining / FALSE losing
constexpr ULONG WM_PRESPARAMCHANGED = 13;  // mp1 the presentation parameter id
constexpr ULONG WM_CLOSE = 14;          // default: posts WM_QUIT
constexpr ULONG WM_QUIT = 15;           // ends the message loop
constexpr ULONG WM_PAINT = 16;          // the window has an update region
constexpr ULONG WM_TIMER = 17;          // mp1 the timer's id (see StartTimer)
// ---- Commands and notifications -----------------------------------------
constexpr ULONG WM_COMMAND = 32;        // mp1 command id (low short), mp2 (CMDSRC_*, pointer flag)
constexpr ULONG WM_SYSCOMMAND = 33;
constexpr ULONG WM_HELP = 34;
constexpr ULONG WM_CONTROL = 35;        // mp1 (control id, notification code), mp2 per control
constexpr ULONG WM_VSCROLL = 36;        // mp1 scroll bar id, mp2 (position, SB_* command)
constexpr ULONG WM_HSCROLL = 37;
constexpr ULONG WM_CONTROLPOINTER = 38; // mp1 control id, mp2 pointer; reply the pointer to show
// ---- Frames and dialogs (their meaning belongs to the frame window) -------
constexpr ULONG WM_MINMAXFRAME = 48;    // mp1 SWP* of a minimize, maximize or restore
constexpr ULONG WM_FORMATFRAME = 49;
constexpr ULONG WM_CALCFRAMERECT = 50;
constexpr ULONG WM_QUERYFRAMECTLCOUNT = 51;
constexpr ULONG WM_UPDATEFRAME = 52;
constexpr ULONG WM_SETICON = 53;
constexpr ULONG WM_INITDLG = 54;
// ---- Keyboard -------------------------------------------------------------
constexpr ULONG WM_CHAR = 64;           // see the WM_CHAR helpers below; default: to the owner
// ---- Mouse: mp1 the point in the window (x, y as shorts, y upwards),
//      mp2 (hit-test code, KC_SHIFT / KC_CTRL / KC_ALT flags) ---------------
constexpr ULONG WM_BUTTON1DOWN = 112;
constexpr ULONG WM_BUTTON1UP = 113;
constexpr ULONG WM_BUTTON1CLICK = 114;  // up after a down on the same window, not moved
constexpr ULONG WM_BUTTON1DBLCLK = 115; // second down in time and place, instead of a down
constexpr ULONG WM_BUTTON2DOWN = 116;
constexpr ULONG WM_BUTTON2UP = 117;
constexpr ULONG WM_BUTTON2CLICK = 118;
constexpr ULONG WM_BUTTON2DBLCLK = 119;
constexpr ULONG WM_BUTTON3DOWN = 120;
constexpr ULONG WM_BUTTON3UP = 121;
constexpr ULONG WM_BUTTON3CLICK = 122;
constexpr ULONG WM_BUTTON3DBLCLK = 123;
constexpr ULONG WM_MOUSEMOVE = 124;
// The wheel: mp1 the point, mp2 (notches, flags): notches > 0 away from the
// user (up, or left with WHEEL_HORIZONTAL), < 0 towards; flags the KC_SHIFT /
// KC_CTRL / KC_ALT states and WHEEL_HORIZONTAL.  It goes to the window under
// the pointer (or the capture); the default procedure offers it to the
// window's visible scroll bar of that direction, else passes it to the
// parent.  Reply TRUE when something scrolled.
constexpr ULONG WM_MOUSEWHEEL = 125;
constexpr USHORT WHEEL_HORIZONTAL = 0x8000;
constexpr ULONG WM_MOUSEFIRST = WM_BUTTON1DOWN;
constexpr ULONG WM_MOUSELAST = WM_MOUSEWHEEL;
// Private messages of a class start here.
constexpr ULONG WM_USER = 0x1000;

// The message of button b (1 to 3): first is WM_BUTTON1DOWN, UP, CLICK or DBLCLK.
constexpr ULONG ButtonMsg(ULONG first, int button) { return first + 4 * (button - 1); }

// Hit-test replies (WM_HITTEST).
constexpr MRESULT HT_NORMAL = 0;       // the window takes the mouse message
constexpr MRESULT HT_ERROR = 1;        // refused (a disabled window): the message is dropped
constexpr MRESULT HT_TRANSPARENT = 2;  // the window beneath is asked instead
constexpr MRESULT HT_DISCARD = 3;      // dropped quietly

// Sources of WM_COMMAND (low short of mp2).
constexpr USHORT CMDSRC_OTHER = 0;
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_ACCELERATOR = 2;
constexpr USHORT CMDSRC_MENU = 3;

// Keyboard flags: in WM_CHAR and, for the three shift states, in the second
// parameter of mouse messages.
constexpr USHORT KC_SHIFT = 0x0001;
constexpr USHORT KC_CTRL = 0x0002;
constexpr USHORT KC_ALT = 0x0004;
constexpr USHORT KC_CHAR = 0x0010;        // the message carries a character
constexpr USHORT KC_VIRTUALKEY = 0x0020;  // the message carries a virtual key
constexpr USHORT KC_SCANCODE = 0x0040;    // the message carries a scan code
constexpr USHORT KC_KEYUP = 0x0100;       // the key was released
constexpr USHORT KC_PREVDOWN = 0x0200;    // the key was down already (repeat)
constexpr USHORT KC_LONEKEY = 0x0400;     // a shift key released with no other key between

// Virtual keys.
constexpr USHORT VK_BACKSPACE = 0x20;
constexpr USHORT VK_TAB = 0x21;
constexpr USHORT VK_BACKTAB = 0x22;    // Shift+Tab
constexpr USHORT VK_NEWLINE = 0x23;    // the main Enter key
constexpr USHORT VK_ENTER = 0x24;      // Enter of the numeric keypad
constexpr USHORT VK_ESC = 0x25;
constexpr USHORT VK_SPACE = 0x26;
constexpr USHORT VK_INSERT = 0x27;
constexpr USHORT VK_DELETE = 0x28;
constexpr USHORT VK_HOME = 0x29;
constexpr USHORT VK_END = 0x2A;
constexpr USHORT VK_PAGEUP = 0x2B;
constexpr USHORT VK_PAGEDOWN = 0x2C;
constexpr USHORT VK_LEFT = 0x2D;
constexpr USHORT VK_RIGHT = 0x2E;
constexpr USHORT VK_UP = 0x2F;
constexpr USHORT VK_DOWN = 0x30;
constexpr USHORT VK_SHIFT = 0x31;
constexpr USHORT VK_CTRL = 0x32;
constexpr USHORT VK_ALT = 0x33;
constexpr USHORT VK_ALTGRAF = 0x34;
constexpr USHORT VK_CAPSLOCK = 0x35;
constexpr USHORT VK_NUMLOCK = 0x36;
constexpr USHORT VK_SCRLLOCK = 0x37;
constexpr USHORT VK_PAUSE = 0x38;
constexpr USHORT VK_BREAK = 0x39;
constexpr USHORT VK_PRINTSCRN = 0x3A;
constexpr USHORT VK_SYSRQ = 0x3B;
constexpr USHORT VK_F1 = 0x40;         // VK_F1 + n - 1 is Fn, up to F24
constexpr USHORT VK_F24 = VK_F1 + 23;

namespace pm {

// ---- Packing ---------------------------------------------------------------
// Two 16-bit halves in the low 32 bits of a parameter.
constexpr MPARAM MPFromShorts(int lo, int hi) {
    return static_cast<MPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(lo))) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16));
}
constexpr SHORT LoShort(MPARAM mp) { return static_cast<SHORT>(static_cast<uint16_t>(mp)); }
constexpr SHORT HiShort(MPARAM mp) { return static_cast<SHORT>(static_cast<uint16_t>(mp >> 16)); }
constexpr USHORT LoUShort(MPARAM mp) { return static_cast<USHORT>(mp); }
constexpr USHORT HiUShort(MPARAM mp) { return static_cast<USHORT>(mp >> 16); }

inline MPARAM MPFromPtr(const void* p) { return reinterpret_cast<MPARAM>(p); }
template <typename T> T* PtrFromMP(MPARAM mp) { return reinterpret_cast<T*>(mp); }
constexpr MPARAM MPFromHwnd(HWND h) { return static_cast<MPARAM>(h); }
constexpr HWND HwndFromMP(MPARAM mp) { return static_cast<HWND>(mp); }
constexpr MPARAM MPFromLong(long v) { return static_cast<MPARAM>(v); }

// A point of a mouse message.
constexpr MPARAM MPFromPoint(POINTL p) { return MPFromShorts(p.x, p.y); }
constexpr POINTL PointFromMP(MPARAM mp) { return POINTL{LoShort(mp), HiShort(mp)}; }

// ---- WM_CHAR -------------------------------------------------------------
// mp1: KC_* flags (bits 0-15), repeat count (16-23), scan code (24-31).
// mp2: the character as a Unicode code point (bits 0-31) and the virtual key
// (bits 32-47); MPARAM is 64 bits wide here.
static_assert(sizeof(MPARAM) >= 8, "WM_CHAR needs 64-bit parameters");
constexpr MPARAM CharMsgMP1(USHORT flags, unsigned repeat, unsigned scan) {
    return static_cast<MPARAM>(flags | ((repeat & 0xFFu) << 16) | ((scan & 0xFFu) << 24));
}
constexpr MPARAM CharMsgMP2(uint32_t ch, USHORT vk) {
    return static_cast<MPARAM>(static_cast<uint64_t>(ch) | (static_cast<uint64_t>(vk) << 32));
}
constexpr USHORT CharFlags(MPARAM mp1) { return static_cast<USHORT>(mp1); }
constexpr unsigned CharRepeat(MPARAM mp1) { return static_cast<unsigned>((mp1 >> 16) & 0xFF); }
constexpr unsigned CharScan(MPARAM mp1) { return static_cast<unsigned>((mp1 >> 24) & 0xFF); }
constexpr uint32_t CharCode(MPARAM mp2) { return static_cast<uint32_t>(mp2); }
constexpr USHORT CharVKey(MPARAM mp2) { return static_cast<USHORT>(static_cast<uint64_t>(mp2) >> 32); }

} // namespace pm
