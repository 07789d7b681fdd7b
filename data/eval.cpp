// The expression evaluator: parsing an expression and walking its tree
// bottom-up, names through the caller's resolver, calls through the
// built-in registry, operators by the types of their operands.  Layer: data;
// calls shell (the registry) and foundation.
//
// The walk goes node by node through the parent links, without recursion:
// a node is met once after its left subtree (leaves and calls are computed
// then) and once after its right subtree (operators are computed then).
// Only a function call walks its arguments in walks of their own.
#include "data/eval.h"

#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "foundation/errors.h"
#include "shell/function.h"

namespace {

using SYNTAXTREE = KVBTREE<KVSYNTAXNODE>;

// Marks where parsing stopped in the text of an expression error (a left
// half block, a character of its own in UTF-8).
const char kErrorMarker[] = "\xE2\x96\x8C";

// What every walk of one evaluation shares.
struct EVALUATION {
    void* context;
    IdentifierCallback callback;
    long aggregateKind;   // handed to the resolver for each name
    long typesOnly;
};

KVSYNTAXNODE& NodeOf(KVGBTREE* n) { return *SYNTAXTREE::Typed(n)->Item(); }

bool IsTextType(long type) { return type == DATATYPE_STRING || type == DATATYPE_BINARY; }

// Operator texts: symbols compare exactly, words without regard to case
// (two-word operators come with one blank between the words).
bool Is(const KVSTRING& text, const char* op) { return text.IComp(op) == 0; }

bool IsIn(const KVSTRING& op) { return Is(op, "IN") || Is(op, "NOT IN"); }
bool IsBetween(const KVSTRING& op) { return Is(op, "BETWEEN") || Is(op, "NOT BETWEEN"); }
bool IsList(KVGBTREE* n) { return n->left && n->right && !NodeOf(n).callFlag && Is(NodeOf(n).text, ","); }

// Writes a value as it stands, without any class's parsing.
long SetValue(KVSYNTAXNODE& node, const char* text, long type) {
    node.valueType = type;
    return node.text.KVSTRING::Str(text);
}

long SetTruth(KVSYNTAXNODE& node, bool truth) { return SetValue(node, truth ? "1" : "0", DATATYPE_NUMBER); }

// The text as a decimal number, as it stands.
long AsNumber(const KVSTRING& text, KVNUMBER& number) { return number.KVSTRING::Str(text.Str()); }

// Truth of a value: a text is true when it holds anything but blanks, a
// number when it is not zero.  NULL, the empty number, is false here (NOT);
// IIF's condition reads it otherwise (IifCondition).
bool IsTrue(const KVSYNTAXNODE& v) {
    if (IsTextType(v.valueType)) {
        for (const char* p = v.text.Str(); *p; ++p)
            if (*p != ' ') return true;
        return false;
    }
    KVNUMBER n;
    if (AsNumber(v.text, n) || n.IsNull()) return false;
    return n.Compare(KVNUMBER("0")) != 0;
}

// IIF's condition: a text as IsTrue reads it; any other value is true when
// it does not compare equal to 0, and the empty number orders before 0, so
// NULL counts as true.
bool IifCondition(const KVSYNTAXNODE& v) {
    if (IsTextType(v.valueType)) return IsTrue(v);
    KVNUMBER n;
    if (AsNumber(v.text, n)) return true;
    return n.Compare(KVNUMBER("0")) != 0;
}

// True when the text is a decimal number as literals write one: an optional
// sign, digits, and a point with more digits, nothing else.
bool IsNumberText(const char* p) {
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9') ++p, digits = true;
    if (*p == '.') ++p;
    while (*p >= '0' && *p <= '9') ++p, digits = true;
    return digits && *p == '\0';
}

bool HasDigit(const char* p) {
    for (; *p; ++p)
        if (*p >= '0' && *p <= '9') return true;
    return false;
}

// The number an operand computes as.  A date is its day number: a stored
// day number as it stands, a date in its edit form (as CharToDate and Date
// give it) read as a date; *edited tells which.  Any other value is its text
// as it stands.
long OperandNumber(const KVSYNTAXNODE& v, KVNUMBER& number, bool* edited = nullptr) {
    if (edited) *edited = false;
    const char* text = v.text.Str();
    if (v.valueType != DATATYPE_DATE || IsNumberText(text) || !HasDigit(text)) return AsNumber(v.text, number);
    KVDATE date;
    if (long status = date.Str(text)) return status;
    if (edited) *edited = true;
    return number.KVSTRING::Str(date.KVSTRING::Str());
}

// Orders two values: as texts when either is a text or binary value (byte
// by byte, which for UTF-8 is the order of the characters' code points),
// else as decimal numbers, dates as their day numbers.
int CompareValues(const KVSYNTAXNODE& a, const KVSYNTAXNODE& b) {
    if (IsTextType(a.valueType) || IsTextType(b.valueType)) return a.text.Comp(b.text.Str());
    KVNUMBER x, y;
    OperandNumber(a, x);
    OperandNumber(b, y);
    return x.Compare(y);
}

// Bytes of the UTF-8 character at p (a stray continuation byte counts as one).
size_t CharLength(const char* p) {
    size_t n = 1;
    while (p[n] && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
    return n;
}

// LIKE as SQL has it: "%" matches any run of characters, none included, "_"
// exactly one character, and any other character itself, case-sensitive.
// The last "%" is backtracked to, which is enough for a pattern match
// without recursion.
bool Like(const char* value, const char* pattern) {
    const char* v = value;
    const char* p = pattern;
    const char* afterPercent = nullptr;   // pattern after the last "%" met
    const char* retry = nullptr;          // value position that "%" last took up to
    while (*v) {
        if (*p == '%') {
            afterPercent = ++p;
            retry = v;
        } else if (*p == '_') {
            v += CharLength(v);
            ++p;
        } else if (*p && *p == *v) {
            ++p;
            ++v;
        } else if (afterPercent) {
            retry += CharLength(retry);
            v = retry;
            p = afterPercent;
        } else {
            return false;
        }
    }
    while (*p == '%') ++p;
    return *p == '\0';
}

// The comparison operators on the sign of an ordering; false when the
// operator is none of them.
bool Compared(const KVSTRING& op, int order, bool& truth) {
    if (Is(op, "=") || Is(op, "IS")) truth = order == 0;
    else if (Is(op, "<>") || Is(op, "IS NOT")) truth = order != 0;
    else if (Is(op, "<")) truth = order < 0;
    else if (Is(op, ">")) truth = order > 0;
    else if (Is(op, "<=")) truth = order <= 0;
    else if (Is(op, ">=")) truth = order >= 0;
    else return false;
    return true;
}

// Operators on texts.
long TextOperator(const KVSYNTAXNODE& left, KVSYNTAXNODE& op, const KVSYNTAXNODE& right) {
    const KVSTRING& t = op.text;
    bool truth = false;
    if (Compared(t, left.text.Comp(right.text.Str()), truth)) return SetTruth(op, truth);
    if (Is(t, "AND")) return SetTruth(op, !left.text.IsNull() && !right.text.IsNull());
    if (Is(t, "OR")) return SetTruth(op, !left.text.IsNull() || !right.text.IsNull());
    if (Is(t, "LIKE")) return SetTruth(op, Like(left.text.Str(), right.text.Str()));
    if (Is(t, "NOT LIKE")) return SetTruth(op, !Like(left.text.Str(), right.text.Str()));
    if (Is(t, "&")) {
        KVSTRING joined;
        long status = joined.Str(left.text.Str());
        if (!status) status = joined.Concat(right.text.Str());
        return status ? status : SetValue(op, joined.Str(), DATATYPE_STRING);
    }
    return KV_SETERROR(ERR_OPERATOR_EXPECTED);
}

// Operators on numbers and dates: numbers on their texts as they stand,
// dates on their day numbers.  A date moved by a number keeps the form it
// came in: a day number, or an edit form.
long NumericOperator(const KVSYNTAXNODE& left, KVSYNTAXNODE& op, const KVSYNTAXNODE& right) {
    const KVSTRING& t = op.text;
    KVNUMBER a, b, r;
    bool leftEdited = false, rightEdited = false;
    long status = OperandNumber(left, a, &leftEdited);
    if (!status) status = OperandNumber(right, b, &rightEdited);
    if (status) return status;
    long (KVNUMBER::*arithmetic)(const KVNUMBER&, KVNUMBER&) const = nullptr;
    if (Is(t, "+")) arithmetic = &KVNUMBER::Add;
    else if (Is(t, "-")) arithmetic = &KVNUMBER::Subtract;
    else if (Is(t, "*")) arithmetic = &KVNUMBER::Multiply;
    else if (Is(t, "/")) arithmetic = &KVNUMBER::Divide;
    if (arithmetic) {
        long type = op.valueType;
        if ((status = (a.*arithmetic)(b, r))) return status;
        const bool oneDate = (left.valueType == DATATYPE_DATE) != (right.valueType == DATATYPE_DATE);
        const bool moved = oneDate && (Is(t, "+") || (Is(t, "-") && left.valueType == DATATYPE_DATE));
        if (moved && (leftEdited || rightEdited) && !r.IsNull()) {
            KVDATE date;
            KVSTRING edit;
            if ((status = date.KVSTRING::Str(r.Str())) || (status = date.ToEditString(edit, "GDT"))) return status;
            if (edit.IsNull()) return SetErrorText("The date lies outside the years 1 to 9999.");
            return SetValue(op, edit.Str(), type);
        }
        return SetValue(op, r.Str(), type);
    }
    bool truth = false;
    if (Compared(t, a.Compare(b), truth)) return SetTruth(op, truth);
    KVNUMBER zero("0");
    bool leftTrue = !a.IsNull() && a.Compare(zero) != 0;
    bool rightTrue = !b.IsNull() && b.Compare(zero) != 0;
    if (Is(t, "AND")) return SetTruth(op, leftTrue && rightTrue);
    if (Is(t, "OR")) return SetTruth(op, leftTrue || rightTrue);
    return KV_SETERROR(ERR_OPERATOR_EXPECTED);
}

// x IN (list), x NOT IN (list).
long InOperator(KVGBTREE* n, const EVALUATION& e) {
    KVSYNTAXNODE& op = NodeOf(n);
    op.valueType = DATATYPE_NUMBER;
    if (e.typesOnly) return 0;
    const KVSYNTAXNODE& tested = NodeOf(n->left);
    bool found = false;
    for (KVGBTREE* item = n->right; item && !found;) {
        KVGBTREE* element = IsList(item) ? item->left : item;
        found = CompareValues(tested, NodeOf(element)) == 0;
        item = IsList(item) ? item->right : nullptr;
    }
    return SetTruth(op, Is(op.text, "IN") ? found : !found);
}

// x BETWEEN low AND high, x NOT BETWEEN low AND high.
long BetweenOperator(KVGBTREE* n, const EVALUATION& e) {
    KVSYNTAXNODE& op = NodeOf(n);
    op.valueType = DATATYPE_NUMBER;
    if (e.typesOnly) return 0;
    const KVSYNTAXNODE& tested = NodeOf(n->left);
    KVGBTREE* bounds = n->right;
    bool within = bounds->left && bounds->right && CompareValues(tested, NodeOf(bounds->left)) >= 0 &&
                  CompareValues(tested, NodeOf(bounds->right)) <= 0;
    return SetTruth(op, Is(op.text, "BETWEEN") ? within : !within);
}

// A node met after its right subtree: an operator on its two children.
long OperatorNode(KVGBTREE* n, const EVALUATION& e) {
    KVSYNTAXNODE& op = NodeOf(n);
    if (Is(op.text, ",")) return 0;
    // The bounds of a BETWEEN are joined by an AND of their own.
    if (n->parent && n->parent->right == n && IsBetween(NodeOf(n->parent).text)) return 0;
    if (!n->left || !n->right) return KV_SETERROR(ERR_VALUE_EXPECTED);
    if (IsIn(op.text)) return InOperator(n, e);
    if (IsBetween(op.text)) return BetweenOperator(n, e);
    const KVSYNTAXNODE& left = NodeOf(n->left);
    const KVSYNTAXNODE& right = NodeOf(n->right);
    if (IsTextType(left.valueType) || IsTextType(right.valueType) || Is(op.text, "&")) {
        op.valueType = Is(op.text, "&") ? DATATYPE_STRING : DATATYPE_NUMBER;
        return e.typesOnly ? 0 : TextOperator(left, op, right);
    }
    bool arithmetic = Is(op.text, "+") || Is(op.text, "-") || Is(op.text, "*") || Is(op.text, "/");
    bool date = left.valueType == DATATYPE_DATE || right.valueType == DATATYPE_DATE;
    op.valueType = arithmetic && date ? DATATYPE_DATE : DATATYPE_NUMBER;
    return e.typesOnly ? 0 : NumericOperator(left, op, right);
}

// A leaf: a keyword, a name for the resolver, or a literal.
long Leaf(KVSYNTAXNODE& v, const EVALUATION& e) {
    char c = v.text.Str()[0];
    bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '[';
    if (!word) {
        v.valueType = v.text.Unquote();
        return 0;
    }
    if (Is(v.text, "TRUE")) return SetValue(v, "1", DATATYPE_NUMBER);
    if (Is(v.text, "FALSE")) return SetValue(v, "0", DATATYPE_NUMBER);
    if (Is(v.text, "NULL")) return SetValue(v, "", DATATYPE_NUMBER);
    if (!e.callback) return SetErrorText("No value is known for the name %s here.", v.text.Str());
    // The resolver writes into the node, so it gets the name as a copy.
    KVSTRING name;
    if (long status = name.Str(v.text.Str())) return status;
    v.valueType = DATATYPE_STRING;
    return e.callback(e.context, name.Str(), e.aggregateKind, &v, &v.valueType);
}

long Walk(KVGBTREE* root, const EVALUATION& e);

// The kind of an aggregate's name, or AGGREGATE_NONE.
long AggregateOf(const KVSTRING& name) {
    static const char* const kAggregates[] = {"SUM", "AVG", "COUNT", "MIN", "MAX", "FIRST", "LAST"};
    for (size_t i = 0; i < std::size(kAggregates); ++i)
        if (Is(name, kAggregates[i])) return static_cast<long>(i) + AGGREGATE_SUM;
    return AGGREGATE_NONE;
}

// The functions of the registry that the evaluator computes itself.
enum class Own { None, Iif, Least, Greatest };

Own OwnFunction(const KVFUNCTION* f) {
    if (!f) return Own::None;
    if (Is(f->name, "IIF")) return Own::Iif;
    if (Is(f->name, "LEAST")) return Own::Least;
    if (Is(f->name, "GREATEST")) return Own::Greatest;
    return Own::None;
}

// LEAST(a, b) and GREATEST(a, b): b wins a tie.
long LeastOrGreatest(KVSYNTAXNODE& v, const KVSYNTAXNODE& a, const KVSYNTAXNODE& b, bool least) {
    if (IsTextType(a.valueType) || IsTextType(b.valueType)) {
        int c = a.text.Comp(b.text.Str());
        const KVSYNTAXNODE& chosen = (least ? c < 0 : c > 0) ? a : b;
        return SetValue(v, chosen.text.Str(), DATATYPE_STRING);
    }
    KVNUMBER rawX, rawY;
    bool xEdited = false, yEdited = false;
    if (long status = OperandNumber(a, rawX, &xEdited)) return status;
    if (long status = OperandNumber(b, rawY, &yEdited)) return status;
    const KVNUMBER x(std::string(rawX.KVSTRING::Str()).c_str()), y(std::string(rawY.KVSTRING::Str()).c_str());
    const bool first = least ? x.Compare(y) < 0 : x.Compare(y) > 0;
    bool dates = a.valueType == DATATYPE_DATE && b.valueType == DATATYPE_DATE;
    // A date in its edit form is given back as it came.
    if (first ? xEdited : yEdited) return SetValue(v, (first ? a : b).text.Str(), (first ? a : b).valueType);
    return SetValue(v, (first ? x : y).Str(), dates ? DATATYPE_DATE : DATATYPE_NUMBER);
}

// A function call: an aggregate, a function computed here, or an entry of
// the registry.  The arguments are walked here, each on its own.
long Call(KVGBTREE* n, const EVALUATION& e) {
    KVSYNTAXNODE& v = NodeOf(n);
    long kind = AggregateOf(v.text);
    KVFUNCTION* f = nullptr;
    long limit = 1;
    if (kind == AGGREGATE_NONE) {
        if (long status = FindFunction(&f, v.text.Str())) return status;
        limit = f->ParmCount();
    }
    Own own = OwnFunction(f);

    long count = 0;
    for (KVGBTREE* item = n->right; item; item = IsList(item) ? item->right : nullptr) ++count;
    // Refused before any argument runs: an argument may be a macro action.
    if (count > limit) return KV_SETERROR(ERR_TOO_MANY_PARAMETERS);
    long needed = own == Own::Iif ? 3 : own != Own::None ? 2 : kind != AGGREGATE_NONE ? 1 : 0;
    if (count < needed) return KV_SETERROR(ERR_TOO_FEW_PARAMETERS);

    std::unique_ptr<KVGBTREE*[]> args(new (std::nothrow) KVGBTREE*[count > 0 ? count : 1]);
    if (!args) return KV_SETERROR(ERR_NO_MEMORY);
    long i = 0;
    for (KVGBTREE* item = n->right; item; item = IsList(item) ? item->right : nullptr)
        args[i++] = IsList(item) ? item->left : item;

    // The names inside an aggregate's argument get its kind; those inside
    // any other function's arguments are plain values.
    EVALUATION inner = e;
    inner.aggregateKind = kind;

    if (own == Own::Iif && !e.typesOnly) {
        // Only the branch chosen is evaluated, so that an action or a
        // failure in the other one does not happen.
        if (long status = Walk(args[0], inner)) return status;
        KVGBTREE* chosen = IifCondition(NodeOf(args[0])) ? args[1] : args[2];
        if (long status = Walk(chosen, inner)) return status;
        return SetValue(v, NodeOf(chosen).text.Str(), NodeOf(chosen).valueType);
    }
    for (i = 0; i < count; ++i)
        if (long status = Walk(args[i], inner)) return status;

    if (kind != AGGREGATE_NONE) return SetValue(v, NodeOf(args[0]).text.Str(), NodeOf(args[0]).valueType);
    if (own == Own::Iif) {
        KVGBTREE* chosen = IifCondition(NodeOf(args[0])) ? args[1] : args[2];
        return SetValue(v, NodeOf(chosen).text.Str(), NodeOf(chosen).valueType);
    }
    if (own != Own::None) return LeastOrGreatest(v, NodeOf(args[0]), NodeOf(args[1]), own == Own::Least);

    v.valueType = f->ResultType();
    if (e.typesOnly) return 0;
    std::unique_ptr<KVSTRING*[]> values(new (std::nothrow) KVSTRING*[count > 0 ? count : 1]);
    if (!values) return KV_SETERROR(ERR_NO_MEMORY);
    for (i = 0; i < count; ++i) values[i] = &NodeOf(args[i]).text;
    return f->Call(v.text, count, values.get());
}

// NOT before a condition: the truth of its value, turned round.
long Negate(KVSYNTAXNODE& v, const EVALUATION& e) {
    if (e.typesOnly) {
        v.valueType = DATATYPE_NUMBER;
        return 0;
    }
    return SetTruth(v, !IsTrue(v));
}

long Walk(KVGBTREE* root, const EVALUATION& e) {
    KVGBTREE* n = KVGBTREE::Leftmost(root);
    bool first = true;   // met after its left subtree, else after its right one
    for (;;) {
        KVSYNTAXNODE& v = NodeOf(n);
        long status = 0;
        if (!first) {
            status = OperatorNode(n, e);
        } else if (v.callFlag) {
            status = Call(n, e);
        } else if (!n->left && !n->right) {
            status = Leaf(v, e);
        } else if (n->right) {
            n = KVGBTREE::Leftmost(n->right);
            continue;
        } else {
            status = OperatorNode(n, e);
        }
        if (!status && (v.notCount & 1)) status = Negate(v, e);
        if (status) return status;
        if (n == root) return 0;
        first = n->parent->left == n;
        n = n->parent;
    }
}

} // namespace

long EvalTree(KVBTREE<KVSYNTAXNODE>* tree, KVSTRING& result, long& type, void* context, long aggregateKind,
              IdentifierCallback callback, long typesOnly) {
    if (!tree) {
        type = DATATYPE_STRING;
        return result.KVSTRING::Str("");
    }
    EVALUATION e{context, callback, aggregateKind, typesOnly};
    if (long status = Walk(tree, e)) return status;
    const KVSYNTAXNODE& root = *tree->Item();
    type = root.valueType;
    return result.KVSTRING::Str(root.text.Str());
}

long Evaluate(const char* text, KVSTRING& result, long& type, void* context, IdentifierCallback callback,
              long typesOnly) {
    result.SetNull();
    type = DATATYPE_STRING;
    if (!text || !*text) return 0;
    KVSTRING copy;
    if (long status = copy.Str(text)) return status;
    long position = 0;
    KVBTREE<KVSYNTAXNODE>* tree = nullptr;
    // The whole text must be one expression: words left over after it are a
    // mistake to show, not a part to drop.
    long status = ParseWholeCondition(copy, position, tree);
    if (status) {
        unsigned long at = position > 0 ? static_cast<unsigned long>(position) : 0;
        copy.Insert(kErrorMarker, at);
        ShowError("Expression error: |%s|\nStatus %ld", copy.Str(), status);
        return status;
    }
    long valueType = DATATYPE_STRING;
    status = EvalTree(tree, result, valueType, context, AGGREGATE_NONE, callback, typesOnly);
    DeleteSyntaxTree(tree);
    if (status) {
        result.SetNull();
        return status;
    }
    type = valueType;
    return 0;
}

KVEXPRESSION::~KVEXPRESSION() { Clear(); }

void KVEXPRESSION::Clear() {
    DeleteSyntaxTree(tree);
    tree = nullptr;
    tokens.clear();
    text.SetNull();
}

long KVEXPRESSION::Parse(const char* source) {
    Clear();
    if (long status = text.KVSTRING::Str(source ? source : "")) return status;
    if (text.IsNull()) return 0;
    KVSTRING copy;
    if (long status = copy.KVSTRING::Str(text.Str())) return status;
    long position = 0;
    KVBTREE<KVSYNTAXNODE>* parsed = nullptr;
    if (long status = ParseWholeCondition(copy, position, parsed)) {
        DeleteSyntaxTree(parsed);
        ClearError();
        return status;
    }
    if (!parsed) return 0;
    for (KVGBTREE* n = parsed->First(); n; n = n->Next()) {
        KVSYNTAXNODE* node = &NodeOf(n);
        tokens.emplace_back(node, KVSTRING());
        if (long status = tokens.back().second.KVSTRING::Str(node->text.Str())) {
            DeleteSyntaxTree(parsed);
            tokens.clear();
            return status;
        }
    }
    tree = parsed;
    return 0;
}

long KVEXPRESSION::Evaluate(KVSTRING& result, long& type, void* context, IdentifierCallback callback,
                            long typesOnly) {
    result.SetNull();
    type = DATATYPE_STRING;
    if (!tree) return 0;
    for (auto& [node, token] : tokens) {
        if (long status = node->text.KVSTRING::Str(token.Str())) return status;
        node->valueType = 0;
    }
    inUse = true;
    long valueType = DATATYPE_STRING;
    long status = EvalTree(tree, result, valueType, context, AGGREGATE_NONE, callback, typesOnly);
    inUse = false;
    if (status) {
        result.SetNull();
        return status;
    }
    type = valueType;
    return 0;
}

long TestIdentifierCallback(void* /*context*/, const char* /*name*/, long /*aggregateKind*/, KVSYNTAXNODE* result,
                            long* valueType) {
    *valueType = DATATYPE_STRING;
    return result->text.KVSTRING::Str("banana");
}

void TestEvaluate() {
    static const char* const kSamples[] = {
        "1 = 1", "1 = 2", "1 <> 2", "1 < 2", "2 > 1", "1 <= 1", "2 >= 3", "'a' = 'a'", "'a' < 'b'",
        "name = 'banana'", "1 + 2", "5 - 3", "2 * 3", "6 / 4", "1 + 2 * 3 - 4 / 5", "(1 + 2) * (3 - 4) / 5",
        "((1 + 2) * 3)", "-5 + 2", "1.5 * 2.25", "3 and 0", "3 and 4", "3 or 0", "0 or 0", "'a' and 'b'",
        "'a' and ''", "'' or 'b'", "\"double\"", "'single'", "\"'both'\"", "''", "\"\"", "3.14159", "0.5",
        "'hi ' & 31 & ' years'", "'hi ' + 31 + ' years'", "OpenTable( Table  )", "Len('abc')", "Upper(name)",
        "IIF(1, 'yes', 'no')", "LEAST(2, 10)", "GREATEST('a', 'b')", "5 IN (1, 5, 7)", "5 NOT IN (1, 2)",
        "5 BETWEEN 1 AND 9", "'abc' LIKE 'a%'", "name IS NULL", "name IS NOT NULL", "TRUE", "FALSE",
    };
    for (const char* sample : kSamples) {
        KVSTRING value;
        long type = 0;
        Evaluate(sample, value, type, nullptr, TestIdentifierCallback, 0);
        ClearError();
    }
}
