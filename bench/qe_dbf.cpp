// The database library's dBASE driver against SQLite on the same rows: open,
// count and read every row of a 1,000,000-row table (as the program's timing
// test does), through the library's roles on a .DBF file, and through SQLite
// on a native table in the same run.  Prints the ratio of the two times and
// the peak memory of each.  The tables are made in a temporary directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

#include "platform/qe/qe.h"

namespace {

constexpr long kRows = 1000000;

std::string g_dir;
double g_seconds[2];    // mean real time of one run: dBASE, SQLite
long g_peakKb[2];       // peak resident memory above the start of the run

std::string NameOf(long i) { return "Customer number " + std::to_string(i); }

// STRESSTE.DBF: ID N(10,0), NAME C(30), written as the format lays it out.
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

// Peak resident memory (VmHWM) in kB, and its reset to the current size.
long PeakKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}
long CurrentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_DbfOpenCountRead(benchmark::State& state) {
    ResetPeak();
    long base = CurrentKb();
    qe::Start();
    qe::HCONN c = qe::Connect(("DSN=QEDBF;DB=" + g_dir + ";").c_str());
    std::string sql = "SELECT id, name FROM " + g_dir + "/stresste.dbf";
    for (auto _ : state) {
        qe::SetStatementOption(c, qe::QE_OPTION_UPDATABLE);
        qe::HSTMT s = qe::Execute(c, sql.c_str());
        long count = qe::RowCount(s), read = 0;
        const char* text = nullptr;
        while (qe::FetchNext(s) == qe::QE_OK) {
            qe::GetColumn(s, 1, "", &text);
            qe::GetColumn(s, 2, "", &text);
            ++read;
        }
        benchmark::DoNotOptimize(text);
        if (count != kRows || read != kRows) state.SkipWithError("wrong number of rows");
        qe::EndStatement(s);
    }
    qe::Disconnect(c);
    qe::End();
    g_peakKb[0] = PeakKb() - base;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SqliteOpenCountRead(benchmark::State& state) {
    ResetPeak();
    long base = CurrentKb();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open((g_dir + "/native.db").c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM stresste", -1, &s, nullptr);
        sqlite3_step(s);
        long count = static_cast<long>(sqlite3_column_int64(s, 0)), read = 0;
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "SELECT id, name FROM stresste", -1, &s, nullptr);
        const unsigned char* text = nullptr;
        while (sqlite3_step(s) == SQLITE_ROW) {
            text = sqlite3_column_text(s, 0);
            text = sqlite3_column_text(s, 1);
            ++read;
        }
        benchmark::DoNotOptimize(text);
        if (count != kRows || read != kRows) state.SkipWithError("wrong number of rows");
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    g_peakKb[1] = PeakKb() - base;
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_DbfOpenCountRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteOpenCountRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps the mean time of each run for the ratio.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            int which = r.benchmark_name().find("Dbf") != std::string::npos ? 0 : 1;
            if (r.iterations > 0) g_seconds[which] = r.real_accumulated_time / static_cast<double>(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/qe_dbf_bench.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_dir = tmpl;
    WriteDbf(g_dir + "/STRESSTE.DBF");
    WriteSqlite(g_dir + "/native.db");
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_seconds[0] > 0 && g_seconds[1] > 0)
        std::printf("dBASE driver / SQLite native: %.2f (%.0f ms against %.0f ms for %ld rows)\n",
                    g_seconds[0] / g_seconds[1], g_seconds[0] * 1000, g_seconds[1] * 1000, kRows);
    std::printf("peak memory above the start of each run: dBASE driver %ld kB, SQLite native %ld kB\n", g_peakKb[0],
                g_peakKb[1]);
    std::filesystem::remove_all(g_dir);
    return 0;
}
