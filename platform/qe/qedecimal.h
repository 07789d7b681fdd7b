// Exact decimal numbers inside the engine.  Layer: platform/qe; calls SQLite.
//
// The engine's own numbers are 64-bit integers and doubles; a double keeps
// only 15 significant digits, and a DECIMAL(19,2) or a dBASE N(20,2) column
// holds more.  Such columns therefore keep their values as exact decimal
// text in the library's form (an optional "-", integer digits with at least
// one, and a "." with the fraction only when it is not zero, its last digit
// not "0": "0.5", "-12.25", "100"), declared with TEXT affinity and the
// collation below, so that comparisons, ORDER BY, MIN, MAX, GROUP BY and
// DISTINCT order them by value:
//
//     CREATE TABLE t(amount TEXT COLLATE QEDECIMAL);
//     SELECT amount FROM t WHERE amount > 100 ORDER BY amount;
//
// (the literal 100 takes the column's TEXT affinity, so the collation
// compares it too).  RegisterDecimalFunctions adds to an engine connection:
//   QEDECIMAL            the collation: numbers by value, before every text
//                        that is not a number (those compare bytewise)
//   sum(x), avg(x)       exact over decimal text (also as window
//                        functions); over integers and reals alone they give
//                        what the engine's own give, except that an integer
//                        sum past 64 bits stays exact instead of failing
//   qe_decimal(x, p, s)  x rounded half away from zero to s fraction digits,
//                        in the library's form; NULL for NULL; an error when
//                        x is no number or has more than p - s integer digits
//   qe_decimal_fit(x, p, s)  0 when qe_decimal would succeed (or x is NULL),
//                        1 when x is no number, 2 when it is too wide
// A sum or average that a double holds exactly comes back as an integer or
// a real, so that comparing it with a number works as before; one that needs
// more digits comes back as its exact text.
#pragma once

#include <cstddef>
#include <string>

struct sqlite3;

namespace qe {

constexpr const char* kDecimalCollation = "QEDECIMAL";

// The whole of text (blanks around it allowed, one "+" or "-", digits with
// at most one "."; no exponent) in the library's form; false when it is not
// such a number.
bool DecimalText(const char* text, size_t length, std::string* out);

// Numeric order of two decimal texts; a text that is not a number sorts after
// every number, and two of them compare bytewise.
int CompareDecimalText(const char* a, size_t na, const char* b, size_t nb);

enum class DecimalFit { Ok, NotNumber, TooWide };
// Rounds text to scale fraction digits (half away from zero) and checks that
// at most precision - scale integer digits remain; *out gets the library's
// form.
DecimalFit FitDecimal(const char* text, size_t length, int precision, int scale, std::string* out);

// Whether a numeric literal of SQL text loses digits as a double: more than
// 15 significant digits, or an integer beyond 64 bits.  Exponent forms never
// count (they are doubles as written).
bool LiteralNeedsText(const char* literal, size_t length);

// The collation and functions listed above; false when the engine refused.
bool RegisterDecimalFunctions(sqlite3* db);

} // namespace qe
