// The text functions of the registry: Chr, the trims, Upper and Lower,
// Left, Right, Substr, Space and Len.  Layer: shell; calls foundation.
//
// Texts are UTF-8: lengths, positions and counts are characters, so that no
// function cuts a character in two.  A byte that does not belong to a
// well-formed character (a stray continuation byte) counts as a character
// of its own.
#include <cstring>
#include <string>

#include "shell/function_work.h"

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the character at p: a lead byte and the continuation bytes that
// follow it, at most as many as the lead byte announces.
size_t CharBytes(const char* p) {
    const auto lead = static_cast<unsigned char>(*p);
    const size_t announced = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t n = 1;
    while (n < announced && p[n] && IsContinuation(p[n])) ++n;
    return n;
}

// Characters of the text.
unsigned long CharCount(const char* text) {
    unsigned long n = 0;
    for (const char* p = text; *p; p += CharBytes(p)) ++n;
    return n;
}

// Byte offset of the character at index (0-based), or of the end of the
// text when it has fewer characters.
size_t ByteOffset(const char* text, unsigned long index) {
    const char* p = text;
    for (; *p && index > 0; --index) p += CharBytes(p);
    return static_cast<size_t>(p - text);
}

// The text with count characters from the character at start.
long SetPart(KVSTRING& result, const KVSTRING& text, unsigned long start, unsigned long count) {
    const char* s = text.Str();
    const size_t from = ByteOffset(s, start);
    const size_t length = ByteOffset(s + from, count);
    return result.Str(std::string(s + from, length).c_str());
}

// The text, changed by one of the value's own text operations.
long Changed(KVSTRING& result, const KVSTRING& text, KVSTRING& (KVSTRING::*change)()) {
    long status = result.Str(text.Str());
    (result.*change)();
    return status;
}

} // namespace

long BuiltinChr(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    // Only the low eight bits count.  Codes from 128 on are the characters
    // U+0080 to U+00FF, written in UTF-8 like every text of the program, so
    // that no single byte above 127 (above all 0xFF, the field separator of
    // stored records) enters a text.
    unsigned code = static_cast<unsigned long>(args[0]->Int()) & 0xFFu;
    char text[3] = {};
    if (code < 0x80) {
        text[0] = static_cast<char>(code);
    } else {
        text[0] = static_cast<char>(0xC0u | (code >> 6));
        text[1] = static_cast<char>(0x80u | (code & 0x3Fu));
    }
    return result.Str(text);
}

long BuiltinRTrim(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return Changed(result, *args[0], &KVSTRING::TrimTrail);
}

long BuiltinLTrim(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return Changed(result, *args[0], &KVSTRING::TrimLead);
}

long BuiltinTrim(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return Changed(result, *args[0], &KVSTRING::Trim);
}

long BuiltinUpper(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return Changed(result, *args[0], &KVSTRING::Upper);
}

long BuiltinLower(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return Changed(result, *args[0], &KVSTRING::Lower);
}

long BuiltinLeft(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    const KVSTRING& text = *args[0];
    long count = args[1]->Int();
    unsigned long length = CharCount(text.Str());
    if (count < 0 || static_cast<unsigned long>(count) >= length) return result.Str(text.Str());
    return SetPart(result, text, 0, static_cast<unsigned long>(count));
}

long BuiltinRight(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    const KVSTRING& text = *args[0];
    long count = args[1]->Int();
    unsigned long length = CharCount(text.Str());
    if (count < 0 || static_cast<unsigned long>(count) >= length) return result.Str(text.Str());
    return SetPart(result, text, length - static_cast<unsigned long>(count), static_cast<unsigned long>(count));
}

long BuiltinSubstr(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    const KVSTRING& text = *args[0];
    long first = args[1]->Int();
    long count = args[2]->Int();
    unsigned long length = CharCount(text.Str());
    // A position outside 1 to length + 1 leaves the text whole.
    if (first < 1 || static_cast<unsigned long>(first) > length + 1) return result.Str(text.Str());
    unsigned long start = static_cast<unsigned long>(first) - 1;
    unsigned long rest = length - start;
    unsigned long n = count < 0 || static_cast<unsigned long>(count) > rest ? rest : static_cast<unsigned long>(count);
    return SetPart(result, text, start, n);
}

long BuiltinSpace(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    long count = args[0]->Int();
    if (count <= 0) return result.Str("");
    if (count > FUNCTION_TEXT_MAX)
        return SetErrorText("Space count %ld is too large; a text can hold at most %ld characters.", count,
                            FUNCTION_TEXT_MAX);
    return result.Str(std::string(static_cast<size_t>(count), ' ').c_str());
}

long BuiltinLen(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    return result.Int(static_cast<long>(CharCount(args[0]->Str())));
}
