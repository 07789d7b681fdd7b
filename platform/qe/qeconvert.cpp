// Value conversions of the database library: hexadecimal text, decimal
// numbers, date-times.  Layer: platform/qe; calls platform/os (calendar).
#include "platform/qe/qeconvert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/os/clock.h"

namespace qe {
namespace {
// Converts database values to and from text: bytes as hexadecimal, decimal numbers, and
// date-times. Numbers stay strings of decimal digits throughout: a scan finds the digit runs, a
// Digits value holds them for rounding, and a picture lays them out, so no binary floating point
// can disturb a digit. Date pictures are split into tokens by one tokenizer that serves both
// reading and writing. A date-time is held as a Julian day and the hundredths of a second since
// midnight. No state is kept between calls.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

std::string BytesToHex(const void* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // A null pointer gives empty text whatever the count says.
    if (!bytes) return out;
    out.resize(count * 2);
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 15];
    }
    return out;
}

bool HexToBytes(const char* hex, size_t length, std::string& out) {
    out.clear();
    // Null input succeeds with no bytes, unlike a character that is no hex digit, which fails and
    // leaves out empty.
    if (!hex) return true;
    out.resize(length / 2);
    // All characters are checked before any byte is built, so the loop below can use HexDigit
    // without testing for -1.
    for (size_t i = 0; i < length; ++i) {
        if (HexDigit(hex[i]) < 0) {
            out.clear();
            return false;
        }
    }
    for (size_t i = 0; i < length / 2; ++i)
        out[i] = static_cast<char>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
    return true;
}

// ---------------------------------------------------------------------------
// Decimal numbers

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number as its sign and its significant digit runs, for rounding and
// showing.
struct Digits {
    // The sign is kept apart from the digits, so rounding works on the magnitude alone and treats
    // both signs alike.
    bool negative = false;
    std::string whole;  // integer digits without leading zeros
    std::string frac;   // fraction digits without trailing zeros

    bool IsZero() const { return whole.empty() && frac.empty(); }
};

// Copies the runs out of the scanned text, so the result no longer depends on that text. Callers
// follow with TrimDigits, which also settles the sign of zero.
Digits DigitsOf(const NumberScan& s) {
    Digits d;
    d.negative = s.negative;
    d.whole.assign(s.intDigits, s.intLength);
    d.frac.assign(s.fracDigits, s.fracLength);
    return d;
}

// Restores the form the other helpers count on: no leading zeros in whole, no trailing zeros in
// frac. Zero is therefore two empty strings, which is what IsZero tests.
void TrimDigits(Digits& d) {
    size_t lead = d.whole.find_first_not_of('0');
    d.whole.erase(0, lead == std::string::npos ? d.whole.size() : lead);
    size_t last = d.frac.find_last_not_of('0');
    d.frac.resize(last == std::string::npos ? 0 : last + 1);
    // Zero carries no minus, so "-0.00", or -0.004 rounded to two places, does not show as "-0".
    if (d.IsZero()) d.negative = false;
}

// Rounds to places fraction digits, half away from zero.
void RoundFraction(Digits& d, size_t places) {
    if (d.frac.size() <= places) return;
    // The first dropped digit alone decides: 5 or more rounds the magnitude up, so 2.5 becomes 3
    // and -2.5 becomes -3.
    bool up = d.frac[places] >= '5';
    d.frac.resize(places);
    if (up) {
        // The carry runs through both parts as one string, so it can cross the point. For 9.995 at
        // two places "999" turns to "000", gains a leading 1 to make "1000", and splits again into
        // "10" and "00".
        std::string all = d.whole + d.frac;
        size_t i = all.size();
        while (i > 0 && all[i - 1] == '9') all[--i] = '0';
        // The carry ran off the front, or there were no digits at all, as when 0.5 is rounded to
        // no places and becomes 1.
        if (i == 0) all.insert(all.begin(), '1');
        else ++all[i - 1];
        d.whole = all.substr(0, all.size() - places);
        d.frac = all.substr(all.size() - places);
    }
    TrimDigits(d);
}

// Moves the point two places to the right.
void TimesHundred(Digits& d) {
    std::string frac = d.frac;
    // Padding ensures there are two digits to move: 0.5 has frac "5", which becomes "50" and gives
    // 50. With 1.234 the "23" moves over, giving 123.4.
    frac.resize(std::max<size_t>(frac.size(), 2), '0');
    d.whole += frac.substr(0, 2);
    d.frac = frac.substr(2);
    TrimDigits(d);
}

// The normal form has no zero before the point: 0.50 becomes ".5" and -0.5 becomes "-.5".
// FormatGeneral adds that zero for display.
std::string NormalText(const Digits& d) {
    if (d.IsZero()) return "0";
    std::string out = d.negative ? "-" : "";
    out += d.whole;
    if (!d.frac.empty()) out += "." + d.frac;
    return out;
}

std::string Grouped(const std::string& whole) {
    std::string out;
    for (size_t i = 0; i < whole.size(); ++i) {
        // Counts the digits still to come, so groups line up from the right: "1234567" gets commas
        // before the 2 and the 5. The test on i keeps "123" from starting with a comma.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    return out;
}

bool SamePicture(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The scale only pads: 1.5 with scale 2 shows as "1.50", while digits beyond the scale are kept
// and not rounded.
std::string FormatGeneral(Digits d, int scale) {
    if (d.IsZero() && scale <= 0) return "0";
    if (scale > 0 && d.frac.size() < static_cast<size_t>(scale)) d.frac.resize(scale, '0');
    std::string out = d.negative ? "-" : "";
    out += d.whole.empty() ? "0" : d.whole;
    if (!d.frac.empty()) out += "." + d.frac;
    return out;
}

// A pattern of digit placeholders: prefix, placeholders, suffix.
std::string FormatPattern(Digits d, const std::string& pic) {
    // The picture must hold at least one "0" or "#", since the cuts below rely on these positions.
    // FormatNumber sends pictures without one to FormatGeneral.
    size_t first = pic.find_first_of("0#");
    size_t last = pic.find_last_of("0#");
    size_t point = pic.find('.');
    // A point right before the first placeholder (".00") belongs to the body.
    if (point != std::string::npos && point + 1 == first) first = point;
    std::string prefix = pic.substr(0, first);
    std::string suffix = pic.substr(last + 1);
    std::string body = pic.substr(first, last + 1 - first);
    size_t bodyPoint = body.find('.');
    std::string intPart = body.substr(0, bodyPoint);
    std::string fracPart = bodyPoint == std::string::npos ? "" : body.substr(bodyPoint + 1);
    bool group = intPart.find(',') != std::string::npos;

    // A percent sign outside the placeholders scales the value. This must come before rounding:
    // 0.1256 with "0.0%" becomes 12.56 and then "12.6%", where rounding first would lose those
    // digits.
    if ((prefix + suffix).find('%') != std::string::npos) TimesHundred(d);
    std::string fracMarks;
    for (char c : fracPart)
        if (c == '0' || c == '#') fracMarks += c;
    RoundFraction(d, fracMarks.size());

    // Integer digits: at least as many as the placeholders from the leftmost
    // "0" to the point.
    std::string intMarks;
    for (char c : intPart)
        if (c == '0' || c == '#') intMarks += c;
    size_t zero = intMarks.find('0');
    // With "##00" the leftmost "0" is the third of four marks, so at least two digits show and 7
    // becomes "07". Without a "0" a zero whole part stays empty.
    size_t minWhole = zero == std::string::npos ? 0 : intMarks.size() - zero;
    std::string whole = d.whole;
    // Zeros go in before the grouping, so they are grouped like other digits.
    if (whole.size() < minWhole) whole.insert(0, minWhole - whole.size(), '0');
    if (group) whole = Grouped(whole);

    std::string frac = d.frac;
    frac.resize(fracMarks.size(), '0');
    // Trailing zeros are dropped only under "#" marks: with "0.0##" the value 1.5 is padded to
    // "500" and cut back to "5", but a zero under the first mark stays.
    size_t keep = frac.size();
    while (keep > 0 && fracMarks[keep - 1] == '#' && frac[keep - 1] == '0') --keep;
    frac.resize(keep);

    // The minus goes before the prefix, so -1234.5 with "$#,##0.00" shows as "-$1,234.50".
    std::string out = d.negative ? "-" : "";
    out += prefix + whole;
    if (!frac.empty()) out += "." + frac;
    // Zero under a picture of only "#" marks has lost every digit by now, so one is put back.
    if (whole.empty() && frac.empty()) out += "0";
    return out + suffix;
}

} // namespace

// The result points into text and copies nothing, so it is valid only as long as text is. Null or
// text without a number returns with found false.
NumberScan ScanNumber(const char* text) {
    NumberScan s{false, false, text, 0, text, 0, text};
    if (!text) return s;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    if (*p == '+') ++p;
    if (*p == '-') {
        s.negative = true;
        ++p;
    }
    const char* whole = p;
    while (IsDigit(*p)) ++p;
    const char* wholeEnd = p;
    bool point = *p == '.';
    const char* frac = point ? ++p : p;
    while (IsDigit(*p)) ++p;
    const char* fracEnd = p;
    // Without digits or a point there is no number, so a minus already read is taken back and end
    // stays at the start of the text.
    if (wholeEnd == whole && !point) {
        s.negative = false;
        return s;
    }
    while (whole < wholeEnd && *whole == '0') ++whole;
    while (fracEnd > frac && fracEnd[-1] == '0') --fracEnd;
    s.found = true;
    s.intDigits = whole;
    s.intLength = static_cast<size_t>(wholeEnd - whole);
    s.fracDigits = frac;
    s.fracLength = static_cast<size_t>(fracEnd - frac);
    // The end lies after all digits read, including the trailing zeros that were left out of the
    // fraction run.
    s.end = p;
    return s;
}

namespace {
// Whether text is a number in its normal form already: an optional minus, a
// whole part without leading zeros, and a fraction, if any, without trailing
// zeros.  Columns of numbers read from tables are nearly always so.
bool IsNormalNumber(const char* p) {
    if (*p == '-') ++p;
    // Zero and numbers below one go the long way: "0.5" has to lose its leading zero, and "-0" its
    // sign.
    if (*p < '1' || *p > '9') return false;
    while (IsDigit(*p)) ++p;
    if (*p == '.') {
        ++p;
        if (!IsDigit(*p)) return false;
        while (IsDigit(*p)) ++p;
        if (p[-1] == '0') return false;
    }
    return *p == '\0';
}
} // namespace

// Text without a number succeeds with empty output; false means only that the value does not fit
// the precision. Since out is emptied before the scan, text must not point into it.
bool ParseNumber(const char* text, int precision, int scale, std::string* out) {
    // The short cut holds only without a precision, because even a number in normal form may need
    // rounding or a range check.
    if (precision <= 0 && text && IsNormalNumber(text)) {
        out->assign(text);
        return true;
    }
    out->clear();
    NumberScan s = ScanNumber(text);
    if (!s.found) return true;
    Digits d = DigitsOf(s);
    TrimDigits(d);
    if (precision > 0) {
        int places = scale > 0 ? scale : 0;
        RoundFraction(d, static_cast<size_t>(places));
        size_t room = precision > places ? static_cast<size_t>(precision - places) : 0;
        // The check follows rounding because a carry can add a digit: with precision 5 and scale 2
        // there is room for three whole digits, and 999.995 rounds to 1000, which is refused.
        if (d.whole.size() > room) return false;
    }
    *out = NormalText(d);
    return true;
}

std::string FormatNumber(const char* normalized, int /*precision*/, int scale, const char* picture) {
    NumberScan s = ScanNumber(normalized);
    if (!s.found) return std::string();
    Digits d = DigitsOf(s);
    TrimDigits(d);
    std::string pic = picture && *picture ? picture : "GN";
    if (SamePicture(pic.c_str(), "GF")) return FormatPattern(d, "0.00");
    if (SamePicture(pic.c_str(), "GC")) return FormatPattern(d, "$#,##0.00");
    // Pictures without a placeholder end up here too, which keeps FormatPattern's need for one
    // satisfied.
    if (SamePicture(pic.c_str(), "GN") || pic.find_first_of("0#") == std::string::npos)
        return FormatGeneral(d, scale);
    return FormatPattern(d, pic);
}

// ---------------------------------------------------------------------------
// Date-times

namespace {

// 24 hours of 360,000 hundredths each.
constexpr long kHundredthsPerDay = 8640000;

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

enum class Field { Literal, Year, Month, MonthName, Day, WeekdayName, Hour, Minute, Second, Fraction, Marker };
enum class Case { Lower, Capital, Upper };

// One piece of a date picture: a single literal character, a run of the same field letter, or an
// AM/PM mark.
struct Token {
    Field field;
    int count;      // letters of the field
    Case letters;   // how names and markers are written
    char literal;   // the character of a Literal
    bool shortMark; // A/P rather than AM/PM
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// The first two letters decide: "mmmm" writes "march", "Mmmm" writes "March" and "MMMM" writes
// "MARCH".
Case CaseOf(const char* run, int count) {
    if (!IsUpper(run[0])) return Case::Lower;
    return (count > 1 && IsUpper(run[1])) ? Case::Upper : Case::Capital;
}

// Takes at most the given number of letters, so a count longer than the word gives the whole word.
std::string InCase(const char* word, size_t letters, Case c) {
    std::string out(word, std::min(letters, std::strlen(word)));
    for (size_t i = 0; i < out.size(); ++i) {
        bool up = c == Case::Upper || (c == Case::Capital && i == 0);
        out[i] = up ? static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])))
                    : static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    }
    return out;
}

std::vector<Token> Tokenize(const char* pic) {
    std::vector<Token> tokens;
    for (const char* p = pic; *p;) {
        // Marks are looked for before single letters; otherwise the m's of "am/pm" would be taken
        // for months.
        if (strncasecmp(p, "am/pm", 5) == 0 || strncasecmp(p, "a/p", 3) == 0) {
            // The second character tells the two apart: "/" in "a/p", "m" in "am/pm".
            bool shortMark = Lower(p[1]) == '/';
            tokens.push_back({Field::Marker, 0, IsUpper(p[0]) ? Case::Upper : Case::Lower, 0, shortMark});
            p += shortMark ? 3 : 5;
            continue;
        }
        char c = Lower(*p);
        if (c != 'y' && c != 'm' && c != 'd' && c != 'h' && c != 'i' && c != 's') {
            tokens.push_back({Field::Literal, 1, Case::Lower, *p, false});
            ++p;
            continue;
        }
        int n = 0;
        while (Lower(p[n]) == c) ++n;
        Token t{Field::Literal, n, CaseOf(p, n), 0, false};
        switch (c) {
        case 'y': t.field = Field::Year; break;
        case 'm': t.field = n >= 3 ? Field::MonthName : Field::Month; break;
        case 'd': t.field = n >= 3 ? Field::WeekdayName : Field::Day; break;
        case 'h': t.field = Field::Hour; break;
        case 'i': t.field = Field::Minute; break;
        default: {
            size_t k = tokens.size();
            // In "ss.ss" the second run follows a Second and a literal point, so it is the
            // fraction; any other run of s is the seconds.
            bool afterSecond = k >= 2 && tokens[k - 1].field == Field::Literal && tokens[k - 1].literal == '.' &&
                               tokens[k - 2].field == Field::Second;
            t.field = afterSecond ? Field::Fraction : Field::Second;
        }
        }
        tokens.push_back(t);
        p += n;
    }
    // A month field next to the time is the minute: "h:m:s".
    Field before = Field::Literal;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].field == Field::Literal) continue;
        if (tokens[i].field == Field::Month) {
            Field after = Field::Literal;
            for (size_t j = i + 1; j < tokens.size() && after == Field::Literal; ++j) after = tokens[j].field;
            // In "m/d/yyyy h:m:s" the first m has no field before it and a day after it, so it
            // stays a month; the second follows the hour and becomes the minute. Literals are
            // passed over on both sides. In "m:ss" the seconds after it decide.
            if (before == Field::Hour || after == Field::Second) tokens[i].field = Field::Minute;
        }
        before = tokens[i].field;
    }
    return tokens;
}

// The patterns of the named pictures; "GDT" is handled by FormatDate.
const char* NamedPattern(const char* pic) {
    struct Named {
        const char* name;
        const char* pattern;
    };
    static const Named kNamed[] = {{"GD", "m/d/yyyy"},
                                   {"GT", "h:ii:ss"},
                                   {"GL", "Mmmm d, yyyy"},
                                   {"GLT", "Mmmm d, yyyy h:ii:ss AM/PM"}};
    for (const Named& n : kNamed)
        if (strcasecmp(pic, n.name) == 0) return n.pattern;
    return pic;
}

std::string Number(long v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*ld", width, v);
    return buf;
}

bool HasMarker(const std::vector<Token>& tokens) {
    for (const Token& t : tokens)
        if (t.field == Field::Marker) return true;
    return false;
}

// The parts of a date-time field by field, for reading and writing.
struct Parts {
    // The date parts start at -1, so one that is never read fails ParseDate's range check. The
    // time parts start at 0, so a date alone means midnight.
    long year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0, hundredth = 0;
    int marker = 0;  // 0 none, 1 am, 2 pm
};

// Skips what separates fields: anything but letters and digits.
const char* SkipSeparators(const char* p) {
    while (*p && !IsDigit(*p) && !IsLetter(*p)) ++p;
    return p;
}

// Reads a run of digits; false when there is none.  Values beyond nine
// digits stay at 999,999,999, which every range check refuses.
bool ReadNumber(const char*& p, long* value, std::string* digits = nullptr) {
    // Without a digit neither p nor the value changes, which lets callers keep their defaults.
    if (!IsDigit(*p)) return false;
    long v = 0;
    for (; IsDigit(*p); ++p) {
        if (digits) *digits += *p;
        v = v > 99999999 ? 999999999 : v * 10 + (*p - '0');
    }
    *value = v;
    return true;
}

bool ReadMonthName(const char*& p, long* month) {
    const char* start = p;
    while (IsLetter(*p)) ++p;
    // The word is passed over whole, but only its first three letters are compared, so "Mar",
    // "March" and "Sept" are all understood.
    if (p - start < 3) return false;
    for (int m = 0; m < 12; ++m)
        if (strncasecmp(start, kMonthNames[m], 3) == 0) {
            *month = m + 1;
            return true;
        }
    return false;
}

} // namespace

// The picture gives only the order of the fields. Its literals are not compared with the text, so
// "3-4-1996" reads under "m/d/yyyy", and text after the last field is ignored. out is written only
// on success.
bool ParseDate(const char* text, const char* picture, DateValue* out) {
    if (!text) return false;
    const char* pic = picture && *picture ? picture : "m/d/yyyy h:m:s.ss";
    std::vector<Token> tokens = Tokenize(NamedPattern(pic));
    Parts v;
    const char* p = text;
    for (const Token& t : tokens) {
        if (t.field == Field::Literal) continue;
        p = SkipSeparators(p);
        switch (t.field) {
        case Field::Year: {
            // A year of one or two digits is in the current century; three
            // or four digits are the year itself ("0050" is the year 50).
            std::string digits;
            if (ReadNumber(p, &v.year, &digits) && digits.size() <= 2) v.year += os::Now().year / 100 * 100;
            break;
        }
        case Field::Month: ReadNumber(p, &v.month); break;
        case Field::MonthName:
            // Digits are accepted where the picture asks for a name, so "3" serves as well as
            // "March".
            if (!ReadNumber(p, &v.month)) ReadMonthName(p, &v.month);
            break;
        case Field::Day: ReadNumber(p, &v.day); break;
        case Field::WeekdayName:
            while (IsLetter(*p)) ++p;
            break;
        case Field::Hour: ReadNumber(p, &v.hour); break;
        case Field::Minute: ReadNumber(p, &v.minute); break;
        case Field::Second: ReadNumber(p, &v.second); break;
        case Field::Fraction: {
            std::string digits;
            long ignored;
            if (ReadNumber(p, &ignored, &digits)) {
                // Works on the digits as written, since leading zeros count: "5" is padded to 50
                // hundredths, "05" is 5, and "257" is cut to 25.
                digits.resize(2, '0');
                v.hundredth = (digits[0] - '0') * 10 + (digits[1] - '0');
            }
            break;
        }
        case Field::Marker:
            if (Lower(*p) == 'a' || Lower(*p) == 'p') {
                v.marker = Lower(*p) == 'a' ? 1 : 2;
                ++p;
                if (Lower(*p) == 'm') ++p;
            }
            break;
        case Field::Literal: break;
        }
    }
    // Applied after all fields are read, because a picture may put the mark before the hour. 11 pm
    // becomes 23, 12 pm stays 12, and 12 am becomes 0.
    if (v.marker == 2 && v.hour < 12) v.hour += 12;
    if (v.marker == 1 && v.hour == 12) v.hour = 0;
    // The month is checked before the day, so DaysOfMonth is asked only about a valid year and
    // month.
    if (v.year < 1 || v.year > 9999 || v.month < 1 || v.month > 12 || v.day < 1 ||
        v.day > os::DaysOfMonth(v.year, v.month) || v.hour > 23 || v.minute > 59 || v.second > 59)
        return false;
    out->julianDay = os::JulianDayFromCivil(v.year, v.month, v.day);
    // For example, 13:30:15.25 is 4,680,000 + 180,000 + 1,500 + 25 = 4,861,525.
    out->hundredths = v.hour * 360000 + v.minute * 6000 + v.second * 100 + v.hundredth;
    return true;
}

std::string FormatDate(const DateValue& value, const char* picture) {
    long julian = value.julianDay;
    // Hundredths outside one day are carried into the date. The remainder keeps the sign of the
    // value, so -1 stays -1 and is then turned into 8,639,999 on the day before.
    long hundredths = value.hundredths % kHundredthsPerDay;
    julian += value.hundredths / kHundredthsPerDay;
    if (hundredths < 0) {
        hundredths += kHundredthsPerDay;
        --julian;
    }
    Parts v;
    os::JulianDayToCivil(julian, &v.year, &v.month, &v.day);
    // Years outside 1 to 9999 give empty text, the same range that ParseDate accepts.
    if (v.year < 1 || v.year > 9999) return std::string();
    v.hour = hundredths / 360000;
    v.minute = hundredths / 6000 % 60;
    v.second = hundredths / 100 % 60;
    v.hundredth = hundredths % 100;

    const char* pic = picture && *picture ? picture : "GDT";
    // The default picture leaves the time out at exact midnight.
    if (strcasecmp(pic, "GDT") == 0) pic = hundredths == 0 ? "m/d/yyyy" : "m/d/yyyy h:ii:ss.ss";
    std::vector<Token> tokens = Tokenize(NamedPattern(pic));
    // A mark anywhere in the picture switches its hours to the twelve-hour clock, so this must be
    // known before the first field is written.
    bool twelve = HasMarker(tokens);
    std::string out;
    for (const Token& t : tokens) {
        int width = t.count >= 2 ? 2 : 1;
        switch (t.field) {
        case Field::Literal: out += t.literal; break;
        // One or two letters write the last two digits, so 1996 becomes "96"; three or more write
        // four digits, so year 50 becomes "0050".
        case Field::Year: out += t.count <= 2 ? Number(v.year % 100, 2) : Number(v.year, 4); break;
        case Field::Month: out += Number(v.month, width); break;
        // Three letters give the short name; four or more give the full one, as 99 exceeds the
        // length of any name.
        case Field::MonthName: out += InCase(kMonthNames[v.month - 1], t.count == 3 ? 3 : 99, t.letters); break;
        case Field::Day: out += Number(v.day, width); break;
        case Field::WeekdayName:
            // Uses the day after the carry above, so the weekday agrees with the date shown. The
            // minus one turns a weekday counted from 1 for Sunday into an index of the table.
            out += InCase(kWeekdayNames[os::WeekdayOfJulianDay(julian) - 1], t.count == 3 ? 3 : 99, t.letters);
            break;
        case Field::Hour: {
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            long h = twelve ? (v.hour % 12 == 0 ? 12 : v.hour % 12) : v.hour;
            out += Number(h, width);
            break;
        }
        case Field::Minute: out += Number(v.minute, width); break;
        case Field::Second: out += Number(v.second, width); break;
        // A single letter shows tenths, cut and not rounded: 29 hundredths give "2".
        case Field::Fraction: out += t.count >= 2 ? Number(v.hundredth, 2) : Number(v.hundredth / 10, 1); break;
        case Field::Marker:
            out += InCase(v.hour < 12 ? "am" : "pm", t.shortMark ? 1 : 2, t.letters);
            break;
        }
    }
    return out;
}

} // namespace qe
