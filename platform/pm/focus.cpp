// The keyboard focus and activation per level: which frame of each level is
// active, where the focus goes when windows come and go.  Layer: platform/pm.
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

// Keeps two things in step: the active child recorded in each parent window, and the single focus
// window in the shared state. Moving the focus activates the frames around the target, and
// activating a frame moves the focus into it unless it is already there. Messages sent on the way
// run window procedures that can destroy windows or move the focus again, so handles are looked up
// afresh after sending and a superseded change stops.
bool Usable(const Window* w) {
    return w && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// Makes the frame the active one among its siblings and brings it to the top.
void ActivateLevel(HWND frame) {
    Window* f = Find(frame);
    Window* p = f ? Find(f->parent) : nullptr;
    if (!p) return;
    HWND old = p->activeChild;
    if (old == frame) return;
    // Recorded before any message goes out, so a handler that asks already sees the new active
    // frame.
    p->activeChild = frame;
    if (Find(old)) SendIfAlive(old, WM_ACTIVATE, FALSE, MPFromHwnd(frame));
    // The handler of the old frame may have destroyed this one or activated another; in either
    // case the rest is dropped.
    f = Find(frame);
    p = f ? Find(f->parent) : nullptr;
    if (!p || p->activeChild != frame) return;
    if (!p->children.empty() && p->children.front() != frame) {
        RaiseToTop(f);
        if (IsShowing(f)) InvalidateWhole(f);
    }
    SendIfAlive(frame, WM_ACTIVATE, TRUE, MPFromHwnd(Find(old) ? old : 0));
}

// Where the focus goes when the frame becomes active.
HWND RestoreTarget(HWND frame) {
    Window* f = Find(frame);
    if (!f) return 0;
    Window* last = Find(f->lastFocus);
    // The remembered window may since have been destroyed or moved out of the frame; then the
    // frame itself takes the focus.
    if (last && !last->destroying && InSubtree(last->hwnd, frame)) return last->hwnd;
    return frame;
}

// The frame of level p that takes over from leaving: its owner when that is
// a frame of the same level, else the topmost other frame there.
HWND PickReplacement(const Window* p, const Window* leaving) {
    const Window* owner = Find(leaving->owner);
    if (owner && owner->parent == p->hwnd && (owner->classStyle & CS_FRAME) && Usable(owner) &&
        owner != leaving)
        return owner->hwnd;
    for (HWND c : p->children) {
        const Window* cw = Find(c);
        if (cw && cw != leaving && (cw->classStyle & CS_FRAME) && Usable(cw)) return c;
    }
    return 0;
}

} // namespace

void ActivateChain(HWND hwnd) {
    for (HWND f : FrameChain(hwnd)) ActivateLevel(f);
}

void ActivateAndRestoreFocus(HWND hwnd) {
    std::vector<HWND> chain = FrameChain(hwnd);
    if (chain.empty()) return;
    ActivateChain(hwnd);
    HWND inner = chain.back();
    if (!Find(inner)) return;
    if (!S().focus || !InSubtree(S().focus, inner)) SetFocusInternal(RestoreTarget(inner));
}

void SetFocusInternal(HWND target) {
    State& s = S();
    if (target == HWND_DESKTOP || target == HWND_OBJECT) target = 0;
    if (target == s.focus) return;
    // Numbers this change so that a nested one can be noticed: if this call takes 5 and a handler
    // moves the focus elsewhere, taking 6, the comparisons below fail and this call stops.
    uint64_t generation = ++s.focusGeneration;
    if (target) {
        ActivateChain(target);
        if (s.focusGeneration != generation || !Find(target)) return;
    }
    HWND old = s.focus;
    s.focus = target;
    // Each frame around the target remembers it, so that RestoreTarget can come back to it at
    // whichever level is activated later.
    if (target)
        for (HWND f : FrameChain(target)) Find(f)->lastFocus = target;
    // The loser hears first, when the state already names the new window; if it moves the focus
    // again, the target gets no gain message from this call.
    if (Find(old)) SendIfAlive(old, WM_SETFOCUS, MPFromHwnd(target), FALSE);
    if (s.focusGeneration != generation) return;
    if (target) SendIfAlive(target, WM_SETFOCUS, MPFromHwnd(Find(old) ? old : 0), TRUE);
}

void DeactivateFrame(HWND frame) {
    Window* f = Find(frame);
    Window* p = f ? Find(f->parent) : nullptr;
    if (!p || p->activeChild != frame) return;
    HWND next = PickReplacement(p, f);
    if (next) {
        // This also sends the leaving frame its WM_ACTIVATE FALSE, which is why only the path
        // without a replacement sends it directly.
        ActivateLevel(next);
        if (S().focus && InSubtree(S().focus, frame)) SetFocusInternal(RestoreTarget(next));
        return;
    }
    p->activeChild = 0;
    SendIfAlive(frame, WM_ACTIVATE, FALSE, 0);
}

void EvacuateSubtree(HWND root) {
    State& s = S();
    if (s.capture && InSubtree(s.capture, root)) {
        s.capture = 0;
        SyncPointerGrab();
    }
    Window* r = Find(root);
    Window* p = r ? Find(r->parent) : nullptr;
    if (p && p->activeChild == root) DeactivateFrame(root);
    if (!s.focus || !InSubtree(s.focus, root)) return;
    HWND target = 0;
    // Deactivation sent messages, so both pointers are fetched again.
    p = (r = Find(root)) ? Find(r->parent) : nullptr;
    if (p && Find(p->activeChild) && p->activeChild != root) {
        target = RestoreTarget(p->activeChild);
    } else {
        // With no other active frame at this level, the nearest showing ancestor takes the focus;
        // reaching the desktop leaves the target 0, meaning no focus.
        for (Window* a = p; a; a = Find(a->parent)) {
            if (a->hwnd == HWND_DESKTOP || a->hwnd == HWND_OBJECT) break;
            if (!a->destroying && IsShowing(a)) {
                target = a->hwnd;
                break;
            }
        }
    }
    SetFocusInternal(target);
    // A procedure that put the focus back inside loses it without a message.
    if (s.focus && InSubtree(s.focus, root)) s.focus = 0;
}

} // namespace detail

using namespace detail;

// Both 0 and HWND_DESKTOP take the focus away from every window. TRUE means the request was
// accepted; a handler may already have moved the focus on.
BOOL SetFocus(HWND hwnd) {
    if (hwnd != 0 && hwnd != HWND_DESKTOP && !Lookup(hwnd)) return FALSE;
    if (Window* w = Find(hwnd); w && w->destroying) return Fail(PMERR_WINDOW_BUSY);
    SetFocusInternal(hwnd);
    return TRUE;
}

HWND QueryFocus() {
    HWND f = S().focus;
    return Find(f) ? f : 0;
}

BOOL SetActiveWindow(HWND frame) {
    Window* w = Lookup(frame);
    if (!w) return FALSE;
    if (!(w->classStyle & CS_FRAME)) return Fail(PMERR_INVALID_PARAMETER);
    if (w->destroying) return Fail(PMERR_WINDOW_BUSY);
    ActivateAndRestoreFocus(frame);
    return TRUE;
}

HWND QueryActiveWindow(HWND parent) {
    Window* p = Lookup(parent);
    if (!p) return 0;
    return Find(p->activeChild) ? p->activeChild : 0;
}

// Tells only whether the frame is active among its siblings; one inside an inactive frame can
// still yield TRUE.
BOOL IsWindowActive(HWND frame) {
    Window* w = Lookup(frame);
    Window* p = w ? Find(w->parent) : nullptr;
    return p && p->activeChild == frame;
}

} // namespace pm
