// The window manager: handles and window records, classes, creation and
// destruction, the parent and owner trees, z-order, visibility, position and
// size, text, styles, window words and subclassing.  Layer: platform/pm;
// calls platform/gpi through paint.cpp only.
//
// Sections: state and lookup; classes; geometry helpers; creation;
// destruction; relations; text and styles; visibility and enabling;
// position; words and procedures; owner notification.
#include <algorithm>
#include <cstring>

#include "platform/pm/pmerror.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {

// ---- State and lookup ---------------------------------------------------------

State& S() {
    // Built on the first call, so code that runs during static initialization can use it too.
    static State state;
    return state;
}

// Records an error for nothing, so it suits internal checks. The map owns the record through a
// unique_ptr: adding other windows does not move it, but destroying the window ends it. Code that
// delivers a message must call Find again before using a Window pointer, since the handler may
// have destroyed the window.
Window* Find(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    auto& ws = S().windows;
    auto it = ws.find(hwnd);
    return it == ws.end() ? nullptr : it->second.get();
}

// The variant for public functions: a bad handle also sets PMERR_INVALID_HWND for the caller to
// query.
Window* Lookup(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) Fail(PMERR_INVALID_HWND);
    return w;
}

// ---- Geometry helpers --------------------------------------------------------------

POINTL DesktopOrigin(const Window* w) {
    POINTL p{0, 0};
    // Sums the offsets of the window and its ancestors up to a root, which adds nothing. A child
    // at (10, 5) in a frame at (100, 50) has its origin at (110, 55), measured from the bottom
    // left of the desktop.
    for (const Window* cur = w; cur && cur->hwnd != HWND_DESKTOP && cur->hwnd != HWND_OBJECT;
         cur = Find(cur->parent)) {
        p.x += cur->x;
        p.y += cur->y;
    }
    return p;
}

cairo_rectangle_int_t DeviceRect(const Window* w) {
    POINTL o = DesktopOrigin(w);
    int deskH = S().sysValues[SV_CYSCREEN];
    // Device rows count down from the top, so the top edge is the screen height minus the window's
    // upper edge. On a screen 600 high, a window with origin y 55 and height 20 starts at 600 - 75
    // = 525.
    return cairo_rectangle_int_t{o.x, deskH - (o.y + w->cy), w->cx, w->cy};
}

// The window and its ancestors up to the desktop must all have WS_VISIBLE. Windows below
// HWND_OBJECT, or with a broken parent chain, do not count as showing.
bool IsShowing(const Window* w) {
    for (const Window* cur = w; cur; cur = Find(cur->parent)) {
        if (!(cur->style & WS_VISIBLE)) return false;
        if (cur->hwnd == HWND_DESKTOP) return true;
        if (cur->hwnd == HWND_OBJECT) return false;
    }
    return false;
}

// A window counts as part of its own subtree. SetParent relies on that to refuse a window as its
// own parent, and IsChild excludes the case itself.
bool InSubtree(HWND hwnd, HWND root) {
    for (Window* cur = Find(hwnd); cur; cur = Find(cur->parent))
        if (cur->hwnd == root) return true;
    return false;
}

std::vector<HWND> FrameChain(HWND hwnd) {
    std::vector<HWND> chain;
    for (Window* cur = Find(hwnd); cur; cur = Find(cur->parent))
        if (cur->classStyle & CS_FRAME) chain.push_back(cur->hwnd);
    // Collected from the inside out, then reversed so that the outermost frame comes first. The
    // window itself is included if it is a frame.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Takes ancestors into account, unlike IsWindowEnabled, which looks at the window's own bit.
bool IsDisabledInTree(const Window* w) {
    for (const Window* cur = w; cur; cur = Find(cur->parent))
        if (cur->style & WS_DISABLED) return true;
    return false;
}

namespace {

// Leaves w->parent as it was. The caller must either link the window again or erase its record, or
// parent and child lists disagree.
void Unlink(Window* w) {
    Window* p = Find(w->parent);
    if (!p) return;
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
}

// Links w into parent's children behind insertBehind (HWND_TOP, HWND_BOTTOM
// or a child of parent, checked by the caller).
void Link(Window* w, Window* parent, HWND insertBehind) {
    w->parent = parent->hwnd;
    // The order of children is the z-order, with the topmost window first.
    auto& c = parent->children;
    if (insertBehind == HWND_BOTTOM) {
        c.push_back(w->hwnd);
    } else if (insertBehind == HWND_TOP || insertBehind == 0) {
        c.insert(c.begin(), w->hwnd);
    } else {
        auto it = std::find(c.begin(), c.end(), insertBehind);
        // Behind means directly after: 9 put behind 5 in 5, 6, 7 gives 5, 9, 6, 7. Should the
        // sibling be missing, the window goes on top.
        c.insert(it == c.end() ? c.begin() : it + 1, w->hwnd);
    }
}

// A window can't be placed behind itself, because Unlink takes it out of the list before Link
// searches it. CreateWindow passes 0 as self, having no handle yet.
bool ValidInsertBehind(const Window* parent, HWND behind, HWND self) {
    if (behind == HWND_TOP || behind == HWND_BOTTOM || behind == 0) return true;
    if (behind == self) return false;
    const Window* b = Find(behind);
    return b && b->parent == parent->hwnd;
}

bool IsRoot(HWND hwnd) { return hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT; }

ULONG ImpliedStyle(ULONG classStyle) {
    ULONG s = 0;
    if (classStyle & CS_CLIPCHILDREN) s |= WS_CLIPCHILDREN;
    if (classStyle & CS_CLIPSIBLINGS) s |= WS_CLIPSIBLINGS;
    return s;
}

// Clears WS_VISIBLE and invalidates what the window uncovers beneath it.
void HideAndExpose(Window* w) {
    // A window that is not showing uncovers nothing, so clearing the bit is enough.
    if (!IsShowing(w)) {
        w->style &= ~WS_VISIBLE;
        return;
    }
    // The region has to be taken while the window still counts as visible. It belongs to this
    // function, which frees it after the area has been invalidated.
    cairo_region_t* area = VisibleRegion(w, false);
    w->style &= ~WS_VISIBLE;
    InvalidateDesktopArea(area);
    cairo_region_destroy(area);
}

} // namespace

void RaiseToTop(Window* w) {
    Window* p = Find(w->parent);
    // Returning early when the window is already in front saves rebuilding the list. Roots have no
    // parent and stay as they are.
    if (!p || (!p->children.empty() && p->children.front() == w->hwnd)) return;
    Unlink(w);
    Link(w, p, HWND_TOP);
}

// ---- Roots ---------------------------------------------------------------------------

void CreateRootWindows(int width, int height) {
    State& s = S();
    auto make = [&](HWND h, ULONG style, int cx, int cy) {
        auto w = std::make_unique<Window>();
        w->hwnd = h;
        w->className = h == HWND_DESKTOP ? "#desktop" : "#object";
        w->proc = h == HWND_DESKTOP ? DesktopProc : DefWindowProc;
        w->style = style;
        w->cx = cx;
        w->cy = cy;
        s.windows[h] = std::move(w);
    };
    // The object root has no WS_VISIBLE and no size, so windows placed under it exist and get
    // messages but are not displayed.
    make(HWND_DESKTOP, WS_VISIBLE | WS_CLIPCHILDREN, width, height);
    make(HWND_OBJECT, 0, 0, 0);
    InvalidateWhole(Find(HWND_DESKTOP));
}

void DestroyAllWindows() {
    for (HWND root : {HWND_DESKTOP, HWND_OBJECT}) {
        // EnumChildren returns a copy of the list, so the loop is not disturbed when DestroyWindow
        // changes the original. The roots themselves, which DestroyWindow refuses, go with the
        // clear below.
        for (HWND child : EnumChildren(root)) DestroyWindow(child);
    }
    // Windows made during the destruction above go as well.
    S().windows.clear();
}

} // namespace detail

using namespace detail;

// ---- Classes ---------------------------------------------------------------------------

BOOL RegisterClass(HAB, const char* className, PFNWP proc, ULONG classStyle, ULONG cWords) {
    if (!S().initialized) return Fail(PMERR_NOT_INITIALIZED);
    if (!className || !*className || !proc || cWords > 256) return Fail(PMERR_INVALID_PARAMETER);
    // Registering a name again replaces the class for later windows. Existing windows keep the
    // procedure, style and number of words copied into them by CreateWindow.
    S().classes[className] = WinClass{className, proc, classStyle, cWords};
    return TRUE;
}

std::string QueryClassName(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w ? w->className : std::string();
}

// ---- Creation ---------------------------------------------------------------------------

HWND CreateWindow(HWND parent, const char* className, const char* text, ULONG style, LONG x,
                  LONG y, LONG cx, LONG cy, HWND owner, HWND insertBehind, ULONG id,
                  void* ctlData, const PresParams* presParams) {
    // Everything that can be checked is checked before the record is made, so these failures leave
    // nothing to undo.
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    if (!s.haveQueue) return Fail(PMERR_NO_MSG_QUEUE);
    Window* p = Lookup(parent);
    if (!p) return 0;
    // A parent that is going away takes no new children.
    if (p->destroying) return Fail(PMERR_WINDOW_BUSY);
    if (owner != 0 && !Find(owner)) return Fail(PMERR_INVALID_HWND);
    auto cls = s.classes.find(className ? className : "");
    if (cls == s.classes.end()) return Fail(PMERR_CLASS_NOT_FOUND);
    if (!ValidInsertBehind(p, insertBehind, 0)) return Fail(PMERR_INVALID_HWND);

    auto rec = std::make_unique<Window>();
    Window* w = rec.get();
    // Handles count upwards and are not given back by DestroyTree, so a stale handle leads Find to
    // nothing instead of to a newer window.
    w->hwnd = s.nextHandle++;
    w->className = cls->second.name;
    w->proc = cls->second.proc;
    w->classStyle = cls->second.style;
    // WS_VISIBLE is held back until the end. WM_CREATE and the first WM_SIZE thus reach a hidden
    // window, and ShowWindow later does the invalidating and sends WM_SHOW.
    w->style = (style | ImpliedStyle(w->classStyle)) & ~WS_VISIBLE;
    w->id = id;
    w->text = text ? text : "";
    w->owner = owner;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    w->words.assign(cls->second.words, 0);
    if (presParams) w->presParams = presParams->items();
    HWND hwnd = w->hwnd;
    // The record is stored and linked before WM_CREATE, so that the handler can already use its
    // handle, for instance to create children.
    s.windows[hwnd] = std::move(rec);
    Link(w, p, insertBehind);

    // Holds the style as the caller passed it, with WS_VISIBLE and without the bits implied by the
    // class. The sizes are those already raised to at least 0.
    CREATESTRUCT cs{parent, owner, insertBehind, className, w->text.c_str(), style, id,
                    x, y, w->cx, w->cy, ctlData};
    MRESULT refused = Deliver(w, WM_CREATE, MPFromPtr(ctlData), MPFromPtr(&cs), SpyKind::Sent);
    // The procedure may have destroyed its own window. A nonzero reply refuses the creation, and
    // DestroyWindow then also removes children made so far.
    w = Find(hwnd);
    if (!w || refused) {
        if (w) DestroyWindow(hwnd);
        return Fail(PMERR_CREATE_REFUSED);
    }
    // The old size is reported as 0 x 0. A window created empty gets no WM_SIZE here.
    if (w->cx != 0 || w->cy != 0)
        Deliver(w, WM_SIZE, MPFromShorts(0, 0), MPFromShorts(w->cx, w->cy), SpyKind::Sent);
    if ((style & WS_VISIBLE) && Find(hwnd)) ShowWindow(hwnd, TRUE);
    // The WM_SIZE or WM_SHOW handler may have destroyed the window, and a dead handle must not be
    // returned.
    return Find(hwnd) ? hwnd : 0;
}

// ---- Destruction ---------------------------------------------------------------------------

namespace {

// Marks the whole subtree before the first WM_DESTROY goes out. From then on CreateWindow,
// SetParent, ShowWindow and StartTimer refuse these windows, and a handler calling DestroyWindow
// on one returns at once instead of starting a second destruction.
void MarkDestroying(Window* w) {
    w->destroying = true;
    for (HWND c : w->children)
        if (Window* cw = Find(c)) MarkDestroying(cw);
}

// WM_DESTROY to the window, then its children, then the record goes.
void DestroyTree(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return;
    // The parent hears first, while its children still exist and can be queried.
    Deliver(w, WM_DESTROY, 0, 0, SpyKind::Sent);
    w = Find(hwnd);
    if (!w) return;
    // Children made while it handled WM_DESTROY go too.
    for (;;) {
        // Handlers can change the list or remove the window, so both are looked up afresh on each
        // turn.
        w = Find(hwnd);
        if (!w || w->children.empty()) break;
        HWND child = w->children.front();
        if (Window* cw = Find(child)) {
            // A child that joined after MarkDestroying ran does not carry the mark yet.
            cw->destroying = true;
            DestroyTree(child);
        }
        w = Find(hwnd);
        if (w) {
            auto& c = w->children;
            // Normally DestroyTree has unlinked the child already and this finds nothing. It
            // removes a handle whose record is gone, without which the loop would not end.
            c.erase(std::remove(c.begin(), c.end(), child), c.end());
        }
    }
    w = Find(hwnd);
    if (!w) return;
    Unlink(w);
    S().windows.erase(hwnd);
    // Without this, timers of the dead window would stay in the list until TakeTimer next sweeps
    // it.
    DropTimers(hwnd);
}

} // namespace

BOOL DestroyWindow(HWND hwnd) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    if (IsRoot(hwnd)) return Fail(PMERR_INVALID_HWND);
    if (w->destroying) return TRUE;
    // The order matters: the mark blocks re-entry, hiding needs the tree intact to work out the
    // uncovered area, and queued messages are purged before the records go. After HideAndExpose
    // the window is referred to by handle.
    MarkDestroying(w);
    HideAndExpose(w);
    EvacuateSubtree(hwnd);
    PurgeMessages(hwnd);
    DestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

// ---- Relations ---------------------------------------------------------------------------

HWND QueryWindow(HWND hwnd, LONG rel) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    switch (rel) {
    case QW_PARENT: return w->parent;
    // Destroying an owner does not clear its handle in the windows it owned, so the handle is
    // checked here.
    case QW_OWNER: return Find(w->owner) ? w->owner : 0;
    case QW_TOP: return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back();
    case QW_NEXT:
    case QW_PREV: {
        Window* p = Find(w->parent);
        if (!p) return 0;
        auto& c = p->children;
        auto it = std::find(c.begin(), c.end(), hwnd);
        if (it == c.end()) return 0;
        // Next is the sibling just below in z-order and previous the one just above. The ends of
        // the list give 0.
        if (rel == QW_NEXT) return it + 1 == c.end() ? 0 : *(it + 1);
        return it == c.begin() ? 0 : *(it - 1);
    }
    default: return Fail(PMERR_INVALID_PARAMETER);
    }
}

BOOL SetParent(HWND hwnd, HWND newParent, BOOL redraw) {
    Window* w = Lookup(hwnd);
    Window* p = Lookup(newParent);
    if (!w || !p) return FALSE;
    if (IsRoot(hwnd)) return Fail(PMERR_INVALID_HWND);
    // Also catches newParent == hwnd. A loop would make the walks up the parent chain run for
    // ever.
    if (InSubtree(newParent, hwnd)) return Fail(PMERR_WINDOW_LOOP);
    if (p->destroying) return Fail(PMERR_WINDOW_BUSY);
    // Nothing changes in this case, not even the z-order.
    if (w->parent == newParent) return TRUE;
    bool wasShowing = IsShowing(w);
    // Taken before the move, as it describes the place the window is about to leave.
    cairo_region_t* area = wasShowing ? VisibleRegion(w, false) : nullptr;
    Window* old = Find(w->parent);
    if (old && old->activeChild == hwnd) DeactivateFrame(hwnd);
    // Deactivating a frame can run window procedures, so both pointers are fetched again. If
    // either window is gone, the region still has to be freed.
    w = Find(hwnd);
    p = Find(newParent);
    if (!w || !p) {
        if (area) cairo_region_destroy(area);
        return Fail(PMERR_INVALID_HWND);
    }
    Unlink(w);
    // Goes on top of its new siblings. x and y are kept, so the position on the screen follows the
    // new parent's origin.
    Link(w, p, HWND_TOP);
    if (area) {
        if (redraw) InvalidateDesktopArea(area);
        cairo_region_destroy(area);
    }
    if (!IsShowing(w)) {
        if (wasShowing) EvacuateSubtree(hwnd);
    } else if (redraw) {
        InvalidateWhole(w);
    }
    return TRUE;
}

BOOL SetOwner(HWND hwnd, HWND newOwner) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    if (newOwner != 0) {
        if (!Lookup(newOwner)) return FALSE;
        // Walks up the owner chain from newOwner. Meeting hwnd there, or newOwner being hwnd
        // itself, would close a loop.
        for (Window* cur = Find(newOwner); cur; cur = Find(cur->owner))
            if (cur->hwnd == hwnd) return Fail(PMERR_WINDOW_LOOP);
    }
    w->owner = newOwner;
    return TRUE;
}

BOOL IsChild(HWND hwnd, HWND ancestor) {
    return hwnd != ancestor && Find(hwnd) && InSubtree(hwnd, ancestor);
}

// Returns a copy in z-order, topmost first, so callers may create or destroy windows while going
// through it. Some handles may be dead by the time they are reached.
std::vector<HWND> EnumChildren(HWND parent) {
    Window* p = Lookup(parent);
    return p ? p->children : std::vector<HWND>();
}

HWND WindowFromID(HWND parent, ULONG id) {
    Window* p = Lookup(parent);
    if (!p) return 0;
    // Looks at direct children and not deeper. If several share an id, the topmost is returned.
    for (HWND c : p->children)
        if (Window* cw = Find(c); cw && cw->id == id) return c;
    return 0;
}

HWND WindowFromPoint(HWND parent, POINTL pt, BOOL children) {
    Window* p = Lookup(parent);
    if (!p) return 0;
    // pt is relative to the parent's bottom left corner. The right and top edges lie outside, so a
    // width of 100 covers x from 0 to 99.
    if (pt.x < 0 || pt.y < 0 || pt.x >= p->cx || pt.y >= p->cy) return 0;
    for (;;) {
        Window* hit = nullptr;
        // Children are tried from the top down, so the first match is the one seen at that point.
        // Disabled windows are found as well.
        for (HWND c : p->children) {
            Window* cw = Find(c);
            if (cw && (cw->style & WS_VISIBLE) && pt.x >= cw->x && pt.x < cw->x + cw->cx &&
                pt.y >= cw->y && pt.y < cw->y + cw->cy) {
                hit = cw;
                break;
            }
        }
        if (!hit) return p->hwnd;
        if (!children) return hit->hwnd;
        // Converts to the child's coordinates before searching inside it: (30, 40) with a child at
        // (10, 5) becomes (20, 35). The loop ends at the deepest window containing the point.
        pt.x -= hit->x;
        pt.y -= hit->y;
        p = hit;
    }
}

// ---- Identity, text, styles ---------------------------------------------------------------

ULONG QueryWindowId(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w ? w->id : 0;
}

BOOL SetWindowId(HWND hwnd, ULONG id) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    w->id = id;
    return TRUE;
}

BOOL SetWindowText(HWND hwnd, const char* text) {
    if (!Lookup(hwnd)) return FALSE;
    std::string copy = text ? text : "";
    // The text travels as a message so that a window class can react, as the title bar does by
    // repainting. The procedure gets a private, writable copy, valid during the call.
    WNDPARAMS wp{WPM_TEXT | WPM_CCHTEXT, static_cast<ULONG>(copy.size()), copy.data()};
    return SendMsg(hwnd, WM_SETWINDOWPARAMS, MPFromPtr(&wp), 0) != 0;
}

LONG QueryWindowTextLength(HWND hwnd) {
    if (!Lookup(hwnd)) return 0;
    WNDPARAMS wp{WPM_CCHTEXT, 0, nullptr};
    if (!SendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFromPtr(&wp), 0)) return 0;
    return static_cast<LONG>(wp.cchText);
}

LONG QueryWindowText(HWND hwnd, LONG cchBuf, char* buf) {
    if (!buf || cchBuf <= 0) return Fail(PMERR_INVALID_PARAMETER);
    // Leaves the caller with an empty string if something below fails.
    buf[0] = 0;
    if (!Lookup(hwnd)) return 0;
    // One byte of the buffer is kept back for the terminating null.
    WNDPARAMS wp{WPM_TEXT | WPM_CCHTEXT, static_cast<ULONG>(cchBuf - 1), buf};
    if (!SendMsg(hwnd, WM_QUERYWINDOWPARAMS, MPFromPtr(&wp), 0)) return 0;
    // The reply may give the full length instead of the part that fitted. A length of 10 with a
    // buffer of 5 is cut to 4, which keeps the null inside the buffer.
    ULONG n = std::min<ULONG>(wp.cchText, static_cast<ULONG>(cchBuf - 1));
    buf[n] = 0;
    return static_cast<LONG>(n);
}

std::string WindowText(HWND hwnd) {
    LONG n = QueryWindowTextLength(hwnd);
    // The extra byte is for the null that QueryWindowText writes. The resize below then drops it
    // and follows the length really received, in case the text became shorter between the two
    // messages.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    LONG got = QueryWindowText(hwnd, n + 1, text.data());
    text.resize(static_cast<size_t>(got));
    return text;
}

ULONG QueryWindowStyle(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w ? w->style : 0;
}

BOOL SetWindowStyle(HWND hwnd, ULONG bits, ULONG mask) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    // WS_VISIBLE and WS_DISABLED go through their own functions, which send messages and repaint
    // where needed. Other bits are written directly: mask 3 with bits 1 sets the lowest bit and
    // clears the next.
    ULONG plain = mask & ~(WS_VISIBLE | WS_DISABLED);
    w->style = (w->style & ~plain) | (bits & plain);
    BOOL ok = TRUE;
    // The call stands before ok in the condition so that it runs whatever ok holds.
    if (mask & WS_DISABLED) ok = EnableWindow(hwnd, !(bits & WS_DISABLED)) && ok;
    if (mask & WS_VISIBLE) ok = ShowWindow(hwnd, (bits & WS_VISIBLE) != 0) && ok;
    return ok;
}

// ---- Visibility and enabling ----------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, BOOL show) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    if (IsRoot(hwnd)) return TRUE;
    bool visible = (w->style & WS_VISIBLE) != 0;
    // No message is sent when the window's own bit already matches.
    if (visible == (show != 0)) return TRUE;
    if (show) {
        if (w->destroying) return Fail(PMERR_WINDOW_BUSY);
        w->style |= WS_VISIBLE;
        // Under a hidden ancestor there is nothing to draw yet, but WM_SHOW is sent all the same.
        if (IsShowing(w)) InvalidateWhole(w);
        Deliver(w, WM_SHOW, TRUE, 0, SpyKind::Sent);
        return TRUE;
    }
    // Hiding invalidates what lay beneath before WM_SHOW goes out. The message is sent by handle,
    // since w may no longer be valid after EvacuateSubtree.
    HideAndExpose(w);
    EvacuateSubtree(hwnd);
    SendIfAlive(hwnd, WM_SHOW, FALSE, 0);
    return TRUE;
}

// Asks whether the window is really showing, ancestors included, and not just whether its
// WS_VISIBLE bit is set.
BOOL IsWindowVisible(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w && IsShowing(w);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    bool enabled = !(w->style & WS_DISABLED);
    if (enabled == (enable != 0)) return TRUE;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    Deliver(w, WM_ENABLE, enable ? TRUE : FALSE, 0, SpyKind::Sent);
    return TRUE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// ---- Position ------------------------------------------------------------------------------------

namespace {

// Fills in the rectangle of a minimize, maximize or restore and sets the
// state bits; false when nothing changes.
bool PrepareStateChange(Window* w, SWP& swp) {
    bool isMin = w->style & WS_MINIMIZED, isMax = w->style & WS_MAXIMIZED;
    bool normal = !isMin && !isMax;
    LONG nx = w->x, ny = w->y, ncx = w->cx, ncy = w->cy;
    // Minimize takes precedence over maximize, and maximize over restore. SetWindowPos picks the
    // state bits in the same order, and the two must agree.
    if (swp.fl & SWP_MINIMIZE) {
        if (isMin) return false;
        // A minimized window keeps its position and shrinks to the icon size.
        ncx = S().sysValues[SV_CXICON];
        ncy = S().sysValues[SV_CYICON];
    } else if (swp.fl & SWP_MAXIMIZE) {
        if (isMax) return false;
        Window* p = Find(w->parent);
        // Maximized means filling the parent, in the parent's own coordinates.
        nx = ny = 0;
        ncx = p ? p->cx : w->cx;
        ncy = p ? p->cy : w->cy;
    } else {
        if (normal) return false;
        nx = w->restoreX;
        ny = w->restoreY;
        ncx = w->restoreCx;
        ncy = w->restoreCy;
    }
    // The restore rectangle is saved only when leaving the normal state. A 300 x 200 window that
    // is maximized, then minimized, then restored comes back as 300 x 200, not at its maximized
    // size.
    if (normal) {
        w->restoreX = w->x;
        w->restoreY = w->y;
        w->restoreCx = w->cx;
        w->restoreCy = w->cy;
    }
    // A position or size the caller passed explicitly wins over the computed one.
    if (!(swp.fl & SWP_MOVE)) {
        swp.x = nx;
        swp.y = ny;
    }
    if (!(swp.fl & SWP_SIZE)) {
        swp.cx = ncx;
        swp.cy = ncy;
    }
    // Makes SetWindowPos apply the rectangle filled in here, even if the caller asked just for a
    // change of state.
    swp.fl |= SWP_MOVE | SWP_SIZE;
    return true;
}

} // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    if (IsRoot(hwnd)) return Fail(PMERR_INVALID_HWND);
    Window* p = Find(w->parent);
    if ((fl & SWP_ZORDER) && (!p || !ValidInsertBehind(p, insertBehind, hwnd)))
        return Fail(PMERR_INVALID_HWND);
    // The handlers of the two messages below get a pointer to this record and may change it, so
    // flags and values are read back from it afterwards.
    SWP swp{fl, x, y, cx, cy, insertBehind, hwnd};

    ULONG stateBits = 0;
    if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)) {
        if (PrepareStateChange(w, swp)) {
            stateBits = (fl & SWP_MINIMIZE) ? WS_MINIMIZED : (fl & SWP_MAXIMIZE) ? WS_MAXIMIZED : 0;
            Deliver(w, WM_MINMAXFRAME, MPFromPtr(&swp), 0, SpyKind::Sent);
            if (!(w = Find(hwnd))) return Fail(PMERR_INVALID_HWND);
            // The bits change after WM_MINMAXFRAME, so its handler still sees the old state in the
            // window and the new one in the SWP.
            w->style = (w->style & ~(WS_MINIMIZED | WS_MAXIMIZED)) | stateBits;
        }
    }
    if (!(swp.fl & SWP_NOADJUST) && (swp.fl & (SWP_MOVE | SWP_SIZE))) {
        Deliver(w, WM_ADJUSTWINDOWPOS, MPFromPtr(&swp), 0, SpyKind::Sent);
        if (!(w = Find(hwnd))) return Fail(PMERR_INVALID_HWND);
    }
    fl = swp.fl;

    LONG oldX = w->x, oldY = w->y, oldCx = w->cx, oldCy = w->cy;
    bool redraw = !(fl & SWP_NOREDRAW) && IsShowing(w);
    // Must be computed before position, size or z-order change.
    cairo_region_t* oldArea = redraw ? VisibleRegion(w, false) : nullptr;
    if (fl & SWP_MOVE) {
        w->x = swp.x;
        w->y = swp.y;
    }
    if (fl & SWP_SIZE) {
        w->cx = std::max<LONG>(swp.cx, 0);
        w->cy = std::max<LONG>(swp.cy, 0);
    }
    // Checked a second time, because the handlers above may have moved or destroyed the sibling.
    // If it no longer fits, the z-order is left alone.
    if ((fl & SWP_ZORDER) && (p = Find(w->parent)) && ValidInsertBehind(p, swp.hwndInsertBehind, hwnd)) {
        Unlink(w);
        Link(w, p, swp.hwndInsertBehind);
    }
    if (oldArea) {
        // The old area repaints whatever the window uncovers, and the window is then drawn whole
        // in its new place.
        InvalidateDesktopArea(oldArea);
        cairo_region_destroy(oldArea);
        InvalidateWhole(w);
    }
    // Based on the values before and after, so a request that sets the same size sends no WM_SIZE.
    bool sized = w->cx != oldCx || w->cy != oldCy;
    bool moved = w->x != oldX || w->y != oldY;
    if (sized)
        Deliver(w, WM_SIZE, MPFromShorts(oldCx, oldCy), MPFromShorts(w->cx, w->cy), SpyKind::Sent);
    if (moved && (w = Find(hwnd)) && (w->classStyle & CS_MOVENOTIFY))
        Deliver(w, WM_MOVE, 0, 0, SpyKind::Sent);
    // A handler destroyed the window. The change itself had been made, so this counts as success.
    if (!Find(hwnd)) return TRUE;
    if (fl & SWP_SHOW) ShowWindow(hwnd, TRUE);
    if (fl & SWP_HIDE) ShowWindow(hwnd, FALSE);
    // Showing or hiding may have run handlers that destroyed the window, hence the new check
    // before each activation step.
    if ((fl & SWP_ACTIVATE) && Find(hwnd)) ActivateAndRestoreFocus(hwnd);
    if ((fl & SWP_DEACTIVATE) && Find(hwnd)) DeactivateFrame(hwnd);
    return TRUE;
}

BOOL SetMultWindowPos(const SWP* swps, ULONG count) {
    BOOL ok = TRUE;
    for (ULONG i = 0; i < count; ++i) {
        const SWP& s = swps[i];
        // A failing entry does not stop the ones after it, and changes already made stay.
        if (!SetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl)) ok = FALSE;
    }
    return ok;
}

BOOL QueryWindowPos(HWND hwnd, SWP* swp) {
    Window* w = Lookup(hwnd);
    if (!w || !swp) return w ? Fail(PMERR_INVALID_PARAMETER) : FALSE;
    swp->fl = (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    if (w->style & WS_MINIMIZED) swp->fl |= SWP_MINIMIZE;
    if (w->style & WS_MAXIMIZED) swp->fl |= SWP_MAXIMIZE;
    swp->x = w->x;
    swp->y = w->y;
    swp->cx = w->cx;
    swp->cy = w->cy;
    // Gives the sibling directly above, or HWND_TOP if there is none, so that the result can be
    // passed back to SetWindowPos to regain the same place.
    HWND above = IsRoot(hwnd) ? 0 : QueryWindow(hwnd, QW_PREV);
    swp->hwndInsertBehind = above ? above : HWND_TOP;
    swp->hwnd = hwnd;
    return TRUE;
}

BOOL QueryWindowRect(HWND hwnd, RECTL* rect) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    if (!rect) return Fail(PMERR_INVALID_PARAMETER);
    *rect = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

BOOL MapWindowPoints(HWND from, HWND to, POINTL* points, LONG count) {
    Window* f = Lookup(from);
    Window* t = Lookup(to);
    if (!f || !t) return FALSE;
    if (count < 0 || (count > 0 && !points)) return Fail(PMERR_INVALID_PARAMETER);
    // Goes through desktop coordinates: with origins (110, 55) and (100, 50), the point (3, 4)
    // becomes (13, 9).
    POINTL a = DesktopOrigin(f), b = DesktopOrigin(t);
    for (LONG i = 0; i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return TRUE;
}

// ---- Words and procedures ---------------------------------------------------------------------------

uintptr_t QueryWindowULong(HWND hwnd, LONG index) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    // The index counts whole words, not bytes, and the class fixes how many there are. Since a
    // word can hold 0, the result alone does not tell a failure from a stored 0.
    if (index < 0 || static_cast<size_t>(index) >= w->words.size()) return Fail(PMERR_INVALID_INDEX);
    return w->words[static_cast<size_t>(index)];
}

BOOL SetWindowULong(HWND hwnd, LONG index, uintptr_t value) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    if (index < 0 || static_cast<size_t>(index) >= w->words.size()) return Fail(PMERR_INVALID_INDEX);
    w->words[static_cast<size_t>(index)] = value;
    return TRUE;
}

void* QueryWindowPtr(HWND hwnd, LONG index) {
    return reinterpret_cast<void*>(QueryWindowULong(hwnd, index));
}

// The window stores the bare address. Destroying the window does not free what it points to.
BOOL SetWindowPtr(HWND hwnd, LONG index, void* p) {
    return SetWindowULong(hwnd, index, reinterpret_cast<uintptr_t>(p));
}

// Affects this one window and not its class. The new procedure needs the returned one to pass on
// messages it does not handle.
PFNWP SubclassWindow(HWND hwnd, PFNWP proc) {
    Window* w = Lookup(hwnd);
    if (!w) return nullptr;
    if (!proc) {
        Fail(PMERR_INVALID_PARAMETER);
        return nullptr;
    }
    PFNWP old = w->proc;
    w->proc = proc;
    return old;
}

PFNWP QueryWindowProc(HWND hwnd) {
    Window* w = Lookup(hwnd);
    return w ? w->proc : nullptr;
}

// ---- Owner notification -----------------------------------------------------------------------------

MRESULT SendControlToOwner(HWND hwnd, USHORT code, MPARAM mp2) {
    Window* w = Lookup(hwnd);
    // Without a living owner the result is 0, the same as an owner's reply of 0.
    if (!w || !Find(w->owner)) return 0;
    // mp1 holds the id in its low 16 bits and the code in its high 16 bits. What mp2 means depends
    // on the code.
    return SendMsg(w->owner, WM_CONTROL, MPFromShorts(static_cast<int>(w->id), code), mp2);
}

MRESULT SendCommandToOwner(HWND hwnd, USHORT command, USHORT source) {
    Window* w = Lookup(hwnd);
    if (!w || !Find(w->owner)) return 0;
    // Unlike WM_CONTROL, this carries the command instead of the window's id, and the source in
    // mp2.
    return SendMsg(w->owner, WM_COMMAND, MPFromShorts(command, 0), MPFromShorts(source, 0));
}

} // namespace pm
