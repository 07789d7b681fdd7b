// The scroll bar control: arrows, page areas and the slider, with the
// owner's WM_VSCROLL or WM_HSCROLL commands.  Layer: platform/pm; calls
// platform/gpi.
#include "platform/pm/scrollbar.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gpi/gpi.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Slider };

struct ScrollBar {
    SHORT first = 0, last = 0;   // the range as given
    SHORT pos = 0;
    SHORT visible = 0, total = 0;
    bool thumbSized = false;     // SBM_SETTHUMBSIZE was given
    Part pressed = Part::None;   // what the mouse holds down
    LONG grab = 0;               // where in the slider the pointer took it
    SHORT trackPos = 0;          // the slider's position while dragged
    USHORT keyDown = 0;          // the key whose release ends a scroll
    bool repeating = false;      // the repeat timer has passed its first delay
};

// An arrow or page area held down repeats: first after kRepeatDelayMs, then
// every kRepeatMs, while the pointer stays on the part that was pressed.
constexpr ULONG kRepeatTimer = 1;
constexpr ULONG kRepeatDelayMs = 400;
constexpr ULONG kRepeatMs = 50;
// Lines one notch of the wheel scrolls.
constexpr int kWheelLines = 3;

constexpr LONG kMinSlider = 6;

// Geometry along the bar: s runs from the end of the first value (the top
// of a vertical bar, the left of a horizontal one).
struct Layout {
    LONG length;       // of the whole bar
    LONG arrow;        // of each arrow
    LONG trackStart, trackLength;
    LONG sliderStart, sliderLength;   // sliderLength 0: no slider
};

bool Vertical(HWND hwnd) { return (QueryWindowStyle(hwnd) & SBS_VERT) != 0; }

// Nothing to scroll: a last value not above the first.
bool Scrollable(const ScrollBar& sb) { return sb.last > sb.first; }

Layout Measure(HWND hwnd, const ScrollBar& sb, SHORT pos) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    bool vert = Vertical(hwnd);
    Layout l{};
    l.length = vert ? r.yTop : r.xRight;
    LONG thickness = vert ? r.xRight : r.yTop;
    l.arrow = std::min(thickness, l.length / 2);
    l.trackStart = l.arrow;
    l.trackLength = std::max<LONG>(l.length - 2 * l.arrow, 0);
    if (!Scrollable(sb) || l.trackLength < kMinSlider) return l;
    if (!sb.thumbSized) l.sliderLength = std::min(l.arrow, l.trackLength);
    else if (sb.total <= 0 || sb.visible >= sb.total) l.sliderLength = l.trackLength;
    else l.sliderLength = static_cast<LONG>(static_cast<long long>(l.trackLength) * std::max<SHORT>(sb.visible, 0) / sb.total);
    l.sliderLength = std::clamp<LONG>(l.sliderLength, kMinSlider, l.trackLength);
    LONG room = l.trackLength - l.sliderLength;
    l.sliderStart = l.trackStart + static_cast<LONG>(static_cast<long long>(room) * (pos - sb.first) / (sb.last - sb.first));
    return l;
}

// The position along the bar of a window point.
LONG Along(HWND hwnd, POINTL pt) {
    if (!Vertical(hwnd)) return pt.x;
    RECTL r;
    QueryWindowRect(hwnd, &r);
    return r.yTop - 1 - pt.y;
}

Part HitPart(const Layout& l, LONG s) {
    if (s < 0 || s >= l.length) return Part::None;
    if (s < l.arrow) return Part::LineUp;
    if (s >= l.length - l.arrow) return Part::LineDown;
    if (l.sliderLength == 0) return Part::None;
    if (s < l.sliderStart) return Part::PageUp;
    if (s >= l.sliderStart + l.sliderLength) return Part::PageDown;
    return Part::Slider;
}

// The one way the scroll bar tells its owner something.
void SCROLLBAR_Notify(HWND hwnd, USHORT command, SHORT pos) {
    HWND owner = QueryWindow(hwnd, QW_OWNER);
    if (!owner) return;
    SendMsg(owner, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MPFromShorts(static_cast<int>(QueryWindowId(hwnd)), 0),
            MPFromShorts(pos, command));
}

SHORT Clamp(const ScrollBar& sb, LONG pos) {
    return static_cast<SHORT>(Scrollable(sb) ? std::clamp<LONG>(pos, sb.first, sb.last) : sb.first);
}

void SCROLLBAR_SetRange(HWND hwnd, ScrollBar* sb, SHORT pos, SHORT first, SHORT last) {
    sb->first = first;
    sb->last = last;
    sb->pos = Clamp(*sb, pos);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void SCROLLBAR_SetPos(HWND hwnd, ScrollBar* sb, LONG pos) {
    SHORT clamped = Clamp(*sb, pos);
    if (clamped == sb->pos) return;
    sb->pos = clamped;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// ---- Mouse and keys -------------------------------------------------------------------

void SCROLLBAR_Press(HWND hwnd, ScrollBar* sb, POINTL pt) {
    if (!Scrollable(*sb) || sb->pressed != Part::None) return;
    Layout l = Measure(hwnd, *sb, sb->pos);
    LONG s = Along(hwnd, pt);
    Part part = HitPart(l, s);
    if (part == Part::None || !SetCapture(hwnd)) return;
    sb->pressed = part;
    InvalidateRect(hwnd, nullptr, FALSE);
    if (part != Part::Slider) {
        sb->repeating = false;
        StartTimer(0, hwnd, kRepeatTimer, kRepeatDelayMs);
    }
    switch (part) {
    case Part::LineUp: SCROLLBAR_Notify(hwnd, SB_LINEUP, sb->pos); break;
    case Part::LineDown: SCROLLBAR_Notify(hwnd, SB_LINEDOWN, sb->pos); break;
    case Part::PageUp: SCROLLBAR_Notify(hwnd, SB_PAGEUP, sb->pos); break;
    case Part::PageDown: SCROLLBAR_Notify(hwnd, SB_PAGEDOWN, sb->pos); break;
    default:
        sb->grab = s - l.sliderStart;
        sb->trackPos = sb->pos;
        break;
    }
}

void SCROLLBAR_Drag(HWND hwnd, ScrollBar* sb, POINTL pt) {
    if (sb->pressed != Part::Slider) return;
    Layout l = Measure(hwnd, *sb, sb->trackPos);
    LONG room = l.trackLength - l.sliderLength;
    if (room <= 0 || !Scrollable(*sb)) return;
    LONG start = Along(hwnd, pt) - sb->grab - l.trackStart;
    long long span = sb->last - sb->first;
    // Rounded to the nearest position, so the slider lands under the pointer.
    LONG pos = sb->first + static_cast<LONG>((static_cast<long long>(std::clamp<LONG>(start, 0, room)) * span * 2 + room) / (2LL * room));
    SHORT clamped = Clamp(*sb, pos);
    if (clamped == sb->trackPos) return;
    sb->trackPos = clamped;
    InvalidateRect(hwnd, nullptr, FALSE);
    SCROLLBAR_Notify(hwnd, SB_SLIDERTRACK, clamped);
}

// The repeat timer: the held part acts again while the pointer is on it
// (for a page area: until the slider reaches the pointer).
void SCROLLBAR_Repeat(HWND hwnd, ScrollBar* sb) {
    Part held = sb->pressed;
    if (held == Part::None || held == Part::Slider) {
        StopTimer(0, hwnd, kRepeatTimer);
        DiscardLastError();
        return;
    }
    if (!sb->repeating) {
        sb->repeating = true;
        StartTimer(0, hwnd, kRepeatTimer, kRepeatMs);
    }
    POINTL pt;
    QueryPointerPos(&pt);
    MapWindowPoints(HWND_DESKTOP, hwnd, &pt, 1);
    if (!Scrollable(*sb) || HitPart(Measure(hwnd, *sb, sb->pos), Along(hwnd, pt)) != held) return;
    USHORT command = held == Part::LineUp ? SB_LINEUP : held == Part::LineDown ? SB_LINEDOWN
                   : held == Part::PageUp ? SB_PAGEUP : SB_PAGEDOWN;
    SCROLLBAR_Notify(hwnd, command, sb->pos);
}

// The wheel: kWheelLines line commands a notch, then SB_ENDSCROLL; FALSE
// (nothing done) when there is nothing to scroll.
MRESULT SCROLLBAR_Wheel(HWND hwnd, ScrollBar* sb, MPARAM mp2) {
    if (!Scrollable(*sb) || sb->pressed != Part::None) return FALSE;
    int notches = LoShort(mp2);
    USHORT command = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0, n = std::min(std::abs(notches), 100) * kWheelLines; i < n; ++i) {
        SCROLLBAR_Notify(hwnd, command, sb->pos);
        if (!(sb = ControlState<ScrollBar>(hwnd))) return TRUE;
    }
    SCROLLBAR_Notify(hwnd, SB_ENDSCROLL, sb->pos);
    return TRUE;
}

void SCROLLBAR_Release(HWND hwnd, ScrollBar* sb) {
    Part was = sb->pressed;
    if (was == Part::None) return;
    sb->pressed = Part::None;
    StopTimer(0, hwnd, kRepeatTimer);
    DiscardLastError();
    if (QueryCapture() == hwnd) SetCapture(0);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (was == Part::Slider) {
        sb->pos = sb->trackPos;
        SCROLLBAR_Notify(hwnd, SB_SLIDERPOSITION, sb->pos);
        if (!(sb = ControlState<ScrollBar>(hwnd))) return;
    }
    SCROLLBAR_Notify(hwnd, SB_ENDSCROLL, sb->pos);
}

MRESULT SCROLLBAR_Char(HWND hwnd, ScrollBar* sb, MPARAM mp1, MPARAM mp2) {
    USHORT flags = CharFlags(mp1);
    USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : 0;
    USHORT command = 0;
    bool vert = Vertical(hwnd);
    switch (vk) {
    case VK_UP: command = vert ? SB_LINEUP : 0; break;
    case VK_DOWN: command = vert ? SB_LINEDOWN : 0; break;
    case VK_LEFT: command = vert ? 0 : SB_LINELEFT; break;
    case VK_RIGHT: command = vert ? 0 : SB_LINERIGHT; break;
    case VK_PAGEUP: command = SB_PAGEUP; break;
    case VK_PAGEDOWN: command = SB_PAGEDOWN; break;
    case VK_HOME:
    case VK_END: command = SB_SLIDERPOSITION; break;
    default: break;
    }
    if (!command || (flags & (KC_CTRL | KC_ALT)) || !Scrollable(*sb)) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    if (command == SB_SLIDERPOSITION && !(flags & KC_KEYUP)) {
        // Home and End move to the first and last value, as a slider let go
        // there would.
        sb->keyDown = vk;
        SCROLLBAR_SetPos(hwnd, sb, vk == VK_HOME ? sb->first : sb->last);
        SCROLLBAR_Notify(hwnd, SB_SLIDERPOSITION, sb->pos);
        return TRUE;
    }
    if (flags & KC_KEYUP) {
        if (sb->keyDown == vk) {
            sb->keyDown = 0;
            SCROLLBAR_Notify(hwnd, SB_ENDSCROLL, sb->pos);
        }
        return TRUE;
    }
    sb->keyDown = vk;
    SCROLLBAR_Notify(hwnd, command, sb->pos);
    return TRUE;
}

// ---- Painting ----------------------------------------------------------------------------

// A rectangle of the bar from s0 to s1 along it (window coordinates).
RECTL Span(HWND hwnd, LONG s0, LONG s1) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    if (!Vertical(hwnd)) return RECTL{s0, 0, s1, r.yTop};
    return RECTL{0, r.yTop - s1, r.xRight, r.yTop - s0};
}

void SCROLLBAR_Paint(HWND hwnd, const ScrollBar& sb) {
    HPS hps = BeginPaint(hwnd);
    if (!hps) return;
    RECTL all;
    QueryWindowRect(hwnd, &all);
    bool vert = Vertical(hwnd), active = Scrollable(sb) && IsWindowEnabled(hwnd);
    SHORT shownPos = sb.pressed == Part::Slider ? sb.trackPos : sb.pos;
    Layout l = Measure(hwnd, sb, shownPos);
    // The track: the scroll bar's own background colour, else a fine
    // checker of the light and middle button colours.
    constexpr long kChecker = -1000;
    long track = QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, kChecker, QPF_NOINHERIT);
    gpi::FillRect(hps, all, track == kChecker ? SYSCLR_BUTTONLIGHT : track);
    if (track == kChecker) {
        gpi::SetLineColor(hps, SYSCLR_BUTTONMIDDLE);
        gpi::SetLineType(hps, LINETYPE_ALTERNATE);
        for (LONG y = 0; y < all.yTop && all.xRight > 0; ++y) {
            gpi::Move(hps, POINTL{y % 2, y});
            gpi::Line(hps, POINTL{all.xRight - 1, y});
        }
        gpi::SetLineType(hps, LINETYPE_DEFAULT);
    }
    if (sb.pressed == Part::PageUp || sb.pressed == Part::PageDown) {
        RECTL page = sb.pressed == Part::PageUp ? Span(hwnd, l.trackStart, l.sliderStart)
                                                : Span(hwnd, l.sliderStart + l.sliderLength, l.trackStart + l.trackLength);
        gpi::FillRect(hps, page, SYSCLR_BUTTONDARK);
    }
    long arrowColor = active ? CLR_BLACK : SYSCLR_BUTTONDARK;
    RECTL up = Span(hwnd, 0, l.arrow), down = Span(hwnd, l.length - l.arrow, l.length);
    DrawButtonFace(hps, up, sb.pressed == Part::LineUp);
    DrawArrowGlyph(hps, up, vert ? 'u' : 'l', arrowColor, sb.pressed == Part::LineUp);
    DrawButtonFace(hps, down, sb.pressed == Part::LineDown);
    DrawArrowGlyph(hps, down, vert ? 'd' : 'r', arrowColor, sb.pressed == Part::LineDown);
    if (l.sliderLength > 0 && IsWindowEnabled(hwnd))
        DrawButtonFace(hps, Span(hwnd, l.sliderStart, l.sliderStart + l.sliderLength), false);
    EndPaint(hps);
}

MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ScrollBar* sb = ControlState<ScrollBar>(hwnd);
    if (!sb && msg != WM_CREATE) return DefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE:
        return AttachControlState(hwnd, new ScrollBar);
    case WM_DESTROY:
        DeleteControlState<ScrollBar>(hwnd);
        return 0;
    case WM_PAINT:
        SCROLLBAR_Paint(hwnd, *sb);
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        SCROLLBAR_Press(hwnd, sb, PointFromMP(mp1));
        return TRUE;
    case WM_MOUSEMOVE:
        SCROLLBAR_Drag(hwnd, sb, PointFromMP(mp1));
        return DefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
        SCROLLBAR_Release(hwnd, sb);
        return TRUE;
    case WM_CHAR:
        return SCROLLBAR_Char(hwnd, sb, mp1, mp2);
    case WM_TIMER:
        if (mp1 == kRepeatTimer) SCROLLBAR_Repeat(hwnd, sb);
        return 0;
    case WM_MOUSEWHEEL:
        return SCROLLBAR_Wheel(hwnd, sb, mp2);
    case SBM_SETSCROLLBAR:
        SCROLLBAR_SetRange(hwnd, sb, LoShort(mp1), LoShort(mp2), HiShort(mp2));
        return TRUE;
    case SBM_SETPOS:
        SCROLLBAR_SetPos(hwnd, sb, LoShort(mp1));
        return TRUE;
    case SBM_QUERYPOS:
        return sb->pos;
    case SBM_QUERYRANGE:
        return MPFromShorts(sb->first, sb->last);
    case SBM_SETTHUMBSIZE:
        sb->visible = LoShort(mp1);
        sb->total = HiShort(mp1);
        sb->thumbSized = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    default:
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterScrollBarClass(HAB hab) {
    RegisterStyleNames(WC_SCROLLBAR, {
        {"SBS_HORZ", SBS_HORZ}, {"SBS_VERT", SBS_VERT}, {"SBS_THUMBSIZE", SBS_THUMBSIZE},
        {"SBS_AUTOTRACK", SBS_AUTOTRACK},
    });
    return RegisterClass(hab, WC_SCROLLBAR, ScrollBarProc, 0, kControlWords);
}

} // namespace pm
