// Helpers of the form tests: record texts built field by field, the fields
// of a record text, and a form with a sentinel in every stored field (each
// field's own value, so that a field written in the wrong place shows).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "forms/form.h"

namespace formtest {

// A record text: each field followed by 0xFF.
inline std::string Fields(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& f : fields) out += f + "\xFF";
    return out;
}
inline std::string Empty(int n) { return std::string(static_cast<size_t>(n), '\xFF'); }

// The fields of a record text (a last field without its separator too).
inline std::vector<std::string> Split(const std::string& record) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\xFF', start);
        if (end == std::string::npos) end = record.size();
        out.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The form's own 74 fields: the name, then empty fields.
inline std::string FormFields(const std::string& name) { return Fields({name}) + Empty(73); }
// A section record's 18 fields and its count.
inline std::string Section(const std::string& kind, const std::string& count) {
    return Fields({kind}) + Empty(17) + Fields({count});
}
// A control record: the kind code, the name and 64 empty fields.
inline std::string Control(const std::string& kind, const std::string& name) {
    return Fields({kind, name}) + Empty(64);
}

// One stored field: its 1-based place in its record, whether it is a
// number, and the member that holds it.
template <class T>
struct FIELD {
    int place;
    bool number;
    std::function<KVSTRING&(T&)> member;
};

// The sentinel of a field: "<n>" for numbers, "<tag><n>" for text.
inline std::string Sentinel(const std::string& tag, int place, bool number, int offset = 0) {
    return number ? std::to_string(offset + place) : tag + std::to_string(place);
}

// The layout tables, written from the record layout of forms, sections and
// controls; each row names its member.
const std::vector<FIELD<KVFORM>>& FormLayout();
const std::vector<FIELD<KVFORMSECTION>>& SectionLayout();
const std::vector<FIELD<KVFORMCTL>>& ControlLayout();

// Gives every stored field of the form, its sections and its controls its
// sentinel, and the expected record text of what was set.  Sections: header,
// page header, two group headers, Detail (one control of every kind), two
// group footers, page footer, footer.
void FillSentinels(KVFORM* form, std::string* expected);

// Builds the sentinel form (a form, or a report for isReport).
KVFORM* SentinelForm(long isReport, std::string* expected);

} // namespace formtest
