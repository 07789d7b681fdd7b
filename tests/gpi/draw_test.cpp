// Lines, boxes, arcs and fills land on the cells their coordinates name, and
// the inverting mix restores every pixel when a shape is drawn twice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/gpi/gpierror.h"
#include "tests/gpi/canvas.h"

namespace {

using gpitest::AreaCells;
using gpitest::Canvas;
using gpitest::Cell;
using gpitest::Describe;
using gpitest::OutlineCells;

TEST(DrawTest, BoxesCoverTheCellsTheirCornersName) {
    // Box outlines, fills and both, corners given in either order; the
    // outline of a box with both is in the line colour, the rest in the area
    // colour.
    struct Case {
        const char* what;
        POINTL from, to;
        long control;
        std::set<Cell> lineCells, areaCells;
    } cases[] = {
        {"outline", {2, 3}, {7, 9}, DRO_OUTLINE, OutlineCells(2, 3, 7, 9), {}},
        {"outline, corners swapped", {7, 9}, {2, 3}, DRO_OUTLINE, OutlineCells(2, 3, 7, 9), {}},
        {"fill", {2, 3}, {7, 9}, DRO_FILL, {}, AreaCells(2, 3, 7, 9)},
        {"outline and fill", {2, 3}, {7, 9}, DRO_OUTLINEFILL, OutlineCells(2, 3, 7, 9), AreaCells(3, 4, 6, 8)},
        {"one cell high", {1, 5}, {6, 5}, DRO_OUTLINE, AreaCells(1, 5, 6, 5), {}},
        {"one cell", {4, 4}, {4, 4}, DRO_OUTLINE, {{4, 4}}, {}},
    };
    for (const Case& c : cases) {
        Canvas cv(12, 12);
        gpi::SetLineColor(cv.ps(), CLR_BLACK);
        gpi::SetAreaColor(cv.ps(), CLR_RED);
        gpi::Move(cv.ps(), c.from);
        ASSERT_EQ(0, gpi::Box(cv.ps(), c.control, c.to)) << c.what;
        std::set<Cell> black, red;
        for (const Cell& p : cv.Painted()) (cv.At(p.first, p.second) == 0 ? black : red).insert(p);
        EXPECT_EQ(c.lineCells, black) << c.what << ": outline cells " << Describe(black);
        EXPECT_EQ(c.areaCells, red) << c.what << ": area cells " << Describe(red);
    }
}

TEST(DrawTest, BatchedDrawingMatchesDrawingPieceByPiece) {
    // Segments gives the pixels of its lines drawn one by one, and a box whose
    // outline and inside share a colour those of its fill then its outline,
    // on pixels and on scaled units, overpainting and inverting, where lines
    // cross and where one is diagonal.
    const POINTL ends[] = {{2, 3}, {20, 3}, {5, 1}, {5, 18}, {20, 3}, {20, 18}, {3, 16}, {9, 16}, {4, 4}, {17, 11}};
    struct Case {
        const char* what;
        long units, mix, count;
    } cases[] = {
        {"crossing lines", PU_PELS, FM_OVERPAINT, 4},
        {"crossing lines inverted", PU_PELS, FM_INVERT, 4},
        {"with a diagonal", PU_PELS, FM_OVERPAINT, 5},
        {"scaled units", PU_LOENGLISH, FM_OVERPAINT, 4},
    };
    for (const Case& c : cases) {
        Canvas batched(24, 24, c.units), single(24, 24, c.units);
        for (Canvas* cv : {&batched, &single}) {
            cv->Pattern();
            gpi::SetMix(cv->ps(), c.mix);
            gpi::SetLineColor(cv->ps(), CLR_BLUE);
            gpi::SetAreaColor(cv->ps(), CLR_BLUE);
        }
        ASSERT_EQ(0, gpi::Segments(batched.ps(), c.count, ends)) << c.what;
        for (long i = 0; i < c.count; ++i) {
            gpi::Move(single.ps(), ends[2 * i]);
            gpi::Line(single.ps(), ends[2 * i + 1]);
        }
        POINTL at = {};
        gpi::QueryCurrentPosition(batched.ps(), &at);
        EXPECT_EQ(ends[2 * c.count - 1].x, at.x) << c.what << ": the position ends at the last end";
        EXPECT_EQ(single.Snapshot(), batched.Snapshot()) << c.what << ": lines";
        for (POINTL corner : {POINTL{12, 9}, POINTL{3, 9}, POINTL{4, 4}}) {
            gpi::Move(batched.ps(), {3, 4});
            gpi::Box(batched.ps(), DRO_OUTLINEFILL, corner);
            gpi::Move(single.ps(), {3, 4});
            gpi::Box(single.ps(), DRO_FILL, corner);
            gpi::Box(single.ps(), DRO_OUTLINE, corner);
        }
        if (c.mix == FM_INVERT) continue;  // there, the two ways differ where outline and fill meet
        EXPECT_EQ(single.Snapshot(), batched.Snapshot()) << c.what << ": boxes in one colour";
        // Several boxes at once, corners in either order, as each filled.
        const RECTL boxes[] = {{1, 1, 6, 4}, {14, 9, 8, 2}, {2, 20, 2, 20}};
        ASSERT_EQ(0, gpi::Boxes(batched.ps(), 3, boxes)) << c.what;
        for (const RECTL& b : boxes) {
            gpi::Move(single.ps(), {b.xLeft, b.yBottom});
            gpi::Box(single.ps(), DRO_FILL, {b.xRight, b.yTop});
        }
        EXPECT_EQ(single.Snapshot(), batched.Snapshot()) << c.what << ": several boxes";
    }
}

TEST(DrawTest, PixelCellsAreUnsmoothedSolidPixels) {
    // Only a space of pixels one unit a pixel, unsmoothed, in solid lines,
    // says that its shapes cover whole pixels.
    struct {
        const char* what;
        long units;
        bool smooth;
        long lineType;
        bool cells;
    } cases[] = {
        {"pixels", PU_PELS, false, LINETYPE_SOLID, true},
        {"hundredths of an inch", PU_LOENGLISH, false, LINETYPE_SOLID, false},
        {"smoothed", PU_PELS, true, LINETYPE_SOLID, false},
        {"dotted", PU_PELS, false, LINETYPE_DOT, false},
    };
    for (const auto& c : cases) {
        Canvas cv(8, 8, c.units);
        gpi::SetAntialias(cv.ps(), c.smooth);
        gpi::SetLineType(cv.ps(), c.lineType);
        EXPECT_EQ(c.cells, gpi::QueryPixelCells(cv.ps())) << c.what;
    }
    EXPECT_FALSE(gpi::QueryPixelCells(nullptr));
    gpi::TakeLastError();
}

TEST(DrawTest, LinesCoverBothEndCellsAndFollowTheLineType) {
    // Solid lines reach both ends; the alternate type draws every other cell
    // and the dotted type one in three, starting at the first.
    struct Case {
        const char* what;
        long type;
        POINTL from, to;
        std::set<Cell> cells;
    } cases[] = {
        {"horizontal", LINETYPE_SOLID, {1, 2}, {8, 2}, AreaCells(1, 2, 8, 2)},
        {"backwards", LINETYPE_SOLID, {8, 2}, {1, 2}, AreaCells(1, 2, 8, 2)},
        {"vertical", LINETYPE_SOLID, {3, 0}, {3, 6}, AreaCells(3, 0, 3, 6)},
        {"diagonal", LINETYPE_SOLID, {0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"a point", LINETYPE_SOLID, {5, 5}, {5, 5}, {{5, 5}}},
        {"alternate", LINETYPE_ALTERNATE, {0, 1}, {8, 1}, {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}}},
        {"dotted", LINETYPE_DOT, {0, 1}, {9, 1}, {{0, 1}, {3, 1}, {6, 1}, {9, 1}}},
    };
    for (const Case& c : cases) {
        Canvas cv(10, 10);
        gpi::SetColor(cv.ps(), CLR_BLACK);
        gpi::SetLineType(cv.ps(), c.type);
        gpi::Move(cv.ps(), c.from);
        ASSERT_EQ(0, gpi::Line(cv.ps(), c.to)) << c.what;
        EXPECT_EQ(c.cells, cv.Painted()) << c.what << ": got " << Describe(cv.Painted());
        POINTL pos;
        gpi::QueryCurrentPosition(cv.ps(), &pos);
        EXPECT_TRUE(pos.x == c.to.x && pos.y == c.to.y) << c.what << ": the line ends at the current position";
    }
}

TEST(DrawTest, FullArcsLieOnTheirRadius) {
    // A circle of radius 6 about (10, 10): its cells lie half a cell either
    // side of the radius, it passes through the four axis points, it is
    // closed (every row it spans has a cell), and the disc fills its inside.
    Canvas cv(21, 21);
    gpi::SetColor(cv.ps(), CLR_BLACK);
    gpi::Move(cv.ps(), POINTL{10, 10});
    ASSERT_EQ(0, gpi::FullArc(cv.ps(), DRO_OUTLINE, 6));
    std::set<Cell> ring = cv.Painted();
    for (const Cell& c : ring) {
        double d = std::hypot(c.first - 10, c.second - 10);
        EXPECT_TRUE(d > 5.2 && d < 6.8) << "cell (" << c.first << "," << c.second << ") at distance " << d;
    }
    for (Cell axis : {Cell{16, 10}, Cell{4, 10}, Cell{10, 16}, Cell{10, 4}})
        EXPECT_TRUE(ring.count(axis)) << "the circle passes (" << axis.first << "," << axis.second << ")";
    for (int y = 5; y <= 15; ++y) {
        bool left = false, right = false;
        for (const Cell& c : ring)
            if (c.second == y) {
                left = left || c.first < 10;
                right = right || c.first > 10;
            }
        EXPECT_TRUE(left && right) << "row " << y << " has a cell on either side";
    }

    Canvas disc(21, 21);
    gpi::SetColor(disc.ps(), CLR_BLACK);
    gpi::Move(disc.ps(), POINTL{10, 10});
    ASSERT_EQ(0, gpi::FullArc(disc.ps(), DRO_FILL, 6));
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            double d = std::hypot(x - 10, y - 10);
            if (d <= 6.0) {
                EXPECT_EQ(0u, disc.At(x, y)) << "inside the disc: " << x << "," << y;
            } else if (d >= 7.0) {
                EXPECT_EQ(0xFFFFFFu, disc.At(x, y)) << "outside the disc: " << x << "," << y;
            }
        }
}

TEST(DrawTest, PartialArcSweepsCounterClockwiseFromItsStart) {
    // From the start point, a quarter arc from 0 to 90 degrees stays in the
    // upper right quarter and ends at the top; a negative sweep goes below.
    struct Case {
        double start, sweep;
        int quarterX, quarterY;   // signs of the cells' offsets from the centre
        POINTL end;
    } cases[] = {{0, 90, 1, 1, {10, 16}}, {0, -90, 1, -1, {10, 4}}, {90, 90, -1, 1, {4, 10}}};
    for (const Case& c : cases) {
        Canvas cv(21, 21);
        gpi::SetColor(cv.ps(), CLR_BLACK);
        double a = c.start * 3.14159265358979 / 180;
        gpi::Move(cv.ps(), POINTL{int32_t(std::lround(10 + 6 * std::cos(a))), int32_t(std::lround(10 + 6 * std::sin(a)))});
        ASSERT_EQ(0, gpi::PartialArc(cv.ps(), POINTL{10, 10}, 6, c.start, c.sweep));
        std::set<Cell> cells = cv.Painted();
        ASSERT_FALSE(cells.empty());
        for (const Cell& p : cells) {
            EXPECT_GE((p.first - 10) * c.quarterX, -1) << "start " << c.start << " sweep " << c.sweep;
            EXPECT_GE((p.second - 10) * c.quarterY, -1) << "start " << c.start << " sweep " << c.sweep;
        }
        POINTL pos;
        gpi::QueryCurrentPosition(cv.ps(), &pos);
        EXPECT_TRUE(pos.x == c.end.x && pos.y == c.end.y) << "the arc ends at (" << pos.x << "," << pos.y << ")";
        EXPECT_TRUE(cells.count({c.end.x, c.end.y})) << "the end cell is drawn";
    }
}

TEST(DrawTest, InvertedShapesDrawnTwiceRestoreEveryPixel) {
    // Each shape in the inverting mix changes the picture once and restores
    // it exactly the second time, also where its parts overlap.
    struct Case {
        const char* what;
        std::function<void(HPS)> draw;
    } cases[] = {
        {"diagonal line", [](HPS ps) { gpi::Move(ps, {1, 2}); gpi::Line(ps, {27, 17}); }},
        {"polyline over itself",
         [](HPS ps) {
             POINTL pts[] = {{20, 20}, {3, 20}, {20, 5}, {20, 25}};
             gpi::Move(ps, {3, 5});
             gpi::PolyLine(ps, 4, pts);
         }},
        {"box outline", [](HPS ps) { gpi::Move(ps, {2, 2}); gpi::Box(ps, DRO_OUTLINE, {25, 20}); }},
        {"filled box", [](HPS ps) { gpi::Move(ps, {2, 2}); gpi::Box(ps, DRO_FILL, {25, 20}); }},
        {"box with outline and fill", [](HPS ps) { gpi::Move(ps, {2, 2}); gpi::Box(ps, DRO_OUTLINEFILL, {25, 20}); }},
        {"dotted box outline (a focus mark)",
         [](HPS ps) {
             gpi::SetLineType(ps, LINETYPE_ALTERNATE);
             gpi::Move(ps, {3, 3});
             gpi::Box(ps, DRO_OUTLINE, {24, 19});
         }},
        {"circle", [](HPS ps) { gpi::Move(ps, {15, 15}); gpi::FullArc(ps, DRO_OUTLINE, 9); }},
        {"dotted circle", [](HPS ps) { gpi::SetLineType(ps, LINETYPE_ALTERNATE); gpi::Move(ps, {15, 15}); gpi::FullArc(ps, DRO_OUTLINE, 4); }},
        {"disc", [](HPS ps) { gpi::Move(ps, {15, 15}); gpi::FullArc(ps, DRO_FILL, 9); }},
        {"partial arc", [](HPS ps) { gpi::Move(ps, {2, 2}); gpi::PartialArc(ps, {15, 15}, 8, 30, 250); }},
        {"inverted rectangle", [](HPS ps) { gpi::InvertRect(ps, RECTL{4, 4, 22, 17}); }},
    };
    for (const Case& c : cases) {
        Canvas cv(30, 30);
        cv.Pattern();
        std::string before = cv.Snapshot();
        gpi::SetMix(cv.ps(), FM_INVERT);
        c.draw(cv.ps());
        EXPECT_NE(before, cv.Snapshot()) << c.what << ": the first drawing shows";
        c.draw(cv.ps());
        EXPECT_EQ(before, cv.Snapshot()) << c.what << ": the second drawing restores every pixel";
    }
}

TEST(DrawTest, ClipRectanglesAndLeaveAloneKeepPixels) {
    // A clip rectangle narrows drawing, an excluded one keeps drawing out, the
    // leave-alone mix draws nothing; ResetClip lifts the rectangles.
    Canvas cv(10, 10);
    gpi::SetColor(cv.ps(), CLR_BLACK);
    gpi::IntersectClipRect(cv.ps(), RECTL{2, 2, 7, 7});
    gpi::ExcludeClipRect(cv.ps(), RECTL{4, 4, 5, 5});
    gpi::Move(cv.ps(), {0, 0});
    gpi::Box(cv.ps(), DRO_FILL, {9, 9});
    std::set<Cell> expected = AreaCells(2, 2, 7, 7);
    for (const Cell& c : AreaCells(4, 4, 5, 5)) expected.erase(c);
    EXPECT_EQ(expected, cv.Painted()) << Describe(cv.Painted());

    gpi::ResetClip(cv.ps());
    gpi::SetMix(cv.ps(), FM_LEAVEALONE);
    gpi::Box(cv.ps(), DRO_FILL, {9, 9});
    EXPECT_EQ(expected, cv.Painted()) << "the leave-alone mix draws nothing";
    gpi::SetMix(cv.ps(), FM_OVERPAINT);
    gpi::Box(cv.ps(), DRO_FILL, {9, 9});
    EXPECT_EQ(AreaCells(0, 0, 9, 9), cv.Painted()) << "the clip rectangles are gone";
}

TEST(DrawTest, FillRectLeavesItsRightAndTopEdgesOut) {
    // Window rectangles exclude their right and top edges.
    Canvas cv(8, 8);
    gpi::FillRect(cv.ps(), RECTL{1, 2, 4, 6}, CLR_BLUE);
    EXPECT_EQ(AreaCells(1, 2, 3, 5), cv.Painted());
    EXPECT_EQ(0x0000FFu, cv.At(1, 2));
}

TEST(DrawTest, ScrollRectMovesPixelsInsideTheRectangle) {
    // Scrolling a rectangle up by 2 and right by 1 moves its pixels, drops
    // those pushed past its edge and leaves the uncovered cells as they were;
    // nothing outside the rectangle changes.
    Canvas cv(12, 12);
    cv.Pattern();
    Canvas orig(12, 12);
    orig.Pattern();
    RECTL r{2, 2, 10, 9};   // cells 2..9 by 2..8
    ASSERT_EQ(0, gpi::ScrollRect(cv.ps(), r, 1, 2));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            bool inside = x >= 2 && x < 10 && y >= 2 && y < 9;
            bool moved = inside && x - 1 >= 2 && y - 2 >= 2;
            uint32_t want = moved ? orig.At(x - 1, y - 2) : orig.At(x, y);
            EXPECT_EQ(want, cv.At(x, y)) << "cell " << x << "," << y;
        }
}

TEST(DrawTest, BadArgumentsAreRefusedWithAnError) {
    // Invalid handles and values fail with the layer's codes and a text.
    Canvas cv(4, 4);
    struct Case {
        const char* what;
        long want;
        std::function<long()> call;
    } cases[] = {
        {"null space", gpi::GPIERR_INVALID_PS, [] { return gpi::Line(nullptr, {1, 1}); }},
        {"unknown mix", gpi::GPIERR_INVALID_PARAMETER, [&] { return gpi::SetMix(cv.ps(), 99); }},
        {"unknown line type", gpi::GPIERR_INVALID_PARAMETER, [&] { return gpi::SetLineType(cv.ps(), 99); }},
        {"box control", gpi::GPIERR_INVALID_PARAMETER, [&] { return gpi::Box(cv.ps(), 0, {2, 2}); }},
        {"flat arc parameters", gpi::GPIERR_INVALID_PARAMETER, [&] { return gpi::SetArcParams(cv.ps(), {1, 0, 0, 0}); }},
        {"scrolling a recording", gpi::GPIERR_NOT_SUPPORTED,
         [] {
             HRECORDING rec = gpi::CreateRecording(10, 10);
             HPS ps = gpi::CreateRecordingPS(rec);
             long rc = gpi::ScrollRect(ps, RECTL{0, 0, 5, 5}, 1, 0);
             gpi::DestroyPS(ps);
             gpi::DestroyRecording(rec);
             return rc;
         }},
    };
    for (const Case& c : cases) {
        gpi::TakeLastError();
        EXPECT_EQ(c.want, c.call()) << c.what;
        std::string text;
        EXPECT_EQ(c.want, gpi::TakeLastError(&text)) << c.what << ": the error is recorded";
        EXPECT_FALSE(text.empty()) << c.what << ": with a text";
    }
}

} // namespace
