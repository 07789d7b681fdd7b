// The drivers of the database library: the hooks a driver fills in behind the
// one public API (qe.h), the registry of drivers by data-source name, and the
// engine helpers they share.  Layer: platform/qe; calls SQLite.
//
// A connection of the library is one driver connection, which owns one
// SQLite connection.  The library does everything else: it rewrites SQL
// (qesql.h) with the driver's dialect, runs it on the driver's engine, keeps
// the result sets (scrolling, counting, the pending row, posting and
// deleting rows) and the last-call record.  The hooks:
//
//   Driver::Name                the data-source name ("QEDBF") of DSN=
//   Driver::Connect             makes a driver connection from the connect
//                               string's keys (DB=, UID=, PWD=, SRVR=, ...);
//                               the driver opens its engine (OpenEngine)
//   engine                      the SQLite connection
//   dialect                     the rewriter's switches (qesql.h Dialect)
//   ResolveTable, TableExists,  table references of SQL text: the engine's
//   CanCreate                   (quoted) name, made on demand (virtual tables)
//   UserName                    what USER stands for
//   ExecuteDdl                  CREATE TABLE, CREATE [UNIQUE] INDEX, DROP TABLE,
//                               ALTER TABLE ... PRIMARY KEY | UNIQUE, as parsed
//                               by the rewriter; the driver maps the types and
//                               carries them out
//   Columns                     the column catalog of a table or file
//   ColumnType                  the catalog type of an engine table's column,
//                               for pictures and binary values of results
//   OpenTableScan               optional: the driver's own reader of plain
//                               columns of one table, which whole-table
//                               updatable results use instead of the engine
//   Begin, Commit, Rollback,    transactions (the default: the engine's own;
//   InTransaction,              4118 on a second Begin, 4117 without one)
//   EngineTransactions
//   EngineFailure               an engine error as the data source's native
//                               code and message (the default: 4300 + the
//                               engine's primary result code)
//
// Native codes must lie outside the program's own error codes (96-99,
// 100-114, 200-202, 300-306, 400-430, 500-502, 600-617, 700-701, 800-810,
// 900-903, 1000).  Names a driver writes into SQL (from catalogs or file
// names) are quoted with QuoteIdentifier, so that no name changes a statement.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/qe/qeerror.h"
#include "platform/qe/qesql.h"
#include "platform/qe/qevalue.h"

struct sqlite3;
struct sqlite3_value;

namespace qe {

// Catalog type codes of columns.
constexpr int QE_TYPE_TEXT = 1;
constexpr int QE_TYPE_DECIMAL = 3;
constexpr int QE_TYPE_LONG_TEXT = 100;
constexpr int QE_TYPE_BINARY = 103;
constexpr int QE_TYPE_NUMBER = 110;
constexpr int QE_TYPE_DATETIME = 111;

// A column as the catalog describes it.
struct ColumnInfo {
    std::string name;
    std::string typeName;   // the data source's own name of the type
    int typeCode = QE_TYPE_TEXT;
    long length = 0;        // text: its width plus 1; numbers: their width
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    std::string remarks;
};

// The keys of a connect string ("DSN=QEDBF;DB=/data;"): names upper-cased,
// values exactly as written (a directory keeps its case).
struct ConnectParams {
    std::map<std::string, std::string> keys;
    std::string Get(const std::string& key) const;
};

// Reads "KEY=value;KEY=value;..."; false for text that is not such a list.
// A value in braces, KEY={value}, may hold ';', '=' and '{' ("}}" stands for
// '}'), so that typed text never adds keys of its own.  Failure messages
// never repeat the text of a value (a password may be one).
bool ParseConnectString(const std::string& text, ConnectParams* params, Failure* failure);

// A value for a connect string that ParseConnectString reads back as it is:
// in braces when it holds ';' or begins with '{' ("}}" for each '}'), else
// unchanged.
std::string ConnectValue(const std::string& value);

// LOCKTIMEOUT= of a connect string: how many milliseconds (0 to 600000) a
// writer waits for another user; fallback when the key is absent.
bool LockTimeoutOf(const ConnectParams& params, int fallback, int* ms, Failure* failure);

// A driver's own reader of one table in its stored order, for updatable
// results that read plain columns of a table without a condition or an
// order: the library then counts and reads their rows without the engine.
class TableScan {
public:
    virtual ~TableScan();
    // Counts the live rows from the start, giving each one's key in order.
    virtual bool Count(const std::function<void(int64_t)>& key, Failure* failure) = 0;
    // The scan's columns of the row with that key, read with the rows after
    // it when sequential; *found false when the row is not (or no longer)
    // there.
    virtual bool Read(int64_t key, bool sequential, std::vector<Value>* row, bool* found, Failure* failure) = 0;
};

class DriverConnection : public TableResolver {
public:
    ~DriverConnection() override;

    virtual sqlite3* engine() = 0;
    virtual const Dialect& dialect() const = 0;
    virtual bool ExecuteDdl(const SqlStatement& statement, Failure* failure) = 0;
    // The column catalog of a table or file; *table receives the table's
    // name and *qualifier where it lives (directory, owner).
    virtual bool Columns(const std::string& reference, std::vector<ColumnInfo>* columns, std::string* table,
                         std::string* qualifier, Failure* failure) = 0;
    virtual bool ColumnType(const std::string& engineTable, const std::string& column, ColumnInfo* info) = 0;
    // A TableScan of the columns of an engine table (unquoted name; an empty
    // name is the row's key), or null when the driver reads it through the
    // engine only (the default).
    virtual std::unique_ptr<TableScan> OpenTableScan(const std::string& /*engineTable*/,
                                                     const std::vector<std::string>& /*columns*/) {
        return nullptr;
    }

    virtual bool Begin(Failure* failure);
    virtual bool Commit(Failure* failure);
    virtual bool Rollback(Failure* failure);
    virtual bool InTransaction();
    // Whether transactions are the engine's own, so that open results must
    // let go of the engine before one ends.
    virtual bool EngineTransactions() const { return true; }
    virtual Failure EngineFailure(int code, const char* message);

    // A private engine database in a temporary file, apart from the data
    // source and its transactions, where the library copies query results
    // that it cannot read back by rowid; opened when first wanted.
    bool ResultStore(sqlite3** db, Failure* failure);

private:
    sqlite3* store_ = nullptr;
};

class Driver {
public:
    virtual ~Driver();
    virtual const char* Name() const = 0;
    virtual std::unique_ptr<DriverConnection> Connect(const ConnectParams& params, Failure* failure) = 0;
};

// Adds a driver (replacing one of the same name); the dBASE, DB2/2 and
// Oracle7 drivers are there from the start.
void RegisterDriver(std::unique_ptr<Driver> driver);
// The driver of a data-source name (without regard to case), or null.
Driver* FindDriver(const std::string& name);

// Opens an engine connection (a file, or ":memory:") with the library's
// settings: temporary results on disk, a bounded page cache, LIKE's case rule
// of the dialect, no extension loading, and a double-quoted name always a
// name (never a text in its place when no column has that name).
bool OpenEngine(const std::string& file, const Dialect& dialect, sqlite3** db, Failure* failure);
// Runs engine SQL that returns no rows (the library's own statements).
bool ExecEngine(sqlite3* db, const std::string& sql, Failure* failure);
// The default failure of an engine error.
Failure DefaultEngineFailure(int code, const char* message);
// An engine value (an argument, or a column of a row through
// sqlite3_column_value) as the library's Value.
Value EngineValue(sqlite3_value* value);
// The same into an existing Value, keeping the room its text already has.
void AssignEngineValue(sqlite3_value* value, Value* out);

} // namespace qe
