// The menu control: action bars, the system menu's button and pull-downs,
// their items and the MM_ messages, layout and painting, and menu mode with
// its keyboard and mouse navigation.  Layer: platform/pm; calls
// platform/gpi for painting.
//
// Sections: menu state; finding items; layout; painting; opening and
// closing pull-downs; menu mode; keyboard; mouse; the MM_ messages; the
// window procedure; public calls.
#include "platform/pm/menu.h"

#include <algorithm>
#include <unordered_map>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

// ---- Menu state ------------------------------------------------------------------

struct Item {
    USHORT style = MIS_TEXT;
    USHORT attr = 0;
    USHORT id = 0;
    std::string text;   // with "~" and "\t"
    HWND sub = 0;       // the pull-down of a MIS_SUBMENU item
};

// One record exists per live menu window, from WM_CREATE until OnDestroy. InsertItem and
// DeleteItem move hilite along with the items, so it keeps naming the same item when others come
// and go.
struct MenuData {
    std::vector<Item> items;
    int hilite = -1;    // the highlighted item, -1 none
};

std::unordered_map<HWND, MenuData>& Menus() {
    static std::unordered_map<HWND, MenuData> menus;
    return menus;
}

// Returns null for a window that is not a live menu, so callers also use it to test whether a
// handle is a menu. The pointer survives other menus being added, but pointers to single items do
// not survive an insertion or deletion in the same menu.
MenuData* Data(HWND hwnd) {
    auto it = Menus().find(hwnd);
    return it == Menus().end() ? nullptr : &it->second;
}

// The one menu mode of the system.
struct ModeState {
    HWND root = 0;            // the menu that has the capture and the keyboard
    // A chain: the first entry was opened from the root, and each later one from an item of the
    // entry before it. OpenSub closes everything below the opening menu before it appends, which
    // keeps it so.
    std::vector<HWND> open;   // its open pull-downs, outermost first
    int hook = 0;             // the input hook that sends it the keyboard
    bool mouse = false;       // the current action comes from the mouse
};

ModeState& Mode() {
    static ModeState mode;
    return mode;
}

bool IsBar(HWND menu) { return (QueryWindowStyle(menu) & (MS_ACTIONBAR | MS_TITLEBUTTON)) != 0; }

// A disabled item still counts as selectable: it can be highlighted and found by id, and the
// places that act on an item test MIA_DISABLED themselves.
bool Selectable(const Item& it) { return !(it.style & MIS_SEPARATOR); }

// The menu whose item opens this one (its owner, when that is a menu that
// holds it), or 0.
HWND ParentMenu(HWND menu) {
    // Ownership alone proves nothing, since a bar's owner is usually a frame, for which Data gives
    // null. The owner must also have an item that points back to this menu.
    HWND owner = QueryWindow(menu, QW_OWNER);
    MenuData* d = Data(owner);
    if (!d) return 0;
    for (const Item& it : d->items)
        if (it.sub == menu) return owner;
    return 0;
}

HWND TopMenu(HWND menu) {
    // The bound stops the walk if owners and items ever form a ring; 64 levels is far deeper than
    // FindItem searches.
    for (int guard = 0; guard < 64; ++guard) {
        HWND p = ParentMenu(menu);
        if (!p) break;
        menu = p;
    }
    return menu;
}

// Where the top menu's commands and notifications go.
HWND CommandTarget(HWND menu) { return QueryWindow(TopMenu(menu), QW_OWNER); }

// The text "~Open\tCtrl+O" gives the label "~Open" here and "Ctrl+O" from KeyText. Without a tab
// the whole text is the label and the key text is empty.
std::string Label(const std::string& text) {
    size_t tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}

std::string KeyText(const std::string& text) {
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// ---- Finding items -----------------------------------------------------------------

struct Found {
    HWND menu = 0;
    int index = -1;
    bool pathEnabled = true;   // every pull-down item on the way is enabled
};

// Searches the whole of this menu before it enters any pull-down, so with duplicate ids the item
// nearest the top of its branch wins. Separators are not found by id. pathEnabled turns false
// below a disabled pull-down item, but the found item's own MIA_DISABLED is left for the caller to
// test. On failure out is not written, and the depth limit ends a search through menus that
// contain each other.
bool FindItem(HWND menu, USHORT id, bool deep, Found* out, bool pathEnabled = true, int depth = 0) {
    MenuData* d = Data(menu);
    if (!d || depth > 32) return false;
    for (size_t i = 0; i < d->items.size(); ++i)
        if (d->items[i].id == id && Selectable(d->items[i])) {
            *out = Found{menu, static_cast<int>(i), pathEnabled};
            return true;
        }
    if (!deep) return false;
    for (const Item& it : d->items)
        if (it.sub && FindItem(it.sub, id, true, out, pathEnabled && !(it.attr & MIA_DISABLED), depth + 1))
            return true;
    return false;
}

// The pointer is good only until the holding menu's items change, so use it at once and do not
// keep it across a message to the owner.
Item* ItemAt(const Found& f) {
    MenuData* d = Data(f.menu);
    if (!d || f.index < 0 || static_cast<size_t>(f.index) >= d->items.size()) return nullptr;
    return &d->items[static_cast<size_t>(f.index)];
}

// The first match wins when two items share a mnemonic. Disabled items match too, so typing their
// letter highlights them, and Choose then refuses them.
int MnemonicIndex(HWND menu, uint32_t ch) {
    MenuData* d = Data(menu);
    if (!d || ch == 0) return -1;
    for (size_t i = 0; i < d->items.size(); ++i)
        if (Selectable(d->items[i]) && MatchesMnemonic(ch, MnemonicOf(d->items[i].text)))
            return static_cast<int>(i);
    return -1;
}

int StepIndex(HWND menu, int from, int step) {
    MenuData* d = Data(menu);
    if (!d || d->items.empty()) return -1;
    int n = static_cast<int>(d->items.size());
    int i = from;
    for (int k = 0; k < n; ++k) {
        // A start of -1 means nothing is highlighted: a forward step begins at 0, a backward one
        // at n - 1. Otherwise the step wraps; adding n before the second remainder keeps it from
        // going negative. With n = 3, from 2 by +1 gives 0, and from 0 by -1 gives (-1 + 3) % 3 =
        // 2. The starting item is tried last, so a lone selectable item steps to itself.
        i = from < 0 && k == 0 ? (step > 0 ? 0 : n - 1) : ((i + step) % n + n) % n;
        if (Selectable(d->items[static_cast<size_t>(i)])) return i;
    }
    return -1;
}

// ---- Layout --------------------------------------------------------------------------

constexpr LONG kBarPad = 7;      // each side of a bar item's text
constexpr LONG kCheckCx = 18;    // room for the check mark
constexpr LONG kArrowCx = 16;    // room for a pull-down's arrow
constexpr LONG kKeyGap = 24;     // between an item's text and its key text
constexpr LONG kEdge = 2;        // a pull-down's border
constexpr LONG kSeparatorCy = 7;

// rects stays empty when the window is no menu or no presentation space was available, so code
// that indexes it must check its size first.
struct Layout {
    std::vector<RECTL> rects;   // window coordinates, one per item
    LONG cx = 0, cy = 0;        // the size a pull-down needs
};

// A presentation space for measuring in the menu's font; release it.
HPS MeasurePS(HWND menu) {
    HPS hps = GetScreenPS();
    if (hps) SetControlFont(TopMenu(menu), hps);
    return hps;
}

// Nothing is cached: painting, hit testing and placing a pull-down each compute the layout afresh,
// so they agree as long as the items, font and window size are the same. Coordinates start at the
// bottom left with y growing upwards.
Layout ComputeLayout(HWND menu) {
    Layout lay;
    MenuData* d = Data(menu);
    if (!d) return lay;
    RECTL wr;
    QueryWindowRect(menu, &wr);
    if (QueryWindowStyle(menu) & MS_TITLEBUTTON) {
        // The button has room for one item, which fills the window. The rest get empty rectangles,
        // which HitItem cannot match.
        for (size_t i = 0; i < d->items.size(); ++i) lay.rects.push_back(i == 0 ? wr : RECTL{0, 0, 0, 0});
        lay.cx = wr.xRight;
        lay.cy = wr.yTop;
        return lay;
    }
    HPS hps = MeasurePS(menu);
    if (!hps) return lay;
    if (QueryWindowStyle(menu) & MS_ACTIONBAR) {
        LONG x = 0;
        for (const Item& it : d->items) {
            // A label 40 pixels wide makes an item of 40 + 2 * 7 = 54 pixels; a separator in a bar
            // is just a gap of 7. Key texts are not measured, because a bar does not show them.
            LONG w = Selectable(it) ? TextWidth(hps, Label(it.text), DT_MNEMONIC) + 2 * kBarPad : kBarPad;
            lay.rects.push_back(RECTL{x, 0, x + w, wr.yTop});
            x += w;
        }
        lay.cx = x;
        lay.cy = wr.yTop;
        ReleasePS(hps);
        return lay;
    }
    FONTMETRICS fm{};
    gpi::QueryFontMetrics(hps, &fm);
    // With a line height of 16 a row is 22 pixels high. Two text items with a separator between
    // them then need 2 * 2 + 22 + 7 + 22 = 55 pixels.
    LONG itemCy = fm.lMaxBaselineExt + 6;
    LONG label = 0, key = 0, cy = 2 * kEdge;
    std::vector<LONG> heights;
    for (const Item& it : d->items) {
        if (!Selectable(it)) {
            heights.push_back(kSeparatorCy);
        } else {
            label = std::max(label, TextWidth(hps, Label(it.text), DT_MNEMONIC));
            key = std::max(key, TextWidth(hps, KeyText(it.text)));
            heights.push_back(itemCy);
        }
        cy += heights.back();
    }
    ReleasePS(hps);
    // The gap for key texts is added only if some item has one. A widest label of 80 and key text
    // of 40 give 4 + 18 + 80 + 64 + 16 = 182; without key texts the width is 118.
    lay.cx = 2 * kEdge + kCheckCx + label + (key ? kKeyGap + key : 0) + kArrowCx;
    lay.cy = cy;
    // Items from the top down; the window may be larger or smaller than asked.
    LONG top = (wr.yTop > 0 ? wr.yTop : cy) - kEdge;
    LONG right = (wr.xRight > 0 ? wr.xRight : lay.cx) - kEdge;
    // In a window 55 high, top starts at 53: a 22 pixel row takes 31 to 53, a separator 24 to 31
    // and the last row 2 to 24, which ends exactly on the bottom border.
    for (LONG h : heights) {
        lay.rects.push_back(RECTL{kEdge, top - h, right, top});
        top -= h;
    }
    return lay;
}

int HitItem(HWND menu, POINTL pt) {
    Layout lay = ComputeLayout(menu);
    for (size_t i = 0; i < lay.rects.size(); ++i) {
        const RECTL& r = lay.rects[i];
        // The right and top edges are excluded, so a point on the line shared by two neighbours
        // belongs to one of them only. A separator is reported like other items; a pull-down's
        // border gives -1.
        if (pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop) return static_cast<int>(i);
    }
    return -1;
}

// ---- Painting --------------------------------------------------------------------------

void DrawCheck(HPS hps, const RECTL& r, long color) {
    LONG x = r.xLeft + 4, y = (r.yBottom + r.yTop) / 2;
    gpi::SetColor(hps, color);
    // The same stroke is drawn twice, one pixel apart, to make the mark two pixels thick.
    for (LONG t = 0; t < 2; ++t) {
        gpi::Move(hps, POINTL{x, y + t});
        gpi::Line(hps, POINTL{x + 3, y - 3 + t});
        gpi::Line(hps, POINTL{x + 9, y + 4 + t});
    }
}

void DrawArrow(HPS hps, const RECTL& r, long color) {
    LONG x = r.xRight - kArrowCx / 2 - 2, y = (r.yBottom + r.yTop) / 2;
    gpi::SetColor(hps, color);
    // Five upright lines, the first reaching 4 pixels above and below the middle and the last
    // shrunk to a point, form a solid triangle pointing right.
    for (LONG k = 0; k <= 4; ++k) {
        gpi::Move(hps, POINTL{x + k, y - 4 + k});
        gpi::Line(hps, POINTL{x + k, y + 4 - k});
    }
}

void PaintTitleButton(HWND menu, HPS hps, const RECTL& r, bool open) {
    DrawButtonFace(hps, r, open);
    // For a button 24 wide, w is 8 and cx is 12, so the white bar spans 7 to 18 and the black one
    // over it 8 to 17, leaving a light rim. While the menu is open cx moves right by one, so that
    // the symbol follows the pressed face.
    LONG cy = (r.yBottom + r.yTop) / 2, w = std::max<LONG>(4, (r.xRight - r.xLeft) / 3);
    LONG cx = (r.xLeft + r.xRight) / 2 + (open ? 1 : 0);
    gpi::FillRect(hps, RECTL{cx - w / 2 - 1, cy - 2, cx + w / 2 + 2, cy + 1}, CLR_WHITE);
    gpi::FillRect(hps, RECTL{cx - w / 2, cy - 1, cx + w / 2 + 1, cy + 1}, CLR_BLACK);
    (void)menu;
}

void Paint(HWND menu) {
    // Each way out after this call must go through EndPaint, including the one for a window that
    // has no menu data.
    HPS hps = BeginPaint(menu, nullptr);
    if (!hps) return;
    MenuData* d = Data(menu);
    RECTL wr;
    QueryWindowRect(menu, &wr);
    ULONG style = QueryWindowStyle(menu);
    if (!d) {
        EndPaint(hps);
        return;
    }
    if (style & MS_TITLEBUTTON) {
        // The highlight of the single item doubles as the button's pressed state, so clearing
        // hilite and redrawing is enough to release it.
        PaintTitleButton(menu, hps, wr, d->hilite >= 0);
        EndPaint(hps);
        return;
    }
    Layout lay = ComputeLayout(menu);
    SetControlFont(TopMenu(menu), hps);
    bool bar = style & MS_ACTIONBAR;
    gpi::FillRect(hps, wr, SYSCLR_BUTTONMIDDLE);
    if (bar) {
        gpi::FillRect(hps, RECTL{0, 0, wr.xRight, 1}, SYSCLR_BUTTONDARK);
    } else {
        DrawEdge(hps, wr, CLR_BLACK, CLR_BLACK);
        DrawEdge(hps, RECTL{1, 1, wr.xRight - 1, wr.yTop - 1}, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK);
    }
    // The second limit matters when the layout could not be measured: rects is then empty and only
    // the background is painted.
    for (size_t i = 0; i < d->items.size() && i < lay.rects.size(); ++i) {
        const Item& it = d->items[i];
        RECTL r = lay.rects[i];
        if (!Selectable(it)) {
            if (!bar) {
                LONG y = (r.yBottom + r.yTop) / 2;
                gpi::FillRect(hps, RECTL{r.xLeft + 2, y, r.xRight - 2, y + 1}, SYSCLR_BUTTONDARK);
                gpi::FillRect(hps, RECTL{r.xLeft + 2, y - 1, r.xRight - 2, y}, SYSCLR_BUTTONLIGHT);
            }
            continue;
        }
        bool lit = static_cast<int>(i) == d->hilite;
        bool disabled = it.attr & MIA_DISABLED;
        // A disabled item stays grey under the highlight, so that moving onto
        // it does not make it look choosable.
        long fore = disabled ? SYSCLR_DISABLEDTEXT : lit ? SYSCLR_HILITEFOREGROUND : SYSCLR_WINDOWTEXT;
        // On a bar the highlight starts one pixel up, so that it does not cover the dark line
        // along the bottom edge.
        if (lit) gpi::FillRect(hps, bar ? RECTL{r.xLeft, r.yBottom + 1, r.xRight, r.yTop} : r, SYSCLR_HILITEBACKGROUND);
        if (bar) {
            RECTL t = r;
            gpi::DrawText(hps, Label(it.text), &t, fore, SYSCLR_BUTTONMIDDLE, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
            continue;
        }
        if (it.attr & MIA_CHECKED) DrawCheck(hps, r, fore);
        RECTL t{r.xLeft + kCheckCx, r.yBottom, r.xRight - kArrowCx, r.yTop};
        gpi::DrawText(hps, Label(it.text), &t, fore, SYSCLR_BUTTONMIDDLE, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
        std::string key = KeyText(it.text);
        if (!key.empty()) {
            RECTL k{r.xLeft + kCheckCx, r.yBottom, r.xRight - kArrowCx, r.yTop};
            gpi::DrawText(hps, key, &k, fore, SYSCLR_BUTTONMIDDLE, DT_RIGHT | DT_VCENTER);
        }
        if (it.style & MIS_SUBMENU) DrawArrow(hps, r, fore);
    }
    EndPaint(hps);
}

void Redraw(HWND menu) {
    if (IsWindow(menu)) InvalidateRect(menu, nullptr, FALSE);
}

// ---- Highlight, opening and closing --------------------------------------------------------

void SetHilite(HWND menu, int index) {
    MenuData* d = Data(menu);
    // Stops repeated mouse moves over one item from repainting and from sending WM_MENUSELECT
    // again.
    if (!d || d->hilite == index) return;
    d->hilite = index;
    Redraw(menu);
    if (index < 0) return;
    USHORT id = d->items[static_cast<size_t>(index)].id;
    // The owner's handler runs inside this call and may change or destroy menus, so look up menu
    // data again after SetHilite instead of relying on older pointers. Taking the highlight away
    // (index -1) sends nothing.
    if (HWND target = CommandTarget(menu)) SendMsg(target, WM_MENUSELECT, MPFromShorts(id, 0), MPFromHwnd(menu));
}

void ClosePulldown(HWND sub) {
    if (!IsWindow(sub)) return;
    // A closed pull-down is hidden and parked under HWND_OBJECT, not destroyed, so its items are
    // there for the next opening. The highlight is reset directly, without SetHilite, so the owner
    // gets no WM_MENUSELECT for it.
    if (MenuData* d = Data(sub)) d->hilite = -1;
    ShowWindow(sub, FALSE);
    SetParent(sub, HWND_OBJECT, FALSE);
}

// Closes the open pull-downs below menu (all of them for the root).
void CloseBelow(HWND menu) {
    ModeState& m = Mode();
    auto it = std::find(m.open.begin(), m.open.end(), menu);
    // With A, B and C open, closing below A keeps one entry and closes C, then B. The root is not
    // in the list, so for it nothing is kept. Each entry leaves the list before its window is
    // closed, so the list does not name a pull-down that is already being parked.
    size_t keep = it == m.open.end() ? 0 : static_cast<size_t>(it - m.open.begin()) + 1;
    while (m.open.size() > keep) {
        HWND sub = m.open.back();
        m.open.pop_back();
        ClosePulldown(sub);
    }
}

RECTL ToDesktop(HWND hwnd, RECTL r) {
    POINTL p[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    MapWindowPoints(hwnd, HWND_DESKTOP, p, 2);
    return RECTL{p[0].x, p[0].y, p[1].x, p[1].y};
}

// Puts the pull-down of item index of menu on the desktop, below a bar item
// or beside a pull-down item, inside the screen.
void PlacePulldown(HWND menu, int index, HWND sub) {
    Layout parent = ComputeLayout(menu);
    if (static_cast<size_t>(index) >= parent.rects.size()) return;
    RECTL item = ToDesktop(menu, parent.rects[static_cast<size_t>(index)]);
    SetParent(sub, HWND_DESKTOP, FALSE);
    SetWindowPos(sub, 0, 0, 0, 0, 0, SWP_SIZE);   // ask for the natural size
    Layout lay = ComputeLayout(sub);
    LONG sw = QuerySysValue(SV_CXSCREEN), sh = QuerySysValue(SV_CYSCREEN);
    LONG x, y;
    if (IsBar(menu)) {
        x = item.xLeft;
        // Below the bar means a smaller y. An item whose bottom is at 700 puts a pull-down 300
        // high at y = 400; with the bottom at 200 the result would be -100, so the pull-down goes
        // above the item instead.
        y = item.yBottom - lay.cy;
        if (y < 0) y = item.yTop;
    } else {
        RECTL whole;
        QueryWindowRect(menu, &whole);
        RECTL mr = ToDesktop(menu, whole);
        x = mr.xRight - 3;
        // Adding kEdge makes up for the pull-down's own border, so its first row lines up with the
        // item that opened it. Sideways it overlaps its parent by 3 pixels, on the left side when
        // the right has no room.
        y = item.yTop + kEdge - lay.cy;
        if (x + lay.cx > sw) x = mr.xLeft - lay.cx + 3;
    }
    // std::clamp needs an upper limit no smaller than the lower one, hence the inner max. A
    // pull-down wider than the screen therefore starts at x = 0.
    x = std::clamp<LONG>(x, 0, std::max<LONG>(0, sw - lay.cx));
    y = std::clamp<LONG>(y, 0, std::max<LONG>(0, sh - lay.cy));
    SetWindowPos(sub, HWND_TOP, x, y, lay.cx, lay.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
}

// Opens the pull-down of item index of menu (closing deeper ones first).
void OpenSub(HWND menu, int index, bool highlightFirst) {
    MenuData* d = Data(menu);
    if (!d || index < 0 || static_cast<size_t>(index) >= d->items.size()) return;
    // A copy, because the WM_INITMENU handler below may insert or delete items and so move the
    // stored one.
    Item it = d->items[static_cast<size_t>(index)];
    if (!it.sub || !IsWindow(it.sub) || (it.attr & MIA_DISABLED)) return;
    ModeState& m = Mode();
    // The pull-down is already the innermost one, so a mouse moving within its item does not close
    // it, reopen it or send WM_INITMENU again.
    if (!m.open.empty() && m.open.back() == it.sub) return;
    CloseBelow(menu);
    // Sent before the pull-down is measured and shown, so items the owner adds, checks or disables
    // here are part of the layout that appears.
    if (HWND target = CommandTarget(menu))
        SendMsg(target, WM_INITMENU, MPFromShorts(it.id, 0), MPFromHwnd(it.sub));
    // The handler may have ended menu mode or destroyed either window; going on would leave a
    // pull-down on the screen that no mode would close.
    if (!Mode().root || !IsWindow(it.sub) || !IsWindow(menu)) return;
    if (MenuData* sd = Data(it.sub)) sd->hilite = -1;
    PlacePulldown(menu, index, it.sub);
    Mode().open.push_back(it.sub);
    if (highlightFirst) SetHilite(it.sub, StepIndex(it.sub, -1, 1));
    Redraw(menu);
}

// ---- Menu mode ------------------------------------------------------------------------------

void EndMode() {
    ModeState& m = Mode();
    HWND root = m.root;
    // Calling this outside menu mode does nothing. The state, the hook and the capture are all
    // cleared before WM_MENUEND goes out, so the owner's handler finds the mode over and may start
    // another.
    if (!root) return;
    CloseBelow(root);
    m.root = 0;
    RemoveInputHook(m.hook);
    m.hook = 0;
    if (QueryCapture() == root) SetCapture(0);
    if (MenuData* d = Data(root)) d->hilite = -1;
    Redraw(root);
    if (HWND target = CommandTarget(root))
        SendMsg(target, WM_MENUEND, MPFromShorts(static_cast<int>(QueryWindowId(root)), 0), MPFromHwnd(root));
}

bool StartMode(HWND root, bool mouse) {
    // Starting again on the same root only updates the input source. For another root the running
    // mode is ended first, as there is one state for the whole system. If the capture is refused,
    // the function returns with no mode active.
    if (Mode().root == root) {
        Mode().mouse = mouse;
        return true;
    }
    EndMode();
    HWND held = QueryCapture();
    if (held && held != root) SetCapture(0);
    if (!SetCapture(root)) return false;
    ModeState& m = Mode();
    m.root = root;
    m.mouse = mouse;
    m.open.clear();
    // While the menu is in menu mode every key is its own.
    m.hook = AddInputHook([](QMSG& q) {
        // The root is read at each message, not captured when the hook is added. Keys go to the
        // root even while a pull-down is open; OnKey then picks the innermost pull-down itself.
        HWND r = Mode().root;
        if (q.msg == WM_CHAR && r && IsWindow(r)) q.hwnd = r;
        return false;
    });
    return true;
}

// The user chose item index of menu: a pull-down opens, anything else ends
// menu mode and sends the command.
void Choose(HWND menu, int index) {
    MenuData* d = Data(menu);
    if (!d || index < 0 || static_cast<size_t>(index) >= d->items.size()) return;
    // The item is copied and the target looked up before EndMode, because the WM_MENUEND handler
    // may change or destroy this menu. A separator or disabled item is refused and leaves menu
    // mode running.
    Item it = d->items[static_cast<size_t>(index)];
    if (!Selectable(it) || (it.attr & MIA_DISABLED)) return;
    bool mouse = Mode().mouse;
    if (it.style & MIS_SUBMENU) {
        SetHilite(menu, index);
        OpenSub(menu, index, !mouse);
        return;
    }
    HWND target = CommandTarget(menu);
    EndMode();
    // MIS_SYSCOMMAND takes precedence if MIS_HELP is set as well. The message is posted, not sent,
    // so the command is handled after menu mode has been wound up.
    ULONG msg = (it.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : (it.style & MIS_HELP) ? WM_HELP : WM_COMMAND;
    if (target && IsWindow(target))
        PostMsg(target, msg, MPFromShorts(it.id, 0), MPFromShorts(CMDSRC_MENU, mouse ? TRUE : FALSE));
}

// Moves along the bar; with a pull-down open, the neighbour's opens.
void MoveOnBar(HWND root, int step) {
    MenuData* d = Data(root);
    if (!d) return;
    // Must be read before CloseBelow empties the list. If the neighbour has no pull-down to open,
    // all stay closed, and the next move only highlights.
    bool wasOpen = !Mode().open.empty();
    int next = StepIndex(root, d->hilite, step);
    if (next < 0) return;
    CloseBelow(root);
    SetHilite(root, next);
    if (wasOpen) OpenSub(root, next, true);
}

// ---- Keyboard ----------------------------------------------------------------------------

void OnKey(HWND root, MPARAM mp1, MPARAM mp2) {
    USHORT flags = CharFlags(mp1);
    USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : 0;
    uint32_t ch = (flags & KC_CHAR) ? CharCode(mp2) : 0;
    // Makes Choose highlight the first item of a pull-down it opens, and mark a command as coming
    // from the keyboard, even if the mouse started the mode.
    Mode().mouse = false;
    if (flags & KC_KEYUP) {
        // Alt ends the mode only when released without another key in between; other key releases
        // are swallowed here.
        if (vk == VK_ALT && (flags & KC_LONEKEY)) EndMode();
        return;
    }
    if (vk == VK_F1 + 9) {   // F10 leaves as it entered
        EndMode();
        return;
    }
    ModeState& m = Mode();
    HWND cur = m.open.empty() ? root : m.open.back();
    MenuData* d = Data(cur);
    if (!d) return;
    bool atBar = cur == root && IsBar(root);
    bool actionBar = QueryWindowStyle(root) & MS_ACTIONBAR;
    switch (vk) {
    case VK_ESC:
        if (m.open.empty()) {
            EndMode();
        } else {
            HWND last = m.open.back();
            m.open.pop_back();
            ClosePulldown(last);
            // Esc closes one level at a time. An action bar stays in menu mode with its item
            // highlighted after its last pull-down closes, and a further Esc leaves. The title
            // button has nothing to move along, so the mode ends with its pull-down.
            if (m.open.empty() && !actionBar) EndMode();
            else Redraw(root);
        }
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        int step = vk == VK_LEFT ? -1 : 1;
        if (atBar) {
            if (actionBar) MoveOnBar(root, step);
            return;
        }
        if (step > 0 && d->hilite >= 0) {
            const Item& it = d->items[static_cast<size_t>(d->hilite)];
            if ((it.style & MIS_SUBMENU) && !(it.attr & MIA_DISABLED)) {
                OpenSub(cur, d->hilite, true);
                return;
            }
        }
        // Left in a nested pull-down goes back one level. In the first pull-down there is no level
        // to go back to, so the code below moves to the neighbouring bar item.
        if (step < 0 && m.open.size() >= 2) {
            HWND last = m.open.back();
            m.open.pop_back();
            ClosePulldown(last);
            return;
        }
        if (actionBar) MoveOnBar(root, step);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        if (atBar) {
            // On a bar, Up and Down act like Enter: a pull-down opens, and an item without one is
            // chosen at once.
            if (d->hilite >= 0) Choose(root, d->hilite);
            return;
        }
        SetHilite(cur, StepIndex(cur, d->hilite, vk == VK_UP ? -1 : 1));
        CloseBelow(cur);
        return;
    case VK_NEWLINE:
    case VK_ENTER:
        if (d->hilite >= 0) Choose(cur, d->hilite);
        return;
    default: break;
    }
    if (ch && !(flags & KC_CTRL)) {
        int i = MnemonicIndex(cur, ch);
        if (i >= 0) {
            SetHilite(cur, i);
            Choose(cur, i);
        }
    }
}

// ---- Mouse -----------------------------------------------------------------------------------

struct Target {
    HWND menu = 0;
    int index = -1;
};

// The open menu and item under a desktop point, innermost first.
Target TargetAt(POINTL desk) {
    // Pull-downs overlap the menus that opened them, so the innermost must be tested first. A
    // point on a border returns the menu with index -1, which lets a click there be told from a
    // click outside all menus, where menu is 0.
    ModeState& m = Mode();
    std::vector<HWND> menus(m.open.rbegin(), m.open.rend());
    menus.push_back(m.root);
    for (HWND h : menus) {
        POINTL p = desk;
        MapWindowPoints(HWND_DESKTOP, h, &p, 1);
        RECTL r;
        QueryWindowRect(h, &r);
        if (p.x >= 0 && p.y >= 0 && p.x < r.xRight && p.y < r.yTop) return Target{h, HitItem(h, p)};
    }
    return Target{};
}

void OnMouseInMode(HWND root, ULONG msg, POINTL pt) {
    ModeState& m = Mode();
    m.mouse = true;
    POINTL desk = pt;
    // The root holds the capture, so the point comes in the root's coordinates even when the
    // pointer is over a pull-down. Desktop coordinates let TargetAt test each open menu.
    MapWindowPoints(root, HWND_DESKTOP, &desk, 1);
    Target t = TargetAt(desk);
    MenuData* d = Data(t.menu);
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        if (!t.menu) {
            EndMode();
            return;
        }
        if (t.menu == root) {
            MenuData* rd = Data(root);
            // A press on the bar item whose pull-down is already open closes the menu, so clicking
            // the same item twice opens and then closes it.
            bool isOpen = rd && rd->hilite == t.index && !m.open.empty();
            if (t.index < 0 || isOpen) {
                EndMode();
                return;
            }
            SetHilite(root, t.index);
            const Item& it = rd->items[static_cast<size_t>(t.index)];
            if (it.style & MIS_SUBMENU) OpenSub(root, t.index, false);
            return;
        }
        if (d && t.index >= 0) {
            SetHilite(t.menu, t.index);
            if (d->items[static_cast<size_t>(t.index)].style & MIS_SUBMENU) OpenSub(t.menu, t.index, false);
        }
        return;
    }
    if (msg == WM_BUTTON1UP) {
        if (!t.menu || t.index < 0 || !d) return;
        const Item& it = d->items[static_cast<size_t>(t.index)];
        // Commands are chosen on release, which allows both click and click, and press, drag and
        // release. Letting go over a pull-down item or outside the menus leaves everything open.
        if (!(it.style & MIS_SUBMENU)) Choose(t.menu, t.index);
        return;
    }
    // WM_MOUSEMOVE
    if (!t.menu || t.index < 0 || !d) return;
    if (t.menu == root) {
        // Sliding along the bar switches pull-downs only while one is open; with none open the
        // highlight stays where it is.
        if (!m.open.empty() && d->hilite != t.index && IsBar(root)) {
            CloseBelow(root);
            SetHilite(root, t.index);
            OpenSub(root, t.index, false);
        }
        return;
    }
    // Over a separator the former highlight and any deeper pull-down stay. Over a command or a
    // disabled pull-down item the deeper ones are closed.
    if (!Selectable(d->items[static_cast<size_t>(t.index)])) return;
    SetHilite(t.menu, t.index);
    const Item& it = d->items[static_cast<size_t>(t.index)];
    if ((it.style & MIS_SUBMENU) && !(it.attr & MIA_DISABLED))
        OpenSub(t.menu, t.index, false);
    else
        CloseBelow(t.menu);
}

void OnMouse(HWND menu, ULONG msg, POINTL pt) {
    if (Mode().root == menu) {
        OnMouseInMode(menu, msg, pt);
        return;
    }
    if (msg != WM_BUTTON1DOWN || !IsBar(menu)) return;
    int i = HitItem(menu, pt);
    if (i < 0 || !StartMode(menu, true)) return;
    SetHilite(menu, i);
    MenuData* d = Data(menu);
    if (d && (d->items[static_cast<size_t>(i)].style & MIS_SUBMENU)) OpenSub(menu, i, false);
}

// ---- The MM_ messages ---------------------------------------------------------------------------

MRESULT InsertItem(HWND menu, const MENUITEM* mi, const char* text) {
    MenuData* d = Data(menu);
    if (!d || !mi) return MIT_ERROR;
    Item it;
    it.style = mi->afStyle ? mi->afStyle : MIS_TEXT;
    // The highlight lives in MenuData::hilite, not in the attributes. The bit is removed on the
    // way in, and the queries add it back for the lit item.
    it.attr = mi->afAttribute & static_cast<USHORT>(~MIA_HILITED);
    it.id = mi->id;
    it.text = text ? text : "";
    // A pull-down is accepted only if its window is a menu. Otherwise the style bit is dropped and
    // the item behaves as a plain command. Making this menu the owner is what lets ParentMenu find
    // the way up.
    if ((it.style & MIS_SUBMENU) && mi->hwndSubMenu && Data(mi->hwndSubMenu)) {
        it.sub = mi->hwndSubMenu;
        SetOwner(it.sub, menu);
        if (QueryWindow(it.sub, QW_PARENT) != HWND_OBJECT) SetParent(it.sub, HWND_OBJECT, FALSE);
    } else {
        it.style &= static_cast<USHORT>(~MIS_SUBMENU);
    }
    d = Data(menu);
    // In a menu of three items, -1 and 7 both append at 3. An insertion at or before the
    // highlighted item raises hilite, so inserting at 1 while 1 is lit makes it 2.
    size_t pos = mi->iPosition < 0 || static_cast<size_t>(mi->iPosition) > d->items.size()
                     ? d->items.size()
                     : static_cast<size_t>(mi->iPosition);
    d->items.insert(d->items.begin() + static_cast<long>(pos), std::move(it));
    if (d->hilite >= static_cast<int>(pos)) ++d->hilite;
    Redraw(menu);
    return static_cast<MRESULT>(pos);
}

MRESULT DeleteItem(HWND menu, MPARAM mp1, bool destroySub) {
    Found f;
    if (!FindItem(menu, LoUShort(mp1), HiUShort(mp1) != 0, &f)) return MIT_ERROR;
    MenuData* d = Data(f.menu);
    HWND sub = d->items[static_cast<size_t>(f.index)].sub;
    // An open pull-down is closed while its item still exists, because CommandTarget and
    // ParentMenu need the item to find the way up to the owner.
    if (sub && std::find(Mode().open.begin(), Mode().open.end(), sub) != Mode().open.end()) CloseBelow(f.menu);
    d = Data(f.menu);
    d->items.erase(d->items.begin() + f.index);
    // With item 2 lit, deleting item 0 makes hilite 1, and deleting item 2 itself clears it. The
    // reply counts the items left in the menu that held the item, which may be a pull-down of the
    // one addressed.
    if (d->hilite == f.index) d->hilite = -1;
    else if (d->hilite > f.index) --d->hilite;
    MRESULT left = static_cast<MRESULT>(d->items.size());
    Redraw(f.menu);
    // Only now is the pull-down out of the item list, so its destruction leaves no dangling handle
    // behind. MM_REMOVEITEM skips this step, and the window remains the caller's.
    if (sub && destroySub) DestroyWindow(sub);
    return left;
}

MRESULT QueryItem(HWND menu, MPARAM mp1, MENUITEM* out) {
    Found f;
    if (!out || !FindItem(menu, LoUShort(mp1), HiUShort(mp1) != 0, &f)) return FALSE;
    const Item& it = *ItemAt(f);
    bool lit = Data(f.menu)->hilite == f.index;
    *out = MENUITEM{static_cast<SHORT>(f.index), it.style,
                    static_cast<USHORT>(it.attr | (lit ? MIA_HILITED : 0)), it.id, it.sub};
    return TRUE;
}

MRESULT SetItem(HWND menu, MPARAM mp1, const MENUITEM* mi) {
    Found f;
    // The item is found by the id in the structure; mp1 only says whether to search pull-downs.
    // Text and position are left as they are, and a pull-down style without a valid window keeps
    // the former pull-down.
    if (!mi || !FindItem(menu, mi->id, HiUShort(mp1) != 0, &f)) return FALSE;
    Item& it = *ItemAt(f);
    it.style = mi->afStyle ? mi->afStyle : MIS_TEXT;
    it.attr = mi->afAttribute & static_cast<USHORT>(~MIA_HILITED);
    if ((it.style & MIS_SUBMENU) && mi->hwndSubMenu && Data(mi->hwndSubMenu)) {
        HWND sub = mi->hwndSubMenu;
        it.sub = sub;
        SetOwner(sub, f.menu);
    } else if (!(it.style & MIS_SUBMENU)) {
        it.sub = 0;
    }
    Redraw(f.menu);
    return TRUE;
}

MRESULT SetItemAttr(HWND menu, MPARAM mp1, MPARAM mp2) {
    Found f;
    if (!FindItem(menu, LoUShort(mp1), HiUShort(mp1) != 0, &f)) return FALSE;
    USHORT mask = LoUShort(mp2) & static_cast<USHORT>(~MIA_HILITED), value = HiUShort(mp2);
    Item& it = *ItemAt(f);
    USHORT before = it.attr;
    // Only bits in the mask change: attributes 0101 with mask 0100 and value 0000 become 0001.
    // Setting a state that already holds repaints nothing, so an owner can refresh its items at
    // each WM_INITMENU cheaply.
    it.attr = static_cast<USHORT>((it.attr & ~mask) | (value & mask));
    if (it.attr != before) Redraw(f.menu);
    return TRUE;
}

MRESULT QueryItemText(HWND menu, MPARAM mp1, char* buf) {
    Found f;
    // Always searches the pull-downs, because the high short that carries that choice elsewhere
    // holds the buffer size here.
    if (!FindItem(menu, LoUShort(mp1), true, &f)) return 0;
    const std::string& text = ItemAt(f)->text;
    size_t room = HiUShort(mp1);
    if (!buf || room == 0) return 0;
    return static_cast<MRESULT>(CopyTextCut(text, buf, room));
}

MRESULT StartMenuModeMsg(HWND menu, bool openFirst, uint32_t mnemonic) {
    MenuData* d = Data(menu);
    if (!d || d->items.empty() || !IsWindowVisible(menu)) return FALSE;
    // The item is looked up before the mode starts, so a letter that matches nothing returns FALSE
    // and disturbs nothing. A mnemonic opens or chooses its item; openFirst alone opens a
    // pull-down but does not run a command.
    int i = mnemonic ? MnemonicIndex(menu, mnemonic) : StepIndex(menu, -1, 1);
    if (i < 0 || !StartMode(menu, false)) return FALSE;
    SetHilite(menu, i);
    if (mnemonic || openFirst) {
        d = Data(menu);
        if (d && (d->items[static_cast<size_t>(i)].style & MIS_SUBMENU))
            OpenSub(menu, i, true);
        else if (mnemonic)
            Choose(menu, i);
    }
    return TRUE;
}

void OnDestroy(HWND menu) {
    ModeState& m = Mode();
    if (m.root == menu) {
        // The mode ends while the menu's record still exists, since closing and notifying rely on
        // it. When an open pull-down dies instead, it and the deeper ones merely leave the list.
        EndMode();
    } else if (std::find(m.open.begin(), m.open.end(), menu) != m.open.end()) {
        m.open.erase(std::find(m.open.begin(), m.open.end(), menu), m.open.end());
    }
    MenuData* d = Data(menu);
    if (!d) return;
    // The handles are copied and the record erased before any pull-down is destroyed, because each
    // destruction comes back into this function and alters the map.
    std::vector<HWND> subs;
    for (const Item& it : d->items)
        if (it.sub) subs.push_back(it.sub);
    Menus().erase(menu);
    for (HWND s : subs)
        if (IsWindow(s)) DestroyWindow(s);
}

// ---- The window procedure -----------------------------------------------------------------------

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: Menus()[hwnd] = MenuData{}; return 0;
    case WM_DESTROY: OnDestroy(hwnd); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_SIZE: Redraw(hwnd); return 0;
    case WM_CHAR:
        if (Mode().root == hwnd) {
            OnKey(hwnd, mp1, mp2);
            return TRUE;
        }
        return DefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1UP:
    case WM_MOUSEMOVE:
        // A double click counts as a second press, so quick clicks on a bar behave like slow ones.
        OnMouse(hwnd, msg == WM_BUTTON1DBLCLK ? WM_BUTTON1DOWN : msg, PointFromMP(mp1));
        if (msg == WM_MOUSEMOVE) SetPointer(QuerySysPointer(SPTR_ARROW));
        return TRUE;
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: return TRUE;   // menus take no focus
    case MM_INSERTITEM: return InsertItem(hwnd, PtrFromMP<const MENUITEM>(mp1), PtrFromMP<const char>(mp2));
    case MM_DELETEITEM: return DeleteItem(hwnd, mp1, true);
    case MM_REMOVEITEM: return DeleteItem(hwnd, mp1, false);
    case MM_QUERYITEM: return QueryItem(hwnd, mp1, PtrFromMP<MENUITEM>(mp2));
    case MM_SETITEM: return SetItem(hwnd, mp1, PtrFromMP<const MENUITEM>(mp2));
    case MM_QUERYITEMCOUNT: {
        MenuData* d = Data(hwnd);
        return d ? static_cast<MRESULT>(d->items.size()) : 0;
    }
    case MM_ITEMIDFROMPOSITION: {
        MenuData* d = Data(hwnd);
        if (!d || mp1 < 0 || static_cast<size_t>(mp1) >= d->items.size()) return MIT_ERROR;
        // Works by position and so also gives the id of a separator, which the lookups by id pass
        // over.
        return d->items[static_cast<size_t>(mp1)].id;
    }
    case MM_ITEMPOSITIONFROMID: {
        Found f;
        return FindItem(hwnd, LoUShort(mp1), HiUShort(mp1) != 0, &f) ? f.index : MIT_NONE;
    }
    case MM_SETITEMTEXT: {
        Found f;
        if (!FindItem(hwnd, LoUShort(mp1), true, &f)) return FALSE;
        const char* text = PtrFromMP<const char>(mp2);
        ItemAt(f)->text = text ? text : "";
        Redraw(f.menu);
        return TRUE;
    }
    case MM_QUERYITEMTEXT: return QueryItemText(hwnd, mp1, PtrFromMP<char>(mp2));
    case MM_QUERYITEMTEXTLENGTH: {
        Found f;
        return FindItem(hwnd, LoUShort(mp1), true, &f) ? static_cast<MRESULT>(ItemAt(f)->text.size()) : 0;
    }
    case MM_SETITEMATTR: return SetItemAttr(hwnd, mp1, mp2);
    case MM_QUERYITEMATTR: {
        Found f;
        if (!FindItem(hwnd, LoUShort(mp1), HiUShort(mp1) != 0, &f)) return 0;
        bool lit = Data(f.menu)->hilite == f.index;
        return (ItemAt(f)->attr | (lit ? MIA_HILITED : 0)) & LoUShort(mp2);
    }
    case MM_ISITEMVALID: {
        Found f;
        if (!FindItem(hwnd, LoUShort(mp1), HiUShort(mp1) != 0, &f)) return FALSE;
        // An enabled item inside a disabled pull-down is not valid here, while IsMenuItemEnabled,
        // which looks at the item alone, answers TRUE for it.
        return f.pathEnabled && !(ItemAt(f)->attr & MIA_DISABLED);
    }
    case MM_STARTMENUMODE: return StartMenuModeMsg(hwnd, mp1 != 0, static_cast<uint32_t>(mp2));
    case MM_ENDMENUMODE:
        // A menu may also end the mode when the root is one of its own pull-downs. A call for an
        // unrelated menu changes nothing but still replies TRUE.
        if (Mode().root && (Mode().root == hwnd || TopMenu(Mode().root) == hwnd)) EndMode();
        return TRUE;
    case MM_QUERYITEMRECT: {
        Found f;
        RECTL* out = PtrFromMP<RECTL>(mp2);
        if (!out || !FindItem(hwnd, LoUShort(mp1), HiUShort(mp1) != 0, &f)) return FALSE;
        // The rectangle is in the coordinates of the menu that holds the item, so for a deep
        // search it may belong to a pull-down's window.
        Layout lay = ComputeLayout(f.menu);
        if (static_cast<size_t>(f.index) >= lay.rects.size()) return FALSE;
        *out = lay.rects[static_cast<size_t>(f.index)];
        return TRUE;
    }
    case MM_QUERYSELITEMID: {
        MenuData* d = Data(hwnd);
        if (!d || d->hilite < 0) return MIT_NONE;
        return d->items[static_cast<size_t>(d->hilite)].id;
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

// ---- Public calls -----------------------------------------------------------------------------------

HWND CreateMenuFromItems(HWND parent, HWND owner, ULONG id, ULONG style, std::span<const MenuItem> items) {
    HWND menu = CreateWindow(parent, WC_MENU, "", style, 0, 0, 0, 0, owner, HWND_TOP, id);
    if (!menu) return 0;
    for (const MenuItem& e : items) {
        MENUITEM mi{MIT_END, MIS_TEXT, 0, e.id, 0};
        if (e.separator) {
            mi.afStyle = MIS_SEPARATOR;
        } else if (e.IsPulldown()) {
            mi.afStyle = MIS_TEXT | MIS_SUBMENU;
            // Builds the nested menu first, parked under HWND_OBJECT with this menu as owner. If
            // it fails, destroying this menu also destroys the pull-downs already inserted, and
            // each outer level does the same in turn.
            mi.hwndSubMenu = CreateMenuFromItems(HWND_OBJECT, menu, e.id, 0, e.items);
            if (!mi.hwndSubMenu) {
                DestroyWindow(menu);
                return 0;
            }
        }
        if (e.disabled) mi.afAttribute |= MIA_DISABLED;
        if (e.checked) mi.afAttribute |= MIA_CHECKED;
        // InsertItem copies the fields and the text within this call, so the local structure may
        // go out of scope afterwards.
        SendMsg(menu, MM_INSERTITEM, MPFromPtr(&mi), MPFromPtr(e.text));
    }
    return menu;
}

HWND LoadMenu(HWND frame, HMODULE module, ULONG id) {
    const MenuTemplate* tmpl = FindMenuTemplate(module, id);
    if (!tmpl) return 0;
    // Visible even when parked: it shows as soon as it is moved to a frame.
    return CreateMenuFromItems(frame, frame, FID_MENU, MS_ACTIONBAR | WS_VISIBLE, tmpl->items);
}

// The TRUE beside the id extends the search to the pull-downs. The result is FALSE only for an
// unknown id, not when the mark was already as asked.
BOOL CheckMenuItem(HWND menu, USHORT id, BOOL check) {
    return SendMsg(menu, MM_SETITEMATTR, MPFromShorts(id, TRUE),
                   MPFromShorts(MIA_CHECKED, check ? MIA_CHECKED : 0)) != 0;
}

BOOL EnableMenuItem(HWND menu, USHORT id, BOOL enable) {
    return SendMsg(menu, MM_SETITEMATTR, MPFromShorts(id, TRUE),
                   MPFromShorts(MIA_DISABLED, enable ? 0 : MIA_DISABLED)) != 0;
}

BOOL IsMenuItemChecked(HWND menu, USHORT id) {
    return SendMsg(menu, MM_QUERYITEMATTR, MPFromShorts(id, TRUE), MIA_CHECKED) != 0;
}

BOOL IsMenuItemEnabled(HWND menu, USHORT id) {
    Found f;
    return FindItem(menu, id, true, &f) && !(ItemAt(f)->attr & MIA_DISABLED);
}

// Returns the stored text with its "~" and tab, and an empty string for an unknown id.
std::string QueryMenuItemText(HWND menu, USHORT id) {
    Found f;
    return FindItem(menu, id, true, &f) ? ItemAt(f)->text : std::string();
}

USHORT MenuItemFromMnemonic(HWND menu, uint32_t ch) {
    int i = MnemonicIndex(menu, ch);
    // Looks at this menu's own items only, not into pull-downs. No match gives 0, which an item
    // whose id is 0 would give as well.
    return i < 0 ? 0 : Data(menu)->items[static_cast<size_t>(i)].id;
}

HWND QueryMenuModeMenu() { return IsWindow(Mode().root) ? Mode().root : 0; }

std::vector<HWND> QueryOpenPulldowns() { return Mode().open; }

BOOL RegisterMenuClass(HAB hab) {
    // A new window system starts outside menu mode.
    Mode() = ModeState{};
    RegisterStyleNames(WC_MENU, {{"MS_ACTIONBAR", MS_ACTIONBAR}, {"MS_TITLEBUTTON", MS_TITLEBUTTON}});
    return RegisterClass(hab, WC_MENU, MenuProc, CS_CLIPSIBLINGS, 1);
}

} // namespace pm
