// A query joining a 100,000-row DB2/2 table with a 100,000-row dBASE table,
// run on the client (the dBASE rows copied into a temporary DB2/2 table, the
// join there, the row pass, the final statement) and read to its end, beside
// SQLite joining the same rows held in one database, in the same run.  The
// DB2/2 table is listed first, so the join runs where the rows are SQL
// tables: a join of dBASE tables is planned by the library as nested scans
// (its virtual tables look up only ROWID), which takes time that grows
// with the product of the two tables.  Prints the ratio of
// the two times and the peak memory of each.  The tables are made in a
// temporary directory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

#include "bench/stresstable.h"
#include "data/db.h"
#include "data/query.h"
#include "data/table.h"
#include "shell/database.h"
#include "foundation/errors.h"

namespace {

constexpr long kRows = 100000;

std::string g_dir;
KVDATABASE* g_app = nullptr;   // the application file the temporary tables belong to
double g_seconds[2];   // the query, SQLite
long g_peakKb[2];

using bench::ResetPeak;
using bench::StatusKb;



// The login of DB2/2: user TEST, password clerk.
class Login : public KVDBPROMPT {
public:
    long ChooseDataSource(const char* const*, long, KVSTRING& chosen) override { return chosen.Str("DB2/2"); }
    long AskLogin(ULONG, KVSTRING* fields, long count) override {
        const char* answer[] = {"TEST", "clerk", ""};
        for (long i = 0; i < count; ++i) fields[i].Str(i < 3 ? answer[i] : "");
        return 0;
    }
};

// STRESSTE on dBASE (ID, NAME) and ORDERS on DB2/2 (ID, AMOUNT).
class Catalog : public KVQUERYCATALOG {
public:
    long LoadTable(KVDATABASE*, const char* name, KVQUERYTABLEDEF& out) override {
        const bool dbase = strcasecmp(name, "Stress") == 0;
        out.name.Str(name);
        out.physicalName.Str(dbase ? (g_dir + "/STRESSTE").c_str() : "TEST.ORDERS");
        out.dataSource.Str(dbase ? "DSN=QEDBF;" : "DSN=QEDBM;");
        const char* names[2][2] = {{"ID", "ID"}, {dbase ? "Name" : "Amount", dbase ? "NAME" : "AMOUNT"}};
        for (int i = 0; i < 2; ++i) {
            auto* c = new KVQUERYTABLECOLUMN;
            c->name.Str(names[i][0]);
            c->physicalName.Str(names[i][1]);
            c->type = i && dbase ? DATATYPE_STRING : DATATYPE_NUMBER;
            c->length = i && dbase ? 30 : 32;
            out.columns.Add(c);
        }
        if (!dbase) {
            auto* k = new KVQUERYTABLEKEY;
            k->type = 1;
            k->segments[k->count++] = 0;
            out.keys.Add(k);
        }
        return 0;
    }
};

long AmountOf(long i) { return (i * 37) % 1000; }

bool WriteDb2() {
    KVDB db;
    if (db.Connect("DSN=QEDBM;") || db.Execute("CREATE TABLE TEST.ORDERS (ID DECIMAL(10,0), AMOUNT DECIMAL(10,0))"))
        return false;
    db.BeginTrans();
    for (long i = 1; i <= kRows; ++i)
        if (db.Execute(("INSERT INTO TEST.ORDERS (ID, AMOUNT) VALUES (" + std::to_string(i) + ", " +
                        std::to_string(AmountOf(i)) + ")").c_str()))
            return false;
    db.Commit();
    db.Disconnect();
    sqlite3* lite = nullptr;
    sqlite3_open((g_dir + "/native.db").c_str(), &lite);
    sqlite3_exec(lite, "CREATE TABLE orders(id INTEGER, amount INTEGER); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(lite, "INSERT INTO orders VALUES (?1, ?2)", -1, &ins, nullptr);
    for (long i = 1; i <= kRows; ++i) {
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_int64(ins, 2, AmountOf(i));
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(lite);
    return true;
}

void BM_ClientJoin(benchmark::State& state) {
    ResetPeak();
    long base = StatusKb("VmRSS:");
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        KVQUERY* q = nullptr;
        KVQUERY::Create(&q, "Q",
                        "SELECT Name, Amount FROM Orders, Stress, Orders INNER JOIN Stress ON Orders.ID = Stress.ID "
                        "WHERE Amount > 500",
                        g_app);
        if (!q || q->Open(1)) {
            state.SkipWithError(GetErrorText());
            delete q;
            return;
        }
        long read = 0;
        KVSTRING value;
        while (q->MoveNext() == 0) {
            q->GetColumnValue("Amount", value);
            ++read;
        }
        ClearError();
        q->Close();
        delete q;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        long expected = 0;
        for (long i = 1; i <= kRows; ++i) expected += AmountOf(i) > 500;
        if (read != expected) state.SkipWithError("wrong number of rows");
    }
    g_seconds[0] = total / double(state.iterations());
    g_peakKb[0] = StatusKb("VmHWM:") - base;
}

void BM_SqliteJoin(benchmark::State& state) {
    ResetPeak();
    long base = StatusKb("VmRSS:");
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        sqlite3_open((g_dir + "/native.db").c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT s.name, o.amount FROM stresste s, orders o WHERE s.id = o.id AND o.amount > 500",
                           -1, &s, nullptr);
        const unsigned char* text = nullptr;
        while (sqlite3_step(s) == SQLITE_ROW) text = sqlite3_column_text(s, 1);
        benchmark::DoNotOptimize(text);
        sqlite3_finalize(s);
        sqlite3_close(db);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    g_seconds[1] = total / double(state.iterations());
    g_peakKb[1] = StatusKb("VmHWM:") - base;
}

BENCHMARK(BM_ClientJoin)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteJoin)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (!bench::MakeStressHome("query_client_bench", kRows, &g_dir)) return 1;
    if (chdir(g_dir.c_str()) != 0) return 1;
    KVDBMGR manager;
    Login login;
    manager.SetPrompt(&login);
    if (manager.Init() || !WriteDb2()) {
        std::fprintf(stderr, "setting up failed: %s\n", GetErrorText());
        return 1;
    }
    std::string app = g_dir + "/BENCH.TBY";
    if (KVDATABASE::Create(app.c_str(), "Bench", "") || KVDATABASE::Open(&g_app, app.c_str())) {
        std::fprintf(stderr, "the application file: %s\n", GetErrorText());
        return 1;
    }
    Catalog catalog;
    SetQueryCatalog(&catalog);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetQueryCatalog(nullptr);
    g_app->file.Close();
    delete g_app;
    if (g_seconds[0] > 0 && g_seconds[1] > 0)
        std::printf("client-side join / SQLite join: %.2f (%.0f ms against %.0f ms, %ld rows on each side)\n",
                    g_seconds[0] / g_seconds[1], g_seconds[0] * 1000, g_seconds[1] * 1000, kRows);
    std::printf("peak memory above the start of each run: client-side join %ld kB, SQLite %ld kB\n", g_peakKb[0],
                g_peakKb[1]);
    std::filesystem::remove_all(g_dir);
    return 0;
}
