// SQL names made from object names, for the physical tables, columns and
// keys of table definitions.  Layer: shell; calls foundation.
#include <cctype>
#include <string>

#include "shell/database.h"

long KVDATABASE::MakeSQLName(const char* name, KVSTRING& out, long length) {
    std::string made;
    for (const char* p = name ? name : ""; *p && static_cast<long>(made.size()) < length; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Only ASCII counts: a byte of a UTF-8 sequence is dropped whole.
        if (c < 0x80 && std::isalpha(c)) made += static_cast<char>(std::toupper(c));
        else if (!made.empty() && c < 0x80 && (std::isdigit(c) || c == '_')) made += static_cast<char>(c);
    }
    return out.Str(made.c_str());
}

long KVDATABASE::MakeNumberedName(const char* name, long number, KVSTRING& out, long length) {
    std::string digits = std::to_string(number);
    std::string base = name ? name : "";
    if (static_cast<long>(base.size() + digits.size()) > length)
        base.resize(length > static_cast<long>(digits.size()) ? length - digits.size() : 0);
    return out.Str((base + digits).c_str());
}
