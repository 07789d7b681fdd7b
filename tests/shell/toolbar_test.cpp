// The toolbar and the status bar of the main frame: the status bar's text
// and painting, the descriptions the mouse brings up.
#include "shell/toolbar.h"

#include <string>

#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "tests/shell/appfixture.h"

namespace apptest {
namespace {

class ToolbarTest : public AppTest {
protected:
    // A point of a window (window coordinates) on the desktop.
    POINTL At(HWND hwnd, LONG x, LONG y) {
        POINTL p{x, y};
        pm::MapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
        return p;
    }
    // Whether text has been drawn in the window's rectangle x0..x1, y0..y1.
    bool Inked(HWND hwnd, LONG x0, LONG y0, LONG x1, LONG y1) {
        for (LONG y = y0; y <= y1; ++y)
            for (LONG x = x0; x <= x1; ++x) {
                POINTL p = At(hwnd, x, y);
                if ((pm::QueryDesktopPixel(p.x, p.y) & 0xFF) < 0x40) return true;
            }
        return false;
    }
    void MoveMouse(HWND hwnd, LONG x, LONG y) {
        POINTL p = At(hwnd, x, y);
        pm::InjectMouseMove(p.x, p.y);
        Pump();
    }
};

TEST_F(ToolbarTest, TheStatusBarShowsItsTextInASunkenPanel) {
    // Claim: the status bar keeps its text and paints it in black inside a
    // sunken pale grey panel; the mouse over an empty part of the toolbar
    // empties it.
    KVSTATUSBAR& bar = app->statusBar;
    EXPECT_STREQ("", bar.GetText());
    RECTL r{};
    pm::QueryWindowRect(bar.hwnd, &r);
    EXPECT_FALSE(Inked(bar.hwnd, 3, 2, 200, r.yTop - 3)) << "nothing written yet";
    ASSERT_EQ(0, bar.SetText("Display help information"));
    Pump();
    EXPECT_STREQ("Display help information", bar.GetText());
    EXPECT_TRUE(Inked(bar.hwnd, 3, 2, 200, r.yTop - 3)) << "the text is painted";
    POINTL corner = At(bar.hwnd, 0, r.yTop - 1), inside = At(bar.hwnd, r.xRight - 5, 3);
    EXPECT_EQ(0x808080u, pm::QueryDesktopPixel(corner.x, corner.y)) << "the sunken panel's dark top-left edge";
    EXPECT_EQ(0xCCCCCCu, pm::QueryDesktopPixel(inside.x, inside.y)) << "pale grey inside";

    MoveMouse(app->toolbar.hwnd, 300, 10);
    EXPECT_STREQ("", bar.GetText()) << "the toolbar empties the status bar";
    EXPECT_FALSE(Inked(bar.hwnd, 3, 2, 200, r.yTop - 3));
}

} // namespace
} // namespace apptest
