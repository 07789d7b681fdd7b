// Tests of the report engine: golden pages on a recording canvas (the items
// drawn per page in hundredths of an inch), group breaks, forward
// references, the break rule, growing text, empty sources, the pass file,
// and aggregates checked against SQLite over the same rows.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/eval.h"
#include "foundation/errors.h"
#include "forms/printjob.h"
#include "forms/report.h"
#include "platform/os/file.h"
#include "tests/forms/memsource.h"

namespace {

using formtest::MEMTABLE;
using formtest::MemSource;

// Records what a page draws.  Every character is h / 2 wide, so that line
// breaks can be worked out by hand.
class RecordingCanvas : public KVREPORTCANVAS {
public:
    long SelectFont(const KVFORMCTL*, long size) override {
        h = size;
        return 0;
    }
    long CharEdges(std::string_view text, std::vector<double>* edges) override {
        edges->clear();
        for (size_t i = 0; i < text.size(); ++i) edges->push_back(static_cast<double>((i + 1) * (h / 2)));
        return 0;
    }
    long Text(long x, long y, std::string_view text, const RECTL&, long, long) override {
        Add("T " + std::to_string(x) + "," + std::to_string(y) + " " + std::string(text));
        return 0;
    }
    long Line(const POINTL& a, const POINTL& b) override {
        Add("L " + std::to_string(a.x) + "," + std::to_string(a.y) + " " + std::to_string(b.x) + "," +
            std::to_string(b.y));
        return 0;
    }
    long Box(const RECTL& r) override {
        Add("B " + std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + " " + std::to_string(r.xRight) + "," +
            std::to_string(r.yTop));
        return 0;
    }
    void Add(const std::string& item) { pages.back().push_back(item); }
    long h = 13;
    std::vector<std::vector<std::string>> pages;
};

// Only the texts of each page, "|" between pages: the order of what a
// report shows, for tests that do not look at positions.
std::string Texts(const RecordingCanvas& canvas) {
    std::string out;
    for (const auto& page : canvas.pages) {
        if (!out.empty()) out += " |";
        for (const std::string& item : page)
            if (item[0] == 'T') out += " " + item.substr(item.find(' ', 2) + 1);
    }
    return out.empty() ? out : out.substr(1);
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        KVFORM* made = nullptr;
        ASSERT_EQ(0, KVFORM::New(&made, "R", 1, nullptr)) << GetErrorText();
        report.reset(made);
        detail = Section(SECTION_DETAIL, 20);
    }
    KVFORMSECTION* Section(long kind, long height) {
        KVFORMSECTION* s = nullptr;
        if (report->GetSection(&s, kind) == 0 && kind != SECTION_GROUPHEADER) {
            s->height.Int(height);
            return s;
        }
        ClearError();
        EXPECT_EQ(0, report->AddSection(&s, kind, height)) << GetErrorText();
        return s;
    }
    // A group on expr as the innermost group so far.
    void Group(const char* expr, long headerHeight, long footerHeight, KVFORMSECTION** header,
               KVFORMSECTION** footer) {
        long groups = 0;
        for (KVGLISTITEM* i = report->sections.First(); i; i = i->next)
            groups += KVLIST<KVFORMSECTION>::DataOf(i)->kind.Int() == SECTION_GROUPHEADER;
        ASSERT_EQ(0, report->AddGroupHeaderFooter(header, headerHeight, footer, footerHeight, groups))
            << GetErrorText();
        (*header)->groupField.Str(expr);
    }
    KVFORMCTL* Text(KVFORMSECTION* s, const char* name, const char* src, long top, long left = 0, long width = 200,
                    long height = 20) {
        KVFORMCTL* c = nullptr;
        EXPECT_EQ(0, s->AddEntry(&c, name, left, top, width, height, src, 0)) << GetErrorText();
        return c;
    }
    // Runs the report to its end (or its first failure) on the canvas, over
    // the table's rows as they are stored.
    long Run(long height = 1000, long width = 600) {
        source = std::make_unique<MemSource>(&table);
        source->Open();
        return Produce(table.columns.empty() ? nullptr : source.get(), height, width);
    }
    // Runs it over its Source, the table under the name "T", opened as
    // printing and the preview open a report's rows.
    long RunOverSource() {
        formtest::MemSourceScope tables;
        tables.Table("T") = table;
        report->source.Str("T");
        std::unique_ptr<KVRECORDSOURCE> rows;
        long rc = OpenReportSource(report.get(), &rows);
        if (rc == 0) rc = Produce(rows.get(), 1000, 600);
        engine.reset();   // before the rows it reads
        return rc;
    }
    long Produce(KVRECORDSOURCE* rows, long height, long width) {
        engine = std::make_unique<KVREPORT>(report.get(), rows);
        engine->SetPage(width, height, 0, 0);
        if (long rc = engine->RunPass1(&canvas)) return rc;
        for (engine->pageNumber = 1; engine->pageNumber < 50; ++engine->pageNumber) {
            canvas.pages.emplace_back();
            if (long rc = engine->ProducePage(&canvas)) return rc;
            if (engine->Complete()) break;
        }
        return 0;
    }
    // A subreport control at top in the Detail (20 high), over the table
    // "Lines" (OrderID, Item) linked by OrderID, one Item a row 10 high.
    KVFORMCTL* LinesSubreport(long top) {
        KVFORMCTL* sub = nullptr;
        EXPECT_EQ(0, detail->AddSubform(&sub, "Lines", 0, top, 200, 20));
        sub->subformLinkFields.Str("OrderID");
        sub->formLinkFields.Str("OrderID");
        KVFORM* made = nullptr;
        EXPECT_EQ(0, KVFORM::New(&made, "Lines", 1, nullptr));
        sub->subform = made;
        made->source.Str("Lines");
        KVFORMSECTION* subDetail = nullptr;
        EXPECT_EQ(0, made->AddSection(&subDetail, SECTION_DETAIL, 10));
        KVFORMCTL* item = nullptr;
        EXPECT_EQ(0, subDetail->AddEntry(&item, "Item", 0, 0, 100, 10, "Item", 0));
        return sub;
    }
    void Rows(std::vector<std::string> columns, std::vector<long> types, std::vector<std::vector<std::string>> rows) {
        table.columns = std::move(columns);
        table.types = std::move(types);
        table.rows = std::move(rows);
        table.versions.assign(table.rows.size(), 0);
    }

    std::unique_ptr<KVFORM> report;
    KVFORMSECTION* detail = nullptr;
    MEMTABLE table;
    std::unique_ptr<MemSource> source;
    std::unique_ptr<KVREPORT> engine;
    RecordingCanvas canvas;
};

// A group with totals in its header and footer, a report total, and the
// positions of every item: sections follow each other down the page.
TEST_F(ReportTest, GroupTotalsStandInHeaderAndFooterAtTheirPlaces) {
    Rows({"Cust", "Amount"}, {1, 2}, {{"A", "10"}, {"A", "5.25"}, {"B", "7"}});
    KVFORMSECTION *gh = nullptr, *gf = nullptr;
    Group("Cust", 20, 20, &gh, &gf);
    Text(gh, "C", "Cust", 0);
    Text(gh, "HT", "=Sum([Amount])", 0, 300);
    Text(detail, "Amount", "Amount", 0, 50);
    Text(gf, "FT", "=Sum([Amount])", 0, 300);
    Text(gf, "N", "=Count([Amount])", 0, 400);
    KVFORMSECTION *rh = nullptr, *rf = nullptr;
    ASSERT_EQ(0, report->AddHeaderFooter(&rh, 0, &rf, 20));
    Text(rf, "RT", "=Sum([Amount])+Sum([Amount])", 0, 300);
    ASSERT_EQ(0, Run(1000)) << GetErrorText();
    // Baselines lie h = 13 below each control's top; P - 1 = 999 is the top.
    const std::vector<std::string> expected = {
        "T 0,986 A",   "T 300,986 15.25", "T 50,966 10", "T 50,946 5.25", "T 300,926 15.25", "T 400,926 2",
        "T 0,906 B",   "T 300,906 7",     "T 50,886 7",  "T 300,866 7",   "T 400,866 1",     "T 300,846 44.5"};
    ASSERT_EQ(1u, canvas.pages.size());
    EXPECT_EQ(expected, canvas.pages[0]);
}

// Two nested groups: a change of the outer group closes and reopens the
// inner one even when its own value stays the same.
TEST_F(ReportTest, AnOuterGroupChangeClosesAndReopensTheInnerGroup) {
    Rows({"Country", "City", "N"}, {1, 1, 2},
         {{"DE", "Berlin", "1"}, {"DE", "Bonn", "2"}, {"FR", "Bonn", "3"}, {"FR", "Paris", "4"}});
    KVFORMSECTION *ch = nullptr, *cf = nullptr, *th = nullptr, *tf = nullptr;
    Group("Country", 20, 20, &ch, &cf);
    Group("City", 20, 20, &th, &tf);
    Text(ch, "CH", "=\"<\" & [Country]", 0);
    Text(cf, "CF", "=[Country] & \">\" & Sum([N])", 0);
    Text(th, "TH", "=\"(\" & [City]", 0);
    Text(tf, "TF", "=[City] & \")\" & Sum([N])", 0);
    Text(detail, "D", "N", 0);
    ASSERT_EQ(0, Run()) << GetErrorText();
    EXPECT_EQ("<DE (Berlin 1 Berlin)1 (Bonn 2 Bonn)2 DE>3 <FR (Bonn 3 Bonn)3 (Paris 4 Paris)4 FR>7", Texts(canvas));
}

// The rows of a report follow its group fields, each ascending or
// descending as its group says, whatever order they are stored in; rows
// that tie keep the source's own order.  Numbers order by value.
TEST_F(ReportTest, RowsAreOrderedByTheGroupFieldsBeforeTheSourcesOrder) {
    struct GROUP {
        const char* field;
        long descending;
    };
    struct CASE {
        std::vector<GROUP> groups;
        const char* shown;
    };
    const CASE cases[] = {
        {{{"Country", 0}}, "<DE 2 4 6 12> <FR 1 3 5 9>"},
        {{{"Country", 1}}, "<FR 1 3 5 9> <DE 2 4 6 12>"},
        {{{"Country", 0}, {"City", 1}}, "<DE <Bonn 2 6 8> <Berlin 4 4> 12> <FR <Paris 1 5 6> <Lyon 3 3> 9>"},
        {{{"Zip", 0}}, "<9 4 4> <10 3 6 9> <75 1 5 6> <200 2 2>"},
    };
    Rows({"Country", "City", "N", "Zip"}, {1, 1, 2, 2},
         {{"FR", "Paris", "1", "75"},
          {"DE", "Bonn", "2", "200"},
          {"FR", "Lyon", "3", "10"},
          {"DE", "Berlin", "4", "9"},
          {"FR", "Paris", "5", "75"},
          {"DE", "Bonn", "6", "10"}});
    for (const CASE& c : cases) {
        SetUp();   // a report of its own
        Text(detail, "D", "N", 0);
        std::string name;
        for (const GROUP& g : c.groups) {
            KVFORMSECTION *gh = nullptr, *gf = nullptr;
            Group(g.field, 20, 20, &gh, &gf);
            gh->descending.Int(g.descending);
            Text(gh, "H", ("=\"<\" & [" + std::string(g.field) + "]").c_str(), 0);
            Text(gf, "F", "=Sum([N]) & \">\"", 0);
            name += std::string(" ") + g.field + (g.descending ? " descending" : "");
        }
        canvas.pages.clear();
        ASSERT_EQ(0, RunOverSource()) << name << ": " << GetErrorText();
        EXPECT_EQ(c.shown, Texts(canvas)) << "grouped by" << name;
    }
}

// A group field that is no column of the source stops the opening with
// its name, and no rows are handed out.
TEST_F(ReportTest, AGroupFieldTheSourceLacksIsRefused) {
    Rows({"N"}, {2}, {{"1"}});
    KVFORMSECTION *gh = nullptr, *gf = nullptr;
    Group("Country", 20, 20, &gh, &gf);
    formtest::MemSourceScope tables;
    tables.Table("T") = table;
    report->source.Str("T");
    std::unique_ptr<KVRECORDSOURCE> rows;
    EXPECT_NE(0, OpenReportSource(report.get(), &rows));
    EXPECT_STREQ("Could not find group source field 'Country' in report source.", GetErrorText());
    EXPECT_FALSE(rows) << "no record source for a report that cannot be ordered";
    ClearError();
}

// Forward references: page N of M in the page header, with M known only at
// the report footer, and the page totals of each page in its footer.
TEST_F(ReportTest, ForwardReferencesAndPageTotalsBelongToTheirPages) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 7; ++i) rows.push_back({std::to_string(i)});
    Rows({"N"}, {2}, rows);
    KVFORMSECTION *ph = nullptr, *pf = nullptr, *rh = nullptr, *rf = nullptr;
    ASSERT_EQ(0, report->AddPageHeaderFooter(&ph, 20, &pf, 20));
    ASSERT_EQ(0, report->AddHeaderFooter(&rh, 0, &rf, 20));
    Text(ph, "Of", "=\"Page \" & [page] & \" of \" & [Pages]", 0);
    Text(rf, "Pages", "page", 0);
    Text(pf, "PT", "=\"Sum \" & Sum([N])", 0);
    Text(detail, "D", "N", 0);
    // 100 high: page header and footer take 40, three Details fit a page.
    ASSERT_EQ(0, Run(100)) << GetErrorText();
    EXPECT_EQ("Page 1 of 3 1 2 3 Sum 6 | Page 2 of 3 4 5 6 Sum 15 | Page 3 of 3 7 3 Sum 7", Texts(canvas));
    EXPECT_EQ(3u, canvas.pages.size());
}

// The break rule: a control that straddles the break goes whole to the next
// page; one taller than the body is cut at the break.
TEST_F(ReportTest, TheBreakRuleMovesWholeControlsAndCutsTallOnes) {
    Rows({"N"}, {2}, {{"1"}, {"2"}});
    detail->height.Int(60);
    KVFORMCTL* box = nullptr;
    ASSERT_EQ(0, detail->AddBox(&box, "Box", 10, 10, 100, 40));
    // 100 high: the first Detail takes 0..59; the second's box (70..109 on
    // the page) straddles 99, so the Detail breaks just above it.
    ASSERT_EQ(0, Run(100)) << GetErrorText();
    ASSERT_EQ(2u, canvas.pages.size());
    EXPECT_EQ((std::vector<std::string>{"B 10,50 109,89"}), canvas.pages[0]);
    EXPECT_EQ((std::vector<std::string>{"B 10,60 109,99"}), canvas.pages[1])
        << "the second Detail broke above its box (its first 10 units on page 1), the box whole on page 2";

    canvas.pages.clear();
    box->height.Int(150);   // taller than the body: cut
    detail->height.Int(170);
    Rows({"N"}, {2}, {{"1"}});
    ASSERT_EQ(0, Run(100)) << GetErrorText();
    ASSERT_EQ(2u, canvas.pages.size());
    EXPECT_EQ((std::vector<std::string>{"B 10,-60 109,89"}), canvas.pages[0]);
    EXPECT_EQ((std::vector<std::string>{"B 10,40 109,189"}), canvas.pages[1]);
}

// Growing text: a multi-line text with Can grow needs 5 lines of 17, grows
// by 36 and pushes what lies below; across a break its lines go on at the
// top of the next page.
TEST_F(ReportTest, GrowingTextPushesWhatIsBelowAndContinuesOnTheNextPage) {
    Rows({"Memo"}, {1}, {{"aaaa bbbb cccc dddd eeee"}});
    detail->height.Int(80);
    KVFORMCTL* mle = nullptr;
    ASSERT_EQ(0, detail->AddMLE(&mle, "M", 0, 0, 40, 50, "Memo", 0));
    mle->fontSize.Int(10);   // h 14, line height 17, 7 units a character
    mle->canGrow.Int(1);
    Text(detail, "Below", "=\"below\"", 60);
    // Width 40: "aaaa " is 35 units; each word stands on a line of its own.
    ASSERT_EQ(0, Run(1000)) << GetErrorText();
    ASSERT_EQ(1u, canvas.pages.size());
    EXPECT_EQ((std::vector<std::string>{"T 0,985 aaaa ", "T 0,968 bbbb ", "T 0,951 cccc ", "T 0,934 dddd ",
                                        "T 0,917 eeee", "T 0,890 below"}),
              canvas.pages[0])
        << "grown by 36 (bottom 49 to 85), 'below' moved from 60 to 96";

    // 70 high: four lines fit the first page (baselines 14 to 65); the
    // text moves down by 4 so that its fifth line opens page 2, and the
    // control below follows it.
    canvas.pages.clear();
    ASSERT_EQ(0, Run(70)) << GetErrorText();
    ASSERT_EQ(2u, canvas.pages.size());
    EXPECT_EQ((std::vector<std::string>{"T 0,53 eeee", "T 0,26 below"}), canvas.pages[1]);
    EXPECT_EQ("aaaa  bbbb  cccc  dddd  | eeee below", Texts(canvas));
}

// A report over no rows: without totals it shows its header and footer;
// with totals the first pass refuses to start.
TEST_F(ReportTest, AReportOverNoRows) {
    Rows({"N"}, {2}, {});
    KVFORMSECTION *rh = nullptr, *rf = nullptr;
    ASSERT_EQ(0, report->AddHeaderFooter(&rh, 20, &rf, 20));
    KVFORMCTL* c = nullptr;
    ASSERT_EQ(0, rh->AddStatic(&c, "Title", 0, 0, 200, 20, "Orders"));
    Text(rf, "End", "=\"end\"", 0);
    Text(detail, "D", "N", 0);
    ASSERT_EQ(0, Run()) << GetErrorText();
    EXPECT_EQ("Orders end", Texts(canvas));

    Text(rf, "Total", "=Sum([N])", 0, 300);
    canvas.pages.clear();
    EXPECT_NE(0, Run());
    EXPECT_STREQ("There is no data for the report to print.", GetErrorText());
}

// One engine run twice: what the second run shows follows the sources and
// group field as they are then, not as the first run found them; and a
// source that one control's evaluation reaches while another's is under
// way (a control named by two others) is evaluated right in each.
TEST_F(ReportTest, ASecondRunFollowsChangedSources) {
    Rows({"Cust", "N", "M"}, {2, 2, 2}, {{"1", "2", "5"}, {"1", "3", "7"}, {"2", "4", "1"}});
    KVFORMSECTION *gh = nullptr, *gf = nullptr;
    Group("Cust", 20, 20, &gh, &gf);
    Text(gh, "Head", "=\"c\" & [Cust]", 0);
    KVFORMCTL* row = Text(detail, "Row", "N", 0);
    Text(detail, "Twice", "=[Row] * 2", 0, 200);
    Text(detail, "Both", "=[Row] & \"/\" & [Twice]", 0, 400);
    KVFORMCTL* total = Text(gf, "Total", "=Sum([N])", 0);
    source = std::make_unique<MemSource>(&table);
    source->Open();
    ASSERT_EQ(0, Produce(source.get(), 1000, 600)) << GetErrorText();
    EXPECT_EQ("c1 2 4 2/4 3 6 3/6 5 c2 4 8 4/8 4", Texts(canvas));

    KVREPORT* first = engine.release();
    row->source.Str("M");
    total->source.Str("=Max([M]) & \"!\"");
    gh->groupField.Str("=1");
    canvas.pages.clear();
    ASSERT_EQ(0, source->MoveTo(1));
    first->SetPage(600, 1000, 0, 0);
    ASSERT_EQ(0, first->RunPass1(&canvas)) << GetErrorText();
    for (first->pageNumber = 1; first->pageNumber < 50; ++first->pageNumber) {
        canvas.pages.emplace_back();
        ASSERT_EQ(0, first->ProducePage(&canvas)) << GetErrorText();
        if (first->Complete()) break;
    }
    delete first;
    EXPECT_EQ("c1 5 10 5/10 7 14 7/14 1 2 1/2 7!", Texts(canvas));
}

// Names: circular single-name sources stop the report, a failing
// expression shows "#Error" in its control alone, unknown names stop it.
TEST_F(ReportTest, NameFailuresStopTheReportOrShowError) {
    Rows({"N"}, {2}, {{"1"}});
    Text(detail, "Bad", "=1 +* 2", 0);
    Text(detail, "Good", "N", 0, 300);
    ASSERT_EQ(0, report->sections.First() ? 0 : 1);
    // A parse error is found by the analysis and shown there.
    EXPECT_NE(0, Run());

    KVFORMCTL* bad = detail->FindControl("Bad");
    bad->source.Str("=[Nothing here] + 1");
    canvas.pages.clear();
    EXPECT_NE(0, Run()) << "the analysis knows no such name";
    EXPECT_STREQ("Column or control name '[Nothing here]' not found.", GetErrorText());

    bad->source.Str("Loop");
    Text(detail, "Loop", "Bad", 0, 100);
    canvas.pages.clear();
    EXPECT_NE(0, Run());
    EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("Circular reference created in source of control"));

    // A failure that only the data brings: text where a number belongs.
    Rows({"N", "S"}, {2, 1}, {{"1", "abc"}});
    bad->source.Str("=[S] * 2");
    detail->FindControl("Loop")->source.Str("N");
    canvas.pages.clear();
    ClearError();
    const long rc = Run();
    EXPECT_EQ(0, rc) << GetErrorText();
    EXPECT_NE(std::string::npos, Texts(canvas).find("#Error")) << Texts(canvas);
}

// The pass file: a run with totals keeps it in a private directory of its
// own; EndReport deletes both.  A run without totals makes none.
TEST_F(ReportTest, ThePassFileLivesInAPrivateDirectoryForTheRun) {
    Rows({"N"}, {2}, {{"1"}, {"2"}});
    Text(detail, "D", "N", 0);
    ASSERT_EQ(0, Run());
    EXPECT_EQ("", engine->PassFilePath()) << "no totals, no pass file";

    KVFORMSECTION *rh = nullptr, *rf = nullptr;
    ASSERT_EQ(0, report->AddHeaderFooter(&rh, 0, &rf, 20));
    Text(rf, "T", "=Sum([N])", 0);
    canvas.pages.clear();
    ASSERT_EQ(0, Run());
    const std::string path = engine->PassFilePath();
    ASSERT_NE("", path);
    EXPECT_NE(std::string::npos, path.find("/KV1.TMP"));
    const std::string dir = path.substr(0, path.rfind('/'));
    struct stat st = {};
    ASSERT_EQ(0, stat(dir.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777) << "only this user enters the directory";
    engine->EndReport();
    EXPECT_FALSE(os::FileExists(path.c_str()));
    EXPECT_FALSE(os::DirectoryExists(dir.c_str()));
}

// Subreports: one that grows takes what its rows need and pushes what lies
// below it; one that shrinks gives back what it did not use; one that may
// not grow shows only what fits its control.  Their rows are the parent's
// through the link fields.
TEST_F(ReportTest, SubreportsGrowShrinkOrShowWhatFits) {
    formtest::MemSourceScope tables;
    formtest::MEMTABLE& lines = tables.Table("Lines");
    lines.columns = {"OrderID", "Item"};
    lines.types = {2, 1};
    lines.rows = {{"1", "a1"}, {"2", "b1"}, {"1", "a2"}, {"1", "a3"}, {"1", "a4"}, {"1", "a5"}};
    lines.versions.assign(lines.rows.size(), 0);
    Rows({"OrderID"}, {2}, {{"1"}, {"2"}});
    detail->height.Int(60);
    Text(detail, "Order", "=\"Order \" & [OrderID]", 0);
    Text(detail, "After", "=\"after \" & [OrderID]", 45, 0, 200, 15);
    KVFORMCTL* sub = LinesSubreport(20);

    ASSERT_EQ(0, Run()) << GetErrorText();
    // Subreports are drawn first in their band.
    EXPECT_EQ("a1 a2 a3 a4 a5 Order 1 after 1 b1 Order 2 after 2", Texts(canvas));
    // Order 1: the subreport grows from 20 to 50 high, "after" from 45 to
    // 75; order 2 (from 90) shrinks it to 10, "after" to 35.
    EXPECT_NE(std::find(canvas.pages[0].begin(), canvas.pages[0].end(), "T 0,911 after 1"), canvas.pages[0].end())
        << ::testing::PrintToString(canvas.pages[0]);
    EXPECT_NE(std::find(canvas.pages[0].begin(), canvas.pages[0].end(), "T 0,861 after 2"), canvas.pages[0].end())
        << ::testing::PrintToString(canvas.pages[0]);

    sub->canGrow.Int(0);
    sub->canShrink.Int(0);
    canvas.pages.clear();
    ASSERT_EQ(0, Run()) << GetErrorText();
    EXPECT_EQ("a1 a2 Order 1 after 1 b1 Order 2 after 2", Texts(canvas)) << "only what fits in 20";
}

// A subreport's rows, restricted to its parent's by the link fields, follow
// its own group fields.
TEST_F(ReportTest, ASubreportsRowsFollowItsGroupFields) {
    formtest::MemSourceScope tables;
    formtest::MEMTABLE& lines = tables.Table("Lines");
    lines.columns = {"OrderID", "Item"};
    lines.types = {2, 1};
    lines.rows = {{"1", "a2"}, {"2", "b1"}, {"1", "a3"}, {"1", "a1"}};
    lines.versions.assign(lines.rows.size(), 0);
    Rows({"OrderID"}, {2}, {{"1"}, {"2"}});
    detail->height.Int(60);
    KVFORM* sub = LinesSubreport(0)->subform;
    KVFORMSECTION *gh = nullptr, *gf = nullptr;
    ASSERT_EQ(0, sub->AddGroupHeaderFooter(&gh, 0, &gf, 0, 0)) << GetErrorText();
    gh->groupField.Str("Item");
    gh->descending.Int(1);
    ASSERT_EQ(0, Run()) << GetErrorText();
    EXPECT_EQ("a3 a2 a1 b1", Texts(canvas));
}

// A growing subreport longer than the page goes on over the next pages, and
// what lies below it follows after it.
TEST_F(ReportTest, AGrowingSubreportContinuesOnTheNextPage) {
    formtest::MemSourceScope tables;
    formtest::MEMTABLE& lines = tables.Table("Lines");
    lines.columns = {"OrderID", "Item"};
    lines.types = {2, 1};
    for (int i = 1; i <= 12; ++i) lines.rows.push_back({"1", "x" + std::to_string(i)});
    lines.versions.assign(lines.rows.size(), 0);
    Rows({"OrderID"}, {2}, {{"1"}});
    detail->height.Int(40);
    Text(detail, "After", "=\"after\"", 25, 0, 200, 15);
    LinesSubreport(0);
    // 50 high: five lines a page.
    ASSERT_EQ(0, Run(50)) << GetErrorText();
    EXPECT_EQ("x1 x2 x3 x4 x5 | x6 x7 x8 x9 x10 | x11 x12 after", Texts(canvas));
}

// ---- Aggregates against SQLite ---------------------------------------------------

// SQLite's answer for one SQL query, rows joined by ";" and columns by ",".
std::string Sql(sqlite3* db, const std::string& query) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr)) << sqlite3_errmsg(db);
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!out.empty()) out += ";";
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            out += (i ? "," : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
        }
    }
    sqlite3_finalize(st);
    return out;
}

// Each aggregate per group against the same rows in SQLite: SUM and AVG
// (exact where SQLite's decimals are exact), MIN and MAX skipping empty
// values, COUNT of rows, FIRST and LAST of text keeping their text.
TEST_F(ReportTest, AggregatesPerGroupMatchSQLite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    Sql(db, "CREATE TABLE t(seq INTEGER, g TEXT, x NUMERIC, s TEXT)");
    const std::vector<std::vector<std::string>> rows = {
        {"a", "1.5", "pear"}, {"a", "2.25", "fig"}, {"a", "", "kiwi"}, {"b", "-4", "lime"},
        {"b", "10", "plum"},  {"c", "", "date"},    {"d", "0.1", "yam"}, {"d", "0.2", "oat"}};
    for (size_t i = 0; i < rows.size(); ++i)
        Sql(db, "INSERT INTO t VALUES(" + std::to_string(i) + ",'" + rows[i][0] + "'," +
                    (rows[i][1].empty() ? "NULL" : rows[i][1]) + ",'" + rows[i][2] + "')");
    Rows({"g", "x", "s"}, {1, 2, 1}, rows);

    struct CASE {
        const char* source;      // the footer control's source
        std::string sql;         // SQLite's value per group
    };
    const std::vector<CASE> cases = {
        {"=Sum([x])", "SELECT COALESCE(SUM(x),'') AS v FROM t GROUP BY g ORDER BY g"},
        {"=Avg([x])", "SELECT COALESCE(AVG(x),'') AS v FROM t GROUP BY g ORDER BY g"},
        {"=Min([x])", "SELECT COALESCE(MIN(x),'') AS v FROM t GROUP BY g ORDER BY g"},
        {"=Max([x])", "SELECT COALESCE(MAX(x),'') AS v FROM t GROUP BY g ORDER BY g"},
        {"=Count([x])", "SELECT COUNT(*) AS v FROM t GROUP BY g ORDER BY g"},
        {"=First([s])",
         "SELECT s AS v FROM t WHERE seq IN (SELECT MIN(seq) FROM t GROUP BY g) ORDER BY g"},
        {"=Last([s])",
         "SELECT s AS v FROM t WHERE seq IN (SELECT MAX(seq) FROM t GROUP BY g) ORDER BY g"},
        {"=Min([s])", "SELECT MIN(s) AS v FROM t GROUP BY g ORDER BY g"},
    };
    KVFORMSECTION *gh = nullptr, *gf = nullptr;
    Group("g", 0, 20, &gh, &gf);
    KVFORMCTL* total = Text(gf, "Total", "", 0);
    for (const CASE& c : cases) {
        total->source.Str(("=\"<\" & " + std::string(c.source + 1) + " & \">\"").c_str());
        canvas.pages.clear();
        ASSERT_EQ(0, Run()) << c.source << ": " << GetErrorText();
        std::string got = Texts(canvas);
        for (char& ch : got)
            if (ch == ' ') ch = ';';
        std::string want = Sql(db, "SELECT '<' || v || '>' FROM (" + c.sql + ")");
        // SQLite adds 0.1 and 0.2 in binary floating point, ours are exact
        // decimals; our numbers drop a leading zero and a zero fraction.
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"0.30000000000000004", "0.3"}, {"0.15000000000000002", "0.15"}, {"<0.", "<."}, {"3.0>", "3>"}})
            for (std::string* side : {&want, &got})
                for (size_t at; (at = side->find(from)) != std::string::npos;) side->replace(at, from.size(), to);
        EXPECT_EQ(want, got) << c.source;
    }
    sqlite3_close(db);
}

} // namespace
