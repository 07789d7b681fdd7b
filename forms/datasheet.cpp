// Datasheets: the columns a table or query shows, and the form that shows
// them in the spreadsheet view.
//
// A table's datasheet and a query's are made the same way: the Source is
// read as a query (a table as "SELECT * FROM [name]"), and each column the
// query shows becomes one control.  A column that shows a table column
// (the source field behind it) lends the control that column's format,
// validation rule and text, default value and description; a total or a
// computed column has no table column of its own and lends only its type
// (numbers right-aligned, binary values a bitmap control).
#include "forms/datasheet.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/eval.h"
#include "data/query.h"
#include "data/querykind.h"
#include "data/table.h"
#include "data/token.h"
#include "forms/form.h"
#include "foundation/errors.h"
#include "shell/function.h"

namespace {

// One column of a datasheet: the query column it shows, the column whose
// attributes its control takes, the value type of its cells and the
// control's Source.
struct SHEETCOLUMN {
    KVQUERYCOLUMN* column = nullptr;
    // The table column behind it (the source field's column of the query),
    // null for computed columns.  A total lends only its Format, and a
    // count nothing: the values are not the table column's.
    const KVQUERYCOLUMN* field = nullptr;
    short type = DATATYPE_STRING;
    std::string bound;
};

bool Shown(const KVQUERYCOLUMN* c) {
    // "*" stands for its source's fields, which the query shows themselves.
    return c->visible && !c->name.IsNull() && c->field.Comp("*") != 0 && !c->isRowId;
}

bool CountsNumbers(long totals) {
    return totals == TOTALS_COUNT || totals == TOTALS_SUM || totals == TOTALS_AVG;
}

// Works out the types of a computed column's names while the type of its
// expression is found; a name that is no column of the query (a parameter,
// a form's control) is taken for text and nothing is asked.
struct TYPING {
    KVQUERY* query;
    std::set<const KVQUERYCOLUMN*> open;   // columns being typed, against circles
};
short SheetType(TYPING& typing, KVQUERYCOLUMN* c);

long ResolveType(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result, long* valueType) {
    auto* typing = static_cast<TYPING*>(context);
    KVQUERYCOLUMN* c = typing->query->FindColumn(name);
    *valueType = aggregateKind == AGGREGATE_SUM || aggregateKind == AGGREGATE_AVG || aggregateKind == AGGREGATE_COUNT
                     ? DATATYPE_NUMBER
                 : c ? SheetType(*typing, c)
                     : DATATYPE_STRING;
    return result->text.Str("");
}

// The value type of a column's cells: a count, sum or average is a number;
// a field, or its minimum, maximum or group, is the field's type; a
// computed column has its expression's type (text where that cannot be
// told).
short SheetType(TYPING& typing, KVQUERYCOLUMN* c) {
    if (CountsNumbers(c->totals)) return DATATYPE_NUMBER;
    if (c->source || c->field.Comp("*") == 0 || c->field.IsNull()) return c->ValueType();
    if (!typing.open.insert(c).second) return DATATYPE_STRING;
    KVBTREE<KVSYNTAXNODE>* tree = nullptr;
    long position = 0;
    short type = DATATYPE_STRING;
    // Parsed here rather than by Evaluate, which would show a box for a text
    // it cannot read: the query itself reports that when it runs.
    if (ParseWholeCondition(c->field, position, tree) == 0) {
        KVSTRING value;
        long found = DATATYPE_STRING;
        if (EvalTree(tree, value, found, &typing, AGGREGATE_NONE, ResolveType, 1) == 0)
            type = found == DATATYPE_LONG ? DATATYPE_NUMBER : static_cast<short>(found);
    }
    DeleteSyntaxTree(tree);
    ClearError();
    typing.open.erase(c);
    return type;
}

// The columns the query shows, in its order.  A name that two of them bear
// (the same field of two sources) is bound with its source's name, so that
// each control reads its own column.
long ShownColumns(KVQUERY* q, std::vector<SHEETCOLUMN>* out) {
    out->clear();
    TYPING typing{q, {}};
    for (KVGLISTITEM* i = q->columns.First(); i; i = i->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(i);
        if (!Shown(c)) continue;
        SHEETCOLUMN s;
        s.column = c;
        s.type = SheetType(typing, c);
        if (c->source && c->totals != TOTALS_COUNT) {
            const KVQUERYCOLUMN* field = q->FieldColumn(c);
            s.field = field ? field : c;
        }
        out->push_back(s);
    }
    for (SHEETCOLUMN& s : *out) {
        bool twice = false;
        for (const SHEETCOLUMN& other : *out)
            twice = twice || (&other != &s && other.column->name.IComp(s.column->name.Str()) == 0);
        KVSTRING bound;
        if (twice && s.column->source) {
            if (long rc = KVQUERY::QuoteName(bound, s.column->source->displayName.Str())) return rc;
            if (long rc = bound.Concat(".")) return rc;
        }
        if (long rc = KVQUERY::QuoteName(bound, s.column->name.Str())) return rc;
        s.bound = bound.Str();
    }
    return 0;
}

// The control of one column in the datasheet's Detail section: a bitmap
// control (length 10) for binary values, else a text control as long as
// the column's size; then what its table column lends it.
long AddColumnControl(KVFORMSECTION* detail, const SHEETCOLUMN& s) {
    const KVQUERYCOLUMN* c = s.column;
    KVFORMCTL* control = nullptr;
    long rc = 0;
    if (s.type == DATATYPE_BINARY) {
        rc = detail->AddBitmap(&control, c->name.Str(), 0, 0, 100, 20);
        if (rc == 0) rc = control->source.Str(s.bound.c_str());
        if (rc == 0) rc = control->length.Int(10);
    } else {
        rc = detail->AddEntry(&control, c->name.Str(), 0, 0, 100, 20, s.bound.c_str(), c->size);
    }
    if (rc == 0 && (s.type == DATATYPE_NUMBER)) rc = control->alignment.Int(ALIGN_RIGHT);
    const KVQUERYCOLUMN* field = s.field;
    if (rc || !field) return rc;
    rc = control->format.Str(field->format.Str());
    if (c->totals != TOTALS_WHERE && c->totals != TOTALS_GROUPBY) return rc;
    if (rc == 0) rc = control->validationRule.Str(field->validationRule.Str());
    if (rc == 0) rc = control->validationText.Str(field->validationText.Str());
    if (rc == 0) rc = control->defaultValue.Str(field->defaultValue.Str());
    if (rc == 0) rc = control->statusBarText.Str(field->columnDescription.Str());
    return rc;
}

} // namespace

long OpenDatasheet(KVDATABASE* db, const char* kindName, const char* source, const char* shown, KVAPPOBJECT* owner) {
    // The columns as the query that the form's record source runs has them.
    KVQUERY* parsed = nullptr;
    if (long rc = QueryFromRecordSource(db, source, &parsed)) return rc;
    std::unique_ptr<KVQUERY> query(parsed);
    std::vector<SHEETCOLUMN> columns;
    if (long rc = ShownColumns(query.get(), &columns)) return rc;
    KVFORM* form = nullptr;
    if (long rc = KVFORM::New(&form, source, 0, db)) return rc;
    form->source.Str(source);
    if (owner) form->owner = owner;
    form->title.Str((std::string(kindName) + ": " + (shown ? shown : source)).c_str());
    form->view = FORM_VIEW_SPREADSHEET;
    form->defaultView.Int(FORM_VIEW_SPREADSHEET);
    KVFORMSECTION* detail = nullptr;
    long rc = form->AddSection(&detail, SECTION_DETAIL, 100);
    for (const SHEETCOLUMN& c : columns)
        if (rc == 0) rc = AddColumnControl(detail, c);
    query.reset();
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
