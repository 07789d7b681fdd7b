// Helpers of the foundation class library, one section per group of helpers.
// Layer: foundation.  Each section names the source file that implements it.
#pragma once

#include "foundation/datatype.h"

// ---------------------------------------------------------------------------
// Julian dates (utility_julian.cpp): calendar dates and times of day to and
// from the Julian day number plus fraction of the day that KVDATE holds.
// Day 2,451,545 is 1 January 2000; the proleptic Gregorian calendar holds
// throughout; a day has 8,640,000 hundredths of a second.

// The day number of a date.  A year, month or day below 1 is the clock's
// current one (os::Now); a year below 100 is in the current century (94 is
// 2094 while the clock is in the 2000s).  Impossible dates are not refused:
// the count runs on (30 February 2000 is 1 March 2000, month 13 of 2000 is
// January 2001).
long JulianFromYMD(long year, long month, long day);

// The date of a day number; each pointer may be null, and is then skipped.
void JulianToYMD(long julian, long* year, long* month, long* day);

// The fraction of the day of a time.  Each part is taken by its magnitude
// and wraps within its unit, never carrying into the next one ("25:00" is
// 1:00 of the same day).
double TimeFromHMSC(long hour, long minute, long second, long hundredth);

// The time of day of a date-time's fraction (counted from the midnight
// before it), rounded to the nearest hundredth so that a time reads back as
// it was set; a fraction within half a hundredth of the next midnight reads
// as 0:00:00.00.  All four pointers are required.
void TimeToHMSC(double datetime, long* hour, long* minute, long* second, long* hundredth);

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
