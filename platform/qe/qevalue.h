// Column values as the engine and the drivers pass them (NULL, integer, real,
// text, bytes), their text forms, and small text helpers shared by the
// library's parts.  Layer: platform/qe; calls nothing but the C++ library.
#pragma once

#include <cstdint>
#include <string>

namespace qe {

struct Value {
    enum Kind : uint8_t { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;  // the text (UTF-8) or the bytes of a blob

    static Value MakeInteger(int64_t v) {
        Value x;
        x.kind = Integer;
        x.integer = v;
        return x;
    }
    static Value MakeReal(double v) {
        Value x;
        x.kind = Real;
        x.real = v;
        return x;
    }
    static Value MakeText(std::string s) {
        Value x;
        x.kind = Text;
        x.bytes = std::move(s);
        return x;
    }
    bool IsNull() const { return kind == Null; }
};

// Plain decimal text of a real: no exponent, at most 15 significant digits
// (the digits a double holds exactly), no trailing fraction zeros, "-" only
// for a value below zero.  Infinities and NaN give an empty text.
std::string RealToText(double value);

// The text form of a value: integers and reals in decimal, text as it is,
// a blob as hexadecimal digits; NULL gives an empty text.
std::string ValueToText(const Value& value);

// ASCII case folding and comparison; bytes outside A-Z and a-z are kept.
std::string UpperAscii(std::string text);
bool EqualsNoCase(const std::string& a, const std::string& b);

// An identifier in double quotes, inner quotes doubled, so that no name taken
// from a file or a catalog can change the statement it is written into.
std::string QuoteIdentifier(const std::string& name);
// A text in single quotes, inner quotes doubled.
std::string QuoteLiteral(const std::string& text);

} // namespace qe
