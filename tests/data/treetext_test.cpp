// Trees are written back as text with their tokens in order, their own
// parentheses and their NOTs, and with the parentheses a tree's shape needs
// when its counts lack them, so that the text parses back to the same tree.
#include <gtest/gtest.h>

#include <string>

#include "data/token.h"
#include "foundation/errors.h"
#include "syntaxtest.h"

namespace {

using tbytest::Call;
using tbytest::Node;
using tbytest::Not;
using tbytest::Op;
using tbytest::PARSED;
using tbytest::SyntaxTest;
using tbytest::TREE;

TEST_F(SyntaxTest, ParsedTreesAreWrittenAsTyped) {
    // Tokens come back in order with single blanks, no blank before ",", the
    // parentheses where they stood and every NOT.
    struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"f(a, b)", "f (a, b)"},
        {"(1 + 2) * 3", "(1 + 2) * 3"},
        {"f()", "f()"},
        {"  a+b*(c-d)  ", "a + b * (c - d)"},
        {"((a))", "((a))"},
        {"x In(1,2)", "x In (1, 2)"},
        {"x BETWEEN(1)AND -2", "x BETWEEN (1) AND -2"},
        {"Orders.[Order Date]>=- 5", "Orders.[Order Date] >= -5"},
        {"NOT a = 1 AND b = 2", "NOT a = 1 AND b = 2"},
        {"x AND NOT y OR z", "x AND NOT y OR z"},
        {"(NOT a) AND b", "(NOT a) AND b"},
        {"NOT (a OR b)", "NOT (a OR b)"},
        {"NOT (NOT a) AND b", "NOT (NOT a) AND b"},
        {"(NOT (a)) OR b", "(NOT (a)) OR b"},
        {"f(NOT a, b)", "f (NOT a, b)"},
        {"not not a", "NOT NOT a"},
        {"x IN (1) * 3", "x IN (1) * 3"},
    };
    for (const auto& c : cases) {
        PARSED p;
        tbytest::Condition(p, c.text);
        ASSERT_EQ(0, p.rc) << c.text;
        EXPECT_EQ(c.written, p.Text()) << "written back from " << c.text;
    }
    // Criteria trees, with their column in every predicate.
    struct {
        const char* column;
        const char* text;
        const char* written;
    } criteria[] = {
        {"Amount", "(> 1 AND < 5) OR 10", "(Amount > 1 AND Amount < 5) OR Amount = 10"},
        {"Due", "<= Date()", "Due <= Date()"},
        {"a OR b", "> 5", "(a OR b) > 5"},
        {"NOT a", "1", "(NOT a) = 1"},
    };
    for (const auto& c : criteria) {
        PARSED p;
        tbytest::Criteria(p, c.column, c.text);
        ASSERT_EQ(0, p.rc) << c.text;
        EXPECT_EQ(c.written, p.Text()) << "criteria " << c.text << " on " << c.column;
    }
    KVSTRING text("left over");
    EXPECT_STREQ("", SyntaxTreeToText(nullptr, text)) << "no tree, no text";
}

TEST_F(SyntaxTest, MissingParenthesesAreAdded) {
    // A tree put together by hand is written with the parentheses its shape
    // needs and no more, and the text parses back to the same tree.
    auto L = [](const char* t) { return Node(t); };
    struct {
        TREE* tree;
        const char* written;
    } cases[] = {
        {Op("*", Op("+", L("a"), L("b")), L("c")), "(a + b) * c"},
        {Op("-", L("a"), Op("-", L("b"), L("c"))), "a - (b - c)"},
        {Op("-", Op("-", L("a"), L("b")), L("c")), "a - b - c"},
        {Op("AND", Op("OR", L("a"), L("b")), L("c")), "(a OR b) AND c"},
        {Op("OR", L("a"), Op("AND", L("b"), L("c"))), "a OR b AND c"},
        {Op("=", L("a"), Op("=", L("b"), L("c"))), "a = (b = c)"},
        {Op("&", L("a"), Op("*", L("b"), L("c"))), "a & b * c"},
        {Op("*", Op("IN", L("x"), L("1")), L("3")), "x IN (1) * 3"},
        {Op("=", L("q"), Op("*", Op("IN", L("x"), L("1")), L("3"))), "q = (x IN (1)) * 3"},
        {Op("+", Op("IS NOT", L("x"), L("NULL")), L("1")), "x IS NOT NULL + 1"},
        {Op("IN", L("x"), Node(",", L("1"), Node(",", L("2"), L("3")))), "x IN (1, 2, 3)"},
        {Op("IN", L("x"), Op("+", L("a"), L("b"))), "x IN (a + b)"},
        {Op("NOT IN", L("x"), Op("=", L("a"), L("b"))), "x NOT IN ((a = b))"},
        {Op("IN", L("x"), Node(",", Op("OR", L("a"), L("b")), L("c"))), "x IN ((a OR b), c)"},
        {Op("BETWEEN", L("x"), Node("AND", Op("OR", L("a"), L("b")), Op("*", L("c"), L("2")))),
         "x BETWEEN (a OR b) AND c * 2"},
        {Op("+", Op("BETWEEN", L("x"), Node("AND", L("1"), L("2"))), L("3")), "(x BETWEEN 1 AND 2) + 3"},
        {Op("=", Op("BETWEEN", L("x"), Node("AND", L("1"), L("2"))), L("3")), "x BETWEEN 1 AND 2 = 3"},
        {Op("BETWEEN", Op("AND", L("a"), L("b")), Node("AND", L("1"), L("2"))), "(a AND b) BETWEEN 1 AND 2"},
        {Call("f", Node(",", L("a"), Op("OR", L("b"), L("c")))), "f (a, b OR c)"},
        {Op("*", Call("f", L("a")), L("2")), "f (a) * 2"},
        {Op("AND", Not(Op("=", L("a"), L("1"))), L("b")), "(NOT a = 1) AND b"},
        {Op("OR", Op("AND", L("x"), Not(L("y"))), L("z")), "x AND (NOT y) OR z"},
        {Op("AND", L("x"), Not(Op("OR", L("y"), L("z")))), "x AND NOT y OR z"},
        {Op("IN", L("x"), Not(L("a"))), "x IN ((NOT a))"},
        {Op("BETWEEN", L("x"), Node("AND", Not(L("a")), L("b"))), "x BETWEEN (NOT a) AND b"},
        {Not(Not(Op("=", L("a"), L("b"))), 1), "NOT NOT a = b"},
        {Call("f", Not(Op("AND", L("a"), L("b")))), "f (NOT a AND b)"},
    };
    for (auto& c : cases) {
        KVSTRING text;
        EXPECT_EQ(c.written, std::string(SyntaxTreeToText(c.tree, text))) << tbytest::Shape(c.tree);
        PARSED back;
        tbytest::Condition(back, text.Str(), true);
        ASSERT_EQ(0, back.rc) << text.Str() << " parses: " << GetErrorText();
        EXPECT_EQ("", tbytest::Difference(c.tree, back.tree, true)) << "same tree from " << text.Str();
        DeleteSyntaxTree(c.tree);
    }
}

TEST_F(SyntaxTest, ParenthesesAlreadyCountedAreNotDoubled) {
    // Counted parentheses that already give a subtree its place are used for
    // it; stray counts are written where they stand.
    TREE* a = Node("a");
    TREE* b = Node("b");
    a->Item()->openCount = 1;
    b->Item()->closeCount = 1;
    TREE* product = Op("*", Op("+", a, b), Node("c"));
    KVSTRING text;
    EXPECT_STREQ("(a + b) * c", SyntaxTreeToText(product, text));
    DeleteSyntaxTree(product);
    TREE* x = Node("x");
    x->Item()->openCount = 1;
    TREE* stray = Op("+", x, Node("y"));
    EXPECT_STREQ("(x + y", SyntaxTreeToText(stray, text)) << "an unmatched count is written as it is";
    DeleteSyntaxTree(stray);
}

// Writes names in upper case, with the context's text before each; fails on
// the name "boom".
long UpperNames(void* context, TREE* node, KVSTRING& out) {
    if (node->Item()->text.Comp("boom") == 0) return SetErrorText("cannot write %s", "boom");
    out.Str(static_cast<const char*>(context));
    out.Concat(node->Item()->text.Str());
    if (node->Item()->precedence == 0) out.Upper();
    return 0;
}

TEST_F(SyntaxTest, NodeTextsCanBeReplaced) {
    // A writer with its own node texts keeps the blanks, parentheses and
    // NOTs, and stops at the first failure of the callback.
    PARSED p;
    tbytest::Condition(p, "NOT a.b and f(c) in (1)");
    ASSERT_EQ(0, p.rc);
    KVSTRING text;
    char prefix[] = "";
    EXPECT_EQ(0, SyntaxTreeToText(p.tree, text, UpperNames, prefix));
    EXPECT_STREQ("NOT A.B and F (C) in (1)", text.Str());
    char t1[] = "t1.";
    EXPECT_EQ(0, SyntaxTreeToText(p.tree, text, UpperNames, t1));
    EXPECT_STREQ("NOT T1.A.B t1.and T1.F (T1.C) t1.in (T1.1)", text.Str()) << "the context reaches the callback";
    PARSED q;
    tbytest::Condition(q, "x + boom");
    ASSERT_EQ(0, q.rc);
    EXPECT_EQ(ERROR_FREE_MESSAGE, SyntaxTreeToText(q.tree, text, UpperNames, prefix));
    EXPECT_STREQ("", text.Str()) << "a failed writing leaves no text";
}

} // namespace
