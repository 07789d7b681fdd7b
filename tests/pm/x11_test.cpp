// The X11 display under a private Xvfb server: a window shows its painting
// in the X window, and a click and a key sent through X arrive as messages.
#include <functional>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/mle.h"
#include "platform/pm/listbox.h"
#include "tests/pm/pmtest.h"
#include "tests/pm/xvfb.h"

// Last: Xlib's macros (None, Bool, Status) would break the test framework.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pmtest {
namespace {

std::vector<QMSG> g_got;

MRESULT X11Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r;
        HPS hps = pm::BeginPaint(hwnd, &r);
        gpi::FillRect(hps, r, CLR_GREEN);
        pm::EndPaint(hps);
        return 0;
    }
    if (msg != WM_MOUSEMOVE) g_got.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {0, 0}});
    return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

bool Got(ULONG msg) {
    for (const QMSG& q : g_got)
        if (q.msg == msg) return true;
    return false;
}

// The desktop's X window, found by its title on the test's own connection.
::Window DesktopWindow(Display* x) {
    ::Window root, parent, *kids = nullptr, desktop = 0;
    unsigned n = 0;
    XQueryTree(x, DefaultRootWindow(x), &root, &parent, &kids, &n);
    for (unsigned i = 0; i < n; ++i) {
        char* title = nullptr;
        if (XFetchName(x, kids[i], &title) && title) {
            if (std::string(title) == "Tabulyst") desktop = kids[i];
            XFree(title);
        }
    }
    if (kids) XFree(kids);
    return desktop;
}

TEST(X11DisplayTest, PaintingShowsAndInputThroughXArrives) {
    // Claim: on the X11 display a shown window's painting reaches the X
    // window; a click and a key sent through X arrive at the window as
    // WM_BUTTON1DOWN / UP / CLICK and WM_CHAR; a resize of the X window
    // resizes the desktop.
    X11Session session;
    std::string why;
    if (!session.Start(640, 480, &why)) GTEST_SKIP() << "X cannot start here: " << why;
    HAB hab = session.hab();
    ASSERT_NE(0u, hab) << "the X11 display opens on " << session.display();
    ASSERT_EQ(pm::DisplayKind::X11, pm::QueryDisplayKind());
    ASSERT_TRUE(pm::RegisterClass(hab, "x11rec", X11Proc, 0, 0));
    HWND w = pm::CreateWindow(HWND_DESKTOP, "x11rec", "w", WS_VISIBLE, 100, 100, 200, 150);
    ASSERT_NE(0u, w);
    pm::ProcessPending(hab);

    Display* x = XOpenDisplay(session.display().c_str());
    ASSERT_NE(nullptr, x) << "the test's own X connection";
    struct Closer {
        Display* x;
        ~Closer() { XCloseDisplay(x); }
    } closer{x};
    ::Window desktop = DesktopWindow(x);
    ASSERT_NE(0u, desktop) << "the desktop's X window";
    XImage* img = XGetImage(x, desktop, 150, 479 - 150, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(nullptr, img);
    EXPECT_EQ(0x00FF00u, XGetPixel(img, 0, 0) & 0xFFFFFF) << "the window's painting is on screen";
    XDestroyImage(img);

    g_got.clear();
    XTestFakeMotionEvent(x, 0, 150, 479 - 150, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
    ASSERT_TRUE(PumpUntil(hab, [] { return Got(WM_BUTTON1CLICK); })) << "the click arrives";
    ASSERT_GE(g_got.size(), 3u);
    EXPECT_EQ(ULONG(WM_BUTTON1DOWN), g_got[0].msg);
    EXPECT_EQ(pm::MPFromShorts(50, 50), g_got[0].mp1) << "at the point in the window";
    EXPECT_TRUE(Got(WM_BUTTON1UP));
    EXPECT_EQ(w, pm::QueryFocus()) << "the press gave the window the focus";

    g_got.clear();
    KeyCode a = XKeysymToKeycode(x, XK_a);
    XTestFakeKeyEvent(x, a, True, CurrentTime);
    XTestFakeKeyEvent(x, a, False, CurrentTime);
    XFlush(x);
    ASSERT_TRUE(PumpUntil(hab, [] { return g_got.size() >= 2; })) << "the key arrives";
    EXPECT_EQ(ULONG(WM_CHAR), g_got[0].msg);
    EXPECT_EQ(uint32_t('a'), pm::CharCode(g_got[0].mp2));
    EXPECT_TRUE(pm::CharFlags(g_got[1].mp1) & KC_KEYUP);

    XResizeWindow(x, desktop, 700, 500);
    XFlush(x);
    EXPECT_TRUE(PumpUntil(hab, [] { return pm::QuerySysValue(SV_CXSCREEN) == 700; }))
        << "the desktop follows the X window's size";
    EXPECT_EQ(500, pm::QuerySysValue(SV_CYSCREEN));
}


TEST(X11DisplayTest, TheDesktopTakesTheScreensSizeUnlessAskedForLess) {
    // Claim: without a size the desktop is the screen's size; a size larger
    // than the screen is cut to it; a smaller one is kept.
    struct Case {
        const char* screen;
        int w, h;        // asked
        LONG cx, cy;     // the desktop
    } const cases[] = {
        {"1024x768", 0, 0, 1024, 768},
        {"1024x768", 1280, 1024, 1024, 768},
        {"1920x1080", 800, 600, 800, 600},
    };
    for (const Case& c : cases) {
        X11Session session;
        std::string why;
        if (!session.Start(c.w, c.h, &why, c.screen)) GTEST_SKIP() << "X cannot start here: " << why;
        ASSERT_NE(0u, session.hab());
        EXPECT_EQ(c.cx, pm::QuerySysValue(SV_CXSCREEN)) << c.screen << " asked " << c.w;
        EXPECT_EQ(c.cy, pm::QuerySysValue(SV_CYSCREEN)) << c.screen << " asked " << c.h;
        SWP desk{};
        pm::QueryWindowPos(HWND_DESKTOP, &desk);
        EXPECT_EQ(c.cx, desk.cx);
        EXPECT_EQ(c.cy, desk.cy);
    }
}

TEST(X11DisplayTest, AResizedXWindowKeepsTheFramesTopsInView) {
    // Claim: when the X window shrinks or grows, a frame keeps its distance
    // from the desktop's top (its title bar stays in view), a maximized
    // frame takes the new size, and a frame that would stand past the right
    // edge comes back within reach.
    X11Session session;
    std::string why;
    if (!session.Start(0, 0, &why, "1024x768")) GTEST_SKIP() << "X cannot start here: " << why;
    HAB hab = session.hab();
    ASSERT_NE(0u, hab);
    ASSERT_TRUE(pm::RegisterClass(hab, "x11rec", X11Proc, 0, 0));
    const ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX | FCF_SYSMENU;
    HWND top = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, fcf, "x11rec", "Top", WS_VISIBLE, 0, 0, nullptr);
    HWND right = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, fcf, "x11rec", "Right", WS_VISIBLE, 0, 0, nullptr);
    HWND big = pm::CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, fcf, "x11rec", "Big", WS_VISIBLE, 0, 0, nullptr);
    ASSERT_TRUE(top && right && big);
    // 30 pixels below the desktop's top edge; 900 across; maximized.
    pm::SetWindowPos(top, 0, 50, 768 - 30 - 400, 600, 400, SWP_MOVE | SWP_SIZE);
    pm::SetWindowPos(right, 0, 900, 100, 100, 100, SWP_MOVE | SWP_SIZE);
    pm::SetWindowPos(big, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    pm::ProcessPending(hab);
    SWP maxBefore{};
    pm::QueryWindowPos(big, &maxBefore);

    Display* x = XOpenDisplay(session.display().c_str());
    ASSERT_NE(nullptr, x);
    struct Closer {
        Display* x;
        ~Closer() { XCloseDisplay(x); }
    } closer{x};
    ::Window desktop = DesktopWindow(x);
    ASSERT_NE(0u, desktop);
    struct Size {
        unsigned cx, cy;
    } const sizes[] = {{800, 600}, {640, 360}, {1024, 768}};
    for (const Size& z : sizes) {
        XResizeWindow(x, desktop, z.cx, z.cy);
        XFlush(x);
        ASSERT_TRUE(PumpUntil(hab, [&] { return pm::QuerySysValue(SV_CYSCREEN) == LONG(z.cy); }))
            << "the desktop follows the X window to " << z.cx << "x" << z.cy;
        EXPECT_EQ(LONG(z.cx), pm::QuerySysValue(SV_CXSCREEN));
        SWP t{}, r{}, m{};
        pm::QueryWindowPos(top, &t);
        pm::QueryWindowPos(right, &r);
        pm::QueryWindowPos(big, &m);
        EXPECT_EQ(LONG(z.cy) - 30, t.y + t.cy) << "the frame's top stays 30 pixels below the desktop's";
        EXPECT_EQ(50, t.x);
        EXPECT_LE(r.x, LONG(z.cx) - 32) << "within reach across";
        EXPECT_LE(r.y + r.cy, LONG(z.cy));
        EXPECT_EQ(maxBefore.cx - 1024 + LONG(z.cx), m.cx) << "the maximized frame fills the desktop";
        EXPECT_EQ(maxBefore.cy - 768 + LONG(z.cy), m.cy);
        EXPECT_EQ(maxBefore.y, m.y);
    }
}

// The program on a 400x300 desktop of a 640x480 screen (so that there is
// screen outside the desktop's X window), and the test's own connection,
// through which it sends input as the X test extension does.
class X11InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!session.Start(400, 300, &why)) GTEST_SKIP() << "X cannot start here: " << why;
        hab = session.hab();
        ASSERT_NE(0u, hab);
        x = XOpenDisplay(session.display().c_str());
        ASSERT_NE(nullptr, x);
        ASSERT_NE(0u, DesktopWindow(x));
    }
    void TearDown() override {
        if (x) XCloseDisplay(x);
    }
    // Moves the X pointer to a point of a window (window coordinates, y up).
    void MoveTo(HWND hwnd, LONG wx, LONG wy) {
        POINTL p{wx, wy};
        pm::MapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        XTestFakeMotionEvent(x, 0, p.x, 299 - p.y, CurrentTime);
    }
    void Button(unsigned b, bool down) { XTestFakeButtonEvent(x, b, down ? True : False, CurrentTime); }
    void Tap(KeySym sym) {
        KeyCode code = XKeysymToKeycode(x, sym);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
    }
    // Puts sym on a key that has none, as a keyboard layout with it would.
    void MapSpareKey(KeySym sym) {
        int lo = 0, hi = 0, per = 0;
        XDisplayKeycodes(x, &lo, &hi);
        KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(lo), hi - lo + 1, &per);
        for (int code = hi; code >= lo; --code) {
            bool empty = true;
            for (int k = 0; k < per; ++k) empty = empty && map[(code - lo) * per + k] == NoSymbol;
            if (!empty) continue;
            XChangeKeyboardMapping(x, code, 1, &sym, 1);
            break;
        }
        XFree(map);
        XSync(x, False);
    }
    bool Pump(const std::function<bool()>& done) {
        XFlush(x);
        return PumpUntil(hab, done);
    }

    X11Session session;
    HAB hab = 0;
    Display* x = nullptr;
};

TEST_F(X11InputTest, TheWheelScrollsAListBoxAndAMultiLineEntry) {
    // Claim: wheel notches sent through X (buttons 5 and 4) scroll the list
    // box and the multi-line entry under the pointer three lines each.
    HWND lb = pm::CreateWindow(HWND_DESKTOP, WC_LISTBOX, "", WS_VISIBLE, 10, 100, 150, 150);
    std::string text;
    for (int i = 0; i < 40; ++i) {
        std::string t = "item " + std::to_string(i);
        pm::SendMsg(lb, LM_INSERTITEM, LIT_END, pm::MPFromPtr(t.c_str()));
        text += "line " + std::to_string(i) + "\n";
    }
    HWND mle = pm::CreateWindow(HWND_DESKTOP, WC_MLE, text.c_str(), WS_VISIBLE | MLS_VSCROLL, 200, 100, 150, 150);
    pm::ProcessPending(hab);
    MoveTo(lb, 50, 75);
    Button(5, true);
    Button(5, false);
    Button(5, true);
    Button(5, false);
    EXPECT_TRUE(Pump([&] { return pm::SendMsg(lb, LM_QUERYTOPINDEX) == 6; })) << "two notches down";
    Button(4, true);
    Button(4, false);
    EXPECT_TRUE(Pump([&] { return pm::SendMsg(lb, LM_QUERYTOPINDEX) == 3; })) << "one up";
    MoveTo(mle, 50, 75);
    Button(5, true);
    Button(5, false);
    auto mleLine = [&] {
        return pm::SendMsg(mle, MLM_LINEFROMCHAR, pm::SendMsg(mle, MLM_QUERYFIRSTCHAR));
    };
    EXPECT_TRUE(Pump([&] { return mleLine() == 3; })) << "the multi-line entry, a notch down";
}

TEST_F(X11InputTest, DeadKeysAndComposeSequencesTypeTheirCharacters) {
    // Claim: a dead acute then e, and Compose then s s, typed through X into
    // an entry field, give "é" and "ß"; plain keys around them stay plain.
    MapSpareKey(XK_dead_acute);
    MapSpareKey(XK_Multi_key);
    HWND ef = pm::CreateWindow(HWND_DESKTOP, WC_ENTRYFIELD, "", WS_VISIBLE, 10, 100, 200, 24);
    pm::SetFocus(ef);
    pm::ProcessPending(hab);
    Tap(XK_a);
    Tap(XK_dead_acute);
    Tap(XK_e);
    Tap(XK_Multi_key);
    Tap(XK_s);
    Tap(XK_s);
    Tap(XK_b);
    EXPECT_TRUE(Pump([&] { return pm::WindowText(ef).size() >= 6; }));
    EXPECT_EQ("a\xC3\xA9\xC3\x9F" "b", pm::WindowText(ef)) << "a, e acute, sharp s, b";
}

TEST_F(X11InputTest, AHeldScrollArrowScrollsOnAndADragEndsOutsideTheWindow) {
    // Claim: button 1 held on a list box's down arrow scrolls more than one
    // line; a drag in a window that took the capture goes on outside the X
    // window, and its release out there reaches the window.
    HWND lb = pm::CreateWindow(HWND_DESKTOP, WC_LISTBOX, "", WS_VISIBLE, 10, 100, 150, 150);
    for (int i = 0; i < 40; ++i) {
        std::string t = "item " + std::to_string(i);
        pm::SendMsg(lb, LM_INSERTITEM, LIT_END, pm::MPFromPtr(t.c_str()));
    }
    pm::ProcessPending(hab);
    HWND bar = 0;
    for (HWND c : pm::EnumChildren(lb))
        if (pm::QueryClassName(c) == WC_SCROLLBAR) bar = c;
    ASSERT_NE(0u, bar);
    SWP sb{};
    pm::QueryWindowPos(bar, &sb);
    MoveTo(bar, sb.cx / 2, 3);   // the down arrow at its bottom
    Button(1, true);
    EXPECT_TRUE(Pump([&] { return pm::SendMsg(lb, LM_QUERYTOPINDEX) >= 3; })) << "held, the arrow repeats";
    Button(1, false);
    EXPECT_TRUE(Pump([&] { return pm::QueryCapture() == 0; }));

    ASSERT_TRUE(pm::RegisterClass(hab, "x11rec", X11Proc, 0, 0));
    HWND w = pm::CreateWindow(HWND_DESKTOP, "x11rec", "w", WS_VISIBLE, 200, 100, 100, 100);
    pm::ProcessPending(hab);
    g_got.clear();
    MoveTo(w, 50, 50);
    Button(1, true);
    ASSERT_TRUE(Pump([] { return Got(WM_BUTTON1DOWN); }));
    ASSERT_TRUE(pm::SetCapture(w));
    XTestFakeMotionEvent(x, 0, 600, 450, CurrentTime);   // off the 400x300 X window
    Button(1, false);
    ASSERT_TRUE(Pump([] { return Got(WM_BUTTON1UP); })) << "the release outside reaches the capture";
    QMSG up{};
    for (const QMSG& q : g_got)
        if (q.msg == WM_BUTTON1UP) up = q;
    POINTL at = pm::PointFromMP(up.mp1);
    EXPECT_EQ(600 - 200, at.x) << "at the point outside, in the window's coordinates";
    EXPECT_EQ(299 - 450 - 100, at.y);
    pm::SetCapture(0);
}

} // namespace
} // namespace pmtest
