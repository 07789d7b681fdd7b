// Support for the window-system tests: the fixture, the recording classes
// and the message logs.
#include "tests/pm/pmtest.h"

#include <sstream>

#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "platform/pm/menu.h"

namespace pmtest {

// Runs tests on a headless 640 by 480 window system and records the messages that watched windows
// receive, to compare them with expected tables. The message spy hands each event to the log in
// g_log, which keeps it if the window has a known name and the filters let it through. Windows of
// the recording classes offer each message to g_behaviour first, so a test can answer in place of
// the default procedure. SetUp must come before windows are made; TearDown detaches the behaviour
// and the spy before the window system ends.
Behaviour g_behaviour;

namespace {

MsgLog* g_log = nullptr;

MRESULT RecProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT reply = 0;
    // A behaviour that returns true without writing the reply answers 0; one that returns false
    // may still have acted on the message, and default processing follows.
    if (g_behaviour && g_behaviour(hwnd, msg, mp1, mp2, &reply)) return reply;
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

const char* KindName(pm::SpyKind k) {
    switch (k) {
    case pm::SpyKind::Sent: return "sent";
    case pm::SpyKind::Dispatched: return "queued";
    default: return "posted";
    }
}

std::string Row(const std::string& window, ULONG msg, const char* how, MPARAM mp1, MPARAM mp2) {
    std::ostringstream os;
    os << window << " " << MsgName(msg) << " " << how << " mp1=" << std::hex << mp1
       << " mp2=" << mp2;
    return os.str();
}

} // namespace

std::string MsgName(ULONG msg) {
    static const std::map<ULONG, const char*> names = {
        {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_ENABLE, "WM_ENABLE"},
        {WM_SHOW, "WM_SHOW"}, {WM_MOVE, "WM_MOVE"}, {WM_SIZE, "WM_SIZE"},
        {WM_ADJUSTWINDOWPOS, "WM_ADJUSTWINDOWPOS"}, {WM_SETWINDOWPARAMS, "WM_SETWINDOWPARAMS"},
        {WM_QUERYWINDOWPARAMS, "WM_QUERYWINDOWPARAMS"}, {WM_HITTEST, "WM_HITTEST"},
        {WM_ACTIVATE, "WM_ACTIVATE"}, {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_PRESPARAMCHANGED, "WM_PRESPARAMCHANGED"}, {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"},
        {WM_PAINT, "WM_PAINT"}, {WM_TIMER, "WM_TIMER"}, {WM_COMMAND, "WM_COMMAND"}, {WM_CONTROL, "WM_CONTROL"},
        {WM_MINMAXFRAME, "WM_MINMAXFRAME"}, {WM_CHAR, "WM_CHAR"},
        {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"}, {WM_BUTTON1UP, "WM_BUTTON1UP"},
        {WM_BUTTON1CLICK, "WM_BUTTON1CLICK"}, {WM_BUTTON1DBLCLK, "WM_BUTTON1DBLCLK"},
        {WM_BUTTON2DOWN, "WM_BUTTON2DOWN"}, {WM_BUTTON2UP, "WM_BUTTON2UP"},
        {WM_BUTTON2CLICK, "WM_BUTTON2CLICK"}, {WM_BUTTON2DBLCLK, "WM_BUTTON2DBLCLK"},
        {WM_BUTTON3DOWN, "WM_BUTTON3DOWN"}, {WM_BUTTON3UP, "WM_BUTTON3UP"},
        {WM_BUTTON3CLICK, "WM_BUTTON3CLICK"}, {WM_BUTTON3DBLCLK, "WM_BUTTON3DBLCLK"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_HELP, "WM_HELP"},
        {WM_FORMATFRAME, "WM_FORMATFRAME"}, {WM_CALCFRAMERECT, "WM_CALCFRAMERECT"},
        {WM_QUERYFRAMECTLCOUNT, "WM_QUERYFRAMECTLCOUNT"}, {WM_UPDATEFRAME, "WM_UPDATEFRAME"},
        {WM_INITDLG, "WM_INITDLG"}, {WM_INITMENU, "WM_INITMENU"}, {WM_MENUSELECT, "WM_MENUSELECT"},
        {WM_MENUEND, "WM_MENUEND"}, {WM_QUERYDLGCODE, "WM_QUERYDLGCODE"},
    };
    auto it = names.find(msg);
    if (it != names.end()) return it->second;
    if (msg >= WM_USER) return "WM_USER+" + std::to_string(msg - WM_USER);
    return "msg " + std::to_string(msg);
}

MsgLog::MsgLog() { g_log = this; }

MsgLog::~MsgLog() {
    // A log made later may have taken over g_log, and must stay registered when this one goes.
    if (g_log == this) g_log = nullptr;
}

std::string MsgLog::NameOf(HWND hwnd) const {
    auto it = names_.find(hwnd);
    return it == names_.end() ? std::string() : it->second;
}

void MsgLog::OnEvent(const pm::SpyEvent& e) {
    // A queued message is recorded when it is dispatched, so its posting is not counted as well.
    if (e.kind == pm::SpyKind::Posted) return;
    // Names are learned from the window text before the filters apply, so a window gets its name
    // even while WM_CREATE itself is filtered out.
    if (e.msg == WM_CREATE) {
        auto* cs = pm::PtrFromMP<CREATESTRUCT>(e.mp2);
        for (const auto& c : classes_)
            if (cs && cs->pszClass && c == cs->pszClass) names_[e.hwnd] = cs->pszText;
    }
    auto it = names_.find(e.hwnd);
    if (it == names_.end()) return;
    // An empty only_ lets every message through; ignore_ is applied afterwards and wins for a
    // message in both.
    if (!only_.empty() && std::find(only_.begin(), only_.end(), e.msg) == only_.end()) return;
    if (std::find(ignore_.begin(), ignore_.end(), e.msg) != ignore_.end()) return;
    log_.push_back(Recorded{it->second, e.msg, e.kind, e.mp1, e.mp2});
}

::testing::AssertionResult MsgLog::Is(const char* context, const std::vector<MsgRow>& want) {
    size_t a = 0;
    bool ok = true;
    std::string why;
    // Matches greedily, in order. With rows A, optional B, C and a log of A, C, the B row is
    // skipped without advancing a, and C then matches. An optional row takes the first fitting
    // message even if a later required row needs it, so optional A, A fails against a single A.
    for (size_t w = 0; w < want.size() && ok; ++w) {
        const MsgRow& r = want[w];
        auto matches = [&](const Recorded& got) {
            if (got.window != r.window || got.msg != r.msg) return false;
            // A row with neither sent nor queued accepts both kinds, and parameters count only
            // when p1 or p2 is set.
            if ((r.flags & sent) && got.kind != pm::SpyKind::Sent) return false;
            if ((r.flags & queued) && got.kind != pm::SpyKind::Dispatched) return false;
            if ((r.flags & p1) && got.mp1 != r.mp1) return false;
            if ((r.flags & p2) && got.mp2 != r.mp2) return false;
            return true;
        };
        if (a < log_.size() && matches(log_[a])) {
            ++a;
        } else if (!(r.flags & optional)) {
            ok = false;
            why = "row " + std::to_string(w) + " (" + r.window + " " + MsgName(r.msg) + ") not matched";
        }
    }
    // Leftover messages fail the check, so an empty table claims that nothing was recorded.
    if (ok && a != log_.size()) {
        ok = false;
        why = "unexpected messages after the table";
    }
    if (ok) {
        // Both outcomes empty the log, so the next check sees only messages that came after this
        // one.
        log_.clear();
        return ::testing::AssertionSuccess();
    }
    std::ostringstream os;
    os << context << ": " << why << "\n  expected:\n";
    for (const auto& r : want)
        os << "    " << Row(r.window, r.msg, (r.flags & sent) ? "sent" : (r.flags & queued) ? "queued" : "any",
                          r.mp1, r.mp2)
           << ((r.flags & optional) ? " (optional)" : "") << "\n";
    os << "  got:\n";
    for (const auto& g : log_) os << "    " << Row(g.window, g.msg, KindName(g.kind), g.mp1, g.mp2) << "\n";
    log_.clear();
    return ::testing::AssertionFailure() << os.str();
}

void PmTest::SetUp() {
    pm::DisplayOptions opt;
    opt.kind = pm::DisplayKind::Headless;
    opt.width = 640;
    opt.height = 480;
    hab = pm::Initialize(opt);
    ASSERT_NE(0u, hab) << "the headless window system starts";
    ASSERT_NE(0u, pm::CreateMsgQueue(hab, 100)) << "the message queue is made";
    // The window system takes its time from the fixture's now, not from a real clock.
    pm::SetClock([this] { return now; });
    ASSERT_TRUE(pm::RegisterClass(hab, kRec, RecProc, CS_MOVENOTIFY, 2));
    ASSERT_TRUE(pm::RegisterClass(hab, kRecFrame, RecProc, CS_FRAME, 2));
    ASSERT_TRUE(pm::RegisterClass(hab, kRecHit, RecProc, CS_HITTEST, 2));
    // Must precede the creation of any window to be logged, since names are picked up at
    // WM_CREATE.
    log.WatchClass(kRec);
    log.WatchClass(kRecFrame);
    log.WatchClass(kRecHit);
    pm::SetMessageSpy([](const pm::SpyEvent& e) {
        if (g_log) g_log->OnEvent(e);
    });
    Pump();   // the desktop's first paint
    // Errors left by the setup would otherwise show up in a test that reads the last error.
    pm::DiscardLastError();
}

void PmTest::TearDown() {
    // Cleared before Terminate, so that messages sent while it runs reach neither a test's lambda
    // nor the log.
    g_behaviour = nullptr;
    pm::SetMessageSpy(nullptr);
    if (pm::IsInitialized()) pm::Terminate(hab);
}

HWND PmTest::Make(HWND parent, const char* name, LONG x, LONG y, LONG cx, LONG cy, ULONG style,
                  HWND owner, const char* cls, ULONG id) {
    // The name becomes the window text, which is what the log's rows call the window.
    return pm::CreateWindow(parent, cls, name, style, x, y, cx, cy, owner, HWND_TOP, id);
}

POINTL PmTest::At(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    pm::MapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

} // namespace pmtest
