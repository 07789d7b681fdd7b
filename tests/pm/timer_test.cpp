// Timers on the test's clock: WM_TIMER comes from the queue once a period
// has passed, for each timer of a window, and never after StopTimer or the
// window's destruction.
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

class TimerTest : public PmTest {
protected:
    void SetUp() override {
        PmTest::SetUp();
        log.Only({WM_TIMER});
    }
    // Advances the clock and dispatches what is due.
    void Advance(ULONG ms) {
        now += ms;
        Pump();
    }
};

TEST_F(TimerTest, SeveralTimersOfAWindowFireOnTheirPeriodsUntilStopped) {
    // Claim: two timers of one window and one of another each give WM_TIMER
    // (mp1 the id) from the queue when their period has passed, one message
    // however many periods passed; a stopped timer gives no more; restarting
    // a running timer restarts its period.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 50, 50);
    HWND b = Make(HWND_DESKTOP, "b", 60, 0, 50, 50);
    ASSERT_EQ(1u, pm::StartTimer(hab, a, 1, 100));
    ASSERT_EQ(2u, pm::StartTimer(hab, a, 2, 250));
    ASSERT_EQ(7u, pm::StartTimer(hab, b, 7, 100));
    Advance(99);
    EXPECT_TRUE(log.Is("before any period has passed", {}));
    Advance(1);
    EXPECT_TRUE(log.Is("at 100 ms", {{"a", WM_TIMER, queued | p1, 1}, {"b", WM_TIMER, queued | p1, 7}}));
    Advance(150);
    EXPECT_TRUE(log.Is("at 250 ms, the longest due first",
                       {{"a", WM_TIMER, queued | p1, 1}, {"b", WM_TIMER, queued | p1, 7},
                        {"a", WM_TIMER, queued | p1, 2}}));
    Advance(1000);
    EXPECT_TRUE(log.Is("after ten missed periods, one message each",
                       {{"a", WM_TIMER, queued | p1, 1}, {"b", WM_TIMER, queued | p1, 7},
                        {"a", WM_TIMER, queued | p1, 2}}));
    EXPECT_TRUE(pm::StopTimer(hab, a, 1));
    EXPECT_FALSE(pm::StopTimer(hab, a, 1)) << "a stopped timer runs no more";
    EXPECT_EQ(PMERR_INVALID_TIMER, pm::TakeLastError());
    EXPECT_FALSE(pm::StopTimer(hab, b, 2)) << "timer 2 belongs to a, not b";
    ASSERT_EQ(7u, pm::StartTimer(hab, b, 7, 500));
    Advance(300);
    EXPECT_TRUE(log.Is("timer 1 stopped, timer 7 restarted with 500 ms", {{"a", WM_TIMER, queued | p1, 2}}));
    Advance(200);
    EXPECT_TRUE(log.Is("the restarted timer's period", {{"b", WM_TIMER, queued | p1, 7}}));
}

TEST_F(TimerTest, NoTimerAfterTheWindowIsDestroyed) {
    // Claim: destroying a window ends its timers and those of its children,
    // even a timer started while it handles WM_DESTROY; stopping one then
    // fails and starting one on the dead handle is refused.
    HWND parent = Make(HWND_DESKTOP, "parent", 0, 0, 100, 100);
    HWND child = Make(parent, "child", 0, 0, 10, 10);
    HWND other = Make(HWND_DESKTOP, "other", 200, 0, 10, 10);
    ASSERT_TRUE(pm::StartTimer(hab, parent, 1, 10));
    ASSERT_TRUE(pm::StartTimer(hab, child, 1, 10));
    ASSERT_TRUE(pm::StartTimer(hab, other, 1, 10));
    ULONG startedInDestroy = 0;
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (msg == WM_DESTROY && h == child) startedInDestroy = pm::StartTimer(hab, child, 2, 10);
        return false;
    };
    ASSERT_TRUE(pm::DestroyWindow(parent));
    EXPECT_EQ(0u, startedInDestroy) << "a window being destroyed takes no new timer";
    EXPECT_EQ(PMERR_WINDOW_BUSY, pm::TakeLastError());
    Advance(1000);
    EXPECT_TRUE(log.Is("only the live window's timer fires", {{"other", WM_TIMER, queued | p1, 1}}));
    EXPECT_FALSE(pm::StopTimer(hab, parent, 1));
    EXPECT_EQ(0u, pm::StartTimer(hab, parent, 1, 10));
    EXPECT_EQ(PMERR_INVALID_HWND, pm::TakeLastError());
}

TEST_F(TimerTest, TimersComeAfterPostedInputAndPaintingAndKeepTheFilter) {
    // Claim: a due timer waits behind posted messages and painting, PeekMsg
    // without removing leaves it due, a filter for another window or message
    // range does not take it, and a queue timer (window 0) gets an id of its
    // own.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 50, 50);
    HWND b = Make(HWND_DESKTOP, "b", 60, 0, 50, 50);
    Pump();
    ASSERT_TRUE(pm::StartTimer(hab, a, 3, 10));
    now += 10;
    pm::PostMsg(a, WM_USER + 1);
    pm::InvalidateRect(a, nullptr, FALSE);
    log.Only({WM_TIMER, WM_USER + 1, WM_PAINT});
    Pump();
    EXPECT_TRUE(log.Is("posted, painting, then the timer",
                       {{"a", WM_USER + 1, queued}, {"a", WM_PAINT, queued}, {"a", WM_TIMER, queued | p1, 3}}));
    now += 10;
    QMSG q{};
    EXPECT_FALSE(pm::PeekMsg(hab, &q, b, 0, 0, PM_REMOVE)) << "b's filter does not take a's timer";
    EXPECT_FALSE(pm::PeekMsg(hab, &q, 0, WM_USER, WM_USER + 10, PM_REMOVE)) << "nor a range without WM_TIMER";
    ASSERT_TRUE(pm::PeekMsg(hab, &q, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WM_TIMER, q.msg);
    ASSERT_TRUE(pm::PeekMsg(hab, &q, a, WM_TIMER, WM_TIMER, PM_REMOVE)) << "still due after a look";
    EXPECT_EQ(3u, q.mp1);
    EXPECT_FALSE(pm::PeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) << "taken: the next period has begun";

    ULONG queueTimer = pm::StartTimer(hab, 0, 0, 5);
    ASSERT_NE(0u, queueTimer);
    EXPECT_NE(queueTimer, pm::StartTimer(hab, 0, 0, 5)) << "each queue timer has its own id";
    now += 5;
    ASSERT_TRUE(pm::PeekMsg(hab, &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(0u, q.hwnd);
    EXPECT_EQ(WM_TIMER, q.msg);
    EXPECT_EQ(queueTimer, q.mp1);
    EXPECT_EQ(0u, pm::StartTimer(hab, a, 0, 5)) << "a window's timer needs an id";
}

TEST_F(TimerTest, ATimerOfOneMillisecondDoesNotKeepProcessPendingGoing) {
    // Claim: ProcessPending gives each due timer once, even one that is due
    // again by the time its message is handled.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 50, 50);
    ASSERT_TRUE(pm::StartTimer(hab, a, 1, 0));
    g_behaviour = [&](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (msg == WM_TIMER) now += 5;   // handling it takes longer than the period
        return false;
    };
    Advance(1);
    EXPECT_TRUE(log.Is("one message for one call", {{"a", WM_TIMER, queued | p1, 1}}));
}

} // namespace
} // namespace pmtest
