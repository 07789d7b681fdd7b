// Tests of the print preview: page navigation by its buttons, scrolling
// held to the page, and the preview's pages matching the printed PDF's
// pages (rendered by pdftoppm) pixel for pixel within antialiasing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>

#include "foundation/errors.h"
#include "forms/preview.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/pm/accel.h"
#include "platform/pm/button.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "tests/forms/memsource.h"
#include "tests/forms/reportfixture.h"
#include "tests/foundation/inputtest.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

namespace {

using formtest::MemSource;

class PreviewTest : public kvtest::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        setenv("TABULYST_USER_PROFILE", dir.file("user.ini").c_str(), 1);
        ASSERT_EQ(0, gpi::SetPdfQueueDirectory(dir.file("pdf")));
        report = formtest::NumbersReport(&table);
        source = std::make_unique<MemSource>(&table);
        source->Open();
        ASSERT_EQ(0, KVPREVIEWWINDOW::Open(report.get(), source.get(), app.hwnd, &preview)) << GetErrorText();
        Pump();
    }
    void TearDown() override {
        if (preview) preview->frame->Destroy(), delete preview;
        unsetenv("TABULYST_USER_PROFILE");
        InputTest::TearDown();
    }
    // Clicks one of the navigation buttons ("<<", "<", ">", ">>").
    void Press(unsigned short command) {
        HWND button = pm::WindowFromID(preview->hwnd, command);
        ASSERT_NE(HWND(0), button);
        RECTL r = {};
        pm::QueryWindowRect(button, &r);
        Click(button, (r.xRight - r.xLeft) / 2, (r.yTop - r.yBottom) / 2);
    }
    // The share of pixels whose darkness differs by more than half between
    // a bitmap and the current preview page laid on paper of the same size.
    double Difference(HBITMAP printed) {
        SIZEL size = {};
        gpi::QueryBitmapSize(printed, &size);
        HBITMAP mine = gpi::CreateBitmap(size.cx, size.cy);
        HPS a = gpi::CreateMemoryPS(mine), b = gpi::CreateMemoryPS(printed);
        gpi::FillRect(a, RECTL{0, 0, size.cx, size.cy}, CLR_WHITE);
        // The reader rounds the paper's height up to whole pixels: the page
        // is laid from its top edge.
        const int32_t bottom = size.cy - pageHeight + unprintableBottom;
        gpi::DrawRecording(a, preview->PageRecording(), POINTL{unprintableLeft, bottom}, 1.0);
        long differ = 0;
        for (int32_t y = 0; y < size.cy; ++y)
            for (int32_t x = 0; x < size.cx; ++x) {
                uint32_t p = 0, q = 0;
                gpi::QueryPel(a, {x, y}, &p);
                gpi::QueryPel(b, {x, y}, &q);
                differ += std::abs(static_cast<int>(p & 255) - static_cast<int>(q & 255)) > 128;
            }
        gpi::DestroyPS(a);
        gpi::DestroyPS(b);
        gpi::DeleteBitmap(mine);
        return static_cast<double>(differ) / (size.cx * size.cy);
    }

    tbytest::TempDir dir;
    std::unique_ptr<KVFORM> report;
    formtest::MEMTABLE table;
    std::unique_ptr<MemSource> source;
    KVPREVIEWWINDOW* preview = nullptr;
    int32_t unprintableLeft = 0;
    int32_t unprintableBottom = 0;
    int32_t pageHeight = 0;

    // The preview on top bears that title, is the active window and goes
    // away on WM_CLOSE.
    void ExpectPreviewClosesOnClose(const char* title) {
        Pump();
        HWND frame = pm::QueryWindow(HWND_DESKTOP, QW_TOP);
        char text[64] = {};
        pm::QueryWindowText(frame, sizeof text, text);
        EXPECT_STREQ(title, text);
        EXPECT_TRUE(pm::IsWindowActive(frame)) << "the preview is activated when it opens";
        pm::SendMsg(pm::WindowFromID(frame, FID_CLIENT), WM_CLOSE, 0, 0);
        Pump();
        EXPECT_NE(frame, pm::QueryWindow(HWND_DESKTOP, QW_TOP)) << "the preview closed";
    }
};

// Page 1, next, last, back to the first: the buttons move through the
// report, going back produces it again from page 1.
TEST_F(PreviewTest, ButtonsMoveThroughThePages) {
    struct STEP {
        unsigned short command;
        long page;
        bool last;
    };
    const STEP steps[] = {{PREVIEW_CMD_NEXT, 2, false},    {PREVIEW_CMD_LAST, 3, true},  {PREVIEW_CMD_NEXT, 3, true},
                          {PREVIEW_CMD_PREVIOUS, 2, false}, {PREVIEW_CMD_FIRST, 1, false}, {PREVIEW_CMD_PREVIOUS, 1, false}};
    EXPECT_EQ(1, preview->CurrentPage());
    for (const STEP& s : steps) {
        Press(s.command);
        EXPECT_EQ(s.page, preview->CurrentPage()) << "after command " << s.command;
        EXPECT_EQ(s.last, preview->LastPage()) << "after command " << s.command;
    }
}

// Scrolling keeps the page's corner between 25 pels in and the page's size
// out.
TEST_F(PreviewTest, ScrollingIsHeldToThePage) {
    for (int i = 0; i < 100; ++i) preview->SendMsg(WM_COMMAND, pm::MPFromShorts(PREVIEW_CMD_PAGEDOWN, 0), 0);
    EXPECT_LT(preview->pageY, -900);
    EXPECT_GE(preview->pageY, 25 - 1169);
    preview->SendMsg(WM_COMMAND, pm::MPFromShorts(PREVIEW_CMD_TOP, 0), 0);
    EXPECT_EQ(25, preview->pageY);
    preview->SendMsg(WM_COMMAND, pm::MPFromShorts(PREVIEW_CMD_UP, 0), 0);
    EXPECT_EQ(25, preview->pageY) << "never above the top";

    // The vertical scroll bar: a click on its bottom arrow moves the page
    // up a line, and it shows where the page stands; a thumb position p puts
    // the page's top at 25 - p.
    HWND vertical = 0;
    for (HWND child = pm::QueryWindow(preview->hwnd, QW_TOP); child; child = pm::QueryWindow(child, QW_NEXT)) {
        const std::string cls = pm::QueryClassName(child);
        RECTL r = {};
        pm::QueryWindowRect(child, &r);
        if (cls == WC_SCROLLBAR && r.yTop - r.yBottom > r.xRight - r.xLeft) vertical = child;
    }
    ASSERT_NE(HWND(0), vertical);
    EXPECT_TRUE(pm::IsWindowEnabled(vertical)) << "the page is taller than the client";
    RECTL r = {};
    pm::QueryWindowRect(vertical, &r);
    Click(vertical, (r.xRight - r.xLeft) / 2, 3);
    EXPECT_EQ(0, preview->pageY);
    EXPECT_EQ(25, static_cast<long>(pm::SendMsg(vertical, SBM_QUERYPOS, 0, 0)));
    preview->SendMsg(WM_VSCROLL, 0, pm::MPFromShorts(400, SB_SLIDERPOSITION));
    EXPECT_EQ(25 - 400, preview->pageY);
}

// The page shows only in the area the navigation row and the vertical
// scroll bar leave: down to the row, and never in the corner below the
// bar; paging moves it by that area's height.
TEST_F(PreviewTest, ThePageKeepsToTheAreaTheNavigationRowAndScrollBarLeave) {
    ASSERT_EQ(0, preview->frame->SetPos(0, 0, 600, 400)) << GetErrorText();
    Pump();
    const RECTL area = preview->PageArea();
    RECTL client = {};
    preview->QueryRect(&client);
    const long sw = pm::QuerySysValue(SV_CXVSCROLL);
    ASSERT_GT(area.yBottom, 0) << "the navigation row";
    EXPECT_EQ(client.xRight - sw - 1, area.xRight);
    EXPECT_EQ(client.yTop - 1, area.yTop);
    struct SPOT {
        const char* where;
        long x, y;
        long color;
    };
    // The page (850 by 1100 at 25, 25) is larger than the area and covers
    // its lower right part.
    const SPOT spots[] = {
        {"the page just above the navigation row", area.xRight - 2, area.yBottom, CLR_WHITE},
        {"the corner below the scroll bar", area.xRight + 1 + sw / 2, area.yBottom / 2, CLR_PALEGRAY},
        {"the corner's top left", area.xRight + 1, area.yBottom - 1, CLR_PALEGRAY},
        {"the margin above the page", 10, area.yTop - 10, CLR_PALEGRAY},
    };
    Pump();
    for (const SPOT& s : spots) {
        const POINTL p = At(preview->hwnd, s.x, s.y);
        EXPECT_EQ(gpi::ColorRGB(s.color), pm::QueryDesktopPixel(p.x, p.y)) << s.where;
    }
    preview->SendMsg(WM_COMMAND, pm::MPFromShorts(PREVIEW_CMD_PAGEDOWN, 0), 0);
    EXPECT_EQ(25 - (area.yTop - area.yBottom + 1), preview->pageY) << "a page down is the area's height";
}

// The form views' Preview opens the report's Source and hands the report
// to the window, which deletes it with its rows when it closes.
TEST_F(PreviewTest, TheViewsPreviewTakesTheReportOverUntilItCloses) {
    formtest::MemSourceScope tables;
    formtest::MEMTABLE& numbers = tables.Table("Numbers");
    std::unique_ptr<KVFORM> second = formtest::NumbersReport(&numbers);
    second->source.Str("Numbers");
    ASSERT_EQ(0, StandardFormViews()->Preview(second.get())) << GetErrorText();
    second.release();
    ExpectPreviewClosesOnClose("Preview: Numbers");
}

// A source that presses the Print Status dialog's Cancel when the job has
// read a given number of rows.
class CancellingSource : public MemSource {
public:
    using MemSource::MemSource;
    long MoveNext() override {
        if (++moves == cancelAt) {
            EXPECT_NE(HWND(0), PrintStatusWindow()) << "the status dialog shows while the job runs";
            pm::PostMsg(PrintStatusWindow(), WM_COMMAND, pm::MPFromShorts(DID_CANCEL, 0), 0);
        }
        return MemSource::MoveNext();
    }
    static inline int moves = 0;
    static inline int cancelAt = 0;
    static inline formtest::MEMTABLE* table = nullptr;
    static long Opener(KVDATABASE*, const char*, KVRECORDSOURCE** out) {
        *out = new CancellingSource(table);
        return 0;
    }
};

// The print command with its status dialog: the whole report when nobody
// cancels; Cancel while pages print leaves no document in the queue, and
// the command hears of it.
TEST_F(PreviewTest, CancelInTheStatusDialogLeavesNoDocument) {
    CancellingSource::table = &table;
    SetRecordSourceOpener(&CancellingSource::Opener);
    report->source.Str("Numbers");
    CancellingSource::moves = 0;
    CancellingSource::cancelAt = 0;
    ASSERT_EQ(0, PrintForm(report.get(), 0)) << GetErrorText();
    EXPECT_EQ(0, PrintStatusWindow()) << "the dialog goes with the job";
    ASSERT_EQ(1u, formtest::DirectoryFiles(dir.file("pdf")).size());

    CancellingSource::moves = 0;
    CancellingSource::cancelAt = 6 + 3;   // the first pass moves six times; then into page 2
    EXPECT_EQ(ERR_CANCELED, PrintForm(report.get(), 0));
    EXPECT_EQ(1u, formtest::DirectoryFiles(dir.file("pdf")).size()) << "no half document";
    SetRecordSourceOpener(nullptr);
}

// A job that fails (here a range past the last page) is reported once, by
// the job, with the reason; the command then succeeds, so that the window
// or macro that started it says nothing more.  A report without a Detail
// section fails before any job, unshown, for its caller to report.
TEST_F(PreviewTest, AFailedJobIsReportedOnceAndNotHandedOn) {
    formtest::MemSourceScope tables;
    tables.Table("Numbers") = table;
    report->source.Str("Numbers");
    report->print.range.Int(1);
    report->print.from.Int(9);
    report->print.to.Int(9);
    {
        tbytest::BoxRecorder boxes;
        EXPECT_EQ(0, PrintForm(report.get(), 0)) << "the failure was shown already";
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Error printing 'Numbers'.")) << boxes.boxes[0].text;
        EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("no pages to print")) << boxes.boxes[0].text;
    }
    EXPECT_TRUE(formtest::DirectoryFiles(dir.file("pdf")).empty()) << "nothing was printed";

    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, report->GetSection(&detail, SECTION_DETAIL));
    report->sections.Delete(report->sections.Find(detail));
    tbytest::BoxRecorder boxes;
    EXPECT_NE(0, PrintForm(report.get(), 0));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// The Print dialog before the job: the range typed there is printed, and
// only it (To below From becomes From, no copies one); Cancel prints
// nothing and keeps the settings.
TEST_F(PreviewTest, ThePrintDialogsRangeIsWhatPrints) {
    formtest::MemSourceScope tables;
    tables.Table("Numbers") = table;
    report->source.Str("Numbers");
    std::vector<ULONG> shown;
    pm::SetDialogResponder([&shown](HWND dlg, ULONG id) {
        shown.push_back(id);
        pm::SendDlgItemMsg(dlg, 105, BM_CLICK);   // Pages
        EXPECT_TRUE(pm::IsWindowEnabled(pm::WindowFromID(dlg, 106))) << "From takes a page once Pages is chosen";
        pm::SetDlgItemText(dlg, 106, "2");
        pm::SetDlgItemText(dlg, 107, "1");
        pm::SetDlgItemText(dlg, 108, "0");
        pm::DismissDialog(dlg, DID_OK);
    });
    ASSERT_EQ(0, PrintForm(report.get(), 1)) << GetErrorText();
    EXPECT_EQ(std::vector<ULONG>{107}, shown);
    EXPECT_EQ(1, report->print.range.Int());
    EXPECT_EQ(2, report->print.to.Int());
    EXPECT_EQ(1, report->print.copies.Int());
    const auto files = formtest::DirectoryFiles(dir.file("pdf"));
    ASSERT_EQ(1u, files.size());
    const std::string text = dir.file("page.txt");
    ASSERT_EQ(0, formtest::RunProgram({"pdftotext", dir.file("pdf/" + files[0]), text}));
    std::ifstream in(text);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_NE(std::string::npos, got.str().find("Page 2 of 3"));
    EXPECT_EQ(std::string::npos, got.str().find("Page 1 of 3")) << "only the range";

    pm::SetDialogResponder([](HWND dlg, ULONG) {
        pm::SetDlgItemText(dlg, 106, "3");
        pm::DismissDialog(dlg, DID_CANCEL);
    });
    EXPECT_EQ(ERR_CANCELED, PrintForm(report.get(), 1));
    EXPECT_EQ(2, report->print.from.Int()) << "a cancelled dialog keeps the settings";
    EXPECT_EQ(1u, formtest::DirectoryFiles(dir.file("pdf")).size());
    pm::SetDialogResponder(nullptr);
}

// A page typed into the entry is shown on Enter (0 shows page 1, a number
// beyond the last the last); Esc puts the current number back.  Both give
// the focus back to the preview, and the frame's own keys return.
TEST_F(PreviewTest, ThePageTypedIntoTheEntryIsShown) {
    HWND entry = pm::WindowFromID(preview->hwnd, PREVIEW_ID_PAGEENTRY);
    ASSERT_NE(HWND(0), entry);
    const HACCEL frameKeys = pm::QueryAccelTable(preview->frame->hwnd);
    struct CASE {
        const char* typed;
        USHORT key;
        long page;
    };
    const CASE cases[] = {{"2", VK_NEWLINE, 2}, {"9", VK_NEWLINE, 3}, {"0", VK_NEWLINE, 1}, {"3", VK_ESC, 1}};
    for (const CASE& c : cases) {
        pm::SetFocus(entry);
        Pump();
        EXPECT_NE(frameKeys, pm::QueryAccelTable(preview->frame->hwnd)) << "table 111 while typing";
        pm::SetWindowText(entry, "");
        Type(c.typed);
        Key(c.key);
        EXPECT_EQ(c.page, preview->CurrentPage()) << c.typed;
        char shown[16] = "";
        pm::QueryWindowText(entry, sizeof shown, shown);
        EXPECT_EQ(std::to_string(c.page), shown) << c.typed;
        EXPECT_NE(entry, pm::QueryFocus()) << "the focus goes back to the preview";
        EXPECT_EQ(frameKeys, pm::QueryAccelTable(preview->frame->hwnd));
    }
}

// Print Setup from the preview marks the report changed; closing then asks
// to save it: Cancel keeps the preview, No closes it.  The toolbar's Cancel
// asks the same.
TEST_F(PreviewTest, SetupMarksTheReportChangedAndClosingAsksToSaveIt) {
    std::vector<ULONG> dialogs;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        dialogs.push_back(id);
        pm::SetDlgItemText(dlg, 105, "0.5");
        pm::DismissDialog(dlg, DID_OK);
    });
    pm::SendMsg(preview->hwnd, WM_COMMAND, pm::MPFromShorts(PREVIEW_CMD_SETUP, 0), 0);
    pm::SetDialogResponder(nullptr);
    EXPECT_EQ(std::vector<ULONG>{106}, dialogs);
    EXPECT_EQ(1, report->changed);
    EXPECT_STREQ("0.5", report->print.leftMargin.Str());
    EXPECT_EQ(1, preview->CurrentPage()) << "the page shown keeps its layout";

    tbytest::BoxRecorder boxes;
    boxes.answer = MBID_CANCEL;
    const HWND client = preview->hwnd;
    pm::SendMsg(preview->hwnd, WM_COMMAND, pm::MPFromShorts(PREVIEW_CMD_CANCEL, 0), 0);
    pm::SendMsg(client, WM_CLOSE, 0, 0);
    ASSERT_EQ(2u, boxes.boxes.size());
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ("Save report 'Numbers'?", box.text);
        EXPECT_EQ("Save", box.caption);
    }
    EXPECT_TRUE(pm::IsWindow(client)) << "Cancel keeps the preview open";
    boxes.answer = MBID_NO;
    pm::SendMsg(client, WM_CLOSE, 0, 0);
    EXPECT_FALSE(pm::IsWindow(client));
    preview = nullptr;
    EXPECT_EQ(1, report->changed) << "not saved";
}

// Each preview page against the printed page of the same number.
TEST_F(PreviewTest, PreviewPagesMatchThePrintedPages) {
    std::string pdf;
    MemSource printing(&table);
    printing.Open();
    ASSERT_EQ(0, PrintReport(report.get(), &printing, {}, nullptr, &pdf)) << GetErrorText();
    DEVOPENDATA data;
    data.queue = PDF_QUEUE_NAME;
    HDC dc = nullptr;
    ASSERT_EQ(0, gpi::OpenPrinterDC(data, true, &dc));
    DEVCAPS caps = {};
    gpi::QueryDeviceCaps(dc, &caps);
    gpi::CloseDC(dc);
    unprintableLeft = static_cast<int32_t>(caps.unprintableLeft);
    unprintableBottom = static_cast<int32_t>(caps.unprintableBottom);
    pageHeight = static_cast<int32_t>(caps.pageHeight);
    std::vector<HBITMAP> printed;
    for (int n = 1; n <= 3; ++n) {
        const std::string base = dir.file("page" + std::to_string(n));
        ASSERT_EQ(0, formtest::RunProgram({"pdftoppm", "-r", "100", "-png", "-singlefile", "-f", std::to_string(n),
                                           "-l", std::to_string(n), pdf, base}));
        HBITMAP bmp = nullptr;
        ASSERT_EQ(0, gpi::LoadPNGFile(base + ".png", &bmp));
        printed.push_back(bmp);
    }
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(0, preview->GotoPage(n));
        EXPECT_LT(Difference(printed[n - 1]), 0.002) << "page " << n << " as printed";
        EXPECT_GT(Difference(printed[n % 3]), 0.002) << "page " << n << " is not page " << n % 3 + 1;
    }
    for (HBITMAP b : printed) gpi::DeleteBitmap(b);
}

} // namespace

namespace {

// A form is previewed as a report is: its records laid out on the pages.
TEST_F(PreviewTest, AFormIsPreviewedOverItsRecords) {
    formtest::MemSourceScope tables;
    formtest::MEMTABLE& rows = tables.Table("Rows");
    rows.columns = {"N"};
    rows.types = {2};
    rows.rows = {{"1"}, {"2"}};
    rows.versions.assign(rows.rows.size(), 0);
    KVFORM* form = nullptr;
    ASSERT_EQ(0, KVFORM::New(&form, "Rows form", 0, nullptr)) << GetErrorText();
    std::unique_ptr<KVFORM> owned(form);
    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 100));
    KVFORMCTL* c = nullptr;
    ASSERT_EQ(0, detail->AddEntry(&c, "N", 0, 0, 200, 40, "N", 0));
    form->source.Str("Rows");
    ASSERT_EQ(0, StandardFormViews()->Preview(form)) << GetErrorText();
    owned.release();
    ExpectPreviewClosesOnClose("Preview: Rows form");
}

} // namespace
