// KVDATE and the Julian helpers: day numbers, the date-time parser with its
// clock-dependent defaults, edit texts through pictures, and times that read
// back as they were set.
#include "foundation/datatype.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/utility.h"
#include "platform/os/clock.h"

namespace {

// The clock stands at 3 February 2026, 04:05:06.07 in every test here.
class KVDateTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the scoped use ends before the clock it points to
    // goes away. Keep the two in this order.
    os::FixedClock clock{{2026, 2, 3, 4, 5, 6, 7}};
    os::ScopedClock use{&clock};
};

// The tables fill this by position, so the field order is part of every expected value.
struct Moment {
    long year, month, day, hour, minute, second, hundredth;
};

Moment PartsOf(const KVDATE& d) {
    Moment m{};
    d.Get(&m.year, &m.month, &m.day, &m.hour, &m.minute, &m.second, &m.hundredth);
    return m;
}

// Only the hundredths are padded: 4:05:06.07 becomes "4:5:6.07", and the expected strings must be
// written the same way. Comparing text instead of seven numbers lets a failed check print the
// whole moment.
std::string Show(const Moment& m) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%ld-%ld-%ld %ld:%ld:%ld.%02ld", m.year, m.month, m.day, m.hour, m.minute,
                  m.second, m.hundredth);
    return buf;
}

TEST_F(KVDateTest, JulianDayNumbers) {
    // Weekdays count from 1 for Sunday to 7 for Saturday. The rows agree with (julian + 1) % 7 +
    // 1: for 2451545 the remainder is 6, which gives 7, a Saturday.
    struct {
        long y, m, d, julian, weekday;
    } cases[] = {{2000, 1, 1, 2451545, 7}, {1994, 9, 8, 2449604, 5}, {9999, 12, 31, 5373484, 6},
                 {100, 1, 1, 1757585, 6}, {1900, 2, 28, 2415079, 4}};
    for (auto& c : cases) {
        EXPECT_EQ(c.julian, JulianFromYMD(c.y, c.m, c.d)) << c.y << "-" << c.m << "-" << c.d;
        long y = 0, m = 0, d = 0;
        JulianToYMD(c.julian, &y, &m, &d);
        // Packing the parts as yyyymmdd checks all three at once: 8 September 1994 is 19940908.
        // Month and day stay below 100, so no two dates share a number.
        EXPECT_EQ(c.y * 10000 + c.m * 100 + c.d, y * 10000 + m * 100 + d) << c.julian;
        KVDATE date;
        date.Int(c.julian);
        EXPECT_EQ(c.weekday, date.DayOfWeek()) << c.julian;
    }
    long y = 0;
    JulianToYMD(2451545, &y, nullptr, nullptr);
    EXPECT_EQ(2000, y) << "null pointers are skipped";
    // February 2000 has 29 days, so day 30 is 1 March. In the same way month 13 below is January
    // of the next year.
    EXPECT_EQ(JulianFromYMD(2000, 3, 1), JulianFromYMD(2000, 2, 30)) << "impossible dates run on";
    EXPECT_EQ(JulianFromYMD(2001, 1, 1), JulianFromYMD(2000, 13, 1));
}

TEST_F(KVDateTest, MissingPartsComeFromTheClock) {
    EXPECT_EQ(JulianFromYMD(2094, 9, 8), JulianFromYMD(94, 9, 8)) << "two-digit years are in the clock's century";
    EXPECT_EQ(JulianFromYMD(2026, 2, 3), JulianFromYMD(0, 0, 0)) << "all parts missing is today";
    // A negative year counts as missing, just like zero, so the clock gives 2026. The day 0
    // becomes the clock's 3, and only the month 7 is taken as given.
    EXPECT_EQ(JulianFromYMD(2026, 7, 3), JulianFromYMD(-5, 7, 0));
    // The century is looked up at the time of the call, so moving the clock to 1999 turns 94 into
    // 1994 where it was 2094 above.
    clock.Set({1999, 12, 31, 0, 0, 0, 0});
    EXPECT_EQ(JulianFromYMD(1994, 9, 8), JulianFromYMD(94, 9, 8)) << "the century follows the clock";

    KVDATE now;
    clock.Set({2026, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(0, now.SetToSystem());
    EXPECT_EQ("2026-2-3 4:5:6.07", Show(PartsOf(now)));
}

TEST_F(KVDateTest, ParsingText) {
    // Missing parts and overflow decide the odd rows. "10:30" has no date, so its numbers become
    // month 10 and day 30 of the clock's year. Hours wrap at 24 and minutes and seconds at 60, so
    // 25:61:61 is 1:01:01. Fraction digits after the second are cut, not rounded: .567 gives 56.
    // In the last row the year saturates at 999999999, and day 2000 of its January runs on to 22
    // June 1000000004.
    struct {
        const char* text;
        Moment expect;
    } cases[] = {
        {"12/25/1999", {1999, 12, 25, 0, 0, 0, 0}},
        {"1999-12-25", {1999, 12, 25, 0, 0, 0, 0}},
        {"1/2/2000 3 PM", {2000, 1, 2, 15, 0, 0, 0}},
        {"1/2/2000 12:30 AM", {2000, 1, 2, 0, 30, 0, 0}},
        {"1/2/2000 12:30 PM", {2000, 1, 2, 12, 30, 0, 0}},
        {"1/2/2000 10:20:30.05", {2000, 1, 2, 10, 20, 30, 5}},
        {"1/2/2000 10:20:30.5", {2000, 1, 2, 10, 20, 30, 50}},
        {"1/2/2000 10:20:30.567", {2000, 1, 2, 10, 20, 30, 56}},
        {"1/2/2000 3:00:00.50PM", {2000, 1, 2, 15, 0, 0, 50}},
        {"1/2/2000 3:00:00.50 PM", {2000, 1, 2, 15, 0, 0, 50}},
        {"1/2/2000 3:00:00 pm", {2000, 1, 2, 15, 0, 0, 0}},
        {"  1/2/2000", {2000, 1, 2, 0, 0, 0, 0}},
        {"10:30", {2026, 10, 30, 0, 0, 0, 0}},
        {"9/8/94", {2094, 9, 8, 0, 0, 0, 0}},
        {"1993-12-01-09:55:12:3456PM", {1993, 12, 1, 21, 55, 12, 34}},
        {"1994-05-06 07:08:09.100000", {1994, 5, 6, 7, 8, 9, 10}},
        {"2/30/2000", {2000, 3, 1, 0, 0, 0, 0}},
        {"1/2/2000 25:61:61", {2000, 1, 2, 1, 1, 1, 0}},
        {"abc", {2026, 2, 3, 0, 0, 0, 0}},
        // Runs of digits saturate at nine digits instead of overflowing.
        {"99999999999999999999/1/2000", {1000000004, 6, 22, 0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        KVDATE d;
        ASSERT_EQ(0, d.Str(c.text)) << c.text;
        EXPECT_EQ(Show(c.expect), Show(PartsOf(d))) << "reading " << c.text;
    }
    // A first number of 13 or more is the year: 25/12/1999 is month 12 of
    // 2025, day 1999.
    KVDATE odd("25/12/1999");
    EXPECT_EQ(JulianFromYMD(2025, 12, 1999), odd.Int());
    KVDATE d("1/1/2000");
    ASSERT_EQ(0, d.Str(""));
    EXPECT_TRUE(d.IsNull()) << "empty text empties the date";
    // Noon is stored as the fraction .5. Handing the object its own text must leave the value
    // alone, although a leading number that large would be a year in date text.
    d.Str("1/1/2000 12:00");
    d.Str(d.Str());
    EXPECT_STREQ("2451545.5000000000000", d.Str()) << "its own stored number is not read as date text";
}

// Typed text is checked before it becomes a date: what the edit text shows
// and what the data sources give passes; an impossible day, month or time,
// a word, and text around the date are refused (Str would run them on or
// read them as today).  The clock stands at 3 February 2026.
TEST_F(KVDateTest, ReadsAsDateRefusesImpossibleAndForeignText) {
    // The order is month first with dots as well, so 12.31.1999 passes and 31.12.1999 does not. A
    // missing year is the clock's: 2/30 is checked against February 2026. With am or pm, hours 0
    // and 13 are refused. A time without a date is refused too, though Str reads "10:30" as a day
    // in October.
    struct {
        const char* text;
        bool holds;
    } cases[] = {
        {"12/25/1999", true},          {"1999-12-25", true},
        {"2/29/2000", true},           {"1/2/2000 10:20:30.05", true},
        {"1/2/2000 3:00:00.50 PM", true}, {"1/2/2000 12:30 a.m.", true},
        {"1994-05-06 07:08:09.100000", true}, {"1993-12-01-09:55:12", true},
        {"31.12.1999", false},         {"12.31.1999", true},
        {"2/28", true},                {"9/8/94", true},
        {"", true},                    {"   ", true},
        {"2/31/1999", false},          {"31.02.1999", false},
        {"13/1/1999", false},          {"2/29/1999", false},
        {"0/5/1999", false},           {"1/0/1999", false},
        {"2/30", false},               {"1/2/0000", false},
        {"1/2/10000", false},          {"hello", false},
        {"1/2/1999x", false},          {"x1/2/1999", false},
        {"1//2/1999", false},          {"10:30", false},
        {"1/2/1999 24:00", false},     {"1/2/1999 10:60", false},
        {"1/2/1999 13:00 PM", false},  {"1/2/1999 0:30 am", false},
        {"1/2/1999 10 pm x", false},   {"99999999999/1/2000", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.holds, KVDATE::ReadsAsDate(c.text)) << "'" << c.text << "'";
    EXPECT_TRUE(KVDATE::ReadsAsDate(nullptr));
    // Every edit text the value shows reads as a date again.
    for (const char* text : {"1/1/0100 0:00:00.01", "12/31/9999", "2/3/2026 23:59:59.99"}) {
        KVDATE d(text);
        KVSTRING shown;
        ASSERT_EQ(0, d.ToEditString(shown));
        EXPECT_TRUE(KVDATE::ReadsAsDate(shown.Str())) << shown.Str();
    }
}

TEST_F(KVDateTest, YearsOfThreeOrFourDigitsAreTheYearAsWritten) {
    // Claim: a year written with three or four digits is that year, in either
    // order of the parts; one or two digits are in the clock's century; the
    // edit text of each reads back as the same day.
    struct {
        // The number of digits written decides, not the value: "50" is 2050, but "0050" is the
        // year 50 and "099" the year 99. A parser that keeps only the number cannot tell them
        // apart.
        const char* text;
        long year, month, day;
    } cases[] = {
        {"1/25/0001", 1, 1, 25},      {"1/25/0050", 50, 1, 25},   {"1/25/099", 99, 1, 25},
        {"1/25/100", 100, 1, 25},     {"12/31/9999", 9999, 12, 31}, {"0050-01-25 00:00:00.000000", 50, 1, 25},
        {"0012-03-04", 12, 3, 4},     {"0001-01-01", 1, 1, 1},    {"1/25/50", 2050, 1, 25},
        {"1/25/5", 2005, 1, 25},      {"50-1-25", 2050, 1, 25},
    };
    for (auto& c : cases) {
        KVDATE d(c.text);
        EXPECT_EQ(Show({c.year, c.month, c.day, 0, 0, 0, 0}), Show(PartsOf(d))) << "reading " << c.text;
        KVSTRING shown;
        // For the round trip the picture has to write early years with at least three digits. If
        // the year 50 were shown as "50", it would come back as 2050.
        ASSERT_EQ(0, d.ToEditString(shown, "GD"));
        KVDATE back(shown.Str());
        EXPECT_EQ(d.Int(), back.Int()) << c.text << " shown as " << shown.Str();
    }
}

TEST_F(KVDateTest, StoredNumber) {
    KVDATE d;
    // The time is a fraction of the day counted from midnight, so 12 of 24 hours is .5.
    ASSERT_EQ(0, d.Set(2000, 1, 1, 12, 0, 0, 0));
    EXPECT_STREQ("2451545.5000000000000", d.Str()) << "noon on 1 January 2000";
    EXPECT_EQ(2451545, d.Int());
    d.Int(2451545);
    EXPECT_STREQ("2451545", d.Str()) << "a bare day number is midnight";
    EXPECT_EQ("2000-1-1 0:0:0.00", Show(PartsOf(d)));
    EXPECT_EQ(DATATYPE_DATE, d.Type());
    // A fraction that rounds to a whole day is the next midnight, and every
    // reading agrees on the day.
    d.KVSTRING::Str("2451545.9999999999");
    // Cutting the text at the point would still give 1 January, a Saturday. The parts and the
    // weekday must both move on to the 2nd.
    EXPECT_EQ("2000-1-2 0:0:0.00", Show(PartsOf(d)));
    EXPECT_EQ(1, d.DayOfWeek()) << "Sunday 2 January";
}

TEST_F(KVDateTest, CalendarQuestions) {
    // 1900 is the century case: divisible by 4 and by 100 but not by 400, so it has no 29
    // February, while 2000 has one.
    struct {
        const char* text;
        long leap, daysInYear, daysInMonth;
    } cases[] = {{"2/1/2000", 1, 366, 29}, {"2/1/1900", 0, 365, 28}, {"2/1/2024", 1, 366, 29},
                 {"4/1/2023", 0, 365, 30}, {"12/1/2023", 0, 365, 31}};
    for (auto& c : cases) {
        KVDATE d(c.text);
        EXPECT_EQ(c.leap, d.LeapYear()) << c.text;
        EXPECT_EQ(c.daysInYear, d.DaysInYear()) << c.text;
        EXPECT_EQ(c.daysInMonth, d.DaysInMonth()) << c.text;
    }
    KVDATE d("9/8/1994 13:14:15.16");
    EXPECT_EQ(1994, d.Year());
    EXPECT_EQ(9, d.Month());
    EXPECT_EQ(8, d.Day());
    EXPECT_EQ(13, d.Hour());
    EXPECT_EQ(14, d.Minute());
    EXPECT_EQ(15, d.Second());
    EXPECT_EQ(16, d.Hundredth());
    EXPECT_EQ(5, d.DayOfWeek()) << "a Thursday";
}

TEST_F(KVDateTest, EditText) {
    // Without a picture a midnight value shows its date alone, whereas "GDT" writes the time out.
    // "GT" leaves off the hundredths. In the written-out picture i stands for minutes, because m
    // is the month.
    struct {
        const char* text;
        const char* picture;
        const char* expect;
    } cases[] = {
        {"9/8/1994 13:14:15.16", nullptr, "9/8/1994 13:14:15.16"},
        {"9/8/1994", nullptr, "9/8/1994"},
        {"9/8/1994 13:14:15.16", "GD", "9/8/1994"},
        {"9/8/1994 13:14:15.16", "GT", "13:14:15"},
        {"9/8/1994 13:14:15.16", "d-Mmm-yyyy", "8-Sep-1994"},
        {"9/8/1994 13:14:15.16", "yyyy-m-d h:i:s.ss", "1994-9-8 13:14:15.16"},
        {"1/1/2000 10:00", "GDT", "1/1/2000 10:00:00.00"},
    };
    for (auto& c : cases) {
        KVDATE d(c.text);
        // The old text is there to show that the result replaces it and is not appended.
        KVSTRING out("junk");
        ASSERT_EQ(0, d.ToEditString(out, c.picture)) << c.text;
        EXPECT_STREQ(c.expect, out.Str()) << c.text << " with " << (c.picture ? c.picture : "(null)");
    }
    KVDATE d("9/8/1994 13:14:15.16");
    KVSTRING out;
    d.ToEditString(out);
    EXPECT_STREQ("9/8/1994 13:14:15.16", out.Str()) << "the plain edit text is \"GDT\"";
    KVDATE back(out.Str());
    EXPECT_STREQ(d.Str(), back.Str()) << "the edit text reads back to the same number";

    // These are two different cases with one result: the first has no value at all, the second
    // holds a number that is no showable date. Both must clear the old text and not leave it
    // standing.
    KVDATE empty, dayZero;
    dayZero.Int(0);
    out.Str("junk");
    empty.ToEditString(out);
    EXPECT_TRUE(out.IsNull()) << "a null date has an empty edit text";
    out.Str("junk");
    dayZero.ToEditString(out);
    EXPECT_TRUE(out.IsNull()) << "day number 0 lies before the year 1";
}

TEST_F(KVDateTest, TimesReadBackAsSet) {
    KVDATE d;
    // 10/24 has no exact binary form, so a reading that truncates could land just under ten
    // o'clock. Reading back has to round to the nearest hundredth.
    ASSERT_EQ(0, d.Set(2000, 1, 1, 10, 0, 0, 0));
    EXPECT_EQ("2000-1-1 10:0:0.00", Show(PartsOf(d))) << "10:00:00.00 never reads back as 9:59:59.99";
    // Every second of the first and the last day, each with another
    // hundredth, through the stored text.
    for (long y : {100L, 2000L, 9999L}) {
        long day = y == 9999 ? 31 : 1, month = y == 9999 ? 12 : 1;
        for (long t = 0; t < 86400; ++t) {
            // 37 shares no factor with 100, so each run of 100 seconds meets every hundredth once:
            // 0, 37, 74, 11 and so on.
            long c = (t * 37) % 100;
            ASSERT_EQ(0, d.Set(y, month, day, t / 3600, t / 60 % 60, t % 60, c));
            Moment m = PartsOf(d);
            // Both sides count hundredths since midnight, up to 8639999 for 23:59:59.99.
            ASSERT_EQ(t * 100 + c, m.hour * 360000 + m.minute * 6000 + m.second * 100 + m.hundredth)
                << "read back " << Show(m) << " from " << d.Str();
            // The last hundredths before midnight must not round over into the next day.
            ASSERT_EQ(day, m.day) << d.Str();
        }
    }
    // Every hundredth of the day through the helpers, on the largest day
    // number, where the double holds the fraction least finely.
    const double last = 5373484.0;
    // Doubles near this day number lie 2^-30 of a day apart, about 80 microseconds. That is far
    // finer than a hundredth of a second, so rounding can recover each one.
    for (long t = 0; t < 8640000; ++t) {
        // The parts are split off t: 8639999 gives 23, 59, 59 and 99.
        double v = last + TimeFromHMSC(t / 360000, t / 6000 % 60, t / 100 % 60, t % 100);
        long h, m, s, c;
        TimeToHMSC(v, &h, &m, &s, &c);
        ASSERT_EQ(t, h * 360000 + m * 6000 + s * 100 + c) << "hundredth " << t;
    }
}

TEST_F(KVDateTest, TimeHelpersWrap) {
    EXPECT_DOUBLE_EQ(TimeFromHMSC(1, 0, 0, 0), TimeFromHMSC(25, 0, 0, 0)) << "25:00 is 1:00 of the same day";
    EXPECT_DOUBLE_EQ(TimeFromHMSC(3, 4, 5, 6), TimeFromHMSC(-3, -4, -5, -6)) << "parts count by magnitude";
    EXPECT_DOUBLE_EQ(0.5, TimeFromHMSC(12, 0, 0, 0));
    // Each part wraps within its own range and carries nothing upwards: 119 minutes are 59, while
    // 60 seconds and 100 hundredths are 0.
    EXPECT_DOUBLE_EQ(TimeFromHMSC(0, 59, 0, 0), TimeFromHMSC(0, 119, 60, 100));
    long h, m, s, c;
    TimeToHMSC(2451545.9999999999, &h, &m, &s, &c);
    EXPECT_EQ(0, h * 360000 + m * 6000 + s * 100 + c) << "within half a hundredth of midnight";
    // The day below -0.25 is -1, which leaves .75 of a day, or 18 hours. Dropping the sign instead
    // would give 6.
    TimeToHMSC(-0.25, &h, &m, &s, &c);
    EXPECT_EQ(18, h) << "a negative date-time's time counts from the midnight before it";
}

} // namespace
