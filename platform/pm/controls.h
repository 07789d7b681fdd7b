// What the standard controls share: the window word that holds a control's
// state, the system colours they paint with, their font from the window's
// presentation parameters, edges and the focus frame, the window text
// answered from a control's own copy, and text as characters.
// Layer: platform/pm; calls platform/gpi.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/pmtypes.h"

// System colours: the colour indexes a control paints with where the window
// has no presentation parameter of its own (or inherited).  They are indexes
// of the drawing layer's colour table, so a program may also set them as
// presentation parameters.
constexpr long SYSCLR_WINDOW = CLR_WHITE;              // lists, entry fields
constexpr long SYSCLR_WINDOWTEXT = CLR_BLACK;
constexpr long SYSCLR_DIALOGBACKGROUND = CLR_PALEGRAY; // static text, buttons
constexpr long SYSCLR_BUTTONMIDDLE = CLR_PALEGRAY;     // face of buttons and scroll bars
constexpr long SYSCLR_BUTTONLIGHT = CLR_WHITE;         // lit edge
constexpr long SYSCLR_BUTTONDARK = CLR_DARKGRAY;       // shadowed edge, plain borders
constexpr long SYSCLR_BUTTONDEFAULT = CLR_BLACK;       // outline of the default push button
constexpr long SYSCLR_HILITEBACKGROUND = CLR_DARKBLUE; // selected text and items
constexpr long SYSCLR_HILITEFOREGROUND = CLR_WHITE;
constexpr long SYSCLR_DISABLEDTEXT = CLR_DARKGRAY;

// The font of a control without a font presentation parameter.
constexpr const char* kDefaultControlFont = "8.Helv";

namespace pm {

// The window word after QWL_USER where a standard control keeps its state,
// and the number of words its class registers.
constexpr LONG kControlStateWord = 1;
constexpr ULONG kControlWords = 2;

// The state a control made in WM_CREATE (null before and after).
template <typename T> T* ControlState(HWND hwnd);
// Binds the state a control makes in WM_CREATE to its window; the reply for
// WM_CREATE: FALSE, or TRUE (refusing the window, the state deleted) when it
// cannot be bound.
template <typename T> MRESULT AttachControlState(HWND hwnd, T* state);
// Unbinds and deletes the state in WM_DESTROY.
template <typename T> void DeleteControlState(HWND hwnd);

// The default procedure of the standard controls: the default window
// procedure, and a repaint when the window text, the enabled state, a
// presentation parameter or the size changed.
MRESULT DefControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Sends WM_CONTROL (the control's id, code) with the control's handle as the
// second parameter to its owner, as the standard controls report; the
// owner's reply.
MRESULT NotifyOwner(HWND hwnd, USHORT code);


// ---- Fonts -------------------------------------------------------------------
// A font presentation parameter taken apart: "8.Helv" is 8 points of the face
// "Helv"; trailing ".Bold" and ".Italic" select those styles.  False for a
// text that is not of that form.
struct PresFont {
    double points = 0;
    std::string face;
    uint16_t selection = 0;   // FATTR_SEL_*
};
bool ParsePresFont(std::string_view text, PresFont* font);

// Makes the window's font (its presentation parameter, inherited, else
// kDefaultControlFont) the current font of the space, at its point size for
// the space's resolution.
void SetControlFont(HWND hwnd, HPS hps);

// Metrics of the window's font, measured through a presentation space of the
// window.
FONTMETRICS QueryControlFontMetrics(HWND hwnd);

// ---- Drawing -----------------------------------------------------------------
// A one-pixel edge inside r (right and top exclusive, as window rectangles):
// the left and top sides in topLeft, the right and bottom sides in
// bottomRight.  Light over dark raises, dark over light sinks.
void DrawEdge(HPS hps, const RECTL& r, long topLeft, long bottomRight);

// The face of a button in r (right and top exclusive): raised, or sunk
// while pressed, in the button colours.
void DrawButtonFace(HPS hps, const RECTL& r, bool pressed);

// A solid triangle centred in r pointing 'u'p, 'd'own, 'l'eft or 'r'ight,
// moved down and right by a pixel while pressed (scroll bar and combo box
// arrows).
void DrawArrowGlyph(HPS hps, const RECTL& r, char direction, long color, bool pressed);

// The dotted outline that marks the focus, inverted, just inside r (right and
// top exclusive); drawing it twice removes it.
void DrawFocusFrame(HPS hps, const RECTL& r);

// ---- Text ----------------------------------------------------------------------
// Copies as much of text as fits into buf of room bytes (room > 0) with a
// terminating NUL, cut to whole UTF-8 characters; the bytes copied.
size_t CopyTextCut(std::string_view text, char* buf, size_t room);

// Answers WM_QUERYWINDOWPARAMS from a control's own copy of its text, as the
// default window procedure answers from the window's.
MRESULT AnswerTextQuery(const std::string& text, WNDPARAMS* wp);
// The text a WM_SETWINDOWPARAMS gives ("" when it gives none).
std::string TextOfParams(const WNDPARAMS* wp);

// UTF-8 to characters (an invalid byte becomes U+FFFD) and back.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view chars);

// Width of one line of text as gpi::DrawText draws it with flags in the
// space's current font (DT_MNEMONIC leaves the "~" out).
LONG TextWidth(HPS hps, std::string_view line, unsigned long flags = 0);

// The lines of a text as a word-breaking static shows them: broken at line
// ends and, when width > 0, between words so that each line fits (a word
// wider than the line stands alone).
std::vector<std::string> BreakTextLines(HPS hps, const std::string& text, LONG width,
                                        unsigned long flags = 0);

// The mnemonic of a text: the character after its first single "~" ("~~"
// stands for a "~" itself), letters A to Z in lower case; 0 when none.
char32_t MnemonicOf(std::string_view text);
// Whether a typed character is that mnemonic, without regard to the case of
// the letters A to Z.
bool MatchesMnemonic(char32_t typed, char32_t mnemonic);

// Comparison without regard to the case of the letters A to Z; negative,
// 0 or positive as for strcmp.
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

} // namespace pm

// ---- Template definitions ------------------------------------------------------
#include "platform/pm/pmwin.h"

template <typename T> T* pm::ControlState(HWND hwnd) {
    return static_cast<T*>(QueryWindowPtr(hwnd, kControlStateWord));
}

template <typename T> MRESULT pm::AttachControlState(HWND hwnd, T* state) {
    if (SetWindowPtr(hwnd, kControlStateWord, state)) return FALSE;
    delete state;
    return TRUE;
}

template <typename T> void pm::DeleteControlState(HWND hwnd) {
    T* state = ControlState<T>(hwnd);
    SetWindowPtr(hwnd, kControlStateWord, nullptr);
    delete state;
}
