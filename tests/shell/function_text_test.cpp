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

// Space makes blanks for a positive count; Len counts characters.
TEST_F(FunctionTest, SpaceAndLenEdges) {
    ExpectValues({
        {"Space", {"3"}, "   "},
        {"Space", {"0"}, ""},
        {"Space", {"-2"}, ""},
        {"Space", {"T"}, ""},
        {"Len", {"abc"}, "3"},
        {"Len", {""}, "0"},
        {"Len", {"\xC3\xA9"}, "1"},
        {"Len", {"  "}, "2"},
    });
    CallOutcome most = Run("Space", {"65535"});
    EXPECT_EQ(0, most.status) << most.message;
    EXPECT_EQ(std::string(65535, ' '), most.text) << "the longest text Space makes";
}

// Texts are UTF-8: counts and positions are characters of two, three and
// four bytes alike, and no function leaves half a character behind.  Case
// changes touch the letters a to z only and keep every other character whole.
TEST_F(FunctionTest, TextFunctionsCountCharacters) {
#define E2 "\xC3\xAB"            // ë, two bytes
#define E3 "\xE2\x82\xAC"        // the euro sign, three bytes
#define E4 "\xF0\x9F\x98\x80"    // a face, four bytes
#define MIXED "a" E2 E3 E4 "z"
    ExpectValues({
        {"Len", {"Zo" E2}, "3"},
        {"Len", {MIXED}, "5"},
        {"Len", {E4 E4}, "2"},
        {"Left", {"Zo" E2, "3"}, "Zo" E2},
        {"Left", {"Zo" E2, "2"}, "Zo"},
        {"Left", {MIXED, "3"}, "a" E2 E3},
        {"Left", {E4 "x", "1"}, E4},
        {"Right", {MIXED, "2"}, E4 "z"},
        {"Right", {MIXED, "4"}, E2 E3 E4 "z"},
        {"Right", {E3 E3, "1"}, E3},
        {"Substr", {MIXED, "2", "3"}, E2 E3 E4},
        {"Substr", {MIXED, "4", "-1"}, E4 "z"},
        {"Substr", {MIXED, "6", "1"}, ""},
        {"Substr", {MIXED, "7", "1"}, MIXED},
        {"Substr", {E2 E2 E2, "2", "1"}, E2},
        {"Upper", {"zo" E2 E3 E4}, "ZO" E2 E3 E4},
        {"Lower", {"ZO" E2 E4}, "zo" E2 E4},
        {"Trim", {" " E3 " "}, E3},
        // A stray continuation byte counts as a character of its own.
        {"Len", {"a\x80" E2}, "3"},
        {"Left", {"\x80" E2, "1"}, "\x80"},
    });
#undef MIXED
#undef E4
#undef E3
#undef E2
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
