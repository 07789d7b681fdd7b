// The record source of forms over the query layer's record cursor: a
// form's Source (a table, a stored query or the text of a select
// statement) opened as a KVQUERY.  Layer: forms; calls data.
#pragma once

#include "forms/recordsource.h"

class KVQUERY;

// Makes the record source of a Source; the caller owns *out.
long OpenQueryRecordSource(KVDATABASE* db, const char* source, KVRECORDSOURCE** out);
// Installs OpenQueryRecordSource as the forms' record-source opener.
void InstallQueryRecordSources();
