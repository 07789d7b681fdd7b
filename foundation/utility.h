// Utilities of the foundation library, one section per group of helpers.
// Layer: foundation.  Each section names the source file that implements it.
#pragma once

#include "foundation/datatype.h"

// ---------------------------------------------------------------------------
// Record fields (utility_fields.cpp)
//
// A stored definition is a text record: a sequence of fields, each the edit
// text of a value followed by one byte 0xFF, so that each field is written
// and read back by its own value class.  The record holds no NUL, and a
// field's text never holds 0xFF (UTF-8 has none); nothing is escaped.  A
// field missing at the end of a record reads as an empty value.
// ---------------------------------------------------------------------------

// Appends the edit text of field (its ToEditString without a picture) and the
// separator 0xFF to rec; an empty value adds the separator alone.  810 when
// the text holds the byte 0xFF (it could not be read back as one field); 99
// out of memory.  rec is unchanged after a failure.
long AddFieldToRec(KVSTRING& rec, KVSTRING& field);

// Reads the field that starts at the 0-based byte pos of rec into field
// through the value's own Str setter (a KVNUMBER parses a number, a KVDATE a
// date) and moves pos past the field's separator.  At or past the end of the
// text (and for a negative pos) field is emptied, pos stays and the status is
// 0.  A last field without its separator is read up to the end of the text.
// Returns the setter's status.  rec is never changed.
long GetFieldFromRec(KVSTRING& rec, long& pos, KVSTRING& field);
