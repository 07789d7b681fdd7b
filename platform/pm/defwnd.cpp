// The default window procedure, and the desktop window's procedure.
// Layer: platform/pm; calls platform/gpi (the desktop's background).

#include "platform/gpi/gpi.h"
#include "platform/pm/controls.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

// The wheel: the window's own visible, enabled scroll bar of the wheel's
// direction scrolls (the scroll bar tells its owner, as for a click on its
// arrows); without one the parent is asked, down to the desktop's children.
MRESULT Wheel(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    bool horizontal = (HiUShort(mp2) & WHEEL_HORIZONTAL) != 0;
    for (HWND c : EnumChildren(hwnd)) {
        Window* cw = Find(c);
        if (!cw || cw->className != WC_SCROLLBAR || !(cw->style & WS_VISIBLE) || IsDisabledInTree(cw)) continue;
        if (((cw->style & SBS_VERT) != 0) == horizontal) continue;
        if (SendMsg(c, WM_MOUSEWHEEL, 0, mp2)) return TRUE;
        if (!Find(hwnd)) return FALSE;
    }
    Window* w = Find(hwnd);
    if (!w || w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT || !Find(w->parent)) return FALSE;
    POINTL p = PointFromMP(mp1);
    p.x += w->x;
    p.y += w->y;
    return SendMsg(w->parent, WM_MOUSEWHEEL, MPFromPoint(p), mp2);
}

MRESULT SetParams(Window* w, WNDPARAMS* wp) {
    if (!wp) return FALSE;
    if (wp->fsStatus & WPM_TEXT) w->text = TextOfParams(wp);
    return TRUE;
}

} // namespace

MRESULT DesktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        RECTL r;
        HPS hps = BeginPaint(hwnd, &r);
        if (hps) {
            gpi::FillRect(hps, r, CLR_DARKCYAN);
            EndPaint(hps);
        }
        return 0;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        return TRUE;   // the desktop takes no focus
    default:
        return DefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace detail

using namespace detail;

MRESULT DefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CLOSE:
        PostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    case WM_PAINT: {
        HPS hps = BeginPaint(hwnd, nullptr);
        if (hps) EndPaint(hps);
        return 0;
    }
    case WM_CHAR:
        if (Find(w->owner)) return SendMsg(w->owner, WM_CHAR, mp1, mp2);
        return FALSE;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        if (!IsDisabledInTree(w)) SetFocus(hwnd);
        return TRUE;
    case WM_MOUSEMOVE:
        SetPointer(QuerySysPointer(SPTR_ARROW));
        return TRUE;
    case WM_MOUSEWHEEL:
        return Wheel(hwnd, mp1, mp2);
    case WM_HITTEST:
        return IsDisabledInTree(w) ? HT_ERROR : HT_NORMAL;
    case WM_SETWINDOWPARAMS:
        return SetParams(w, PtrFromMP<WNDPARAMS>(mp1));
    case WM_QUERYWINDOWPARAMS:
        return AnswerTextQuery(w->text, PtrFromMP<WNDPARAMS>(mp1));
    default:
        return 0;
    }
}

} // namespace pm
