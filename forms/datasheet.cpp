// Datasheets: the columns a table or query shows, and the form that shows
// them in the spreadsheet view.
#include "forms/datasheet.h"

#include <cstring>
#include <string>

#include "data/query.h"
#include "data/querykind.h"
#include "data/table.h"
#include "forms/form.h"
#include "foundation/errors.h"

long QueryColumnNames(KVDATABASE* db, const char* source, std::vector<std::string>* names) {
    names->clear();
    // A table shows every column of its definition.
    if (QueryCatalog()) {
        KVQUERYTABLEDEF table;
        if (QueryCatalog()->LoadTable(db, source, table) == 0) {
            for (KVGLISTITEM* i = table.columns.First(); i; i = i->next)
                names->push_back(KVLIST<KVQUERYTABLECOLUMN>::DataOf(i)->name.Str());
            return 0;
        }
        ClearError();
    }
    KVQUERY* q = nullptr;
    if (long rc = QueryFromRecordSource(db, source, &q)) return rc;
    // Only the columns the query shows: its joins, criteria and hidden
    // totals have columns of their own that the result does not hold.
    for (KVGLISTITEM* i = q->columns.First(); i; i = i->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(i);
        if (c->visible && strcmp(c->name.Str(), "*") != 0) names->push_back(c->name.Str());
    }
    delete q;
    return 0;
}

long OpenDatasheet(KVDATABASE* db, const char* kindName, const char* source, const char* shown, KVAPPOBJECT* owner) {
    std::vector<std::string> columns;
    if (long rc = QueryColumnNames(db, source, &columns)) return rc;
    KVFORM* form = nullptr;
    if (long rc = KVFORM::New(&form, source, 0, db)) return rc;
    form->source.Str(source);
    if (owner) form->owner = owner;
    form->title.Str((std::string(kindName) + ": " + (shown ? shown : source)).c_str());
    form->view = FORM_VIEW_SPREADSHEET;
    form->defaultView.Int(FORM_VIEW_SPREADSHEET);
    KVFORMSECTION* detail = nullptr;
    long rc = form->AddSection(&detail, SECTION_DETAIL, 100);
    // A table's columns lend their controls what the datasheet shows and
    // checks of them: validation rule and text, format, default value, the
    // description on the status bar, numbers right-aligned and texts no
    // longer than the column holds.
    const KVTABLE* table =
        owner && owner->GetType() == OBJECT_TABLE ? static_cast<const KVTABLE*>(owner) : nullptr;
    for (const std::string& name : columns) {
        KVFORMCTL* c = nullptr;
        KVSTRING bound;
        if (rc == 0) rc = KVQUERY::QuoteName(bound, name.c_str());
        if (rc == 0) rc = detail->AddEntry(&c, name.c_str(), 0, 0, 100, 20, bound.Str(), 0);
        const KVCOLUMN* column = rc == 0 && table ? table->FindColumn(name.c_str()) : nullptr;
        if (!column) continue;
        if (!column->validationRule.IsNull()) {
            c->validationRule.Copy(column->validationRule);
            c->validationText.Copy(column->validationText);
        }
        if (!column->format.IsNull()) c->format.Copy(column->format);
        if (!column->defaultValue.IsNull()) c->defaultValue.Copy(column->defaultValue);
        if (!column->description.IsNull()) c->statusBarText.Copy(column->description);
        if (column->type.Int() == DATATYPE_NUMBER) c->alignment.Int(ALIGN_RIGHT);
        if (column->type.Int() == DATATYPE_STRING && column->length.Int() > 0) c->length.Int(column->length.Int());
    }
    if (rc == 0) rc = form->Display();
    if (rc) DiscardForm(form);
    return rc;
}

long OpenTableDatasheet(KVDATABASE* db, const char* name) {
    // The datasheet belongs to the table: it is found, closed and designed
    // as that table, and the table goes with its window.
    KVTABLE* table = nullptr;
    if (long rc = LoadTable(db, name, &table)) return rc;
    const std::string stored = table->GetName();
    long rc = OpenDatasheet(db, "Table", stored.c_str(), nullptr, table);
    if (rc) {
        KVSAVEDERROR saved;
        delete table;
        saved.Restore();
    }
    return rc;
}
long OpenQueryDatasheet(KVDATABASE* db, const char* name) {
    KVQUERY* query = nullptr;
    if (long rc = LoadQuery(db, name, &query)) return rc;
    long rc = ShowQueryDatasheet(query);
    if (rc) {
        KVSAVEDERROR saved;
        delete query;
        saved.Restore();
    }
    return rc;
}


long ShowQueryDatasheet(KVQUERY* query) {
    // The datasheet opens its own cursor through the record source.
    const std::string name = query->GetName() ? query->GetName() : "";
    return OpenDatasheet(query->database, "Query", name.c_str(), nullptr, query);
}

long ShowDesignedQueryDatasheet(KVQUERY* query) {
    KVSTRING sql;
    if (long rc = query->GetSQL(sql)) return rc;
    const std::string name = query->GetName() && *query->GetName() ? query->GetName() : "Query";
    return OpenDatasheet(query->database, "Query", sql.Str(), name.c_str(), query);
}
