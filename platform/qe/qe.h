// The database library: its operations by role, for the data-source access
// layer and the value classes.  Layer: platform/qe; no window system, no
// application code.  The drivers behind it fill the hooks of qedriver.h; the
// dBASE (QEDBF, dbfdriver.h), DB2/2 (QEDBM, dbmdriver.h) and Oracle7 (QEOR,
// oradriver.h) drivers are built in, others register with RegisterDriver.
//
// Connections and statements are 16-bit handles, 0 meaning none or failure;
// rows and columns count from 1.  Every call sets the last-call record of
// qeerror.h (LastStatus, LastNativeCode, LastMessage), and the calls that
// return a status return that same status: 0 success, 2 end of data, 4 a
// data-source error (the native code tells which), -1 more text to come for
// a column, -2 a NULL column.  Returned texts belong to the library and stay
// valid until the next call on the same statement.
//
// Statement option: 105 makes the next statement of the connection
// read-only and forward-reading (cheapest; going back re-reads from the
// start); 106 (the default) makes it updatable where it is the result of one
// table.  Either way results scroll and count without holding their rows in
// memory.
#pragma once

#include <cstdint>

#include "platform/qe/qeerror.h"

namespace qe {

using HCONN = uint16_t;
using HSTMT = uint16_t;

constexpr int QE_OPTION_READ_ONLY = 105;
constexpr int QE_OPTION_UPDATABLE = 106;

// Start and end the library; End disconnects every connection.
short Start();
short End();

// Connects by connect string ("DSN=QEDBF;DB=/data/app;"); 0 on failure.
HCONN Connect(const char* connectString);
// Ends the connection's statements and closes it (an open transaction is
// rolled back).
short Disconnect(HCONN connection);

// 105 (read-only) or 106 (updatable), for the connection's next Execute.
short SetStatementOption(HCONN connection, int option);

// Runs one SQL statement; 0 on failure.  A SELECT's result stands before its
// first row; other statements have no rows (RowCount gives the rows changed).
HSTMT Execute(HCONN connection, const char* sql);
short EndStatement(HSTMT statement);

// Moves to the next, previous or n-th row: 0 on a row, 2 past either end.
short FetchNext(HSTMT statement);
short FetchPrevious(HSTMT statement);
short FetchRow(HSTMT statement, long row);

// Rows of the result (known right after Execute), and the current row's
// number (0 before the first, count + 1 after the last); status in
// LastStatus.
long RowCount(HSTMT statement);
long RowNumber(HSTMT statement);

// The current row's column as text.  picture: empty for the text as it is;
// a date picture ("m/d/yyyy h:m:s.ss") formats date-time columns.  Returns 0,
// -1 (the text is one piece; call again for the next) or -2 (NULL, empty
// text).
short GetColumn(HSTMT statement, int column, const char* picture, const char** text);
// The current row's columns first to first + count - 1 at once, as GetColumn
// gives them without a picture: texts[i] and lengths[i] (the text's bytes,
// valid until the next fetch or read of the statement) and statuses[i], 0 or
// -2 (NULL); -1 for a column that does not come in one piece, to be read with
// GetColumn.  Returns 0, or the failure of them all (no current row, a column
// outside the result).
short GetColumns(HSTMT statement, int first, int count, const char** texts, size_t* lengths, short* statuses);

// Sets a column of the pending row (after NewRow) or of the current row, to
// text read with the picture (empty: as it is), or to NULL; PostRow writes.
short SetColumn(HSTMT statement, int column, const char* picture, const char* text);
short SetNull(HSTMT statement, int column);

// Starts a pending row; row must be the last row's number + 1.
short NewRow(HSTMT statement, long row);
// Inserts the pending row (it becomes the current, last row) or writes the
// changes of the current row.
short PostRow(HSTMT statement);
// Deletes the current row; the result then stands before the row that
// followed it, so FetchNext gives that row.
short DeleteRow(HSTMT statement);

// Transactions of a connection.  A second Begin gives native code 4118,
// Commit or Rollback without Begin 4117.
short BeginTrans(HCONN connection);
short Commit(HCONN connection);
short Rollback(HCONN connection);

// The column catalog of a table or dBASE file, as a statement of one row per
// column: 1 qualifier, 2 owner, 3 table, 4 column name, 5 type name,
// 6 length (text: width + 1), 7 type (1 text, 3 and 110 number, 100 long
// text, 103 binary, 111 date-time), 8 precision, 9 radix, 10 scale,
// 11 nullable (1 or 0), 12 remarks.
HSTMT ColumnCatalog(HCONN connection, const char* table);

// Clears the last-call record.
void ClearError();

// Not roles of the program, but of use to drivers' tests and tools: the
// result's columns and their names.
int ColumnCount(HSTMT statement);
const char* ColumnName(HSTMT statement, int column);

} // namespace qe
