// Client-side processing of a query: copying sources that live elsewhere
// into temporary tables of the executing data source, the row pass (grid
// columns computed and criteria rows tested row by row) and the totals pass
// into temporary result tables, from which the final statement reads.
// Layer: data; calls shell (the application file), foundation and the
// table module (temporary tables).
//
// The client gives the rows the data source would give: a comparison with
// NULL is unknown (so NULL < 1000 passes no row), quoted literals lose
// their quotes as SQL reads them ('O''Hara' is O'Hara), LIKE is the data
// source's (case-sensitive, "%" and "_"), each criterion is tested against
// its own source's column, and totals are computed with exact decimals.
//
// Every temporary table goes again on every path that made it: the source
// copies right after the pass statement ran (or when preparing fails), the
// first result of a totals query after the totals pass, the final result
// at Close.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/eval.h"
#include "data/query.h"
#include "data/table.h"
#include "foundation/errors.h"
#include "shell/database.h"

namespace {

using TREE = KVBTREE<KVSYNTAXNODE>;

KVQUERYCOLUMN* Col(KVGLISTITEM* n) { return KVLIST<KVQUERYCOLUMN>::DataOf(n); }
KVQUERYSOURCE* Src(KVGLISTITEM* n) { return KVLIST<KVQUERYSOURCE>::DataOf(n); }

bool Copied(const KVQUERYCOLUMN* c) {
    unsigned long n = c->field.Length();
    return !(n && c->field.Str()[n - 1] == '*');
}

// COUNT(*): the one star column that a totals query computes.
bool CountsRows(const KVQUERY* q, const KVQUERYCOLUMN* c) {
    return q->totals && c->totals == TOTALS_COUNT && c->field.Comp("*") == 0;
}

long Drop(const char* dataSource, const char* physical) {
    KVSAVEDERROR saved;
    long rc = DropPhysicalTable(dataSource, physical);
    saved.Restore();
    return rc;
}

// A message kept across clean-up is recorded again, the code kept.
long KeepMessage(long rc, const std::string& message) {
    SetErrorText("%s", message.c_str());
    return rc;
}

enum TRUTH { FALSE_, TRUE_, UNKNOWN_ };

TRUTH Not(TRUTH t) { return t == UNKNOWN_ ? UNKNOWN_ : t == TRUE_ ? FALSE_ : TRUE_; }

bool IsLogical(TREE* n) {
    return n->Item()->precedence >= OperatorPrecedence("AND") &&
           (n->Item()->text.IComp("AND") == 0 || n->Item()->text.IComp("OR") == 0);
}

// SQL reads '' inside a quoted literal as one quote.
void UndoubleQuotes(TREE* tree) {
    for (KVGBTREE* g = KVGBTREE::Leftmost(tree); g; g = g->NextInSubtree(tree)) {
        KVSTRING& text = TREE::Typed(g)->Item()->text;
        std::string t = text.Str();
        if (t.size() < 2 || (t.front() != '\'' && t.front() != '"') || t.back() != t.front()) continue;
        const char q = t.front();
        std::string inner;
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            inner += t[i];
            if (t[i] == q && t[i + 1] == q && i + 2 < t.size()) ++i;
        }
        text.Str((std::string(1, q) + inner + q).c_str());
    }
}

} // namespace

// The truth of a criteria tree for the current row, in SQL's logic of three
// values.
long KVQUERY::EvalCondition(KVBTREE<KVSYNTAXNODE>* tree, long& truth) {
    if (IsLogical(tree)) {
        long l = UNKNOWN_, r = UNKNOWN_;
        if (long rc = EvalCondition(tree->Left(), l)) return rc;
        if (long rc = EvalCondition(tree->Right(), r)) return rc;
        bool isAnd = tree->Item()->text.IComp("AND") == 0;
        if (isAnd) truth = (l == FALSE_ || r == FALSE_) ? FALSE_ : (l == TRUE_ && r == TRUE_) ? TRUE_ : UNKNOWN_;
        else truth = (l == TRUE_ || r == TRUE_) ? TRUE_ : (l == FALSE_ && r == FALSE_) ? FALSE_ : UNKNOWN_;
    } else {
        KVSTRING result;
        long type = DATATYPE_STRING;
        if (long rc = EvalTree(tree, result, type, this, 0, ResolveName, 0)) return rc;
        const KVSYNTAXNODE* item = tree->Item();
        const bool comparison = item->precedence == OperatorPrecedence("=");
        const bool isTest = item->text.IComp("IS") == 0 || item->text.IComp("IS NOT") == 0;
        if (comparison && !isTest && tree->Left() && tree->Left()->Item()->text.IsNull()) truth = UNKNOWN_;
        else if (result.IsNull()) truth = UNKNOWN_;
        else truth = (type == DATATYPE_NUMBER || type == -1) && KVNUMBER(result.Str()).Compare(KVNUMBER("0")) == 0
                         ? FALSE_
                         : TRUE_;
    }
    if (tree->Item()->notCount % 2) truth = Not(TRUTH(truth));
    return 0;
}

long KVQUERY::EvalCriteriaRows(long& pass, long totalsPass) {
    pass = 1;
    long lastRow = 0;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next)
        for (KVGLISTITEM* m = Col(n)->conditions.First(); m; m = m->next)
            lastRow = std::max(lastRow, KVLIST<KVQUERYCONDITION>::DataOf(m)->row);
    bool anyCell = false;
    for (long row = 1; row <= lastRow; ++row) {
        bool rowHasCell = false;
        pass = 1;
        for (KVGLISTITEM* n = columns.First(); n && pass; n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            bool considered = totalsPass ? c->totals != 0 : (c->totals == 0 || !totals);
            if (!considered) continue;
            KVQUERYCONDITION* cell = GetCondition(c, row);
            if (!cell || cell->text.IsNull()) continue;
            rowHasCell = true;
            // The column's own source names it, so that a name two sources
            // share is tested against this one's.
            std::string reference = c->source ? "[" + std::string(c->source->displayName.Str()) + "].[" +
                                                    c->name.Str() + "]"
                                              : "[" + std::string(c->name.Str()) + "]";
            KVSTRING column(reference.c_str());
            long position = 0;
            KVBTREE<KVSYNTAXNODE>* tree = nullptr;
            if (long rc = ParseCriteria(column, cell->text, position, tree)) return rc;
            bool rest = false;
            for (const char* p = cell->text.Str() + std::min<size_t>(size_t(position), cell->text.Length()); *p; ++p)
                rest = rest || *p != ' ';
            if (rest) {
                DeleteSyntaxTree(tree);
                std::string marked = cell->text.Str();
                marked.insert(size_t(position), "<-- ");
                return SetErrorText("Expected end of expression '%s'.", marked.c_str());
            }
            UndoubleQuotes(tree);
            long truth = UNKNOWN_;
            long rc = EvalCondition(tree, truth);
            DeleteSyntaxTree(tree);
            if (rc) return rc;
            if (truth != TRUE_) pass = 0;
        }
        if (!rowHasCell) {
            // A row without cells: the test ends here; every record passes
            // when it is the first row.
            if (!anyCell) pass = 1;
            else pass = 0;
            return 0;
        }
        anyCell = true;
        if (pass) return 0;
    }
    return 0;
}

long KVQUERY::ComputeColumns() {
    for (KVGLISTITEM* n = columns.First(); n; n = n->next)
        if (Copied(Col(n)) && Col(n)->computing == 0)
            if (long rc = ComputeColumn(Col(n))) return rc;
    return 0;
}

// ---------------------------------------------------------------------------
// Temporary tables

namespace {

// A new temporary table "TMP" of the application file with the given
// columns (named C1, C2, ... so that columns of one name stay apart),
// created in its data source.
long MakeTempTable(KVQUERY* q, const std::vector<KVQUERYCOLUMN*>& cols, const std::vector<bool>& asNumber,
                   KVTABLE** out) {
    *out = nullptr;
    if (!q->database) return KV_SETERROR(ERR_NO_DATABASE);
    KVTABLE* t = nullptr;
    if (long rc = NewTable(q->database, "TMP", &t)) return rc;
    long rc = 0;
    for (size_t i = 0; !rc && i < cols.size(); ++i) {
        KVQUERYCOLUMN* c = cols[i];
        std::string name = "C" + std::to_string(i + 1);
        if (asNumber[i]) rc = t->AddColumn(name.c_str(), "", DATATYPE_NUMBER, 19, 6, 1, "", "", "", "");
        else rc = t->AddColumn(name.c_str(), "", c->ValueType(), c->size, short(c->scale), 1, "", "", "", "");
    }
    if (!rc) rc = t->CreateInDatabase();
    if (rc) {
        delete t;
        return rc;
    }
    *out = t;
    return 0;
}

// Appends the current values of the columns as a pending row of the
// table's open "select * from" statement.
long WriteRow(KVDB& db, KVTABLE*, const std::vector<KVQUERYCOLUMN*>& cols) {
    if (long rc = db.NewRow()) return rc;
    for (size_t i = 0; i < cols.size(); ++i)
        if (long rc = db.SetColumn(long(i + 1), *cols[i]->value)) return rc;
    return db.SaveRow();
}

// Opens the table's rows for appending.
long OpenForRows(KVDB& db, KVTABLE* t) {
    if (long rc = db.Connect(t->dataSource.Str())) return rc;
    return db.Open(("select * from " + std::string(t->physicalName.Str())).c_str(), 0);
}

// The rows of one pass go to the disk together: one transaction around
// them, committed when the pass succeeded.
long BeginRows(KVDB& db) { return db.BeginTrans(); }
long EndRows(KVDB& db, long rc) {
    if (!db.connection) return rc;
    if (rc) {
        KVSAVEDERROR saved;
        db.Rollback();
        saved.Restore();
        return rc;
    }
    return db.Commit();
}

// Ends a pass that wrote into table: its rows committed (or rolled back),
// the statement ended, and on a failure the table dropped with the
// failure's message kept; physical gets the table's name on success.
long FinishPass(KVDB& db, KVTABLE* table, long rc, KVSTRING& physical) {
    rc = EndRows(db, rc);
    {
        KVSAVEDERROR saved;
        db.Close();
        if (rc) saved.Restore();
    }
    if (rc) {
        std::string message = GetErrorText();
        Drop(table->dataSource.Str(), table->physicalName.Str());
        return KeepMessage(rc, message);
    }
    return physical.Str(table->physicalName.Str());
}

// Releases the pass's connection, keeping an error already recorded.
long ReleasePass(KVDB& db, long rc) {
    KVSAVEDERROR saved;
    db.Disconnect();
    if (rc) saved.Restore();
    return rc;
}

// The end of a walk through the query's cursor: reaching its end is no
// failure; the cursor closes, keeping an error already recorded.
long EndWalk(KVDB* cursor, long rc) {
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        rc = 0;
    }
    KVSAVEDERROR saved;
    cursor->Close();
    if (rc) saved.Restore();
    return rc;
}

// The copied columns take the table's columns as their SQL names.
void Rename(const std::vector<KVQUERYCOLUMN*>& cols, KVTABLE* t) {
    for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i]->savedSqlName.IsNull()) cols[i]->savedSqlName.Str(cols[i]->sqlName.Str());
        cols[i]->sqlName.Str(t->columns.At(long(i))->physicalName.Str());
    }
}

} // namespace

long KVQUERY::ProcessRows(KVSTRING& physical) {
    physical.SetNull();
    std::vector<KVQUERYCOLUMN*> copied;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next)
        if (Copied(Col(n))) copied.push_back(Col(n));
    KVTABLE* table = nullptr;
    if (long rc = MakeTempTable(this, copied, std::vector<bool>(copied.size(), false), &table)) return rc;
    KVDB db;
    long rc = OpenForRows(db, table);
    if (!rc) rc = BeginRows(db);
    while (!rc) {
        rc = cursor->GetNext();
        if (rc) break;
        long column = 0;
        for (KVGLISTITEM* n = columns.First(); !rc && n; n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            c->computing = 0;
            if (c->inGrid) continue;
            rc = cursor->GetColumn(++column, *c->value);
            c->computing = 2;
        }
        long pass = 0;
        if (!rc) rc = ComputeColumns();
        if (!rc) rc = EvalCriteriaRows(pass, 0);
        if (!rc && pass) rc = WriteRow(db, table, copied);
    }
    rc = EndWalk(cursor, rc);
    rc = FinishPass(db, table, rc, physical);
    if (!rc) Rename(copied, table);
    rc = ReleasePass(db, rc);
    delete table;
    return rc;
}

namespace {

// One group of the totals pass.
struct KVGROUP {
    std::vector<std::string> values;   // per totals column: its text so far
    std::vector<long> counts;          // per column: values counted (AVG, COUNT)
    long rows = 0;
};

bool Less(const std::string& a, const std::string& b, short type) {
    if (type == DATATYPE_NUMBER || type == DATATYPE_DATE) return KVNUMBER(a.c_str()).Compare(KVNUMBER(b.c_str())) < 0;
    return a < b;
}

} // namespace

long KVQUERY::ProcessTotals(KVSTRING& physical) {
    physical.SetNull();
    // The totals columns, in list order; Count, Sum and Average are numbers.
    std::vector<KVQUERYCOLUMN*> cols;
    std::vector<bool> asNumber;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (!c->totals || (!Copied(c) && !CountsRows(this, c))) continue;
        cols.push_back(c);
        asNumber.push_back(c->totals >= TOTALS_COUNT && c->totals <= TOTALS_AVG);
    }
    // Reads the first result's rows and groups them, the sums exact.
    std::string list;
    std::vector<long> at(cols.size(), 0);
    long read = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (CountsRows(this, cols[i])) continue;
        list += std::string(read ? ", " : "") + cols[i]->sqlName.Str();
        at[i] = ++read;
    }
    std::string sql = "SELECT " + (list.empty() ? std::string("1") : list) + " FROM " + resultTable.Str();
    long rc = cursor->Open(sql.c_str(), 1);
    std::map<std::string, KVGROUP> groups;
    std::vector<std::string> order;
    while (!rc) {
        rc = cursor->GetNext();
        if (rc) break;
        std::vector<std::string> row(cols.size());
        std::vector<bool> null(cols.size(), true);
        std::string key;
        for (size_t i = 0; !rc && i < cols.size(); ++i) {
            if (!at[i]) continue;
            KVSTRING* v = nullptr;
            rc = KVSTRING::Create(&v, cols[i]->ValueType(), 0);
            if (!rc) rc = cursor->GetColumn(at[i], *v);
            if (!rc) {
                row[i] = v->Str();
                null[i] = v->IsNull();
            }
            delete v;
            if (cols[i]->totals == TOTALS_GROUPBY) key += row[i] + '\xFF';
        }
        if (rc) break;
        auto found = groups.find(key);
        if (found == groups.end()) {
            KVGROUP g;
            g.values.assign(cols.size(), "");
            g.counts.assign(cols.size(), 0);
            found = groups.emplace(key, g).first;
            order.push_back(key);
        }
        KVGROUP& g = found->second;
        ++g.rows;
        for (size_t i = 0; i < cols.size(); ++i) {
            KVQUERYCOLUMN* c = cols[i];
            if (c->totals == TOTALS_GROUPBY) {
                g.values[i] = row[i];
                continue;
            }
            if (CountsRows(this, c)) continue;
            if (null[i]) continue;   // aggregates skip NULLs, as SQL's do
            const short type = c->ValueType();
            switch (c->totals) {
            case TOTALS_COUNT: ++g.counts[i]; break;
            case TOTALS_SUM:
            case TOTALS_AVG: {
                KVNUMBER sum;
                KVNUMBER(g.values[i].empty() ? "0" : g.values[i].c_str()).Add(KVNUMBER(row[i].c_str()), sum);
                g.values[i] = sum.Str();
                ++g.counts[i];
                break;
            }
            case TOTALS_MIN:
            case TOTALS_MAX:
                if (!g.counts[i]++ || (c->totals == TOTALS_MIN ? Less(row[i], g.values[i], type)
                                                               : Less(g.values[i], row[i], type)))
                    g.values[i] = row[i];
                break;
            }
        }
    }
    rc = EndWalk(cursor, rc);
    if (rc) return rc;
    // Count, Sum and Average hold numbers from here on.
    for (size_t i = 0; i < cols.size(); ++i)
        if (asNumber[i])
            if (long r = cols[i]->CreateValues(DATATYPE_NUMBER)) return r;
    KVTABLE* table = nullptr;
    if (long r = MakeTempTable(this, cols, asNumber, &table)) return r;
    KVDB db;
    rc = OpenForRows(db, table);
    if (!rc) rc = BeginRows(db);
    for (size_t k = 0; !rc && k < order.size(); ++k) {
        KVGROUP& g = groups[order[k]];
        for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
            Col(n)->computing = 2;
            if (Col(n)->value && !Col(n)->totals) Col(n)->value->SetNull();
        }
        for (size_t i = 0; !rc && i < cols.size(); ++i) {
            KVQUERYCOLUMN* c = cols[i];
            std::string text = g.values[i];
            if (CountsRows(this, c)) text = std::to_string(g.rows);
            else if (c->totals == TOTALS_COUNT) text = std::to_string(g.counts[i]);
            else if (c->totals == TOTALS_AVG && g.counts[i]) {
                KVNUMBER average;
                rc = KVNUMBER(text.c_str()).Divide(KVNUMBER(std::to_string(g.counts[i]).c_str()), average);
                text = average.Str();
            }
            if (!rc) rc = c->value->Type() == DATATYPE_STRING ? c->value->Str(text.c_str())
                                                              : c->value->Copy(KVSTRING(text.c_str()));
        }
        long pass = 0;
        if (!rc) rc = EvalCriteriaRows(pass, 1);
        if (!rc && pass) rc = WriteRow(db, table, cols);
    }
    rc = FinishPass(db, table, rc, physical);
    for (size_t i = 0; !rc && i < cols.size(); ++i) cols[i]->sqlName.Str(table->columns.At(long(i))->physicalName.Str());
    rc = ReleasePass(db, rc);
    delete table;
    return rc;
}

// ---------------------------------------------------------------------------
// Sources that live elsewhere

long KVQUERY::PrepareSources() {
    if (long rc = dataSource.Str(database ? database->connectString.Str() : "DSN=QEDBF;")) return rc;
    long best = 0;
    for (KVGLISTITEM* n = sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = Src(n);
        if (s->dataSource.IsNull()) continue;
        long count = 0;
        for (KVGLISTITEM* m = sources.First(); m; m = m->next)
            count += Src(m)->dataSource.IComp(s->dataSource.Str()) == 0;
        if (count > best) {
            best = count;
            if (long rc = dataSource.Str(s->dataSource.Str())) return rc;
        }
    }
    long rc = 0;
    for (KVGLISTITEM* n = sources.First(); !rc && n; n = n->next) {
        KVQUERYSOURCE* s = Src(n);
        s->tempTable.SetNull();
        if (!s->dataSource.IsNull() && s->dataSource.IComp(dataSource.Str()) == 0) continue;
        KVQUERY* copy = nullptr;
        if (s->dataSource.IsNull()) {
            rc = QueryCatalog()->LoadQuery(database, s->name.Str(), copy);
            if (!rc && copy->Kind() != QUERY_SELECT)
                rc = SetErrorText("Action query '%s' may not be used as a query source.", s->name.Str());
        } else {
            std::string sql = "SELECT * FROM [" + std::string(s->name.Str()) + "]";
            rc = KVQUERY::Create(&copy, "TEMP", sql.c_str(), database);
            if (!rc) copy->parent = this;
        }
        KVSTRING physical;
        // Run into the copy; its columns name the copy's columns until it
        // closes.
        if (!rc) rc = copy->Open(1);
        if (!rc) rc = copy->CopyToTable("", dataSource.Str(), "", physical);
        if (!rc) {
            s->savedSqlName.Str(s->sqlName.Str());
            s->sqlName.Str(physical.Str());
            s->tempTable.Str(physical.Str());
            // This query's columns of the source read the copy's columns.
            for (KVGLISTITEM* m = columns.First(); m; m = m->next) {
                KVQUERYCOLUMN* c = Col(m);
                if (c->source != s) continue;
                KVQUERYCOLUMN* match = nullptr;
                for (KVGLISTITEM* k = copy->columns.First(); k && !match; k = k->next) {
                    KVQUERYCOLUMN* o = Col(k);
                    bool sameBase = s->dataSource.IsNull()
                                        ? o->baseColumn.IComp(c->baseColumn.Str()) == 0 && !c->baseColumn.IsNull()
                                        : o->savedSqlName.IComp(c->sqlName.Str()) == 0 && !o->inGrid;
                    if (sameBase && (!s->dataSource.IsNull() || o->selected)) match = o;
                }
                if (!match) {
                    c->readOnly = 1;
                    continue;
                }
                if (c->savedSqlName.IsNull()) c->savedSqlName.Str(c->sqlName.Str());
                c->sqlName.Str(match->sqlName.Str());
                if (s->dataSource.IsNull()) c->readOnly = match->readOnly;
            }
        }
        if (copy && copy->IsOpen()) {
            KVSAVEDERROR saved;
            long closed = copy->Close();
            if (!rc) rc = closed;
            else saved.Restore();
        }
        if (rc && !physical.IsNull() && s->tempTable.IsNull()) Drop(dataSource.Str(), physical.Str());
        delete copy;
    }
    if (rc) {
        KVSAVEDERROR saved;
        DropTempSources();
        saved.Restore();
    }
    return rc;
}

long KVQUERY::DropTempSources() {
    long rc = 0;
    for (KVGLISTITEM* n = sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = Src(n);
        if (s->tempTable.IsNull()) continue;
        std::string physical = s->tempTable.Str();
        s->tempTable.SetNull();
        s->sqlName.Str(s->savedSqlName.Str());
        s->savedSqlName.SetNull();
        KVDB db;
        long r = db.Connect(dataSource.Str());
        if (!r) r = db.Execute(("drop table " + physical).c_str());
        KVSAVEDERROR saved;
        db.Disconnect();
        saved.Restore();
        if (r && !rc) rc = r;
    }
    return rc;
}

long KVQUERY::CopyToTempTable(const char* target, KVSTRING& physical) {
    if (long rc = Open(1)) return rc;
    long rc = CopyToTable("", target, "", physical);
    KVSAVEDERROR saved;
    long closed = Close();
    if (rc) {
        saved.Restore();
        return rc;
    }
    return closed;
}
