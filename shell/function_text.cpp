// The text functions of the registry: Chr, the trims, Upper and Lower,
// Left, Right, Substr, Space and Len.  Layer: shell; calls foundation.
//
// Texts are byte strings here: lengths, positions and counts are bytes.
#include <cstring>
#include <string>

#include "shell/function_work.h"

namespace {

// The text with the given byte range, start and count within its length.
long SetPart(KVSTRING& result, const KVSTRING& text, unsigned long start, unsigned long count) {
    return result.Str(std::string(text.Str() + start, count).c_str());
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
    unsigned long length = text.Length();
    if (count < 0 || static_cast<unsigned long>(count) >= length) return result.Str(text.Str());
    return SetPart(result, text, 0, static_cast<unsigned long>(count));
}

long BuiltinRight(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    const KVSTRING& text = *args[0];
    long count = args[1]->Int();
    unsigned long length = text.Length();
    if (count < 0 || static_cast<unsigned long>(count) >= length) return result.Str(text.Str());
    return SetPart(result, text, length - static_cast<unsigned long>(count), static_cast<unsigned long>(count));
}

long BuiltinSubstr(KVFUNCTION& /*entry*/, KVSTRING& result, KVSTRING* const args[]) {
    const KVSTRING& text = *args[0];
    long first = args[1]->Int();
    long count = args[2]->Int();
    unsigned long length = text.Length();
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
    return result.Int(static_cast<long>(args[0]->Length()));
}
