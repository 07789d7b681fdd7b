// Numbers keep every digit their column declares, on each kind of data
// source: through SQL literals, the pending row and updates, in comparisons,
// ORDER BY and SUM; a value too wide for its column is refused, never
// rounded.  Also the engine's decimal collation and literal rule on their own.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/qe/qe.h"
#include "platform/qe/qedecimal.h"
#include "tests/qe/qetest.h"

namespace {

using namespace qe;

// A kind of data source and the values at the edges of its columns.
struct Kind {
    // Used three ways: as the DSN of the connect string, to pick the shape of that string in
    // SetUp, and as the last part of the test's name, so it must be unique and hold letters,
    // digits or underscores only.
    const char* name;
    const char* scaleType;  // 19 digits with the largest scale the kind allows
    const char* smallest;   // a value of that column with all its digits
    const char* decimal;    // the type name of the other columns, before "(19,s)"
};

// GoogleTest finds this by argument-dependent lookup and shows the kind's name in a failure, not
// the bytes of four pointers.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// Each smallest value uses up its scaleType: 1234.567890123456789 has 4 digits before the point
// and 15 after it, 19 in all; 0.1234567890123456789 has 19 after it, the leading zero not
// counting.
const Kind kKinds[] = {
    {"QEDBF", "NUMERIC(19,15)", "1234.567890123456789", "NUMERIC"},
    {"QEDBM", "DECIMAL(19,19)", "0.1234567890123456789", "DECIMAL"},
    {"QEOR", "NUMBER(19,19)", "0.1234567890123456789", "NUMBER"},
};

class ExactNumberTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        ASSERT_EQ(QE_OK, Start());
        const Kind& k = GetParam();
        std::string cs = std::string("DSN=") + k.name + ";" +
                         (std::string(k.name) == "QEDBF" ? "DB=" + dir_.path() : std::string("DB=T;SRVR=T;UID=clerk")) +
                         ";";
        conn_ = Connect(cs.c_str());
        ASSERT_NE(0, conn_) << LastMessage();
        std::string d = k.decimal;
        ASSERT_EQ(QE_OK, qetest::Exec(conn_, "CREATE TABLE NUMS (K " + d + "(19,0), V0 " + d + "(19,0), V2 " + d +
                                                 "(19,2), VS " + k.scaleType + ")"))
            << LastMessage();
    }
    void TearDown() override {
        Disconnect(conn_);
        End();
    }
    std::vector<std::string> Rows(const std::string& sql) { return qetest::Rows(conn_, sql); }

    tbytest::TempDir dir_;
    tbytest::DataSourceHome home_;
    HCONN conn_ = 0;
};

// The edge values: 19 digits at scale 0, 17 + 2 (the largest N(20,2) value
// too), negatives, and the kind's largest scale.
struct Row {
    const char* v0;
    // No value ends in a zero after the point, because the expected text is this same string and a
    // column of scale 2 gives its values back without padding, 9.5 as 9.5.
    const char* v2;
    bool scaled;  // VS gets the kind's smallest-step value
};
const Row kRows[] = {
    {"1234567890123456789", "12345678901234567.25", true},
    {"-1234567890123456789", "99999999999999999.99", false},
    {"9223372036854775807", "9876543210987654.32", false},
    {"99999999999999999", "-987654321098765.43", false},
};

TEST_P(ExactNumberTest, EdgeValuesComeBackDigitForDigitThroughEveryWritePath) {
    const Kind& k = GetParam();
    // Through SQL literals.
    for (size_t i = 0; i < 4; ++i) {
        const Row& r = kRows[i];
        // The word NULL serves twice: as the SQL literal here and as the text that Rows gives for
        // a null column in the comparison below.
        std::string vs = r.scaled ? k.smallest : "NULL";
        ASSERT_EQ(QE_OK, qetest::Exec(conn_, "INSERT INTO NUMS (K, V0, V2, VS) VALUES (" + std::to_string(i + 1) + ", " +
                                                 r.v0 + ", " + r.v2 + ", " + vs + ")"))
            << r.v2 << ": " << LastMessage();
    }
    // Through the pending row: the same values as text, keys 11 to 14.
    HSTMT s = Execute(conn_, "SELECT K, V0, V2, VS FROM NUMS");
    ASSERT_NE(0, s) << LastMessage();
    for (size_t i = 0; i < 4; ++i) {
        // A new row goes one past the last. The four rows already inserted make the first position
        // 5, and each post raises the count for the next.
        ASSERT_EQ(QE_OK, NewRow(s, RowCount(s) + 1)) << LastMessage();
        SetColumn(s, 1, "", std::to_string(i + 11).c_str());
        SetColumn(s, 2, "", kRows[i].v0);
        SetColumn(s, 3, "", kRows[i].v2);
        if (kRows[i].scaled) SetColumn(s, 4, "", k.smallest);
        ASSERT_EQ(QE_OK, PostRow(s)) << kRows[i].v2 << ": " << LastMessage();
    }
    EndStatement(s);
    // Pass 0 expects keys 1 to 4 and pass 1 keys 11 to 14: i = 1 in pass 1 gives 1 + 1 + 10 = 12.
    // The sort by K must be numeric, or 11 would come before 2.
    std::vector<std::string> expect;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < 4; ++i)
            expect.push_back(std::to_string(i + 1 + pass * 10) + "|" + kRows[i].v0 + "|" + kRows[i].v2 + "|" +
                             (kRows[i].scaled ? k.smallest : "NULL"));
    EXPECT_EQ(expect, Rows("SELECT K, V0, V2, VS FROM NUMS ORDER BY K"));

    // Through updates: an SQL literal and the current row.
    ASSERT_EQ(QE_OK, qetest::Exec(conn_, "UPDATE NUMS SET V2 = -12345678901234.56 WHERE K = 1")) << LastMessage();
    s = Execute(conn_, "SELECT K, V2 FROM NUMS WHERE K = 11");
    ASSERT_EQ(QE_OK, FetchNext(s));
    // The 17 digits before the point fill the column, and the zero in .09 must survive the trip.
    ASSERT_EQ(QE_OK, SetColumn(s, 2, "", "76543210987654321.09"));
    ASSERT_EQ(QE_OK, PostRow(s)) << LastMessage();
    EndStatement(s);
    EXPECT_EQ((std::vector<std::string>{"1|-12345678901234.56", "11|76543210987654321.09"}),
              Rows("SELECT K, V2 FROM NUMS WHERE K IN (1, 11) ORDER BY K"));
}

TEST_P(ExactNumberTest, OrderComparisonAndSumAreNumericAndExact) {
    // The index becomes the key K. The values at keys 0 and 4 differ by 0.01, while doubles of
    // that size lie 2 apart, so a detour through a double would make them equal.
    const char* values[] = {"12345678901234567.25", "9.5", "-3", "100", "12345678901234567.24", "0.75"};
    for (size_t i = 0; i < 6; ++i)
        ASSERT_EQ(QE_OK, qetest::Exec(conn_, "INSERT INTO NUMS (K, V2) VALUES (" + std::to_string(i) + ", " +
                                                 values[i] + ")"))
            << LastMessage();
    EXPECT_EQ((std::vector<std::string>{"-3", "0.75", "9.5", "100", "12345678901234567.24", "12345678901234567.25"}),
              Rows("SELECT V2 FROM NUMS ORDER BY V2"));
    // As text, 9.5 is greater than 10 and would turn up among these rows.
    EXPECT_EQ((std::vector<std::string>{"100", "12345678901234567.24", "12345678901234567.25"}),
              Rows("SELECT V2 FROM NUMS WHERE V2 > 10 ORDER BY V2"))
        << "10 compares as a number, not as text";
    EXPECT_EQ((std::vector<std::string>{"4"}), Rows("SELECT K FROM NUMS WHERE V2 = 12345678901234567.24"))
        << "a literal of 19 digits finds only its own row";
    // The two large values add to 24691357802469134.49, and 9.5, -3, 100 and 0.75 add 107.25 more.
    // Divided by 6 rows the sum is exactly 4115226300411540.29, so the average needs no rounding.
    EXPECT_EQ((std::vector<std::string>{"24691357802469241.74|4115226300411540.29"}),
              Rows("SELECT SUM(V2), AVG(V2) FROM NUMS"));
    EXPECT_EQ((std::vector<std::string>{"12345678901234567.25|-3"}), Rows("SELECT MAX(V2), MIN(V2) FROM NUMS"));
}

TEST_P(ExactNumberTest, ValuesTooWideAreRefusedWithAMessage) {
    // 18 integer digits in a column of 17, through a literal, a pending row
    // and an update; nothing is written.
    ASSERT_EQ(QE_OK, qetest::Exec(conn_, "INSERT INTO NUMS (K, V2) VALUES (1, 5)"));
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(conn_, "INSERT INTO NUMS (K, V2) VALUES (2, 123456789012345678.25)"));
    std::string message = LastMessage();
    EXPECT_NE(std::string::npos, message.find("V2")) << "the message names the column: " << message;
    HSTMT s = Execute(conn_, "SELECT K, V2 FROM NUMS");
    ASSERT_EQ(QE_OK, NewRow(s, 2));
    SetColumn(s, 1, "", "3");
    SetColumn(s, 2, "", "123456789012345678");
    EXPECT_EQ(QE_DATASOURCE, PostRow(s));
    EndStatement(s);
    // The literal itself fits the column; only the product, -999999999999999999.9, has 18 integer
    // digits, so the width has to be checked on the computed value.
    EXPECT_EQ(QE_DATASOURCE, qetest::Exec(conn_, "UPDATE NUMS SET V2 = -99999999999999999.99 * 10 WHERE K = 1"));
    EXPECT_EQ((std::vector<std::string>{"1|5"}), Rows("SELECT K, V2 FROM NUMS"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExactNumberTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// Equal values written differently compare equal, such as 1.50 and 1.5; a text that is no number
// sorts after a number, and two such texts sort as text.
TEST(DecimalTextTest, CollationOrdersByValueAndLiteralsKeepTheirDigits) {
    struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"10", "9.99", 1},        {"-1", "-2", 1},         {"1.50", "1.5", 0},  {"0", "-0.0", 0},
        {"-0.5", "0.25", -1},     {"12345678901234567.25", "12345678901234567.249", 1},
        {"abc", "99999", 1},      {"abc", "abd", -1},
    };
    for (auto& c : cases) {
        int got = CompareDecimalText(c.a, strlen(c.a), c.b, strlen(c.b));
        EXPECT_EQ(c.order, (got > 0) - (got < 0)) << c.a << " against " << c.b;
    }
    // The flag says whether the literal must be carried as text. 9223372036854775807 still fits a
    // signed 64-bit integer and one more does not; 99999999999999.99 has 16 digits that count,
    // while the trailing zeros of 0.10000000000000000 do not.
    struct {
        const char* literal;
        bool text;
    } literals[] = {{"123456789012345", false},    {"1234567890123456.7", true}, {"9223372036854775807", false},
                    {"9223372036854775808", true}, {"0.10000000000000000", false}, {"1e300", false},
                    {"99999999999999.99", true}};
    for (auto& l : literals) EXPECT_EQ(l.text, LiteralNeedsText(l.literal, strlen(l.literal))) << l.literal;
}

TEST(DecimalTextTest, SumStaysExactPast64BitsAndAsAWindow) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
    // Puts the library's sum and avg on this bare SQLite connection; SQLite's own sum stops with
    // an integer overflow error on the values below.
    ASSERT_TRUE(RegisterDecimalFunctions(db));
    auto one = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        // EXPECT rather than ASSERT, because a failed ASSERT returns without a value and this
        // lambda returns a string.
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql, -1, &st, nullptr)) << sqlite3_errmsg(db);
        std::string out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out += (out.empty() ? "" : ",") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
        }
        sqlite3_finalize(st);
        return out;
    };
    sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    EXPECT_EQ("NULL", one("SELECT sum(x) FROM t")) << "no rows: NULL";
    sqlite3_exec(db, "INSERT INTO t VALUES (9223372036854775807), (9223372036854775807), (-1)", nullptr, nullptr,
                 nullptr);
    EXPECT_EQ("18446744073709551613", one("SELECT sum(x) FROM t")) << "an integer sum past 64 bits stays exact";
    EXPECT_EQ("9223372036854775807,18446744073709551614,18446744073709551613",
              one("SELECT sum(x) OVER (ORDER BY rowid) FROM t"));
    // Each frame holds a row and the one after it: the two large values, then the second of them
    // with -1, then -1 alone.
    EXPECT_EQ("18446744073709551614,9223372036854775806,-1",
              one("SELECT sum(x) OVER (ORDER BY rowid ROWS BETWEEN CURRENT ROW AND 1 FOLLOWING) FROM t"))
        << "a moving window takes values out again";
    EXPECT_EQ("2.5", one("SELECT avg(v) FROM (SELECT 2 AS v UNION ALL SELECT 3)")) << "plain numbers as before";
    sqlite3_close(db);
}

} // namespace
