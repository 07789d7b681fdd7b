// One-statement SQL utilities on an application file's data source: run a
// statement, read one value, the largest value of a column, the next
// number.  Layer: data; calls shell (the application file's connect
// string) and foundation.
//
// Each returns 0 or the status of its failure, recorded in the error state.
// The column, table and condition texts are the caller's SQL, as the
// program writes it: these helpers never take text the user typed.
#pragma once

#include "foundation/datatype.h"

class KVDATABASE;

// Executes one statement on the application file's data source; the
// connection is released in every case once taken.
long ExecSQL(KVDATABASE* db, const char* sql);
// Column 1 of the first row of "SELECT column FROM table [WHERE condition]"
// (the WHERE part only for a condition that is not empty); 200 when there
// is no row.
long SelectValue(KVDATABASE* db, const char* column, const char* table, const char* condition, KVSTRING& out);
// The same for "SELECT MAX(column) ...".
long SelectMax(KVDATABASE* db, const char* column, const char* table, const char* condition, KVSTRING& out);
// The largest value of the column plus 1 (an empty maximum counts as 0);
// 1 when the table has no rows.
long NextNumber(KVDATABASE* db, const char* column, const char* table, KVNUMBER& out);
