// The record source of a form: the cursor over the rows that a form's
// Source names (a table, a stored query or SQL text), as the form's record
// machinery uses it.  Layer: forms; calls foundation.
//
// The query layer's record cursor is the one road to data; it reaches the
// forms through this interface, which its adapter implements and installs
// with SetRecordSourceOpener.  Until one is installed a form with a Source
// cannot open ("Record sources are not available in this version.").
//
// Records count from 1; columns are the cursor's own numbers (from 1).  A
// move past the last record fails with 200 (end of data), which callers
// clear.  Every operation returns 0 or the status of its failure, recorded
// in the error state.  Values travel as edit texts of their value type.
#pragma once

#include <vector>

#include "foundation/datatype.h"

class KVDATABASE;

class KVRECORDSOURCE {
public:
    virtual ~KVRECORDSOURCE() = default;

    // Before Open: keeps only the rows whose column equals value (ANDed
    // into every criteria row).  value is the text of a value, not code.
    virtual long AddCriteria(const char* column, const char* value) = 0;
    // Before Open: orders the rows by a column that FindColumn finds,
    // ascending (direction 1) or descending (-1).  Each call adds a key
    // after those added before it, and all of them come before the
    // source's own order (a stored query's ORDER BY), which then orders
    // the rows that tie.  A source that cannot order its rows fails.
    virtual long AddSort(const char* column, long direction);
    // Runs the query, positioned on the first record.
    virtual long Open() = 0;
    virtual long Close() = 0;

    // ---- Moving -------------------------------------------------------------------
    virtual long MoveTo(long record) = 0;
    virtual long MoveNext() = 0;
    virtual long GetPosition(long* record) = 0;
    virtual long GetRecordCount(long* count) = 0;

    // ---- Columns ------------------------------------------------------------------
    // The column of that name (without regard to case; brackets and a
    // source qualifier allowed): its number (0 when there is none, without
    // an error), value type and whether it may be written.
    virtual long FindColumn(const char* name, long* column, long* type, long* readOnly) = 0;
    // The current record's value of a column, in edit form.
    virtual long GetColumnValue(long column, KVSTRING& out) = 0;
    // The values, in edit form, of the columns listed of the records from
    // first on, at most count of them: row after row into values (grown to
    // fit, never shrunk; what lies past the rows read is left as it was),
    // the number of records read into *read (fewer at the end of data).
    // The current record, and any value set into it, stay as they were.
    // The default moves through the records and back; a source that can
    // read them without moving overrides it.
    virtual long ReadRecords(long first, long count, const std::vector<long>& columns, std::vector<KVSTRING>& values,
                             long* read);
    // Sets a column of the row being written (the current one, or the new
    // row that InsertRecord adds).
    virtual long SetColumnValue(long column, const KVSTRING& value) = 0;

    // ---- Writing -------------------------------------------------------------------
    // Locks the current record for editing: it is read again and compared
    // with what was read before; another user's change fails.
    virtual long LockRecord() = 0;
    // Releases the lock without writing.
    virtual long CancelEdit() = 0;
    // Writes the values set into the locked current record / a new record.
    virtual long UpdateRecord() = 0;
    virtual long InsertRecord() = 0;
    // Deletes the current record.
    virtual long DeleteRecord() = 0;

    // ---- Order ---------------------------------------------------------------------
    // How the rows are ordered, for searches that bisect: the first sorted
    // column's name (empty when none), its direction (1 ascending, -1
    // descending), whether the order is that of the values' bytes (0 when
    // the data source folds case or compares by another collation), and
    // whether rows were inserted or updated since Open.  A source that
    // cannot tell reports no order.
    virtual long GetOrder(KVSTRING& column, long* direction, long* byteOrder, long* changed) {
        *direction = 0;
        *byteOrder = 0;
        *changed = 0;
        return column.Str("");
    }
};

// Makes a record source from a form's Source in the application file db;
// the caller owns *out.
using RECORDSOURCEOPENER = long (*)(KVDATABASE* db, const char* source, KVRECORDSOURCE** out);
// Installs the opener (null: none).
void SetRecordSourceOpener(RECORDSOURCEOPENER opener);
// Makes a record source through the installed opener.
long OpenRecordSource(KVDATABASE* db, const char* source, KVRECORDSOURCE** out);
