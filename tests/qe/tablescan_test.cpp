// Updatable results read through the driver's own table reader: the key list
// that holds their rows in runs, and a whole dBASE table read, scrolled,
// edited and thinned while it is open.
#include <gtest/gtest.h>

#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/qe/qe.h"
#include "platform/qe/qestatement.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

TEST(KeyListTest, RunsAndThePlainFormAgreeWithAPlainVectorThroughErases) {
    // Claim: whatever the order of the keys (runs, gaps, no order at all),
    // every index gives the key pushed there, also after erasing at run
    // starts, ends and middles.
    std::mt19937 random(7);
    for (int shape = 0; shape < 3; ++shape) {
        SCOPED_TRACE(shape);
        KeyList list;
        std::vector<int64_t> model;
        int64_t next = 1;
        for (int i = 0; i < 3000; ++i) {
            int64_t key = shape == 2 ? static_cast<int64_t>(random() % 100000) : next++;
            if (shape == 1 && random() % 9 == 0) next += 3;  // deleted records leave gaps
            list.push_back(key);
            model.push_back(key);
        }
        for (int i = 0; i < 400; ++i) {
            size_t at = random() % model.size();
            list.erase(at);
            model.erase(model.begin() + static_cast<long>(at));
        }
        ASSERT_EQ(model.size(), list.size());
        for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(model[i], list[i]) << "index " << i;
    }
}

class TableScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QE_OK, qetest::Exec(db_.conn(), "CREATE TABLE " + db_.file("SCAN") + " (ID NUMERIC(6,0), NAME CHAR(30))"));
        HSTMT s = Execute(db_.conn(), ("SELECT ID, NAME FROM " + db_.file("SCAN")).c_str());
        for (long i = 1; i <= kRows; ++i) {
            ASSERT_EQ(QE_OK, NewRow(s, i));
            SetColumn(s, 1, "", std::to_string(i).c_str());
            SetColumn(s, 2, "", ("name " + std::to_string(i)).c_str());
            ASSERT_EQ(QE_OK, PostRow(s)) << LastMessage();
        }
        EndStatement(s);
        // Every seventh record deleted: the live ones come in runs.
        ASSERT_EQ(QE_OK, qetest::Exec(db_.conn(), "DELETE FROM " + db_.file("SCAN") + " WHERE ID % 7 = 0"));
    }
    std::string IdOf(HSTMT s) {
        const char* text = nullptr;
        GetColumn(s, 1, "", &text);
        return text;
    }
    static constexpr long kRows = 5000;  // several blocks of the reader
    qetest::DbfFixture db_;
};

TEST_F(TableScanTest, ReadsLiveRecordsInOrderScrollsAndSeesItsOwnChanges) {
    // Claim: the count and the rows are the live records in file order; rows
    // are found by number both ways; an edit, a deletion and a new row of the
    // result show at once.
    HSTMT s = Execute(db_.conn(), ("SELECT ID, NAME FROM " + db_.file("SCAN")).c_str());
    ASSERT_NE(0, s) << LastMessage();
    long live = kRows - kRows / 7;
    EXPECT_EQ(live, RowCount(s)) << "counted right after execute";
    long read = 0, expect = 0;
    while (FetchNext(s) == QE_OK) {
        do ++expect;
        while (expect % 7 == 0);
        ASSERT_EQ(std::to_string(expect), IdOf(s)) << "row " << read + 1;
        ++read;
    }
    EXPECT_EQ(live, read);
    // Row n is the n-th live record, in either direction.
    ASSERT_EQ(QE_OK, FetchRow(s, 7));
    EXPECT_EQ("8", IdOf(s));
    ASSERT_EQ(QE_OK, FetchPrevious(s));
    EXPECT_EQ("6", IdOf(s));
    // An edit reads back, also when the row is reached again in order.
    ASSERT_EQ(QE_OK, FetchRow(s, 2000));
    std::string id = IdOf(s);
    ASSERT_EQ(QE_OK, SetColumn(s, 2, "", "changed"));
    ASSERT_EQ(QE_OK, PostRow(s)) << LastMessage();
    ASSERT_EQ(QE_OK, FetchRow(s, 1999));
    ASSERT_EQ(QE_OK, FetchNext(s));
    EXPECT_EQ("changed", qetest::RowText(s).substr(id.size() + 1));
    // A deleted row leaves the result: the next fetch gives the row after it,
    // and row numbers close up.
    ASSERT_EQ(QE_OK, FetchRow(s, 10));
    std::string eleventh;
    ASSERT_EQ(QE_OK, FetchRow(s, 11));
    eleventh = IdOf(s);
    ASSERT_EQ(QE_OK, FetchRow(s, 10));
    ASSERT_EQ(QE_OK, DeleteRow(s)) << LastMessage();
    ASSERT_EQ(QE_OK, FetchNext(s));
    EXPECT_EQ(eleventh, IdOf(s));
    EXPECT_EQ(live - 1, RowCount(s));
    ASSERT_EQ(QE_OK, FetchRow(s, 10));
    EXPECT_EQ(eleventh, IdOf(s));
    // A new row goes at the end and reads back.
    ASSERT_EQ(QE_OK, NewRow(s, live));
    SetColumn(s, 1, "", "99999");
    ASSERT_EQ(QE_OK, PostRow(s)) << LastMessage();
    ASSERT_EQ(QE_OK, FetchRow(s, live));
    EXPECT_EQ("99999", IdOf(s));
    EndStatement(s);
}

TEST_F(TableScanTest, TheRowidColumnIsTheRecordNumberAsTheEngineGivesIt) {
    // Claim: a result that names the table's ROWID among its columns (as
    // every cursor over a dBASE table does) reads the same rows through the
    // table reader as through the engine, the ROWID being the record number.
    const std::string sql = "SELECT A.ID, A.ROWID, A.NAME FROM " + db_.file("SCAN") + " A";
    std::vector<std::string> scanned = qetest::Rows(db_.conn(), sql);
    ASSERT_EQ(size_t(kRows - kRows / 7), scanned.size());
    EXPECT_EQ(qetest::Rows(db_.conn(), sql, QE_OPTION_READ_ONLY), scanned);
    // Record 9 holds ID 9: the ninth record, the eighth live row.
    EXPECT_EQ(scanned[7].substr(0, 4), "9|9|");
}

TEST_F(TableScanTest, ARecordDeletedByAnotherUserIsReportedNotSkipped) {
    // Claim: a row that another user deleted after the count reads as
    // deleted, not as the row after it, and the rows around it stay in place.
    HSTMT s = Execute(db_.conn(), ("SELECT ID, NAME FROM " + db_.file("SCAN")).c_str());
    ASSERT_EQ(QE_OK, FetchRow(s, 1));
    HCONN other = db_.Connect();
    ASSERT_EQ(QE_OK, qetest::Exec(other, "DELETE FROM " + db_.file("SCAN") + " WHERE ID = 3"));
    Disconnect(other);
    // Reading on in order may still show the block read before; a row
    // reached anew is read afresh.
    ASSERT_EQ(QE_OK, FetchRow(s, 50));
    EXPECT_EQ(QE_DATASOURCE, FetchRow(s, 3)) << "row 3 is gone";
    EXPECT_NE(std::string::npos, LastMessage().find("deleted by another user")) << LastMessage();
    ASSERT_EQ(QE_OK, FetchRow(s, 4));
    EXPECT_EQ("4", IdOf(s));
    EndStatement(s);
}

} // namespace

namespace {

TEST_F(TableScanTest, ATableDroppedUnderAnOpenResultFailsTheFetch) {
    // Claim: reading on after the table was dropped is an error of the fetch,
    // never a read of a table that is gone.
    HSTMT s = Execute(db_.conn(), ("SELECT ID, NAME FROM " + db_.file("SCAN")).c_str());
    ASSERT_EQ(QE_OK, FetchNext(s));
    ASSERT_EQ(QE_OK, qetest::Exec(db_.conn(), "DROP TABLE " + db_.file("SCAN"))) << LastMessage();
    EXPECT_EQ(QE_DATASOURCE, FetchRow(s, 4000));
    EXPECT_FALSE(LastMessage().empty());
    EndStatement(s);
}

} // namespace

namespace {

TEST_F(TableScanTest, AnotherProcessAppendingAndDeletingWhileTheResultIsOpen) {
    // Claim: with another process appending records and deleting one while a
    // whole-table result is open, the result keeps the rows it counted, reads
    // each of them as it now stands (the deleted one as deleted), and the
    // next statement sees the other process's work.
    std::string table = db_.file("SCAN");
    HSTMT s = Execute(db_.conn(), ("SELECT ID, NAME FROM " + table).c_str());
    long live = RowCount(s);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        HCONN other = db_.Connect();
        if (!other || qetest::Exec(other, "DELETE FROM " + table + " WHERE ID = 3") != QE_OK) _exit(1);
        for (int i = 0; i < 100; ++i)
            if (qetest::Exec(other, "INSERT INTO " + table + " (ID) VALUES (" + std::to_string(90000 + i) + ")") !=
                QE_OK)
                _exit(2);
        Disconnect(other);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process failed: " << status;
    EXPECT_EQ(live, RowCount(s)) << "the count of the open result stands";
    long expect = 0, rows = 0, gone = 0;
    for (long row = 1; row <= live; ++row) {
        do ++expect;
        while (expect % 7 == 0);
        if (FetchRow(s, row) != QE_OK) {
            EXPECT_EQ(3, expect) << "only ID 3 is gone: " << LastMessage();
            ++gone;
            continue;
        }
        ASSERT_EQ(std::to_string(expect), IdOf(s)) << "row " << row;
        ++rows;
    }
    EXPECT_EQ(1, gone);
    EXPECT_EQ(live - 1, rows);
    EXPECT_EQ(QE_END, FetchNext(s)) << "the appended records are not rows of this result";
    EndStatement(s);
    s = Execute(db_.conn(), ("SELECT ID FROM " + table).c_str());
    EXPECT_EQ(live - 1 + 100, RowCount(s));
    EndStatement(s);
}

} // namespace
