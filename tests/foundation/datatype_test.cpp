// The text operations of the value classes behave as their edge cases say,
// including a value given its own text.
#include "foundation/datatype.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "foundation/errors.h"

namespace {

// A value that never had a buffer and one given "" must answer alike in each getter and comparison
// below, and a null argument to Comp counts as empty text too.
TEST(KVStringTest, NullAndEmptyAreAlike) {
    KVSTRING none;
    KVSTRING empty("");
    for (const KVSTRING* v : {&none, &empty}) {
        EXPECT_TRUE(v->IsNull());
        EXPECT_STREQ("", v->Str()) << "Str() must never be a null pointer";
        EXPECT_EQ(0, v->Int());
        EXPECT_EQ(0.0, v->Float());
        EXPECT_EQ(0, v->Comp(nullptr));
        EXPECT_EQ(0, v->Comp(""));
        EXPECT_LT(v->Comp("a"), 0) << "null orders before any text";
        EXPECT_EQ(0, v->IComp(""));
    }
    KVSTRING a("a");
    EXPECT_GT(a.Comp(nullptr), 0);
    EXPECT_GT(a.IComp(""), 0);
}

// Setting null empties the text but does not give up the 6 bytes that "hello" and its terminator
// take. Copying from a value without a buffer does give it up, as CopyTakesTheWholeBuffer checks.
TEST(KVStringTest, StrOfNullKeepsBuffer) {
    KVSTRING s("hello");
    unsigned long size = s.Size();
    ASSERT_EQ(0, s.Str(nullptr));
    EXPECT_TRUE(s.IsNull());
    EXPECT_EQ(size, s.Size()) << "the buffer is kept";
}

// Size counts the terminator, so "abc" takes 4 bytes. "a" joined with "bcdef" has six characters
// and needs 7, so the buffer grows to just that, with nothing to spare.
TEST(KVStringTest, BufferGrowsToExactSize) {
    KVSTRING s;
    s.Str("abc");
    EXPECT_EQ(4u, s.Size());
    s.Str("a");
    EXPECT_EQ(4u, s.Size()) << "setting a shorter text never shrinks";
    s.Concat("bcdef");
    EXPECT_EQ(7u, s.Size());
    EXPECT_STREQ("abcdef", s.Str());
}

TEST(KVStringTest, Resize) {
    KVSTRING s("abcdef");
    ASSERT_EQ(0, s.Resize(3));
    EXPECT_STREQ("ab", s.Str());
    EXPECT_EQ(3u, s.Size());
    ASSERT_EQ(0, s.Resize(10));
    EXPECT_STREQ("ab", s.Str());
    // Index 2 is the terminator of "ab"; from there on, the bytes gained by growing must be zero
    // as well.
    for (unsigned i = 2; i < 10; ++i) EXPECT_EQ('\0', s.Buffer()[i]) << "byte " << i;
    ASSERT_EQ(0, s.Resize(0));
    EXPECT_EQ(nullptr, s.Buffer());
    KVSTRING fresh;
    ASSERT_EQ(0, fresh.Resize(4));
    // IsNull goes by the text, not the buffer: 4 bytes are there, but the text in them is empty.
    EXPECT_TRUE(fresh.IsNull());
}

struct EditCase {
    const char* what;
    const char* start;          // null: a value without a buffer
    std::string (*op)(KVSTRING&);
    const char* expect;
};

// The parameter cannot bind to a temporary, so calls such as Run(s.Mid(2, 100)) compile only while
// those edit methods return a reference and not a new value.
std::string Run(KVSTRING& s) { return s.Str(); }

// Positions count from 0, and one past the end is treated differently by each operation: Insert
// appends, while Mid, Replace and Delete leave the text alone. Mid at exactly the length still
// gives empty text. Replace never lengthens, so "XYZ" at 4 in "abcde" writes only the X. The cases
// on a value's own text pass a pointer into the buffer being changed; an operation that moved or
// overwrote the buffer before reading its argument would fail them.
const EditCase kEditCases[] = {
    {"Mid within", "abcdef", [](KVSTRING& s) { return Run(s.Mid(2, 100)); }, "cdef"},
    {"Mid at end", "abcdef", [](KVSTRING& s) { return Run(s.Mid(6, 1)); }, ""},
    {"Mid past end", "abcdef", [](KVSTRING& s) { return Run(s.Mid(7, 1)); }, "abcdef"},
    {"Insert past end", "abc", [](KVSTRING& s) { s.Insert("X", 99); return Run(s); }, "abcX"},
    {"Insert into null", nullptr, [](KVSTRING& s) { s.Insert("X", 5); return Run(s); }, "X"},
    {"Insert at 0", "abc", [](KVSTRING& s) { s.Insert("XY", 0); return Run(s); }, "XYabc"},
    {"Insert inside", "abc", [](KVSTRING& s) { s.Insert("-", 1); return Run(s); }, "a-bc"},
    {"Replace at tail", "abcde", [](KVSTRING& s) { return Run(s.Replace("XYZ", 4)); }, "abcdX"},
    {"Replace past end", "abcde", [](KVSTRING& s) { return Run(s.Replace("XYZ", 5)); }, "abcde"},
    {"Replace on null", nullptr, [](KVSTRING& s) { return Run(s.Replace("XYZ", 0)); }, ""},
    {"Delete to end", "abcde", [](KVSTRING& s) { return Run(s.Delete(1, 100)); }, "a"},
    {"Delete middle", "abcde", [](KVSTRING& s) { return Run(s.Delete(1, 2)); }, "ade"},
    {"Delete past end", "abcde", [](KVSTRING& s) { return Run(s.Delete(5, 1)); }, "abcde"},
    {"TrimTrail keeps tab", "ab\t  ", [](KVSTRING& s) { return Run(s.TrimTrail()); }, "ab\t"},
    {"TrimLead", "   ab ", [](KVSTRING& s) { return Run(s.TrimLead()); }, "ab "},
    {"Trim", "  a b  ", [](KVSTRING& s) { return Run(s.Trim()); }, "a b"},
    {"Trim all blanks", "    ", [](KVSTRING& s) { return Run(s.Trim()); }, ""},
    {"Concat empty", "ab", [](KVSTRING& s) { s.Concat(""); return Run(s); }, "ab"},
    {"Concat onto null", nullptr, [](KVSTRING& s) { s.Concat("xy"); return Run(s); }, "xy"},
    {"Concat itself", "ab", [](KVSTRING& s) { s.Concat(s.Str()); return Run(s); }, "abab"},
    {"Insert itself", "ab", [](KVSTRING& s) { s.Insert(s.Str(), 1); return Run(s); }, "aabb"},
    {"Str of own tail", "abcdef", [](KVSTRING& s) { s.Str(s.Str() + 2); return Run(s); }, "cdef"},
    {"Str of itself", "abc", [](KVSTRING& s) { s.Str(s.Str()); return Run(s); }, "abc"},
    {"Replace by own tail", "abcdef", [](KVSTRING& s) { return Run(s.Replace(s.Str() + 3, 0)); }, "defdef"},
    {"Upper", "aBc1", [](KVSTRING& s) { return Run(s.Upper()); }, "ABC1"},
    {"Right", "abcdef", [](KVSTRING& s) { return Run(s.Right(2)); }, "ef"},
    {"Left", "abcdef", [](KVSTRING& s) { return Run(s.Left(2)); }, "ab"},
};

TEST(KVStringTest, EditOperations) {
    for (const EditCase& c : kEditCases) {
        KVSTRING s;
        if (c.start) s.Str(c.start);
        EXPECT_EQ(c.expect, c.op(s)) << c.what;
        // Relies on no error being left from before. There is no fixture here to clear it, so a
        // test in this file that provokes an error calls ClearError itself.
        EXPECT_EQ(0, GetErrorCode()) << c.what << ": text operations record no error";
    }
}

// Both getters read the number at the front, ignore what follows and give 0 if there is none.
// Float understands an exponent and Int does not, so "1e3" is 1000.0 and 1. Whole numbers too
// large for a long stop at LONG_MAX or LONG_MIN instead of wrapping.
TEST(KVStringTest, NumericGettersAndSetters) {
    struct {
        const char* text;
        long asInt;
        double asFloat;
    } cases[] = {{"12.9", 12, 12.9}, {"abc", 0, 0.0}, {"-7x", -7, -7.0}, {"  42", 42, 42.0},
                 {"1e3", 1, 1000.0}, {"150", 150, 150.0}, {"-40", -40, -40.0}, {"-", 0, 0.0},
                 {"99999999999999999999", LONG_MAX, 1e20}, {"-99999999999999999999", LONG_MIN, -1e20}};
    for (auto& c : cases) {
        KVSTRING s(c.text);
        EXPECT_EQ(c.asInt, s.Int()) << c.text;
        EXPECT_DOUBLE_EQ(c.asFloat, s.Float()) << c.text;
    }
    KVSTRING s;
    s.Int(-123);
    EXPECT_STREQ("-123", s.Str());
    // With 17 digits this would come out as 0.10000000000000001.
    s.Float(0.1);
    EXPECT_STREQ("0.1", s.Str()) << "15 significant digits";
    s.Float(1e20);
    EXPECT_STREQ("1e+20", s.Str());
    s.Float(100.0);
    EXPECT_STREQ("100", s.Str());
}

TEST(KVStringTest, CompareIsBytewiseAndCaseFolding) {
    KVSTRING s("Apple");
    EXPECT_LT(s.Comp("apple"), 0);
    EXPECT_EQ(0, s.IComp("aPPLE"));
    EXPECT_LT(s.IComp("apples"), 0);
    EXPECT_GT(s.IComp("APP"), 0);
}

// Literals are typed as numbers only when they are plain decimal text, and
// strings lose one pair of double quotes, then one pair of single quotes.
TEST(KVStringTest, UnquoteTypesLiterals) {
    // A number is an optional leading sign, digits and at most one point; a lone sign or point
    // passes too. The type is settled by the text with its quotes, so '12' loses them and is still
    // a string. Double quotes are tried first and single ones second, each once: "'a'" loses both
    // pairs, but '"x"' keeps the inner one because the double quotes were not outermost when their
    // turn came.
    struct {
        const char* text;
        short type;
        const char* after;
    } cases[] = {
        {nullptr, DATATYPE_STRING, ""},
        {"", DATATYPE_STRING, ""},
        {"3", DATATYPE_NUMBER, "3"},
        {"-12.50", DATATYPE_NUMBER, "-12.50"},
        {"+", DATATYPE_NUMBER, "+"},
        {"-", DATATYPE_NUMBER, "-"},
        {".", DATATYPE_NUMBER, "."},
        {"1.", DATATYPE_NUMBER, "1."},
        {"-.5", DATATYPE_NUMBER, "-.5"},
        {"+-1", DATATYPE_STRING, "+-1"},
        {"1.2.3", DATATYPE_STRING, "1.2.3"},
        {"1e5", DATATYPE_STRING, "1e5"},
        {" 12", DATATYPE_STRING, " 12"},
        {"'hi'", DATATYPE_STRING, "hi"},
        {"\"hi\"", DATATYPE_STRING, "hi"},
        {"'it''s'", DATATYPE_STRING, "it''s"},
        {"\"'a'\"", DATATYPE_STRING, "a"},
        {"\"'\"", DATATYPE_STRING, "'"},
        {"''", DATATYPE_STRING, ""},
        {"'", DATATYPE_STRING, "'"},
        {"'abc\"", DATATYPE_STRING, "'abc\""},
        {"'\"x\"'", DATATYPE_STRING, "\"x\""},
        {"'12'", DATATYPE_STRING, "12"},
    };
    for (auto& c : cases) {
        KVSTRING s(c.text);
        EXPECT_EQ(c.type, s.Unquote()) << "type of [" << (c.text ? c.text : "(null)") << "]";
        EXPECT_STREQ(c.after, s.Str()) << "text left of [" << (c.text ? c.text : "(null)") << "]";
    }
}

// Copy takes over the buffer size, 10 here, and not just the 3 bytes "hi" needs. Copying a value
// onto itself must not free the buffer before it has been read.
TEST(KVStringTest, CopyTakesTheWholeBuffer) {
    KVSTRING a;
    a.Resize(10);
    a.Str("hi");
    KVNUMBER n;
    ASSERT_EQ(0, n.Copy(a));
    EXPECT_EQ(10u, n.Size());
    EXPECT_STREQ("hi", n.Str());
    ASSERT_EQ(0, n.Copy(n)) << "copying a value onto itself";
    EXPECT_STREQ("hi", n.Str());
    KVSTRING none;
    ASSERT_EQ(0, n.Copy(none));
    EXPECT_EQ(nullptr, n.Buffer());
}

TEST(KVStringTest, CreateByTypeCode) {
    struct {
        short type;
        short expectType;
    } cases[] = {{DATATYPE_STRING, 1}, {DATATYPE_NUMBER, 2}, {DATATYPE_DATE, 3}, {DATATYPE_BINARY, 4}};
    for (auto& c : cases) {
        KVSTRING* v = nullptr;
        ASSERT_EQ(0, KVSTRING::Create(&v, c.type, 0));
        std::unique_ptr<KVSTRING> own(v);
        EXPECT_EQ(c.expectType, v->Type());
        EXPECT_EQ(nullptr, v->Buffer()) << "created without a buffer";
    }
    KVSTRING* v = nullptr;
    ASSERT_EQ(0, KVSTRING::Create(&v, DATATYPE_STRING, 8));
    std::unique_ptr<KVSTRING> own(v);
    EXPECT_EQ(8u, v->Size());

    // The object made above belongs to own, so it is still freed whatever this failing call does
    // to v.
    EXPECT_EQ(101, KVSTRING::Create(&v, 5, 0));
    EXPECT_EQ(101, GetErrorCode());
    EXPECT_STREQ("Invalid data type.", GetErrorText());
    ClearError();
}

TEST(KVBinaryTest, HexRoundTrip) {
    KVBINARY b;
    const unsigned char two[] = {0x01, 0xAB};
    ASSERT_EQ(0, b.FromBinary(two, 2));
    EXPECT_EQ(4u, b.Length());
    EXPECT_STREQ("01AB", b.Str());
    EXPECT_EQ(2u, b.BinaryDataLength());
    unsigned char back[2] = {0, 0};
    ASSERT_EQ(0, b.ToBinary(back, 2));
    EXPECT_EQ(0x01, back[0]);
    EXPECT_EQ(0xAB, back[1]);
    ASSERT_EQ(0, b.FromBinary(two, 0));
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(0u, b.BinaryDataLength());
}

// 70000 is above 65535, so a length cut to 16 bits would come out as 4464. Multiplying by 7 runs
// through all 256 byte values, zero included, before the pattern repeats, so a zero byte must not
// end the data.
TEST(KVBinaryTest, LargeValuesStayWhole) {
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    KVBINARY b;
    ASSERT_EQ(0, b.FromBinary(bytes.data(), static_cast<long>(bytes.size())));
    EXPECT_EQ(bytes.size(), b.BinaryDataLength()) << "no 16-bit limit";
    std::string back(bytes.size(), '\0');
    ASSERT_EQ(0, b.ToBinary(back.data(), static_cast<long>(back.size())));
    EXPECT_EQ(bytes, back);
}

TEST(KVBinaryTest, ToBinaryRefusesNonHexText) {
    KVBINARY b;
    b.Str("zz");
    // The marker value shows whether the refused call touched the output. Str takes "zz" without
    // complaint; the digits are checked only on conversion.
    unsigned char out[1] = {0x55};
    EXPECT_EQ(101, b.ToBinary(out, 1));
    EXPECT_EQ(0x55, out[0]) << "nothing written";
    ClearError();
    // A request longer than the value copies only what it holds.
    b.Str("0102");
    unsigned char four[4] = {9, 9, 9, 9};
    ASSERT_EQ(0, b.ToBinary(four, 4));
    EXPECT_EQ(1, four[0]);
    EXPECT_EQ(2, four[1]);
    EXPECT_EQ(9, four[2]);
}

} // namespace
