// The clock and the calendar: the local date and time of the system with
// hundredths of a second, behind a replaceable clock so that tests and scripts
// can fix "now"; and day numbers of the proleptic Gregorian calendar.
// Layer: platform/os; calls the C library only.
#pragma once

namespace os {

// A local date and time as the system reports it.
struct DateTime {
    long year;       // four digits, e.g. 2026
    long month;      // 1 to 12
    long day;        // 1 to 31
    long hour;       // 0 to 23
    long minute;     // 0 to 59
    long second;     // 0 to 59 (a leap second reads as 59)
    long hundredth;  // 0 to 99
};

// Where "now" comes from.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() const = 0;
};

// The operating system's clock in the local time zone.
class SystemClock : public Clock {
public:
    DateTime Now() const override;
};

// A clock that always answers the same moment.
class FixedClock : public Clock {
public:
    explicit FixedClock(const DateTime& at) : at_(at) {}
    DateTime Now() const override { return at_; }
    void Set(const DateTime& at) { at_ = at; }

private:
    DateTime at_;
};

// Makes clock the process's clock (null: the system clock again) and returns
// the one it replaces (null when that was the system clock).  The caller
// keeps clock alive while it is installed.
const Clock* SetClock(const Clock* clock);

// The installed clock's current moment.
DateTime Now();

// Installs a clock for the lifetime of the object, then puts back the one
// that was there.
class ScopedClock {
public:
    explicit ScopedClock(const Clock* clock) : previous_(SetClock(clock)) {}
    ~ScopedClock() { SetClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* previous_;
};

// Julian day number of a date of the proleptic Gregorian calendar (day
// 2,451,545 is 1 January 2000).  Months above 12 run on into the following
// years and days beyond the month into the following months; parts are taken
// within +/-1,000,000,000, larger ones are clamped there.
long JulianDayFromCivil(long year, long month, long day);

// The inverse: the date of a Julian day number.  Each pointer may be null.
void JulianDayToCivil(long julian, long* year, long* month, long* day);

// 1 Sunday, 2 Monday, ..., 7 Saturday.
long WeekdayOfJulianDay(long julian);

// 1 for a leap year of the Gregorian calendar, else 0.
long IsLeapYear(long year);

// Days of a month (1 to 12) of a year; 0 for a month outside 1 to 12.
long DaysOfMonth(long year, long month);

} // namespace os
