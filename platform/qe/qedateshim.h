// Temporary stand-in for the date conversions of qeconvert.h until they are
// on main; only the pictures the result sets use.  Layer: platform/qe.
#pragma once

#include <string>

namespace qe {

struct DateValue {
    long julianDay;
    long hundredths;
};
bool ParseDate(const char* text, const char* picture, DateValue* out);
std::string FormatDate(const DateValue& value, const char* picture);

} // namespace qe
