// The window framework binds objects to windows, hands out ids, places
// windows top-down, records every failing window operation with its text,
// and tells of a window without an object only once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pm/frame.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "tests/foundation/windowtest.h"

namespace kvtest {
namespace {

constexpr const char* kPlain = "plain";   // a foreign class: its own procedure, one word

class FrameworkTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(pm::RegisterClass(app.anchorBlock, kPlain, pm::DefWindowProc, 0, 1));
    }
    std::vector<Seen> log;
};

// A window that creates a child of its own while it handles WM_CREATE.
class ParentWindow : public LogWindow {
public:
    explicit ParentWindow(std::vector<Seen>* log)
        : LogWindow("parent", log, {WM_CREATE, WM_DESTROY, WM_USER}), child("child", log, {WM_CREATE, WM_DESTROY, WM_USER}) {
        handler = [this](LogWindow&, ULONG msg, MPARAM, MPARAM, MRESULT* reply) {
            if (msg == WM_CREATE) childStatus = child.CreateChild(hwnd, "child", WS_VISIBLE, 0, 0, 20, 20);
            if (msg != WM_USER) return false;
            *reply = 42;
            return true;
        };
    }
    LogWindow child;
    long childStatus = -1;
};

TEST_F(FrameworkTest, DerivedObjectsAreBoundAndTheirWndProcGetsTheMessages) {
    // Claim: each object receives its own window's messages from WM_CREATE
    // on, with hwnd already set, also when created inside another's
    // WM_CREATE; word 0 finds the derived object; the creation slot is empty
    // afterwards; a send returns the derived WndProc's reply.
    ParentWindow parent(&log);
    ASSERT_EQ(0, parent.CreateChild(HWND_DESKTOP, "parent", WS_VISIBLE, 10, 10, 200, 100));
    EXPECT_EQ(0, parent.childStatus) << "the nested creation succeeded";
    EXPECT_NE(0u, parent.hwnd);
    EXPECT_EQ(parent.hwnd, parent.hwndAtCreate) << "hwnd is set before WM_CREATE is handled";
    EXPECT_EQ(parent.child.hwnd, parent.child.hwndAtCreate);
    EXPECT_EQ(parent.hwnd, pm::QueryWindow(parent.child.hwnd, QW_PARENT));
    EXPECT_EQ(&parent, WindowFromHandle(parent.hwnd)) << "word 0 holds the object";
    EXPECT_EQ(&parent.child, WindowFromHandle(parent.child.hwnd));
    EXPECT_EQ(nullptr, app.creatingWindow) << "the slot is emptied once the window took it";
    EXPECT_EQ(KV_CLASSNAME, pm::QueryClassName(parent.hwnd));

    MRESULT reply = 0;
    EXPECT_EQ(0, parent.SendMsg(WM_USER, 0, 0, &reply));
    EXPECT_EQ(42, reply) << "the derived WndProc answered";
    EXPECT_EQ(0, parent.child.PostMsg(WM_USER));
    Pump();
    EXPECT_EQ(0, parent.Destroy());
    EXPECT_EQ(0u, parent.hwnd);
    EXPECT_EQ(0u, parent.child.hwnd) << "the child's object knows its window went with the parent";
    std::vector<Seen> expected = {
        {"parent", WM_CREATE}, {"child", WM_CREATE}, {"parent", WM_USER}, {"child", WM_USER},
        {"parent", WM_DESTROY}, {"child", WM_DESTROY},
    };
    EXPECT_EQ(expected, log);
    EXPECT_EQ(0, GetErrorCode()) << GetErrorText();
}

TEST_F(FrameworkTest, IdsCountFromOneThousandOnlyForWindowsWithoutOne) {
    // Claim: automatic ids are 1000, 1001, ...; a given id is used as it is
    // and does not advance the counter.
    LogWindow a("a", nullptr), b("b", nullptr), c("c", nullptr), d("d", nullptr);
    ASSERT_EQ(0, a.CreateChild(HWND_DESKTOP, "a", 0, 0, 0, 10, 10));
    ASSERT_EQ(0, b.CreateChild(HWND_DESKTOP, "b", 0, 0, 0, 10, 10, 55));
    ASSERT_EQ(0, c.Create(HWND_DESKTOP, kPlain, "c", 0, 0, 0, 10, 10));
    ASSERT_EQ(0, d.CreateChild(HWND_DESKTOP, "d", 0, 0, 0, 10, 10));
    struct {
        LogWindow& w;
        unsigned long id;
    } cases[] = {{a, 1000}, {b, 55}, {c, 1001}, {d, 1002}};
    for (auto& k : cases) {
        EXPECT_EQ(k.id, k.w.id) << k.w.name();
        EXPECT_EQ(k.id, pm::QueryWindowId(k.w.hwnd)) << k.w.name();
    }
    EXPECT_EQ(&c, WindowFromHandle(c.hwnd)) << "a foreign window carries its object too";
}

TEST_F(FrameworkTest, DeletingThroughTheBaseRunsTheDerivedDestructorAndDestroysTheWindow) {
    // Claim: the destructor is virtual; the window and its frame-less
    // binding go with the object.
    struct Tracked : LogWindow {
        explicit Tracked(bool* gone) : LogWindow("t", nullptr), gone_(gone) {}
        ~Tracked() override { *gone_ = true; }
        bool* gone_;
    };
    bool gone = false;
    KVWINDOW* w = new Tracked(&gone);
    ASSERT_EQ(0, w->CreateChild(HWND_DESKTOP, "t", WS_VISIBLE, 0, 0, 10, 10));
    HWND h = w->hwnd;
    delete w;
    EXPECT_TRUE(gone) << "the derived destructor ran";
    EXPECT_FALSE(pm::IsWindow(h)) << "the window went with its object";
}

TEST_F(FrameworkTest, AnObjectMayDeleteItselfWhileItsWindowIsDestroyed) {
    // Claim: an object deleted by its own WM_DESTROY handler is not touched
    // afterwards, whether its window goes through Destroy or with its
    // parent (the sanitizer catches any use after free).
    struct SelfDeleting : LogWindow {
        explicit SelfDeleting(int* deleted) : LogWindow("s", nullptr), deleted_(deleted) {
            handler = [this](LogWindow&, ULONG msg, MPARAM, MPARAM, MRESULT*) {
                if (msg == WM_DESTROY) delete this;
                return msg == WM_DESTROY;
            };
        }
        ~SelfDeleting() override { ++*deleted_; }
        int* deleted_;
    };
    int deleted = 0;
    auto* direct = new SelfDeleting(&deleted);
    ASSERT_EQ(0, direct->CreateChild(HWND_DESKTOP, "s", 0, 0, 0, 10, 10));
    EXPECT_EQ(0, direct->Destroy());
    EXPECT_EQ(1, deleted);

    LogWindow parent("p", nullptr);
    ASSERT_EQ(0, parent.CreateChild(HWND_DESKTOP, "p", 0, 0, 0, 50, 50));
    auto* child = new SelfDeleting(&deleted);
    ASSERT_EQ(0, child->CreateChild(parent.hwnd, "s", 0, 0, 0, 10, 10));
    EXPECT_EQ(0, parent.Destroy());
    EXPECT_EQ(2, deleted);
}

TEST_F(FrameworkTest, PostingWithoutAWindowRecordsWindowNotOpen) {
    // Claim: a post to an object whose window is gone (never made, destroyed,
    // or gone with its parent) returns 609 and records "Window not open."
    // with its location; Close posts WM_CLOSE the same way.
    LogWindow parent("p", nullptr), child("c", nullptr), never("n", nullptr);
    ASSERT_EQ(0, parent.CreateChild(HWND_DESKTOP, "p", 0, 0, 0, 50, 50));
    ASSERT_EQ(0, child.CreateChild(parent.hwnd, "c", 0, 0, 0, 10, 10));
    ASSERT_EQ(0, parent.Destroy());
    EXPECT_EQ(0, never.Destroy()) << "destroying nothing is no error";
    struct {
        const char* what;
        std::function<long()> call;
    } cases[] = {
        {"never created", [&] { return never.PostMsg(WM_USER); }},
        {"destroyed", [&] { return parent.PostMsg(WM_USER); }},
        {"gone with its parent", [&] { return child.PostMsg(WM_USER); }},
        {"closed", [&] { return child.Close(); }},
    };
    for (auto& c : cases) {
        ClearError();
        EXPECT_EQ(ERR_WINDOW_NOT_OPEN, c.call()) << c.what;
        EXPECT_EQ(ERR_WINDOW_NOT_OPEN, GetErrorCode()) << c.what << ": the failure is recorded";
        EXPECT_STREQ("Window not open.", GetErrorText()) << c.what;
        EXPECT_EQ(0, std::strncmp("\n\nLOC: window.cpp:", GetErrorLocation(), 18))
            << c.what << ": " << GetErrorLocation();
    }
}

TEST_F(FrameworkTest, FailingWrappersRecordTheWindowSystemsErrorAndText) {
    // Claim: every wrapper on a window that no longer exists returns the
    // window system's error and records it with its text and this module's
    // location; other refusals carry their own texts.
    LogWindow stale("stale", nullptr);
    ASSERT_EQ(0, stale.Create(HWND_DESKTOP, kPlain, "x", 0, 0, 0, 10, 10));
    ASSERT_TRUE(pm::DestroyWindow(stale.hwnd));   // behind the object's back: hwnd stays
    long flag = 0, value = 0;
    uintptr_t word = 0;
    RECTL rect{};
    HPS hps = nullptr;
    KVSTRING text;
    LONG font = 8;
    struct {
        const char* what;
        std::function<long()> call;
    } onStale[] = {
        {"Show", [&] { return stale.Show(); }},
        {"Hide", [&] { return stale.Hide(); }},
        {"Activate", [&] { return stale.Activate(); }},
        {"Deactivate", [&] { return stale.Deactivate(); }},
        {"Enable", [&] { return stale.Enable(); }},
        {"Disable", [&] { return stale.Disable(); }},
        {"IsActive", [&] { return stale.IsActive(&flag); }},
        {"IsMinimized", [&] { return stale.IsMinimized(&flag); }},
        {"IsVisible", [&] { return stale.IsVisible(&flag); }},
        {"Move", [&] { return stale.Move(1, 1); }},
        {"Size", [&] { return stale.Size(5, 5); }},
        {"SetPos", [&] { return stale.SetPos(1, 1, 5, 5); }},
        {"GetLeft", [&] { return stale.GetLeft(&value); }},
        {"GetBottom", [&] { return stale.GetBottom(&value); }},
        {"QueryRect", [&] { return stale.QueryRect(&rect); }},
        {"Invalidate", [&] { return stale.Invalidate(); }},
        {"GetPS", [&] { return stale.GetPS(&hps); }},
        {"InvertBox", [&] { return stale.InvertBox(0, 0, 3, 3); }},
        {"InvertLine", [&] { return stale.InvertLine(0, 0, 3, 3); }},
        {"SetPresParam", [&] { return stale.SetPresParam(PP_FOREGROUNDCOLORINDEX, sizeof font, &font); }},
        {"QueryULong", [&] { return stale.QueryULong(0, &word); }},
        {"SetULong", [&] { return stale.SetULong(0, 1); }},
        {"SetCapture", [&] { return stale.SetCapture(); }},
        {"SetFocus", [&] { return stale.SetFocus(); }},
        {"SetText", [&] { return stale.SetText("t"); }},
        {"GetText", [&] { return stale.GetText(text); }},
        {"PostMsg", [&] { return stale.PostMsg(WM_USER); }},
        {"Destroy", [&] { return stale.Destroy(); }},
    };
    for (auto& c : onStale) {
        ClearError();
        EXPECT_EQ(static_cast<long>(PMERR_INVALID_HWND), c.call()) << c.what;
        EXPECT_EQ(static_cast<long>(PMERR_INVALID_HWND), GetErrorCode()) << c.what;
        EXPECT_STREQ("Invalid window handle.", GetErrorText()) << c.what;
        EXPECT_EQ(0, std::strncmp("\n\nLOC: window.cpp:", GetErrorLocation(), 18))
            << c.what << ": " << GetErrorLocation();
        EXPECT_EQ(0u, pm::TakeLastError()) << c.what << ": the window system's record was taken";
    }
    EXPECT_EQ(0u, stale.hwnd) << "Destroy clears the handle even when it fails";

    LogWindow live("live", nullptr), holder("holder", nullptr), refused("refused", nullptr),
        wrongClass("wrong", nullptr);
    ASSERT_EQ(0, live.CreateChild(HWND_DESKTOP, "live", WS_VISIBLE, 0, 0, 10, 10));
    ASSERT_EQ(0, holder.CreateChild(HWND_DESKTOP, "holder", WS_VISIBLE, 20, 0, 10, 10));
    ASSERT_EQ(0, holder.SetCapture());
    refused.handler = [](LogWindow&, ULONG msg, MPARAM, MPARAM, MRESULT* reply) {
        if (msg != WM_CREATE) return false;
        KV_SETERROR(600);
        *reply = 1;
        return true;
    };
    struct {
        const char* what;
        std::function<long()> call;
        long code;
        const char* text;
    } others[] = {
        {"an unknown class", [&] { return wrongClass.Create(HWND_DESKTOP, "nosuch", "", 0, 0, 0, 1, 1); },
         static_cast<long>(PMERR_CLASS_NOT_FOUND), "The window class is not registered."},
        {"a WM_CREATE that refuses with its own error",
         [&] { return refused.CreateChild(HWND_DESKTOP, "", 0, 0, 0, 1, 1); }, 600,
         "Create window failed."},
        {"a window word out of range", [&] { return live.QueryULong(7, &word); },
         static_cast<long>(PMERR_INVALID_INDEX), "Invalid index."},
        {"a capture held by another", [&] { return live.SetCapture(); },
         static_cast<long>(PMERR_CAPTURE_HELD), "Another window has captured the mouse."},
    };
    for (auto& c : others) {
        ClearError();
        EXPECT_EQ(c.code, c.call()) << c.what;
        EXPECT_EQ(c.code, GetErrorCode()) << c.what;
        EXPECT_STREQ(c.text, GetErrorText()) << c.what;
    }
    EXPECT_EQ(0u, refused.hwnd) << "a refused creation leaves no handle";
    EXPECT_EQ(0, holder.ReleaseCapture());
}

TEST_F(FrameworkTest, AFullQueueFailsThePostAndRecordsIt) {
    // Claim: a post the queue has no room for is recorded with the window
    // system's text instead of being lost silently.
    LogWindow w("w", nullptr);
    ASSERT_EQ(0, w.CreateChild(HWND_DESKTOP, "w", 0, 0, 0, 10, 10));
    long rc = 0;
    for (int i = 0; i < 101 && rc == 0; ++i) rc = w.PostMsg(WM_USER, i);
    EXPECT_EQ(static_cast<long>(PMERR_QUEUE_FULL), rc);
    EXPECT_STREQ("The message queue is full.", GetErrorText());
}

TEST_F(FrameworkTest, ASuccessfulCallDiscardsAStaleWindowSystemError) {
    // Claim: after a wrapper succeeds the window system holds no error, so a
    // failure recorded later never reports an old one.
    LogWindow w("w", nullptr);
    ASSERT_EQ(0, w.CreateChild(HWND_DESKTOP, "w", 0, 0, 0, 10, 10));
    std::function<long()> calls[] = {
        [&] { return w.Show(); },
        [&] { return w.SetText("text"); },
        [&] { return w.Invalidate(); },
        [&] { return w.SendMsg(WM_NULL, 0, 0); },
    };
    for (auto& call : calls) {
        pm::Fail(PMERR_INVALID_PARAMETER);
        EXPECT_EQ(0, call());
        EXPECT_EQ(0u, pm::TakeLastError()) << "the stale error is gone";
    }
}

TEST_F(FrameworkTest, PositionsAreMeasuredFromTheParentsTopLeftCorner) {
    // Claim: x and y are top-down in the parent; Size keeps the top edge;
    // the window system's own y is the parent height less y and height.
    LogWindow parent("p", nullptr), child("c", nullptr);
    ASSERT_EQ(0, parent.CreateChild(HWND_DESKTOP, "p", WS_VISIBLE, 0, 0, 300, 200));
    ASSERT_EQ(0, child.CreateChild(parent.hwnd, "c", WS_VISIBLE, 10, 0, 50, 40));
    struct {
        const char* step;
        std::function<long()> call;
        long x, top, cx, cy, pmY;
    } steps[] = {
        {"created at the top edge", [] { return 0L; }, 10, 0, 50, 40, 160},
        {"Size keeps the top", [&] { return child.Size(50, 80); }, 10, 0, 50, 80, 120},
        {"Move keeps the size", [&] { return child.Move(20, 30); }, 20, 30, 50, 80, 90},
        {"SetPos", [&] { return child.SetPos(5, 5, 10, 10); }, 5, 5, 10, 10, 185},
        {"Size from a lower top", [&] { return child.Size(30, 4); }, 5, 5, 30, 4, 191},
    };
    for (auto& s : steps) {
        ASSERT_EQ(0, s.call()) << s.step;
        long x, top, cx, cy, right, bottom;
        ASSERT_EQ(0, child.QueryPos(&x, &top, &cx, &cy));
        EXPECT_EQ(s.x, x) << s.step;
        EXPECT_EQ(s.top, top) << s.step;
        EXPECT_EQ(s.cx, cx) << s.step;
        EXPECT_EQ(s.cy, cy) << s.step;
        ASSERT_EQ(0, child.GetRight(&right));
        ASSERT_EQ(0, child.GetBottom(&bottom));
        EXPECT_EQ(s.x + s.cx - 1, right) << s.step;
        EXPECT_EQ(s.top + s.cy - 1, bottom) << s.step;
        SWP swp;
        ASSERT_TRUE(pm::QueryWindowPos(child.hwnd, &swp));
        EXPECT_EQ(s.pmY, swp.y) << s.step << ": the window system's y";
    }
    RECTL r;
    ASSERT_EQ(0, child.QueryRect(&r));
    EXPECT_EQ(30, r.xRight);
    EXPECT_EQ(4, r.yTop);
    long visible = -1, minimized = -1;
    EXPECT_EQ(0, child.IsVisible(&visible));
    EXPECT_EQ(1, visible);
    EXPECT_EQ(0, child.Hide());
    EXPECT_EQ(0, child.IsVisible(&visible));
    EXPECT_EQ(0, visible);
    EXPECT_EQ(0, child.IsMinimized(&minimized));
    EXPECT_EQ(0, minimized);
}

TEST_F(FrameworkTest, InvertedFiguresDrawnTwiceRestoreThePixels) {
    // Claim: InvertBox and InvertLine change the pixels of their figure and
    // nothing else, and the second drawing restores every pixel.
    LogWindow w("w", nullptr);
    w.handler = [](LogWindow& self, ULONG msg, MPARAM, MPARAM, MRESULT* reply) {
        if (msg != WM_PAINT) return false;
        HPS hps = pm::BeginPaint(self.hwnd);
        for (int x = 0; x < 40; ++x)
            gpi::FillRect(hps, RECTL{x, 0, x + 1, 30}, x % 16);   // a stripe per colour
        pm::EndPaint(hps);
        *reply = 0;
        return true;
    };
    ASSERT_EQ(0, w.CreateChild(HWND_DESKTOP, "w", WS_VISIBLE, 0, 0, 40, 30));
    Pump();
    auto snapshot = [&] {
        std::vector<uint32_t> px;
        for (LONG y = 0; y < 30; ++y)
            for (LONG x = 0; x < 40; ++x) {
                POINTL p{x, y};
                pm::MapWindowPoints(w.hwnd, HWND_DESKTOP, &p, 1);
                px.push_back(pm::QueryDesktopPixel(p.x, p.y));
            }
        return px;
    };
    auto changed = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    struct {
        const char* what;
        std::function<long()> draw;
        int pixels;   // cells of the figure
    } figures[] = {
        {"box", [&] { return w.InvertBox(5, 5, 14, 9); }, 2 * 10 + 2 * 3},
        {"line", [&] { return w.InvertLine(2, 20, 31, 20); }, 30},
    };
    for (auto& f : figures) {
        std::vector<uint32_t> before = snapshot();
        ASSERT_EQ(0, f.draw()) << f.what << ": " << GetErrorText();
        EXPECT_EQ(f.pixels, changed(before, snapshot())) << f.what << ": only the figure changed";
        ASSERT_EQ(0, f.draw()) << f.what;
        EXPECT_EQ(0, changed(before, snapshot())) << f.what << ": the second drawing restores";
    }
}

TEST_F(FrameworkTest, TextAndFocusGoThroughTheObject) {
    // Claim: SetText and GetText carry the window text (sized to it);
    // FocusWindowObject finds the focused window's object, and nothing with
    // status 0 when no window has the focus.
    LogWindow w("w", nullptr);
    ASSERT_EQ(0, w.CreateChild(HWND_DESKTOP, "first", WS_VISIBLE, 0, 0, 10, 10));
    KVSTRING text;
    ASSERT_EQ(0, w.GetText(text));
    EXPECT_STREQ("first", text.Str());
    ASSERT_EQ(0, w.SetText("Größe und Länge"));
    ASSERT_EQ(0, w.GetText(text));
    EXPECT_STREQ("Größe und Länge", text.Str());
    EXPECT_EQ(std::strlen("Größe und Länge") + 1, text.Size()) << "the buffer fits the text";

    KVWINDOW* focused = &w;
    ASSERT_EQ(0, w.SetFocus());
    EXPECT_EQ(0, FocusWindowObject(&focused));
    EXPECT_EQ(&w, focused);
    pm::SetFocus(0);
    EXPECT_EQ(0, FocusWindowObject(&focused));
    EXPECT_EQ(nullptr, focused);
    EXPECT_EQ(nullptr, ActiveWindowObject()) << "no main client window yet";
    ASSERT_EQ(0, app.CreateChild(HWND_DESKTOP, "client", WS_VISIBLE, 0, 0, 300, 300));
    EXPECT_EQ(nullptr, ActiveWindowObject()) << "no document window open";
}

TEST_F(FrameworkTest, StandardWindowsBindFrameAndClientToTheClientObject) {
    // Claim: a frame-and-client window is found from both handles, placed
    // top-down in its parent unless the shell positions it, becomes the
    // active document object when its frame is activated, and goes client
    // first, then frame, with its object.
    ASSERT_EQ(0, app.CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER,
                                     nullptr, "Tabulyst", WS_CLIPCHILDREN, 0, 0, 600, 400, 101));
    EXPECT_EQ(101u, app.id);
    ASSERT_NE(nullptr, app.frame);
    EXPECT_EQ(app.frame->hwnd, pm::QueryWindow(app.hwnd, QW_PARENT));
    const ULONG docFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    auto first = std::make_unique<LogWindow>("first", nullptr);
    LogWindow second("second", nullptr), shell("shell", nullptr);
    ASSERT_EQ(0, first->CreateStdWindow(app.hwnd, WS_VISIBLE, docFlags, nullptr, "Form", 0, 5, 7,
                                        200, 100));
    ASSERT_EQ(0, second.CreateStdWindow(app.hwnd, WS_VISIBLE, docFlags, nullptr, "Query", 0, 50,
                                        60, 150, 90));
    ASSERT_EQ(0, shell.CreateStdWindow(app.hwnd, WS_VISIBLE, docFlags | FCF_SHELLPOSITION, nullptr,
                                       "Shell", 0, 1, 2, 33, 44));
    EXPECT_EQ(first.get(), WindowFromHandle(first->frame->hwnd)) << "the frame finds the client object";
    EXPECT_EQ(first.get(), WindowFromHandle(first->hwnd));
    EXPECT_EQ(first->hwnd, first->hwndAtCreate) << "the client was bound in its WM_CREATE";
    EXPECT_EQ(1000u, first->id) << "an automatic id, also the frame's";
    EXPECT_EQ(1000u, pm::QueryWindowId(first->frame->hwnd));
    EXPECT_STREQ("Form", first->frame->title.Str());
    EXPECT_EQ("Form", pm::WindowText(first->frame->hwnd));

    long x, top, cx, cy;
    ASSERT_EQ(0, first->frame->QueryPos(&x, &top, &cx, &cy));
    EXPECT_EQ(5, x);
    EXPECT_EQ(7, top);
    EXPECT_EQ(200, cx);
    EXPECT_EQ(100, cy);
    ASSERT_EQ(0, shell.frame->QueryPos(&x, &top, &cx, &cy));
    EXPECT_NE(33, cx) << "the shell's size is kept";
    EXPECT_GT(cx, 0);

    ASSERT_EQ(0, second.frame->Activate());
    EXPECT_EQ(&second, ActiveWindowObject());
    ASSERT_EQ(0, first->frame->Activate());
    EXPECT_EQ(first.get(), ActiveWindowObject());

    HWND client = first->hwnd, frameWindow = first->frame->hwnd;
    std::vector<HWND> destroyed;
    pm::SetMessageSpy([&](const pm::SpyEvent& e) {
        if (e.msg == WM_DESTROY) destroyed.push_back(e.hwnd);
    });
    first.reset();
    pm::SetMessageSpy(nullptr);
    EXPECT_FALSE(pm::IsWindow(client));
    EXPECT_FALSE(pm::IsWindow(frameWindow)) << "the frame went with the object";
    ASSERT_LE(2u, destroyed.size());
    EXPECT_EQ(client, destroyed.front()) << "the client goes before its frame";
    EXPECT_EQ(frameWindow, destroyed[1]);
    EXPECT_NE(nullptr, ActiveWindowObject()) << "another document window is active now";
    EXPECT_EQ(0, GetErrorCode()) << GetErrorText();
}

TEST_F(FrameworkTest, AStandardWindowWhoseClientRefusesReturnsTheClientsError) {
    // Claim: a client failing in its WM_CREATE with an error of its own
    // fails the creation with that error and leaves no window behind; a
    // missing menu fails it with the loader's error.
    LogWindow refused("refused", nullptr), noMenu("nomenu", nullptr);
    refused.handler = [](LogWindow&, ULONG msg, MPARAM, MPARAM, MRESULT* reply) {
        if (msg != WM_CREATE) return false;
        KV_SETERROR(600);
        *reply = 1;
        return true;
    };
    size_t before = pm::EnumChildren(HWND_DESKTOP).size();
    EXPECT_EQ(600, refused.CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR, nullptr, "x", 0,
                                           0, 0, 100, 100));
    EXPECT_STREQ("Create window failed.", GetErrorText());
    EXPECT_EQ(0u, refused.hwnd);
    EXPECT_EQ(before, pm::EnumChildren(HWND_DESKTOP).size()) << "no frame is left";
    ClearError();
    EXPECT_EQ(static_cast<long>(pm::ERR_RESOURCE_NOT_FOUND),
              noMenu.CreateStdWindow(HWND_DESKTOP, 0, FCF_MENU, nullptr, "x", 0, 0, 0, 10, 10, 9999));
    EXPECT_EQ(0u, noMenu.hwnd);
}

TEST_F(FrameworkTest, AFrameObjectMakesAFrameFromItsStoredParameters) {
    // Claim: the frame keeps its title, style and flags until Create makes
    // the window at 0, 0 with size 0, bound to the frame object.
    LogWindow parent("parent", nullptr);
    ASSERT_EQ(0, parent.CreateChild(HWND_DESKTOP, "parent", WS_VISIBLE, 0, 0, 300, 300));
    KVFRAME tools("Toolbox", WS_VISIBLE, 10, 10, 80, 200, FCF_TITLEBAR | FCF_BORDER);
    EXPECT_EQ(0u, tools.hwnd) << "no window before Create";
    ASSERT_EQ(0, tools.Create(&parent, 0)) << GetErrorText();
    EXPECT_EQ(WC_FRAME, pm::QueryClassName(tools.hwnd));
    EXPECT_EQ(parent.hwnd, pm::QueryWindow(tools.hwnd, QW_PARENT));
    EXPECT_EQ("Toolbox", pm::WindowText(tools.hwnd));
    EXPECT_EQ(&tools, WindowFromHandle(tools.hwnd));
    EXPECT_NE(0u, pm::WindowFromID(tools.hwnd, FID_TITLEBAR)) << "the flags made a title bar";
    long cx = -1;
    ASSERT_EQ(0, tools.GetWidth(&cx));
    EXPECT_EQ(0, cx);
}

TEST_F(FrameworkTest, AWindowWithoutAnObjectIsReportedOnce) {
    // Claim: a window of the program's class made without an object tells so
    // in one box, not again on each of its paints and other messages.
    BoxRecorder boxes;
    HWND orphan = pm::CreateWindow(HWND_DESKTOP, KV_CLASSNAME, "orphan", WS_VISIBLE, 0, 0, 50, 50);
    ASSERT_NE(0u, orphan);
    EXPECT_EQ(nullptr, WindowFromHandle(orphan));
    for (int i = 0; i < 3; ++i) {
        pm::InvalidateRect(orphan, nullptr, FALSE);
        Pump();
        pm::SendMsg(orphan, WM_USER);
    }
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Could not find window to send message to!", boxes.boxes[0].text);
    EXPECT_EQ(static_cast<ULONG>(MB_ERROR), boxes.boxes[0].style & MB_ICONMASK);

    HWND second = pm::CreateWindow(HWND_DESKTOP, KV_CLASSNAME, "second", 0, 0, 0, 5, 5);
    ASSERT_NE(0u, second);
    EXPECT_EQ(2u, boxes.boxes.size()) << "another such window is told of too";
}

TEST_F(FrameworkTest, StartUpSetsTheClassAndTheCounterAndRefusesASecondStart) {
    // Claim: the window system runs with the program's class registered and
    // the id counter at 1000; starting it again fails with the window
    // system's text recorded and leaves it running.
    EXPECT_STREQ("DUZERUREZUR", app.className);
    EXPECT_EQ(1000u, app.nextWindowId);
    EXPECT_NE(0u, app.anchorBlock);
    EXPECT_NE(0u, app.messageQueue);
    HAB hab = app.anchorBlock;
    EXPECT_EQ(static_cast<long>(PMERR_ALREADY_INITIALIZED), InitWindowSystem());
    EXPECT_STREQ("The window system is already started.", GetErrorText());
    EXPECT_EQ(hab, app.anchorBlock);
    LogWindow w("w", nullptr);
    EXPECT_EQ(0, w.CreateChild(HWND_DESKTOP, "w", 0, 0, 0, 1, 1)) << "the system still runs";
}

} // namespace
} // namespace kvtest

namespace kvtest {
namespace {

TEST(FrameworkStartTest, ADisplayThatCannotBeOpenedIsReportedByItsOwnError) {
    // Claim: the start fails with the window system's reason (not a
    // shortage of memory) and leaves nothing started; without an
    // application object nothing is tried.
    ClearError();
    EXPECT_EQ(ERROR_FREE_MESSAGE, InitWindowSystem());
    EXPECT_STREQ("The window toolkit has no application object.", GetErrorText());
    KVAPPBASE app;
    pm::DisplayOptions options;
    options.kind = pm::DisplayKind::X11;
    options.x11Display = ":99999";
    EXPECT_EQ(static_cast<long>(PMERR_NO_DISPLAY), InitWindowSystem(options));
    EXPECT_STREQ("The display cannot be opened.", GetErrorText());
    EXPECT_EQ(0u, app.anchorBlock);
    EXPECT_FALSE(pm::IsInitialized());
    ClearError();
}

} // namespace
} // namespace kvtest
