// The text functions: Chr, the trims, Upper, Lower, Left, Right, Substr,
// Space and Len, at the edges of their counts and positions.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/function_fixture.h"

namespace {

using tbytest::CallOutcome;
using tbytest::FunctionTest;

// Chr keeps the low eight bits of its code; codes from 128 on give the
// character of that code in UTF-8, never a lone high byte.
TEST_F(FunctionTest, ChrEdges) {
    ExpectValues({
        {"Chr", {"65"}, "A"},
        {"Chr", {"321"}, "A"},
        {"Chr", {"-191"}, "A"},
        {"Chr", {"0"}, ""},
        {"Chr", {"256"}, ""},
        {"Chr", {"abc"}, ""},
        {"Chr", {"32"}, " "},
        {"Chr", {"127"}, "\x7f"},
        {"Chr", {"200"}, "\xC3\x88"},
        {"Chr", {"255"}, "\xC3\xBF"},
        {"Chr", {"97.9"}, "a"},
    });
}

// Trims remove blanks only; case changes touch only the letters a to z.
TEST_F(FunctionTest, TrimAndCaseEdges) {
    ExpectValues({
        {"RTrim", {"  a b  "}, "  a b"},
        {"LTrim", {"  a b  "}, "a b  "},
        {"Trim", {"  a b  "}, "a b"},
        {"Trim", {"   "}, ""},
        {"Trim", {""}, ""},
        {"Trim", {"\ta\t"}, "\ta\t"},
        {"Upper", {"abc"}, "ABC"},
        {"Upper", {"a1-z\xC3\xA9"}, "A1-Z\xC3\xA9"},
        {"Lower", {"ABC xyZ"}, "abc xyz"},
        {"Lower", {""}, ""},
    });
}

// Counts of 0 give nothing; counts beyond the text or below 0 give it whole.
TEST_F(FunctionTest, LeftAndRightEdges) {
    ExpectValues({
        {"Left", {"abcdef", "2"}, "ab"},
        {"Left", {"abc", "10"}, "abc"},
        {"Left", {"abc", "-1"}, "abc"},
        {"Left", {"abc", "0"}, ""},
        {"Left", {"abc", "3"}, "abc"},
        {"Left", {"abc", "x"}, ""},
        {"Left", {"", "2"}, ""},
        {"Right", {"abcdef", "2"}, "ef"},
        {"Right", {"abc", "5"}, "abc"},
        {"Right", {"abc", "-3"}, "abc"},
        {"Right", {"abc", "0"}, ""},
        {"Right", {"abc", "99999999999999999999"}, "abc"},
    });
}

// Substr counts from 1; the position just past the end gives nothing, one
// outside the text gives it whole, a negative count the rest.
TEST_F(FunctionTest, SubstrEdges) {
    ExpectValues({
        {"Substr", {"abcdef", "2", "3"}, "bcd"},
        {"Substr", {"abcdef", "5", "10"}, "ef"},
        {"Substr", {"abc", "4", "1"}, ""},
        {"Substr", {"abc", "5", "1"}, "abc"},
        {"Substr", {"abc", "0", "1"}, "abc"},
        {"Substr", {"abc", "-2", "1"}, "abc"},
        {"Substr", {"abcdef", "3", "-1"}, "cdef"},
        {"Substr", {"abcdef", "3", "0"}, ""},
        {"Substr", {"abcdef", "1", "6"}, "abcdef"},
        {"Substr", {"", "1", "1"}, ""},
    });
}

// Space makes blanks for a positive count; Len counts bytes.
TEST_F(FunctionTest, SpaceAndLenEdges) {
    ExpectValues({
        {"Space", {"3"}, "   "},
        {"Space", {"0"}, ""},
        {"Space", {"-2"}, ""},
        {"Space", {"T"}, ""},
        {"Len", {"abc"}, "3"},
        {"Len", {""}, "0"},
        {"Len", {"\xC3\xA9"}, "2"},
        {"Len", {"  "}, "2"},
    });
    CallOutcome most = Run("Space", {"65535"});
    EXPECT_EQ(0, most.status) << most.message;
    EXPECT_EQ(std::string(65535, ' '), most.text) << "the longest text Space makes";
}

// A count that would exhaust memory is refused before anything is taken.
TEST_F(FunctionTest, SpaceRefusesHugeCounts) {
    for (const char* count : {"65536", "2147483647", "9223372036854775807", "99999999999999999999"}) {
        CallOutcome out = Run("Space", {count});
        EXPECT_EQ(ERROR_FREE_MESSAGE, out.status) << "Space(" << count << ")";
        EXPECT_EQ(0u, out.message.find("Space count ")) << out.message;
        EXPECT_NE(std::string::npos, out.message.find("at most 65535 characters")) << out.message;
        EXPECT_EQ("Space", out.text) << "the result is left alone";
    }
}

} // namespace
