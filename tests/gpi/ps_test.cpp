// A presentation space on a surface rectangle draws with y upwards, inside its
// rectangle and clip only.
#include "platform/gpi/gpi.h"

#include <gtest/gtest.h>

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

} // namespace
