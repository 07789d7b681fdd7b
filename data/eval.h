// The expression evaluator: turns the text of an expression into a value
// and its type.  Layer: data; calls shell (the built-in function registry)
// and foundation (values, decimal arithmetic, trees, the error state).
//
// A value is a text plus a value type code: 1 string, 2 number, 3 date,
// 4 binary, and -1 (DATATYPE_LONG) for the whole-number results of the macro
// actions and of Len, Month, Day and Year, which the operators treat as
// numbers.  Truth values are the numbers "1" and "0"; NULL is an empty
// number.  No value is ever converted to another class: each intermediate
// result is written as text into the syntax node that produced it, and
// numbers and dates are computed on their texts with the exact decimal
// arithmetic of KVNUMBER.
//
// Names are resolved by the caller's IdentifierCallback; the names inside an
// aggregate's argument (SUM, AVG, COUNT, MIN, MAX, FIRST, LAST) reach it with
// the aggregate's kind, so that the caller does the aggregating.  IIF, LEAST
// and GREATEST are computed here; every other function goes to the registry
// of built-in functions (shell/function.h).
//
// The evaluator keeps no state between calls and may be re-entered from a
// resolver or a built-in function.
#pragma once

#include <utility>
#include <vector>

#include "data/token.h"
#include "foundation/btree.h"
#include "foundation/datatype.h"

// The aggregate whose argument holds a name, as handed to the resolver.
enum AggregateKind : long {
    AGGREGATE_NONE = 0,
    AGGREGATE_SUM = 1,
    AGGREGATE_AVG = 2,
    AGGREGATE_COUNT = 3,
    AGGREGATE_MIN = 4,
    AGGREGATE_MAX = 5,
    AGGREGATE_FIRST = 6,
    AGGREGATE_LAST = 7,
};

// Resolves a name: writes its value as text into result->text and its type
// into *valueType, and returns 0 or the status of a failure (recorded in the
// error state).  The name arrives exactly as written, square brackets and
// qualifiers such as "FORMS:" included.  The context is the caller's own
// pointer, passed through untouched.
using IdentifierCallback = long (*)(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                                    long* valueType);

// Evaluates the expression text.  result receives the value's text (it is
// emptied first, its buffer kept) and type its type; an empty or null text is
// an empty string.  A text that does not parse as one whole expression shows
// the box "Expression error: |%s|\nStatus %ld" with the text marked where
// parsing stopped, and returns the status.  Any other failure is returned
// with the error state set and nothing shown; the result is then empty and
// the type 1.
//
// With typesOnly set only the type is worked out (a form learns the types of
// its computed controls this way): names are still resolved and literals
// typed, IIF, LEAST and GREATEST are still computed, but no other function is
// called, and IN, BETWEEN and the operators set their type without a value.
// The text of the result is then meaningless.
long Evaluate(const char* text, KVSTRING& result, long& type, void* context, IdentifierCallback callback,
              long typesOnly);

// Evaluates a parsed tree in place: each node's text becomes its value and
// its valueType its type; result and type receive the root's.  aggregateKind
// is handed to the resolver for every name of the tree (0 outside an
// aggregate).  The query layer folds constants of its own trees with this.
long EvalTree(KVBTREE<KVSYNTAXNODE>* tree, KVSTRING& result, long& type, void* context, long aggregateKind,
              IdentifierCallback callback, long typesOnly);

// An expression parsed once and evaluated as often as needed: a report
// evaluates the source of each control once for every row.  Evaluating
// writes values into the tree's nodes, so each evaluation first gives every
// node back the token it was parsed with.  An expression is not evaluated
// while it is being evaluated (InUse); a caller that would re-enter it uses
// Evaluate on its text instead.
class KVEXPRESSION {
public:
    KVEXPRESSION() = default;
    ~KVEXPRESSION();
    KVEXPRESSION(const KVEXPRESSION&) = delete;
    KVEXPRESSION& operator=(const KVEXPRESSION&) = delete;

    // Parses text as one whole expression, showing nothing: on a failure
    // the status is returned, the error state is cleared and the expression
    // holds nothing (Evaluate on the text then shows the error).
    long Parse(const char* text);
    bool IsParsed() const { return tree != nullptr; }
    bool InUse() const { return inUse; }
    // The text parsed ("" before Parse).
    const KVSTRING& Text() const { return text; }
    // As Evaluate of the text parsed: the result and its type, or a failure
    // with the error state set, the result empty and the type 1.
    long Evaluate(KVSTRING& result, long& type, void* context, IdentifierCallback callback, long typesOnly);

private:
    void Clear();
    KVSTRING text;
    KVBTREE<KVSYNTAXNODE>* tree = nullptr;
    std::vector<std::pair<KVSYNTAXNODE*, KVSTRING>> tokens;   // each node and the token it was parsed with
    bool inUse = false;
};

// The resolver of the self-test: every name is the text "banana" of type 1.
long TestIdentifierCallback(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                            long* valueType);

// Self-test of the language: evaluates a fixed set of sample expressions with
// TestIdentifierCallback.  Results are neither shown nor checked; only an
// expression that does not parse shows its "Expression error" box.
void TestEvaluate();
