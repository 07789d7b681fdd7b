// A page recorded once replays at any scale onto the cells a direct drawing
// would cover, and can be recorded anew.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gpi/gpifont.h"
#include "tests/gpi/canvas.h"

namespace {

using gpitest::AreaCells;
using gpitest::Canvas;
using gpitest::Cell;
using gpitest::OutlineCells;

void DrawPage(HPS ps) {
    gpi::SetColor(ps, CLR_BLACK);
    gpi::Move(ps, POINTL{2, 3});
    gpi::Box(ps, DRO_OUTLINE, POINTL{9, 7});
    gpi::SetAreaColor(ps, CLR_RED);
    gpi::Move(ps, POINTL{12, 1});
    gpi::Box(ps, DRO_FILL, POINTL{13, 2});
}

TEST(RecordingTest, ReplayAtScaleOneAndTwoLandsOnTheNamedCells) {
    // At scale 1 the replay equals the drawing made directly; at scale 2
    // every cell becomes two by two, placed from the given corner.
    HRECORDING rec = gpi::CreateRecording(16, 10);
    HPS rps = gpi::CreateRecordingPS(rec);
    ASSERT_NE(nullptr, rps);
    DrawPage(rps);

    Canvas direct(20, 12), replay(20, 12);
    DrawPage(direct.ps());
    ASSERT_EQ(0, gpi::DrawRecording(replay.ps(), rec, POINTL{0, 0}, 1.0));
    EXPECT_EQ(direct.Snapshot(), replay.Snapshot());

    Canvas big(40, 30);
    ASSERT_EQ(0, gpi::DrawRecording(big.ps(), rec, POINTL{4, 6}, 2.0));
    std::set<Cell> black, red;
    for (const Cell& c : big.Painted()) (big.At(c.first, c.second) == 0 ? black : red).insert(c);
    std::set<Cell> wantBlack, wantRed;
    for (const Cell& c : OutlineCells(2, 3, 9, 7))
        for (const Cell& d : AreaCells(4 + 2 * c.first, 6 + 2 * c.second, 5 + 2 * c.first, 7 + 2 * c.second))
            wantBlack.insert(d);
    EXPECT_EQ(wantBlack, black);
    EXPECT_EQ(AreaCells(28, 8, 31, 11), red);

    // Recorded anew: the old drawing is gone, the space records again.
    ASSERT_EQ(0, gpi::ClearRecording(rec));
    gpi::SetAreaColor(rps, CLR_BLUE);
    gpi::Move(rps, POINTL{0, 0});
    gpi::Box(rps, DRO_FILL, POINTL{1, 1});
    Canvas again(20, 12);
    gpi::DrawRecording(again.ps(), rec, POINTL{0, 0}, 1.0);
    EXPECT_EQ(AreaCells(0, 0, 1, 1), again.Painted());
    EXPECT_EQ(0x0000FFu, again.At(0, 0));

    gpi::DestroyPS(rps);
    gpi::DestroyRecording(rec);
}

TEST(RecordingTest, RecordedTextMeasuresAsOnThePrintedPage) {
    // Text in a recording measures in hundredths of an inch, as on a printer
    // page, and replays inside its box.
    HRECORDING rec = gpi::CreateRecording(400, 100);
    HPS rps = gpi::CreateRecordingPS(rec);
    FATTRS fa{};
    std::strcpy(fa.szFacename, "Helv");
    gpi::CreateLogFont(rps, 1, fa);
    gpi::SetCharSet(rps, 1);
    gpi::SetCharBox(rps, 28, 28);   // 20 points
    gpi::SetCharColor(rps, CLR_BLACK);
    POINTL box[TXTBOX_COUNT];
    gpi::QueryTextBox(rps, "Preview", box);
    gpi::CharStringAt(rps, POINTL{10, 30}, "Preview");
    Canvas cv(400, 100);
    gpi::DrawRecording(cv.ps(), rec, POINTL{0, 0}, 1.0);
    std::set<Cell> ink = cv.Painted();
    ASSERT_FALSE(ink.empty());
    for (const Cell& c : ink) {
        EXPECT_TRUE(c.first >= 10 && c.first <= 10 + box[TXTBOX_CONCAT].x && c.second >= 30 + box[TXTBOX_BOTTOMLEFT].y - 1 &&
                    c.second <= 30 + box[TXTBOX_TOPLEFT].y)
            << "ink at " << c.first << "," << c.second;
    }
    gpi::DestroyPS(rps);
    gpi::DestroyRecording(rec);
}

} // namespace
