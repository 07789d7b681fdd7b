// Every bitmap and pointer that the program loads at start and that the tool
// box loads is in the compiled module, decodes as PNG to the size recorded
// for it, fits where it is drawn, and has a transparent background.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/pm/pmerror.h"
#include "platform/pm/resource.h"

namespace {

using namespace pm;

// A picture decoded with cairo, independently of the resource compiler,
// which reads only the PNG header.
class Decoded {
public:
    explicit Decoded(const ImageResource& image) : bytes_(image.png) {
        surface_ = cairo_image_surface_create_from_png_stream(Read, this);
        if (ok()) cairo_surface_flush(surface_);
    }
    ~Decoded() { cairo_surface_destroy(surface_); }
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;

    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    uint32_t width() const { return static_cast<uint32_t>(cairo_image_surface_get_width(surface_)); }
    uint32_t height() const { return static_cast<uint32_t>(cairo_image_surface_get_height(surface_)); }
    bool hasAlpha() const { return cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_ARGB32; }
    // ARGB, alpha in the top byte.
    uint32_t pixel(uint32_t x, uint32_t y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }

private:
    static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length) {
        auto* self = static_cast<Decoded*>(closure);
        if (self->bytes_.size() - self->at_ < length) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(self->bytes_.begin() + static_cast<ptrdiff_t>(self->at_), length, data);
        self->at_ += length;
        return CAIRO_STATUS_SUCCESS;
    }

    std::span<const unsigned char> bytes_;
    size_t at_ = 0;
    cairo_surface_t* surface_;
};

// Empty when the picture decodes to its recorded size; a picture drawn over
// a face must also have a transparent background (some clear pixels).
std::string CheckPicture(const ImageResource& image, bool transparent) {
    Decoded d(image);
    if (!d.ok()) return "does not decode";
    if (d.width() != image.width || d.height() != image.height) return "decodes to another size than recorded";
    if (!transparent) return "";
    if (!d.hasAlpha()) return "has no transparency";
    for (uint32_t y = 0; y < d.height(); ++y)
        for (uint32_t x = 0; x < d.width(); ++x)
            if ((d.pixel(x, y) >> 24) == 0) return "";
    return "has an opaque background";
}

struct Expected {
    const char* what;
    bool pointer;   // a pointer resource, else a bitmap
    std::vector<ULONG> ids;
    uint32_t width, height;   // exact size, or the largest that fits when fit is set
    bool fit;
    bool transparent = true;   // drawn over a face; false for faces themselves
};

std::vector<ULONG> Range(ULONG first, ULONG last) {
    std::vector<ULONG> ids;
    for (ULONG id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

TEST(BitmapsTest, EveryPictureIsPresentSoundAndFits) {
    const Expected cases[] = {
        // A 24-pixel tool draws its picture in the 18 pixels inside its face.
        {"toolbar bitmap", false, Range(111, 135), 18, 18, true},
        {"control tool bitmap", false, {1, 2, 3, 4, 7, 8, 13, 15, 16, 17, 18, 19}, 18, 18, false},
        {"pointer and lock tool bitmap", false, {101, 102}, 36, 18, false},
        // Check marks sit in a grid cell 16 pixels wide (and on the tool box's
        // check box and radio button tools).
        {"check box and radio button bitmap", false, {5, 109, 6}, 16, 16, true},
        {"control face bitmap", false, {103, 104, 105, 106, 107, 108}, 16, 16, true, false},
        {"drop-down arrow bitmap", false, {110}, 16, 16, true},
        {"query diagram pointer", true, {98, 99}, 32, 32, false},
        {"window icon pointer", true, Range(101, 107), 32, 32, false},
        {"tool box pointer", true, {1, 2, 3, 4, 5, 6, 7, 8, 13, 15, 16, 17, 18, 19}, 32, 32, false},
    };
    for (const Expected& e : cases) {
        for (ULONG id : e.ids) {
            const ImageResource* image = e.pointer ? FindPointer(NULLHANDLE, id) : FindBitmap(NULLHANDLE, id);
            std::string name = std::string(e.what) + " " + std::to_string(id);
            ASSERT_NE(nullptr, image) << name << " is missing";
            EXPECT_EQ("", CheckPicture(*image, e.transparent)) << name;
            if (e.fit) {
                EXPECT_LE(image->width, e.width) << name << " is too wide";
                EXPECT_LE(image->height, e.height) << name << " is too high";
            } else {
                EXPECT_EQ(e.width, image->width) << name;
                EXPECT_EQ(e.height, image->height) << name;
            }
        }
    }
    EXPECT_EQ(0u, TakeLastError()) << "a lookup failed";
}

TEST(BitmapsTest, PointersPointWithTheirDrawnTip) {
    // The hot spot is an opaque pixel of the pointer's dark stroke: the
    // arrow's tip, or the centre of the cross hair.
    for (ULONG id : {98ul, 99ul, 1ul, 2ul, 3ul, 4ul, 5ul, 6ul, 7ul, 8ul, 13ul, 15ul, 16ul, 17ul, 18ul, 19ul}) {
        const ImageResource* image = FindPointer(NULLHANDLE, id);
        ASSERT_NE(nullptr, image) << "pointer " << id;
        Decoded d(*image);
        ASSERT_TRUE(d.ok()) << "pointer " << id;
        EXPECT_EQ(0xFF000000u, d.pixel(image->hotspotX, image->hotspotY))
            << "pointer " << id << ": the hot spot " << image->hotspotX << "," << image->hotspotY
            << " is not on the black stroke";
    }
}

} // namespace
