// Timers: a window asks for WM_TIMER every so many milliseconds of the
// window system's clock (pmqueue.h's Now, which tests replace).  Nothing is
// queued ahead: when the queue has no posted message, input or painting left,
// a timer that is due yields one WM_TIMER, so that a slow window gets one
// message for several missed periods instead of a backlog.  Layer:
// platform/pm.
#include <algorithm>

#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

// Timers of hwnd 0 (their WM_TIMER goes to the queue itself) get ids from here.
constexpr ULONG kFirstQueueTimerId = 0x8000;

bool Matches(const TimerEntry& t, HWND filter, ULONG first, ULONG last) {
    if ((first || last) && (WM_TIMER < first || WM_TIMER > last)) return false;
    if (filter && t.hwnd != filter && !InSubtree(t.hwnd, filter)) return false;
    return true;
}

} // namespace

bool TakeTimer(QMSG* out, HWND filter, ULONG first, ULONG last, bool remove) {
    State& s = S();
    auto& timers = s.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [](const TimerEntry& t) { return t.hwnd != 0 && !Find(t.hwnd); }),
                 timers.end());
    ULONG now = Now();
    ULONG cutoff = s.timerCutoffSet ? s.timerCutoff : now;
    TimerEntry* best = nullptr;
    for (TimerEntry& t : timers) {
        // Clock values wrap after 49 days: compare by difference.
        if (static_cast<LONG>(cutoff - t.due) < 0 || !Matches(t, filter, first, last)) continue;
        if (!best || static_cast<LONG>(t.due - best->due) < 0) best = &t;
    }
    if (!best) return false;
    *out = QMSG{best->hwnd, WM_TIMER, static_cast<MPARAM>(best->id), 0, now, s.pointer};
    if (remove) best->due = now + best->period;
    return true;
}

int MsUntilNextTimer() {
    State& s = S();
    if (s.clock || s.timers.empty()) return -1;
    ULONG now = Now();
    LONG soonest = -1;
    for (const TimerEntry& t : s.timers) {
        if (t.hwnd != 0 && !Find(t.hwnd)) continue;
        LONG left = std::max<LONG>(0, static_cast<LONG>(t.due - now));
        if (soonest < 0 || left < soonest) soonest = left;
    }
    return soonest;
}

void DropTimers(HWND hwnd) {
    auto& timers = S().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [hwnd](const TimerEntry& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

void ResetTimers() {
    State& s = S();
    s.timers.clear();
    s.nextQueueTimerId = kFirstQueueTimerId;
    s.timerCutoffSet = false;
}

} // namespace detail

using namespace detail;

ULONG StartTimer(HAB, HWND hwnd, ULONG id, ULONG timeoutMs) {
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    if (!s.haveQueue) return Fail(PMERR_NO_MSG_QUEUE);
    if (hwnd != 0) {
        Window* w = Lookup(hwnd);
        if (!w) return 0;
        if (w->destroying) return Fail(PMERR_WINDOW_BUSY);
        if (id == 0) return Fail(PMERR_INVALID_PARAMETER);
    } else {
        if (s.nextQueueTimerId == 0) s.nextQueueTimerId = kFirstQueueTimerId;
        id = s.nextQueueTimerId++;
    }
    // A period of 0 would be due again at once, for ever.
    ULONG period = std::max<ULONG>(timeoutMs, 1);
    ULONG due = Now() + period;
    for (TimerEntry& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = due;
            return id;
        }
    s.timers.push_back(TimerEntry{hwnd, id, period, due});
    return id;
}

BOOL StopTimer(HAB, HWND hwnd, ULONG id) {
    State& s = S();
    if (!s.initialized) return Fail(PMERR_NOT_INITIALIZED);
    auto& timers = s.timers;
    auto it = std::find_if(timers.begin(), timers.end(), [hwnd, id](const TimerEntry& t) {
        return t.hwnd == hwnd && t.id == id && (hwnd == 0 || Find(hwnd));
    });
    if (it == timers.end()) return Fail(PMERR_INVALID_TIMER);
    timers.erase(it);
    return TRUE;
}

} // namespace pm
