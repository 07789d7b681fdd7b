// The date and time functions: Time and Date from a fixed clock through
// pictures, the parts of a date with NULL for no date, and CharToDate with
// its error box.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/clock.h"
#include "tests/shell/function_fixture.h"

namespace {

using tbytest::CallOutcome;
using tbytest::FunctionTest;

// The clock stands at 3 February 2026, 14:05:06.07 in every test here.
class FunctionDateTest : public FunctionTest {
protected:
    os::FixedClock clock{{2026, 2, 3, 14, 5, 6, 7}};
    os::ScopedClock use{&clock};
};

// An empty format means "GT" for Time and "GD" for Date; any other format is
// the picture.
TEST_F(FunctionDateTest, TimeAndDateThroughPictures) {
    ExpectValues({
        {"Time", {""}, "14:05:06"},
        {"Time", {"hh:ii AM/PM"}, "02:05 PM"},
        {"Time", {"GDT"}, "2/3/2026 14:05:06.07"},
        {"Date", {""}, "2/3/2026"},
        {"Date", {"yyyy-mm-dd"}, "2026-02-03"},
        {"Date", {"GL"}, "February 3, 2026"},
        {"Date", {"Dddd"}, "Tuesday"},
    });
}

// Month, Day and Year read the text as a date; missing parts are today's,
// and a text that holds no date gives NULL.
TEST_F(FunctionDateTest, DatePartEdges) {
    ExpectValues({
        {"Month", {"12/25/1999"}, "12"},
        {"Day", {"12/25/1999"}, "25"},
        {"Year", {"12/25/1999"}, "1999"},
        {"Year", {"1999-12-25"}, "1999"},
        {"Month", {"1999-12-25"}, "12"},
        {"Day", {"2/30/2000"}, "1"},
        {"Year", {"12/25"}, "2026"},
        {"Day", {"7"}, "3"},
        {"Year", {"1/1/94"}, "2094"},
        {"Month", {""}, ""},
        {"Day", {""}, ""},
        {"Year", {""}, ""},
        {"Month", {"abc"}, ""},
        {"Day", {"  /  /  "}, ""},
        {"Year", {"n/a"}, ""},
    });
}

// CharToDate gives the edit form of the date it reads, empty for an empty
// text.
TEST_F(FunctionDateTest, CharToDateEdges) {
    ExpectValues({
        {"CharToDate", {"12/25/1999"}, "12/25/1999"},
        {"CharToDate", {"1999-12-25 13:30"}, "12/25/1999 13:30:00.00"},
        {"CharToDate", {"12/25"}, "12/25/2026"},
        {"CharToDate", {"2/30/2000"}, "3/1/2000"},
        {"CharToDate", {""}, ""},
    });
}

// A text that holds no date, or a date outside the years 1 to 9999, shows
// the conversion box and fails the call with the box's code.
TEST_F(FunctionDateTest, CharToDateFailuresShowTheirBox) {
    struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "The text holds no date."},
        {"1/1/99999", "The date lies outside the years 1 to 9999."},
    };
    for (auto& c : cases) {
        recorder.boxes.clear();
        CallOutcome out = Run("CharToDate", {c.text});
        EXPECT_EQ(ERROR_FREE_MESSAGE, out.status) << c.text;
        EXPECT_EQ("CharToDate", out.text) << c.text << ": the result is left alone";
        ASSERT_EQ(1u, recorder.boxes.size()) << c.text;
        EXPECT_EQ("Error converting string '" + std::string(c.text) + "' to date.\n\n" + c.message,
                  recorder.boxes[0].text);
        EXPECT_EQ(0, GetErrorCode()) << "the box cleared the state";
    }
}

} // namespace
