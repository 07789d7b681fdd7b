// The bitmap window: its picture as hexadecimal text, what the owner hears
// of changes, Delete and double clicks, the picture stretched over the
// window and inverted with the focus, and damaged picture bytes kept but
// never read past their end nor drawn.
#include "foundation/bitmapwin.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pm/controls.h"
#include "platform/qe/qeconvert.h"
#include "tests/foundation/ctltest.h"

namespace kvtest {
namespace {

constexpr ULONG kId = 401;

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Packed bytes of a 2 by 2 picture of 24 bits a pixel: blue and green in the
// bottom row, red and white in the top row.
std::vector<uint8_t> Picture() {
    std::vector<uint8_t> b(4 + 16 + 2 * 8, 0);
    PutU32(b, 0, 16);        // the bits follow the 16-byte information header
    PutU32(b, 4, 16);        // its length
    PutU32(b, 8, 2);         // width
    PutU32(b, 12, 2);        // height
    b[16] = 1;               // planes
    b[18] = 24;              // bits per pixel
    const uint8_t rows[2][6] = {{0xFF, 0, 0, 0, 0xFF, 0}, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF}};   // BGR
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 6; ++i) b[20 + r * 8 + i] = rows[r][i];
    return b;
}

std::string Hex(const std::vector<uint8_t>& b) { return qe::BytesToHex(b.data(), b.size()); }

class BitmapWinTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_EQ(0, win.CreateChild(owner.hwnd, nullptr, WS_VISIBLE, 20, 20, 40, 40, kId, owner.hwnd));
        Pump();
    }
    Note Changed() { return Control(kId, KVBN_PICTURECHANGED, 0); }
    KVBITMAPWIN win;
};

TEST_F(BitmapWinTest, ThePictureTravelsAsHexAndItsChangesAreHeard) {
    // Claim: SetText stores the bytes and GetText gives them back as upper-case
    // hexadecimal; each set, also to empty, repaints and tells the owner;
    // text that is not hexadecimal is refused with nothing changed or told;
    // Delete empties a picture (heard) and does nothing to an empty one; a
    // double click is heard with code 115; a window not yet made is not told.
    std::string hex = Hex(Picture());
    EXPECT_EQ(0, win.SetText(hex.c_str()));
    KVSTRING out;
    win.GetText(out);
    EXPECT_EQ(hex, out.Str());
    EXPECT_EQ(0, win.SetText("0a1B"));
    win.GetText(out);
    EXPECT_STREQ("0A1B", out.Str()) << "stored as binary values are";
    EXPECT_EQ(ERR_INVALID_DATA_TYPE, win.SetText("12XY"));
    ClearError();
    win.GetText(out);
    EXPECT_STREQ("0A1B", out.Str()) << "a refused text changes nothing";
    EXPECT_TRUE(Heard("two sets", {Changed(), Changed()}));

    EXPECT_EQ(0, win.SetText("A"));
    win.GetText(out);
    EXPECT_STREQ("", out.Str()) << "no whole byte: empty";
    EXPECT_TRUE(Heard("set to no bytes", {Changed()}));

    win.SetText(hex.c_str());
    pm::SetFocus(win.hwnd);
    owner.notes.clear();
    Key(VK_DELETE);
    win.GetText(out);
    EXPECT_STREQ("", out.Str()) << "Delete empties the picture";
    Key(VK_DELETE);
    EXPECT_TRUE(Heard("Delete twice", {Changed()}));
    DoubleClick(win.hwnd, 10, 10);
    EXPECT_TRUE(Heard("a double click", {Control(kId, KVBN_DOUBLECLICKED, 0)}));
    EXPECT_EQ(115, KVBN_DOUBLECLICKED);

    KVBITMAPWIN unmade;
    EXPECT_EQ(0, unmade.SetText(hex.c_str()));
    EXPECT_TRUE(Heard("a window not yet made", {}));
    EXPECT_EQ(0, win.SetModified(7));
    EXPECT_EQ(1, win.IsModified());
}

TEST_F(BitmapWinTest, ThePictureIsStretchedOverTheWindowAndInvertedWithTheFocus) {
    // Claim: each picture pixel covers a quarter of the window, the bottom
    // row of the picture at the bottom; with the focus every pixel shows
    // inverted, and losing it restores them.
    win.SetText(Hex(Picture()).c_str());
    Pump();
    struct Quarter {
        long x, y;
        uint32_t rgb;
    } quarters[] = {{5, 5, 0x0000FF}, {35, 5, 0x00FF00}, {5, 35, 0xFF0000}, {35, 35, 0xFFFFFF}};
    for (const Quarter& q : quarters) EXPECT_EQ(q.rgb, Pixel(win.hwnd, q.x, q.y)) << q.x << "," << q.y;
    pm::SetFocus(win.hwnd);
    Pump();
    for (const Quarter& q : quarters)
        EXPECT_EQ(q.rgb ^ 0xFFFFFFu, Pixel(win.hwnd, q.x, q.y)) << "inverted at " << q.x << "," << q.y;
    pm::SetFocus(owner.hwnd);
    Pump();
    for (const Quarter& q : quarters) EXPECT_EQ(q.rgb, Pixel(win.hwnd, q.x, q.y)) << "restored";
}

TEST_F(BitmapWinTest, DamagedPictureBytesAreKeptButNeverDrawn) {
    // Claim: picture bytes whose headers contradict their length are taken
    // as they are (read back unchanged) but checked before any pixel is
    // read: CheckPicture names the fault and the window shows a crossed-out
    // box instead of the picture.
    struct Damage {
        const char* name;
        void (*spoil)(std::vector<uint8_t>&);
    } damages[] = {
        {"bits offset past the end", [](std::vector<uint8_t>& b) { PutU32(b, 0, 0xFFFFFFF0u); }},
        {"taller than its bits", [](std::vector<uint8_t>& b) { PutU32(b, 12, 3000); }},
        {"header longer than the bytes", [](std::vector<uint8_t>& b) { PutU32(b, 4, 64); }},
        {"bits cut off", [](std::vector<uint8_t>& b) { b.resize(b.size() - 5); }},
        {"no header at all", [](std::vector<uint8_t>& b) { b.resize(3); }},
        {"three bits a pixel", [](std::vector<uint8_t>& b) { b[18] = 3; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bytes = Picture();
        d.spoil(bytes);
        std::string hex = Hex(bytes);
        EXPECT_EQ(0, win.SetText(hex.c_str()));
        Pump();
        KVSTRING out;
        win.GetText(out);
        EXPECT_EQ(hex, out.Str()) << "the bytes are kept";
        EXPECT_EQ(ERROR_FREE_MESSAGE, win.CheckPicture());
        EXPECT_NE(nullptr, std::strstr(GetErrorText(), "The picture cannot be shown")) << GetErrorText();
        ClearError();
        EXPECT_EQ(gpi::ColorRGB(CLR_DARKGRAY), Pixel(win.hwnd, 20, 20)) << "the cross";
        EXPECT_EQ(gpi::ColorRGB(SYSCLR_WINDOW), Pixel(win.hwnd, 30, 20)) << "no picture";
    }
    win.SetText(Hex(Picture()).c_str());
    EXPECT_EQ(0, win.CheckPicture()) << "a sound picture passes";
}

} // namespace
} // namespace kvtest
