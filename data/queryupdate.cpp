// Which columns of a query result may be written back: a row of a base
// table is written only where it is identified (a unique key or the hidden
// ROWID column) and the joins make it one-to-one or put it on the "many"
// side of every one-to-many join.  Layer: data; calls foundation.
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "data/query.h"

namespace {

KVQUERYJOIN* Join(KVGLISTITEM* n) { return KVLIST<KVQUERYJOIN>::DataOf(n); }
KVQUERYSOURCE* Source(KVGLISTITEM* n) { return KVLIST<KVQUERYSOURCE>::DataOf(n); }

bool Between(const KVQUERYJOIN* j, const KVQUERYSOURCE* a, const KVQUERYSOURCE* b) {
    return (j->left->source == a && j->right->source == b) || (j->left->source == b && j->right->source == a);
}

bool Touches(const KVQUERYJOIN* j, const KVQUERYSOURCE* s) {
    return j->left->source == s || j->right->source == s;
}

// The physical table a source's key texts name.
const char* TableOf(const KVQUERYSOURCE* s) {
    return s->savedSqlName.IsNull() ? s->sqlName.Str() : s->savedSqlName.Str();
}

// The key columns of a key text that belongs to table, or false.
bool KeyColumns(const char* key, const char* table, std::vector<std::string>& out) {
    size_t n = std::strlen(table);
    // The name must match whole and be followed by ';', so table ORDER does not take a key of
    // ORDERS. Case is ignored, an empty table name matches nothing, and on false out keeps its old
    // content.
    if (!n || strncasecmp(key, table, n) != 0 || key[n] != ';') return false;
    out.clear();
    std::string rest(key + n + 1);
    // Each column is closed by its own ';': "LINES;ORDER_ID;LINE_NO;" gives ORDER_ID and LINE_NO.
    // Text after the last ';' is dropped, and a key with no closed column still returns true with
    // out empty.
    for (size_t start = 0, end; (end = rest.find(';', start)) != std::string::npos; start = end + 1)
        out.push_back(rest.substr(start, end - start));
    return true;
}

// The shape bits a join adds seen from side `fromLeft`.
long ShapeOf(const KVQUERYJOIN* j, bool fromLeft) {
    long nearKey = fromLeft ? j->leftKey : j->rightKey;
    long farKey = fromLeft ? j->rightKey : j->leftKey;
    // A keyed end matches at most one row. Near keyed and far not means one near row can meet many
    // far rows, bit 1; the reverse puts the near side on the many end, bit 2. Both keyed is
    // one-to-one and adds nothing.
    if (nearKey && !farKey) return 1;
    if (!nearKey && farKey) return 2;
    return 0;
}

} // namespace

bool KVQUERY::IsJoinColumn(KVQUERYSOURCE* s, KVQUERYSOURCE* other, const char* columnName) {
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = Join(n);
        if (!Between(j, s, other)) continue;
        KVQUERYCOLUMN* mine = j->left->source == s ? j->left : j->right;
        if (mine->sqlName.IComp(columnName) == 0) return true;
    }
    return false;
}

// Writes to s's end of every join between the pair, because a composite key is covered by those
// joins together, not by one of them.
void KVQUERY::SetJoinKeyFlag(KVQUERYSOURCE* s, KVQUERYSOURCE* other, long flag) {
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = Join(n);
        if (!Between(j, s, other)) continue;
        if (j->left->source == s) j->leftKey = flag;
        if (j->right->source == s) j->rightKey = flag;
    }
}

void KVQUERY::SetJoinVisited(KVQUERYSOURCE* s, KVQUERYSOURCE* other, long flag) {
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = Join(n);
        if (!Between(j, s, other)) continue;
        if (j->left->source == s) j->leftVisited = flag;
        if (j->right->source == s) j->rightVisited = flag;
    }
}

// Sets s->keyed when a unique key names the table, then decides for each neighbour whether s's
// side of the pair is unique. The visited flags must be clear before the first source is analysed;
// marking the pair after each round is what ends the loop.
long KVQUERY::AnalyzeSource(KVQUERYSOURCE* s) {
    const char* table = TableOf(s);
    std::vector<std::string> keyColumns;
    s->keyed = 0;
    for (KVGLISTITEM* n = uniqueKeys.First(); n && !s->keyed; n = n->next)
        s->keyed = KeyColumns(KVLIST<KVSTRING>::DataOf(n)->Str(), table, keyColumns);
    for (;;) {
        KVQUERYSOURCE* other = nullptr;
        for (KVGLISTITEM* n = joins.First(); n && !other; n = n->next) {
            KVQUERYJOIN* j = Join(n);
            if (j->left->source == s && !j->leftVisited) other = j->right->source;
            else if (j->right->source == s && !j->rightVisited) other = j->left->source;
        }
        if (!other) return 0;
        bool covered = false;
        // One key whose columns are all joined to this neighbour is enough. With key
        // LINES;ORDER_ID;LINE_NO; a join on ORDER_ID alone leaves the flag 0, as many lines may
        // share an order; joining LINE_NO as well sets it to 1.
        for (KVGLISTITEM* n = uniqueKeys.First(); n && !covered; n = n->next) {
            if (!KeyColumns(KVLIST<KVSTRING>::DataOf(n)->Str(), table, keyColumns)) continue;
            covered = !keyColumns.empty();
            for (const std::string& column : keyColumns)
                if (covered && !IsJoinColumn(s, other, column.c_str())) covered = false;
        }
        SetJoinKeyFlag(s, other, covered ? 1 : 0);
        SetJoinVisited(s, other, 1);
    }
}

// Spreads from the first join to the sources connected with it; one left unreached would combine
// with the rest as a cross product. The visited flags serve as scratch marks here.
bool KVQUERY::HasUnjoinedSource() {
    if (sources.Count() < 2) return false;
    for (KVGLISTITEM* n = sources.First(); n; n = n->next) Source(n)->reached = 0;
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) Join(n)->leftVisited = Join(n)->rightVisited = 0;
    KVQUERYJOIN* first = Join(joins.First());
    if (!first) return true;
    first->leftVisited = 1;
    first->left->source->reached = first->right->source->reached = 1;
    // Repeated because joins may be listed in any order: with A-B, C-D, B-C the join C-D is taken
    // on the second pass.
    for (bool changed = true; changed;) {
        changed = false;
        for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
            KVQUERYJOIN* j = Join(n);
            if (j->leftVisited || j->rightVisited) continue;
            if (!j->left->source->reached && !j->right->source->reached) continue;
            j->leftVisited = 1;
            j->left->source->reached = j->right->source->reached = 1;
            changed = true;
        }
    }
    for (KVGLISTITEM* n = sources.First(); n; n = n->next)
        if (!Source(n)->reached) return true;
    return false;
}

long KVQUERY::WalkJoins(KVQUERYSOURCE* s) {
    if (sources.Count() < 2) return 0;
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) Join(n)->leftVisited = Join(n)->rightVisited = 0;
    long shape = 0;
    for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
        KVQUERYJOIN* j = Join(n);
        if (j->left->source == s) {
            j->leftVisited = 1;
            shape |= ShapeOf(j, true);
        } else if (j->right->source == s) {
            j->rightVisited = 1;
            shape |= ShapeOf(j, false);
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (KVGLISTITEM* n = joins.First(); n; n = n->next) {
            KVQUERYJOIN* j = Join(n);
            if (!j->leftVisited && !j->rightVisited) continue;
            KVQUERYSOURCE* far = j->leftVisited ? j->right->source : j->left->source;
            for (KVGLISTITEM* m = joins.First(); m; m = m->next) {
                KVQUERYJOIN* k = Join(m);
                if (k->leftVisited || k->rightVisited || !Touches(k, far)) continue;
                bool fromLeft = k->left->source == far;
                (fromLeft ? k->leftVisited : k->rightVisited) = 1;
                shape |= ShapeOf(k, fromLeft);
                changed = true;
            }
        }
    }
    return shape;
}

long KVQUERY::MarkReadOnly() {
    bool all = !uniqueValues.IsNull() && uniqueValues.Int() == 1;
    for (KVGLISTITEM* n = columns.First(); n && !all; n = n->next)
        all = KVLIST<KVQUERYCOLUMN>::DataOf(n)->totals != 0;
    if (!all) all = HasUnjoinedSource();
    if (!all) {
        // Cleared again because HasUnjoinedSource leaves marks that would make AnalyzeSource skip
        // joins.
        for (KVGLISTITEM* n = joins.First(); n; n = n->next) Join(n)->leftVisited = Join(n)->rightVisited = 0;
        for (KVGLISTITEM* n = sources.First(); n; n = n->next)
            if (long rc = AnalyzeSource(Source(n))) return rc;
        // A join keyed on neither end is many-to-many, which makes the whole result read-only.
        for (KVGLISTITEM* n = joins.First(); n && !all; n = n->next)
            all = !Join(n)->leftKey && !Join(n)->rightKey;
    }
    if (all) {
        for (KVGLISTITEM* n = sources.First(); n; n = n->next) Source(n)->readOnly = 1;
    } else {
        for (KVGLISTITEM* n = sources.First(); n; n = n->next) {
            KVQUERYSOURCE* s = Source(n);
            bool rowId = false;
            for (KVGLISTITEM* m = columns.First(); m && !rowId; m = m->next)
                rowId = KVLIST<KVQUERYCOLUMN>::DataOf(m)->source == s && KVLIST<KVQUERYCOLUMN>::DataOf(m)->isRowId;
            s->readOnly = 0;
            s->joinShape = 0;
            if (rowId || s->keyed) s->joinShape = WalkJoins(s);
            else s->readOnly = 1;
        }
        // Once the grid shows a column from a source of shape 2 or 3, the rows of a "one" side can
        // repeat, so writing is left to identified sources of shape 2: of customers, orders and
        // lines, that is lines.
        bool manyShown = false;
        for (KVGLISTITEM* n = columns.First(); n && !manyShown; n = n->next) {
            KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
            manyShown = c->inGrid && c->source && (c->source->joinShape == 2 || c->source->joinShape == 3);
        }
        if (manyShown)
            for (KVGLISTITEM* n = sources.First(); n; n = n->next)
                if (Source(n)->joinShape != 2) Source(n)->readOnly = 1;
    }
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        // Without a dataSource, a readOnly already set on the column is kept; with one, the source
        // alone decides.
        if (!c->source) c->readOnly = 1;
        else if (c->source->dataSource.IsNull()) c->readOnly = c->readOnly || c->source->readOnly;
        else c->readOnly = c->source->readOnly;
    }
    return 0;
}

// Reads the column flags that MarkReadOnly settles, so the answer holds once that has run.
bool KVQUERY::NeedsCache(long readOnly) {
    if (parent || readOnly || sources.Count() < 2) return false;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (c->visible && !c->readOnly) return true;
    }
    return false;
}
