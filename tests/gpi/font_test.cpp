// Face names resolve to installed families, logical fonts scale with the
// character box, text measures consistently and is drawn where measured.
#include <gtest/gtest.h>

#include <pango/pangocairo.h>
#include <strings.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpi/fontimpl.h"
#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpifont.h"
#include "tests/gpi/canvas.h"

namespace {

using gpitest::Canvas;
using gpitest::Cell;

// Makes face the current font of ps at a character box of size by size.
void UseFont(HPS ps, const char* face, double size, uint16_t selection = 0, long lcid = 1) {
    FATTRS fa{};
    fa.fsSelection = selection;
    fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
    std::strncpy(fa.szFacename, face, FACESIZE - 1);
    ASSERT_EQ(0, gpi::CreateLogFont(ps, lcid, fa)) << face;
    ASSERT_EQ(0, gpi::SetCharSet(ps, lcid));
    ASSERT_EQ(0, gpi::SetCharBox(ps, size, size));
}

FONTMETRICS MetricsOf(const char* face) {
    Canvas cv(4, 4);
    std::vector<FONTMETRICS> m;
    EXPECT_EQ(0, gpi::QueryFonts(cv.ps(), face, &m)) << face;
    return m.empty() ? FONTMETRICS{} : m[0];
}

long TextWidth(HPS ps, const char* text) {
    POINTL box[TXTBOX_COUNT];
    EXPECT_EQ(0, gpi::QueryTextBox(ps, text, box));
    return box[TXTBOX_CONCAT].x;
}

TEST(FontTest, SystemFaceNamesMapToInstalledFamilies) {
    // The system's names stand for a sans, a serif and a monospaced family;
    // style words in a face name select the style; an unknown name is sans.
    std::string sans = MetricsOf("sans-serif").szFamilyname;
    std::string serif = MetricsOf("serif").szFamilyname;
    std::string mono = MetricsOf("monospace").szFamilyname;
    EXPECT_NE(sans, serif);
    EXPECT_NE(sans, mono);
    struct Case {
        const char* face;
        const std::string& family;
        bool bold, italic;
    } cases[] = {
        {"Helv", sans, false, false},
        {"Helvetica", sans, false, false},
        {"System Proportional", sans, false, false},
        {"Helvetica Bold Italic", sans, true, true},
        {"Tms Rmn", serif, false, false},
        {"Times New Roman Bold", serif, true, false},
        {"Courier", mono, false, false},
        {"Courier Italic", mono, false, true},
        {"No Such Face", sans, false, false},
    };
    for (const Case& c : cases) {
        FONTMETRICS m = MetricsOf(c.face);
        EXPECT_EQ(c.family, m.szFamilyname) << c.face;
        EXPECT_EQ(c.bold, (m.fsSelection & FM_SEL_BOLD) != 0) << c.face << " bold";
        EXPECT_EQ(c.italic, (m.fsSelection & FM_SEL_ITALIC) != 0) << c.face << " italic";
        EXPECT_EQ(FM_DEFN_OUTLINE, m.fsDefn) << c.face;
    }
    EXPECT_TRUE(MetricsOf("Courier").fsType & FM_TYPE_FIXED) << "Courier is monospaced";
    EXPECT_FALSE(MetricsOf("Helv").fsType & FM_TYPE_FIXED);
    EXPECT_EQ(std::string("DejaVu Sans Bold"), MetricsOf("DejaVu Sans Bold").szFacename)
        << "an installed face name is that face";
    EXPECT_EQ(std::string("DejaVu Sans ExtraLight"), MetricsOf("DejaVu Sans ExtraLight").szFacename)
        << "with its own weight";
}

TEST(FontTest, InstalledFacesListEachFamilysRegularFaceFirst) {
    // AddFontNames takes each family's first face: it must be the plain one.
    std::vector<FONTFACE> faces;
    ASSERT_EQ(0, gpi::QueryFontFaces(&faces));
    ASSERT_FALSE(faces.empty());
    bool found = false;
    for (size_t i = 0; i < faces.size(); ++i) {
        EXPECT_TRUE(faces[i].outline);
        if (i > 0 && faces[i - 1].family == faces[i].family) continue;
        bool hasUpright = false;
        for (size_t k = i; k < faces.size() && faces[k].family == faces[i].family; ++k)
            hasUpright = hasUpright || !faces[k].italic;
        EXPECT_TRUE(!faces[i].italic || !hasUpright) << faces[i].face << " opens its family";
        if (i > 0) {
            EXPECT_LE(strcasecmp(faces[i - 1].family.c_str(), faces[i].family.c_str()), 0) << "families in order";
        }
        if (faces[i].family == "DejaVu Sans") {
            EXPECT_EQ("DejaVu Sans", faces[i].face);
            found = true;
        }
    }
    EXPECT_TRUE(found) << "DejaVu Sans is installed everywhere";
}

TEST(FontTest, TextExtentsGrowWithTextAndCharacterBox) {
    // Longer texts are wider; a box twice as high makes text and line twice
    // as big; a box twice as wide doubles the width only; the width table
    // adds up to the text's width.
    Canvas cv(4, 4);
    UseFont(cv.ps(), "Helv", 20);
    long w1 = TextWidth(cv.ps(), "A"), w2 = TextWidth(cv.ps(), "AB"), w3 = TextWidth(cv.ps(), "ABC");
    EXPECT_LT(0, w1);
    EXPECT_LT(w1, w2);
    EXPECT_LT(w2, w3);
    EXPECT_LT(TextWidth(cv.ps(), "iii"), TextWidth(cv.ps(), "WWW")) << "a proportional face";
    EXPECT_EQ(0, TextWidth(cv.ps(), ""));

    FONTMETRICS small;
    gpi::QueryFontMetrics(cv.ps(), &small);
    long wide = TextWidth(cv.ps(), "Tabulyst report");
    int32_t table[256];
    ASSERT_EQ(0, gpi::QueryWidthTable(cv.ps(), 0, 256, table));
    long sum = 0;
    for (const char* p = "Tabulyst report"; *p; ++p) sum += table[static_cast<unsigned char>(*p)];
    EXPECT_NEAR(wide, sum, 8) << "characters are set one after the other";
    EXPECT_EQ(0, table['\t']) << "control characters have no width";
    std::vector<double> edges;
    ASSERT_EQ(0, gpi::QueryCharEdges(cv.ps(), "Tab\xC3\xBClyst", &edges));
    ASSERT_EQ(8u, edges.size()) << "one edge per character, not per byte";
    for (size_t i = 1; i < edges.size(); ++i) EXPECT_LT(edges[i - 1], edges[i]) << "edge " << i;
    EXPECT_NEAR(TextWidth(cv.ps(), "Tab\xC3\xBClyst"), edges.back(), 1);

    gpi::SetCharBox(cv.ps(), 40, 40);
    FONTMETRICS big;
    gpi::QueryFontMetrics(cv.ps(), &big);
    EXPECT_NEAR(2 * wide, TextWidth(cv.ps(), "Tabulyst report"), 2);
    EXPECT_NEAR(2 * small.lMaxBaselineExt, big.lMaxBaselineExt, 2);
    EXPECT_EQ(40, big.lEmHeight);
    gpi::SetCharBox(cv.ps(), 40, 20);
    EXPECT_NEAR(2 * wide, TextWidth(cv.ps(), "Tabulyst report"), 2) << "the box's width stretches";
    FONTMETRICS stretched;
    gpi::QueryFontMetrics(cv.ps(), &stretched);
    EXPECT_EQ(small.lMaxBaselineExt, stretched.lMaxBaselineExt);
    EXPECT_NEAR(2 * small.lAveCharWidth, stretched.lAveCharWidth, 1);
}

TEST(FontTest, ATextMeasuresAlikeInEachFontHoweverOftenItIsMeasured) {
    // Laid-out lines are kept for reuse: the same text in another face, style
    // or size measures anew, and a line measured again, also after thousands of
    // others have been laid out since, measures as it did at first.
    Canvas cv(4, 4);
    UseFont(cv.ps(), "Helv", 20);
    UseFont(cv.ps(), "Helv", 20, FATTR_SEL_BOLD, 2);
    UseFont(cv.ps(), "Courier", 20, 0, 3);
    const char* text = "Wide Wall 12345";
    long width[4];
    for (long id = 1; id <= 3; ++id) {
        gpi::SetCharSet(cv.ps(), id);
        width[id] = TextWidth(cv.ps(), text);
    }
    EXPECT_NE(width[1], width[2]) << "bold";
    EXPECT_NE(width[1], width[3]) << "another face";
    gpi::SetCharSet(cv.ps(), 1);
    gpi::SetCharBox(cv.ps(), 30, 30);
    EXPECT_NEAR(width[1] * 3 / 2, TextWidth(cv.ps(), text), 2) << "another size";
    for (int i = 0; i < 10000; ++i) TextWidth(cv.ps(), ("line " + std::to_string(i)).c_str());
    gpi::SetCharBox(cv.ps(), 20, 20);
    for (long id = 1; id <= 3; ++id) {
        gpi::SetCharSet(cv.ps(), id);
        EXPECT_EQ(width[id], TextWidth(cv.ps(), text)) << "font " << id;
    }
}

// A line of the current font laid out by pango in the layer's layout
// context.
PangoLayout* LayoutOf(HPS ps, const std::string& text) {
    gpi::CurrentFont f;
    gpi::GetCurrentFont(ps, &f);
    PangoLayout* layout = gpi::NewLineLayout(f.desc, text.c_str());
    gpi::FreeCurrentFont(&f);
    return layout;
}

TEST(FontTest, TextLooksAndMeasuresAsItsPangoLayout) {
    // However a line is set, its characters' edges and its pixels are those
    // of the same line laid out and drawn by pango at the same origin, with
    // a clip where the text reaches past its rectangle and none where it
    // lies inside: accented letters, pairs that kerning or ligatures would
    // join, characters outside Latin-1 and a stretched character box alike.
    struct Font {
        const char* face;
        double cx, cy;
        uint16_t selection;
    } fonts[] = {{"Helv", 17, 17, 0}, {"Tms Rmn", 23, 23, 0}, {"Courier", 15, 15, 0}, {"Helv", 26, 13, FATTR_SEL_BOLD}};
    const char* texts[] = {"Wide Wall 12345", "AVATAR Tj fi ffl", "na\xC3\xAFve caf\xC3\xA9 \xC3\x98re \xC3\x9F\xC3\xBF",
                           "12,50 \xE2\x82\xAC", "\xCE\xA9mega", " ", ""};
    const RECTL clips[] = {{0, 0, 299, 59}, {40, 14, 90, 30}};   // inside all of the canvas / cutting through
    for (const Font& font : fonts)
        for (const char* text : texts)
            for (const RECTL& clip : clips) {
                const std::string what = std::string(font.face) + " " + std::to_string(font.cx) + ": '" + text +
                                         "' clipped to " + std::to_string(clip.xLeft);
                Canvas ours(300, 60), theirs(300, 60);
                UseFont(ours.ps(), font.face, font.cy, font.selection);
                gpi::SetCharBox(ours.ps(), font.cx, font.cy);
                gpi::SetCharColor(ours.ps(), CLR_BLACK);
                ASSERT_EQ(0, gpi::CharStringPosAt(ours.ps(), POINTL{20, 20}, clip, CHS_CLIP, text));

                PangoLayout* layout = LayoutOf(ours.ps(), text);
                gpi::CurrentFont f;
                gpi::GetCurrentFontFace(ours.ps(), &f);
                std::vector<double> edges, expected;
                ASSERT_EQ(0, gpi::QueryCharEdges(ours.ps(), text, &edges));
                for (const char* p = text; *p; p = g_utf8_next_char(p)) {
                    PangoRectangle pos;
                    pango_layout_index_to_pos(layout, static_cast<int>(p - text), &pos);
                    expected.push_back(std::max(pos.x, pos.x + pos.width) / double(PANGO_SCALE) * f.sx);
                }
                EXPECT_EQ(expected, edges) << what;

                cairo_matrix_t toDevice;
                gpi::QueryPSMatrix(theirs.ps(), &toDevice);
                cairo_t* cr = cairo_create(gpi::QueryPSSurface(theirs.ps()));
                cairo_set_matrix(cr, &toDevice);
                cairo_rectangle(cr, clip.xLeft, clip.yBottom, clip.xRight + 1.0 - clip.xLeft, clip.yTop + 1.0 - clip.yBottom);
                cairo_clip(cr);
                double dx = 20, dy = 20;
                cairo_matrix_transform_point(&toDevice, &dx, &dy);
                cairo_identity_matrix(cr);
                cairo_translate(cr, dx, dy);
                cairo_scale(cr, f.sx, 1);
                cairo_font_options_t* o = cairo_font_options_create();
                cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
                cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
                cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
                cairo_set_font_options(cr, o);
                cairo_font_options_destroy(o);
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_move_to(cr, 0, 0);
                pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
                cairo_destroy(cr);
                g_object_unref(layout);
                cairo_surface_mark_dirty(gpi::QueryPSSurface(theirs.ps()));
                EXPECT_TRUE(ours.Snapshot() == theirs.Snapshot()) << what;
            }
}

TEST(FontTest, MetricsOfTheCurrentFont) {
    // The baseline extent is ascender plus descender and exceeds the em;
    // bold widens, underline is recorded; the default font is ten points.
    Canvas cv(4, 4);
    FONTMETRICS def;
    ASSERT_EQ(0, gpi::QueryFontMetrics(cv.ps(), &def));
    EXPECT_EQ(100, def.sNominalPointSize) << "the default font is 10 points";
    EXPECT_EQ(13, def.lEmHeight) << "10 points at 96 dpi";
    UseFont(cv.ps(), "Helv", 30, FATTR_SEL_UNDERSCORE);
    FONTMETRICS m;
    ASSERT_EQ(0, gpi::QueryFontMetrics(cv.ps(), &m));
    EXPECT_EQ(m.lMaxAscender + m.lMaxDescender, m.lMaxBaselineExt);
    EXPECT_GT(m.lMaxBaselineExt, m.lEmHeight);
    EXPECT_GT(m.lAveCharWidth, 5);
    EXPECT_GE(m.lMaxCharInc, m.lAveCharWidth);
    EXPECT_TRUE(m.fsSelection & FM_SEL_UNDERSCORE);
    long plain = TextWidth(cv.ps(), "Bold text");
    UseFont(cv.ps(), "Helv", 30, FATTR_SEL_BOLD, 2);
    EXPECT_GT(TextWidth(cv.ps(), "Bold text"), plain);
}

TEST(FontTest, LocalIdsAreCheckedAndResetClearsThem) {
    // An id in use or unknown is refused; ResetPS deletes every logical font.
    Canvas cv(4, 4);
    FATTRS fa{};
    std::strcpy(fa.szFacename, "Helv");
    EXPECT_EQ(0, gpi::CreateLogFont(cv.ps(), 1, fa));
    EXPECT_EQ(0, gpi::CreateLogFont(cv.ps(), 3, fa));
    EXPECT_EQ(gpi::GPIERR_LCID_IN_USE, gpi::CreateLogFont(cv.ps(), 1, fa));
    EXPECT_EQ(gpi::GPIERR_INVALID_PARAMETER, gpi::CreateLogFont(cv.ps(), 0, fa));
    EXPECT_EQ(gpi::GPIERR_LCID_UNKNOWN, gpi::SetCharSet(cv.ps(), 2));
    EXPECT_EQ(gpi::GPIERR_INVALID_PARAMETER, gpi::SetCharBox(cv.ps(), 0, 10));
    long count, highest;
    gpi::QueryNumberSetIds(cv.ps(), &count, &highest);
    EXPECT_EQ(2, count);
    EXPECT_EQ(3, highest);
    EXPECT_EQ(0, gpi::SetCharSet(cv.ps(), 3));
    EXPECT_EQ(0, gpi::DeleteSetId(cv.ps(), 3));
    EXPECT_EQ(0, gpi::QueryCharSet(cv.ps())) << "deleting the current font selects the default";
    gpi::ResetPS(cv.ps());
    gpi::QueryNumberSetIds(cv.ps(), &count, &highest);
    EXPECT_EQ(0, count);
    gpi::TakeLastError();
}

// The painted cells' bounding box.
RECTL Bounds(const std::set<Cell>& cells) {
    RECTL r{1 << 20, 1 << 20, -1, -1};
    for (const Cell& c : cells) {
        r.xLeft = std::min<int32_t>(r.xLeft, c.first);
        r.yBottom = std::min<int32_t>(r.yBottom, c.second);
        r.xRight = std::max<int32_t>(r.xRight, c.first);
        r.yTop = std::max<int32_t>(r.yTop, c.second);
    }
    return r;
}

TEST(FontTest, TextIsDrawnWhereItsBoxSays) {
    // Text at a point lies within its text box from that point and fills
    // most of its width; the current position moves to its end.
    Canvas cv(200, 60);
    UseFont(cv.ps(), "Helv", 24);
    gpi::SetCharColor(cv.ps(), CLR_BLACK);
    POINTL box[TXTBOX_COUNT];
    gpi::QueryTextBox(cv.ps(), "Hxg", box);
    ASSERT_EQ(0, gpi::CharStringAt(cv.ps(), POINTL{20, 20}, "Hxg"));
    RECTL ink = Bounds(cv.Painted());
    EXPECT_GE(ink.xLeft, 20);
    EXPECT_LE(ink.xRight, 20 + box[TXTBOX_CONCAT].x);
    EXPECT_GT(ink.xRight - ink.xLeft, box[TXTBOX_CONCAT].x / 2);
    EXPECT_GE(ink.yBottom, 20 + box[TXTBOX_BOTTOMLEFT].y - 1);
    EXPECT_LT(ink.yBottom, 20) << "the g descends below the baseline";
    EXPECT_LE(ink.yTop, 20 + box[TXTBOX_TOPLEFT].y);
    POINTL pos;
    gpi::QueryCurrentPosition(cv.ps(), &pos);
    EXPECT_EQ(20 + box[TXTBOX_CONCAT].x, pos.x);

    Canvas clipped(200, 60);
    UseFont(clipped.ps(), "Helv", 24);
    gpi::SetCharColor(clipped.ps(), CLR_BLACK);
    gpi::SetBackColor(clipped.ps(), CLR_YELLOW);
    gpi::CharStringPosAt(clipped.ps(), POINTL{20, 20}, RECTL{10, 10, 30, 40}, CHS_CLIP | CHS_OPAQUE, "Hxg");
    RECTL all = Bounds(clipped.Painted());
    EXPECT_TRUE(all.xLeft == 10 && all.yBottom == 10 && all.xRight == 30 && all.yTop == 40)
        << "clipped and filled to the rectangle";
    EXPECT_EQ(0xFFFF00u, clipped.At(10, 10));
}

TEST(FontTest, DrawTextAlignsInItsRectangleWithMnemonic) {
    // Left, centred and right text sit against their edges and centre; top
    // and vertically centred text likewise; the extent query draws nothing;
    // "~" underlines the next letter and is not drawn.
    Canvas cv(300, 80);
    UseFont(cv.ps(), "Helv", 20);
    const RECTL rect{10, 10, 290, 70};
    struct Case {
        unsigned long flags;
        int left, right;         // expected text box edges, -1 for "centred"
        bool top;
    } cases[] = {
        {DT_LEFT | DT_TOP, 10, -2, true},
        {DT_RIGHT | DT_TOP, -2, 290, true},
        {DT_CENTER | DT_VCENTER, -1, -1, false},
    };
    for (const Case& c : cases) {
        RECTL r = rect;
        ASSERT_EQ(0, gpi::DrawText(cv.ps(), "Mnemonic", &r, CLR_BLACK, CLR_WHITE, c.flags | DT_QUERYEXTENT));
        if (c.left >= 0) {
            EXPECT_EQ(c.left, r.xLeft) << c.flags;
        }
        if (c.right >= 0) {
            EXPECT_EQ(c.right, r.xRight) << c.flags;
        }
        if (c.left == -1) {
            EXPECT_NEAR(150, (r.xLeft + r.xRight) / 2.0, 1) << "centred";
        }
        if (c.top) {
            EXPECT_EQ(70, r.yTop) << c.flags;
        } else {
            EXPECT_NEAR(40, (r.yBottom + r.yTop) / 2.0, 1) << "vertically centred";
        }
    }
    EXPECT_TRUE(cv.Painted().empty()) << "the extent query draws nothing";

    RECTL plainExtent = rect, mnemonicExtent = rect;
    gpi::DrawText(cv.ps(), "File", &plainExtent, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT);
    gpi::DrawText(cv.ps(), "~File", &mnemonicExtent, CLR_BLACK, CLR_WHITE, DT_MNEMONIC | DT_QUERYEXTENT);
    EXPECT_EQ(plainExtent.xRight, mnemonicExtent.xRight) << "the marker takes no room";

    Canvas plain(100, 40), marked(100, 40);
    RECTL r1{0, 0, 100, 40}, r2{0, 0, 100, 40};
    UseFont(plain.ps(), "Helv", 20);
    UseFont(marked.ps(), "Helv", 20);
    gpi::DrawText(plain.ps(), "File", &r1, CLR_BLACK, CLR_WHITE, DT_MNEMONIC);
    gpi::DrawText(marked.ps(), "~File", &r2, CLR_BLACK, CLR_WHITE, DT_MNEMONIC);
    RECTL letters = Bounds(plain.Painted());
    long fWidth = TextWidth(marked.ps(), "F");
    // What the marker adds: a bar at the letters' foot, not through them
    // (the round letters' overshoot may reach its row).
    std::set<Cell> underline;
    const std::set<Cell> letterCells = plain.Painted();
    for (const Cell& c : marked.Painted())
        if (!letterCells.count(c)) underline.insert(c);
    ASSERT_FALSE(underline.empty()) << "the marker underlines";
    EXPECT_LE(Bounds(underline).yTop, letters.yBottom) << "the underline lies below the letters";
    EXPECT_LE(Bounds(underline).xRight, letters.xLeft + fWidth) << "only the F is underlined";
}

TEST(FontTest, CellsDrawnOneAfterAnotherDrawAsEachAlone) {
    // A grid draws cell after cell on one space, with lines and fills in
    // between: each cell's text shows as it does when drawn by a space of
    // its own, whatever was drawn, clipped or selected before it.
    struct CellText {
        const char* text;
        RECTL rect;
        unsigned long flags;
        double cx;   // character box width; its height is 16
    } cells[] = {
        {"Ygg plain", {2, 62, 100, 78}, DT_LEFT | DT_TOP, 16},
        {"1234567", {2, 42, 100, 58}, DT_RIGHT | DT_TOP, 16},
        {"Cut through a narrow cell", {110, 62, 150, 78}, DT_LEFT | DT_TOP, 16},
        {"gypq low", {110, 42, 190, 52}, DT_LEFT | DT_BOTTOM, 16},
        {"Mid", {2, 22, 100, 38}, DT_LEFT | DT_VCENTER, 16},
        {"\xCE\xA9mega", {110, 22, 190, 38}, DT_CENTER | DT_TOP, 16},
        {"Stretched", {2, 2, 100, 18}, DT_LEFT | DT_TOP, 24},
        {"Sta cut", {110, 2, 140, 18}, DT_RIGHT | DT_TOP, 12},
    };
    const int cx = 200, cy = 80;
    auto pels = [&](HPS ps) {
        std::string out;
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                uint32_t p = 0;
                gpi::QueryPel(ps, POINTL{x, y}, &p);
                out.append(reinterpret_cast<const char*>(&p), 3);
            }
        return out;
    };
    auto drawCell = [](HPS ps, const CellText& c) {
        gpi::SetCharBox(ps, c.cx, 16);
        RECTL r = c.rect;
        ASSERT_EQ(0, gpi::DrawText(ps, c.text, &r, CLR_BLACK, CLR_WHITE, c.flags)) << c.text;
    };

    Canvas together(cx, cy);
    UseFont(together.ps(), "Helv", 16);
    for (const CellText& c : cells) {
        drawCell(together.ps(), c);
        // A grid line under the cell, drawn through the page's own matrix.
        gpi::SetColor(together.ps(), CLR_DARKGRAY);
        gpi::Move(together.ps(), POINTL{c.rect.xLeft, c.rect.yBottom - 1});
        gpi::Line(together.ps(), POINTL{c.rect.xRight, c.rect.yBottom - 1});
    }

    HBITMAP alone = gpi::CreateBitmap(cx, cy);
    for (const CellText& c : cells) {
        HPS ps = gpi::CreateMemoryPS(alone, PU_PELS);
        UseFont(ps, "Helv", 16);
        drawCell(ps, c);
        gpi::SetColor(ps, CLR_DARKGRAY);
        gpi::Move(ps, POINTL{c.rect.xLeft, c.rect.yBottom - 1});
        gpi::Line(ps, POINTL{c.rect.xRight, c.rect.yBottom - 1});
        gpi::DestroyPS(ps);
    }
    HPS ps = gpi::CreateMemoryPS(alone, PU_PELS);
    EXPECT_TRUE(pels(together.ps()) == pels(ps));
    EXPECT_FALSE(together.Painted().empty());
    gpi::DestroyPS(ps);
    gpi::DeleteBitmap(alone);
}

} // namespace
