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
    count = -1;
    return 0;
}

long KVQUERY::Close() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long rc = cursor->Close();
    long rc2 = cursor->Disconnect();
    delete cursor;
    cursor = nullptr;
    current = 0;
    count = -1;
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

long KVQUERY::MoveTo(long record) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (record < 1) return KV_SETERROR(ERR_END_OF_FILE);
    if (long rc = cursor->GetRow(record)) return rc;
    current = record;
    return ReadRow();
}

long KVQUERY::MoveFirst() { return MoveTo(1); }
long KVQUERY::MoveNext() { return MoveTo(current + 1); }
long KVQUERY::MovePrev() { return MoveTo(current - 1); }
long KVQUERY::MoveLast() {
    long n = 0;
    if (long rc = GetRecordCount(n)) return rc;
    return n ? MoveTo(n) : KV_SETERROR(ERR_END_OF_FILE);
}

long KVQUERY::GetPosition(long& record) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    record = current;
    return 0;
}

long KVQUERY::GetRecordCount(long& out) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (count < 0)
        if (long rc = cursor->GetRowCount(count)) return rc;
    out = count;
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

long KVQUERY::SetColumnValue(const char*, const KVSTRING&) { return NotYet("Changing records of a query"); }
long KVQUERY::LockRecord() { return NotYet("Changing records of a query"); }
long KVQUERY::UpdateRecord() { return NotYet("Changing records of a query"); }
long KVQUERY::CancelEdit() { return 0; }
long KVQUERY::InsertRecord() { return NotYet("Adding records through a query"); }
long KVQUERY::DeleteRecord() { return NotYet("Deleting records through a query"); }
