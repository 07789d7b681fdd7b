// Queries as a kind of the object store: what the database window, the
// macro actions and the store ask of them (shell/database.h, KVOBJECTKIND).
// Layer: data; calls shell and foundation.
//
// A select query opens as a datasheet, which a later module installs
// (SetQueryDatasheet); until one is, opening a select query fails with
// "Datasheets are not available in this version." and opens nothing.  An
// action query runs with its own confirmations (KVQUERY::Open) and its
// object is deleted afterwards, whatever the run gave.
#pragma once

class KVDATABASE;
class KVQUERY;

// The stored query of that name into a new object with its record number
// set; 200 with "Query '%s' not found." when there is none.  The caller
// owns it.
long LoadQuery(KVDATABASE* db, const char* name, KVQUERY** out);

// Shows a select query as a datasheet owned by the query itself; on
// success the datasheet owns the query.
using KVQUERYDATASHEET = long (*)(KVQUERY* query);
void SetQueryDatasheet(KVQUERYDATASHEET datasheet);

// Plugs the queries' module into the object store (null datasheet until
// one is installed); RemoveQueryKind takes it out again.
void RegisterQueryKind();
void RemoveQueryKind();
