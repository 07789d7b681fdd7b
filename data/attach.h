// Attaching tables that already exist in a data source: a DB2/2 or Oracle7
// table picked from its catalog, or a dBASE file picked from the disk,
// becomes a stored table definition (KVTABLE) that points at it.  Nothing
// is created or changed in the data source.  Layer: data; calls shell (the
// object store, the name dialog, the table-selection dialog's procedure),
// foundation and platform/pm through dialogs.
//
// Every operation returns 0 or the status of its failure, recorded in the
// error state.  Cancelling the data-source choice, the table list or the
// file dialog gives 0 and stores nothing; cancelling the name dialog gives
// 96.  On any failure nothing is stored.
//
// Trust.  Owner, table and index names come from the data source's own
// catalog; they still travel into the catalog lookups only as quoted SQL
// literals (KVDB::SqlValue), so that no name can change a statement.
#pragma once

#include "data/db.h"

class KVDATABASE;
class KVTABLE;

// Dialog 109 as the table list: its list and the static before it.
constexpr ULONG DID_TABLESELECT_LIST = 101;
constexpr ULONG DID_TABLESELECT_LABEL = 102;

// Asks for the kind of data source (dialog 109), then attaches one table
// of that kind.
long AttachTable(KVDATABASE* db);
// One attach each, through the catalog list (DB2/2, Oracle7) or the file
// dialog (dBASE).
long AttachDB2Table(KVDATABASE* db);
long AttachOracleTable(KVDATABASE* db);
long AttachDBaseTable(KVDATABASE* db);

// The definition of an existing table read from its catalog, without any
// dialog: owner and table for DB2/2 and Oracle7, the file's full path for
// dBASE.  *out is a new table named name (the caller owns it), null on
// failure.  The attach operations build on it; the table designer's tests
// use it to read back what a save created.
long ReadAttachedTable(KVDATABASE* db, DataSourceKind kind, const char* owner, const char* table,
                       const char* name, KVTABLE** out);
