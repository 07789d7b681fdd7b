// The front end of the expression and SQL language: the tokenizer, the
// syntax-tree node KVSYNTAXNODE, the expression and criteria parsers, the
// statement parser and the writer that turns a tree back into text.
// Layer: data; calls foundation (values, trees, error state).
//
// Every control source, validation rule, query criterion, event expression,
// report expression and stored SQL statement is read through these functions.
// Each operation returns a long status, 0 for success; a failure is recorded
// in the error state (foundation/errors.h) and returned, and no tree is
// handed out.  A success leaves the error state as it found it.
//
// Keywords are recognised without regard to case, but every node keeps the
// text, case, quotes and brackets that were typed.
//
// Trees.  A syntax tree is made of KVBTREE<KVSYNTAXNODE> nodes; each node owns
// its KVSYNTAXNODE.  An in-order walk meets the nodes in the order of their
// tokens in the text.  Parentheses are not nodes: each "(" is counted in
// openCount of the first node (in text order) of the part it opens and each
// ")" in closeCount of the last node of that part.  Shapes:
//
//   number, string, name     leaf; "t.x", "Forms:Main:Total" and "-5" are one node
//   f(a, ...)                "f" with callFlag 1, no left child, the argument
//                            list as right child (none for f())
//   list a, b, c             a alone, or "," (a, "," (b, c))
//   x op y                   op (x, y), precedence set (OperatorPrecedence)
//   x BETWEEN a AND b        "BETWEEN" (x, "AND" (a, b)); the "AND" node has
//                            precedence 0; also NOT BETWEEN
//   x IN (list)              "IN" (x, list); also NOT IN
//   x IS NULL                "IS" (x, "NULL"); also IS NOT
//   NOT condition            no node: the condition's root counts it in
//                            notCount, its first node has notFlag 1
//
// Statement trees (ParseSQL) are chains of clause nodes through left
// children, the last clause at the root and each clause's body as its right
// child; see ParseSQL.
#pragma once

#include "foundation/btree.h"
#include "foundation/datatype.h"

// Codes of the tokenizer and parsers (messages in the error string table).
constexpr long ERR_NO_MORE_TOKENS = 400;
constexpr long ERR_MISMATCHED_BRACKETS = 401;
constexpr long ERR_MISMATCHED_DQUOTES = 402;
constexpr long ERR_MISMATCHED_SQUOTES = 403;
constexpr long ERR_MISMATCHED_PARENS = 404;
constexpr long ERR_OPERATOR_EXPECTED = 405;
constexpr long ERR_VALUE_EXPECTED = 406;
constexpr long ERR_NUMBER_EXPECTED = 407;
constexpr long ERR_COLUMN_NAME_EXPECTED = 408;
constexpr long ERR_AND_EXPECTED = 409;
constexpr long ERR_LEFT_PAREN_EXPECTED = 410;
constexpr long ERR_RIGHT_PAREN_EXPECTED = 411;
constexpr long ERR_NULL_EXPECTED = 412;
constexpr long ERR_AND_OR_EXPECTED = 413;
constexpr long ERR_SELECT_EXPECTED = 414;
constexpr long ERR_STATEMENT_EXPECTED = 416;
constexpr long ERR_TABLE_NAME_EXPECTED = 417;
constexpr long ERR_CLAUSE_EXPECTED = 418;
constexpr long ERR_BY_EXPECTED = 422;
constexpr long ERR_END_OF_STATEMENT_EXPECTED = 426;

// Deepest nesting of parenthesised parts, NOT, function calls and criteria
// groups that the parsers accept; deeper text is refused with a free message
// instead of exhausting the stack.
constexpr int SYNTAX_MAX_DEPTH = 100;

// ---------------------------------------------------------------------------
// Tokenizer

enum TokenKind : short {
    TOKEN_NONE = 0,       // only after a failed PeekToken
    TOKEN_WORD = 1,       // a word (letter, then letters, digits, "_") or a [bracketed name]
    TOKEN_NUMBER = 2,     // digits, optionally "." and digits; no sign, no exponent
    TOKEN_DQUOTED = 3,    // "double-quoted", doubled quotes inside kept as typed
    TOKEN_SQUOTED = 4,    // 'single-quoted', likewise
    TOKEN_OPERATOR = 5,   // any other single byte, or "<>", "<=", ">="
};

// Reads the token at position (a byte index; blanks before it are skipped)
// and moves position past it.  The token text is exactly the characters of
// the token.  Fails with 400 at the end of the text (position after the
// blanks), 401 / 402 / 403 for an unclosed "[", '"' or "'" (position at the
// end of the text) and 407 for a number ending in "." (position after the
// point, token text the digits and the point).  On failure kind is
// TOKEN_NONE.
long GetToken(const KVSTRING& text, long& position, TokenKind& kind, KVSTRING& token);

// GetToken without moving the caller's position; returns token.  When
// GetToken fails, kind is TOKEN_NONE, token is empty and the failure stays
// recorded in the error state (peeking at the end of the text records 400).
KVSTRING& PeekToken(const KVSTRING& text, long position, TokenKind& kind, KVSTRING& token);

// ---------------------------------------------------------------------------
// Syntax trees

class KVSYNTAXNODE {
public:
    KVSTRING text;          // the token as typed; after evaluation the node's value
    long callFlag = 0;      // 1: a function call whose arguments are its right subtree
    long openCount = 0;     // "(" written immediately before this node's text
    long closeCount = 0;    // ")" written immediately after it
    long notFlag = 0;       // 1 on the first node, in text order, of a condition after NOT
    short precedence = 0;   // binding level of an operator node, 0 on every other node
    long orProcessed = 0;   // working flag of the query model's criteria expansion
    long valueType = 0;     // value type code of the computed value, set by the evaluator
    // Number of NOTs written before the condition whose root this node is: the
    // NOT covers exactly this node's subtree.  An evaluator negates the truth
    // value of the subtree's result when the count is odd.
    long notCount = 0;
};

// Binding level of an operator text: "*" "/" 3; "+" "-" "&" 4; the
// comparisons, IS, IS NOT, IN, NOT IN, BETWEEN, NOT BETWEEN, LIKE, NOT LIKE 5;
// AND 7; OR 8; any other text 0.  A lower level binds tighter; operators of
// one level group from the left.  Words are compared without regard to case.
short OperatorPrecedence(const char* op);

// A new node holding a copy of text, all counts and flags 0.  99 when out of
// memory.
long NewSyntaxNode(KVBTREE<KVSYNTAXNODE>*& node, const char* text);
// A new node takes node's place under its parent (if any) with node as its
// left child; node then designates the new node.
long NewParentNode(KVBTREE<KVSYNTAXNODE>*& node, const char* text);
// A new node becomes node's right child (502 when node has one); node then
// designates the new node.
long NewRightNode(KVBTREE<KVSYNTAXNODE>*& node, const char* text);

// Detaches the node from its parent and frees it and every node below it with
// their KVSYNTAXNODEs.  Null does nothing.
void DeleteSyntaxTree(KVBTREE<KVSYNTAXNODE>* tree);

// ---------------------------------------------------------------------------
// Expressions and criteria

// Parses one condition (the whole expression language) from position and
// leaves position before the first token that cannot continue it; that token
// is not taken, so a caller compares position with the text's length (or
// calls ParseWholeCondition) to learn whether text follows.  On failure
// position shows where the parse stopped: before the token that did not fit
// (404, 409 to 412), where the value began (406 on a keyword, 407, 408),
// after an operator token found where a value was needed (406), at the end of
// the text when it ended too soon.
long ParseCondition(const KVSTRING& text, long& position, KVBTREE<KVSYNTAXNODE>*& tree);

// ParseCondition for a caller that needs the whole text to be one condition
// (an evaluator, say): anything but blanks after it fails with 405 "Operator
// expected." and the position where the condition ended (a token the
// tokenizer refuses there fails with the tokenizer's code).
long ParseWholeCondition(const KVSTRING& text, long& position, KVBTREE<KVSYNTAXNODE>*& tree);

// Parses a criteria cell from position: predicates "[operator] value" joined
// by AND and OR, and parenthesised groups of them; the column text, parsed
// whole with ParseWholeCondition, is the left operand of every predicate (a
// fresh copy each).  A missing operator means "=".  Stops, like
// ParseCondition, before the first token that cannot continue the criteria.
long ParseCriteria(const KVSTRING& column, const KVSTRING& criteria, long& position,
                   KVBTREE<KVSYNTAXNODE>*& tree);

// ParseCriteria for a caller that needs the whole cell (a validation rule,
// say): anything but blanks after the criteria fails with 413 "AND or OR
// expected." and the position where the criteria ended.
long ParseWholeCriteria(const KVSTRING& column, const KVSTRING& criteria, long& position,
                        KVBTREE<KVSYNTAXNODE>*& tree);

// Writes the tree as text and returns it (empty for no tree): the nodes in
// order, one blank before each but the first and but a ",", "(" openCount
// times before a node's text, "()" after a call without arguments, ")"
// closeCount times after it, and "NOT " where a condition's root counts a
// NOT.  Where a subtree's place in the tree needs parentheses that its counts
// do not give (a child that binds looser than its parent, a NOT that would
// otherwise reach past its condition, a list without its parentheses), they
// are added, so that parsing the text gives the tree's meaning back; a tree
// made by the parsers is written with its own parentheses only.
const char* SyntaxTreeToText(KVBTREE<KVSYNTAXNODE>* tree, KVSTRING& text);

// Gives the text to write for one node in place of its own text.  Returns a
// status; a failure ends the writing.
using SYNTAXNODETEXT = long (*)(void* context, KVBTREE<KVSYNTAXNODE>* node, KVSTRING& out);

// SyntaxTreeToText with every node's text taken from nodeText (a writer of
// SQL, say, that replaces column references): the same blanks and
// parentheses.  Returns 0 or the callback's status, or 99.
long SyntaxTreeToText(KVBTREE<KVSYNTAXNODE>* tree, KVSTRING& text, SYNTAXNODETEXT nodeText,
                      void* context);

// ---------------------------------------------------------------------------
// SQL statements

// Parses one whole statement from position into a statement tree: SELECT,
// INSERT INTO ... (columns) SELECT ..., UPDATE ... SET ... [WHERE] or DELETE
// FROM ... [WHERE].  The tree is a chain of clause nodes, the last clause at
// the root, each clause's left child the clause before it and its right child
// the clause's body:
//
//   SELECT     the select list, or "DISTINCT" whose right child is the list;
//              an item is "*", "t.*", an expression, an aggregate (COUNT, SUM,
//              AVG, MIN, MAX with callFlag 1; COUNT(*) has the node "*"; an
//              optional "DISTINCT" or "ALL" node stands above the argument),
//              each optionally under "AS" (item left, alias right)
//   INTO       the table name; its right child the quoted database after IN
//   FROM       the table list; an entry is the table name with an alias or
//              a join "[INNER|LEFT|RIGHT|OUTER] JOIN t ON a.x = b.y", each
//              further word placed above the entry's top node as its parent
//   UPDATE     the table list, as FROM
//   SET        the list of "=" nodes (column left, value right)
//   WHERE, HAVING  the condition
//   "GROUP BY" the list of expressions (one node, the two words typed
//              joined by one blank); "ORDER BY" likewise, each item
//              optionally under "ASC" or "DESC"
//   INSERT     the first column name, each name's right child the next one;
//              the chain runs SELECT's clauses, SELECT, INTO, INSERT
//   DELETE     no body
//
// The text must end after the statement: a SELECT followed by anything
// that is not one of its clauses fails with 418 "SQL clause expected.".
long ParseSQL(const KVSTRING& text, long& position, KVBTREE<KVSYNTAXNODE>*& tree);

// Follows the chain of left children from the root of node's tree and returns
// the first node whose text equals keyword without regard to case ("GROUP BY"
// with one blank), or null.
KVBTREE<KVSYNTAXNODE>* FindClause(const char* keyword, KVBTREE<KVSYNTAXNODE>* node);

// 1 when the node's text is, without regard to case, SELECT, INTO, SET, FROM,
// WHERE, GROUP BY, HAVING or ORDER BY; else 0 (also for null).
long IsClauseKeyword(KVBTREE<KVSYNTAXNODE>* node);

// Test entry of the statement parser, started by nobody: parses statement (the
// built-in sample when null) and shows a box with the statement and its tree
// written back, or with the text marked by the byte 0xDD where parsing failed
// and the status.  Returns 0.
long TestParseSQL(const char* statement = nullptr);
