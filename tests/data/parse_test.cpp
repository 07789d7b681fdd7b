// The expression and criteria parsers build the trees the evaluator and the
// query model read, stop where an expression ends, and report malformed text
// with its code, message and position.
#include <gtest/gtest.h>

#include <string>

#include "data/token.h"
#include "foundation/errors.h"
#include "syntaxtest.h"

namespace {

using tbytest::PARSED;
using tbytest::SyntaxTest;

TEST_F(SyntaxTest, ExpressionsToTrees) {
    // Operators are placed by level and from the left; calls, lists, BETWEEN,
    // IN, IS and NOT take the shapes the readers expect; parentheses are
    // counted on the first and last node of their part.
    struct {
        const char* text;
        // An operator or call comes first with its children in parentheses, and _ stands for a
        // call's absent left child, so arguments hang on the right. Braces hold a node's marks: in
        // f(g(x), (y)) the node y shows o1c2, its own pair plus the parenthesis that closes f. The
        // mark not sits on the first node of a NOT's operand. The count after ! sits on the
        // operator that follows the operand, as on AND for NOT a = 1 AND b = 2, or on the operand
        // itself when none follows within the same parentheses, as in NOT NOT a.
        const char* shape;
    } cases[] = {
        {"a + b * c", "+(a, *(b, c))"},
        {"8 / 4 / 2", "/(/(8, 4), 2)"},
        {"a = 1 OR b = 2 AND c = 3", "OR(=(a, 1), AND(=(b, 2), =(c, 3)))"},
        {"a * (b + c) * d", "*(*(a, +(b{o1}, c{c1})), d)"},
        {"(a) + 1", "+(a{o1c1}, 1)"},
        {"((a + b))", "+(a{o2}, b{c2})"},
        {"x BETWEEN 1 + 8 / 4 / 2 AND 9", "BETWEEN(x, AND(+(1, /(/(8, 4), 2)), 9))"},
        {"x BETWEEN (1 + 2) AND 5", "BETWEEN(x, AND(+(1{o1}, 2{c1}), 5))"},
        {"x BETWEEN 1 AND 5 OR y = 2", "OR(BETWEEN(x, AND(1, 5)), =(y, 2))"},
        {"x BETWEEN 1 AND 2 + 3 = 1", "=(BETWEEN(x, AND(1, +(2, 3))), 1)"},
        {"x not between a and b", "not between(x, and(a, b))"},
        {"x IN (1)", "IN(x, 1{o1c1})"},
        {"x IN (1, 'b', c + 1)", "IN(x, ,(1{o1}, ,('b', +(c, 1{c1}))))"},
        {"x Not In (1) * 3", "*(Not In(x, 1{o1c1}), 3)"},
        {"x IS NOT NULL", "IS NOT(x, NULL)"},
        {"x Is  Not Null", "Is Not(x, Null)"},
        {"x IS NULL = 0", "=(IS(x, NULL), 0)"},
        {"a LIKE 'b%' AND a NOT LIKE '%c'", "AND(LIKE(a, 'b%'), NOT LIKE(a, '%c'))"},
        {"Orders.[Order Date]", "Orders.[Order Date]"},
        {"Forms : Main : Total & \"x\"", "&(Forms:Main:Total, \"x\")"},
        {"Sum(Amount) * 2", "*(Sum{call}(_, Amount{o1c1}), 2)"},
        {"f(a, b, c)", "f{call}(_, ,(a{o1}, ,(b, c{c1})))"},
        {"f(g(x), (y))", "f{call}(_, ,(g{o1call}(_, x{o1c1}), y{o1c2}))"},
        {"f()", "f{call}"},
        {"- 5 * -3", "*(-5, -3)"},
        {"a - -5 - 2", "-(-(a, -5), 2)"},
        {"TRUE OR false", "OR(TRUE, false)"},
        {"NOT a = 1 AND b = 2", "AND{!1}(=(a{not}, 1), =(b, 2))"},
        {"x AND NOT y OR z", "AND(x, OR{!1}(y{not}, z))"},
        {"(NOT a) AND b", "AND(a{o1c1not!1}, b)"},
        {"NOT (a OR b) AND c", "AND{!1}(OR(a{o1not}, b{c1}), c)"},
        {"NOT NOT a", "a{not!2}"},
        {"f(NOT a, b)", "f{call}(_, ,(a{o1not!1}, b{c1}))"},
    };
    for (const auto& c : cases) {
        PARSED p;
        tbytest::Condition(p, c.text);
        // A failed parse ends the whole test here, because the checks below read the tree and a
        // failure leaves none.
        ASSERT_EQ(0, p.rc) << c.text << ": " << GetErrorText();
        EXPECT_EQ(c.shape, p.Shape()) << "tree of " << c.text;
        // None of the texts ends in a blank, so the end of the last token is the full length: f()
        // must give 3.
        EXPECT_EQ(long(std::string(c.text).size()), p.position) << "all of " << c.text << " read";
        EXPECT_EQ(0, GetErrorCode()) << "a success leaves no error: " << c.text;
    }
}

TEST_F(SyntaxTest, OperatorLevelsAreSetOnOperatorsOnly) {
    // Operator nodes carry their level; operands, the pair of BETWEEN bounds,
    // list commas and calls carry 0.
    PARSED p;
    // The text mixes both roles of a word: AND here only pairs the bounds 1 and 3 and so has level
    // 0, while OR is a real operator. A larger level binds more loosely: * has 3, BETWEEN 5 and OR
    // 8, which puts OR at the root.
    tbytest::Condition(p, "f(a, b) * 2 BETWEEN 1 AND 3 OR c");
    ASSERT_EQ(0, p.rc);
    std::string levels;
    // The in-order walk meets the nodes in the order of the text without its parentheses. It
    // starts at f, since a call has no left child, and Typed is needed because First and Next hand
    // out untyped nodes.
    for (KVGBTREE* n = p.tree->First(); n; n = n->Next()) {
        const KVSYNTAXNODE* it = tbytest::TREE::Typed(n)->Item();
        // Each entry ends in a blank, the last one too, so the expected string must keep its
        // trailing blank.
        levels += std::string(it->text.Str()) + ":" + std::to_string(it->precedence) + " ";
    }
    EXPECT_EQ("f:0 a:0 ,:0 b:0 *:3 2:0 BETWEEN:5 1:0 AND:0 3:0 OR:8 c:0 ", levels)
        << "in-order walk with levels";
}

TEST_F(SyntaxTest, ConditionStopsBeforeWhatCannotContinueIt) {
    // A condition ends without error before a token that is no operator; the
    // position tells the caller where, and the whole-text form refuses it.
    struct {
        const char* text;
        // The offset just behind the last accepted token, before any blank: a IS NULL x gives 9.
        // In a NOT b the parser has to look past NOT for BETWEEN, IN or LIKE, and finding none it
        // goes back to 1.
        long position;
        const char* shape;
    } cases[] = {
        {"a = 1 b = 2", 5, "=(a, 1)"},
        {"3 5", 1, "3"},
        {"a NOT b", 1, "a"},
        {"a IS NULL x", 9, "IS(a, NULL)"},
        {"x ) y", 1, "x"},
        {"x 'unclosed", 1, "x"},
    };
    for (const auto& c : cases) {
        PARSED p;
        tbytest::Condition(p, c.text);
        ASSERT_EQ(0, p.rc) << c.text;
        EXPECT_EQ(c.position, p.position) << "where " << c.text << " stops";
        EXPECT_EQ(c.shape, p.Shape()) << c.text;
        // Looking ahead in x 'unclosed meets a broken token, but the condition x is already
        // complete, so that error must be dropped rather than left for the caller.
        EXPECT_EQ(0, GetErrorCode()) << "the failed look-ahead leaves no error: " << c.text;
    }
    // The same kind of text is now refused. A readable extra token leaves the position behind the
    // last accepted one, 5 and 1 here, but the unclosed quote is reported with its own code at the
    // end of the text, 11.
    struct {
        const char* text;
        long code;
        long position;
    } whole[] = {
        {"a = 1 b = 2", ERR_OPERATOR_EXPECTED, 5},
        {"3 5", ERR_OPERATOR_EXPECTED, 1},
        {"x 'unclosed", ERR_MISMATCHED_SQUOTES, 11},
    };
    for (const auto& c : whole) {
        PARSED p;
        tbytest::Condition(p, c.text, true);
        // This table holds only codes and positions, so nullptr takes the place of the message.
        tbytest::ExpectFailure(p, c.code, c.position, nullptr, std::string("the whole of ") + c.text);
    }
    // The last token ends at offset 6 of 9, so the whole-text form has to skip blanks before it
    // decides that something is left over.
    PARSED blanks;
    tbytest::Condition(blanks, " a = 1   ", true);
    EXPECT_EQ(0, blanks.rc) << "trailing blanks are no text";
}

TEST_F(SyntaxTest, MalformedExpressionsFailWithCodeAndPosition) {
    // Each malformed text gives its code and message, no tree, and the
    // position where the parse stopped.
    const tbytest::FAILURE cases[] = {
        {"", ERR_VALUE_EXPECTED, 0, "Value expected."},
        {"   ", ERR_VALUE_EXPECTED, 3, "Value expected."},
        {"1 +", ERR_VALUE_EXPECTED, 3, "Value expected."},
        {"1 + ", ERR_VALUE_EXPECTED, 4, "Value expected."},
        {"a = NULL", ERR_VALUE_EXPECTED, 3, "Value expected."},
        {"a AND OR b", ERR_VALUE_EXPECTED, 5, "Value expected."},
        {"a = * 2", ERR_VALUE_EXPECTED, 5, "Value expected."},
        {"x IN ()", ERR_VALUE_EXPECTED, 7, "Value expected."},
        {"f(", ERR_VALUE_EXPECTED, 2, "Value expected."},
        {"x IN (NOT a)", ERR_VALUE_EXPECTED, 6, "Value expected."},
        {"-x", ERR_NUMBER_EXPECTED, 0, "Number expected."},
        {"a * - b", ERR_NUMBER_EXPECTED, 3, "Number expected."},
        {"a = 12.", ERR_NUMBER_EXPECTED, 7, "Number expected."},
        {"t.*", ERR_COLUMN_NAME_EXPECTED, 0, "Column name expected."},
        {"x = Forms:", ERR_COLUMN_NAME_EXPECTED, 3, "Column name expected."},
        {"(a + b", ERR_MISMATCHED_PARENS, 6, "Mismatched parens."},
        {"(a + b c", ERR_MISMATCHED_PARENS, 6, "Mismatched parens."},
        {"x BETWEEN 1 OR 2", ERR_AND_EXPECTED, 11, "AND expected."},
        {"x BETWEEN (1 AND 2", ERR_MISMATCHED_PARENS, 18, "Mismatched parens."},
        {"x IN 1", ERR_LEFT_PAREN_EXPECTED, 4, "Left parenthesis '(' expected."},
        {"x NOT IN", ERR_LEFT_PAREN_EXPECTED, 8, "Left parenthesis '(' expected."},
        {"x IN (1 2)", ERR_RIGHT_PAREN_EXPECTED, 7, "Right parenthesis ')' expected."},
        {"f(a b)", ERR_RIGHT_PAREN_EXPECTED, 3, "Right parenthesis ')' expected."},
        {"f(a, b", ERR_RIGHT_PAREN_EXPECTED, 6, "Right parenthesis ')' expected."},
        {"x IS 5", ERR_NULL_EXPECTED, 4, "NULL expected."},
        {"x IS NOT", ERR_NULL_EXPECTED, 8, "NULL expected."},
        {"a = 'x", ERR_MISMATCHED_SQUOTES, 6, "Mismatched single quotes."},
        {"a = [b", ERR_MISMATCHED_BRACKETS, 6, "Mismatched square brackets."},
        {"t.[a", ERR_MISMATCHED_BRACKETS, 4, "Mismatched square brackets."},
    };
    // When the text runs out, the position is its full length, blanks included: "1 + " gives 4.
    // When a readable token does not fit, as in a = NULL, it stays behind the last accepted token,
    // at 3. In x BETWEEN (1 AND 2 the parenthesis makes AND a logical operator, so what is missing
    // is the closing parenthesis, at 18, and not the AND of the bounds.
    for (const auto& c : cases) {
        PARSED p;
        // Even the form that may stop early must fail here, because a part already begun cannot be
        // completed: 3 5 can stop after 3, but f(a b) cannot stop inside its argument list.
        tbytest::Condition(p, c.text);
        tbytest::ExpectFailure(p, c.code, c.position, c.message, c.text);
    }
}

TEST_F(SyntaxTest, NestingDepthIsBounded) {
    // Parentheses, NOT and calls nested up to the bound parse; one level more
    // is refused with a message instead of exhausting the stack.
    auto nested = [](const std::string& open, const std::string& close, int levels) {
        // Two levels of ( and ) give ((a)); for NOT the closing text is empty and only the prefix
        // repeats.
        std::string text;
        for (int i = 0; i < levels; ++i) text += open;
        text += "a";
        for (int i = 0; i < levels; ++i) text += close;
        return text;
    };
    struct {
        std::string open, close;
        int extra;   // levels a condition adds besides the nested ones
    } kinds[] = {{"(", ")", 1}, {"NOT ", "", 1}, {"f(", ")", 1}};
    for (const auto& k : kinds) {
        // The outermost condition takes one level itself, so with a bound of 100 there is room for
        // 99 nested ones and the hundredth is refused.
        const int fits = SYNTAX_MAX_DEPTH - k.extra;
        PARSED ok;
        tbytest::Condition(ok, nested(k.open, k.close, fits).c_str(), true);
        EXPECT_EQ(0, ok.rc) << fits << " levels of " << k.open << " parse";
        PARSED deep;
        tbytest::Condition(deep, nested(k.open, k.close, fits + 1).c_str());
        EXPECT_EQ(ERROR_FREE_MESSAGE, deep.rc) << "one level more of " << k.open << " is refused";
        // The message spells out 100 while the depths are computed from SYNTAX_MAX_DEPTH, so a
        // change of the bound has to consider both. The text is read from the shared error state
        // and must be checked before ClearError, which keeps this refusal from reaching the next
        // kind.
        EXPECT_STREQ("Expression is nested more than 100 levels deep.", GetErrorText());
        EXPECT_EQ(nullptr, deep.tree);
        ClearError();
    }
    PARSED huge;
    // The text has 200001 characters, far beyond the bound, and only the status is checked, not
    // the message.
    tbytest::Condition(huge, nested("(", ")", 100000).c_str());
    EXPECT_EQ(ERROR_FREE_MESSAGE, huge.rc) << "very deep text fails cleanly";
    ClearError();
    // This cell means c = a with the value in nested groups. Groups share the bound of
    // expressions: one pair fewer than SYNTAX_MAX_DEPTH parses, and the extra pair added below is
    // refused.
    std::string groups = nested("(", ")", SYNTAX_MAX_DEPTH - 1);
    PARSED criteria;
    tbytest::Criteria(criteria, "c", groups.c_str());
    EXPECT_EQ(0, criteria.rc) << "criteria groups nest to the bound";
    PARSED deeper;
    tbytest::Criteria(deeper, "c", ("(" + groups + ")").c_str());
    EXPECT_EQ(ERROR_FREE_MESSAGE, deeper.rc) << "and no further";
}

TEST_F(SyntaxTest, CriteriaToTrees) {
    // Each predicate of a criteria cell gets its own copy of the column as
    // left operand; a missing operator means "="; groups count their
    // parentheses.
    struct {
        const char* column;
        const char* text;
        // The column copy is the first node of its predicate, so a group's opening parenthesis is
        // counted there: (5) gives Amount{o1} and 5{c1}. The parentheses of an IN list stay on the
        // list's elements, and a column's own parentheses stay on its copy, as for (a).
        const char* shape;
    } cases[] = {
        {"Amount", "> 5 AND < 10", "AND(>(Amount, 5), <(Amount, 10))"},
        {"Amount", "5", "=(Amount, 5)"},
        {"Amount", "(> 1 AND < 5) OR 10", "OR(AND(>(Amount{o1}, 1), <(Amount, 5{c1})), =(Amount, 10))"},
        {"Amount", "> 1 OR > 2 AND < 3", "OR(>(Amount, 1), AND(>(Amount, 2), <(Amount, 3)))"},
        {"Amount", "IS NULL", "IS(Amount, NULL)"},
        {"Amount", "is not null", "is not(Amount, null)"},
        {"Amount", "Between 1 And 5", "Between(Amount, And(1, 5))"},
        {"Amount", "Not In (1, 2)", "Not In(Amount, ,(1{o1}, 2{c1}))"},
        {"Amount", "Like 'a%' or 'b'", "or(Like(Amount, 'a%'), =(Amount, 'b'))"},
        {"Amount", "> 1 + 2 * 3", ">(Amount, +(1, *(2, 3)))"},
        {"Amount", "<= Date()", "<=(Amount, Date{call})"},
        {"Amount", "(5)", "=(Amount{o1}, 5{c1})"},
        {"[Order Date]", "> 1", ">([Order Date], 1)"},
        {"a + b", "> 1 OR < 0", "OR(>(+(a, b), 1), <(+(a, b), 0))"},
        {"(a)", "1", "=(a{o1c1}, 1)"},
    };
    for (const auto& c : cases) {
        PARSED p;
        // The column is parsed as an expression too, which is why a + b can stand as the left
        // operand of both comparisons.
        tbytest::Criteria(p, c.column, c.text);
        ASSERT_EQ(0, p.rc) << c.text << ": " << GetErrorText();
        EXPECT_EQ(c.shape, p.Shape()) << "criteria " << c.text << " on " << c.column;
        EXPECT_EQ(0, GetErrorCode());
    }
}

TEST_F(SyntaxTest, CriteriaStopAndFail) {
    // Criteria stop before a token that is neither AND nor OR, refuse it in
    // the whole-cell form, and report malformed cells and columns.
    PARSED stop;
    // The operand of > ends at 5, and 6 could only follow after AND or OR. The first case of the
    // table below repeats this cell in the whole-cell form, where it fails at the same position 3.
    tbytest::Criteria(stop, "Amount", "> 5 6");
    ASSERT_EQ(0, stop.rc);
    EXPECT_EQ(3, stop.position) << "> 5 6 stops before 6";
    EXPECT_EQ(">(Amount, 5)", stop.Shape());
    struct {
        const char* column;
        const char* text;
        bool whole;
        long code;
        // The offset counts in the cell's text, never in the column's. A malformed column
        // therefore gives 0: a b fails with 0 although a condition of that text would stop at 1.
        long position;
    } cases[] = {
        {"Amount", "> 5 6", true, ERR_AND_OR_EXPECTED, 3},
        {"Amount", "", false, ERR_VALUE_EXPECTED, 0},
        {"Amount", "Null", false, ERR_VALUE_EXPECTED, 0},
        {"Amount", "> 1 AND", false, ERR_VALUE_EXPECTED, 7},
        {"Amount", "(> 1", false, ERR_MISMATCHED_PARENS, 4},
        {"Amount", "IN 1", false, ERR_LEFT_PAREN_EXPECTED, 2},
        {"Amount", "Between 1 Or 2", false, ERR_AND_EXPECTED, 9},
        {"Amount", "IS 0", false, ERR_NULL_EXPECTED, 2},
        {"a b", "5", false, ERR_OPERATOR_EXPECTED, 0},
        {"", "5", false, ERR_VALUE_EXPECTED, 0},
        {"(a", "5", false, ERR_MISMATCHED_PARENS, 0},
    };
    for (const auto& c : cases) {
        PARSED p;
        tbytest::Criteria(p, c.column, c.text, c.whole);
        // The label names the column as well, because the cell 5 occurs three times and only the
        // column tells those cases apart.
        tbytest::ExpectFailure(p, c.code, c.position, nullptr,
                               std::string("criteria '") + c.text + "' on '" + c.column + "'");
    }
}

} // namespace
