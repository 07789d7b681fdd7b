// Support for the window-system tests: a fixture that starts the window
// system on a headless desktop with recording window classes, and message
// logs compared against tables of expected messages.
//
// A log records every message delivered to the windows it watches: windows
// of the recording classes are watched from their WM_CREATE on and named by
// their window text.  An expected row is { window, message, flags, mp1, mp2 }:
// flags say whether the message must come by send or from the queue and
// which parameters must match; `optional` rows may be missing.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace pmtest {

// Flags of an expected row.
constexpr unsigned sent = 0x01;      // delivered by a send
constexpr unsigned queued = 0x02;    // delivered from the queue by DispatchMsg
constexpr unsigned p1 = 0x04;        // mp1 must match
constexpr unsigned p2 = 0x08;        // mp2 must match
constexpr unsigned optional = 0x10;  // may be missing

struct MsgRow {
    const char* window;
    ULONG msg;
    unsigned flags = 0;
    MPARAM mp1 = 0;
    MPARAM mp2 = 0;
};

struct Recorded {
    std::string window;
    ULONG msg;
    pm::SpyKind kind;
    MPARAM mp1;
    MPARAM mp2;
};

// The name of a message, for dumps.
std::string MsgName(ULONG msg);

class MsgLog {
public:
    MsgLog();
    ~MsgLog();
    // Watches the windows of a class from their creation on.
    void WatchClass(const char* className) { classes_.push_back(className); }
    // Watches one window under a name.
    void Watch(HWND hwnd, const char* name) { names_[hwnd] = name; }
    // From now on only these messages are kept (empty: all); the log is
    // cleared.
    void Only(std::initializer_list<ULONG> msgs) {
        only_.assign(msgs);
        log_.clear();
    }
    // Messages never kept.
    void Ignore(std::initializer_list<ULONG> msgs) { ignore_.insert(ignore_.end(), msgs); }
    void Clear() { log_.clear(); }
    const std::vector<Recorded>& entries() const { return log_; }
    // The name of a watched window ("" when not watched).
    std::string NameOf(HWND hwnd) const;

    // Compares what was recorded with the table; on a mismatch the failure
    // shows both sequences.  The log is cleared afterwards.
    ::testing::AssertionResult Is(const char* context, std::initializer_list<MsgRow> rows) {
        return Is(context, std::vector<MsgRow>(rows));
    }
    ::testing::AssertionResult Is(const char* context, const std::vector<MsgRow>& rows);

    // Called by the fixture's message spy.
    void OnEvent(const pm::SpyEvent& e);

private:
    std::vector<std::string> classes_;
    std::map<HWND, std::string> names_;
    std::vector<ULONG> only_;
    std::vector<ULONG> ignore_;
    std::vector<Recorded> log_;
};

// What the recording classes' procedure does besides recording: a test sets
// it to handle messages; answering true with *reply set ends the message,
// false passes it to the default window procedure.
using Behaviour = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT*)>;
extern Behaviour g_behaviour;

// Recording classes: "rec" (two window words), "recframe" (a frame), and
// "rechit" (asked WM_HITTEST).
constexpr const char* kRec = "rec";
constexpr const char* kRecFrame = "recframe";
constexpr const char* kRecHit = "rechit";

class PmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates a recording window named (and titled) name.
    HWND Make(HWND parent, const char* name, LONG x, LONG y, LONG cx, LONG cy,
              ULONG style = WS_VISIBLE, HWND owner = 0, const char* cls = kRec, ULONG id = 0);
    // Dispatches everything waiting (posted, input, painting).
    void Pump() { pm::ProcessPending(hab); }
    // Desktop point of a window point.
    POINTL At(HWND hwnd, LONG x, LONG y);

    HAB hab = 0;
    ULONG now = 10000;   // the clock the window system reads
    MsgLog log;
};

} // namespace pmtest
