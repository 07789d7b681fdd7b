// Queries as a kind of the object store.  Layer: data; calls shell and
// foundation.
#include "data/querykind.h"

#include <string>

#include "data/query.h"
#include "foundation/errors.h"
#include "shell/database.h"

namespace {

KVQUERYDATASHEET g_datasheet = nullptr;

void Discard(KVQUERY* q) {
    KVSAVEDERROR saved;
    delete q;
    saved.Restore();
}

// A select query as its datasheet, an action query run to its end.
long Run(KVQUERY* q) {
    if (q->Kind() == QUERY_SELECT) {
        long rc = g_datasheet ? g_datasheet(q) : SetErrorText("Datasheets are not available in this version.");
        if (rc) Discard(q);
        return rc;
    }
    long rc = q->Open(0);
    if (rc == 0 && q->IsOpen()) rc = q->Close();
    Discard(q);
    return rc;
}

class KVQUERYKIND : public KVOBJECTKIND {
public:
    KVQUERYKIND() : KVOBJECTKIND(OBJECT_QUERY) {}

    // A new query on the SQL text (empty for a blank one) in its designer.
    long DesignNew(KVDATABASE* db, const char* sql) override {
        KVQUERY* q = nullptr;
        if (long rc = KVQUERY::Create(&q, "", sql ? sql : "", db)) return rc;
        long rc = q->Design();
        if (rc) Discard(q);
        return rc;
    }

    long Design(KVDATABASE* db, const char* name) override {
        KVQUERY* q = nullptr;
        if (long rc = LoadQuery(db, name, &q)) return rc;
        long rc = q->Design();
        if (rc) Discard(q);
        return rc;
    }

    long Open(KVDATABASE* db, const char* name) override {
        KVQUERY* q = nullptr;
        if (long rc = LoadQuery(db, name, &q)) return rc;
        return Run(q);
    }

    // The RunSQL action: a query named "TMP" on the statement.
    long RunSQL(KVDATABASE* db, const char* sql) override {
        KVQUERY* q = nullptr;
        if (long rc = KVQUERY::Create(&q, "TMP", sql ? sql : "", db)) return rc;
        return Run(q);
    }

    // A pasted record must read as a query before it is stored.
    long PreparePaste(KVDATABASE* db, KVSTRING& record) override {
        KVQUERY* q = nullptr;
        if (long rc = KVQUERY::FromRecord(&q, record, db)) return rc;
        Discard(q);
        return 0;
    }
};

KVQUERYKIND g_queries;

} // namespace

long LoadQuery(KVDATABASE* db, const char* name, KVQUERY** out) {
    *out = nullptr;
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    KVSTRING record;
    long position = 0;
    if (long rc = db->FindObjectAt(OBJECT_QUERY, name, record, &position)) return rc;
    KVQUERY* q = nullptr;
    if (long rc = KVQUERY::FromRecord(&q, record, db)) return rc;
    if (long rc = q->recordNumber.Int(position)) {
        Discard(q);
        return rc;
    }
    *out = q;
    return 0;
}

void SetQueryDatasheet(KVQUERYDATASHEET datasheet) { g_datasheet = datasheet; }

void RegisterQueryKind() { SetObjectKind(OBJECT_QUERY, &g_queries); }
void RemoveQueryKind() { SetObjectKind(OBJECT_QUERY, nullptr); }
