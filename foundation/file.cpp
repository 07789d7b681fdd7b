// The file wrapper.  Layer: foundation; calls platform/os.
#include "foundation/file.h"

#include <string>

#include "foundation/errors.h"
#include "platform/os/oserror.h"

namespace {

// The free message for a failed call: what failed, a blank line, the
// system's text for the return code.
long Fail(const char* what, long code) { return SetErrorText("%s\n\n%s", what, os::ErrorText(code).c_str()); }

} // namespace

KVFILE::~KVFILE() {
    // Nobody is left to be told of a failure here, and the error state may
    // hold the caller's own message, so the close is quiet.
    if (handle != 0) os::Close(handle);
}

long KVFILE::Open(const char* fileName, unsigned long* action, unsigned long size, unsigned long attribute,
                  unsigned long openFlags, unsigned long openMode, void* /*eaBuffer*/) {
    if (handle != 0) {
        if (long rc = Close()) return rc;
    }
    os::HFILE h = 0;
    unsigned long done = 0;
    long rc = os::Open(fileName, openFlags, openMode, size, attribute, &h, &done);
    if (rc) return Fail("Error opening file.", rc);
    handle = h;
    if (action) *action = done;
    return 0;
}

long KVFILE::Read(void* buffer, unsigned long len, unsigned long* actual) {
    unsigned long n = 0;
    long rc = os::Read(handle, buffer, len, &n);
    if (actual) *actual = n;
    if (rc) return Fail("Error reading from file.", rc);
    if (n < len) return KV_SETERROR(ERR_END_OF_FILE);
    return 0;
}

long KVFILE::Write(const void* buffer, unsigned long len, unsigned long* actual) {
    unsigned long n = 0;
    long rc = os::Write(handle, buffer, len, &n);
    if (actual) *actual = n;
    if (rc) return Fail("Error writing to file.", rc);
    if (n < len) return SetErrorText("Error writing to file.  Out of disk space.");
    return 0;
}

long KVFILE::SetFilePtr(long distance, unsigned long origin, unsigned long* newPos) {
    long rc = os::Seek(handle, distance, origin, newPos);
    if (rc) return Fail("Error setting file position.", rc);
    return 0;
}

long KVFILE::GetPos(unsigned long* pos) { return SetFilePtr(0, os::ORIGIN_CURRENT, pos); }

long KVFILE::SetFileLocks(unsigned long lockOffset, unsigned long lockRange, unsigned long unlockOffset,
                          unsigned long unlockRange, unsigned long timeout, unsigned long flags) {
    long rc = os::SetFileLocks(handle, os::FileRange{unlockOffset, unlockRange}, os::FileRange{lockOffset, lockRange},
                               timeout, flags);
    if (rc) return Fail("Error setting file locks.", rc);
    return 0;
}

long KVFILE::Lock(unsigned long offset, unsigned long range, unsigned long timeout, unsigned long flags) {
    return SetFileLocks(offset, range, 0, 0, timeout, flags);
}

long KVFILE::Unlock(unsigned long offset, unsigned long range) { return SetFileLocks(0, 0, offset, range, 0, 0); }

long KVFILE::Close() {
    long rc = os::Close(handle);
    if (rc) return Fail("Error closing file.", rc);
    handle = 0;
    return 0;
}
