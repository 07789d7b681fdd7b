// Sending, posting, the queue and the loops, checked by the messages that
// reach recording windows.
#include <string>
#include <vector>

#include "platform/pm/pmerror.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

// ---- Binding objects to windows during a nested WM_CREATE ------------------

// A window object as the toolkit binds it: the creator puts it into one
// "under construction" slot, the procedure moves it into window word 0 on
// WM_CREATE and finds it there for every later message.
struct Obj {
    HWND hwnd = 0;
    std::string name;
    std::vector<Obj*> children;   // created while this one handles WM_CREATE
    int userMessages = 0;
};
Obj* g_creating = nullptr;

MRESULT ObjProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        pm::SetWindowPtr(hwnd, 0, g_creating);
        g_creating->hwnd = hwnd;
    }
    Obj* o = static_cast<Obj*>(pm::QueryWindowPtr(hwnd, 0));
    if (!o) return pm::DefWindowProc(hwnd, msg, mp1, mp2);
    if (msg == WM_CREATE) {
        for (Obj* c : o->children) {
            g_creating = c;
            if (!pm::CreateWindow(hwnd, "obj", c->name.c_str(), WS_VISIBLE, 0, 0, 10, 10)) return 1;
        }
        pm::SendMsg(hwnd, WM_USER + 1);   // the object is reachable during its own WM_CREATE
        return 0;
    }
    if (msg == WM_USER + 1) {
        ++o->userMessages;
        return 0;
    }
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(PmTest, NestedCreationBindsEachObjectToItsOwnWindow) {
    // Claim: an object creating windows inside its WM_CREATE keeps its binding;
    // every window's messages reach its own object.
    ASSERT_TRUE(pm::RegisterClass(hab, "obj", ObjProc, 0, 1));
    log.WatchClass("obj");
    Obj parent, a, b, grandchild;
    parent.name = "parent";
    a.name = "a";
    b.name = "b";
    grandchild.name = "grand";
    parent.children = {&a, &b};
    a.children = {&grandchild};
    g_creating = &parent;
    HWND h = pm::CreateWindow(HWND_DESKTOP, "obj", "parent", WS_VISIBLE, 0, 0, 100, 50);
    ASSERT_NE(0u, h) << "creation succeeds";
    EXPECT_TRUE(log.Is("nested creation", {
        {"parent", WM_CREATE, sent},
        {"a", WM_CREATE, sent},
        {"grand", WM_CREATE, sent},
        {"grand", WM_USER + 1, sent},
        {"grand", WM_SIZE, sent | p2, 0, pm::MPFromShorts(10, 10)},
        {"grand", WM_SHOW, sent | p1, TRUE},
        {"a", WM_USER + 1, sent},
        {"a", WM_SIZE, sent},
        {"a", WM_SHOW, sent},
        {"b", WM_CREATE, sent},
        {"b", WM_USER + 1, sent},
        {"b", WM_SIZE, sent},
        {"b", WM_SHOW, sent},
        {"parent", WM_USER + 1, sent},
        {"parent", WM_SIZE, sent | p1 | p2, pm::MPFromShorts(0, 0), pm::MPFromShorts(100, 50)},
        {"parent", WM_SHOW, sent},
    }));
    for (Obj* o : {&parent, &a, &b, &grandchild}) {
        EXPECT_EQ(o, pm::QueryWindowPtr(o->hwnd, 0)) << o->name << " is bound to its own window";
        EXPECT_EQ(1, o->userMessages) << o->name << " got its message during WM_CREATE";
        pm::SendMsg(o->hwnd, WM_USER + 1);
        EXPECT_EQ(2, o->userMessages) << o->name << " gets its later messages";
    }
    EXPECT_EQ(h, pm::QueryWindow(a.hwnd, QW_PARENT));
    EXPECT_EQ(a.hwnd, pm::QueryWindow(grandchild.hwnd, QW_PARENT));
}

TEST_F(PmTest, RefusedCreationDestroysTheWindowAndFails) {
    // Claim: a non-zero WM_CREATE reply destroys the half-made window and
    // CreateWindow fails with its own error.
    HWND seen = 0;
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
        if (msg != WM_CREATE) return false;
        seen = h;
        *r = 1;
        return true;
    };
    EXPECT_EQ(0u, Make(HWND_DESKTOP, "refused", 0, 0, 10, 10)) << "creation fails";
    EXPECT_EQ(PMERR_CREATE_REFUSED, pm::TakeLastError());
    EXPECT_FALSE(pm::IsWindow(seen)) << "the half-made window is gone";
    EXPECT_TRUE(log.Is("refused creation", {{"refused", WM_CREATE, sent}, {"refused", WM_DESTROY, sent}}));
}

// ---- Subclassing ---------------------------------------------------------------

std::vector<std::string> g_trace;
PFNWP g_prevA = nullptr;
PFNWP g_prevB = nullptr;

MRESULT SubA(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER + 5) g_trace.push_back("A");
    return g_prevA(h, msg, mp1, mp2);
}
MRESULT SubB(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER + 5) g_trace.push_back("B");
    if (msg == WM_USER + 6) return 66;   // swallowed here
    return g_prevB(h, msg, mp1, mp2);
}

TEST_F(PmTest, SubclassChainsRunNewestFirstAndUnwind) {
    // Claim: each subclass receives the procedure it replaces; messages run
    // through the chain newest first; restoring a procedure removes a link.
    g_trace.clear();
    g_behaviour = [](HWND, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
        if (msg != WM_USER + 5 && msg != WM_USER + 6) return false;
        g_trace.push_back("class");
        *r = 55;
        return true;
    };
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10);
    PFNWP classProc = pm::QueryWindowProc(w);
    g_prevA = pm::SubclassWindow(w, SubA);
    EXPECT_EQ(classProc, g_prevA) << "the first subclass gets the class procedure";
    g_prevB = pm::SubclassWindow(w, SubB);
    EXPECT_EQ(&SubA, g_prevB) << "the second gets the first";

    EXPECT_EQ(55, pm::SendMsg(w, WM_USER + 5)) << "the reply comes back through the chain";
    EXPECT_EQ((std::vector<std::string>{"B", "A", "class"}), g_trace);
    g_trace.clear();
    EXPECT_EQ(66, pm::SendMsg(w, WM_USER + 6)) << "a link may answer without passing on";
    EXPECT_TRUE(g_trace.empty()) << "nothing below it ran";

    EXPECT_EQ(&SubB, pm::SubclassWindow(w, g_prevB)) << "unwinding returns the newest link";
    pm::SendMsg(w, WM_USER + 5);
    EXPECT_EQ((std::vector<std::string>{"A", "class"}), g_trace);
    EXPECT_EQ(nullptr, pm::SubclassWindow(w, nullptr)) << "a null procedure is refused";
    EXPECT_EQ(PMERR_INVALID_PARAMETER, pm::TakeLastError());
}

// ---- Owners and parents -----------------------------------------------------------

TEST_F(PmTest, NotificationsAndUnhandledKeysGoToTheOwnerNotTheParent) {
    // Claim: WM_CONTROL from a control and a WM_CHAR it does not handle reach
    // its owner; the parent hears nothing; a destroyed owner ends both.
    HWND parent = Make(HWND_DESKTOP, "parent", 0, 0, 200, 200);
    HWND owner = Make(HWND_DESKTOP, "owner", 300, 0, 100, 100);
    HWND ctl = Make(parent, "ctl", 10, 10, 50, 20, WS_VISIBLE, owner, kRec, 42);
    Pump();
    log.Ignore({WM_PAINT});
    log.Clear();

    EXPECT_EQ(0, pm::SendControlToOwner(ctl, 7, pm::MPFromHwnd(ctl)));
    ASSERT_TRUE(pm::SetFocus(ctl));
    ASSERT_TRUE(pm::InjectKey(0, 'q', TRUE));
    Pump();
    MPARAM ch = pm::CharMsgMP2('q', 0);
    EXPECT_TRUE(log.Is("owner notification", {
        {"owner", WM_CONTROL, sent | p1 | p2, pm::MPFromShorts(42, 7), pm::MPFromHwnd(ctl)},
        {"ctl", WM_SETFOCUS, sent | p2, 0, TRUE},
        {"ctl", WM_CHAR, queued | p2, 0, ch},
        {"owner", WM_CHAR, sent | p2, 0, ch},
    }));

    ASSERT_TRUE(pm::DestroyWindow(owner));
    log.Clear();
    EXPECT_EQ(0u, pm::QueryWindow(ctl, QW_OWNER)) << "a destroyed owner is no owner";
    EXPECT_EQ(0, pm::SendControlToOwner(ctl, 7, 0));
    pm::InjectKey(0, 'r', TRUE);
    Pump();
    EXPECT_TRUE(log.Is("owner gone", {{"ctl", WM_CHAR, queued}}));
    EXPECT_TRUE(pm::IsWindow(ctl)) << "owned windows outlive their owner";
}

TEST_F(PmTest, OwnerAndParentLoopsAreRefused) {
    // Claim: a window cannot be put under itself or its descendants, nor
    // into an owner chain that leads back to it.
    HWND a = Make(HWND_DESKTOP, "a", 0, 0, 50, 50);
    HWND b = Make(a, "b", 0, 0, 10, 10);
    HWND c = Make(HWND_DESKTOP, "c", 0, 0, 10, 10, WS_VISIBLE, a);
    EXPECT_FALSE(pm::SetParent(a, b)) << "parent below itself";
    EXPECT_EQ(PMERR_WINDOW_LOOP, pm::TakeLastError());
    EXPECT_FALSE(pm::SetParent(a, a));
    EXPECT_EQ(PMERR_WINDOW_LOOP, pm::TakeLastError());
    EXPECT_FALSE(pm::SetOwner(a, c)) << "c is owned by a";
    EXPECT_EQ(PMERR_WINDOW_LOOP, pm::TakeLastError());
    EXPECT_TRUE(pm::SetOwner(a, b)) << "owning a descendant is no loop";
    EXPECT_EQ(HWND_DESKTOP, pm::QueryWindow(a, QW_PARENT)) << "nothing moved";
}

// ---- The queue ----------------------------------------------------------------------

TEST_F(PmTest, PostedMessagesForADestroyedWindowAreDropped) {
    // Claim: messages posted to a window that is then destroyed never arrive,
    // and nothing can be posted to it afterwards or while it is destroyed.
    HWND doomed = Make(HWND_DESKTOP, "doomed", 0, 0, 10, 10);
    HWND child = Make(doomed, "child", 0, 0, 5, 5);
    HWND other = Make(HWND_DESKTOP, "other", 20, 0, 10, 10);
    Pump();
    log.Clear();
    BOOL postedDuringDestroy = TRUE;
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (h == doomed && msg == WM_DESTROY) postedDuringDestroy = pm::PostMsg(doomed, WM_USER + 9);
        return false;
    };
    ASSERT_TRUE(pm::PostMsg(doomed, WM_USER + 1));
    ASSERT_TRUE(pm::PostMsg(child, WM_USER + 2));
    ASSERT_TRUE(pm::PostMsg(other, WM_USER + 3));
    ASSERT_TRUE(pm::PostMsg(doomed, WM_USER + 4));
    ASSERT_TRUE(pm::DestroyWindow(doomed));
    EXPECT_FALSE(postedDuringDestroy) << "no posting to a window being destroyed";
    EXPECT_EQ(1u, pm::QueryQueueCount()) << "only the other window's message is left";
    Pump();
    EXPECT_TRUE(log.Is("destroyed window", {
        {"doomed", WM_DESTROY, sent},
        {"child", WM_DESTROY, sent},
        {"other", WM_USER + 3, queued},
    }));
    pm::DiscardLastError();
    EXPECT_FALSE(pm::PostMsg(doomed, WM_USER + 5));
    EXPECT_EQ(PMERR_INVALID_HWND, pm::TakeLastError());
}

TEST_F(PmTest, CallsOnAnInvalidHandleAreRefusedWithTheError) {
    // Claim: every call on a handle that never existed or was destroyed fails,
    // records PMERR_INVALID_HWND and calls no procedure.
    HWND gone = Make(HWND_DESKTOP, "gone", 0, 0, 10, 10);
    ASSERT_TRUE(pm::DestroyWindow(gone));
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(gone, Make(HWND_DESKTOP, "new", 0, 0, 1, 1)) << "handles are not reused";
    log.Clear();
    struct Case {
        const char* call;
        std::function<bool(HWND)> fails;
    };
    const Case cases[] = {
        {"SendMsg", [](HWND h) { return pm::SendMsg(h, WM_USER + 1, 1, 2) == 0; }},
        {"PostMsg", [](HWND h) { return !pm::PostMsg(h, WM_USER + 1); }},
        {"DestroyWindow", [](HWND h) { return !pm::DestroyWindow(h); }},
        {"ShowWindow", [](HWND h) { return !pm::ShowWindow(h, TRUE); }},
        {"SetWindowPos", [](HWND h) { return !pm::SetWindowPos(h, 0, 1, 1, 1, 1, SWP_MOVE); }},
        {"SetFocus", [](HWND h) { return !pm::SetFocus(h); }},
        {"SetCapture", [](HWND h) { return !pm::SetCapture(h); }},
        {"QueryWindow", [](HWND h) { return pm::QueryWindow(h, QW_PARENT) == 0; }},
        {"SetWindowPtr", [](HWND h) { return !pm::SetWindowPtr(h, 0, nullptr); }},
        {"SetWindowText", [](HWND h) { return !pm::SetWindowText(h, "x"); }},
        {"InvalidateRect", [](HWND h) { return !pm::InvalidateRect(h, nullptr, TRUE); }},
        {"GetPS", [](HWND h) { return pm::GetPS(h) == nullptr; }},
        {"CreateWindow parent",
         [](HWND h) { return pm::CreateWindow(h, kRec, "x", 0, 0, 0, 1, 1) == 0; }},
        {"CreateWindow owner",
         [](HWND h) { return pm::CreateWindow(HWND_DESKTOP, kRec, "x", 0, 0, 0, 1, 1, h) == 0; }},
    };
    for (HWND bad : {gone, HWND(0x7777777)}) {
        for (const Case& c : cases) {
            pm::DiscardLastError();
            EXPECT_TRUE(c.fails(bad)) << c.call << " fails on " << bad;
            EXPECT_EQ(PMERR_INVALID_HWND, pm::TakeLastError()) << c.call << " records the error";
        }
    }
    EXPECT_TRUE(log.Is("no procedure called", {}));
}

TEST_F(PmTest, QueueHoldsItsSizeInOrderAndRefusesMore) {
    // Claim: the queue keeps 100 messages first in, first out; the 101st is
    // refused until one is taken.
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10);
    Pump();
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(pm::PostMsg(w, WM_USER + 1, i)) << "message " << i;
    EXPECT_FALSE(pm::PostMsg(w, WM_USER + 1, 100)) << "the full queue refuses";
    EXPECT_EQ(PMERR_QUEUE_FULL, pm::TakeLastError());
    QMSG q;
    ASSERT_TRUE(pm::GetMsg(hab, &q));
    EXPECT_EQ(0, q.mp1) << "the first posted comes first";
    EXPECT_TRUE(pm::PostMsg(w, WM_USER + 1, 100)) << "room again after one is taken";
    for (int i = 1; i <= 100; ++i) {
        ASSERT_TRUE(pm::GetMsg(hab, &q));
        EXPECT_EQ(i, q.mp1) << "in posting order";
    }
}

TEST_F(PmTest, LoopEndsAtQuitAndTheDefaultCloseQuits) {
    // Claim: the loop dispatches until WM_QUIT, which it does not dispatch;
    // what is posted after it stays; WM_CLOSE left to the default posts WM_QUIT.
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10);
    Pump();
    log.Clear();
    pm::PostMsg(w, WM_USER + 1);
    pm::PostMsg(0, WM_QUIT, 7);
    pm::PostMsg(w, WM_USER + 2);
    EXPECT_EQ(7, pm::RunMessageLoop(hab)) << "the loop returns the quit's parameter";
    EXPECT_TRUE(log.Is("loop", {{"w", WM_USER + 1, queued}}));
    EXPECT_EQ(1u, pm::QueryQueueCount());

    QMSG q;
    ASSERT_TRUE(pm::GetMsg(hab, &q));
    pm::SendMsg(w, WM_CLOSE);
    EXPECT_FALSE(pm::GetMsg(hab, &q)) << "WM_CLOSE's default processing posted WM_QUIT";
    EXPECT_EQ(w, q.hwnd);
}

TEST_F(PmTest, ProcessPendingLeavesQuitAndPeekCanLook) {
    // Claim: peeking without removing leaves the message; dispatching what is
    // pending stops at a WM_QUIT and leaves it for the main loop.
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10);
    Pump();
    log.Clear();
    pm::PostMsg(w, WM_USER + 1);
    QMSG q;
    ASSERT_TRUE(pm::PeekMsg(hab, &q, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(ULONG(WM_USER + 1), q.msg);
    EXPECT_EQ(1u, pm::QueryQueueCount()) << "still queued";
    pm::PostMsg(0, WM_QUIT);
    pm::PostMsg(w, WM_USER + 2);
    EXPECT_EQ(1u, pm::ProcessPending(hab));
    EXPECT_TRUE(log.Is("pending", {{"w", WM_USER + 1, queued}}));
    EXPECT_FALSE(pm::GetMsg(hab, &q)) << "the quit is still there";
    ASSERT_TRUE(pm::PeekMsg(hab, &q, 0, WM_USER + 2, WM_USER + 2));
    EXPECT_FALSE(pm::PeekMsg(hab, &q)) << "nothing else is waiting";
}

TEST_F(PmTest, ModalLoopRunsUntilDoneAndPassesQuitOn) {
    // Claim: a modal loop dispatches until its condition holds; a WM_QUIT
    // ends it early and is posted again for the loop outside.
    HWND dlg = Make(HWND_DESKTOP, "dlg", 0, 0, 10, 10);
    bool dismissed = false;
    g_behaviour = [&](HWND, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (msg == WM_USER + 2) dismissed = true;
        return false;
    };
    Pump();
    pm::PostMsg(dlg, WM_USER + 1);
    pm::PostMsg(dlg, WM_USER + 2);
    pm::PostMsg(dlg, WM_USER + 3);
    EXPECT_TRUE(pm::RunModalLoop(hab, [&] { return dismissed; }));
    EXPECT_EQ(1u, pm::QueryQueueCount()) << "the loop stopped right after the dismissal";

    dismissed = false;
    pm::PostMsg(0, WM_QUIT, 3);
    EXPECT_FALSE(pm::RunModalLoop(hab, [&] { return dismissed; })) << "the quit ends it";
    EXPECT_EQ(1u, pm::QueryQueueCount()) << "only the quit is left";
    QMSG q;
    EXPECT_FALSE(pm::GetMsg(hab, &q)) << "the quit was posted again";
    EXPECT_EQ(3, q.mp1);
}

TEST_F(PmTest, GetMsgWithNothingToComeEndsOrAsksTheIdleHook) {
    // Claim: headless, with nothing that could ever arrive, GetMsg returns a
    // WM_QUIT of its own instead of waiting for ever; an idle hook can feed it.
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10);
    Pump();
    QMSG q;
    EXPECT_FALSE(pm::GetMsg(hab, &q));
    EXPECT_EQ(ULONG(WM_QUIT), q.msg);
    EXPECT_EQ(PMERR_NO_INPUT, pm::TakeLastError());

    int calls = 0;
    pm::SetIdleHook([&] { return ++calls == 1 && pm::PostMsg(w, WM_USER + 4); });
    ASSERT_TRUE(pm::GetMsg(hab, &q)) << "the idle hook's message arrives";
    EXPECT_EQ(ULONG(WM_USER + 4), q.msg);
    EXPECT_FALSE(pm::GetMsg(hab, &q)) << "once the hook has nothing, the loop ends";
    EXPECT_EQ(2, calls);
}

TEST_F(PmTest, RunawaySendsStopWithAnError) {
    // Claim: a window that sends to itself without end is stopped at the
    // nesting limit with an error, not by a stack overflow.
    int depth = 0;
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
        if (msg == WM_USER + 2) *r = 5;
        if (msg != WM_USER + 1) return msg == WM_USER + 2;
        ++depth;
        *r = pm::SendMsg(h, WM_USER + 1);
        return true;
    };
    HWND w = Make(HWND_DESKTOP, "w", 0, 0, 10, 10);
    pm::SendMsg(w, WM_USER + 1);
    EXPECT_GT(depth, 100) << "ordinary nesting works";
    EXPECT_EQ(PMERR_SEND_TOO_DEEP, pm::TakeLastError());
    EXPECT_EQ(5, pm::SendMsg(w, WM_USER + 2)) << "sending works again afterwards";
}

TEST_F(PmTest, InputHooksRewriteOrSwallowKeysBeforeTheyAreTaken) {
    // Claim: an input hook sees keys as they are taken and can turn one into
    // a command for a frame (as accelerators do) or swallow it.
    HWND frame = Make(HWND_DESKTOP, "frame", 0, 0, 100, 100, WS_VISIBLE, 0, kRecFrame);
    HWND client = Make(frame, "client", 0, 0, 100, 100);
    pm::SetFocus(client);
    Pump();
    log.Clear();
    int id = pm::AddInputHook([&](QMSG& q) {
        if (q.msg != WM_CHAR || (pm::CharFlags(q.mp1) & KC_KEYUP)) return false;
        if (pm::CharCode(q.mp2) == 'x') return true;
        if (pm::CharCode(q.mp2) == 'c') {
            q = QMSG{frame, WM_COMMAND, pm::MPFromShorts(132, 0), pm::MPFromShorts(CMDSRC_ACCELERATOR, 0), q.time, q.ptl};
        }
        return false;
    });
    pm::InjectKey(0, 'x', TRUE);
    pm::InjectKey(0, 'c', TRUE);
    pm::InjectKey(0, 'd', TRUE);
    Pump();
    EXPECT_TRUE(log.Is("hooked keys", {
        {"frame", WM_COMMAND, queued | p1 | p2, pm::MPFromShorts(132, 0), pm::MPFromShorts(CMDSRC_ACCELERATOR, 0)},
        {"client", WM_CHAR, queued | p2, 0, pm::CharMsgMP2('d', 0)},
    }));
    pm::RemoveInputHook(id);
    pm::InjectKey(0, 'x', FALSE);
    Pump();
    EXPECT_TRUE(log.Is("hook removed", {{"client", WM_CHAR, queued}}));
}


TEST_F(PmTest, AWindowMayDestroyItselfWhileHandlingAnyMessage) {
    // Claim: a window that destroys itself in the middle of a message the
    // system delivers leaves the system sound (the sanitizers watch the rest)
    // and its handle dead.
    struct Case {
        ULONG msg;
        std::function<void(HWND)> provoke;
    };
    const Case cases[] = {
        {WM_PAINT, [&](HWND h) { pm::InvalidateRect(h, nullptr, FALSE); Pump(); }},
        {WM_BUTTON1DOWN, [&](HWND h) { POINTL p = At(h, 10, 10); pm::InjectClick(1, p.x, p.y, now += 1000); Pump(); }},
        {WM_BUTTON1CLICK, [&](HWND h) { POINTL p = At(h, 10, 10); pm::InjectClick(1, p.x, p.y, now += 1000); Pump(); }},
        {WM_SETFOCUS, [](HWND h) { pm::SetFocus(h); }},
        {WM_ACTIVATE, [](HWND h) { pm::SetActiveWindow(h); }},
        {WM_SIZE, [](HWND h) { pm::SetWindowPos(h, 0, 0, 0, 30, 30, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE); }},
        {WM_SHOW, [](HWND h) { pm::ShowWindow(h, FALSE); }},
        {WM_CHAR, [&](HWND h) { pm::SetFocus(h); pm::InjectKeyStroke(VK_ESC, 27); Pump(); }},
        {WM_USER + 1, [&](HWND h) { pm::PostMsg(h, WM_USER + 1); pm::PostMsg(h, WM_USER + 2); Pump(); }},
    };
    HWND bystander = Make(HWND_DESKTOP, "bystander", 300, 300, 10, 10, WS_VISIBLE, 0, kRecFrame);
    for (const Case& c : cases) {
        HWND victim = Make(HWND_DESKTOP, "victim", 0, 0, 20, 20, WS_VISIBLE, 0, kRecFrame);
        Make(victim, "child", 0, 0, 5, 5);
        Pump();
        g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
            if (h == victim && msg == c.msg) pm::DestroyWindow(h);
            return false;
        };
        c.provoke(victim);
        g_behaviour = nullptr;
        EXPECT_FALSE(pm::IsWindow(victim)) << MsgName(c.msg) << " destroyed the window";
        EXPECT_TRUE(pm::IsWindow(bystander));
        Pump();
    }
}

} // namespace
} // namespace pmtest
