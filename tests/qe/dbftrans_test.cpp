// Transactions, failing statements and sharing on dBASE tables: a rollback
// and a failed statement leave every file byte for byte as it was (also when
// a write fails half-way), and two connections (each with its own locks, as
// two processes have) exclude each other's writes and keep unique indexes.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/os/syscalls.h"
#include "platform/qe/dbffile.h"
#include "platform/qe/qe.h"
#include "platform/qe/qefile.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

// The k-th write from now fails as a failing disk does (0: none fails).
int g_writesLeft = 0;
ssize_t FailingWrite(int fd, const void* data, size_t count) {
    if (g_writesLeft > 0 && --g_writesLeft == 0) {
        errno = EIO;
        return -1;
    }
    return os::DefaultCalls().write(fd, data, count);
}
void FailWriteAfter(int k) {
    g_writesLeft = k;
    os::Calls().write = k ? FailingWrite : os::DefaultCalls().write;
}

void MakeTables(HCONN c) {
    const char* sql[] = {
        "CREATE TABLE ORDERS (NAME CHAR(10),QTY NUMERIC(5,0),NOTES MEMO)",
        "CREATE UNIQUE INDEX BYNAME ON ORDERS (NAME)",
        "INSERT INTO ORDERS (NAME,QTY,NOTES) VALUES ('a', 1, 'memo a')",
        "INSERT INTO ORDERS (NAME,QTY,NOTES) VALUES ('b', 2, 'memo b')",
        "INSERT INTO ORDERS (NAME,QTY) VALUES ('c', 3)",
        "CREATE TABLE OLDT (X CHAR(3),M MEMO)",
        "CREATE INDEX BYX ON OLDT (X)",
        "INSERT INTO OLDT (X,M) VALUES ('x', 'old')",
    };
    for (const char* s : sql) ASSERT_EQ(QE_OK, qetest::Exec(c, s)) << s << ": " << LastMessage();
}

TEST(DbfTransactionTest, RollbackLeavesEveryFileByteIdentical) {
    // Inserts, updates, deletes, memo writes, CREATE and DROP TABLE, CREATE INDEX, then roll back.
    qetest::DbfFixture f;
    MakeTables(f.conn());
    auto before = qetest::Snapshot(f.dir());
    std::vector<std::string> rowsBefore = qetest::Rows(f.conn(), "SELECT ROWID, NAME, QTY, NOTES FROM ORDERS");
    ASSERT_EQ(QE_OK, BeginTrans(f.conn()));
    const char* sql[] = {
        "INSERT INTO ORDERS (NAME,QTY,NOTES) VALUES ('d', 4, 'a new memo')",
        "UPDATE ORDERS SET NOTES = 'rewritten', QTY = QTY + 10 WHERE NAME <> 'c'",
        "DELETE FROM ORDERS WHERE NAME = 'b'",
        "DROP TABLE OLDT",
        "CREATE TABLE NEWT (Y CHAR(2),M MEMO)",
        "INSERT INTO NEWT (Y,M) VALUES ('y', 'new')",
        "CREATE UNIQUE INDEX BYY ON NEWT (Y)",
        "CREATE INDEX BYQTY ON ORDERS (QTY)",
    };
    for (const char* s : sql) ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), s)) << s << ": " << LastMessage();
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(f.conn(), "INSERT INTO ORDERS (NAME) VALUES ('a')"))
        << "a refused statement inside the transaction";
    // Through a result set as well.
    HSTMT s = Execute(f.conn(), "SELECT NAME, NOTES FROM ORDERS");
    ASSERT_NE(0, s);
    ASSERT_EQ(QE_OK, FetchNext(s));
    ASSERT_EQ(QE_OK, SetColumn(s, 2, "", std::string(3000, 'm').c_str()));
    ASSERT_EQ(QE_OK, PostRow(s));
    ASSERT_EQ(QE_OK, FetchNext(s));
    ASSERT_EQ(QE_OK, DeleteRow(s));
    ASSERT_EQ(QE_OK, NewRow(s, RowCount(s) + 1));
    ASSERT_EQ(QE_OK, SetColumn(s, 1, "", "e"));
    ASSERT_EQ(QE_OK, PostRow(s));
    EndStatement(s);
    EXPECT_NE(before, qetest::Snapshot(f.dir()));

    ASSERT_EQ(QE_OK, Rollback(f.conn())) << LastMessage();
    EXPECT_EQ(before, qetest::Snapshot(f.dir())) << "every file as it was, and no other file";
    EXPECT_EQ(rowsBefore, qetest::Rows(f.conn(), "SELECT ROWID, NAME, QTY, NOTES FROM ORDERS"));
    EXPECT_EQ((std::vector<std::string>{"x|old"}), qetest::Rows(f.conn(), "SELECT X, M FROM OLDT"));
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(f.conn(), "INSERT INTO ORDERS (NAME) VALUES ('a')"))
        << "the unique index still holds after the rollback";
    EXPECT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO ORDERS (NAME) VALUES ('d')")) << LastMessage();

    // Outside a transaction DROP TABLE removes the table's files at once.
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "DROP TABLE OLDT"));
    auto after = qetest::Snapshot(f.dir());
    EXPECT_EQ(0u, after.count("OLDT.DBF") + after.count("OLDT.DBT") + after.count("OLDT.TIX") + after.count("OLDT.CPG"));
    EXPECT_EQ(4u, after.size()) << "ORDERS.DBF, ORDERS.DBT, ORDERS.TIX, ORDERS.CPG";
}

TEST(DbfTransactionTest, FailedStatementLeavesFilesAsTheyWere) {
    // A statement that fails half-way (a duplicate key, or a write the disk refuses) changes nothing.
    qetest::DbfFixture f;
    MakeTables(f.conn());
    auto before = qetest::Snapshot(f.dir());
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(f.conn(), "UPDATE ORDERS SET NAME = 'same', NOTES = 'x'"));
    EXPECT_EQ(dbf::DBF_ERR_DUPLICATE, LastNativeCode());
    EXPECT_EQ(before, qetest::Snapshot(f.dir())) << "the first row's change is undone";

    // Fail the k-th file write of an insert with a memo, for every k, inside and outside a transaction.
    for (bool transaction : {false, true}) {
        SCOPED_TRACE(transaction ? "inside a transaction" : "alone");
        auto atBegin = qetest::Snapshot(f.dir());
        if (transaction) {
            ASSERT_EQ(QE_OK, BeginTrans(f.conn()));
            ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "UPDATE ORDERS SET QTY = 9 WHERE NAME = 'a'"));
            // An earlier insert of the transaction: the failing one then
            // overwrites the header count and end mark that this one wrote.
            ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO ORDERS (NAME,QTY) VALUES ('y', 25)"));
        }
        auto start = qetest::Snapshot(f.dir(), !transaction);
        int k = 1;
        for (;; ++k) {
            ASSERT_LT(k, 50) << "the insert never succeeds";
            FailWriteAfter(k);
            short status = qetest::Exec(f.conn(), "INSERT INTO ORDERS (NAME,QTY,NOTES) VALUES ('z', 26, 'memo z')");
            FailWriteAfter(0);
            if (status == QE_OK) break;
            EXPECT_EQ(QE_ERR_IO, LastNativeCode()) << "write " << k << ": " << LastMessage();
            EXPECT_EQ(start, qetest::Snapshot(f.dir(), !transaction)) << "write " << k << " failed";
        }
        EXPECT_GT(k, 3) << "the insert writes memo, record and header";
        EXPECT_EQ(QE_OK, qetest::Exec(f.conn(), "DELETE FROM ORDERS WHERE NAME = 'z'"));
        if (transaction) {
            ASSERT_EQ(QE_OK, Rollback(f.conn()));
            EXPECT_EQ(atBegin, qetest::Snapshot(f.dir()));
        }
    }
}

TEST(DbfTransactionTest, TwoConnectionsShareADirectory) {
    // Writers exclude each other through the table's lock; appends and unique keys stay sound between them.
    qetest::DbfFixture f("LOCKTIMEOUT=0;");
    MakeTables(f.conn());
    HCONN other = f.Connect("LOCKTIMEOUT=0;");
    ASSERT_NE(0, other) << LastMessage();
    EXPECT_EQ((std::vector<std::string>{"3"}), qetest::Rows(other, "SELECT COUNT(*) FROM ORDERS"));

    ASSERT_EQ(QE_OK, BeginTrans(f.conn()));
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO ORDERS (NAME) VALUES ('d')"));
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(other, "INSERT INTO ORDERS (NAME) VALUES ('e')"));
    EXPECT_EQ(QE_ERR_LOCKED, LastNativeCode());
    EXPECT_NE(std::string::npos, LastMessage().find("locked by another user")) << LastMessage();
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(other, "DROP TABLE ORDERS")) << "nor can it drop the table";
    EXPECT_EQ(QE_OK, qetest::Exec(other, "INSERT INTO OLDT (X) VALUES ('y')")) << "other tables are free";
    ASSERT_EQ(QE_OK, Commit(f.conn()));

    // Appends from both sides, each seeing the other's records.
    ASSERT_EQ(QE_OK, qetest::Exec(other, "INSERT INTO ORDERS (NAME) VALUES ('e')")) << LastMessage();
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "INSERT INTO ORDERS (NAME) VALUES ('f')")) << LastMessage();
    std::vector<std::string> all = {"1|a", "2|b", "3|c", "4|d", "5|e", "6|f"};
    EXPECT_EQ(all, qetest::Rows(f.conn(), "SELECT ROWID, NAME FROM ORDERS"));
    EXPECT_EQ(all, qetest::Rows(other, "SELECT ROWID, NAME FROM ORDERS"));

    // Keys written by one connection are refused to the other, and an index made by one binds the other.
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(other, "INSERT INTO ORDERS (NAME) VALUES ('f')"));
    EXPECT_EQ(dbf::DBF_ERR_DUPLICATE, LastNativeCode()) << LastMessage();
    EXPECT_EQ(QE_OK, qetest::Exec(other, "INSERT INTO OLDT (X) VALUES ('y')")) << "BYX is not unique";
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "DELETE FROM OLDT WHERE X = 'y'"));
    ASSERT_EQ(QE_OK, qetest::Exec(f.conn(), "CREATE UNIQUE INDEX BYX2 ON OLDT (X)")) << LastMessage();
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(other, "INSERT INTO OLDT (X) VALUES ('x')"));
    EXPECT_EQ(dbf::DBF_ERR_DUPLICATE, LastNativeCode()) << LastMessage();

    // A row another connection deleted is gone from a result made before.
    HSTMT s = Execute(f.conn(), "SELECT NAME FROM ORDERS");
    ASSERT_NE(0, s);
    ASSERT_EQ(QE_OK, qetest::Exec(other, "DELETE FROM ORDERS WHERE NAME = 'b'"));
    EXPECT_EQ(QE_OK, FetchRow(s, 1));
    EXPECT_EQ(QE_DATASOURCE, FetchRow(s, 2));
    EXPECT_EQ(QE_ERR_ROW_GONE, LastNativeCode());
    EXPECT_EQ(QE_OK, FetchNext(s));
    EXPECT_EQ("c", qetest::RowText(s));
    EndStatement(s);
    Disconnect(other);
}

} // namespace
