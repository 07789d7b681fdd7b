// The record source of forms over the query layer's record cursor: a
// form's Source (a table, a stored query or the text of a select
// statement) opened as a KVQUERY.  Layer: forms; calls data.
#pragma once

#include <string>
#include <vector>

#include "forms/recordsource.h"

class KVQUERY;

// Makes the record source of a Source; the caller owns *out.
long OpenQueryRecordSource(KVDATABASE* db, const char* source, KVRECORDSOURCE** out);
// Installs OpenQueryRecordSource as the forms' record-source opener.
void InstallQueryRecordSources();

// The names of the columns a Source shows, in order (the query run once,
// read-only).
long QueryColumnNames(KVDATABASE* db, const char* source, std::vector<std::string>* names);

// The datasheet of a table or stored query (or the text of a select
// statement): a form made for it, of one text column per column shown, in
// the spreadsheet view, titled with the kind ("Table", "Query") and the
// name.  It is not stored; its window deletes it.
long OpenDatasheet(KVDATABASE* db, const char* kindName, const char* source);
// The tables' datasheet, as the table designer and the database window
// open it.
long OpenTableDatasheet(KVDATABASE* db, const char* name);
long OpenQueryDatasheet(KVDATABASE* db, const char* name);
