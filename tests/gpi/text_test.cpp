// Text drawn through the full layout (underlined, struck out, mnemonic
// marked) looks the same whatever was drawn on the space before it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/gpi/gpifont.h"
#include "tests/gpi/canvas.h"

namespace {

using gpitest::Canvas;

void UseFont(HPS ps, double cx, double cy, uint16_t selection) {
    FATTRS fa{};
    fa.fsSelection = selection;
    fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
    std::strncpy(fa.szFacename, "Helv", FACESIZE - 1);
    ASSERT_EQ(0, gpi::CreateLogFont(ps, 1, fa));
    ASSERT_EQ(0, gpi::SetCharSet(ps, 1));
    ASSERT_EQ(0, gpi::SetCharBox(ps, cx, cy));
}

// The rows of a canvas, top first: '#' black, '.' white, '+' anything else.
std::string Rows(const Canvas& cv) {
    std::string s;
    for (int y = cv.cy() - 1; y >= 0; --y) {
        for (int x = 0; x < cv.cx(); ++x) {
            uint32_t p = cv.At(x, y);
            s += p == 0 ? '#' : p == 0xFFFFFF ? '.' : '+';
        }
        s += '\n';
    }
    return s;
}

TEST(TextTest, DecoratedTextLooksTheSameWhateverWasDrawnBefore) {
    // The underline and strike-out bars are shapes of the layout: drawn
    // after a fill without smoothing, after a smoothed one or after an
    // inverted line, a line of text comes out pixel for pixel as on a fresh
    // space, and an underline is a solid black row.
    struct Case {
        const char* what;
        const char* text;
        uint16_t selection;
        unsigned long flags;
        double cx;   // character box width; its height is 11
        bool underlined;
    } cases[] = {
        {"mnemonic", "~Next customer", 0, DT_MNEMONIC, 11, true},
        {"underlined font", "Tour", FATTR_SEL_UNDERSCORE, 0, 11, true},
        {"struck-out font", "Gone", FATTR_SEL_STRIKEOUT, 0, 11, false},
        {"stretched mnemonic", "~Print", 0, DT_MNEMONIC, 16, true},
    };
    const std::function<void(HPS)> before[] = {
        [](HPS) {},
        [](HPS ps) { gpi::FillRect(ps, RECTL{0, 0, 2, 2}, CLR_WHITE); },
        [](HPS ps) {
            gpi::SetAntialias(ps, true);
            gpi::FillRect(ps, RECTL{0, 0, 2, 2}, CLR_WHITE);
            gpi::SetAntialias(ps, false);
        },
        [](HPS ps) {
            gpi::SetMix(ps, FM_INVERT);
            gpi::Move(ps, POINTL{0, 0});
            gpi::Line(ps, POINTL{0, 1});
            gpi::Line(ps, POINTL{0, 0});
            gpi::SetMix(ps, FM_DEFAULT);
        },
    };
    for (const Case& c : cases) {
        std::string fresh;
        for (size_t i = 0; i < std::size(before); ++i) {
            Canvas cv(120, 20);
            UseFont(cv.ps(), c.cx, 11, c.selection);
            before[i](cv.ps());
            RECTL r{2, 0, 120, 20};
            ASSERT_EQ(0, gpi::DrawText(cv.ps(), c.text, &r, CLR_BLACK, CLR_WHITE, c.flags | DT_VCENTER));
            const std::string rows = Rows(cv);
            if (i == 0) {
                fresh = rows;
                if (c.underlined) {
                    EXPECT_NE(std::string::npos, rows.find("#######")) << c.what << ": the underline is a solid row\n"
                                                                       << rows;
                }
                continue;
            }
            EXPECT_EQ(fresh, rows) << c.what << " after drawing " << i;
        }
    }
}

} // namespace
