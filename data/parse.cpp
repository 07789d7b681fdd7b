// The expression and criteria grammar: ParseCondition, ParseCriteria and
// their whole-text forms.  Layer: data; calls foundation.
//
// Operators are placed by binding level: when an operator has been read, the
// parser climbs from the current node (the operand last attached, or the
// BETWEEN, IN or IS node just completed) to its parent as long as the parent
// binds as tightly as the new operator or tighter, and the new operator takes
// the place of the node reached, with that node as its left operand.  Each
// parenthesised part, NOT condition, argument and list item is built as a tree
// of its own and attached when complete, so the climb never leaves it.
#include <string>

#include "data/parser.h"
#include "foundation/errors.h"

namespace {

// Words that stand where a value is needed but are none.
const char* const kNotValues[] = {"IS", "LIKE", "BETWEEN", "IN", "AND", "OR", "NOT", "NULL", nullptr};
// The operators of an arithmetic expression (BETWEEN bounds, IN items,
// criteria values).
const char* const kArithmetic[] = {"+", "-", "*", "/", "&", nullptr};
// Binary operator symbols of a condition.
const char* const kSymbols[] = {"=", "<>", "<", ">", "<=", ">=", "+", "-", "*", "/", "&", nullptr};
// Level of the comparisons, the only operators a criteria predicate starts with.
constexpr short COMPARISON_LEVEL = 5;

KVSYNTAXNODE* FirstItem(SYNTAXTREE* t) { return SYNTAXTREE::Typed(KVGBTREE::Leftmost(t))->Item(); }
KVSYNTAXNODE* LastItem(SYNTAXTREE* t) { return SYNTAXTREE::Typed(KVGBTREE::Rightmost(t))->Item(); }

// Counts one pair of parentheses around the part t.
void CountParens(SYNTAXTREE* t) {
    FirstItem(t)->openCount++;
    LastItem(t)->closeCount++;
}

// Puts the operator node above the node reached by climbing from current
// (see the file comment); root is the part's root and follows the change.
long Place(SYNTAXOWNER& node, SYNTAXTREE* current, SYNTAXOWNER& root) {
    const short level = node->Item()->precedence;
    SYNTAXTREE* reached = current;
    while (reached->Parent() && reached->Parent()->Item()->precedence <= level)
        reached = reached->Parent();
    if (reached == root.get()) return PutAbove(node, root);
    if (long rc = node->InsertAboveLeft(reached)) return rc;
    node.release();
    return 0;
}

// Counts one nesting level for the lifetime of the object.
class KVNESTING {
public:
    explicit KVNESTING(int& d) : depth(d) { ++depth; }
    ~KVNESTING() { --depth; }
    KVNESTING(const KVNESTING&) = delete;
    KVNESTING& operator=(const KVNESTING&) = delete;

private:
    int& depth;
};

// The position stays where the part too deep begins.
long TooDeep() {
    return SetErrorText("Expression is nested more than %d levels deep.", SYNTAX_MAX_DEPTH);
}

} // namespace

bool KVPARSER::PeekOperator(OPERATOR& op) const {
    KVSCANTOKEN t = Peek();
    if (t.code) return false;
    op.form = OPERATOR::PLAIN;
    op.end = t.end;
    op.text = Text(t);
    if (t.kind == TOKEN_OPERATOR) {
        for (const char* const* sym = kSymbols; *sym; ++sym) {
            if (IsSymbol(t, *sym)) {
                op.precedence = OperatorPrecedence(*sym);
                return true;
            }
        }
        return false;
    }
    KVSCANTOKEN second = PeekAfter(t);
    if (IsWord(t, "IS")) {
        op.form = OPERATOR::IS;
        if (IsWord(second, "NOT")) {
            op.text += ' ';
            op.text += Text(second);
            op.end = second.end;
        }
    } else if (IsWord(t, "NOT")) {
        if (IsWord(second, "IN")) op.form = OPERATOR::IN;
        else if (IsWord(second, "BETWEEN")) op.form = OPERATOR::BETWEEN;
        else if (!IsWord(second, "LIKE")) return false;
        op.text += ' ';
        op.text += Text(second);
        op.end = second.end;
    } else if (IsWord(t, "IN")) {
        op.form = OPERATOR::IN;
    } else if (IsWord(t, "BETWEEN")) {
        op.form = OPERATOR::BETWEEN;
    } else if (!IsWord(t, "LIKE") && !IsWord(t, "AND") && !IsWord(t, "OR")) {
        return false;
    }
    op.precedence = OperatorPrecedence(op.text.c_str());
    return true;
}

long KVPARSER::Condition(SYNTAXOWNER& out) {
    if (depth >= SYNTAX_MAX_DEPTH) return TooDeep();
    KVNESTING nesting(depth);
    SYNTAXOWNER root;
    if (long rc = Operand(root)) return rc;
    SYNTAXTREE* current = root.get();
    OPERATOR op;
    while (PeekOperator(op)) {
        pos = op.end;
        SYNTAXOWNER node;
        if (long rc = NewNode(node, op.text)) return rc;
        node->Item()->precedence = op.precedence;
        SYNTAXTREE* placed = node.get();
        if (long rc = Place(node, current, root)) return rc;
        if (long rc = RightSide(op, placed, current)) return rc;
    }
    out = std::move(root);
    return 0;
}

long KVPARSER::RightSide(const OPERATOR& op, SYNTAXTREE* node, SYNTAXTREE*& current) {
    switch (op.form) {
    case OPERATOR::BETWEEN: {
        SYNTAXOWNER low, high, bounds;
        if (long rc = Arithmetic(low)) return rc;
        KVSCANTOKEN t = Peek();
        if (!IsWord(t, "AND")) return PARSE_FAIL_AHEAD(t, ERR_AND_EXPECTED);
        if (long rc = TakeNode(bounds, t)) return rc;
        if (long rc = Arithmetic(high)) return rc;
        if (long rc = AttachLeft(low, bounds.get())) return rc;
        if (long rc = AttachRight(high, bounds.get())) return rc;
        current = node;
        return AttachRight(bounds, node);
    }
    case OPERATOR::IN:
        current = node;
        return InList(node);
    case OPERATOR::IS: {
        KVSCANTOKEN t = Peek();
        if (!IsWord(t, "NULL")) return PARSE_FAIL_AHEAD(t, ERR_NULL_EXPECTED);
        SYNTAXOWNER null;
        if (long rc = TakeNode(null, t)) return rc;
        current = node;
        return AttachRight(null, node);
    }
    case OPERATOR::PLAIN: break;
    }
    SYNTAXOWNER operand;
    if (long rc = Operand(operand)) return rc;
    current = operand.get();
    return AttachRight(operand, node);
}

long KVPARSER::InList(SYNTAXTREE* node) {
    KVSCANTOKEN t = Peek();
    if (!IsSymbol(t, "(")) return PARSE_FAIL_AHEAD(t, ERR_LEFT_PAREN_EXPECTED);
    Take(t);
    return ItemList(node, &KVPARSER::Arithmetic);
}

long KVPARSER::ItemList(SYNTAXTREE* node, long (KVPARSER::*item)(SYNTAXOWNER&)) {
    KVLISTBUILDER items;
    std::string_view comma;
    do {
        SYNTAXOWNER one;
        if (long rc = (this->*item)(one)) return rc;
        if (long rc = items.Add(one, comma)) return rc;
    } while (TakeComma(comma));
    KVSCANTOKEN t = Peek();
    if (!IsSymbol(t, ")")) return PARSE_FAIL_AHEAD(t, ERR_RIGHT_PAREN_EXPECTED);
    Take(t);
    CountParens(items.list.get());
    return AttachRight(items.list, node);
}

long KVPARSER::Operand(SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    if (IsWord(t, "NOT")) {
        Take(t);
        SYNTAXOWNER negated;
        if (long rc = Condition(negated)) return rc;
        negated->Item()->notCount++;
        FirstItem(negated.get())->notFlag = 1;
        out = std::move(negated);
        return 0;
    }
    if (IsSymbol(t, "(")) return Parenthesised(out);
    return Value(out);
}

long KVPARSER::Parenthesised(SYNTAXOWNER& out) {
    Take(Peek());
    SYNTAXOWNER inner;
    if (long rc = Condition(inner)) return rc;
    KVSCANTOKEN t = Peek();
    if (!IsSymbol(t, ")")) return PARSE_FAIL_AHEAD(t, ERR_MISMATCHED_PARENS);
    Take(t);
    CountParens(inner.get());
    out = std::move(inner);
    return 0;
}

long KVPARSER::Arithmetic(SYNTAXOWNER& out) {
    SYNTAXOWNER root;
    if (long rc = ArithmeticItem(root)) return rc;
    SYNTAXTREE* current = root.get();
    for (;;) {
        KVSCANTOKEN t = Peek();
        const char* const* sym = kArithmetic;
        while (*sym && !IsSymbol(t, *sym)) ++sym;
        if (!*sym) break;
        SYNTAXOWNER node;
        if (long rc = TakeNode(node, t)) return rc;
        node->Item()->precedence = OperatorPrecedence(*sym);
        SYNTAXTREE* placed = node.get();
        if (long rc = Place(node, current, root)) return rc;
        SYNTAXOWNER item;
        if (long rc = ArithmeticItem(item)) return rc;
        current = item.get();
        if (long rc = AttachRight(item, placed)) return rc;
    }
    out = std::move(root);
    return 0;
}

long KVPARSER::ArithmeticItem(SYNTAXOWNER& out) {
    return IsSymbol(Peek(), "(") ? Parenthesised(out) : Value(out);
}

long KVPARSER::Value(SYNTAXOWNER& out) {
    const long begin = pos;
    KVSCANTOKEN t = Peek();
    if (IsEnd(t)) return PARSE_FAIL(ERR_VALUE_EXPECTED, len);
    if (t.code) return PARSE_FAIL(t.code, t.end);
    switch (t.kind) {
    case TOKEN_OPERATOR: {
        if (!IsSymbol(t, "+") && !IsSymbol(t, "-")) {
            Take(t);
            return PARSE_FAIL(ERR_VALUE_EXPECTED, pos);
        }
        // A sign belongs to the number after it: "- 5" is the one node "-5".
        KVSCANTOKEN number = PeekAfter(t);
        if (number.code || number.kind != TOKEN_NUMBER) return PARSE_FAIL(ERR_NUMBER_EXPECTED, begin);
        Take(number);
        std::string signedNumber(Text(t));
        signedNumber += Text(number);
        return NewNode(out, signedNumber);
    }
    case TOKEN_NUMBER:
    case TOKEN_DQUOTED:
    case TOKEN_SQUOTED:
        return TakeNode(out, t);
    default: break;
    }
    if (IsAnyWord(t, kNotValues)) return PARSE_FAIL(ERR_VALUE_EXPECTED, begin);
    Take(t);
    // Names joined by "." or ":" are one node, without blanks.
    std::string name(Text(t));
    bool qualified = false;
    for (;;) {
        KVSCANTOKEN separator = Peek();
        if (!IsSymbol(separator, ".") && !IsSymbol(separator, ":")) break;
        KVSCANTOKEN part = PeekAfter(separator);
        if (!IsName(part)) {
            if (part.code && !IsEnd(part)) return PARSE_FAIL(part.code, part.end);
            return PARSE_FAIL(ERR_COLUMN_NAME_EXPECTED, begin);
        }
        name += Text(separator);
        name += Text(part);
        Take(part);
        qualified = true;
    }
    if (long rc = NewNode(out, name)) return rc;
    if (!qualified && IsSymbol(Peek(), "(")) return Call(out);
    return 0;
}

long KVPARSER::Call(SYNTAXOWNER& call) {
    call->Item()->callFlag = 1;
    Take(Peek());
    KVSCANTOKEN t = Peek();
    if (IsSymbol(t, ")")) {
        Take(t);
        return 0;
    }
    // COUNT(*): the "*" is the argument, carrying both parentheses.
    if (IsSymbol(t, "*") && IsSymbol(PeekAfter(t), ")") && EqualsIgnoringCase(call->Item()->text.Str(), "COUNT")) {
        SYNTAXOWNER star;
        if (long rc = TakeNode(star, t)) return rc;
        Take(Peek());
        CountParens(star.get());
        return AttachRight(star, call.get());
    }
    return ItemList(call.get(), &KVPARSER::Condition);
}

long KVPARSER::Criteria(const KVSTRING& column, SYNTAXOWNER& out) {
    if (depth >= SYNTAX_MAX_DEPTH) return TooDeep();
    KVNESTING nesting(depth);
    SYNTAXOWNER root;
    SYNTAXTREE* joiner = nullptr;   // the AND or OR waiting for its right side
    for (;;) {
        SYNTAXOWNER predicate;
        if (long rc = Predicate(column, predicate)) return rc;
        SYNTAXTREE* current = predicate.get();
        if (!root) root = std::move(predicate);
        else if (long rc = AttachRight(predicate, joiner)) return rc;
        KVSCANTOKEN t = Peek();
        if (!IsWord(t, "AND") && !IsWord(t, "OR")) break;
        SYNTAXOWNER node;
        if (long rc = TakeNode(node, t)) return rc;
        node->Item()->precedence = OperatorPrecedence(node->Item()->text.Str());
        joiner = node.get();
        if (long rc = Place(node, current, root)) return rc;
    }
    out = std::move(root);
    return 0;
}

long KVPARSER::Predicate(const KVSTRING& column, SYNTAXOWNER& out) {
    KVSCANTOKEN t = Peek();
    // NOT before a predicate ("NOT = 5", "NOT 'x'") negates it; NOT LIKE,
    // NOT IN and NOT BETWEEN stay operators.  Counted, not recursed, so that
    // no run of NOTs can exhaust the stack.
    long nots = 0;
    for (OPERATOR op; IsWord(t, "NOT") && !(PeekOperator(op) && op.precedence == COMPARISON_LEVEL); t = Peek()) {
        Take(t);
        ++nots;
    }
    if (nots) {
        SYNTAXOWNER negated;
        if (long rc = Predicate(column, negated)) return rc;
        negated->Item()->notCount += nots;
        FirstItem(negated.get())->notFlag = 1;
        out = std::move(negated);
        return 0;
    }
    if (IsSymbol(t, "(")) {
        Take(t);
        SYNTAXOWNER group;
        if (long rc = Criteria(column, group)) return rc;
        t = Peek();
        if (!IsSymbol(t, ")")) return PARSE_FAIL_AHEAD(t, ERR_MISMATCHED_PARENS);
        Take(t);
        CountParens(group.get());
        out = std::move(group);
        return 0;
    }
    SYNTAXOWNER left;
    if (long rc = ColumnTree(column, left)) return rc;
    OPERATOR op;
    if (PeekOperator(op) && op.precedence == COMPARISON_LEVEL) {
        pos = op.end;
    } else {
        op = OPERATOR();
        op.text = "=";
    }
    SYNTAXOWNER node;
    if (long rc = NewNode(node, op.text)) return rc;
    node->Item()->precedence = COMPARISON_LEVEL;
    if (long rc = AttachLeft(left, node.get())) return rc;
    if (op.form == OPERATOR::PLAIN) {
        SYNTAXOWNER right;
        if (long rc = Arithmetic(right)) return rc;
        if (long rc = AttachRight(right, node.get())) return rc;
    } else {
        SYNTAXTREE* current;
        if (long rc = RightSide(op, node.get(), current)) return rc;
    }
    out = std::move(node);
    return 0;
}

long KVPARSER::ColumnTree(const KVSTRING& column, SYNTAXOWNER& out) {
    if (!columnTree) {
        KVPARSER columnParser(column, 0);
        SYNTAXOWNER parsed;
        long rc = columnParser.Condition(parsed);
        if (!rc) rc = columnParser.ExpectEnd(ERR_OPERATOR_EXPECTED);
        if (rc) return rc;
        columnTree = std::move(parsed);
    }
    SYNTAXTREE* copy;
    if (long rc = CopySyntaxTree(columnTree.get(), copy)) return rc;
    out.reset(copy);
    return 0;
}

// ---------------------------------------------------------------------------
// Entry points

long ParseCondition(const KVSTRING& text, long& position, KVBTREE<KVSYNTAXNODE>*& tree) {
    return RunParser(text, position, tree, 0, [](KVPARSER& p, SYNTAXOWNER& out) { return p.Condition(out); });
}

long ParseWholeCondition(const KVSTRING& text, long& position, KVBTREE<KVSYNTAXNODE>*& tree) {
    return RunParser(text, position, tree, ERR_OPERATOR_EXPECTED,
                     [](KVPARSER& p, SYNTAXOWNER& out) { return p.Condition(out); });
}

long ParseCriteria(const KVSTRING& column, const KVSTRING& criteria, long& position,
                   KVBTREE<KVSYNTAXNODE>*& tree) {
    return RunParser(criteria, position, tree, 0,
                     [&column](KVPARSER& p, SYNTAXOWNER& out) { return p.Criteria(column, out); });
}

long ParseWholeCriteria(const KVSTRING& column, const KVSTRING& criteria, long& position,
                        KVBTREE<KVSYNTAXNODE>*& tree) {
    return RunParser(criteria, position, tree, ERR_AND_OR_EXPECTED,
                     [&column](KVPARSER& p, SYNTAXOWNER& out) { return p.Criteria(column, out); });
}
