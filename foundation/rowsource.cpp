// The installed row-source host.  Layer: foundation.
#include "foundation/rowsource.h"

#include "foundation/errors.h"

namespace {

// Not owned: a host must stay alive while installed, since replacing it deletes nothing.
KVROWSOURCEHOST* g_host = nullptr;

} // namespace

KVROWSOURCEHOST* SetRowSourceHost(KVROWSOURCEHOST* host) {
    KVROWSOURCEHOST* previous = g_host;
    g_host = host;
    return previous;
}

long OpenRowSource(const char* source, KVROWSOURCE** out) {
    *out = nullptr;
    if (!g_host) return SetErrorText("No application file is open.");
    long rc = g_host->OpenDataSource(source, out);
    // A source made before the failure is deleted here, so a caller frees *out only on status 0.
    if (rc != 0 && *out) {
        delete *out;
        *out = nullptr;
    }
    return rc;
}
