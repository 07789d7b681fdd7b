// Quick form and report layouts: the controls, their geometry in hundredths
// of an inch as computed from the font metrics, the section heights and
// widths, and the limit of 32000 hundredths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/quicklayout.h"
#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/window.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmwin.h"
#include "tests/forms/quickmeasure.h"
#include "tests/support/headless.h"

namespace {

using formtest::FixedMeasure;

// A control as "section kind name|caption|source left,top widthxheight
// [right] [size N] [italic]".
std::string Row(const QUICKCONTROL& c) {
    std::string s = std::to_string(c.section) + " " + std::to_string(c.kind) + " " + c.name + "|" + c.caption + "|" +
                    c.source + " " + std::to_string(c.left) + "," + std::to_string(c.top) + " " +
                    std::to_string(c.width) + "x" + std::to_string(c.height);
    if (c.alignment == QUICK_ALIGN_RIGHT) s += " right";
    if (c.fontSize) s += " size " + std::to_string(c.fontSize);
    if (c.italic) s += " italic";
    return s;
}
std::vector<std::string> Rows(const QUICKLAYOUT& l) {
    std::vector<std::string> out;
    for (const QUICKCONTROL& c : l.controls) out.push_back(Row(c));
    return out;
}

// Every value type; a name ending in ':' and a long text of 300.
const std::vector<QUICKCOLUMN> kColumns = {{"Name", 1, 10},   {"Price", 2, 32},  {"Born", 3, 32},
                                           {"Notes:", 1, 300}, {"Photo", 4, 32}, {"City", 1, 80}};

TEST(QuickLayoutTest, FormPlacesOneLabelledControlPerColumn) {
    // Claim: captions get one colon, the caption column is as wide as the
    // widest caption, long texts become multi-line texts and binaries
    // bitmaps 40 characters wide and three rows high, numbers are 12
    // characters and right-aligned, dates 22, texts their size up to 40;
    // rows advance by 1.5 (3.5) rows; the section width follows the widest
    // data control.  At 96 pixels per inch: capW 52, rowH 17, avgW 7.
    FixedMeasure m;
    QUICKLAYOUT l;
    ASSERT_EQ(0, QuickFormLayout(kColumns, m, 96, 96, &l)) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{
                  "0 1 |Name:| 7,8 45x17",       "0 2 Name||Name 66,8 63x17",
                  "0 1 |Price:| 7,33 52x17",     "0 2 Price||Price 66,33 75x17 right",
                  "0 1 |Born:| 7,58 45x17",      "0 2 Born||Born 66,58 138x17",
                  "0 1 |Notes:| 7,83 52x17",     "0 19 Notes:||Notes: 66,83 250x51",
                  "0 1 |Photo:| 7,142 52x17",    "0 16 Photo||Photo 66,142 250x51",
                  "0 1 |City:| 7,201 45x17",     "0 2 City||City 66,201 250x17",
              }),
              Rows(l));
    EXPECT_EQ(1000, l.controls[7].length) << "a multi-line text holds 1000";
    EXPECT_EQ(10, l.controls[1].length) << "a text box holds the column's size";
    EXPECT_EQ(QUICK_COPY_NULL_HELP, l.controls[9].copy) << "a bitmap copies Allow null and Status bar text";
    EXPECT_EQ(QUICK_COPY_ALL, l.controls[3].copy);
    EXPECT_EQ(226, l.detailHeight);
    EXPECT_EQ(66 + 250 + 7, l.sectionWidth);
    EXPECT_FALSE(l.outOfRoom);

    // Short columns only: the section is as wide as the widest of them;
    // a text of 254 is still a text box.
    ASSERT_EQ(0, QuickFormLayout({{"A", 1, 10}, {"B", 1, 254}}, m, 96, 96, &l));
    EXPECT_EQ(QUICK_TEXTBOX, l.controls[3].kind);
    ASSERT_EQ(0, QuickFormLayout({{"A", 1, 10}, {"B", 1, 4}}, m, 96, 96, &l));
    EXPECT_EQ("0 1 |A:| 7,8 23x17", Row(l.controls[0]));
    EXPECT_EQ(7 + 23 + 7 + 63 + 7, l.sectionWidth) << "ten characters, not forty";
}

TEST(QuickLayoutTest, FormStopsBeforeARowWouldPass32000) {
    // Claim: the controls stop before one would start a row ending below
    // 32000 hundredths; the Detail height is where they stopped.
    FixedMeasure m;
    std::vector<QUICKCOLUMN> many(2000, QUICKCOLUMN{"C", 1, 10});
    QUICKLAYOUT l;
    ASSERT_EQ(0, QuickFormLayout(many, m, 96, 96, &l));
    EXPECT_TRUE(l.outOfRoom);
    ASSERT_FALSE(l.controls.empty());
    const QUICKCONTROL& last = l.controls.back();
    EXPECT_LE(last.top + 1.5 * 17, 32000);
    EXPECT_GT(l.detailHeight + 1.5 * 17, 32000) << "no room for one more row";
    EXPECT_EQ(static_cast<long>(last.top + 1.5 * 17), l.detailHeight);
}

TEST(QuickLayoutTest, ReportPlacesColumnsSideBySideUnderAPageHeader) {
    // Claim: the captions stand in the page header between the second and
    // third pair of lines, the text boxes side by side in one Detail line
    // each followed by one bold average character; numbers 12 characters
    // right-aligned, dates 16, others up to 40; title, date and page number.
    // At 96 pixels per inch: h24 41, h10 19, h9 17, avgWB 7.
    FixedMeasure m;
    QUICKLAYOUT l;
    ASSERT_EQ(0, QuickReportLayout(kColumns, "Customers", m, 96, 96, &l)) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{
                  "1 1 |Name| 0,72 63x17",      "0 2 Name||Name 0,0 63x17",
                  "1 1 |Price| 70,72 75x17 right", "0 2 Price||Price 70,0 75x17 right",
                  "1 1 |Born| 152,72 100x17",   "0 2 Born||Born 152,0 100x17",
                  "1 1 |Notes:| 259,72 250x17", "0 2 Notes:||Notes: 259,0 250x17",
                  "1 1 |Photo| 516,72 200x17",  "0 2 Photo||Photo 516,0 200x17",
                  "1 1 |City| 723,72 250x17",   "0 2 City||City 723,0 250x17",
                  "1 17 || 0,0 973x1",          "1 17 || 0,5 973x1",
                  "1 1 |Customers| 0,6 973x41 size 24",
                  "1 2 ||=Date('d-Mmm-yyyy') 0,47 973x19 size 10 italic",
                  "1 17 || 0,66 973x1",         "1 17 || 0,71 973x1",
                  "1 17 || 0,89 973x1",         "1 17 || 0,94 973x1",
                  "2 2 ||='Page: ' & page 0,18 973x19 right size 10 italic",
              }),
              Rows(l));
    EXPECT_EQ(95, l.pageHeaderHeight);
    EXPECT_EQ(38, l.pageFooterHeight);
    EXPECT_EQ(17, l.detailHeight);
    EXPECT_EQ(973, l.sectionWidth);
    EXPECT_EQ(QUICK_COPY_FORMAT, l.controls[1].copy);
    EXPECT_EQ(300, l.controls[7].length);
}

TEST(QuickLayoutTest, MeasuresTheFontsItLaysOutWith) {
    // Claim: with the fonts of a presentation space, captions are measured
    // in bold 9 and data widths in regular 9 characters, so the geometry
    // follows the installed font and the display's resolution.
    KVAPPBASE app;
    ASSERT_EQ(0, InitWindowSystem(tbytest::HeadlessDisplay())) << GetErrorText();
    HPS hps = pm::GetPS(HWND_DESKTOP);
    ASSERT_TRUE(hps);
    KVQUICKPSMEASURE m;
    ASSERT_EQ(0, m.Measure(hps)) << GetErrorText();
    EXPECT_GT(m.normalAverage, 0);
    EXPECT_GE(m.boldAverage, m.normalAverage) << "bold is at least as wide";
    EXPECT_GT(m.baseline24, m.baseline10);
    EXPECT_GT(m.baseline10, 0);
    long widePx = m.BoldTextWidth("WWWWW:");
    EXPECT_GT(widePx, m.BoldTextWidth("iiiii:")) << "a proportional face";
    QUICKLAYOUT l;
    ASSERT_EQ(0, QuickFormLayout({{"iiiii", 1, 10}, {"WWWWW", 2, 8}}, m, 120, 96, &l));
    long capW = static_cast<long>((widePx + 8) * 100.0 / 120 + 0.5);
    long avgW = static_cast<long>(m.boldAverage * 100.0 / 120 + 0.5);
    EXPECT_EQ(avgW + capW + avgW, l.controls[1].left) << "after the widest caption, in x hundredths at 120";
    EXPECT_EQ(static_cast<long>(12.0 * m.normalAverage * 100 / 120 + 0.5), l.controls[3].width);
    EXPECT_EQ(static_cast<long>((m.boldBaseline + 2) * 100.0 / 96 + 0.5), l.controls[0].height);
    pm::ReleasePS(hps);
    TermWindowSystem();
}

} // namespace
