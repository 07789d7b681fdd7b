// The record cursor against SQLite on the same rows: a query over a
// 1,000,000-row dBASE table walked forwards to its end and then backwards to
// its start through the record cache, beside SQLite reading the same rows
// once from a native table, in the same run.  Prints the ratio of the
// forward walk to SQLite's read, the backward walk's time, and the peak
// memory of each.  Each side runs several times and its fastest run counts,
// so that other work on the machine weighs on neither.  The tables are made
// in a temporary directory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

#include "bench/stresstable.h"
#include "data/db.h"
#include "data/query.h"
#include "foundation/errors.h"

namespace {

constexpr long kRows = 1000000;

std::string g_dir;
double g_seconds[3];   // forwards, backwards, SQLite
long g_peakKb[2];      // the cursor's walk, SQLite

using bench::ResetPeak;
using bench::StatusKb;



void BM_CursorForwardsThenBackwards(benchmark::State& state) {
    ResetPeak();
    long base = StatusKb("VmRSS:");
    double forward = 1e30, backward = 1e30;
    for (auto _ : state) {
        KVQUERY* q = nullptr;
        KVQUERY::Create(&q, "Q", "SELECT ID, Name FROM Stress", nullptr);
        if (!q || q->Open(0)) {
            state.SkipWithError(GetErrorText());
            delete q;
            return;
        }
        // As a form's control or the grid does, the column's value object
        // is found once and read on every row.
        KVSTRING* name = q->GetValue("Name");
        const char* text = nullptr;
        auto t0 = std::chrono::steady_clock::now();
        long read = 0;
        while (q->MoveNext() == 0) {
            text = name->Str();
            benchmark::DoNotOptimize(text);
            ++read;
        }
        ClearError();
        auto t1 = std::chrono::steady_clock::now();
        long back = 1;   // the last record is current
        while (q->MovePrev() == 0) {
            text = name->Str();
            benchmark::DoNotOptimize(text);
            ++back;
        }
        ClearError();
        auto t2 = std::chrono::steady_clock::now();
        forward = std::min(forward, std::chrono::duration<double>(t1 - t0).count());
        backward = std::min(backward, std::chrono::duration<double>(t2 - t1).count());
        if (read != kRows || back != kRows) state.SkipWithError("wrong number of rows");
        // The object found before the walk is the one the rows were read into.
        if (name != q->GetValue("Name") || !text || !*text || std::strcmp(text, "#ERROR") == 0)
            state.SkipWithError("the column's value was not read");
        q->Close();
        delete q;
    }
    g_seconds[0] = forward;
    g_seconds[1] = backward;
    g_peakKb[0] = StatusKb("VmHWM:") - base;
    state.SetItemsProcessed(state.iterations() * 2 * kRows);
}

void BM_SqliteRead(benchmark::State& state) {
    ResetPeak();
    long base = StatusKb("VmRSS:");
    double best = 1e30;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        sqlite3_open((g_dir + "/native.db").c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, name FROM stresste", -1, &s, nullptr);
        const unsigned char* text = nullptr;
        long read = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            text = sqlite3_column_text(s, 0);
            text = sqlite3_column_text(s, 1);
            ++read;
        }
        benchmark::DoNotOptimize(text);
        if (read != kRows) state.SkipWithError("wrong number of rows");
        sqlite3_finalize(s);
        sqlite3_close(db);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    g_seconds[2] = best;
    g_peakKb[1] = StatusKb("VmHWM:") - base;
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_CursorForwardsThenBackwards)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (!bench::MakeStressHome("query_cursor_bench", kRows, &g_dir)) return 1;
    KVDBMGR manager;
    if (manager.Init()) return 1;
    bench::StressCatalog catalog(&g_dir);
    SetQueryCatalog(&catalog);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetQueryCatalog(nullptr);
    if (g_seconds[0] > 0 && g_seconds[2] > 0)
        std::printf("cursor forwards / SQLite read: %.2f (%.0f ms against %.0f ms for %ld rows); "
                    "backwards / SQLite read: %.2f (%.0f ms)\n",
                    g_seconds[0] / g_seconds[2], g_seconds[0] * 1000, g_seconds[2] * 1000, kRows,
                    g_seconds[1] / g_seconds[2], g_seconds[1] * 1000);
    std::printf("peak memory above the start of each run: cursor %ld kB, SQLite %ld kB\n", g_peakKb[0], g_peakKb[1]);
    std::filesystem::remove_all(g_dir);
    return 0;
}
