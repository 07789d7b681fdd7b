// Several processes change one record file: what each keeps in memory about
// free records stays right when another takes or frees them, no record is
// lost, doubled or written over another, and updates that fit leave the
// file's size alone.
#include "foundation/datafile.h"

#include <gtest/gtest.h>

#include <map>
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

class DataFileShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        os::RestoreCalls();
        ClearError();
        path = dir.file("shared.tby");
    }
    void TearDown() override { ClearError(); }

    unsigned long Size() { return static_cast<unsigned long>(tbytest::ReadFileBytes(path).size()); }

    // The live records of the stored bytes, by contents, read independently
    // of the record file; the stored form must be sound.
    std::multiset<std::string> LiveRecords() {
        dftest::StoredFile stored = dftest::Parse(tbytest::ReadFileBytes(path));
        EXPECT_EQ("", stored.problem);
        std::multiset<std::string> live;
        for (const auto& r : stored.records)
            if (r.status == LIVE) live.insert(r.data);
        return live;
    }

    tbytest::TempDir dir;
    std::string path;
};

// A record of its own length for each tag, so that reuse is exercised.
std::string Text(const std::string& tag, int i) { return tag + std::to_string(i) + std::string(i % 40, '.'); }

TEST_F(DataFileShareTest, FreeRecordsTakenOrFreedByAnotherProcess) {
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    std::vector<unsigned long> at;
    for (const char* text : {"one-------", "two-------", "three-----", "four------"}) {
        unsigned long pos = 0;
        ASSERT_EQ(0, f.InsertRec(1, text, 10));
        f.GetPos(&pos);
        at.push_back(pos);
    }
    // This process frees "one" and knows it is free.
    ASSERT_EQ(0, f.SetPos(at[0]));
    ASSERT_EQ(0, f.DeleteRec());
    const unsigned long size = Size();

    // Another process takes that record and frees "three".
    ASSERT_EQ(0, dftest::Wait(dftest::Spawn([&] {
        KVDATAFILE g;
        unsigned long pos = 0;
        if (g.Open(path.c_str(), 0, 0) || g.InsertRec(2, "other-----", 10) || g.GetPos(&pos)) return 1;
        if (pos != at[0]) return 2;   // it found the free record
        if (g.SetPos(at[2]) || g.DeleteRec()) return 3;
        return 0;
    })));

    // This process's next record goes where "three" was, not over "other"
    // and not at the end.
    ASSERT_EQ(0, f.InsertRec(1, "mine------", 10)) << GetErrorText();
    unsigned long pos = 0;
    f.GetPos(&pos);
    EXPECT_EQ(at[2], pos) << "the record the other process freed is reused";
    EXPECT_EQ(size, Size()) << "the file did not grow";
    EXPECT_EQ((std::multiset<std::string>{"other-----", "two-------", "mine------", "four------"}), LiveRecords());

    // An update that fits takes its scratch record from what is free; with
    // the other process updating too, the file keeps its size.
    ASSERT_EQ(0, f.SetPos(at[1]));
    ASSERT_EQ(0, f.DeleteRec());
    const unsigned long before = Size();
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(0, f.SetPos(at[3]));
        ASSERT_EQ(0, f.UpdateRec(1, round % 2 ? "four-odd--" : "four-even-", 10)) << GetErrorText();
        ASSERT_EQ(0, dftest::Wait(dftest::Spawn([&] {
            KVDATAFILE g;
            if (g.Open(path.c_str(), 0, 0) || g.SetPos(at[0])) return 1;
            return g.UpdateRec(2, round % 2 ? "other-odd-" : "other-even", 10) ? 2 : 0;
        })));
    }
    EXPECT_EQ(before, Size()) << "updates that fit reuse the free record as their scratch";
    EXPECT_EQ((std::multiset<std::string>{"other-even", "mine------", "four-even-"}), LiveRecords());
}

// In a file larger than one stretch of the sweep, what this process knows
// is out of date for a while: a free record another process took is read
// again and passed over, and one it freed is found by the sweep later on.
TEST_F(DataFileShareTest, OutOfDateKnowledgeInALargeFile) {
    std::string bytes = dftest::FileHeader(0);
    for (int i = 0; i < 8; ++i) bytes += dftest::Record(LIVE, 0, 9, 40000, "filler");
    std::vector<unsigned long> at;
    for (const char* text : {"one-------", "two-------", "three-----"}) {
        at.push_back(static_cast<unsigned long>(bytes.size()));
        bytes += dftest::Record(LIVE, 0, 1, 34, text);
    }
    ASSERT_TRUE(tbytest::WriteFileBytes(path, bytes));
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    ASSERT_EQ(0, f.InsertRec(1, "first-----", 10)) << GetErrorText();
    ASSERT_EQ(0, f.SetPos(at[0]));
    ASSERT_EQ(0, f.DeleteRec());
    ASSERT_EQ(0, dftest::Wait(dftest::Spawn([&] {
        KVDATAFILE g;
        unsigned long pos = 0;
        if (g.Open(path.c_str(), 0, 0) || g.InsertRec(2, "other-----", 10) || g.GetPos(&pos)) return 1;
        if (pos != at[0]) return 2;
        return g.SetPos(at[2]) || g.DeleteRec() ? 3 : 0;
    })));
    ASSERT_EQ(0, f.InsertRec(1, "mine------", 10)) << GetErrorText();
    unsigned long pos = 0;
    f.GetPos(&pos);
    EXPECT_NE(at[0], pos) << "the record the other process took is not written over";
    std::multiset<std::string> live = LiveRecords();
    live.erase("filler");
    EXPECT_EQ((std::multiset<std::string>{"other-----", "two-------", "first-----", "mine------"}), live);
    bool reused = false;
    for (int i = 0; i < 20 && !reused; ++i) {
        ASSERT_EQ(0, f.InsertRec(1, "later-----", 10)) << GetErrorText();
        f.GetPos(&pos);
        reused = pos == at[2];
    }
    EXPECT_TRUE(reused) << "the sweep found the record the other process freed";
}

TEST_F(DataFileShareTest, TwoProcessesInsertAndDeleteAtOnce) {
    {
        KVDATAFILE f;
        ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    }
    constexpr int kRounds = 120;
    dftest::Channel go;
    // One process inserts and deletes every other record it made; the other
    // only inserts.  Each writes down what it left in the file.
    auto worker = [&](const std::string& tag, bool deletes, const std::string& report) {
        return dftest::Spawn([&, tag, deletes, report] {
            dftest::UsePatientClock();
            KVDATAFILE f;
            if (f.Open(path.c_str(), 0, 0)) return 1;
            go.TellParent('R');
            go.FromParent();
            std::map<unsigned long, std::string> mine;
            std::vector<unsigned long> order;
            for (int i = 0; i < kRounds; ++i) {
                const std::string text = Text(tag, i);
                unsigned long pos = 0;
                if (f.InsertRec(1, text.data(), text.size()) || f.GetPos(&pos)) return 2;
                mine[pos] = text;
                order.push_back(pos);
                if (deletes && i % 2 == 1) {
                    const unsigned long victim = order[order.size() - 2];
                    if (f.SetPos(victim) || f.DeleteRec()) return 3;
                    mine.erase(victim);
                }
            }
            std::string lines;
            for (const auto& [pos, text] : mine) lines += text + "\n";
            return tbytest::WriteFileBytes(report, lines) ? 0 : 4;
        });
    };
    const std::string reportA = dir.file("a.txt"), reportB = dir.file("b.txt");
    pid_t a = worker("A", true, reportA);
    pid_t b = worker("B", false, reportB);
    // Both have the file open before either starts.
    ASSERT_EQ('R', go.FromChild());
    ASSERT_EQ('R', go.FromChild());
    go.TellChild('G');
    go.TellChild('G');
    ASSERT_EQ(0, dftest::Wait(a));
    ASSERT_EQ(0, dftest::Wait(b));

    std::multiset<std::string> expected;
    for (const std::string& report : {reportA, reportB}) {
        std::string lines = tbytest::ReadFileBytes(report), line;
        for (char c : lines) {
            if (c != '\n') {
                line += c;
                continue;
            }
            expected.insert(line);
            line.clear();
        }
    }
    EXPECT_EQ(static_cast<size_t>(kRounds / 2 + kRounds), expected.size());
    EXPECT_EQ(expected, LiveRecords()) << "every record once, with its own contents";

    // The record file's own walk agrees after a fresh open.
    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    std::multiset<std::string> walked;
    KVSTRING rec;
    long rc = f.GetFirstRec(1, rec, 0, 0, 0);
    for (; rc == 0; rc = f.GetNextRec(1, rec, 0, 0, 0)) walked.insert(rec.Str());
    EXPECT_EQ(ERR_END_OF_FILE, rc) << GetErrorText();
    EXPECT_EQ(expected, walked);
}

} // namespace
