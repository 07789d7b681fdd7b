// The clock and the calendar.  Layer: platform/os.
//
// Day numbers use the classic Julian-day formula over years that begin in
// March (so that the leap day is the last day of its year), with floor
// division so that it also holds before year 1.
#include "platform/os/clock.h"

#include <ctime>

namespace os {
namespace {

const SystemClock kSystemClock;
const Clock* installed = nullptr;

long FloorDiv(long a, long b) {
    long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

long Clamp(long v, long limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

constexpr long kPartLimit = 1000000000L;
constexpr long kDayLimit = 1000000000000000L;
// Julian day number of 1 March of year 0, less one.
constexpr long kMarchEpoch = 1721119;

} // namespace

DateTime SystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    DateTime t;
    t.year = local.tm_year + 1900L;
    t.month = local.tm_mon + 1L;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    t.hundredth = ts.tv_nsec / 10000000L;
    return t;
}

const Clock* SetClock(const Clock* clock) {
    const Clock* previous = installed;
    installed = clock;
    return previous;
}

DateTime Now() { return (installed ? installed : &kSystemClock)->Now(); }

long JulianDayFromCivil(long year, long month, long day) {
    year = Clamp(year, kPartLimit);
    month = Clamp(month, kPartLimit);
    day = Clamp(day, kPartLimit);
    // Whole years out of the month first, so that month 25 is January two
    // years on, and the March-based year after that.
    year += FloorDiv(month - 1, 12);
    month -= 12 * FloorDiv(month - 1, 12);
    if (month > 2) {
        month -= 3;
    } else {
        month += 9;
        year -= 1;
    }
    long c = FloorDiv(year, 100);
    long y = year - 100 * c;
    return FloorDiv(146097 * c, 4) + (1461 * y) / 4 + (153 * month + 2) / 5 + day + kMarchEpoch;
}

void JulianDayToCivil(long julian, long* year, long* month, long* day) {
    long j = Clamp(julian, kDayLimit) - kMarchEpoch;
    long c = FloorDiv(4 * j - 1, 146097);
    long d = (4 * j - 1 - 146097 * c) / 4;
    long y = (4 * d + 3) / 1461;
    d = (4 * d + 3 - 1461 * y + 4) / 4;
    long m = (5 * d - 3) / 153;
    d = (5 * d - 3 - 153 * m + 5) / 5;
    long yy = 100 * c + y;
    if (m < 10) {
        m += 3;
    } else {
        m -= 9;
        yy += 1;
    }
    if (year) *year = yy;
    if (month) *month = m;
    if (day) *day = d;
}

long WeekdayOfJulianDay(long julian) {
    long r = (Clamp(julian, kDayLimit) + 1) % 7;
    return (r < 0 ? r + 7 : r) + 1;
}

long IsLeapYear(long year) { return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 1 : 0; }

long DaysOfMonth(long year, long month) {
    static const long kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

} // namespace os
