// Message boxes: styles, button ids, and the responder hook through which
// tests and scripts answer a box instead of a user.  Layer: platform/pm.
//
// Once the window system runs, a box is a modal dialog (its window id the
// id given): the icon and the text, wrapped, over a row of buttons, the
// default one focused; Enter presses the focused button, Esc answers Cancel
// (or the one button of a single-button box), the buttons' mnemonics press
// them.  Being a dialog, a shown box is also offered to the dialog responder
// (dialog.h), which may answer it with DismissDialog(box, MBID_...).  When
// no box can be shown, or nothing could ever answer it (no window system, or
// a headless display with nothing waiting), its text goes to standard error
// and the default button is returned, so that nothing waits for a user who is
// not there.
//
// The values of MB_ERROR and MB_MOVEABLE are the program's own (an error box
// is MB_OK | MB_ERROR | MB_MOVEABLE, 0x4040); the others are this system's.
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
// Icon (one of).
constexpr ULONG MB_NOICON = 0x0000;
constexpr ULONG MB_ERROR = 0x0040;
constexpr ULONG MB_WARNING = 0x0050;
constexpr ULONG MB_INFORMATION = 0x0060;
constexpr ULONG MB_QUERY = 0x0070;
constexpr ULONG MB_ICONMASK = 0x00F0;
// Default button (one of).
constexpr ULONG MB_DEFBUTTON1 = 0x0000;
constexpr ULONG MB_DEFBUTTON2 = 0x0100;
constexpr ULONG MB_DEFBUTTON3 = 0x0200;
constexpr ULONG MB_DEFBUTTONMASK = 0x0300;
// Flags.
constexpr ULONG MB_SYSTEMMODAL = 0x1000;   // accepted; every box is modal to its owner's window
constexpr ULONG MB_HELP = 0x2000;          // a Help button, which sends WM_HELP to the owner
constexpr ULONG MB_MOVEABLE = 0x4000;      // the title bar moves the box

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

// The window id of a shown box's text (a static), for responders that read it.
constexpr ULONG MBID_TEXTITEM = 100;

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
// modal box; null removes it.  The procedure answers 0 when it could not
// show the box, which then takes the fallback above.
using MessageBoxImpl = ULONG (*)(const MessageBoxRequest&);
void SetMessageBoxImpl(MessageBoxImpl impl);

// Shows a message box and returns the id of the button pressed.
ULONG MessageBox(HWND parent, HWND owner, const char* text, const char* caption, ULONG id,
                 ULONG style);

// The id of the button that is the default of this style's button set.
ULONG DefaultButton(ULONG style);

// The buttons of the style's button set in order (up to three), with the
// Help button last for MB_HELP; returns how many.
int MessageBoxButtons(ULONG style, ULONG out[4]);

// Registers the real message box with SetMessageBoxImpl (stdclasses.cpp).
BOOL RegisterMessageBox(HAB hab);

} // namespace pm
