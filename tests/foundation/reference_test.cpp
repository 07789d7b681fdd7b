// Differential tests against Python's own arithmetic: the decimal module for
// KVNUMBER's four operations and comparison over thousands of seeded random
// operands, and datetime for the Julian day of every day from the year 100 to
// 9999 and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/datatype.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/os/clock.h"
#include "tests/support/testsupport.h"

namespace {

// Debian's interpreter when there is one, else the first on PATH.
std::string Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// Runs a reference script of this folder with its arguments; true when it
// exits with 0.
bool RunReference(const std::string& script, const std::string& args) {
    // The script path is quoted so that a source folder with spaces stays one word. The arguments
    // are not, because the shell has to split a pair of file names into two.
    std::string cmd = Python() + " '" + tbytest::SourceDir() + "/tests/foundation/" + script + "' " + args;
    return std::system(cmd.c_str()) == 0;
}

// A file that cannot be opened gives an empty list, which the callers' line counts then reject.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A random decimal text of up to 30 digits and mixed scale, sometimes
// spelled with extra zeros, a "+" or as zero.
std::string RandomOperand(std::mt19937_64& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // One operand in twenty is a zero. Shapes 1 to 5 are integers, the rest put the point at a
    // random position, and shapes 1 and 2 add leading zeros or a plus.
    int shape = pick(0, 19);
    if (shape == 0) return pick(0, 1) ? "0" : "-0.000";
    int digits = pick(1, 30);
    int scale = shape < 6 ? 0 : pick(0, digits);
    std::string d;
    for (int i = 0; i < digits; ++i) d += static_cast<char>('0' + pick(0, 9));
    if (shape == 1) d.insert(0, "000");
    std::string text = pick(0, 2) == 0 ? "-" : (shape == 2 ? "+" : "");
    // The last scale digits go behind the point: 1234 with scale 2 gives "12.34", and with scale 4
    // it gives ".1234" with no integer part.
    text += d.substr(0, d.size() - scale);
    if (scale > 0) text += "." + d.substr(d.size() - scale);
    if (shape == 3 && scale > 0) text += "00";
    return text;
}

TEST(ReferenceTest, DecimalArithmeticAgreesWithPython) {
    tbytest::TempDir dir;
    // The generator's sequence is fixed by the standard, but the distribution's mapping is not, so
    // another standard library may draw other operands from the same seed.
    std::mt19937_64 rng(20260203);  // fixed: a failure reproduces
    std::vector<std::pair<std::string, std::string>> ops;
    for (int i = 0; i < 6000; ++i) {
        // In the first of every ten pairs, b takes a's text with the last character replaced by 7
        // once it is longer than two, so 12.34 meets 12.37. In the second, an added 0 keeps the
        // value of 1.5 but makes 12 into 120.
        std::string a = RandomOperand(rng);
        // Every tenth pair shares its leading digits, or is the same number,
        // so that comparisons and differences meet near-equal operands.
        std::string b = i % 10 == 0 ? a.substr(0, a.size() - (a.size() > 2 ? 1 : 0)) + "7"
                        : i % 10 == 1 ? a + "0"
                                      : RandomOperand(rng);
        if (b == "-" || b == "+" || b == "-7") b = "7";
        ops.emplace_back(a, b);
    }
    {
        // The inner block closes the stream, and so flushes it, before the script opens the file.
        std::ofstream in(dir.file("operands"));
        for (auto& [a, b] : ops) in << a << " " << b << "\n";
    }
    ASSERT_TRUE(RunReference("decimal_reference.py", dir.file("operands") + " " + dir.file("expected")))
        << "the Python reference did not run";
    std::vector<std::string> expected = Lines(dir.file("expected"));
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(ops.size(), expected.size()) << "one reference line per pair";

    int failures = 0;
    for (size_t i = 0; i < ops.size() && failures < 20; ++i) {
        KVNUMBER a(ops[i].first.c_str()), b(ops[i].second.c_str()), r;
        std::istringstream want(expected[i]);
        std::string sum, diff, prod, quot;
        int cmp;
        // The order of these reads is the script's output format. Results are compared as text, so
        // the script has to write KVNUMBER's normal form.
        want >> sum >> diff >> prod >> quot >> cmp;
        std::string ctx = ops[i].first + " and " + ops[i].second;

        a.Add(b, r);
        if (sum != r.Str()) ++failures, ADD_FAILURE() << ctx << ": sum " << r.Str() << ", Python " << sum;
        a.Subtract(b, r);
        if (diff != r.Str()) ++failures, ADD_FAILURE() << ctx << ": difference " << r.Str() << ", Python " << diff;
        a.Multiply(b, r);
        if (prod != r.Str()) ++failures, ADD_FAILURE() << ctx << ": product " << r.Str() << ", Python " << prod;
        long status = a.Divide(b, r);
        // The script writes this word in place of a quotient when the divisor is zero. KVNUMBER
        // must then report its error and leave a null result.
        if (quot == "error") {
            if (status != ERROR_FREE_MESSAGE || !r.IsNull())
                ++failures, ADD_FAILURE() << ctx << ": division by zero gave " << r.Str();
            ClearError();
        } else if (status != 0 || quot != r.Str()) {
            ++failures, ADD_FAILURE() << ctx << ": quotient " << r.Str() << ", Python " << quot;
        }
        int got = a.Compare(b);
        got = got < 0 ? -1 : (got > 0 ? 1 : 0);
        if (got != cmp) ++failures, ADD_FAILURE() << ctx << ": comparison " << got << ", Python " << cmp;
    }
}

TEST(ReferenceTest, JulianDaysAgreeWithPython) {
    tbytest::TempDir dir;
    os::FixedClock clock({2026, 1, 1, 0, 0, 0, 0});
    // Declared after the clock it points to, so it is destroyed first and never refers to a dead
    // clock.
    os::ScopedClock use(&clock);
    ASSERT_TRUE(RunReference("date_reference.py", dir.file("months"))) << "the Python reference did not run";
    std::vector<std::string> months = Lines(dir.file("months"));
    ASSERT_EQ(9900u * 12, months.size()) << "one line per month of the years 100 to 9999";

    int failures = 0;
    // Zero means that no month has been read yet; the first line has no predecessor to check
    // against.
    long expectFirst = 0;
    for (const std::string& line : months) {
        long year, month, first, days, weekday;
        std::istringstream(line) >> year >> month >> first >> days >> weekday;
        if (expectFirst != 0 && first != expectFirst)
            ++failures, ADD_FAILURE() << line << ": the month does not follow the previous one";
        // The first day number plus the month's length is the first of the next month, so a gap or
        // overlap between lines shows up on the following pass.
        expectFirst = first + days;
        KVDATE date;
        // The date is set from its day number, and the weekday is checked once per month, on the
        // first.
        date.Int(first);
        if (date.DayOfWeek() != weekday)
            ++failures, ADD_FAILURE() << line << ": weekday " << date.DayOfWeek() << ", Python " << weekday;
        for (long day = 1; day <= days && failures < 20; ++day) {
            long julian = first + day - 1;
            // Both directions are checked independently against the script's number, so two
            // conversions that share an error cannot cancel out.
            long got = JulianFromYMD(year, month, day);
            long y = 0, m = 0, d = 0;
            JulianToYMD(julian, &y, &m, &d);
            if (got != julian || y != year || m != month || d != day)
                ++failures, ADD_FAILURE() << year << "-" << month << "-" << day << ": day number " << got
                                          << " (Python " << julian << "), back " << y << "-" << m << "-" << d;
        }
        // The inner loop's limit only ends the current month; this ends the whole run.
        if (failures >= 20) break;
    }
    // After a full run this holds the day after the last one read. A run cut short by failures
    // stops at an earlier value and fails here too.
    EXPECT_EQ(5373485, expectFirst) << "31 December 9999 is day 5,373,484";
}

} // namespace
