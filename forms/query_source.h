// The query layer's record cursor as the forms' record source: a form's
// Source (a stored query, a table, or a select statement) becomes a KVQUERY
// whose cursor the form reads and writes.  Layer: forms; calls data (the
// query object).
#pragma once

#include "forms/recordsource.h"

// The RECORDSOURCEOPENER of the program: the Source read as a record-source
// text of the application file db (QueryFromRecordSource).
long OpenQueryRecordSource(KVDATABASE* db, const char* source, KVRECORDSOURCE** out);
