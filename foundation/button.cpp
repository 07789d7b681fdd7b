// The program's own push, toggle, check and radio buttons: their messages,
// click animation, notifications, painting and focus marks.  Layer:
// foundation; calls platform/pm, platform/gpi and platform/os.
#include "foundation/button.h"

#include <algorithm>
#include <cmath>

#include "foundation/utility.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpifont.h"
#include "platform/os/syscalls.h"
#include "platform/pm/button.h"
#include "platform/pm/controls.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace {

POINTL Pt(long x, long y) { return POINTL{static_cast<int32_t>(x), static_cast<int32_t>(y)}; }

bool HasFocus(HWND hwnd) { return hwnd != 0 && pm::QueryFocus() == hwnd; }

// A key-down Space (as a character or as the virtual key).
bool IsSpaceDown(MPARAM mp1, MPARAM mp2) {
    USHORT flags = pm::CharFlags(mp1);
    if (flags & KC_KEYUP) return false;
    if ((flags & KC_VIRTUALKEY) && pm::CharVKey(mp2) == VK_SPACE) return true;
    return (flags & KC_CHAR) && pm::CharCode(mp2) == ' ';
}

// The window's size.
void WindowSize(HWND hwnd, long* cx, long* cy) {
    RECTL r{};
    pm::QueryWindowRect(hwnd, &r);
    *cx = r.xRight - r.xLeft;
    *cy = r.yTop - r.yBottom;
}

// Begins painting the whole window (the update region is widened to all of
// it, so that the focus mark drawn afterwards meets a freshly painted face).
HPS BeginWholePaint(HWND hwnd) {
    pm::InvalidateRect(hwnd, nullptr, FALSE);
    return pm::BeginPaint(hwnd);
}

// The colour of a presentation parameter, or def.
long Color(HWND hwnd, ULONG id, long def) { return pm::QueryPresParamLong(hwnd, id, def); }

// Starts drawing a focus mark on a space of the window: dotted lines in the
// inverting mix.  Null when no space can be had.
HPS BeginFocusMark(HWND hwnd) {
    HPS hps = pm::GetPS(hwnd);
    if (!hps) return nullptr;
    gpi::SetLineColor(hps, CLR_BLACK);
    gpi::SetLineType(hps, LINETYPE_ALTERNATE);
    gpi::SetMix(hps, FM_INVERT);
    return hps;
}

// The two-state buttons' shared messages ---------------------------------------------------

// BM_SETCHECK: the new state is the low word of mp1 being non-zero; a change
// is stored and painted at once; the owner hears of every call.  Replies
// the old state.
MRESULT SetCheck(KVWINDOW& button, long* state, MPARAM mp1) {
    long old = *state;
    long now = pm::LoUShort(mp1) != 0 ? 1 : 0;
    if (now != old) {
        *state = now;
        button.RepaintNow();
    }
    pm::SendControlToOwner(button.hwnd, BN_CLICKED, pm::MPFromHwnd(button.hwnd));
    return old;
}

// SetText of a two-state button: the text read as a number; non-zero checks.
long SetCheckFromText(KVWINDOW& button, const char* text) {
    KVNUMBER number;
    if (long rc = number.Str(text)) return rc;
    bool on = !number.IsNull() && number.Comp("0") != 0;
    return button.SendMsg(BM_SETCHECK, on ? 1 : 0, 0);
}

// GetText of a two-state button: "1" or "0" as BM_QUERYCHECK answers.
long CheckAsText(KVWINDOW& button, KVSTRING& out) {
    MRESULT checked = 0;
    button.SendMsg(BM_QUERYCHECK, 0, 0, &checked);
    return out.Str(checked ? "1" : "0");
}

// The pressed look of a click: shown, painted, held for the pause, then
// taken away (the caller paints again when it must).
void ShowPress(KVWINDOW& button, long* pressed) {
    *pressed = 1;
    button.RepaintNow();
    os::Calls().pauseMs(KV_CLICK_PAUSE_MS);
    *pressed = 0;
}

} // namespace

// ---- KVBUTTON ------------------------------------------------------------------------------

MRESULT KVBUTTON::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return OnCreate(pm::PtrFromMP<const CREATESTRUCT>(mp2)) != 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        MRESULT reply = KVWINDOW::WndProc(msg, mp1, mp2);
        Click();
        return reply;
    }
    case WM_CHAR:
        if (IsSpaceDown(mp1, mp2)) Click();
        return 0;
    case BM_CLICK:
        ShowPress(*this, &pressed);
        RepaintNow();
        if (HWND owner = pm::QueryWindow(hwnd, QW_OWNER))
            pm::SendMsg(owner, WM_COMMAND, pm::MPFromShorts(static_cast<int>(id), 0),
                        pm::MPFromShorts(CMDSRC_PUSHBUTTON, 1));
        return 0;
    case WM_SETWINDOWPARAMS: {
        // The caption follows the window text.
        MRESULT reply = KVWINDOW::WndProc(msg, mp1, mp2);
        text.Str(pm::WindowText(hwnd).c_str());
        Invalidate(nullptr, FALSE);
        return reply;
    }
    case WM_SETFOCUS:
    case KVBM_FOCUSMARK:
        DrawFocusMark();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    default:
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

long KVBUTTON::OnCreate(const CREATESTRUCT* create) {
    pressed = 0;
    LONG fore = CLR_BLACK, back = CLR_PALEGRAY;
    if (long rc = SetPresParam(PP_FOREGROUNDCOLORINDEX, sizeof fore, &fore)) return rc;
    if (long rc = SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof back, &back)) return rc;
    return text.Str(create && create->pszText ? create->pszText : "");
}

void KVBUTTON::Click() {
    if (twoState_)
        SendMsg(BM_SETCHECK, pressed ? 0 : 1, 0);
    else
        SendMsg(BM_CLICK, 0, 0);
}

RECTL KVBUTTON::ContentRect(bool shifted) const {
    long cx, cy;
    WindowSize(hwnd, &cx, &cy);
    RECTL r;
    SetRect(&r, 3, 3, cx - 4, cy - 4);
    if (shifted) {
        r.xLeft += 1, r.xRight += 1;
        r.yBottom -= 1, r.yTop -= 1;
    }
    return r;
}

void KVBUTTON::Paint() {
    HPS hps = BeginWholePaint(hwnd);
    if (!hps) return;
    long cx, cy;
    WindowSize(hwnd, &cx, &cy);
    long fore = Color(hwnd, PP_FOREGROUNDCOLORINDEX, CLR_BLACK);
    long back = Color(hwnd, PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY);
    RECTL face;
    SetRect(&face, 0, 0, cx - 1, cy - 1);
    // The face's outline leaves its four corner pixels out; nothing else
    // paints them, so they would keep whatever the screen held before.
    for (POINTL p : {Pt(0, 0), Pt(cx - 1, 0), Pt(0, cy - 1), Pt(cx - 1, cy - 1)})
        gpi::FillRect(hps, RECTL{p.x, p.y, p.x + 1, p.y + 1}, back);
    if (pressed)
        DrawPressedButtonFace(hps, &face, back);
    else
        DrawButtonFace(hps, &face, back);

    RECTL content = ContentRect(pressed != 0);
    if (!text.IsNull()) {
        pm::SetControlFont(hwnd, hps);
        RECTL r{content.xLeft, content.yBottom, content.xRight + 1, content.yTop + 1};
        gpi::DrawText(hps, text.Str(), &r, fore, back, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
    } else if (bitmap) {
        SIZEL size{};
        gpi::QueryBitmapSize(bitmap, &size);
        long width = content.xRight - content.xLeft, height = content.yTop - content.yBottom;
        POINTL at = Pt(content.xLeft, content.yBottom);
        if (size.cx < width) at.x += (width + 1 - size.cx) / 2;
        if (size.cy < height) at.y += (height + 1 - size.cy) / 2;
        // Cut to the content rectangle: what lies beyond its right and top
        // edges is not drawn.
        RECTL src{0, 0, static_cast<int32_t>(std::min<long>(size.cx, width + 1)),
                  static_cast<int32_t>(std::min<long>(size.cy, height + 1))};
        gpi::DrawBitmap(hps, bitmap, at, &src);
    }
    pm::EndPaint(hps);
    if (HasFocus(hwnd)) SendMsg(KVBM_FOCUSMARK, 0, 0);
}

void KVBUTTON::DrawFocusMark() {
    // The short press of a push button does not move the mark; a checked
    // toggle button's does.
    RECTL mark = ContentRect(twoState_ && pressed);
    HPS hps = BeginFocusMark(hwnd);
    if (!hps) return;
    if (!text.IsNull()) {
        pm::SetControlFont(hwnd, hps);
        RECTL r{mark.xLeft, mark.yBottom, mark.xRight + 1, mark.yTop + 1};
        gpi::DrawText(hps, text.Str(), &r, 0, 0,
                      DT_CENTER | DT_VCENTER | DT_MNEMONIC | DT_QUERYEXTENT);
        // Just outside the caption's extent (whose right and top are
        // exclusive), within the content rectangle.  The last letter's
        // smoothed edge may reach the pixel at the extent's right, so the
        // mark's right side stands one further.
        SetRect(&mark, std::max(mark.xLeft, r.xLeft - 1), std::max(mark.yBottom, r.yBottom - 1),
                std::min(mark.xRight, r.xRight + 1), std::min(mark.yTop, r.yTop));
    } else if (bitmap) {
        SIZEL size{};
        gpi::QueryBitmapSize(bitmap, &size);
        long dx = (mark.xRight - mark.xLeft) - size.cx, dy = (mark.yTop - mark.yBottom) - size.cy;
        if (dx > 0) mark.xLeft += dx / 2, mark.xRight -= dx / 2;
        if (dy > 0) mark.yBottom += dy / 2, mark.yTop -= dy / 2;
    }
    gpi::Move(hps, Pt(mark.xLeft, mark.yBottom));
    gpi::Box(hps, DRO_OUTLINE, Pt(mark.xRight, mark.yTop));
    pm::ReleasePS(hps);
}

// ---- KVTOGGLEBUTTON ---------------------------------------------------------------------------

MRESULT KVTOGGLEBUTTON::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_BUTTON1DBLCLK: {
        MRESULT reply = KVWINDOW::WndProc(msg, mp1, mp2);
        Click();
        pm::SendControlToOwner(hwnd, BN_DBLCLICKED, pm::MPFromHwnd(hwnd));
        return reply;
    }
    case BM_CLICK:
        Click();
        return 0;
    case BM_QUERYCHECK:
        return pressed ? 1 : 0;
    case BM_SETCHECK:
        return SetCheck(*this, &pressed, mp1);
    default:
        return KVBUTTON::WndProc(msg, mp1, mp2);
    }
}

long KVTOGGLEBUTTON::SetText(const char* value) { return SetCheckFromText(*this, value); }

long KVTOGGLEBUTTON::GetText(KVSTRING& out) { return CheckAsText(*this, out); }

// ---- KVCHECKBOX and KVRADIOBUTTON -------------------------------------------------------------

MRESULT KVCHECKBOX::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        checked = 0;
        pressed = 0;
        return 0;
    case WM_BUTTON1DOWN: {
        MRESULT reply = KVWINDOW::WndProc(msg, mp1, mp2);
        SendMsg(BM_CLICK, 0, 0);
        return reply;
    }
    case WM_BUTTON1DBLCLK: {
        MRESULT reply = KVWINDOW::WndProc(msg, mp1, mp2);
        SendMsg(BM_CLICK, 0, 0);
        pm::SendControlToOwner(hwnd, BN_DBLCLICKED, pm::MPFromHwnd(hwnd));
        return reply;
    }
    case WM_CHAR:
        if (!IsSpaceDown(mp1, mp2)) return 0;
        SendMsg(BM_CLICK, 0, 0);
        return 1;
    case BM_CLICK:
        ShowPress(*this, &pressed);
        SendMsg(BM_SETCHECK, checked ? 0 : 1, 0);
        return 0;
    case BM_QUERYCHECK:
        return checked ? 1 : 0;
    case BM_SETCHECK:
        return SetCheck(*this, &checked, mp1);
    case WM_SETFOCUS:
    case KVBM_FOCUSMARK:
        DrawFocusMark();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    default:
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

long KVCHECKBOX::SetText(const char* value) { return SetCheckFromText(*this, value); }

long KVCHECKBOX::GetText(KVSTRING& out) { return CheckAsText(*this, out); }

void KVCHECKBOX::Paint() {
    HPS hps = BeginWholePaint(hwnd);
    if (!hps) return;
    long cx, cy;
    WindowSize(hwnd, &cx, &cy);
    long fore = Color(hwnd, PP_FOREGROUNDCOLORINDEX, CLR_BLACK);
    long back = Color(hwnd, PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY);
    // Beside and below the square the window shows its background: the
    // owner's label is a window of its own, and nothing else paints there,
    // so whatever covered the window before would stay.
    gpi::FillRect(hps, RECTL{0, 0, static_cast<int32_t>(cx), static_cast<int32_t>(cy)}, back);
    if (round_)
        PaintDisc(hps, cy, fore, back, Color(hwnd, PP_BORDERCOLORINDEX, CLR_DARKGRAY));
    else
        PaintSquare(hps, cy, fore, back);
    pm::EndPaint(hps);
    if (HasFocus(hwnd)) SendMsg(KVBM_FOCUSMARK, 0, 0);
}

void KVCHECKBOX::PaintSquare(HPS hps, long cy, long fore, long back) {
    RECTL box;
    SetRect(&box, 0, cy - 15, 14, cy - 1);
    if (pressed)
        DrawPressedButtonFace(hps, &box, back);
    else
        DrawButtonFace(hps, &box, back);
    if (!checked) return;
    long s = pressed ? 1 : 0;
    long l = box.xLeft + s, r = box.xRight + s, b = box.yBottom - s, t = box.yTop - s;
    long mx = (l + r) / 2, my = (t + b) / 2;
    DrawColorLine(hps, l + 4, my, mx, b + 4, fore);
    DrawColorLine(hps, l + 5, my, mx, b + 5, fore);
    DrawColorLine(hps, mx, b + 4, r - 4, t - 4, fore);
    DrawColorLine(hps, mx, b + 5, r - 5, t - 4, fore);
}

namespace {

// An arc of the ring of radius r about c from `from` to `to` degrees
// (counter-clockwise) in a colour.  The current position goes to the arc's
// start first, so that no line leads to it.
void RingArc(HPS hps, POINTL c, long r, double from, double to, long color) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    gpi::SetLineColor(hps, color);
    gpi::Move(hps, Pt(std::lround(c.x + r * std::cos(from * kDegree)),
                      std::lround(c.y + r * std::sin(from * kDegree))));
    gpi::PartialArc(hps, c, r, from, to - from);
}

} // namespace

void KVCHECKBOX::PaintDisc(HPS hps, long cy, long fore, long back, long border) {
    POINTL c = Pt(7, cy - 8);
    long light = pressed ? CLR_DARKGRAY : CLR_WHITE;
    long dark = pressed ? CLR_WHITE : CLR_DARKGRAY;
    // The corners of the disc's square too: nothing else paints them.
    gpi::FillRect(hps, RECTL{0, static_cast<int32_t>(cy - 15), 15, static_cast<int32_t>(cy)}, back);
    gpi::SetAreaColor(hps, back);
    gpi::SetLineColor(hps, back);
    gpi::Move(hps, c);
    gpi::FullArc(hps, DRO_OUTLINEFILL, 7);
    // The outer ring lit from the top left, the inner one more narrowly.
    RingArc(hps, c, 6, 0, 60, back);
    RingArc(hps, c, 6, 60, 210, light);
    RingArc(hps, c, 6, 210, 240, back);
    RingArc(hps, c, 6, 240, 390, dark);
    RingArc(hps, c, 5, 0, 90, back);
    RingArc(hps, c, 5, 90, 180, light);
    RingArc(hps, c, 5, 180, 270, back);
    RingArc(hps, c, 5, 270, 360, dark);
    gpi::SetLineColor(hps, border);
    gpi::Move(hps, c);
    gpi::FullArc(hps, DRO_OUTLINE, 7);
    if (!checked) return;
    long s = pressed ? 1 : 0;
    gpi::SetAreaColor(hps, fore);
    gpi::SetLineColor(hps, fore);
    gpi::Move(hps, Pt(c.x + s, c.y - s));
    gpi::FullArc(hps, DRO_OUTLINEFILL, 2);
}

void KVCHECKBOX::DrawFocusMark() {
    long cx, cy;
    WindowSize(hwnd, &cx, &cy);
    long s = pressed ? 1 : 0;
    HPS hps = BeginFocusMark(hwnd);
    if (!hps) return;
    if (round_) {
        gpi::Move(hps, Pt(7 + s, cy - 8 - s));
        gpi::FullArc(hps, DRO_OUTLINE, 4);
    } else {
        gpi::Move(hps, Pt(3 + s, cy - 12 - s));
        gpi::Box(hps, DRO_OUTLINE, Pt(11 + s, cy - 4 - s));
    }
    pm::ReleasePS(hps);
}
