// The message queue: sending, posting, getting, peeking and dispatching,
// the loops, the hooks and the message spy.  Layer: platform/pm.
#include <algorithm>
#include <chrono>

#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

// Deep enough for any real chain of windows; a loop of sends between two
// windows ends here with an error instead of a stack overflow.
constexpr int kMaxSendDepth = 500;

// Ties the count to a scope, so the depth drops again however the window procedure is left, by
// return or by exception.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

// A range of 0, 0 accepts every message. With only one bound zero the range still applies: first
// 0x10 and last 0 match nothing, since a message is either below 0x10 or above 0. A window filter
// also accepts the windows below it.
bool Matches(const QMSG& q, HWND filter, ULONG first, ULONG last) {
    if ((first || last) && (q.msg < first || q.msg > last)) return false;
    if (filter && q.hwnd != filter && !InSubtree(q.hwnd, filter)) return false;
    return true;
}

// Takes the first message of the list that matches; drops messages for
// windows that are gone on the way.
bool TakeFrom(std::deque<QMSG>& list, QMSG* out, HWND filter, ULONG first, ULONG last,
              bool remove) {
    for (auto it = list.begin(); it != list.end();) {
        // Messages with hwnd 0 belong to no window, so they are never dropped here.
        if (it->hwnd != 0 && !Find(it->hwnd)) {
            it = list.erase(it);
            continue;
        }
        if (Matches(*it, filter, first, last)) {
            *out = *it;
            if (remove) list.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

// The order of the sources is their priority: posted messages, then input, then painting, then
// timers. A matching message in an earlier source holds back the later ones.
bool PeekInternal(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove) {
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    if (!s.haveQueue) return Fail(PMERR_NO_MSG_QUEUE);
    if (!out) return Fail(PMERR_INVALID_PARAMETER);
    if (filter && !Find(filter)) return Fail(PMERR_INVALID_HWND);
    if (s.display) s.display->Pump();
    if (TakeFrom(s.posted, out, filter, first, last, remove)) return true;
    // Input is cooked one step at a time, and only when no cooked message matches. What the filter
    // rejects stays in the list for a later call.
    for (;;) {
        if (TakeFrom(s.cooked, out, filter, first, last, remove)) return true;
        if (!CookOne()) break;
    }
    // WM_PAINT is made on demand rather than queued, so an explicit range must include it.
    if (!(first || last) || (WM_PAINT >= first && WM_PAINT <= last)) {
        if (HWND h = FindWindowToPaint(filter ? filter : HWND_DESKTOP)) {
            *out = QMSG{h, WM_PAINT, 0, 0, Now(), s.pointer};
            // Only a removed WM_PAINT is recorded. DispatchMsg compares this count afterwards to
            // see whether the window was invalidated again while it painted.
            if (remove) {
                s.paintHwnd = h;
                s.paintInvalidations = Find(h)->invalidations;
            }
            return true;
        }
    }
    return TakeTimer(out, filter, first, last, remove);
}

} // namespace

// The handle and procedure are copied first, and w is not touched once the spy has run, so a spy
// or procedure that destroys the window leaves no stale pointer in use here. The spy sees the
// depth before this call is counted: 0 for an outermost delivery.
MRESULT Deliver(Window* w, ULONG msg, MPARAM mp1, MPARAM mp2, SpyKind kind) {
    State& s = S();
    if (s.sendDepth >= kMaxSendDepth) return Fail(PMERR_SEND_TOO_DEEP);
    HWND hwnd = w->hwnd;
    PFNWP proc = w->proc;
    if (s.spy) s.spy(SpyEvent{kind, hwnd, msg, mp1, mp2, s.sendDepth});
    DepthGuard guard(s.sendDepth);
    return proc(hwnd, msg, mp1, mp2);
}

MRESULT SendIfAlive(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    return w ? Deliver(w, msg, mp1, mp2, SpyKind::Sent) : 0;
}

// Clears the whole subtree of root from the posted and cooked lists; messages with hwnd 0 stay.
void PurgeMessages(HWND root) {
    State& s = S();
    auto dead = [root](const QMSG& q) { return q.hwnd != 0 && InSubtree(q.hwnd, root); };
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(), dead), s.posted.end());
    s.cooked.erase(std::remove_if(s.cooked.begin(), s.cooked.end(), dead), s.cooked.end());
}

// The clock and the hook id counter are kept, so ids handed out later do not repeat earlier ones.
void ResetQueue() {
    State& s = S();
    s.posted.clear();
    s.cooked.clear();
    s.raw.clear();
    s.paintHwnd = 0;
    s.sendDepth = 0;
    s.inputHooks.clear();
    s.idleHook = nullptr;
    s.spy = nullptr;
}

} // namespace detail

using namespace detail;

// Runs the window procedure before returning and bypasses the queue. A result of 0 may also mean
// that there was no such window.
MRESULT SendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    return Deliver(w, msg, mp1, mp2, SpyKind::Sent);
}

BOOL PostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    if (!s.haveQueue) return Fail(PMERR_NO_MSG_QUEUE);
    if (hwnd != 0) {
        Window* w = Find(hwnd);
        if (!w) return Fail(PMERR_INVALID_HWND);
        if (w->destroying) return Fail(PMERR_WINDOW_BUSY);
    }
    // The limit counts posted messages only; cooked input does not use it up.
    if (s.posted.size() >= s.queueSize) return Fail(PMERR_QUEUE_FULL);
    s.posted.push_back(QMSG{hwnd, msg, mp1, mp2, Now(), s.pointer});
    if (s.spy) s.spy(SpyEvent{SpyKind::Posted, hwnd, msg, mp1, mp2, s.sendDepth});
    return TRUE;
}

ULONG QueryQueueCount() { return static_cast<ULONG>(S().posted.size()); }

BOOL PeekMsg(HAB, QMSG* qmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG options) {
    return PeekInternal(qmsg, hwndFilter, first, last, options & PM_REMOVE) ? TRUE : FALSE;
}

BOOL GetMsg(HAB, QMSG* qmsg, HWND hwndFilter, ULONG first, ULONG last) {
    State& s = S();
    for (;;) {
        if (PeekInternal(qmsg, hwndFilter, first, last, true)) return qmsg->msg != WM_QUIT;
        // Waiting cannot cure these failures, so the loop must end here instead of retrying.
        if (!s.initialized || !s.haveQueue || !qmsg) return FALSE;
        // A true result from the idle hook means look again before waiting.
        if (s.idleHook && s.idleHook()) continue;
        if (s.display && s.display->Wait(MsUntilNextTimer())) continue;
        // The X11 display came back at a timer's time with nothing new.
        if (s.displayKind == DisplayKind::X11 && MsUntilNextTimer() >= 0) continue;
        // Nothing can arrive any more, so the caller gets a made-up WM_QUIT with mp1 0, which ends
        // its loop.
        Fail(PMERR_NO_INPUT);
        *qmsg = QMSG{0, WM_QUIT, 0, 0, Now(), s.pointer};
        return FALSE;
    }
}

MRESULT DispatchMsg(HAB, const QMSG* qmsg) {
    State& s = S();
    if (!qmsg) return Fail(PMERR_INVALID_PARAMETER);
    if (qmsg->hwnd == 0) return 0;
    Window* w = Lookup(qmsg->hwnd);
    if (!w) return 0;
    bool paint = qmsg->msg == WM_PAINT && qmsg->hwnd == s.paintHwnd;
    // Copied before delivery, because a nested loop in the procedure may record another paint.
    uint64_t before = s.paintInvalidations;
    if (paint) s.paintHwnd = 0;
    MRESULT r = Deliver(w, qmsg->msg, qmsg->mp1, qmsg->mp2, SpyKind::Dispatched);
    // The window is looked up again since the procedure may have destroyed it. If the count was 7
    // and is still 7, the update region is dropped; if it is now 8, it stays and brings another
    // WM_PAINT.
    if (paint && (w = Find(qmsg->hwnd)) && w->invalidations == before) DropUpdate(w);
    return r;
}

MPARAM RunMessageLoop(HAB hab) {
    QMSG q{};
    while (GetMsg(hab, &q)) DispatchMsg(hab, &q);
    return q.mp1;
}

// done is tested before the first wait and after each dispatch, so a condition already met never
// blocks.
BOOL RunModalLoop(HAB hab, const std::function<bool()>& done) {
    if (done()) return TRUE;
    QMSG q{};
    for (;;) {
        if (!GetMsg(hab, &q)) {
            // GetMsg has taken the WM_QUIT off the queue; posting it again lets the enclosing loop
            // end too. It goes to hwnd 0 if its window has gone.
            PostMsg(q.hwnd != 0 && Find(q.hwnd) ? q.hwnd : 0, WM_QUIT, q.mp1, q.mp2);
            return FALSE;
        }
        DispatchMsg(hab, &q);
        if (done()) return TRUE;
    }
}

ULONG ProcessPending(HAB hab) {
    State& s = S();
    ULONG n = 0;
    QMSG q{};
    // Timers fire only when due by the start of the call, so that each comes
    // at most once and a short period cannot keep the loop going.  The cutoff
    // holds for this call's own peeks only: a modal loop that a dispatched
    // message runs sees its timers as usual.
    ULONG cutoff = Now();
    auto peek = [&](ULONG options) {
        s.timerCutoffSet = true;
        s.timerCutoff = cutoff;
        BOOL got = PeekMsg(hab, &q, 0, 0, 0, options);
        s.timerCutoffSet = false;
        return got;
    };
    // Peeking without removal leaves WM_QUIT for the caller's loop. Two messages followed by
    // WM_QUIT give 2.
    while (peek(PM_NOREMOVE) && q.msg != WM_QUIT) {
        if (!peek(PM_REMOVE)) break;
        DispatchMsg(hab, &q);
        ++n;
    }
    return n;
}

BOOL WaitForInput(int timeoutMs) {
    State& s = S();
    if (!s.display) return FALSE;
    s.display->Pump();
    // Input that the pump has already read must be reported now, without waiting for more.
    if (!s.raw.empty()) return TRUE;
    return s.display->Wait(timeoutMs) ? TRUE : FALSE;
}

// New hooks go to the front of the list. The returned id is what RemoveInputHook needs.
int AddInputHook(InputHook hook) {
    State& s = S();
    int id = s.nextHookId++;
    s.inputHooks.insert(s.inputHooks.begin(), {id, std::move(hook)});
    return id;
}

void RemoveInputHook(int id) {
    auto& h = S().inputHooks;
    h.erase(std::remove_if(h.begin(), h.end(), [id](const auto& e) { return e.first == id; }),
            h.end());
}

// Hands back the previous hook so that the caller can restore it.
IdleHook SetIdleHook(IdleHook hook) {
    IdleHook old = std::move(S().idleHook);
    S().idleHook = std::move(hook);
    return old;
}

MessageSpy SetMessageSpy(MessageSpy spy) {
    MessageSpy old = std::move(S().spy);
    S().spy = std::move(spy);
    return old;
}

// An empty clock makes Now use the steady clock again.
Clock SetClock(Clock clock) {
    Clock old = std::move(S().clock);
    S().clock = std::move(clock);
    return old;
}

// Without a clock set, time counts in milliseconds from the first such call, so these values do
// not compare with those of an installed clock.
ULONG Now() {
    State& s = S();
    if (s.clock) return s.clock();
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<ULONG>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

} // namespace pm
