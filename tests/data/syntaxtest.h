// Helpers of the language tests: trees written as compact shape strings,
// trees compared field by field, small trees built by hand, and the parsers
// run over plain C strings.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/token.h"
#include "foundation/errors.h"

namespace tbytest {

using TREE = KVBTREE<KVSYNTAXNODE>;

// The shape of a tree: text{marks}(left, right), "_" for a missing child,
// leaves without parentheses.  Marks: oN / cN parentheses before and after,
// call, not (notFlag), !N (notCount).  Example: +(a{o1c1}, 1) for (a) + 1.
inline std::string Shape(TREE* n) {
    if (!n) return "_";
    const KVSYNTAXNODE* it = n->Item();
    std::string s = it->text.Str();
    std::string marks;
    if (it->openCount) marks += "o" + std::to_string(it->openCount);
    if (it->closeCount) marks += "c" + std::to_string(it->closeCount);
    if (it->callFlag) marks += "call";
    if (it->notFlag) marks += "not";
    if (it->notCount) marks += "!" + std::to_string(it->notCount);
    if (!marks.empty()) s += "{" + marks + "}";
    if (n->left || n->right) s += "(" + Shape(n->Left()) + ", " + Shape(n->Right()) + ")";
    return s;
}

// Empty when the trees are equal, else where they first differ.  Parentheses
// counts are compared unless ignoreParens.
inline std::string Difference(TREE* a, TREE* b, bool ignoreParens, const std::string& at = "root") {
    if (!a || !b) return (a == b) ? "" : at + ": one side missing";
    const KVSYNTAXNODE* x = a->Item();
    const KVSYNTAXNODE* y = b->Item();
    if (x->text.Comp(y->text.Str()) != 0)
        return at + ": text '" + x->text.Str() + "' against '" + y->text.Str() + "'";
    if (x->callFlag != y->callFlag || x->notFlag != y->notFlag || x->notCount != y->notCount ||
        x->precedence != y->precedence)
        return at + ": flags of '" + std::string(x->text.Str()) + "' differ";
    if (!ignoreParens && (x->openCount != y->openCount || x->closeCount != y->closeCount))
        return at + ": parentheses of '" + std::string(x->text.Str()) + "' differ";
    std::string d = Difference(a->Left(), b->Left(), ignoreParens, at + ".left");
    if (!d.empty()) return d;
    return Difference(a->Right(), b->Right(), ignoreParens, at + ".right");
}

// Hand-made trees.  Op takes the operator's level from OperatorPrecedence;
// Node is a node of no level ("," lists, BETWEEN's pair of bounds).
inline TREE* Node(const char* text, TREE* left = nullptr, TREE* right = nullptr) {
    TREE* n = nullptr;
    EXPECT_EQ(0, NewSyntaxNode(n, text)) << "a node for " << text;
    if (left) {
        EXPECT_EQ(0, left->AttachLeft(n));
    }
    if (right) {
        EXPECT_EQ(0, right->AttachRight(n));
    }
    return n;
}
inline TREE* Op(const char* text, TREE* left, TREE* right) {
    TREE* n = Node(text, left, right);
    n->Item()->precedence = OperatorPrecedence(text);
    return n;
}
inline TREE* Call(const char* name, TREE* arguments = nullptr) {
    TREE* n = Node(name, nullptr, arguments);
    n->Item()->callFlag = 1;
    return n;
}
// Puts count NOTs before the condition t.
inline TREE* Not(TREE* t, long count = 1) {
    t->Item()->notCount += count;
    TREE::Typed(KVGBTREE::Leftmost(t))->Item()->notFlag = 1;
    return t;
}

// Tree and status of one parse, freed with the object.
struct PARSED {
    PARSED() = default;
    PARSED(const PARSED&) = delete;
    PARSED& operator=(const PARSED&) = delete;
    ~PARSED() { DeleteSyntaxTree(tree); }
    long rc = 0;
    long position = 0;
    TREE* tree = nullptr;
    std::string Shape() const { return tbytest::Shape(tree); }
    std::string Text() const {
        KVSTRING t;
        return SyntaxTreeToText(tree, t);
    }
};

// One row of a table of malformed texts.
struct FAILURE {
    const char* text;
    long code;
    long position;          // where parsing stopped
    const char* message;    // the recorded message
};

// The parse failed with code at position, leaving no tree and the message
// (when given) recorded; the error state is cleared afterwards.
inline void ExpectFailure(const PARSED& p, long code, long position, const char* message,
                          const std::string& what) {
    EXPECT_EQ(code, p.rc) << "status of " << what;
    EXPECT_EQ(position, p.position) << "position of the failure in " << what;
    EXPECT_EQ(nullptr, p.tree) << "no tree after a failure: " << what;
    EXPECT_EQ(code, GetErrorCode()) << "the error state holds the failure: " << what;
    if (message) {
        EXPECT_STREQ(message, GetErrorText()) << what;
    }
    ClearError();
}

inline void Condition(PARSED& p, const char* text, bool whole = false) {
    KVSTRING t(text);
    p.rc = whole ? ParseWholeCondition(t, p.position, p.tree) : ParseCondition(t, p.position, p.tree);
}
inline void Criteria(PARSED& p, const char* column, const char* text, bool whole = false) {
    KVSTRING c(column), t(text);
    p.rc = whole ? ParseWholeCriteria(c, t, p.position, p.tree) : ParseCriteria(c, t, p.position, p.tree);
}
inline void Statement(PARSED& p, const char* text) {
    KVSTRING t(text);
    p.rc = ParseSQL(t, p.position, p.tree);
}

// Every test of the language starts and ends with a clear error state.
class SyntaxTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override { ClearError(); }
};

} // namespace tbytest
