// The title bar, a frame control (FID_TITLEBAR): shows the frame's title,
// active or inactive, moves the frame when dragged and maximizes or
// restores it on a double click.  Layer: platform/pm; calls platform/gpi.
//
// Messages: TBM_SETHILITE, TBM_QUERYHILITE.  The title is the window text,
// which the frame keeps equal to its own.
#include <string>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

constexpr LONG kHiliteWord = 0;   // window word: TRUE while shown active

void TitleBar_Paint(HWND hwnd) {
    HPS hps = BeginPaint(hwnd, nullptr);
    if (!hps) return;
    RECTL r;
    QueryWindowRect(hwnd, &r);
    bool active = QueryWindowULong(hwnd, kHiliteWord) != 0;
    gpi::FillRect(hps, r, active ? SYSCLR_HILITEBACKGROUND : SYSCLR_BUTTONMIDDLE);
    DrawEdge(hps, r, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK);
    SetControlFont(hwnd, hps);
    RECTL text{r.xLeft + 4, r.yBottom + 1, r.xRight - 4, r.yTop - 1};
    std::string title = WindowText(hwnd);
    // Centred; a title wider than the bar shows its start, cut at the right.
    RECTL extent = text;
    gpi::DrawText(hps, title, &extent, 0, 0, DT_LEFT | DT_VCENTER | DT_QUERYEXTENT);
    ULONG align = extent.xRight - extent.xLeft > text.xRight - text.xLeft ? DT_LEFT : DT_CENTER;
    gpi::DrawText(hps, title, &text, active ? SYSCLR_HILITEFOREGROUND : SYSCLR_DISABLEDTEXT,
                  SYSCLR_BUTTONMIDDLE, align | DT_VCENTER);
    EndPaint(hps);
}

void TitleBar_DoubleClick(HWND hwnd) {
    HWND frame = QueryWindow(hwnd, QW_PARENT);
    USHORT sc = 0;
    if (QueryWindowStyle(frame) & WS_MAXIMIZED) {
        sc = SC_RESTORE;
    } else {
        HWND minmax = WindowFromID(frame, FID_MINMAX);
        if (minmax && (QueryWindowStyle(minmax) & MMS_MAXBUTTON)) sc = SC_MAXIMIZE;
    }
    if (sc) SendMsg(frame, WM_SYSCOMMAND, MPFromShorts(sc, 0), MPFromShorts(CMDSRC_OTHER, TRUE));
}

MRESULT TitleBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case TBM_SETHILITE: {
        uintptr_t on = mp1 ? 1 : 0;
        if (QueryWindowULong(hwnd, kHiliteWord) != on) {
            SetWindowULong(hwnd, kHiliteWord, on);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return TRUE;
    }
    case TBM_QUERYHILITE: return QueryWindowULong(hwnd, kHiliteWord) ? TRUE : FALSE;
    case WM_PAINT: TitleBar_Paint(hwnd); return 0;
    case WM_BUTTON1DOWN:
        SendMsg(QueryWindow(hwnd, QW_PARENT), WM_TRACKFRAME, TF_MOVE, 0);
        return TRUE;
    case WM_BUTTON1DBLCLK: TitleBar_DoubleClick(hwnd); return TRUE;
    case WM_SETWINDOWPARAMS: {
        MRESULT r = DefWindowProc(hwnd, msg, mp1, mp2);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterTitleBarClass(HAB hab) { return RegisterClass(hab, WC_TITLEBAR, TitleBarProc, 0, 1); }

} // namespace pm
