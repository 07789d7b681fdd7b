// The clock answers the local time, a fixed clock can stand in for it, and the
// calendar's day numbers agree with known dates.
#include "platform/os/clock.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

namespace {

TEST(ClockTest, SystemClockIsLocalTime) {
    time_t before = time(nullptr);
    os::DateTime now = os::Now();
    time_t after = time(nullptr);
    tm b{}, a{};
    localtime_r(&before, &b);
    localtime_r(&after, &a);
    // The reading lies between the two; compare as seconds of the day unless
    // midnight passed in between.
    long secs = now.hour * 3600 + now.minute * 60 + now.second;
    long lo = b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec;
    long hi = a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec;
    if (lo <= hi) {
        EXPECT_GE(secs, lo) << "clock reads before the second it was asked in";
        EXPECT_LE(secs, hi) << "clock reads after the second it was asked in";
        EXPECT_EQ(a.tm_year + 1900, now.year);
        EXPECT_EQ(a.tm_mon + 1, now.month);
        EXPECT_EQ(a.tm_mday, now.day);
    }
    EXPECT_GE(now.hundredth, 0);
    EXPECT_LE(now.hundredth, 99);
}

TEST(ClockTest, FixedClockStandsInAndIsRemoved) {
    os::FixedClock fixed({2026, 2, 3, 4, 5, 6, 7});
    {
        os::ScopedClock use(&fixed);
        os::DateTime t = os::Now();
        EXPECT_EQ(2026, t.year);
        EXPECT_EQ(7, t.hundredth);
        fixed.Set({1999, 12, 31, 23, 59, 59, 99});
        EXPECT_EQ(1999, os::Now().year) << "the installed clock is asked each time";
    }
    EXPECT_EQ(nullptr, os::SetClock(nullptr)) << "the system clock is back after the scope";
}

TEST(ClockTest, CalendarDayNumbers) {
    struct {
        long y, m, d, julian, weekday;
    } cases[] = {
        {2000, 1, 1, 2451545, 7}, {1994, 9, 8, 2449604, 5},  {9999, 12, 31, 5373484, 6},
        {1, 1, 1, 1721426, 2},    {1600, 2, 29, 2305507, 3}, {0, 3, 1, 1721120, 4},
        {-1, 12, 31, 1721059, 6}, {1970, 1, 1, 2440588, 5},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.julian, os::JulianDayFromCivil(c.y, c.m, c.d)) << c.y << "-" << c.m << "-" << c.d;
        long y, m, d;
        os::JulianDayToCivil(c.julian, &y, &m, &d);
        EXPECT_EQ(c.y, y) << c.julian;
        EXPECT_EQ(c.m, m) << c.julian;
        EXPECT_EQ(c.d, d) << c.julian;
        EXPECT_EQ(c.weekday, os::WeekdayOfJulianDay(c.julian)) << c.julian;
    }
    // Impossible dates run on; whole years come out of the month.
    EXPECT_EQ(os::JulianDayFromCivil(2000, 3, 1), os::JulianDayFromCivil(2000, 2, 30));
    EXPECT_EQ(os::JulianDayFromCivil(2001, 1, 1), os::JulianDayFromCivil(2000, 13, 1));
    EXPECT_EQ(os::JulianDayFromCivil(2001, 3, 1), os::JulianDayFromCivil(2000, 15, 1));
    EXPECT_EQ(os::JulianDayFromCivil(2002, 1, 1), os::JulianDayFromCivil(2000, 25, 1));
    EXPECT_EQ(os::JulianDayFromCivil(2000, 3, 1) + 364, os::JulianDayFromCivil(2000, 3, 365));
    // Huge parts are clamped, never overflow.
    long far = os::JulianDayFromCivil(LONG_MAX, LONG_MAX, LONG_MAX);
    EXPECT_GT(far, 0);
    os::JulianDayToCivil(LONG_MIN, nullptr, nullptr, nullptr);
    EXPECT_EQ(0, os::IsLeapYear(1900));
    EXPECT_EQ(1, os::IsLeapYear(2000));
    EXPECT_EQ(29, os::DaysOfMonth(2024, 2));
    EXPECT_EQ(0, os::DaysOfMonth(2024, 13));
}

} // namespace
