// Record fields: writing and reading text fields ended by 0xFF.
// Layer: foundation.
#include "foundation/utility.h"

#include <cstring>

#include "foundation/errors.h"

namespace {
// Packs fields into one record, each field's text followed by a separator byte, and unpacks them
// in order. Writing refuses text that holds the separator, since reading would split it there.
// Reading keeps its place in pos, which starts at 0 and passes unchanged from call to call.
constexpr char kSeparator[] = "\xFF";
} // namespace

long AddFieldToRec(KVSTRING& rec, KVSTRING& field) {
    KVSTRING text;
    if (long rc = field.ToEditString(text)) return rc;
    if (std::strchr(text.Str(), kSeparator[0])) return KV_SETERROR(ERR_INVALID_DATA_VALUE);
    const unsigned long before = rec.Length();
    long rc = rec.Concat(text.Str());
    if (rc == 0) rc = rec.Concat(kSeparator);
    // Drops text left without its separator, which would otherwise run into the next field added.
    if (rc != 0 && rec.Length() > before) rec.Left(before);
    return rc;
}

long GetFieldFromRec(KVSTRING& rec, long& pos, KVSTRING& field) {
    field.SetNull();
    const unsigned long len = rec.Length();
    if (pos < 0 || static_cast<unsigned long>(pos) >= len) return 0;
    const char* start = rec.Str() + pos;
    const char* end = static_cast<const char*>(std::memchr(start, kSeparator[0], len - pos));
    const unsigned long n = end ? static_cast<unsigned long>(end - start) : len - pos;
    long rc = 0;
    if (n != 0) {
        // The field's own copy: the record is left as it is.
        KVSTRING text;
        rc = text.Resize(n + 1);
        if (rc == 0) {
            std::memcpy(text.Buffer(), start, n);
            text.Buffer()[n] = '\0';
            rc = field.Str(text.Buffer());
        }
    }
    // Moves past the separator even when the field was empty or storing it failed.
    pos += static_cast<long>(n) + 1;
    return rc;
}
