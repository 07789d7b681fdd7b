// The spreadsheet view scrolling a 1,000,000-row dBASE table on the
// headless display: from the first screen to the last and back (paged at
// both ends, by the slider in between), each screen repainted whole through
// the record source at once, beside three references measured in the same
// run: SQLite reading as many screens of rows from a native table over one
// open connection (its pages in its own cache), SQLite reading a screen of
// rows through a fresh connection (its pages come through read calls), and
// four 4 KB reads at random places in the 41 MB table file, once from the
// system's file cache and once from the device (O_DIRECT: the pages a
// database reads when they are not cached).  Prints the ratio of a
// screen's repaint to each, and the memory at the start, after the first
// screens paged, at the far end and back.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/stresstable.h"
#include "data/db.h"
#include "data/query.h"
#include "forms/form.h"
#include "forms/query_source.h"
#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/scrollbar.h"

namespace {

constexpr long kRows = 1000000;
constexpr long kPaged = 2000;   // screens paged at each end of a pass
constexpr long kJumps = 1000;   // screens between them, spread over the table
long g_ends[2];                 // the first row shown after each pass

std::string g_dir;
double g_screenSeconds = 0, g_sqliteScreenSeconds = 0, g_freshScreenSeconds = 0, g_fourReadsSeconds = 0;
double g_fourDeviceReadsSeconds = 0;   // 0 where the file system takes no O_DIRECT
double g_screenCpuSeconds = 0;         // the thread's own time, which other programs on the machine do not lengthen
long g_screens = 0, g_rowsPerScreen = 0;
long g_rssKb[3];   // open, at the end, back at the start
long g_rssPagedKb = 0;   // after the first screens paged forwards

// The first rows of the screens the grid shows, forwards: paged from the
// first row, spread to the last, paged to the end.
std::vector<long> ScreenStarts(long perScreen) {
    std::vector<long> starts;
    for (long i = 0; i < kPaged; ++i) starts.push_back(1 + i * perScreen);
    for (long j = 1; j <= kJumps; ++j) starts.push_back(kRows / kJumps * j - perScreen);
    for (long i = kPaged; i > 0; --i) starts.push_back(kRows - i * perScreen);
    return starts;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A screen of rows of the native table from rowid at; the last text read.
constexpr const char* kScreenQuery = "SELECT id, name FROM stresste WHERE rowid >= ?1 LIMIT ?2";
const unsigned char* ReadScreen(sqlite3_stmt* s, long at, long perScreen) {
    const unsigned char* text = nullptr;
    sqlite3_bind_int64(s, 1, at);
    sqlite3_bind_int64(s, 2, perScreen);
    while (sqlite3_step(s) == SQLITE_ROW) {
        text = sqlite3_column_text(s, 0);
        text = sqlite3_column_text(s, 1);
    }
    return text;
}

void BM_GridScrollsThereAndBack(benchmark::State& state) {
    for (auto _ : state) {
        KVFORM* form = nullptr;
        KVFORM::New(&form, "Stress", 0, nullptr);
        form->source.Str("SELECT ID, Name FROM Stress");
        form->view = FORM_VIEW_SPREADSHEET;
        form->width.Int(600);
        form->height.Int(400);
        KVFORMSECTION* detail = nullptr;
        form->AddSection(&detail, SECTION_DETAIL, 100);
        KVFORMCTL* c = nullptr;
        detail->AddEntry(&c, "ID", 0, 0, 80, 20, "ID", 0);
        detail->AddEntry(&c, "Name", 0, 0, 200, 20, "Name", 0);
        if (form->Display()) {
            state.SkipWithError(GetErrorText());
            return;
        }
        g_rssKb[0] = bench::StatusKb("VmRSS:");
        g_rowsPerScreen = form->grid.RowsConsidered() - 1;
        long screens = 0;
        const double cpu0 = ThreadCpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        // Forwards a page at a time for the first kPaged screens, then by
        // the slider to kJumps screens spread evenly to the last row, and
        // back the same way; every screen is painted whole.
        const long rows = form->grid.recordCount;
        for (int pass = 0; pass < 2; ++pass) {
            const USHORT how = pass == 0 ? SB_PAGEDOWN : SB_PAGEUP;
            auto page = [&] {
                pm::SendMsg(form->grid.hwnd, WM_VSCROLL, 0, pm::MPFromShorts(0, how));
                ++screens;
            };
            if (pass == 1) form->grid.ScrollToRecord(rows), ++screens;
            for (long i = 0; i < kPaged; ++i) page();
            if (pass == 0) g_rssPagedKb = bench::StatusKb("VmRSS:");
            for (long j = 1; j <= kJumps; ++j) {
                const long at = pass == 0 ? rows / kJumps * j : rows - rows / kJumps * j;
                form->grid.ScrollToRecord(at);
                ++screens;
            }
            for (long i = 0; i < kPaged; ++i) page();
            g_rssKb[pass + 1] = bench::StatusKb("VmRSS:");
            g_ends[pass] = form->firstShown;
        }
        g_screenSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(screens);
        g_screenCpuSeconds = (ThreadCpuSeconds() - cpu0) / double(screens);
        g_screens = screens;
        pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
    }
}

void BM_SqliteReadsTheScreens(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open((g_dir + "/native.db").c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, kScreenQuery, -1, &s, nullptr);
        const long perScreen = g_rowsPerScreen > 0 ? g_rowsPerScreen : 20;
        long screens = 0;
        const unsigned char* text = nullptr;
        auto t0 = std::chrono::steady_clock::now();
        const std::vector<long> starts = ScreenStarts(perScreen);
        for (int pass = 0; pass < 2; ++pass)
            for (long at : starts) {
                ++screens;
                text = ReadScreen(s, at, perScreen);
                sqlite3_reset(s);
            }
        benchmark::DoNotOptimize(text);
        g_sqliteScreenSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(screens);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

// A screen of rows read through a connection opened for it: nothing of the
// file is in SQLite's cache, every page comes through a read call (from
// the system's file cache).
void BM_SqliteFreshConnectionScreens(benchmark::State& state) {
    const long perScreen = g_rowsPerScreen > 0 ? g_rowsPerScreen : 20;
    const std::vector<long> starts = ScreenStarts(perScreen);
    const std::string path = g_dir + "/native.db";
    const unsigned char* text = nullptr;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (long at : starts) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, kScreenQuery, -1, &s, nullptr);
            text = ReadScreen(s, at, perScreen);
            sqlite3_finalize(s);
            sqlite3_close(db);
        }
        g_freshScreenSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(starts.size());
    }
    benchmark::DoNotOptimize(text);
}

// Four reads of a 4 KB page each at random places in the table's file, from
// the system's file cache or, with O_DIRECT, from the device; the seconds a
// group of four takes, 0 where the file system takes no O_DIRECT reads.
double FourPageReadsSeconds(bool direct, long groups) {
    const int fd = open((g_dir + "/STRESSTE.DBF").c_str(), O_RDONLY | (direct ? O_DIRECT : 0));
    void* page = nullptr;
    if (fd < 0 || posix_memalign(&page, 4096, 4096) != 0) {
        if (fd >= 0) close(fd);
        return 0;
    }
    const off_t pages = lseek(fd, 0, SEEK_END) / 4096;
    std::mt19937_64 random(direct ? 43 : 42);
    long sum = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (long g = 0; g < groups; ++g)
        for (int k = 0; k < 4; ++k)
            sum += pread(fd, page, 4096, static_cast<off_t>(random() % static_cast<uint64_t>(pages)) * 4096);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / groups;
    benchmark::DoNotOptimize(sum);
    free(page);
    close(fd);
    return seconds;
}

void BM_FourPageReads(benchmark::State& state) {
    for (auto _ : state) g_fourReadsSeconds = FourPageReadsSeconds(false, 100000);
}

// The same past the file cache: each read reaches the device.
void BM_FourDevicePageReads(benchmark::State& state) {
    for (auto _ : state) {
        g_fourDeviceReadsSeconds = FourPageReadsSeconds(true, 2000);
        if (g_fourDeviceReadsSeconds == 0) state.SkipWithError("the file system takes no O_DIRECT reads");
    }
}

BENCHMARK(BM_GridScrollsThereAndBack)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteReadsTheScreens)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteFreshConnectionScreens)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FourPageReads)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FourDevicePageReads)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (!bench::MakeStressHome("formgrid_bench", kRows, &g_dir)) return 1;
    KVAPPBASE app;
    pm::DisplayOptions display;
    display.kind = pm::DisplayKind::Headless;
    display.width = 800;
    display.height = 600;
    if (InitWindowSystem(display)) return 1;
    KVDBMGR manager;
    if (manager.Init()) return 1;
    bench::StressCatalog catalog(&g_dir);
    SetQueryCatalog(&catalog);
    SetRecordSourceOpener(OpenQueryRecordSource);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetRecordSourceOpener(nullptr);
    SetQueryCatalog(nullptr);
    if (g_screenSeconds > 0 && g_sqliteScreenSeconds > 0 && g_freshScreenSeconds > 0 && g_fourReadsSeconds > 0) {
        std::printf("datasheet screen repaint: %.3f ms (%ld screens of %ld rows there and back)\n", g_screenSeconds * 1000,
                    g_screens, g_rowsPerScreen);
        std::printf("  the thread's own time:                       %.3f ms\n", g_screenCpuSeconds * 1000);
        std::printf("  / SQLite screen read, one open connection:   %6.2f (%.3f ms)\n",
                    g_screenSeconds / g_sqliteScreenSeconds, g_sqliteScreenSeconds * 1000);
        std::printf("  / SQLite screen read, a fresh connection:    %6.2f (%.3f ms)\n",
                    g_screenSeconds / g_freshScreenSeconds, g_freshScreenSeconds * 1000);
        std::printf("  / four 4 KB reads from the file cache:       %6.2f (%.3f ms)\n",
                    g_screenSeconds / g_fourReadsSeconds, g_fourReadsSeconds * 1000);
        if (g_fourDeviceReadsSeconds > 0)
            std::printf("  / four 4 KB reads from the device:           %6.2f (%.3f ms)\n",
                        g_screenSeconds / g_fourDeviceReadsSeconds, g_fourDeviceReadsSeconds * 1000);
    }
    std::printf("first row shown after the forward pass %ld (last row %ld), after the backward pass %ld\n", g_ends[0],
                kRows, g_ends[1]);
    std::printf("memory (VmRSS): open %ld kB, after %ld screens paged %ld kB, at the last row %ld kB, back at the first %ld kB\n",
                g_rssKb[0], kPaged, g_rssPagedKb, g_rssKb[1], g_rssKb[2]);
    TermWindowSystem();
    std::filesystem::remove_all(g_dir);
    return 0;
}
