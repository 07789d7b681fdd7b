// The record source over a query's record cursor.  Layer: forms; calls data.
#include "forms/query_source.h"

#include <new>
#include <vector>

#include "data/db.h"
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
    long ReadRecords(long first, long count, const std::vector<long>& columns, std::vector<KVSTRING>& values,
                     long* read) override {
        *read = 0;
        wanted_.clear();
        for (long column : columns) {
            KVQUERYCOLUMN* c = Column(column);
            if (!c) return SetErrorText("Invalid column number.");
            wanted_.push_back(c);
        }
        return q_->ReadRecords(first, count, wanted_, values, *read);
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
    // The order of the query's first sort key.  Its rows stand in the byte
    // order of that column's texts only where the data source sorts text by
    // bytes: a column of a dBASE table (the DB2/2 and Oracle7 sources pad
    // and compare CHAR columns without their trailing blanks, and an
    // expression's type is the engine's), holding text.
    long GetOrder(KVSTRING& column, long* direction, long* byteOrder, long* changed) override {
        *direction = 0;
        *byteOrder = 0;
        *changed = q_->rowsInserted != 0 || q_->rowsUpdated != 0;
        KVQUERYCOLUMN* key = nullptr;
        for (KVGLISTITEM* i = q_->columns.First(); i && !key; i = i->next)
            if (KVLIST<KVQUERYCOLUMN>::DataOf(i)->sort != 0) key = KVLIST<KVQUERYCOLUMN>::DataOf(i);
        if (!key) return column.Str("");
        *direction = key->sort > 0 ? 1 : -1;
        *byteOrder = SortsByBytes(key) ? 1 : 0;
        return column.Copy(key->name);
    }

private:
    KVQUERYCOLUMN* Column(long column) const { return q_->columns.At(column - 1); }
    bool SortsByBytes(const KVQUERYCOLUMN* key) const {
        if (!key->source) return false;
        // The key's type: its own value, or that of the shown column of its
        // name (a hidden copy that sorts may have none).
        bool text = key->value && key->ValueType() == DATATYPE_STRING;
        if (!key->value)
            for (KVGLISTITEM* i = q_->columns.First(); i; i = i->next) {
                const KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(i);
                if (c->value && c->name.IComp(key->name.Str()) == 0) text = c->ValueType() == DATATYPE_STRING;
            }
        const char* connect = !key->source->dataSource.IsNull() ? key->source->dataSource.Str() : q_->dataSource.Str();
        DataSourceKind kind = DATASOURCE_DBASE;
        if (!connect || !*connect || QueryDataSourceKind(connect, kind)) {
            ClearError();
            return false;
        }
        return text && kind == DATASOURCE_DBASE;
    }
    KVQUERY* q_;
    KVQUERYCOLUMN* lastKey_ = nullptr;   // the sort key AddSort placed last
    std::vector<KVQUERYCOLUMN*> wanted_;   // the columns ReadRecords reads, kept between calls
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
