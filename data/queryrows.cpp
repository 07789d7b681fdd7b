// Record sources as list boxes read them: a query made from a record-source
// text, and the row source over its record cursor.  Layer: data; calls shell
// (the current application file), foundation.
#include <cstring>
#include <strings.h>
#include <string>

#include "data/query.h"
#include "foundation/errors.h"
#include "shell/database.h"

// The text is tried as a stored query's name, then as a table's name, then as SQL, so a query
// hides a table of the same name. Without an application file only SQL text can pass. The caller
// owns the query returned.
long QueryFromRecordSource(KVDATABASE* db, const char* source, KVQUERY** out) {
    *out = nullptr;
    const char* text = source ? source : "";
    KVSTRING record;
    if (*text && db && db->FindObject(OBJECT_QUERY, text, record) == 0) {
        KVQUERY* q = nullptr;
        if (long rc = KVQUERY::FromRecord(&q, record, db)) return rc;
        if (q->Kind() != QUERY_SELECT) {
            delete q;
            return KV_SETERROR(ERR_INVALID_DATA_SOURCE);
        }
        *out = q;
        return 0;
    }
    // A failed name lookup is not yet a failure here, so the error it left is cleared before the
    // next reading of the text is tried.
    ClearError();
    std::string sql;
    if (*text && db && db->FindObject(OBJECT_TABLE, text, record) == 0) {
        // A table named Orders becomes "SELECT * FROM [Orders]".
        sql = std::string("SELECT * FROM [") + text + "]";
    } else {
        ClearError();
        // The seven characters include the blank, so "selection" is refused. A null or empty
        // source ends here too.
        if (strncasecmp(text, "select ", 7) != 0) return KV_SETERROR(ERR_INVALID_DATA_SOURCE);
        sql = text;
    }
    return KVQUERY::Create(out, "", sql.c_str(), db);
}

long KVQUERYROWHOST::OpenDataSource(const char* source, KVROWSOURCE** out) {
    *out = nullptr;
    KVDATABASE* db = database;
    if (!db)
        if (long rc = GetCurrentDatabase(&db)) return rc;
    KVQUERY* q = nullptr;
    if (long rc = QueryFromRecordSource(db, source, &q)) return rc;
    // From here on the row source owns the query and deletes it with itself; until then this
    // function has to.
    auto* rows = new (std::nothrow) KVQUERYROWSOURCE(q);
    if (!rows) {
        delete q;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    *out = rows;
    return 0;
}

KVQUERYROWSOURCE::KVQUERYROWSOURCE(KVQUERY* q) : query(q) {
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
        // The order of the list is kept, and the zero-based indexes of ColumnName and ColumnValue
        // count these columns alone.
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        // Grid columns, or the fields a "*" showed.
        if (c->visible && !c->name.IsNull() && c->field.Comp("*") != 0 && !c->isRowId) shown.push_back(c);
    }
}

KVQUERYROWSOURCE::~KVQUERYROWSOURCE() {
    if (query->IsOpen()) {
        // Closing may set an error of its own, which must not replace the one a caller is about to
        // report.
        KVSAVEDERROR saved;
        query->Close();
        saved.Restore();
    }
    delete query;
}

long KVQUERYROWSOURCE::Open() {
    current = false;
    return query->Open(0);
}

long KVQUERYROWSOURCE::Close() {
    current = false;
    return query->IsOpen() ? query->Close() : 0;
}

long KVQUERYROWSOURCE::GetRecordCount(long* count) { return query->GetRecordCount(*count); }

long KVQUERYROWSOURCE::Fill() {
    // The flag goes up again only when every shown column was computed, so ColumnValue gives null
    // rather than a half-filled record.
    current = false;
    for (KVQUERYCOLUMN* c : shown)
        if (long rc = query->ComputeColumn(c)) return rc;
    current = true;
    return 0;
}

long KVQUERYROWSOURCE::MoveTo(long record) {
    if (long rc = query->MoveTo(record)) {
        current = false;
        return rc;
    }
    return Fill();
}

long KVQUERYROWSOURCE::MoveNext() {
    if (long rc = query->MoveNext()) {
        current = false;
        return rc;
    }
    return Fill();
}

const char* KVQUERYROWSOURCE::ColumnName(long index) const {
    return index >= 0 && index < long(shown.size()) ? shown[size_t(index)]->name.Str() : "";
}

// The pointer is to the query column's own value: the caller must not delete it, and the next move
// overwrites what it shows.
const KVSTRING* KVQUERYROWSOURCE::ColumnValue(long index) const {
    if (!current || index < 0 || index >= long(shown.size())) return nullptr;
    return shown[size_t(index)]->value;
}
