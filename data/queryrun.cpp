// Running a query: opening a select query's record cursor on the SQL road,
// closing it, query parameters, name resolution for expressions evaluated
// for the query, and the cursor's moves and column values.  Layer: data;
// calls shell (application identifiers), foundation and the access layer.
//
// Without the record cache (querycache.cpp) records are read from the
// statement each time and deletions are remembered in memory.
#include <cstring>
#include <string>
#include <vector>

#include "data/eval.h"
#include "data/query.h"
#include "foundation/errors.h"
#include "data/table.h"
#include "platform/pm/msgbox.h"
#include "shell/database.h"
#include "shell/function.h"
#include "shell/tabulyst.h"

namespace {

KVQUERYCOLUMN* Col(KVGLISTITEM* n) { return KVLIST<KVQUERYCOLUMN>::DataOf(n); }

// The length is tested first, so that empty text never leads to an index of -1.
bool EndsWith(const KVSTRING& text, char last) { return text.Length() && text.Str()[text.Length() - 1] == last; }


} // namespace

// Looks the name up among the answers already given and asks the user only when it is not there.
// The answer is then added to the parameters, so one name used in several expressions, or on every
// row, is asked for once.
long KVQUERY::GetParameter(const char* parameterName, KVSTRING& value, long* valueType) {
    std::string bare(parameterName ? parameterName : "");
    // "[Start]" and "Start" name the same parameter. The size test also keeps front and back away
    // from an empty string.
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
    // The calls that set text or type return nonzero on failure, while Add returns zero, hence its
    // negation. Once added, the entry belongs to the list; if any step before that fails it is
    // deleted here.
    if (!p || p->name.Str(bare.c_str()) || p->text.Str(answer.Str()) || p->type.Int(type) || !parameters.Add(p)) {
        delete p;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    *valueType = type;
    return value.Str(answer.Str());
}

// Finds the column outside the grid that reads the same field of the same source for a grid
// column. Null means that the column has no source, being an expression, or that no such column is
// in the list.
KVQUERYCOLUMN* KVQUERY::FieldColumn(KVQUERYCOLUMN* c) {
    if (!c->source) return nullptr;
    for (KVGLISTITEM* m = columns.First(); m; m = m->next)
        if (!Col(m)->inGrid && Col(m)->source == c->source && Col(m)->field.IComp(c->field.Str()) == 0) return Col(m);
    return nullptr;
}

// Brings the column's value up to date for the current record. The member computing is 0 for not
// yet computed, 1 for being computed and 2 for done. Meeting a 1 means that an expression has come
// back to itself: with A = B + 1 and B = A + 1, computing A asks for B, which asks for A while A
// is still at 1.
long KVQUERY::ComputeColumn(KVQUERYCOLUMN* c) {
    if (c->computing == 2) return 0;
    if (c->computing == 1) return SetErrorText("Circular reference created in source of control '%s'.", c->name.Str());
    c->computing = 1;
    long rc = 0;
    if (c->source) {
        // The source's field column holds the value the cursor read.
        KVQUERYCOLUMN* field = FieldColumn(c);
        // When the field column has not been read, the column's value is left as it was.
        if (field && field != c && c->value) rc = field->computing == 2 ? c->value->Copy(*field->value) : 0;
    } else if (c->field.Comp("*") != 0) {
        KVSTRING computed;
        long type = DATATYPE_STRING;
        // Names in the expression come back through ResolveName, which may compute further columns
        // of this query before this call returns.
        rc = Evaluate(c->field.Str(), computed, type, this, ResolveName, 0);
        if (!rc && c->value) rc = c->value->Copy(computed);
    }
    // The mark is set after a failure too, so an expression is evaluated at most once until
    // ReadRow or OpenSelect sets the column back to 0.
    c->computing = 2;
    return rc;
}

// The callback that Evaluate uses for names, with the query as its context. Application
// identifiers are asked first, then the query's columns, then its parameters. A name that nobody
// knows therefore ends as a question to the user, not as an error.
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
            // With a source part the column must come from the source displayed under that name;
            // without one, the first column of that name is taken.
            if (!sourcePart.IsNull() && !(c->source && c->source->displayName.IComp(sourcePart.Str()) == 0)) continue;
            *valueType = c->ValueType();
            // State 1 is searched last, so this is reached only when no other column of that name
            // could give a value.
            if (state == 1) return SetErrorText("Circular reference created in source of control '%s'.", identifier);
            if (long rc = q->ComputeColumn(c)) return rc;
            if (!c->value) return result->text.Str("");
            return c->value->ToEditString(result->text);
        }
    }
    return q->GetParameter(identifier, result->text, valueType);
}

// A select query stays open for the moves that follow. The action queries run to their end inside
// this call: each opens its own select result, walks it and closes it again. The counts are zeroed
// first, so they tell about this run alone.
long KVQUERY::Open(long readOnly) {
    rowsInserted = rowsUpdated = 0;
    AssignAliases();
    switch (Kind()) {
    case QUERY_SELECT: return OpenSelect(readOnly);
    case QUERY_INSERT: return RunInsert();
    case QUERY_UPDATE: return RunUpdate();
    case QUERY_DELETE: return RunDelete();
    case QUERY_MAKETABLE: return RunMakeTable();
    default: return 0;
    }
}

// Opens the cursor in one of two ways: the data source runs the whole SQL text, or OpenOnClient
// builds a result table and opens that. A non-null cursor is what marks the query as open for the
// moves and for the writing methods.
long KVQUERY::OpenSelect(long readOnly) {
    if (cursor) return SetErrorText("Query already open.");
    if (!sources.First()) return SetErrorText("Query has no tables.");
    cursor = new (std::nothrow) KVDB;
    if (!cursor) return KV_SETERROR(ERR_NO_MEMORY);
    current = 0;
    deleted.clear();
    readPlan_.ready = false;
    long rc = PrepareSources();
    if (!rc) rc = MarkReadOnly();
    if (!rc) rc = cursor->Connect(dataSource.Str());
    // This return leaves the cursor set, so the caller has to call Close before opening again.
    // EndAction does so after a failed OpenAction.
    if (rc) return rc;   // Close releases the cursor
    KVSTRING sql;
    long client = 0;
    // A query with a parent takes the client road in every case, so no SQL text is built for it.
    rc = parent ? 0 : BuildSelectSQL(sql, client);
    if (!rc && (client || parent)) {
        rc = OpenOnClient();
    } else if (!rc) {
        // Joined results that may be written, and every dBASE result, keep
        // a record cache.
        DataSourceKind kind = DATASOURCE_DBASE;
        rc = cursor->GetConnectionType(kind);
        if (!rc && (NeedsCache(readOnly) || kind == DATASOURCE_DBASE)) rc = CacheCreate();
        if (!rc) rc = cursor->Open(sql.Str(), 0);
    }
    if (rc) {
        // From here a failure leaves the query closed and ready to be opened again: temporary
        // sources, cursor, changed SQL names and cache all go. The cleaning calls may set errors
        // themselves, so the first one is saved around them.
        KVSAVEDERROR saved;
        DropTempSources();
        cursor->Close();
        cursor->Disconnect();
        delete cursor;
        cursor = nullptr;
        RestoreSqlNames();
        CacheRemove();
        saved.Restore();
        return rc;
    }
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) Col(n)->computing = 0;
    return 0;
}

// Works in stages: the pass statement reads the sources, ProcessRows puts its rows into the result
// table, totals may turn that into a second table, and the cursor then opens the final statement
// over what is left. The result table has to outlive this call, and Close drops it.
long KVQUERY::OpenOnClient() {
    KVSTRING sql;
    long rc = BuildPassSQL(sql);
    if (!rc) rc = cursor->Open(sql.Str(), 1);
    {
        // The source copies have been read, or never will be.
        KVSAVEDERROR saved;
        // An error of the drop counts only when the pass statement opened; otherwise the earlier
        // error is put back.
        long dropped = DropTempSources();
        if (!rc) rc = dropped;
        else saved.Restore();
    }
    if (!rc) rc = ProcessRows(resultTable);
    if (!rc) rc = cursor->Close();
    if (!rc) rc = cursor->Disconnect();
    // Close works out the same connect string when it drops the result table, so the two must stay
    // alike.
    const char* home = database ? database->connectString.Str() : "DSN=QEDBF;";
    if (!rc) rc = cursor->Connect(home);
    if (!rc && totals) {
        // The name of the first table is put aside because the totals table takes its place in
        // resultTable. The first is dropped after that, and an error of the drop is not reported.
        KVSTRING first(resultTable), second;
        rc = ProcessTotals(second);
        if (!rc) rc = resultTable.Str(second.Str());
        KVSAVEDERROR saved;
        DropPhysicalTable(home, first.Str());
        saved.Restore();
    }
    if (!rc) rc = BuildFinalSQL(sql);
    if (!rc) rc = cursor->Open(sql.Str(), 0);
    // OpenSelect deletes the cursor after a failure, so Close will not get as far as dropping the
    // result table; it has to go here.
    if (rc && !resultTable.IsNull()) {
        KVSAVEDERROR saved;
        DropPhysicalTable(home, resultTable.Str());
        resultTable.SetNull();
        saved.Restore();
    }
    return rc;
}

// Undoes the renaming that CopyToTable does. A null saved name means that the column was not
// renamed, so calling this twice does no harm.
void KVQUERY::RestoreSqlNames() {
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->savedSqlName.IsNull()) continue;
        c->sqlName.Str(c->savedSqlName.Str());
        c->savedSqlName.SetNull();
    }
}

// Every step is carried out even when an earlier one failed, and the first error is the one
// returned. Whatever the result, the query is no longer open afterwards.
long KVQUERY::Close() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long rc = cursor->Close();
    long r = DropTempSources();
    if (!rc) rc = r;
    r = cursor->Disconnect();
    if (!rc) rc = r;
    delete cursor;
    cursor = nullptr;
    current = 0;
    deleted.clear();
    readPlan_.ready = false;
    if (!resultTable.IsNull()) {
        // The name is copied out before the member is cleared. The drop waits until the cursor is
        // closed and disconnected, since its final statement may still be using the table.
        std::string table = resultTable.Str();
        resultTable.SetNull();
        KVSAVEDERROR saved;
        r = DropPhysicalTable(database ? database->connectString.Str() : "DSN=QEDBF;", table.c_str());
        if (!rc) rc = r;
        else saved.Restore();
    }
    RestoreSqlNames();
    CacheRemove();
    return rc;
}

// Sorts the columns by how ReadRow fills them. The lists selected and selectedValues run in
// parallel. The latter holds the columns' value pointers themselves, so the plan has to be made
// again if a column is given another value object.
void KVQUERY::PlanReads() {
    readPlan_.all.clear();
    readPlan_.selected.clear();
    readPlan_.computed.clear();
    readPlan_.selectedValues.clear();
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        readPlan_.all.push_back(c);
        if (c->selected) {
            readPlan_.selected.push_back(c);
            readPlan_.selectedValues.push_back(c->value);
        }
        else if (c->inGrid && c->field.Comp("*") != 0 && !EndsWith(c->field, '*'))
            readPlan_.computed.push_back({c, FieldColumn(c)});
    }
    readPlan_.ready = true;
}

long KVQUERY::ReadRow() {
    // The columns' roles are fixed while the query is open: they are found
    // once, not on every row, and found again should the list change.
    size_t seen = 0;
    // Compares the list with the plan pointer by pointer. With 5 columns planned, a sixth in the
    // list fails the size test at seen = 5, and a list of 4 ends with seen = 4; both lead to a new
    // plan.
    for (KVGLISTITEM* n = columns.First(); n && readPlan_.ready; n = n->next, ++seen)
        readPlan_.ready = seen < readPlan_.all.size() && readPlan_.all[seen] == Col(n);
    if (!readPlan_.ready || seen != readPlan_.all.size()) PlanReads();
    // No value of the previous record may pass for one of this record, so every column starts over
    // before anything is read.
    for (KVQUERYCOLUMN* c : readPlan_.all) c->computing = 0;
    // The selected columns are the statement's, in order, read in one call.
    if (long rc = cursor->ReadColumns(1, readPlan_.selectedValues.data(), long(readPlan_.selectedValues.size())))
        return rc;
    for (KVQUERYCOLUMN* c : readPlan_.selected) {
        // This copy is what RowSelection and FindMatchingRow later look for in the data source, so
        // it must stay as read while value is being edited.
        if (long rc = c->originalValue->Copy(*c->value)) return rc;
        c->computing = 2;
    }
    // The grid's own columns follow from the fields (computed columns keep
    // no original value).
    if (totals) return 0;
    for (const auto& [c, field] : readPlan_.computed) {
        // An earlier expression in this loop may already have asked for this column through
        // ResolveName.
        if (c->computing != 0) continue;
        if (!c->source) {
            if (long rc = ComputeColumn(c)) return rc;
            continue;
        }
        // The source's field column holds the value the cursor read.
        if (field && field != c && c->value && field->computing == 2)
            if (long rc = c->value->Copy(*field->value)) return rc;
        c->computing = 2;
    }
    return 0;
}

// Records count the result's rows that were not deleted through the cursor.
long KVQUERY::ReadResultRow(long row) {
    // The row is the statement's own number, counted from 1, with deleted rows included. A number
    // outside the result is refused before anything moves, so the cursor stays on its record.
    long rows = 0;
    if (long rc = cursor->GetRowCount(rows)) return rc;
    if (row < 1 || row > rows) return KV_SETERROR(ERR_END_OF_FILE);
    if (long rc = cursor->GetRow(row)) return rc;
    current = row;
    return ReadRow();
}

// Turns a record number, which leaves out deleted rows, into the statement's row number. With rows
// 2 and 3 deleted, record 2 starts as row 2, is pushed to 3 and then to 4. This works only when
// the deleted rows are visited in ascending order.
long KVQUERY::MoveTo(long record) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (cached) return CacheMoveTo(record);
    if (record < 1) return KV_SETERROR(ERR_END_OF_FILE);
    long row = record;
    for (long gone : deleted)
        if (gone <= row) ++row;
    return ReadResultRow(row);
}

long KVQUERY::MoveNext() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (cached) return CacheStep(1);
    // After opening, current is 0, so the first MoveNext reads row 1. The loops of the action
    // queries rely on this and do not call MoveFirst.
    long row = current + 1;
    while (deleted.count(row)) ++row;
    return ReadResultRow(row);
}

long KVQUERY::MovePrev() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (cached) return CacheStep(-1);
    // Going back from the first record gives row 0, which ReadResultRow refuses as end of file
    // without changing current.
    long row = current - 1;
    while (row > 0 && deleted.count(row)) --row;
    return ReadResultRow(row);
}

long KVQUERY::MoveFirst() { return MoveTo(1); }

long KVQUERY::MoveLast() {
    // The count already leaves out deleted records, so it is also the last record's number. An
    // empty result gives end of file.
    long n = 0;
    if (long rc = GetRecordCount(n)) return rc;
    return n ? MoveTo(n) : KV_SETERROR(ERR_END_OF_FILE);
}

long KVQUERY::GetPosition(long& record) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (cached) return CachePosition(record);
    // The reverse of the step in MoveTo: with rows 2 and 3 deleted, row 4 is record 4 - 2 = 2. A
    // current row that was itself deleted is not subtracted, so its number is that of the record
    // now in its place.
    record = current;
    for (long gone : deleted)
        if (gone < current) --record;
    return 0;
}

long KVQUERY::GetRecordCount(long& out) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (cached) return CacheCount(out);
    long rows = 0;
    if (long rc = cursor->GetRowCount(rows)) return rc;
    out = rows - long(deleted.size());
    return 0;
}

// Relative moves go through record numbers, so that they skip deleted
// records and land where MoveTo would.
long KVQUERY::MoveBy(long count) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long position = 0;
    if (long rc = GetPosition(position)) return rc;
    return MoveTo(position + count);
}

// Reads the same row again by its own number, which needs no correction for deleted rows. Without
// the cache this replaces values that were set but not saved.
long KVQUERY::Reread() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (cached) return cacheRow > 0 ? CacheReadRow(cacheRow) : KV_SETERROR(ERR_END_OF_FILE);
    return current > 0 ? ReadResultRow(current) : KV_SETERROR(ERR_END_OF_FILE);
}

// One member serves all callers and its text is set afresh each time. The pointer belongs to the
// query and must not be deleted.
KVSTRING* KVQUERY::ErrorValue() {
    errorValue_.Str("#ERROR");
    return &errorValue_;
}

// Never returns null: an unknown column, one without a value or one whose expression fails gives
// "#ERROR". The pointer is to the column's live value and so changes with the next move. On a
// closed query the value is handed out as it stands, without computing.
KVSTRING* KVQUERY::GetValue(const char* columnName) {
    KVQUERYCOLUMN* c = FindColumn(columnName);
    if (!c || !c->value) return ErrorValue();
    if (cursor && ComputeColumn(c)) return ErrorValue();
    return c->value;
}

KVSTRING* KVQUERY::GetOriginalValue(const char* columnName) {
    KVQUERYCOLUMN* c = FindColumn(columnName);
    // A grid column computed from its source's field shows what that field
    // column read.
    if (c && !c->selected && c->inGrid)
        if (KVQUERYCOLUMN* field = FieldColumn(c)) c = field;
    return c && c->originalValue ? c->originalValue : ErrorValue();
}

// Unlike GetValue, this reports failures as error codes and gives a copy in edit form. A column
// without a value object gives empty text.
long KVQUERY::GetColumnValue(const char* columnName, KVSTRING& out) {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    KVQUERYCOLUMN* c = FindColumn(columnName);
    if (!c) return SetErrorText("Invalid column name '%s'.", columnName ? columnName : "");
    if (long rc = ComputeColumn(c)) return rc;
    if (!c->value) return out.Str("");
    return c->value->ToEditString(out);
}

// Reads up to count records for a display without losing the current record or its edits. The
// texts lie record by record: with 3 wanted columns, column 2 of record 1 is at 1 * 3 + 2 = 5, all
// counted from 0. Fewer records than asked for is no error. The vector is never made smaller, so
// callers must go by read and not by its size.
long KVQUERY::ReadRecords(long first, long count, const std::vector<KVQUERYCOLUMN*>& wanted,
                          std::vector<KVSTRING>& out, long& read) {
    read = 0;
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    if (count <= 0) return 0;
    // The current record's values, as read and as set since, are put aside
    // and back: the cursor stays on it without a read.
    struct Kept {
        KVQUERYCOLUMN* column;
        KVSTRING value, original;
        long computing;
    };
    // Everything is put aside before the first move, because ReadRow overwrites values, originals
    // and computing marks alike.
    std::vector<Kept> kept;
    kept.reserve(readPlan_.all.size());
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        kept.push_back({c, {}, {}, c->computing});
        if (c->value) kept.back().value.Copy(*c->value);
        if (c->originalValue) kept.back().original.Copy(*c->originalValue);
    }
    const long keptRow = cached ? cacheRow : current;
    const size_t width = wanted.size();
    if (out.size() < size_t(count) * width) out.resize(size_t(count) * width);
    long rc = MoveTo(first);
    while (rc == 0) {
        for (size_t k = 0; k < width && rc == 0; ++k) {
            KVQUERYCOLUMN* c = wanted[k];
            KVSTRING& text = out[size_t(read) * width + k];
            rc = ComputeColumn(c);
            if (rc == 0) rc = c->value ? c->value->ToEditString(text) : text.Str("");
        }
        // A record counts only when all its columns were computed. Stopping here at the wanted
        // number saves reading one record more.
        if (rc || ++read == count) break;
        rc = MoveNext();
    }
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        rc = 0;
    }
    // The row number is put back directly. The statement itself stays where the reading ended,
    // which does not matter without the cache, since ReadResultRow fetches by row number each
    // time.
    if (cached) cacheRow = keptRow;
    else current = keptRow;
    // The loop goes on after a failed copy, so that the other columns still get their values back;
    // the first error is kept.
    for (Kept& k : kept) {
        if (k.column->value)
            if (long r = k.column->value->Copy(k.value); r && !rc) rc = r;
        if (k.column->originalValue)
            if (long r = k.column->originalValue->Copy(k.original); r && !rc) rc = r;
        k.column->computing = k.computing;
    }
    return rc;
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
    // A table that is still connected is used as it is, so several calls during one edit share a
    // connection.
    if (b->db->connection) return 0;
    return b->db->Connect(b->dataSource.Str());
}

// Closes the statement and the connection but keeps the object for the next Attach. It runs on
// failure paths too, so the error is kept around it.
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
    // Text counts as comparable from 1 to 254 characters of defined size; size 0 or 255 and more
    // is left out of the WHERE text. Types other than text and binary always take part.
    short type = c->originalValue ? c->originalValue->Type() : DATATYPE_STRING;
    if (type == DATATYPE_BINARY) return false;
    return type != DATATYPE_STRING || (c->size >= 1 && c->size <= 254);
}

// The column list and the WHERE text of a base table's row.
long RowSelection(KVQUERY* q, KVQUERYSOURCETABLE* b, bool withRowId, std::string& list, std::string& where) {
    // The columns are listed in list order, without grid columns and row IDs. FindMatchingRow and
    // UpdateRecord count their column numbers by the same conditions, so a change to one of the
    // three must be made in all. The table has to be attached first, since its connection forms
    // the literals.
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
        // A null original needs " IS ", because in SQL a comparison with NULL by " = " is never
        // true and the row would not be found.
        if (long rc = b->db->SqlValue(*c->originalValue, literal)) return rc;
        where += std::string(where.empty() ? "" : " AND ") + c->baseColumn.Str() +
                 (c->originalValue->IsNull() ? " IS " : " = ") + literal.Str();
    }
    return 0;
}

// Fetches rows until one whose columns read back equal the original
// values; message when none does.
long FindMatchingRow(KVQUERY* q, KVQUERYSOURCETABLE* b, const char* message) {
    // The WHERE text leaves out long text and binary values, so several rows may answer it; each
    // is compared in full here. On success the statement stands on the matching row, which is the
    // row that DeleteRow and SaveRow then work on.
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
            // The value is read into the original's own type, so that both sides have the same
            // text form when they are compared.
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
    // The marks are built anew for each edit. A table none of whose columns is both visible and
    // writable stays unmarked, and is then neither locked, written nor deleted from.
    for (KVGLISTITEM* n = q->baseTables.First(); n; n = n->next) Base(n)->inUse = 0;
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->visible && !c->readOnly && c->baseTable) c->baseTable->inUse = 1;
    }
}

// "INSERT INTO table (names) VALUES (literals)" from the columns' current
// (or, with original set, original) values that are not empty.
long InsertStatement(KVQUERY* q, KVQUERYSOURCETABLE* b, KVDB& db, bool original, std::string& sql) {
    // Null values are left out of both lists, which keeps names and values in step. With QTY at 5
    // and NOTE null the text is "INSERT INTO T (QTY) VALUES (5)". When all values are null the
    // text comes back empty, and InsertRecord then leaves the table out.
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

namespace {

// A value of the column's own type (a date's day number) is copied as it
// is; only text of another type is read as that type's text.
long AssignValue(KVSTRING* target, const KVSTRING& value) {
    return target->Type() == value.Type() ? target->Copy(value) : target->Str(value.Str());
}

} // namespace

// Changes the value in memory alone; UpdateRecord or InsertRecord writes it. The original value is
// not touched, because the check of the row in the data source depends on it.
long KVQUERY::SetColumnValue(const char* columnName, const KVSTRING& newValue) {
    KVQUERYCOLUMN* found = FindColumn(columnName);
    if (!found) return SetErrorText("Invalid column name '%s'.", columnName ? columnName : "");
    if (found->readOnly) return SetErrorText("Column '%s' is read only.", columnName);
    // A column without a base table has no other columns to keep equal, and one without a value
    // object ignores the new value.
    if (!found->baseTable) return found->value ? AssignValue(found->value, newValue) : 0;
    // Every column showing the same field of the same table stays equal.
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->baseTable != found->baseTable || c->baseColumn.IComp(found->baseColumn.Str()) != 0 || !c->value)
            continue;
        if (long rc = AssignValue(c->value, newValue)) return rc;
        // Marked as done, so that a later ComputeColumn does not replace the new value with the
        // one that was read.
        c->computing = 2;
    }
    return 0;
}

// Begins an edit by finding and locking the record's row in each base table the edit touches. It
// has to come before UpdateRecord, which writes only to tables whose statement is open. A row
// changed since it was read no longer matches its original values and fails here.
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
            // With QTY at 5 and a long NOTE, the text is "SELECT QTY,NOTE FROM T WHERE QTY = 5 FOR
            // UPDATE OF QTY,NOTE". ROWID goes after the list, so the numbers of the other columns
            // do not shift.
            std::string sql = "SELECT " + list + (rowId ? ",ROWID" : "") + " FROM " + b->physicalName.Str() +
                              (where.empty() ? "" : " WHERE " + where) + " FOR UPDATE OF " + list;
            rc = b->lockWhere.Str(where.c_str());
            if (!rc) rc = b->db->Open(sql.c_str(), 0);
        }
        if (!rc) rc = FindMatchingRow(this, b, QUERY_RECORD_CHANGED);
        if (rc) {
            // When one table cannot be locked, the locks already held on the others are released
            // too, so an edit begins on all of its tables or on none.
            KVSAVEDERROR saved;
            CancelEdit();
            saved.Restore();
            return rc;
        }
    }
    return 0;
}

// Lets go of the statements and locks but leaves the column values as they were set; Reread brings
// back the stored ones. A table not in use is passed over, so a call without an edit has no
// effect.
long KVQUERY::CancelEdit() {
    for (KVGLISTITEM* n = baseTables.First(); n; n = n->next) {
        KVQUERYSOURCETABLE* b = Base(n);
        if (!b->inUse) continue;
        Release(b);
        b->inUse = 0;
    }
    return 0;
}

// Writes the current values through the statements that LockRecord left open on the rows, and ends
// the edit whether or not the writing worked. After a failure the caller has to lock again before
// another attempt.
long KVQUERY::UpdateRecord() {
    if (!cursor) return KV_SETERROR(ERR_QUERY_NOT_OPEN);
    long rc = 0;
    for (KVGLISTITEM* n = baseTables.First(); !rc && n; n = n->next) {
        KVQUERYSOURCETABLE* b = Base(n);
        // A table without an open statement was not locked and has no row to write to.
        if (!b->inUse || !b->db || !b->db->statement) continue;
        DataSourceKind k = DATASOURCE_DBASE;
        rc = b->db->GetConnectionType(k);
        if (rc) break;
        if (k != DATASOURCE_DBASE) {
            // The numbers follow the select list made by RowSelection, which leaves out grid
            // columns and row IDs in the same way.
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
        // The connection and the INSERT text are made ready before the old row is touched, so a
        // failure up to this point has changed nothing.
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
    if (cached)
        if (long r = CacheWriteRow(cacheRow)) return r;
    // The row as the data source now holds it is what the next edit checks.
    for (KVGLISTITEM* n = columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->value && c->originalValue && c->baseTable && !c->isRowId)
            if (long r = c->originalValue->Copy(*c->value)) return r;
    }
    // Counted after the originals were renewed, so a failure on the way there does not count the
    // record.
    ++rowsUpdated;
    return 0;
}

// Works in three rounds: all statements are built, then all are executed, each in its table's
// transaction, and the commits start only when every one went through. An insert refused by the
// second table thus takes back the first table's row as well.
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
        // The text is kept in a string of its own and set again after the rollbacks, while rc
        // still holds the original code.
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
    // Only a cached cursor takes in the new record here.
    if (cached)
        if (long r = CacheAppend()) return r;
    ++rowsInserted;
    return 0;
}

// Deletes the current record's row from every base table in use, after checking each row against
// its original values. No question is asked; that is the business of the action query that calls
// this.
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
        // The statement is released after success and failure alike, before the next table is
        // taken up.
        Release(b);
        b->inUse = 0;
    }
    if (rc) return rc;
    if (cached) return CacheMarkDeleted();
    // The statement's result still holds the row, so its number is remembered and the moves pass
    // over it. The cursor stays on the number, and MoveNext goes on from there.
    deleted.insert(current);
    return 0;
}

// ---------------------------------------------------------------------------
// Action queries

namespace {

bool Confirm(const char* title, const std::string& question) {
    // Any answer other than Yes counts as a refusal.
    return ShowMessage(MB_YESNO | MB_QUERY | MB_MOVEABLE, title, question.c_str()) == MBID_YES;
}

// With warnings off, delete, update and insert run without their opening question. Make table does
// not look at this and asks in any case.
bool Warnings() { return FunctionRegistry().showWarnings != 0; }

// Whether every column of the query is read-only.
bool AllReadOnly(KVQUERY* q) {
    // A query without columns counts as read-only too.
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next)
        if (!Col(n)->readOnly) return false;
    return true;
}

// Opens the query's own select result for an action and counts it.
long OpenAction(KVQUERY* q, long& count) {
    // A failure may leave the result open, so callers finish through EndAction whatever this
    // returns.
    count = 0;
    if (long rc = q->OpenSelect(0)) return rc;
    return q->GetRecordCount(count);
}

// Closes the action's result keeping the first error.
long EndAction(KVQUERY* q, long rc) {
    // A result that is not open needs no closing, and the code passes through unchanged. Otherwise
    // an error of the action wins over one from closing.
    if (!q->IsOpen()) return rc;
    KVSAVEDERROR saved;
    long closed = q->Close();
    if (rc) {
        saved.Restore();
        return rc;
    }
    return closed;
}

} // namespace

// Walks the query's own result and deletes record by record. No records, or the answer No, ends
// the action without an error.
long KVQUERY::RunDelete() {
    long count = 0;
    long rc = OpenAction(this, count);
    if (!rc && AllReadOnly(this)) {
        ShowMessage(MB_OK | MB_INFORMATION | MB_MOVEABLE, "Delete", "No rows can be deleted.  All columns of query are read-only.");
        return EndAction(this, 0);
    }
    if (!rc && count > 0 &&
        (!Warnings() || Confirm("Delete", std::to_string(count) + " row(s) will be deleted.  Do you want to continue?"))) {
        // A record whose deletion fails stays; the walk goes on and the
        // failures are reported together at the end.
        long failed = 0;
        std::string first;
        while (!rc) {
            rc = MoveNext();
            if (rc) break;
            if (DeleteRecord()) {
                // Only the first failure's text is kept for the report; the error is cleared so
                // that it does not mark the next record as failed.
                if (!failed++) first = GetErrorText();
                ClearError();
            }
        }
        // End of file is how the walk normally ends, so it is turned into success.
        if (rc == ERR_END_OF_FILE) {
            ClearError();
            rc = 0;
        }
        if (!rc && failed)
            rc = SetErrorText("%ld of the %ld row(s) could not be deleted.\n\n%s", failed, count, first.c_str());
    }
    return EndAction(this, rc);
}

// For each record the row is locked, the new values are worked out and set, and the record is
// saved. Unlike RunDelete, the first failure ends the walk, and records already updated are not
// taken back here.
long KVQUERY::RunUpdate() {
    long count = 0;
    long rc = OpenAction(this, count);
    if (!rc && AllReadOnly(this)) {
        ShowMessage(MB_OK | MB_INFORMATION | MB_MOVEABLE, "Update", "No rows can be updated.  All columns of query are read-only.");
        return EndAction(this, 0);
    }
    if (!rc && count > 0 &&
        (!Warnings() || Confirm("Update", std::to_string(count) + " row(s) will be updated.  Do you want to continue?"))) {
        while (!rc) {
            rc = MoveNext();
            if (rc) break;
            rc = LockRecord();
            if (rc) break;
            // With every column marked as done, the expressions use the values at hand and nothing
            // is computed again. Since SetColumnValue changes those values at once, a later
            // expression sees an earlier assignment: with A at 5, setting A to A + 1 and then B to
            // A gives B the value 6.
            for (KVGLISTITEM* n = columns.First(); n; n = n->next) Col(n)->computing = 2;
            for (KVGLISTITEM* n = columns.First(); !rc && n; n = n->next) {
                KVQUERYCOLUMN* c = Col(n);
                // Columns without an expression keep the values they were read with, and read-only
                // ones are passed over without an error.
                if (c->readOnly || c->updateTo.IsNull()) continue;
                KVSTRING result;
                long type = DATATYPE_STRING;
                rc = Evaluate(c->updateTo.Str(), result, type, this, ResolveName, 0);
                if (!rc) rc = SetColumnValue(c->name.Str(), result);
            }
            if (rc) {
                KVSAVEDERROR saved;
                // The locks are given up here because UpdateRecord, which would otherwise end the
                // edit, is not reached.
                CancelEdit();
                saved.Restore();
            } else {
                rc = UpdateRecord();
            }
        }
        if (rc == ERR_END_OF_FILE) {
            ClearError();
            rc = 0;
        }
    }
    return EndAction(this, rc);
}

namespace {

// The destination application file of INSERT and MAKE TABLE: the query's
// own, or the named one opened for the moment.
struct KVDESTINATION {
    KVDATABASE* db = nullptr;
    KVDATABASE* opened = nullptr;
    // Here db is what callers use, while opened is set only for a file this object opened itself
    // and must close. The query's own application file is borrowed and stays open.
    long Open(KVQUERY* q) {
        db = q->database;
        if (q->destDatabase.IsNull()) return db ? 0 : KV_SETERROR(ERR_NO_DATABASE);
        if (long rc = KVDATABASE::Open(&opened, q->destDatabase.Str())) return rc;
        db = opened;
        return 0;
    }
    ~KVDESTINATION() {
        if (!opened) return;
        // The destructor runs while an action may be returning an error, so closing must not
        // replace it.
        KVSAVEDERROR saved;
        opened->file.Close();
        delete opened;
        saved.Restore();
    }
};

} // namespace

// Reads the query's records and inserts each into the destination table over a separate
// connection. All rows share one transaction, so that the user can still decide about the valid
// rows after some were refused.
long KVQUERY::RunInsert() {
    long count = 0;
    long rc = OpenAction(this, count);
    if (rc || count <= 0 ||
        (Warnings() && !Confirm("Insert Rows", std::to_string(count) + " row(s) will be added.  Do you want to continue?")))
        return EndAction(this, rc);
    KVDESTINATION destination;
    KVTABLE* table = nullptr;
    rc = destination.Open(this);
    if (!rc) rc = ::LoadTable(destination.db, destTable.Str(), &table);
    // The destination column of every column with an Insert In.
    std::vector<std::pair<KVQUERYCOLUMN*, std::string>> targets;
    for (KVGLISTITEM* n = columns.First(); !rc && n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        if (c->insertIn.IsNull()) continue;
        // Names are checked before the first record is read, so a wrong one fails without
        // inserting anything.
        KVCOLUMN* to = table->FindColumn(c->insertIn.Str());
        if (!to) rc = SetErrorText("Invalid destination column name '%s' in INSERT query.", c->insertIn.Str());
        else targets.emplace_back(c, to->physicalName.Str());
    }
    KVDB db;
    if (!rc) rc = db.Connect(table->dataSource.Str());
    if (!rc) rc = db.BeginTrans();
    long refused = 0;
    std::string messages;
    while (!rc) {
        rc = MoveNext();
        if (rc) break;
        std::string names, values;
        for (auto& [c, physical] : targets) {
            // This leaves only the loop over the columns; the test after it ends the loop over the
            // records.
            if ((rc = ComputeColumn(c))) break;
            KVSTRING literal;
            if ((rc = db.SqlValue(*c->value, literal))) break;
            names += (names.empty() ? "" : ",") + physical;
            values += (values.empty() ? "" : ",") + std::string(literal.Str());
        }
        if (rc) break;
        std::string sql = "INSERT INTO " + std::string(table->physicalName.Str()) + " (" + names + ") VALUES (" + values + ")";
        // A refused row does not stop the walk. It is counted, and its message is kept once
        // however many rows bring the same text.
        if (db.Execute(sql.c_str())) {
            ++refused;
            std::string message = GetErrorText();
            if (messages.find(message) == std::string::npos) messages += "\n\n" + message;
            ClearError();
        }
    }
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        rc = 0;
    }
    // With 10 records and 3 refused the user is asked, and No becomes a cancel error that undoes
    // the other 7. With all 10 refused there is nothing to keep, so it is an error without a
    // question.
    if (!rc && refused && refused < count &&
        !Confirm("Insert Rows", std::to_string(refused) + " of the " + std::to_string(count) +
                                    " rows were not added because of the following errors." + messages +
                                    "\n\nDo you want to insert the valid rows anyway?"))
        rc = KV_SETERROR(ERR_CANCELED);
    if (!rc && refused && refused == count) rc = SetErrorText("No rows were added.%s", messages.c_str());
    if (db.connection) {
        KVSAVEDERROR saved;
        // Anything left in rc by now, a cancel included, takes all the rows back.
        if (rc) db.Rollback();
        else rc = db.Commit();
        if (rc) saved.Restore();
        db.Disconnect();
    }
    if (!rc) rowsInserted = count - refused;
    delete table;
    return EndAction(this, rc);
}

long KVQUERY::RunMakeTable() {
    long count = 0;
    long rc = OpenAction(this, count);
    if (!rc && count > 0 &&
        Confirm("Make Table", std::to_string(count) + " row(s) will be added to new table '" + destTable.Str() +
                                  "'.  Do you want to continue?")) {
        KVSTRING physical;
        // The empty table source leaves the new table with the data source that NewTable gave it.
        rc = CopyToTable(destTable.Str(), "", destDatabase.Str(), physical);
    }
    return EndAction(this, rc);
}

// Copies the open query's records into a new table, in one of two manners. With a name, the table
// is stored in the application file and holds the shown grid columns. Without one, it is a
// temporary copy of all selected columns. The name of the table made comes back in physical, which
// stays null when nothing was made.
long KVQUERY::CopyToTable(const char* tableName, const char* tableSource, const char* destinationFile,
                          KVSTRING& physical) {
    physical.SetNull();
    KVDESTINATION destination;
    KVSTRING saveDest(destDatabase);
    // The destination is read from the query, so the wanted file is put there for the moment. The
    // old value goes back before the result is tested, so a failure does not leave it changed.
    destDatabase.Str(destinationFile);
    long rc = destination.Open(this);
    destDatabase = saveDest;
    if (rc) return rc;
    const bool named = tableName && *tableName;
    if (named) {
        KVSTRING record;
        for (long kind : {OBJECT_TABLE, OBJECT_QUERY}) {
            if (destination.db->FindObject(kind, tableName, record) == 0) {
                std::string question = std::string(KindName(kind)) + " '" + tableName +
                                       "' already exists.  Do you want to replace it?";
                // Declining is no error: the return is 0 and the null physical name tells that no
                // table was made.
                if (!Confirm("Make Table", question)) return 0;
            } else {
                ClearError();
            }
        }
    }
    KVTABLE* table = nullptr;
    if (long r = NewTable(destination.db, named ? tableName : "TMP", &table)) return r;
    if (tableSource && *tableSource) rc = table->dataSource.Str(tableSource);
    // The shown columns of the executed select list; a temporary copy takes
    // every column of it.
    std::vector<KVQUERYCOLUMN*> copied;
    for (KVGLISTITEM* n = columns.First(); !rc && n; n = n->next) {
        KVQUERYCOLUMN* c = Col(n);
        bool take = named ? c->visible && c->inGrid && c->field.Comp("*") != 0 : c->selected;
        if (!take) continue;
        copied.push_back(c);
        // A temporary copy names its columns C1, C2, ...: columns of one
        // name from two sources stay apart.
        std::string columnName = named ? c->name.Str() : "C" + std::to_string(copied.size());
        // A temporary copy allows nulls in every column, so a null from any source can be stored
        // in it.
        rc = table->AddColumn(columnName.c_str(), "", c->ValueType(), c->size, c->scale, named ? c->nullable : 1, "",
                              "", "", "");
    }
    if (!rc && copied.empty()) rc = SetErrorText("Query must have at least one column in the result set.");
    bool created = false;
    if (!rc) rc = table->CreateInDatabase();
    // Remembers that a table now exists in the data source, so that a later failure knows to
    // remove it.
    created = !rc;
    if (!rc && named) rc = table->Store();
    if (!rc) rc = physical.Str(table->physicalName.Str());
    // The rows go in as pending rows of one statement over the new table.
    KVDB db;
    if (!rc) rc = db.Connect(table->dataSource.Str());
    // The statement over the new table gives NewRow and SetColumn its columns. They were added in
    // the order of copied, so entry i is column i + 1.
    if (!rc) rc = db.Open(("select * from " + std::string(table->physicalName.Str())).c_str(), 0);
    if (!rc) rc = db.BeginTrans();
    long copiedRows = 0;
    // An empty result gives end of file at once, which counts as success below: the table is made
    // and holds no rows.
    if (!rc) rc = MoveFirst();
    while (!rc) {
        rc = db.NewRow();
        for (size_t i = 0; !rc && i < copied.size(); ++i) {
            rc = ComputeColumn(copied[i]);
            if (!rc) rc = db.SetColumn(long(i + 1), *copied[i]->value);
        }
        if (!rc) rc = db.SaveRow();
        if (!rc) ++copiedRows;
        if (!rc) rc = MoveNext();
    }
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        rc = 0;
    }
    if (db.connection) {
        KVSAVEDERROR saved;
        if (rc) db.Rollback();
        else rc = db.Commit();
        if (rc) saved.Restore();
        KVSAVEDERROR kept;
        // The statement and connection are closed before the part below may drop the table they
        // were using.
        db.Close();
        db.Disconnect();
        kept.Restore();
    }
    if (rc && created) {
        // The half-filled table goes again: its definition with it when it
        // was stored.
        std::string message = GetErrorText();
        long code = rc;
        // A named table with a record number was stored and goes by way of its definition; any
        // other exists in the data source alone and is dropped there.
        if (named && table->GetRecNum()) destination.db->DeleteObject(OBJECT_TABLE, tableName, 0);
        else DropPhysicalTable(table->dataSource.Str(), table->physicalName.Str());
        SetErrorText("%s", message.c_str());
        rc = code;
        physical.SetNull();
    }
    if (!rc) rowsInserted = copiedRows;
    // The copied columns name the new table's columns from here on.
    for (size_t i = 0; !rc && i < copied.size(); ++i) {
        // The true SQL name is saved only on the first copy, so a second one does not overwrite it
        // with a temporary name. Close puts it back through RestoreSqlNames.
        if (copied[i]->savedSqlName.IsNull()) copied[i]->savedSqlName.Str(copied[i]->sqlName.Str());
        copied[i]->sqlName.Str(table->columns.At(long(i))->physicalName.Str());
    }
    delete table;
    return rc;
}
