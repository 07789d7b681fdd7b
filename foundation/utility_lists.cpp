// ';'-lists, the check of object names and the names of object types.
// Layer: foundation.
#include <cctype>
#include <cstring>
#include <string_view>

#include "foundation/errors.h"
#include "foundation/utility.h"

namespace {

// Walks the items of a list: Next gives each item in turn.
class ListItems {
public:
    explicit ListItems(const char* list) : rest_(list ? list : ""), done_(rest_.empty()) {}
    // Items are views into the list's own text, valid only while that text lives. "a;;b;" gives
    // "a", "" and "b", and ";" alone gives one empty item.
    bool Next(std::string_view* item) {
        if (done_) return false;
        size_t end = rest_.find(';');
        if (end == std::string_view::npos) {
            *item = rest_;
            done_ = true;
            return true;
        }
        *item = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        // A final ';' ends the last item and starts none.
        if (rest_.empty()) done_ = true;
        return true;
    }

private:
    std::string_view rest_;
    bool done_;
};

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative values, which bytes above 127 can
    // be where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool BeginsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// FindListItem and FindListItemPrefix: the first row whose cell in column
// matches.
template <typename Match>
long FindInColumn(const char* list, long columns, long column, long* row, Match match) {
    // A column outside the table returns 0 and leaves *row unset, unlike a search that finds
    // nothing.
    if (columns < 1 || column < 0 || column >= columns) return 0;
    ListItems items(list);
    std::string_view cell;
    long index = 0;
    for (; items.Next(&cell); ++index) {
        // Cells lie row by row: with 3 columns, item 7 is row 2, column 1.
        if (index % columns != column || !match(cell)) continue;
        *row = index / columns;
        return 1;
    }
    // Not found: the row count, from the items walked.
    *row = (index + columns - 1) / columns;
    // A short last row counts as a row: 7 items in 3 columns give (7 + 2) / 3 = 3.
    return 0;
}

// Fixed ranges instead of std::isalpha, so the locale cannot let other letters into a name.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The position in this table is the type number in both directions, so the order must match the
// type constants.
const char* const kTypeNames[] = {"Application", "Table", "Query", "Form", "Report", "Macro"};
constexpr long kTypeCount = sizeof kTypeNames / sizeof kTypeNames[0];

} // namespace

// ---- Lists ---------------------------------------------------------------------------------

long CountListItems(const char* list) {
    ListItems items(list);
    std::string_view item;
    long n = 0;
    while (items.Next(&item)) ++n;
    return n;
}

// An n below 0 or past the end gives empty text and no error of its own, so a missing item looks
// like an empty one.
long GetListItem(const char* list, long n, KVSTRING& out) {
    ListItems items(list);
    std::string_view item;
    for (long i = 0; items.Next(&item); ++i) {
        if (i != n) continue;
        // The view has no terminator at the item's end, so c_str needs this copy.
        std::string text(item);
        return out.Str(text.c_str());
    }
    return out.Str("");
}

long FindListItem(const char* list, long columns, long column, const char* value, long* row) {
    // A null value is searched for as empty text and matches the first empty cell.
    std::string_view wanted = value ? value : "";
    return FindInColumn(list, columns, column, row,
                        [&](std::string_view cell) { return EqualNoCase(cell, wanted); });
}

long FindListItemPrefix(const char* list, long columns, long column, const char* value,
                        long* row) {
    // An empty prefix would match every cell; like null, it finds nothing.
    if (!value || !*value) return 0;
    std::string_view wanted = value;
    return FindInColumn(list, columns, column, row,
                        [&](std::string_view cell) { return BeginsNoCase(cell, wanted); });
}

// ---- Names ----------------------------------------------------------------------------------

long ValidateObjectName(KVSTRING& name) {
    // Trims the caller's string itself, which stays trimmed even when the name is then refused.
    name.Trim();
    const char* text = name.Str();
    size_t n = std::strlen(text);
    if (n == 0) return SetErrorText("Object names cannot be blank.");
    if (!IsAsciiLetter(text[0])) return SetErrorText("Object names must begin with a letter.");
    // Runs from the end down to index 1, as the first character is already checked; a one-letter
    // name skips the loop.
    for (size_t i = n - 1; i >= 1; --i) {
        char c = text[i];
        if (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == ' ') continue;
        return SetErrorText("Object names may only contain letters, numbers, underscores and spaces.");
    }
    return 0;
}

const char* ObjectTypeName(long type) {
    return type >= 0 && type < kTypeCount ? kTypeNames[type] : "";
}

long ObjectTypeFromName(const char* name, long* type) {
    std::string_view given = name ? name : "";
    for (long t = 0; t < kTypeCount; ++t) {
        if (!EqualNoCase(given, kTypeNames[t])) continue;
        *type = t;
        return 0;
    }
    // A short form accepted on input only; ObjectTypeName never returns it.
    if (EqualNoCase(given, "App")) {
        *type = OBJECT_APPLICATION;
        return 0;
    }
    return SetErrorText("Invalid object type name '%s'.", name ? name : "");
}
