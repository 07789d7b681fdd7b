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

// The resolver of the self-test: every name is the text "banana" of type 1.
long TestIdentifierCallback(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                            long* valueType);

// Self-test of the language: evaluates a fixed set of sample expressions with
// TestIdentifierCallback.  Results are neither shown nor checked; only an
// expression that does not parse shows its "Expression error" box.
void TestEvaluate();
