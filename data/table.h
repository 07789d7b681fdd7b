// Table definitions: KVTABLE (a stored object of type 1) with its columns
// KVCOLUMN, keys KVKEY and key segments KVKEYSEGMENT; the table record of
// the application file; the physical table in its data source (unique
// physical names, CREATE TABLE and the key statements of each kind, copying
// the rows into a changed design, dropping); and the tables' module of the
// object store.  Layer: data; calls the access layer (db.h), shell (the
// object store, the open-object list) and foundation.
//
// A definition describes a table that lives in a data source: its connect
// string (after reading exactly "DSN=QEDBF;", "DSN=QEDBM;" or "DSN=QEOR;"),
// its physical name there (OWNER.NAME for DB2/2 and Oracle7; the file path
// without extension for dBASE) and its columns and keys.  The previous
// fields (previous name, data source, physical name; each column's previous
// attributes) say where the data is now: they agree with the current ones
// after every read and every successful store, and a changed design is
// saved by creating a new physical table, copying the rows over and only
// then dropping the old one (SaveAll).
//
// Trust.  A table record comes from a file that other programs can write.
// Every name read from it is checked before it reaches SQL (a physical name
// must be a path or OWNER.NAME of plain names; see CheckPhysicalName), and
// every name written into a statement goes through KVDB::SqlName, which
// quotes what is no plain name for the kind; so no record can make a
// statement do anything but what it is for.
//
// Every operation returns a long status, 0 for success, with the error
// state set on failure.
#pragma once

#include <string>
#include <vector>

#include "data/db.h"
#include "foundation/datatype.h"
#include "foundation/glist.h"
#include "shell/appobject.h"
#include "shell/database.h"

class KVTABLE;
class KVWINDOW;

// Codes of the table module (texts in the string table).
constexpr long ERR_KEY_NOT_FOUND = 700;      // "Key name not found."
constexpr long ERR_COLUMN_NOT_FOUND = 701;   // "Column name not found."

// Key types (KeyType).
constexpr short KEYTYPE_DUPLICATE = 0;
constexpr short KEYTYPE_UNIQUE = 1;
constexpr short KEYTYPE_PRIMARY = 3;

// Longest text column; a longer (or 0) length is a memo.
constexpr long TABLE_TEXT_MAX = 254;
// The length of every column that is not text.
constexpr long TABLE_OTHER_LENGTH = 32;

// One column of a table.
class KVCOLUMN {
public:
    // Display width in characters: a text column its length, a memo 65000,
    // a number or date 32, a binary column 0.
    long DisplayWidth() const;
    // 1 for a text column of length 0 (memo, long text).
    bool IsMemo() const { return type.Int() == DATATYPE_STRING && length.Int() == 0; }

    KVSTRING name;              // shown to the user
    KVSTRING description;       // on the status bar while the field is edited
    KVNUMBER type;              // DATATYPE_STRING ... DATATYPE_BINARY
    KVNUMBER length;            // text 1..254, 0 memo; 32 for the other types
    KVNUMBER decimals;          // digits after the point of a number
    KVNUMBER nullable;          // 1 may be blank (NULL), 0 may not
    KVSTRING physicalName;      // its name in the data source; empty until made
    KVSTRING format;
    KVSTRING validationRule;
    KVSTRING validationText;
    KVSTRING reserved;          // stored and read back unchanged
    KVSTRING defaultValue;      // value of the field in a new record
    KVNUMBER reservedNumber;    // stored and read back unchanged
    // The column in the physical table as last read or stored; all empty for
    // a column not yet there (prevPhysicalName empty: the column is new).
    KVNUMBER prevType;
    KVNUMBER prevLength;
    KVNUMBER prevDecimals;
    KVNUMBER prevNullable;
    KVSTRING prevPhysicalName;
};

// One segment of a key: a column of the same table (not owned).
class KVKEYSEGMENT {
public:
    KVCOLUMN* column = nullptr;
    KVNUMBER descending;        // 1 descending, 0 ascending
};

class KVKEY {
public:
    KVSTRING name;
    KVSTRING physicalName;      // the index or constraint name; empty until made
    KVNUMBER type;              // KEYTYPE_*
    KVLIST<KVKEYSEGMENT> segments;
};

class KVTABLEDESIGNER;   // data/tabled.h
// Makes the designer object of a table (owned by the table); null when
// memory runs out.  Null puts back the table designer itself; tests set a
// stand-in.
using KVTABLEDESIGNERFACTORY = KVTABLEDESIGNER* (*)(KVTABLE* table);
void SetTableDesignerFactory(KVTABLEDESIGNERFACTORY factory);

class KVTABLE : public KVAPPOBJECT {
public:
    // Removes the table from the open-object list and frees its keys,
    // columns and designer; the physical table is not touched.
    ~KVTABLE() override;

    // ---- Making and reading ------------------------------------------------------
    // An empty table of the database, named name (or the store's next
    // default name when name is empty), with the database's connect string
    // as its data source, in the open-object list.  99 out of memory; on
    // failure *out is null.
    static long New(KVTABLE** out, const char* name, KVDATABASE* database);
    // A table built from a table record (also the clipboard's "KVTABLE"
    // text).  The data source is normalised to its kind's "DSN=...;" (a
    // dBASE DB= directory goes in front of the physical name, its case
    // kept); names are checked (CheckPhysicalName), and a key segment naming
    // no column, or counts that the record cannot hold, refuse the record.
    // On failure *out is null and nothing is left behind.
    static long Read(KVTABLE** out, KVDATABASE* database, const KVSTRING& record);
    // The table record: name, physical name, data source, description,
    // reserved text, five reserved numbers, column count and 13 fields a
    // column, key count and per key name, type, physical name, segment count
    // and per segment the column's 0-based position and the descending flag.
    long Write(KVSTRING& record) const;

    // ---- Building --------------------------------------------------------------------
    // Appends a column: text keeps a length of at most 254 and becomes a memo
    // (0) from 255 on; every other type gets 32.  The previous attributes stay
    // empty.  A name that another column has without regard to case is
    // refused ("Column name '%s' is used twice.").
    long AddColumn(const char* name, const char* description, short type, long length, short decimals,
                   short nullable, const char* format, const char* defaultValue, const char* validationRule,
                   const char* validationText);
    // Appends a key without segments; a type other than 3, 1 or 0 becomes 0.
    // Refused: a second key of the name ("Key name '%s' is used twice.") and
    // a second primary key ("A table can have only one primary key.").
    long AddKey(const char* name, short type);
    // Appends a segment for the column of that name to the key of that name
    // (700 "Key name not found.", 701 "Column name not found."); a descending
    // value other than 0 or 1 becomes 0.
    long AddKeySegment(const char* keyName, const char* columnName, short descending);
    // The first key / column of the name without regard to case, or null.
    KVKEY* FindKey(const char* name) const;
    KVCOLUMN* FindColumn(const char* name) const;
    // 1 when another column (key) has the same physical name / name without
    // regard to case, else 0.
    long PhysicalColumnNameTaken(const KVCOLUMN* column) const;
    long PhysicalKeyNameTaken(const KVKEY* key) const;
    long ColumnNameTaken(const KVCOLUMN* column) const;
    long KeyNameTaken(const KVKEY* key) const;
    // Checks what a designer or a record may have left inconsistent: two
    // columns whose names differ only in case, two keys of one name, more
    // than one primary key, a key segment whose column is not the table's.
    long CheckDefinition() const;

    // ---- The physical table ----------------------------------------------------------
    // The save sequence of a designed table (the designer empties the
    // physical name first): CreateInDatabase, Store (which converts the rows
    // of a table stored before), then the previous physical table is
    // dropped.  A failure or a No to the "Table Conversion" question (96)
    // drops the new table and leaves the previous table, the record and the
    // previous fields as they were.
    long SaveAll();
    // Stores the definition record: inserted for a table without a record
    // number, else converted (ConvertData) and rewritten in place (keeping
    // the design lock).  The previous fields then equal the current ones.
    // "Table without any columns cannot be saved." for a table without
    // columns.
    long Store();
    // Creates the physical table and its keys: a unique physical name when
    // it has none, a physical name for every column and key that needs one,
    // CREATE TABLE and one statement per key.  A failing key statement
    // drops the table again.
    long CreateInDatabase();
    // Copies the rows of the previous physical table into the current one,
    // converting each surviving column from its previous to its current type.
    // Rows the new table refuses (a blank in a column that may not be blank,
    // a duplicate key) are counted; values blanked by a change to or from
    // binary are counted too; when either count is not 0 the "Table
    // Conversion" question decides (No: 96).  Any other failure (disk,
    // connection) stops the copy and is the result.
    long ConvertData();
    // The statements that create the physical table, for the kind of the
    // connected statement db: "CREATE TABLE t (...)" and one per key (an
    // index, or for primary keys of DB2/2 and Oracle7 and unique keys of
    // Oracle7 an ALTER TABLE, which never carries DESC).  Every physical name
    // must be made already (CreateInDatabase does it).
    long BuildDDL(KVDB& db, KVSTRING& create, std::vector<std::string>& keyStatements) const;
    // Unique physical names (see the algorithms in table_sql.cpp).
    long MakeTableName();
    long MakeColumnName(KVCOLUMN* column);
    long MakeKeyName(KVKEY* key);
    // The kind of the table's data source.
    long GetKind(DataSourceKind& kind) const;

    // ---- KVAPPOBJECT -------------------------------------------------------------------
    // Opens the table in its designer, taking the shared lock on a stored
    // table's record first (waiting up to 1000 ms); a failure to open gives
    // the lock back.
    long Design() override;
    // The designer (its hwnd is 0 while it is not open), or null while none
    // was made.
    KVWINDOW* GetDesignWindow() override;
    // A table has no preview: null.
    KVWINDOW* GetPreviewWindow() override { return nullptr; }

    // ---- Fields --------------------------------------------------------------------------
    KVSTRING description;
    KVSTRING dataSource;         // "DSN=QEDBF;", "DSN=QEDBM;" or "DSN=QEOR;" after reading
    KVSTRING physicalName;       // OWNER.NAME, or the dBASE path without extension; empty until made
    KVSTRING reserved;           // stored and read back unchanged
    KVNUMBER reservedNumbers[5]; // the same
    KVLIST<KVCOLUMN> columns;    // in column order
    KVLIST<KVKEY> keys;          // in key order
    KVTABLEDESIGNER* designer = nullptr;   // owned; made on the first Design
    // Where the table's data is now: as last read or stored.
    KVSTRING prevName;
    KVSTRING prevDataSource;
    KVSTRING prevPhysicalName;

private:
    KVTABLE() = default;
    long ReadFields(const KVSTRING& record);
};

// ---- The tables of an application file ---------------------------------------------

// The stored table of that name into a new object (its record number set);
// 200 with "Table '%s' not found." when there is none.  The caller owns it.
long LoadTable(KVDATABASE* database, const char* name, KVTABLE** out);
// A new, empty table of the database (KVTABLE::New).
long NewTable(KVDATABASE* database, const char* name, KVTABLE** out);
// Drops the physical table of the stored table definition of that name.
// ask set: "Do you also want to delete the physical database table '%s'?"
// (Yes, No, Cancel) first; No drops nothing (0), Cancel gives 96.
long DropTable(KVDATABASE* database, const char* name, long ask);
// Drops the physical table a table record names (its fields 2 and 3),
// after the same question when ask is set.  A record without a physical
// name has nothing to drop.
long DropTableOfRecord(const KVSTRING& record, long ask);

// Runs "DROP TABLE" for the physical table on a data source.
long DropPhysicalTable(const char* dataSource, const char* physicalName);
// The data source of a table record normalised to its kind's "DSN=...;"
// into normalised; for dBASE a DB= directory (its case kept) is put in
// front of a physical name that is not a path from the root already.
long NormaliseDataSource(const char* dataSource, KVSTRING& physicalName, KVSTRING& normalised,
                         DataSourceKind& kind);

// Checks a physical table name of the kind before it reaches SQL: for
// DB2/2 and Oracle7 OWNER.NAME (or NAME) of plain SQL names; for dBASE a
// path whose file part is a plain name, without "..", blanks or SQL
// characters.  "Invalid physical table name '%s'." otherwise.
long CheckPhysicalName(DataSourceKind kind, const char* name);

// The tables' module of the object store: new tables and designing them,
// dropping the physical table before a table record goes, and giving a
// pasted table a physical table of its own.  The datasheet is the forms
// module's; attaching tables belongs to a module of its own.
class KVTABLEKIND : public KVOBJECTKIND {
public:
    KVTABLEKIND() : KVOBJECTKIND(OBJECT_TABLE) {}
    long DesignNew(KVDATABASE* db, const char* source) override;
    long Design(KVDATABASE* db, const char* name) override;
    // The table's datasheet, through the viewer the forms module sets
    // (SetTableViewer, data/tabled.h).
    long Open(KVDATABASE* db, const char* name) override;
    long DropData(KVDATABASE* db, const char* name, const KVSTRING& record, long ask) override;
    long PreparePaste(KVDATABASE* db, KVSTRING& record) override;
    void UndoPaste(KVDATABASE* db, const KVSTRING& record) override;
    // Attaching a table (data/attach.h).
    long Dialog(KVDATABASE* db) override;
};
// Plugs the tables' module into the object store (once; the module lives
// for the program).
void RegisterTableKind();

// The hidden test entry of the table module: does nothing.
long TestTable();
