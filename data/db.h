// The data-source access layer: the connection manager KVDBMGR, which holds
// one shared connection per kind of data source and asks the user for the
// login, and KVDB, a statement on one of those connections (execute, fetch,
// read and write column values as text, pending rows, post, delete,
// transactions, the column catalog), with the SQL literals, column types and
// date texts of each kind.  Layer: data; calls platform/qe (the database
// library), platform/os (profiles, the clock), platform/pm through its
// dialogs (dbdialog.h) and foundation (values, the error state, message
// boxes).  Tables, queries, the record cursor,
// attaching and the object operations reach their data sources only through
// this layer.
//
// Every operation returns a long status, 0 for success, with the error
// state set on failure (foundation/errors.h); failing library calls are
// recorded with KV_SETQEERROR.
//
// Secrets: a login's password goes into the connect string that connects
// and nowhere else: the string is wiped once the library has it, and no
// message or stored string holds it (callers' connect strings only name the
// kind; the connection is always made with the login's own string).
#pragma once

#include <cstdint>

#include "data/dbdialog.h"
#include "foundation/datatype.h"

// Kinds of data source, as connect strings name them: "QEDBM", "QEOR",
// "QEDBF".
enum DataSourceKind : long {
    DATASOURCE_DB2 = 1,
    DATASOURCE_ORACLE = 2,
    DATASOURCE_DBASE = 3,
};

// One shared connection of a kind.
struct KVDBCONNECTION {
    uint16_t handle = 0;    // the library's connection; 0 = none
    int32_t useCount = 0;   // KVDB objects attached to it
};

// The connection manager: one per program, held by value by the application
// object.  The first one made becomes the program's manager, which every
// KVDB uses, until it is destroyed.
class KVDBMGR {
public:
    KVDBMGR();
    // Ends the library when it is still started (Term).
    ~KVDBMGR();
    KVDBMGR(const KVDBMGR&) = delete;
    KVDBMGR& operator=(const KVDBMGR&) = delete;

    // The program's manager, or null.
    static KVDBMGR* Current();

    // Starts the library once: the catalog schema becomes "SYSIBM", or
    // ODBC.INI's [QEDBM] Sysibm= when that is a plain SQL name of at most 128
    // characters (another value is ignored, so that no setting can change
    // the statements it is written into); then the library starts.
    long Init();
    // Disconnects every connection (dBASE, DB2/2, Oracle7; the last failure
    // is returned, the others still disconnected), ends the library and
    // empties the slots.  Nothing when not started.
    long Term();
    // The owner of the DB2/2 system catalog tables.
    const char* GetSystemSchema() const { return systemSchema; }
    // The kind a connect string names: its DSN= when that is one of the
    // three, else the first of QEDBM, QEOR, QEDBF found in its upper-cased
    // text; none gives "Only QEDBM, QEOR, and QEDBF may be used as data
    // source names.".
    static long GetConnectionType(const char* connectString, DataSourceKind& kind);
    // Dialog 109 ("dBase IV", "DB2/2", "Oracle"); 96 for Cancel.
    long SelectDataSource(DataSourceKind& kind);
    // The login dialog of the kind and the connect string it makes: "DSN=...;"
    // and KEY=value; for every field that is not empty, upper-cased (a dBASE
    // directory keeps its case); values holding ';' or beginning with '{' go
    // in braces.  dBASE asks for its directory only with askDirectory set.
    long BuildConnectString(DataSourceKind kind, KVSTRING& out, long askDirectory);
    // Opens the kind's shared connection anew through its login: refused
    // while the connection is in use ("Cannot establish new database
    // connection.  Current connection is in use."), an idle one is closed
    // first.
    long Connect(DataSourceKind kind);

    // The slot of a kind.
    KVDBCONNECTION& Slot(DataSourceKind kind);
    // Where the manager asks the user; null puts back the dialogs.
    void SetPrompt(KVDBPROMPT* prompt) { prompt_ = prompt ? prompt : &dialogs; }
    KVDBPROMPT* Prompt() const { return prompt_; }

    int32_t initialized = 0;
    KVDBCONNECTION dbaseConnection;
    KVDBCONNECTION db2Connection;
    KVDBCONNECTION oracleConnection;
    char systemSchema[129] = "SYSIBM";
    // The dialogs the manager shows unless told otherwise; the application
    // sets their owner, the main window.
    KVDBDIALOGS dialogs;

private:
    KVDBPROMPT* prompt_ = &dialogs;
};

// A statement on a shared connection.  It owns its statement, never its
// connection; its owner closes the statement and disconnects before it
// destroys it.
class KVDB {
public:
    // Attaches to the shared connection of the string's kind, opening it
    // through its login when there is none (only the kind is taken from the
    // string).  A KVDB that is attached already detaches first.
    long Connect(const char* connectString);
    // Detaches (the connection stays open); connection keeps its value.  A
    // second Disconnect does nothing: the count is another user's.
    long Disconnect();
    // The kind of the attached connection; 202 when not connected.
    long GetConnectionType(DataSourceKind& kind) const;

    // Executes one statement (105 read-only, else 106): 202 not connected,
    // 201 a statement open; a failure carries the SQL text after a blank
    // line.
    long Open(const char* sql, long readOnly);
    // Ends the statement (statement is 0 afterwards even when that failed).
    long Close();
    // Open (not read-only) and Close.
    long Execute(const char* sql);

    long GetFirst();
    // The last row; an empty result gives 200 without fetching.
    long GetLast();
    long GetNext();
    long GetPrev();
    long GetRow(long row);
    long GetRowCount(long& count);
    long GetRowNumber(long& number);
    // Positioning without the library (no operation of the system moves
    // this way): both return 0.
    long Position(long row);
    long Move(long count);

    // The current row's column (from 1) into the value, by the value's type:
    // text, number and binary as text (long text in pieces, trailing blanks
    // removed); dates through the picture "m/d/yyyy h:m:s.ss"; NULL empties
    // the value; another type gives 101.
    long GetColumn(long column, KVSTRING& value);
    // Columns first to first + count - 1 into values[0] to values[count - 1]
    // at once, each as GetColumn gives it.
    long ReadColumns(long first, KVSTRING* const* values, long count);
    // Sets the column of the pending or current row: empty is NULL; dates
    // travel as the kind's date text; another type gives 101.
    long SetColumn(long column, const KVSTRING& value);
    // Starts a pending row after the last (row 1 on an empty result).
    long NewRow();
    // Inserts the pending row or writes the changed current row.
    long SaveRow();
    long DeleteRow();

    long BeginTrans();
    long Commit();
    long Rollback();

    // Opens the column catalog of a table or dBASE file as the statement.
    long GetColumns(const char* table);

    // The SQL literal of a value for this connection's kind: NULL for an
    // empty value; texts in single quotes with quotes doubled; numbers as
    // their decimal text (a text that is no decimal number is refused);
    // dates as the kind's literal; bytes as quoted hexadecimal (a text that
    // is not hexadecimal is refused).  No value can change the statement.
    long SqlValue(const KVSTRING& value, KVSTRING& out);
    // A name (table, column, OWNER.NAME) as it can be written into SQL for
    // this kind: a plain name as it is, any other (and a reserved word:
    // IsSQLReservedWord, the engine's keywords and the dialects' reserved
    // words, such as USER or CURRENT_DATE) quoted, so that no name can change the
    // statement or be read as a literal or keyword ("name" for DB2/2 and
    // Oracle7; [name] for dBASE, `name` where brackets would read as a date
    // literal or cannot hold the name).
    long SqlName(const char* name, KVSTRING& out);
    // The column clause of CREATE TABLE: the name (as SqlName writes it),
    // the kind's type and " NOT NULL" when not nullable (never for dBASE).
    long ColumnDefinition(KVSTRING& out, const char* name, short type, long width, long scale, long nullable);

    uint16_t connection = 0;  // the shared connection used; 0 = not connected
    uint16_t statement = 0;   // the open statement; 0 = none

private:
    bool attached_ = false;   // connection is counted in its slot
};

// True for the words of the SQL the program and the data sources speak that
// cannot be a bare name (SELECT, ORDER, KEY, DATE, ...), in any case.
bool IsSQLReservedWord(const char* name);

// The status of the library's last call as a program code: 200 for the end
// of data, a data source's native code, 0 for success, else the status.
long GetQEStatus();
// The library's message of its last call.
const char* GetQEErrorText();
// Clears the library's last-call record; returns 0.
long ClearQEError();

// The table the timing test reads.
extern const char* const kTimingTestTable;
// The hidden timing test: opening, counting and reading the rows of a dBASE
// table, each step announced and its whole seconds shown in a message box.
long TestDBTiming(const char* table = kTimingTestTable);
