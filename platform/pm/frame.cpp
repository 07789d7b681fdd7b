// The frame window: its frame controls and their layout protocol, borders,
// moving and sizing with the mouse, minimizing to icon slots and maximizing
// within the parent, the system commands, owned frames, and the standard
// frame-and-client creation.  Layer: platform/pm; calls platform/gpi for
// painting.
//
// Sections: frame state; layout of the frame controls; creation of the
// frame controls; minimized frames and owned frames; tracking; painting;
// the window procedure; public calls.
#include "platform/pm/frame.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/accel.h"
#include "platform/pm/controls.h"
#include "platform/pm/menu.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

// ---- Frame state -------------------------------------------------------------

struct FrameData {
    const ImageResource* icon = nullptr;   // from FCF_ICON
    HBITMAP iconBitmap = nullptr;          // icon decoded for painting
    HPOINTER iconPointer = 0;              // from WM_SETICON
    bool hilite = false;                   // shown as the active frame
    bool ownsAccel = false;                // the table came from FCF_ACCELTABLE
    ULONG track = 0;                       // TF_* while the mouse moves or sizes it
    POINTL trackFrom{0, 0};                // pointer where tracking began (desktop)
    SWP trackStart{};                      // the frame's position then
    std::vector<HWND> hiddenChildren;      // hidden by minimizing, shown on restore
    std::vector<HWND> hiddenOwned;         // owned frames hidden with it
};

std::unordered_map<HWND, FrameData>& Frames() {
    static std::unordered_map<HWND, FrameData> frames;
    return frames;
}

FrameData* Data(HWND hwnd) {
    auto it = Frames().find(hwnd);
    return it == Frames().end() ? nullptr : &it->second;
}

LONG Sys(LONG index) { return QuerySysValue(index); }

// The title bar's own font; a program may give it another.
constexpr const char* kTitleFont = "9.Helv.Bold";

// A minimized frame's size: its icon with room for the title below.
LONG IconCellCx() { return 3 * Sys(SV_CXICON); }
LONG IconCellCy() { return 2 * Sys(SV_CYICON); }

bool IsMinimized(HWND hwnd) { return (QueryWindowStyle(hwnd) & WS_MINIMIZED) != 0; }
bool IsMaximized(HWND hwnd) { return (QueryWindowStyle(hwnd) & WS_MAXIMIZED) != 0; }

HWND Control(HWND frame, ULONG fid) { return WindowFromID(frame, fid); }

MPARAM SysCmd(USHORT sc) { return MPFromShorts(sc, 0); }

// ---- Layout of the frame controls ------------------------------------------------

POINTL BorderOf(ULONG style) {
    if (style & FS_SIZEBORDER) return POINTL{Sys(SV_CXSIZEBORDER), Sys(SV_CYSIZEBORDER)};
    if (style & FS_DLGBORDER) return POINTL{Sys(SV_CXDLGFRAME), Sys(SV_CYDLGFRAME)};
    if (style & FS_BORDER) return POINTL{Sys(SV_CXBORDER), Sys(SV_CYBORDER)};
    return POINTL{0, 0};
}

// Where each frame control of the frame goes for a frame of cx by cy, in the
// order the frame lists them; the client last.
struct Slot {
    HWND hwnd;
    RECTL rect;
};

std::vector<Slot> ComputeLayout(HWND frame, LONG cx, LONG cy, RECTL* clientRect) {
    std::vector<Slot> slots;
    POINTL b = BorderOf(QueryWindowStyle(frame));
    LONG l = b.x, bot = b.y, r = cx - b.x, t = cy - b.y;
    HWND sys = Control(frame, FID_SYSMENU), title = Control(frame, FID_TITLEBAR),
         minmax = Control(frame, FID_MINMAX), menu = Control(frame, FID_MENU),
         vs = Control(frame, FID_VERTSCROLL), hs = Control(frame, FID_HORZSCROLL),
         client = Control(frame, FID_CLIENT);
    if (sys || title || minmax) {
        LONG h = Sys(SV_CYTITLEBAR);
        LONG left = l, right = r;
        if (sys) {
            slots.push_back({sys, RECTL{l, t - h, l + h, t}});
            left += h;
        }
        if (minmax) {
            ULONG s = QueryWindowStyle(minmax);
            LONG buttons = ((s & MMS_MINBUTTON) ? 1 : 0) + ((s & MMS_MAXBUTTON) ? 1 : 0);
            LONG w = std::max<LONG>(buttons, 1) * Sys(SV_CXMINMAXBUTTON);
            right = std::max(left, r - w);
            slots.push_back({minmax, RECTL{right, t - h, r, t}});
        }
        if (title) slots.push_back({title, RECTL{left, t - h, right, t}});
        t -= h;
    }
    if (menu) {
        LONG h = Sys(SV_CYMENU);
        slots.push_back({menu, RECTL{l, t - h, r, t}});
        t -= h;
    }
    LONG vw = vs ? Sys(SV_CXVSCROLL) : 0;
    if (hs) {
        LONG h = Sys(SV_CYHSCROLL);
        slots.push_back({hs, RECTL{l, bot, r - vw, bot + h}});
        bot += h;
    }
    if (vs) {
        slots.push_back({vs, RECTL{r - vw, bot, r, t}});
        r -= vw;
    }
    RECTL c{l, bot, std::max(l, r), std::max(bot, t)};
    if (client) slots.push_back({client, c});
    if (clientRect) *clientRect = c;
    return slots;
}

// Sets out the frame controls through the messages a subclass may change.
void FormatFrame(HWND frame) {
    if (!IsWindow(frame) || IsMinimized(frame)) return;
    RECTL rc;
    QueryWindowRect(frame, &rc);
    size_t own = ComputeLayout(frame, rc.xRight, rc.yTop, nullptr).size();
    LONG asked = static_cast<LONG>(SendMsg(frame, WM_QUERYFRAMECTLCOUNT, 0, 0));
    std::vector<SWP> swps(std::max<size_t>(own, asked > 0 ? static_cast<size_t>(asked) : 0) + 1);
    LONG n = static_cast<LONG>(SendMsg(frame, WM_FORMATFRAME, MPFromPtr(swps.data()), 0));
    n = std::clamp<LONG>(n, 0, static_cast<LONG>(swps.size()));
    for (LONG i = 0; i < n; ++i) {
        const SWP& s = swps[static_cast<size_t>(i)];
        // Only the frame's own children: a subclass cannot move strangers.
        if (s.hwnd && IsWindow(s.hwnd) && QueryWindow(s.hwnd, QW_PARENT) == frame)
            SetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl);
    }
}

LONG OnFormatFrame(HWND frame, SWP* swps, RECTL* clientRect) {
    RECTL rc;
    QueryWindowRect(frame, &rc);
    std::vector<Slot> slots = ComputeLayout(frame, rc.xRight, rc.yTop, clientRect);
    if (!swps) return static_cast<LONG>(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        swps[i] = SWP{SWP_MOVE | SWP_SIZE, s.rect.xLeft, s.rect.yBottom, s.rect.xRight - s.rect.xLeft,
                      s.rect.yTop - s.rect.yBottom, HWND_TOP, s.hwnd};
    }
    return static_cast<LONG>(slots.size());
}

BOOL OnCalcFrameRect(HWND frame, RECTL* r, bool frameGiven) {
    if (!r) return FALSE;
    // The insets do not depend on the size; measure them on a large frame.
    const LONG big = 100000;
    RECTL c;
    ComputeLayout(frame, big, big, &c);
    LONG il = c.xLeft, ib = c.yBottom, ir = big - c.xRight, it = big - c.yTop;
    if (frameGiven) {
        *r = RECTL{r->xLeft + il, r->yBottom + ib, r->xRight - ir, r->yTop - it};
        if (r->xRight < r->xLeft) r->xRight = r->xLeft;
        if (r->yTop < r->yBottom) r->yTop = r->yBottom;
    } else {
        *r = RECTL{r->xLeft - il, r->yBottom - ib, r->xRight + ir, r->yTop + it};
    }
    return TRUE;
}

// ---- Creation of the frame controls -----------------------------------------------

// The system menu: a button at the left of the title bar whose pull-down
// offers what the frame can do.
void CreateSysMenu(HWND frame, ULONG fcf) {
    HWND pulldown = CreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, 0, HWND_TOP, SC_SYSMENU);
    if (!pulldown) return;
    struct Entry {
        USHORT style;
        USHORT id;
        const char* text;
    };
    std::vector<Entry> entries;
    if (fcf & FCF_MINMAX) entries.push_back({MIS_TEXT | MIS_SYSCOMMAND, SC_RESTORE, "~Restore"});
    entries.push_back({MIS_TEXT | MIS_SYSCOMMAND, SC_MOVE, "~Move"});
    if (fcf & FCF_SIZEBORDER) entries.push_back({MIS_TEXT | MIS_SYSCOMMAND, SC_SIZE, "~Size"});
    if (fcf & FCF_MINBUTTON) entries.push_back({MIS_TEXT | MIS_SYSCOMMAND, SC_MINIMIZE, "Mi~nimize"});
    if (fcf & FCF_MAXBUTTON) entries.push_back({MIS_TEXT | MIS_SYSCOMMAND, SC_MAXIMIZE, "Ma~ximize"});
    entries.push_back({MIS_SEPARATOR, 0, ""});
    // Alt+F4 closes the outermost frame around the focus: a frame inside
    // another one's client does not claim the key.
    const HWND parent = QueryWindow(frame, QW_PARENT);
    const bool top = parent == HWND_DESKTOP || parent == HWND_OBJECT;
    entries.push_back({MIS_TEXT | MIS_SYSCOMMAND, SC_CLOSE, top ? "~Close\tAlt+F4" : "~Close"});
    for (const Entry& e : entries) {
        MENUITEM mi{MIT_END, e.style, 0, e.id, 0};
        SendMsg(pulldown, MM_INSERTITEM, MPFromPtr(&mi), MPFromPtr(e.text));
    }
    HWND bar = CreateWindow(frame, WC_MENU, "", WS_VISIBLE | MS_TITLEBUTTON, 0, 0, 0, 0, frame,
                            HWND_TOP, FID_SYSMENU);
    if (!bar) {
        DestroyWindow(pulldown);
        return;
    }
    MENUITEM mi{MIT_END, MIS_SUBMENU, 0, SC_SYSMENU, pulldown};
    SendMsg(bar, MM_INSERTITEM, MPFromPtr(&mi), MPFromPtr(""));
}

// A scroll bar of the frame, when the scroll bar class is there.
void CreateScrollBar(HWND frame, ULONG fid, const char* orientation) {
    ULONG style = 0;
    LookupStyleName(WC_SCROLLBAR, orientation, &style);
    if (!CreateWindow(frame, WC_SCROLLBAR, "", WS_VISIBLE | style, 0, 0, 0, 0, frame, HWND_TOP, fid))
        DiscardLastError();
}

void CreateFrameControls(HWND frame, ULONG fcf) {
    ULONG border = (fcf & FCF_SIZEBORDER)  ? FS_SIZEBORDER
                   : (fcf & FCF_DLGBORDER) ? FS_DLGBORDER
                   : (fcf & FCF_BORDER)    ? FS_BORDER
                                           : 0;
    if (border) SetWindowStyle(frame, border, FS_SIZEBORDER | FS_DLGBORDER | FS_BORDER);
    std::string title = WindowText(frame);
    if (fcf & FCF_TITLEBAR) {
        PresParams pp;
        pp.AddString(PP_FONTNAMESIZE, kTitleFont);
        CreateWindow(frame, WC_TITLEBAR, title.c_str(), WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                     FID_TITLEBAR, nullptr, &pp);
    }
    if (fcf & FCF_SYSMENU) CreateSysMenu(frame, fcf);
    if (fcf & FCF_MINMAX) {
        ULONG s = ((fcf & FCF_MINBUTTON) ? MMS_MINBUTTON : 0) | ((fcf & FCF_MAXBUTTON) ? MMS_MAXBUTTON : 0);
        CreateWindow(frame, WC_MINMAX, "", WS_VISIBLE | s, 0, 0, 0, 0, frame, HWND_TOP, FID_MINMAX);
    }
    if (fcf & FCF_VERTSCROLL) CreateScrollBar(frame, FID_VERTSCROLL, "SBS_VERT");
    if (fcf & FCF_HORZSCROLL) CreateScrollBar(frame, FID_HORZSCROLL, "SBS_HORZ");
}

// The resources of the frame: its menu bar, accelerator table and icon.
// FALSE with the loader's error when the menu or the table is missing.
bool LoadFrameResources(HWND frame, ULONG fcf, HMODULE module, ULONG id) {
    FrameData* d = Data(frame);
    if (!d) return false;
    if ((fcf & FCF_MENU) && !LoadMenu(frame, module, id)) return false;
    if (fcf & FCF_ACCELTABLE) {
        HACCEL table = LoadAccelTable(module, id);
        if (!table) return false;
        SetAccelTable(table, frame);
        if ((d = Data(frame))) d->ownsAccel = true;
    }
    if (fcf & FCF_ICON) {
        d = Data(frame);
        const ImageResource* icon = FindPointer(module, id);
        if (!icon) DiscardLastError();   // a frame without its icon still works
        if (d) d->icon = icon;
    }
    return true;
}

// ---- Minimized frames and owned frames ---------------------------------------------

LONG StoredMinPos(HWND frame, LONG index) {
    return static_cast<LONG>(static_cast<intptr_t>(QueryWindowULong(frame, index)));
}

void StoreMinPos(HWND frame, LONG x, LONG y) {
    SetWindowULong(frame, QWS_XMINIMIZE, static_cast<uintptr_t>(static_cast<intptr_t>(x)));
    SetWindowULong(frame, QWS_YMINIMIZE, static_cast<uintptr_t>(static_cast<intptr_t>(y)));
}

// The first icon slot along the parent's bottom edge (then the rows above)
// that no other minimized frame of the parent occupies.
POINTL FreeIconSlot(HWND frame) {
    HWND parent = QueryWindow(frame, QW_PARENT);
    RECTL pr{0, 0, 0, 0};
    QueryWindowRect(parent, &pr);
    LONG cw = IconCellCx(), ch = IconCellCy();
    LONG cols = std::max<LONG>(1, pr.xRight / cw);
    std::vector<POINTL> taken;
    for (HWND sib : EnumChildren(parent)) {
        if (sib == frame || !IsMinimized(sib) || !(QueryWindowStyle(sib) & WS_VISIBLE)) continue;
        SWP s;
        QueryWindowPos(sib, &s);
        taken.push_back(POINTL{s.x, s.y});
    }
    for (LONG k = 0; k < 10000; ++k) {
        POINTL p{(k % cols) * cw, (k / cols) * ch};
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const POINTL& t) { return t.x == p.x && t.y == p.y; }))
            return p;
    }
    return POINTL{0, 0};
}

POINTL MinimizedPosition(HWND frame) {
    LONG x = StoredMinPos(frame, QWS_XMINIMIZE), y = StoredMinPos(frame, QWS_YMINIMIZE);
    if (x != -1 && y != -1) return POINTL{x, y};
    return FreeIconSlot(frame);
}

// Visible frames of the desktop owned by this frame or a window inside it
// (dialogs are owned by clients).
std::vector<HWND> OwnedFrames(HWND frame) {
    std::vector<HWND> owned;
    for (HWND h : EnumChildren(HWND_DESKTOP)) {
        if (h == frame || QueryClassName(h) != WC_FRAME || !(QueryWindowStyle(h) & WS_VISIBLE)) continue;
        HWND owner = QueryWindow(h, QW_OWNER);
        if (owner && (owner == frame || IsChild(owner, frame))) owned.push_back(h);
    }
    return owned;
}

// Keeps the frames it owns above it (topmost of them first stays first).
void RaiseOwned(HWND frame) {
    if (QueryWindow(frame, QW_PARENT) != HWND_DESKTOP) return;
    std::vector<HWND> owned = OwnedFrames(frame);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

void OnMinMax(HWND frame, SWP* swp) {
    FrameData* d = Data(frame);
    if (!d || !swp) return;
    if (swp->fl & SWP_MINIMIZE) {
        POINTL p = MinimizedPosition(frame);
        swp->x = p.x;
        swp->y = p.y;
        swp->cx = IconCellCx();
        swp->cy = IconCellCy();
        StoreMinPos(frame, p.x, p.y);
        std::vector<HWND> kids;
        for (HWND c : EnumChildren(frame))
            if (QueryWindowStyle(c) & WS_VISIBLE) kids.push_back(c);
        std::vector<HWND> owned = OwnedFrames(frame);
        if ((d = Data(frame))) {
            d->hiddenChildren = kids;
            d->hiddenOwned = owned;
        }
        for (HWND c : kids) ShowWindow(c, FALSE);
        for (HWND o : owned) ShowWindow(o, FALSE);
        return;
    }
    if (!IsMinimized(frame)) return;
    std::vector<HWND> kids = d->hiddenChildren, owned = d->hiddenOwned;
    d->hiddenChildren.clear();
    d->hiddenOwned.clear();
    for (HWND c : kids)
        if (IsWindow(c) && QueryWindow(c, QW_PARENT) == frame) ShowWindow(c, TRUE);
    for (HWND o : owned)
        if (IsWindow(o)) ShowWindow(o, TRUE);
}

// A move of a minimized frame whose stored position was cleared takes the
// first free icon slot instead.
void OnAdjustPos(HWND frame, SWP* swp) {
    if (!swp || !IsMinimized(frame) || !(swp->fl & SWP_MOVE)) return;
    if (StoredMinPos(frame, QWS_XMINIMIZE) == -1 || StoredMinPos(frame, QWS_YMINIMIZE) == -1) {
        POINTL p = FreeIconSlot(frame);
        swp->x = p.x;
        swp->y = p.y;
    }
    StoreMinPos(frame, swp->x, swp->y);
}

// ---- Tracking ------------------------------------------------------------------------

// The edges of the sizing border under a point of the frame (TF_*), 0 off it.
ULONG BorderZone(HWND frame, POINTL pt) {
    if (!(QueryWindowStyle(frame) & FS_SIZEBORDER) || IsMinimized(frame) || IsMaximized(frame))
        return 0;
    RECTL r;
    QueryWindowRect(frame, &r);
    POINTL b = BorderOf(QueryWindowStyle(frame));
    LONG corner = Sys(SV_CYTITLEBAR);
    bool left = pt.x < b.x, right = pt.x >= r.xRight - b.x;
    bool bottom = pt.y < b.y, top = pt.y >= r.yTop - b.y;
    ULONG z = (left ? TF_LEFT : 0) | (right ? TF_RIGHT : 0) | (bottom ? TF_BOTTOM : 0) | (top ? TF_TOP : 0);
    if (left || right) {
        if (pt.y < corner) z |= TF_BOTTOM;
        if (pt.y >= r.yTop - corner) z |= TF_TOP;
    }
    if (top || bottom) {
        if (pt.x < corner) z |= TF_LEFT;
        if (pt.x >= r.xRight - corner) z |= TF_RIGHT;
    }
    return z;
}

LONG PointerForZone(ULONG z) {
    bool h = z & (TF_LEFT | TF_RIGHT), v = z & (TF_TOP | TF_BOTTOM);
    if (h && v)
        return ((z & TF_LEFT) && (z & TF_TOP)) || ((z & TF_RIGHT) && (z & TF_BOTTOM)) ? SPTR_SIZENWSE
                                                                                      : SPTR_SIZENESW;
    return h ? SPTR_SIZEWE : SPTR_SIZENS;
}

BOOL StartTracking(HWND frame, ULONG how) {
    FrameData* d = Data(frame);
    if (!d || how == 0) return FALSE;
    if (how == TF_MOVE && ((QueryWindowStyle(frame) & FS_NOMOVE) || IsMaximized(frame))) return FALSE;
    if (how != TF_MOVE && IsMinimized(frame)) return FALSE;
    if (!SetCapture(frame)) return FALSE;
    d->track = how;
    QueryPointerPos(&d->trackFrom);
    QueryWindowPos(frame, &d->trackStart);
    return TRUE;
}

void Track(HWND frame) {
    FrameData* d = Data(frame);
    if (!d || !d->track) return;
    POINTL p;
    QueryPointerPos(&p);
    LONG dx = p.x - d->trackFrom.x, dy = p.y - d->trackFrom.y;
    const SWP& s = d->trackStart;
    if (d->track == TF_MOVE) {
        if (IsMinimized(frame)) StoreMinPos(frame, s.x + dx, s.y + dy);
        SetWindowPos(frame, 0, s.x + dx, s.y + dy, 0, 0, SWP_MOVE);
        return;
    }
    POINTL b = BorderOf(QueryWindowStyle(frame));
    LONG minCx = 2 * b.x + 3 * Sys(SV_CYTITLEBAR), minCy = 2 * b.y + Sys(SV_CYTITLEBAR);
    LONG x = s.x, y = s.y, cx = s.cx, cy = s.cy;
    if (d->track & TF_LEFT) {
        LONG ncx = std::max(minCx, s.cx - dx);
        x = s.x + s.cx - ncx;
        cx = ncx;
    }
    if (d->track & TF_RIGHT) cx = std::max(minCx, s.cx + dx);
    if (d->track & TF_BOTTOM) {
        LONG ncy = std::max(minCy, s.cy - dy);
        y = s.y + s.cy - ncy;
        cy = ncy;
    }
    if (d->track & TF_TOP) cy = std::max(minCy, s.cy + dy);
    SetWindowPos(frame, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

void EndTracking(HWND frame) {
    FrameData* d = Data(frame);
    if (!d || !d->track) return;
    d->track = 0;
    if (QueryCapture() == frame) SetCapture(0);
}

// ---- Painting ---------------------------------------------------------------------------

void PaintMinimized(HWND frame, HPS hps, const RECTL& r) {
    FrameData* d = Data(frame);
    gpi::FillRect(hps, r, SYSCLR_BUTTONMIDDLE);
    DrawEdge(hps, r, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK);
    LONG icx = Sys(SV_CXICON), icy = Sys(SV_CYICON);
    LONG ix = (r.xRight - icx) / 2, iy = r.yTop - icy - 2;
    if (d && d->icon && !d->iconBitmap) gpi::LoadPNG(d->icon->png.data(), d->icon->png.size(), &d->iconBitmap);
    if (d && d->iconBitmap) {
        gpi::DrawBitmapStretched(hps, d->iconBitmap, RECTL{ix, iy, ix + icx - 1, iy + icy - 1});
    } else {
        // A small window: a title strip over a white page.
        RECTL box{ix + 2, iy + 2, ix + icx - 2, iy + icy - 4};
        gpi::FillRect(hps, box, CLR_WHITE);
        gpi::FillRect(hps, RECTL{box.xLeft, box.yTop - 7, box.xRight, box.yTop}, CLR_DARKBLUE);
        DrawEdge(hps, box, CLR_BLACK, CLR_BLACK);
    }
    RECTL text{2, 2, r.xRight - 2, iy - 1};
    SetControlFont(frame, hps);
    bool active = d && d->hilite;
    if (active) gpi::FillRect(hps, text, CLR_DARKBLUE);
    std::string title = WindowText(frame);
    gpi::DrawText(hps, title, &text, active ? CLR_WHITE : CLR_BLACK, CLR_PALEGRAY, DT_CENTER | DT_VCENTER);
}

void PaintBorder(HWND frame, HPS hps, const RECTL& r) {
    ULONG style = QueryWindowStyle(frame);
    POINTL b = BorderOf(style);
    gpi::FillRect(hps, r, SYSCLR_BUTTONMIDDLE);
    if (b.x == 0 && b.y == 0) return;
    if (style & FS_BORDER) {
        DrawEdge(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK);
        return;
    }
    DrawEdge(hps, r, SYSCLR_BUTTONLIGHT, SYSCLR_BUTTONDARK);
    RECTL inner{r.xLeft + b.x - 1, r.yBottom + b.y - 1, r.xRight - b.x + 1, r.yTop - b.y + 1};
    DrawEdge(hps, inner, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);
}

void Paint(HWND frame) {
    HPS hps = BeginPaint(frame, nullptr);
    if (!hps) return;
    RECTL r;
    QueryWindowRect(frame, &r);
    if (IsMinimized(frame))
        PaintMinimized(frame, hps, r);
    else
        PaintBorder(frame, hps, r);
    EndPaint(hps);
}

// ---- The window procedure ------------------------------------------------------------------

MRESULT OnCreate(HWND frame, const FRAMECDATA* fc) {
    Frames()[frame] = FrameData{};
    SetWindowULong(frame, QWS_XMINIMIZE, static_cast<uintptr_t>(-1));
    SetWindowULong(frame, QWS_YMINIMIZE, static_cast<uintptr_t>(-1));
    if (!fc) return 0;
    if (fc->cb < sizeof(FRAMECDATA)) return TRUE;   // not frame data of this system: refused
    CreateFrameControls(frame, fc->flCreateFlags);
    if (!LoadFrameResources(frame, fc->flCreateFlags, fc->hmodResources, fc->idResources))
        return TRUE;
    return 0;
}

void OnDestroy(HWND frame) {
    FrameData* d = Data(frame);
    if (!d) return;
    if (d->ownsAccel) DestroyAccelTable(QueryAccelTable(frame));
    SetAccelTable(0, frame);
    if (d->iconBitmap) gpi::DeleteBitmap(d->iconBitmap);
    Frames().erase(frame);
}

void OnActivate(HWND frame, bool active) {
    FrameData* d = Data(frame);
    if (d) d->hilite = active;
    if (HWND title = Control(frame, FID_TITLEBAR)) SendMsg(title, TBM_SETHILITE, active, 0);
    if (IsMinimized(frame)) InvalidateRect(frame, nullptr, FALSE);
    if (!active) {
        HWND menu = QueryMenuModeMenu();
        if (menu && IsChild(menu, frame)) SendMsg(menu, MM_ENDMENUMODE, 0, 0);
        return;
    }
    RaiseOwned(frame);
}

// The system menu's items follow the frame's state.
void UpdateSysMenu(HWND frame) {
    HWND sys = Control(frame, FID_SYSMENU);
    if (!sys) return;
    bool min = IsMinimized(frame), max = IsMaximized(frame);
    EnableMenuItem(sys, SC_RESTORE, min || max);
    EnableMenuItem(sys, SC_MOVE, !max);
    EnableMenuItem(sys, SC_SIZE, !min && !max);
    EnableMenuItem(sys, SC_MINIMIZE, !min);
    EnableMenuItem(sys, SC_MAXIMIZE, !max);
}

// The innermost frame that is hwnd or holds it.
HWND FrameAround(HWND hwnd) {
    for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = QueryWindow(h, QW_PARENT))
        if (QueryClassName(h) == WC_FRAME) return h;
    return 0;
}

// Every frame below parent, parents before their children, topmost first.
std::vector<HWND> AllFrames(HWND parent) {
    std::vector<HWND> out;
    for (HWND h : EnumChildren(parent)) {
        if (QueryClassName(h) == WC_FRAME) out.push_back(h);
        std::vector<HWND> inner = AllFrames(h);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

// The secondary frames of a frame: frames outside it owned by it or by a
// window of its own, not of a frame inside it (tool windows, property
// sheets), visible and enabled.
std::vector<HWND> Secondaries(HWND primary) {
    std::vector<HWND> out;
    for (HWND h : AllFrames(HWND_DESKTOP)) {
        HWND owner = QueryWindow(h, QW_OWNER);
        if (h != primary && !IsChild(h, primary) && owner && FrameAround(owner) == primary && IsWindowVisible(h) &&
            IsWindowEnabled(h))
            out.push_back(h);
    }
    // In the order they were made, which activation does not change.
    std::sort(out.begin(), out.end());
    return out;
}

// A frame with secondaries, or one of them, and those secondaries form a
// ring; activates the next frame of the ring after frame.  False when frame
// is in no ring.
bool NextInRing(HWND frame) {
    HWND primary = frame;
    std::vector<HWND> ring = Secondaries(frame);
    if (ring.empty()) {
        HWND owner = QueryWindow(frame, QW_OWNER);
        primary = owner && owner != frame && !IsChild(owner, frame) ? FrameAround(owner) : 0;
        if (!primary) return false;
        ring = Secondaries(primary);
    }
    // A primary that is disabled waits for a modal dialog: the dialog keeps
    // the keyboard.
    if (!IsWindowEnabled(primary)) return false;
    ring.insert(ring.begin(), primary);
    auto at = std::find(ring.begin(), ring.end(), frame);
    if (ring.size() < 2 || at == ring.end()) return false;
    SetActiveWindow(++at == ring.end() ? ring.front() : *at);
    return true;
}

MRESULT OnSysCommand(HWND frame, USHORT sc, USHORT extra) {
    switch (sc) {
    case SC_CLOSE: {
        HWND client = Control(frame, FID_CLIENT);
        PostMsg(client ? client : frame, WM_CLOSE, 0, 0);
        return 0;
    }
    case SC_MINIMIZE: SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE); return 0;
    case SC_MAXIMIZE: SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ACTIVATE); return 0;
    case SC_RESTORE: SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_ACTIVATE); return 0;
    case SC_MOVE: StartTracking(frame, TF_MOVE); return 0;
    case SC_SIZE: StartTracking(frame, TF_RIGHT | TF_BOTTOM); return 0;
    case SC_APPMENU:
        if (HWND menu = Control(frame, FID_MENU)) SendMsg(menu, MM_STARTMENUMODE, FALSE, extra);
        return 0;
    case SC_SYSMENU:
        if (HWND sys = Control(frame, FID_SYSMENU)) SendMsg(sys, MM_STARTMENUMODE, TRUE, 0);
        return 0;
    case SC_NEXTWINDOW: {
        // The bottommost of the other frames beside this one comes to the
        // top, so that repeating the key visits each of them in turn.
        HWND next = 0;
        for (HWND h : EnumChildren(QueryWindow(frame, QW_PARENT)))
            if (h != frame && QueryClassName(h) == WC_FRAME && IsWindowVisible(h) && IsWindowEnabled(h)) next = h;
        if (next) SetActiveWindow(next);
        return 0;
    }
    case SC_NEXTFRAME:
        // From the frame with the focus outwards, the first that belongs to
        // a ring of secondaries moves on in it.
        for (HWND f = frame; f && !NextInRing(f); f = FrameAround(QueryWindow(f, QW_PARENT))) {
        }
        return 0;
    default: return 0;
    }
}

MRESULT ToClient(HWND frame, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND client = Control(frame, FID_CLIENT);
    return client ? SendMsg(client, msg, mp1, mp2) : 0;
}

} // namespace

MRESULT DefFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, PtrFromMP<const FRAMECDATA>(mp1));
    case WM_DESTROY: OnDestroy(hwnd); return 0;
    case WM_SIZE:
        if (IsMinimized(hwnd))
            InvalidateRect(hwnd, nullptr, FALSE);
        else
            FormatFrame(hwnd);
        return 0;
    case WM_QUERYFRAMECTLCOUNT: return OnFormatFrame(hwnd, nullptr, nullptr);
    case WM_FORMATFRAME: return OnFormatFrame(hwnd, PtrFromMP<SWP>(mp1), PtrFromMP<RECTL>(mp2));
    case WM_CALCFRAMERECT: return OnCalcFrameRect(hwnd, PtrFromMP<RECTL>(mp1), mp2 != 0);
    case WM_UPDATEFRAME:
        FormatFrame(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ACTIVATE:
        OnActivate(hwnd, mp1 != 0);
        // The client learns of it too (a document window installs its menus).
        ToClient(hwnd, msg, mp1, mp2);
        return 0;
    case WM_SETFOCUS:
        if (mp2) {
            HWND client = Control(hwnd, FID_CLIENT);
            if (client && IsWindowVisible(client) && IsWindowEnabled(client)) SetFocus(client);
        }
        return 0;
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, LoUShort(mp1), HiUShort(mp1));
    case WM_INITMENU: {
        HWND sys = Control(hwnd, FID_SYSMENU);
        if (sys && QueryWindow(HwndFromMP(mp2), QW_OWNER) == sys) {
            UpdateSysMenu(hwnd);
            return 0;
        }
        return ToClient(hwnd, msg, mp1, mp2);
    }
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_HELP:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MENUSELECT:
    case WM_MENUEND: return ToClient(hwnd, msg, mp1, mp2);
    case WM_CLOSE:
        if (HWND client = Control(hwnd, FID_CLIENT)) return SendMsg(client, WM_CLOSE, 0, 0);
        return DefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETWINDOWPARAMS: {
        MRESULT r = DefWindowProc(hwnd, msg, mp1, mp2);
        const WNDPARAMS* wp = PtrFromMP<const WNDPARAMS>(mp1);
        if (wp && (wp->fsStatus & WPM_TEXT)) {
            std::string text = WindowText(hwnd);
            if (HWND title = Control(hwnd, FID_TITLEBAR)) SetWindowText(title, text.c_str());
            if (IsMinimized(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
        }
        return r;
    }
    case WM_MINMAXFRAME: OnMinMax(hwnd, PtrFromMP<SWP>(mp1)); return 0;
    case WM_ADJUSTWINDOWPOS: OnAdjustPos(hwnd, PtrFromMP<SWP>(mp1)); return 0;
    case WM_TRACKFRAME: return StartTracking(hwnd, static_cast<ULONG>(mp1));
    case WM_BUTTON1DOWN: {
        if (IsMinimized(hwnd)) {
            StartTracking(hwnd, TF_MOVE);
            return TRUE;
        }
        ULONG zone = BorderZone(hwnd, PointFromMP(mp1));
        if (zone) StartTracking(hwnd, zone);
        return TRUE;
    }
    case WM_BUTTON1DBLCLK:
        if (IsMinimized(hwnd)) PostMsg(hwnd, WM_SYSCOMMAND, SysCmd(SC_RESTORE), MPFromShorts(CMDSRC_OTHER, TRUE));
        return TRUE;
    case WM_MOUSEMOVE: {
        FrameData* d = Data(hwnd);
        if (d && d->track) {
            Track(hwnd);
            return TRUE;
        }
        ULONG zone = BorderZone(hwnd, PointFromMP(mp1));
        SetPointer(QuerySysPointer(zone ? PointerForZone(zone) : SPTR_ARROW));
        return TRUE;
    }
    case WM_BUTTON1UP: EndTracking(hwnd); return TRUE;
    case WM_SETICON:
        if (FrameData* d = Data(hwnd)) {
            // A pointer loaded from the resources is the picture the
            // minimized frame shows from now on (a system pointer has none).
            d->iconPointer = static_cast<HPOINTER>(mp1);
            if (const ImageResource* image = QueryPointerImage(d->iconPointer)) {
                if (d->icon != image && d->iconBitmap) {
                    gpi::DeleteBitmap(d->iconBitmap);
                    d->iconBitmap = nullptr;
                }
                d->icon = image;
                if (IsMinimized(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return TRUE;
    case WM_QUERYICON: {
        FrameData* d = Data(hwnd);
        return d ? static_cast<MRESULT>(d->iconPointer) : 0;
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---- Public calls ----------------------------------------------------------------------------

POINTL QueryFrameBorder(HWND frame) { return BorderOf(QueryWindowStyle(frame)); }

const ImageResource* QueryFrameIcon(HWND frame) {
    FrameData* d = Data(frame);
    return d ? d->icon : nullptr;
}

namespace {

// A cascaded place for a new frame of FCF_SHELLPOSITION: half the parent's
// width and height, one title bar further down and right for each frame of
// the parent already there.
void ShellPosition(HWND frame) {
    HWND parent = QueryWindow(frame, QW_PARENT);
    RECTL pr;
    QueryWindowRect(parent, &pr);
    LONG k = 0;
    for (HWND sib : EnumChildren(parent))
        if (sib != frame && QueryClassName(sib) == WC_FRAME && (QueryWindowStyle(sib) & WS_VISIBLE)) ++k;
    LONG step = Sys(SV_CYTITLEBAR) + Sys(SV_CYSIZEBORDER);
    LONG cx = std::max<LONG>(pr.xRight / 2, 100), cy = std::max<LONG>(pr.yTop / 2, 80);
    LONG off = (k % 8) * step;
    SetWindowPos(frame, 0, off, std::max<LONG>(0, pr.yTop - cy - off), cx, cy, SWP_MOVE | SWP_SIZE);
}

} // namespace

HWND CreateStdWindow(HWND parent, ULONG frameStyle, ULONG createFlags, const char* clientClass,
                     const char* title, ULONG clientStyle, HMODULE module, ULONG resId,
                     HWND* client) {
    if (client) *client = 0;
    if (!IsWindow(parent)) return Fail(PMERR_INVALID_HWND);
    // The resources are loaded after creation so that a missing one keeps
    // the loader's error rather than a refused creation.
    const ULONG loaded = FCF_MENU | FCF_ACCELTABLE | FCF_ICON;
    FRAMECDATA fc{sizeof(FRAMECDATA), createFlags & ~loaded, module, resId};
    HWND owner = parent == HWND_DESKTOP || parent == HWND_OBJECT ? 0 : parent;
    HWND frame = CreateWindow(parent, WC_FRAME, title ? title : "", frameStyle & ~WS_VISIBLE, 0, 0,
                              0, 0, owner, HWND_TOP, resId, &fc);
    if (!frame) return 0;
    auto failWith = [&]() -> HWND {
        std::string text;
        uint32_t code = TakeLastError(&text);
        DestroyWindow(frame);
        RecordError(code ? code : PMERR_CREATE_REFUSED, code ? text.c_str() : ErrorText(PMERR_CREATE_REFUSED));
        return 0;
    };
    if (!LoadFrameResources(frame, createFlags & loaded, module, resId)) return failWith();
    HWND c = 0;
    if (clientClass) {
        c = CreateWindow(frame, clientClass, "", clientStyle, 0, 0, 0, 0, frame, HWND_TOP, FID_CLIENT);
        if (!c) return failWith();
    }
    if (createFlags & FCF_SHELLPOSITION) ShellPosition(frame);
    FormatFrame(frame);
    if (frameStyle & WS_VISIBLE) ShowWindow(frame, TRUE);
    if (client) *client = c;
    return frame;
}

BOOL RegisterFrameClass(HAB hab) {
    RegisterStyleNames(WC_FRAME, {{"FS_SIZEBORDER", FS_SIZEBORDER},
                                  {"FS_DLGBORDER", FS_DLGBORDER},
                                  {"FS_BORDER", FS_BORDER},
                                  {"FS_NOMOVE", FS_NOMOVE},
                                  {"FS_NOBYTEALIGN", FS_NOBYTEALIGN},
                                  {"FS_SYSMODAL", FS_SYSMODAL}});
    return RegisterClass(hab, WC_FRAME, DefFrameProc, CS_FRAME | CS_CLIPCHILDREN | CS_CLIPSIBLINGS,
                         FRAME_WORDS);
}

} // namespace pm
