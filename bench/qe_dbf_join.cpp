// A join of two 10,000-row dBASE tables through the database library, on a
// number and on a text column: answered by the tables' key lookups, beside
// the same join written so that the engine cannot offer the condition to the
// table (the nested scan every join was before lookups), and beside SQLite
// joining native copies of the tables, in the same run.  Prints the ratios.
// Each side runs several times and its fastest run counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>
#include <string>

#include "bench/stresstable.h"
#include "platform/qe/qe.h"

namespace {

constexpr long kRows = 10000;

std::string g_dir;
qe::HCONN g_conn = 0;
double g_best[3][2];   // [lookup, scan, SQLite][number, text]

const char* kConditions[2][2] = {
    {"b.ID = a.ID", "coalesce(b.ID = a.ID, 0)"},
    {"b.NAME = a.NAME", "coalesce(b.NAME = a.NAME, 0)"},
};

long RunJoin(const std::string& condition) {
    std::string sql = "SELECT a.ID, b.NAME FROM " + g_dir + "/JOINA a, " + g_dir + "/JOINB b WHERE " + condition;
    qe::SetStatementOption(g_conn, qe::QE_OPTION_READ_ONLY);
    qe::HSTMT s = qe::Execute(g_conn, sql.c_str());
    if (!s) return -1;
    long rows = 0;
    const char* text = nullptr;
    while (qe::FetchNext(s) == qe::QE_OK) {
        qe::GetColumn(s, 2, "", &text);
        ++rows;
    }
    qe::EndStatement(s);
    return rows;
}

void Join(benchmark::State& state, int way, int column) {
    double best = 1e30;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        long rows = RunJoin(kConditions[column][way]);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (rows != kRows) state.SkipWithError("wrong number of rows");
    }
    g_best[way][column] = best;
}

void BM_JoinByLookup(benchmark::State& state) { Join(state, 0, static_cast<int>(state.range(0))); }
void BM_JoinByNestedScan(benchmark::State& state) { Join(state, 1, static_cast<int>(state.range(0))); }

void BM_SqliteJoin(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    std::string sql = column ? "SELECT a.id, b.name FROM a, b WHERE b.name = a.name"
                             : "SELECT a.id, b.name FROM a, b WHERE b.id = a.id";
    double best = 1e30;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        sqlite3_open((g_dir + "/native.db").c_str(), &db);
        sqlite3_stmt* s = nullptr;
        // Neither table has an index: the engine builds one for the join,
        // as it would for any two tables joined on a plain column.
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        long rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(s, 1));
            ++rows;
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (rows != kRows) state.SkipWithError("wrong number of rows");
    }
    g_best[2][column] = best;
}

BENCHMARK(BM_JoinByLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JoinByNestedScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteJoin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Two native tables a and b holding the rows of the two dBASE tables.
bool WriteNative(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    int rc = sqlite3_exec(db,
                          "PRAGMA journal_mode = OFF; CREATE TABLE a(id INTEGER, name TEXT);"
                          "CREATE TABLE b(id INTEGER, name TEXT); BEGIN",
                          nullptr, nullptr, nullptr);
    sqlite3_stmt* ins[2] = {nullptr, nullptr};
    sqlite3_prepare_v2(db, "INSERT INTO a VALUES (?1, ?2)", -1, &ins[0], nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO b VALUES (?1, ?2)", -1, &ins[1], nullptr);
    for (sqlite3_stmt* s : ins)
        for (long i = 1; i <= kRows; ++i) {
            std::string name = bench::NameOf(i);
            sqlite3_bind_int64(s, 1, i);
            sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
    for (sqlite3_stmt* s : ins) sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

} // namespace

int main(int argc, char** argv) {
    if (!bench::MakeStressHome("qe_dbf_join_bench", 1, &g_dir)) return 1;
    bench::WriteStressDbf(g_dir + "/JOINA.DBF", kRows);
    bench::WriteStressDbf(g_dir + "/JOINB.DBF", kRows);
    if (!WriteNative(g_dir + "/native.db")) return 1;
    if (qe::Start() != qe::QE_OK) return 1;
    g_conn = qe::Connect(("DSN=QEDBF;DB=" + g_dir + ";").c_str());
    if (!g_conn) {
        std::fprintf(stderr, "%s\n", qe::LastMessage().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qe::Disconnect(g_conn);
    qe::End();
    const char* names[2] = {"number", "text"};
    for (int column = 0; column < 2; ++column)
        if (g_best[0][column] > 0 && g_best[1][column] > 0 && g_best[2][column] > 0)
            std::printf("join of %ld x %ld rows on a %s: nested scan / lookup %.1f (%.0f ms against %.1f ms); "
                        "lookup / SQLite %.2f (%.1f ms)\n",
                        kRows, kRows, names[column], g_best[1][column] / g_best[0][column], g_best[1][column] * 1000,
                        g_best[0][column] * 1000, g_best[0][column] / g_best[2][column], g_best[2][column] * 1000);
    std::filesystem::remove_all(g_dir);
    return 0;
}
