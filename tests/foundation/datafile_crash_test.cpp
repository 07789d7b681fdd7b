// Whatever write of an insert, an update or a delete fails, tears or is the
// last before the process dies, the record file keeps every record exactly
// once, with its old or its new contents, and a failed update never hides a
// record: it is visible at once, or the file says an update is in progress so
// that the next open settles it.
#include "foundation/datafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "platform/os/syscalls.h"
#include "tests/foundation/datafile_fixture.h"
#include "tests/support/testsupport.h"

namespace {

using dftest::FREE;
using dftest::LIVE;
using dftest::Record;

// The file every case starts from: A (type 1) at 8, a free record of 40
// bytes at 45, B (type 2) at 85, C (type 1) at 116.  Each record's data
// begins with its tag.
std::string StartFile() {
    return dftest::FileHeader(0) + Record(LIVE, 0, 1, 37, "A:alpha-alpha") + Record(FREE, 0, 1, 40, "stale-free") +
           Record(LIVE, 0, 2, 31, "B:bravo") + Record(LIVE, 0, 1, 41, "C:charlie-charlie");
}

const std::map<char, std::string> kOld = {{'A', "A:alpha-alpha"}, {'B', "B:bravo"}, {'C', "C:charlie-charlie"}};

struct Operation {
    const char* name;
    char tag;              // the record the operation changes
    std::string data;      // its new contents; empty for a delete
    unsigned long pos;     // where it is (0 for an insert)
};

const Operation kOperations[] = {
    {"InsertIntoFreeRecord", 'N', "N:new", 0},
    {"InsertAtEnd", 'N', "N:" + std::string(30, 'n'), 0},
    {"UpdateInPlace", 'A', "A:ALPHA", 8},
    {"UpdateInPlaceScratchAtEnd", 'C', "C:CHARLIE-CHARLIE", 116},
    {"MoveIntoFreeRecord", 'B', "B:BRAVO-BRAVO", 85},
    {"MoveToEnd", 'C', "C:" + std::string(40, 'c'), 116},
    {"Delete", 'B', "", 85},
};

void PrintTo(const Operation& op, std::ostream* out) { *out << op.name; }

long RunOperation(KVDATAFILE& f, const Operation& op) {
    if (op.tag == 'N') return f.InsertRec(3, op.data.data(), op.data.size());
    if (long rc = f.SetPos(op.pos)) return rc;
    if (op.data.empty()) return f.DeleteRec();
    return f.UpdateRec(op.tag == 'B' ? 2 : 1, op.data.data(), op.data.size());
}

// What the write slot does to the k-th write of the operation.
enum class Fault { None, FailOnce, FailFromThenOn, Die, Tear };
Fault g_fault = Fault::None;
int g_writes = 0;
int g_at = 0;
size_t g_prefix = 0;

ssize_t FaultyWrite(int fd, const void* buffer, size_t count) {
    ++g_writes;
    if (g_fault == Fault::None || g_writes < g_at) return os::DefaultCalls().write(fd, buffer, count);
    switch (g_fault) {
    case Fault::FailOnce:
        if (g_writes > g_at) return os::DefaultCalls().write(fd, buffer, count);
        errno = EIO;
        return -1;
    case Fault::FailFromThenOn: errno = EIO; return -1;
    case Fault::Die: _exit(0);
    case Fault::Tear:
        os::DefaultCalls().write(fd, buffer, std::min(g_prefix, count));
        _exit(0);
    case Fault::None: break;
    }
    return -1;
}

// The sizes of the operation's writes, from a run without faults.
std::vector<size_t> g_sizes;
ssize_t MeasuringWrite(int fd, const void* buffer, size_t count) {
    g_sizes.push_back(count);
    return os::DefaultCalls().write(fd, buffer, count);
}

class DataFileCrashTest : public ::testing::TestWithParam<Operation> {
protected:
    void SetUp() override {
        ClearError();
        path = dir.file("crash.tby");
    }
    void TearDown() override {
        os::RestoreCalls();
        g_fault = Fault::None;
        ClearError();
    }

    void Reset() { ASSERT_TRUE(tbytest::WriteFileBytes(path, StartFile())); }

    // Checks that records, by tag, are the ones the operation may leave.
    void CheckRecords(const std::multimap<char, std::string>& live, const std::string& where) {
        const Operation& op = GetParam();
        for (const auto& [tag, data] : live)
            EXPECT_TRUE(tag == 'A' || tag == 'B' || tag == 'C' || tag == 'N') << where << ": a stray record '" << data << "'";
        for (char tag : {'A', 'B', 'C', 'N'}) {
            std::set<std::string> allowed;
            bool mayBeMissing = false;
            if (tag == 'N') {
                allowed = {op.data};
                mayBeMissing = op.tag == 'N';
            } else {
                allowed = {kOld.at(tag)};
                if (tag == op.tag && op.data.empty()) mayBeMissing = true;
                else if (tag == op.tag) allowed.insert(op.data);
            }
            const size_t n = live.count(tag);
            if (tag == 'N' && op.tag != 'N') {
                EXPECT_EQ(0u, n) << where << ": no record N";
                continue;
            }
            EXPECT_TRUE(n == 1 || (n == 0 && mayBeMissing)) << where << ": record " << tag << " is there " << n << " times";
            auto range = live.equal_range(tag);
            for (auto it = range.first; it != range.second; ++it)
                EXPECT_TRUE(allowed.count(it->second)) << where << ": record " << tag << " reads '" << it->second << "'";
        }
    }

    // The live records as the record file's own walks see them.
    std::multimap<char, std::string> Walk(KVDATAFILE& f, const std::string& where) {
        std::multimap<char, std::string> live;
        for (long type : {1, 2, 3}) {
            KVSTRING rec;
            long rc = f.GetFirstRec(type, rec, 0, 0, 0);
            while (rc == 0) {
                live.emplace(rec.Str()[0], rec.Str());
                rc = f.GetNextRec(type, rec, 0, 0, 0);
            }
            EXPECT_EQ(ERR_END_OF_FILE, rc) << where << ": walk of type " << type << ": " << GetErrorText();
            ClearError();
        }
        return live;
    }

    // Opens the file again, as the next process would, and checks what it
    // holds, both through an independent reading of the bytes and through
    // the walks; then proves the file takes a new record.
    void Reopen(const std::string& where) {
        KVDATAFILE f;
        ASSERT_EQ(0, f.Open(path.c_str(), 0, 0)) << where << ": " << GetErrorText();
        dftest::StoredFile stored = dftest::Parse(tbytest::ReadFileBytes(path));
        EXPECT_EQ("", stored.problem) << where;
        EXPECT_EQ(0u, stored.updates) << where;
        std::multimap<char, std::string> fromBytes;
        for (const auto& r : stored.records) {
            EXPECT_TRUE(r.status == LIVE || r.status == FREE) << where << ": a copy at " << r.pos << " was left";
            if (r.status == LIVE) fromBytes.emplace(r.data[0], r.data);
        }
        CheckRecords(fromBytes, where + ", stored bytes");
        EXPECT_EQ(fromBytes, Walk(f, where)) << where << ": the walks see the stored records";
        EXPECT_EQ(0, f.InsertRec(3, "Z:later", 7)) << where << ": " << GetErrorText();
    }

    tbytest::TempDir dir;
    std::string path;
};

TEST_P(DataFileCrashTest, EveryRecordSurvivesAFaultAtEveryWrite) {
    const Operation& op = GetParam();
    Reset();
    {
        KVDATAFILE f;
        ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
        g_sizes.clear();
        os::Calls().write = MeasuringWrite;
        ASSERT_EQ(0, RunOperation(f, op)) << GetErrorText();
        os::RestoreCalls();
        CheckRecords(Walk(f, "no fault"), "no fault");
    }
    const int writes = static_cast<int>(g_sizes.size());
    ASSERT_GT(writes, 0);

    for (int k = 1; k <= writes; ++k) {
        const std::string at = std::string(op.name) + ", write " + std::to_string(k) + " of " +
                               std::to_string(writes);
        // The write fails; the process goes on.
        for (Fault fault : {Fault::FailOnce, Fault::FailFromThenOn}) {
            const std::string where = at + (fault == Fault::FailOnce ? " fails" : " and all after it fail");
            Reset();
            {
                KVDATAFILE f;
                ASSERT_EQ(0, f.Open(path.c_str(), 0, 0)) << where;
                g_fault = fault;
                g_writes = 0;
                g_at = k;
                os::Calls().write = FaultyWrite;
                EXPECT_NE(0, RunOperation(f, op)) << where << ": the failure is reported";
                EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("Error writing to file.  Write fault."))
                    << where << ": the first failure is the one reported, not " << GetErrorText();
                ClearError();
                os::RestoreCalls();
                g_fault = Fault::None;
                dftest::StoredFile stored = dftest::Parse(tbytest::ReadFileBytes(path));
                bool copies = std::any_of(stored.records.begin(), stored.records.end(), [](const auto& r) {
                    return r.status != LIVE && r.status != FREE;
                });
                if (copies) {
                    EXPECT_GT(stored.updates, 0u) << where << ": copies left, so the count stays raised";
                }
                if (fault == Fault::FailOnce) CheckRecords(Walk(f, where), where + ", same process");
            }
            Reopen(where);
        }
        // The process dies before the write, or in the middle of it.
        std::vector<size_t> prefixes = {0};
        // Every cut inside a header, and a few inside the data.
        const size_t n = g_sizes[k - 1];
        std::vector<size_t> cuts = {21, n / 2, n - 5, n - 1};
        for (size_t p = 1; p <= 20; ++p) cuts.push_back(p);
        for (size_t p : cuts)
            if (p > 0 && p < n && std::find(prefixes.begin(), prefixes.end(), p) == prefixes.end())
                prefixes.push_back(p);
        for (size_t prefix : prefixes) {
            const std::string where =
                at + (prefix == 0 ? ": the process dies before it" : ": torn after " + std::to_string(prefix) + " bytes");
            Reset();
            pid_t child = dftest::Spawn([&] {
                KVDATAFILE f;
                if (f.Open(path.c_str(), 0, 0)) return 2;
                g_fault = prefix == 0 ? Fault::Die : Fault::Tear;
                g_writes = 0;
                g_at = k;
                g_prefix = prefix;
                os::Calls().write = FaultyWrite;
                RunOperation(f, op);
                return 3;   // the fault was never met
            });
            ASSERT_EQ(0, dftest::Wait(child)) << where << ": the child died at the write";
            Reopen(where);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, DataFileCrashTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<Operation>& info) { return info.param.name; });

} // namespace
