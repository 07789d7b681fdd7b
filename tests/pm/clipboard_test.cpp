// The clipboard: formats put and read back within the program, private
// formats named in the atom table, the calls' errors, and on the X11
// display text shared with another X client in both directions.
#include "platform/pm/clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/pm/pmsys.h"
#include "tests/pm/pmtest.h"
#include "tests/pm/xvfb.h"

// Last: Xlib's macros (None, Bool, Status) would break the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pmtest {
namespace {

class ClipboardTest : public PmTest {
protected:
    // Puts data under formats as a program does: open, empty, set, close.
    bool Put(std::initializer_list<std::pair<ULONG, std::string>> items) {
        if (!pm::OpenClipbrd(hab)) return false;
        bool ok = pm::EmptyClipbrd(hab);
        for (const auto& [format, data] : items)
            ok = ok && pm::SetClipbrdData(hab, format, data.data(), static_cast<ULONG>(data.size()));
        return pm::CloseClipbrd(hab) && ok;
    }
    // The data of a format, or "(none)".
    std::string Get(ULONG format) {
        std::string data;
        if (!pm::OpenClipbrd(hab)) return "(not opened)";
        bool ok = pm::QueryClipbrdData(hab, format, &data);
        pm::CloseClipbrd(hab);
        return ok ? data : "(none)";
    }
};

TEST_F(ClipboardTest, PrivateFormatsAndTextRoundTrip) {
    // Claim: data put under a private format (an atom of its name) and
    // under CF_TEXT is read back byte for byte under the same format only;
    // emptying removes every format; the formats are listed in the order
    // they were put.
    ATOM form = pm::AddAtom("KVFORM");
    ATOM table = pm::AddAtom("KVTABLE");
    std::string record = std::string("Orders\xFF" "SELECT * FROM [Orders]\xFF", 31) + std::string(1, '\0') + "tail";
    ASSERT_TRUE(Put({{form, record}, {CF_TEXT, std::string("Orders\0", 7)}}));
    EXPECT_EQ(record, Get(form)) << "a private format keeps every byte, NUL and 0xFF included";
    EXPECT_EQ(std::string("Orders\0", 7), Get(CF_TEXT));
    EXPECT_EQ("(none)", Get(table)) << "another private format has nothing";
    EXPECT_EQ(PMERR_NO_CLIPBOARD_DATA, pm::TakeLastError());
    ULONG info = 0;
    EXPECT_TRUE(pm::QueryClipbrdFmtInfo(hab, form, &info)) << "format information needs no open clipboard";
    EXPECT_EQ(CFI_POINTER, info);

    ASSERT_TRUE(pm::OpenClipbrd(hab));
    EXPECT_EQ(form, pm::EnumClipbrdFmts(hab, 0));
    EXPECT_EQ(CF_TEXT, pm::EnumClipbrdFmts(hab, form));
    EXPECT_EQ(0u, pm::EnumClipbrdFmts(hab, CF_TEXT));
    EXPECT_TRUE(pm::CloseClipbrd(hab));

    ASSERT_TRUE(Put({{table, "Customers"}}));
    EXPECT_EQ("(none)", Get(form)) << "emptying dropped the form";
    EXPECT_EQ("(none)", Get(CF_TEXT)) << "and the text";
    EXPECT_EQ("Customers", Get(table));
    ASSERT_TRUE(Put({}));
    EXPECT_EQ("(none)", Get(table)) << "an emptied clipboard holds nothing";
}

TEST_F(ClipboardTest, CallsCheckTheOpenStateAndTheFormat) {
    // Claim: every call on the data needs the clipboard open, opening it
    // twice fails, and a format that is neither standard nor an atom in use
    // is refused; each failure leaves its code in the last-error record.
    std::string data;
    EXPECT_FALSE(pm::SetClipbrdData(hab, CF_TEXT, "x", 2));
    EXPECT_EQ(PMERR_CLIPBOARD_NOT_OPEN, pm::TakeLastError());
    EXPECT_FALSE(pm::QueryClipbrdData(hab, CF_TEXT, &data));
    EXPECT_EQ(PMERR_CLIPBOARD_NOT_OPEN, pm::TakeLastError());
    EXPECT_FALSE(pm::EmptyClipbrd(hab));
    EXPECT_FALSE(pm::CloseClipbrd(hab));
    ASSERT_TRUE(pm::OpenClipbrd(hab));
    EXPECT_FALSE(pm::OpenClipbrd(hab));
    EXPECT_EQ(PMERR_CLIPBOARD_OPEN, pm::TakeLastError());
    ATOM gone = pm::AddAtom("KVGONE");
    pm::DeleteAtom(gone);
    for (ULONG bad : {0u, 3u, ULONG(gone), 0xFFFFu}) {
        EXPECT_FALSE(pm::SetClipbrdData(hab, bad, "x", 2)) << "format " << bad;
        EXPECT_EQ(PMERR_INVALID_FORMAT, pm::TakeLastError()) << "format " << bad;
    }
    EXPECT_FALSE(pm::SetClipbrdData(hab, CF_TEXT, nullptr, 4)) << "bytes without data";
    EXPECT_TRUE(pm::SetClipbrdData(hab, CF_BITMAP, nullptr, 0)) << "an empty block is data too";
    EXPECT_TRUE(pm::CloseClipbrd(hab));
    EXPECT_EQ("", Get(CF_BITMAP));
}

// ---- Shared with other X clients ----------------------------------------------------------

// Another X client: it can own CLIPBOARD with a text, answering requests on
// a thread of its own, and it can ask the owner for the text.
class OtherClient {
public:
    explicit OtherClient(const std::string& display) {
        dpy_ = XOpenDisplay(display.c_str());
        if (!dpy_) return;
        win_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        prop_ = XInternAtom(dpy_, "OTHER_CLIENT", False);
        XSelectInput(dpy_, win_, PropertyChangeMask);
    }
    ~OtherClient() {
        StopOwning();
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }

    // Owns CLIPBOARD with text until StopOwning.
    void Own(const std::string& text) {
        text_ = text;
        XSetSelectionOwner(dpy_, clipboard_, win_, CurrentTime);
        XSync(dpy_, False);
        running_ = true;
        thread_ = std::thread([this] { Serve(); });
    }
    void StopOwning() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

    // Asks for the clipboard's text; the window system answers while pump
    // dispatches its messages.  "(no answer)" or "(refused)" when it fails.
    std::string Ask(const std::function<void()>& pump) {
        XConvertSelection(dpy_, clipboard_, utf8_, prop_, win_, CurrentTime);
        XFlush(dpy_);
        for (int i = 0; i < 100; ++i) {
            pump();
            XEvent ev;
            if (!XCheckTypedWindowEvent(dpy_, win_, SelectionNotify, &ev)) continue;
            if (ev.xselection.property == None) return "(refused)";
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(dpy_, win_, prop_, 0, 1 << 20, True, AnyPropertyType, &type, &format, &n, &after, &data);
            std::string text(reinterpret_cast<char*>(data), n);
            XFree(data);
            return type == utf8_ ? text : "(wrong type)";
        }
        return "(no answer)";
    }

private:
    void Serve() {
        while (running_) {
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type != SelectionRequest) continue;
                const XSelectionRequestEvent& req = ev.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = req.requestor;
                reply.selection = req.selection;
                reply.target = req.target;
                reply.time = req.time;
                reply.property = None;
                if (req.target == utf8_) {
                    XChangeProperty(dpy_, req.requestor, req.property, utf8_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
                    reply.property = req.property;
                }
                XSendEvent(dpy_, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
                XFlush(dpy_);
            }
            std::this_thread::yield();
        }
    }

    Display* dpy_ = nullptr;
    ::Window win_ = 0;
    Atom clipboard_ = 0, utf8_ = 0, prop_ = 0;
    std::string text_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

TEST(ClipboardX11Test, TextIsSharedWithAnotherXClient) {
    // Claim: on the X11 display, text the program puts on the clipboard is
    // what another X client gets; text another client copies is what the
    // program reads as CF_TEXT, and that copy drops the program's own
    // formats, as on one clipboard.
    X11Session session;
    std::string why;
    if (!session.Start(320, 240, &why)) GTEST_SKIP() << "X cannot start here: " << why;
    HAB hab = session.hab();
    ASSERT_NE(0u, hab) << "the X11 display opens on " << session.display();
    OtherClient other(session.display());
    ASSERT_TRUE(other.ok());
    auto pump = [hab] {
        pm::ProcessPending(hab);
        pm::WaitForInput(20);
    };

    ATOM form = pm::AddAtom("KVFORM");
    const std::string text = "Grüße, SELECT * FROM [Orders]";
    ASSERT_TRUE(pm::OpenClipbrd(hab));
    pm::EmptyClipbrd(hab);
    pm::SetClipbrdData(hab, CF_TEXT, text.c_str(), static_cast<ULONG>(text.size() + 1));
    pm::SetClipbrdData(hab, form, "Orders", 6);
    ASSERT_TRUE(pm::CloseClipbrd(hab));
    EXPECT_EQ(text, other.Ask(pump)) << "the other client gets the program's text, without its NUL";

    other.Own("from the other client");
    ASSERT_TRUE(PumpUntil(hab, [&] {
        ULONG info = 0;
        return !pm::QueryClipbrdFmtInfo(hab, form, &info);
    })) << "the other client's copy drops the program's formats";
    std::string got;
    ASSERT_TRUE(pm::OpenClipbrd(hab));
    EXPECT_TRUE(pm::QueryClipbrdData(hab, CF_TEXT, &got));
    EXPECT_EQ(std::string("from the other client") + '\0', got) << "read as CF_TEXT, ended by a NUL";
    EXPECT_EQ(CF_TEXT, pm::EnumClipbrdFmts(hab, 0)) << "the other client's text is listed";
    pm::CloseClipbrd(hab);
    other.StopOwning();

    ASSERT_TRUE(pm::OpenClipbrd(hab));
    pm::EmptyClipbrd(hab);
    pm::SetClipbrdData(hab, CF_TEXT, "again", 6);
    ASSERT_TRUE(pm::CloseClipbrd(hab));
    EXPECT_EQ("again", other.Ask(pump)) << "the program owns the clipboard again";
    ASSERT_TRUE(pm::OpenClipbrd(hab));
    pm::EmptyClipbrd(hab);
    ASSERT_TRUE(pm::CloseClipbrd(hab));
    EXPECT_EQ("(refused)", other.Ask(pump)) << "an emptied clipboard offers no text";
}

// Runs xclip on the display with the arguments, feeding it input and
// collecting what it writes, while pump keeps the window system answering.
// False when xclip cannot be run here.
bool RunXclip(const std::string& display, std::vector<std::string> args, const std::string& input,
              const std::function<void()>& pump, std::string* output, int* status) {
    int in[2], out[2];
    if (pipe(in) != 0) return false;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = {"DISPLAY=" + display, "PATH=/usr/bin:/bin"};
    args.insert(args.begin(), "xclip");
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xclip", &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    size_t written = 0;
    int inFd = in[1], outFd = out[0];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    for (int rounds = 0; outFd >= 0 && rounds < 20000; ++rounds) {
        pump();
        if (inFd >= 0) {
            ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (written == input.size() || (n < 0 && errno != EAGAIN)) {
                close(inFd);
                inFd = -1;
            }
        }
        char buf[65536];
        ssize_t n = read(outFd, buf, sizeof buf);
        if (n > 0) {
            output->append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            close(outFd);
            outFd = -1;
        } else {
            pollfd p{outFd, POLLIN, 0};
            poll(&p, 1, 1);
        }
    }
    if (inFd >= 0) close(inFd);
    if (outFd >= 0) close(outFd);
    waitpid(pid, status, 0);
    return true;
}

TEST(ClipboardX11Test, AMegabyteOfTextGoesToAndFromXclipInPieces) {
    // Claim: a text of more than a megabyte, far larger than one X request,
    // copied in the program reaches xclip whole, and the same size copied
    // by xclip is what the program reads: both ways in pieces (INCR).
    X11Session session;
    std::string why;
    if (!session.Start(320, 240, &why)) GTEST_SKIP() << "X cannot start here: " << why;
    HAB hab = session.hab();
    ASSERT_NE(0u, hab);
    auto pump = [hab] {
        pm::ProcessPending(hab);
        pm::WaitForInput(0);
    };
    std::string text;
    for (int i = 0; text.size() < (1 << 20) + 1000; ++i)
        text += "row " + std::to_string(i) + ": Gr\xC3\xBC\xC3\x9F" "e, [Orders].[Amount] > 100\n";

    ASSERT_TRUE(pm::OpenClipbrd(hab));
    pm::EmptyClipbrd(hab);
    ASSERT_TRUE(pm::SetClipbrdData(hab, CF_TEXT, text.c_str(), static_cast<ULONG>(text.size() + 1)));
    ASSERT_TRUE(pm::CloseClipbrd(hab));
    std::string got;
    int status = 0;
    if (!RunXclip(session.display(), {"-selection", "clipboard", "-o", "-t", "UTF8_STRING"}, "", pump, &got, &status))
        GTEST_SKIP() << "xclip cannot be run here (scripts/install-deps installs it)";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "xclip is not installed";
    EXPECT_EQ(text.size(), got.size()) << "xclip got the whole text";
    EXPECT_TRUE(got == text) << "byte for byte";

    std::string other = text;
    std::reverse(other.begin(), other.end());   // another text of the same size, still no NUL
    other = "from xclip " + std::to_string(other.size()) + "\n" + text;
    std::string read;
    bool served = false;
    // xclip takes the clipboard once it has read its input, serves one
    // request (the program's read), and ends.
    auto readWhileServed = [&] {
        pump();
        if (served) return;
        ASSERT_TRUE(pm::OpenClipbrd(hab));
        std::string t;
        if (pm::QueryClipbrdData(hab, CF_TEXT, &t) && t.size() > 1 && t.compare(0, 10, "from xclip") == 0) {
            read = t;
            served = true;
        }
        pm::CloseClipbrd(hab);
    };
    std::string ignored;
    ASSERT_TRUE(RunXclip(session.display(), {"-selection", "clipboard", "-i", "-quiet", "-loops", "1"}, other,
                         readWhileServed, &ignored, &status));
    ASSERT_TRUE(served) << "the program read xclip's text";
    EXPECT_EQ(other.size() + 1, read.size()) << "the whole text, and the NUL CF_TEXT ends with";
    EXPECT_TRUE(read.compare(0, other.size(), other) == 0) << "byte for byte";
}

} // namespace
} // namespace pmtest
