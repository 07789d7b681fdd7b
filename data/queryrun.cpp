// Running a query: opening a select query's record cursor on the SQL road,
// closing it, query parameters, name resolution for expressions evaluated
// for the query, and the cursor's moves and column values.  Layer: data;
// calls shell (application identifiers), foundation and the access layer.
//
// Not built yet, and refused with a message rather than run differently:
// the client road (queries that mix data sources, "&" or functions of
// columns), action queries, the record cache and writing rows back.
#include <cstring>
#include <string>
#include <vector>

#include "data/eval.h"
#include "data/query.h"
#include "foundation/errors.h"
#include "shell/tabulyst.h"

namespace {

KVQUERYCOLUMN* Col(KVGLISTITEM* n) { return KVLIST<KVQUERYCOLUMN>::DataOf(n); }

long NotYet(const char* what) { return SetErrorText("%s is not available in this version.", what); }

} // namespace

long KVQUERY::GetParameter(const char* parameterName, KVSTRING& value, long* valueType) {
    std::string bare(parameterName ? parameterName : "");
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    for (KVGLISTITEM* n = parameters.First(); n; n = n->next) {
        KVQUERYPARM* p = KVLIST<KVQUERYPARM>::DataOf(n);
        if (p->name.IComp(bare.c_str()) != 0) continue;
        *valueType = p->type.IsNull() ? DATATYPE_STRING : p->type.Int();
        return value.Str(p->text.Str());
    }
    KVSTRING answer;
    short type = DATATYPE_STRING;
    if (long rc = QueryPrompt()->AskParameter(bare.c_str(), answer, type)) return rc;
    auto* p = new (std::nothrow) KVQUERYPARM;
    if (!p || p->name.Str(bare.c_str()) || p->text.Str(answer.Str()) || p->type.Int(type) || !parameters.Add(p)) {
        delete p;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    *valueType = type;
    return value.Str(answer.Str());
}

long KVQUERY::ComputeColumn(KVQUERYCOLUMN* c) {
    if (c->computing == 2) return 0;
    if (c->computing == 1) return SetErrorText("Circular reference created in source of control '%s'.", c->name.Str());
    c->computing = 1;
    long rc = 0;
    if (c->source) {
        // The source's field column holds the value the cursor read.
        KVQUERYCOLUMN* field = nullptr;
        for (KVGLISTITEM* m = columns.First(); m && !field; m = m->next)
            if (!Col(m)->inGrid && Col(m)->source == c->source && Col(m)->field.IComp(c->field.Str()) == 0)
                field = Col(m);
        if (field && field != c && c->value) rc = field->computing == 2 ? c->value->Copy(*field->value) : 0;
    } else if (c->field.Comp("*") != 0) {
        KVSTRING computed;
        long type = DATATYPE_STRING;
        rc = Evaluate(c->field.Str(), computed, type, this, ResolveName, 0);
        if (!rc && c->value) rc = c->value->Copy(computed);
    }
    c->computing = 2;
    return rc;
}

long KVQUERY::ResolveName(void* context, const char* identifier, long, KVSYNTAXNODE* result, long* valueType) {
    auto* q = static_cast<KVQUERY*>(context);
    if (application) {
        long found = 0;
        if (long rc = application->GetIdentifierValue(identifier, result, valueType, &found)) return rc;
        if (found) return 0;
    }
    KVSTRING sourcePart, fieldPart;
    SplitColumnRef(identifier, sourcePart, fieldPart);
    // A column that holds its value wins over one that would be computed.
    for (long state : {2L, 0L, 1L}) {
        for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            if (c->computing != state || c->name.IComp(fieldPart.Str()) != 0) continue;
            if (!sourcePart.IsNull() && !(c->source && c->source->displayName.IComp(sourcePart.Str()) == 0)) continue;
            *valueType = c->ValueType();
            if (state == 1) return SetErrorText("Circular reference created in source of control '%s'.", identifier);
            if (long rc = q->ComputeColumn(c)) return rc;
            if (!c->value) return result->text.Str("");
            return c->value->ToEditString(result->text);
        }
    }
    return q->GetParameter(identifier, result->text, valueType);
}

long KVQUERY::Open(long readOnly) {
    (void)readOnly;
    rowsInserted = rowsUpdated = 0;
    AssignAliases();
    switch (Kind()) {
    case QUERY_SELECT: break;
    case QUERY_INSERT:
    case QUERY_UPDATE:
    case QUERY_DELETE:
    case QUERY_MAKETABLE: return NotYet("Running action queries");
    default: return 0;
    }
    if (cursor) return SetErrorText("Query already open.");
    // The data source: every source must live in the same one.
    if (!sources.First()) return SetErrorText("Query has no tables.");
    DataSourceKind first = DATASOURCE_DBASE;
    for (KVGLISTITEM* n = sources.First(); n; n = n->next) {
        KVQUERYSOURCE* s = KVLIST<KVQUERYSOURCE>::DataOf(n);
        DataSourceKind k = DATASOURCE_DBASE;
        if (s->dataSource.IsNull()) return NotYet("A stored query as a source of a running query");
        if (long rc = QueryDataSourceKind(s->dataSource.Str(), k)) return rc;
        if (n == sources.First()) {
            first = k;
            if (long rc = dataSource.Str(s->dataSource.Str())) return rc;
        } else if (k != first) {
            return NotYet("A query over tables of different data sources");
        }
    }
    if (long rc = MarkReadOnly()) return rc;
    cursor = new (std::nothrow) KVDB;
    if (!cursor) return KV_SETERROR(ERR_NO_MEMORY);
    long rc = cursor->Connect(dataSource.Str());
    KVSTRING sql;
    long client = 0;
    if (!rc) rc = BuildSelectSQL(sql, client);
    if (!rc && client) rc = NotYet("A query whose expressions the data source cannot compute");
    if (!rc) rc = cursor->Open(sql.Str(), 0);
    if (rc) {
        KVSAVEDERROR saved;
        cursor->Disconnect();
        delete cursor;
        cursor = nullptr;
        saved.Restore();
        return rc;
    }
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) Col(n)->computing = 0;
    current = 0;
    deleted.clear();
    return 0;
}

long KVQUERY::Close() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long rc = cursor->Close();
    long rc2 = cursor->Disconnect();
    delete cursor;
    cursor = nullptr;
    current = 0;
    deleted.clear();
    return rc ? rc : rc2;
}

long KVQUERY::ReadRow() {
    long column = 0;
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        c->computing = 0;
        if (!c->selected) continue;
        ++column;
        if (long rc = cursor->GetColumn(column, *c->value)) return rc;
        if (long rc = c->originalValue->Copy(*c->value)) return rc;
        c->computing = 2;
    }
    return 0;
}

// Records count the result's rows that were not deleted through the cursor.
long KVQUERY::ReadResultRow(long row) {
    long rows = 0;
    if (long rc = cursor->GetRowCount(rows)) return rc;
    if (row < 1 || row > rows) return KV_SETERROR(ERR_END_OF_FILE);
    if (long rc = cursor->GetRow(row)) return rc;
    current = row;
    return ReadRow();
}

long KVQUERY::MoveTo(long record) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (record < 1) return KV_SETERROR(ERR_END_OF_FILE);
    long row = record;
    for (long gone : deleted)
        if (gone <= row) ++row;
    return ReadResultRow(row);
}

long KVQUERY::MoveNext() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long row = current + 1;
    while (deleted.count(row)) ++row;
    return ReadResultRow(row);
}

long KVQUERY::MovePrev() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long row = current - 1;
    while (row > 0 && deleted.count(row)) --row;
    return ReadResultRow(row);
}

long KVQUERY::MoveFirst() { return MoveTo(1); }

long KVQUERY::MoveLast() {
    long n = 0;
    if (long rc = GetRecordCount(n)) return rc;
    return n ? MoveTo(n) : KV_SETERROR(ERR_END_OF_FILE);
}

long KVQUERY::GetPosition(long& record) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    record = current;
    for (long gone : deleted)
        if (gone < current) --record;
    return 0;
}

long KVQUERY::GetRecordCount(long& out) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long rows = 0;
    if (long rc = cursor->GetRowCount(rows)) return rc;
    out = rows - long(deleted.size());
    return 0;
}

long KVQUERY::GetColumnValue(const char* columnName, KVSTRING& out) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    KVQUERYCOLUMN* c = FindColumn(columnName);
    if (!c) return SetErrorText("Invalid column name '%s'.", columnName ? columnName : "");
    if (long rc = ComputeColumn(c)) return rc;
    if (!c->value) return out.Str("");
    return c->value->ToEditString(out);
}

// ---------------------------------------------------------------------------
// Writing back

namespace {

KVQUERYSOURCETABLE* Base(KVGLISTITEM* n) { return KVLIST<KVQUERYSOURCETABLE>::DataOf(n); }

// Connects the base table's own statement.
long Attach(KVQUERYSOURCETABLE* b) {
    if (!b->db) {
        b->db = new (std::nothrow) KVDB;
        if (!b->db) return KV_SETERROR(ERR_NO_MEMORY);
    }
    if (b->db->connection) return 0;
    return b->db->Connect(b->dataSource.Str());
}

void Release(KVQUERYSOURCETABLE* b) {
    if (!b->db) return;
    KVSAVEDERROR saved;
    b->db->Close();
    b->db->Disconnect();
    saved.Restore();
}

// A column that takes part in the WHERE text of a row check: memo and
// binary values are compared after fetching only.
bool Comparable(KVQUERYCOLUMN* c) {
    short type = c->originalValue ? c->originalValue->Type() : DATATYPE_STRING;
    if (type == DATATYPE_BINARY) return false;
    return type != DATATYPE_STRING || (c->size >= 1 && c->size <= 254);
}

// The column list and the WHERE text of a base table's row.
long RowSelection(KVQUERY* q, KVQUERYSOURCETABLE* b, bool withRowId, std::string& list, std::string& where) {
    list.clear();
    where.clear();
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->baseTable != b || c->inGrid) continue;
        if (c->isRowId) {
            if (withRowId) list += std::string(list.empty() ? "" : ",") + c->baseColumn.Str();
            continue;
        }
        list += std::string(list.empty() ? "" : ",") + c->baseColumn.Str();
        if (!Comparable(c)) continue;
        KVSTRING literal;
        if (long rc = b->db->SqlValue(*c->originalValue, literal)) return rc;
        where += std::string(where.empty() ? "" : " AND ") + c->baseColumn.Str() +
                 (c->originalValue->IsNull() ? " IS " : " = ") + literal.Str();
    }
    return 0;
}

// Fetches rows until one whose columns read back equal the original
// values; message when none does.
long FindMatchingRow(KVQUERY* q, KVQUERYSOURCETABLE* b, const char* message) {
    for (;;) {
        if (long rc = b->db->GetNext()) {
            if (rc != ERR_END_OF_FILE) return rc;
            return SetErrorText("%s", message);
        }
        bool same = true;
        long column = 0;
        for (KVGLISTITEM* n = q->columns.First(); n && same; n = n->next) {
            KVQUERYCOLUMN* c = Col(n);
            if (c->baseTable != b || c->inGrid || c->isRowId) continue;
            KVSTRING* read = nullptr;
            if (long rc = KVSTRING::Create(&read, c->originalValue->Type(), 0)) return rc;
            long rc = b->db->GetColumn(++column, *read);
            same = rc == 0 && read->Comp(c->originalValue->Str()) == 0;
            delete read;
            if (rc) return rc;
        }
        if (same) return 0;
    }
}

// The base tables that the edit of the current record touches.
void MarkInUse(KVQUERY* q) {
    for (KVGLISTITEM* n = q->baseTables.First(); n; n = n->next) Base(n)->inUse = 0;
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->visible && !c->readOnly && c->baseTable) c->baseTable->inUse = 1;
    }
}

// "INSERT INTO table (names) VALUES (literals)" from the columns' current
// (or, with original set, original) values that are not empty.
long InsertStatement(KVQUERY* q, KVQUERYSOURCETABLE* b, KVDB& db, bool original, std::string& sql) {
    std::string names, values;
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->baseTable != b || c->inGrid || c->isRowId) continue;
        KVSTRING* v = original ? c->originalValue : c->value;
        if (!v || v->IsNull()) continue;
        KVSTRING literal;
        if (long rc = db.SqlValue(*v, literal)) return rc;
        names += std::string(names.empty() ? "" : ",") + c->baseColumn.Str();
        values += std::string(values.empty() ? "" : ",") + literal.Str();
    }
    sql = names.empty() ? "" : "INSERT INTO " + std::string(b->physicalName.Str()) + " (" + names + ") VALUES (" +
                                   values + ")";
    return 0;
}

} // namespace

long KVQUERY::SetColumnValue(const char* columnName, const KVSTRING& newValue) {
    KVQUERYCOLUMN* found = FindColumn(columnName);
    if (!found) return SetErrorText("Invalid column name '%s'.", columnName ? columnName : "");
    if (found->readOnly) return SetErrorText("Column '%s' is read only.", columnName);
    if (!found->baseTable) return found->value ? found->value->Str(newValue.Str()) : 0;
    // Every column showing the same field of the same table stays equal.
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->baseTable != found->baseTable || c->baseColumn.IComp(found->baseColumn.Str()) != 0 || !c->value)
            continue;
        if (long rc = c->value->Str(newValue.Str())) return rc;
        c->computing = 2;
    }
    return 0;
}

long KVQUERY::LockRecord() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    MarkInUse(this);
    for (KVGLISTITEM* n = baseTables.First(); n; n = n->next) {
        KVQUERYSOURCETABLE* b = Base(n);
        if (!b->inUse) continue;
        std::string list, where;
        long rc = Attach(b);
        if (!rc) rc = RowSelection(this, b, false, list, where);
        if (!rc) {
            bool rowId = false;
            for (KVGLISTITEM* m = columns.First(); m; m = m->next)
                rowId = rowId || (Col(m)->baseTable == b && Col(m)->isRowId && !Col(m)->inGrid);
            std::string sql = "SELECT " + list + (rowId ? ",ROWID" : "") + " FROM " + b->physicalName.Str() +
                              (where.empty() ? "" : " WHERE " + where) + " FOR UPDATE OF " + list;
            rc = b->lockWhere.Str(where.c_str());
            if (!rc) rc = b->db->Open(sql.c_str(), 0);
        }
        if (!rc) rc = FindMatchingRow(this, b, QUERY_RECORD_CHANGED);
        if (rc) {
            KVSAVEDERROR saved;
            CancelEdit();
            saved.Restore();
            return rc;
        }
    }
    return 0;
}

long KVQUERY::CancelEdit() {
    for (KVGLISTITEM* n = baseTables.First(); n; n = n->next) {
        KVQUERYSOURCETABLE* b = Base(n);
        if (!b->inUse) continue;
        Release(b);
        b->inUse = 0;
    }
    return 0;
}

long KVQUERY::UpdateRecord() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long rc = 0;
    for (KVGLISTITEM* n = baseTables.First(); !rc && n; n = n->next) {
        KVQUERYSOURCETABLE* b = Base(n);
        if (!b->inUse || !b->db || !b->db->statement) continue;
        DataSourceKind k = DATASOURCE_DBASE;
        rc = b->db->GetConnectionType(k);
        if (rc) break;
        if (k != DATASOURCE_DBASE) {
            long column = 0;
            for (KVGLISTITEM* m = columns.First(); !rc && m; m = m->next) {
                KVQUERYCOLUMN* c = Col(m);
                if (c->baseTable == b && !c->inGrid && !c->isRowId) rc = b->db->SetColumn(++column, *c->value);
            }
            if (!rc) rc = b->db->SaveRow();
            continue;
        }
        // dBASE rewrites a row by deleting it and inserting it anew: both
        // in one transaction, so that a refused insert loses nothing.
        KVDB insert;
        std::string sql;
        rc = insert.Connect(b->dataSource.Str());
        if (!rc) rc = InsertStatement(this, b, insert, false, sql);
        if (!rc) rc = b->db->BeginTrans();
        if (rc) {
            KVSAVEDERROR saved;
            insert.Disconnect();
            saved.Restore();
            break;
        }
        rc = b->db->DeleteRow();
        if (!rc && !sql.empty()) rc = insert.Execute(sql.c_str());
        if (rc) {
            KVSAVEDERROR saved;
            b->db->Rollback();
            saved.Restore();
            std::string message = GetErrorText();
            long code = rc;
            SetErrorText("%s", message.c_str());
            rc = code;
        } else {
            rc = b->db->Commit();
        }
        KVSAVEDERROR saved;
        insert.Disconnect();
        saved.Restore();
    }
    {
        KVSAVEDERROR saved;
        CancelEdit();
        saved.Restore();
    }
    if (rc) return rc;
    // The row as the data source now holds it is what the next edit checks.
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->value && c->originalValue && c->baseTable && !c->isRowId)
            if (long r = c->originalValue->Copy(*c->value)) return r;
    }
    ++rowsUpdated;
    return 0;
}

long KVQUERY::InsertRecord() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    MarkInUse(this);
    std::vector<std::pair<KVQUERYSOURCETABLE*, std::string>> inserts;
    long rc = 0;
    for (KVGLISTITEM* n = baseTables.First(); !rc && n; n = n->next) {
        KVQUERYSOURCETABLE* b = Base(n);
        if (!b->inUse) continue;
        std::string sql;
        rc = Attach(b);
        if (!rc) rc = InsertStatement(this, b, *b->db, false, sql);
        if (!rc && !sql.empty()) inserts.emplace_back(b, sql);
    }
    for (auto& [b, sql] : inserts) {
        if (rc) break;
        rc = b->db->BeginTrans();
        if (!rc) rc = b->db->Execute(sql.c_str());
    }
    for (auto& [b, sql] : inserts) {
        if (rc) break;
        rc = b->db->Commit();
    }
    if (rc) {
        std::string message = GetErrorText();
        for (auto& [b, sql] : inserts) {
            KVSAVEDERROR saved;
            b->db->Rollback();
            saved.Restore();
        }
        SetErrorText("%s", message.c_str());
    }
    {
        KVSAVEDERROR saved;
        CancelEdit();
        saved.Restore();
    }
    if (rc) return rc;
    ++rowsInserted;
    return 0;
}

long KVQUERY::DeleteRecord() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    MarkInUse(this);
    long rc = 0;
    for (KVGLISTITEM* n = baseTables.First(); !rc && n; n = n->next) {
        KVQUERYSOURCETABLE* b = Base(n);
        if (!b->inUse) continue;
        std::string list, where;
        rc = Attach(b);
        if (!rc) rc = RowSelection(this, b, false, list, where);
        if (!rc) {
            std::string sql = "SELECT " + list + " FROM " + b->physicalName.Str() + (where.empty() ? "" : " WHERE " + where);
            rc = b->db->Open(sql.c_str(), 0);
        }
        if (!rc) rc = FindMatchingRow(this, b, QUERY_RECORD_CHANGED_DELETE);
        if (!rc) rc = b->db->DeleteRow();
        Release(b);
        b->inUse = 0;
    }
    if (rc) return rc;
    deleted.insert(current);
    return 0;
}
