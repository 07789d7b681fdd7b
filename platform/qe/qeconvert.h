// Value conversions of the database library: bytes and hexadecimal text,
// decimal numbers and date-times read from text and shown through pictures.
// Layer: platform/qe; calls platform/os (the calendar).
//
// Number pictures:
//   "GN"   general: the digits as they are, a "0" before a leading point,
//          at least `scale` fraction digits ("GN" is the default)
//   "GF"   fixed: two fraction digits, no grouping            -1234.50
//   "GC"   money: "$", grouping, two fraction digits          -$1,234.50
//   patterns of "0" (a digit, shown even when zero), "#" (a digit, shown
//   only when significant), "." (the point), "," anywhere in the integer
//   placeholders (groups of three), "%" (the number times 100); characters
//   before the first and after the last placeholder are shown as they stand,
//   a "-" goes in front of everything.  "#,##0.00", "#0%".  Fractions are
//   rounded half away from zero to the placeholders after the point.  A
//   picture without placeholders shows as "GN".
//
// Date-time pictures (letters in either case):
//   "GDT"  general: "m/d/yyyy h:ii:ss.ss", or "m/d/yyyy" for midnight; it
//          reads back exactly ("GDT" is the default)
//   "GD"   "m/d/yyyy"          "GT"  "h:ii:ss"
//   "GL"   "Mmmm d, yyyy"      "GLT" "Mmmm d, yyyy h:ii:ss AM/PM"
//   patterns: y/yy (two-digit year), yyy.. (the year, at least four digits);
//   m (month), mm (two digits), mmm (month name, three letters), mmmm (full
//   name); d, dd, ddd (weekday name, three letters), dddd (full name); h, hh
//   (hour: 0 to 23, or 1 to 12 when the picture holds a marker); i, ii
//   (minute; also m and mm right after an hour field or right before a second
//   field); s, ss (second); the s or ss right after a second field and a "."
//   (tenths or hundredths); AM/PM, am/pm, A/P, a/p (marker).  A name is
//   written in the case of its field: "Mmm" Sep, "MMM" SEP, "mmm" sep.  Any
//   other character is shown as it stands.
#pragma once

#include <cstddef>
#include <string>

namespace qe {

// Bytes to hexadecimal text, two upper-case digits a byte.  Any count.
std::string BytesToHex(const void* bytes, size_t count);

// Hexadecimal text (digits in either case) to bytes, two digits a byte; an odd
// last digit is ignored.  Returns false, leaving out empty, when the text holds
// anything but hexadecimal digits.
bool HexToBytes(const char* hex, size_t length, std::string& out);

// A date-time value of the library: Julian day number and hundredths of a
// second into the day (0..8,639,999).
struct DateValue {
    long julianDay;
    long hundredths;
};

// Date-time text read with a picture ("m/d/yyyy h:m:s.ss" is the one callers
// pass; null or "" means that one).  Fields are taken in the picture's order,
// separators in the text need not match the picture's, a field missing at the
// end reads as 0 (so a date alone is midnight), a year of three or four digits
// stands as written ("0050" is the year 50) while one of one or two digits is
// in the current century, and
// the digits after the seconds' point are a decimal fraction ("5" is 50
// hundredths, "100000" is 10).  false, *out untouched, when the year, month
// or day is missing or a part lies outside its range (years 1 to 9999).
bool ParseDate(const char* text, const char* picture, DateValue* out);

// Date-time text with a picture (null or "" means "GDT"); see the picture
// table above.  Hundredths outside 0..8,639,999 carry into the day.  Empty
// when the date lies outside the years 1 to 9999.
std::string FormatDate(const DateValue& value, const char* picture);

// The leading decimal number of a text as the library reads it: blanks, at
// most one "+", then an optional "-", digits, and a "." with digits.  The
// spans leave out leading zeros of the integer digits and trailing zeros of
// the fraction, so "-007.50" gives intDigits "7" and fracDigits "5".
struct NumberScan {
    bool found;             // false: no number (nothing, or a lone "-")
    bool negative;          // a "-" was written (also before a zero)
    const char* intDigits;  // first significant integer digit
    size_t intLength;       // count of significant integer digits
    const char* fracDigits; // first fraction digit
    size_t fracLength;      // fraction digits up to the last non-zero one
    const char* end;        // first character after the number
};
NumberScan ScanNumber(const char* text);

// The leading decimal number of text in the normal form of KVNUMBER: an
// optional "-", integer digits without leading zeros, and a "." with the
// fraction only when it is not zero, its last digit not "0" ("0", ".5",
// "-12.25"); "" when there is none.  With precision above 0 the number must
// fit a column of that precision and scale: the fraction is rounded half away
// from zero to `scale` digits, and false (*out emptied) when more than
// precision - scale integer digits remain.  A precision of 0 or below sets no
// limit.
bool ParseNumber(const char* text, int precision, int scale, std::string* out);

// Decimal text (normal form) shown with a picture (null or "" means "GN");
// see the picture table above.  Any text the scanner reads is accepted; one
// without a number gives "".  precision is not needed for showing.
std::string FormatNumber(const char* normalized, int precision, int scale, const char* picture);

} // namespace qe
