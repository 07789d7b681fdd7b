// KVDATE: date-times as a Julian day number plus the fraction of the day.
// Layer: foundation; calls platform/qe (date pictures) and platform/os (the
// clock, through the Julian helpers).
//
// The stored text is the Float setter's text of the double sum, so the
// fraction read back can lie a little below the time that was set; every
// reading rounds it to the nearest hundredth, which the double's precision
// (better than a thousandth of a hundredth up to the year 9999) makes exact.
#include "foundation/datatype.h"

#include <cmath>
#include <cstring>

#include "foundation/utility.h"
#include "platform/os/clock.h"
#include "platform/qe/qeconvert.h"

namespace {

constexpr long kHundredthsPerDay = 8640000;
// Day numbers beyond this are not dates of any calendar the system shows.
constexpr double kDayLimit = 1e15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsMark(char c) { return c == 'a' || c == 'A' || c == 'p' || c == 'P'; }

// A run of digits at p (0 when there is none), saturating at nine digits;
// *digits receives how many were written.
long ReadRun(const char*& p, int* digits = nullptr) {
    long v = 0;
    const char* start = p;
    for (; IsDigit(*p); ++p) v = v > 99999999 ? 999999999 : v * 10 + (*p - '0');
    if (digits) *digits = static_cast<int>(p - start);
    return v;
}

void SkipNonDigits(const char*& p) {
    while (*p && !IsDigit(*p)) ++p;
}

void SkipToDigitOrMark(const char*& p) {
    while (*p && !IsDigit(*p) && !IsMark(*p)) ++p;
}

} // namespace

void KVDATE::Split(long* julian, long* hundredths) const {
    double v = Float();
    if (!std::isfinite(v)) v = 0.0;
    if (v > kDayLimit) v = kDayLimit;
    if (v < -kDayLimit) v = -kDayLimit;
    double day = std::floor(v);
    long t = std::lround((v - day) * kHundredthsPerDay);
    long j = static_cast<long>(day);
    if (t >= kHundredthsPerDay) {
        t -= kHundredthsPerDay;
        ++j;
    }
    *julian = j;
    *hundredths = t;
}

// Reading date-time text.  Three numbers come first; before the second, the
// third and the hour anything but a digit is skipped, before the minute, the
// second and the hundredths anything but a digit or a mark letter (a, p), so
// that a mark ends the time.  The digits after the seconds are a decimal
// fraction of the second: "5" is 50 hundredths, "50" too, "05" is 5; digits
// past the second are ignored.  Then, past any blanks, "p" adds 12 to an hour
// below 12 and "a" makes hour 12 midnight.  A first number of 13 or more is
// the year (year, month, day), else the month (month, day, year).
long KVDATE::Str(const char* text) {
    if (text && text == data) return 0;  // its own stored number, not date text
    if (!text || !*text) {
        SetNull();
        return 0;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    int n1Digits = 0, n3Digits = 0;
    long n1 = ReadRun(p, &n1Digits);
    SkipNonDigits(p);
    long n2 = ReadRun(p);
    SkipNonDigits(p);
    long n3 = ReadRun(p, &n3Digits);
    SkipNonDigits(p);
    long hour = ReadRun(p);
    SkipToDigitOrMark(p);
    long minute = ReadRun(p);
    SkipToDigitOrMark(p);
    long second = ReadRun(p);
    SkipToDigitOrMark(p);
    long hundredth = 0;
    if (IsDigit(*p)) {
        hundredth = (*p++ - '0') * 10;
        if (IsDigit(*p)) hundredth += *p++ - '0';
        while (IsDigit(*p)) ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if ((*p == 'p' || *p == 'P') && hour < 12) hour += 12;
    if ((*p == 'a' || *p == 'A') && hour == 12) hour = 0;
    bool yearFirst = n1 >= 13 || n1Digits >= 3;
    long year = yearFirst ? n1 : n3, month = yearFirst ? n2 : n1, day = yearFirst ? n3 : n2;
    // A year written with three or more digits is that year ("1/25/0050" is
    // the year 50); the current-century rule is for two-digit years only.
    if ((yearFirst ? n1Digits : n3Digits) >= 3 && year >= 1 && year < 100) {
        os::DateTime now = os::Now();
        long julian = os::JulianDayFromCivil(year, month < 1 ? now.month : month, day < 1 ? now.day : day);
        return Float(static_cast<double>(julian) + TimeFromHMSC(hour, minute, second, hundredth));
    }
    return Set(year, month, day, hour, minute, second, hundredth);
}

bool KVDATE::ReadsAsDate(const char* text) {
    if (!text) return true;
    const char* p = text;
    auto blanks = [&p]() {
        while (*p == ' ' || *p == '\t') ++p;
    };
    // A separator run: blanks around at most one of the characters allowed.
    auto separator = [&p, &blanks](const char* allowed) {
        const char* start = p;
        blanks();
        if (*p && std::strchr(allowed, *p)) ++p;
        blanks();
        return p != start;
    };
    blanks();
    if (!*p) return true;
    long parts[6] = {0, 0, 0, 0, 0, 0};   // three date numbers, hour, minute, second
    int digits[6] = {0, 0, 0, 0, 0, 0};
    int given = 0;
    while (given < 6 && IsDigit(*p)) {
        parts[given] = ReadRun(p, &digits[given]);
        ++given;
        if (given == 6 && *p == '.') {
            // The fraction of the second.
            ++p;
            while (IsDigit(*p)) ++p;
        }
        const char* before = p;
        if (given == 6 || !separator(given < 3 ? "/-.," : given == 3 ? "-T" : ":.") || !IsDigit(*p)) {
            p = before;
            blanks();
            break;
        }
    }
    if (given == 0) return false;
    int mark = 0;
    if (given >= 4 && IsMark(*p)) {
        mark = (*p == 'p' || *p == 'P') ? 2 : 1;
        ++p;
        if (*p == '.') ++p;
        if (*p == 'm' || *p == 'M') ++p;
        if (*p == '.') ++p;
        blanks();
    }
    if (*p) return false;
    const bool yearFirst = parts[0] >= 13 || digits[0] >= 3;
    long year = yearFirst ? parts[0] : parts[2], month = yearFirst ? parts[1] : parts[0],
         day = yearFirst ? parts[2] : parts[1];
    const int yearDigits = yearFirst ? digits[0] : digits[2];
    os::DateTime now = os::Now();
    if (yearDigits == 0 || (yearDigits < 3 && year < 1)) year = now.year;
    else if (yearDigits < 3 && year < 100) year += now.year / 100 * 100;
    if ((yearFirst ? digits[1] : digits[0]) == 0) month = now.month;
    if ((yearFirst ? digits[2] : digits[1]) == 0) day = now.day;
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    long y = 0, m = 0, d = 0;
    os::JulianDayToCivil(os::JulianDayFromCivil(year, month, day), &y, &m, &d);
    if (y != year || m != month || d != day) return false;
    const long hour = parts[3];
    if (mark ? hour < 1 || hour > 12 : hour > 23) return false;
    return parts[4] < 60 && parts[5] < 60;
}

long KVDATE::Set(long year, long month, long day, long hours, long minutes, long seconds, long hundredths) {
    double value = static_cast<double>(JulianFromYMD(year, month, day)) + TimeFromHMSC(hours, minutes, seconds, hundredths);
    return Float(value);
}

long KVDATE::Get(long* year, long* month, long* day, long* hours, long* minutes, long* seconds,
                 long* hundredths) const {
    long julian, t;
    Split(&julian, &t);
    JulianToYMD(julian, year, month, day);
    if (hours) *hours = t / 360000;
    if (minutes) *minutes = t % 360000 / 6000;
    if (seconds) *seconds = t % 6000 / 100;
    if (hundredths) *hundredths = t % 100;
    return 0;
}

long KVDATE::SetToSystem() {
    os::DateTime now = os::Now();
    return Set(now.year, now.month, now.day, now.hour, now.minute, now.second, now.hundredth);
}

long KVDATE::ToEditString(KVSTRING& out) const { return ToEditString(out, "GDT"); }

long KVDATE::ToEditString(KVSTRING& out, const char* picture) const {
    if (IsNull()) return out.Str(nullptr);
    qe::DateValue value;
    Split(&value.julianDay, &value.hundredths);
    long year;
    JulianToYMD(value.julianDay, &year, nullptr, nullptr);
    if (year < 1 || year > 9999) return out.Str(nullptr);
    std::string text = qe::FormatDate(value, picture && *picture ? picture : "GDT");
    return out.Str(text.c_str());
}

long KVDATE::Year() const {
    long y;
    Get(&y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return y;
}

long KVDATE::Month() const {
    long m;
    Get(nullptr, &m, nullptr, nullptr, nullptr, nullptr, nullptr);
    return m;
}

long KVDATE::Day() const {
    long d;
    Get(nullptr, nullptr, &d, nullptr, nullptr, nullptr, nullptr);
    return d;
}

long KVDATE::Hour() const {
    long h;
    Get(nullptr, nullptr, nullptr, &h, nullptr, nullptr, nullptr);
    return h;
}

long KVDATE::Minute() const {
    long m;
    Get(nullptr, nullptr, nullptr, nullptr, &m, nullptr, nullptr);
    return m;
}

long KVDATE::Second() const {
    long s;
    Get(nullptr, nullptr, nullptr, nullptr, nullptr, &s, nullptr);
    return s;
}

long KVDATE::Hundredth() const {
    long c;
    Get(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &c);
    return c;
}

long KVDATE::LeapYear() const { return os::IsLeapYear(Year()); }

long KVDATE::DaysInYear() const { return LeapYear() ? 366 : 365; }

long KVDATE::DaysInMonth() const {
    long y, m;
    Get(&y, &m, nullptr, nullptr, nullptr, nullptr, nullptr);
    return os::DaysOfMonth(y, m);
}

long KVDATE::DayOfWeek() const {
    long julian, t;
    Split(&julian, &t);
    return os::WeekdayOfJulianDay(julian);
}
