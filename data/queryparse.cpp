// SQL text into the query model: the statement tree of ParseSQL read clause
// by clause into sources, joins, grid columns, criteria rows, totals,
// sorting and the parts of action queries.  Layer: data; calls foundation.
//
// Each clause finds the grid column that stands for an expression through
// one finder that knows what the clause needs of it (ColumnFor): a WHERE
// predicate takes a column that is not totalled, a HAVING predicate on a
// total the column of that total, a select item a column not yet shown, so
// that two totals of one field stay two columns, a WHERE on a totalled field
// stays a WHERE, and the two copies of a table in a self-join stay apart
// (references are matched by display name first, physical names second).
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "data/query.h"
#include "foundation/errors.h"
#include "shell/database.h"

namespace {

using TREE = KVBTREE<KVSYNTAXNODE>;

KVQUERYCOLUMN* Col(KVGLISTITEM* n) { return KVLIST<KVQUERYCOLUMN>::DataOf(n); }

// The match ignores case and looks at the node's own text, not at its operands; a null node
// matches nothing, so callers may pass an absent child.
bool TextIs(const TREE* n, const char* word) { return n && n->Item()->text.IComp(word) == 0; }

// Precedence and word must both agree, so a leaf that merely spells AND or OR, with another
// precedence, is not taken for an operator.
bool IsLogical(const TREE* n) {
    return n && (n->Item()->precedence == OperatorPrecedence("AND") || n->Item()->precedence == OperatorPrecedence("OR")) &&
           (TextIs(n, "AND") || TextIs(n, "OR"));
}

// The TotalsKind of an aggregate call node, else 0.
long AggregateKind(const TREE* n) {
    // The call flag is what tells the function Count(x) from a field that happens to be named
    // Count.
    if (!n || !n->Item()->callFlag) return 0;
    // The order of the words must follow the TOTALS constants from TOTALS_COUNT upwards, because
    // the result is TOTALS_COUNT plus the index: SUM at index 1 gives TOTALS_COUNT + 1.
    static const char* const kWords[] = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
    for (int i = 0; i < 5; ++i)
        if (TextIs(n, kWords[i])) return TOTALS_COUNT + i;
    return 0;
}

// Walks the whole subtree in order, root included, so a total buried in an expression such as
// Sum(x) + 1 is found too, where AggregateKind on the root sees just the plus.
bool HasAggregate(TREE* tree) {
    for (KVGBTREE* g = KVGBTREE::Leftmost(tree); g; g = g->NextInSubtree(tree))
        if (AggregateKind(TREE::Typed(g))) return true;
    return false;
}

// The text without one pair of parentheses that encloses all of it.
std::string WithoutEnclosingParens(std::string text) {
    // Repeats until no pair encloses the whole text, so ((a+b)) comes out as a+b. At least three
    // characters are needed, which leaves an empty pair () as it is.
    while (text.size() >= 3 && text.front() == '(' && text.back() == ')') {
        int depth = 0;
        bool encloses = true;
        for (size_t i = 0; i < text.size() - 1 && encloses; ++i) {
            if (text[i] == '(') ++depth;
            else if (text[i] == ')') --depth;
            // Depth falling to zero before the last character means the first parenthesis closes
            // early. In (a)+(b) that happens at index 2, so the outer characters are not a pair
            // and stay.
            if (depth == 0) encloses = false;
        }
        if (!encloses) break;
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

// Takes off one bracket pair around a name and turns a null pointer into an empty string.
std::string Unbracketed(const char* text) {
    std::string s(text ? text : "");
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
    return s;
}

// Carries NOTs written before AND and OR into their operands (De Morgan), so
// that only predicates are negated; the meaning is the same in SQL's logic
// of three values.
void PushNotsDown(TREE* tree) {
    // The descent ends at a predicate, whose notCount is left in place for LoadPredicate to read.
    if (!tree || !IsLogical(tree)) return;
    KVSYNTAXNODE* item = tree->Item();
    // An even number of NOTs cancels out. With an odd number the operator flips and each operand
    // gets one more NOT: NOT (a AND b) becomes NOT a OR NOT b.
    if (item->notCount % 2) {
        bool isAnd = TextIs(tree, "AND");
        item->text.Str(isAnd ? "OR" : "AND");
        // The precedence has to change along with the word, since IsLogical compares both and the
        // rest of the tree is read through it.
        item->precedence = OperatorPrecedence(item->text.Str());
        for (TREE* child : {tree->Left(), tree->Right()}) {
            if (!child) continue;
            // A NOT already on the operand adds up with the new one: in NOT (NOT a AND b) the
            // count of a goes from 1 to 2 and cancels, while b ends with 1.
            child->Item()->notCount++;
            KVBTREE<KVSYNTAXNODE>::Typed(KVGBTREE::Leftmost(child))->Item()->notFlag = 1;
        }
    }
    // The count is cleared once it has been handed down, before the children are visited, so that
    // no NOT is applied twice and none remains on an AND or OR.
    item->notCount = 0;
    PushNotsDown(tree->Left());
    PushNotsDown(tree->Right());
}

// More alternatives than a design grid can sensibly show.
constexpr size_t kMaxRows = 256;

// The rows of a condition: OR gives the rows of both sides, AND every
// combination, the first OR of the text varying fastest.
long ExpandRows(TREE* tree, std::vector<std::vector<TREE*>>& rows) {
    rows.clear();
    // A predicate is one row with one entry. The recursion builds everything else from these.
    if (!IsLogical(tree)) {
        rows.push_back({tree});
        return 0;
    }
    std::vector<std::vector<TREE*>> left, right;
    if (long rc = ExpandRows(tree->Left(), left)) return rc;
    if (long rc = ExpandRows(tree->Right(), right)) return rc;
    if (TextIs(tree, "OR")) {
        rows = left;
        rows.insert(rows.end(), right.begin(), right.end());
    } else {
        // The right side is the outer loop. (a OR b) AND (c OR d) has left rows a, b and right
        // rows c, d, and gives a c, b c, a d, b d in that order.
        for (auto& r : right)
            for (auto& l : left) {
                std::vector<TREE*> row = l;
                row.insert(row.end(), r.begin(), r.end());
                rows.push_back(row);
                // This leaves the inner loop alone. Later right rows add at most one row each
                // before stopping again, so the product stays small until the check below refuses
                // it.
                if (rows.size() > kMaxRows) break;
            }
    }
    // Eight two-way ORs joined by AND give exactly 256 rows and pass; a ninth is refused. The
    // check also covers an OR whose sides fit separately but not together.
    if (rows.size() > kMaxRows)
        return SetErrorText("The condition has more than %zu alternatives; the design grid cannot show it.", kMaxRows);
    return 0;
}

} // namespace

// What a clause needs of the column it looks for.
enum PURPOSE { FOR_WHERE, FOR_GROUPBY, FOR_HAVING, FOR_SELECT, FOR_ORDER, FOR_SET };

// Fills one query model from a syntax tree. The query's column list holds two sorts: source-field
// columns (a source, inGrid clear), which serve as the lookup table for references, and grid
// columns (inGrid set), which carry conditions, totals, sorting and output. The clause methods
// reach grid columns through ColumnFor, and the sources must be loaded before it is used, since it
// resolves references against them.
class KVQUERYLOADER {
public:
    explicit KVQUERYLOADER(KVQUERY* q) : q(q) {}

    // The source-field column a reference names: by display name and field
    // first, then by physical table and column (a dBASE table's physical
    // name is a path, which may hold '.', blanks and brackets).
    KVQUERYCOLUMN* SourceField(const char* reference) {
        KVSTRING sourcePart, fieldPart;
        KVQUERY::SplitColumnRef(reference, sourcePart, fieldPart);
        // An unqualified name takes the first source field of that name in list order. Grid
        // columns are passed over, because they are copies of source fields or expressions.
        for (KVGLISTITEM* n = q->columns.First(); n && !fieldPart.IsNull(); n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            if (c->inGrid || !c->source || c->field.IComp(fieldPart.Str()) != 0) continue;
            if (sourcePart.IsNull() || c->source->displayName.IComp(sourcePart.Str()) == 0) return c;
        }
        std::string text(reference ? reference : "");
        // The split is at the last dot, because the path before it may hold dots too:
        // dir.v1/cust.NAME gives the table dir.v1/cust and the column NAME.
        size_t dot = text.rfind('.');
        std::string table = dot == std::string::npos ? "" : text.substr(0, dot);
        std::string column = dot == std::string::npos ? text : text.substr(dot + 1);
        for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            if (c->inGrid || !c->source || c->sqlName.IComp(column.c_str()) != 0) continue;
            if (table.empty() || c->source->sqlName.IComp(table.c_str()) == 0) return c;
        }
        return nullptr;
    }

    // Whether a grid column may serve the purpose.
    bool Fits(KVQUERYCOLUMN* c, PURPOSE purpose, long kind, int pass) {
        switch (purpose) {
        case FOR_WHERE: return c->totals == 0 && !c->havingOnly;
        // A column that already carries WHERE conditions is refused. Grouping it would turn its
        // criteria into HAVING criteria, so GROUP BY gets a column of its own.
        case FOR_GROUPBY: return c->totals == TOTALS_GROUPBY || (c->totals == 0 && !c->conditions.First() && !c->visible);
        // The kind must match exactly, so conditions on Sum(x) and Avg(x) go to separate columns.
        case FOR_HAVING: return c->totals == kind;
        case FOR_SELECT:
            // A column already shown is not reused, so selecting one field twice gives two output
            // columns.
            if (c->visible) return false;
            if (kind) return c->totals == kind;
            // In a totals query the first pass looks for the grouped column. The second accepts a
            // plain column without conditions; one with conditions belongs to WHERE and must stay
            // out of the output.
            if (q->totals && pass == 0) return c->totals == TOTALS_GROUPBY;
            return c->totals == 0 && (!q->totals || !c->conditions.First());
        case FOR_ORDER:
            // The first pass wants a shown column and the second takes a hidden one, so that
            // sorting attaches to the output where it can.
            if (kind) return c->totals == kind && (pass > 0 || c->visible);
            return (c->totals == 0 || c->totals == TOTALS_GROUPBY) && (pass > 0 || c->visible);
        // A column that already has a new value is not reused, so a second assignment to the same
        // field does not overwrite the first.
        case FOR_SET: return c->totals == 0 && c->updateTo.IsNull();
        }
        return false;
    }

    // Finds or makes the grid column of an expression for a purpose
    // (kind: the TotalsKind the column must have, 0 for none).
    long ColumnFor(KVQUERYCOLUMN** out, TREE* tree, PURPOSE purpose, long kind) {
        *out = nullptr;
        // The expression is written twice: mode 0 gives the text shown in the grid, mode 1 the SQL
        // text, which is also what identifies an expression column when one is looked up again.
        KVSTRING design, sql;
        if (long rc = q->TreeToText(tree, design, 0)) return rc;
        if (long rc = q->TreeToText(tree, sql, 1)) return rc;
        std::string designText = WithoutEnclosingParens(design.Str());
        std::string sqlText = WithoutEnclosingParens(sql.Str());
        // A lone node that is no call is the one form that can name a field or a star; anything
        // with operands is handled as an expression.
        const bool single = !tree->left && !tree->right && !tree->Item()->callFlag;
        const char* text = tree->Item()->text.Str();
        KVQUERYCOLUMN* field = single ? SourceField(text) : nullptr;
        KVSTRING starSource, starField;
        bool star = false;
        if (single && !field) {
            KVQUERY::SplitColumnRef(text, starSource, starField);
            star = std::strcmp(text, "*") == 0 || starField.Comp("*") == 0;
        }
        // Stays null for a bare star, which stands for all sources; for t.* it is the source named
        // t, which must exist.
        KVQUERYSOURCE* starOf = nullptr;
        if (star && !starSource.IsNull()) {
            starOf = q->FindSource(starSource.Str());
            if (!starOf) return KV_SETERROR(ERR_INVALID_SOURCE_REF);
        }
        // A field is compared by its source object and not by table name, which keeps the two
        // copies of a self-joined table apart. Expressions compare by SQL text, ignoring case.
        auto same = [&](KVQUERYCOLUMN* c) {
            if (!c->inGrid) return false;
            if (field) return c->source == field->source && c->field.IComp(field->field.Str()) == 0;
            if (star) return c->field.Comp("*") == 0 && c->source == starOf;
            return !c->source && c->sqlName.IComp(sqlText.c_str()) == 0;
        };
        // The list is searched twice because SELECT and ORDER BY have a preferred and a
        // second-best choice; for the other purposes both passes ask the same.
        for (int pass = 0; pass < 2; ++pass)
            for (KVGLISTITEM* n = q->columns.First(); n; n = n->next)
                if (same(Col(n)) && Fits(Col(n), purpose, kind, pass)) {
                    *out = Col(n);
                    return 0;
                }
        // A plain HAVING value with no grouped column gets an error and not a new column: HAVING
        // City = 'X' needs City in GROUP BY.
        if (purpose == FOR_HAVING && kind == TOTALS_GROUPBY)
            return SetErrorText("The HAVING condition on '%s' needs its column in GROUP BY or inside a total.",
                                designText.c_str());
        return NewGridColumn(out, field, star, starOf, designText, sqlText, tree);
    }

    // Grid columns are inserted ahead of the first source-field column, so the list keeps its grid
    // part in front. The source-field column is copied and not moved, since later references must
    // still find it.
    long NewGridColumn(KVQUERYCOLUMN** out, KVQUERYCOLUMN* field, bool star, KVQUERYSOURCE* starOf,
                       const std::string& designText, const std::string& sqlText, TREE* tree) {
        KVQUERYCOLUMN* before = Col(q->FirstSourceFieldItem());
        KVQUERYCOLUMN* c = nullptr;
        if (field) {
            if (long rc = q->AddColumn(before, &c, field->name.Str(), field->field.Str(), field->sqlName.Str(),
                                       nullptr, field->ValueType(), field->size, field->scale, field->nullable))
                return rc;
            c->source = field->source;
            c->baseTable = field->baseTable;
            c->keyPosition = field->keyPosition;
            c->isRowId = field->isRowId;
            long rc = c->baseColumn.Str(field->baseColumn.Str());
            if (!rc) rc = c->format.Str(field->format.Str());
            if (!rc) rc = c->validationRule.Str(field->validationRule.Str());
            if (!rc) rc = c->validationText.Str(field->validationText.Str());
            if (!rc) rc = c->defaultValue.Str(field->defaultValue.Str());
            if (!rc) rc = c->columnDescription.Str(field->columnDescription.Str());
            if (rc) return rc;
        } else if (star) {
            if (long rc = q->AddColumn(before, &c, "*", "*", "*", nullptr, DATATYPE_STRING, 1, 0, 0)) return rc;
            c->source = starOf;
        } else {
            // A lone node that is neither a field nor a star, such as a constant, also ends up
            // here and is named after its own text; expressions with operands or calls start from
            // the name Expr.
            const bool operands = tree->left || tree->right || tree->Item()->callFlag;
            if (long rc = q->AddColumn(before, &c, operands ? "Expr" : tree->Item()->text.Str(), designText.c_str(),
                                       sqlText.c_str(), nullptr, DATATYPE_STRING, 254, 0, 1))
                return rc;
            // Set before MakeExprName runs, so that the column already counts as a grid column
            // while its name is made.
            c->inGrid = 1;
            if (long rc = q->MakeExprName(c)) return rc;
        }
        // Without this flag a copy that has a source would pass for a source-field column, and
        // SourceField could return it for later references.
        c->inGrid = 1;
        *out = c;
        return 0;
    }

    // A copy of a grid column that sorts (the original keeps its place among
    // the shown columns).
    long SortCopy(KVQUERYCOLUMN** out, KVQUERYCOLUMN* from, KVQUERYCOLUMN* before) {
        // Takes over what identifies and computes the value, the total included, so that ORDER BY
        // Sum(x) sorts on the sum. Conditions stay with the original, where they apply already.
        KVQUERYCOLUMN* c = nullptr;
        if (long rc = q->AddColumn(before, &c, from->name.Str(), from->field.Str(), from->sqlName.Str(), nullptr,
                                   from->ValueType(), from->size, from->scale, from->nullable))
            return rc;
        c->source = from->source;
        c->inGrid = 1;
        c->totals = from->totals;
        c->baseTable = from->baseTable;
        c->keyPosition = from->keyPosition;
        c->isRowId = from->isRowId;
        if (long rc = c->baseColumn.Str(from->baseColumn.Str())) return rc;
        *out = c;
        return 0;
    }

    // ---- FROM and the UPDATE table list -------------------------------------------
    struct JOINITEM {
        // The two table names and the two column references as written in the text; ResolveJoin
        // works out which reference belongs to which table.
        std::string left, right, first, second;
        long type;
    };

    // Reads the list as a flat run of tokens taken in tree order. An item is a table, a table with
    // an alias, or a join. A join adds no source, so its tables must also be listed: A, B, A LEFT
    // JOIN B ON A.id = B.id adds two sources and then one join.
    long LoadFromClause(TREE* clause) {
        if (!clause || !clause->Right()) return 0;
        std::vector<TREE*> tokens;
        TREE* body = clause->Right();
        for (KVGBTREE* g = KVGBTREE::Leftmost(body); g; g = g->NextInSubtree(body)) tokens.push_back(TREE::Typed(g));
        std::vector<JOINITEM> pending;
        size_t i = 0;
        // Both helpers accept an index past the end, giving an empty word or no match, so the
        // steps below may look ahead freely.
        auto word = [&](size_t k) { return k < tokens.size() ? tokens[k]->Item()->text.Str() : ""; };
        auto is = [&](size_t k, const char* w) { return k < tokens.size() && TextIs(tokens[k], w); };
        while (i < tokens.size()) {
            std::string name = Unbracketed(word(i));
            ++i;
            if (i >= tokens.size() || is(i, ",")) {
                if (long rc = q->AddSourceByName(nullptr, name.c_str())) return rc;
                ++i;
                continue;
            }
            // Stays -1 when the next word starts no join, which makes that word an alias.
            long type = -1;
            if (is(i, "JOIN")) type = JOIN_INNER;
            else if (is(i, "INNER") || is(i, "LEFT") || is(i, "RIGHT") || is(i, "OUTER")) {
                type = is(i, "INNER") ? JOIN_INNER : is(i, "LEFT") ? JOIN_LEFT : is(i, "RIGHT") ? JOIN_RIGHT : JOIN_OUTER;
                ++i;
                if (!is(i, "JOIN")) return SetErrorText("Keyword JOIN expected.");
            }
            if (type < 0) {
                KVQUERYSOURCE* s = nullptr;
                if (long rc = q->AddSourceByName(&s, name.c_str())) return rc;
                std::string display = Unbracketed(word(i));
                // References are matched by display name, so two sources may not share one. An
                // alias equal to the table's own name finds the same source and is allowed.
                KVQUERYSOURCE* other = q->FindSource(display.c_str());
                if (other && other != s)
                    return SetErrorText("Two tables of the query are named '%s'.", display.c_str());
                if (long rc = s->displayName.Str(display.c_str())) return rc;
                // Steps over the alias and the comma after it.
                i += 2;
                continue;
            }
            ++i;   // JOIN
            if (i >= tokens.size()) return SetErrorText("Table/Query name expected.");
            JOINITEM j;
            j.left = name;
            j.right = Unbracketed(word(i++));
            j.type = type;
            if (!is(i, "ON")) return SetErrorText("Key word ON expected.");
            ++i;
            if (i >= tokens.size()) return SetErrorText("Column reference expected.");
            j.first = word(i++);
            if (!is(i, "=")) return SetErrorText("Equal sign (=) expected.");
            ++i;
            if (i >= tokens.size()) return SetErrorText("Column reference expected.");
            j.second = word(i++);
            pending.push_back(j);
            ++i;   // ","
        }
        // Joins wait until the whole list is read, because a join may name a table that comes
        // later in it.
        for (const JOINITEM& j : pending)
            if (long rc = ResolveJoin(j)) return rc;
        return 0;
    }

    // A field of a source, by display name and field, case-insensitive.
    KVQUERYCOLUMN* FieldOf(const std::string& source, const char* fieldName) {
        for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            if (!c->inGrid && c->source && c->source->displayName.IComp(source.c_str()) == 0 &&
                c->field.IComp(fieldName) == 0)
                return c;
        }
        return nullptr;
    }

    // ON may name the two sides in either order, so the fields are turned to match the tables. For
    // A LEFT JOIN B ON B.id = A.aid, the left field becomes aid and the right one id, while the
    // type stays as written because the tables do not change places.
    long ResolveJoin(const JOINITEM& j) {
        const char* kInvalid = "Invalid column reference in join.";
        if (!q->FindSource(j.left.c_str()) || !q->FindSource(j.right.c_str())) return SetErrorText("%s", kInvalid);
        // leftField and rightField point into these strings, which therefore have to live until
        // AddJoin is called.
        KVSTRING s1, f1, s2, f2;
        KVQUERY::SplitColumnRef(j.first.c_str(), s1, f1);
        KVQUERY::SplitColumnRef(j.second.c_str(), s2, f2);
        auto eq = [](const KVSTRING& a, const std::string& b) { return a.IComp(b.c_str()) == 0; };
        const char* leftField = nullptr;
        const char* rightField = nullptr;
        // With no table named on either side, the written order is tried against the fields of
        // both tables; if it does not fit, the fields are passed on swapped, without a further
        // test here.
        if (s1.IsNull() && s2.IsNull()) {
            if (FieldOf(j.left, f1.Str()) && FieldOf(j.right, f2.Str())) {
                leftField = f1.Str();
                rightField = f2.Str();
            } else {
                leftField = f2.Str();
                rightField = f1.Str();
            }
        } else if (s2.IsNull()) {
            // One qualified reference is enough: it settles its own side, and the bare name goes
            // to the other table.
            if (eq(s1, j.left)) leftField = f1.Str(), rightField = f2.Str();
            else if (eq(s1, j.right)) leftField = f2.Str(), rightField = f1.Str();
        } else if (s1.IsNull()) {
            if (eq(s2, j.right)) leftField = f1.Str(), rightField = f2.Str();
            else if (eq(s2, j.left)) leftField = f2.Str(), rightField = f1.Str();
        } else if (eq(s1, j.left) && eq(s2, j.right)) {
            leftField = f1.Str(), rightField = f2.Str();
        } else if (eq(s1, j.right) && eq(s2, j.left)) {
            leftField = f2.Str(), rightField = f1.Str();
        }
        // Reached with null when a qualifier names neither table of the join.
        if (!leftField) return SetErrorText("%s", kInvalid);
        return q->AddJoin(nullptr, j.left.c_str(), leftField, j.right.c_str(), rightField, j.type);
    }

    // ---- WHERE and HAVING -------------------------------------------------------------
    long LoadCondition(TREE* clause, bool having) {
        if (!clause || !clause->Right()) return 0;
        // HAVING alone makes this a totals query, even without GROUP BY.
        if (having) q->totals = 1;
        TREE* body = clause->Right();
        // Must come before ExpandRows, which keeps predicates and drops the AND and OR nodes; a
        // NOT still sitting on one of those would be lost.
        PushNotsDown(body);
        std::vector<std::vector<TREE*>> rows;
        if (long rc = ExpandRows(body, rows)) return rc;
        // Criteria rows count from 1. A predicate can occur in several rows and is then loaded
        // into each: a AND (b OR c) gives row 1 with a and b, row 2 with a and c.
        for (size_t r = 0; r < rows.size(); ++r)
            for (TREE* p : rows[r])
                if (long rc = LoadPredicate(p, long(r + 1), having)) return rc;
        return 0;
    }

    // Splits a predicate into the column it tests and the text of the criteria cell. Price > 5
    // becomes the column Price with the cell "> 5", kept in both design and SQL spelling.
    long LoadPredicate(TREE* p, long row, bool having) {
        // The parity decides, as PushNotsDown may have raised the count to an even number.
        std::string text = p->Item()->notCount % 2 ? "NOT " : "";
        std::string translated = text;
        TREE* subject = p;
        if (p->Item()->precedence == OperatorPrecedence("=") && p->Left() && p->Right()) {
            KVSTRING design, sql;
            if (long rc = q->TreeToText(p->Right(), design, 0)) return rc;
            if (long rc = q->TreeToText(p->Right(), sql, 1)) return rc;
            text += std::string(p->Item()->text.Str()) + " " + design.Str();
            translated += std::string(p->Item()->text.Str()) + " " + sql.Str();
            subject = p->Left();
        } else {
            // A bare expression used as a condition has no comparison of its own, so the whole of
            // it is the subject and the cell tests that it is not FALSE.
            text += "<>FALSE";
            translated += "<>FALSE";
        }
        KVQUERYCOLUMN* c = nullptr;
        long kind = AggregateKind(subject);
        if (having && kind) {
            TREE* argument = subject->Right();
            // A comma node here means that the call has several arguments.
            if (!argument || TextIs(argument, ",")) return SetErrorText("A total takes one argument.");
            if (long rc = ColumnFor(&c, argument, FOR_HAVING, kind)) return rc;
            // ColumnFor returns an existing column just when its total already matches, so a
            // difference means the column was newly made for this condition. It is marked
            // havingOnly until a select item shows it.
            if (c->totals != kind) c->havingOnly = 1;
            c->totals = kind;
        } else {
            // Refuses a total inside a larger expression, and also any total in WHERE, where
            // having is false and the branch above is not taken.
            if (HasAggregate(subject)) return MixedTotals(subject);
            if (long rc = ColumnFor(&c, subject, having ? FOR_HAVING : FOR_WHERE, having ? long(TOTALS_GROUPBY) : 0L))
                return rc;
        }
        // Predicates on one column in one row share a cell: x > 1 AND x < 9 gives "> 1 AND < 9".
        // Both spellings are extended together so that they keep saying the same.
        KVQUERYCONDITION* cell = q->GetCondition(c, row);
        if (cell) {
            std::string joined = std::string(cell->text.Str()) + " AND " + text;
            std::string joinedSql = std::string(cell->translated.Str()) + " AND " + translated;
            if (long rc = cell->text.Str(joined.c_str())) return rc;
            return cell->translated.Str(joinedSql.c_str());
        }
        if (long rc = q->AddCondition(&cell, c, row, text.c_str())) return rc;
        return cell->translated.Str(translated.c_str());
    }

    long MixedTotals(TREE* tree) {
        KVSTRING text;
        q->TreeToText(tree, text, 0);
        return SetErrorText("The expression '%s' mixes totals with other values; give each total a column of its own.",
                            text.Str());
    }

    // ---- Lists -------------------------------------------------------------------------
    template <class EACH>
    long ForEachItem(TREE* list, EACH each) {
        // A comma node holds one item on its left and the rest of the list on its right, so the
        // loop walks down the right side; the last item has no comma. An empty list succeeds, and
        // the first error ends the walk.
        while (list) {
            if (TextIs(list, ",") && list->Left()) {
                if (long rc = each(list->Left())) return rc;
                list = list->Right();
            } else {
                return each(list);
            }
        }
        return 0;
    }

    // Runs after WHERE and before HAVING, which looks for the columns marked here.
    long LoadGroupBy(TREE* clause) {
        if (!clause) return 0;
        q->totals = 1;
        return ForEachItem(clause->Right(), [this](TREE* item) -> long {
            if (HasAggregate(item)) return MixedTotals(item);
            KVQUERYCOLUMN* c = nullptr;
            if (long rc = ColumnFor(&c, item, FOR_GROUPBY, 0)) return rc;
            c->totals = TOTALS_GROUPBY;
            return 0;
        });
    }

    // Puts a column that is not sorted after the shown grid columns, so
    // that they keep the select list's order.
    long PlaceShown(KVQUERYCOLUMN* c) {
        // The target is the first column that is neither shown nor sorted. For SELECT b, a WHERE a
        // > 1 the list starts as a, b; placing b moves it before the hidden a, and placing a then
        // leaves it after b.
        KVQUERYCOLUMN* before = nullptr;
        for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
            KVQUERYCOLUMN* o = Col(n);
            if (o == c) continue;
            if (!o->inGrid || (!o->visible && !o->sort)) {
                before = o;
                break;
            }
        }
        KVGLISTITEM* at = q->columns.Find(c);
        q->columns.Remove(at);
        KVGLISTITEM* placed = before ? q->columns.InsertBefore(q->columns.Find(before), c) : q->columns.Add(c);
        // At this point the column has been taken out of the list and nothing else holds it, so it
        // is deleted here.
        if (!placed) {
            delete c;
            return KV_SETERROR(ERR_NO_MEMORY);
        }
        return 0;
    }

    long LoadSelectList(TREE* clause) {
        TREE* list = clause->Right();
        // The word counts as the keyword when it has no left operand and is no call; the real list
        // then hangs on its right.
        if (TextIs(list, "DISTINCT") && !list->Left() && !list->Item()->callFlag) {
            q->uniqueValues.Int(1);
            list = list->Right();
        }
        return ForEachItem(list, [this](TREE* item) -> long { return LoadSelectItem(item); });
    }

    long LoadSelectItem(TREE* item) {
        std::string alias;
        bool hasAlias = false;
        TREE* expression = item;
        if (TextIs(item, "AS") && item->Left() && item->Right()) {
            alias = Unbracketed(item->Right()->Item()->text.Str());
            hasAlias = true;
            expression = item->Left();
        }
        long kind = AggregateKind(expression);
        long distinct = 0;
        TREE* subject = expression;
        // For a total, the column sought is that of the argument, and the kind is stored on it:
        // Sum(DISTINCT Price) becomes the column Price with the SUM total and distinct set. ALL is
        // skipped and leaves distinct at 0.
        if (kind) {
            q->totals = 1;
            subject = expression->Right();
            if (subject && (TextIs(subject, "DISTINCT") || TextIs(subject, "ALL")) && !subject->Left() &&
                subject->Right()) {
                distinct = TextIs(subject, "DISTINCT");
                subject = subject->Right();
            }
            if (!subject || TextIs(subject, ",")) return SetErrorText("A total takes one argument.");
        }
        // Catches totals within totals and totals inside larger expressions; a plain total has
        // already been reduced to its argument.
        if (HasAggregate(subject)) return MixedTotals(subject);
        const char* text = subject->Item()->text.Str();
        const size_t length = std::strlen(text);
        const bool star = !subject->left && !subject->right &&
                          (std::strcmp(text, "*") == 0 || (length > 2 && std::strcmp(text + length - 2, ".*") == 0));
        KVQUERYCOLUMN* c = nullptr;
        // Count(*) has a kind and goes on below as a normal total. A star without one keeps its
        // own grid column, and the fields it stands for are marked visible in its place, without
        // row ids; a bare star covers the fields of all sources.
        if (star && !kind) {
            if (long rc = ColumnFor(&c, subject, FOR_SELECT, 0)) return rc;
            for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
                KVQUERYCOLUMN* o = Col(n);
                if (o->source && o->field.Comp("*") != 0 && !o->isRowId && (!c->source || o->source == c->source))
                    o->visible = 1;
            }
            return 0;
        }
        if (long rc = ColumnFor(&c, subject, FOR_SELECT, kind)) return rc;
        c->visible = 1;
        // A total first made for HAVING is part of the output from now on.
        c->havingOnly = 0;
        if (kind) {
            c->totals = kind;
            c->distinct = distinct;
        }
        if (hasAlias)
            if (long rc = c->name.Str(alias.c_str())) return rc;
        return c->sort ? 0 : PlaceShown(c);
    }

    // Runs after the select list, because it prefers shown columns and has to know their order.
    long LoadOrderBy(TREE* clause) {
        if (!clause) return 0;
        KVQUERYCOLUMN* last = nullptr;   // the sorted columns lead the list in ORDER BY order
        return ForEachItem(clause->Right(), [this, &last](TREE* item) -> long {
            long sort = 1;
            TREE* expression = item;
            // The direction word is the node, with the expression on its left. Without a direction
            // the sort is ascending.
            if ((TextIs(item, "ASC") || TextIs(item, "DESC")) && item->Left() && !item->Right()) {
                sort = TextIs(item, "DESC") ? -1 : 1;
                expression = item->Left();
            }
            long kind = AggregateKind(expression);
            TREE* subject = kind ? expression->Right() : expression;
            if (!subject) return SetErrorText("A total takes one argument.");
            if (HasAggregate(subject)) return MixedTotals(subject);
            KVQUERYCOLUMN* c = nullptr;
            if (long rc = ColumnFor(&c, subject, FOR_ORDER, kind)) return rc;
            // A column that already sorts keeps its first place and direction.
            if (c->sort) return 0;
            if (kind) c->totals = kind;
            // Moving a shown column to the front would reorder the shown
            // columns: a hidden copy sorts in its place.
            KVGLISTITEM* from = last ? q->columns.Find(last)->next : q->columns.First();
            // Tells whether a shown column lies between the place for the next sorted column and
            // this one. With SELECT a, b ORDER BY b, a is in the way, so a copy of b is put before
            // it and the list becomes copy, a, b. With ORDER BY a nothing is in the way and a
            // itself is used.
            bool blocked = false;
            for (KVGLISTITEM* n = from; n && Col(n) != c; n = n->next) blocked = blocked || Col(n)->visible;
            // The loop above also ends quietly when the column is not in the list, so its
            // membership is tested separately.
            if (!q->columns.Find(c)) return KV_SETERROR(ERR_LIST_CORRUPTED);
            if (c->visible && blocked) {
                if (long rc = SortCopy(&c, c, Col(from))) return rc;
            } else if (long rc = q->MoveColumn(c, last)) {
                return rc;
            }
            c->sort = sort;
            last = c;
            return 0;
        });
    }

    // The table name is the clause's right child, and the optional database hangs to the right of
    // that.
    long LoadInto(TREE* clause) {
        if (!clause || !clause->Right()) return 0;
        TREE* table = clause->Right();
        if (long rc = q->destTable.Str(Unbracketed(table->Item()->text.Str()).c_str())) return rc;
        if (!table->Right()) return q->destDatabase.Str("");
        std::string database = table->Right()->Item()->text.Str();
        // Either kind of quote is removed, provided that it stands at both ends.
        for (char quote : {'\'', '"'})
            if (database.size() >= 2 && database.front() == quote && database.back() == quote)
                database = database.substr(1, database.size() - 2);
        return q->destDatabase.Str(database.c_str());
    }

    // Pairs names with shown columns by position: with (x, y) and SELECT a, b, a gets x and b gets
    // y. This relies on the select list being loaded first and on the shown columns keeping its
    // order.
    long LoadInsertColumns(TREE* clause) {
        for (TREE* name = clause->Right(); name; name = name->Right()) {
            std::string text = Unbracketed(name->Item()->text.Str());
            for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
                KVQUERYCOLUMN* c = Col(n);
                // A column that already has a target is passed over, which is what moves each next
                // name one column on.
                if (c->visible && c->insertIn.IsNull()) {
                    if (long rc = c->insertIn.Str(text.c_str())) return rc;
                    break;
                }
            }
        }
        return 0;
    }

    // Each item is an assignment with the field on the left and the new value on the right; the
    // value is stored in its design spelling. Marking the column visible makes it part of the
    // query's output columns.
    long LoadSetList(TREE* clause) {
        if (!clause) return 0;
        return ForEachItem(clause->Right(), [this](TREE* item) -> long {
            if (!item->Left() || !item->Right()) return 0;
            KVQUERYCOLUMN* c = nullptr;
            if (long rc = ColumnFor(&c, item->Left(), FOR_SET, 0)) return rc;
            KVSTRING value;
            if (long rc = q->TreeToText(item->Right(), value, 0)) return rc;
            if (long rc = c->updateTo.Str(value.Str())) return rc;
            c->visible = 1;
            return 0;
        });
    }

    // ---- Statements -------------------------------------------------------------------
    long LoadSelectStmt(TREE* tree) {
        // The order of the clauses matters. FROM supplies the fields that the rest refer to; WHERE
        // comes before GROUP BY so that its columns are recognised by their conditions; HAVING
        // needs the grouped columns; the select list then reuses what fits, and ORDER BY comes
        // last because it depends on what is shown.
        if (long rc = LoadFromClause(FindClause("FROM", tree))) return rc;
        if (long rc = LoadCondition(FindClause("WHERE", tree), false)) return rc;
        if (long rc = LoadGroupBy(FindClause("GROUP BY", tree))) return rc;
        if (long rc = LoadCondition(FindClause("HAVING", tree), true)) return rc;
        TREE* select = FindClause("SELECT", tree);
        if (!select) return KV_SETERROR(ERR_SELECT_EXPECTED);
        if (long rc = LoadSelectList(select)) return rc;
        if (long rc = LoadOrderBy(FindClause("ORDER BY", tree))) return rc;
        TREE* into = FindClause("INTO", tree);
        if (into) {
            if (long rc = LoadInto(into)) return rc;
            q->kind.Int(QUERY_MAKETABLE);
        }
        return 0;
    }

    long LoadInsertStmt(TREE* tree) {
        if (long rc = LoadSelectStmt(tree)) return rc;
        TREE* insert = FindClause("INSERT", tree);
        if (!insert) return SetErrorText("INSERT keyword expected at beginning of INSERT statement.");
        if (long rc = LoadInsertColumns(insert)) return rc;
        {
            // A destination that cannot be opened or read does not make the statement fail: the
            // map's error is cleared and the earlier error state put back, so the query can still
            // be loaded.
            KVSAVEDERROR saved;
            if (q->BuildInsertMap()) {
                ClearError();
                saved.Restore();
            }
        }
        // Set at the end because LoadSelectStmt marks the query as a make-table query when it
        // finds INTO.
        return q->kind.Int(QUERY_INSERT);
    }

    long LoadUpdateStmt(TREE* tree) {
        q->kind.Int(QUERY_UPDATE);
        // The table list after UPDATE has the same form as FROM, joins included, so the same
        // reader serves both.
        if (long rc = LoadFromClause(FindClause("UPDATE", tree))) return rc;
        if (long rc = LoadSetList(FindClause("SET", tree))) return rc;
        return LoadCondition(FindClause("WHERE", tree), false);
    }

    long LoadDeleteStmt(TREE* tree) {
        q->kind.Int(QUERY_DELETE);
        if (long rc = LoadFromClause(FindClause("FROM", tree))) return rc;
        if (long rc = LoadCondition(FindClause("WHERE", tree), false)) return rc;
        // A delete has no select list, so the fields of its sources are marked visible here,
        // leaving out stars and row ids.
        for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            if (c->source && c->field.Comp("*") != 0 && !c->isRowId) c->visible = 1;
        }
        return 0;
    }

    // Borrowed from the caller; the loader neither creates nor deletes the query.
    KVQUERY* q;
};

// Replaces the whole model with that of the SQL text. Blank text succeeds and leaves an empty
// model. The keyword of the leftmost node selects the statement loader.
long KVQUERY::ParseSQL(const KVSTRING& sql) {
    KVBTREE<KVSYNTAXNODE>* tree = nullptr;
    KVSTRING text(sql);
    text.Trim();
    if (!text.IsNull()) {
        long position = 0;
        // Parsing comes before ClearModel, so a syntax error leaves the present model untouched.
        // An error found later, while loading, leaves the new model partly filled.
        if (long rc = ::ParseSQL(text, position, tree)) return rc;
    }
    ClearModel();
    if (!tree) return 0;
    KVQUERYLOADER loader(this);
    const char* keyword = KVBTREE<KVSYNTAXNODE>::Typed(KVGBTREE::Leftmost(tree))->Item()->text.Str();
    long rc = 0;
    if (strcasecmp(keyword, "SELECT") == 0) rc = loader.LoadSelectStmt(tree);
    else if (strcasecmp(keyword, "INSERT") == 0) rc = loader.LoadInsertStmt(tree);
    else if (strcasecmp(keyword, "UPDATE") == 0) rc = loader.LoadUpdateStmt(tree);
    else if (strcasecmp(keyword, "DELETE") == 0) rc = loader.LoadDeleteStmt(tree);
    // Frees the tree whether loading succeeded or not. It has to wait until here because keyword
    // and the loader's nodes point into it.
    DeleteSyntaxTree(tree);
    return rc;
}

// Lists the destination table's columns as pairs of name and physical name, each ended by a
// semicolon: a column City stored as CITY adds "City;CITY;".
long KVQUERY::BuildInsertMap() {
    // Cleared first, so that a failure below does not leave the map of an earlier destination.
    insertMap.SetNull();
    KVDATABASE* db = database;
    KVDATABASE* opened = nullptr;
    // A destination in another database is opened just for this lookup; otherwise the query's own
    // database is used and must stay open.
    if (!destDatabase.IsNull()) {
        if (long rc = KVDATABASE::Open(&opened, destDatabase.Str())) return rc;
        db = opened;
    }
    KVQUERYTABLEDEF table;
    long rc = QueryCatalog()->LoadTable(db, destTable.Str(), table);
    std::string map;
    for (KVGLISTITEM* n = table.columns.First(); !rc && n; n = n->next) {
        KVQUERYTABLECOLUMN* c = KVLIST<KVQUERYTABLECOLUMN>::DataOf(n);
        map += std::string(c->name.Str()) + ";" + c->physicalName.Str() + ";";
    }
    if (!rc) rc = insertMap.Str(map.c_str());
    if (opened) {
        // Closing and deleting the database may disturb the error state, so the error of a failed
        // lookup is kept across the cleanup for the caller.
        KVSAVEDERROR saved;
        opened->file.Close();
        delete opened;
        saved.Restore();
    }
    return rc;
}
