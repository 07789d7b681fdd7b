// Helpers of the foundation class library, one section per kind.
// Layer: foundation.
#pragma once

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
