// The record cursor against SQLite on the same rows: a query over a
// 1,000,000-row dBASE table walked forwards to its end and then backwards to
// its start through the record cache, beside SQLite reading the same rows
// once from a native table, in the same run.  Prints the ratio of the
// forward walk to SQLite's read, the backward walk's time, and the peak
// memory of each.  The tables are made in a temporary directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

#include "data/db.h"
#include "data/query.h"
#include "foundation/errors.h"

namespace {

constexpr long kRows = 1000000;

std::string g_dir;
double g_seconds[3];   // forwards, backwards, SQLite
long g_peakKb[2];      // the cursor's walk, SQLite

std::string NameOf(long i) { return "Customer number " + std::to_string(i); }

// STRESSTE.DBF: ID N(10,0), NAME C(30).
void WriteDbf(const std::string& path) {
    const unsigned headerLength = 32 + 2 * 32 + 1, recordLength = 1 + 10 + 30;
    std::string h(headerLength, '\0');
    h[0] = 0x03, h[1] = 124, h[2] = 1, h[3] = 1;
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((kRows >> (8 * i)) & 0xFF);
    h[8] = static_cast<char>(headerLength), h[9] = static_cast<char>(headerLength >> 8);
    h[10] = static_cast<char>(recordLength);
    std::memcpy(&h[32], "ID", 2), h[32 + 11] = 'N', h[32 + 16] = 10;
    std::memcpy(&h[64], "NAME", 4), h[64 + 11] = 'C', h[64 + 16] = 30;
    h[headerLength - 1] = 0x0D;
    std::ofstream out(path, std::ios::binary);
    out << h;
    char rec[64];
    for (long i = 1; i <= kRows; ++i) {
        std::snprintf(rec, sizeof rec, " %10ld%-30s", i, NameOf(i).c_str());
        out.write(rec, recordLength);
    }
    out.put('\x1A');
}

void WriteSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; CREATE TABLE stresste(id INTEGER, name TEXT); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO stresste VALUES (?1, ?2)", -1, &ins, nullptr);
    for (long i = 1; i <= kRows; ++i) {
        std::string name = NameOf(i);
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The one table of the benchmark.
class Catalog : public KVQUERYCATALOG {
public:
    long LoadTable(KVDATABASE*, const char*, KVQUERYTABLEDEF& out) override {
        out.name.Str("Stress");
        out.physicalName.Str((g_dir + "/STRESSTE").c_str());
        out.dataSource.Str("DSN=QEDBF;");
        const char* names[2][2] = {{"ID", "ID"}, {"Name", "NAME"}};
        for (int i = 0; i < 2; ++i) {
            auto* c = new KVQUERYTABLECOLUMN;
            c->name.Str(names[i][0]);
            c->physicalName.Str(names[i][1]);
            c->type = i ? DATATYPE_STRING : DATATYPE_NUMBER;
            c->length = i ? 30 : 32;
            out.columns.Add(c);
        }
        return 0;
    }
};

void BM_CursorForwardsThenBackwards(benchmark::State& state) {
    ResetPeak();
    long base = StatusKb("VmRSS:");
    double forward = 0, backward = 0;
    for (auto _ : state) {
        KVQUERY* q = nullptr;
        KVQUERY::Create(&q, "Q", "SELECT ID, Name FROM Stress", nullptr);
        if (!q || q->Open(0)) {
            state.SkipWithError(GetErrorText());
            delete q;
            return;
        }
        auto t0 = std::chrono::steady_clock::now();
        long read = 0;
        KVSTRING name;
        while (q->MoveNext() == 0) {
            q->GetColumnValue("Name", name);
            ++read;
        }
        ClearError();
        auto t1 = std::chrono::steady_clock::now();
        long back = 1;   // the last record is current
        while (q->MovePrev() == 0) {
            q->GetColumnValue("Name", name);
            ++back;
        }
        ClearError();
        auto t2 = std::chrono::steady_clock::now();
        forward += std::chrono::duration<double>(t1 - t0).count();
        backward += std::chrono::duration<double>(t2 - t1).count();
        if (read != kRows || back != kRows) state.SkipWithError("wrong number of rows");
        q->Close();
        delete q;
    }
    g_seconds[0] = forward / double(state.iterations());
    g_seconds[1] = backward / double(state.iterations());
    g_peakKb[0] = StatusKb("VmHWM:") - base;
    state.SetItemsProcessed(state.iterations() * 2 * kRows);
}

void BM_SqliteRead(benchmark::State& state) {
    ResetPeak();
    long base = StatusKb("VmRSS:");
    double total = 0;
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
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_seconds[2] = total / double(state.iterations());
    g_peakKb[1] = StatusKb("VmHWM:") - base;
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_CursorForwardsThenBackwards)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/query_cursor_bench.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_dir = tmpl;
    // The library's settings and data files in the directory, not the user's.
    setenv("HOME", g_dir.c_str(), 1);
    setenv("USER_INI", (g_dir + "/USER.INI").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_dir + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_dir + "/data").c_str(), 1);
    WriteDbf(g_dir + "/STRESSTE.DBF");
    WriteSqlite(g_dir + "/native.db");
    KVDBMGR manager;
    if (manager.Init()) return 1;
    Catalog catalog;
    SetQueryCatalog(&catalog);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetQueryCatalog(nullptr);
    if (g_seconds[0] > 0 && g_seconds[2] > 0)
        std::printf("cursor forwards / SQLite read: %.2f (%.0f ms against %.0f ms for %ld rows); backwards %.0f ms\n",
                    g_seconds[0] / g_seconds[2], g_seconds[0] * 1000, g_seconds[2] * 1000, kRows,
                    g_seconds[1] * 1000);
    std::printf("peak memory above the start of each run: cursor %ld kB, SQLite %ld kB\n", g_peakKb[0], g_peakKb[1]);
    std::filesystem::remove_all(g_dir);
    return 0;
}
