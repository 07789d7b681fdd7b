// The minimize and maximize buttons, a frame control (FID_MINMAX): one or
// two buttons (MMS_MINBUTTON, MMS_MAXBUTTON) that send the frame
// WM_SYSCOMMAND when clicked; the maximize button becomes a restore button
// while the frame is maximized.  Layer: platform/pm; calls platform/gpi.
#include <algorithm>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/pm/controls.h"
#include "platform/pm/frame.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

// Both words are indexes into the window's own storage, so they must stay below the 2 that
// RegisterMinMaxClass passes. kInsideWord has meaning only while kPressedWord is not 0.
constexpr LONG kPressedWord = 0;   // 1 + index of the button held down, 0 none
constexpr LONG kInsideWord = 1;    // the pointer is still over that button

enum Button { kMin, kMax };

// The order here is the left to right order on screen, and kPressedWord counts from 1 in this
// list. With neither style bit the list is empty, so nothing is drawn or hit.
std::vector<Button> Buttons(HWND hwnd) {
    std::vector<Button> b;
    ULONG s = QueryWindowStyle(hwnd);
    if (s & MMS_MINBUTTON) b.push_back(kMin);
    if (s & MMS_MAXBUTTON) b.push_back(kMax);
    return b;
}

// Splits the width evenly by integer division; a remainder at the right belongs to no button. A
// width of 41 with two buttons gives 0 to 20 and 20 to 40, right edges exclusive.
RECTL ButtonRect(HWND hwnd, size_t i, size_t n) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    LONG w = n ? r.xRight / static_cast<LONG>(n) : r.xRight;
    return RECTL{static_cast<LONG>(i) * w, 0, static_cast<LONG>(i + 1) * w, r.yTop};
}

// 1 + the index of the button under pt, 0 for none.
uintptr_t HitButton(HWND hwnd, POINTL pt) {
    std::vector<Button> b = Buttons(hwnd);
    for (size_t i = 0; i < b.size(); ++i) {
        RECTL r = ButtonRect(hwnd, i, b.size());
        if (pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop) return i + 1;
    }
    return 0;
}

bool FrameMaximized(HWND hwnd) {
    return (QueryWindowStyle(QueryWindow(hwnd, QW_PARENT)) & WS_MAXIMIZED) != 0;
}

void MinMax_Paint(HWND hwnd) {
    HPS hps = BeginPaint(hwnd, nullptr);
    if (!hps) return;
    std::vector<Button> b = Buttons(hwnd);
    uintptr_t pressed = QueryWindowULong(hwnd, kPressedWord);
    bool inside = QueryWindowULong(hwnd, kInsideWord) != 0;
    bool maximized = FrameMaximized(hwnd);
    for (size_t i = 0; i < b.size(); ++i) {
        RECTL r = ButtonRect(hwnd, i, b.size());
        // A held button is drawn raised while the pointer is off it, and sinks again if the
        // pointer returns.
        bool down = pressed == i + 1 && inside;
        DrawButtonFace(hps, r, down);
        LONG off = down ? 1 : 0;
        // y grows upwards, so subtracting the offset moves the glyph down while adding it moves
        // the glyph right.
        LONG cx = (r.xLeft + r.xRight) / 2 + off, cy = (r.yBottom + r.yTop) / 2 - off;
        LONG s = std::max<LONG>(3, (r.yTop - r.yBottom) / 4);
        if (b[i] == kMin) {
            gpi::FillRect(hps, RECTL{cx - s, cy - s, cx + s, cy - s + 2}, CLR_BLACK);
        } else if (!maximized) {
            RECTL box{cx - s, cy - s, cx + s, cy + s};
            DrawEdge(hps, box, CLR_BLACK, CLR_BLACK);
            gpi::FillRect(hps, RECTL{box.xLeft, box.yTop - 2, box.xRight, box.yTop}, CLR_BLACK);
        } else {
            // Restore: two overlapping windows.
            LONG h = s - 1;
            // A height of 20 gives s = 5 and h = 4: the back box spans cx - 2 to cx + 6, the front
            // one cx - 5 to cx + 3. The front is filled after the back is drawn, to hide the
            // overlap.
            RECTL back{cx - h + 2, cy - h + 2, cx + h + 2, cy + h + 2};
            RECTL front{cx - h - 1, cy - h - 1, cx + h - 1, cy + h - 1};
            DrawEdge(hps, back, CLR_BLACK, CLR_BLACK);
            gpi::FillRect(hps, front, SYSCLR_BUTTONMIDDLE);
            DrawEdge(hps, front, CLR_BLACK, CLR_BLACK);
            gpi::FillRect(hps, RECTL{front.xLeft, front.yTop - 2, front.xRight, front.yTop}, CLR_BLACK);
        }
    }
    EndPaint(hps);
}

void MinMax_Release(HWND hwnd, POINTL pt) {
    uintptr_t pressed = QueryWindowULong(hwnd, kPressedWord);
    if (!pressed) return;
    // The press is ended before the command goes out, because the frame may change or destroy this
    // window while handling it; nothing uses hwnd after the send.
    SetWindowULong(hwnd, kPressedWord, 0);
    SetWindowULong(hwnd, kInsideWord, 0);
    if (QueryCapture() == hwnd) SetCapture(0);
    InvalidateRect(hwnd, nullptr, FALSE);
    // Letting go elsewhere cancels the click. pressed is not 0 here, so a miss cannot match, and a
    // match proves that pressed - 1 is a valid index below.
    if (HitButton(hwnd, pt) != pressed) return;
    std::vector<Button> b = Buttons(hwnd);
    Button which = b[pressed - 1];
    USHORT sc = which == kMin ? SC_MINIMIZE : FrameMaximized(hwnd) ? SC_RESTORE : SC_MAXIMIZE;
    SendMsg(QueryWindow(hwnd, QW_PARENT), WM_SYSCOMMAND, MPFromShorts(sc, 0),
            MPFromShorts(CMDSRC_PUSHBUTTON, TRUE));
}

MRESULT MinMaxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: MinMax_Paint(hwnd); return 0;
    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click and must count as a press too.
    case WM_BUTTON1DBLCLK: {
        uintptr_t hit = HitButton(hwnd, PointFromMP(mp1));
        // The press is recorded only with the capture held; otherwise a release outside the window
        // could go unseen and leave the button down.
        if (hit && SetCapture(hwnd)) {
            SetWindowULong(hwnd, kPressedWord, hit);
            SetWindowULong(hwnd, kInsideWord, 1);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return TRUE;
    }
    case WM_MOUSEMOVE: {
        uintptr_t pressed = QueryWindowULong(hwnd, kPressedWord);
        if (pressed) {
            uintptr_t inside = HitButton(hwnd, PointFromMP(mp1)) == pressed ? 1 : 0;
            // Repaints only when the pointer crosses the button's edge, not at every move.
            if (inside != QueryWindowULong(hwnd, kInsideWord)) {
                SetWindowULong(hwnd, kInsideWord, inside);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return DefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1UP: MinMax_Release(hwnd, PointFromMP(mp1)); return TRUE;
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterMinMaxClass(HAB hab) { return RegisterClass(hab, WC_MINMAX, MinMaxProc, 0, 2); }

} // namespace pm
