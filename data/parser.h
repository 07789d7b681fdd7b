// Private to the language front end (token.cpp, parse.cpp, sqlparse.cpp,
// treetext.cpp): the scanner's token record and KVPARSER, the
// recursive-descent parser that expression, criteria and statement parsing
// share.  Layer: data.
//
// The scanner never touches the error state; the parser records an error only
// when it fails, so that a successful parse leaves the state alone.  Each
// grammar function hands out its subtree only on success and frees whatever
// it built on failure.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "data/token.h"

using SYNTAXTREE = KVBTREE<KVSYNTAXNODE>;

// Frees a tree through DeleteSyntaxTree.
struct KVSYNTAXDELETER {
    void operator()(SYNTAXTREE* tree) const { DeleteSyntaxTree(tree); }
};
using SYNTAXOWNER = std::unique_ptr<SYNTAXTREE, KVSYNTAXDELETER>;

// One token as the scanner found it.
struct KVSCANTOKEN {
    TokenKind kind = TOKEN_NONE;
    long code = 0;    // 0, or the tokenizer's failure (400 to 403, 407)
    long start = 0;   // first byte of the token (after the blanks)
    long end = 0;     // position after the token; on failure where GetToken leaves it
};

// Scans the token at pos of s (len bytes); records nothing.
KVSCANTOKEN ScanToken(const char* s, long len, long pos);

// A deep copy of a tree, every field included; 99 when out of memory.
long CopySyntaxTree(SYNTAXTREE* from, SYNTAXTREE*& to);

// text equals keyword, ASCII letters compared without regard to case.
bool EqualsIgnoringCase(std::string_view text, const char* keyword);

class KVPARSER {
public:
    KVPARSER(const KVSTRING& text, long position);

    long pos;   // where the next token is read

    // Expressions (parse.cpp): the grammars of ParseCondition and
    // ParseCriteria (column: the text of the left operand).
    long Condition(SYNTAXOWNER& out);
    long Criteria(const KVSTRING& column, SYNTAXOWNER& out);
    // Statements (sqlparse.cpp).
    long Statement(SYNTAXOWNER& out);

    // Fails with code unless only blanks are left (a token the scanner
    // refuses fails with its own code instead).
    long ExpectEnd(long code);

private:
    // A binary operator found by looking ahead.
    struct OPERATOR {
        std::string text;   // one or two words joined by one blank, as typed
        long end = 0;       // position after its last token
        short precedence = 0;
        enum { PLAIN, BETWEEN, IN, IS } form = PLAIN;
    };

    // Scanning.
    KVSCANTOKEN Peek() const { return ScanToken(s, len, pos); }
    KVSCANTOKEN PeekAfter(const KVSCANTOKEN& t) const { return ScanToken(s, len, t.end); }
    void Take(const KVSCANTOKEN& t) { pos = t.end; }
    std::string_view Text(const KVSCANTOKEN& t) const { return {s + t.start, size_t(t.end - t.start)}; }
    static bool IsEnd(const KVSCANTOKEN& t) { return t.code == ERR_NO_MORE_TOKENS; }
    // A word or bracketed name.
    static bool IsName(const KVSCANTOKEN& t) { return t.code == 0 && t.kind == TOKEN_WORD; }
    // A plain word equal to keyword without regard to case.
    bool IsWord(const KVSCANTOKEN& t, const char* keyword) const;
    // One of the keywords of a null-terminated list.
    bool IsAnyWord(const KVSCANTOKEN& t, const char* const* keywords) const;
    // An operator token equal to symbol.
    bool IsSymbol(const KVSCANTOKEN& t, const char* symbol) const;
    // The binary operator that starts at pos, if any; a token the scanner
    // refuses is no operator.
    bool PeekOperator(OPERATOR& op) const;
    // Takes a "," when one comes next, comma getting its text; false, and
    // nothing taken, otherwise.
    bool TakeComma(std::string_view& comma) {
        KVSCANTOKEN t = Peek();
        if (!IsSymbol(t, ",")) return false;
        Take(t);
        comma = Text(t);
        return true;
    }

    // Failures: each records the error, sets pos and returns the code.
    long Fail(long code, long at, const char* file, long line);
    // A token only looked at does not fit: pos stays before it (at the end
    // of the text when the text has ended); a token the scanner refuses
    // fails with the scanner's code and position instead.
    long FailAhead(const KVSCANTOKEN& t, long code, const char* file, long line);
    // The same with a free message.
    long FailAheadText(const KVSCANTOKEN& t, const char* message);

    // Nodes.
    long NewNode(SYNTAXOWNER& out, std::string_view text);
    // Takes the token and makes its node.
    long TakeNode(SYNTAXOWNER& out, const KVSCANTOKEN& t) {
        Take(t);
        return NewNode(out, Text(t));
    }

    // Expression grammar (parse.cpp).
    long Operand(SYNTAXOWNER& out);
    // "(", a condition and ")".
    long Parenthesised(SYNTAXOWNER& out);
    long Arithmetic(SYNTAXOWNER& out);
    // A value or a parenthesised condition.
    long ArithmeticItem(SYNTAXOWNER& out);
    long Value(SYNTAXOWNER& out);
    long Call(SYNTAXOWNER& call);
    // What follows operator node: attaches it and sets the current node.
    long RightSide(const OPERATOR& op, SYNTAXTREE* node, SYNTAXTREE*& current);
    long InList(SYNTAXTREE* node);
    // Items read by item, separated by "," and closed by ")" (the "(" is
    // taken), counted and attached as node's right child.
    long ItemList(SYNTAXTREE* node, long (KVPARSER::*item)(SYNTAXOWNER&));
    long Predicate(const KVSTRING& column, SYNTAXOWNER& out);
    long ColumnTree(const KVSTRING& column, SYNTAXOWNER& out);

    // Statement grammar (sqlparse.cpp).  chain: the clauses read so far.
    long Select(SYNTAXOWNER& chain, bool intoAllowed);
    long SelectItem(SYNTAXOWNER& out);
    long Aggregate(SYNTAXOWNER& out);
    long Into(SYNTAXOWNER& chain);
    long TableList(SYNTAXOWNER& clause);
    long TableEntry(SYNTAXOWNER& out);
    long Join(SYNTAXOWNER& top);
    long ColumnRef(SYNTAXOWNER& out);
    long Where(SYNTAXOWNER& chain, const char* const* followers);
    long ExpressionList(SYNTAXOWNER& chain, bool sortItems);
    long GroupBy(SYNTAXOWNER& chain);
    long OrderBy(SYNTAXOWNER& chain);
    long Insert(SYNTAXOWNER& out);
    long Update(SYNTAXOWNER& out);
    long Delete(SYNTAXOWNER& out);
    long EndOfStatement();

    const char* s;
    long len;
    int depth = 0;              // nesting of Condition and Criteria calls
    SYNTAXOWNER columnTree;     // the criteria's column, parsed once
};

// Builds a list in the list shape: the first item alone, then for each
// further item a "," node above the last item, the item as its right child.
class KVLISTBUILDER {
public:
    // Adds item (its owner is emptied on success).  comma: the text of the ","
    // token before it, none for the first item.
    long Add(SYNTAXOWNER& item, std::string_view comma);
    SYNTAXOWNER list;

private:
    SYNTAXTREE* last = nullptr;
};

// Makes child the left or right child of parent; the child's owner is
// emptied on success.
long AttachLeft(SYNTAXOWNER& child, SYNTAXTREE* parent);
long AttachRight(SYNTAXOWNER& child, SYNTAXTREE* parent);
// Puts node above the tree of top (which must be a root), top becoming its
// left child; top then owns the combined tree.
long PutAbove(SYNTAXOWNER& node, SYNTAXOWNER& top);

// Error helpers with the location of the failing step.
#define PARSE_FAIL(code, at) Fail((code), (at), __FILE_NAME__, __LINE__)
#define PARSE_FAIL_AHEAD(tok, code) FailAhead((tok), (code), __FILE_NAME__, __LINE__)

// Runs one grammar function of a parser over text from position; with
// trailingCode, only blanks may follow.  Hands out the tree on success.
template <class PARSE>
long RunParser(const KVSTRING& text, long& position, SYNTAXTREE*& tree, long trailingCode, PARSE parse) {
    tree = nullptr;
    KVPARSER parser(text, position);
    SYNTAXOWNER out;
    long rc = parse(parser, out);
    if (!rc && trailingCode) rc = parser.ExpectEnd(trailingCode);
    position = parser.pos;
    if (!rc) tree = out.release();
    return rc;
}
