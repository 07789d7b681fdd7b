// ';'-lists count, read and search their items as the list rule says;
// object names are trimmed and checked; object types have their names.
#include <gtest/gtest.h>

#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"

namespace {

const char* Show(const char* s) { return s ? s : "(null)"; }

TEST(ListTest, ItemsAreCountedAndReadWithAFinalSeparatorEndingTheLast) {
    // Claim: a final ';' adds no item, ";;" holds empty items, null and ""
    // hold none; reading past the end gives an empty item with status 0.
    struct {
        const char* list;
        long count;
        long index;
        const char* item;
    } cases[] = {
        {nullptr, 0, 0, ""},  {"", 0, 0, ""},      {"a", 1, 0, "a"},     {"a;b", 2, 1, "b"},
        {"a;b;", 2, 1, "b"},  {"a;b;", 2, 2, ""},  {"a;;b", 3, 1, ""},   {"a;;b", 3, 2, "b"},
        {";", 1, 0, ""},      {";;", 2, 1, ""},    {"a;b;;", 3, 2, ""},  {"a;b", 2, 5, ""},
        {" x ;y", 2, 0, " x "}, {"a;b", 2, -1, ""}, {"8;9;10;", 3, 2, "10"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.count, CountListItems(c.list)) << Show(c.list);
        KVSTRING out("stale");
        EXPECT_EQ(0, GetListItem(c.list, c.index, out)) << Show(c.list);
        EXPECT_STREQ(c.item, out.Str()) << Show(c.list) << " item " << c.index;
    }
}

TEST(ListTest, TablesAreSearchedByColumnIgnoringCase) {
    // Claim: the row of the first matching cell in the column is found;
    // without a match the row becomes the number of rows; a column outside
    // the table searches nothing and leaves the row alone.
    struct {
        const char* list;
        long columns, column;
        const char* value;
        bool prefix;
        long found, row;
    } cases[] = {
        {"1;Yes;0;No", 2, 1, "no", false, 1, 1},
        {"1;Yes;0;No", 2, 0, "0", false, 1, 1},
        {"1;Yes;0;No", 2, 1, "maybe", false, 0, 2},
        {"1;Yes;0;No", 2, 1, "Yes", false, 1, 0},
        {"1;Yes;0;No", 2, 1, "N", false, 0, 2},         // equal, not a prefix
        {"1;Yes;0;No", 2, 2, "no", false, 0, 77},       // no column 2: untouched
        {"1;Yes;0;No", 0, 0, "1", false, 0, 77},
        {"1;Yes;0;No", 2, -1, "1", false, 0, 77},
        {"1;Yes;0", 2, 1, "x", false, 0, 2},            // a short last row counts
        {"a;;b", 1, 0, nullptr, false, 1, 1},           // null equals the empty item
        {"a;;b", 1, 0, "", false, 1, 1},
        {"a;b", 1, 0, nullptr, false, 0, 2},
        {nullptr, 1, 0, "a", false, 0, 0},
        {"Apple;Banana;Cherry", 1, 0, "ba", true, 1, 1},
        {"Apple;Banana;Cherry", 1, 0, "CHERRY", true, 1, 2},
        {"Apple;Banana;Cherry", 1, 0, "bananas", true, 0, 3},
        {"1;Yes;0;No", 2, 1, "N", true, 1, 1},
        {"Apple;Banana", 1, 0, nullptr, true, 0, 77},  // no prefix finds nothing
        {"Apple;Banana", 1, 0, "", true, 0, 77},
        {"Apple;Banana", 1, 1, "A", true, 0, 77},
    };
    for (auto& c : cases) {
        long row = 77;
        long found = c.prefix ? FindListItemPrefix(c.list, c.columns, c.column, c.value, &row)
                              : FindListItem(c.list, c.columns, c.column, c.value, &row);
        std::string what = std::string(Show(c.list)) + " col " + std::to_string(c.column) + "/" +
                           std::to_string(c.columns) + " " + Show(c.value) +
                           (c.prefix ? " (prefix)" : "");
        EXPECT_EQ(c.found, found) << what;
        EXPECT_EQ(c.row, row) << what;
    }
}

TEST(NameTest, ObjectNamesAreTrimmedAndChecked) {
    // Claim: the name is trimmed in place; blank names, names not starting
    // with a letter and names with other characters than letters, digits,
    // '_' and blanks are refused with their messages.
    const char* blank = "Object names cannot be blank.";
    const char* letter = "Object names must begin with a letter.";
    const char* contents = "Object names may only contain letters, numbers, underscores and spaces.";
    struct {
        const char* name;
        const char* message;   // null: accepted
        const char* trimmed;
    } cases[] = {
        {"  Order Items  ", nullptr, "Order Items"},
        {"A_B 2", nullptr, "A_B 2"},
        {"x", nullptr, "x"},
        {"A very long name that the name dialog would not allow at all far beyond sixty four",
         nullptr, "A very long name that the name dialog would not allow at all far beyond sixty four"},
        {"", blank, ""},
        {"   ", blank, ""},
        {"1st", letter, "1st"},
        {"_x", letter, "_x"},
        {" 9 lives", letter, "9 lives"},
        {"\xC3\x84pfel", letter, "\xC3\x84pfel"},
        {"A-B", contents, "A-B"},
        {"Ab$", contents, "Ab$"},
        {"Caf\xC3\xA9", contents, "Caf\xC3\xA9"},
        {"a;b", contents, "a;b"},
    };
    for (auto& c : cases) {
        ClearError();
        KVSTRING name(c.name);
        long rc = ValidateObjectName(name);
        if (!c.message) {
            EXPECT_EQ(0, rc) << c.name << ": " << GetErrorText();
        } else {
            EXPECT_EQ(ERROR_FREE_MESSAGE, rc) << c.name;
            EXPECT_STREQ(c.message, GetErrorText()) << c.name;
        }
        EXPECT_STREQ(c.trimmed, name.Str()) << c.name;
    }
    ClearError();
}

TEST(NameTest, ObjectTypesAndTheirNamesMapBothWays) {
    // Claim: each type has its name and back, "App" too, in any case;
    // other numbers have no name and other names are refused naming them.
    const char* names[] = {"Application", "Table", "Query", "Form", "Report", "Macro"};
    for (long t = 0; t < 6; ++t) EXPECT_STREQ(names[t], ObjectTypeName(t)) << t;
    EXPECT_STREQ("", ObjectTypeName(-1));
    EXPECT_STREQ("", ObjectTypeName(6));
    struct {
        const char* name;
        long type;   // -1: refused
    } cases[] = {
        {"app", 0}, {"APPLICATION", 0}, {"Table", 1}, {"QUERY", 2}, {"form", 3},
        {"Report", 4}, {"mAcRo", 5}, {"Tables", -1}, {"Ap", -1}, {"", -1}, {nullptr, -1},
    };
    for (auto& c : cases) {
        ClearError();
        long type = 99;
        long rc = ObjectTypeFromName(c.name, &type);
        if (c.type >= 0) {
            EXPECT_EQ(0, rc) << Show(c.name);
            EXPECT_EQ(c.type, type) << Show(c.name);
            continue;
        }
        EXPECT_EQ(ERROR_FREE_MESSAGE, rc) << Show(c.name);
        EXPECT_EQ("Invalid object type name '" + std::string(c.name ? c.name : "") + "'.",
                  GetErrorText());
        EXPECT_EQ(99, type) << "the type stays on failure";
    }
    ClearError();
}

} // namespace
