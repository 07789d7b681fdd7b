// The expression evaluator: values and types of expressions with names from
// a test resolver, the aggregate kinds the resolver is handed, the types-only
// mode, and every failure with its status and message.
#include "data/eval.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "shell/function.h"
#include "tests/shell/function_fixture.h"

namespace {

struct NameValue {
    const char* name;
    const char* text;
    long type;
};

// The names the resolver knows, matched exactly as written.
const NameValue kNames[] = {
    {"Price", "12.50", DATATYPE_NUMBER},
    {"Qty", "3", DATATYPE_NUMBER},
    {"Name", "Widget", DATATYPE_STRING},
    {"Blank", "", DATATYPE_STRING},
    {"Nothing", "", DATATYPE_NUMBER},
    {"Flag", "1", DATATYPE_NUMBER},
    {"[Order Date]", "2451545.5", DATATYPE_DATE},
    {"Due", "2451550", DATATYPE_DATE},
    {"Bin", "0A0B", DATATYPE_BINARY},
    {"Forms:Main:Total", "99", DATATYPE_NUMBER},
};

struct Seen {
    std::string name;
    long kind;
    bool operator==(const Seen& o) const { return name == o.name && kind == o.kind; }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) { return os << s.name << "/" << s.kind; }

struct Resolver {
    std::vector<Seen> seen;
};

// Resolves the names above; "Twice" is Price * 2, evaluated on the spot;
// any other name fails.
long Resolve(void* context, const char* name, long kind, KVSYNTAXNODE* result, long* type) {
    auto* r = static_cast<Resolver*>(context);
    r->seen.push_back({name, kind});
    if (std::strcmp(name, "Twice") == 0) {
        KVSTRING value;
        if (long status = Evaluate("Price * 2", value, *type, context, Resolve, 0)) return status;
        return result->text.Str(value.Str());
    }
    for (const NameValue& n : kNames) {
        if (std::strcmp(n.name, name) == 0) {
            *type = n.type;
            return result->text.Str(n.text);
        }
    }
    return SetErrorText("Unknown name %s.", name);
}

struct Outcome {
    long status;
    std::string value;
    long type;
    std::string message;
};

struct ValueCase {
    const char* text;
    const char* value;
    long type;
};

// The registry's fixture: the built-in entries in a registry of the test's
// own, and every message box recorded.
class EvalTest : public tbytest::FunctionTest {
protected:
    Outcome Eval(const char* text, long typesOnly = 0) {
        KVSTRING value("stale");
        long type = 99;
        resolver.seen.clear();
        long status = Evaluate(text, value, type, &resolver, Resolve, typesOnly);
        return {status, value.Str(), type, GetErrorText()};
    }

    // Each expression must give its value and type.
    void ExpectValues(const std::vector<ValueCase>& cases) {
        for (const ValueCase& c : cases) {
            Outcome out = Eval(c.text);
            EXPECT_EQ(0, out.status) << "«" << c.text << "» failed: " << out.message;
            EXPECT_EQ(c.value, out.value) << "value of «" << c.text << "»";
            EXPECT_EQ(c.type, out.type) << "type of «" << c.text << "»";
        }
    }

    Resolver resolver;
};

// Literals, keywords and names, and arithmetic on numbers in exact decimals.
TEST_F(EvalTest, LiteralsNamesAndArithmetic) {
    ExpectValues({
        {"", "", 1},
        {"3", "3", 2},
        {"007", "007", 2},
        {"'hi'", "hi", 1},
        {"\"hi\"", "hi", 1},
        {"''", "", 1},
        {"TRUE", "1", 2},
        {"false", "0", 2},
        {"Price", "12.50", 2},
        {"[Order Date]", "2451545.5", 3},
        {"Forms:Main:Total * 2", "198", 2},
        {"Twice", "25", 2},
        {"3 + 5 * 2", "13", 2},
        {"1 + 2 * 3 - 4 / 5", "6.2", 2},
        {"(1 + 2) * (3 - 4) / 5", "-.6", 2},
        {"1 / 3", ".3333333333333333", 2},
        {"0.1 + 0.2", ".3", 2},
        {"Price * Qty", "37.5", 2},
        {"-5 + 2", "-3", 2},
        {"1 + Nothing", "", 2},
        {"Len('abc') + 1", "4", 2},
    });
}

// Comparisons and logic by type: texts byte by byte, numbers by value.
TEST_F(EvalTest, ComparisonsAndLogic) {
    ExpectValues({
        {"3 = 5", "0", 2},
        {"3 <> 5", "1", 2},
        {"1.50 = 1.5", "1", 2},
        {"2 < 10", "1", 2},
        {"'2' < '10'", "0", 2},
        {"'10' < 9", "1", 2},
        {"'hi' < 'mom'", "1", 2},
        {"'' < 'mom'", "1", 2},
        {"'a' = 'A'", "0", 2},
        {"3 >= 3", "1", 2},
        {"3 <= 2", "0", 2},
        {"3.3 and 0.0", "0", 2},
        {"3 or 0", "1", 2},
        {"Nothing or 0", "0", 2},
        {"'hi' and ''", "0", 2},
        {"'0' and ' '", "1", 2},
        {"Blank or Name", "1", 2},
        {"Nothing IS NULL", "1", 2},
        {"Price IS NULL", "0", 2},
        {"Price IS NOT NULL", "1", 2},
        {"Blank IS NULL", "1", 2},
        {"Bin = '0A0B'", "1", 2},
        {"Len('ab') = 2", "1", 2},
        {"NOT 1 = 2", "1", 2},
        {"NOT (Price > 10)", "0", 2},
        {"NOT Name", "0", 2},
        {"NOT NOT Flag", "1", 2},
    });
}

// "&" joins texts, numbers included; dates compute as their day numbers and
// keep the date type through arithmetic.
TEST_F(EvalTest, TextsAndDates) {
    ExpectValues({
        {"'hi' & ' ' & 31", "hi 31", 1},
        {"Name & '!'", "Widget!", 1},
        {"1 & 2", "12", 1},
        {"Bin & 'x'", "0A0Bx", 1},
        {"[Order Date] + 1", "2451546.5", 3},
        {"Due - [Order Date]", "4.5", 3},
        {"Due > [Order Date]", "1", 2},
        {"[Order Date] = 2451545.5", "1", 2},
    });
}

// Dates compare and move as dates, whether they come as day numbers or in
// the edit form CharToDate gives; a date moved by a number keeps its form.
TEST_F(EvalTest, DatesInTheirEditForm) {
    ExpectValues({
        {"CharToDate('12/25/1999') < CharToDate('1/1/2000')", "1", 2},
        {"CharToDate('1/1/2000') < CharToDate('12/25/1999')", "0", 2},
        {"CharToDate('2/3/2001') > CharToDate('12/30/2000')", "1", 2},
        {"CharToDate('12/25/1999') = CharToDate('12/25/1999')", "1", 2},
        {"CharToDate('12/25/1999') + 1", "12/26/1999", 3},
        {"1 + CharToDate('12/31/1999')", "1/1/2000", 3},
        {"CharToDate('3/1/2000') - 1", "2/29/2000", 3},
        {"CharToDate('1/1/2000') - CharToDate('12/25/1999')", "7", 3},
        {"CharToDate('1/1/2000') - [Order Date]", "-.5", 3},
        {"[Order Date] < CharToDate('1/2/2000')", "1", 2},
        {"Due > CharToDate('1/2/2000')", "1", 2},
        {"CharToDate('1/5/2000') BETWEEN [Order Date] AND Due", "1", 2},
        {"CharToDate('1/1/2000') IN (Due, 2451545)", "1", 2},
        {"LEAST(CharToDate('1/2/2000'), Due)", "1/2/2000", 3},
        {"GREATEST(CharToDate('1/2/2000'), Due)", "2451550", 3},
        {"Day(CharToDate('2/28/1999') + 1)", "1", -1},
    });
}

// Comparisons of texts order UTF-8 by character: a character of two, three
// or four bytes sorts after every character of fewer bytes.
TEST_F(EvalTest, TextComparisonsByCharacter) {
    ExpectValues({
        {"'Zo\xC3\xAB' > 'Zoz'", "1", 2},
        {"'\xE2\x82\xAC' > '\xC3\xBF'", "1", 2},
        {"'\xF0\x9F\x98\x80' > '\xEF\xBF\xBD'", "1", 2},
        {"'a\xF0\x9F\x98\x80' < 'b'", "1", 2},
        {"'\xC3\xA9' = '\xC3\xA9'", "1", 2},
        {"LEAST('\xE2\x82\xAC', 'z')", "z", 1},
        {"'\xC3\xA9' IN ('e', '\xC3\xA9')", "1", 2},
        {"Len('Zo\xC3\xAB') = 3", "1", 2},
    });
}

// LIKE matches as SQL does: "%" any run of characters, "_" one character.
TEST_F(EvalTest, LikePatterns) {
    struct {
        const char* value;
        const char* pattern;
        bool match;
    } cases[] = {
        {"abc", "ab%", true},    {"abc", "%c", true},    {"abc", "%b", false},   {"abc", "a%c", true},
        {"ab", "a%c", false},    {"abc", "a_c", true},   {"ab", "ab_", false},   {"abc", "ab", false},
        {"", "", true},          {"", "%", true},        {"", "_", false},       {"ABC", "abc", false},
        {"xaby", "%ab%", true},  {"aXbXc", "a%b%c", true}, {"acb", "a%b%c", false}, {"abab", "%ab", true},
        {"a", "%%%", true},      {"\xC3\xA9", "_", true}, {"\xC3\xA9x", "_x", true}, {"abc", "", false},
    };
    for (auto& c : cases) {
        for (bool negated : {false, true}) {
            std::string text = std::string("'") + c.value + (negated ? "' NOT LIKE '" : "' LIKE '") + c.pattern + "'";
            Outcome out = Eval(text.c_str());
            EXPECT_EQ(0, out.status) << text << ": " << out.message;
            EXPECT_EQ((c.match != negated) ? "1" : "0", out.value) << text;
        }
    }
}

// IN compares with each element of its list, BETWEEN with both bounds.
TEST_F(EvalTest, InAndBetween) {
    ExpectValues({
        {"5 IN (1, 5, 7)", "1", 2},
        {"'a' IN ('A', 'b')", "0", 2},
        {"5 NOT IN (1, 2)", "1", 2},
        {"5 not in (5)", "0", 2},
        {"5.0 IN (5)", "1", 2},
        {"'5' IN (5)", "1", 2},
        {"Qty IN (1 + 2, 9)", "1", 2},
        {"5 BETWEEN 1 AND 5", "1", 2},
        {"'b' BETWEEN 'a' AND 'c'", "1", 2},
        {"0 NOT BETWEEN 1 AND 5", "1", 2},
        {"Price BETWEEN 10 AND 20", "1", 2},
        {"6 BETWEEN 1 AND 5", "0", 2},
    });
}

// IIF, LEAST and GREATEST are computed by the evaluator; IIF evaluates only
// the branch it chooses.
TEST_F(EvalTest, IifLeastGreatest) {
    ExpectValues({
        {"IIF(0, 'a', 'b')", "b", 1},
        // An empty number does not compare equal to 0, so it counts as true
        // (NULL itself cannot stand alone as a value: the parser refuses it).
        {"IIF(Nothing, 'a', 'b')", "a", 1},
        {"IIF(Nothing + 1, 'a', 'b')", "a", 1},
        {"IIF(0.00, 'a', 'b')", "b", 1},
        {"IIF('  ', 'a', 'b')", "b", 1},
        {"IIF('x', 'a', 'b')", "a", 1},
        {"IIF(1, 2, 'x')", "2", 2},
        {"iif(Flag = 1, Price, 0)", "12.50", 2},
        {"IIF(0, 1 / 0, 2)", "2", 2},
        {"IIF(1, 'a', GotoFirstRecord())", "a", 1},
        {"IIF(0, Missing, 'b')", "b", 1},
        {"LEAST(2, 10)", "2", 2},
        {"LEAST('2', '10')", "10", 1},
        {"GREATEST(007, 7)", "7", 2},
        {"GREATEST(2, 10)", "10", 2},
        {"GREATEST('a', 'a')", "a", 1},
        {"LEAST(Due, [Order Date])", "2451545.5", 3},
        {"LEAST(Due, 1)", "1", 2},
        {"least(Nothing, 1)", "", 2},
    });
}

// Other calls go to the built-in registry, with their registered types.
TEST_F(EvalTest, BuiltinCalls) {
    ExpectValues({
        {"Len('abc')", "3", -1},
        {"Upper(Name)", "WIDGET", 1},
        {"mod(7, 3)", "1", 2},
        {"Chr(65) & Chr(66)", "AB", 1},
        {"Month(CharToDate('12/25/1999'))", "12", -1},
        {"CharToDate('12/25/1999')", "12/25/1999", 3},
        {"Left(Name, Len(Name) - 2)", "Widg", 1},
        {"Round(Price * Qty, 0)", "38.0", 2},
        {"Year('')", "", -1},
    });
}

// The resolver sees each name with the kind of the aggregate whose argument
// holds it, and 0 inside any other function.
TEST_F(EvalTest, AggregatesHandTheirKind) {
    struct {
        const char* text;
        std::vector<Seen> seen;
    } cases[] = {
        {"SUM(Price * 2)", {{"Price", 1}}},
        {"SUM(Len(Name))", {{"Name", 0}}},
        {"COUNT(Name)", {{"Name", 3}}},
        {"AVG(Price) + MIN(Qty) - MAX(Qty)", {{"Price", 2}, {"Qty", 4}, {"Qty", 5}}},
        {"FIRST(Name) & last(Name)", {{"Name", 6}, {"Name", 7}}},
        {"sum(Price) / Qty", {{"Price", 1}, {"Qty", 0}}},
        {"SUM(IIF(Flag, Price, 0))", {{"Flag", 0}, {"Price", 0}}},
        {"MAX(COUNT(Qty))", {{"Qty", 3}}},
        {"Price + Qty", {{"Price", 0}, {"Qty", 0}}},
    };
    for (auto& c : cases) {
        Outcome out = Eval(c.text);
        EXPECT_EQ(0, out.status) << c.text << ": " << out.message;
        EXPECT_EQ(c.seen, resolver.seen) << "names resolved for «" << c.text << "»";
    }
    Outcome sum = Eval("SUM(Price)");
    EXPECT_EQ("12.50", sum.value) << "an aggregate takes the value the resolver gave";
    EXPECT_EQ(2, sum.type);
}

// A tree evaluated with a kind of its own hands that kind to every name.
TEST_F(EvalTest, EvalTreePassesItsKind) {
    KVSTRING text("Price + Qty");
    long position = 0;
    KVBTREE<KVSYNTAXNODE>* tree = nullptr;
    ASSERT_EQ(0, ParseWholeCondition(text, position, tree)) << GetErrorText();
    KVSTRING value;
    long type = 0;
    EXPECT_EQ(0, EvalTree(tree, value, type, &resolver, AGGREGATE_AVG, Resolve, 0));
    DeleteSyntaxTree(tree);
    EXPECT_EQ((std::vector<Seen>{{"Price", 2}, {"Qty", 2}}), resolver.seen);
    EXPECT_STREQ("15.5", value.Str());
}

// In the types-only mode names are still resolved and IIF, LEAST and
// GREATEST computed, but nothing else runs or fails.
TEST_F(EvalTest, TypesOnly) {
    struct {
        const char* text;
        long type;
    } cases[] = {
        {"GotoFirstRecord()", -1},
        {"1 / 0", 2},
        {"'a' + 'b'", 2},
        {"Name & 1", 1},
        {"[Order Date] + 1", 3},
        {"Due < 1", 2},
        {"IIF(1, Name, Price)", 1},
        {"IIF(0, Name, Price)", 2},
        {"LEAST(Due, [Order Date])", 3},
        {"5 IN (1)", 2},
        {"Upper(Name)", 1},
        {"CharToDate('no date')", 3},
        {"Pow(10, 100000)", 2},
        {"NOT Name", 2},
        {"SUM(Price)", 2},
        {"'x' LIKE 'y'", 2},
    };
    for (auto& c : cases) {
        Outcome out = Eval(c.text, 1);
        EXPECT_EQ(0, out.status) << c.text << ": " << out.message;
        EXPECT_EQ(c.type, out.type) << "type of «" << c.text << "»";
    }
    EXPECT_TRUE(recorder.boxes.empty()) << "no function ran: " << recorder.boxes.front().text;
    Outcome named = Eval("Missing + 1", 1);
    EXPECT_EQ(ERROR_FREE_MESSAGE, named.status) << "names are still resolved";
    Outcome counted = Eval("IIF(1, 2)", 1);
    EXPECT_EQ(429, counted.status) << "IIF is still computed";
}

// Every failure returns its status with its message recorded, shows no box,
// and leaves the result empty with type 1.
TEST_F(EvalTest, Failures) {
    struct {
        const char* text;
        long status;
        const char* message;
    } cases[] = {
        {"'a' + 'b'", 405, "Operator expected."},
        {"'hi ' + 31", 405, "Operator expected."},
        {"Name * 2", 405, "Operator expected."},
        {"Bin - 1", 405, "Operator expected."},
        {"Frobnicate(1)", 427, "Unknown function name."},
        {"OpenTable(Table)", 427, "Unknown function name."},
        {"IIF(1, 2)", 429, "Not enough parameters to function."},
        {"COUNT()", 429, "Not enough parameters to function."},
        {"LEAST(1)", 429, "Not enough parameters to function."},
        {"Greatest()", 429, "Not enough parameters to function."},
        {"Left('abc')", 429, "Not enough parameters to function."},
        {"SUM(Price, Qty)", 430, "Too many parameters to function."},
        {"Len('a', 'b')", 430, "Too many parameters to function."},
        {"IIF(1, 2, 3, 4)", 430, "Too many parameters to function."},
        {"1 / 0", ERROR_FREE_MESSAGE, "Divide by zero."},
        {"Price / (Qty - 3)", ERROR_FREE_MESSAGE, "Divide by zero."},
        {"Mod(5, 0)", ERROR_FREE_MESSAGE, "Divide by zero."},
        {"Missing + 1", ERROR_FREE_MESSAGE, "Unknown name Missing."},
        {"Upper(Missing)", ERROR_FREE_MESSAGE, "Unknown name Missing."},
        {"IIF(1, Missing, 2)", ERROR_FREE_MESSAGE, "Unknown name Missing."},
        {"SUM(Missing)", ERROR_FREE_MESSAGE, "Unknown name Missing."},
        {"Space(70000)", ERROR_FREE_MESSAGE,
         "Space count 70000 is too large; a text can hold at most 65535 characters."},
    };
    for (auto& c : cases) {
        Outcome out = Eval(c.text);
        EXPECT_EQ(c.status, out.status) << "«" << c.text << "»";
        EXPECT_EQ(c.message, out.message) << "«" << c.text << "»";
        EXPECT_EQ("", out.value) << "«" << c.text << "» leaves no value";
        EXPECT_EQ(1, out.type) << "«" << c.text << "» leaves type 1";
    }
    EXPECT_TRUE(recorder.boxes.empty()) << "only parse failures show a box: " << recorder.boxes.front().text;
}

// A failing built-in that shows its own box fails the expression with the
// box's code, and the state is clear for the caller.
TEST_F(EvalTest, BuiltinBoxFailsTheExpression) {
    Outcome out = Eval("CharToDate('no date')");
    EXPECT_EQ(ERROR_FREE_MESSAGE, out.status);
    EXPECT_EQ("", out.value);
    ASSERT_EQ(1u, recorder.boxes.size());
    EXPECT_EQ("Error converting string 'no date' to date.\n\nThe text holds no date.", recorder.boxes[0].text);
    EXPECT_EQ(0, GetErrorCode());
}

// A text that is not one whole expression shows the expression marked where
// parsing stopped, with the status, and returns that status.
TEST_F(EvalTest, ParseFailuresShowTheMarkedText) {
    const std::string mark = "\xE2\x96\x8C";
    struct {
        const char* text;
        long status;
        std::string marked;
    } cases[] = {
        {"3 +", 406, "3 +" + mark},
        {"3 5", 405, "3" + mark + " 5"},
        {"(1 + 2", 404, "(1 + 2" + mark},
        {"'abc", 403, "'abc" + mark},
        {"null", 406, mark + "null"},
    };
    for (auto& c : cases) {
        recorder.boxes.clear();
        Outcome out = Eval(c.text);
        EXPECT_EQ(c.status, out.status) << c.text;
        EXPECT_EQ("", out.value) << c.text;
        EXPECT_EQ(1, out.type) << c.text;
        ASSERT_EQ(1u, recorder.boxes.size()) << c.text;
        std::string head = "Expression error: |" + c.marked + "|\nStatus " + std::to_string(c.status) + "\n\n";
        EXPECT_EQ(head, recorder.boxes[0].text.substr(0, head.size())) << c.text;
        EXPECT_EQ(0, GetErrorCode()) << c.text << ": the box cleared the state";
    }
}

// The self-test's samples all parse, so it shows no box.
TEST_F(EvalTest, SelfTestShowsNoBox) {
    TestEvaluate();
    EXPECT_TRUE(recorder.boxes.empty()) << recorder.boxes.front().text;
    KVSYNTAXNODE node;
    long type = 0;
    EXPECT_EQ(0, TestIdentifierCallback(nullptr, "x", 0, &node, &type));
    EXPECT_STREQ("banana", node.text.Str());
    EXPECT_EQ(1, type);
}

} // namespace

namespace {

// A name whose value changes between evaluations: "N" is the counter,
// "T" its text; the rest as Resolve has them.
struct Counter {
    Resolver names;
    long n = 0;
};

long ResolveCounter(void* context, const char* name, long kind, KVSYNTAXNODE* result, long* type) {
    auto* c = static_cast<Counter*>(context);
    if (std::strcmp(name, "N") == 0 || std::strcmp(name, "T") == 0) {
        *type = name[0] == 'N' ? DATATYPE_NUMBER : DATATYPE_STRING;
        return result->text.Str((std::string(name[0] == 'N' ? "" : "x") + std::to_string(c->n)).c_str());
    }
    return Resolve(&c->names, name, kind, result, type);
}

} // namespace

// An expression parsed once gives, evaluation after evaluation, what
// Evaluate of its text gives: literals are unquoted again, the branch IIF
// did not take before is taken now, and names are resolved anew.
TEST_F(EvalTest, ParsedOnceEvaluatesAsItsText) {
    const char* const texts[] = {
        "'a' & \"b\" & N",   "N * 2 + 1.5",         "IIF(N > 1, 'big ' & T, Price)", "Sum(N) + Sum([Order Date])",
        "N IN (1, 3, 5)",    "N BETWEEN 2 AND 3",   "NOT N = 2",                      "Len(T & 'yz')",
        "LEAST(N, 2)",       "Upper(T) = 'X2'",     "Twice - N",                      "N / 4",
    };
    for (const char* text : texts) {
        KVEXPRESSION parsed;
        ASSERT_EQ(0, parsed.Parse(text)) << text;
        ASSERT_TRUE(parsed.IsParsed()) << text;
        Counter counter;
        for (counter.n = 0; counter.n < 4; ++counter.n) {
            KVSTRING once("stale"), fresh;
            long onceType = 99, freshType = 99;
            const long onceStatus = parsed.Evaluate(once, onceType, &counter, ResolveCounter, 0);
            const long freshStatus = Evaluate(text, fresh, freshType, &counter, ResolveCounter, 0);
            EXPECT_EQ(freshStatus, onceStatus) << text << " with N " << counter.n;
            EXPECT_STREQ(fresh.Str(), once.Str()) << text << " with N " << counter.n;
            EXPECT_EQ(freshType, onceType) << text << " with N " << counter.n;
        }
    }
}

// A text that does not parse is refused without a box and holds nothing;
// a failing evaluation leaves the result empty, and the next one works.
TEST_F(EvalTest, ParsedOnceFailures) {
    for (const char* text : {"3 +", "(1 + 2", "'abc"}) {
        recorder.boxes.clear();
        KVEXPRESSION parsed;
        EXPECT_NE(0, parsed.Parse(text)) << text;
        EXPECT_FALSE(parsed.IsParsed()) << text;
        EXPECT_TRUE(recorder.boxes.empty()) << text;
        EXPECT_EQ(0, GetErrorCode()) << text;
    }
    KVEXPRESSION parsed;
    ASSERT_EQ(0, parsed.Parse("IIF(N = 1, Missing, N)"));
    Counter counter;
    counter.n = 1;
    KVSTRING value("stale");
    long type = 0;
    EXPECT_NE(0, parsed.Evaluate(value, type, &counter, ResolveCounter, 0));
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(DATATYPE_STRING, type);
    ClearError();
    counter.n = 2;
    EXPECT_EQ(0, parsed.Evaluate(value, type, &counter, ResolveCounter, 0));
    EXPECT_STREQ("2", value.Str());
}
