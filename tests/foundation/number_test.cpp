// KVNUMBER parses into normal form, computes exactly (quotients rounded half
// to even on the whole remainder), compares by value and formats doubles
// exactly.
#include "foundation/datatype.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/errors.h"

namespace {

// Each row runs one text through the number setter. Leading white space and a sign are read, then
// digits with at most one point, and reading stops at the first other character, so "1e5" gives
// "1" and "1.5.6" gives "1.5". The stored form drops the plus, leading zeros, trailing fraction
// zeros and the sign of zero. A text with neither digit nor point becomes null, while a lone "."
// counts as zero.
TEST(KVNumberTest, ParsingGivesNormalForm) {
    struct {
        const char* text;
        const char* expect;
    } cases[] = {
        {"  +12.50", "12.5"}, {"-0.50", "-.5"}, {"007", "7"},     {".", "0"},        {"-", ""},
        {"+", ""},            {"abc", ""},      {"1e5", "1"},     {"-0", "0"},       {"-0.000", "0"},
        {"12abc", "12"},      {"1.5.6", "1.5"}, {"100", "100"},   {"0.5", ".5"},     {"00", "0"},
        {"", ""},             {nullptr, ""},    {"-.", "0"},      {"\n\t-3.10", "-3.1"},
        // Texts in normal form already, and near misses of it.
        {"12", "12"},         {"-12.25", "-12.25"}, {"-.5", "-.5"}, {"0", "0"},      {"1.50", "1.5"},
        {"5 ", "5"},          {"-7", "-7"},     {"1.", "1"},      {"0.0", "0"},      {"10.01", "10.01"},
    };
    for (auto& c : cases) {
        // The starting value 999 makes a setter that ignores its input visible: rows that expect
        // an empty text would still show 999.
        KVNUMBER n("999");
        ASSERT_EQ(0, n.Str(c.text)) << (c.text ? c.text : "(null)");
        EXPECT_STREQ(c.expect, n.Str()) << "parsing " << (c.text ? c.text : "(null)");
    }
    KVNUMBER n("12.50");
    // The argument points into the number's own buffer, at the "2.5" inside "12.5". The setter has
    // to finish reading it before that buffer is overwritten or released.
    n.Str(n.Str() + 1);
    EXPECT_STREQ("2.5", n.Str()) << "a number given a tail of its own text";
}

// One operation on two operand texts. The operands may be spelled in any way, but the expected
// result is compared as text and so must be in normal form.
struct ArithCase {
    char op;
    const char* a;
    const char* b;
    const char* expect;
};

// Quotients here carry at least 16 decimal places. 15 / 10^17 is 1.5 units of the 16th place, a
// tie that goes to the even 2, and 25 / 10^17 is 2.5 units, which also goes to 2. With 20 places
// in the dividend and none in the divisor the quotient has 36, that is 16 + 20. Sums, differences
// and products are never rounded.
const ArithCase kArithmetic[] = {
    {'+', "0.1", "0.2", ".3"},
    {'+', "-5", "3", "-2"},
    {'-', "5", "7", "-2"},
    {'-', "-5", "-7", "2"},
    {'+', "99.99", ".01", "100"},
    {'+', "-.5", ".5", "0"},
    {'-', "-.25", ".75", "-1"},
    {'+', "999999999999999999", "1", "1000000000000000000"},
    {'-', "1000000000000000000", ".000000001", "999999999999999999.999999999"},
    {'*', "1.5", "-2", "-3"},
    {'*', "-1.5", "0", "0"},
    {'*', ".2", ".3", ".06"},
    {'*', "123456789", "987654321", "121932631112635269"},
    {'*', "-.001", "-.001", ".000001"},
    {'*', "99999999999999999999", "99999999999999999999", "9999999999999999999800000000000000000001"},
    {'/', "0", "0", "0"},
    {'/', "0", "7", "0"},
    {'/', "-1", "3", "-.3333333333333333"},
    {'/', "1", "-8", "-.125"},
    {'/', "2.5", ".5", "5"},
    {'/', "1", "3", ".3333333333333333"},
    {'/', "2", "3", ".6666666666666667"},
    {'/', "1", "8", ".125"},
    {'/', "10", "4", "2.5"},
    {'/', "1", ".3", "3.3333333333333333"},
    // Rounded on the whole remainder: 1/7 = .14285714285714285714...
    {'/', "1", "7", ".1428571428571429"},
    {'/', "-1", "7", "-.1428571428571429"},
    // A 17th digit of exactly 5 is a tie: to the even 16th digit.
    {'/', "5", "100000000000000000", "0"},
    {'/', "15", "100000000000000000", ".0000000000000002"},
    {'/', "25", "100000000000000000", ".0000000000000002"},
    // A 5 with more behind it is more than half: up, whatever the digit.
    {'/', "51", "1000000000000000000", ".0000000000000001"},
    // The dividend's larger scale adds places: 1.00000000000000000001 / 3.
    {'/', "1.00000000000000000001", "3", ".333333333333333333336666666666666667"},
    {'/', "-.000001", "-.000003", ".3333333333333333"},
    {'/', "123456789012345678901234567890", "3", "41152263004115226300411522630"},
    {'/', "1", "999999999999999999999999999999", "0"},  // below half of the 16th place
    {'/', "99999999999999999999", ".00000000000000000001", "9999999999999999999900000000000000000000"},
    {'/', "170141183460469231731687303715884105727", "18446744073709551617",
     "9223372036854775807.5"},
    // Texts as the Float setter leaves them compute as their values.
    {'+', "1.5000000000000000000", "1", "2.5"},
    {'*', "  +2.000", "-0.50", "-1"},
};

TEST(KVNumberTest, ArithmeticIsExact) {
    for (const ArithCase& c : kArithmetic) {
        KVNUMBER a, b, r;
        // The qualified call goes past the number's own setter, so a spelling such as "  +2.000"
        // reaches the arithmetic unchanged. Through KVNUMBER::Str it would be normalised first,
        // and the operations would never meet such operands.
        a.KVSTRING::Str(c.a);  // raw text, as it stands
        b.KVSTRING::Str(c.b);
        // No operation returns -1 on success, so a row whose operator has no case below fails the
        // status check instead of passing unnoticed.
        long status = -1;
        switch (c.op) {
        case '+': status = a.Add(b, r); break;
        case '-': status = a.Subtract(b, r); break;
        case '*': status = a.Multiply(b, r); break;
        case '/': status = a.Divide(b, r); break;
        }
        EXPECT_EQ(0, status) << c.a << " " << c.op << " " << c.b;
        EXPECT_STREQ(c.expect, r.Str()) << c.a << " " << c.op << " " << c.b;
    }
}

// The result argument may be the same object as one operand or both, so an operation must not
// clear or write the result before it has read its operands. The steps build on each other: 1.5 +
// 2 = 3.5, then 3.5 * 3.5 = 12.25, then 2 / 12.25.
TEST(KVNumberTest, ResultMayBeAnOperand) {
    KVNUMBER a("1.5"), b("2");
    ASSERT_EQ(0, a.Add(b, a));
    EXPECT_STREQ("3.5", a.Str());
    ASSERT_EQ(0, a.Multiply(a, a));
    EXPECT_STREQ("12.25", a.Str());
    ASSERT_EQ(0, b.Divide(a, b));
    EXPECT_STREQ(".163265306122449", b.Str()) << "2 / 12.25 rounded up to 16 places, the last 0 trimmed";
    // Successful operations must also leave no error recorded, not just return 0.
    EXPECT_EQ(0, GetErrorCode());
}

// Null passes through arithmetic as a successful result with status 0, whereas division by zero is
// an error that also nulls the result. The result is set back to 7 ahead of the checks for null,
// so an operation that leaves it untouched is caught.
TEST(KVNumberTest, NullAndDivideByZero) {
    KVNUMBER null, five("5"), zero("0"), r("7");
    ASSERT_EQ(0, null.Add(five, r));
    EXPECT_TRUE(r.IsNull()) << "null + 5 is null";
    r.Str("7");
    ASSERT_EQ(0, five.Multiply(null, r));
    EXPECT_TRUE(r.IsNull()) << "5 * null is null";
    KVNUMBER junk;
    // Stored raw, so that Subtract itself meets the letters. The number's setter would already
    // have turned them into null, repeating the cases above.
    junk.KVSTRING::Str("abc");
    r.Str("7");
    ASSERT_EQ(0, five.Subtract(junk, r));
    EXPECT_TRUE(r.IsNull()) << "a text without a number computes as null";

    r.Str("7");
    EXPECT_EQ(ERROR_FREE_MESSAGE, five.Divide(zero, r));
    EXPECT_STREQ("Divide by zero.", GetErrorText());
    EXPECT_TRUE(r.IsNull()) << "the result of a failed division is null";
    // The recorded error outlasts the failed call and has to be cleared by hand before the next
    // check.
    ClearError();
    KVNUMBER zeros;
    zeros.KVSTRING::Str("-0.000");
    EXPECT_EQ(ERROR_FREE_MESSAGE, five.Divide(zeros, r)) << "any spelling of zero divides by zero";
    ClearError();
}

TEST(KVNumberTest, CompareByValue) {
    struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"-1", "-2", 1},  {"10", "9.99", 1}, {"1.50", "1.5", 0}, {nullptr, "0", -1}, {"0", nullptr, 1},
        {nullptr, nullptr, 0}, {"-0", "0", 0}, {"-.5", "0", -1}, {"-1.25", "-1.3", 1}, {"1.25", "1.3", -1},
        {"1.2", "1.25", -1}, {"-1.2", "-1.25", 1}, {"007", "7", 0}, {"100", "99", 1}, {"-100", "-99", -1},
        {".001", "0", 1}, {"2.0000000000000000000", "2", 0}, {"abc", "-5", -1},
    };
    for (auto& c : cases) {
        KVNUMBER a, b;
        // A null row skips the setter and leaves the number as default construction made it, which
        // is null.
        if (c.a) a.KVSTRING::Str(c.a);
        if (c.b) b.KVSTRING::Str(c.b);
        int got = a.Compare(b);
        // Only the sign of the result is relied on, so Compare may return any positive or negative
        // value.
        int sign = got < 0 ? -1 : (got > 0 ? 1 : 0);
        EXPECT_EQ(c.sign, sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
    }
}

// Both counts ignore redundant zeros: "-0012.3400" counts as 12.34, with 4 digits and 2 places.
// Zeros just after the point do count, so .05 has precision 2, yet zero itself has precision 0.
TEST(KVNumberTest, PrecisionAndScale) {
    struct {
        const char* text;
        long precision, scale;
    } cases[] = {{"0", 0, 0}, {"100.25", 5, 2}, {".05", 2, 2}, {nullptr, 0, 0}, {"-0012.3400", 4, 2}, {"7", 1, 0}};
    for (auto& c : cases) {
        KVNUMBER n;
        if (c.text) n.KVSTRING::Str(c.text);
        // Zero is a valid answer here, so -1 marks an output that was never written.
        long p = -1, s = -1;
        ASSERT_EQ(0, n.PrecisionScale(p, s));
        EXPECT_EQ(c.precision, p) << (c.text ? c.text : "null");
        EXPECT_EQ(c.scale, s) << (c.text ? c.text : "null");
    }
}

// The double setter keeps trailing zeros, unlike the text setter. Nonzero values get 20
// significant digits, so 0.000123 needs 23 places because three zeros come first, while an integer
// part longer than 20 digits is written whole. The literal 9007199254740993.0 has no double of its
// own and is already ...992 before the setter sees it.
TEST(KVNumberTest, FloatIsFormattedExactly) {
    struct {
        double value;
        const char* expect;
    } cases[] = {
        {1.5, "1.5000000000000000000"},
        {0.25, ".25000000000000000000"},
        {0.1, ".10000000000000000555"},
        {-2.0, "-2.0000000000000000000"},
        {0.0, ".00000000000000000000"},
        {-0.0, ".00000000000000000000"},
        {1e20, "100000000000000000000"},
        {1e22, "10000000000000000000000"},
        {123456.789, "123456.78900000000431"},
        {0.000123, ".00012300000000000000820"},
        {2451545.5, "2451545.5000000000000"},
        {9007199254740993.0, "9007199254740992.0000"},
    };
    for (auto& c : cases) {
        KVNUMBER n;
        ASSERT_EQ(0, n.Float(c.value)) << c.value;
        EXPECT_STREQ(c.expect, n.Str()) << "Float(" << c.value << ")";
        // A double needs at most 17 significant digits to survive a round trip, so the 20 written
        // here are enough.
        EXPECT_EQ(c.value, n.Float()) << c.expect << " reads back as the same double";
    }
    KVNUMBER one("1"), sum, big;
    KVNUMBER x;
    x.Float(1.5);
    // The operand still carries its 19 fraction digits; the sum comes out in normal form.
    ASSERT_EQ(0, x.Add(one, sum));
    EXPECT_STREQ("2.5", sum.Str());

    KVNUMBER kept("42");
    EXPECT_EQ(ERROR_FREE_MESSAGE, kept.Float(std::nan("")));
    EXPECT_STREQ("Invalid number.", GetErrorText());
    EXPECT_EQ(ERROR_FREE_MESSAGE, kept.Float(-INFINITY));
    EXPECT_STREQ("42", kept.Str()) << "a refused double leaves the value as it was";
    ClearError();
    // The nearest double to 1e300 is an integer of 301 digits, so the buffer must grow with the
    // exponent and cannot have a small fixed size.
    ASSERT_EQ(0, big.Float(1e300));
    EXPECT_EQ(301u, big.Length()) << "a large double is written out in full";
}

TEST(KVNumberTest, TrimZerosAndInheritedSlots) {
    KVNUMBER n;
    n.Float(1.5);
    // Turns the padded text that the double setter left into normal form, in place.
    ASSERT_EQ(0, n.TrimZeros());
    EXPECT_STREQ("1.5", n.Str());
    n.Int(-42);
    EXPECT_STREQ("-42", n.Str()) << "the Int setter writes a long's text";
    n.Str("12.9");
    // Rounding would give 13 here.
    EXPECT_EQ(12, n.Int()) << "the integer part, truncated";
    EXPECT_DOUBLE_EQ(12.9, n.Float());
    EXPECT_EQ(DATATYPE_NUMBER, n.Type());
    KVSTRING plain;
    ASSERT_EQ(0, n.ToEditString(plain));
    EXPECT_STREQ("12.9", plain.Str()) << "the edit text without a picture is the raw text";
    n = "-0.50";
    EXPECT_STREQ("-.5", n.Str()) << "assignment of text parses through the number's setter";
}

// A null or empty picture gives plain text, but with a zero before a bare point, so "-.5" shows as
// "-0.5". The percent picture scales by 100 before rounding: .256 becomes 25.6 and then 26%.
TEST(KVNumberTest, EditTextThroughPictures) {
    struct {
        const char* number;
        const char* picture;
        const char* expect;
    } cases[] = {
        {"-.5", nullptr, "-0.5"}, {"1234.5", "", "1234.5"}, {"1234.5", "GF", "1234.50"},
        {"1234.5", "GC", "$1,234.50"}, {".256", "#0%", "26%"}, {"0", "GN", "0"},
    };
    for (auto& c : cases) {
        KVNUMBER n(c.number);
        // The old content must be replaced, or emptied for a null number; text left over from
        // before would fail the comparison.
        KVSTRING out("junk");
        ASSERT_EQ(0, n.ToEditString(out, c.picture));
        EXPECT_STREQ(c.expect, out.Str()) << c.number << " with " << (c.picture ? c.picture : "(null)");
    }
    KVNUMBER null;
    KVSTRING out("junk");
    ASSERT_EQ(0, null.ToEditString(out, "GN"));
    EXPECT_TRUE(out.IsNull()) << "a null number's edit text is empty";
}

} // namespace
