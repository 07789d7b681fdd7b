// The number functions: Mod, Int, Pow and Round in exact decimal arithmetic,
// with division by zero and oversized powers failing the call.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/function_fixture.h"

namespace {

using tbytest::CallOutcome;
using tbytest::FunctionTest;

// The remainder has the sign of the first value and is exact, also where the
// rounded quotient would reach the next whole number.
TEST_F(FunctionTest, ModEdges) {
    ExpectValues({
        {"Mod", {"7", "3"}, "1"},
        {"Mod", {"-7", "3"}, "-1"},
        {"Mod", {"7", "-3"}, "1"},
        {"Mod", {"-7", "2"}, "-1"},
        {"Mod", {"3", "5"}, "3"},
        {"Mod", {"7.5", "2"}, "1.5"},
        {"Mod", {"6", "3"}, "0"},
        {"Mod", {"0", "3"}, "0"},
        {"Mod", {"1.25", ".5"}, ".25"},
        {"Mod", {"99999999999999999999", "100000000000000000000"}, "99999999999999999999"},
        {"Mod", {"-99999999999999999999", "100000000000000000000"}, "-99999999999999999999"},
        {"Mod", {"99999999999999999999", "-100000000000000000000"}, "99999999999999999999"},
        {"Mod", {"abc", "3"}, ""},
        {"Mod", {"7", ""}, ""},
    });
}

// Int truncates toward zero; a number between -1 and 1 gives 0.
TEST_F(FunctionTest, IntEdges) {
    ExpectValues({
        {"Int", {"3.99"}, "3"},
        {"Int", {"-3.99"}, "-3"},
        {"Int", {"0.5"}, "0"},
        {"Int", {"-0.5"}, "0"},
        {"Int", {"007"}, "7"},
        {"Int", {"12abc"}, "12"},
        {"Int", {"abc"}, ""},
        {"Int", {""}, ""},
        {"Int", {"123456789012345678901234567890.5"}, "123456789012345678901234567890"},
    });
}

// Powers are exact; a negative power divides once; power 0 is 1 whatever
// the number.
TEST_F(FunctionTest, PowEdges) {
    ExpectValues({
        {"Pow", {"2", "10"}, "1024"},
        {"Pow", {"2", "0"}, "1"},
        {"Pow", {"abc", "0"}, "1"},
        {"Pow", {"0", "0"}, "1"},
        {"Pow", {"2", "-1"}, ".5"},
        {"Pow", {"2", "-2"}, ".25"},
        {"Pow", {"3", "-2"}, ".1111111111111111"},
        {"Pow", {"1.5", "2"}, "2.25"},
        {"Pow", {"-2", "3"}, "-8"},
        {"Pow", {"-2", "4"}, "16"},
        {"Pow", {"0", "5"}, "0"},
        {"Pow", {"2", "1.9"}, "2"},
        {"Pow", {"2", "T"}, "1"},
        {"Pow", {"abc", "2"}, ""},
        {"Pow", {"10", "30"}, "1000000000000000000000000000000"},
        {"Pow", {".1", "3"}, ".001"},
        {"Pow", {"1", "2000000000"}, "1"},
        {"Pow", {"-1", "2000000001"}, "-1"},
        {"Pow", {"-1", "-3"}, "-1"},
        {"Pow", {"10", "-20"}, "0"},
    });
    CallOutcome big = Run("Pow", {"2", "100000"});
    EXPECT_EQ(0, big.status) << big.message;
    EXPECT_EQ(30103u, big.text.size()) << "2^100000 has 30103 digits";
    EXPECT_EQ("9883109376", big.text.substr(big.text.size() - 10)) << "and ends in these";
}

// Division by zero and results too large to hold fail the call with a
// message, leaving the result alone.
TEST_F(FunctionTest, NumberFailures) {
    struct {
        const char* name;
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {"Mod", {"5", "0"}, "Divide by zero."},
        {"Mod", {"5", "-0.00"}, "Divide by zero."},
        {"Pow", {"0", "-1"}, "Divide by zero."},
        {"Pow", {"10", "100000"}, "Pow(10, 100000) would have more than 65535 digits."},
        {"Pow", {"9", "2147483647"}, "Pow(9, 2147483647) would have more than 65535 digits."},
        {"Pow", {"1.5", "70000"}, "Pow(1.5, 70000) would have more than 65535 digits."},
        {"Pow", {".5", "-70000"}, "Pow(.5, -70000) would have more than 65535 digits."},
    };
    for (auto& c : cases) {
        CallOutcome out = Run(c.name, c.args);
        std::string call = tbytest::Describe(c.name, c.args);
        EXPECT_EQ(ERROR_FREE_MESSAGE, out.status) << call << " must fail";
        EXPECT_EQ(c.message, out.message) << call;
        EXPECT_EQ(c.name, out.text) << call << ": the result is left alone";
    }
    EXPECT_TRUE(recorder.boxes.empty()) << "number functions show no box";
}

// Round rounds half away from zero at the digit asked for, keeping the text
// of the number: no padding, zeros in place of the dropped digits.
TEST_F(FunctionTest, RoundEdges) {
    ExpectValues({
        {"Round", {"123.456", "2"}, "123.46"},
        {"Round", {"123.454", "2"}, "123.45"},
        {"Round", {"1.5", "2"}, "1.5"},
        {"Round", {"-2.5", "0"}, "-3.0"},
        {"Round", {"9.5", "0"}, "10.0"},
        {"Round", {"0.996", "2"}, "1.00"},
        {"Round", {"-0.996", "2"}, "-1.00"},
        {"Round", {"125", "-1"}, "130"},
        {"Round", {"0.6", "0"}, "1.0"},
        {"Round", {"123.456", "0"}, "123.000"},
        {"Round", {"123.5", "0"}, "124.0"},
        {"Round", {"123.456", "-1"}, "120"},
        {"Round", {"995", "-1"}, "1000"},
        {"Round", {"523", "-3"}, "1000"},
        {"Round", {"-523", "-3"}, "-1000"},
        {"Round", {"499", "-3"}, "0"},
        {"Round", {"52", "-3"}, "0"},
        {"Round", {".5", "-1"}, "0"},
        {"Round", {"123", "0"}, "123"},
        {"Round", {"123", "5"}, "123"},
        {"Round", {"1.23", "2147483647"}, "1.23"},
        {"Round", {"1.23", "-2147483648"}, "0"},
        {"Round", {"0", "-1"}, "0"},
        {"Round", {"-0.4", "0"}, ".0"},
        {"Round", {"-0.004", "2"}, ".00"},
        {"Round", {"abc", "2"}, ""},
        {"Round", {"1.25", "T"}, "1.00"},
    });
}

} // namespace
