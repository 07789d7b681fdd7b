// The road from the window toolkit to the records of a table, a stored query
// or a select statement: the row-source interface that the list box reads
// through, and the host that makes row sources from record-source texts.
// Layer: foundation; calls nothing.
//
// The records themselves are read by the query layer above this folder; it
// implements both classes (a row source over its query object and record
// cursor, the host over the open application file) and installs the host
// with SetRowSourceHost while an application file is open.  Without a host,
// record sources cannot be opened and the list boxes that need one stay
// empty with the status of the refusal.
#pragma once

#include "foundation/datatype.h"

// One record source as a list reads it: the shown columns of a query and,
// once opened, its records through a cursor.  Columns count from 0 in the
// query's order of shown columns; records from 1.  Every operation returns
// a long status (0, else an error code recorded in the error state); a walk
// past either end gives 200 (ERR_END_OF_FILE).
class KVROWSOURCE {
public:
    virtual ~KVROWSOURCE() = default;

    // Opens the cursor for reading (writing stays allowed: the read-only
    // flag of the query is clear); it stands before record 1.
    virtual long Open() = 0;
    // Closes the cursor; closing a closed source does nothing.
    virtual long Close() = 0;
    // The number of records of the open cursor.
    virtual long GetRecordCount(long* count) = 0;
    // Makes record n current / the record after the current one.
    virtual long MoveTo(long record) = 0;
    virtual long MoveNext() = 0;

    // The number of shown columns; known before the cursor is opened.
    virtual long ColumnCount() const = 0;
    // The name of shown column `index` ("" outside 0 .. ColumnCount() - 1).
    virtual const char* ColumnName(long index) const = 0;
    // The current record's value of shown column `index`: its Type() is the
    // column's value type, ToEditString its edit form, Str() its stored text.
    // Null outside the columns or while no record is current.
    virtual const KVSTRING* ColumnValue(long index) const = 0;
};

// What the open application file offers the toolkit.
class KVROWSOURCEHOST {
public:
    virtual ~KVROWSOURCEHOST() = default;
    // A new, closed row source for a record-source text: the name of a
    // stored select query, else of a stored table, else a text beginning
    // "select " (in any case), else 306 ("Data source is not a table, query
    // or select statement.").  The caller owns *out.
    virtual long OpenDataSource(const char* source, KVROWSOURCE** out) = 0;
};

// Installs the host (null removes it) and returns the previous one.
KVROWSOURCEHOST* SetRowSourceHost(KVROWSOURCEHOST* host);

// A new row source for a record-source text through the installed host;
// *out is null after a failure.  Without a host the free message "No
// application file is open." is returned.
long OpenRowSource(const char* source, KVROWSOURCE** out);
