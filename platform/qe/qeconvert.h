// Value conversions of the database library: bytes and hexadecimal text.
// (Numbers and dates with pictures join them here.)  Layer: platform/qe;
// calls nothing but the C++ library.
#pragma once

#include <cstddef>
#include <string>

namespace qe {

// Bytes to hexadecimal text, two upper-case digits a byte.  Any count.
std::string BytesToHex(const void* bytes, size_t count);

// Hexadecimal text (digits in either case) to bytes, two digits a byte; an odd
// last digit is ignored.  Returns false, leaving out empty, when the text holds
// anything but hexadecimal digits.
bool HexToBytes(const char* hex, size_t length, std::string& out);

} // namespace qe
