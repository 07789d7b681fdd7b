// A private Xvfb server for the tests of the X11 display, and a pump that
// waits on the X connection.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/pm/pmtypes.h"

namespace pmtest {

// An Xvfb server of the test's own; it chooses a free display number and
// reports it on a pipe when it is ready.  The server ends with the object.
class Xvfb {
public:
    // False, with the reason in why, when no server could be started.
    // screen is the screen's size, "WIDTHxHEIGHT".
    bool Start(std::string* why, const std::string& screen = "640x480");
    ~Xvfb();
    // The display name (":7").
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

// The window system on the X11 display of a private Xvfb server, with its
// message queue; both end with the object, the window system first.
class X11Session {
public:
    // False, with the reason in why, when no server could be started (a
    // test then skips); hab() is 0 when the display did not open on it.
    bool Start(int width, int height, std::string* why, const std::string& screen = "640x480");
    ~X11Session();
    HAB hab() const { return hab_; }
    const std::string& display() const { return server_.name(); }

private:
    Xvfb server_;
    HAB hab_ = 0;
};

// Dispatches until done() holds, waiting on the X connection; false when
// nothing more arrives for a few seconds.
bool PumpUntil(HAB hab, const std::function<bool()>& done);

} // namespace pmtest
