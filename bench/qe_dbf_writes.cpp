// Writes through the database library's dBASE driver against SQLite on the
// same rows, each kept safe from a crash in its own way: the driver's table
// journal beside the .DBF file, SQLite's rollback journal (journal_mode
// DELETE, synchronous FULL).  Three runs of each: 1,000 INSERT statements of
// one row (each its own commit), 1,000 UPDATE statements of one row by its
// ROWID (the record number), and one transaction of 1,000 INSERTs.  Prints the ratio of the times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>

#include "platform/qe/qe.h"

namespace {

constexpr int kRows = 1000;

std::string g_dir;
std::map<std::string, double> g_seconds;  // benchmark name: mean real time of one run

std::string Insert(const std::string& table, int i) {
    return "INSERT INTO " + table + " (ID, NAME, NOTES) VALUES (" + std::to_string(i) + ", 'Customer " +
           std::to_string(i) + "', 'a memo of customer " + std::to_string(i) + "')";
}
std::string Update(const std::string& table, int i) {
    return "UPDATE " + table + " SET NAME = 'Changed " + std::to_string(i) + "' WHERE ROWID = " + std::to_string(i);
}

// What is measured: which statements, and whether inside one transaction.
enum class Work { Inserts, Updates, Transaction };

void RunDbf(benchmark::State& state, Work work) {
    qe::Start();
    qe::HCONN c = qe::Connect(("DSN=QEDBF;DB=" + g_dir + ";").c_str());
    auto exec = [&](const std::string& sql) {
        qe::HSTMT s = qe::Execute(c, sql.c_str());
        if (!s) state.SkipWithError(qe::LastMessage().c_str());
        qe::EndStatement(s);
    };
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string table = "W" + std::to_string(static_cast<int>(work)) + "_" + std::to_string(++round);
        exec("CREATE TABLE " + table + " (ID NUMERIC(9,0), NAME CHAR(30), NOTES MEMO)");
        if (work == Work::Updates)
            for (int i = 1; i <= kRows; ++i) exec(Insert(table, i));
        state.ResumeTiming();
        if (work == Work::Transaction) qe::BeginTrans(c);
        for (int i = 1; i <= kRows; ++i) exec(work == Work::Updates ? Update(table, i) : Insert(table, i));
        if (work == Work::Transaction) qe::Commit(c);
    }
    qe::Disconnect(c);
    qe::End();
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RunSqlite(benchmark::State& state, Work work) {
    sqlite3* db = nullptr;
    sqlite3_open((g_dir + "/native.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    auto exec = [&](const std::string& sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
    };
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string table = "W" + std::to_string(static_cast<int>(work)) + "_" + std::to_string(++round);
        exec("CREATE TABLE " + table + " (ID INTEGER, NAME TEXT, NOTES TEXT)");
        if (work == Work::Updates) {
            exec("BEGIN");
            for (int i = 1; i <= kRows; ++i) exec(Insert(table, i));
            exec("COMMIT");
        }
        state.ResumeTiming();
        if (work == Work::Transaction) exec("BEGIN");
        for (int i = 1; i <= kRows; ++i) exec(work == Work::Updates ? Update(table, i) : Insert(table, i));
        if (work == Work::Transaction) exec("COMMIT");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DbfInserts(benchmark::State& s) { RunDbf(s, Work::Inserts); }
void BM_SqliteInserts(benchmark::State& s) { RunSqlite(s, Work::Inserts); }
void BM_DbfUpdates(benchmark::State& s) { RunDbf(s, Work::Updates); }
void BM_SqliteUpdates(benchmark::State& s) { RunSqlite(s, Work::Updates); }
void BM_DbfTransaction(benchmark::State& s) { RunDbf(s, Work::Transaction); }
void BM_SqliteTransaction(benchmark::State& s) { RunSqlite(s, Work::Transaction); }

BENCHMARK(BM_DbfInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbfUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DbfTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps the mean time of each run for the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0)
                g_seconds[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] =
                    r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/qe_dbf_writes_bench.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_dir = tmpl;
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* work : {"Inserts", "Updates", "Transaction"}) {
        double dbf = g_seconds[std::string("BM_Dbf") + work], native = g_seconds[std::string("BM_Sqlite") + work];
        if (dbf > 0 && native > 0)
            std::printf("%s: dBASE driver / SQLite native: %.2f (%.0f ms against %.0f ms for %d rows)\n", work,
                        dbf / native, dbf * 1000, native * 1000, kRows);
    }
    std::filesystem::remove_all(g_dir);
    return 0;
}
