// The button control: push buttons, check boxes and radio buttons, clicked
// by the mouse, the Space key and BM_CLICK.  Layer: platform/pm; calls
// platform/gpi.
#include "platform/pm/button.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

// Runs a button from input to notification and paints it. ButtonProc receives the messages; the
// mouse and Space handlers maintain the pressed look in the Button record attached to the window,
// and a completed press reaches BUTTON_Click, as BM_CLICK does directly. That changes the check
// state of the automatic kinds first and then tells the owner through BUTTON_Notify. State changes
// merely invalidate the window, and the drawing happens later in BUTTON_Paint. The owner may
// destroy the button while being notified, so the record must not be used after a click.
struct Button {
    bool checked = false;
    bool hilite = false;     // drawn pressed
    bool tracking = false;   // mouse button 1 went down on it; the capture is ours
    bool doubleClick = false;  // the press being tracked came as a double click
    bool spaceDown = false;  // Space was pressed on it and not yet released
};

constexpr LONG kCheckSize = 13;   // side of a check box's square, diameter of a radio button

ULONG Kind(HWND hwnd) { return QueryWindowStyle(hwnd) & BS_KINDMASK; }
// BS_AUTO is masked off first, so the comparison is on the basic kind alone.
bool IsPush(HWND hwnd) { return (Kind(hwnd) & ~BS_AUTO) == BS_PUSHBUTTON; }

// The one way a button tells its owner something.
void BUTTON_Notify(HWND hwnd, USHORT code) {
    if (IsPush(hwnd)) {
        // A push button has no message for other codes, so they are dropped here.
        if (code == BN_CLICKED) SendCommandToOwner(hwnd, static_cast<USHORT>(QueryWindowId(hwnd)), CMDSRC_PUSHBUTTON);
        return;
    }
    SendControlToOwner(hwnd, code, MPFromHwnd(hwnd));
}

// ---- Groups of radio buttons ------------------------------------------------------

// The siblings of hwnd in its group, in z-order from the top.
std::vector<HWND> GroupOf(HWND hwnd) {
    std::vector<HWND> siblings = EnumChildren(QueryWindow(hwnd, QW_PARENT));
    size_t self = 0;
    while (self < siblings.size() && siblings[self] != hwnd) ++self;
    // A window not found among its parent's children forms a group of its own, so callers always
    // get at least hwnd.
    if (self == siblings.size()) return {hwnd};
    size_t first = self;
    while (first > 0 && !(QueryWindowStyle(siblings[first]) & WS_GROUP)) --first;
    size_t last = self + 1;
    while (last < siblings.size() && !(QueryWindowStyle(siblings[last]) & WS_GROUP)) ++last;
    return std::vector<HWND>(siblings.begin() + static_cast<long>(first),
                             siblings.begin() + static_cast<long>(last));
}

// The class is checked first because a group may hold other controls, whose style bits mean
// something else.
bool IsRadio(HWND hwnd) {
    return QueryClassName(hwnd) == WC_BUTTON && (Kind(hwnd) & ~BS_AUTO) == BS_RADIOBUTTON;
}

MRESULT BUTTON_QueryCheckIndex(HWND hwnd) {
    LONG index = 0;
    for (HWND h : GroupOf(hwnd)) {
        // Other controls do not advance the index: in a group of a label and two radio buttons
        // with the second one checked, the answer is 1.
        if (!IsRadio(h)) continue;
        if (SendMsg(h, BM_QUERYCHECK)) return index;
        ++index;
    }
    return -1;
}

// ---- State ---------------------------------------------------------------------------

void BUTTON_SetHilite(HWND hwnd, bool on) {
    Button* b = ControlState<Button>(hwnd);
    // Mouse moves call this repeatedly; returning when nothing changes avoids a repaint for each
    // of them.
    if (!b || b->hilite == on) return;
    b->hilite = on;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Returns the old state, as BM_SETCHECK replies, and repaints on a real change. It notifies
// nobody, which lets BUTTON_Click clear the rest of a group silently.
MRESULT BUTTON_SetCheck(HWND hwnd, bool on) {
    Button* b = ControlState<Button>(hwnd);
    if (!b) return 0;
    bool old = b->checked;
    b->checked = on;
    if (old != on) InvalidateRect(hwnd, nullptr, FALSE);
    return old ? 1 : 0;
}

// What a click does: the automatic kinds change state, then the owner hears.
void BUTTON_Click(HWND hwnd) {
    ULONG kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        Button* b = ControlState<Button>(hwnd);
        if (b) BUTTON_SetCheck(hwnd, !b->checked);
    } else if (kind == BS_AUTORADIOBUTTON) {
        for (HWND h : GroupOf(hwnd))
            if (h != hwnd && IsWindow(h) && IsRadio(h) && (Kind(h) & BS_AUTO)) SendMsg(h, BM_SETCHECK, 0);
        BUTTON_SetCheck(hwnd, true);
    }
    // Comes last so that an owner querying the check state in its handler sees the new one.
    BUTTON_Notify(hwnd, BN_CLICKED);
}

// ---- Mouse and keys -----------------------------------------------------------------

void BUTTON_Press(HWND hwnd, bool doubleClick) {
    // Changing the focus can run other code, so the record is fetched after it and not before.
    if (!(QueryWindowStyle(hwnd) & BS_NOPOINTERFOCUS)) SetFocus(hwnd);
    Button* b = ControlState<Button>(hwnd);
    // Without the capture a release outside the button would go unseen, so no tracking begins if
    // it is refused.
    if (!b || !SetCapture(hwnd)) return;
    b->tracking = true;
    b->doubleClick = doubleClick;
    BUTTON_SetHilite(hwnd, true);
}

void BUTTON_TrackMouse(HWND hwnd, POINTL pt) {
    Button* b = ControlState<Button>(hwnd);
    if (!b || !b->tracking) return;
    // Ends the press without a click; the later button release then finds tracking off and does
    // nothing.
    if (QueryCapture() != hwnd) {   // the capture was taken from us
        b->tracking = false;
        BUTTON_SetHilite(hwnd, false);
        return;
    }
    RECTL r;
    QueryWindowRect(hwnd, &r);
    // The left and bottom edges are inside, the right and top ones outside. Dragging off the
    // button lifts it and dragging back presses it again.
    BUTTON_SetHilite(hwnd, pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop);
}

void BUTTON_Release(HWND hwnd) {
    Button* b = ControlState<Button>(hwnd);
    if (!b || !b->tracking) return;
    b->tracking = false;
    // Both values are copied before the highlight is cleared and the click is sent: the first step
    // resets hilite, and the second may delete the record.
    bool clicked = b->hilite, doubleClick = b->doubleClick;
    // Released only while still ours, so that a capture taken over by another window is not
    // broken.
    if (QueryCapture() == hwnd) SetCapture(0);
    BUTTON_SetHilite(hwnd, false);
    if (!clicked) return;
    BUTTON_Click(hwnd);
    // A double click thus sends BN_CLICKED first and BN_DBLCLICKED after it, the second only if
    // the button survived the first.
    if (doubleClick && IsWindow(hwnd)) BUTTON_Notify(hwnd, BN_DBLCLICKED);
}

// Space presses and clicks; every other key belongs to the owner.
MRESULT BUTTON_Char(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    USHORT flags = CharFlags(mp1);
    // Space with Ctrl or Alt is not a press and takes the default path like other keys.
    bool space = (flags & KC_VIRTUALKEY) && CharVKey(mp2) == VK_SPACE && !(flags & (KC_CTRL | KC_ALT));
    Button* b = ControlState<Button>(hwnd);
    if (!space || !b) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    if (flags & KC_KEYUP) {
        // A release whose press went elsewhere, or was cancelled by a loss of focus, is swallowed
        // without a click.
        if (!b->spaceDown) return TRUE;
        // Cleared before the click, after which b may no longer exist.
        b->spaceDown = false;
        BUTTON_SetHilite(hwnd, false);
        BUTTON_Click(hwnd);
    } else if (!b->tracking) {
        b->spaceDown = true;
        BUTTON_SetHilite(hwnd, true);
    }
    return TRUE;
}

void BUTTON_FocusChanged(HWND hwnd, bool gained) {
    Button* b = ControlState<Button>(hwnd);
    // The release of Space will go to the new focus window, so the press is cancelled here;
    // otherwise the button would stay down.
    if (b && !gained && b->spaceDown) {
        b->spaceDown = false;
        BUTTON_SetHilite(hwnd, false);
    }
    // Needed on gain and loss alike, since the dotted frame depends on the focus.
    InvalidateRect(hwnd, nullptr, FALSE);
}

// ---- Painting --------------------------------------------------------------------------

long TextColor(HWND hwnd) {
    if (!IsWindowEnabled(hwnd))
        return QueryPresParamLong(hwnd, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_DISABLEDTEXT);
    return QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
}

// The text in r with the given alignment; the rectangle it covers.
RECTL DrawLabel(HWND hwnd, HPS hps, RECTL r, unsigned long align) {
    std::string text = WindowText(hwnd);
    RECTL extent = r;
    // With DT_QUERYEXTENT this call measures and puts the covered rectangle into extent; the next
    // one draws. Both need the same alignment flags, or the focus frame would not fit the text.
    gpi::DrawText(hps, text, &extent, CLR_BLACK, CLR_BACKGROUND, align | DT_VCENTER | DT_MNEMONIC | DT_QUERYEXTENT);
    gpi::DrawText(hps, text, &r, TextColor(hwnd), CLR_BACKGROUND, align | DT_VCENTER | DT_MNEMONIC);
    return extent;
}

void BUTTON_PaintPush(HWND hwnd, HPS hps, const Button& b, RECTL r) {
    long face = QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_BUTTONMIDDLE);
    gpi::FillRect(hps, r, face);
    if (QueryWindowStyle(hwnd) & BS_DEFAULT) {
        DrawEdge(hps, r, SYSCLR_BUTTONDEFAULT, SYSCLR_BUTTONDEFAULT);
        // The outline takes one pixel on each side, and the edges, the text and the focus frame
        // are then laid out in what is left.
        r = RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    }
    if (b.hilite) {
        DrawEdge(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
    } else {
        DrawEdge(hps, r, SYSCLR_BUTTONLIGHT, CLR_BLACK);
        DrawEdge(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, face, SYSCLR_BUTTONDARK);
    }
    RECTL textRect{r.xLeft + 3, r.yBottom + 2, r.xRight - 3, r.yTop - 2};
    // The origin is at the bottom left, so subtracting from y moves the caption down: pressed, it
    // shifts one pixel right and one down.
    if (b.hilite) textRect = RECTL{textRect.xLeft + 1, textRect.yBottom - 1, textRect.xRight + 1, textRect.yTop - 1};
    RECTL extent = DrawLabel(hwnd, hps, textRect, DT_CENTER);
    if (QueryFocus() == hwnd)
        DrawFocusFrame(hps, RECTL{std::max(extent.xLeft - 2, r.xLeft + 2), std::max(extent.yBottom - 1, r.yBottom + 2),
                                  std::min(extent.xRight + 2, r.xRight - 2), std::min(extent.yTop + 1, r.yTop - 2)});
}

void DrawCheckMark(HPS hps, LONG x, LONG y) {
    gpi::SetLineColor(hps, CLR_BLACK);
    for (LONG d = 0; d < 2; ++d) {   // two pixels thick
        // The first pass joins (2,6), (4,4) and (9,9) from the square's lower left corner; the
        // second repeats it one pixel lower.
        gpi::Move(hps, POINTL{x + 2, y + 6 - d});
        gpi::Line(hps, POINTL{x + 4, y + 4 - d});
        gpi::Line(hps, POINTL{x + 9, y + 9 - d});
    }
}

void BUTTON_PaintCheck(HWND hwnd, HPS hps, const Button& b, const RECTL& r) {
    gpi::FillRect(hps, r, QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    // A window lower than 13 pixels gets a smaller mark. In one 20 high, side is 13 and the square
    // starts (20 - 13) / 2 = 3 above the bottom.
    LONG side = std::min<LONG>(kCheckSize, r.yTop - r.yBottom);
    LONG y = r.yBottom + (r.yTop - r.yBottom - side) / 2;
    RECTL box{r.xLeft, y, r.xLeft + side, y + side};
    bool radio = (Kind(hwnd) & ~BS_AUTO) == BS_RADIOBUTTON;
    long inside = b.hilite || !IsWindowEnabled(hwnd) ? SYSCLR_BUTTONMIDDLE : SYSCLR_WINDOW;
    if (radio) {
        LONG radius = side / 2;
        POINTL centre{box.xLeft + radius, box.yBottom + radius};
        gpi::SetAreaColor(hps, inside);
        gpi::SetLineColor(hps, SYSCLR_BUTTONDARK);
        // Both circles are drawn around this point, the outline first and the dot over it.
        gpi::Move(hps, centre);
        gpi::FullArc(hps, DRO_OUTLINEFILL, radius);
        if (b.checked) {
            gpi::SetColor(hps, TextColor(hwnd));
            // A radius of 6 gives a dot of radius 2; the minimum of 1 keeps the dot visible in
            // very small buttons.
            gpi::FullArc(hps, DRO_OUTLINEFILL, std::max<LONG>(radius / 3, 1));
        }
    } else {
        gpi::FillRect(hps, box, inside);
        DrawEdge(hps, box, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
        DrawEdge(hps, RECTL{box.xLeft + 1, box.yBottom + 1, box.xRight - 1, box.yTop - 1}, CLR_BLACK,
                 SYSCLR_BUTTONMIDDLE);
        if (b.checked) DrawCheckMark(hps, box.xLeft, box.yBottom);
    }
    RECTL textRect{box.xRight + 5, r.yBottom, r.xRight, r.yTop};
    RECTL extent = DrawLabel(hwnd, hps, textRect, DT_LEFT);
    if (QueryFocus() != hwnd) return;
    // The mark runs round the caption; without one (a form's check box, its
    // label a window of its own) round the inside of the square, where it
    // fits whole, never a sliver beside the square around nothing.
    if (extent.xRight <= extent.xLeft)
        DrawFocusFrame(hps, RECTL{box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3});
    else
        DrawFocusFrame(hps, RECTL{extent.xLeft - 2, std::max(extent.yBottom - 1, r.yBottom),
                                  std::min(extent.xRight + 2, r.xRight), std::min(extent.yTop + 1, r.yTop)});
}

void BUTTON_Paint(HWND hwnd) {
    HPS hps = BeginPaint(hwnd);
    // No presentation space means nothing to end. Once there is one, EndPaint must be reached,
    // even when the window has no record.
    if (!hps) return;
    Button* b = ControlState<Button>(hwnd);
    RECTL r;
    QueryWindowRect(hwnd, &r);
    SetControlFont(hwnd, hps);
    if (b && IsPush(hwnd)) BUTTON_PaintPush(hwnd, hps, *b, r);
    else if (b) BUTTON_PaintCheck(hwnd, hps, *b, r);
    EndPaint(hps);
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return AttachControlState(hwnd, new Button);
    case WM_DESTROY:
        DeleteControlState<Button>(hwnd);
        return 0;
    case WM_PAINT:
        BUTTON_Paint(hwnd);
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        // Push buttons drop the double-click mark, so a second fast press is simply another click.
        BUTTON_Press(hwnd, msg == WM_BUTTON1DBLCLK && !IsPush(hwnd));
        return TRUE;
    case WM_MOUSEMOVE:
        BUTTON_TrackMouse(hwnd, PointFromMP(mp1));
        // Passed on even while tracking, so default mouse handling still takes place.
        return DefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
        BUTTON_Release(hwnd);
        return TRUE;
    case WM_CHAR:
        return BUTTON_Char(hwnd, mp1, mp2);
    case WM_SETFOCUS:
        BUTTON_FocusChanged(hwnd, mp2 != 0);
        return 0;
    case BM_CLICK:
        BUTTON_Click(hwnd);
        return TRUE;
    case BM_QUERYCHECK: {
        Button* b = ControlState<Button>(hwnd);
        return b && b->checked ? 1 : 0;
    }
    case BM_SETCHECK:
        return BUTTON_SetCheck(hwnd, mp1 != 0);
    case BM_QUERYCHECKINDEX:
        return BUTTON_QueryCheckIndex(hwnd);
    case BM_QUERYHILITE: {
        Button* b = ControlState<Button>(hwnd);
        return b && b->hilite;
    }
    case BM_SETHILITE: {
        Button* b = ControlState<Button>(hwnd);
        bool old = b && b->hilite;
        BUTTON_SetHilite(hwnd, mp1 != 0);
        return old;
    }
    case BM_SETDEFAULT:
        // The third argument limits the change to BS_DEFAULT. Other buttons are not touched, so
        // moving the default takes a message to the old one as well.
        SetWindowStyle(hwnd, mp1 ? BS_DEFAULT : 0, BS_DEFAULT);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    default:
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterButtonClass(HAB hab) {
    // Makes the styles known by name, the kinds as complete values: BS_AUTOCHECKBOX already
    // includes BS_AUTO.
    RegisterStyleNames(WC_BUTTON, {
        {"BS_PUSHBUTTON", BS_PUSHBUTTON}, {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON}, {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON}, {"BS_DEFAULT", BS_DEFAULT},
        {"BS_NOPOINTERFOCUS", BS_NOPOINTERFOCUS},
    });
    return RegisterClass(hab, WC_BUTTON, ButtonProc, 0, kControlWords);
}

} // namespace pm
