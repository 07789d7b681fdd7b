// The static control: what each kind paints, text alignment and line
// breaks, group boxes round their controls, and clicks passing through.
#include "platform/pm/static.h"

#include "platform/pm/pmpresparam.h"
#include "platform/pm/resource.h"
#include "tests/pm/ctlfixture.h"

namespace pmtest {
namespace {

class StaticTest : public ControlTest {
protected:
    // Whether any pixel of the window's rectangle x0..x1, y0..y1 (window
    // coordinates, inclusive) is dark: text has been drawn there.
    bool Inked(HWND hwnd, LONG x0, LONG y0, LONG x1, LONG y1) {
        for (LONG y = y0; y <= y1; ++y)
            for (LONG x = x0; x <= x1; ++x) {
                POINTL p = At(hwnd, x, y);
                if ((pm::QueryDesktopPixel(p.x, p.y) & 0xFF) < 0x60) return true;
            }
        return false;
    }
    uint32_t Pixel(HWND hwnd, LONG x, LONG y) {
        POINTL p = At(hwnd, x, y);
        return pm::QueryDesktopPixel(p.x, p.y);
    }
};

TEST_F(StaticTest, EachKindPaintsItsShape) {
    // Claim: rectangles fill with their colour, frames draw a one-pixel
    // outline round what surrounds them, text lies on the dialog background.
    struct Case {
        const char* name;
        ULONG style;
        uint32_t centre, edge;
    } cases[] = {
        {"foreground rectangle", SS_FGNDRECT, 0x000000, 0x000000},
        {"background rectangle", SS_BKGNDRECT, 0xFFFFFF, 0xFFFFFF},
        {"halftone rectangle", SS_HALFTONERECT, 0x808080, 0x808080},
        {"foreground frame", SS_FGNDFRAME, 0xCCCCCC, 0x000000},
        {"background frame", SS_BKGNDFRAME, 0xCCCCCC, 0xFFFFFF},
        {"halftone frame", SS_HALFTONEFRAME, 0xCCCCCC, 0x808080},
        {"empty text", SS_TEXT, 0xCCCCCC, 0xCCCCCC},
    };
    for (const Case& c : cases) {
        HWND s = Control(WC_STATIC, "", c.style, 20, 20, 40, 30);
        EXPECT_EQ(c.centre, Pixel(s, 20, 15)) << c.name << ": inside";
        EXPECT_EQ(c.edge, Pixel(s, 0, 15)) << c.name << ": the left edge";
        pm::DestroyWindow(s);
        Pump();
    }
}

TEST_F(StaticTest, TextIsAlignedAndBrokenIntoLines) {
    // Claim: SS_LEFT, SS_CENTER and SS_RIGHT put the text at the left, the
    // middle or the right; a line end starts a new line, and SS_WORDBREAK
    // wraps between words; "~" is not shown.
    struct Case {
        const char* name;
        ULONG style;
        bool left, middle, right;
    } cases[] = {
        {"left", SS_LEFT, true, false, false},
        {"centre", SS_CENTER, false, true, false},
        {"right", SS_RIGHT, false, false, true},
    };
    for (const Case& c : cases) {
        HWND s = Control(WC_STATIC, "~Ab", SS_TEXT | c.style, 20, 20, 300, 20);
        EXPECT_EQ(c.left, Inked(s, 0, 0, 30, 19)) << c.name;
        EXPECT_EQ(c.middle, Inked(s, 135, 0, 165, 19)) << c.name;
        EXPECT_EQ(c.right, Inked(s, 270, 0, 299, 19)) << c.name;
        pm::DestroyWindow(s);
        Pump();
    }
    HWND lines = Control(WC_STATIC, "one\ntwo", SS_TEXT, 20, 20, 100, 60);
    EXPECT_TRUE(Inked(lines, 0, 40, 40, 59)) << "the first line at the top";
    EXPECT_TRUE(Inked(lines, 0, 20, 40, 39)) << "the second line under it";
    HWND narrow = Control(WC_STATIC, "wrapped words here", SS_TEXT | SS_WORDBREAK, 150, 20, 70, 60);
    EXPECT_TRUE(Inked(narrow, 0, 20, 69, 39)) << "words that do not fit go to the next line";
    HWND unwrapped = Control(WC_STATIC, "wrapped words here", SS_TEXT, 250, 20, 70, 60);
    EXPECT_FALSE(Inked(unwrapped, 0, 0, 69, 39)) << "without SS_WORDBREAK the text stays on one line";
}

TEST_F(StaticTest, AGroupBoxLeavesItsControlsAndClicksPassThrough) {
    // Claim: a group box paints round the sibling windows inside it whether
    // they lie above or below it, and a click on a static reaches the window
    // beneath it.
    pm::PresParams green;
    green.AddLong(PP_BACKGROUNDCOLORINDEX, CLR_GREEN);
    HWND below = pm::CreateWindow(owner, WC_STATIC, "", WS_VISIBLE | SS_BKGNDRECT, 40, 40, 30, 30, owner, HWND_TOP,
                                  1, nullptr, &green);
    HWND box = Control(WC_STATIC, "~Group", SS_GROUPBOX, 20, 20, 200, 120, 2);
    HWND above = pm::CreateWindow(owner, WC_STATIC, "", WS_VISIBLE | SS_BKGNDRECT, 120, 40, 30, 30, owner, HWND_TOP,
                                  3, nullptr, &green);
    Pump();
    pm::InvalidateRect(box, nullptr, FALSE);
    Pump();
    EXPECT_EQ(0x00FF00u, Pixel(below, 15, 15)) << "the control under the group box still shows";
    EXPECT_EQ(0x00FF00u, Pixel(above, 15, 15)) << "the control over the group box shows";
    EXPECT_EQ(0xCCCCCCu, Pixel(box, 100, 60)) << "elsewhere the inside is the dialog background";
    EXPECT_EQ(0x808080u, Pixel(box, 100, 0)) << "the etched frame: its shadow line";
    EXPECT_EQ(0xFFFFFFu, Pixel(box, 100, 1)) << "and its light line";
    log.Only({WM_BUTTON1DOWN});
    Click(box, 100, 60);
    EXPECT_TRUE(log.Is("a click on the group box", {{"owner", WM_BUTTON1DOWN, queued}}));
    ULONG v = 0;
    EXPECT_TRUE(pm::LookupStyleName(WC_STATIC, "SS_GROUPBOX", &v));
    EXPECT_EQ(SS_GROUPBOX, v);
}

TEST_F(StaticTest, AnIconShowsThePointerPictureItsTextNames) {
    // Claim: SS_ICON draws the pointer resource named "#id" centred on the
    // dialog background; a text that names no resource leaves the background.
    const pm::ImageResource* icon = pm::FindPointer(NULLHANDLE, 101);
    ASSERT_NE(nullptr, icon) << "the program's icon is a resource";
    const LONG cx = 60, cy = 50;
    HWND s = Control(WC_STATIC, "#101", SS_ICON, 20, 20, cx, cy);
    LONG left = (cx - static_cast<LONG>(icon->width)) / 2, bottom = (cy - static_cast<LONG>(icon->height)) / 2;
    EXPECT_EQ(0xCCCCCCu, Pixel(s, 2, 2)) << "around the picture lies the dialog background";
    EXPECT_TRUE(Inked(s, left, bottom, left + icon->width - 1, bottom + icon->height - 1))
        << "the picture in the middle";
    EXPECT_FALSE(Inked(s, 0, 0, left - 1, cy - 1)) << "nothing left of it";
    for (const char* text : {"#9999", "101", "#10x"}) {
        HWND none = Control(WC_STATIC, text, SS_ICON, 100, 20, cx, cy);
        EXPECT_FALSE(Inked(none, 0, 0, cx - 1, cy - 1)) << "'" << text << "' names no picture";
        pm::DestroyWindow(none);
    }
    ULONG v = 0;
    EXPECT_TRUE(pm::LookupStyleName(WC_STATIC, "icon", &v)) << "dialog templates name it";
    EXPECT_EQ(SS_ICON, v);
}

} // namespace
} // namespace pmtest
