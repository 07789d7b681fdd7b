// Text forms of engine values: reals as plain decimals, and the quoting that
// keeps names and texts from changing a statement.
#include "platform/qe/qevalue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qe;

TEST(QeValueTest, RealToText) {
    // Plain decimal text with at most 15 significant digits, never an exponent.
    struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},          {-0.0, "0"},         {0.5, "0.5"},
        {-12.25, "-12.25"}, {0.1 + 0.2, "0.3"}, {100, "100"},
        {1e20, "100000000000000000000"}, {1.5e-7, "0.00000015"},
        {123456789.123456789, "123456789.123457"}, {NAN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, RealToText(c.value)) << c.value;
    Value blob;
    blob.kind = Value::Blob;
    blob.bytes = "\x01\xff";
    EXPECT_EQ("01FF", ValueToText(blob)) << "bytes as hexadecimal";
}

TEST(QeValueTest, Quoting) {
    // Quoted names and texts double their own quote character and nothing else.
    EXPECT_EQ("\"ORD\"\"ERS\"", QuoteIdentifier("ORD\"ERS"));
    EXPECT_EQ("\"a'b\"", QuoteIdentifier("a'b"));
    EXPECT_EQ("'O''Brien'", QuoteLiteral("O'Brien"));
    EXPECT_EQ("''''''", QuoteLiteral("''"));
}

} // namespace
