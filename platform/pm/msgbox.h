// Message boxes: styles, button ids, and the responder hook through which
// tests and scripts answer a box instead of a user.  Layer: platform/pm.
//
// Until the window system is running (and in tests without a responder) a box
// cannot be shown: its text goes to standard error and the default button is
// returned, so that nothing waits for a user who is not there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/pm/pmtypes.h"

// Button sets (one of).
constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_OKCANCEL = 0x0001;
constexpr ULONG MB_RETRYCANCEL = 0x0002;
constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
constexpr ULONG MB_YESNO = 0x0004;
constexpr ULONG MB_YESNOCANCEL = 0x0005;
constexpr ULONG MB_CANCEL = 0x0006;
constexpr ULONG MB_ENTER = 0x0007;
constexpr ULONG MB_BUTTONMASK = 0x000F;
// Default button (one of).
constexpr ULONG MB_DEFBUTTON1 = 0x0000;
constexpr ULONG MB_DEFBUTTON2 = 0x0010;
constexpr ULONG MB_DEFBUTTON3 = 0x0020;
constexpr ULONG MB_DEFBUTTONMASK = 0x0030;
// Icon (one of).
constexpr ULONG MB_NOICON = 0x0000;
constexpr ULONG MB_ERROR = 0x0100;
constexpr ULONG MB_WARNING = 0x0200;
constexpr ULONG MB_INFORMATION = 0x0300;
constexpr ULONG MB_QUERY = 0x0400;
constexpr ULONG MB_ICONMASK = 0x0F00;
// Flags.
constexpr ULONG MB_MOVEABLE = 0x1000;
constexpr ULONG MB_SYSTEMMODAL = 0x2000;
constexpr ULONG MB_HELP = 0x4000;

// Button ids returned.
constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_ABORT = 3;
constexpr ULONG MBID_RETRY = 4;
constexpr ULONG MBID_IGNORE = 5;
constexpr ULONG MBID_YES = 6;
constexpr ULONG MBID_NO = 7;
constexpr ULONG MBID_HELP = 8;
constexpr ULONG MBID_ENTER = 9;
constexpr ULONG MBID_ERROR = 0xFFFF;

namespace pm {

// What a box was asked to show.
struct MessageBoxRequest {
    HWND parent;
    HWND owner;
    std::string text;
    std::string caption;   // empty when none was given
    ULONG id;
    ULONG style;
};

// A responder answers a box with a button id; 0 lets the box show itself.
using MessageBoxResponder = std::function<ULONG(const MessageBoxRequest&)>;

// Installs a responder (an empty function removes it) and returns the previous.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

// The window system, once started, registers the procedure that shows a real
// modal box; null removes it.
using MessageBoxImpl = ULONG (*)(const MessageBoxRequest&);
void SetMessageBoxImpl(MessageBoxImpl impl);

// Shows a message box and returns the id of the button pressed.
ULONG MessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id,
                 ULONG style);

// The id of the button that is the default of this style's button set.
ULONG DefaultButton(ULONG style);

} // namespace pm
