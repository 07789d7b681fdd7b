// Code pages of dBASE files: which one a file's language-driver byte or its
// .cpg file names, and converting text between it and UTF-8 (iconv).
// Layer: platform/qe; calls the C library only.
//
// A code page is named as iconv knows it ("CP850"); the empty name is UTF-8,
// which needs no conversion.
#pragma once

#include <cstdint>
#include <string>

namespace qe::dbf {

// The code page of a language-driver byte (offset 29 of the header); empty
// for 0 and for drivers this library does not know.
std::string CodePageOfLanguageDriver(uint8_t driver);
// The language-driver byte that names a code page (0 for UTF-8 and for
// code pages without one).
uint8_t LanguageDriverOf(const std::string& codePage);
// The code page a .cpg file's text names ("850", "CP1252", "ANSI 1252",
// "UTF-8"); ok is false for a text naming nothing usable.
std::string CodePageOfCpgText(const std::string& text, bool* ok);

// Converts text in a code page to UTF-8: every byte of the single-byte code
// pages has a character, so this fails only for an unknown code page.
bool ToUtf8(const std::string& codePage, const std::string& in, std::string* out);
// Converts UTF-8 to a code page; false when a character has no place in it
// (or the input is no UTF-8), with *bad the first such character.
bool FromUtf8(const std::string& codePage, const std::string& in, std::string* out, std::string* bad);

} // namespace qe::dbf
