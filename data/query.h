// The query object KVQUERY: the design model of a stored query (sources,
// columns, criteria cells, joins, unique keys, base tables, the destination
// of action queries), its stored definition record, the SQL it generates,
// the SQL it is rebuilt from, and at run time the one road to data for
// forms, reports, list boxes and datasheets: the record cursor (open, close,
// move, position, count, column values, set value, lock, update, cancel,
// insert, delete).  Layer: data; calls shell (the application object, the
// object store, the built-in functions), foundation (values, lists, trees,
// records, the clipboard, the error state) and the access layer (data/db.h).
//
// Files: query.cpp (object life, the record, the model's editing
// operations), querysql.cpp (the stored and the executed SQL forms, the
// client passes, writing trees, folding constants), queryparse.cpp (SQL
// text into the model), queryrun.cpp (opening, parameters, name resolution,
// the record cursor).
//
// Every operation returns a long status, 0 for success, with the error state
// set on failure (foundation/errors.h), unless a result is named.
//
// Invariants of the model:
//   - grid columns (the design grid's) precede every source-field column
//     (one per field of every source, never shown in the grid); a new grid
//     column goes before the first source-field column;
//   - a source's field columns keep the order of the table's columns; "*" is
//     never a source-field column;
//   - display names are unique among the sources without regard to case;
//     columns and joins name a source by it;
//   - a join connects source-field columns of two different sources, and two
//     columns have at most one join between them.
//
// What the model cannot hold is refused with a message, never changed
// silently: a NOT before a group of conditions is carried into its
// predicates (De Morgan), a HAVING on a column that is neither grouped nor
// totalled and an expression that mixes totals with other values are
// refused.
//
// Table definitions reach the model through KVQUERYCATALOG (below), so that
// the table module and tests can give them; the default reads the stored
// table and query records of the application file.
#pragma once

#include "data/db.h"
#include "data/token.h"
#include "foundation/btree.h"
#include "foundation/datatype.h"
#include "foundation/glist.h"
#include "shell/appobject.h"

#include <set>
#include <vector>

class KVQUERY;
class KVQUERYSOURCE;
class KVQUERYSOURCETABLE;

// Query kinds.
enum QueryKind : long {
    QUERY_SELECT = 0,
    QUERY_INSERT = 1,
    QUERY_UPDATE = 2,
    QUERY_DELETE = 3,
    QUERY_MAKETABLE = 4,
};

// The Totals row ("Where;Group by;Count;Sum;Average;Minimum;Maximum").
enum TotalsKind : long {
    TOTALS_WHERE = 0,
    TOTALS_GROUPBY = 1,
    TOTALS_COUNT = 2,
    TOTALS_SUM = 3,
    TOTALS_AVG = 4,
    TOTALS_MIN = 5,
    TOTALS_MAX = 6,
};

enum JoinType : long {
    JOIN_INNER = 0,
    JOIN_LEFT = 1,
    JOIN_RIGHT = 2,
    JOIN_OUTER = 3,
};

// Codes of the query model (texts in the string table).
constexpr long ERR_QUERY_NOT_OPEN = 100;          // "Query is not open."
constexpr long ERR_INVALID_SOURCE_REF = 110;      // "Invalid source reference."
constexpr long ERR_INVALID_COLUMN_REF = 111;      // "Invalid column reference."
constexpr long ERR_JOIN_TO_ITSELF = 112;          // "Can't join a table or query to itself. ..."

// The text of "Data in record has been changed ..." when editing starts.
extern const char* const QUERY_RECORD_CHANGED;
// ... and when a record is deleted.
extern const char* const QUERY_RECORD_CHANGED_DELETE;

// ---------------------------------------------------------------------------
// Table definitions as the model reads them

// One column of a table definition.
struct KVQUERYTABLECOLUMN {
    KVSTRING name;
    KVSTRING physicalName;
    long type = DATATYPE_STRING;   // value type 1 to 4
    long length = 0;               // text length; 0 long text
    long scale = 0;
    long nullable = 1;
    KVSTRING format, validationRule, validationText, defaultValue, description;
    // Width by type: a text column its length (65000 for long text), number
    // and date 32, binary 0.
    long DisplayWidth() const;
};

// One key: its type (0 duplicates allowed, 1 unique, 3 primary) and the
// positions of its segments' columns in the column list.
struct KVQUERYTABLEKEY {
    long type = 0;
    long segments[32] = {};
    long count = 0;
};

// A table definition: name, physical name (a dBASE table's is its full
// path), connect string naming the kind, columns and keys.
struct KVQUERYTABLEDEF {
    KVSTRING name;
    KVSTRING physicalName;
    KVSTRING dataSource;
    KVLIST<KVQUERYTABLECOLUMN> columns;
    KVLIST<KVQUERYTABLEKEY> keys;
};

// Where the model finds tables and stored queries by name.  The default
// reads the application file's records (tables: the record of type 1 as the
// table module writes it; queries: KVQUERY::FromRecord); tests and later
// modules may install another with SetQueryCatalog.
class KVQUERYCATALOG {
public:
    virtual ~KVQUERYCATALOG() = default;
    // The definition of the table of that name; 200 "Table '%s' not found."
    // when there is none.
    virtual long LoadTable(KVDATABASE* db, const char* name, KVQUERYTABLEDEF& out);
    // A new query object built from the stored query of that name (the
    // caller deletes it); 200 "Query '%s' not found." when there is none.
    virtual long LoadQuery(KVDATABASE* db, const char* name, KVQUERY*& out);
};
KVQUERYCATALOG* QueryCatalog();
// Installs a catalog (null: the default again); returns the previous one.
KVQUERYCATALOG* SetQueryCatalog(KVQUERYCATALOG* catalog);

// The kind a connect string names (the connection manager's rule; the
// same rule without a manager).
long QueryDataSourceKind(const char* connectString, DataSourceKind& out);

// The definition of a table object as the model reads it.
class KVTABLE;
long TableDefinition(const KVTABLE& table, KVQUERYTABLEDEF& out);

// The resolver used while folding constants: a query column folds to an
// empty text, any other name is a query parameter (context: the query).
long FoldIdentifierCallback(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                            long* valueType);

// ---------------------------------------------------------------------------
// Where a query asks its user

class KVQUERYPROMPT {
public:
    virtual ~KVQUERYPROMPT() = default;
    // The value of a query parameter ("Query Parameter", the name as
    // prompt, at most 512 characters): its text and the type of the typed
    // literal; 96 for Cancel.
    virtual long AskParameter(const char* name, KVSTRING& value, short& type);
};
KVQUERYPROMPT* QueryPrompt();
// Installs a prompt (null: the input dialog again); returns the previous one.
KVQUERYPROMPT* SetQueryPrompt(KVQUERYPROMPT* prompt);

// ---------------------------------------------------------------------------
// The model

// A criteria cell.
class KVQUERYCONDITION {
public:
    long row = 1;         // 1 the Condition row, 2 and up the Or rows
    KVSTRING text;        // as entered: predicates "[operator] value"
    KVSTRING translated;  // with column references written for SQL
};

class KVQUERYCOLUMN {
public:
    KVQUERYCOLUMN() = default;
    ~KVQUERYCOLUMN();
    KVQUERYCOLUMN(const KVQUERYCOLUMN&) = delete;
    KVQUERYCOLUMN& operator=(const KVQUERYCOLUMN&) = delete;

    // Makes value and originalValue of the value type (kept when they have
    // it already); 99 out of memory.
    long CreateValues(short valueType);
    // The value type of the current value (1 without one).
    short ValueType() const { return value ? value->Type() : DATATYPE_STRING; }

    KVSTRING name;          // the field's name, the AS alias or a generated "Expr" name
    KVSTRING field;         // the Field row: source field name, "*" or the expression for the design
    KVSTRING sqlName;       // physical column name; an expression's SQL text
    long size = 254;        // display size
    long scale = 0;
    long totals = TOTALS_WHERE;
    long distinct = 0;      // an aggregate written with DISTINCT (model only)
    long visible = 0;
    long inGrid = 0;        // 1 for a grid column
    long width = 112;       // datasheet width in pixels
    long nullable = 1;
    long sort = 0;          // 0, 1 ascending, -1 descending
    long selected = 0;      // in the select list the generator wrote last
    KVSTRING defaultValue;
    KVSTRING insertIn;      // destination column of an INSERT query
    KVSTRING updateTo;      // expression of an UPDATE query
    KVSTRING format;
    KVSTRING validationRule;
    KVSTRING validationText;
    KVSTRING columnDescription;
    KVQUERYSOURCE* source = nullptr;     // the field's source; none for expressions and "*"
    KVSTRING* value = nullptr;           // the current row's value; owned
    KVSTRING* originalValue = nullptr;   // the value as read; owned
    KVLIST<KVQUERYCONDITION> conditions; // ascending by row
    long gridSelected = 0;
    long readOnly = 0;
    long listed = 0;        // listed in its source's box
    KVSTRING savedSqlName;
    KVQUERYSOURCETABLE* baseTable = nullptr;
    KVSTRING baseColumn;
    long keyPosition = 0;   // 1-based position in the key of its base table
    long isRowId = 0;
    long computing = 0;     // 0 not computed for this row, 1 being computed, 2 done
    long havingOnly = 0;    // made by a HAVING predicate; the select list may take it
};

class KVQUERYSOURCE {
public:
    KVSTRING name;          // the table or query name as stored
    KVSTRING displayName;   // unique within the query
    KVSTRING sqlName;       // physical table (query name for a query source)
    KVSTRING text;          // empty for every source made here
    long x = 0, y = 0, cx = 0, cy = 0;   // box in the diagram; all 0: place automatically
    long further = 0;
    void* tableList = nullptr;   // the designer's box (the designer owns it)
    KVSTRING tempTable;
    KVSTRING savedSqlName;
    KVSTRING dataSource;    // connect string of the table's data source
    long keyed = 0, reached = 0, readOnly = 0, joinShape = 0;
    char alias[12] = {};    // correlation name while the query runs
};

class KVQUERYSOURCETABLE {
public:
    KVQUERYSOURCETABLE() = default;
    ~KVQUERYSOURCETABLE();
    KVQUERYSOURCETABLE(const KVQUERYSOURCETABLE&) = delete;
    KVQUERYSOURCETABLE& operator=(const KVQUERYSOURCETABLE&) = delete;

    KVDB* db = nullptr;     // its own statement (row locks); owned
    KVSTRING physicalName;
    KVSTRING dataSource;
    KVSTRING lockWhere;     // the WHERE text of its row lock
    long inUse = 0;
};

class KVQUERYJOIN {
public:
    KVQUERYCOLUMN* left = nullptr;
    KVQUERYCOLUMN* right = nullptr;
    long type = JOIN_INNER;
    long selected = 0;
    long leftKey = 0, rightKey = 0, leftVisited = 0, rightVisited = 0;
};

class KVQUERYPARM {
public:
    KVSTRING name;
    KVNUMBER type;   // value type of the answer
    KVSTRING text;
};

struct KVQUERYCACHE;

class KVQUERY : public KVAPPOBJECT {
public:
    KVQUERY();
    // Closes an open cursor, removes the query from the open-object list and
    // frees everything it owns.
    ~KVQUERY() override;

    // ---- Object life ----------------------------------------------------------
    // A new query of the database (the next free name for an empty name),
    // its model parsed from sql; it enters the open-object list.  On failure
    // nothing is handed out.
    static long Create(KVQUERY** out, const char* name, const char* sql, KVDATABASE* db);
    // A query from its definition record.
    static long FromRecord(KVQUERY** out, KVSTRING& record, KVDATABASE* db);
    // Stores the query in its application file (a new record or over its
    // own); "Query must have at least one column in the result set." when
    // nothing is shown.
    long Save();
    // The definition record (thirteen fields); the clipboard gets a copy
    // under "KVQUERY".
    long ToRecord(KVSTRING& record);

    long Design() override;
    KVWINDOW* GetDesignWindow() override { return designer; }
    KVWINDOW* GetPreviewWindow() override { return nullptr; }

    // ---- The model's editing operations --------------------------------------
    long AddSourceByName(KVQUERYSOURCE** out, const char* name);
    KVQUERYSOURCE* NewSource(const char* name, const char* sqlName, const char* text, long x, long y, long cx,
                             long cy, long further);
    KVQUERYCOLUMN* NewColumn(KVQUERYCOLUMN* before, short valueType);
    long AddColumn(KVQUERYCOLUMN* before, KVQUERYCOLUMN** out, const char* name, const char* field,
                   const char* sqlName, const char* sourceName, short valueType, long size, long scale,
                   long nullable);
    long AppendColumn(KVQUERYCOLUMN** out, const char* name, const char* field, const char* sqlName,
                      const char* sourceName, short valueType, long size, long scale, long nullable);
    KVQUERYCOLUMN* FindColumn(const char* reference);
    long MoveColumn(KVQUERYCOLUMN* column, KVQUERYCOLUMN* after);
    long GetQualifiedName(KVQUERYCOLUMN* column, KVSTRING& out);
    long AddCondition(KVQUERYCONDITION** out, KVQUERYCOLUMN* column, long row, const char* text);
    KVQUERYCONDITION* GetCondition(KVQUERYCOLUMN* column, long row);
    long AddCriteria(const char* columnName, const KVSTRING& value);
    long AddJoin(KVQUERYJOIN** out, const char* sourceA, const char* columnA, const char* sourceB,
                 const char* columnB, long type);
    long MakeExprName(KVQUERYCOLUMN* column);
    long NameExprColumns();
    static void SplitColumnRef(const char* reference, KVSTRING& source, KVSTRING& field);
    KVQUERYSOURCE* FindSource(const char* displayName);
    // The first source-field column (none when there is none).
    KVGLISTITEM* FirstSourceFieldItem() const;

    // ---- SQL generation -------------------------------------------------------
    // The stored form for the query's kind.
    long GetSQL(KVSTRING& out);
    // The executed form of a select query; client 1 when the data source
    // cannot evaluate it alone.
    long BuildSelectSQL(KVSTRING& out, long& client);
    long BuildPassSQL(KVSTRING& out);
    long BuildTotalsSQL(KVSTRING& out);
    long BuildFinalSQL(KVSTRING& out);
    // A (sub)tree as text: form 1 SQL (references resolved), 0 design.
    long TreeToText(KVBTREE<KVSYNTAXNODE>* tree, KVSTRING& out, long form);
    long ResolveReference(KVBTREE<KVSYNTAXNODE>* node, KVSTRING& out);
    long FoldConstants(KVBTREE<KVSYNTAXNODE>* tree, short valueType);
    bool IsSqlCompatible(KVBTREE<KVSYNTAXNODE>* tree);
    // Appends a name, bracketed when it is no plain word or is a keyword.
    static long QuoteName(KVSTRING& out, const char* name);
    long GetSelectClause(KVSTRING& out);
    long GetIntoClause(KVSTRING& out);
    long GetInsertColumns(KVSTRING& out);
    long GetFromClause(KVSTRING& out);
    long GetSetClause(KVSTRING& out);
    long GetWhereClause(KVSTRING& out);
    long GetGroupByClause(KVSTRING& out);
    long GetHavingClause(KVSTRING& out);
    long GetOrderByClause(KVSTRING& out);
    // Gives the sources their aliases A, B, ..., Z, AA, ...
    long AssignAliases();

    // ---- Updatability ----------------------------------------------------------------
    // Sets the read-only flags of the sources and columns before opening.
    long MarkReadOnly();
    // Whether the cursor keeps a record cache for this query.
    bool NeedsCache(long readOnly);
    long AnalyzeSource(KVQUERYSOURCE* source);
    bool HasUnjoinedSource();
    long WalkJoins(KVQUERYSOURCE* source);
    bool IsJoinColumn(KVQUERYSOURCE* source, KVQUERYSOURCE* other, const char* columnName);
    void SetJoinKeyFlag(KVQUERYSOURCE* source, KVQUERYSOURCE* other, long flag);
    void SetJoinVisited(KVQUERYSOURCE* source, KVQUERYSOURCE* other, long flag);

    // ---- SQL into the model ----------------------------------------------------
    long ParseSQL(const KVSTRING& sql);
    long BuildInsertMap();

    // ---- Running ------------------------------------------------------------------
    // Runs the query: a select query opens its cursor (before its first
    // record); an action query runs to its end and leaves the query closed.
    long Open(long readOnly);
    // The select result of the query (the cursor before its first record).
    long OpenSelect(long readOnly);
    // The action queries, each run to its end after the user agreed.
    long RunInsert();
    long RunUpdate();
    long RunDelete();
    long RunMakeTable();
    // Copies the current result into a new table (named: a stored table of
    // the destination application file, its shown columns; unnamed: a
    // temporary table of every selected column); physical gets its name.
    long CopyToTable(const char* tableName, const char* dataSource, const char* destinationFile, KVSTRING& physical);
    // ---- Client-side processing ------------------------------------------------------
    // Chooses the executing data source and copies the sources that live
    // elsewhere (stored queries, tables of another data source) into
    // temporary tables there.
    long PrepareSources();
    long DropTempSources();
    // Runs this query into a new temporary table on dataSource.
    long CopyToTempTable(const char* dataSource, KVSTRING& physical);
    // The row pass and the totals pass into new temporary tables.
    long ProcessRows(KVSTRING& physical);
    long ProcessTotals(KVSTRING& physical);
    long ComputeColumns();
    // Tests the criteria rows for the current row (pass 1: some row holds).
    long EvalCriteriaRows(long& pass, long totalsPass);
    // The truth (0 false, 1 true, 2 unknown) of a criteria tree.
    long EvalCondition(KVBTREE<KVSYNTAXNODE>* tree, long& truth);
    // Closes the cursor and drops what the run made; 100 when not open.
    long Close();
    long IsOpen() const { return cursor != nullptr; }
    // The query's IdentifierCallback: application identifiers, then query
    // columns (computed when needed), then parameters.
    static long ResolveName(void* context, const char* name, long aggregateKind, KVSYNTAXNODE* result,
                            long* valueType);
    // Computes a column's value for the current record when it has none yet
    // (a grid column from its field, an expression through Evaluate).
    long ComputeColumn(KVQUERYCOLUMN* column);
    // The source-field column a grid column shows (none for expressions).
    KVQUERYCOLUMN* FieldColumn(KVQUERYCOLUMN* column);
    // A parameter's value, asked once per query object.
    long GetParameter(const char* name, KVSTRING& value, long* valueType);

    // ---- The record cursor (records from 1) -------------------------------------
    long MoveFirst();
    long MoveNext();
    long MovePrev();
    long MoveLast();
    long MoveTo(long record);
    // The record count records after (negative: before) the current one
    // becomes current; 200 when that is before the first or after the last.
    long MoveBy(long count);
    // Reads the current record again (the cache row or the statement's row),
    // dropping values set since it was read; 200 without a current record.
    long Reread();
    long GetPosition(long& record);
    long GetRecordCount(long& count);
    // The current row's value of a column (by name, as FindColumn reads it).
    long GetColumnValue(const char* columnName, KVSTRING& out);
    // The current and the originally read value object of a named column
    // (the current one computed first when it has not been); the text value
    // "#ERROR" when no column has that name.  Never null.
    KVSTRING* GetValue(const char* columnName);
    KVSTRING* GetOriginalValue(const char* columnName);
    long SetColumnValue(const char* columnName, const KVSTRING& value);
    // The edit forms of the columns listed of the records from first on, at
    // most count of them, row after row into out (grown to fit, never
    // shrunk), read in one pass over the result; the number read into read
    // (fewer at the end).  The current record and the values set into it
    // stay as they were, without reading it again.
    long ReadRecords(long first, long count, const std::vector<KVQUERYCOLUMN*>& wanted, std::vector<KVSTRING>& out,
                     long& read);
    long LockRecord();
    long UpdateRecord();
    long CancelEdit();
    long InsertRecord();
    long DeleteRecord();

    // ---- Members ----------------------------------------------------------------------
    KVNUMBER kind;          // QueryKind; empty reads as 0
    KVSTRING description;
    KVNUMBER uniqueValues;
    KVNUMBER restrictFields;
    KVSTRING reservedText;
    KVNUMBER reserved[5];
    KVDB* cursor = nullptr;   // the open statement; owned
    KVLIST<KVQUERYCOLUMN> columns;
    KVLIST<KVQUERYSOURCE> sources;
    KVWINDOW* designer = nullptr;   // the designer window object (the designer module's)
    long totals = 0;
    long showTableNames = 0;
    KVLIST<KVQUERYJOIN> joins;
    KVLIST<KVSTRING> uniqueKeys;
    KVSTRING dataSource;
    KVSTRING resultTable;
    KVLIST<KVQUERYSOURCETABLE> baseTables;
    KVLIST<KVQUERYPARM> parameters;
    KVSTRING destDatabase;
    KVSTRING destTable;
    KVSTRING insertMap;
    KVQUERY* parent = nullptr;
    long rowsInserted = 0, rowsUpdated = 0;
    long cached = 0, cacheRow = 0;

    // The query's kind as a number.
    long Kind() const { return kind.IsNull() ? 0 : kind.Int(); }

    // The directory of the open record cache ("" without one).
    const char* CacheDirectory() const;

    // Opens the designer of a query (installed by the designer module; none:
    // Design fails with a message).
    static long (*designHook)(KVQUERY* query);

private:
    friend class KVQUERYLOADER;
    friend class KVQUERYWRITER;
    long ClearModel();
    long ReadRow();
    bool inOpenList = false;   // entered the application's open-object list
    long ReadResultRow(long row);
    // The record cache (querycache.cpp).
    long CacheCreate();
    void CacheRemove();
    long CacheWriteRow(long row);
    long CacheReadRow(long row);
    long CacheRows(long& rows);
    long CacheMoveTo(long record);
    long CacheStep(long direction);
    long CacheCount(long& out);
    long CachePosition(long& out);
    long CacheMarkDeleted();
    long CacheAppend();
    KVQUERYCACHE* cache_ = nullptr;
    long OpenOnClient();
    void RestoreSqlNames();
    long current = 0;            // the result row read last; 0 before the first
    std::set<long> deleted;      // result rows deleted through the cursor
    KVSTRING errorValue_;        // what GetValue gives for an unknown name
    // What ReadRow does with each column, found on the first row read.
    struct ReadPlan {
        bool ready = false;
        std::vector<KVQUERYCOLUMN*> all, selected;
        std::vector<KVSTRING*> selectedValues;   // the value of each selected column
        // Grid columns computed for each row, with the source-field column
        // each one shows (none for expressions).
        std::vector<std::pair<KVQUERYCOLUMN*, KVQUERYCOLUMN*>> computed;
    } readPlan_;
    void PlanReads();
    KVSTRING* ErrorValue();
};

// ---------------------------------------------------------------------------
// Row sources of list boxes (foundation/rowsource.h)

#include "foundation/rowsource.h"

// A row source over a query object and its record cursor: the shown grid
// columns in the query's order.  Owns the query.
class KVQUERYROWSOURCE : public KVROWSOURCE {
public:
    explicit KVQUERYROWSOURCE(KVQUERY* q);
    ~KVQUERYROWSOURCE() override;
    long Open() override;
    long Close() override;
    long GetRecordCount(long* count) override;
    long MoveTo(long record) override;
    long MoveNext() override;
    long ColumnCount() const override { return long(shown.size()); }
    const char* ColumnName(long index) const override;
    const KVSTRING* ColumnValue(long index) const override;

    KVQUERY* query;

private:
    // Computes the shown columns' values of the current record.
    long Fill();
    std::vector<KVQUERYCOLUMN*> shown;
    bool current = false;
};

// Makes row sources from record-source texts over the current application
// file: a stored select query, else a stored table ("SELECT * FROM [name]"),
// else a text beginning "select ".
class KVQUERYROWHOST : public KVROWSOURCEHOST {
public:
    long OpenDataSource(const char* source, KVROWSOURCE** out) override;
    KVDATABASE* database = nullptr;   // the file to read; null: the current application file
};

// Makes a query from a record-source text of the application file (the
// rule above); the caller owns *out.
long QueryFromRecordSource(KVDATABASE* db, const char* source, KVQUERY** out);
