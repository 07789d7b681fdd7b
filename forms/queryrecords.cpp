// The forms' record source over a KVQUERY: columns numbered in the query's
// column order, values in edit form, writes through the query's cursor.
#include "forms/queryrecords.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

#include "data/query.h"
#include "forms/form.h"
#include "foundation/errors.h"

namespace {

// Leading white space is skipped and case ignored, and the character after the six letters must
// not continue a word: "  Select * from t" is a statement, while "selection" and "select_old" are
// names. text[6] is read only once six letters have matched, so it is at worst the terminator. The
// text must not be null.
bool IsSelectText(const char* text) {
    while (*text && isspace(static_cast<unsigned char>(*text))) ++text;
    return strncasecmp(text, "select", 6) == 0 && !isalnum(static_cast<unsigned char>(text[6])) && text[6] != '_';
}

// Column numbers are places in q_->columns counted from 1. FindColumn hands them out and Column
// turns them back into columns, so a number holds only as long as the order of that list stays the
// same.
class KVQUERYRECORDS : public KVRECORDSOURCE {
public:
    // Takes the query over: the destructor deletes it, so whoever made it must not.
    KVQUERYRECORDS(KVQUERY* query) : q_(query) {}
    ~KVQUERYRECORDS() override { delete q_; }

    long AddCriteria(const char* column, const char* value) override {
        return q_->AddCriteria(column, KVSTRING(value ? value : ""));
    }
    long Open() override {
        if (long rc = q_->Open(0)) return rc;
        // Positioned on the first record, as forms expect; an empty result
        // has none.
        long rc = q_->MoveTo(1);
        // An empty result is a successful open. The end-of-file error is cleared as well as the
        // return code, so that no stale error is left behind a 0; other errors of the move are
        // returned.
        if (rc == ERR_END_OF_FILE) {
            ClearError();
            rc = 0;
        }
        return rc;
    }
    // Closing a source that is not open does nothing and gives 0.
    long Close() override { return q_->IsOpen() ? q_->Close() : 0; }
    long MoveTo(long record) override { return q_->MoveTo(record); }
    long MoveNext() override { return q_->MoveNext(); }
    long GetPosition(long* record) override { return q_->GetPosition(*record); }
    long GetRecordCount(long* count) override { return q_->GetRecordCount(*count); }
    // An unknown name is no error: the result is 0 with *column at 0, and the type and read-only
    // flag keep their defaults of text and read-only. Callers must test *column, not the return
    // code.
    long FindColumn(const char* name, long* column, long* type, long* readOnly) override {
        *column = 0;
        *type = DATATYPE_STRING;
        *readOnly = 1;
        KVQUERYCOLUMN* c = q_->FindColumn(name);
        if (!c) return 0;
        long n = 1;
        for (KVGLISTITEM* i = q_->columns.First(); i; i = i->next, ++n)
            if (KVLIST<KVQUERYCOLUMN>::DataOf(i) == c) *column = n;
        *type = c->ValueType();
        *readOnly = c->readOnly;
        return 0;
    }
    long GetColumnValue(long column, KVSTRING& out) override {
        KVQUERYCOLUMN* c = Column(column);
        // Column 0, which FindColumn gives for an unknown name, ends here as an error, as does a
        // number past the last column.
        if (!c) return SetErrorText("Invalid column number %ld.", column);
        return q_->GetColumnValue(c->name.Str(), out);
    }
    long SetColumnValue(long column, const KVSTRING& value) override {
        KVQUERYCOLUMN* c = Column(column);
        if (!c) return SetErrorText("Invalid column number %ld.", column);
        return q_->SetColumnValue(c->name.Str(), value);
    }
    long LockRecord() override { return q_->LockRecord(); }
    long CancelEdit() override { return q_->CancelEdit(); }
    long UpdateRecord() override { return q_->UpdateRecord(); }
    long InsertRecord() override { return q_->InsertRecord(); }
    long DeleteRecord() override { return q_->DeleteRecord(); }
    // Reports the first column in list order that has a sort direction; with none, the column is
    // empty and the direction 0. Deleted rows do not count as a change, since removing a row
    // leaves the others in their order.
    long GetOrder(KVSTRING& column, long* direction, long* byteOrder, long* changed) override {
        *direction = 0;
        // The data sources' collations are not known to follow the bytes of
        // the values, so searches do not bisect.
        *byteOrder = 0;
        *changed = q_->rowsInserted != 0 || q_->rowsUpdated != 0;
        column.Str("");
        for (KVGLISTITEM* i = q_->columns.First(); i; i = i->next) {
            KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(i);
            if (c->sort != 0) {
                *direction = c->sort;
                return column.Str(c->name.Str());
            }
        }
        return 0;
    }

private:
    // Walks the list on every call, so the cost of reading a value grows with the column's place.
    // Numbers below 1 never match and give null.
    KVQUERYCOLUMN* Column(long number) {
        long n = 1;
        for (KVGLISTITEM* i = q_->columns.First(); i; i = i->next, ++n)
            if (n == number) return KVLIST<KVQUERYCOLUMN>::DataOf(i);
        return nullptr;
    }
    KVQUERY* q_;
};

} // namespace

namespace {

// The statement of a Source: select text as it stands, a name quoted as a
// name so that it cannot change the statement.
long SourceStatement(const char* source, std::string& sql) {
    // A null source is read as empty text, which is no select statement, so the assignment below
    // never sees null.
    if (IsSelectText(source ? source : "")) {
        sql = source;
        return 0;
    }
    const std::string text = source ? source : "";
    // A name with a bracket is refused before it is quoted, and so is an empty or null one, which
    // would leave FROM without a table.
    if (text.empty() || text.find_first_of("[]") != std::string::npos)
        return SetErrorText("Invalid record source '%s'.", text.c_str());
    KVSTRING name;
    if (long rc = KVQUERY::QuoteName(name, text.c_str())) return rc;
    sql = std::string("SELECT * FROM ") + name.Str();
    return 0;
}

} // namespace

// The query is made here but not opened, which leaves the caller room to call AddCriteria before
// Open. On failure *out stays null.
long OpenQueryRecordSource(KVDATABASE* db, const char* source, KVRECORDSOURCE** out) {
    *out = nullptr;
    std::string sql;
    if (long rc = SourceStatement(source, sql)) return rc;
    KVQUERY* q = nullptr;
    if (long rc = KVQUERY::Create(&q, "", sql.c_str(), db)) return rc;
    *out = new KVQUERYRECORDS(q);
    return 0;
}

long QueryColumnNames(KVDATABASE* db, const char* source, std::vector<std::string>* names) {
    names->clear();
    std::string sql;
    // This also refuses a null or empty source, so the code below can use source as it is.
    if (long rc = SourceStatement(source, sql)) return rc;
    // A table shows every column of its definition.
    if (!IsSelectText(source) && QueryCatalog()) {
        KVQUERYTABLEDEF table;
        if (QueryCatalog()->LoadTable(db, source, table) == 0) {
            for (KVGLISTITEM* i = table.columns.First(); i; i = i->next)
                names->push_back(KVLIST<KVQUERYTABLECOLUMN>::DataOf(i)->name.Str());
            return 0;
        }
        // The name may be that of a stored query rather than a table, so a failed table load is
        // forgotten and the query tried instead.
        ClearError();
    }
    KVQUERY* q = nullptr;
    if (long rc = KVQUERY::Create(&q, "", sql.c_str(), db)) return rc;
    for (KVGLISTITEM* i = q->columns.First(); i; i = i->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(i);
        // A column still named "*" stands for a whole table and names no single column that a
        // control could be bound to.
        if (strcmp(c->name.Str(), "*") != 0) names->push_back(c->name.Str());
    }
    delete q;
    return 0;
}

long OpenDatasheet(KVDATABASE* db, const char* kindName, const char* source) {
    std::vector<std::string> columns;
    if (long rc = QueryColumnNames(db, source, &columns)) return rc;
    KVFORM* form = nullptr;
    if (long rc = KVFORM::New(&form, source, 0, db)) return rc;
    form->source.Str(source);
    form->title.Str((std::string(kindName) + ": " + source).c_str());
    form->view = FORM_VIEW_SPREADSHEET;
    form->defaultView.Int(FORM_VIEW_SPREADSHEET);
    KVFORMSECTION* detail = nullptr;
    // From here rc carries the first failure past the remaining steps down to DiscardForm, so a
    // half-built form is never displayed or leaked.
    long rc = form->AddSection(&detail, SECTION_DETAIL, 100);
    for (const std::string& name : columns) {
        KVFORMCTL* c = nullptr;
        KVSTRING bound;
        // The control keeps the bare column name, while its source is the quoted one, so that a
        // name with blanks still reads as one column.
        if (rc == 0) rc = KVQUERY::QuoteName(bound, name.c_str());
        if (rc == 0) rc = detail->AddEntry(&c, name.c_str(), 0, 0, 100, 20, bound.Str(), 0);
    }
    if (rc == 0) rc = form->Display();
    // Only a failure discards the form; once displayed, it belongs to its window.
    if (rc) DiscardForm(form);
    return rc;
}

long OpenTableDatasheet(KVDATABASE* db, const char* name) { return OpenDatasheet(db, "Table", name); }
long OpenQueryDatasheet(KVDATABASE* db, const char* name) { return OpenDatasheet(db, "Query", name); }

void InstallQueryRecordSources() { SetRecordSourceOpener(&OpenQueryRecordSource); }
