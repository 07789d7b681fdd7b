// Column values and their text forms.  Layer: platform/qe.
#include "platform/qe/qevalue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/qe/qeconvert.h"

namespace qe {

// Lets the exponent form do the rounding, then only places the decimal point: 1234.5 prints as
// 1.23450000000000e+03, giving digits 12345 and exponent 3, so four digits stand before the point.
std::string RealToText(double value) {
    if (!std::isfinite(value)) return std::string();
    // Catches negative zero too, which would otherwise come out as "-0".
    if (value == 0) return "0";
    char buf[40];
    // d.dddddddddddddde+XX: fifteen significant digits and the exponent.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char* p = buf;
    bool negative = *p == '-';
    if (negative) ++p;
    std::string digits;
    while (*p && *p != 'e') {
        if (*p != '.') digits += *p;
        ++p;
    }
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exponent < 0) {
        out += "0.";
        // For 0.00125 the exponent is -3 and the digits are 125, so two zeros go in between.
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    size_t whole = static_cast<size_t>(exponent) + 1;
    // No fraction is left: 1500 has digits 15 and whole 4, so two zeros restore the magnitude that
    // trimming took away.
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        return out;
    }
    out += digits.substr(0, whole);
    out += '.';
    out += digits.substr(whole);
    return out;
}

std::string ValueToText(const Value& value) {
    switch (value.kind) {
    case Value::Null: return std::string();
    case Value::Integer: return std::to_string(value.integer);
    case Value::Real: return RealToText(value.real);
    case Value::Text: return value.bytes;
    case Value::Blob: return BytesToHex(value.bytes.data(), value.bytes.size());
    }
    return std::string();
}

// UTF-8 text stays valid, as the bytes of its multi-byte characters all lie outside a-z.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    // Equal lengths also keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

namespace {
// Doubles only the enclosing quote: with a single quote, it's becomes 'it''s', while a double
// quote inside stays single.
std::string QuoteWith(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}
} // namespace

std::string QuoteIdentifier(const std::string& name) { return QuoteWith(name, '"'); }
std::string QuoteLiteral(const std::string& text) { return QuoteWith(text, '\''); }

} // namespace qe
