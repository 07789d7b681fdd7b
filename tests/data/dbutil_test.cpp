// The one-statement SQL utilities on the application's dBASE data source.
#include <gtest/gtest.h>

#include "data/dbutil.h"
#include "tests/data/tablefixture.h"

namespace {

class DbUtilTest : public tabletest::TableTest {};

TEST_F(DbUtilTest, ValuesMaximaAndNextNumbers) {
    // Claim: ExecSQL runs a statement on the application's data source;
    // SelectValue adds WHERE only for a condition; NextNumber gives 1 for an
    // empty table (whose maximum is NULL) and the maximum plus 1 otherwise;
    // a select without rows gives 200; a failing statement its error.
    ASSERT_EQ(0, ExecSQL(db, "CREATE TABLE NUMS (N NUMERIC(10,0), T CHAR(10))")) << GetErrorText();
    KVNUMBER next;
    ASSERT_EQ(0, NextNumber(db, "N", "NUMS", next)) << GetErrorText();
    EXPECT_EQ(1, next.Int()) << "an empty table";
    KVSTRING value;
    EXPECT_EQ(ERR_END_OF_FILE, SelectValue(db, "T", "NUMS", "", value));
    ClearError();
    ASSERT_EQ(0, ExecSQL(db, "INSERT INTO NUMS (N, T) VALUES (7, 'seven')")) << GetErrorText();
    ASSERT_EQ(0, ExecSQL(db, "INSERT INTO NUMS (N, T) VALUES (41, 'forty-one')")) << GetErrorText();
    ASSERT_EQ(0, NextNumber(db, "N", "NUMS", next)) << GetErrorText();
    EXPECT_EQ(42, next.Int());
    ASSERT_EQ(0, SelectValue(db, "T", "NUMS", "N = 7", value)) << GetErrorText();
    EXPECT_STREQ("seven", value.Str());
    ASSERT_EQ(0, SelectMax(db, "T", "NUMS", "N < 40", value)) << GetErrorText();
    EXPECT_STREQ("seven", value.Str());
    EXPECT_NE(0, ExecSQL(db, "INSERT INTO NOSUCH (N) VALUES (1)"));
    ClearError();
    ASSERT_EQ(0, ExecSQL(db, "DROP TABLE NUMS")) << GetErrorText() << ": every connection was released";
}

} // namespace
