// The application-file operations of a program without the application-file
// module.  Layer: shell; calls foundation.
#include "shell/appservices.h"

#include "foundation/errors.h"

namespace {

long NotAvailable() { return SetErrorText("Application files are not available in this version."); }

} // namespace

long KVNOAPPFILES::AskFileName(long, KVSTRING& out) {
    out.SetNull();
    return NotAvailable();
}

long KVNOAPPFILES::Create(const char*) { return NotAvailable(); }

long KVNOAPPFILES::Open(const char*) { return NotAvailable(); }
