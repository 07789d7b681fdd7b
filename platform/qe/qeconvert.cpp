// Value conversions of the database library.  Layer: platform/qe.
#include "platform/qe/qeconvert.h"

namespace qe {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

std::string BytesToHex(const void* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (!bytes) return out;
    out.resize(count * 2);
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[p[i] >> 4];
        out[2 * i + 1] = digits[p[i] & 15];
    }
    return out;
}

bool HexToBytes(const char* hex, size_t length, std::string& out) {
    out.clear();
    if (!hex) return true;
    out.resize(length / 2);
    for (size_t i = 0; i < length; ++i) {
        if (HexDigit(hex[i]) < 0) {
            out.clear();
            return false;
        }
    }
    for (size_t i = 0; i < length / 2; ++i)
        out[i] = static_cast<char>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
    return true;
}

} // namespace qe
