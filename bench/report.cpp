// A grouped report of some 100 pages rendered to PDF by the report engine
// and the print job, beside cairo drawing the very items the report draws
// (captured once) straight onto a PDF surface of the same paper, text as
// text, setting the font only where it changes.  The two run in turns,
// several times; prints the report's time as a ratio of cairo's, of the
// best turns and of the median ones, and the process's peak memory.
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "forms/printjob.h"
#include "foundation/errors.h"
#include "platform/gpi/gpiprint.h"
#include "tests/forms/memsource.h"

namespace {

// The name is worked out on the first call and kept in a static, so every caller gets the same
// directory and later calls create nothing. An unset or empty TMPDIR falls back to /var/tmp.
// mkdtemp writes the real name over the X's in place, which is why tmpl can be used as the result
// afterwards.
std::string ScratchDir() {
    static std::string dir;
    if (dir.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/var/tmp") + "/tbybench.XXXXXX";
        dir = mkdtemp(tmpl.data()) ? tmpl : ".";
    }
    return dir;
}

// Orders of 150 customers, 24 each: about 100 pages.
formtest::MEMTABLE& Orders() {
    static formtest::MEMTABLE t;
    if (t.rows.empty()) {
        t.columns = {"OrderID", "CustomerID", "Product", "Quantity", "Price"};
        t.types = {2, 2, 1, 2, 2};
        // Rows come out in customer order, so each group is one unbroken run: i = 0 to 23 give
        // CustomerID 1 and i = 24 starts customer 2. Quantity stays within 1 to 11. The price is
        // put together as text: i = 123 gives "23" + "." + "6" + "5", that is 23.65.
        for (int i = 0; i < 3600; ++i)
            t.rows.push_back({std::to_string(10000 + i), std::to_string(1 + i / 24), "Product " + std::to_string(i % 37),
                              std::to_string(1 + (i * 7) % 11), std::to_string(i % 100) + "." + std::to_string(i % 9) + "5"});
        t.versions.assign(t.rows.size(), 0);
    }
    return t;
}

// Builds the design that both the timed report and the capture for cairo use, so that the two
// sides draw the same content. The caller owns the form and deletes it.
KVFORM* MakeReport() {
    KVFORM* r = nullptr;
    KVFORMSECTION *ph = nullptr, *pf = nullptr, *gh = nullptr, *gf = nullptr, *rh = nullptr, *rf = nullptr, *d = nullptr;
    KVFORMCTL* c = nullptr;
    KVFORM::New(&r, "Orders", 1, nullptr);
    // The report is tied to the PDF queue by name rather than to a default printer. CapturedPages
    // opens the same queue for its page metrics, so a change here must be made there too.
    r->print.defaultPrinter.Int(0);
    r->print.queueName.Str(PDF_QUEUE_NAME);
    r->AddHeaderFooter(&rh, 40, &rf, 30);
    r->AddPageHeaderFooter(&ph, 30, &pf, 30);
    r->AddSection(&d, SECTION_DETAIL, 22);
    r->AddGroupHeaderFooter(&gh, 30, &gf, 30, 0);
    gh->groupField.Str("CustomerID");
    rh->AddStatic(&c, "Title", 0, 5, 400, 30, "Orders by customer");
    c->fontSize.Int(16);
    // Columns start at 0, 150, 300 and 450 and are 140 wide, which leaves a gap of 10. The group's
    // sums at 300 and 450 therefore stand under Quantity and Price.
    long x = 0;
    for (const char* col : {"OrderID", "Product", "Quantity", "Price"}) {
        ph->AddStatic(&c, (std::string(col) + "H").c_str(), x, 4, 140, 22, col);
        c->fontWeight.Int(7);
        d->AddEntry(&c, col, x, 2, 140, 20, col, 0);
        x += 150;
    }
    // After the loop c still points at the last detail entry, Price, so only that column is
    // right-aligned.
    c->alignment.Int(ALIGN_RIGHT);
    ph->AddLine(&c, "Rule", 0, 28, 600, 1);
    gh->AddEntry(&c, "Customer", 0, 4, 300, 22, "=\"Customer \" & [CustomerID]", 0);
    gf->AddEntry(&c, "Units", 300, 4, 140, 22, "=Sum([Quantity])", 0);
    gf->AddEntry(&c, "Amount", 450, 4, 140, 22, "=Sum([Price])", 0);
    gf->AddBox(&c, "Frame", 290, 2, 310, 26);
    rf->AddEntry(&c, "Total", 450, 4, 140, 22, "=Sum([Price])", 0);
    // [Pages] is the name of the entry added to the report footer on the next line; the two must
    // be renamed together.
    pf->AddEntry(&c, "Page", 0, 4, 300, 22, "=\"Page \" & [page] & \" of \" & [Pages]", 0);
    rf->AddEntry(&c, "Pages", 0, 4, 100, 22, "page", 0);
    return r;
}

// What the report draws, captured through the canvas interface with real
// font measurement underneath.
struct ITEM {
    int kind;          // 0 text, 1 line, 2 box
    // Heights are measured upwards from the bottom. Text uses x and y alone, a line runs from x, y
    // to x2, y2, and a box has its left bottom corner in x, y and its right top corner in x2, y2.
    long x, y, x2, y2;
    std::string text;
    std::string face;
    long h;
    bool bold;
};

// Stores what the engine draws instead of drawing it. Text, Line and Box append to the last
// element of pages, so a page has to be added before the engine draws anything.
class CaptureCanvas : public KVPSCANVAS {
public:
    explicit CaptureCanvas(HPS hps) : KVPSCANVAS(hps) {}
    // The font is chosen in a call of its own before the text, so size and weight are remembered
    // here for the Text calls that follow. The base class must still get the call, since the
    // measurement rests on the font really being selected. Weights from 6 up count as bold, so the
    // column headings with 7 do.
    long SelectFont(const KVFORMCTL* control, long size) override {
        h = size;
        bold = control->fontWeight.Int() >= 6;
        return KVPSCANVAS::SelectFont(control, size);
    }
    long Text(long x, long y, std::string_view text, const RECTL&, long, long) override {
        pages.back().push_back({0, x, y, 0, 0, std::string(text), "DejaVu Sans", h, bold});
        return 0;
    }
    long Line(const POINTL& a, const POINTL& b) override {
        pages.back().push_back({1, a.x, a.y, b.x, b.y, "", "", 0, false});
        return 0;
    }
    long Box(const RECTL& r) override {
        pages.back().push_back({2, r.xLeft, r.yBottom, r.xRight, r.yTop, "", "", 0, false});
        return 0;
    }
    long h = 13;
    bool bold = false;
    std::vector<std::vector<ITEM>> pages;
};

// The paper's height and the printer page's origin on it, hundredths of an inch.
long g_paperW = 827, g_paperH = 1169, g_originX = 0, g_originY = 0;

// Runs the report once and keeps its pages for the rest of the process. The first call also fills
// g_paperW, g_paperH, g_originX and g_originY, so those may be read only after it.
const std::vector<std::vector<ITEM>>& CapturedPages() {
    static std::vector<std::vector<ITEM>> pages;
    if (pages.empty()) {
        KVFORM* r = MakeReport();
        formtest::MemSource source(&Orders());
        source.Open();
        HRECORDING rec = gpi::CreateRecording(800, 1050);
        HPS ps = gpi::CreateRecordingPS(rec);
        CaptureCanvas canvas(ps);
        // The pages the print job lays out: the PDF queue's paper and the
        // report's margins.
        DEVOPENDATA data;
        data.queue = PDF_QUEUE_NAME;
        HDC dc = nullptr;
        DEVCAPS caps = {};
        REPORTPAGE page = {};
        // The steps depend on each other from left to right and the first nonzero status stops the
        // chain. Without the page's metrics there would be nothing to compare, so the program ends
        // here.
        if (gpi::OpenPrinterDC(data, true, &dc) || gpi::QueryDeviceCaps(dc, &caps) ||
            ReportPageMetrics(r->print, caps, &page)) {
            std::fprintf(stderr, "The PDF queue's page: %s\n", GetErrorText());
            std::exit(1);
        }
        gpi::CloseDC(dc);
        g_paperW = caps.pageWidth;
        g_paperH = caps.pageHeight;
        g_originX = caps.unprintableLeft;
        g_originY = caps.unprintableBottom;
        KVREPORT engine(r, &source);
        engine.SetPage(page.width, page.height, page.xOffset, page.yOffset);
        // The first pass over the data comes before any page is produced, and on the same canvas,
        // so both passes measure with the same fonts.
        engine.RunPass1(&canvas);
        // Each round adds an empty page and then lets the engine fill it. The loop ends after the
        // page on which the engine is complete, or when ProducePage returns a status other than 0.
        for (engine.pageNumber = 1;; ++engine.pageNumber) {
            canvas.pages.emplace_back();
            if (engine.ProducePage(&canvas) || engine.Complete()) break;
        }
        pages = canvas.pages;
        gpi::DestroyPS(ps);
        gpi::DestroyRecording(rec);
        delete r;
    }
    return pages;
}

// ru_maxrss is in kB on Linux, so 204800 gives 200 MB. It is a high-water mark that never falls,
// so two readings differ only by what was needed beyond the earlier peak.
long MaxRssMb() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}
long g_rssBefore = 0, g_rssAfter = 0;   // around the report's runs

// The library calls this function several times, and each call overwrites both memory figures, so
// the last call's are printed. The form is built outside the timed loop; opening the source,
// printing and deleting the PDF are inside it.
void BM_ReportToPdf(benchmark::State& state) {
    g_rssBefore = MaxRssMb();
    KVFORM* r = MakeReport();
    for (auto _ : state) {
        formtest::MemSource source(&Orders());
        source.Open();
        std::string path;
        if (PrintReport(r, &source, {}, nullptr, &path)) state.SkipWithError(GetErrorText());
        std::filesystem::remove(path);
    }
    g_rssAfter = MaxRssMb();
    // Asked for after g_rssAfter is taken and outside the loop, so that a capture made here counts
    // neither in this call's time nor in its memory.
    state.counters["pages"] = static_cast<double>(CapturedPages().size());
    delete r;
}

// The same items where the report draws them, in points on the same
// paper, drawn with cairo's own text.
void BM_CairoSameItems(benchmark::State& state) {
    const auto& pages = CapturedPages();
    // The report measures upwards from the printable area's bottom, cairo downwards from the
    // paper's top. With a height of 1169 and no bottom margin, an item at y = 1100 lands 69 below
    // the top.
    const double paperH = static_cast<double>(g_paperH - g_originY);   // hundredths of an inch
    for (auto _ : state) {
        const std::string path = ScratchDir() + "/cairo.pdf";
        // A PDF surface is sized in points, 0.72 to a hundredth of an inch: 827 by 1169 becomes
        // 595.44 by 841.68.
        cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), g_paperW * 0.72, g_paperH * 0.72);
        cairo_t* cr = cairo_create(s);
        cairo_scale(cr, 0.72, 0.72);   // hundredths of an inch
        cairo_translate(cr, static_cast<double>(g_originX), 0);
        const ITEM* font = nullptr;    // the item whose font is set
        for (const auto& page : pages) {
            for (const ITEM& it : page) {
                const double y = paperH - it.y;
                if (it.kind == 0) {
                    // A new cairo context has none of the fonts of the last file, so the first
                    // text sets face and size. After that a change of face or weight sets both, a
                    // change of size alone only the size, and an equal font nothing.
                    if (!font || font->face != it.face || font->bold != it.bold) {
                        cairo_select_font_face(cr, it.face.c_str(), CAIRO_FONT_SLANT_NORMAL,
                                               it.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
                        cairo_set_font_size(cr, static_cast<double>(it.h));
                    } else if (font->h != it.h) {
                        cairo_set_font_size(cr, static_cast<double>(it.h));
                    }
                    font = &it;
                    cairo_move_to(cr, static_cast<double>(it.x), y);
                    cairo_show_text(cr, it.text.c_str());
                } else if (it.kind == 1) {
                    cairo_move_to(cr, static_cast<double>(it.x), y);
                    cairo_line_to(cr, static_cast<double>(it.x2), paperH - it.y2);
                    cairo_stroke(cr);
                } else {
                    // y is the bottom edge, so the height is negative and the rectangle grows
                    // upwards: a box from 100 to 126 gets a height of -26.
                    cairo_rectangle(cr, static_cast<double>(it.x), y, static_cast<double>(it.x2 - it.x),
                                    static_cast<double>(it.y - it.y2));
                    cairo_stroke(cr);
                }
            }
            cairo_show_page(cr);
        }
        // The context holds a reference to the surface, so the surface is finished and its file
        // completed only once both are gone. This stays inside the loop so that writing the file
        // is timed, as it is for the report.
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        std::filesystem::remove(path);
    }
    state.counters["pages"] = static_cast<double>(pages.size());
}

// Turns of half a second each, interleaved (see main): the machine's load
// comes and goes, and the best turn of each is compared.
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(7);
BENCHMARK(BM_CairoSameItems)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(7);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Only single runs without an error are collected; the library's own mean and median rows
    // would distort the sort. The key is the bare function name, without the suffixes for time and
    // repetitions, and so matches the lookups in Finalize. Times are in the benchmark's unit, so
    // both benchmarks must keep the same one.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::vector<double>&ours = times_["BM_ReportToPdf"], &cairo = times_["BM_CairoSameItems"];
        // A filter on the command line can leave one side out; its list is then empty and there is
        // no ratio to print.
        if (!ours.empty() && !cairo.empty()) {
            std::sort(ours.begin(), ours.end());
            std::sort(cairo.begin(), cairo.end());
            // With 7 repetitions the median is element 3 of the sorted times. An even count takes
            // the upper of the two middle ones.
            const double ourMedian = ours[ours.size() / 2], cairoMedian = cairo[cairo.size() / 2];
            std::printf("report to PDF / cairo alone, %zu pages: best %.2f (%.1f ms against %.1f ms), median %.2f "
                        "(%.1f ms against %.1f ms)\n",
                        CapturedPages().size(), ours[0] / cairo[0], ours[0], cairo[0], ourMedian / cairoMedian,
                        ourMedian, cairoMedian);
        }
        std::printf("peak memory: %ld MB after the report's runs (%ld MB before them)\n", g_rssAfter, g_rssBefore);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

} // namespace

int main(int argc, char** argv) {
    // Set before anything is printed, so that the settings are looked up in the scratch directory
    // instead of the user's own profile.
    setenv("TABULYST_USER_PROFILE", (ScratchDir() + "/user.ini").c_str(), 1);
    gpi::SetPdfQueueDirectory(ScratchDir() + "/pdf");
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The flag goes in right after the program's name, ahead of the caller's own flags. argv then
    // points into args, which must therefore outlive the call of Initialize.
    args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(ScratchDir());
    return 0;
}
