// The date and time functions of the registry: Time, Date, Month, Day,
// Year and CharToDate.  Layer: shell; calls foundation (the clock through
// KVDATE::SetToSystem, pictures through KVDATE::ToEditString).
#include <cstring>

#include "shell/function_work.h"

namespace {

// The current moment through the format as picture (defaultPicture when the
// format is empty).  A failure shows its box and fails the call.
long CurrentMoment(KVSTRING& result, const KVSTRING& format, const char* defaultPicture, const char* failure) {
    KVSTRING picture;
    long status = picture.Str(format.IsNull() ? defaultPicture : format.Str());
    if (status) {
        ShowError("Error setting default date format.");
        return status;
    }
    KVDATE now;
    KVSTRING text;
    status = now.SetToSystem();
    if (!status) status = now.ToEditString(text, picture.Str());
    if (status) {
        ShowError("%s", failure);
        return status;
    }
    return result.Str(text.Str());
}

// Reads the text as a date.  False when there is no date to read: an empty
// text, or one without a single digit, which the date reader would take
// for today.
bool ReadDate(const KVSTRING& text, KVDATE& date, long* status) {
    *status = 0;
    if (text.IsNull() || !std::strpbrk(text.Str(), "0123456789")) return false;
    *status = date.Str(text.Str());
    return *status == 0;
}

// One part of the date the text names, or NULL when it names none.
long DatePart(KVSTRING& result, const KVSTRING& text, long (KVDATE::*part)() const) {
    KVDATE date;
    long status = 0;
    if (!ReadDate(text, date, &status)) return status ? status : result.Str("");
    return result.Int((date.*part)());
}

} // namespace

long BuiltinTime(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return CurrentMoment(result, *args[0], "GT", "Error getting current time.");
}

long BuiltinDate(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return CurrentMoment(result, *args[0], "GD", "Error getting current date.");
}

long BuiltinMonth(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return DatePart(result, *args[0], &KVDATE::Month);
}

long BuiltinDay(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return DatePart(result, *args[0], &KVDATE::Day);
}

long BuiltinYear(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return DatePart(result, *args[0], &KVDATE::Year);
}

long BuiltinCharToDate(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    const KVSTRING& text = *args[0];
    if (text.IsNull()) return result.Str("");
    KVDATE date;
    KVSTRING edit;
    long status = 0;
    if (!ReadDate(text, date, &status)) {
        if (!status) status = SetErrorText("The text holds no date.");
    } else {
        status = date.ToEditString(edit, "GDT");
        // The edit form is empty for a date outside the calendar it shows.
        if (!status && edit.IsNull()) status = SetErrorText("The date lies outside the years 1 to 9999.");
    }
    if (status) {
        ShowError("Error converting string '%s' to date.", text.Str());
        return status;
    }
    return result.Str(edit.Str());
}
