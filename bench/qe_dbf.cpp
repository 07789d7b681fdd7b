// The database library's dBASE driver against SQLite on the same rows: open,
// count and read every row of a table (as the program's timing test does),
// through the library's roles on a .DBF file in the default (updatable) mode,
// and through SQLite on a native table in the same run.  Two tables: an ID
// and a 30-character name, and one of an integer, a text, a fixed-point
// number and a date; each at 100,000, 1,000,000 and 4,000,000 rows.  Prints
// the ratio of the two times and the peak memory of each read, which must not
// grow with the row count.  The tables are made in a temporary directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/qe/qe.h"

namespace {

const long kCounts[] = {100000, 1000000, 4000000};

std::string g_dir;
long g_rows = 0;  // the row count whose files are in g_dir

// A table of the benchmark: its dBASE fields and how a row looks.
struct TableKind {
    const char* name;
    const char* columns;     // the select list
    const char* nativeTable; // the SQLite table's definition
    int columnCount;
};
const TableKind kTables[] = {
    {"STRESSTE", "id, name", "stresste(id INTEGER, name TEXT)", 2},
    {"MIXED", "i, t, v, d", "mixed(i INTEGER, t TEXT, v NUMERIC, d TEXT)", 4},
};

std::string NameOf(long i) { return "Customer number " + std::to_string(i); }

std::string Header(long rows, const std::vector<std::pair<std::string, std::pair<char, int>>>& fields, int decimalsAt,
                   int decimals) {
    unsigned headerLength = 32 + 32 * static_cast<unsigned>(fields.size()) + 1, recordLength = 1;
    for (auto& f : fields) recordLength += static_cast<unsigned>(f.second.second);
    std::string h(headerLength, '\0');
    h[0] = 0x03, h[1] = 124, h[2] = 1, h[3] = 1;
    for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((rows >> (8 * i)) & 0xFF);
    h[8] = static_cast<char>(headerLength), h[9] = static_cast<char>(headerLength >> 8);
    h[10] = static_cast<char>(recordLength), h[11] = static_cast<char>(recordLength >> 8);
    for (size_t k = 0; k < fields.size(); ++k) {
        char* d = &h[32 + 32 * k];
        std::memcpy(d, fields[k].first.data(), fields[k].first.size());
        d[11] = fields[k].second.first;
        d[16] = static_cast<char>(fields[k].second.second);
        if (static_cast<int>(k) == decimalsAt) d[17] = static_cast<char>(decimals);
    }
    h[headerLength - 1] = 0x0D;
    return h;
}

// Row i of MIXED: I N(10,0), T C(20), V N(12,2), D D.
void MixedRow(long i, long* number, std::string* text, std::string* value, std::string* date) {
    *number = i * 7 % 100003;
    *text = "Item " + std::to_string(i % 5000);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld.%02ld", i % 1000000, i % 100);
    *value = buf;
    std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", 1990 + i % 30, 1 + i % 12, 1 + i % 28);
    *date = buf;
}

void WriteDbfs(long rows) {
    {
        std::ofstream out(g_dir + "/STRESSTE.DBF", std::ios::binary);
        out << Header(rows, {{"ID", {'N', 10}}, {"NAME", {'C', 30}}}, -1, 0);
        char rec[64];
        for (long i = 1; i <= rows; ++i) {
            std::snprintf(rec, sizeof rec, " %10ld%-30s", i, NameOf(i).c_str());
            out.write(rec, 41);
        }
        out.put('\x1A');
    }
    std::ofstream out(g_dir + "/MIXED.DBF", std::ios::binary);
    out << Header(rows, {{"I", {'N', 10}}, {"T", {'C', 20}}, {"V", {'N', 12}}, {"D", {'D', 8}}}, 2, 2);
    char rec[96];
    for (long i = 1; i <= rows; ++i) {
        long n;
        std::string t, v, d;
        MixedRow(i, &n, &t, &v, &d);
        std::snprintf(rec, sizeof rec, " %10ld%-20s%12s%s", n, t.c_str(), v.c_str(), d.c_str());
        out.write(rec, 51);
    }
    out.put('\x1A');
}

void WriteSqlite(long rows) {
    sqlite3* db = nullptr;
    sqlite3_open((g_dir + "/native.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; CREATE TABLE stresste(id INTEGER, name TEXT);"
                     "CREATE TABLE mixed(i INTEGER, t TEXT, v NUMERIC, d TEXT); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO stresste VALUES (?1, ?2)", -1, &ins, nullptr);
    for (long i = 1; i <= rows; ++i) {
        std::string name = NameOf(i);
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_prepare_v2(db, "INSERT INTO mixed VALUES (?1, ?2, ?3, ?4)", -1, &ins, nullptr);
    for (long i = 1; i <= rows; ++i) {
        long n;
        std::string t, v, d;
        MixedRow(i, &n, &t, &v, &d);
        std::string date = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " 00:00:00.000000";
        sqlite3_bind_int64(ins, 1, n);
        sqlite3_bind_text(ins, 2, t.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, v.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The files for a row count, made when first wanted (the previous count's
// files go first, so that the disk holds one set).
void EnsureData(long rows) {
    if (g_rows == rows) return;
    std::filesystem::remove(g_dir + "/STRESSTE.DBF");
    std::filesystem::remove(g_dir + "/MIXED.DBF");
    std::filesystem::remove(g_dir + "/native.db");
    WriteDbfs(rows);
    WriteSqlite(rows);
    g_rows = rows;
}

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atol(line.c_str() + n);
    return 0;
}
// Peak resident memory (VmHWM) is reset to the current size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Result {
    double seconds[2] = {0, 0};  // mean time of one read: dBASE, SQLite
    long peakKb[2] = {0, 0};     // peak resident memory above the start of the read
    long hwmKb[2] = {0, 0};      // the process's peak resident memory during the read
};
std::map<std::pair<int, long>, Result> g_results;  // by table and row count

void BM_Dbf(benchmark::State& state) {
    const TableKind& t = kTables[state.range(0)];
    long rows = state.range(1);
    EnsureData(rows);
    ResetPeak();
    long base = StatusKb("VmRSS:");
    qe::Start();
    qe::HCONN c = qe::Connect(("DSN=QEDBF;DB=" + g_dir + ";").c_str());
    std::string sql = std::string("SELECT ") + t.columns + " FROM " + g_dir + "/" + t.name + ".dbf";
    for (auto _ : state) {
        qe::SetStatementOption(c, qe::QE_OPTION_UPDATABLE);
        qe::HSTMT s = qe::Execute(c, sql.c_str());
        long count = qe::RowCount(s), read = 0;
        const char* text = nullptr;
        while (qe::FetchNext(s) == qe::QE_OK) {
            for (int k = 1; k <= t.columnCount; ++k) qe::GetColumn(s, k, "", &text);
            ++read;
        }
        benchmark::DoNotOptimize(text);
        if (count != rows || read != rows) state.SkipWithError("wrong number of rows");
        qe::EndStatement(s);
    }
    qe::Disconnect(c);
    qe::End();
    Result& result = g_results[{static_cast<int>(state.range(0)), rows}];
    result.hwmKb[0] = StatusKb("VmHWM:");
    result.peakKb[0] = result.hwmKb[0] - base;
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Sqlite(benchmark::State& state) {
    const TableKind& t = kTables[state.range(0)];
    long rows = state.range(1);
    EnsureData(rows);
    ResetPeak();
    long base = StatusKb("VmRSS:");
    std::string lower = t.name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open((g_dir + "/native.db").c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + lower).c_str(), -1, &s, nullptr);
        sqlite3_step(s);
        long count = static_cast<long>(sqlite3_column_int64(s, 0)), read = 0;
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, (std::string("SELECT ") + t.columns + " FROM " + lower).c_str(), -1, &s, nullptr);
        const unsigned char* text = nullptr;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int k = 0; k < t.columnCount; ++k) text = sqlite3_column_text(s, k);
            ++read;
        }
        benchmark::DoNotOptimize(text);
        if (count != rows || read != rows) state.SkipWithError("wrong number of rows");
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    Result& result = g_results[{static_cast<int>(state.range(0)), rows}];
    result.hwmKb[1] = StatusKb("VmHWM:");
    result.peakKb[1] = result.hwmKb[1] - base;
    state.SetItemsProcessed(state.iterations() * rows);
}

void Register() {
    for (long rows : kCounts)
        for (int table = 0; table < 2; ++table) {
            int iterations = rows > 1000000 ? 1 : 3;
            benchmark::RegisterBenchmark("BM_Dbf", BM_Dbf)->Args({table, rows})->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
            benchmark::RegisterBenchmark("BM_Sqlite", BM_Sqlite)->Args({table, rows})->Unit(benchmark::kMillisecond)
                ->Iterations(iterations);
        }
}

// Keeps the mean time of each run for the ratios.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            std::string name = r.benchmark_name();
            int which = name.find("Dbf") != std::string::npos ? 0 : 1;
            // "BM_Dbf/1/1000000/iterations:3": the table and the row count.
            size_t a = name.find('/'), b = name.find('/', a + 1), e = name.find('/', b + 1);
            int table = std::atoi(name.substr(a + 1, b - a - 1).c_str());
            long rows = std::atol(name.substr(b + 1, e - b - 1).c_str());
            if (r.iterations > 0)
                g_results[{table, rows}].seconds[which] = r.real_accumulated_time / static_cast<double>(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/qe_dbf_bench.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_dir = tmpl;
    Register();
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nopen, count and read every row, updatable dBASE driver against SQLite native:\n");
    for (const auto& [key, r] : g_results) {
        if (r.seconds[0] <= 0 || r.seconds[1] <= 0) continue;
        std::printf("%-9s %8ld rows: ratio %.2f (%.0f ms against %.0f ms); peak memory above the start "
                    "dBASE %ld kB, SQLite %ld kB; process peak dBASE %ld kB, SQLite %ld kB\n",
                    kTables[key.first].name, key.second, r.seconds[0] / r.seconds[1], r.seconds[0] * 1000,
                    r.seconds[1] * 1000, r.peakKb[0], r.peakKb[1], r.hwmKb[0], r.hwmKb[1]);
    }
    std::filesystem::remove_all(g_dir);
    return 0;
}
