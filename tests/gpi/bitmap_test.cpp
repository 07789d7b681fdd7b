// Bitmaps in the OS/2 format decode to their colours, damaged bytes are
// refused before a pixel is read, and bitmaps are drawn at a point or
// stretched onto exactly the cells they are given.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gpi/gpierror.h"
#include "tests/gpi/canvas.h"
#include "tests/support/testsupport.h"

namespace {

using gpitest::AreaCells;
using gpitest::Canvas;

void Put16(std::string* b, uint16_t v) {
    b->push_back(static_cast<char>(v & 255));
    b->push_back(static_cast<char>(v >> 8));
}
void Put32(std::string* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<char>((v >> (8 * i)) & 255));
}
void Set32(std::string* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<char>((v >> (8 * i)) & 255);
}

// An information header of the 2.0 form of length cbFix (at least 16).
std::string InfoHeader2(uint32_t cbFix, uint32_t cx, uint32_t cy, uint16_t bits, uint32_t colorsUsed = 0) {
    std::string h;
    Put32(&h, cbFix);
    Put32(&h, cx);
    Put32(&h, cy);
    Put16(&h, 1);
    Put16(&h, bits);
    if (cbFix >= 20) Put32(&h, 0);            // uncompressed
    while (h.size() < 32 && h.size() < cbFix) h.push_back(0);
    if (cbFix >= 36) Put32(&h, colorsUsed);
    while (h.size() < cbFix) h.push_back(0);
    return h;
}

// Packed bytes of a 2-by-2 bitmap of 8 bits a pixel: bottom row red, green;
// top row blue, white.
std::string Packed2x2() {
    std::string info = InfoHeader2(40, 2, 2, 8, 4);
    for (uint32_t bgr : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu}) {   // red, green, blue, white
        info.push_back(static_cast<char>((bgr >> 16) & 255));   // blue
        info.push_back(static_cast<char>((bgr >> 8) & 255));    // green
        info.push_back(static_cast<char>(bgr & 255));           // red
        info.push_back(0);
    }
    std::string b;
    Put32(&b, static_cast<uint32_t>(info.size()));
    b += info;
    b += std::string("\x00\x01\x00\x00", 4);   // bottom row: red, green (padded to 4 bytes)
    b += std::string("\x02\x03\x00\x00", 4);   // top row: blue, white
    return b;
}

// A bitmap file with the old 12-byte header: 3 by 1 pixels of 1 bit, colour
// table black and yellow, pixels 1 0 1.
std::string OldFormatFile() {
    std::string b = "BM";
    Put32(&b, 0);          // size: writers disagree, not read
    Put16(&b, 0);
    Put16(&b, 0);
    Put32(&b, 14 + 12 + 6);
    Put32(&b, 12);
    Put16(&b, 3);
    Put16(&b, 1);
    Put16(&b, 1);
    Put16(&b, 1);
    b += std::string("\x00\x00\x00", 3);    // black
    b += std::string("\x00\xFF\xFF", 3);    // yellow (blue, green, red)
    b += std::string("\xA0\x00\x00\x00", 4);
    return b;
}

std::string Hex(uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", rgb);
    return buf;
}

TEST(BitmapTest, OS2BitmapsDecodeToTheirColours) {
    // The packed 2.0 form, a 24-bit one, the old 12-byte file header and a
    // bitmap array all give the pixels their bytes name, bottom row first.
    HBITMAP bmp;
    std::string packed = Packed2x2();
    ASSERT_EQ(0, gpi::ReadPackedBitmap(packed.data(), packed.size(), &bmp));
    Canvas cv(2, 2);
    gpi::DrawBitmap(cv.ps(), bmp, POINTL{0, 0});
    EXPECT_EQ("FF0000", Hex(cv.At(0, 0)));
    EXPECT_EQ("00FF00", Hex(cv.At(1, 0)));
    EXPECT_EQ("0000FF", Hex(cv.At(0, 1)));
    EXPECT_EQ("FFFFFF", Hex(cv.At(1, 1)));
    gpi::DeleteBitmap(bmp);
    gpi::BITMAPINFO info;
    ASSERT_EQ(0, gpi::QueryPackedBitmapInfo(packed.data(), packed.size(), &info));
    EXPECT_TRUE(info.cx == 2 && info.cy == 2 && info.bitCount == 8 && info.colors == 4 && info.newFormat);

    std::string rgb = InfoHeader2(16, 1, 1, 24);
    std::string packed24;
    Put32(&packed24, 16);
    packed24 += rgb + std::string("\x10\x20\x30\x00", 4);
    ASSERT_EQ(0, gpi::ReadPackedBitmap(packed24.data(), packed24.size(), &bmp));
    Canvas one(1, 1);
    gpi::DrawBitmap(one.ps(), bmp, POINTL{0, 0});
    EXPECT_EQ("302010", Hex(one.At(0, 0))) << "24-bit pixels are blue, green, red";
    gpi::DeleteBitmap(bmp);

    std::string file = OldFormatFile();
    std::string array = "BA";
    Put32(&array, 0);
    Put32(&array, 0);
    Put16(&array, 0);
    Put16(&array, 0);
    std::string inArray = file;
    Set32(&inArray, 10, 14 + 14 + 12 + 6);
    array += inArray;
    for (const std::string* bytes : {&file, &array}) {
        ASSERT_EQ(0, gpi::ReadBitmapFile(bytes->data(), bytes->size(), &bmp)) << bytes->substr(0, 2);
        Canvas row(3, 1);
        gpi::DrawBitmap(row.ps(), bmp, POINTL{0, 0});
        EXPECT_EQ("FFFF00", Hex(row.At(0, 0))) << bytes->substr(0, 2);
        EXPECT_EQ("000000", Hex(row.At(1, 0))) << bytes->substr(0, 2);
        EXPECT_EQ("FFFF00", Hex(row.At(2, 0))) << bytes->substr(0, 2);
        gpi::DeleteBitmap(bmp);
    }
}

TEST(BitmapTest, DamagedBytesAreRefusedBeforeAnyPixelIsRead) {
    // Each damage is caught by the header checks (AddressSanitizer would see
    // any read past the buffer), with the kind of failure it is.
    const std::string good = Packed2x2();
    auto with = [&](size_t at, uint32_t v) {
        std::string b = good;
        Set32(&b, at, v);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        long want;
    } cases[] = {
        {"empty", "", gpi::GPIERR_BITMAP_DAMAGED},
        {"length cut off", good.substr(0, 3), gpi::GPIERR_BITMAP_DAMAGED},
        {"header cut off", good.substr(0, 20), gpi::GPIERR_BITMAP_DAMAGED},
        {"colour table cut off", good.substr(0, 4 + 40 + 6), gpi::GPIERR_BITMAP_DAMAGED},
        {"bits cut short by one byte", good.substr(0, good.size() - 1), gpi::GPIERR_BITMAP_DAMAGED},
        {"bits offset past the end", with(0, 0x7FFFFFF0), gpi::GPIERR_BITMAP_DAMAGED},
        {"bits offset inside the headers", with(0, 8), gpi::GPIERR_BITMAP_DAMAGED},
        {"header length 0", with(4, 0), gpi::GPIERR_BITMAP_DAMAGED},
        {"header longer than its bitmap leaves room for", with(4, 64), gpi::GPIERR_BITMAP_DAMAGED},
        {"header length unknown", with(4, 200), gpi::GPIERR_BITMAP_DAMAGED},
        {"no pixels", with(8, 0), gpi::GPIERR_BITMAP_DAMAGED},
        {"absurd width", with(8, 0xFFFFFFFF), gpi::GPIERR_BITMAP_TOO_LARGE},
        {"absurd area", with(8, 30000) .replace(12, 4, std::string("\x30\x75\x00\x00", 4)), gpi::GPIERR_BITMAP_TOO_LARGE},
        {"a width whose bits run past the end", with(8, 1000), gpi::GPIERR_BITMAP_DAMAGED},
        {"two planes", with(16, 0x00080002), gpi::GPIERR_BITMAP_DAMAGED},
        {"7 bits a pixel", with(16, 0x00070001), gpi::GPIERR_BITMAP_UNSUPPORTED},
        {"compressed", with(20, 1), gpi::GPIERR_BITMAP_UNSUPPORTED},
        {"more colours than 8 bits name", with(36, 300), gpi::GPIERR_BITMAP_DAMAGED},
    };
    for (const Case& c : cases) {
        HBITMAP bmp = reinterpret_cast<HBITMAP>(1);
        gpi::TakeLastError();
        EXPECT_EQ(c.want, gpi::ReadPackedBitmap(c.bytes.data(), c.bytes.size(), &bmp)) << c.what;
        EXPECT_EQ(nullptr, bmp) << c.what;
        std::string text;
        EXPECT_EQ(c.want, gpi::TakeLastError(&text)) << c.what;
        EXPECT_FALSE(text.empty()) << c.what;
        Canvas cv(4, 4);
        EXPECT_EQ(c.want, gpi::DrawPackedBitmap(cv.ps(), c.bytes.data(), c.bytes.size(), RECTL{0, 0, 3, 3}))
            << c.what;
        EXPECT_TRUE(cv.Painted().empty()) << c.what << ": nothing is drawn";
    }

    const std::string file = OldFormatFile();
    struct FileCase {
        const char* what;
        std::string bytes;
    } files[] = {
        {"file header cut off", file.substr(0, 13)},
        {"bits offset past the end", [&] { std::string b = file; Set32(&b, 10, 1u << 31); return b; }()},
        {"bits cut off", file.substr(0, file.size() - 2)},
        {"array whose bitmap is cut off", std::string("BA") + std::string(12, '\0') + "BM"},
    };
    for (const FileCase& c : files) {
        HBITMAP bmp;
        EXPECT_EQ(gpi::GPIERR_BITMAP_DAMAGED, gpi::ReadBitmapFile(c.bytes.data(), c.bytes.size(), &bmp)) << c.what;
        EXPECT_EQ(nullptr, bmp) << c.what;
    }
    HBITMAP bmp;
    EXPECT_EQ(gpi::GPIERR_BITMAP_UNSUPPORTED, gpi::ReadBitmapFile("GIF89a........", 14, &bmp));
}

TEST(BitmapTest, StretchedBitmapFillsItsRectangle) {
    // A 2x2 bitmap stretched over (10, 10)-(19, 19) gives each quarter of
    // five by five cells one pixel's colour and touches nothing outside.
    HBITMAP bmp;
    std::string packed = Packed2x2();
    ASSERT_EQ(0, gpi::ReadPackedBitmap(packed.data(), packed.size(), &bmp));
    Canvas cv(30, 30);
    gpi::FillRect(cv.ps(), RECTL{0, 0, 30, 30}, CLR_PALEGRAY);
    ASSERT_EQ(0, gpi::DrawBitmapStretched(cv.ps(), bmp, RECTL{10, 10, 19, 19}));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            uint32_t want = 0xCCCCCC;
            if (x >= 10 && x <= 19 && y >= 10 && y <= 19) {
                bool right = x >= 15, top = y >= 15;
                want = top ? (right ? 0xFFFFFF : 0x0000FF) : (right ? 0x00FF00 : 0xFF0000);
            }
            ASSERT_EQ(Hex(want), Hex(cv.At(x, y))) << "cell " << x << "," << y;
        }

    // A part of the bitmap (its right column) drawn at a point, one pixel a cell.
    Canvas part(4, 4);
    RECTL right{1, 0, 2, 2};
    ASSERT_EQ(0, gpi::DrawBitmap(part.ps(), bmp, POINTL{2, 1}, &right));
    EXPECT_EQ(AreaCells(2, 1, 2, 1), part.Painted()) << "green at the point, white above it";
    EXPECT_EQ("00FF00", Hex(part.At(2, 1)));
    EXPECT_EQ("FFFFFF", Hex(part.At(2, 2)));
    EXPECT_EQ("FFFFFF", Hex(part.At(1, 1))) << "nothing left of the point";
    RECTL outside{0, 0, 3, 2};
    EXPECT_EQ(gpi::GPIERR_INVALID_PARAMETER, gpi::DrawBitmap(part.ps(), bmp, POINTL{0, 0}, &outside));
    gpi::DeleteBitmap(bmp);
}

TEST(BitmapTest, PngFilesAndMemoryBitmapsRoundTrip) {
    // A memory bitmap drawn on, saved as PNG and loaded again (from the file
    // and from its bytes) has the same pixels; damaged PNG bytes are refused.
    tbytest::TempDir dir;
    Canvas cv(6, 4);
    gpi::FillRect(cv.ps(), RECTL{0, 0, 3, 4}, CLR_DARKBLUE);
    ASSERT_EQ(0, gpi::SavePNGFile(cv.bitmap(), dir.file("pic.png")));
    HBITMAP fromFile, fromBytes;
    ASSERT_EQ(0, gpi::LoadPNGFile(dir.file("pic.png"), &fromFile));
    std::string bytes = tbytest::ReadFileBytes(dir.file("pic.png"));
    ASSERT_EQ(0, gpi::LoadPNG(bytes.data(), bytes.size(), &fromBytes));
    for (HBITMAP bmp : {fromFile, fromBytes}) {
        SIZEL size;
        gpi::QueryBitmapSize(bmp, &size);
        EXPECT_TRUE(size.cx == 6 && size.cy == 4);
        Canvas copy(6, 4);
        gpi::DrawBitmap(copy.ps(), bmp, POINTL{0, 0});
        EXPECT_EQ(cv.Snapshot(), copy.Snapshot());
        gpi::DeleteBitmap(bmp);
    }
    HBITMAP bad;
    EXPECT_EQ(gpi::GPIERR_BITMAP_DAMAGED, gpi::LoadPNG(bytes.data(), bytes.size() / 2, &bad));
    EXPECT_EQ(nullptr, bad);
    EXPECT_EQ(gpi::GPIERR_FILE, gpi::LoadPNGFile(dir.file("missing.png"), &bad));
    EXPECT_EQ(nullptr, gpi::CreateBitmap(0, 5));
    EXPECT_EQ(nullptr, gpi::CreateBitmap(100000, 5));
}

} // namespace
