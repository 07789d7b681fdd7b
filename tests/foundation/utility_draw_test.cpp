// The drawing and font helpers: the line hit test, what each border, panel
// and button face paints, face names, outline fonts with their character
// boxes, the list of font names and text widths, and recorded failures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpifont.h"
#include "tests/gpi/canvas.h"

namespace {

TEST(DrawTest, PointsNearALineAreHitWithinTwoPixelsWhateverItsSlope) {
    // Claim: a point is near within 2 pixels across the line, inside the
    // segment's box widened by 2; steep lines are measured across x whether
    // they rise or fall, flat ones across y; the distance is truncated.
    struct {
        POINTL a, b, p;
        long near;
    } cases[] = {
        // horizontal and vertical segments
        {{0, 0}, {100, 0}, {50, 2}, 1},
        {{0, 0}, {100, 0}, {50, -2}, 1},
        {{0, 0}, {100, 0}, {50, 3}, 0},
        {{0, 0}, {100, 0}, {102, 0}, 1},
        {{0, 0}, {100, 0}, {103, 0}, 0},   // beyond the widened box
        {{100, 0}, {0, 0}, {-2, 1}, 1},    // either order of the ends
        {{10, 0}, {10, 50}, {12, 25}, 1},
        {{10, 0}, {10, 50}, {13, 25}, 0},
        {{10, 0}, {10, 50}, {10, 53}, 0},
        // steep segments, rising and falling alike
        {{0, 0}, {10, 100}, {6, 50}, 1},
        {{0, 0}, {10, 100}, {7, 50}, 1},
        {{0, 0}, {10, 100}, {8, 50}, 0},
        {{0, 100}, {10, 0}, {6, 50}, 1},
        {{0, 100}, {10, 0}, {7, 50}, 1},
        {{0, 100}, {10, 0}, {8, 50}, 0},
        {{10, 0}, {0, 100}, {3, 50}, 1},
        // flat segments
        {{0, 0}, {100, 10}, {50, 7}, 1},
        {{0, 0}, {100, 10}, {50, 8}, 0},
        {{0, 10}, {100, 0}, {50, 3}, 1},
        {{0, 10}, {100, 0}, {50, 2}, 0},
        {{0, 0}, {100, 10}, {55, 8}, 1},   // 2.5 across truncates to 2
        {{0, 0}, {100, 10}, {55, 3}, 1},   // -2.5 too
        // 45 degrees counts as steep
        {{0, 0}, {10, 10}, {5, 7}, 1},
        {{0, 0}, {10, 10}, {5, 8}, 0},
        {{0, 10}, {10, 0}, {5, 7}, 1},
        {{0, 10}, {10, 0}, {5, 8}, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.near, PointNearLine(&c.p, &c.a, &c.b))
            << "(" << c.p.x << "," << c.p.y << ") to (" << c.a.x << "," << c.a.y << ")-("
            << c.b.x << "," << c.b.y << ")";
    }
}

TEST(DrawTest, RectanglesAreSetAndInflated) {
    // Claim: InflateRect widens by positive and shrinks by negative amounts.
    RECTL r;
    SetRect(&r, 0, 0, 10, 10);
    InflateRect(&r, -1, -1);
    EXPECT_EQ(1, r.xLeft);
    EXPECT_EQ(1, r.yBottom);
    EXPECT_EQ(9, r.xRight);
    EXPECT_EQ(9, r.yTop);
    InflateRect(&r, 3, 0);
    EXPECT_EQ(-2, r.xLeft);
    EXPECT_EQ(12, r.xRight);
    EXPECT_EQ(1, r.yBottom);
}

// What a helper painted on an 8 by 6 canvas, as rows from the top: '.'
// untouched, 'W' white, 'D' dark grey, 'R' the helper's colour (red).
std::vector<std::string> Art(gpitest::Canvas& canvas) {
    const std::map<uint32_t, char> letters = {
        {gpi::ColorRGB(CLR_YELLOW), '.'},
        {gpi::ColorRGB(CLR_WHITE), 'W'},
        {gpi::ColorRGB(CLR_DARKGRAY), 'D'},
        {gpi::ColorRGB(CLR_RED), 'R'},
    };
    std::vector<std::string> rows;
    for (int y = canvas.cy() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < canvas.cx(); ++x) {
            auto it = letters.find(canvas.At(x, y));
            row += it == letters.end() ? '?' : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(DrawTest, BordersPanelsAndButtonFacesPaintTheirEdges) {
    // Claim: each helper paints exactly these pixels of the rectangle
    // (0, 0)-(7, 5), highlights white and shadows dark grey.
    const RECTL rect{0, 0, 7, 5};
    struct {
        const char* what;
        std::function<long(HPS)> draw;
        std::vector<std::string> art;
    } cases[] = {
        {"raised border", [&](HPS h) { return DrawRaisedBorder(h, &rect); },
         {"WWWWWWWW", "W......D", "W......D", "W......D", "W......D", "WDDDDDDD"}},
        {"sunken border", [&](HPS h) { return DrawSunkenBorder(h, &rect); },
         {"DDDDDDDD", "D......W", "D......W", "D......W", "D......W", "DWWWWWWW"}},
        {"plain border", [&](HPS h) { return DrawBorder(h, &rect, BORDER_PLAIN, CLR_RED); },
         {"RRRRRRRR", "R......R", "R......R", "R......R", "R......R", "RRRRRRRR"}},
        {"border type 2", [&](HPS h) { return DrawBorder(h, &rect, BORDER_RAISED, CLR_RED); },
         {"WWWWWWWW", "W......D", "W......D", "W......D", "W......D", "WDDDDDDD"}},
        {"border type 0", [&](HPS h) { return DrawBorder(h, &rect, BORDER_NONE, CLR_RED); },
         {"........", "........", "........", "........", "........", "........"}},
        {"border type 4", [&](HPS h) { return DrawBorder(h, &rect, 4, CLR_RED); },
         {"........", "........", "........", "........", "........", "........"}},
        {"raised panel", [&](HPS h) { return DrawRaisedPanel(h, &rect, CLR_RED); },
         {"WWWWWWWW", "WRRRRRRD", "WRRRRRRD", "WRRRRRRD", "WRRRRRRD", "WDDDDDDD"}},
        {"sunken panel", [&](HPS h) { return DrawSunkenPanel(h, &rect, CLR_RED); },
         {"DDDDDDDD", "DRRRRRRW", "DRRRRRRW", "DRRRRRRW", "DRRRRRRW", "DWWWWWWW"}},
        {"button outline", [&](HPS h) { return DrawButtonOutline(h, &rect); },
         {".DDDDDD.", "D......D", "D......D", "D......D", "D......D", ".DDDDDD."}},
        {"button face", [&](HPS h) { return DrawButtonFace(h, &rect, CLR_RED); },
         {".DDDDDD.", "DWWWWWWD", "DWRRRRDD", "DWRRRRDD", "DWDDDDDD", ".DDDDDD."}},
        {"pressed button face", [&](HPS h) { return DrawPressedButtonFace(h, &rect, CLR_RED); },
         {".DDDDDD.", "DDDDDDDD", "DDRRRRRD", "DDRRRRRD", "DDRRRRRD", ".DDDDDD."}},
        {"filled colour box", [&](HPS h) { return FillColorBoxRect(h, &rect, CLR_DARKGRAY, CLR_RED); },
         {"DDDDDDDD", "DRRRRRRD", "DRRRRRRD", "DRRRRRRD", "DRRRRRRD", "DDDDDDDD"}},
        {"colour line and box from points", [&](HPS h) {
             POINTL a{1, 1}, b{6, 1}, c{2, 3}, d{5, 4};
             if (long rc = DrawColorLinePts(h, &a, &b, CLR_WHITE)) return rc;
             return DrawColorBoxPts(h, &c, &d, CLR_RED);
         },
         {"........", "..RRRR..", "..RRRR..", "........", ".WWWWWW.", "........"}},
    };
    for (auto& c : cases) {
        gpitest::Canvas canvas(8, 6);
        gpi::FillRect(canvas.ps(), RECTL{0, 0, 8, 6}, CLR_YELLOW);
        ASSERT_EQ(0, c.draw(canvas.ps())) << c.what << ": " << GetErrorText();
        EXPECT_EQ(c.art, Art(canvas)) << c.what;
    }
    RECTL copy = rect;
    gpitest::Canvas canvas(8, 6);
    DrawButtonFace(canvas.ps(), &copy, CLR_RED);
    EXPECT_EQ(0, std::memcmp(&copy, &rect, sizeof rect)) << "the caller's rectangle is unchanged";
}

TEST(DrawTest, BordersDrawnInFewStepsKeepTheirEdgesPixels) {
    // Claim: a three-dimensional border paints the pixels of its four edges
    // drawn as lines one by one (left, top, bottom, right), also inverting,
    // where corners drawn twice come back, and one or two pixels high.
    struct {
        const char* what;
        RECTL rect;
        long mix;
    } cases[] = {
        {"overpainting", {1, 1, 9, 6}, FM_OVERPAINT},
        {"inverting", {1, 1, 9, 6}, FM_INVERT},
        {"one pixel high", {1, 3, 9, 3}, FM_OVERPAINT},
        {"two pixels high", {1, 3, 9, 4}, FM_OVERPAINT},
        {"one pixel wide", {4, 1, 4, 6}, FM_OVERPAINT},
    };
    for (auto& c : cases) {
        gpitest::Canvas border(11, 8), lines(11, 8);
        for (gpitest::Canvas* cv : {&border, &lines}) {
            cv->Pattern();
            gpi::SetMix(cv->ps(), c.mix);
        }
        ASSERT_EQ(0, DrawRaisedBorder(border.ps(), &c.rect)) << c.what;
        const RECTL& r = c.rect;
        DrawColorLine(lines.ps(), r.xLeft, r.yBottom, r.xLeft, r.yTop, CLR_WHITE);
        DrawColorLine(lines.ps(), r.xLeft, r.yTop, r.xRight, r.yTop, CLR_WHITE);
        DrawColorLine(lines.ps(), r.xLeft + 1, r.yBottom, r.xRight, r.yBottom, CLR_DARKGRAY);
        DrawColorLine(lines.ps(), r.xRight, r.yBottom, r.xRight, r.yTop - 1, CLR_DARKGRAY);
        EXPECT_EQ(lines.Snapshot(), border.Snapshot()) << c.what;
    }
}

TEST(DrawTest, PanelsDrawnTogetherShowAsPanelsDrawnOneAfterAnother) {
    // Claim: DrawRaisedPanels leaves the pixels, colours and position that
    // DrawRaisedPanel gives drawing each rectangle in turn: panels sharing an
    // edge (a column of row selectors, a row of headers), one inside or
    // across another, on or under it, too thin for panels of their own;
    // inverting, and on a space whose cells are not pixels.
    struct {
        const char* what;
        std::vector<RECTL> rects;
        long mix;
        long units;
    } cases[] = {
        {"a column sharing edges", {{1, 14, 9, 19}, {1, 9, 9, 14}, {1, 4, 9, 9}, {1, 1, 9, 4}}, FM_OVERPAINT, PU_PELS},
        {"a row sharing edges", {{0, 12, 4, 18}, {4, 12, 9, 18}, {9, 12, 17, 18}, {17, 12, 21, 18}}, FM_OVERPAINT,
         PU_PELS},
        {"a later one inside and one across", {{2, 2, 18, 17}, {5, 5, 9, 9}, {12, 0, 20, 6}, {0, 10, 7, 13}},
         FM_OVERPAINT, PU_PELS},
        {"a later one under an earlier one", {{6, 6, 10, 10}, {2, 2, 18, 17}}, FM_OVERPAINT, PU_PELS},
        {"one two pixels high", {{1, 1, 9, 6}, {1, 6, 9, 7}}, FM_OVERPAINT, PU_PELS},
        {"inverting", {{1, 9, 9, 14}, {1, 4, 9, 9}}, FM_INVERT, PU_PELS},
        {"hundredths of an inch", {{1, 9, 9, 14}, {1, 4, 9, 9}}, FM_OVERPAINT, PU_LOENGLISH},
    };
    for (auto& c : cases) {
        gpitest::Canvas together(22, 20, c.units), inTurn(22, 20, c.units);
        for (gpitest::Canvas* cv : {&together, &inTurn}) {
            cv->Pattern();
            gpi::SetMix(cv->ps(), c.mix);
        }
        ASSERT_EQ(0, DrawRaisedPanels(together.ps(), c.rects.data(), long(c.rects.size()), CLR_PALEGRAY))
            << c.what << ": " << GetErrorText();
        for (const RECTL& r : c.rects) ASSERT_EQ(0, DrawRaisedPanel(inTurn.ps(), &r, CLR_PALEGRAY)) << c.what;
        EXPECT_EQ(inTurn.Snapshot(), together.Snapshot()) << c.what << ": the pixels";
        POINTL a{}, b{};
        gpi::QueryCurrentPosition(together.ps(), &a);
        gpi::QueryCurrentPosition(inTurn.ps(), &b);
        EXPECT_TRUE(a.x == b.x && a.y == b.y) << c.what << ": the position";
        EXPECT_EQ(gpi::QueryColor(inTurn.ps()), gpi::QueryColor(together.ps())) << c.what << ": the line colour";
    }
}

TEST(DrawTest, AFailingStepIsRecordedAndStopsTheDrawing) {
    // Claim: the drawing layer's error of the first failing step is
    // returned and recorded with its text and this module's location.
    ClearError();
    RECTL rect{0, 0, 5, 5};
    std::function<long()> calls[] = {
        [] { return DrawLine(nullptr, 0, 0, 1, 1); },
        [&] { return DrawSunkenPanel(nullptr, &rect, CLR_RED); },
        [] { return SelectFont(nullptr, "Helv", 10, 5, 0, 0); },
        [] {
            long width;
            return QueryTextWidth(nullptr, "abc", &width);
        },
    };
    for (auto& call : calls) {
        ClearError();
        EXPECT_EQ(gpi::GPIERR_INVALID_PS, call());
        EXPECT_EQ(gpi::GPIERR_INVALID_PS, GetErrorCode());
        EXPECT_STRNE("", GetErrorText());
        EXPECT_EQ(0, std::strncmp("\n\nLOC: utility_draw.cpp:", GetErrorLocation(), 24))
            << GetErrorLocation();
    }
    ClearError();
}

TEST(FontTest, FaceNamesAddBoldAndItalicAndFitTheirField) {
    // Claim: weight 6 and above adds " Bold", the italic flag " Italic";
    // the name is cut to 31 bytes, never inside a character.
    const std::string thirty(30, 'x');
    const std::string thirtyAndAccent = thirty + "\xC3\xA9";
    struct {
        const char* family;
        long weight, italic;
        std::string face;
    } cases[] = {
        {"Helvetica", 7, 1, "Helvetica Bold Italic"},
        {"Helvetica", 5, 1, "Helvetica Italic"},
        {"Helvetica", 6, 0, "Helvetica Bold"},
        {"Helvetica", 5, 0, "Helvetica"},
        {nullptr, 9, 0, " Bold"},
        {"Times New Roman Extended", 7, 1, "Times New Roman Extended Bold I"},
        {thirtyAndAccent.c_str(), 0, 0, thirty},
    };
    for (auto& c : cases) {
        char out[FACESIZE];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(0, FontFaceName(c.family, c.weight, c.italic, out));
        EXPECT_EQ(c.face, out) << (c.family ? c.family : "(null)") << " " << c.weight;
    }
}

TEST(FontTest, FontNamesTakeTheFirstFaceOfEachOutlineFamily) {
    // Claim: a family gives the name of its first face in the list, without
    // a final " Italic" and then " Bold" (only when the name is longer than
    // those words), and nothing when its first face is no outline face; the
    // names are appended to what the list holds.
    std::vector<FONTFACE> faces = {
        {"DejaVu Sans", "DejaVu Sans", true, false, 5, false},
        {"DejaVu Sans", "DejaVu Sans Bold", true, false, 7, false},
        {"Times New Roman", "Times New Roman Bold Italic", true, false, 7, true},
        {"Courier", "Courier Italic Bold", true, true, 7, true},
        {"Fixed", "Fixed", false, true, 5, false},
        {"Fixed", "Fixed Bold", true, true, 7, false},
        {"A", "A Bold", true, false, 7, false},
        {"X", "X Italic", true, false, 5, true},
        {"B", " Bold", true, false, 7, false},
        {"I", " Italic", true, false, 5, true},
        {"BI", " Bold Italic", true, false, 7, true},
    };
    KVSTRING list("Helv;");
    ASSERT_EQ(0, AddFontNames(faces.data(), static_cast<long>(faces.size()), list));
    EXPECT_STREQ("Helv;DejaVu Sans;Times New Roman;Courier Italic;A;X; Bold; Italic; Bold;",
                 list.Str());

    gpitest::Canvas canvas(4, 4);
    KVSTRING installed;
    ASSERT_EQ(0, AddFontNames(canvas.ps(), installed)) << GetErrorText();
    std::string names = installed.Str();
    EXPECT_NE(std::string::npos, names.find("DejaVu Sans;")) << names;
    EXPECT_EQ(';', names.back());
    std::set<std::string> seen;
    for (long i = 0; i < CountListItems(installed); ++i) {
        KVSTRING item;
        GetListItem(installed, i, item);
        EXPECT_TRUE(seen.insert(item.Str()).second) << "each family once: " << item.Str();
    }
}

TEST(FontTest, SelectedFontsGetACharacterBoxOfWholeUnits) {
    // Claim: the character box is points * font resolution / 72 with the
    // fraction dropped, at the application object's font resolution, or the
    // space's own without an application object.
    struct {
        long resolution;   // 0: no application object (the canvas has 96)
        long points;
        double box;
    } cases[] = {{0, 10, 13}, {96, 10, 13}, {96, 8, 10}, {96, 12, 16}, {120, 10, 16}, {72, 9, 9}};
    for (auto& c : cases) {
        gpitest::Canvas canvas(4, 4);
        std::unique_ptr<KVAPPBASE> app;
        if (c.resolution) {
            app = std::make_unique<KVAPPBASE>();
            app->SetResolution(c.resolution, c.resolution);
        }
        ASSERT_EQ(0, SelectFont(canvas.ps(), "Helv", c.points, 5, 0, 0)) << GetErrorText();
        double cx = 0, cy = 0;
        ASSERT_EQ(0, gpi::QueryCharBox(canvas.ps(), &cx, &cy));
        EXPECT_EQ(c.box, cx) << c.points << " points at " << c.resolution;
        EXPECT_EQ(c.box, cy) << c.points << " points at " << c.resolution;
        EXPECT_NE(0, gpi::QueryCharSet(canvas.ps())) << "the new font is current";
    }
}

TEST(FontTest, OutlineFontsTakeUnusedLocalIdsAndHaveMetrics) {
    // Claim: each new font gets an id not in use, also after a font below
    // the highest was deleted; the metrics of a face are found zero-filled
    // first.
    gpitest::Canvas canvas(4, 4);
    long ids[3];
    for (long& id : ids) ASSERT_EQ(0, CreateOutlineFont(canvas.ps(), "Helv", 10, 5, 0, 0, &id));
    EXPECT_EQ(1, ids[0]);
    EXPECT_EQ(2, ids[1]);
    EXPECT_EQ(3, ids[2]);
    ASSERT_EQ(0, gpi::DeleteSetId(canvas.ps(), 1));
    long next = 0;
    ASSERT_EQ(0, CreateOutlineFont(canvas.ps(), "Courier", 10, 7, 1, 1, &next)) << GetErrorText();
    EXPECT_EQ(4, next) << "not the count plus one, which is taken";

    FONTMETRICS m;
    std::memset(&m, 0x5A, sizeof m);
    ASSERT_EQ(0, FindOutlineFontMetrics(canvas.ps(), "Helv", 10, 7, 0, &m));
    EXPECT_TRUE(m.fsDefn & FM_DEFN_OUTLINE);
    EXPECT_NE(std::string::npos, std::string(m.szFacename).find("Bold")) << m.szFacename;
    EXPECT_GT(m.lMaxBaselineExt, 0);
}

TEST(FontTest, TextWidthsAddTheWidthsOfTheCharacters) {
    // Claim: the width is the sum of the characters' widths from the width
    // table, a two-byte character counting as one character, and characters
    // beyond the table measured on their own.
    gpitest::Canvas canvas(4, 4);
    ASSERT_EQ(0, SelectFont(canvas.ps(), "Helv", 10, 5, 0, 0));
    int32_t table[256];
    ASSERT_EQ(0, gpi::QueryWidthTable(canvas.ps(), 0, 256, table));
    auto width = [&](const char* text) {
        long w = -1;
        EXPECT_EQ(0, QueryTextWidth(canvas.ps(), text, &w)) << text;
        return w;
    };
    EXPECT_EQ(table['a'] + table['b'] + table['c'], width("abc"));
    EXPECT_EQ(table[0xE9], width("\xC3\xA9")) << "é is one character of the table";
    EXPECT_EQ(0, width(""));
    EXPECT_EQ(0, width(nullptr));
    long euro = width("\xE2\x82\xAC");
    EXPECT_GT(euro, 0);
    EXPECT_EQ(2 * table['a'] + euro, width("a\xE2\x82\xAC" "a"));
}

} // namespace
