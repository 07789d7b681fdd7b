// What the DB2/2 (QEDBM) and Oracle7 (QEOR) drivers share: a database
// server of that kind served from one SQLite file per database, with owners,
// USER, the server's system catalog, its DDL types and key statements, and
// its native error codes.  Layer: platform/qe; calls SQLite, qeconfig.h and
// qepath.h.  dbmdriver.h and oradriver.h say what each server answers.
//
// Connect string keys: the database (DB= for DB2/2, SRVR= for Oracle7;
// ODBC.INI's default, else SAMPLE or ORCL, when empty), UID= the user (the
// operating-system login name when empty), PWD=, LOCKTIMEOUT= how many
// milliseconds a statement waits for another user's write (2000).
//
// The password: a database file is a file of the user who runs the program,
// and the operating system's permissions are what guards it (the default
// directory is made private, 0700); a password checked against something
// stored in that same file would guard nothing.  So PWD= is accepted and
// ignored: the driver never keeps, stores, shows or logs it.
//
// The database: a file named after it, upper-cased, with the extension .db,
// in the data source's directory (ODBC.INI's Directory= of the data source's
// section, else the default directory, made on first use).  A database is
// made the first time it is named; its file records which server it belongs
// to, and the other server refuses it.
//
// Storage: each table OWNER.NAME is an engine table of that name (one
// identifier, "CLERK.ORDERS"); its indexes and keys are engine indexes; the
// catalog the server shows is kept beside them in the driver's own tables
// (qe_tables, qe_columns, qe_indexes, qe_keycols), written in the same engine
// transaction as the DDL, and shown through temporary views named as the
// server names its catalog.  No table reference of SQL can name the driver's
// own tables: every reference resolves to OWNER.NAME or a catalog view.
//
// Values: texts are UTF-8 and lengths count characters; CHAR columns (and
// DB2/2's VARCHAR) compare as blank-padded (trailing blanks do not count);
// numbers are the engine's (integers exact to 19 digits, other numbers to
// 15 significant digits, as the engine's reals hold them); date-times are
// stored as "yyyy-mm-dd hh:mm:ss.ffffff"; binary values as bytes, or as the
// hexadecimal text an SQL literal gave.  Lengths, numbers, date-times and
// hexadecimal texts are checked on every write, with the server's codes.
//
// Users: one writer at a time per database (the engine's write-ahead log;
// readers never wait), a writer waiting LOCKTIMEOUT for another.  SELECT ...
// FOR UPDATE OF takes no row lock: the library writes through it only while
// the row still holds what was read (qestatement.h), which is what the
// record cursor's optimistic check needs.  ROWID is the engine's row number.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/qe/qedriver.h"

namespace qe::srv {

// The failures the shared code meets; each server gives them its own code
// and message.  %1 and %2 in a message are its two arguments.
enum class Err {
    NoDatabase,        // %1 the database name that cannot be used, %2 why
    BadUser,           // %1 the user id
    UndefinedTable,    // %1 OWNER.NAME
    UndefinedColumn,   // %1 the column named in a statement
    KeyColumnMissing,  // %1 the column of a key or index, %2 its table
    NameExists,        // %1 the name of the table or index
    NameTooLong,       // %1 the name, %2 the limit
    DuplicateColumn,   // %1 the column
    BadType,           // %1 the type as written, %2 the column
    SystemObject,      // %1 the catalog object that cannot be changed
    DuplicateKey,      // %1 OWNER.INDEX that the write breaks
    NullValue,         // %1 the column
    ValueTooLong,      // %1 the column
    BadNumber,         // %1 the column
    NumberTooWide,     // %1 the column (more integer digits than it holds)
    BadDatetime,       // %1 the column
    BadHex,            // %1 the column
    PrimaryKeyExists,  // %1 the table
    NullableKeyColumn, // %1 the column (a key column that may be NULL)
    NullsInKey,        // %1 the column (existing rows hold NULL in it)
    DuplicateRows,     // %1 the index (existing rows are not unique)
    LongColumnInKey,   // %1 the column
    SameKeyColumns,    // %1 the index that has those columns already
    Locked,            // another user's write holds the database
};

// A column as the server declares and describes it.
struct ColumnDecl {
    enum class Store { Text, PaddedText, Number, DateTime, Binary };
    std::string type;      // the catalog's type name (COLTYPE, DATA_TYPE)
    int typeCode = QE_TYPE_TEXT;
    long length = 0;       // the catalog's LENGTH or DATA_LENGTH
    int precision = -1;    // -1: none (the catalog shows NULL or 0)
    int scale = -1;
    int codepage = 0;      // DB2/2: 0 for bit data and non-text columns
    Store store = Store::Text;
    long maxLength = 0;    // characters (binary: bytes) a value may have; 0: no limit
    bool isLong = false;   // a long type, which no key or index may hold
    int exactDigits = 0;   // a fixed-point number kept as exact decimal text: its
                           // precision (scale in `scale`); 0 for other types
};

// One column of a catalog view, for the catalog's description of itself:
// its name and its type as CREATE TABLE would write it.
struct CatalogColumn {
    const char* name;
    const char* type;
    int length;   // in the type's parentheses; 0 for none
    bool nullable;
};

// A table or view of the system catalog.
struct CatalogObject {
    std::string owner;
    std::string name;
    std::string select;  // the view's SELECT over the driver's tables (qe_all_tables, qe_all_columns,
                         // qe_indexes, qe_keycols)
    bool publicName;     // also reached without an owner (Oracle7's public synonyms)
    bool listed;         // listed among the tables with its columns
    std::vector<CatalogColumn> columns;
};

// A native code and message of a failure; %1 and %2 stand for its arguments.
struct Message {
    Err err;
    long native;
    const char* format;
};

// What one server answers.  The two drivers each fill one in.
class Server {
public:
    virtual ~Server() = default;
    virtual const char* Name() const = 0;              // the data-source name, also ODBC.INI's section
    virtual const char* DatabaseKey() const = 0;       // DB or SRVR
    virtual const char* DefaultDatabaseKey() const = 0;  // ODBC.INI's key of the default database
    virtual const char* DefaultDatabase() const = 0;
    virtual const char* DataDirectory() const = 0;     // below the default data directory
    virtual size_t NameLimit() const = 0;              // tables, columns, indexes, owners
    // The catalog's owner and objects for a connection whose catalog schema
    // is schema (DB2/2's Sysibm setting; Oracle7's is SYS).
    virtual std::string CatalogOwner(const std::string& schema) const = 0;
    virtual std::vector<CatalogObject> Catalog(const std::string& owner) const = 0;
    // The type of a CREATE TABLE column; false with BadType when the server
    // has no such type.
    virtual bool MapType(const ColumnDef& column, ColumnDecl* decl, Failure* failure) const = 0;
    // Key rules: the columns of a primary key or unique constraint must be
    // NOT NULL (DB2/2), or the columns of a primary key become NOT NULL
    // (Oracle7); DESC is kept in indexes (DB2/2) or accepted and ignored
    // (Oracle7); an index on the columns of another index is refused
    // (Oracle7).
    virtual bool KeyColumnsMustBeNotNull() const = 0;
    virtual bool KeepsDescending() const = 0;
    virtual bool RefusesSameKeyColumns() const = 0;
    // The name of an unnamed key (the n-th of the database).
    virtual std::string GeneratedKeyName(long n) const = 0;
    // The native codes and messages, one for every Err.
    virtual const std::vector<Message>& Messages() const = 0;

    // A failure of the server's own.
    Failure Error(Err err, const std::string& a = std::string(), const std::string& b = std::string()) const;
};

// The shared driver of a server.
std::unique_ptr<Driver> MakeServerDriver(std::unique_ptr<Server> server);

} // namespace qe::srv
