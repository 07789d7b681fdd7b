// Code pages of dBASE files through iconv.  Layer: platform/qe.
#include "platform/qe/qecodepage.h"

#include <cerrno>
#include <cctype>
#include <iconv.h>

namespace qe::dbf {

// Finds the code page of dBASE text and moves text between it and UTF-8. A language-driver byte or
// the words of a .cpg file are reduced to one of eight iconv names or to the empty name, and that
// name then selects the conversion. Both converters copy the text unchanged for the empty name;
// otherwise they share one helper that makes a single iconv call over the whole string. Nothing is
// kept between calls.
std::string CodePageOfLanguageDriver(uint8_t driver) {
    // The language drivers of dBASE and the tools that write its files.
    switch (driver) {
    case 0x01: case 0x09: case 0x0B: case 0x0D: case 0x0F: case 0x11: case 0x15: case 0x18: case 0x19: case 0x1B:
        return "CP437";
    case 0x02: case 0x0A: case 0x0E: case 0x10: case 0x12: case 0x14: case 0x16: case 0x1A: case 0x1D: case 0x25:
    case 0x37:
        return "CP850";
    case 0x03: case 0x57: case 0x58: case 0x59: return "CP1252";
    case 0x1F: case 0x22: case 0x23: case 0x40: case 0x64: return "CP852";
    case 0x26: case 0x65: return "CP866";
    case 0x08: case 0x17: case 0x66: return "CP865";
    case 0xC8: return "CP1250";
    case 0xC9: return "CP1251";
    default: return "";
    }
}

// Several driver bytes share a page, so the way back picks one of them: 0x37 reads as CP850, but
// CP850 is written as 0x02. The match is exact, so "cp850" gives 0.
uint8_t LanguageDriverOf(const std::string& codePage) {
    static const struct {
        const char* codePage;
        uint8_t driver;
    } drivers[] = {{"CP437", 0x01}, {"CP850", 0x02}, {"CP1252", 0x03}, {"CP852", 0x64},
                   {"CP866", 0x65}, {"CP865", 0x66}, {"CP1250", 0xC8}, {"CP1251", 0xC9}};
    for (const auto& d : drivers)
        if (codePage == d.codePage) return d.driver;
    return 0;
}

// Callers must look at *ok, because the empty name is returned both for UTF-8 and for text that
// names no known page.
std::string CodePageOfCpgText(const std::string& text, bool* ok) {
    std::string upper;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    *ok = true;
    // This test comes before the digits are picked out, since "UTF-8" would leave only "8" and be
    // refused.
    if (upper == "UTF-8" || upper == "UTF8" || upper == "65001") return "";
    std::string digits;
    for (char c : upper)
        if (c >= '0' && c <= '9') digits += c;
    static const char* const known[] = {"437", "850", "852", "865", "866", "1250", "1251", "1252"};
    // The digits must match as a whole: "ANSI 1252" leaves "1252" and gives CP1252, while "ISO
    // 8859-1" leaves "88591" and matches nothing.
    for (const char* k : known)
        if (digits == k) return std::string("CP") + k;
    *ok = false;
    return "";
}

namespace {

// One conversion; false on a character that has no place in the target.
bool Convert(const char* to, const char* from, const std::string& in, std::string* out, size_t* badAt) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *badAt = 0;
        // The output is left untouched here, and position 0 makes FromUtf8 report the first
        // character of its input.
        return false;
    }
    // Four bytes for each input byte cover the longest UTF-8 sequence, so one call has room for
    // the whole result.
    out->assign(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out->data();
    size_t dstLeft = out->size();
    // iconv moves the pointers and counts down what is left as it goes. On a failure it stops in
    // front of the offending character, so the input left gives its position.
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    *badAt = in.size() - srcLeft;
    // Cuts the buffer to what was written; after a failure this is the part converted before the
    // bad character.
    out->resize(out->size() - dstLeft);
    return ok;
}

} // namespace

bool ToUtf8(const std::string& codePage, const std::string& in, std::string* out) {
    if (codePage.empty()) {
        *out = in;
        return true;
    }
    size_t badAt = 0;
    return Convert("UTF-8", codePage.c_str(), in, out, &badAt);
}

bool FromUtf8(const std::string& codePage, const std::string& in, std::string* out, std::string* bad) {
    if (codePage.empty()) {
        *out = in;
        return true;
    }
    size_t badAt = 0;
    if (Convert(codePage.c_str(), "UTF-8", in, out, &badAt)) return true;
    // The whole UTF-8 sequence that could not go.
    size_t end = badAt + 1;
    while (end < in.size() && (static_cast<unsigned char>(in[end]) & 0xC0) == 0x80) ++end;
    *bad = in.substr(badAt, end - badAt);
    return false;
}

} // namespace qe::dbf
