// The library's hexadecimal conversions: two digits a byte, any length.
#include "platform/qe/qeconvert.h"

#include "platform/os/clock.h"

#include <gtest/gtest.h>

namespace {

// Checks the conversions of bytes, numbers and date-times to and from text, mostly by running
// tables of inputs and comparing each result with the one written beside it. Rows share no state,
// so a new case is one more row. Dates travel as a Julian day plus hundredths of a second since
// midnight, which a small helper computes from clock fields. Two-digit years depend on the current
// clock, so the test that reads them installs a fixed one first. The last test generates its
// inputs instead of listing them, and needs writing and reading to agree to the hundredth.
TEST(QeHexTest, EncodeDecode) {
    struct {
        // A std::string carries its own length, so the row for a single zero byte really holds one
        // byte; built from a plain literal it would end at the zero and be empty.
        std::string bytes;
        const char* hex;
    } cases[] = {{"", ""}, {std::string("\x00", 1), "00"}, {"\x01\xab\xff", "01ABFF"}, {"AZ", "415A"}};
    for (auto& c : cases) {
        EXPECT_EQ(c.hex, qe::BytesToHex(c.bytes.data(), c.bytes.size()));
        std::string back;
        ASSERT_TRUE(qe::HexToBytes(c.hex, std::string(c.hex).size(), back));
        EXPECT_EQ(c.bytes, back);
    }
    std::string back;
    ASSERT_TRUE(qe::HexToBytes("abF", 3, back)) << "lower case, odd last digit ignored";
    EXPECT_EQ("\xab", back);
    // The string still holds the byte from the call above, so the emptiness check below shows that
    // a bad digit clears earlier output.
    EXPECT_FALSE(qe::HexToBytes("0G", 2, back));
    EXPECT_TRUE(back.empty());
}

} // namespace

// The library's number conversions: the leading number in normal form within
// a column's limits, and pictures.
namespace {

TEST(QeNumberTest, ParseGivesNormalForm) {
    struct {
        const char* text;
        // Precision 0 means no limit. Otherwise the value is rounded to the scale first and then
        // has to fit: 999.996 with precision 5 and scale 2 rounds to 1000.00, which needs four
        // digits before the point where three are allowed, so it is refused.
        int precision, scale;
        bool ok;
        const char* expect;
    } cases[] = {
        {"  +12.50", 0, 0, true, "12.5"},  {"-0.50", 0, 0, true, "-.5"},   {"007", 0, 0, true, "7"},
        {".", 0, 0, true, "0"},            {"-.", 0, 0, true, "0"},        {"-", 0, 0, true, ""},
        {"+", 0, 0, true, ""},             {"abc", 0, 0, true, ""},        {"1e5", 0, 0, true, "1"},
        {"-0", 0, 0, true, "0"},           {"1.5.6", 0, 0, true, "1.5"},   {nullptr, 0, 0, true, ""},
        {"\t\n 3", 0, 0, true, "3"},       {"+-5", 0, 0, true, "-5"},      {"- 5", 0, 0, true, ""},
        // Texts in normal form already, and ones just short of it.
        {"12345", 0, 0, true, "12345"},    {"-12.05", 0, 0, true, "-12.05"}, {"10", 0, 0, true, "10"},
        {"12.", 0, 0, true, "12"},         {"12.10", 0, 0, true, "12.1"},   {"12 ", 0, 0, true, "12"},
        {"0.5", 0, 0, true, ".5"},         {"12x", 0, 0, true, "12"},      {"1234", 3, 0, false, ""},
        // Within a column's precision and scale.
        {"123.456", 6, 2, true, "123.46"}, {"123.455", 5, 2, true, "123.46"}, {"-123.455", 5, 2, true, "-123.46"},
        {"999.996", 5, 2, false, ""},      {"1234", 5, 2, false, ""},        {"0.004", 3, 2, true, "0"},
        {"-0.004", 3, 2, true, "0"},       {".5", 1, 1, true, ".5"},         {"1.5", 2, 0, true, "2"},
    };
    for (auto& c : cases) {
        // Starts as junk so that rows expecting an empty text, including the refused ones, prove
        // that the output was cleared and not just left alone.
        std::string out = "junk";
        EXPECT_EQ(c.ok, qe::ParseNumber(c.text, c.precision, c.scale, &out))
            << (c.text ? c.text : "(null)") << " p" << c.precision << " s" << c.scale;
        EXPECT_EQ(c.expect, out) << (c.text ? c.text : "(null)");
    }
}

// The spans are a pointer and a length, so they must be copied with the length. The end still lies
// beyond the zeros they leave out: for 007.5000 the spans are 7 and 5, but the end is at the x.
TEST(QeNumberTest, ScanSpansLeaveOutInsignificantZeros) {
    qe::NumberScan s = qe::ScanNumber(" -007.5000x");
    ASSERT_TRUE(s.found);
    EXPECT_TRUE(s.negative);
    EXPECT_EQ("7", std::string(s.intDigits, s.intLength));
    EXPECT_EQ("5", std::string(s.fracDigits, s.fracLength));
    EXPECT_EQ('x', *s.end) << "end is just after the number";
}

TEST(QeNumberTest, FormatWithPictures) {
    struct {
        const char* number;
        // The number of decimals GN writes, padding with zeros: 12.5 at scale 3 becomes 12.500. GF
        // and GC write two decimals whatever the scale, and with a digit picture its own places
        // decide.
        int scale;
        const char* picture;
        const char* expect;
    } cases[] = {
        {"-.5", 1, nullptr, "-0.5"},     {"12.5", 1, "", "12.5"},          {"12.5", 3, "GN", "12.500"},
        {"0", 0, "GN", "0"},             {"0", 2, "GN", "0.00"},           {"1234.5", 1, "gf", "1234.50"},
        {"-1234.567", 3, "GF", "-1234.57"}, {"-1234.5", 1, "GC", "-$1,234.50"}, {"1234567", 0, "GC", "$1,234,567.00"},
        {".256", 3, "#0%", "26%"},       {"0", 0, "#0%", "0%"},            {".005", 3, "0.00", "0.01"},
        {"-.004", 3, "0.00", "0.00"},    {"1.5", 1, "#.##", "1.5"},        {".5", 1, "#.##", ".5"},
        {"0", 0, "#", "0"},              {"7", 0, "000", "007"},           {"12345.5", 1, "#,##0", "12,346"},
        {"9.995", 3, "0.00 kg", "10.00 kg"}, {"42", 0, "Total: #", "Total: 42"}, {"42", 0, "text", "42"},
        {"abc", 0, "GN", ""},
    };
    // A percent picture multiplies before it rounds, so .256 becomes 25.6 and then 26%. Rounding
    // may carry into a new digit, as 9.995 to 10.00, and a value that rounds to zero drops its
    // sign. A picture without digit places, such as text, gives the plain number.
    for (auto& c : cases)
        EXPECT_EQ(c.expect, qe::FormatNumber(c.number, 0, c.scale, c.picture))
            << c.number << " with " << (c.picture ? c.picture : "(null)");
}

} // namespace

// The library's date-time conversions: reading with a picture, writing with
// one, and "GDT" text reading back exactly.
namespace {

// One hour is 360000 hundredths, so 10:20:30.05 becomes 3600000 + 120000 + 3000 + 5 = 3723005.
// Nothing is range-checked here; rows that need a time outside the day build the DateValue
// directly.
qe::DateValue At(long julian, long h, long m, long s, long c) {
    return {julian, h * 360000 + m * 6000 + s * 100 + c};
}

// The digits after the seconds are a decimal fraction, not a count: .5 is 50 hundredths, .05 is 5
// and .100000 is 10. A missing time is midnight, but a missing year is a failure.
TEST(QeDateTest, ParseReadsFieldsInPictureOrder) {
    const long jan1 = 2451545;  // 1 January 2000
    struct {
        const char* text;
        const char* picture;
        bool ok;
        qe::DateValue expect;
    } cases[] = {
        {"1/1/2000 10:20:30.05", nullptr, true, At(jan1, 10, 20, 30, 5)},
        {"1/1/2000 10:20:30.5", "", true, At(jan1, 10, 20, 30, 50)},
        {"1/1/2000", nullptr, true, At(jan1, 0, 0, 0, 0)},
        {"  01-01-2000 7:8", nullptr, true, At(jan1, 7, 8, 0, 0)},
        {"2000-1-1 23:59:59.99", "yyyy-m-d h:i:s.ss", true, At(jan1, 23, 59, 59, 99)},
        {"1994-05-06 07:08:09.100000", "yyyy-m-d h:i:s.ss", true, At(2449479, 7, 8, 9, 10)},
        {"1-Jan-2000", "d-Mmm-yyyy", true, At(jan1, 0, 0, 0, 0)},
        {"January 1, 2000 3:04:05 PM", "GLT", true, At(jan1, 15, 4, 5, 0)},
        {"1/1/2000 12:30am", "m/d/yyyy h:iiam/pm", true, At(jan1, 0, 30, 0, 0)},
        {"1/1/2000 12:30 P", "m/d/yyyy h:ii A/P", true, At(jan1, 12, 30, 0, 0)},
        {"2/29/2000", nullptr, true, At(2451604, 0, 0, 0, 0)},
        {"2/29/1900", nullptr, false, {}},
        {"13/1/2000", nullptr, false, {}},
        {"1/32/2000", nullptr, false, {}},
        {"1/1/10000", nullptr, false, {}},
        {"1/1/0000", nullptr, false, {}},
        {"1/1/2000 24:00", nullptr, false, {}},
        {"1/1/2000 10:60", nullptr, false, {}},
        {"1/1", nullptr, false, {}},
        {"", nullptr, false, {}},
        {"Smarch 1, 2000", "GL", false, {}},
        // Three or four digits are the year as written; two are this century's.
        {"1/25/0050", nullptr, true, At(1739347, 0, 0, 0, 0)},
        {"0001-01-01 00:00:00.000000", "yyyy-m-d h:i:s.ss", true, At(1721426, 0, 0, 0, 0)},
        {"1/25/050", nullptr, true, At(1739347, 0, 0, 0, 0)},
    };
    for (auto& c : cases) {
        // No valid row has day -1, so a refused text that still wrote its day would show up below.
        qe::DateValue v{-1, -1};
        EXPECT_EQ(c.ok, qe::ParseDate(c.text, c.picture, &v)) << c.text;
        if (!c.ok) {
            EXPECT_EQ(-1, v.julianDay) << c.text << ": nothing written on failure";
            continue;
        }
        EXPECT_EQ(c.expect.julianDay, v.julianDay) << c.text;
        EXPECT_EQ(c.expect.hundredths, v.hundredths) << c.text;
    }
    qe::DateValue v{};
    EXPECT_FALSE(qe::ParseDate(nullptr, nullptr, &v));
}

// An m after the hours means minutes, elsewhere the month. The letter case of a day or month
// picture sets the case of the name. Fractions are cut and not rounded, so 17 hundredths under
// ss.s give .1. Times outside the day move the date: 8640100 hundredths on the 7th is one second
// into the 8th. Days outside the years 1 to 9999 give an empty text.
TEST(QeDateTest, FormatWithPictures) {
    const long sep8 = 2449604;  // Thursday 8 September 1994
    struct {
        qe::DateValue value;
        const char* picture;
        const char* expect;
    } cases[] = {
        {At(sep8, 15, 4, 5, 7), nullptr, "9/8/1994 15:04:05.07"},
        {At(sep8, 0, 0, 0, 0), "", "9/8/1994"},
        {At(sep8, 0, 0, 0, 1), "gdt", "9/8/1994 0:00:00.01"},
        {At(sep8, 15, 4, 5, 7), "GD", "9/8/1994"},
        {At(sep8, 15, 4, 5, 7), "GT", "15:04:05"},
        {At(sep8, 15, 4, 5, 7), "GL", "September 8, 1994"},
        {At(sep8, 15, 4, 5, 7), "GLT", "September 8, 1994 3:04:05 PM"},
        {At(sep8, 0, 4, 5, 7), "h:iiAM/PM", "12:04AM"},
        {At(sep8, 12, 4, 5, 7), "h:iia/p", "12:04p"},
        {At(sep8, 9, 4, 5, 7), "hh:ii", "09:04"},
        {At(sep8, 7, 8, 9, 10), "yyyy-m-d h:i:s.ss", "1994-9-8 7:8:9.10"},
        {At(sep8, 7, 8, 9, 10), "m/d/yyyy h:m:s.ss", "9/8/1994 7:8:9.10"},
        {At(sep8, 7, 8, 9, 17), "hh:mm:ss.s", "07:08:09.1"},
        {At(sep8, 0, 0, 0, 0), "d-Mmm-yyyy", "8-Sep-1994"},
        {At(sep8, 0, 0, 0, 0), "DDD dd MMM yy", "THU 08 SEP 94"},
        {At(sep8, 0, 0, 0, 0), "dddd, mmmm d", "thursday, september 8"},
        {At(sep8, 0, 0, 0, 0), "Dddd", "Thursday"},
        {qe::DateValue{sep8 - 1, 8640000 + 100}, "GDT", "9/8/1994 0:00:01.00"},
        {qe::DateValue{sep8 + 1, -100}, "GT", "23:59:59"},
        {At(1721426, 0, 0, 0, 0), "yyyy-mm-dd", "0001-01-01"},
        {At(5373484, 0, 0, 0, 0), "GD", "12/31/9999"},
        {At(1721425, 0, 0, 0, 0), "GD", ""},
        {At(5373485, 0, 0, 0, 0), "GD", ""},
        {At(0, 0, 0, 0, 0), "GDT", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.expect, qe::FormatDate(c.value, c.picture))
            << c.value.julianDay << "/" << c.value.hundredths << " with " << (c.picture ? c.picture : "(null)");
}

TEST(QeDateTest, TwoDigitYearsAreInTheClocksCentury) {
    os::FixedClock clock{{2026, 2, 3, 4, 5, 6, 7}};
    // Declared after the clock it points to, so it is destroyed first and never outlives it.
    os::ScopedClock use{&clock};
    qe::DateValue v{};
    ASSERT_TRUE(qe::ParseDate("1/25/50", nullptr, &v));
    EXPECT_EQ(os::JulianDayFromCivil(2050, 1, 25), v.julianDay);
    // 99 becomes 2099 although 1999 lies nearer to 2026: the century is taken from the clock, with
    // no sliding window.
    ASSERT_TRUE(qe::ParseDate("25.1.99", "d.m.yy", &v));
    EXPECT_EQ(os::JulianDayFromCivil(2099, 1, 25), v.julianDay);
    ASSERT_TRUE(qe::ParseDate("1/1/00", nullptr, &v));
    EXPECT_EQ(os::JulianDayFromCivil(2000, 1, 1), v.julianDay);
}

TEST(QeDateTest, GeneralTextReadsBackExactly) {
    // Days across the whole range and times across the day, with odd steps so
    // that every field takes many values.
    for (long day = 1721426; day <= 5373484; day += 9973) {
        // A step of 86399 is 14 minutes 23.99 seconds, so the hundredths change along with the
        // larger fields. Adding the day modulo 7 varies the step from day to day, giving 100 or
        // 101 times for each.
        for (long t = 0; t < 8640000; t += 86399 + day % 7) {
            qe::DateValue v{day, t};
            std::string text = qe::FormatDate(v, "GDT");
            qe::DateValue back{};
            // An assertion that ends the test at the first mismatch, since one fault could
            // otherwise be reported for thousands of values.
            ASSERT_TRUE(qe::ParseDate(text.c_str(), nullptr, &back)) << text;
            ASSERT_EQ(day, back.julianDay) << text;
            ASSERT_EQ(t, back.hundredths) << text;
        }
    }
}

} // namespace
