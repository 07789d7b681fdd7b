// The X11 display under a private Xvfb server: a window shows its painting
// in the X window, and a click and a key sent through X arrive as messages.
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/pm/pmsys.h"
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

} // namespace
} // namespace pmtest
