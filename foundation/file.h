// KVFILE, a thin wrapper of one file handle for the code that keeps its own
// work files (the record-cache files of query results).  Layer: foundation;
// calls platform/os for the file services.
//
// Each operation is one call of the file services.  A failure becomes a free
// message (-9999) in the error state that names the operation and, after a
// blank line, gives the system's text for the return code, for example
// "Error reading from file.\n\nAnother process has locked a part of the file.".
// A short read is reported as the end of the data (200), a short write as a
// full disk.
#pragma once

#include "platform/os/file.h"

class KVFILE {
public:
    KVFILE() = default;
    // Closes the file when one is open, without touching the error state.
    ~KVFILE();
    KVFILE(const KVFILE&) = delete;
    KVFILE& operator=(const KVFILE&) = delete;

    // Opens fileName with the file services' flags (os::OPEN_*) and mode
    // (os::ACCESS_*, os::SHARE_*, os::MODE_*); size is the length of a created
    // or replaced file, attribute that of a created one (os::ATTR_*).  *action
    // tells what was done (os::ACTION_*).  There are no extended attributes:
    // eaBuffer is accepted for the callers' sake and ignored.  A file still
    // open in this object is closed first.
    long Open(const char* fileName, unsigned long* action, unsigned long size, unsigned long attribute,
              unsigned long openFlags, unsigned long openMode, void* eaBuffer);
    // Reads len bytes; fewer than len: 200.
    long Read(void* buffer, unsigned long len, unsigned long* actual);
    // Writes len bytes; fewer than len: "Error writing to file.  Out of disk space.".
    long Write(const void* buffer, unsigned long len, unsigned long* actual);
    // origin: os::ORIGIN_START, os::ORIGIN_CURRENT or os::ORIGIN_END.
    long SetFilePtr(long distance, unsigned long origin, unsigned long* newPos);
    long GetPos(unsigned long* pos);
    // Unlocks one range and locks another (offset 0 and length 0: none),
    // waiting up to timeout milliseconds; flags os::LOCK_SHARED or
    // os::LOCK_EXCLUSIVE.
    long SetFileLocks(unsigned long lockOffset, unsigned long lockRange, unsigned long unlockOffset,
                      unsigned long unlockRange, unsigned long timeout, unsigned long flags);
    long Lock(unsigned long offset, unsigned long range, unsigned long timeout, unsigned long flags);
    long Unlock(unsigned long offset, unsigned long range);
    // Closes the file; handle becomes 0 on success.  After a failure handle
    // stays set (the destructor tries again), but the file services never
    // hand a closed handle's descriptor to a second close.
    long Close();

    os::HFILE handle = 0;   // 0 while no file is open
};
