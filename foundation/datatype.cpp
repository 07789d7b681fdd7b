// KVSTRING, KVBINARY and the value factory.  Layer: foundation; calls
// platform/qe for the hexadecimal conversions.
//
// Buffers are allocated to exactly the size an operation needs (text length
// plus one); nothing but Resize shrinks them.  A text argument may point into
// the value's own buffer (a value given its own text or a part of it); every
// operation that could move or overwrite the buffer first copies such text.
#include "foundation/datatype.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/errors.h"
#include "platform/qe/qeconvert.h"

namespace {

// Memory comes from malloc because the destructor and each operation that replaces a buffer
// release it with std::free. A null result means out of memory, and callers test it before they
// touch the old buffer.
char* Allocate(size_t n) { return static_cast<char*>(std::malloc(n)); }

// Folds A to Z only, whatever the locale is; bytes above 127 come back unchanged.
int LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// The result is the difference of the first two folded bytes that differ, so "ab" against "AC"
// gives -1. The terminator counts as 0, which puts a text before any longer text that begins with
// it.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = LowerAscii(static_cast<unsigned char>(*a));
        int cb = LowerAscii(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) return ca - cb;
    }
}

} // namespace

KVSTRING::~KVSTRING() { std::free(data); }

long KVSTRING::ToEditString(KVSTRING& out) const { return out.Str(Str()); }

// The picture is ignored here. The qualified call stays with this class's version even when a
// derived class has its own.
long KVSTRING::ToEditString(KVSTRING& out, const char* /*picture*/) const {
    return KVSTRING::ToEditString(out);
}

long KVSTRING::SetText(const char* text) {
    if (text == data && data) return 0;
    if (!text) {
        SetNull();
        return 0;
    }
    return Assign(text, std::strlen(text));
}

// Sets the value to len bytes of text and adds the terminator. The overlapping case needs text +
// len to lie inside the buffer, as it does for the terminated text that SetText passes.
long KVSTRING::Assign(const char* text, unsigned long len) {
    if (data && text >= data && text < data + size) {
        // A part of our own text: it already fits.
        std::memmove(data, text, len);
        data[len] = '\0';
        return 0;
    }
    // A buffer that is large enough is kept, so size can exceed the text length plus one. The new
    // buffer is obtained before the old one is freed, so a failure leaves the value as it was.
    if (size < len + 1) {
        char* grown = Allocate(len + 1);
        if (!grown) return KV_SETERROR(ERR_NO_MEMORY);
        std::free(data);
        data = grown;
        size = static_cast<uint32_t>(len + 1);
    }
    std::memcpy(data, text, len);
    data[len] = '\0';
    return 0;
}

long KVSTRING::Str(const char* text) { return SetText(text); }

long KVSTRING::Int(long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", value);
    return SetText(buf);
}

// Fifteen significant digits keep 0.1 as "0.1", where seventeen would show its binary rounding; a
// double may therefore not survive the trip to text and back exactly.
long KVSTRING::Float(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return SetText(buf);
}

const char* KVSTRING::Str() const { return data ? data : ""; }

long KVSTRING::Int() const {
    if (!data) return 0;
    // Clearing errno lets a caller recognise an overflow that strtol reports below.
    errno = 0;
    // The stored numbers of forms and reports are short runs of digits,
    // read very often: those are read here, anything else by strtol.
    const char* p = data;
    const bool negative = *p == '-';
    if (negative) ++p;
    long value = 0;
    int digits = 0;
    // Eighteen digits always fit a 64-bit long, so this loop needs no overflow test. "-42" runs
    // through 4 and 42 and returns -42. A nineteenth digit, a leading blank, a plus sign or
    // trailing text ends the loop early, and strtol then reads again from the start.
    for (; *p >= '0' && *p <= '9' && digits < 18; ++p, ++digits) value = value * 10 + (*p - '0');
    if (digits == 0 || *p != '\0') return std::strtol(data, nullptr, 10);
    return negative ? -value : value;
}

double KVSTRING::Float() const {
    if (!data) return 0.0;
    return std::strtod(data, nullptr);
}

// The object is handed over before its buffer is sized, so after a failed Resize *out still points
// to it and the caller has to release it. A size of 0 leaves it without a buffer.
long KVSTRING::Create(KVSTRING** out, short type, unsigned long size) {
    KVSTRING* v = nullptr;
    switch (type) {
    case DATATYPE_STRING: v = new (std::nothrow) KVSTRING; break;
    case DATATYPE_NUMBER: v = new (std::nothrow) KVNUMBER; break;
    case DATATYPE_DATE: v = new (std::nothrow) KVDATE; break;
    case DATATYPE_BINARY: v = new (std::nothrow) KVBINARY; break;
    default:
        if (out) *out = nullptr;
        return KV_SETERROR(ERR_INVALID_DATA_TYPE);
    }
    if (out) *out = v;
    if (!v) return KV_SETERROR(ERR_NO_MEMORY);
    return size != 0 ? v->Resize(size) : 0;
}

// n counts the terminator: cutting "hello" to 4 leaves "hel". Growth is filled with zeros, and 0
// drops the buffer altogether.
long KVSTRING::Resize(unsigned long n) {
    if (n == size) return 0;
    if (n == 0) {
        std::free(data);
        data = nullptr;
        size = 0;
        return 0;
    }
    // size is a 32-bit field, so a larger n would be cut off when stored.
    if (n > UINT32_MAX) return KV_SETERROR(ERR_NO_MEMORY);
    char* grown = Allocate(n);
    if (!grown) return KV_SETERROR(ERR_NO_MEMORY);
    if (data) {
        if (n <= size) {
            std::memcpy(grown, data, n - 1);
            grown[n - 1] = '\0';
        } else {
            std::memcpy(grown, data, size);
            std::memset(grown + size, 0, n - size);
        }
    } else {
        std::memset(grown, 0, n);
    }
    std::free(data);
    data = grown;
    size = static_cast<uint32_t>(n);
    return 0;
}

// Takes over the source's exact buffer size, smaller or larger, and copies all of it, including
// bytes behind the first terminator.
long KVSTRING::Copy(const KVSTRING& from) {
    if (&from == this) return 0;
    if (from.size == 0) {
        std::free(data);
        data = nullptr;
        size = 0;
        return 0;
    }
    if (size != from.size) {
        char* fresh = Allocate(from.size);
        if (!fresh) return KV_SETERROR(ERR_NO_MEMORY);
        std::free(data);
        data = fresh;
        size = from.size;
    }
    std::memcpy(data, from.data, size);
    return 0;
}

long KVSTRING::Concat(const char* text) {
    if (!text || !*text) return 0;
    if (IsNull()) return SetText(text);
    size_t len = std::strlen(data);
    size_t add = std::strlen(text);
    // size - 1 is the room for text: "hello" in 6 bytes plus "!" needs 6 but has 5, so the buffer
    // grows to 7.
    if (size - 1 < len + add) {
        // text may lie in the buffer being replaced.
        std::string keep(text, add);
        char* grown = Allocate(len + add + 1);
        if (!grown) return KV_SETERROR(ERR_NO_MEMORY);
        std::memcpy(grown, data, len);
        std::memcpy(grown + len, keep.data(), add + 1);
        std::free(data);
        data = grown;
        size = static_cast<uint32_t>(len + add + 1);
        return 0;
    }
    // text may be this value's own, and the move then overwrites its terminator. That is why both
    // lengths are measured beforehand and the new terminator is written separately.
    std::memmove(data + len, text, add);
    data[len + add] = '\0';
    return 0;
}

long KVSTRING::Insert(const char* text, unsigned long pos) {
    if (!text || !*text) return 0;
    if (IsNull()) return SetText(text);
    size_t len = std::strlen(data);
    if (pos >= len) return Concat(text);
    std::string keep(text);   // text may lie in our own buffer
    size_t add = keep.size();
    if (size - 1 < len + add) {
        char* grown = Allocate(len + add + 1);
        if (!grown) return KV_SETERROR(ERR_NO_MEMORY);
        std::memcpy(grown, data, len + 1);
        std::free(data);
        data = grown;
        size = static_cast<uint32_t>(len + add + 1);
    }
    // The tail moves with its terminator before the gap is filled. Inserting "cd" at 2 into "abef"
    // moves three bytes to offset 4, then writes "cd" at 2.
    std::memmove(data + pos + add, data + pos, len - pos + 1);
    std::memcpy(data + pos, keep.data(), add);
    return 0;
}

KVSTRING& KVSTRING::Delete(long pos, long count) {
    if (!data || pos < 0 || count <= 0) return *this;
    size_t len = std::strlen(data);
    if (static_cast<size_t>(pos) >= len) return *this;
    size_t n = static_cast<size_t>(count);
    // Comparing with len - pos avoids the sum pos + n, which could overflow for a huge count.
    if (n > len - pos) n = len - pos;
    std::memmove(data + pos, data + pos + n, len - pos - n + 1);
    return *this;
}

// Overwrites in place and never lengthens the text: "XYZ" at 4 in "abcdef" gives "abcdXY".
KVSTRING& KVSTRING::Replace(const char* text, unsigned long pos) {
    if (!text || !*text || IsNull()) return *this;
    size_t len = std::strlen(data);
    if (pos >= len) return *this;
    size_t n = std::strlen(text);
    if (n > len - pos) n = len - pos;
    std::memmove(data + pos, text, n);
    return *this;
}

// start counts from 0, so Mid(2, 3) of "abcdef" is "cde". A start equal to the length gives an
// empty text, while one beyond it leaves the value unchanged.
KVSTRING& KVSTRING::Mid(unsigned long start, unsigned long len) {
    if (!data) return *this;
    size_t have = std::strlen(data);
    if (start > have) return *this;
    size_t n = have - start;
    if (len < n) n = len;
    std::memmove(data, data + start, n);
    data[n] = '\0';
    return *this;
}

KVSTRING& KVSTRING::TrimTrail() {
    if (!data) return *this;
    size_t len = std::strlen(data);
    while (len > 0 && data[len - 1] == ' ') --len;
    data[len] = '\0';
    return *this;
}

KVSTRING& KVSTRING::TrimLead() {
    if (!data) return *this;
    size_t skip = 0;
    while (data[skip] == ' ') ++skip;
    // The extra byte carries the terminator along; a text of blanks only becomes empty.
    if (skip) std::memmove(data, data + skip, std::strlen(data + skip) + 1);
    return *this;
}

KVSTRING& KVSTRING::Trim() {
    TrimLead();
    return TrimTrail();
}

// A null value and a null or empty argument compare equal, and either sorts before any other text.
int KVSTRING::Comp(const char* text) const {
    bool selfEmpty = IsNull();
    bool textEmpty = !text || !*text;
    if (selfEmpty || textEmpty) return selfEmpty == textEmpty ? 0 : (selfEmpty ? -1 : 1);
    return std::strcmp(data, text);
}

int KVSTRING::IComp(const char* text) const {
    bool selfEmpty = IsNull();
    bool textEmpty = !text || !*text;
    if (selfEmpty || textEmpty) return selfEmpty == textEmpty ? 0 : (selfEmpty ? -1 : 1);
    return CompareNoCase(data, text);
}

unsigned long KVSTRING::Length() const { return data ? std::strlen(data) : 0; }

KVSTRING& KVSTRING::Upper() {
    for (char* p = data; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return *this;
}

KVSTRING& KVSTRING::Lower() {
    for (char* p = data; p && *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return *this;
}

KVSTRING& KVSTRING::Left(unsigned long n) { return Mid(0, n); }

KVSTRING& KVSTRING::Right(unsigned long n) {
    unsigned long len = Length();
    // The test keeps len - n from wrapping below zero. Right(2) of "abcdef" becomes Mid(4, 2),
    // "ef".
    return n >= len ? *this : Mid(len - n, n);
}

namespace {

// Accepts a sign, digits and one point, as in "-12.5"; an exponent or a blank makes it fail.
bool IsDecimalLiteral(const char* p) {
    if (*p == '+' || *p == '-') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') ++p;
    }
    return *p == '\0';
}

// Drops the first and last byte when the text is at least two long and
// both are q.
void StripPair(char* data, char q) {
    size_t len = std::strlen(data);
    // A lone quote is both first and last byte; the length test keeps it and stops len - 2 from
    // wrapping.
    if (len < 2 || data[0] != q || data[len - 1] != q) return;
    std::memmove(data, data + 1, len - 2);
    data[len - 2] = '\0';
}

} // namespace

// The number test precedes the stripping, so a quoted 12 loses its quotes but still reports a
// string. Double quotes go first, so single quotes directly inside them go too, while double
// quotes inside single ones stay.
short KVSTRING::Unquote() {
    if (IsNull()) return DATATYPE_STRING;
    if (IsDecimalLiteral(data)) return DATATYPE_NUMBER;
    StripPair(data, '"');
    StripPair(data, '\'');
    return DATATYPE_STRING;
}

unsigned long KVBINARY::BinaryDataLength() const { return Length() / 2; }

// The whole text is converted before anything is copied, so invalid digits leave the buffer
// untouched. At most len bytes are written and the count is not reported; BinaryDataLength gives
// it.
long KVBINARY::ToBinary(void* buffer, long len) const {
    if (IsNull() || !buffer || len < 1) return 0;
    std::string bytes;
    if (!qe::HexToBytes(data, Length(), bytes)) return KV_SETERROR(ERR_INVALID_DATA_TYPE);
    size_t n = static_cast<size_t>(len);
    if (n > bytes.size()) n = bytes.size();
    std::memcpy(buffer, bytes.data(), n);
    return 0;
}

// Two hexadecimal digits per byte let zero bytes survive in a terminated text: three bytes become
// six characters.
long KVBINARY::FromBinary(const void* bytes, long len) {
    if (!bytes || len < 1) {
        SetNull();
        return 0;
    }
    std::string hex = qe::BytesToHex(bytes, static_cast<size_t>(len));
    return SetText(hex.c_str());
}
