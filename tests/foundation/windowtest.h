// Support for the window toolkit's tests: a fixture with an application
// object and the window system started through the framework on a headless
// desktop, a recorder of message boxes, and a window object that logs the
// messages it handles.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/window.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/headless.h"

namespace kvtest {

using tbytest::BoxRecorder;

// One message as a logging window saw it.
struct Seen {
    std::string window;
    ULONG msg;
    bool operator==(const Seen& o) const { return window == o.window && msg == o.msg; }
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.window << ":" << s.msg;
}

// A window object that logs the messages of `kept` (all when empty) into a
// shared log under its name, and lets a test handle messages through
// `handler` (answer true with *reply set to end the message).
class LogWindow : public KVWINDOW {
public:
    using Handler = std::function<bool(LogWindow&, ULONG, MPARAM, MPARAM, MRESULT*)>;
    LogWindow(std::string name, std::vector<Seen>* log, std::vector<ULONG> kept = {})
        : name_(std::move(name)), log_(log), kept_(std::move(kept)) {}

    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        bool keep = kept_.empty();
        for (ULONG k : kept_) keep = keep || k == msg;
        if (keep && log_) log_->push_back({name_, msg});
        if (msg == WM_CREATE) hwndAtCreate = hwnd;
        MRESULT reply = 0;
        if (handler && handler(*this, msg, mp1, mp2, &reply)) return reply;
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }

    const std::string& name() const { return name_; }
    Handler handler;
    HWND hwndAtCreate = 0;   // hwnd as the object saw it in WM_CREATE

private:
    std::string name_;
    std::vector<Seen>* log_;
    std::vector<ULONG> kept_;
};

// The application object and the window system, started as the program
// starts them, on a headless desktop of 640 by 480.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        ASSERT_EQ(0, InitWindowSystem(tbytest::HeadlessDisplay())) << GetErrorText();
        pm::ProcessPending(app.anchorBlock);   // the desktop's first paint
    }
    void TearDown() override {
        TermWindowSystem();
        ClearError();
    }
    void Pump() { pm::ProcessPending(app.anchorBlock); }

    KVAPPBASE app;
};

} // namespace kvtest
