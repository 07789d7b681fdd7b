// The string table of error messages: string id = error code.  Code 99 has no
// entry; its text "Out of memory!" is built into the error state so that it can
// be shown without allocating.  Layer: foundation.
#include "foundation/errors.h"

#include <algorithm>
#include <iterator>

namespace {
// One row of the lookup table that LoadErrorString searches. The rows stay in ascending order of
// code with no code twice, because the search halves the table and relies on that order. A row put
// in the wrong place could make its own code, or others near it, look as if they had no text. A
// new message therefore goes in at its numeric position, for example 115 between 114 and 200.
struct ErrorString {
    // The search key, compared as a number. Gaps between the groups are harmless, since a lookup
    // must match exactly.
    long code;
    // Points at a string literal, which lives as long as the program, so the table owns nothing
    // that has to be freed.
    const char* text;
};

// Sorted by code.
const ErrorString kErrorStrings[] = {
    {96, "Canceled by user."},
    {97, "Invalid null parameter."},
    {98, "Linked list structure is corrupted."},
    {100, "Query is not open."},
    {101, "Invalid data type."},
    {102, "Unexpected end of SQL statement."},
    {103, "FROM expected after select clause."},
    {104, "Expression does not contain column reference."},
    {105, "Invalid expression syntax."},
    {106, "Condition with no column reference."},
    {107, "Query must contain at least one column."},
    {108, "Query must contain at least one source."},
    {109, "Query not found."},
    {110, "Invalid source reference."},
    {111, "Invalid column reference."},
    {112, "Can't join a table or query to itself.  Add it to the query a second time and join to the copy."},
    {113, "Invalid query name."},
    {114, "Duplicate alias defined for query column."},
    {200, "End of file reached."},
    {201, "Query already open."},
    {202, "Database not connected."},
    {300, "Table not found."},
    {301, "Column not found."},
    {302, "INI file already exists."},
    {303, "INI file does not exist."},
    {304, "Invalid database handle."},
    {305, "No database currently open."},
    {306, "Data source is not a table, query or select statement."},
    {400, "No more tokens."},
    {401, "Mismatched square brackets."},
    {402, "Mismatched double quotes."},
    {403, "Mismatched single quotes."},
    {404, "Mismatched parens."},
    {405, "Operator expected."},
    {406, "Value expected."},
    {407, "Number expected."},
    {408, "Column name expected."},
    {409, "AND expected."},
    {410, "Left parenthesis '(' expected."},
    {411, "Right parenthesis ')' expected."},
    {412, "NULL expected."},
    {413, "AND or OR expected."},
    {414, "SELECT expected."},
    {415, "FROM expected."},
    {416, "SQL statement expected."},
    {417, "Table name expected."},
    {418, "SQL clause expected."},
    {419, "WHERE expected."},
    {420, "Expression expected."},
    {421, "GROUP BY expected."},
    {422, "BY expected."},
    {423, "Column reference expected."},
    {424, "HAVING expected."},
    {425, "ORDER BY expected."},
    {426, "End of SQL statement expected."},
    {427, "Unknown function name."},
    {428, "Function already registered."},
    {429, "Not enough parameters to function."},
    {430, "Too many parameters to function."},
    {500, "Subtree already has parent."},
    {501, "Subtree already has child."},
    {502, "Parent already has subtree."},
    {600, "Create window failed."},
    {601, "Notebook insert page failed."},
    {602, "Notebook status text failed."},
    {603, "Notebook tab text failed."},
    {604, "Notebook page window failed."},
    {605, "Notebook major tab size could not be set."},
    {606, "Notebook minor tab size could not be set."},
    {607, "Notebook page button size could not be set."},
    {608, "Message queue full."},
    {609, "Window not open."},
    {610, "Could not set notebook page color."},
    {611, "Could not set notebook major tab color."},
    {612, "Could not set notebook major tab text color."},
    {613, "Could not set notebook minor tab color."},
    {614, "Could not set notebook minor tab text color."},
    {615, "No active window found."},
    {616, "No pages have been added to the notebook."},
    {617, "Invalid page used to find a notebook page."},
    {700, "Key name not found."},
    {701, "Column name not found."},
    {800, "Invalid section type."},
    {801, "Section already exists."},
    {802, "Section not found."},
    {803, "Invalid control type."},
    {804, "No controls with tab stop flag set in section."},
    {805, "Control name not found on form."},
    {806, "Form is not attached to database."},
    {807, "There are no open forms."},
    {808, "Form is not open."},
    {809, "Invalid form name."},
    {810, "Invalid data value."},
    {900, "Report name does not exist."},
    {901, "Error setting up printer device."},
    {902, "Invalid report section type."},
    {903, "Report section already exists."},
    {1000, "Macro name does not exist."},
};
} // namespace

// Finds the text by binary search and returns null for a code without a row, so a caller must test
// the result before using it as a string. The pointer leads into the constant table: it stays
// valid after later calls and must not be freed or written to.
const char* LoadErrorString(long code) {
    // Yields the first row whose code is not below the one sought. The comparison takes the row
    // first and the plain number second, the order in which lower_bound passes them.
    auto it = std::lower_bound(std::begin(kErrorStrings), std::end(kErrorStrings), code,
                               [](const ErrorString& e, long c) { return e.code < c; });
    // The end test comes first because a code above 1000 leaves no row to read. The second test
    // rejects a near miss: 99 lands on the row for 100, and -9999 on the row for 96, and both give
    // null.
    if (it == std::end(kErrorStrings) || it->code != code) return nullptr;
    return it->text;
}
