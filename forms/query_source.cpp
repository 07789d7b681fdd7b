// The record source over a query's record cursor.  Layer: forms; calls data.
#include "forms/query_source.h"

#include <new>

#include "data/query.h"
#include "foundation/errors.h"

namespace {

// Columns are numbered by their place in the query's column list, from 1.
class KVQUERYRECORDSOURCE : public KVRECORDSOURCE {
public:
    explicit KVQUERYRECORDSOURCE(KVQUERY* q) : q_(q) {}
    ~KVQUERYRECORDSOURCE() override {
        if (q_->IsOpen()) {
            KVSAVEDERROR saved;
            q_->Close();
            saved.Restore();
        }
        delete q_;
    }
    long AddCriteria(const char* column, const char* value) override {
        return q_->AddCriteria(column, KVSTRING(value));
    }
    // The query writes its ORDER BY from the sorted columns in column
    // order: each key's column takes its direction and moves to just after
    // the key before it, ahead of the columns the query sorted itself.
    long AddSort(const char* column, long direction) override {
        KVQUERYCOLUMN* c = q_->FindColumn(column);
        if (!c) return SetErrorText("Unknown column name '%s'.", column);
        c->sort = direction < 0 ? -1 : 1;
        if (long rc = q_->MoveColumn(c, lastKey_)) return rc;
        lastKey_ = c;
        return 0;
    }
    long Open() override {
        if (long rc = q_->Open(0)) return rc;
        long rc = q_->MoveFirst();
        if (rc == ERR_END_OF_FILE) {
            ClearError();
            return 0;
        }
        return rc;
    }
    long Close() override { return q_->IsOpen() ? q_->Close() : 0; }
    long MoveTo(long record) override { return q_->MoveTo(record); }
    long MoveNext() override { return q_->MoveNext(); }
    long GetPosition(long* record) override { return q_->GetPosition(*record); }
    long GetRecordCount(long* count) override { return q_->GetRecordCount(*count); }
    long FindColumn(const char* name, long* column, long* type, long* readOnly) override {
        *column = 0;
        KVQUERYCOLUMN* c = q_->FindColumn(name);
        if (!c) return 0;
        *column = q_->columns.Index(q_->columns.Find(c)) + 1;
        *type = c->ValueType();
        *readOnly = c->readOnly;
        return 0;
    }
    long GetColumnValue(long column, KVSTRING& out) override {
        KVQUERYCOLUMN* c = Column(column);
        if (!c) return SetErrorText("Invalid column number.");
        if (long rc = q_->ComputeColumn(c)) return rc;
        return c->value ? c->value->ToEditString(out) : out.Str("");
    }
    long SetColumnValue(long column, const KVSTRING& value) override {
        KVQUERYCOLUMN* c = Column(column);
        if (!c) return SetErrorText("Invalid column number.");
        return q_->SetColumnValue(c->name.Str(), value);
    }
    long LockRecord() override { return q_->LockRecord(); }
    long CancelEdit() override { return q_->CancelEdit(); }
    long UpdateRecord() override { return q_->UpdateRecord(); }
    long InsertRecord() override { return q_->InsertRecord(); }
    long DeleteRecord() override { return q_->DeleteRecord(); }

private:
    KVQUERYCOLUMN* Column(long column) const { return q_->columns.At(column - 1); }
    KVQUERY* q_;
    KVQUERYCOLUMN* lastKey_ = nullptr;   // the sort key AddSort placed last
};

} // namespace

long OpenQueryRecordSource(KVDATABASE* db, const char* source, KVRECORDSOURCE** out) {
    *out = nullptr;
    KVQUERY* q = nullptr;
    if (long rc = QueryFromRecordSource(db, source, &q)) return rc;
    auto* s = new (std::nothrow) KVQUERYRECORDSOURCE(q);
    if (!s) {
        delete q;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    *out = s;
    return 0;
}
