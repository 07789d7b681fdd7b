// A process that dies at any write of a dBASE transaction, or of a lone
// UPDATE of a row and its memo (before the write, after it, or in the middle
// of it), leaves a table that the next process to open it reads with all of
// the change or none of it, and no journal behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/os/syscalls.h"
#include "platform/qe/qe.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

// What the write slot does to the k-th write from the start of the change.
enum class Fault { None, DieBefore, DieAfter, Tear };
Fault g_fault = Fault::None;
int g_writes = 0;
int g_at = 0;
size_t g_prefix = 0;
std::vector<size_t> g_sizes;  // the sizes of the writes, from a run without faults

ssize_t FaultyWrite(int fd, const void* buffer, size_t count) {
    ++g_writes;
    if (g_fault == Fault::None) {
        g_sizes.push_back(count);
        return os::DefaultCalls().write(fd, buffer, count);
    }
    if (g_writes < g_at) return os::DefaultCalls().write(fd, buffer, count);
    switch (g_fault) {
    case Fault::DieBefore: _exit(0);
    case Fault::DieAfter: os::DefaultCalls().write(fd, buffer, count); _exit(0);
    case Fault::Tear: os::DefaultCalls().write(fd, buffer, std::min(g_prefix, count)); _exit(0);
    case Fault::None: break;
    }
    return -1;
}

struct Change {
    const char* name;
    std::vector<const char*> steps;  // "BEGIN" and "COMMIT" are the transaction calls
};

const Change kChanges[] = {
    {"Transaction",
     {"BEGIN", "INSERT INTO ORDERS (NAME,QTY,NOTES) VALUES ('c', 3, 'memo c')",
      "INSERT INTO ORDERS (NAME,QTY) VALUES ('d', 4)",
      "UPDATE ORDERS SET QTY = QTY + 10, NOTES = 'a rewritten memo of a' WHERE NAME = 'a'",
      "DELETE FROM ORDERS WHERE NAME = 'b'", "CREATE INDEX BYQTY ON ORDERS (QTY)", "COMMIT"}},
    {"UpdateOfRowAndMemo", {"UPDATE ORDERS SET QTY = 7, NOTES = 'a longer memo that takes new blocks' WHERE NAME = 'b'"}},
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

// Runs the change's steps; false at the first that fails.
bool RunChange(HCONN c, const Change& change) {
    for (const char* step : change.steps) {
        short status = std::string(step) == "BEGIN"    ? BeginTrans(c)
                       : std::string(step) == "COMMIT" ? Commit(c)
                                                       : qetest::Exec(c, step);
        if (status != QE_OK) return false;
    }
    return true;
}

const char* const kRowsQuery = "SELECT ROWID, NAME, QTY, NOTES FROM ORDERS";

class DbfCrashTest : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override {
        connect = "DSN=QEDBF;DB=" + dir.path() + ";";
        ASSERT_EQ(QE_OK, Start());
        HCONN c = Connect(connect.c_str());
        ASSERT_NE(0, c) << LastMessage();
        for (const char* sql : {"CREATE TABLE ORDERS (NAME CHAR(10),QTY NUMERIC(5,0),NOTES MEMO)",
                                "CREATE UNIQUE INDEX BYNAME ON ORDERS (NAME)",
                                "INSERT INTO ORDERS (NAME,QTY,NOTES) VALUES ('a', 1, 'memo a')",
                                "INSERT INTO ORDERS (NAME,QTY,NOTES) VALUES ('b', 2, 'memo b')"})
            ASSERT_EQ(QE_OK, qetest::Exec(c, sql)) << sql << ": " << LastMessage();
        before = qetest::Rows(c, kRowsQuery);
        Disconnect(c);
        End();
        start = qetest::Snapshot(dir.path());
        before.push_back("index file: " + start["ORDERS.TIX"]);
    }
    void TearDown() override {
        os::RestoreCalls();
        g_fault = Fault::None;
        End();
    }

    void Reset() {
        for (const auto& [name, bytes] : qetest::Snapshot(dir.path())) ::unlink(dir.file(name).c_str());
        for (const auto& [name, bytes] : start) ASSERT_TRUE(tbytest::WriteFileBytes(dir.file(name), bytes));
    }

    // The rows as the next process reads them, and the files after it did.
    std::vector<std::string> Reopen(std::map<std::string, std::string>* files) {
        Start();
        HCONN c = Connect(connect.c_str());
        std::vector<std::string> rows = c ? qetest::Rows(c, kRowsQuery) : std::vector<std::string>{LastMessage()};
        Disconnect(c);
        End();
        *files = qetest::Snapshot(dir.path());
        // The index definitions belong to the change as much as the rows.
        rows.push_back("index file: " + (*files)["ORDERS.TIX"]);
        return rows;
    }

    tbytest::TempDir dir;
    std::string connect;
    std::vector<std::string> before;
    std::map<std::string, std::string> start;
};

TEST_P(DbfCrashTest, AllOrNothingWhereverTheProcessDies) {
    const Change& change = GetParam();
    // A run without faults counts the writes and gives the rows after.
    ASSERT_EQ(QE_OK, Start());
    HCONN c = Connect(connect.c_str());
    ASSERT_NE(0, c) << LastMessage();
    g_fault = Fault::None;
    g_sizes.clear();
    os::Calls().write = FaultyWrite;
    bool ran = RunChange(c, change);
    os::RestoreCalls();
    ASSERT_TRUE(ran) << LastMessage();
    const std::vector<size_t> sizes = g_sizes;
    Disconnect(c);
    End();
    std::map<std::string, std::string> files;
    const std::vector<std::string> after = Reopen(&files);
    ASSERT_NE(before, after);
    ASSERT_GT(sizes.size(), 3u);

    for (int k = 1; k <= static_cast<int>(sizes.size()); ++k) {
        const size_t n = sizes[k - 1];
        struct Way {
            Fault fault;
            size_t prefix;
        };
        std::vector<Way> ways = {{Fault::DieBefore, 0}, {Fault::DieAfter, 0}};
        for (size_t p : {size_t{1}, n / 2, n - 1})
            if (p > 0 && p < n && std::none_of(ways.begin(), ways.end(), [&](const Way& w) { return w.prefix == p; }))
                ways.push_back({Fault::Tear, p});
        for (const Way& way : ways) {
            const std::string where = std::string(change.name) + ", write " + std::to_string(k) + " of " +
                                      std::to_string(sizes.size()) +
                                      (way.fault == Fault::DieBefore  ? ": dies before it"
                                       : way.fault == Fault::DieAfter ? ": dies after it"
                                                                      : ": torn after " + std::to_string(way.prefix));
            Reset();
            pid_t child = qetest::SpawnChild([&] {
                Start();
                HCONN c = Connect(connect.c_str());
                if (!c) return 2;
                g_fault = way.fault;
                g_writes = 0;
                g_at = k;
                g_prefix = way.prefix;
                os::Calls().write = FaultyWrite;
                RunChange(c, change);
                return 3;  // the fault was never met
            });
            ASSERT_EQ(0, qetest::WaitChild(child)) << where << ": the child died at the write";
            std::vector<std::string> rows = Reopen(&files);
            EXPECT_TRUE(rows == before || rows == after)
                << where << ": the table holds part of the change:\n"
                << ::testing::PrintToString(rows);
            for (const auto& [name, bytes] : files)
                EXPECT_TRUE(name.find(".TBJ") == std::string::npos && name.find(".TJS") == std::string::npos)
                    << where << ": the journal '" << name << "' was left after the table was read";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, DbfCrashTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

} // namespace

namespace {

// The files of a directory whose names end with suffix.
std::vector<std::string> FilesEnding(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : qetest::Snapshot(dir))
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(name);
    return out;
}

TEST(DbfCrashSharingTest, OthersRollBackATransactionWhoseProcessDied) {
    // Claim: when a process dies inside a transaction over two tables, a
    // connection that already had the tables open sees neither change on its
    // next read or write; when it died after its super-journal was removed
    // (the commit point), both changes stay.
    for (bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "died after the commit point" : "died before the commit");
        qetest::DbfFixture f;
        for (const char* sql : {"CREATE TABLE A (K CHAR(3),M MEMO)", "CREATE TABLE B (K CHAR(3))",
                                "INSERT INTO A (K,M) VALUES ('a1', 'memo')", "INSERT INTO B (K) VALUES ('b1')"})
            ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), sql)) << sql << ": " << LastMessage();
        ASSERT_EQ((std::vector<std::string>{"a1|memo"}), qetest::Rows(f.conn(), "SELECT K, M FROM A"));
        ASSERT_EQ((std::vector<std::string>{"b1"}), qetest::Rows(f.conn(), "SELECT K FROM B"));
        int child = qetest::SpawnChild([&] {
            HCONN c = f.Connect();
            if (!c || BeginTrans(c) != QE_OK) return 2;
            for (const char* sql : {"UPDATE A SET M = 'changed memo' WHERE K = 'a1'", "INSERT INTO A (K) VALUES ('a2')",
                                    "DELETE FROM B WHERE K = 'b1'", "INSERT INTO B (K) VALUES ('b2')"})
                if (qetest::Exec(c, sql) != QE_OK) return 3;
            std::vector<std::string> supers = FilesEnding(f.dir(), ".TJS");
            if (supers.size() != 1 || FilesEnding(f.dir(), ".TBJ").size() != 2) return 4;
            if (committed) ::unlink(f.file(supers[0]).c_str());
            _exit(0);  // no commit, no roll back: the process is gone
        });
        ASSERT_EQ(0, qetest::WaitChild(child));
        std::vector<std::string> a = committed ? std::vector<std::string>{"a1|changed memo", "a2|NULL"}
                                               : std::vector<std::string>{"a1|memo"};
        std::vector<std::string> b = committed ? std::vector<std::string>{"b2"} : std::vector<std::string>{"b1"};
        // A is read first; B is written first.
        EXPECT_EQ(a, qetest::Rows(f.conn(), "SELECT K, M FROM A"));
        ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO B (K) VALUES ('b3')")) << LastMessage();
        b.push_back("b3");
        EXPECT_EQ(b, qetest::Rows(f.conn(), "SELECT K FROM B"));
        EXPECT_EQ(std::vector<std::string>{}, FilesEnding(f.dir(), ".TBJ")) << "every table journal settled";
        EXPECT_EQ(std::vector<std::string>{}, FilesEnding(f.dir(), ".TJS")) << "and the super-journal";
    }
}

TEST(DbfCrashSharingTest, AForeignFileWhereTheJournalGoesIsLeftAlone) {
    // Claim: a file of another program named like the table's journal is
    // neither applied nor removed nor overwritten: the table reads as it is,
    // and a write is refused with a message naming the file.
    qetest::DbfFixture f;
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "CREATE TABLE T (K CHAR(3))"));
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO T (K) VALUES ('k1')"));
    const std::string foreign = "notes of another program\n";
    ASSERT_TRUE(tbytest::WriteFileBytes(f.file("T.TBJ"), foreign));
    HCONN other = f.Connect();
    EXPECT_EQ((std::vector<std::string>{"k1"}), qetest::Rows(other, "SELECT K FROM T"));
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(other, "INSERT INTO T (K) VALUES ('k2')"));
    EXPECT_NE(std::string::npos, LastMessage().find("T.TBJ' is in the place of the table's journal")) << LastMessage();
    EXPECT_EQ((std::vector<std::string>{"k1"}), qetest::Rows(other, "SELECT K FROM T"));
    EXPECT_EQ(foreign, tbytest::ReadFileBytes(f.file("T.TBJ")));
    Disconnect(other);
}

} // namespace
