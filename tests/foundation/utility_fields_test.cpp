// Record fields are written as edit texts ended by 0xFF and read back, one
// after the other, through each value's own setter.
#include "foundation/utility.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/errors.h"

namespace {

class RecordFieldsTest : public ::testing::Test {
protected:
    // The recorded error is shared by the whole program, so it is cleared before and after each
    // test; otherwise the 810 that one test provokes could still be on record in the next.
    void SetUp() override { ClearError(); }
    void TearDown() override { ClearError(); }
};

// Copies up to the first zero byte; the 0xFF separators are ordinary characters here and stay in
// the result.
std::string Bytes(const KVSTRING& s) { return std::string(s.Str()); }

TEST_F(RecordFieldsTest, FieldsFollowEachOtherAndEmptyOnesAreTheSeparatorAlone) {
    KVSTRING rec, a("A"), empty, b("B");
    ASSERT_EQ(0, AddFieldToRec(rec, a));
    ASSERT_EQ(0, AddFieldToRec(rec, empty));
    ASSERT_EQ(0, AddFieldToRec(rec, b));
    // The literal is split because B is a hex digit and would otherwise be taken into the \xFF
    // escape.
    ASSERT_EQ("A\xFF\xFF" "B\xFF", Bytes(rec));

    const struct {
        const char* text;
        // Offsets into the five bytes A FF FF B FF: "A" ends at separator 1, so the next read
        // starts at 2; the empty field is the separator at 2, giving 3; "B" gives 5. At the end,
        // reads return an empty text and stay at 5.
        long posAfter;
    } reads[] = {{"A", 2}, {"", 3}, {"B", 5}, {"", 5}, {"", 5}};
    long pos = 0;
    // Starts non-empty and is reused for each read, so a read that left the old text in place
    // would show.
    KVSTRING field("stale");
    for (const auto& r : reads) {
        EXPECT_EQ(0, GetFieldFromRec(rec, pos, field)) << "reading '" << r.text << "'";
        EXPECT_STREQ(r.text, field.Str()) << "field ending at " << r.posAfter;
        EXPECT_EQ(r.posAfter, pos) << "field '" << r.text << "'";
    }
}

TEST_F(RecordFieldsTest, EachClassWritesAndReadsItsOwnText) {
    const struct {
        short type;
        const char* text;
        const char* bytes;
    } cases[] = {
        {DATATYPE_STRING, "Customers", "Customers\xFF"},
        {DATATYPE_STRING, "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e\xFF"},
        {DATATYPE_NUMBER, "12.5", "12.5\xFF"},
        {DATATYPE_BINARY, "0AFF10", "0AFF10\xFF"},
    };
    for (const auto& c : cases) {
        KVSTRING* value = nullptr;
        ASSERT_EQ(0, KVSTRING::Create(&value, c.type, 0));
        // Takes ownership at once, since a failing ASSERT below returns from the test early.
        std::unique_ptr<KVSTRING> owned(value);
        ASSERT_EQ(0, value->Str(c.text));
        KVSTRING rec;
        ASSERT_EQ(0, AddFieldToRec(rec, *value)) << c.text;
        EXPECT_EQ(c.bytes, Bytes(rec)) << "type " << c.type;

        KVSTRING* back = nullptr;
        ASSERT_EQ(0, KVSTRING::Create(&back, c.type, 0));
        std::unique_ptr<KVSTRING> ownedBack(back);
        long pos = 0;
        EXPECT_EQ(0, GetFieldFromRec(rec, pos, *back)) << c.text;
        EXPECT_STREQ(c.text, back->Str()) << "type " << c.type;
        EXPECT_EQ(c.type, back->Type());
        KVSTRING plain;
        // The first read moved the position past the only field, so without this reset the second
        // would find nothing.
        pos = 0;
        EXPECT_EQ(0, GetFieldFromRec(rec, pos, plain));
        EXPECT_STREQ(c.text, plain.Str()) << "read as a string the field is its text";
    }
}

TEST_F(RecordFieldsTest, ALastFieldWithoutSeparatorAndOddPositions) {
    KVSTRING rec("A\xFF" "BC");
    // Index 2 is the B. The text ends at length 4, and the position still steps one further, to 5.
    long pos = 2;
    KVSTRING field;
    EXPECT_EQ(0, GetFieldFromRec(rec, pos, field));
    EXPECT_STREQ("BC", field.Str());
    EXPECT_EQ(5, pos) << "the position moves past where the separator would be";
    EXPECT_EQ("A\xFF" "BC", Bytes(rec)) << "the record is unchanged";

    pos = -3;
    field = "x";
    EXPECT_EQ(0, GetFieldFromRec(rec, pos, field));
    EXPECT_STREQ("", field.Str());
    EXPECT_EQ(-3, pos) << "a position before the start reads nothing";
}

TEST_F(RecordFieldsTest, ATextHoldingTheSeparatorIsRefused) {
    KVSTRING rec("kept\xFF");
    // Stored as it is, this value would read back as two fields, "two" and "fields".
    KVSTRING bad("two\xFF" "fields");
    EXPECT_EQ(810, AddFieldToRec(rec, bad));
    EXPECT_STREQ("Invalid data value.", GetErrorText());
    EXPECT_EQ("kept\xFF", Bytes(rec)) << "the record is unchanged";
}

} // namespace
