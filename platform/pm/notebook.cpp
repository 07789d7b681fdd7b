// The notebook (class WC_NOTEBOOK): pages in order with their tab texts,
// status texts and page windows, the page on top, turning pages by tab
// clicks, page buttons and keys, the layout of tabs, binding, back pages,
// status line and page area, painting, and BKN_PAGESELECTED.
// Layer: platform/pm; calls platform/gpi.
//
// Not handled yet: tabs on another edge than the right, back pages at
// another corner, drawing minor tabs (minor pages are kept, turned to and
// counted), scrolling the tabs when more of them are there than fit, and
// colours as RGB values.
#include "platform/pm/notebook.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/ctlsupport.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

constexpr LONG kMargin = 4;      // between the window's edge and the book
constexpr LONG kBackPages = 6;   // how far the back pages show below and to the right
constexpr LONG kTabGap = 2;      // between two tabs

struct Page {
    ULONG id = 0;
    USHORT style = 0;
    std::string tab;
    std::string status;
    HWND window = 0;
};

struct Notebook {
    HWND hwnd = 0;
    std::vector<Page> pages;          // in page order
    ULONG nextId = 1;
    ULONG top = 0;                    // the page on top; 0 when there is none
    LONG majorCx = 0, majorCy = 0;    // 0: sized to the texts
    LONG minorCx = 0, minorCy = 0;
    LONG buttonCx = 0, buttonCy = 0;  // 0: sized to the font
    LONG pageColor = CLR_WHITE;
    LONG majorBack = CLR_PALEGRAY;
    LONG majorFore = CLR_BLACK;
    LONG minorBack = CLR_PALEGRAY;
    LONG minorFore = CLR_BLACK;
};

Notebook* Get(HWND hwnd) { return ControlState<Notebook>(hwnd); }

Page* Find(Notebook* nb, ULONG id) {
    for (Page& p : nb->pages)
        if (p.id == id) return &p;
    return nullptr;
}

long IndexOf(const Notebook* nb, ULONG id) {
    for (size_t i = 0; i < nb->pages.size(); ++i)
        if (nb->pages[i].id == id) return static_cast<long>(i);
    return -1;
}

bool Passes(const Page& p, USHORT filter) {
    if (filter == BKA_MAJOR) return p.style & BKA_MAJOR;
    if (filter == BKA_MINOR) return p.style & BKA_MINOR;
    return true;
}

// The next page after index i (dir +1) or before it (dir -1) that passes
// the filter; 0 when none.
ULONG Neighbour(const Notebook* nb, long i, int dir, USHORT filter) {
    for (long k = i + dir; k >= 0 && k < static_cast<long>(nb->pages.size()); k += dir)
        if (Passes(nb->pages[k], filter)) return nb->pages[k].id;
    return 0;
}

// ---- Layout ------------------------------------------------------------------

struct Layout {
    RECTL page;                  // the front page's outline (exclusive right and top)
    RECTL area;                  // where page windows go
    RECTL status;                // the status line
    RECTL prev, next;            // the page buttons
    LONG tabCx, tabCy;
    std::vector<std::pair<ULONG, RECTL>> tabs;   // major pages' tabs, top to bottom
    ctl::LineMetrics lm;
};

Layout LayOut(Notebook* nb) {
    Layout l{};
    HWND hwnd = nb->hwnd;
    RECTL all;
    QueryWindowRect(hwnd, &all);
    HPS hps = GetPS(hwnd);
    LONG widest = 0;
    if (hps) {
        SetControlFont(hwnd, hps);
        l.lm = ctl::QueryLineMetrics(hps);
        for (const Page& p : nb->pages) {
            if (!(p.style & BKA_MAJOR)) continue;
            RECTL r{0, 0, 10000, 1000};
            gpi::DrawText(hps, p.tab, &r, CLR_BLACK, CLR_WHITE, DT_MNEMONIC | DT_QUERYEXTENT);
            widest = std::max(widest, r.xRight - r.xLeft);
        }
        ReleasePS(hps);
    } else {
        l.lm = ctl::LineMetrics{14, 11, 3, 6};
    }
    l.tabCx = nb->majorCx > 0 ? nb->majorCx : std::max<LONG>(40, widest + 12);
    l.tabCy = nb->majorCy > 0 ? nb->majorCy : l.lm.height + 8;
    LONG btnCx = nb->buttonCx > 0 ? nb->buttonCx : l.lm.height + 6;
    LONG btnCy = nb->buttonCy > 0 ? nb->buttonCy : l.lm.height + 6;
    ULONG style = QueryWindowStyle(hwnd);
    LONG bind = (style & (BKS_SPIRALBIND | BKS_SOLIDBIND)) ? 14 : 4;

    l.page = RECTL{all.xLeft + kMargin, all.yBottom + kMargin + kBackPages,
                   all.xRight - kMargin - kBackPages - l.tabCx, all.yTop - kMargin};
    l.page.xRight = std::max(l.page.xRight, l.page.xLeft);
    l.page.yTop = std::max(l.page.yTop, l.page.yBottom);
    LONG strip = std::max(btnCy, l.lm.height) + 4;
    LONG stripBottom = l.page.yBottom + 2;
    l.next = RECTL{l.page.xRight - 3 - btnCx, stripBottom + (strip - btnCy) / 2, l.page.xRight - 3,
                   stripBottom + (strip - btnCy) / 2 + btnCy};
    l.prev = RECTL{l.next.xLeft - 2 - btnCx, l.next.yBottom, l.next.xLeft - 2, l.next.yTop};
    l.area = RECTL{l.page.xLeft + bind, stripBottom + strip, l.page.xRight - 3, l.page.yTop - 3};
    l.area.xRight = std::max(l.area.xRight, l.area.xLeft);
    l.area.yTop = std::max(l.area.yTop, l.area.yBottom);
    l.status = RECTL{l.area.xLeft, stripBottom, std::max(l.area.xLeft, l.prev.xLeft - 4), stripBottom + strip};
    LONG top = l.page.yTop - 6;
    for (const Page& p : nb->pages) {
        if (!(p.style & BKA_MAJOR)) continue;
        l.tabs.emplace_back(p.id, RECTL{l.page.xRight - 1, top - l.tabCy, l.page.xRight - 1 + l.tabCx, top});
        top -= l.tabCy + kTabGap;
    }
    return l;
}

// Shows the top page's window in the page area (sized to it with
// BKA_AUTOPAGESIZE) and hides every other page window.
void PlaceWindows(Notebook* nb) {
    Layout l = LayOut(nb);
    HWND shown = 0;
    if (Page* p = Find(nb, nb->top); p && IsWindow(p->window)) {
        shown = p->window;
        LONG cx = l.area.xRight - l.area.xLeft, cy = l.area.yTop - l.area.yBottom;
        if (p->style & BKA_AUTOPAGESIZE) {
            SetWindowPos(p->window, 0, l.area.xLeft, l.area.yBottom, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        } else {
            SWP swp{};
            QueryWindowPos(p->window, &swp);
            SetWindowPos(p->window, 0, l.area.xLeft, l.area.yTop - swp.cy, 0, 0, SWP_MOVE | SWP_SHOW);
        }
    }
    for (const Page& p : nb->pages)
        if (p.window != shown && IsWindow(p.window)) ShowWindow(p.window, FALSE);
}

void Repaint(Notebook* nb) { InvalidateRect(nb->hwnd, nullptr, FALSE); }

// ---- Turning ----------------------------------------------------------------------

// Puts a page on top (0: none) and tells the owner, naming reportedOld as
// the page that was on top.  Nothing of the notebook is touched after the
// owner has heard of it (the owner may destroy it).
void Select(Notebook* nb, ULONG id, ULONG reportedOld) {
    HWND hwnd = nb->hwnd;
    nb->top = id;
    PlaceWindows(nb);
    Repaint(nb);
    PAGESELECTNOTIFY psn{hwnd, reportedOld, id};
    SendControlToOwner(hwnd, BKN_PAGESELECTED, MPFromPtr(&psn));
}

// Turns to a page; nothing happens when it is on top already.
void Turn(Notebook* nb, ULONG id) {
    if (id != nb->top) Select(nb, id, nb->top);
}

void TurnBy(Notebook* nb, int dir, USHORT filter) {
    long i = IndexOf(nb, nb->top);
    if (i < 0) return;
    if (ULONG id = Neighbour(nb, i, dir, filter)) Turn(nb, id);
}

// ---- Painting -----------------------------------------------------------------------

void Paint(Notebook* nb) {
    HWND hwnd = nb->hwnd;
    Layout l = LayOut(nb);
    HPS hps = BeginPaint(hwnd, nullptr);
    if (!hps) return;
    RECTL all;
    QueryWindowRect(hwnd, &all);
    ULONG style = QueryWindowStyle(hwnd);
    gpi::FillRect(hps, all, QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));

    // Back pages, the farthest first, then the front page.
    for (LONG k = kBackPages; k >= 2; k -= 2) {
        RECTL back{l.page.xLeft + k, l.page.yBottom - k, l.page.xRight + k, l.page.yTop - k};
        gpi::FillRect(hps, back, CLR_WHITE);
        DrawEdge(hps, back, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK);
    }
    gpi::FillRect(hps, l.page, nb->pageColor);
    DrawEdge(hps, l.page, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK);

    // The binding along the left edge.
    if (style & BKS_SOLIDBIND) {
        gpi::FillRect(hps, RECTL{l.page.xLeft, l.page.yBottom, l.page.xLeft + 6, l.page.yTop}, CLR_DARKGRAY);
    } else if (style & BKS_SPIRALBIND) {
        // Each coil: a punched hole in the page and the wire over the edge.
        for (LONG y = l.page.yTop - 8; y > l.page.yBottom + 4; y -= 10) {
            gpi::SetColor(hps, CLR_DARKGRAY);
            gpi::Move(hps, POINTL{l.page.xLeft + 6, y});
            gpi::FullArc(hps, DRO_FILL, 2);
            gpi::SetColor(hps, CLR_BLACK);
            gpi::Move(hps, POINTL{l.page.xLeft - 3, y - 1});
            gpi::PartialArc(hps, POINTL{l.page.xLeft + 2, y - 1}, 4, 180, -180);
        }
    }

    // The major tabs; the top page's joins its page.
    SetControlFont(hwnd, hps);
    ULONG textAlign = (style & BKS_TABTEXTLEFT) ? DT_LEFT : (style & BKS_TABTEXTRIGHT) ? DT_RIGHT : DT_CENTER;
    bool focused = QueryFocus() == hwnd;
    for (const auto& [id, hit] : l.tabs) {
        const Page* p = Find(nb, id);
        bool onTop = id == nb->top;
        // The other tabs belong to the pages behind, so they start among
        // the back pages' edges; only the top tab reaches its page.  That
        // tells the top tab apart even when both colours are the same.
        RECTL r = hit;
        if (!onTop) r.xLeft += kBackPages / 2;
        gpi::FillRect(hps, r, onTop ? nb->pageColor : nb->majorBack);
        DrawEdge(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK);
        if (onTop) gpi::FillRect(hps, RECTL{r.xLeft, r.yBottom + 1, r.xLeft + 1, r.yTop - 1}, nb->pageColor);
        RECTL text{r.xLeft + 4, r.yBottom + 1, r.xRight - 4, r.yTop - 1};
        gpi::DrawText(hps, p->tab, &text, nb->majorFore, nb->majorBack, textAlign | DT_VCENTER | DT_MNEMONIC);
        if (onTop && focused) DrawFocusFrame(hps, RECTL{r.xLeft + 2, r.yBottom + 2, r.xRight - 2, r.yTop - 2});
    }

    // The status line and the page buttons.
    if (const Page* p = Find(nb, nb->top); p && !p->status.empty()) {
        ULONG align = (style & BKS_STATUSTEXTRIGHT) ? DT_RIGHT : (style & BKS_STATUSTEXTCENTER) ? DT_CENTER : DT_LEFT;
        RECTL r = l.status;
        gpi::DrawText(hps, p->status, &r, CLR_BLACK, nb->pageColor, align | DT_VCENTER);
    }
    long i = IndexOf(nb, nb->top);
    for (int dir : {-1, +1}) {
        const RECTL& r = dir < 0 ? l.prev : l.next;
        bool can = i >= 0 && Neighbour(nb, i, dir, 0) != 0;
        DrawButtonFace(hps, r, false);
        DrawArrowGlyph(hps, r, dir < 0 ? 'l' : 'r', can ? SYSCLR_WINDOWTEXT : SYSCLR_DISABLEDTEXT, false);
    }
    EndPaint(hps);
}

// ---- Input ----------------------------------------------------------------------------

bool Inside(const RECTL& r, POINTL p) {
    return p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop;
}

void Click(Notebook* nb, POINTL pt) {
    HWND hwnd = nb->hwnd;
    Layout l = LayOut(nb);
    for (const auto& [id, r] : l.tabs) {
        if (!Inside(r, pt)) continue;
        ULONG target = id;
        // The tab takes the focus before the page turns, so that an owner
        // that moves the focus into the new page keeps it there.
        SetFocus(hwnd);
        if ((nb = Get(hwnd)) && Find(nb, target)) Turn(nb, target);
        return;
    }
    if (Inside(l.prev, pt)) TurnBy(nb, -1, 0);
    else if (Inside(l.next, pt)) TurnBy(nb, +1, 0);
}

// The major page whose tab text marks ch as its mnemonic; 0 when none.
ULONG MnemonicPage(const Notebook* nb, char32_t ch) {
    std::string want = ctl::FoldCase(EncodeUtf8(std::u32string(1, ch)));
    for (const Page& p : nb->pages) {
        if (!(p.style & BKA_MAJOR)) continue;
        char32_t m = MnemonicOf(p.tab);
        if (m && ctl::FoldCase(EncodeUtf8(std::u32string(1, m))) == want) return p.id;
    }
    return 0;
}

// Handles a key-down; false lets the owner have it.
bool Key(Notebook* nb, USHORT flags, char32_t ch, USHORT vk) {
    bool alt = flags & KC_ALT, ctrl = flags & KC_CTRL;
    if ((flags & KC_VIRTUALKEY) && alt && (vk == VK_PAGEUP || vk == VK_PAGEDOWN)) {
        TurnBy(nb, vk == VK_PAGEUP ? -1 : +1, 0);
        return true;
    }
    if (alt && (flags & KC_CHAR)) {
        ULONG id = MnemonicPage(nb, ch);
        if (!id) return false;
        Turn(nb, id);
        return true;
    }
    if (ctrl || alt || !(flags & KC_VIRTUALKEY)) return false;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: TurnBy(nb, -1, BKA_MAJOR); return true;
    case VK_DOWN:
    case VK_RIGHT: TurnBy(nb, +1, BKA_MAJOR); return true;
    case VK_PAGEUP: TurnBy(nb, -1, 0); return true;
    case VK_PAGEDOWN: TurnBy(nb, +1, 0); return true;
    case VK_HOME:
        if (ULONG id = Neighbour(nb, -1, +1, BKA_MAJOR)) Turn(nb, id);
        return true;
    case VK_END:
        if (ULONG id = Neighbour(nb, static_cast<long>(nb->pages.size()), -1, BKA_MAJOR)) Turn(nb, id);
        return true;
    default: return false;
    }
}

// ---- Messages -------------------------------------------------------------------------

MRESULT InsertPage(Notebook* nb, ULONG ref, USHORT style, USHORT order) {
    long at;
    switch (order) {
    case BKA_FIRST: at = 0; break;
    case BKA_LAST: at = static_cast<long>(nb->pages.size()); break;
    case BKA_NEXT:
    case BKA_PREV: {
        long i = IndexOf(nb, ref);
        if (i < 0) return 0;
        at = order == BKA_NEXT ? i + 1 : i;
        break;
    }
    default: return 0;
    }
    Page p;
    p.id = nb->nextId++;
    p.style = style;
    nb->pages.insert(nb->pages.begin() + at, p);
    if (!nb->top) nb->top = p.id;
    PlaceWindows(nb);
    Repaint(nb);
    return p.id;
}

MRESULT QueryPageId(Notebook* nb, ULONG ref, USHORT order, USHORT filter) {
    if (nb->pages.empty()) return 0;
    long n = static_cast<long>(nb->pages.size());
    switch (order) {
    case BKA_FIRST: return Neighbour(nb, -1, +1, filter);
    case BKA_LAST: return Neighbour(nb, n, -1, filter);
    case BKA_TOP: return nb->top;
    case BKA_NEXT:
    case BKA_PREV: {
        long i = IndexOf(nb, ref);
        if (i < 0) return BOOKERR_INVALID_PARAMETERS;
        return Neighbour(nb, i, order == BKA_NEXT ? +1 : -1, filter);
    }
    default: return BOOKERR_INVALID_PARAMETERS;
    }
}

MRESULT QueryText(Notebook* nb, ULONG id, BOOKTEXT* bt, bool tab) {
    Page* p = Find(nb, id);
    if (!p) return BOOKERR_INVALID_PARAMETERS;
    const std::string& t = tab ? p->tab : p->status;
    if (bt && bt->pString && bt->textLen > 0) CopyTextCut(t, bt->pString, static_cast<size_t>(bt->textLen));
    return static_cast<MRESULT>(t.size());
}

MRESULT DeletePage(Notebook* nb, ULONG id, USHORT how) {
    long i = IndexOf(nb, id);
    if (how != BKA_ALL && i < 0) return FALSE;
    ULONG oldTop = nb->top;
    ULONG newTop = oldTop;
    auto drop = [&](long k) {
        if (IsWindow(nb->pages[k].window)) ShowWindow(nb->pages[k].window, FALSE);
        nb->pages.erase(nb->pages.begin() + k);
    };
    if (how == BKA_ALL) {
        while (!nb->pages.empty()) drop(static_cast<long>(nb->pages.size()) - 1);
        newTop = 0;
    } else {
        if (id == oldTop) {
            newTop = Neighbour(nb, i, +1, 0);
            if (!newTop) newTop = Neighbour(nb, i, -1, 0);
        }
        drop(i);
    }
    if (newTop == oldTop) {
        Repaint(nb);
        return TRUE;
    }
    Select(nb, newTop, 0);   // the old top page is gone: no old page is named
    return TRUE;
}

MRESULT SetColor(Notebook* nb, LONG color, USHORT region) {
    switch (region) {
    case BKA_BACKGROUNDPAGECOLORINDEX: nb->pageColor = color; break;
    case BKA_BACKGROUNDMAJORCOLORINDEX: nb->majorBack = color; break;
    case BKA_FOREGROUNDMAJORCOLORINDEX: nb->majorFore = color; break;
    case BKA_BACKGROUNDMINORCOLORINDEX: nb->minorBack = color; break;
    case BKA_FOREGROUNDMINORCOLORINDEX: nb->minorFore = color; break;
    default: return FALSE;
    }
    Repaint(nb);
    return TRUE;
}

MRESULT SetDimensions(Notebook* nb, SHORT cx, SHORT cy, USHORT which) {
    if (cx < 0 || cy < 0) return FALSE;
    switch (which) {
    case BKA_MAJORTAB: nb->majorCx = cx; nb->majorCy = cy; break;
    case BKA_MINORTAB: nb->minorCx = cx; nb->minorCy = cy; break;
    case BKA_PAGEBUTTON: nb->buttonCx = cx; nb->buttonCy = cy; break;
    default: return FALSE;
    }
    PlaceWindows(nb);
    Repaint(nb);
    return TRUE;
}

MRESULT SetPageWindow(Notebook* nb, ULONG id, HWND window) {
    Page* p = Find(nb, id);
    if (!p || (window && (!IsWindow(window) || window == nb->hwnd))) return FALSE;
    HWND old = p->window;
    p->window = window;
    if (window && QueryWindow(window, QW_PARENT) != nb->hwnd && !SetParent(window, nb->hwnd, FALSE)) {
        p->window = old;
        return FALSE;
    }
    if (old && old != window && IsWindow(old)) ShowWindow(old, FALSE);
    PlaceWindows(nb);
    return TRUE;
}

MRESULT Command(Notebook* nb, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ULONG id = static_cast<ULONG>(mp1);
    switch (msg) {
    case BKM_INSERTPAGE: return InsertPage(nb, id, LoUShort(mp2), HiUShort(mp2));
    case BKM_SETSTATUSLINETEXT:
    case BKM_SETTABTEXT: {
        Page* p = Find(nb, id);
        if (!p) return FALSE;
        const char* t = PtrFromMP<const char>(mp2);
        (msg == BKM_SETTABTEXT ? p->tab : p->status) = t ? t : "";
        if (msg == BKM_SETTABTEXT) PlaceWindows(nb);   // tabs sized to their texts may widen
        Repaint(nb);
        return TRUE;
    }
    case BKM_SETPAGEWINDOWHWND: return SetPageWindow(nb, id, HwndFromMP(mp2));
    case BKM_SETDIMENSIONS: return SetDimensions(nb, LoShort(mp1), HiShort(mp1), LoUShort(mp2));
    case BKM_SETNOTEBOOKCOLORS: return SetColor(nb, static_cast<LONG>(mp1), LoUShort(mp2));
    case BKM_QUERYPAGEID: return QueryPageId(nb, id, LoUShort(mp2), HiUShort(mp2));
    case BKM_QUERYPAGEWINDOWHWND: {
        if (nb->pages.empty()) return 0;
        Page* p = Find(nb, id);
        if (!p) return BOOKERR_INVALID_PARAMETERS;
        return IsWindow(p->window) ? static_cast<MRESULT>(p->window) : 0;
    }
    case BKM_TURNTOPAGE:
        if (!Find(nb, id)) return FALSE;
        Turn(nb, id);
        return TRUE;
    case BKM_DELETEPAGE: return DeletePage(nb, id, LoUShort(mp2));
    case BKM_QUERYPAGECOUNT: {
        MRESULT n = 0;
        for (const Page& p : nb->pages) n += Passes(p, LoUShort(mp2)) ? 1 : 0;
        return n;
    }
    case BKM_QUERYTABTEXT:
    case BKM_QUERYSTATUSLINETEXT: return QueryText(nb, id, PtrFromMP<BOOKTEXT>(mp2), msg == BKM_QUERYTABTEXT);
    default: return 0;
    }
}

MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* nb = new (std::nothrow) Notebook;
        if (!nb || AttachControlState(hwnd, nb)) return TRUE;
        nb->hwnd = hwnd;
        return FALSE;
    }
    Notebook* nb = Get(hwnd);
    if (!nb) return DefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        DeleteControlState<Notebook>(hwnd);
        return 0;
    case WM_PAINT:
        Paint(nb);
        return 0;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
        PlaceWindows(nb);
        Repaint(nb);
        return 0;
    case WM_SETFOCUS:
        Repaint(nb);
        return 0;
    case WM_BUTTON1DOWN:
        Click(nb, PointFromMP(mp1));
        return TRUE;
    case WM_CHAR: {
        USHORT flags = CharFlags(mp1);
        if (!(flags & KC_KEYUP) && Key(nb, flags, CharCode(mp2), CharVKey(mp2))) return TRUE;
        return DefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
        if (msg >= PM_BLOCK_NOTEBOOK && msg < PM_BLOCK_NOTEBOOK + 0x40) return Command(nb, msg, mp1, mp2);
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterNotebookClass(HAB hab) {
    RegisterStyleNames(WC_NOTEBOOK, {
        {"BKS_BACKPAGESBR", BKS_BACKPAGESBR}, {"BKS_MAJORTABRIGHT", BKS_MAJORTABRIGHT},
        {"BKS_SOLIDBIND", BKS_SOLIDBIND}, {"BKS_SPIRALBIND", BKS_SPIRALBIND},
        {"BKS_STATUSTEXTRIGHT", BKS_STATUSTEXTRIGHT}, {"BKS_STATUSTEXTCENTER", BKS_STATUSTEXTCENTER},
        {"BKS_TABTEXTLEFT", BKS_TABTEXTLEFT}, {"BKS_TABTEXTRIGHT", BKS_TABTEXTRIGHT},
    });
    return RegisterClass(hab, WC_NOTEBOOK, NotebookProc, CS_CLIPCHILDREN, kControlWords);
}

} // namespace pm
