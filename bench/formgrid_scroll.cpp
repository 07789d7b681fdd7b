// The spreadsheet view scrolling a 1,000,000-row dBASE table on the
// headless display: from the first screen to the last and back (paged at
// both ends, by the slider in between), each screen repainted whole through
// the record source at once, beside SQLite reading as many screens of rows
// from a native table in the same run.  Prints the ratio of a screen's repaint to SQLite's read of a
// screen of rows, and the memory at the start, the far end and back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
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
double g_screenSeconds = 0, g_sqliteScreenSeconds = 0;
long g_screens = 0, g_rowsPerScreen = 0;
long g_rssKb[3];   // open, at the end, back at the start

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
        g_screens = screens;
        pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
    }
}

void BM_SqliteReadsTheScreens(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open((g_dir + "/native.db").c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, name FROM stresste WHERE rowid >= ?1 LIMIT ?2", -1, &s, nullptr);
        const long perScreen = g_rowsPerScreen > 0 ? g_rowsPerScreen : 20;
        long screens = 0;
        const unsigned char* text = nullptr;
        auto t0 = std::chrono::steady_clock::now();
        std::vector<long> starts;
        for (long i = 0; i < kPaged; ++i) starts.push_back(1 + i * perScreen);
        for (long j = 1; j <= kJumps; ++j) starts.push_back(kRows / kJumps * j - perScreen);
        for (long i = kPaged; i > 0; --i) starts.push_back(kRows - i * perScreen);
        for (int pass = 0; pass < 2; ++pass)
            for (long at : starts) {
                ++screens;
                sqlite3_bind_int64(s, 1, at);
                sqlite3_bind_int64(s, 2, perScreen);
                while (sqlite3_step(s) == SQLITE_ROW) {
                    text = sqlite3_column_text(s, 0);
                    text = sqlite3_column_text(s, 1);
                }
                sqlite3_reset(s);
            }
        benchmark::DoNotOptimize(text);
        g_sqliteScreenSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(screens);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
}

BENCHMARK(BM_GridScrollsThereAndBack)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteReadsTheScreens)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    if (g_screenSeconds > 0 && g_sqliteScreenSeconds > 0)
        std::printf("datasheet screen repaint / SQLite screen read: %.2f (%.3f ms against %.3f ms; %ld screens of %ld "
                    "rows there and back)\n",
                    g_screenSeconds / g_sqliteScreenSeconds, g_screenSeconds * 1000, g_sqliteScreenSeconds * 1000,
                    g_screens, g_rowsPerScreen);
    std::printf("first row shown after the forward pass %ld (last row %ld), after the backward pass %ld\n", g_ends[0],
                kRows, g_ends[1]);
    std::printf("memory (VmRSS): open %ld kB, at the last row %ld kB, back at the first %ld kB\n", g_rssKb[0],
                g_rssKb[1], g_rssKb[2]);
    TermWindowSystem();
    std::filesystem::remove_all(g_dir);
    return 0;
}
