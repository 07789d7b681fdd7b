// Tests of printing reports: the directory queue's PDF holds the report's
// pages (read back by an independent reader, pdftotext), a page range
// prints those pages only, a cancelled or failed job leaves no document,
// and the page metrics keep the margins.
#include <gtest/gtest.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/errors.h"
#include "forms/printjob.h"
#include "platform/gpi/gpibitmap.h"
#include "tests/forms/memsource.h"
#include "tests/forms/reportfixture.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

namespace {

using formtest::MEMTABLE;
using formtest::MemSource;
using formtest::RunProgram;

class ReportPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        setenv("TABULYST_USER_PROFILE", dir.file("user.ini").c_str(), 1);
        ASSERT_EQ(0, gpi::SetPdfQueueDirectory(dir.file("pdf")));
        report = formtest::NumbersReport(&table);
    }
    void TearDown() override { unsetenv("TABULYST_USER_PROFILE"); }

    long Print(std::string* path, const PRINTCANCELLED& cancelled = {}) {
        MemSource source(&table);
        source.Open();
        return PrintReport(report.get(), &source, cancelled, nullptr, path);
    }
    std::vector<std::string> PdfFiles() { return formtest::DirectoryFiles(dir.file("pdf")); }
    // The text of each page of a PDF, by pdftotext, blanks squeezed.
    std::vector<std::string> PdfPages(const std::string& pdf) {
        const std::string out = dir.file("text.txt");
        EXPECT_EQ(0, RunProgram({"pdftotext", "-layout", pdf, out}));
        std::ifstream in(out);
        std::stringstream all;
        all << in.rdbuf();
        std::vector<std::string> pages;
        std::string page, text = all.str();
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\f', start);
            if (end == std::string::npos) end = text.size();
            std::string squeezed;
            for (char ch : text.substr(start, end - start)) {
                const bool blank = ch == ' ' || ch == '\n';
                if (blank && (squeezed.empty() || squeezed.back() == ' ')) continue;
                squeezed += blank ? ' ' : ch;
            }
            while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
            if (!squeezed.empty() || end < text.size()) pages.push_back(squeezed);
            start = end + 1;
        }
        return pages;
    }

    tbytest::TempDir dir;
    std::unique_ptr<KVFORM> report;
    MEMTABLE table;
};

// The whole report, then a range of it: the PDF's pages hold the report's
// pages, page numbers counted over the whole report.
TEST_F(ReportPrintTest, PrintsEveryPageOrOnlyTheRangeChosen) {
    std::string path;
    ASSERT_EQ(0, Print(&path)) << GetErrorText();
    // The queue's default paper less 1-inch margins holds three rows.
    EXPECT_EQ((std::vector<std::string>{"Page 1 of 3 Row 1 Row 2 Row 3", "Page 2 of 3 Row 4 Row 5 Row 6",
                                        "Page 3 of 3 Row 7 3"}),
              PdfPages(path));

    report->print.range.Int(1);
    report->print.from.Int(2);
    report->print.to.Int(5);
    std::string ranged;
    ASSERT_EQ(0, Print(&ranged)) << GetErrorText();
    EXPECT_NE(path, ranged);
    EXPECT_EQ((std::vector<std::string>{"Page 2 of 3 Row 4 Row 5 Row 6", "Page 3 of 3 Row 7 3"}), PdfPages(ranged));

    report->print.from.Int(9);
    report->print.to.Int(12);
    EXPECT_NE(0, Print(&ranged)) << "a range past the last page prints nothing";
    EXPECT_EQ(2u, PdfFiles().size()) << "and leaves no document";
}

// Cancel between pages and a failure inside the report both leave nothing
// in the queue, and the caller hears of it.
TEST_F(ReportPrintTest, ACancelledOrFailedJobLeavesNoDocument) {
    std::string path;
    EXPECT_EQ(ERR_CANCELED, Print(&path, [](long page) { return page == 2; }));
    EXPECT_TRUE(PdfFiles().empty());

    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, report->GetSection(&detail, SECTION_DETAIL));
    detail->FindControl("N")->source.Str("Missing");   // a single name that resolves to nothing stops the report
    EXPECT_NE(0, Print(&path));
    EXPECT_TRUE(PdfFiles().empty());

    detail->FindControl("N")->source.Str("N");
    report->print.queueName.Str("NO_SUCH_QUEUE");
    EXPECT_NE(0, Print(&path)) << "an unknown queue fails the job";
    EXPECT_TRUE(PdfFiles().empty());
}

// Section heights no page can take: a page header and footer that fill the
// page fail at once with a message and leave no document (each page would be
// like the one before, without end); a negative height, as a damaged record
// may hold, lays its section out as empty.
TEST_F(ReportPrintTest, SectionsThatNoPageCanTakeAreReportedOrLaidOutEmpty) {
    KVFORMSECTION *detail = nullptr, *pageHeader = nullptr;
    ASSERT_EQ(0, report->GetSection(&detail, SECTION_DETAIL));
    ASSERT_EQ(0, report->GetSection(&pageHeader, SECTION_PAGEHEADER));
    std::string path;
    pageHeader->height.Int(1100);
    EXPECT_NE(0, Print(&path));
    EXPECT_STREQ("The page header and page footer of report 'Numbers' leave no room on the page.", GetErrorText());
    EXPECT_TRUE(PdfFiles().empty());
    ClearError();

    pageHeader->height.Int(-100000);
    ASSERT_EQ(0, Print(&path)) << GetErrorText();
    EXPECT_EQ("Row 1 Row 2 Row 3", PdfPages(path).at(0)) << "the page header shows nothing";
    pageHeader->height.Int(30);
    detail->height.Int(-100000);
    ASSERT_EQ(0, Print(&path)) << GetErrorText();
    EXPECT_EQ(1u, PdfPages(path).size()) << "the rows take no room";
}

// The queues a print can go to: the directory queue always, beside the
// system's CUPS destinations where there are any; the Default printer goes
// to the system's current default.
TEST_F(ReportPrintTest, QueuesAreTheDirectoryQueueAndTheSystemsDestinations) {
    std::vector<PRQINFO> queues;
    ASSERT_EQ(0, gpi::EnumPrintQueues(&queues));
    ASSERT_FALSE(queues.empty());
    EXPECT_EQ(PDF_QUEUE_NAME, queues.back().name);
    KVPRINT settings;
    settings.defaultPrinter.Int(1);
    settings.queueName.Str("SOMETHING_OLD");
    std::string queue, systemDefault;
    ASSERT_EQ(0, PrintQueueOf(settings, &queue));
    ASSERT_EQ(0, gpi::QueryDefaultQueue(&systemDefault));
    EXPECT_EQ(systemDefault, queue) << "the Default printer follows the system, not the stored name";
    ASSERT_EQ(0, gpi::SetDefaultQueue(PDF_QUEUE_NAME));
    ASSERT_EQ(0, PrintQueueOf(settings, &queue));
    EXPECT_EQ(PDF_QUEUE_NAME, queue);
}

// A default queue that is gone: a new report still gets print settings (the
// directory queue's), and its print goes there.
TEST_F(ReportPrintTest, AMissingDefaultQueueFallsBackWithoutFailingNew) {
    ASSERT_EQ(0, gpi::SetDefaultQueue("QUEUE_THAT_IS_GONE"));
    KVFORM* made = nullptr;
    ASSERT_EQ(0, KVFORM::New(&made, "Fresh", 1, nullptr)) << GetErrorText();
    std::unique_ptr<KVFORM> fresh(made);
    EXPECT_STREQ(PDF_QUEUE_NAME, fresh->print.queueName.Str());
    EXPECT_STREQ("1", fresh->print.leftMargin.Str());
}

// The database window's Print reaches the job through the form views, with
// the report's Source opened through the record-source opener.  A Source
// that cannot be opened fails the job, which says so itself; the command
// does not hand that failure on to be reported again.
TEST_F(ReportPrintTest, PrintThroughTheFormViewsOpensTheSourceAndPrints) {
    formtest::MemSourceScope tables;
    tables.Table("Numbers") = table;
    report->source.Str("Numbers");
    ASSERT_EQ(0, StandardFormViews()->Print(report.get(), 0)) << GetErrorText();
    ASSERT_EQ(1u, PdfFiles().size());
    EXPECT_EQ(3u, PdfPages(dir.file("pdf/" + PdfFiles()[0])).size());
    report->source.Str("No such table");
    tbytest::BoxRecorder boxes;
    EXPECT_EQ(0, StandardFormViews()->Print(report.get(), 0));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, boxes.boxes[0].text.rfind("Error printing 'Numbers'.", 0)) << boxes.boxes[0].text;
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("No such table")) << boxes.boxes[0].text;
    EXPECT_EQ(1u, PdfFiles().size());
}

// Margins within the printable area; margins that leave no room fail.
TEST_F(ReportPrintTest, PageMetricsKeepTheMarginsInsideThePrintableArea) {
    DEVCAPS caps = {};
    caps.pageWidth = 850;
    caps.pageHeight = 1100;
    caps.unprintableLeft = 25;
    caps.unprintableBottom = 25;
    caps.printableWidth = 800;
    caps.printableHeight = 1050;
    KVPRINT settings;
    settings.leftMargin.Str("1");
    settings.rightMargin.Str("0.5");
    settings.topMargin.Str("1");
    settings.bottomMargin.Str("0");
    REPORTPAGE page = {};
    ASSERT_EQ(0, ReportPageMetrics(settings, caps, &page));
    EXPECT_EQ(700, page.width);
    EXPECT_EQ(975, page.height) << "bottom margin 0 is held to the printable edge";
    EXPECT_EQ(75, page.xOffset);
    EXPECT_EQ(0, page.yOffset);
    settings.leftMargin.Str("5");
    settings.rightMargin.Str("4");
    EXPECT_NE(0, ReportPageMetrics(settings, caps, &page));
}

} // namespace

namespace {

// A form prints as a report does: its header once, its Detail for every
// row of its Source, pages as they fill.  Without a Detail it cannot print.
TEST_F(ReportPrintTest, AFormPrintsItsRecordsAndNeedsADetailSection) {
    KVFORM* made = nullptr;
    ASSERT_EQ(0, KVFORM::New(&made, "Orders", 0, nullptr)) << GetErrorText();
    std::unique_ptr<KVFORM> form(made);
    ASSERT_NE(OBJECT_REPORT, form->GetType());
    form->print.defaultPrinter.Int(0);
    form->print.queueName.Str(PDF_QUEUE_NAME);
    EXPECT_NE(0, StandardFormViews()->Print(form.get(), 0));
    EXPECT_STREQ("Form cannot be printed without a detail section.", GetErrorText());
    EXPECT_NE(0, StandardFormViews()->Preview(form.get()));
    EXPECT_TRUE(PdfFiles().empty());

    KVFORMSECTION *detail = nullptr, *fh = nullptr, *ff = nullptr;
    ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 300));
    ASSERT_EQ(0, form->AddHeaderFooter(&fh, 50, &ff, 0));
    KVFORMCTL* c = nullptr;
    ASSERT_EQ(0, fh->AddStatic(&c, "Title", 0, 0, 400, 40, "Order list"));
    ASSERT_EQ(0, detail->AddStatic(&c, "CustomerLabel", 0, 50, 150, 40, "Customer:"));
    ASSERT_EQ(0, detail->AddEntry(&c, "Customer", 200, 50, 300, 40, "Customer", 0));
    ASSERT_EQ(0, detail->AddEntry(&c, "Qty", 200, 120, 300, 40, "=[Qty] * 2", 0));
    formtest::MemSourceScope tables;
    MEMTABLE& orders = tables.Table("Orders");
    orders.columns = {"Customer", "Qty"};
    orders.types = {1, 2};
    for (int i = 1; i <= 5; ++i) orders.rows.push_back({"Cust" + std::to_string(i), std::to_string(i * 10)});
    orders.versions.assign(orders.rows.size(), 0);
    form->source.Str("Orders");

    ASSERT_EQ(0, StandardFormViews()->Print(form.get(), 0)) << GetErrorText();
    ASSERT_EQ(1u, PdfFiles().size());
    const std::string pdf = dir.file("pdf/" + PdfFiles()[0]);
    // The page less its margins holds the header and three 3-inch records.
    EXPECT_EQ((std::vector<std::string>{"Order list Customer: Cust1 20 Customer: Cust2 40 Customer: Cust3 60",
                                        "Customer: Cust4 80 Customer: Cust5 100"}),
              PdfPages(pdf));
}

TEST(ReportCanvasTest, AWhiteBackgroundOnBlankPaperIsDrawnOnlyOverWhatThePageHolds) {
    // A printed page starts blank: text's white background is left out where
    // nothing lies under it yet on the page, and drawn where it covers an
    // earlier item; other colours are always drawn, and elsewhere (the
    // preview's recording) white is too.  The bitmap starts yellow so that
    // a background left out shows; "ooo" has no ink below its baseline, so
    // a cell two rows under it shows the background alone.
    HBITMAP bmp = gpi::CreateBitmap(200, 100);
    HPS ps = gpi::CreateMemoryPS(bmp, PU_PELS);
    auto pel = [&](int x, int y) {
        uint32_t rgb = 0;
        gpi::QueryPel(ps, POINTL{x, y}, &rgb);
        return rgb;
    };
    for (bool blankPaper : {true, false}) {
        gpi::FillRect(ps, RECTL{0, 0, 200, 100}, CLR_YELLOW);
        KVPSCANVAS canvas(ps);
        canvas.SetBlankPaper(blankPaper);
        canvas.StartPage();
        ASSERT_EQ(0, canvas.Box(RECTL{100, 10, 190, 90}));
        ASSERT_EQ(0x000000u, pel(100, 38));
        ASSERT_EQ(0, canvas.Text(20, 40, "ooo", RECTL{10, 30, 90, 60}, CLR_BLACK, CLR_WHITE));
        ASSERT_EQ(0, canvas.Text(95, 40, "ooo", RECTL{90, 30, 180, 60}, CLR_BLACK, CLR_WHITE));
        ASSERT_EQ(0, canvas.Text(20, 70, "ooo", RECTL{10, 65, 90, 90}, CLR_BLACK, CLR_PINK));
        EXPECT_EQ(blankPaper ? 0xFFFF00u : 0xFFFFFFu, pel(21, 38)) << "over nothing";
        EXPECT_EQ(0xFFFFFFu, pel(100, 38)) << "over the box's edge";
        EXPECT_EQ(0xFF00FFu, pel(21, 68)) << "pink";
        canvas.StartPage();
        ASSERT_EQ(0, canvas.Text(95, 20, "ooo", RECTL{90, 12, 180, 30}, CLR_BLACK, CLR_WHITE));
        EXPECT_EQ(blankPaper ? 0x000000u : 0xFFFFFFu, pel(100, 18)) << "a new page holds nothing yet";
    }
    gpi::DestroyPS(ps);
    gpi::DeleteBitmap(bmp);
}

} // namespace
