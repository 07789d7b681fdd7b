// The tokenizer cuts text into words, numbers, strings and operators exactly
// as typed, reports unclosed tokens, and the node operations build and free
// trees as the parsers need them.
#include "data/token.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.h"
#include "syntaxtest.h"

namespace {

using tbytest::SyntaxTest;
using tbytest::TREE;

// Every token of text as "text/kind" separated by blanks, then "|code@position"
// of the call that ended the walk (400 at the end of the text).
std::string Tokens(const char* text) {
    KVSTRING t(text), token;
    long position = 0;
    TokenKind kind;
    std::string out;
    for (;;) {
        long rc = GetToken(t, position, kind, token);
        if (rc) {
            EXPECT_EQ(TOKEN_NONE, kind) << "a failed token has no kind: " << text;
            EXPECT_EQ(rc, GetErrorCode()) << "the failure is recorded: " << text;
            return out + "|" + std::to_string(rc) + "@" + std::to_string(position);
        }
        out += std::string(token.Str()) + "/" + std::to_string(kind) + " ";
    }
}

TEST_F(SyntaxTest, TokensKeepTheirTextAndKind) {
    // Tokens come out exactly as typed, with the kinds and end positions that
    // the parsers rely on.
    struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"", "|400@0"},
        {"   ", "|400@3"},
        {"[Order Date]", "[Order Date]/1 |400@12"},
        {"a_b1+2", "a_b1/1 +/5 2/2 |400@6"},
        {"_ab", "_/5 ab/1 |400@3"},
        {"12.50", "12.50/2 |400@5"},
        {"'It''s'", "'It''s'/4 |400@7"},
        {"'a''''b'", "'a''''b'/4 |400@8"},
        {"\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\"/3 |400@12"},
        {"a<>b a<=b a>=b", "a/1 <>/5 b/1 a/1 <=/5 b/1 a/1 >=/5 b/1 |400@14"},
        {"a<>=b", "a/1 <>/5 =/5 b/1 |400@5"},
        {"a=<b !=", "a/1 =/5 </5 b/1 !/5 =/5 |400@7"},
        {"Select SELECT", "Select/1 SELECT/1 |400@13"},
        {"-5 .5 1e5", "-/5 5/2 ./5 5/2 1/2 e5/1 |400@9"},
        {"\t\na\r\f\v", "a/1 |400@6"},
        {"x\xC3\xA9", "x/1 \xC3/5 \xA9/5 |400@3"},
        {"'\xC3\xA9' [\xC3\xA9]", "'\xC3\xA9'/4 [\xC3\xA9]/1 |400@9"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.tokens, Tokens(c.text)) << "tokens of " << c.text;
}

TEST_F(SyntaxTest, UnclosedTokensFail) {
    // An unclosed bracket or string fails at the end of the text, a number
    // ending in a point just after the point, each with its message.
    struct {
        const char* text;
        const char* tokens;
        const char* message;
        long start;              // where the failing token begins
        const char* tokenText;   // what the failed token read
    } cases[] = {
        {"x [Order Date", "x/1 |401@13", "Mismatched square brackets.", 1, "[Order Date"},
        {"\"abc", "|402@4", "Mismatched double quotes.", 0, "\"abc"},
        {"'abc", "|403@4", "Mismatched single quotes.", 0, "'abc"},
        {"'it''", "|403@5", "Mismatched single quotes.", 0, "'it''"},
        {"12. ", "|407@3", "Number expected.", 0, "12."},
        {"3.x", "|407@2", "Number expected.", 0, "3."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.tokens, Tokens(c.text)) << "tokens of " << c.text;
        EXPECT_STREQ(c.message, GetErrorText()) << "message for " << c.text;
        KVSTRING text(c.text), token;
        long position = c.start;
        TokenKind kind;
        GetToken(text, position, kind, token);
        EXPECT_STREQ(c.tokenText, token.Str()) << "the characters taken from " << c.text;
        ClearError();
    }
}

TEST_F(SyntaxTest, PeekTokenLeavesThePosition) {
    // Peeking gives the next token without moving; at the end it gives
    // nothing and leaves 400 recorded.
    KVSTRING text("  abc  "), token;
    TokenKind kind;
    EXPECT_STREQ("abc", PeekToken(text, 0, kind, token).Str());
    EXPECT_EQ(TOKEN_WORD, kind);
    EXPECT_EQ(0, GetErrorCode()) << "a successful peek records nothing";
    PeekToken(text, 5, kind, token);
    EXPECT_EQ(TOKEN_NONE, kind) << "nothing after the word";
    EXPECT_STREQ("", token.Str());
    EXPECT_EQ(ERR_NO_MORE_TOKENS, GetErrorCode()) << "peeking at the end records 400";
    KVSTRING open("'abc");
    PeekToken(open, 0, kind, token);
    EXPECT_STREQ("", token.Str()) << "a failed peek empties the token";
    EXPECT_EQ(ERR_MISMATCHED_SQUOTES, GetErrorCode());
    KVSTRING same("  [a b] c");
    long position = 0;
    EXPECT_EQ(0, GetToken(same, position, kind, same)) << "the token may be read into its own text";
    EXPECT_STREQ("[a b]", same.Str());
}

TEST_F(SyntaxTest, OperatorLevels) {
    // Operators bind at the levels of the table; words in any case, symbols
    // exactly; anything else is level 0.
    struct {
        const char* op;
        short level;
    } cases[] = {
        {"*", 3}, {"/", 3}, {"+", 4}, {"-", 4}, {"&", 4}, {"=", 5}, {"<>", 5},
        {"<", 5}, {">", 5}, {"<=", 5}, {">=", 5}, {"is", 5}, {"Is Not", 5},
        {"IN", 5}, {"not in", 5}, {"BETWEEN", 5}, {"NOT BETWEEN", 5}, {"like", 5},
        {"NOT LIKE", 5}, {"and", 7}, {"OR", 8}, {"NOT", 0}, {",", 0}, {"f", 0},
        {"=<", 0}, {"IS  NOT", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.level, OperatorPrecedence(c.op)) << "level of " << c.op;
    EXPECT_EQ(0, OperatorPrecedence(nullptr));
}

TEST_F(SyntaxTest, NodeOperationsBuildTrees) {
    // New nodes start clear; a parent takes the node's place; a right child
    // is refused where one exists; deleting a subtree detaches it.
    TREE* a = nullptr;
    ASSERT_EQ(0, NewSyntaxNode(a, "a"));
    const KVSYNTAXNODE* item = a->Item();
    EXPECT_STREQ("a", item->text.Str());
    EXPECT_EQ(0, item->callFlag + item->openCount + item->closeCount + item->notFlag +
                     item->precedence + item->orProcessed + item->valueType + item->notCount)
        << "a new node has every count and flag 0";
    TREE* top = a;
    ASSERT_EQ(0, NewParentNode(top, "+"));
    EXPECT_EQ(a, top->Left()) << "the node becomes the new parent's left child";
    TREE* b = top;
    ASSERT_EQ(0, NewRightNode(b, "b"));
    EXPECT_EQ(top, b->Parent());
    TREE* again = top;
    EXPECT_EQ(502, NewRightNode(again, "c")) << "the parent has a right child already";
    EXPECT_EQ(top, again) << "a refused node changes nothing";
    TREE* mid = b;
    ASSERT_EQ(0, NewParentNode(mid, "*"));
    EXPECT_EQ("+(a, *(b, _))", tbytest::Shape(top)) << "the new parent took b's place";
    DeleteSyntaxTree(mid);
    EXPECT_EQ("+(a, _)", tbytest::Shape(top)) << "the deleted subtree is detached";
    DeleteSyntaxTree(top);
    DeleteSyntaxTree(nullptr);
}

} // namespace
