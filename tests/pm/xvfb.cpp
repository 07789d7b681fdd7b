// A private Xvfb server for the tests of the X11 display.
#include "tests/pm/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"

// Starts a private Xvfb process, opens the pm layer on it and pumps messages until a test's
// condition holds. The server must come first, since the display name it reports goes into the
// options for pm::Initialize. Teardown runs the other way: the session ends pm in its destructor
// body, before its server member is destroyed and the process killed.
extern char** environ;

namespace pmtest {

bool Xvfb::Start(std::string* why, const std::string& screen) {
    auto fail = [why](const char* text) {
        *why = text;
        return false;
    };
    int fds[2];
    if (pipe(fds) != 0) return fail("no pipe");
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen + "x24",
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    // These pointers lead into args, so args must not change before the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read returns 0 if the server exits early, instead of
    // poll waiting out its 20 seconds.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid_ = 0;
        return fail("Xvfb is not installed or cannot be started");
    }
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 20000) <= 0) break;
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    // pid_ stays set here, so the destructor still stops and reaps the child.
    if (number.find('\n') == std::string::npos) return fail("Xvfb did not report a display");
    name_ = ":" + number.substr(0, number.find('\n'));
    return true;
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool X11Session::Start(int width, int height, std::string* why, const std::string& screen) {
    if (!server_.Start(why, screen)) return false;
    pm::DisplayOptions opt;
    opt.kind = pm::DisplayKind::X11;
    opt.x11Display = server_.name();
    opt.width = width;
    opt.height = height;
    hab_ = pm::Initialize(opt);
    if (hab_ && !pm::CreateMsgQueue(hab_, 100)) {
        pm::Terminate(hab_);
        hab_ = 0;
    }
    // True means only that the server runs; callers check hab_, which is 0 if pm or its queue
    // failed.
    return true;
}

X11Session::~X11Session() {
    if (pm::IsInitialized()) pm::Terminate(hab_);
}

bool PumpUntil(HAB hab, const std::function<bool()>& done) {
    for (int idle = 0; idle < 25 && !done();) {
        // Only a round with no message and no input counts towards the 25, so steady traffic
        // extends the wait.
        if (pm::ProcessPending(hab) == 0 && !pm::WaitForInput(200)) ++idle;
    }
    return done();
}

} // namespace pmtest
