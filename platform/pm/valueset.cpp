// The value set (class WC_VALUESET): a grid of colour or text items, the
// selected item, the item with the keyboard cursor, selection by mouse and
// keys, painting, and VN_SELECT and VN_ENTER.  Layer: platform/pm; calls
// platform/gpi.
//
// Not handled yet: bitmap, icon, RGB and owner-drawn items, item sizes and
// spacing set by the program (items share the window's area), and drag and
// drop.
#include "platform/pm/valueset.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

constexpr LONG kFrame = 2;   // room for the set's frame
// Largest number of rows and of columns, so that a row or column counter held in a USHORT cannot
// wrap.
constexpr USHORT kMaxDim = 255;

// The kind bit in attr decides whether color or text is in use. The other field keeps its old
// value, which shows again if the kind is switched back.
struct Item {
    USHORT attr = 0;     // VIA_*
    LONG color = 0;      // colour index
    std::string text;
};

// Between messages items holds exactly rows * cols entries, and selRow and selCol are either both
// 0 or both inside the grid. Resize is the place that changes the dimensions and keeps this true.
struct ValueSet {
    HWND hwnd = 0;
    USHORT rows = 1, cols = 1;
    std::vector<Item> items;         // row by row
    USHORT selRow = 0, selCol = 0;   // 0: none selected
    USHORT curRow = 1, curCol = 1;   // the keyboard cursor
};

ValueSet* Get(HWND hwnd) { return ControlState<ValueSet>(hwnd); }

// Null means the position is outside the grid, including row or column 0. With 3 columns, (2, 3)
// is entry 1 * 3 + 2 = 5. The pointer is good until Resize replaces the vector.
Item* At(ValueSet* vs, USHORT row, USHORT col) {
    if (row < 1 || col < 1 || row > vs->rows || col > vs->cols) return nullptr;
    return &vs->items[static_cast<size_t>(row - 1) * vs->cols + (col - 1)];
}

// Text wins when both style bits are set. With neither, items have no kind and Paint leaves their
// inside in the background colour.
USHORT DefaultKind(HWND hwnd) {
    ULONG style = QueryWindowStyle(hwnd);
    if (style & VS_TEXT) return VIA_TEXT;
    if (style & VS_COLORINDEX) return VIA_COLORINDEX;
    return 0;
}

// Items keep their row and column, not their place in the vector: going from 2 x 3 to 3 x 2, item
// (2, 1) moves from entry 3 to entry 2. New positions get the kind given by the window style.
void Resize(ValueSet* vs, USHORT rows, USHORT cols) {
    std::vector<Item> items(static_cast<size_t>(rows) * cols);
    USHORT kind = DefaultKind(vs->hwnd);
    for (Item& it : items) it.attr = kind;
    // At works with the old dimensions, so the copying has to be finished before rows and cols are
    // changed below.
    for (USHORT r = 1; r <= std::min(rows, vs->rows); ++r)
        for (USHORT c = 1; c <= std::min(cols, vs->cols); ++c)
            items[static_cast<size_t>(r - 1) * cols + (c - 1)] = *At(vs, r, c);
    vs->items = std::move(items);
    vs->rows = rows;
    vs->cols = cols;
    // A selection outside the new grid is dropped without telling the owner, while the cursor is
    // pulled back to the edge so that the arrow keys still have a place to start from.
    if (vs->selRow > rows || vs->selCol > cols) vs->selRow = vs->selCol = 0;
    vs->curRow = std::min(vs->curRow, rows);
    vs->curCol = std::min(vs->curCol, cols);
}

// The rectangle of an item (exclusive right and top); row 1 is the top row.
RECTL ItemRect(ValueSet* vs, USHORT row, USHORT col) {
    RECTL all;
    QueryWindowRect(vs->hwnd, &all);
    LONG inset = (QueryWindowStyle(vs->hwnd) & VS_BORDER) ? kFrame : 0;
    // A window smaller than its frame gives empty items, which Hit cannot find and Paint skips.
    LONG w = std::max<LONG>(0, all.xRight - all.xLeft - 2 * inset);
    LONG h = std::max<LONG>(0, all.yTop - all.yBottom - 2 * inset);
    // Multiplying before dividing spreads the leftover pixels: a width of 100 in 3 columns has its
    // edges at 0, 33, 66 and 100. The right edge of one column is computed like the left edge of
    // the next, so there are no gaps or overlaps.
    LONG x0 = all.xLeft + inset + w * (col - 1) / vs->cols;
    LONG x1 = all.xLeft + inset + w * col / vs->cols;
    // Window coordinates grow upwards, so rows are measured down from the top edge.
    LONG y1 = all.yTop - inset - h * (row - 1) / vs->rows;
    LONG y0 = all.yTop - inset - h * row / vs->rows;
    return RECTL{x0, y0, x1, y1};
}

// The item under a window point; false when none is.
bool Hit(ValueSet* vs, POINTL pt, USHORT* row, USHORT* col) {
    // Uses the same rectangles as Paint, so a click lands on the item seen there. A shared edge
    // belongs to one item: with the edges 0, 33, 66 and 100, x = 33 is in column 2. A point on the
    // set's own frame hits nothing.
    for (USHORT r = 1; r <= vs->rows; ++r) {
        for (USHORT c = 1; c <= vs->cols; ++c) {
            RECTL rc = ItemRect(vs, r, c);
            if (pt.x >= rc.xLeft && pt.x < rc.xRight && pt.y >= rc.yBottom && pt.y < rc.yTop) {
                *row = r;
                *col = c;
                return true;
            }
        }
    }
    return false;
}

void Paint(ValueSet* vs) {
    HWND hwnd = vs->hwnd;
    HPS hps = BeginPaint(hwnd, nullptr);
    if (!hps) return;
    RECTL all;
    QueryWindowRect(hwnd, &all);
    ULONG style = QueryWindowStyle(hwnd);
    LONG back = QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
    LONG fore = QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
    gpi::FillRect(hps, all, back);
    if (style & VS_BORDER) DrawEdge(hps, all, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
    SetControlFont(hwnd, hps);
    // The cursor mark is drawn just while the set has the focus, which is why WM_SETFOCUS
    // invalidates the window.
    bool focused = QueryFocus() == hwnd;
    for (USHORT r = 1; r <= vs->rows; ++r) {
        for (USHORT c = 1; c <= vs->cols; ++c) {
            const Item& it = *At(vs, r, c);
            RECTL rc = ItemRect(vs, r, c);
            // Room around the item for the selection and cursor marks.
            RECTL inner{rc.xLeft + 2, rc.yBottom + 2, rc.xRight - 2, rc.yTop - 2};
            // Items of 4 pixels or less in either direction have no inside left and get no marks
            // either.
            if (inner.xRight <= inner.xLeft || inner.yTop <= inner.yBottom) continue;
            if (it.attr & VIA_COLORINDEX) {
                gpi::FillRect(hps, inner, it.color);
            } else if (it.attr & VIA_TEXT) {
                // DrawText takes the rectangle by pointer and may change it. The copy keeps inner
                // intact for the item border below.
                RECTL t = inner;
                gpi::DrawText(hps, it.text, &t, (it.attr & VIA_DISABLED) ? SYSCLR_DISABLEDTEXT : fore, back,
                              DT_CENTER | DT_VCENTER);
            }
            if (style & VS_ITEMBORDER) DrawEdge(hps, inner, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK);
            // With nothing selected selRow is 0, which matches no row because r starts at 1.
            bool selected = r == vs->selRow && c == vs->selCol;
            bool cursor = focused && r == vs->curRow && c == vs->curCol;
            if (selected) {
                // Black and white rings, visible on any colour; with the
                // cursor on it too, the white ring is dotted by the focus mark.
                RECTL ring{rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1};
                DrawEdge(hps, rc, CLR_BLACK, CLR_BLACK);
                DrawEdge(hps, ring, CLR_WHITE, CLR_WHITE);
                if (cursor) DrawFocusFrame(hps, ring);
            } else if (cursor) {
                DrawFocusFrame(hps, rc);
            }
        }
    }
    EndPaint(hps);
}

// Makes an item the selected one and the cursor's; true when the selection
// changed.  Disabled items are refused.
bool Select(ValueSet* vs, USHORT row, USHORT col) {
    Item* it = At(vs, row, col);
    if (!it || (it->attr & VIA_DISABLED)) return false;
    // Compared before the fields are overwritten. Callers use the result to decide whether the
    // owner needs to be told, as Select itself sends nothing.
    bool changed = row != vs->selRow || col != vs->selCol;
    vs->selRow = vs->curRow = row;
    vs->selCol = vs->curCol = col;
    // Repaints even when the selection is unchanged, since the cursor may have been on another
    // item.
    InvalidateRect(vs->hwnd, nullptr, FALSE);
    return changed;
}

// The owner runs its handler before this returns and may destroy or resize the set in it, so
// callers must not use their ValueSet or Item pointers afterwards.
void Report(HWND hwnd, USHORT code, USHORT row, USHORT col) {
    SendControlToOwner(hwnd, code, MPFromShorts(row, col));
}

// Steps from (row, col) by (dRow, dCol) to the first item that is not
// disabled and selects it; the owner hears of a new selection.  Nothing
// happens when the edge comes first.
void MoveFrom(ValueSet* vs, int row, int col, int dRow, int dCol) {
    // The step off the grid ends the loop, as At returns null for row or column 0 and beyond the
    // last one. In a row of three with (1, 2) disabled, moving right from (1, 1) selects (1, 3).
    for (int r = row + dRow, c = col + dCol; r >= 0 && c >= 0; r += dRow, c += dCol) {
        Item* it = At(vs, static_cast<USHORT>(r), static_cast<USHORT>(c));
        if (!it) return;
        if (it->attr & VIA_DISABLED) continue;
        HWND hwnd = vs->hwnd;
        Select(vs, static_cast<USHORT>(r), static_cast<USHORT>(c));
        Report(hwnd, VN_SELECT, static_cast<USHORT>(r), static_cast<USHORT>(c));
        return;
    }
}

// True means the key was used up, even if the cursor could not move. False lets ValueSetProc pass
// it on to the default procedure.
bool Key(ValueSet* vs, USHORT flags, USHORT vk) {
    if ((flags & (KC_ALT | KC_CTRL)) || !(flags & KC_VIRTUALKEY)) return false;
    switch (vk) {
    case VK_LEFT: MoveFrom(vs, vs->curRow, vs->curCol, 0, -1); return true;
    case VK_RIGHT: MoveFrom(vs, vs->curRow, vs->curCol, 0, 1); return true;
    case VK_UP: MoveFrom(vs, vs->curRow, vs->curCol, -1, 0); return true;
    case VK_DOWN: MoveFrom(vs, vs->curRow, vs->curCol, 1, 0); return true;
    // Home starts one step before the first column and End one step after the last, so that the
    // edge item itself is the first one tried. Both stay in the cursor's row.
    case VK_HOME: MoveFrom(vs, vs->curRow, 0, 0, 1); return true;
    case VK_END: MoveFrom(vs, vs->curRow, vs->cols + 1, 0, -1); return true;
    case VK_NEWLINE:
    case VK_ENTER:
    case VK_SPACE:
        // Without a selection the key is still used up, but the owner hears nothing.
        if (vs->selRow) Report(vs->hwnd, VN_ENTER, vs->selRow, vs->selCol);
        return true;
    default: return false;
    }
}

// The item messages carry (row, column) in mp1, and VM_SETDIMENSIONS carries (rows, columns) the
// same way, so mp1 is unpacked once for them. VM_QUERYSELECTEDITEM ignores both.
MRESULT Command(ValueSet* vs, ULONG msg, MPARAM mp1, MPARAM mp2) {
    USHORT row = LoUShort(mp1), col = HiUShort(mp1);
    switch (msg) {
    case VM_SETITEM: {
        Item* it = At(vs, row, col);
        if (!it) return FALSE;
        // The item's current kind decides how mp2 is read, so a program changing the kind must
        // send VM_SETITEMATTR before the new value.
        if (it->attr & VIA_TEXT) {
            const char* t = PtrFromMP<const char>(mp2);
            it->text = t ? t : "";
        } else {
            it->color = static_cast<LONG>(mp2);
        }
        InvalidateRect(vs->hwnd, nullptr, FALSE);
        return TRUE;
    }
    case VM_QUERYITEM: {
        Item* it = At(vs, row, col);
        if (!it) return 0;
        // The text pointer refers to the item's own string. VM_SETDIMENSIONS ends its life too,
        // even for an item that remains, because Resize copies items into a new vector.
        return (it->attr & VIA_TEXT) ? MPFromPtr(it->text.c_str()) : it->color;
    }
    case VM_SETITEMATTR: {
        Item* it = At(vs, row, col);
        if (!it) return FALSE;
        USHORT attr = LoUShort(mp2);
        if (HiUShort(mp2)) {
            // Setting a kind first removes the old one. Setting just VIA_DISABLED leaves the kind
            // alone.
            if (attr & (VIA_COLORINDEX | VIA_TEXT)) it->attr &= static_cast<USHORT>(~(VIA_COLORINDEX | VIA_TEXT));
            it->attr |= attr;
        } else {
            it->attr &= static_cast<USHORT>(~attr);
        }
        // A disabled item can't stay selected. The cursor remains where it was and no VN_SELECT is
        // sent.
        if ((it->attr & VIA_DISABLED) && row == vs->selRow && col == vs->selCol) vs->selRow = vs->selCol = 0;
        InvalidateRect(vs->hwnd, nullptr, FALSE);
        return TRUE;
    }
    case VM_QUERYITEMATTR: {
        Item* it = At(vs, row, col);
        return it ? it->attr : 0;
    }
    case VM_SELECTITEM: {
        Item* it = At(vs, row, col);
        // Checked here because Select returns false both for a refused item and for one that was
        // already selected, and the second must reply TRUE.
        if (!it || (it->attr & VIA_DISABLED)) return FALSE;
        HWND hwnd = vs->hwnd;
        if (Select(vs, row, col)) Report(hwnd, VN_SELECT, row, col);
        return TRUE;
    }
    case VM_QUERYSELECTEDITEM: return vs->selRow ? MPFromShorts(vs->selRow, vs->selCol) : 0;
    case VM_SETDIMENSIONS:
        // Zero must be kept out, as ItemRect divides by both numbers.
        if (row < 1 || col < 1 || row > kMaxDim || col > kMaxDim) return FALSE;
        Resize(vs, row, col);
        InvalidateRect(vs->hwnd, nullptr, FALSE);
        return TRUE;
    default: return 0;
    }
}

// A reply of TRUE makes CreateWindow destroy the window and fail.
MRESULT Create(HWND hwnd, const VSCDATA* cd) {
    auto* vs = new (std::nothrow) ValueSet;
    if (!vs || AttachControlState(hwnd, vs)) return TRUE;
    vs->hwnd = hwnd;
    // items is still empty, although the members start as 1 x 1. Zero dimensions stop Resize from
    // copying an entry that does not exist.
    vs->rows = vs->cols = 0;
    USHORT rows = 1, cols = 1;
    // Control data that is missing, too short or out of range is not an error: the set falls back
    // to one item.
    if (cd && cd->cbSize >= sizeof(VSCDATA) && cd->usRowCount >= 1 && cd->usColumnCount >= 1 &&
        cd->usRowCount <= kMaxDim && cd->usColumnCount <= kMaxDim) {
        rows = cd->usRowCount;
        cols = cd->usColumnCount;
    }
    Resize(vs, rows, cols);
    vs->curRow = vs->curCol = 1;
    return FALSE;
}

MRESULT ValueSetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Handled before the lookup because Create is what makes the state that Get returns.
    if (msg == WM_CREATE) return Create(hwnd, PtrFromMP<const VSCDATA>(mp1));
    ValueSet* vs = Get(hwnd);
    if (!vs) return DefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        // vs is gone after this line, so the case must return without using it.
        DeleteControlState<ValueSet>(hwnd);
        return 0;
    case WM_PAINT:
        Paint(vs);
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyOwner(hwnd, mp2 ? VN_SETFOCUS : VN_KILLFOCUS);
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        SetFocus(hwnd);
        // Changing the focus sends messages, among them VN_SETFOCUS to the owner, and a handler
        // may destroy the set. The state is therefore fetched again.
        if (!(vs = Get(hwnd))) return TRUE;
        USHORT r, c;
        if (!Hit(vs, PointFromMP(mp1), &r, &c)) return TRUE;
        // Not null, because Hit reports positions inside the grid.
        Item* it = At(vs, r, c);
        if (it->attr & VIA_DISABLED) return TRUE;
        // A click selects (and always tells the owner, so that choosing the
        // item already selected applies it again); a double click enters.
        Select(vs, r, c);
        Report(hwnd, msg == WM_BUTTON1DOWN ? VN_SELECT : VN_ENTER, r, c);
        return TRUE;
    }
    case WM_CHAR:
        // Releases are left out so that one keystroke does not act twice, on press and on release.
        if (!(CharFlags(mp1) & KC_KEYUP) && Key(vs, CharFlags(mp1), CharVKey(mp2))) return TRUE;
        return DefWindowProc(hwnd, msg, mp1, mp2);
    default:
        if (msg >= PM_BLOCK_VALUESET && msg < PM_BLOCK_VALUESET + 0x40) return Command(vs, msg, mp1, mp2);
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterValueSetClass(HAB hab) {
    RegisterStyleNames(WC_VALUESET, {
        {"VS_COLORINDEX", VS_COLORINDEX}, {"VS_TEXT", VS_TEXT},
        {"VS_BORDER", VS_BORDER}, {"VS_ITEMBORDER", VS_ITEMBORDER},
    });
    return RegisterClass(hab, WC_VALUESET, ValueSetProc, 0, kControlWords);
}

} // namespace pm
