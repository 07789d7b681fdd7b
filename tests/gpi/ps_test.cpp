// A presentation space on a surface rectangle draws with y upwards, inside its
// rectangle and clip only.
#include "platform/gpi/gpi.h"

#include <gtest/gtest.h>

#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpifont.h"
#include "tests/gpi/canvas.h"

namespace {

uint32_t Pixel(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    return *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
}

TEST(SurfacePSTest, OriginIsBottomLeftOfTheRectangle) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 20);
    HPS ps = gpi::CreateSurfacePS(s, 5, 5, 10, 10);   // device pixels 5..14
    ASSERT_NE(nullptr, ps);
    gpi::FillRect(ps, RECTL{0, 0, 1, 1}, CLR_WHITE);
    EXPECT_EQ(0xFFFFFFu, Pixel(s, 5, 14)) << "PS (0,0) is the bottom-left pixel";
    EXPECT_EQ(0u, Pixel(s, 5, 5));
    gpi::FillRect(ps, RECTL{-5, -5, 30, 30}, CLR_RED);
    EXPECT_EQ(0xFF0000u, Pixel(s, 14, 5));
    EXPECT_EQ(0u, Pixel(s, 4, 4)) << "nothing outside the rectangle";
    EXPECT_EQ(0u, Pixel(s, 15, 15));

    cairo_rectangle_int_t r = {5, 5, 2, 2};
    cairo_region_t* clip = cairo_region_create_rectangle(&r);
    gpi::SetDeviceClip(ps, clip);
    gpi::FillRect(ps, RECTL{0, 0, 10, 10}, CLR_BLUE);
    EXPECT_EQ(0x0000FFu, Pixel(s, 6, 6));
    EXPECT_EQ(0xFF0000u, Pixel(s, 8, 8)) << "the clip holds";
    cairo_region_destroy(clip);
    gpi::DestroyPS(ps);
    cairo_surface_destroy(s);
}

TEST(SurfacePSTest, MovedSpaceDrawsInItsNewRectangleWithDefaultAttributes) {
    // Handing a space out again moves it, drops its device clip and resets
    // colours, mixes, line type, fonts, clip rectangles and position.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 20);
    HPS ps = gpi::CreateSurfacePS(s, 0, 0, 5, 5);
    gpi::SetColor(ps, CLR_RED);
    gpi::SetMix(ps, FM_INVERT);
    gpi::SetLineType(ps, LINETYPE_DOT);
    gpi::IntersectClipRect(ps, RECTL{0, 0, 0, 0});
    FATTRS fa{};
    gpi::CreateLogFont(ps, 1, fa);
    gpi::Move(ps, POINTL{3, 3});
    cairo_rectangle_int_t r = {0, 0, 1, 1};
    cairo_region_t* clip = cairo_region_create_rectangle(&r);
    gpi::SetDeviceClip(ps, clip);
    cairo_region_destroy(clip);

    ASSERT_EQ(0, gpi::MoveSurfacePS(ps, s, 10, 10, 6, 6));   // device pixels 10..15
    EXPECT_EQ(CLR_NEUTRAL, gpi::QueryColor(ps));
    EXPECT_EQ(0, gpi::QueryCharSet(ps));
    long count;
    gpi::QueryNumberSetIds(ps, &count);
    EXPECT_EQ(0, count);
    POINTL pos;
    gpi::QueryCurrentPosition(ps, &pos);
    EXPECT_TRUE(pos.x == 0 && pos.y == 0);
    gpi::SetColor(ps, CLR_WHITE);
    gpi::Line(ps, POINTL{5, 0});   // a solid line in overpaint along the bottom
    for (int x = 10; x <= 15; ++x) EXPECT_EQ(0xFFFFFFu, Pixel(s, x, 15)) << "device pixel " << x;
    EXPECT_EQ(0u, Pixel(s, 3, 4)) << "nothing at the old place";
    EXPECT_EQ(gpi::GPIERR_INVALID_PARAMETER, gpi::MoveSurfacePS(ps, nullptr, 0, 0, 1, 1));
    gpi::DestroyPS(ps);
    cairo_surface_destroy(s);
}

TEST(SurfacePSTest, HundredthsOfAnInchScaleToTheDisplayResolution) {
    // A memory space in hundredths of an inch at 96 dpi: one inch is 96
    // pixels, its size is given in its own units, ten points are 13.9 units.
    gpitest::Canvas cv(96, 48, PU_LOENGLISH);
    SIZEL size;
    gpi::QueryPSSize(cv.ps(), &size);
    EXPECT_TRUE(size.cx == 100 && size.cy == 50);
    gpi::FillRect(cv.ps(), RECTL{0, 0, 50, 25}, CLR_BLACK);
    long black = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x) {
            if (Pixel(gpi::QueryPSSurface(cv.ps()), x, y) == 0) ++black;
        }
    EXPECT_EQ(48 * 24, black) << "half an inch by a quarter is 48 by 24 pixels";
    double cx, cy;
    gpi::QueryCharBox(cv.ps(), &cx, &cy);
    EXPECT_NEAR(13.89, cy, 0.01);
}

} // namespace
