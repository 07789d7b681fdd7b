// The record file against SQLite on the same records: inserts, in-place
// updates and reads per second in files of 30, 1,000 and 10,000 records,
// both writing through to the disk (the record file with write-through,
// SQLite with synchronous=FULL, one transaction per change).  Prints the
// record file's rate as a ratio of SQLite's at each size, and its rate in
// the larger files as a ratio of its rate in the smallest, which stays near
// 1 when a change costs the same whatever the size of the file.  The
// side-by-side runs make one change on each side in turn, so that a shared
// machine's changing load falls on both alike.
//
// Files go to $TMPDIR, else /var/tmp, which is normally on a disk: on a
// memory file system neither side pays for its syncs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "foundation/datafile.h"
#include "platform/os/file.h"

namespace {

constexpr int kChanges = 200;   // inserts or updates measured per run
const int kSizes[] = {30, 1000, 10000};

std::string ScratchDir() {
    static std::string dir;
    if (dir.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/var/tmp") + "/tbybench.XXXXXX";
        dir = mkdtemp(tmpl.data()) ? tmpl : ".";
    }
    return dir;
}

// A stored definition of some 200 bytes, like a small form's record.
std::string RecordText(int i, char fill) {
    std::string s = "Form " + std::to_string(i) + "\xFF";
    s += std::string(200 - s.size(), fill);
    return s;
}

std::string FreshPath(const char* name) {
    std::string path = ScratchDir() + "/" + name;
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-journal");
    return path;
}

// The record file of n records, filled once through the record file itself
// and copied for each run, with the records' numbers.
std::string FilledRecordFile(int n, std::vector<unsigned long>* numbers, benchmark::State& state) {
    static std::map<int, std::vector<unsigned long>> filled;
    const std::string model = ScratchDir() + "/model" + std::to_string(n) + ".tby";
    if (!filled.count(n)) {
        std::filesystem::remove(model);
        KVDATAFILE f;
        std::vector<unsigned long>& list = filled[n];
        if (f.Open(model.c_str(), 1, 0)) state.SkipWithError("cannot open the record file");
        for (int i = 0; i < n; ++i) {
            std::string text = RecordText(i, 'a');
            unsigned long pos = 0;
            if (f.InsertRec(3, text.data(), text.size()) || f.GetPos(&pos)) state.SkipWithError("insert failed");
            list.push_back(pos);
        }
    }
    *numbers = filled[n];
    const std::string path = FreshPath("bench.tby");
    std::filesystem::copy_file(model, path);
    return path;
}

void OpenRecordFile(KVDATAFILE& f, std::vector<unsigned long>* numbers, benchmark::State& state) {
    const std::string path = FilledRecordFile(static_cast<int>(state.range(0)), numbers, state);
    if (f.Open(path.c_str(), 0, 0)) state.SkipWithError("cannot open the record file");
}

void BM_RecordFileInsert(benchmark::State& state) {
    KVDATAFILE f;
    std::vector<unsigned long> numbers;
    OpenRecordFile(f, &numbers, state);
    int i = 0;
    for (auto _ : state) {
        std::string text = RecordText(i++, 'a');
        if (f.InsertRec(3, text.data(), text.size())) state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordFileUpdateInPlace(benchmark::State& state) {
    KVDATAFILE f;
    std::vector<unsigned long> numbers;
    OpenRecordFile(f, &numbers, state);
    const int n = static_cast<int>(numbers.size());
    int i = 0;
    for (auto _ : state) {
        const int k = static_cast<int>((i * 7919L) % n);
        std::string text = RecordText(k, 'b' + i % 20);
        if (f.SetPos(numbers[k]) || f.UpdateRec(3, text.data(), text.size())) state.SkipWithError("update failed");
        ++i;
    }
    unsigned long size = 0;
    os::QueryFileSize(f.handle, &size);
    state.counters["file_kb"] = static_cast<double>(size) / 1024;
    state.SetItemsProcessed(state.iterations());
}

void BM_RecordFileRead(benchmark::State& state) {
    KVDATAFILE f;
    std::vector<unsigned long> numbers;
    OpenRecordFile(f, &numbers, state);
    KVSTRING rec;
    int i = 0;
    for (auto _ : state) {
        if (f.SetPos(numbers[(i++ * 7919L) % numbers.size()]) || f.GetRec(rec, 0, 0, 0))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rec.Str());
    }
    state.SetItemsProcessed(state.iterations());
}

// SQLite on one table of the same records, each change its own transaction.
struct Sqlite {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* select = nullptr;
    explicit Sqlite(benchmark::State& state) {
        if (sqlite3_open(FreshPath("bench.db").c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db,
                         "PRAGMA synchronous=FULL;"
                         "CREATE TABLE rec(id INTEGER PRIMARY KEY, type INTEGER, data BLOB);",
                         nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "INSERT INTO rec(type, data) VALUES(3, ?)", -1, &insert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "UPDATE rec SET data = ? WHERE id = ?", -1, &update, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, "SELECT data FROM rec WHERE id = ?", -1, &select, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
    }
    ~Sqlite() {
        sqlite3_finalize(insert);
        sqlite3_finalize(update);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    bool Step(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    bool Insert(const std::string& text) {
        sqlite3_bind_blob(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return Step(insert);
    }
    // n records in one transaction: filling is not what is measured.
    void Fill(int n, benchmark::State& state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < n; ++i)
            if (!Insert(RecordText(i, 'a'))) state.SkipWithError("insert failed");
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

void BM_SqliteInsert(benchmark::State& state) {
    Sqlite s(state);
    s.Fill(static_cast<int>(state.range(0)), state);
    int i = 0;
    for (auto _ : state)
        if (!s.Insert(RecordText(i++, 'a'))) state.SkipWithError("insert failed");
    state.SetItemsProcessed(state.iterations());
}

void BM_SqliteUpdate(benchmark::State& state) {
    Sqlite s(state);
    const int n = static_cast<int>(state.range(0));
    s.Fill(n, state);
    int i = 0;
    for (auto _ : state) {
        const int k = static_cast<int>((i * 7919L) % n);
        std::string text = RecordText(k, 'b' + i % 20);
        sqlite3_bind_blob(s.update, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s.update, 2, k + 1);
        if (!s.Step(s.update)) state.SkipWithError("update failed");
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SqliteRead(benchmark::State& state) {
    Sqlite s(state);
    const int n = static_cast<int>(state.range(0));
    s.Fill(n, state);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(s.select, 1, static_cast<int>((i++ * 7919L) % n) + 1);
        if (sqlite3_step(s.select) != SQLITE_ROW) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(sqlite3_column_blob(s.select, 0));
        sqlite3_reset(s.select);
    }
    state.SetItemsProcessed(state.iterations());
}

// One change on each side in turn, each timed on its own, so that both
// meet the same load of the machine: the ratio of their times is printed
// (the "ratio" counter: SQLite's time over the record file's, above 1 when
// the record file is faster).
void ChangePairs(benchmark::State& state, bool update) {
    KVDATAFILE f;
    std::vector<unsigned long> numbers;
    OpenRecordFile(f, &numbers, state);
    Sqlite s(state);
    const int n = static_cast<int>(numbers.size());
    s.Fill(n, state);
    double ours = 0, theirs = 0;
    int i = 0;
    for (auto _ : state) {
        const int k = static_cast<int>((i * 7919L) % n);
        const std::string text = RecordText(k, update ? 'b' + i % 20 : 'a');
        auto t0 = std::chrono::steady_clock::now();
        bool ok = update ? f.SetPos(numbers[k]) == 0 && f.UpdateRec(3, text.data(), text.size()) == 0
                         : f.InsertRec(3, text.data(), text.size()) == 0;
        auto t1 = std::chrono::steady_clock::now();
        if (update) {
            sqlite3_bind_blob(s.update, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s.update, 2, k + 1);
            ok = s.Step(s.update) && ok;
        } else {
            ok = s.Insert(text) && ok;
        }
        auto t2 = std::chrono::steady_clock::now();
        if (!ok) state.SkipWithError("change failed");
        ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::micro>(t2 - t1).count();
        ++i;
    }
    state.counters["record_file_us"] = ours / i;
    state.counters["sqlite_us"] = theirs / i;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
}

void BM_InsertsSideBySide(benchmark::State& state) { ChangePairs(state, false); }
void BM_UpdatesSideBySide(benchmark::State& state) { ChangePairs(state, true); }

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
}

// The same number of changes on both sides, at each size.
BENCHMARK(BM_RecordFileInsert)->Apply(Sizes)->Iterations(kChanges)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SqliteInsert)->Apply(Sizes)->Iterations(kChanges)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RecordFileUpdateInPlace)->Apply(Sizes)->Iterations(kChanges)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SqliteUpdate)->Apply(Sizes)->Iterations(kChanges)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_InsertsSideBySide)->Apply(Sizes)->Iterations(kChanges)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UpdatesSideBySide)->Apply(Sizes)->Iterations(kChanges)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RecordFileRead)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SqliteRead)->Apply(Sizes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps each run's rate (per second of wall-clock time, as the syncs are
// waits) and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) rates_[r.run_name.function_name + "/" + r.run_name.args] = it->second.value;
            auto ratio = r.counters.find("ratio");
            if (ratio != r.counters.end())
                sideBySide_.push_back(r.run_name.function_name + " at " + r.run_name.args + " records: " +
                                      std::to_string(ratio->second.value).substr(0, 4));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const struct {
            const char* what;
            const char* ours;
            const char* reference;
        } pairs[] = {
            {"inserts", "BM_RecordFileInsert", "BM_SqliteInsert"},
            {"in-place updates", "BM_RecordFileUpdateInPlace", "BM_SqliteUpdate"},
            {"reads", "BM_RecordFileRead", "BM_SqliteRead"},
        };
        for (const std::string& line : sideBySide_) std::printf("record file / SQLite, %s\n", line.c_str());
        for (const auto& p : pairs) {
            for (int n : kSizes) {
                const std::string size = std::to_string(n);
                auto a = rates_.find(std::string(p.ours) + "/" + size);
                auto b = rates_.find(std::string(p.reference) + "/" + size);
                if (a == rates_.end() || b == rates_.end() || b->second == 0) continue;
                std::printf("record file / SQLite, %s at %d records: %.2f  (%.0f/s against %.0f/s)\n", p.what, n,
                            a->second / b->second, a->second, b->second);
            }
            auto smallest = rates_.find(std::string(p.ours) + "/" + std::to_string(kSizes[0]));
            for (int n : kSizes) {
                auto at = rates_.find(std::string(p.ours) + "/" + std::to_string(n));
                if (n == kSizes[0] || smallest == rates_.end() || at == rates_.end() || smallest->second == 0) continue;
                std::printf("record file, %s at %d records / at %d records: %.2f\n", p.what, n, kSizes[0],
                            at->second / smallest->second);
            }
        }
    }

private:
    std::map<std::string, double> rates_;
    std::vector<std::string> sideBySide_;   // the side-by-side ratios, as printed
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(ScratchDir());
    return 0;
}
