// Joins and equality conditions on dBASE tables answered by key lookups:
// each gives exactly the rows of the same statement written so that no
// lookup can be used, also after the table changed between two statements,
// in the middle of one, and in another process.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/qe/dbfdriver.h"
#include "platform/qe/qe.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

class DbfJoinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keys with duplicates, blanks (NULL), numbers in a text field and
        // deleted records, on both sides.
        ASSERT_EQ(QE_OK, Exec("CREATE TABLE " + T("A") + " (ID NUMERIC(6,0), K CHAR(8), N NUMERIC(6,0), F FLOAT(8,2))"));
        ASSERT_EQ(QE_OK, Exec("CREATE TABLE " + T("B") + " (ID NUMERIC(6,0), K CHAR(8), N NUMERIC(6,0), D DATE)"));
        for (int i = 1; i <= 60; ++i) {
            std::string k = i % 11 == 0 ? "NULL" : "'k" + std::to_string(i % 9) + "'";
            if (i % 13 == 0) k = "'" + std::to_string(i % 5) + "'";
            std::string n = i % 17 == 0 ? "NULL" : std::to_string(i % 7);
            ASSERT_EQ(QE_OK, Exec("INSERT INTO " + T("A") + " (ID, K, N, F) VALUES (" + std::to_string(i) + ", " + k +
                                  ", " + n + ", " + std::to_string(i % 4) + ".5)"));
        }
        for (int i = 1; i <= 45; ++i) {
            std::string k = i % 10 == 0 ? "NULL" : "'k" + std::to_string(i % 6) + "'";
            if (i % 8 == 0) k = "'" + std::to_string(i % 5) + "'";
            ASSERT_EQ(QE_OK, Exec("INSERT INTO " + T("B") + " (ID, K, N, D) VALUES (" + std::to_string(i) + ", " + k +
                                  ", " + std::to_string(i % 5) + ", [dt'2024-01-" + std::to_string(10 + i % 3) + "'])"));
        }
        ASSERT_EQ(QE_OK, Exec("DELETE FROM " + T("A") + " WHERE ID % 10 = 3"));
        ASSERT_EQ(QE_OK, Exec("DELETE FROM " + T("B") + " WHERE ID % 9 = 4"));
    }

    std::string T(const char* name) const { return db_.file(name); }
    short Exec(const std::string& sql) { return qetest::Exec(db_.conn(), sql); }
    static std::vector<std::string> Sorted(std::vector<std::string> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The rows of a statement with a condition, and of the statement with
    // the condition inside a function call, which the engine never offers to
    // the table as a lookup (a "+" before a column would drop its affinity
    // and change what compares equal).  looksUp: 1 a lookup must be used,
    // 0 none may be, -1 either.
    void ExpectSameAsScan(const std::string& select, const std::string& condition, int looksUp) {
        SCOPED_TRACE(select + " WHERE " + condition);
        uint64_t before = dbf::KeyMapLookups();
        std::vector<std::string> got = Sorted(qetest::Rows(db_.conn(), select + " WHERE " + condition));
        uint64_t lookups = dbf::KeyMapLookups() - before;
        std::vector<std::string> want =
            Sorted(qetest::Rows(db_.conn(), select + " WHERE coalesce(" + condition + ", 0)"));
        ASSERT_FALSE(want.empty()) << "a case that selects nothing shows nothing";
        ASSERT_EQ(std::string::npos, want[0].find("ERROR")) << want[0];
        EXPECT_EQ(want, got);
        if (looksUp == 1) {
            EXPECT_GT(lookups, 0u) << "the statement was meant to look keys up, not scan";
        } else if (looksUp == 0) {
            EXPECT_EQ(0u, lookups) << "no map can answer this comparison";
        }
    }

    qetest::DbfFixture db_;
};

TEST_F(DbfJoinTest, JoinsGiveTheRowsOfANestedScan) {
    // Claim: on numbers, texts, dates, mixed kinds and constants, a lookup
    // gives the rows a scan gives, NULLs and deleted records left out.
    const std::string ab = "SELECT a.ID, b.ID FROM " + T("A") + " a, " + T("B") + " b";
    // B inner, so that its column is the one looked up.
    const std::string inner = "SELECT a.ID, b.ID FROM " + T("A") + " a CROSS JOIN " + T("B") + " b";
    struct Case {
        std::string select, condition;
        int looksUp;
    } cases[] = {
        {ab, "b.N = a.N", 1},
        {ab, "b.K = a.K", 1},
        // Whole numbers against a float: 2.5 - 0.5 equals 2.
        {ab, "b.N = a.F - 0.5", 1},
        // A number field against a text field: the engine converts the text.
        {inner, "b.N = a.K", 1},
        // A text field against numbers: compared as the engine converts them, by scanning.
        {inner, "b.K = a.N", 0},
        {ab, "b.K = a.K COLLATE NOCASE", 0},
        {ab, "b.N = a.N AND b.K = a.K", 1},
        {ab, "b.K = a.K OR b.ID = a.ID", -1},
        {"SELECT b.ID FROM " + T("B") + " b", "b.K IN ('k1', 'k3', '2', 'none')", -1},
        {"SELECT b.ID, c.ID FROM " + T("B") + " b, " + T("B") + " c", "c.D = b.D", 1},
    };
    for (const Case& c : cases) ExpectSameAsScan(c.select, c.condition, c.looksUp);
}

TEST_F(DbfJoinTest, AChangeBetweenOrWithinStatementsIsSeen) {
    // Claim: after keys change, records go and come, the next join sees
    // it; an UPDATE whose condition looks keys up while it writes the same
    // table changes exactly the rows the scanning form changes.
    const std::string a = T("A"), b = T("B");
    const std::string join = "SELECT a.ID, b.ID FROM " + a + " a, " + b + " b WHERE b.K = a.K";
    const std::string scanned = "SELECT a.ID, b.ID FROM " + a + " a, " + b + " b WHERE +b.K = +a.K";
    std::vector<std::string> first = Sorted(qetest::Rows(db_.conn(), join));
    ASSERT_EQ(QE_OK, Exec("UPDATE " + b + " SET K = 'k7' WHERE ID < 20"));
    ASSERT_EQ(QE_OK, Exec("DELETE FROM " + b + " WHERE ID = 30"));
    ASSERT_EQ(QE_OK, Exec("INSERT INTO " + b + " (ID, K) VALUES (99, 'k4')"));
    std::vector<std::string> second = Sorted(qetest::Rows(db_.conn(), join));
    EXPECT_NE(first, second);
    EXPECT_EQ(Sorted(qetest::Rows(db_.conn(), scanned)), second);

    // The same update on a copy of B through the scanning form.
    ASSERT_EQ(QE_OK, Exec("CREATE TABLE " + T("C") + " (ID NUMERIC(6,0), K CHAR(8), N NUMERIC(6,0), D DATE)"));
    ASSERT_EQ(QE_OK, Exec("INSERT INTO " + T("C") + " SELECT ID, K, N, D FROM " + b));
    ASSERT_EQ(QE_OK, Exec("UPDATE " + b + " SET N = N + 100, K = 'k' || ID WHERE K IN (SELECT K FROM " + a +
                          " WHERE ID > 5)"));
    ASSERT_EQ(QE_OK, Exec("UPDATE " + T("C") + " SET N = N + 100, K = 'k' || ID WHERE +K IN (SELECT K FROM " + a +
                          " WHERE ID > 5)"));
    EXPECT_EQ(qetest::Rows(db_.conn(), "SELECT ID, K, N FROM " + T("C") + " ORDER BY ID"),
              qetest::Rows(db_.conn(), "SELECT ID, K, N FROM " + b + " ORDER BY ID"));
}

TEST_F(DbfJoinTest, AnotherProcessChangingTheTableIsSeen) {
    // Claim: a join that another process's write overtakes, between two
    // statements and between the rows of one open result, sees the write
    // as a scan would.
    const std::string a = T("A"), b = T("B");
    const std::string join = "SELECT a.ID, b.ID FROM " + a + " a, " + b + " b WHERE b.N = a.N ORDER BY a.ID, b.ID";
    const std::string scanned = "SELECT a.ID, b.ID FROM " + a + " a, " + b + " b WHERE +b.N = +a.N ORDER BY a.ID, b.ID";
    const std::string connect = "DSN=QEDBF;DB=" + db_.dir() + ";";
    auto changeElsewhere = [&](const std::string& sql) {
        int pid = qetest::SpawnChild([&] {
            Start();
            HCONN mine = Connect(connect.c_str());
            if (!mine) return 2;
            short rc = qetest::Exec(mine, sql);
            Disconnect(mine);
            End();
            return rc == QE_OK ? 0 : 1;
        });
        return qetest::WaitChild(pid);
    };
    std::vector<std::string> before = qetest::Rows(db_.conn(), join);
    ASSERT_EQ(0, changeElsewhere("UPDATE " + b + " SET N = 6 WHERE ID < 15"));
    std::vector<std::string> after = qetest::Rows(db_.conn(), join);
    EXPECT_NE(before, after);
    EXPECT_EQ(qetest::Rows(db_.conn(), scanned), after);

    // Within one statement: the outer table read in order, a few rows
    // fetched, the inner table changed, the rest fetched.
    const std::string streamed = "SELECT a.ID, b.ID FROM " + a + " a CROSS JOIN " + b + " b WHERE b.N = a.N";
    SetStatementOption(db_.conn(), QE_OPTION_READ_ONLY);
    HSTMT s = Execute(db_.conn(), streamed.c_str());
    ASSERT_NE(0, s) << LastMessage();
    std::vector<std::string> rows;
    for (int i = 0; i < 40 && FetchNext(s) == QE_OK; ++i) rows.push_back(qetest::RowText(s));
    ASSERT_EQ(40u, rows.size());
    std::string lastOuter = rows.back().substr(0, rows.back().find('|'));
    ASSERT_EQ(0, changeElsewhere("UPDATE " + b + " SET N = 0 WHERE N = 1 OR N = 6"));
    while (FetchNext(s) == QE_OK) rows.push_back(qetest::RowText(s));
    EndStatement(s);
    SetStatementOption(db_.conn(), QE_OPTION_UPDATABLE);
    // The rows of outer records after the change are those of the new B.
    std::vector<std::string> now = qetest::Rows(db_.conn(), "SELECT a.ID, b.ID FROM " + a + " a, " + b +
                                                                 " b WHERE +b.N = +a.N AND a.ID > " + lastOuter);
    std::vector<std::string> tail;
    for (const std::string& r : rows)
        if (std::stol(r.substr(0, r.find('|'))) > std::stol(lastOuter)) tail.push_back(r);
    EXPECT_EQ(Sorted(now), Sorted(tail));
}

} // namespace
