// The SQL rewriter: reads the statements the program sends, token by token,
// and writes them as the engine's (SQLite's) SQL.  Layer: platform/qe; calls
// nothing but the C++ library and the resolver it is given.
//
// The closed set of statements: SELECT (aliases, ROWID, GROUP BY, HAVING,
// ORDER BY, subqueries, the re-select that ends in FOR UPDATE OF), INSERT ...
// VALUES and INSERT ... SELECT, UPDATE, DELETE, CREATE TABLE, CREATE [UNIQUE]
// INDEX, DROP TABLE, and the key forms of ALTER TABLE (ALTER TABLE t [ADD]
// [CONSTRAINT k] PRIMARY KEY | UNIQUE (columns)).  Anything else is refused.  What changes on the way:
//   - every table reference goes through the resolver, which names the
//     engine's table (for dBASE, the file's virtual table; with owners,
//     OWNER.NAME); references may be paths when the dialect says so, and a
//     path may hold blanks where the longer reading names a table;
//   - [dt'1994-05-06 07:08:09.100000'] becomes the text literal inside it;
//   - "text" becomes 'text' where the dialect reads double quotes as strings;
//   - USER becomes the connected user's name, where the dialect has it;
//   - FOR UPDATE [OF columns] is taken off and reported;
//   - a closing ";" goes; a second statement after it is refused.
// CREATE, DROP and ALTER statements are only parsed: their drivers carry them
// out.
#pragma once

#include <string>
#include <vector>

#include "platform/qe/qeerror.h"

namespace qe {

// How a data source's SQL differs from the engine's.  Drivers set these.
struct Dialect {
    bool tablePaths = false;          // table references may be file paths
    bool doubleQuotedStrings = false; // "text" is a string literal, not a name
    bool userKeyword = false;         // USER names the connected user
    bool caseSensitiveLike = true;    // LIKE tells upper from lower case
};

enum class SqlKind { Select, Insert, Update, Delete, CreateTable, CreateIndex, DropTable, AlterTable };

// A column of CREATE TABLE: its name and type as written ("CHAR", "LONG
// VARCHAR", "NUMERIC"), the numbers in parentheses after the type (-1 when
// absent) and NOT NULL.
struct ColumnDef {
    std::string name;
    std::string type;
    int precision = -1;
    int scale = -1;
    bool notNull = false;
};

struct SqlStatement {
    SqlKind kind = SqlKind::Select;
    std::string sql;  // the engine's text (empty for CREATE and DROP)

    // SELECT: whether the result has one base table and one row of it per
    // result row (no joins, grouping, DISTINCT, aggregates, compound parts
    // or subquery in FROM); then that table's engine name, the name its
    // columns are qualified with (alias, else the table), the FROM item as
    // written into sql, and where the select list lies in sql.
    bool singleTable = false;
    std::string table;
    std::string correlation;
    std::string fromItem;
    size_t selectListStart = 0;
    size_t selectListEnd = 0;
    bool orderBy = false;  // the top SELECT has ORDER BY
    bool forUpdate = false;
    std::vector<std::string> forUpdateColumns;

    // CREATE TABLE, CREATE INDEX ... ON, DROP TABLE, ALTER TABLE: the table
    // reference as written (brackets and quotes taken off).
    std::string target;
    std::vector<ColumnDef> columns;  // CREATE TABLE
    // CREATE INDEX (its name), ALTER TABLE (the constraint's name, when it
    // has one): whether the key is unique or primary, and its columns.
    std::string indexName;
    bool unique = false;
    bool primaryKey = false;
    std::vector<std::string> indexColumns;
    std::vector<bool> descending;
};

// What the rewriter asks of the data source.
class TableResolver {
public:
    virtual ~TableResolver() = default;
    // The engine's name of an existing table, as SQL text (quoted).
    virtual bool ResolveTable(const std::string& reference, std::string* engineName, Failure* failure) = 0;
    // Whether a reference names an existing table (to choose between the
    // readings of a path with blanks).
    virtual bool TableExists(const std::string& reference) = 0;
    // Whether a table of that reference could be created (its directory is
    // there), for the same choice in CREATE TABLE.
    virtual bool CanCreate(const std::string& reference) = 0;
    // The user name that USER stands for.
    virtual std::string UserName() { return std::string(); }
};

// Rewrites one statement.  Failures: QE_ERR_SYNTAX for text the rewriter
// cannot read, QE_ERR_UNSUPPORTED for a statement outside the set, and
// whatever the resolver reports.
bool RewriteSql(const std::string& text, const Dialect& dialect, TableResolver& resolver, SqlStatement* out,
                Failure* failure);

// Whether a word is a keyword of the engine or a reserved word (or a value,
// as USER) of DB2/2 or Oracle7, without regard to case: a name spelt so must
// be quoted in SQL.
bool IsReservedWord(const std::string& word);

// A name without its brackets or double quotes (inner doubled quotes made
// single); other text is returned as it is.
std::string UnquoteName(const std::string& name);

} // namespace qe
