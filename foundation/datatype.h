// The value classes: KVSTRING (heap text, base of all values), KVNUMBER
// (exact decimal), KVDATE (Julian day plus day fraction), KVBINARY (bytes as
// hexadecimal text), and the factory KVSTRING::Create.  Layer: foundation;
// calls platform/qe for the library's conversions.
//
// A value is null when it has no buffer or its text is empty; no operation
// tells the two apart.  Text operations never fail on a null argument; only
// allocation failures (99) are reported.
#pragma once

#include <cstdint>

// Value type codes.
constexpr short DATATYPE_STRING = 1;
constexpr short DATATYPE_NUMBER = 2;
constexpr short DATATYPE_DATE = 3;
constexpr short DATATYPE_BINARY = 4;

class KVSTRING {
public:
    KVSTRING() = default;
    explicit KVSTRING(const char* text) { KVSTRING::Str(text); }
    KVSTRING(const KVSTRING& other) { Copy(other); }
    KVSTRING& operator=(const KVSTRING& other) {
        Copy(other);
        return *this;
    }
    KVSTRING& operator=(const char* text) {
        Str(text);
        return *this;
    }
    virtual ~KVSTRING();

    // The ten virtual operations, in slot order.
    virtual short Type() const { return DATATYPE_STRING; }
    // The edit text (for strings, the text itself), set through out.Str.
    virtual long ToEditString(KVSTRING& out) const;
    // The edit text through a picture; strings ignore the picture.
    virtual long ToEditString(KVSTRING& out, const char* picture) const;
    virtual long Str(const char* text);
    virtual long Int(long value);
    // Text with 15 significant digits, plain or exponent form ("%.15g").
    virtual long Float(double value);
    // The text; "" without a buffer, never a null pointer.
    virtual const char* Str() const;
    // The leading integer of the text (as atol reads it, clamped).
    virtual long Int() const;
    // The text as atof reads it.
    virtual double Float() const;
    virtual operator const char*() const { return Str(); }

    // Makes a value of the class of type with no buffer, then Resize(size)
    // when size is not 0.  101 for an unknown type, 99 out of memory.  The
    // caller owns *out and deletes it through the base type.
    static long Create(KVSTRING** out, short type, unsigned long size);

    bool IsNull() const { return !data || !data[0]; }
    void SetNull() {
        if (data) data[0] = '\0';
    }

    // Sets the text to the first len bytes at text (len known, so not
    // counted), without the class's parsing: for texts already in the
    // value's own form.
    long Assign(const char* text, unsigned long len);
    // Gives the buffer exactly n bytes (0 frees it), cutting or zero-filling.
    long Resize(unsigned long n);
    // Same buffer size and all bytes of from, whatever the two classes are.
    long Copy(const KVSTRING& from);
    long Concat(const char* text);
    // Inserts at a 0-based position; at or past the end appends.
    long Insert(const char* text, unsigned long pos);

    KVSTRING& Delete(long pos, long count);
    // Overwrites from pos, never growing the value.
    KVSTRING& Replace(const char* text, unsigned long pos);
    KVSTRING& Mid(unsigned long start, unsigned long len);
    KVSTRING& TrimTrail();
    KVSTRING& TrimLead();
    KVSTRING& Trim();

    // strcmp and case-insensitive compare; null and empty equal each other
    // and order before any other text.
    int Comp(const char* text) const;
    int IComp(const char* text) const;

    // Conveniences.
    unsigned long Length() const;
    unsigned long Size() const { return size; }
    char* Buffer() { return data; }
    const char* Buffer() const { return data; }
    KVSTRING& Upper();
    KVSTRING& Lower();
    // Keeps the first / last n characters.
    KVSTRING& Left(unsigned long n);
    KVSTRING& Right(unsigned long n);

    // Types a literal in place and returns its type.  A text of an optional
    // single sign, digits, and a "." with digits, and nothing else, is a
    // number (a lone sign or point too); null and "" are strings; any other
    // text is a string that loses one pair of enclosing double quotes, then
    // one pair of enclosing single quotes, each only when at least two
    // characters remain to strip.  Doubled quotes inside stay as they are.
    short Unquote();

    char operator[](unsigned long i) const { return i < Length() ? data[i] : '\0'; }
    bool operator==(const char* text) const { return Comp(text) == 0; }
    bool operator!=(const char* text) const { return Comp(text) != 0; }

protected:
    // Sets the text without the class's parsing (the base setter's work).
    long SetText(const char* text);

    char* data = nullptr;   // NUL-terminated text, or none
    uint32_t size = 0;      // bytes allocated for data; 0 without a buffer
};

// Exact decimal number held as text in normal form: an optional "-", the
// integer digits without leading zeros, and a "." with the fraction digits
// only when the fraction is not zero, the last of them not "0".  Zero is "0"
// (never signed), one half ".5".  Sums, differences and products are exact;
// quotients carry 16 fraction digits (more when the dividend has the larger
// scale), rounded half to even on the whole remainder.  See number.cpp.
//
// The arithmetic takes its operands as they read through the number parser,
// so a raw text (such as the Float setter's) computes as its value; an
// operand that is null, or whose text holds no number, gives a null result
// with status 0.  The result may be either operand.
class KVNUMBER : public KVSTRING {
public:
    using KVSTRING::Float;
    using KVSTRING::Int;
    using KVSTRING::Str;
    using KVSTRING::ToEditString;
    using KVSTRING::operator=;
    KVNUMBER() = default;
    // The number read from text as the Str setter reads it.
    explicit KVNUMBER(const char* text) { KVNUMBER::Str(text); }
    short Type() const override { return DATATYPE_NUMBER; }

    // The edit text through the library's number picture (null or "" means
    // "GN"); a null number gives an empty text.
    long ToEditString(KVSTRING& out, const char* picture) const override;
    // Takes the leading number of the text (blanks and one "+" skipped, then
    // "-", digits, "." and digits) in normal form; a text without one (null,
    // "", "abc", "-") leaves the value null.  Anything after the number is
    // ignored: "12abc" is 12, "1e5" is 1.
    long Str(const char* text) override;
    // Plain decimal text of the double with 20 significant digits, exact
    // (0.1 gives ".10000000000000000555"), stored as it is: 1.5 gives
    // "1.5000000000000000000", zero ".00000000000000000000".  NaN and
    // infinities are refused ("Invalid number.", -9999), the value kept.
    long Float(double value) override;

    // Brings the text into normal form (a text without a number becomes null).
    long TrimZeros();
    // Precision (significant integer digits plus scale) and scale (fraction
    // digits up to the last non-zero one) of the number: "100.25" 5 and 2,
    // ".05" 2 and 2, "0" and null 0 and 0.  Returns 0.
    long PrecisionScale(long& precision, long& scale) const;

    // result = this + op, this - op, this * op, this / op.  Division by zero
    // fails with "Divide by zero." (-9999) and a null result; zero divided by
    // anything, zero too, is "0".  99 when memory runs out.
    long Add(const KVNUMBER& op, KVNUMBER& result) const;
    long Subtract(const KVNUMBER& op, KVNUMBER& result) const;
    long Multiply(const KVNUMBER& op, KVNUMBER& result) const;
    long Divide(const KVNUMBER& op, KVNUMBER& result) const;
    // Negative, 0 or positive as this is less than, equal to or greater than
    // op, by value ("1.50" equals "1.5"); null orders before every number.
    int Compare(const KVNUMBER& op) const;
};

// Date-time held as a number: the Julian day number (2,451,545 is Saturday
// 1 January 2000; the proleptic Gregorian calendar throughout) plus the
// elapsed fraction of the day, as the Float setter writes their sum
// ("2451545.5000000000000" is noon).  Times have hundredths of a second,
// 8,640,000 to a day; they read back to the nearest hundredth, so a time reads
// back as it was set.  See date.cpp.
class KVDATE : public KVNUMBER {
public:
    using KVNUMBER::Float;
    using KVNUMBER::Int;
    using KVNUMBER::Str;
    using KVSTRING::operator=;
    KVDATE() = default;
    // The date-time read from text as the Str setter reads it.
    explicit KVDATE(const char* text) { KVDATE::Str(text); }
    short Type() const override { return DATATYPE_DATE; }

    // The edit text with the picture "GDT".
    long ToEditString(KVSTRING& out) const override;
    // The edit text through the library's date picture (null or "" means
    // "GDT"); empty for a null date and for one outside the years 1 to 9999.
    long ToEditString(KVSTRING& out, const char* picture) const override;
    // Reads date-time text: three numbers, month/day/year unless the first is
    // 13 or more (then year/month/day), then hour, minute, second and
    // hundredths, and an "a"/"p" mark.  Missing date parts are today's, a
    // two-digit year is in the current century, impossible dates run on.
    // Null or "" empties the value.  Details in date.cpp.
    long Str(const char* text) override;
    // Whether typed text names a real date-time as Str reads it: numbers
    // apart by blanks and the separators / - . , (blanks, '-' or 'T' before
    // the hour, ':' and '.' in the time),
    // an optional "a"/"p" mark ("am", "p.m.") after the time, nothing else;
    // with Str's missing parts filled in, a month of 1 to 12, a day of its
    // month, a year of 1 to 9999, an hour below 24 (1 to 12 with a mark), a
    // minute and second below 60.  Blank text (no value) passes.  Str itself
    // runs impossible dates on; a user's typing is checked with this first.
    static bool ReadsAsDate(const char* text);

    // Stores JulianFromYMD(year, month, day) + TimeFromHMSC(...).
    long Set(long year, long month, long day, long hours, long minutes, long seconds, long hundredths);
    // The parts of the stored date-time; a null pointer is skipped.  A null
    // date gives the parts of day number 0.  Returns 0.
    long Get(long* year, long* month, long* day, long* hours, long* minutes, long* seconds,
             long* hundredths) const;
    // Set with the clock's current local date and time (os::Now).
    long SetToSystem();

    long Year() const;
    long Month() const;
    long Day() const;
    long Hour() const;
    long Minute() const;
    long Second() const;
    long Hundredth() const;
    // 1 when the stored year is a leap year, else 0.
    long LeapYear() const;
    // 366 or 365.
    long DaysInYear() const;
    // Days of the stored month (29 for February of a leap year).
    long DaysInMonth() const;
    // 1 Sunday, 2 Monday, ..., 7 Saturday.
    long DayOfWeek() const;

private:
    // The day number and the hundredths into it, the fraction rounded to the
    // nearest hundredth (a fraction that rounds to a whole day is the next
    // midnight).
    void Split(long* julian, long* hundredths) const;
};

// Bytes held as hexadecimal text, two characters a byte.
class KVBINARY : public KVSTRING {
public:
    using KVSTRING::Float;
    using KVSTRING::Int;
    using KVSTRING::Str;
    using KVSTRING::ToEditString;
    KVBINARY() = default;
    short Type() const override { return DATATYPE_BINARY; }

    // The text length / 2, rounded down; 0 without a buffer.
    unsigned long BinaryDataLength() const;
    // Decodes the text and copies the first len bytes (at most the bytes
    // held; the rest of buffer is left alone).  101 when the text is not
    // hexadecimal.
    long ToBinary(void* buffer, long len) const;
    // Stores len bytes as 2 * len hexadecimal characters; null or len < 1
    // empties the value.  Any length.
    long FromBinary(const void* bytes, long len);
};
