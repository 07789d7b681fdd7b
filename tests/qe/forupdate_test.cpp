// Rows selected again FOR UPDATE OF are written optimistically on every
// kind of data source: through the re-select only while they still hold what
// was read.
#include <gtest/gtest.h>

#include "platform/qe/qe.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

std::string First(HCONN c, const std::string& sql) {
    std::vector<std::string> rows = qetest::Rows(c, sql);
    return rows.empty() ? "(no row)" : rows[0];
}

// What another user does between the re-select FOR UPDATE and the write, and
// what the write through the re-select then gives.
struct RaceCase {
    const char* what;
    const char* other;  // the other connection's statement, or null
    bool remove;        // the write is a delete rather than a change
    long native;        // 0: the write succeeds
    const char* after;  // the row's B afterwards, or "(no row)"
};

TEST(ForUpdateTest, WritesOnlyWhileTheRowIsAsRead) {
    // Claim: a row re-selected FOR UPDATE OF is changed or deleted through
    // the re-select only while it still holds what was read; a change by
    // another user in between is refused, not overwritten, on every kind.
    const RaceCase cases[] = {
        {"nobody else", nullptr, false, 0, "20"},
        {"another changed a checked column", "UPDATE T SET B = 11 WHERE A = 'x'", false, QE_ERR_ROW_CHANGED, "11"},
        {"another changed a column not checked", "UPDATE T SET C = 'z' WHERE A = 'x'", false, 0, "20"},
        {"another deleted the row", "DELETE FROM T WHERE A = 'x'", false, QE_ERR_ROW_GONE, "(no row)"},
        {"a delete, nobody else", nullptr, true, 0, "(no row)"},
        {"a delete after another's change", "UPDATE T SET B = 12 WHERE A = 'x'", true, QE_ERR_ROW_CHANGED, "12"},
    };
    struct Source {
        const char* dsn;
        std::string connect;
        const char* create;
    };
    tbytest::DataSourceHome home;
    tbytest::TempDir dbf;
    ASSERT_EQ(QE_OK, Start());
    const Source sources[] = {
        {"QEDBM", "DSN=QEDBM;DB=RACE;UID=CLERK;", "CREATE TABLE T (A CHAR(3),B DECIMAL(9,0),C CHAR(3))"},
        {"QEOR", "DSN=QEOR;SRVR=RACE;UID=CLERK;", "CREATE TABLE T (A CHAR(3),B NUMBER(9,0),C CHAR(3))"},
        {"QEDBF", "DSN=QEDBF;DB=" + dbf.path() + ";", "CREATE TABLE T (A CHAR(3),B NUMERIC(9,0),C CHAR(3))"},
    };
    for (const Source& s : sources) {
        for (const RaceCase& rc : cases) {
            std::string context = std::string(s.dsn) + ": " + rc.what;
            HCONN mine = qe::Connect(s.connect.c_str());
            HCONN theirs = qe::Connect(s.connect.c_str());
            ASSERT_TRUE(mine && theirs) << context << ": " << LastMessage();
            qetest::Exec(mine, "DROP TABLE T");
            ASSERT_EQ(QE_OK, qetest::Exec(mine, s.create)) << context << ": " << LastMessage();
            ASSERT_EQ(QE_OK, qetest::Exec(mine, "INSERT INTO T (A,B,C) VALUES ('x',10,'c')")) << LastMessage();
            HSTMT st = Execute(mine, "SELECT A,B FROM T WHERE A = 'x' AND B = 10 FOR UPDATE OF A,B");
            ASSERT_NE(0, st) << context << ": " << LastMessage();
            ASSERT_EQ(QE_OK, FetchNext(st)) << context;
            if (rc.other) {
                ASSERT_EQ(QE_OK, qetest::Exec(theirs, rc.other)) << context << ": " << LastMessage();
            }
            short status;
            if (rc.remove) {
                status = DeleteRow(st);
            } else {
                SetColumn(st, 2, "", "20");
                status = PostRow(st);
            }
            EXPECT_EQ(rc.native == 0 ? QE_OK : QE_DATASOURCE, status) << context << ": " << LastMessage();
            EXPECT_EQ(rc.native, LastNativeCode()) << context << ": " << LastMessage();
            if (rc.native) {
                EXPECT_EQ(std::string("Data in record has been changed or deleted by another user.  ") +
                              (rc.remove ? "Requery the data to see updates."
                                         : "You must requery the data before you can update it."),
                          LastMessage())
                    << context;
            }
            EndStatement(st);
            EXPECT_EQ(rc.after, First(theirs, "SELECT B FROM T WHERE A = 'x'")) << context;
            Disconnect(mine);
            Disconnect(theirs);
        }
    }
    End();
}

} // namespace
