// Print queues, job properties and printer device contexts: a document drawn
// on the directory queue becomes a PDF file whose pages, rendered by an
// independent reader (pdftoppm), show the drawing where it was placed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <spawn.h>

#include "platform/gpi/gpibitmap.h"
#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpifont.h"
#include "platform/gpi/gpiprint.h"
#include "platform/os/profile.h"
#include "tests/support/testsupport.h"

// Prints documents through the gpi printer calls and checks the results from outside, either by
// listing the queue's directory or by having pdftoppm render the PDF and reading its pixels. A
// printing test follows one order: open a DC, create a PS on it, StartDoc, draw with NewFrame
// between pages, EndDoc or AbortDoc, then destroy the PS and close the DC. Fixture helpers open
// the DC and list directories below a temporary directory that also holds the user profile. The
// remaining tests cover queue lookup, the job properties blob and contexts that measure without
// printing.
extern char** environ;

namespace {

// Each test has its own user profile and PDF directory.
class PrintTest : public ::testing::Test {
protected:
    // The environment variable and the queue directory are process-wide settings, so both are set
    // again before each test, pointing into that test's own directory.
    void SetUp() override {
        setenv("TABULYST_USER_PROFILE", dir.file("user.ini").c_str(), 1);
        ASSERT_EQ(0, gpi::SetPdfQueueDirectory(dir.file("pdf")));
    }
    // Without this, later tests in the same process would still be pointed at this test's profile.
    void TearDown() override { unsetenv("TABULYST_USER_PROFILE"); }

    // Lists the names in a subdirectory of the test's directory; an empty sub lists the directory
    // itself. A directory that can't be opened gives an empty list, so a caller expecting no files
    // passes whether or not the directory exists. Sorting is needed because readdir promises no
    // order, and the callers compare whole lists.
    std::vector<std::string> Files(const std::string& sub) {
        std::vector<std::string> names;
        DIR* d = opendir(dir.file(sub).c_str());
        if (!d) return names;
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Opens a DC that can print: the false argument is what differs from the information contexts
    // opened with true further down. Empty props leave the page setup to the queue.
    HDC Open(const std::string& doc, const std::string& props = "") {
        DEVOPENDATA data;
        data.queue = PDF_QUEUE_NAME;
        data.document = doc;
        data.jobProperties = props;
        HDC dc = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a handle. A failed open therefore continues, and callers check for
        // null where it matters.
        EXPECT_EQ(0, gpi::OpenPrinterDC(data, false, &dc));
        return dc;
    }

    tbytest::TempDir dir;
};

// Runs a program with arguments, no shell; its exit status.
int RunProgram(std::vector<std::string> args) {
    // The pointers refer to the strings in args, which is taken by value so that they are writable
    // and outlive the spawn. The array must end in a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    // Looks the program up in PATH. A failed spawn gives -1, as does a child ended by a signal, so
    // 0 means a normal, successful exit.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Darkness of a rendered page's pixel: 0 white to 255 black.
int Dark(HPS ps, long x, long y) {
    // Starting at 0, which is black, makes a pixel that QueryPel leaves unwritten count as 255, so
    // a check for blank paper fails instead of passing by accident.
    uint32_t rgb = 0;
    gpi::QueryPel(ps, POINTL{int32_t(x), int32_t(y)}, &rgb);
    // Averages the three channels with integer division: pure red 0xFF0000 has the mean 85 and so
    // a darkness of 170.
    return 255 - static_cast<int>((((rgb >> 16) & 255) + ((rgb >> 8) & 255) + (rgb & 255)) / 3);
}

TEST_F(PrintTest, TwoPagePdfShowsTextAndBoxesWhereTheyWereDrawn) {
    // Page 1: a box outline and a text; page 2: a filled box.  Rendered at
    // 100 dpi on Letter paper, one pixel is one hundredth of an inch: each
    // lands on the pixels its page coordinates name, and nothing else is
    // drawn.
    std::string blob;
    // Starts from the queue's own properties and changes just the page size, so the device name
    // and media stay valid for this queue. Sizes are in hundredths of a millimetre: 21590 / 2540
    // is 8.5 inches and 27940 / 2540 is 11.
    JOBPROPERTIES letter;
    ASSERT_EQ(0, gpi::QueryJobProperties(PDF_QUEUE_NAME, &blob));
    ASSERT_EQ(0, gpi::DecodeJobProperties(blob, &letter));
    letter.pageWidth = 21590;
    letter.pageHeight = 27940;
    ASSERT_EQ(0, gpi::EncodeJobProperties(letter, &blob));
    HDC dc = Open("Quarterly report", blob);
    ASSERT_NE(nullptr, dc);
    DEVCAPS caps;
    ASSERT_EQ(0, gpi::QueryDeviceCaps(dc, &caps));
    HPS ps = gpi::CreatePrinterPS(dc);
    ASSERT_NE(nullptr, ps);
    SIZEL size;
    gpi::QueryPSSize(ps, &size);
    EXPECT_EQ(caps.printableWidth, size.cx) << "the page space covers the printable area";
    EXPECT_EQ(caps.printableHeight, size.cy);
    ASSERT_EQ(0, gpi::StartDoc(dc, "Quarterly report"));

    gpi::SetColor(ps, CLR_BLACK);
    gpi::Move(ps, POINTL{100, 100});
    gpi::Box(ps, DRO_OUTLINE, POINTL{300, 250});
    FATTRS fa{};
    std::strcpy(fa.szFacename, "Helvetica Bold");
    gpi::CreateLogFont(ps, 1, fa);
    gpi::SetCharSet(ps, 1);
    gpi::SetCharBox(ps, 50, 50);   // half an inch
    // Measured while the font and character box are in force, relative to the text's starting
    // point. The pixel scan below adds (100, 600) to these corners.
    POINTL box[TXTBOX_COUNT];
    gpi::QueryTextBox(ps, "PAGE ONE", box);
    ASSERT_EQ(0, gpi::CharStringAt(ps, POINTL{100, 600}, "PAGE ONE"));
    ASSERT_EQ(0, gpi::NewFrame(dc));
    gpi::SetAreaColor(ps, CLR_BLACK);
    gpi::Move(ps, POINTL{400, 400});
    // Both corners are included, so the fill covers x 400 to 499 and y 400 to 549, 100 by 150
    // pixels once rendered.
    gpi::Box(ps, DRO_FILL, POINTL{499, 549});
    uint16_t job = 0;
    std::string path;
    ASSERT_EQ(0, gpi::EndDoc(dc, &job, &path));
    EXPECT_NE(0, job);
    EXPECT_EQ(dir.file("pdf/Quarterly report.pdf"), path);
    EXPECT_EQ(std::vector<std::string>{"Quarterly report.pdf"}, Files("pdf")) << "no temporary file is left";
    gpi::DestroyPS(ps);
    gpi::CloseDC(dc);

    // Must run after EndDoc, which completes the file. The last argument is a prefix, to which
    // pdftoppm adds the page number and .png, as in page-1.png.
    ASSERT_EQ(0, RunProgram({"pdftoppm", "-r", "100", "-png", path, dir.file("page")}));
    std::vector<std::string> pages = Files("");
    HBITMAP page1 = nullptr, page2 = nullptr;
    for (const std::string& f : pages) {
        // The listing also holds the pdf directory and possibly user.ini, so names without the
        // prefix are skipped.
        if (f.rfind("page-", 0) != 0) continue;
        HBITMAP* slot = f.find("-1.png") != std::string::npos ? &page1 : &page2;
        ASSERT_EQ(0, gpi::LoadPNGFile(dir.file(f), slot)) << f;
    }
    ASSERT_NE(nullptr, page1) << "pdftoppm rendered page 1";
    ASSERT_NE(nullptr, page2) << "pdftoppm rendered page 2: the document has two pages";
    SIZEL pageSize;
    gpi::QueryBitmapSize(page1, &pageSize);
    // One pixel of tolerance allows for rounding when the page size in points is turned into
    // pixels.
    EXPECT_NEAR(caps.pageWidth, pageSize.cx, 1);
    EXPECT_NEAR(caps.pageHeight, pageSize.cy, 1);
    HPS p1 = gpi::CreateMemoryPS(page1), p2 = gpi::CreateMemoryPS(page2);
    // Page coordinates to the rendered page's (both y up, in hundredths).
    long ox = caps.unprintableLeft, oy = caps.unprintableBottom;
    // The PS origin is the corner of the printable area, while the bitmap starts at the paper's
    // edge, so the unprintable margins are added. With a left margin of 25, x = 100 would be read
    // at pixel 125.
    auto at = [&](HPS p, long x, long y) { return Dark(p, ox + x, oy + y); };

    // A thin line may be spread over neighbouring pixels by antialiasing, so a darkness above 100
    // is enough here; the solid fill on page 2 has to exceed 200.
    EXPECT_GT(at(p1, 200, 100), 100) << "bottom edge of the box";
    EXPECT_GT(at(p1, 200, 250), 100) << "top edge";
    EXPECT_GT(at(p1, 100, 175), 100) << "left edge";
    EXPECT_GT(at(p1, 300, 175), 100) << "right edge";
    EXPECT_EQ(0, at(p1, 200, 175)) << "inside the box";
    EXPECT_EQ(0, at(p1, 200, 95)) << "below the box";
    EXPECT_EQ(0, at(p1, 305, 175)) << "right of the box";
    int inked = 0, stray = 0;
    // The scan starts at y = 560, well above the box's top edge at 250, so its outline isn't
    // counted as stray ink. It reaches 40 pixels left of and below the text's starting point.
    for (long y = 560; y < 700; ++y)
        for (long x = 60; x < 600; ++x) {
            bool inBox = x >= 100 && x <= 100 + box[TXTBOX_CONCAT].x && y >= 600 + box[TXTBOX_BOTTOMLEFT].y &&
                         y <= 600 + box[TXTBOX_TOPLEFT].y;
            // Pixels no more than half dark are ignored, so faint antialiased fringes just outside
            // the text box don't count as stray.
            if (at(p1, x, y) > 128) (inBox ? inked : stray) += 1;
        }
    EXPECT_GT(inked, 500) << "the text is drawn in its box";
    EXPECT_EQ(0, stray) << "and nowhere else";
    EXPECT_EQ(0, at(p1, 450, 475)) << "page 2's box is not on page 1";

    EXPECT_GT(at(p2, 450, 475), 200) << "the filled box on page 2";
    // This and the next check sit one pixel inside opposite corners of the fill, which shows its
    // full extent without depending on how the edge pixels are blended.
    EXPECT_GT(at(p2, 401, 401), 200);
    EXPECT_GT(at(p2, 498, 548), 200);
    EXPECT_EQ(0, at(p2, 395, 475)) << "left of it";
    EXPECT_EQ(0, at(p2, 450, 555)) << "above it";
    EXPECT_EQ(0, at(p2, 200, 100)) << "page 1's box is not on page 2";
    gpi::DestroyPS(p1);
    gpi::DestroyPS(p2);
    gpi::DeleteBitmap(page1);
    gpi::DeleteBitmap(page2);
}

TEST_F(PrintTest, DocumentsGetFreshSafeNamesAndAbortLeavesNothing) {
    // The same name twice gives a second file; a name with directories stays
    // in the queue's directory; an aborted document leaves no file.
    for (const char* doc : {"Sales", "Sales", "../../escape/x", ""}) {
        // Each pass ends its document before the next opens, so the second "Sales" meets the
        // finished file of the first and becomes "Sales (2).pdf".
        HDC dc = Open(doc);
        ASSERT_NE(nullptr, dc);
        HPS ps = gpi::CreatePrinterPS(dc);
        gpi::StartDoc(dc, doc);
        gpi::Move(ps, POINTL{0, 0});
        gpi::Line(ps, POINTL{100, 100});
        uint16_t job;
        ASSERT_EQ(0, gpi::EndDoc(dc, &job)) << doc;
        gpi::DestroyPS(ps);
        gpi::CloseDC(dc);
    }
    // In byte order a space sorts before a dot, which puts "Sales (2).pdf" ahead of "Sales.pdf".
    // The path's slashes became underscores and its leading dots are gone; the empty name became
    // "Document".
    EXPECT_EQ((std::vector<std::string>{"Document.pdf", "Sales (2).pdf", "Sales.pdf", "_.._escape_x.pdf"}),
              Files("pdf"));

    HDC dc = Open("Cancelled");
    HPS ps = gpi::CreatePrinterPS(dc);
    gpi::StartDoc(dc, "Cancelled");
    gpi::Move(ps, POINTL{0, 0});
    gpi::Line(ps, POINTL{100, 100});
    // Finishes a page first, so the abort has to discard completed output as well as the current
    // page.
    gpi::NewFrame(dc);
    ASSERT_EQ(0, gpi::AbortDoc(dc));
    uint16_t job;
    EXPECT_EQ(gpi::GPIERR_INVALID_DC, gpi::EndDoc(dc, &job)) << "nothing left to end";
    EXPECT_EQ(gpi::GPIERR_INVALID_DC, gpi::NewFrame(dc));
    // AbortDoc ends the document but not the handles: the PS and DC still have to be released.
    gpi::DestroyPS(ps);
    gpi::CloseDC(dc);
    EXPECT_EQ(4u, Files("pdf").size()) << "the aborted document left nothing";

    HDC unended = Open("Closed early");
    gpi::StartDoc(unended, "Closed early");
    gpi::CloseDC(unended);
    EXPECT_EQ(4u, Files("pdf").size()) << "closing without ending throws the document away";
    gpi::TakeLastError();
}

TEST_F(PrintTest, QueuesAndTheDefaultQueue) {
    // The directory queue is always listed and names its directory; the
    // default queue comes from the profile, cut at ';', unless that queue is
    // gone; unknown queues fail.
    std::vector<PRQINFO> queues;
    ASSERT_EQ(0, gpi::EnumPrintQueues(&queues));
    ASSERT_FALSE(queues.empty());
    EXPECT_EQ(PDF_QUEUE_NAME, queues.back().name);
    EXPECT_NE(std::string::npos, queues.back().comment.find(dir.file("pdf"))) << queues.back().comment;
    EXPECT_EQ("PDF.PDF file", queues.back().driverName);

    std::string name, systems;
    // Has to run before an entry is written to the profile. The answer is kept as the expected
    // result for the stale and empty entries below.
    ASSERT_EQ(0, gpi::QueryDefaultQueue(&systems)) << "with no profile entry: the system's default";
    os::Profile profile;
    // The same file that SetUp named in the environment, so entries written here are what
    // QueryDefaultQueue reads.
    ASSERT_EQ(0, profile.Open(dir.file("user.ini")));
    struct {
        const char* entry;
        std::string expected;
    } const cases[] = {
        {"PDF_DIRECTORY;extra text", PDF_QUEUE_NAME},
        {"No such queue;PDF.PDF file", systems},   // removed since: not returned unchecked
        {"", systems},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, profile.WriteString("PM_SPOOLER", "QUEUE", c.entry));
        ASSERT_EQ(0, gpi::QueryDefaultQueue(&name));
        EXPECT_EQ(c.expected, name) << c.entry;
        EXPECT_EQ(0, gpi::TakeLastError()) << "the stale entry left no error behind";
    }
    ASSERT_EQ(0, gpi::SetDefaultQueue(PDF_QUEUE_NAME));
    ASSERT_EQ(0, gpi::QueryDefaultQueue(&name));
    EXPECT_EQ(PDF_QUEUE_NAME, name);

    PRQINFO info;
    EXPECT_EQ(gpi::GPIERR_QUEUE_UNKNOWN, gpi::QueryPrintQueue("No such queue", &info));
    DEVOPENDATA data;
    data.queue = "No such queue";
    // Left uninitialised on purpose of the check below: a failed open must itself store null in
    // the handle.
    HDC dc;
    EXPECT_EQ(gpi::GPIERR_QUEUE_UNKNOWN, gpi::OpenPrinterDC(data, true, &dc));
    EXPECT_EQ(nullptr, dc);
    gpi::TakeLastError();
}

TEST_F(PrintTest, JobPropertiesSetThePageAndAreChecked) {
    // Landscape Letter with margins gives that page and printable area; a
    // damaged blob is refused; one of another device gives the defaults.
    JOBPROPERTIES p;
    std::string blob;
    ASSERT_EQ(0, gpi::QueryJobProperties(PDF_QUEUE_NAME, &blob));
    ASSERT_EQ(0, gpi::DecodeJobProperties(blob, &p));
    EXPECT_EQ("PDF file", p.deviceName);
    p.pageWidth = 21590;
    p.pageHeight = 27940;
    p.marginLeft = 635;     // a quarter of an inch
    p.marginBottom = 1270;  // half an inch
    p.marginRight = 0;
    p.marginTop = 0;
    p.landscape = true;
    ASSERT_EQ(0, gpi::EncodeJobProperties(p, &blob));
    JOBPROPERTIES back;
    ASSERT_EQ(0, gpi::DecodeJobProperties(blob, &back));
    // media wasn't changed by the test, so comparing it shows that untouched fields survive the
    // round trip too.
    EXPECT_TRUE(back.landscape && back.pageWidth == 21590 && back.marginBottom == 1270 && back.media == p.media);

    HDC dc = Open("Landscape", blob);
    DEVCAPS caps;
    gpi::QueryDeviceCaps(dc, &caps);
    EXPECT_EQ(1100, caps.pageWidth) << "landscape Letter is 11 inches wide";
    EXPECT_EQ(850, caps.pageHeight);
    EXPECT_EQ(0, caps.unprintableLeft) << "the portrait top edge becomes the left";
    EXPECT_EQ(25, caps.unprintableBottom) << "and the portrait left edge the bottom";
    // The portrait bottom margin, 1270 / 2540 or half an inch, becomes the right one and takes 50
    // units off the width. The left margin of 635 is a quarter inch, the 25 taken off the height.
    EXPECT_EQ(1100 - 50, caps.printableWidth);
    EXPECT_EQ(850 - 25, caps.printableHeight);
    EXPECT_EQ(600, caps.fontResolutionX);
    gpi::CloseDC(dc);

    std::string damaged = blob;
    damaged[50] = '\x7F';   // page width beyond ten metres
    std::string otherDevice = blob;
    // Overwrites the device name in place; the 14 bytes are 13 letters plus the terminating zero.
    // The rest of the blob stays intact, so it is still well formed but belongs to another device.
    std::memcpy(&otherDevice[8], "Other printer", 14);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"cut short", blob.substr(0, 100)}, {"absurd page", damaged},
                 {"no signature", std::string(140, '\0')}};
    for (const Case& c : cases) {
        EXPECT_EQ(gpi::GPIERR_JOB_PROPERTIES, gpi::DecodeJobProperties(c.bytes, &back)) << c.what;
    }
    DEVOPENDATA data;
    data.queue = PDF_QUEUE_NAME;
    data.jobProperties = damaged;
    HDC bad;
    EXPECT_EQ(gpi::GPIERR_JOB_PROPERTIES, gpi::OpenPrinterDC(data, true, &bad));
    data.jobProperties = otherDevice;
    ASSERT_EQ(0, gpi::OpenPrinterDC(data, true, &bad));
    gpi::QueryDeviceCaps(bad, &caps);
    // The foreign blob still asks for landscape, 1100 by 850, so a page taller than wide proves
    // that its settings were not applied.
    EXPECT_LT(caps.pageWidth, caps.pageHeight) << "the queue's own portrait default";
    gpi::CloseDC(bad);
    // Leaves a printable width of 21590 - 21590 - 0 = 0, which the encoder must refuse just as the
    // decoder refuses bad bytes.
    p.marginLeft = p.pageWidth;
    EXPECT_EQ(gpi::GPIERR_JOB_PROPERTIES, gpi::EncodeJobProperties(p, &blob)) << "no printable area";
    gpi::TakeLastError();
}

TEST_F(PrintTest, InformationContextMeasuresButPrintsNothing) {
    // An information context has the page's metrics and fonts, and no file.
    DEVOPENDATA data;
    data.queue = PDF_QUEUE_NAME;
    HDC dc;
    ASSERT_EQ(0, gpi::OpenPrinterDC(data, true, &dc));
    HPS ps = gpi::CreatePrinterPS(dc);
    FONTMETRICS m;
    ASSERT_EQ(0, gpi::QueryFontMetrics(ps, &m));
    // Ten points are 10 / 72 inch, or 13.89 hundredths, rounded to 14.
    EXPECT_EQ(14, m.lEmHeight) << "ten points in hundredths of an inch";
    // No document can be under way on an information context, so a page break gets the same error
    // as one after AbortDoc.
    EXPECT_EQ(gpi::GPIERR_INVALID_DC, gpi::NewFrame(dc));
    gpi::DestroyPS(ps);
    gpi::CloseDC(dc);
    EXPECT_TRUE(Files("pdf").empty());
    gpi::TakeLastError();
}

} // namespace
