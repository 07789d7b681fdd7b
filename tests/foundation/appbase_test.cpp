// The toolkit's part of the application object: the resolution taken from
// the display and the conversions between hundredths of an inch and pixels.
#include "foundation/appbase.h"

#include <gtest/gtest.h>

#include "foundation/errors.h"

namespace {

TEST(AppBaseTest, ResolutionIsTheFontResolutionRoundedUpToSixteen) {
    // Claim: the conversion resolution is the reported one rounded up to a
    // multiple of 16, the font resolution is kept as reported, and a
    // resolution below 1 is refused without changing anything.
    KVAPPBASE app;
    EXPECT_EQ(&app, appBase) << "the object is the application pointer's";
    struct {
        long reported, rounded;
    } cases[] = {{96, 96}, {120, 128}, {100, 112}, {1, 16}, {16, 16}, {17, 32}, {144, 144}};
    for (auto& c : cases) {
        ASSERT_EQ(0, app.SetResolution(c.reported, c.reported + 1));
        EXPECT_EQ(c.rounded, app.resolution[0]) << "x from " << c.reported;
        EXPECT_EQ((c.reported + 1 + 15) / 16 * 16, app.resolution[1]) << "y from " << c.reported + 1;
        EXPECT_EQ(c.reported, app.fontResolution[0]);
        EXPECT_EQ(c.reported + 1, app.fontResolution[1]);
    }
    ASSERT_EQ(0, app.SetResolution(96, 96));
    EXPECT_EQ(ERROR_FREE_MESSAGE, app.SetResolution(0, 96));
    EXPECT_STREQ("Invalid display resolution 0 by 96.", GetErrorText());
    EXPECT_EQ(96, app.resolution[0]);
    EXPECT_EQ(96, app.fontResolution[0]);
    ClearError();
}

TEST(AppBaseTest, UnitsAndPixelsConvertByTheRoundedResolutionPerAxis) {
    // Claim: x uses the horizontal and y the vertical resolution; results
    // are the integer part of the exact quotient plus 0.5, and negative
    // values convert as their magnitudes do.
    KVAPPBASE app;
    struct {
        long resX, resY;
        POINTL units, pixels;     // UnitsToPixels(units) == pixels
        POINTL fromPixels;        // PixelsToUnits(pixels)
    } cases[] = {
        {96, 96, {100, 100}, {96, 96}, {100, 100}},
        {96, 96, {1, 0}, {1, 0}, {1, 0}},            // 0.96 + 0.5; 1.04 + 0.5
        {96, 96, {50, 25}, {48, 24}, {50, 25}},
        {96, 96, {52, 3}, {50, 3}, {52, 3}},         // 49.92 + 0.5 -> 50; 2.88 + 0.5 -> 3
        {96, 96, {-100, -1}, {-96, -1}, {-100, -1}},  // negative values round as their magnitudes
        {96, 96, {-52, -3}, {-50, -3}, {-52, -3}},
        {120, 96, {100, 100}, {128, 96}, {100, 100}}, // 120 rounds up to 128 for x only
        {120, 120, {8, 16}, {10, 20}, {8, 16}},       // 10.24 -> 10 and back 7.81 -> 8
    };
    for (auto& c : cases) {
        ASSERT_EQ(0, app.SetResolution(c.resX, c.resY));
        POINTL p[2] = {c.units, POINTL{0, 0}};
        app.UnitsToPixels(1, p);
        EXPECT_EQ(c.pixels.x, p[0].x) << c.units.x << " units at " << c.resX;
        EXPECT_EQ(c.pixels.y, p[0].y) << c.units.y << " units at " << c.resY;
        p[0] = c.pixels;
        app.PixelsToUnits(1, p);
        EXPECT_EQ(c.fromPixels.x, p[0].x) << c.pixels.x << " pixels at " << c.resX;
        EXPECT_EQ(c.fromPixels.y, p[0].y) << c.pixels.y << " pixels at " << c.resY;
    }
    ASSERT_EQ(0, app.SetResolution(96, 96));
    POINTL one{1, 1};
    app.PixelsToUnits(1, &one);
    EXPECT_EQ(1, one.x) << "1 pixel is 1 unit (1.54 truncated)";
    POINTL many[3] = {{100, 200}, {300, 400}, {0, 0}};
    app.UnitsToPixels(2, many);
    EXPECT_EQ(96, many[0].x);
    EXPECT_EQ(384, many[1].y);
    EXPECT_EQ(0, many[2].x) << "only count points are converted";
}

TEST(AppBaseTest, TheApplicationPointerFollowsTheObject) {
    // Claim: the pointer is cleared when its object goes.
    {
        KVAPPBASE app;
        EXPECT_EQ(&app, appBase);
    }
    EXPECT_EQ(nullptr, appBase);
}

} // namespace
