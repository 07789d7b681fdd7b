// Helpers that the standard controls of this folder share: where a control
// keeps its state, its presentation font and colours, line metrics, the
// frames and focus marks it draws, UTF-8 <-> code-point conversion and case
// folding.  Layer: platform/pm (internal to the controls); calls
// platform/gpi and glib.
//
// Window word 0 of every standard control is left to the program (it keeps
// its window object there); a control keeps its own state in word 1.
#pragma once

#include <string>
#include <string_view>

#include "platform/gpi/gpi.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmtypes.h"
#include "platform/pm/pmwin.h"

namespace pm::ctl {

// Window words of a standard control's class: 0 for the program, 1 the state.
constexpr ULONG kControlWords = 2;
constexpr LONG kStateWord = 1;

// The state a control made in WM_CREATE (null before and after).
template <typename T> T* StateOf(HWND hwnd) {
    return static_cast<T*>(QueryWindowPtr(hwnd, kStateWord));
}

// The font a control uses when neither it nor a parent has a presentation
// font.
constexpr const char* kDefaultFont = "8.Helv";

// Makes the window's presentation font ("points.face", inherited from the
// parents; kDefaultFont when none) the current font of hps, at the
// presentation space's font resolution; scale enlarges it, bold makes it
// bold.
void UseWindowFont(HPS hps, HWND hwnd, double scale = 1.0, bool bold = false);

// Line metrics of the current font of a presentation space, in pixels.
struct LineMetrics {
    LONG height;     // baseline to baseline of two lines
    LONG ascent;     // above the baseline
    LONG descent;    // below the baseline
    LONG aveWidth;   // average character width (at least 1)
};
LineMetrics QueryLineMetrics(HPS hps);

// The metrics of the window's font, measured in a presentation space of the
// window.
LineMetrics WindowLineMetrics(HWND hwnd);

// A colour index presentation parameter of the window (inherited), def when
// none is set.
inline LONG ColorOf(HWND hwnd, ULONG id, LONG def) { return QueryPresParamLong(hwnd, id, def); }

// A one-pixel frame just inside rect (exclusive right and top): sunken (dark
// grey on the top and left, white on the bottom and right), raised (the
// reverse) or plain in one colour.
void DrawSunkenFrame(HPS hps, const RECTL& rect);
void DrawRaisedFrame(HPS hps, const RECTL& rect);
void DrawPlainFrame(HPS hps, const RECTL& rect, LONG color);

// A dotted frame just inside rect, the mark of the keyboard focus.
void DrawFocusFrame(HPS hps, const RECTL& rect, LONG color);

// A filled triangle pointing left, right, up or down, centred in rect.
enum class Arrow { Left, Right, Up, Down };
void DrawArrow(HPS hps, const RECTL& rect, Arrow dir, LONG color);

// UTF-8 to code points (invalid bytes become U+FFFD) and back.
std::u32string ToCodePoints(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);
std::string ToUtf8(char32_t c);

// The text folded for comparisons that ignore case (every script, not only
// ASCII); invalid bytes are compared as they are.
std::string FoldCase(std::string_view utf8);

// Sends WM_CONTROL (the control's id, code) with the control's handle as the
// second parameter to its owner, as every control reports; the owner's reply.
MRESULT Notify(HWND hwnd, USHORT code);

} // namespace pm::ctl
