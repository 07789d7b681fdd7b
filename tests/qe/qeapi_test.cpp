// Conformance of the library's roles on the dBASE driver: each table gives
// the SQL or argument that goes in and the status, native code and rows or
// text that come out, step by step on one connection.
#include "platform/qe/qe.h"

#include <gtest/gtest.h>

#include "platform/qe/dbffile.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

// The values index the table in RoleName, so a role added or moved here has to be added or moved
// there at the same place.
enum Role {
    kExec,      // Execute(arg); the statement becomes the current one
    kCatalog,   // ColumnCatalog(arg)
    kOption,    // SetStatementOption(n)
    kEnd,       // EndStatement(current)
    kNext,      // FetchNext; out: the row
    kPrev,      // FetchPrevious; out: the row
    kRow,       // FetchRow(n); out: the row
    kCount,     // RowCount; out: the number
    kNumber,    // RowNumber; out: the number
    kColumn,    // GetColumn(n, picture arg); out: the text
    kSet,       // SetColumn(n, "", arg)
    kSetDate,   // SetColumn(n, "m/d/yyyy h:m:s.ss", arg)
    kSetNull,   // SetNull(n)
    kNewRow,    // NewRow(n)
    kPost,      // PostRow
    kDelete,    // DeleteRow
    kBegin,
    kCommit,
    kRollback,
};

// One row of a test table: what to call, with which argument, and the status, native code and text
// it has to leave. Fields that a role does not use are null or 0. Strings built inside a table,
// such as the long texts in Columns, live until the RunSteps call returns, so the bare pointers
// stay good.
struct Step {
    Role role;
    const char* arg;
    long n;
    short status;
    long native;
    const char* out;  // null: not checked
};

const char* RoleName(Role r) {
    static const char* names[] = {"Execute", "ColumnCatalog", "SetStatementOption", "EndStatement", "FetchNext",
                                  "FetchPrevious", "FetchRow", "RowCount", "RowNumber", "GetColumn", "SetColumn",
                                  "SetColumn (date picture)", "SetNull", "NewRow", "PostRow", "DeleteRow",
                                  "BeginTrans", "Commit", "Rollback"};
    return names[r];
}

// Runs the steps on conn; each mismatch names the step.
void RunSteps(HCONN conn, const std::vector<Step>& steps) {
    // 0 stands for no statement. Steps still pass it on to the library, which is how ending a
    // statement twice is tested.
    HSTMT current = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        std::string context = "step " + std::to_string(i + 1) + " " + RoleName(s.role) + "(" +
                              (s.arg ? s.arg : "") + ", " + std::to_string(s.n) + ")";
        std::string got;
        HSTMT made = 0;
        // Statuses returned by the calls are dropped here; the outcome is read from LastStatus
        // after the switch, the same way for each role.
        switch (s.role) {
        case kExec: made = Execute(conn, s.arg); break;
        case kCatalog: made = ColumnCatalog(conn, s.arg); break;
        case kOption: SetStatementOption(conn, static_cast<int>(s.n)); break;
        case kEnd:
            EndStatement(current);
            // The handle is kept when ending fails. After a success it is 0, so a second kEnd
            // passes 0 and has to get QE_ERR_BAD_STATEMENT.
            if (LastStatus() == QE_OK) current = 0;
            break;
        case kNext: FetchNext(current); break;
        case kPrev: FetchPrevious(current); break;
        case kRow: FetchRow(current, s.n); break;
        case kCount: got = std::to_string(RowCount(current)); break;
        case kNumber: got = std::to_string(RowNumber(current)); break;
        case kColumn: {
            const char* text = nullptr;
            GetColumn(current, static_cast<int>(s.n), s.arg ? s.arg : "", &text);
            // The text has to be non-null even after a failed call, since a std::string cannot be
            // built from null; the tables expect an empty text for a missing row or a bad column.
            got = text;
            break;
        }
        case kSet: SetColumn(current, static_cast<int>(s.n), "", s.arg); break;
        case kSetDate: SetColumn(current, static_cast<int>(s.n), "m/d/yyyy h:m:s.ss", s.arg); break;
        case kSetNull: SetNull(current, static_cast<int>(s.n)); break;
        case kNewRow: NewRow(current, s.n); break;
        case kPost: PostRow(current); break;
        case kDelete: DeleteRow(current); break;
        case kBegin: BeginTrans(conn); break;
        case kCommit: Commit(conn); break;
        case kRollback: Rollback(conn); break;
        }
        // All three are read at once, before EndStatement or the reading of a row below makes
        // further library calls that can set them anew.
        short status = LastStatus();
        long native = LastNativeCode();
        std::string message = LastMessage();
        if (s.role == kExec || s.role == kCatalog) {
            EXPECT_EQ(made != 0, status == QE_OK) << context << ": a handle exactly on success";
            if (made) {
                // The old statement ends only after the new one exists, so a failed Execute leaves
                // the earlier statement current for the next step.
                if (current) EndStatement(current);
                current = made;
            }
        }
        EXPECT_EQ(s.status, status) << context << ": status (message: " << message << ")";
        EXPECT_EQ(s.native, native) << context << ": native code (message: " << message << ")";
        if (status == QE_DATASOURCE) {
            EXPECT_FALSE(message.empty()) << context << ": a failure has a message";
        }
        if (s.out) {
            // Row steps read the columns only after a successful fetch; past either end the text
            // is empty.
            if (s.role == kNext || s.role == kPrev || s.role == kRow)
                got = status == QE_OK ? qetest::RowText(current) : "";
            EXPECT_EQ(s.out, got) << context;
        }
    }
    if (current) EndStatement(current);
}

class QeApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(0, f_.conn()) << LastMessage();
        ASSERT_EQ(QE_OK, qetest::Exec(f_.conn(), "CREATE TABLE CUST (NAME CHAR(20),CITY CHAR(15),AMOUNT NUMERIC(19,2),"
                                                 "BORN DATE,OK LOGICAL,NOTES MEMO)"))
            << LastMessage();
        // Record numbers follow this order, Adams 1, Baker 2, Clark 3, and the tests select by
        // them. Columns left out become NULL, so Baker has no date, flag or notes and Clark no
        // city, date or notes. OK takes the values 1, NULL and 0, which makes one group each in
        // the grouping query.
        const char* rows[] = {
            "INSERT INTO CUST (NAME,CITY,AMOUNT,BORN,OK,NOTES) VALUES ('Adams','Boston',10.5,'1994-05-06',1,'first')",
            "INSERT INTO CUST (NAME,CITY,AMOUNT) VALUES ('Baker','Denver',-2)",
            "INSERT INTO CUST (NAME,AMOUNT,OK) VALUES ('Clark',7,0)",
        };
        for (const char* sql : rows) ASSERT_EQ(QE_OK, qetest::Exec(f_.conn(), sql)) << sql << ": " << LastMessage();
    }
    qetest::DbfFixture f_;
};

// Stands outside the fixture because it has to try Connect before Start, and the fixture comes
// with a connection already open.
TEST(QeConnectTest, ConnectStrings) {
    // Connect strings: which connect, and the native code of those that do not.
    tbytest::TempDir dir;
    EXPECT_EQ(0, Connect(("DSN=QEDBF;DB=" + dir.path()).c_str())) << "before Start";
    EXPECT_EQ(QE_ERR_NOT_STARTED, LastNativeCode());
    Start();
    std::string upper = dir.path();
    // The cast matters: toupper is undefined for a negative char, which a path with bytes above
    // 127 can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct {
        std::string text;
        long native;  // 0: connects
    } cases[] = {
        {"DSN=QEDBF;DB=" + dir.path() + ";", 0},
        {"dsn=QEDBF;db=" + upper + ";UID=;PWD=;", 0},  // upper-cased path, found without regard to case
        {"DSN=QEDBF;", 0},                               // the current directory
        {"DSN=NOSUCH;", QE_ERR_CONNECT_STRING},
        {"DB=" + dir.path(), QE_ERR_CONNECT_STRING},
        {"DSN=QEDBF;GARBAGE", QE_ERR_CONNECT_STRING},
        {"DSN=QEDBF;DB=" + dir.path() + "/missing", dbf::DBF_ERR_NO_DIRECTORY},
        {"DSN=QEDBF;DB=" + dir.path() + ";LOCKTIMEOUT=soon", QE_ERR_CONNECT_STRING},
    };
    for (const auto& c : cases) {
        HCONN h = Connect(c.text.c_str());
        EXPECT_EQ(c.native == 0, h != 0) << c.text << ": " << LastMessage();
        EXPECT_EQ(c.native, LastNativeCode()) << c.text;
        if (h) {
            EXPECT_EQ(QE_OK, Disconnect(h));
        }
    }
    EXPECT_EQ(QE_DATASOURCE, Disconnect(999)) << "unknown connection";
    EXPECT_EQ(QE_ERR_BAD_CONNECTION, LastNativeCode());
    EXPECT_EQ(QE_OK, End());
}

TEST_F(QeApiTest, ExecuteAndEnd) {
    // Execute: statements in the library's set run, others are refused with their own codes.
    RunSteps(f_.conn(), {
        {kExec, "SELECT NAME FROM CUST", 0, QE_OK, 0, nullptr},
        {kEnd, nullptr, 0, QE_OK, 0, nullptr},
        {kEnd, nullptr, 0, QE_DATASOURCE, QE_ERR_BAD_STATEMENT, nullptr},
        {kExec, "SELECT NAME FROM CUST;", 0, QE_OK, 0, nullptr},
        {kExec, "SELECT NAME FROM CUST; DROP TABLE CUST", 0, QE_DATASOURCE, QE_ERR_UNSUPPORTED, nullptr},
        {kExec, "PRAGMA table_info(CUST)", 0, QE_DATASOURCE, QE_ERR_UNSUPPORTED, nullptr},
        {kExec, "ATTACH DATABASE 'x.db' AS x", 0, QE_DATASOURCE, QE_ERR_UNSUPPORTED, nullptr},
        {kExec, "ALTER TABLE CUST PRIMARY KEY (NAME)", 0, QE_DATASOURCE, QE_ERR_UNSUPPORTED, nullptr},
        {kExec, "SELECT NAME FROM CUST WHERE NAME = 'x", 0, QE_DATASOURCE, QE_ERR_SYNTAX, nullptr},
        {kExec, "SELECT NAME FROM CUST WHERE (NAME = 'x'", 0, QE_DATASOURCE, QE_ERR_SYNTAX, nullptr},
        {kExec, "SELECT NOPE FROM CUST", 0, QE_DATASOURCE, QE_ERR_ENGINE_BASE + 1, nullptr},
        {kExec, "SELECT NAME FROM NOSUCH", 0, QE_DATASOURCE, dbf::DBF_ERR_NO_TABLE, nullptr},
        {kExec, "UPDATE CUST SET CITY = 'Austin' WHERE NAME = 'Clark'", 0, QE_OK, 0, nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "1"},
        {kExec, "DELETE FROM CUST WHERE 1=2", 0, QE_OK, 0, nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "0"},
        {kNext, nullptr, 0, QE_END, 0, nullptr},
        {kOption, nullptr, 107, QE_DATASOURCE, QE_ERR_BAD_OPTION, nullptr},
    });
}

// Descending order makes Clark row 1, Baker row 2 and Adams row 3. The row number is 0 before the
// first fetch and 4 once FetchNext has run past row 3; from there FetchPrevious returns to Adams.
// Asking for row 4 or row 0 gives QE_END and leaves no current row, so the GetColumn that follows
// fails with QE_ERR_NO_ROW until FetchRow(1) finds a row again. RowCount is complete before
// anything is fetched.
TEST_F(QeApiTest, Fetching) {
    // Fetch next, previous and row n, with the row count right after execute and the row number.
    for (int option : {QE_OPTION_UPDATABLE, QE_OPTION_READ_ONLY}) {
        SCOPED_TRACE(option);
        // The option is set on the connection and has to come before Execute, so that the
        // statement is made under it; both settings must fetch alike.
        SetStatementOption(f_.conn(), option);
        RunSteps(f_.conn(), {
            {kExec, "SELECT A.NAME, A.ROWID FROM CUST A ORDER BY A.NAME DESC", 0, QE_OK, 0, nullptr},
            {kCount, nullptr, 0, QE_OK, 0, "3"},
            {kNumber, nullptr, 0, QE_OK, 0, "0"},
            {kPrev, nullptr, 0, QE_END, 0, nullptr},
            {kNext, nullptr, 0, QE_OK, 0, "Clark|3"},
            {kNext, nullptr, 0, QE_OK, 0, "Baker|2"},
            {kNumber, nullptr, 0, QE_OK, 0, "2"},
            {kPrev, nullptr, 0, QE_OK, 0, "Clark|3"},
            {kRow, nullptr, 3, QE_OK, 0, "Adams|1"},
            {kNext, nullptr, 0, QE_END, 0, nullptr},
            {kNumber, nullptr, 0, QE_OK, 0, "4"},
            {kPrev, nullptr, 0, QE_OK, 0, "Adams|1"},
            {kRow, nullptr, 4, QE_END, 0, nullptr},
            {kRow, nullptr, 0, QE_END, 0, nullptr},
            {kColumn, "", 1, QE_DATASOURCE, QE_ERR_NO_ROW, ""},
            {kRow, nullptr, 1, QE_OK, 0, "Clark|3"},
        });
    }
    // The loop ends with read-only set, so the option is put back. In the join, A.ROWID = B.ROWID
    // + 1 pairs Baker (2) with Adams (1) and Clark (3) with Baker (2), which makes two rows.
    // Sorting the groups by OK puts NULL first, then 0 and 1.
    SetStatementOption(f_.conn(), QE_OPTION_UPDATABLE);
    // Results that are not of one table: a join, grouping, an empty result.
    RunSteps(f_.conn(), {
        {kExec, "SELECT A.NAME, B.NAME FROM CUST A, CUST B WHERE A.ROWID = B.ROWID + 1 ORDER BY A.NAME", 0, QE_OK, 0,
         nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "2"},
        {kRow, nullptr, 2, QE_OK, 0, "Clark|Baker"},
        {kPrev, nullptr, 0, QE_OK, 0, "Baker|Adams"},
        {kExec, "SELECT OK, COUNT(*), SUM(AMOUNT) FROM CUST GROUP BY OK HAVING COUNT(*) > 0 ORDER BY 1", 0, QE_OK, 0,
         nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "3"},
        {kNext, nullptr, 0, QE_OK, 0, "NULL|1|-2"},
        {kNext, nullptr, 0, QE_OK, 0, "0|1|7"},
        {kNext, nullptr, 0, QE_OK, 0, "1|1|10.5"},
        {kExec, "SELECT NAME FROM CUST WHERE 1=2", 0, QE_OK, 0, nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "0"},
        {kNext, nullptr, 0, QE_END, 0, nullptr},
    });
}

// Reading a column again after QE_MORE carries on where the last piece ended: 20000 bytes come as
// 8192, 8192 and 3616, and only the last piece gives QE_OK. A picture leaves a column that is no
// date as it is, here Adams. Columns count from 1, so 0 and 7 both lie outside the six selected.
TEST_F(QeApiTest, Columns) {
    // Column as text: values, NULL (-2), a date with a picture, long text in pieces (-1), bad columns.
    std::string longText(20000, 'x');
    // Index 8191 is the last byte of the first piece. The y there shows that this piece ends
    // exactly at 8192 bytes and that the second is not the first over again.
    longText[8191] = 'y';
    ASSERT_EQ(QE_OK, qetest::Exec(f_.conn(), "UPDATE CUST SET NOTES = '" + longText + "' WHERE NAME = 'Baker'"));
    RunSteps(f_.conn(), {
        {kExec, "SELECT NAME, AMOUNT, BORN, OK, NOTES, CITY FROM CUST WHERE ROWID = 1", 0, QE_OK, 0, nullptr},
        {kNext, nullptr, 0, QE_OK, 0, "Adams|10.5|1994-05-06 00:00:00.000000|1|first|Boston"},
        {kColumn, "", 3, QE_OK, 0, "1994-05-06 00:00:00.000000"},
        {kColumn, "m/d/yyyy h:m:s.ss", 3, QE_OK, 0, "5/6/1994 0:0:0.00"},
        {kColumn, "m/d/yyyy h:m:s.ss", 1, QE_OK, 0, "Adams"},
        {kColumn, "", 0, QE_DATASOURCE, QE_ERR_BAD_COLUMN, ""},
        {kColumn, "", 7, QE_DATASOURCE, QE_ERR_BAD_COLUMN, ""},
        {kExec, "SELECT NAME, BORN, NOTES, CITY FROM CUST WHERE NAME = 'Baker'", 0, QE_OK, 0, nullptr},
        {kNext, nullptr, 0, QE_OK, 0, nullptr},
        {kColumn, "", 2, QE_NULL, 0, ""},
        {kColumn, "", 3, QE_MORE, 0, std::string(8191, 'x').append("y").c_str()},
        {kColumn, "", 3, QE_MORE, 0, std::string(8192, 'x').c_str()},
        {kColumn, "", 3, QE_OK, 0, std::string(20000 - 16384, 'x').c_str()},
        {kColumn, "", 4, QE_OK, 0, "Denver"},
    });
}

TEST_F(QeApiTest, ColumnsAtOnceAgreeWithOneAtATime) {
    // Claim: every column that comes in one piece reads at once as GetColumn
    // gives it (NULL as -2); a long text says -1 and reads alone; no row or a
    // column outside the result fails them all.
    ASSERT_EQ(QE_OK, qetest::Exec(f_.conn(), "UPDATE CUST SET NOTES = '" + std::string(9000, 'n') + "' WHERE NAME = 'Baker'"));
    SetStatementOption(f_.conn(), QE_OPTION_UPDATABLE);
    HSTMT s = Execute(f_.conn(), "SELECT NAME, AMOUNT, BORN, OK, NOTES, CITY, ROWID FROM CUST");
    ASSERT_NE(0, s) << LastMessage();
    const char* texts[7];
    size_t lengths[7];
    short statuses[7];
    EXPECT_EQ(QE_DATASOURCE, GetColumns(s, 1, 7, texts, lengths, statuses)) << "before the first row";
    EXPECT_EQ(QE_ERR_NO_ROW, LastNativeCode());
    int rows = 0;
    while (FetchNext(s) == QE_OK) {
        SCOPED_TRACE(++rows);
        // The call as a whole gives QE_OK even when a column is NULL or too long; that shows only
        // in the column's own status.
        ASSERT_EQ(QE_OK, GetColumns(s, 1, 7, texts, lengths, statuses)) << LastMessage();
        std::vector<std::string> atOnce;
        // Copied out by length before the GetColumn calls below, so the comparison does not rest
        // on the library's pointers staying good across them.
        for (int i = 0; i < 7; ++i) atOnce.emplace_back(texts[i], lengths[i]);
        for (int i = 0; i < 7; ++i) {
            const char* one = nullptr;
            short status = GetColumn(s, i + 1, "", &one);
            if (statuses[i] == QE_MORE) {
                // The pieces are read to the end, so the column is finished before the row is read
                // again; their text is not compared here.
                EXPECT_EQ(QE_MORE, status) << "column " << i + 1 << " is read in pieces";
                while (status == QE_MORE) status = GetColumn(s, i + 1, "", &one);
                continue;
            }
            EXPECT_EQ(status, statuses[i]) << "column " << i + 1;
            EXPECT_EQ(std::string(one), atOnce[static_cast<size_t>(i)]) << "column " << i + 1;
        }
        // The records come as 1, 2, 3, with notes of 5 bytes, of 9000, which is more than the 8192
        // of one piece, and NULL. This has to be checked before the next call overwrites the
        // statuses.
        EXPECT_EQ(rows == 1 ? QE_OK : rows == 2 ? QE_MORE : QE_NULL, statuses[4]) << "only Baker's notes are long";
        // Columns 6 and 7 fill indexes 0 and 1, so texts[1] is ROWID, which equals the count of
        // rows read so far.
        EXPECT_EQ(QE_OK, GetColumns(s, 6, 2, texts, lengths, statuses));
        EXPECT_EQ(std::to_string(rows), std::string(texts[1], lengths[1])) << "the record number";
        // Columns 6, 7 and 8 are asked for and the result has 7, so the call fails although two of
        // the three exist.
        EXPECT_EQ(QE_DATASOURCE, GetColumns(s, 6, 3, texts, lengths, statuses));
        EXPECT_EQ(QE_ERR_BAD_COLUMN, LastNativeCode());
    }
    // The loop ends on any status but QE_OK, so without this count an error at the first fetch
    // would go unnoticed.
    EXPECT_EQ(3, rows);
    EndStatement(s);
}

// A refused PostRow keeps the pending row, so each SetColumn after it replaces only the bad value
// until Evans is accepted. On the way there, 11.257 is rounded to the column's two decimals,
// 11.26, and the computed column follows with 22.52; ROWID and computed columns cannot be set; a
// new row goes at the row count plus 1, so with three rows 3 is refused and 4 taken; after row 2
// is deleted, next gives Clark and previous gives Adams. The date column drops the time
// 23:59:58.5.
TEST_F(QeApiTest, ChangingRows) {
    // Set a column or NULL on the current or pending row, post, delete: through a result of one table.
    RunSteps(f_.conn(), {
        {kExec, "SELECT A.NAME, A.AMOUNT, A.ROWID, A.AMOUNT * 2 FROM CUST A ORDER BY A.NAME", 0, QE_OK, 0, nullptr},
        {kSet, "x", 1, QE_DATASOURCE, QE_ERR_NO_ROW, nullptr},
        {kNext, nullptr, 0, QE_OK, 0, "Adams|10.5|1|21"},
        {kSet, "11.257", 2, QE_OK, 0, nullptr},
        {kSet, "1", 4, QE_DATASOURCE, QE_ERR_READ_ONLY, nullptr},
        {kSet, "9", 3, QE_DATASOURCE, QE_ERR_READ_ONLY, nullptr},
        {kPost, nullptr, 0, QE_OK, 0, nullptr},
        {kColumn, "", 2, QE_OK, 0, "11.26"},
        {kColumn, "", 4, QE_OK, 0, "22.52"},
        {kNext, nullptr, 0, QE_OK, 0, "Baker|-2|2|-4"},
        {kSetNull, nullptr, 2, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_OK, 0, nullptr},
        {kColumn, "", 2, QE_NULL, 0, ""},
        {kNewRow, nullptr, 3, QE_DATASOURCE, QE_ERR_PENDING_ROW, nullptr},
        {kNewRow, nullptr, 4, QE_OK, 0, nullptr},
        {kSet, "Dunn", 1, QE_OK, 0, nullptr},
        {kSet, "3", 2, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_OK, 0, nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "4"},
        {kNumber, nullptr, 0, QE_OK, 0, "4"},
        {kColumn, "", 3, QE_OK, 0, "4"},
        {kRow, nullptr, 2, QE_OK, 0, "Baker|NULL|2|NULL"},
        {kDelete, nullptr, 0, QE_OK, 0, nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "3"},
        {kNext, nullptr, 0, QE_OK, 0, "Clark|7|3|14"},
        {kPrev, nullptr, 0, QE_OK, 0, "Adams|11.26|1|22.52"},
        {kDelete, nullptr, 0, QE_OK, 0, nullptr},
        {kDelete, nullptr, 0, QE_DATASOURCE, QE_ERR_NO_ROW, nullptr},
        {kNext, nullptr, 0, QE_OK, 0, "Clark|7|3|14"},
        {kExec, "SELECT NAME FROM CUST ORDER BY NAME", 0, QE_OK, 0, nullptr},
        {kNext, nullptr, 0, QE_OK, 0, "Clark"},
        {kNext, nullptr, 0, QE_OK, 0, "Dunn"},
        {kNext, nullptr, 0, QE_END, 0, nullptr},
        // What cannot be changed: read-only statements, results of several tables, bad values.
        {kOption, nullptr, QE_OPTION_READ_ONLY, QE_OK, 0, nullptr},
        {kExec, "SELECT NAME FROM CUST", 0, QE_OK, 0, nullptr},
        {kNext, nullptr, 0, QE_OK, 0, "Clark"},
        {kSet, "x", 1, QE_DATASOURCE, QE_ERR_READ_ONLY, nullptr},
        {kDelete, nullptr, 0, QE_DATASOURCE, QE_ERR_READ_ONLY, nullptr},
        {kOption, nullptr, QE_OPTION_UPDATABLE, QE_OK, 0, nullptr},
        {kExec, "SELECT DISTINCT NAME FROM CUST", 0, QE_OK, 0, nullptr},
        {kNext, nullptr, 0, QE_OK, 0, nullptr},
        {kSet, "x", 1, QE_DATASOURCE, QE_ERR_READ_ONLY, nullptr},
        {kExec, "SELECT NAME, AMOUNT, BORN, OK FROM CUST WHERE 1=2", 0, QE_OK, 0, nullptr},
        {kNewRow, nullptr, 1, QE_OK, 0, nullptr},
        {kSet, "abc", 2, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_DATASOURCE, dbf::DBF_ERR_BAD_VALUE, nullptr},
        {kSet, "123456789012345678.5", 2, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_DATASOURCE, dbf::DBF_ERR_TOO_WIDE, nullptr},
        {kSet, "1", 2, QE_OK, 0, nullptr},
        {kSet, "31.02.1999", 3, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_DATASOURCE, dbf::DBF_ERR_BAD_VALUE, nullptr},
        {kSet, "1999-02-28", 3, QE_OK, 0, nullptr},
        {kSet, "maybe", 4, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_DATASOURCE, dbf::DBF_ERR_BAD_VALUE, nullptr},
        {kSet, "T", 4, QE_OK, 0, nullptr},
        {kSet, "A name longer than twenty bytes", 1, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_DATASOURCE, dbf::DBF_ERR_TOO_WIDE, nullptr},
        {kSet, "Evans", 1, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_OK, 0, nullptr},
        {kColumn, "", 3, QE_OK, 0, "1999-02-28 00:00:00.000000"},
        {kColumn, "", 4, QE_OK, 0, "1"},
        // A date-time set through the reading picture.
        {kSetDate, "13/45/2001", 3, QE_DATASOURCE, QE_ERR_BAD_VALUE, nullptr},
        {kSetDate, "12/31/2001 23:59:58.5", 3, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_OK, 0, nullptr},
        {kColumn, "", 3, QE_OK, 0, "2001-12-31 00:00:00.000000"},
        {kColumn, "m/d/yyyy h:m:s.ss", 3, QE_OK, 0, "12/31/2001 0:0:0.00"},
    });
}

// The second Adams is record 4, and deleting it lets the index be made. An index name in use, a
// memo column and an unknown column are each refused as a bad definition. A row may keep its own
// key: setting Adams to Adams passes. Clark can become Baker only after the old Baker is deleted,
// so a deleted record gives up its key. Two names then remain, Adams and the renamed Baker, and a
// pending row is held to the index just as an INSERT is.
TEST_F(QeApiTest, UniqueIndex) {
    // CREATE UNIQUE INDEX refuses existing duplicates and every later write that would make one.
    RunSteps(f_.conn(), {
        {kExec, "INSERT INTO CUST (NAME) VALUES ('Adams')", 0, QE_OK, 0, nullptr},
        {kExec, "CREATE UNIQUE INDEX BYNAME ON CUST (NAME)", 0, QE_DATASOURCE, dbf::DBF_ERR_DUPLICATE, nullptr},
        {kExec, "DELETE FROM CUST WHERE ROWID = 4", 0, QE_OK, 0, nullptr},
        {kExec, "CREATE UNIQUE INDEX BYNAME ON CUST (NAME DESC)", 0, QE_OK, 0, nullptr},
        {kExec, "CREATE INDEX BYNAME ON CUST (CITY)", 0, QE_DATASOURCE, dbf::DBF_ERR_DEFINITION, nullptr},
        {kExec, "CREATE INDEX BYNOTE ON CUST (NOTES)", 0, QE_DATASOURCE, dbf::DBF_ERR_DEFINITION, nullptr},
        {kExec, "CREATE INDEX BYCITY ON CUST (CITY, NOPE)", 0, QE_DATASOURCE, dbf::DBF_ERR_DEFINITION, nullptr},
        {kExec, "CREATE INDEX BYCITY ON CUST (CITY)", 0, QE_OK, 0, nullptr},
        {kExec, "INSERT INTO CUST (NAME) VALUES ('Adams')", 0, QE_DATASOURCE, dbf::DBF_ERR_DUPLICATE, nullptr},
        {kExec, "UPDATE CUST SET NAME = 'Baker' WHERE NAME = 'Clark'", 0, QE_DATASOURCE, dbf::DBF_ERR_DUPLICATE,
         nullptr},
        {kExec, "INSERT INTO CUST (CITY) VALUES ('Boston')", 0, QE_OK, 0, nullptr},
        {kExec, "INSERT INTO CUST (CITY) VALUES ('Boston')", 0, QE_OK, 0, nullptr},  // NULL keys never clash
        {kExec, "UPDATE CUST SET NAME = 'Adams' WHERE NAME = 'Adams'", 0, QE_OK, 0, nullptr},
        {kExec, "DELETE FROM CUST WHERE NAME = 'Baker'", 0, QE_OK, 0, nullptr},
        {kExec, "UPDATE CUST SET NAME = 'Baker' WHERE NAME = 'Clark'", 0, QE_OK, 0, nullptr},
        {kExec, "SELECT NAME FROM CUST WHERE NAME IS NOT NULL ORDER BY NAME", 0, QE_OK, 0, nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "2"},
        {kExec, "SELECT NAME FROM CUST WHERE 1=2", 0, QE_OK, 0, nullptr},
        {kNewRow, nullptr, 1, QE_OK, 0, nullptr},
        {kSet, "Adams", 1, QE_OK, 0, nullptr},
        {kPost, nullptr, 0, QE_DATASOURCE, dbf::DBF_ERR_DUPLICATE, nullptr},
    });
}

// A refused second Begin leaves the first transaction running: the rollback after it brings Adams
// back and removes Dunn, so three rows remain. The next transaction begins while a SELECT still
// stands on its first row, and Dunn is found once after the commit, since the first one was
// undone.
TEST_F(QeApiTest, Transactions) {
    // Begin, commit and roll back, and the codes of a second begin and of an end without begin.
    RunSteps(f_.conn(), {
        {kCommit, nullptr, 0, QE_DATASOURCE, QE_ERR_NO_TRANSACTION, nullptr},
        {kRollback, nullptr, 0, QE_DATASOURCE, QE_ERR_NO_TRANSACTION, nullptr},
        {kBegin, nullptr, 0, QE_OK, 0, nullptr},
        {kBegin, nullptr, 0, QE_DATASOURCE, QE_ERR_IN_TRANSACTION, nullptr},
        {kExec, "DELETE FROM CUST WHERE NAME = 'Adams'", 0, QE_OK, 0, nullptr},
        {kExec, "INSERT INTO CUST (NAME) VALUES ('Dunn')", 0, QE_OK, 0, nullptr},
        {kRollback, nullptr, 0, QE_OK, 0, nullptr},
        {kExec, "SELECT NAME FROM CUST ORDER BY NAME", 0, QE_OK, 0, nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "3"},
        {kNext, nullptr, 0, QE_OK, 0, "Adams"},
        {kBegin, nullptr, 0, QE_OK, 0, nullptr},
        {kExec, "INSERT INTO CUST (NAME) VALUES ('Dunn')", 0, QE_OK, 0, nullptr},
        {kCommit, nullptr, 0, QE_OK, 0, nullptr},
        {kExec, "SELECT NAME FROM CUST WHERE NAME = 'Dunn'", 0, QE_OK, 0, nullptr},
        {kCount, nullptr, 0, QE_OK, 0, "1"},
    });
}

TEST_F(QeApiTest, ColumnCatalog) {
    // The column catalog of a dBASE file: name (4), length (6), type (7), scale (10), nullable (11), remarks (12).
    ASSERT_EQ(QE_OK, qetest::Exec(f_.conn(), "CREATE TABLE ALLTYPES (C CHAR(26),N NUMERIC(19,2),F FLOAT(10,3),"
                                             "D DATE,L LOGICAL,M MEMO)"));
    // The table is made as ALLTYPES and found through the path of its file in lower case.
    HSTMT s = ColumnCatalog(f_.conn(), (f_.dir() + "/alltypes.dbf").c_str());
    ASSERT_NE(0, s) << LastMessage();
    // The length is not simply the declared width: CHAR(26) gives 27, NUMERIC(19,2) gives 20 and
    // FLOAT(10,3) gives 12. In the row of N, 3 is the type and 2 the scale. Rows follow the order
    // of CREATE TABLE.
    const char* expected[] = {"C|27|1|0|1|NULL", "N|20|3|2|1|NULL", "F|12|110|3|1|NULL",
                              "D|8|111|0|1|NULL", "L|1|3|0|1|NULL",  "M|10|100|0|1|NULL"};
    for (const char* row : expected) {
        ASSERT_EQ(QE_OK, FetchNext(s));
        std::string got;
        for (int col : {4, 6, 7, 10, 11, 12}) {
            const char* text = nullptr;
            short status = GetColumn(s, col, "", &text);
            // A NULL column hands back an empty text, so the word NULL is put in to tell it from a
            // value that is empty.
            got += (got.empty() ? "" : "|") + std::string(status == QE_NULL ? "NULL" : text);
        }
        EXPECT_EQ(row, got);
    }
    EXPECT_EQ(QE_END, FetchNext(s));
    const char* text = nullptr;
    // FetchNext has run past the end, so the position is set back to row 1 before column 3 is
    // read.
    FetchRow(s, 1);
    GetColumn(s, 3, "", &text);
    EXPECT_STREQ("ALLTYPES", text) << "column 3 names the table";
    EndStatement(s);
    EXPECT_EQ(0, ColumnCatalog(f_.conn(), "NOSUCH"));
    EXPECT_EQ(dbf::DBF_ERR_NO_TABLE, LastNativeCode());
}

// Brackets do two jobs: around a path they quote a table name, and with dt inside they hold a
// date-time value. A double-quoted word is a string, as in the search for Baker. Paths are taken
// with either slash and with or without the .dbf ending. LIKE minds case: 'a%' matches no name
// while 'A%' matches Adams.
TEST_F(QeApiTest, TableNamesAndDialect) {
    // Table names as bare names, files and paths in any case; the dialect's literals; FOR UPDATE OF.
    std::string d = f_.dir();
    struct {
        std::string sql;
        // The columns of a row are joined by |; an empty list means that no row may match.
        std::vector<std::string> rows;
    } cases[] = {
        {"SELECT NAME FROM cust WHERE ROWID = 1", {"Adams"}},
        {"SELECT NAME FROM CUST.DBF WHERE ROWID = 1", {"Adams"}},
        {"SELECT A.NAME FROM " + d + "/Cust.Dbf A WHERE A.ROWID = 1", {"Adams"}},
        {"SELECT NAME FROM [" + d + "/CUST] WHERE ROWID = 1", {"Adams"}},
        {"SELECT A.NAME FROM " + d + "\\CUST A WHERE A.NAME = \"Baker\"", {"Baker"}},
        {"SELECT NAME, ROWID FROM CUST WHERE NAME = 'Clark' AND AMOUNT = 7 FOR UPDATE OF NAME,AMOUNT", {"Clark|3"}},
        {"SELECT NAME FROM CUST WHERE BORN = [dt'1994-05-06 00:00:00.000000']", {"Adams"}},
        {"SELECT NAME FROM CUST WHERE NAME LIKE 'a%'", {}},
        {"SELECT NAME FROM CUST WHERE NAME LIKE 'A%' AND CITY IN ('Boston', 'x') AND AMOUNT BETWEEN 1 AND 20",
         {"Adams"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rows, qetest::Rows(f_.conn(), c.sql)) << c.sql;
}

} // namespace
