// SQL from the query model: the stored form (display names and field names,
// one clause a line, read back by queryparse.cpp), the executed form
// (aliases and physical names, joins as equalities, constants folded into
// literals of the data source), the three SELECTs of the client passes,
// writing trees back as text, folding constants and the compatibility test.
// Layer: data; calls shell (built-in functions, application identifiers),
// foundation and the access layer (literals).
//
// Criteria cells are read by ParseCriteria against a placeholder column
// (kColumnMark) and written with the column's own text put in its place:
// the design reference, the SQL reference, or either inside the column's
// aggregate for HAVING and ORDER BY.  A column text is thus never parsed
// again, so "COUNT(*)", a path or an aggregate stand in a predicate as they
// are, and the writer adds the parentheses that the tree's meaning needs.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "data/eval.h"
#include "data/query.h"
#include "foundation/errors.h"
#include "shell/function.h"
#include "shell/tabulyst.h"

namespace {

using TREE = KVBTREE<KVSYNTAXNODE>;

// The placeholder column of criteria trees.
const char kColumnMark[] = "[\x01]";

// The mark holds a control character between brackets, which keeps it apart from names a user
// would type. The comparison is exact.
bool IsMark(const TREE* node) { return node->Item()->text.Comp(kColumnMark) == 0; }

// Frees a tree when it goes out of scope.
struct TREEOWNER {
    // Handed to the parsers to be filled in place, so every early return after a parse still frees
    // the tree.
    TREE* tree = nullptr;
    ~TREEOWNER() { DeleteSyntaxTree(tree); }
};

// Compared without regard to case by QuoteName, whose loop stops at the closing null pointer. A
// word that is missing here would be written without brackets when it is used as a name.
const char* const kReserved[] = {
    "SELECT", "FROM",  "WHERE", "GROUP",    "BY",    "HAVING", "ORDER", "INTO",  "IN",     "AS",
    "JOIN",   "INNER", "LEFT",  "RIGHT",    "OUTER", "ON",     "SET",   "AND",   "OR",     "NOT",
    "LIKE",   "IS",    "NULL",  "BETWEEN",  "ASC",   "DESC",   "DISTINCT", "ALL", "INSERT", "UPDATE",
    "DELETE", "COUNT", "SUM",   "AVG",      "MIN",   "MAX",    nullptr};

// Grouping and plain columns give an empty string, not null. Callers test its first character to
// decide whether a closing parenthesis is due, so each text returned here must open exactly one.
const char* AggregateOpening(long totalsKind) {
    switch (totalsKind) {
    case TOTALS_COUNT: return "COUNT(";
    case TOTALS_SUM: return "SUM(";
    case TOTALS_AVG: return "AVG(";
    case TOTALS_MIN: return "MIN(";
    case TOTALS_MAX: return "MAX(";
    default: return "";
    }
}

KVQUERYCOLUMN* Col(KVGLISTITEM* n) { return KVLIST<KVQUERYCOLUMN>::DataOf(n); }

// True for a lone "*" as well as for a longer text that ends in one; false for an empty text.
bool EndsWithStar(const KVSTRING& text) {
    unsigned long n = text.Length();
    return n && text.Str()[n - 1] == '*';
}

// The rows (ascending) in which a column chosen by `take` has a cell.
template <class TAKE>
std::vector<long> CriteriaRows(KVLIST<KVQUERYCOLUMN>& columns, TAKE take) {
    // Kept sorted and free of duplicates by insertion: cells in rows 2, 0 and 2 give {0, 2}. Row
    // numbers may have gaps, so callers must go by the values and not count upwards.
    std::vector<long> rows;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        if (!take(Col(n))) continue;
        for (KVGLISTITEM* m = Col(n)->conditions.First(); m; m = m->next) {
            long row = KVLIST<KVQUERYCONDITION>::DataOf(m)->row;
            auto at = rows.begin();
            while (at != rows.end() && *at < row) ++at;
            if (at == rows.end() || *at != row) rows.insert(at, row);
        }
    }
    return rows;
}

// The parentheses of a subtree that pair with nothing inside it (those of
// the text it was cut from) are left out while it is written.
class KVBALANCE {
public:
    // Walks the nodes in text order with a stack of open parentheses. A closing one that meets an
    // empty stack, and every opening one still on the stack at the end, has its partner outside
    // the subtree. For "a = 1)" cut from "(b = 2 AND a = 1)", the closing count of the node "1"
    // drops from 1 to 0.
    explicit KVBALANCE(TREE* tree) {
        std::vector<TREE*> open;
        for (KVGBTREE* g = KVGBTREE::Leftmost(tree); g; g = g->NextInSubtree(tree)) {
            TREE* n = TREE::Typed(g);
            // Openings of a node are pushed before its closings are taken off, since they stand
            // before and behind its text. A node such as "(a)" therefore pairs with itself.
            for (long k = 0; k < n->Item()->openCount; ++k) open.push_back(n);
            for (long k = 0; k < n->Item()->closeCount; ++k) {
                if (open.empty()) changed.push_back({n, false});
                else open.pop_back();
            }
        }
        for (TREE* n : open) changed.push_back({n, true});
        // There is one entry for each unpaired parenthesis, so a node with two of them is listed
        // twice and its count falls by two.
        for (auto& [n, isOpen] : changed) (isOpen ? n->Item()->openCount : n->Item()->closeCount)--;
    }
    // Puts the counts back, which means the nodes must still exist and the tree must not be
    // rebuilt while this object lives.
    ~KVBALANCE() {
        for (auto& [n, isOpen] : changed) (isOpen ? n->Item()->openCount : n->Item()->closeCount)++;
    }

private:
    // The node and which of its counts was lowered: true for the opening count, false for the
    // closing one.
    std::vector<std::pair<TREE*, bool>> changed;
};

// What the node writer of one walk needs.
struct KVWRITECONTEXT {
    KVQUERY* query;
    long form;               // 1 SQL, 0 design
    // Null when the tree has no placeholder to replace, as in TreeToText; the mark would then be
    // written as it stands.
    const char* columnText;  // what stands for kColumnMark
};

// Called back by SyntaxTreeToText for the text of one node. The placeholder is tested first
// because its replacement is finished text in either form and must not go through name resolution
// again.
long WriteNode(void* context, TREE* node, KVSTRING& out) {
    auto* c = static_cast<KVWRITECONTEXT*>(context);
    if (c->columnText && IsMark(node)) return out.Str(c->columnText);
    if (c->form == 1) return c->query->ResolveReference(node, out);
    return out.Str(node->Item()->text.Str());
}

long WriteTreeText(KVQUERY* q, TREE* tree, KVSTRING& out, long form, const char* columnText) {
    // Must stay alive until the writer has returned, because the writer reads the lowered counts;
    // they are restored on leaving this function.
    KVBALANCE balance(tree);
    KVWRITECONTEXT context{q, form, columnText};
    return SyntaxTreeToText(tree, out, WriteNode, &context);
}

// "Expected end of expression '%s'." with "<-- " where reading stopped.
long NotReadToEnd(const KVSTRING& text, long position) {
    // For the text "1 2" with reading stopped at position 2 the message quotes "1 <-- 2". The
    // position is first brought into the range of the text, since std::string::insert throws
    // beyond the end.
    std::string marked(text.Str());
    if (position < 0) position = 0;
    if (size_t(position) > marked.size()) position = long(marked.size());
    marked.insert(size_t(position), "<-- ");
    return SetErrorText("Expected end of expression '%s'.", marked.c_str());
}

// Tells a complete parse from one that stopped early: trailing spaces, tabs and line ends are
// accepted. A position past the end is cut to the length and counts as read to the end.
bool OnlyBlanksFrom(const KVSTRING& text, long position) {
    for (const char* p = text.Str() + std::min<size_t>(size_t(position), text.Length()); *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// A column's text wrapped in parentheses when it is an expression whose
// operator binds no tighter than a comparison.
std::string Guarded(const std::string& text, TREE* expression) {
    // Higher precedence numbers bind more loosely. The column text is later set beside an operator
    // of a criterion, where an unguarded "a OR b" followed by "=1" would compare b alone. A null
    // expression leaves the text as it is.
    if (expression && expression->Item()->precedence >= 5) return "(" + text + ")";
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Names and trees

long KVQUERY::QuoteName(KVSTRING& out, const char* name) {
    // A null name is treated as an empty one, which is not plain and so comes out as "[]".
    if (!name) name = "";
    // Only a letter or underscore followed by letters, digits or underscores goes without
    // brackets: "Order_Id" stays, while "2nd" and "Order Id" become "[2nd]" and "[Order Id]". The
    // casts matter because the character tests are undefined for negative char values.
    bool plain = *name && (std::isalpha(static_cast<unsigned char>(*name)) || *name == '_');
    for (const char* p = name; plain && *p; ++p)
        plain = std::isalnum(static_cast<unsigned char>(*p)) || *p == '_';
    // A well-formed name still needs brackets when it is a keyword, so "Order" becomes "[Order]".
    for (const char* const* k = kReserved; plain && *k; ++k)
        plain = strcasecmp(name, *k) != 0;
    if (plain) return out.Concat(name);
    std::string bracketed = std::string("[") + name + "]";
    return out.Concat(bracketed.c_str());
}

// Writes a tree that belongs to no criteria cell. With form 1 every node goes through
// ResolveReference; with 0 the node texts are written unchanged.
long KVQUERY::TreeToText(KVBTREE<KVSYNTAXNODE>* tree, KVSTRING& out, long form) {
    return WriteTreeText(this, tree, out, form, nullptr);
}

// Turns a name as the user sees it into alias and physical field name, for example "Orders.City"
// into "A.CITY". Whatever cannot be resolved is written unchanged, so literals pass through here
// without harm to their text.
long KVQUERY::ResolveReference(KVBTREE<KVSYNTAXNODE>* node, KVSTRING& out) {
    const KVSYNTAXNODE* item = node->Item();
    // Calls, operators and the placeholder are not field names and must not be looked up as such.
    if (item->callFlag || item->precedence > 0 || IsMark(node)) return out.Str(item->text.Str());
    KVSTRING sourcePart, fieldPart;
    SplitColumnRef(item->text.Str(), sourcePart, fieldPart);
    if (!fieldPart.IsNull()) {
        for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            // Grid columns are passed over, as are expressions, which have no source; the match is
            // sought among the remaining field columns. Names are compared without case.
            if (c->inGrid || !c->source || c->field.IComp(fieldPart.Str()) != 0) continue;
            // The source is tested only when the reference names one. An unqualified field
            // therefore takes the first column in list order that has this name.
            if (!sourcePart.IsNull() && c->source->displayName.IComp(sourcePart.Str()) != 0) continue;
            // Before aliases are assigned, the physical table name serves as the qualifier.
            std::string text = c->source->alias[0] ? c->source->alias : c->source->sqlName.Str();
            text += ".";
            text += c->sqlName.Str();
            return out.Str(text.c_str());
        }
    }
    return out.Str(item->text.Str());
}

// Answers whether the data source can compute the tree itself. Two things speak against it: the
// operator "&", and a function call with a query column anywhere in its arguments, since such a
// call has a new value for each row and cannot be folded to one literal. A null tree is
// compatible.
bool KVQUERY::IsSqlCompatible(KVBTREE<KVSYNTAXNODE>* tree) {
    if (!tree) return true;
    for (KVGBTREE* g = KVGBTREE::Leftmost(tree); g; g = g->NextInSubtree(tree)) {
        TREE* n = TREE::Typed(g);
        if (n->Item()->text.Comp("&") == 0) return false;
        if (!n->Item()->callFlag || !n->Right()) continue;
        TREE* arguments = n->Right();
        // The whole argument subtree is searched, so a column inside a nested call or an
        // arithmetic expression counts too.
        for (KVGBTREE* a = KVGBTREE::Leftmost(arguments); a; a = a->NextInSubtree(arguments)) {
            TREE* m = TREE::Typed(a);
            if (!m->Item()->callFlag && !IsMark(m) && FindColumn(m->Item()->text.Str())) return false;
        }
    }
    return true;
}

namespace {

// The folding resolver: a query column folds to nothing (it is no constant),
// any other name is a query parameter.
long FoldIdentifier(void* context, const char* name, long, KVSYNTAXNODE* result, long* valueType) {
    // The column test comes first, so that the name of a column is not taken for a parameter. The
    // column yields an empty string and success, which lets the evaluation of the surrounding call
    // go on.
    auto* q = static_cast<KVQUERY*>(context);
    if (q->FindColumn(name)) {
        *valueType = DATATYPE_STRING;
        return result->text.Str("");
    }
    return q->GetParameter(name, result->text, valueType);
}

} // namespace

// The resolver that FoldConstants passes to EvalTree, together with the query as its context; the
// context must be a KVQUERY because it is cast back without a check.
long FoldIdentifierCallback(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                            long* valueType) {
    return FoldIdentifier(context, name, aggregateKind, result, valueType);
}

namespace {

// Runs fn(statement) on a statement of the query's data source: its cursor
// when that is connected, else one connected for the moment.
template <class FN>
long WithStatement(KVQUERY* q, FN fn) {
    // A connected cursor is used as it is and left connected.
    if (q->cursor && q->cursor->connection) return fn(*q->cursor);
    const char* source = q->dataSource.Str();
    // Without a data source of its own the query takes that of its first table, and if that is
    // empty too, the default connection string below.
    if (q->dataSource.IsNull() && q->sources.First())
        source = KVLIST<KVQUERYSOURCE>::DataOf(q->sources.First())->dataSource.Str();
    KVDB temporary;
    long rc = temporary.Connect(*source ? source : "DSN=QEDBF;");
    if (!rc) rc = fn(temporary);
    // The error is saved before disconnecting and restored afterwards, so that the caller sees the
    // one from connecting or from fn and not one that closing the connection may leave.
    KVSAVEDERROR saved;
    temporary.Disconnect();
    saved.Restore();
    return rc;
}

// The literal of a value of type `type`, converted to the column's type,
// for the query's data source.
long LiteralOf(KVQUERY* q, const KVSTRING& text, long type, short columnType, KVSTRING& literal) {
    // A column type outside the known range, such as that of a column whose type is not set, is
    // treated as a string.
    short target = columnType >= DATATYPE_STRING && columnType <= DATATYPE_BINARY ? columnType : DATATYPE_STRING;
    KVSTRING* value = nullptr;
    if (long rc = KVSTRING::Create(&value, target, 0)) return rc;
    // A value that already has the column's type is copied; one of another type is set from its
    // text, which converts it to the type the value was created with.
    long rc = type == target || target == DATATYPE_STRING ? value->Copy(text) : value->Str(text.Str());
    if (target == DATATYPE_STRING) rc = value->Str(text.Str());
    // The spelling of a literal depends on the data source, so a connected statement has to write
    // it. The value is deleted after success and failure alike.
    if (!rc) rc = WithStatement(q, [&](KVDB& db) { return db.SqlValue(*value, literal); });
    delete value;
    return rc;
}

// The text of a literal node after folding; NULL turns "=" into IS and
// "<>" into IS NOT above it.
long SetFolded(TREE* node, const KVSTRING& literal, long type) {
    if (long rc = node->Item()->text.Str(literal.Str())) return rc;
    node->Item()->valueType = type;
    if (literal.IComp("NULL") != 0) return 0;
    TREE* parent = node->Parent();
    // Only the right operand changes its operator: "x = NULL" becomes "x IS NULL" and "x <> NULL"
    // becomes "x IS NOT NULL", while "NULL = x" keeps its "=". A comparison with "=" would be true
    // for no row.
    if (!parent || parent->Right() != node) return 0;
    KVSTRING& op = parent->Item()->text;
    if (op.Comp("=") == 0) return op.Str("IS");
    if (op.Comp("<>") == 0) return op.Str("IS NOT");
    return 0;
}

} // namespace

// Replaces calls, application identifiers and parameters in the tree by literals of the given
// column type. The tree is changed in place, so anything that depends on the calls in it, above
// all IsSqlCompatible, has to run before. On an error the nodes folded so far stay folded.
long KVQUERY::FoldConstants(KVBTREE<KVSYNTAXNODE>* tree, short valueType) {
    if (!tree) return 0;
    KVGBTREE* g = KVGBTREE::Leftmost(tree);
    while (g) {
        TREE* n = TREE::Typed(g);
        KVSYNTAXNODE* item = n->Item();
        // Fetched before the node is changed; the branch for calls replaces it, as its arguments
        // disappear.
        KVGBTREE* next = g->NextInSubtree(tree);
        // Operators and the commas between arguments have no value of their own; the placeholder
        // stands for the column and must survive until the text is written.
        if (IsMark(n) || item->precedence > 0 || item->text.Comp(",") == 0) {
            g = next;
            continue;
        }
        KVFUNCTION* function = nullptr;
        // A call is reached before its arguments, which hang on its right, so a known function is
        // evaluated whole and its arguments are not folded one by one.
        if (item->callFlag && FindFunction(&function, item->text.Str()) == 0 && function) {
            KVSTRING result;
            long type = DATATYPE_STRING;
            // The walk goes on after the call's subtree, which folding removes.
            KVGBTREE* after = n;
            while (after && after->right) after = KVGBTREE::Rightmost(after->right);
            next = after ? after->NextInSubtree(tree) : nullptr;
            if (long rc = EvalTree(n, result, type, this, 0, FoldIdentifierCallback, 0)) return rc;
            KVSTRING literal;
            if (long rc = LiteralOf(this, result, type, valueType, literal)) return rc;
            if (n->Right()) DeleteSyntaxTree(n->Right());
            // From here on the node is a plain literal: a flag left set would have it written and
            // tested as a call.
            item->callFlag = 0;
            if (long rc = SetFolded(n, literal, type)) return rc;
            g = next;
            continue;
        }
        // That a name is no built-in function is not a failure here, so an error the lookup may
        // have left is dropped.
        ClearError();
        // A function unknown here is left for the data source. Its own node stays, but the walk
        // goes on into its arguments, where constants are still folded.
        if (item->callFlag) {
            g = next;
            continue;
        }
        long found = 0;
        KVSYNTAXNODE answer;
        long type = DATATYPE_STRING;
        if (application) {
            // Application identifiers go before parameters, so a name the application knows is not
            // requested as a parameter.
            if (long rc = application->GetIdentifierValue(item->text.Str(), &answer, &type, &found)) return rc;
        }
        // Only a name in brackets that is no query column is taken for a parameter. Numbers,
        // quoted strings and unbracketed names stay as they were written.
        if (!found && item->text.Str()[0] == '[' && !FindColumn(item->text.Str())) {
            if (long rc = GetParameter(item->text.Str(), answer.text, &type)) return rc;
            found = 1;
        }
        if (found) {
            KVSTRING literal;
            // The literal takes the type of the column the criterion belongs to, not that of the
            // value, so that both sides of the comparison agree.
            if (long rc = LiteralOf(this, answer.text, type, valueType, literal)) return rc;
            if (long rc = SetFolded(n, literal, type)) return rc;
        }
        g = next;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The stored form

namespace {

// The design reference of a column: source display name and field, each
// quoted; an expression's field as it stands.
long DesignReference(KVQUERYCOLUMN* c, KVSTRING& out) {
    // Appends to the text already in out. A source "Orders" with the field "Order Id" gives
    // Orders.[Order Id].
    if (!c->source) return out.Concat(c->field.Str());
    if (long rc = KVQUERY::QuoteName(out, c->source->displayName.Str())) return rc;
    if (long rc = out.Concat(".")) return rc;
    // The star must stay unquoted, since "[*]" would be read as the name of a field.
    if (c->field.Comp("*") == 0) return out.Concat("*");
    return KVQUERY::QuoteName(out, c->field.Str());
}

// The design reference inside the column's aggregate (totals on and kind 2
// to 6), as the select list, HAVING and ORDER BY write it.
long AggregatedDesignReference(KVQUERY* q, KVQUERYCOLUMN* c, KVSTRING& out) {
    // With totals switched off the kind stored in the column has no effect, and the plain
    // reference is written.
    const char* opening = q->totals ? AggregateOpening(c->totals) : "";
    if (long rc = out.Concat(opening)) return rc;
    if (long rc = DesignReference(c, out)) return rc;
    return out.Concat(*opening ? ")" : "");
}

} // namespace

// One predicate row of WHERE or HAVING, either form.  clause: what opens the
// first row; columnText gives each column's text.
class KVQUERYWRITER {
public:
    KVQUERYWRITER(KVQUERY* q) : q(q) {}

    // Writes the rows over the columns `take` chooses; *written is set when
    // a cell was written.  sql: the executed form (folding, compatibility).
    template <class TAKE, class TEXT>
    long Rows(KVSTRING& out, const char* first, TAKE take, TEXT columnText, long form, long* client,
              bool* written) {
        *written = false;
        // Cells of one row are joined by AND, the rows by OR. Two cells in row 0 and one in row 1
        // give " WHERE (p AND q) OR (r)".
        for (long row : CriteriaRows(q->columns, take)) {
            bool rowOpen = false;
            for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
                KVQUERYCOLUMN* c = Col(n);
                if (!take(c)) continue;
                KVQUERYCONDITION* cell = q->GetCondition(c, row);
                // Empty cells add nothing, and a row of nothing but empty cells opens no
                // parenthesis.
                if (!cell || cell->text.IsNull()) continue;
                // The opening passed in as first already ends in "(", and " OR (" opens each later
                // row. Either way exactly one parenthesis is open per row, which the end of the
                // row closes.
                const char* joiner = !*written ? first : !rowOpen ? " OR (" : " AND ";
                if (long rc = out.Concat(joiner)) return rc;
                *written = true;
                rowOpen = true;
                KVSTRING column;
                if (long rc = columnText(c, column)) return rc;
                KVSTRING text;
                if (long rc = Cell(c, cell->text, column, form, client, text)) return rc;
                if (long rc = out.Concat(text.Str())) return rc;
            }
            if (rowOpen)
                if (long rc = out.Concat(")")) return rc;
        }
        return 0;
    }

    // A cell read as predicates on the column and written back.
    long Cell(KVQUERYCOLUMN* c, const KVSTRING& cellText, const KVSTRING& column, long form, long* client,
              KVSTRING& out) {
        long position = 0;
        TREEOWNER tree;
        KVSTRING mark(kColumnMark);
        // The cell is parsed with the mark as its column, so a cell holding just a value still
        // becomes a full comparison with the mark on one side.
        if (long rc = ParseCriteria(mark, cellText, position, tree.tree)) return rc;
        if (!OnlyBlanksFrom(cellText, position)) return NotReadToEnd(cellText, position);
        if (form == 1) {
            // The test has to come before folding, which would evaluate a call on a column with an
            // empty value and remove the evidence. The flag is only ever raised, so one
            // incompatible cell marks the whole query.
            if (!q->IsSqlCompatible(tree.tree) && client) *client = 1;
            if (long rc = q->FoldConstants(tree.tree, c->ValueType())) return rc;
        }
        if (long rc = WriteTreeText(q, tree.tree, out, form, column.Str())) return rc;
        // A cell of alternatives, or a negated one (NOT reaches to the end
        // of its part), stands in its row as one predicate.
        bool negated = false;
        for (KVGBTREE* g = KVGBTREE::Leftmost(tree.tree); g && !negated; g = g->NextInSubtree(tree.tree))
            negated = TREE::Typed(g)->Item()->notCount > 0;
        // Without the added parentheses, a cell with "p OR q" next to a cell with "r" would read
        // "p OR q AND r", where AND takes q away from its alternative.
        if (tree.tree->Item()->precedence == OperatorPrecedence("OR") || negated) {
            std::string wrapped = std::string("(") + out.Str() + ")";
            return out.Str(wrapped.c_str());
        }
        return 0;
    }

    // An expression column's field for the executed form: parsed, tested,
    // folded and written in SQL form.
    long Expression(KVQUERYCOLUMN* c, KVSTRING& out, long* client) {
        long position = 0;
        TREEOWNER tree;
        if (long rc = ParseCondition(c->field, position, tree.tree)) return rc;
        if (!OnlyBlanksFrom(c->field, position)) return NotReadToEnd(c->field, position);
        // As in Cell, compatibility is tested while the calls are still in the tree.
        if (client && !q->IsSqlCompatible(tree.tree)) *client = 1;
        if (long rc = q->FoldConstants(tree.tree, c->ValueType())) return rc;
        KVSTRING text;
        if (long rc = q->TreeToText(tree.tree, text, 1)) return rc;
        // The tree is judged after folding: an expression that has shrunk to a literal has no
        // loose operator left at its root and needs no parentheses.
        return out.Str(Guarded(text.Str(), tree.tree).c_str());
    }

    // A column in the executed form: its SQL reference or processed
    // expression, inside its aggregate when aggregated is set.
    long SqlColumn(KVQUERYCOLUMN* c, KVSTRING& out, long* client, bool aggregated) {
        // Replaces the contents of out, unlike the design reference functions, which append. WHERE
        // and GROUP BY ask for the bare column, the select list, HAVING and ORDER BY for the
        // aggregated one.
        out.SetNull();
        const char* opening = aggregated && q->totals ? AggregateOpening(c->totals) : "";
        std::string text = opening;
        // A star without a source is not an expression that could be parsed; inside its aggregate
        // it gives "COUNT(*)".
        if (c->field.Comp("*") == 0 && !c->source) {
            text += "*";
        } else if (c->source) {
            text += c->source->alias[0] ? c->source->alias : c->source->sqlName.Str();
            text += ".";
            text += c->sqlName.Str();
        } else {
            KVSTRING e;
            if (long rc = Expression(c, e, client)) return rc;
            text += e.Str();
        }
        if (*opening) text += ")";
        return out.Str(text.c_str());
    }

    KVQUERY* q;
};

long KVQUERY::GetSelectClause(KVSTRING& out) {
    // The clause opens the text in a plain SELECT but starts a new line when it follows the column
    // list of an INSERT.
    if (long rc = out.Concat(out.IsNull() ? "SELECT " : " \nSELECT ")) return rc;
    bool first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        // An INSERT takes the columns that have a destination, whether visible or not; other kinds
        // take visible columns with a field. The flag is kept in the column and overwritten by the
        // executed and pass builders, which choose by rules of their own.
        c->selected = Kind() == QUERY_INSERT ? !c->insertIn.IsNull() : c->visible && !c->field.IsNull();
        if (!c->selected) continue;
        if (!first)
            if (long rc = out.Concat(", ")) return rc;
        first = false;
        if (long rc = AggregatedDesignReference(this, c, out)) return rc;
        // The alias is left out only when name and field agree exactly, case included.
        if (c->name.Comp(c->field.Str()) != 0) {
            if (long rc = out.Concat(" AS ")) return rc;
            if (long rc = QuoteName(out, c->name.Str())) return rc;
        }
    }
    return 0;
}

// Used for INSERT and for make-table queries. Without a destination table nothing is written, and
// a destination database without a table is ignored.
long KVQUERY::GetIntoClause(KVSTRING& out) {
    if (destTable.IsNull()) return 0;
    if (long rc = out.Concat(" \nINTO ")) return rc;
    if (long rc = QuoteName(out, destTable.Str())) return rc;
    if (destDatabase.IsNull()) return 0;
    std::string in = std::string(" IN '") + destDatabase.Str() + "'";
    return out.Concat(in.c_str());
}

long KVQUERY::GetInsertColumns(KVSTRING& out) {
    if (long rc = out.Concat(" (")) return rc;
    bool first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        // The same test and the same list order as in GetSelectClause for an INSERT, so that the
        // n-th name here receives the n-th selected value. Change both together.
        if (Col(n)->insertIn.IsNull()) continue;
        if (!first)
            if (long rc = out.Concat(", ")) return rc;
        first = false;
        if (long rc = QuoteName(out, Col(n)->insertIn.Str())) return rc;
    }
    return out.Concat(")");
}

long KVQUERY::GetFromClause(KVSTRING& out) {
    bool first = true;
    for (KVGLISTITEM* n = sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
        // UPDATE names its tables directly behind the keyword, hence no FROM there.
        if (long rc = out.Concat(first ? (Kind() == QUERY_UPDATE ? "" : " \nFROM ") : ", ")) return rc;
        first = false;
        if (long rc = QuoteName(out, s->name.Str())) return rc;
        // The display name follows as a correlation name only when it differs from the table name
        // by more than case.
        if (s->displayName.IComp(s->name.Str()) != 0) {
            if (long rc = out.Concat(" ")) return rc;
            if (long rc = QuoteName(out, s->displayName.Str())) return rc;
        }
    }
    static const char* const kJoinWords[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " OUTER JOIN "};
    // Joins continue the same comma list behind the plain sources, for example "FROM Orders,
    // Customers, Orders INNER JOIN Customers ON Orders.CustId=Customers.Id". Sources in a join are
    // therefore named twice in the stored text.
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = KVLIST<KVQUERYJOIN>::DataOf(n);
        const char* left = j->left->source->displayName.Str();
        const char* right = j->right->source->displayName.Str();
        long rc = out.Concat(first ? "" : ", ");
        first = false;
        if (!rc) rc = QuoteName(out, left);
        // A type outside 0 to 3 is written as an inner join, which also keeps the index inside the
        // array.
        if (!rc) rc = out.Concat(kJoinWords[j->type >= 0 && j->type <= 3 ? j->type : 0]);
        if (!rc) rc = QuoteName(out, right);
        if (!rc) rc = out.Concat(" ON ");
        if (!rc) rc = QuoteName(out, left);
        if (!rc) rc = out.Concat(".");
        if (!rc) rc = QuoteName(out, j->left->name.Str());
        if (!rc) rc = out.Concat("=");
        if (!rc) rc = QuoteName(out, right);
        if (!rc) rc = out.Concat(".");
        if (!rc) rc = QuoteName(out, j->right->name.Str());
        if (rc) return rc;
    }
    return 0;
}

long KVQUERY::GetSetClause(KVSTRING& out) {
    if (long rc = out.Concat(" \nSET ")) return rc;
    bool first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        // Read-only columns are left out even when they carry a new value.
        if (c->readOnly || c->updateTo.IsNull()) continue;
        long rc = out.Concat(first ? "" : ", ");
        first = false;
        if (!rc && c->source) {
            rc = QuoteName(out, c->source->displayName.Str());
            if (!rc) rc = out.Concat(".");
        }
        if (!rc) rc = QuoteName(out, c->name.Str());
        if (!rc) rc = out.Concat("=");
        // The new value is an expression in the user's own wording and goes out unparsed and
        // unquoted.
        if (!rc) rc = out.Concat(c->updateTo.Str());
        if (rc) return rc;
    }
    return 0;
}

long KVQUERY::GetWhereClause(KVSTRING& out) {
    KVQUERYWRITER w(this);
    bool written;
    // Columns with a total or grouping are left to HAVING. Form 0 does no folding and no
    // compatibility test, so there is no client flag to pass.
    return w.Rows(
        out, " \nWHERE (", [](KVQUERYCOLUMN* c) { return c->totals == 0; },
        [](KVQUERYCOLUMN* c, KVSTRING& text) { return DesignReference(c, text); }, 0, nullptr, &written);
}

long KVQUERY::GetGroupByClause(KVSTRING& out) {
    bool first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        if (Col(n)->totals != TOTALS_GROUPBY) continue;
        if (long rc = out.Concat(first ? " \nGROUP BY " : ", ")) return rc;
        first = false;
        // Grouping is by the bare column, as an aggregate may not stand in GROUP BY.
        if (long rc = DesignReference(Col(n), out)) return rc;
    }
    return 0;
}

long KVQUERY::GetHavingClause(KVSTRING& out) {
    KVQUERYWRITER w(this);
    bool written;
    // Grouping columns count here too; their aggregate opening is empty, so a criterion on one
    // stands in HAVING with the plain reference.
    return w.Rows(
        out, " \nHAVING (", [](KVQUERYCOLUMN* c) { return c->totals != 0; },
        [this](KVQUERYCOLUMN* c, KVSTRING& text) { return AggregatedDesignReference(this, c, text); }, 0, nullptr,
        &written);
}

long KVQUERY::GetOrderByClause(KVSTRING& out) {
    bool first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        // The keys follow the order of the columns in the list. Zero means unsorted, -1
        // descending, and any other value ascending.
        if (!c->sort) continue;
        if (long rc = out.Concat(first ? " \nORDER BY " : ", ")) return rc;
        first = false;
        if (long rc = AggregatedDesignReference(this, c, out)) return rc;
        if (c->sort == -1)
            if (long rc = out.Concat(" DESC")) return rc;
    }
    return 0;
}

// Each clause appends to out, so the calls must follow the order of the statement. A clause with
// nothing to say mostly adds nothing, and the first error ends the chain.
long KVQUERY::GetSQL(KVSTRING& out) {
    out.SetNull();
    long rc = 0;
    switch (Kind()) {
    case QUERY_SELECT:
        rc = GetSelectClause(out);
        break;
    case QUERY_INSERT:
        rc = out.Concat("INSERT ");
        if (!rc) rc = GetIntoClause(out);
        if (!rc) rc = GetInsertColumns(out);
        if (!rc) rc = GetSelectClause(out);
        break;
    case QUERY_UPDATE:
        rc = out.Concat("UPDATE ");
        if (!rc) rc = GetFromClause(out);
        if (!rc) rc = GetSetClause(out);
        if (!rc) rc = GetWhereClause(out);
        // UPDATE and DELETE end here: grouping, HAVING and ordering have no place in them.
        return rc;
    case QUERY_DELETE:
        rc = out.Concat("DELETE ");
        if (!rc) rc = GetFromClause(out);
        if (!rc) rc = GetWhereClause(out);
        return rc;
    case QUERY_MAKETABLE:
        rc = GetSelectClause(out);
        // INTO belongs between the select list and FROM, which the common part below then adds.
        if (!rc) rc = GetIntoClause(out);
        break;
    // Any other kind has no SQL made from the model: out stays empty and the result is success.
    default: return 0;
    }
    if (!rc) rc = GetFromClause(out);
    if (!rc) rc = GetWhereClause(out);
    if (!rc) rc = GetGroupByClause(out);
    if (!rc) rc = GetHavingClause(out);
    if (!rc) rc = GetOrderByClause(out);
    return rc;
}

// ---------------------------------------------------------------------------
// The executed form and the client passes

long KVQUERY::AssignAliases() {
    // Aliases run from A to Z, then AA, AB to AZ, then AAA: only the last letter counts up, so
    // each length gives 26 of them, up to ten letters.
    std::string alias = "A";
    for (KVGLISTITEM* n = sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
        std::snprintf(s->alias, sizeof s->alias, "%.10s", alias.c_str());
        if (alias.back() < 'Z') {
            alias.back()++;
        } else {
            // After "Z" the last letter goes back to A and another A is added, which gives "AA".
            alias.back() = 'A';
            alias += 'A';
        }
        if (alias.size() > 10) alias = "A";
    }
    return 0;
}

namespace {

// The sources as "sqlName alias", separated by ", "; each physical name
// written as the data source takes it (a path in brackets).
long SourceList(KVQUERY* q, KVSTRING& out) {
    // All names are written within one call of WithStatement, so that a query without a connected
    // cursor connects once and not once per table. The aliases must have been assigned before.
    return WithStatement(q, [q, &out](KVDB& db) -> long {
        bool first = true;
        for (KVGLISTITEM* n = q->sources.First(); n; n = n->next) {
            KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
            KVSTRING table;
            if (long rc = db.SqlName(s->sqlName.Str(), table)) return rc;
            std::string text = std::string(first ? "" : ", ") + table.Str() + " " + s->alias;
            first = false;
            if (long rc = out.Concat(text.c_str())) return rc;
        }
        return 0;
    });
}

// For field columns only: the source is used without a test, so callers leave out expressions
// first.
std::string SqlReference(KVQUERYCOLUMN* c) {
    return std::string(c->source->alias[0] ? c->source->alias : c->source->sqlName.Str()) + "." + c->sqlName.Str();
}

} // namespace

// Builds one statement that does all the work at the data source. When client comes back as 1,
// some expression or criterion cannot be left to the data source; the text is still built to its
// end. On an error out may hold a partial statement.
long KVQUERY::BuildSelectSQL(KVSTRING& out, long& client) {
    out.SetNull();
    client = 0;
    // The alias of the first source shows whether all have been assigned. This must precede every
    // reference below, as the FROM list and the columns have to use the same names.
    if (sources.First() && !KVLIST<KVQUERYSOURCE>::DataOf(sources.First())->alias[0]) AssignAliases();
    // Outer joins are refused rather than run as inner joins that would
    // drop the rows without a partner.
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = KVLIST<KVQUERYJOIN>::DataOf(n);
        if (j->type != JOIN_INNER)
            return SetErrorText("The join between '%s' and '%s' is an outer join, which this version cannot run.  "
                                "Make it an inner join.",
                                j->left->source->displayName.Str(), j->right->source->displayName.Str());
    }
    KVQUERYWRITER w(this);
    if (long rc = out.Concat("SELECT ")) return rc;
    bool first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        // COUNT(*) ends in a star like the "all fields" columns, but is a real result column and
        // must not be dropped with them.
        bool countAll = totals && c->totals == TOTALS_COUNT && c->field.Comp("*") == 0 && !c->source;
        // Without totals the columns outside the grid are selected; with totals, those with a
        // total or grouping kind. Visibility plays no part here.
        c->selected = (countAll || !EndsWithStar(c->field)) && ((!totals && !c->inGrid) || (totals && c->totals));
        if (!c->selected) continue;
        KVSTRING text;
        if (long rc = w.SqlColumn(c, text, &client, true)) return rc;
        if (long rc = out.Concat(first ? "" : ", ")) return rc;
        first = false;
        if (long rc = out.Concat(text.Str())) return rc;
    }
    if (long rc = out.Concat(" FROM ")) return rc;
    if (long rc = SourceList(this, out)) return rc;
    bool joined = joins.First() != nullptr;
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = KVLIST<KVQUERYJOIN>::DataOf(n);
        // The equalities share one parenthesis, so that the criteria can be attached behind it
        // with AND.
        std::string text = (n == joins.First() ? " WHERE (" : " AND ") + SqlReference(j->left) + "=" +
                           SqlReference(j->right);
        if (long rc = out.Concat(text.c_str())) return rc;
    }
    if (joined)
        if (long rc = out.Concat(")")) return rc;
    auto sqlText = [&w, &client](KVQUERYCOLUMN* c, KVSTRING& text) { return w.SqlColumn(c, text, &client, false); };
    auto aggregatedText = [&w, &client](KVQUERYCOLUMN* c, KVSTRING& text) {
        return w.SqlColumn(c, text, &client, true);
    };
    bool written = false;
    // With joins an extra parenthesis goes around all rows: "WHERE (A.ID=B.ID) AND ((p) OR (q))".
    // Without it the OR would let rows through that satisfy q but not the join.
    if (long rc = w.Rows(out, joined ? " AND ((" : " WHERE (", [](KVQUERYCOLUMN* c) { return c->totals == 0; },
                         sqlText, 1, &client, &written))
        return rc;
    // The extra parenthesis was opened along with the first cell, so it is closed only if a cell
    // was written.
    if (joined && written)
        if (long rc = out.Concat(")")) return rc;
    first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->totals != TOTALS_GROUPBY) continue;
        KVSTRING text;
        if (long rc = w.SqlColumn(c, text, &client, false)) return rc;
        std::string item = std::string(first ? " GROUP BY " : ", ") + text.Str();
        first = false;
        if (long rc = out.Concat(item.c_str())) return rc;
    }
    // The flag for written cells is reused and not read again, as HAVING opens no extra
    // parenthesis.
    if (long rc = w.Rows(out, " HAVING (", [](KVQUERYCOLUMN* c) { return c->totals != 0; }, aggregatedText, 1,
                         &client, &written))
        return rc;
    first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (!c->sort) continue;
        KVSTRING text;
        // A totalled column sorts by its total.
        if (long rc = w.SqlColumn(c, text, &client, true)) return rc;
        std::string item = std::string(first ? " ORDER BY " : ", ") + text.Str() + (c->sort == -1 ? " DESC" : "");
        first = false;
        if (long rc = out.Concat(item.c_str())) return rc;
    }
    return 0;
}

// Fetches the raw fields for the client passes: tables and join equalities are left to the data
// source, while criteria, expressions, totals and order are not written here.
long KVQUERY::BuildPassSQL(KVSTRING& out) {
    out.SetNull();
    if (sources.First() && !KVLIST<KVQUERYSOURCE>::DataOf(sources.First())->alias[0]) AssignAliases();
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        bool countAll = totals && c->totals == TOTALS_COUNT && c->field.Comp("*") == 0 && !c->source;
        // These flags do not govern the select list below; they are left in the columns for
        // BuildFinalSQL, which reads them.
        c->selected = Kind() == QUERY_INSERT ? !c->insertIn.IsNull()
                                             : (countAll || !EndsWithStar(c->field)) && (!totals || c->totals);
    }
    if (long rc = out.Concat("SELECT ")) return rc;
    bool first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        // Expressions have no source to fetch from, and grid columns are skipped because the field
        // columns outside the grid supply the data.
        if (c->inGrid || !c->source) continue;
        std::string item = (first ? "" : ", ") + SqlReference(c);
        first = false;
        if (long rc = out.Concat(item.c_str())) return rc;
    }
    if (long rc = out.Concat(" FROM ")) return rc;
    if (long rc = SourceList(this, out)) return rc;
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = KVLIST<KVQUERYJOIN>::DataOf(n);
        std::string text =
            (n == joins.First() ? " WHERE " : " AND ") + SqlReference(j->left) + "=" + SqlReference(j->right);
        if (long rc = out.Concat(text.c_str())) return rc;
    }
    return 0;
}

// Aggregates over resultTable, whose fields bear the sqlName of the columns, so no aliases or
// source names appear. For example: "SELECT CITY, SUM(AMOUNT) FROM T GROUP BY CITY".
long KVQUERY::BuildTotalsSQL(KVSTRING& out) {
    out.SetNull();
    std::string text = "SELECT ";
    bool first = true;
    std::string groups;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (EndsWithStar(c->field) || !c->totals) continue;
        // The kinds from TOTALS_COUNT upwards are those with an opening; grouping lies below them
        // and is written bare. A new kind must keep this order in step with AggregateOpening.
        text += std::string(first ? "" : ", ") + AggregateOpening(c->totals) + c->sqlName.Str() +
                (c->totals >= TOTALS_COUNT ? ")" : "");
        first = false;
        if (c->totals == TOTALS_GROUPBY) groups += std::string(groups.empty() ? "" : ", ") + c->sqlName.Str();
    }
    text += std::string(" FROM ") + resultTable.Str();
    // GROUP BY only when there is something to group by.
    if (!groups.empty()) text += " GROUP BY " + groups;
    return out.Str(text.c_str());
}

// Reads the selected flags, which BuildPassSQL sets, so that must have run on the same columns
// before. The other functions that set the flag use different rules and would change the result
// list.
long KVQUERY::BuildFinalSQL(KVSTRING& out) {
    out.SetNull();
    std::string text = "SELECT ";
    bool first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        if (!Col(n)->selected) continue;
        text += std::string(first ? "" : ", ") + Col(n)->sqlName.Str();
        first = false;
    }
    text += std::string(" FROM ") + resultTable.Str();
    first = true;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        // A column may sort the result without being selected; its field then has to exist in
        // resultTable all the same.
        if (!c->sort) continue;
        text += std::string(first ? " ORDER BY " : ", ") + c->sqlName.Str() + (c->sort == -1 ? " DESC" : "");
        first = false;
    }
    return out.Str(text.c_str());
}
