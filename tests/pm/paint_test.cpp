// Painting: update regions, WM_PAINT order and clipping to children and
// siblings, immediate update, scrolling and the desktop surface, checked by
// messages and by the pixels on the desktop.
#include <cairo.h>

#include <map>

#include "platform/gpi/gpi.h"
#include "tests/support/testsupport.h"
#include "tests/pm/pmtest.h"

namespace pmtest {
namespace {

// Each window paints all it may in its colour.
class PaintTest : public PmTest {
protected:
    void SetUp() override {
        PmTest::SetUp();
        g_behaviour = [this](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT* r) {
            if (msg != WM_PAINT || !colour.count(h)) return false;
            RECTL rc;
            HPS hps = pm::BeginPaint(h, &rc);
            lastPaintRect[h] = rc;
            gpi::FillRect(hps, rc, colour[h]);
            pm::EndPaint(hps);
            *r = 0;
            return true;
        };
    }
    HWND Painted(HWND parent, const char* name, LONG x, LONG y, LONG cx, LONG cy, long clr,
                 ULONG style = WS_VISIBLE) {
        // The colour must be known before the window's first paint.
        HWND h = Make(parent, name, x, y, cx, cy, style & ~WS_VISIBLE);
        colour[h] = clr;
        if (style & WS_VISIBLE) pm::ShowWindow(h, TRUE);
        return h;
    }
    uint32_t Px(LONG x, LONG y) { return pm::QueryDesktopPixel(x, y); }

    std::map<HWND, long> colour;
    std::map<HWND, RECTL> lastPaintRect;
};

const uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

TEST_F(PaintTest, PaintingIsClippedToChildrenAndHigherSiblings) {
    // Claim: a parent with WS_CLIPCHILDREN never paints over its children, a
    // window never over a higher top-level sibling, and an invalidated area
    // repaints only the windows it reaches.
    HWND p = Painted(HWND_DESKTOP, "p", 0, 0, 200, 200, CLR_RED, WS_VISIBLE | WS_CLIPCHILDREN);
    Painted(p, "c", 50, 50, 50, 50, CLR_GREEN);
    Painted(HWND_DESKTOP, "s", 150, 150, 100, 100, CLR_BLUE);
    log.Only({WM_PAINT});
    Pump();
    EXPECT_TRUE(log.Is("first paint", {{"p", WM_PAINT, queued}, {"c", WM_PAINT, queued}, {"s", WM_PAINT, queued}}));
    EXPECT_EQ(kRed, Px(10, 10));
    EXPECT_EQ(kGreen, Px(60, 60));
    EXPECT_EQ(kBlue, Px(160, 160)) << "the higher sibling shows over p";

    colour[p] = CLR_YELLOW;
    ASSERT_TRUE(pm::InvalidateRect(p, nullptr, FALSE));
    Pump();
    EXPECT_TRUE(log.Is("parent only", {{"p", WM_PAINT, queued}}));
    EXPECT_EQ(kYellow, Px(10, 10));
    EXPECT_EQ(kGreen, Px(60, 60)) << "the child is not painted over";
    EXPECT_EQ(kBlue, Px(160, 160)) << "nor the higher sibling";

    RECTL part{10, 20, 30, 40};
    ASSERT_TRUE(pm::InvalidateRect(p, &part, TRUE));
    RECTL upd;
    ASSERT_TRUE(pm::QueryUpdateRect(p, &upd));
    EXPECT_EQ(10, upd.xLeft);
    EXPECT_EQ(40, upd.yTop);
    Pump();
    EXPECT_TRUE(log.Is("a part outside the child", {{"p", WM_PAINT, queued}}));
    EXPECT_EQ(20, lastPaintRect[p].yBottom) << "the paint rectangle is the invalid part";
    EXPECT_EQ(30, lastPaintRect[p].xRight);

    pm::SetWindowStyle(p, 0, WS_CLIPCHILDREN);
    pm::InvalidateRect(p, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(log.Is("without WS_CLIPCHILDREN the child repaints after its parent",
                       {{"p", WM_PAINT, queued}, {"c", WM_PAINT, queued}}));
    EXPECT_EQ(kGreen, Px(60, 60));
}

TEST_F(PaintTest, UncoveredAreasRepaintWhenWindowsHideOrMove) {
    // Claim: hiding or moving a window invalidates exactly what it uncovers
    // in the windows beneath.
    HWND p = Painted(HWND_DESKTOP, "p", 0, 0, 200, 200, CLR_RED, WS_VISIBLE | WS_CLIPCHILDREN);
    HWND c = Painted(p, "c", 50, 50, 50, 50, CLR_GREEN);
    HWND s = Painted(HWND_DESKTOP, "s", 150, 150, 100, 100, CLR_BLUE);
    Pump();
    log.Only({WM_PAINT});
    pm::ShowWindow(s, FALSE);
    Pump();
    EXPECT_TRUE(log.Is("hidden sibling", {{"p", WM_PAINT, queued}}));
    EXPECT_EQ(150, lastPaintRect[p].xLeft);
    EXPECT_EQ(150, lastPaintRect[p].yBottom);
    EXPECT_EQ(kRed, Px(160, 160));

    pm::SetWindowPos(c, 0, 0, 0, 0, 0, SWP_MOVE);
    Pump();
    EXPECT_TRUE(log.Is("moved child", {{"p", WM_PAINT, queued}, {"c", WM_PAINT, queued}}));
    EXPECT_EQ(kRed, Px(60, 60)) << "the old place is the parent's again";
    EXPECT_EQ(kGreen, Px(10, 10));
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndUnhandledPaintsEnd) {
    // Claim: UpdateWindow sends WM_PAINT now to the window and its children;
    // a WM_PAINT left unvalidated does not come back, one that invalidates
    // again does.
    HWND p = Painted(HWND_DESKTOP, "p", 0, 0, 100, 100, CLR_RED);
    HWND c = Painted(p, "c", 10, 10, 20, 20, CLR_GREEN);
    Pump();
    log.Only({WM_PAINT});
    pm::InvalidateRect(p, nullptr, TRUE);
    ASSERT_TRUE(pm::UpdateWindow(p));
    EXPECT_TRUE(log.Is("immediate update", {{"p", WM_PAINT, sent}, {"c", WM_PAINT, sent}}));
    QMSG q;
    EXPECT_FALSE(pm::PeekMsg(hab, &q, 0, 0, 0, PM_NOREMOVE)) << "nothing left to paint";

    colour.erase(c);   // c now ignores WM_PAINT without validating
    g_behaviour = [&, inner = g_behaviour](HWND h, ULONG msg, MPARAM a, MPARAM b, MRESULT* r) {
        if (h == c && msg == WM_PAINT) return true;
        return inner(h, msg, a, b, r);
    };
    pm::InvalidateRect(c, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(log.Is("unvalidated paint once", {{"c", WM_PAINT, queued}}));

    int repaints = 0;
    g_behaviour = [&](HWND h, ULONG msg, MPARAM, MPARAM, MRESULT*) {
        if (h == c && msg == WM_PAINT && ++repaints < 3) pm::InvalidateRect(c, nullptr, FALSE);
        return h == c && msg == WM_PAINT;
    };
    pm::InvalidateRect(c, nullptr, FALSE);
    Pump();
    EXPECT_EQ(3, repaints) << "a window that invalidates itself while painting paints again";
}

TEST_F(PaintTest, PresentationSpacesDrawOnlyWhereTheWindowShows) {
    // Claim: a presentation space from GetPS draws in window coordinates,
    // clipped like painting; the screen presentation space reaches everything.
    HWND p = Painted(HWND_DESKTOP, "p", 0, 0, 200, 200, CLR_RED, WS_VISIBLE | WS_CLIPCHILDREN);
    Painted(p, "c", 50, 50, 50, 50, CLR_GREEN);
    Pump();
    HPS hps = pm::GetPS(p);
    ASSERT_NE(nullptr, hps);
    gpi::FillRect(hps, RECTL{0, 0, 200, 200}, CLR_BLUE);
    EXPECT_TRUE(pm::ReleasePS(hps));
    EXPECT_EQ(kBlue, Px(10, 10));
    EXPECT_EQ(kGreen, Px(60, 60)) << "the child is clipped away";
    EXPECT_FALSE(pm::ReleasePS(hps)) << "a released presentation space is no longer known";
    EXPECT_EQ(PMERR_INVALID_HPS, pm::TakeLastError());

    HPS screen = pm::GetScreenPS();
    gpi::FillRect(screen, RECTL{0, 0, 640, 480}, CLR_YELLOW);
    pm::ReleasePS(screen);
    EXPECT_EQ(kYellow, Px(60, 60));
}

TEST_F(PaintTest, ScrollingMovesPixelsAndInvalidatesWhatIsUncovered) {
    // Claim: scrolling moves the valid pixels by dx, dy and leaves only the
    // uncovered strip to repaint.
    HWND w = Painted(HWND_DESKTOP, "w", 0, 0, 100, 100, CLR_RED);
    Pump();
    HPS hps = pm::GetPS(w);
    gpi::FillRect(hps, RECTL{0, 0, 100, 10}, CLR_GREEN);   // a stripe at the bottom
    pm::ReleasePS(hps);
    ASSERT_TRUE(pm::ScrollWindow(w, 0, 20, nullptr));
    EXPECT_EQ(kGreen, Px(50, 25)) << "the stripe moved up";
    EXPECT_EQ(kRed, Px(50, 35));
    RECTL upd;
    ASSERT_TRUE(pm::QueryUpdateRect(w, &upd));
    EXPECT_EQ(0, upd.yBottom);
    EXPECT_EQ(20, upd.yTop) << "only the uncovered strip is invalid";
    EXPECT_EQ(100, upd.xRight);
}

TEST_F(PaintTest, DesktopSurfaceIsWrittenAsPng) {
    // Claim: the desktop surface can be saved and read back as a PNG.
    Painted(HWND_DESKTOP, "w", 0, 0, 100, 100, CLR_BLUE);
    Pump();
    tbytest::TempDir dir;
    std::string path = dir.file("desktop.png");
    ASSERT_TRUE(pm::SaveDesktopPng(path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(png));
    EXPECT_EQ(640, cairo_image_surface_get_width(png));
    const unsigned char* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    uint32_t bottomLeft = *reinterpret_cast<const uint32_t*>(data + 479 * stride) & 0xFFFFFF;
    EXPECT_EQ(kBlue, bottomLeft) << "the window is at the bottom-left of the picture";
    cairo_surface_destroy(png);
    EXPECT_FALSE(pm::SaveDesktopPng(dir.file("no/such/dir.png")));
    EXPECT_EQ(PMERR_IO, pm::TakeLastError());
}

} // namespace
} // namespace pmtest
