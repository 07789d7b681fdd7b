// Julian dates: calendar dates and times of day to and from day numbers and
// day fractions.  Layer: foundation; calls platform/os (clock, calendar).
#include "foundation/utility.h"

#include <cmath>
#include <cstdlib>

#include "platform/os/clock.h"

namespace {
constexpr double kHundredthsPerDay = 8640000.0;
} // namespace

long JulianFromYMD(long year, long month, long day) {
    if (year < 100 || month < 1 || day < 1) {
        os::DateTime now = os::Now();
        if (year < 1) year = now.year;
        if (month < 1) month = now.month;
        if (day < 1) day = now.day;
        if (year < 100) year += now.year / 100 * 100;
    }
    return os::JulianDayFromCivil(year, month, day);
}

void JulianToYMD(long julian, long* year, long* month, long* day) { os::JulianDayToCivil(julian, year, month, day); }

double TimeFromHMSC(long hour, long minute, long second, long hundredth) {
    // labs of LONG_MIN is out of range: wrap first, then take the magnitude.
    long h = std::labs(hour % 24), m = std::labs(minute % 60), s = std::labs(second % 60),
         c = std::labs(hundredth % 100);
    return (h * 360000 + m * 6000 + s * 100 + c) / kHundredthsPerDay;
}

void TimeToHMSC(double datetime, long* hour, long* minute, long* second, long* hundredth) {
    double fraction = std::isfinite(datetime) ? datetime - std::floor(datetime) : 0.0;
    long t = std::lround(fraction * kHundredthsPerDay);
    if (t >= 8640000) t -= 8640000;
    *hour = t / 360000;
    *minute = t % 360000 / 6000;
    *second = t % 6000 / 100;
    *hundredth = t % 100;
}
