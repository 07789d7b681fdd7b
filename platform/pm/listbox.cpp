// The list box control: items, selection by mouse and keyboard, type-ahead,
// its scroll bar.  Layer: platform/pm; calls platform/gpi.
//
// Sections: state and layout; selection and the cursor; the item messages;
// mouse and keys; painting; the window procedure.
#include "platform/pm/listbox.h"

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
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"

namespace pm {
namespace {

// Keeps a list of text items for one window and lets mouse, keys and messages select among them.
// ListBoxProc fetches the ListBox state attached to the window and passes each message to a
// LISTBOX_ function. Moves made by the user change cursor and selection and end in LISTBOX_Finish,
// which scrolls, repaints and notifies the owner. Changes of the first item shown go through
// LISTBOX_SetTop, which clamps it and keeps the child scroll bar in step. An owner may destroy the
// list while it is being notified, so the state must not be used after a notification.
constexpr ULONG kTypeAheadMs = 1000;   // characters typed closer than this extend the prefix

// The handle is a value kept for the program: the list stores it and gives it back, and does not
// use it itself.
struct Item {
    std::string text;
    uintptr_t handle = 0;
    bool selected = false;
};

// Cursor and anchor name existing items, or are 0 while the list is empty; inserting and deleting
// adjust them. The cursor need not be selected, nor in view after scrolling.
struct ListBox {
    std::vector<Item> items;
    LONG top = 0;         // first item shown
    LONG cursor = 0;      // the item the keys move from
    LONG anchor = 0;      // where a Shift selection starts
    // Starts at 1 because layout divides by it; LISTBOX_MeasureItems later keeps it at 4 or more.
    LONG itemHeight = 1;
    HWND scrollBar = 0;
    // True while a press made here holds the mouse capture and the selection follows the pointer.
    bool dragging = false;
    std::string prefix;   // type-ahead
    ULONG lastTyped = 0;

    LONG Count() const { return static_cast<LONG>(items.size()); }
    bool Valid(LONG i) const { return i >= 0 && i < Count(); }
};

ULONG Style(HWND hwnd) { return QueryWindowStyle(hwnd); }
bool Multiple(HWND hwnd) { return (Style(hwnd) & LS_MULTIPLESEL) != 0; }
// With both style bits set, LS_MULTIPLESEL wins.
bool Extended(HWND hwnd) { return !Multiple(hwnd) && (Style(hwnd) & LS_EXTENDEDSEL) != 0; }

// ---- State and layout ------------------------------------------------------------------

// Where the items are drawn: inside the border, left of the scroll bar.
RECTL ItemArea(HWND hwnd) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    // A window of 200 by 102 with a scroll bar 16 wide gives x 1 to 183 and y 1 to 101, upper
    // bounds exclusive. LISTBOX_PlaceScrollBar puts the bar at 183 by the same sum, so the two
    // must change together.
    return RECTL{1, 1, std::max<LONG>(1, r.xRight - 1 - QuerySysValue(SV_CXVSCROLL)), std::max<LONG>(1, r.yTop - 1)};
}

// Items that fit whole.
LONG Visible(HWND hwnd, const ListBox& lb) {
    RECTL a = ItemArea(hwnd);
    return (a.yTop - a.yBottom) / lb.itemHeight;
}

// At least 1 even when no item fits whole, so that paging and scrolling to the cursor still make
// progress.
LONG PageSize(HWND hwnd, const ListBox& lb) { return std::max<LONG>(Visible(hwnd, lb), 1); }

void LISTBOX_MeasureItems(HWND hwnd, ListBox* lb) {
    FONTMETRICS fm = QueryControlFontMetrics(hwnd);
    lb->itemHeight = std::max<LONG>(fm.lMaxBaselineExt + 2, 4);
}

void LISTBOX_PlaceScrollBar(HWND hwnd, const ListBox& lb) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    LONG w = QuerySysValue(SV_CXVSCROLL);
    SetWindowPos(lb.scrollBar, 0, std::max<LONG>(r.xRight - 1 - w, 0), 1, w, std::max<LONG>(r.yTop - 2, 0),
                 SWP_MOVE | SWP_SIZE);
}

// The scroll bar counts in shorts: beyond them its range stops at the
// largest short rather than wrapping round to a range with nothing to scroll.
void LISTBOX_UpdateScrollBar(HWND hwnd, const ListBox& lb) {
    constexpr LONG kMax = 0x7FFF;
    // With 20 items of which 6 fit, the range ends at 14, the last useful top item, and the thumb
    // is sized as 6 of 20.
    LONG visible = std::min(Visible(hwnd, lb), kMax), count = std::min(lb.Count(), kMax);
    SendMsg(lb.scrollBar, SBM_SETSCROLLBAR, std::min(lb.top, kMax),
            MPFromShorts(0, static_cast<int>(std::min(lb.Count() - Visible(hwnd, lb), kMax))));
    SendMsg(lb.scrollBar, SBM_SETTHUMBSIZE, MPFromShorts(visible, count));
}

// Makes top the first item shown (kept so that no room is left after the
// last item); true when it changed.
bool LISTBOX_SetTop(HWND hwnd, ListBox* lb, LONG top) {
    top = std::clamp<LONG>(top, 0, std::max<LONG>(lb->Count() - Visible(hwnd, *lb), 0));
    bool changed = top != lb->top;
    lb->top = top;
    // Updated even when top stays the same, because callers also come here after the item count or
    // the window size changed.
    LISTBOX_UpdateScrollBar(hwnd, *lb);
    if (changed) InvalidateRect(hwnd, nullptr, FALSE);
    return changed;
}

// Scrolls the cursor into view.
bool LISTBOX_ShowCursor(HWND hwnd, ListBox* lb) {
    LONG top = lb->top, page = PageSize(hwnd, *lb);
    if (lb->cursor < top) top = lb->cursor;
    else if (lb->cursor >= top + page) top = lb->cursor - page + 1;
    return LISTBOX_SetTop(hwnd, lb, top);
}

// The item under a window point; -1 when none.
LONG ItemAt(HWND hwnd, const ListBox& lb, POINTL pt) {
    RECTL a = ItemArea(hwnd);
    if (pt.y >= a.yTop || pt.y < a.yBottom || pt.x < a.xLeft || pt.x >= a.xRight) return -1;
    // y grows upwards, so rows are counted down from the top edge. With yTop 101 and items 16
    // high, y 100 is the first row and y 84 the second. A partly shown last row counts too.
    LONG i = lb.top + (a.yTop - 1 - pt.y) / lb.itemHeight;
    return lb.Valid(i) ? i : -1;
}

// ---- Selection and the cursor ------------------------------------------------------------

bool SetSelected(ListBox* lb, LONG i, bool on) {
    // False also for an index outside the list, so callers can add up the results to learn whether
    // anything changed.
    if (!lb->Valid(i) || lb->items[static_cast<size_t>(i)].selected == on) return false;
    lb->items[static_cast<size_t>(i)].selected = on;
    return true;
}

// Selects exactly the items from a to b (either order); true when anything changed.
bool SelectOnlyRange(ListBox* lb, LONG a, LONG b) {
    bool changed = false;
    for (LONG i = 0; i < lb->Count(); ++i)
        changed |= SetSelected(lb, i, i >= std::min(a, b) && i <= std::max(a, b));
    return changed;
}

// After the user moved the cursor: scroll, repaint, and LN_SELECT when the
// selection changed.
void LISTBOX_Finish(HWND hwnd, ListBox* lb, bool selectionChanged) {
    // Scrolls before notifying, so the owner sees the final state. The LN_SCROLL handler may
    // destroy the window, hence the IsWindow test before LN_SELECT.
    bool scrolled = LISTBOX_ShowCursor(hwnd, lb);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (scrolled) NotifyOwner(hwnd, LN_SCROLL);
    if (selectionChanged && IsWindow(hwnd)) NotifyOwner(hwnd, LN_SELECT);
}

// Moves the cursor as a key does: the selection follows it, from the anchor
// with Shift in an extended list; Ctrl in an extended list and every move
// in a multiple list leave the selection.
void LISTBOX_MoveCursor(HWND hwnd, ListBox* lb, LONG to, USHORT flags) {
    if (lb->Count() == 0) return;
    // Callers may pass a target beyond either end, such as the cursor minus a page; it lands on
    // the first or last item.
    lb->cursor = std::clamp<LONG>(to, 0, lb->Count() - 1);
    bool changed = false;
    if (Extended(hwnd) && (flags & KC_SHIFT)) {
        // The anchor stays put, so the range can shrink and turn round: from anchor 2, Shift to
        // item 5 selects 2 to 5, and Shift on to item 1 leaves 1 to 2.
        changed = SelectOnlyRange(lb, lb->anchor, lb->cursor);
    } else if (!Multiple(hwnd) && !(Extended(hwnd) && (flags & KC_CTRL))) {
        lb->anchor = lb->cursor;
        changed = SelectOnlyRange(lb, lb->cursor, lb->cursor);
    }
    LISTBOX_Finish(hwnd, lb, changed);
}

// LM_SELECTITEM: a single list selects only that item; the others add it.
MRESULT LISTBOX_SelectItem(HWND hwnd, ListBox* lb, LONG i, bool on) {
    bool changed = false;
    if (i == LIT_NONE) {
        // LIT_NONE can only clear the whole selection; asking to select it is refused.
        if (on) return FALSE;
        for (LONG k = 0; k < lb->Count(); ++k) changed |= SetSelected(lb, k, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        if (changed) NotifyOwner(hwnd, LN_SELECT);
        return TRUE;
    }
    if (!lb->Valid(i)) return FALSE;
    if (on && !Multiple(hwnd) && !Extended(hwnd)) changed = SelectOnlyRange(lb, i, i);
    else changed = SetSelected(lb, i, on);
    // Selecting also moves cursor and anchor, so later keys start from this item; deselecting
    // leaves both.
    if (on) lb->cursor = lb->anchor = i;
    LISTBOX_Finish(hwnd, lb, changed);
    return TRUE;
}

MRESULT LISTBOX_QuerySelection(const ListBox& lb, LONG after) {
    // An index at or past the last item has no item after it (and after + 1
    // would overflow for the largest).
    if (after >= lb.Count()) return LIT_NONE;
    // Feeding each answer back in walks the selection: with items 1 and 4 selected, -1 gives 1, 1
    // gives 4 and 4 gives LIT_NONE.
    for (LONG i = after < 0 ? 0 : after + 1; i < lb.Count(); ++i)
        if (lb.items[static_cast<size_t>(i)].selected) return i;
    return LIT_NONE;
}

// ---- The item messages ---------------------------------------------------------------------

MRESULT LISTBOX_InsertItem(HWND hwnd, ListBox* lb, LONG where, const char* text) {
    std::string t = text ? text : "";
    LONG at = where;
    if (where == LIT_END) {
        at = lb->Count();
    } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
        // The scan stops at the first item that sorts later, so the result is in order only if the
        // list already was. Adding "Apple" to "apple", "cherry" in ascending order gives index 1,
        // behind its equal.
        int sign = where == LIT_SORTASCENDING ? 1 : -1;
        at = 0;   // after every item that sorts before it or equal to it
        while (at < lb->Count() && sign * CompareNoCase(lb->items[static_cast<size_t>(at)].text, t) <= 0) ++at;
    } else if (where < 0 || where > lb->Count()) {
        return LIT_ERROR;
    }
    bool wasEmpty = lb->items.empty();
    lb->items.insert(lb->items.begin() + at, Item{t, 0, false});
    // Cursor and anchor move along with their items when the new one goes in at or before them. In
    // a list that was empty both stay 0, on the new item.
    if (!wasEmpty && at <= lb->cursor) ++lb->cursor;
    if (!wasEmpty && at <= lb->anchor) ++lb->anchor;
    LISTBOX_UpdateScrollBar(hwnd, *lb);
    InvalidateRect(hwnd, nullptr, FALSE);
    return at;
}

MRESULT LISTBOX_DeleteItem(HWND hwnd, ListBox* lb, LONG i) {
    if (!lb->Valid(i)) return LIT_ERROR;
    lb->items.erase(lb->items.begin() + i);
    auto follow = [&](LONG* p) {
        // One step back at most: either the item stood after the deleted one, or it was the
        // deleted last one. With 5 items and cursor 4, deleting item 4 gives 3; deleting item 2
        // under cursor 2 leaves 2, now the next item.
        if (*p > i || *p >= lb->Count()) --*p;
        *p = std::max<LONG>(*p, 0);
    };
    follow(&lb->cursor);
    follow(&lb->anchor);
    // Fewer items may pull top back. LISTBOX_SetTop repaints only when top changes, so otherwise
    // the repaint is asked for here.
    if (!LISTBOX_SetTop(hwnd, lb, lb->top)) InvalidateRect(hwnd, nullptr, FALSE);
    return lb->Count();
}

void LISTBOX_DeleteAll(HWND hwnd, ListBox* lb) {
    lb->items.clear();
    lb->top = lb->cursor = lb->anchor = 0;
    LISTBOX_UpdateScrollBar(hwnd, *lb);
    InvalidateRect(hwnd, nullptr, FALSE);
}

MRESULT LISTBOX_QueryItemText(const ListBox& lb, LONG i, LONG size, char* buf) {
    if (!lb.Valid(i) || !buf || size <= 0) return 0;
    const std::string& t = lb.items[static_cast<size_t>(i)].text;
    return static_cast<MRESULT>(CopyTextCut(t, buf, static_cast<size_t>(size)));
}

bool Matches(const std::string& item, const std::string& text, USHORT options) {
    bool exact = options & LSS_CASESENSITIVE;
    // LSS_SUBSTRING is tested before LSS_PREFIX and wins when both are given; with neither, the
    // whole text must match.
    if (options & LSS_SUBSTRING) {
        if (exact) return item.find(text) != std::string::npos;
        // Written as a sum, because item.size() - text.size() would wrap for an item shorter than
        // the text.
        for (size_t i = 0; i + text.size() <= item.size(); ++i)
            if (CompareNoCase(std::string_view(item).substr(i, text.size()), text) == 0) return true;
        return false;
    }
    if (options & LSS_PREFIX) return exact ? item.compare(0, text.size(), text) == 0 : StartsWithNoCase(item, text);
    return exact ? item == text : CompareNoCase(item, text) == 0;
}

// The first match after `after` (LIT_FIRST: from the start), wrapping round
// to `after` itself.
LONG Search(const ListBox& lb, const std::string& text, USHORT options, LONG after) {
    LONG n = lb.Count();
    LONG start = after < 0 || after >= n ? 0 : after + 1;
    for (LONG k = 0; k < n; ++k) {
        // With 5 items and after 3 the order is 4, 0, 1, 2, 3. An empty list never gets to the
        // modulo by zero.
        LONG i = (start + k) % n;
        if (Matches(lb.items[static_cast<size_t>(i)].text, text, options)) return i;
    }
    return LIT_NONE;
}

// ---- Mouse and keys ---------------------------------------------------------------------------

void LISTBOX_Press(HWND hwnd, POINTL pt, USHORT flags, bool doubleClick) {
    // Setting the focus sends messages that may destroy the window, so the state is fetched only
    // afterwards.
    if (!(Style(hwnd) & LS_NOPOINTERFOCUS) && QueryFocus() != hwnd) SetFocus(hwnd);
    ListBox* lb = ControlState<ListBox>(hwnd);
    if (!lb) return;
    LONG i = ItemAt(hwnd, *lb, pt);
    if (i < 0) return;
    bool changed = false;
    if (Multiple(hwnd)) {
        // The first press of a double click has already toggled the item; toggling on the second
        // would undo it.
        if (!doubleClick) changed = SetSelected(lb, i, !lb->items[static_cast<size_t>(i)].selected);
    } else if (Extended(hwnd) && (flags & KC_CTRL)) {
        changed = SetSelected(lb, i, !lb->items[static_cast<size_t>(i)].selected);
        lb->anchor = i;
    } else if (Extended(hwnd) && (flags & KC_SHIFT)) {
        changed = SelectOnlyRange(lb, lb->anchor, i);
    } else {
        changed = SelectOnlyRange(lb, i, i);
        lb->anchor = i;
    }
    lb->cursor = i;
    // Only single and extended lists drag, and not with Ctrl held. If another window holds the
    // capture, the press still selects but no drag begins.
    if (!Multiple(hwnd) && !(flags & KC_CTRL)) lb->dragging = SetCapture(hwnd) != FALSE;
    LISTBOX_Finish(hwnd, lb, changed);
    if (doubleClick && IsWindow(hwnd)) NotifyOwner(hwnd, LN_ENTER);
}

// The selection follows the pointer; beyond the top or bottom the list
// moves by one item per movement.
void LISTBOX_Drag(HWND hwnd, ListBox* lb, POINTL pt) {
    if (!lb->dragging) return;
    // The capture may have been taken away without a button-up arriving here, so the drag ends at
    // the next movement.
    if (QueryCapture() != hwnd) {
        lb->dragging = false;
        return;
    }
    if (lb->Count() == 0) return;
    RECTL a = ItemArea(hwnd);
    LONG i;
    // While captured, the list also gets movements outside its window. One item above top, or one
    // page below it, is just out of view, so LISTBOX_Finish scrolls by one.
    if (pt.y >= a.yTop) i = lb->top - 1;
    else if (pt.y < a.yBottom) i = lb->top + PageSize(hwnd, *lb);
    else i = lb->top + (a.yTop - 1 - pt.y) / lb->itemHeight;
    i = std::clamp<LONG>(i, 0, lb->Count() - 1);
    if (i == lb->cursor) return;
    lb->cursor = i;
    bool changed = Extended(hwnd) ? SelectOnlyRange(lb, lb->anchor, i) : SelectOnlyRange(lb, i, i);
    if (!Extended(hwnd)) lb->anchor = i;
    LISTBOX_Finish(hwnd, lb, changed);
}

void LISTBOX_EndDrag(HWND hwnd, ListBox* lb) {
    if (!lb->dragging) return;
    lb->dragging = false;
    // Released only if this window still holds it, so that another window's capture is left alone.
    if (QueryCapture() == hwnd) SetCapture(0);
}

// A character: type-ahead on the item texts.
void LISTBOX_TypeAhead(HWND hwnd, ListBox* lb, char32_t ch, USHORT flags) {
    if (lb->Count() == 0) return;
    ULONG now = Now();
    bool extend = !lb->prefix.empty() && now - lb->lastTyped <= kTypeAheadMs;
    lb->lastTyped = now;
    std::string c = EncodeUtf8(std::u32string(1, ch));
    // The same character again steps on to the next item that begins with
    // it; other characters make the prefix longer.
    bool repeated = lb->prefix.size() % c.size() == 0;
    // True when the prefix is nothing but copies of the typed character; for characters of several
    // bytes the comparison goes in steps of their length.
    for (size_t i = 0; repeated && i < lb->prefix.size(); i += c.size()) repeated = lb->prefix.compare(i, c.size(), c) == 0;
    if (extend && repeated) extend = false;
    // Typing b, then a within a second gives "ba", searched from the cursor item itself. Typing b,
    // then b keeps "b" and searches from the item after the cursor.
    lb->prefix = extend ? lb->prefix + c : c;
    // A longer prefix may still fit the cursor item; a fresh one looks further.
    LONG found = Search(*lb, lb->prefix, LSS_PREFIX, extend ? lb->cursor - 1 : lb->cursor);
    // Shift and Ctrl are removed, so typing a capital letter selects the item found instead of
    // extending the range to it.
    if (found != LIT_NONE) LISTBOX_MoveCursor(hwnd, lb, found, static_cast<USHORT>(flags & ~(KC_SHIFT | KC_CTRL)));
}

bool IsListKey(USHORT vk) {
    switch (vk) {
    case VK_UP: case VK_DOWN: case VK_PAGEUP: case VK_PAGEDOWN: case VK_HOME: case VK_END:
    case VK_SPACE: case VK_NEWLINE: case VK_ENTER:
        return true;
    default:
        return false;
    }
}

MRESULT LISTBOX_Char(HWND hwnd, ListBox* lb, MPARAM mp1, MPARAM mp2) {
    USHORT flags = CharFlags(mp1);
    USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : 0;
    char32_t ch = (flags & KC_CHAR) ? CharCode(mp2) : 0;
    // Space is left out because it selects rather than types, as are control characters and keys
    // that come with a virtual key.
    bool printable = ch > 0x20 && ch != 0x7F && !(flags & KC_CTRL) && vk == 0;
    if (flags & KC_ALT) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    // The releases of keys the list acts on are claimed as well, so the default procedure does not
    // see half of a key stroke.
    if (flags & KC_KEYUP) return IsListKey(vk) || printable ? TRUE : DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    // With nothing selected, the first Up or Down selects the cursor item
    // where it is.
    LONG step = Multiple(hwnd) || LISTBOX_QuerySelection(*lb, LIT_FIRST) != LIT_NONE ? 1 : 0;
    switch (vk) {
    case VK_UP: LISTBOX_MoveCursor(hwnd, lb, lb->cursor - step, flags); return TRUE;
    case VK_DOWN: LISTBOX_MoveCursor(hwnd, lb, lb->cursor + step, flags); return TRUE;
    case VK_PAGEUP: LISTBOX_MoveCursor(hwnd, lb, lb->cursor - PageSize(hwnd, *lb), flags); return TRUE;
    case VK_PAGEDOWN: LISTBOX_MoveCursor(hwnd, lb, lb->cursor + PageSize(hwnd, *lb), flags); return TRUE;
    case VK_HOME: LISTBOX_MoveCursor(hwnd, lb, 0, flags); return TRUE;
    case VK_END: LISTBOX_MoveCursor(hwnd, lb, lb->Count() - 1, flags); return TRUE;
    case VK_SPACE:
        if (lb->Valid(lb->cursor)) {
            // Where several items can be picked one by one, Space toggles the cursor item;
            // elsewhere it selects that item alone.
            bool toggle = Multiple(hwnd) || (Extended(hwnd) && (flags & KC_CTRL));
            Item& it = lb->items[static_cast<size_t>(lb->cursor)];
            bool changed = toggle ? SetSelected(lb, lb->cursor, !it.selected) : SelectOnlyRange(lb, lb->cursor, lb->cursor);
            lb->anchor = lb->cursor;
            LISTBOX_Finish(hwnd, lb, changed);
        }
        return TRUE;
    case VK_NEWLINE:
    case VK_ENTER:
        NotifyOwner(hwnd, LN_ENTER);
        return TRUE;
    default:
        break;
    }
    if (!printable) return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    LISTBOX_TypeAhead(hwnd, lb, ch, flags);
    return TRUE;
}

void LISTBOX_Scroll(HWND hwnd, ListBox* lb, MPARAM mp2) {
    LONG page = PageSize(hwnd, *lb), top = lb->top;
    switch (HiUShort(mp2)) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: top = LoShort(mp2); break;
    default: return;
    }
    // Out-of-range tops are clamped by LISTBOX_SetTop, and the owner hears of it only when the
    // view really moved. The cursor stays where it is, and the next key brings it back into view.
    if (LISTBOX_SetTop(hwnd, lb, top)) NotifyOwner(hwnd, LN_SCROLL);
}

// ---- Painting ----------------------------------------------------------------------------------

void LISTBOX_Paint(HWND hwnd, const ListBox& lb) {
    HPS hps = BeginPaint(hwnd);
    if (!hps) return;
    RECTL all;
    QueryWindowRect(hwnd, &all);
    long back = QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW);
    gpi::FillRect(hps, all, back);
    long border = QueryPresParamLong(hwnd, PP_BORDERCOLORINDEX, SYSCLR_BUTTONDARK);
    DrawEdge(hps, all, border, border);
    SetControlFont(hwnd, hps);
    RECTL a = ItemArea(hwnd);
    bool enabled = IsWindowEnabled(hwnd);
    long fore = enabled ? QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                        : QueryPresParamLong(hwnd, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_DISABLEDTEXT);
    long hiliteBack = QueryPresParamLong(hwnd, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
    long hiliteFore = QueryPresParamLong(hwnd, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND);
    gpi::IntersectClipRect(hps, RECTL{a.xLeft, a.yBottom, a.xRight - 1, a.yTop - 1});
    bool focused = QueryFocus() == hwnd;
    LONG rowTop = a.yTop;
    // Runs until the area is filled, so a partly visible last row is drawn and clipped. From 101
    // down to 1 with items 16 high that makes six whole rows and a seventh starting at 5.
    for (LONG i = lb.top; i < lb.Count() && rowTop > a.yBottom; ++i, rowTop -= lb.itemHeight) {
        const Item& it = lb.items[static_cast<size_t>(i)];
        RECTL row{a.xLeft, rowTop - lb.itemHeight, a.xRight, rowTop};
        if (it.selected) gpi::FillRect(hps, row, hiliteBack);
        RECTL text{row.xLeft + 3, row.yBottom, row.xRight - 2, row.yTop};
        // A selected item in a disabled list keeps its highlight bar but takes the disabled text
        // colour.
        gpi::DrawText(hps, it.text, &text, it.selected && enabled ? hiliteFore : fore, back, DT_VCENTER);
        if (focused && i == lb.cursor) DrawFocusFrame(hps, row);
    }
    EndPaint(hps);
}

// ---- The window procedure -----------------------------------------------------------------------

MRESULT LISTBOX_Create(HWND hwnd) {
    auto* lb = new ListBox;
    if (AttachControlState(hwnd, lb)) return TRUE;
    LISTBOX_MeasureItems(hwnd, lb);
    // Created without a size; the first WM_SIZE places it. This window is its owner, and its
    // movements come back as WM_VSCROLL.
    lb->scrollBar = CreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT | SBS_THUMBSIZE | SBS_AUTOTRACK,
                                 0, 0, 0, 0, hwnd, HWND_TOP, 0);
    return lb->scrollBar ? FALSE : TRUE;
}

MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) return LISTBOX_Create(hwnd);
    ListBox* lb = ControlState<ListBox>(hwnd);
    // Messages that arrive before the state is attached or after WM_DESTROY has deleted it get the
    // default handling.
    if (!lb) return DefWindowProc(hwnd, msg, mp1, mp2);
    LONG index = static_cast<LONG>(mp1);
    switch (msg) {
    case WM_DESTROY:
        DeleteControlState<ListBox>(hwnd);
        return 0;
    case WM_PAINT:
        LISTBOX_Paint(hwnd, *lb);
        return 0;
    case WM_SIZE:
        // Bar first, then top: a taller window fits more items, and LISTBOX_SetTop pulls top back
        // so that no gap opens below the last one.
        LISTBOX_PlaceScrollBar(hwnd, *lb);
        LISTBOX_SetTop(hwnd, lb, lb->top);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PRESPARAMCHANGED:
        // The font may have changed, and with it the item height and the number of items that fit.
        LISTBOX_MeasureItems(hwnd, lb);
        LISTBOX_SetTop(hwnd, lb, lb->top);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        // mp2 is zero when the focus leaves; a drag under way ends then and gives up the capture.
        if (!mp2) LISTBOX_EndDrag(hwnd, lb);
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyOwner(hwnd, mp2 ? LN_SETFOCUS : LN_KILLFOCUS);
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        LISTBOX_Press(hwnd, PointFromMP(mp1), HiUShort(mp2), msg == WM_BUTTON1DBLCLK);
        return TRUE;
    case WM_MOUSEMOVE:
        LISTBOX_Drag(hwnd, lb, PointFromMP(mp1));
        return DefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
        LISTBOX_EndDrag(hwnd, lb);
        return TRUE;
    case WM_CHAR:
        return LISTBOX_Char(hwnd, lb, mp1, mp2);
    case WM_VSCROLL:
        LISTBOX_Scroll(hwnd, lb, mp2);
        return 0;
    case LM_QUERYITEMCOUNT:
        return lb->Count();
    case LM_INSERTITEM:
        return LISTBOX_InsertItem(hwnd, lb, index, PtrFromMP<const char>(mp2));
    case LM_DELETEITEM:
        return LISTBOX_DeleteItem(hwnd, lb, index);
    case LM_DELETEALL:
        LISTBOX_DeleteAll(hwnd, lb);
        return TRUE;
    case LM_SELECTITEM:
        return LISTBOX_SelectItem(hwnd, lb, index, mp2 != 0);
    case LM_QUERYSELECTION:
        return LISTBOX_QuerySelection(*lb, index);
    case LM_SETITEMTEXT:
        if (!lb->Valid(index)) return FALSE;
        // A null text becomes an empty one. The item keeps its place, even in a list that was
        // filled in sorted order.
        lb->items[static_cast<size_t>(index)].text = mp2 ? PtrFromMP<const char>(mp2) : "";
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case LM_QUERYITEMTEXTLENGTH:
        return lb->Valid(index) ? static_cast<MRESULT>(lb->items[static_cast<size_t>(index)].text.size()) : LIT_ERROR;
    case LM_QUERYITEMTEXT:
        // Index and buffer size share mp1 as two shorts, so this message reaches items up to 32767
        // only.
        return LISTBOX_QueryItemText(*lb, LoShort(mp1), HiShort(mp1), PtrFromMP<char>(mp2));
    case LM_SETITEMHANDLE:
        if (!lb->Valid(index)) return FALSE;
        lb->items[static_cast<size_t>(index)].handle = static_cast<uintptr_t>(mp2);
        return TRUE;
    case LM_QUERYITEMHANDLE:
        return lb->Valid(index) ? static_cast<MRESULT>(lb->items[static_cast<size_t>(index)].handle) : 0;
    case LM_SEARCHSTRING:
        return Search(*lb, mp2 ? PtrFromMP<const char>(mp2) : "", LoUShort(mp1), HiShort(mp1));
    case LM_SETTOPINDEX:
        if (LISTBOX_SetTop(hwnd, lb, index)) NotifyOwner(hwnd, LN_SCROLL);
        return TRUE;
    case LM_QUERYTOPINDEX:
        // An empty list answers LIT_NONE, since the stored 0 would name an item that does not
        // exist.
        return lb->Count() ? lb->top : LIT_NONE;
    case LM_QUERYCURSOR:
        return lb->Count() ? lb->cursor : LIT_NONE;
    case LM_QUERYITEMHEIGHT:
        return lb->itemHeight;
    default:
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterListBoxClass(HAB hab) {
    RegisterStyleNames(WC_LISTBOX, {
        {"LS_MULTIPLESEL", LS_MULTIPLESEL}, {"LS_EXTENDEDSEL", LS_EXTENDEDSEL},
        {"LS_NOPOINTERFOCUS", LS_NOPOINTERFOCUS},
    });
    // CS_CLIPCHILDREN matters because LISTBOX_Paint fills the whole window, including the part
    // under the scroll bar.
    return RegisterClass(hab, WC_LISTBOX, ListBoxProc, CS_CLIPCHILDREN, kControlWords);
}

} // namespace pm
