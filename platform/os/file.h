// Files: open with share modes and write-through, read, write, seek, close,
// byte-range locks with a time-out, and the paths and directories files need.
// Layer: platform/os; calls the kernel through the table of syscalls.h.
//
// The services behave as the system's file API did on its original platform,
// on top of POSIX:
// - A handle is a number of this layer, never a descriptor, and is never
//   given out twice in a run.  Closing releases the descriptor whatever
//   close() reports, so a second Close of the same handle fails with 6 and can
//   never close a descriptor that has been reused meanwhile.
// - Byte-range locks are open-file-description locks: each handle holds its
//   own, and closing one handle never drops the locks of another, even in the
//   same process.  A lock request that meets a conflicting lock is tried again
//   until its time-out has passed.
// - Linux locks are advisory, so every Read and Write first asks whether
//   another handle holds a conflicting lock on the bytes it touches and then
//   fails with 33 (lock violation): a shared lock lets others read but not
//   write, an exclusive lock lets them do neither.
// - Share modes (deny read, deny write, deny both) are emulated with locks on
//   bytes far beyond any file's data (from 2^62 on); a handle holds them
//   until it is closed.  Byte ranges locked by callers must end below 2^62.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/oserror.h"

namespace os {

// A file handle; 0 is never one.
using HFILE = uint32_t;

// openFlags: what Open does when the file exists, and when it does not.
constexpr unsigned long OPEN_EXISTING_FAIL = 0x00;
constexpr unsigned long OPEN_EXISTING_OPEN = 0x01;
constexpr unsigned long OPEN_EXISTING_REPLACE = 0x02;   // truncate to the given size
constexpr unsigned long OPEN_NEW_FAIL = 0x00;
constexpr unsigned long OPEN_NEW_CREATE = 0x04;

// openMode: access (one of the three), sharing (one of the four), and flags.
constexpr unsigned long ACCESS_READ = 0x0001;
constexpr unsigned long ACCESS_WRITE = 0x0002;
constexpr unsigned long ACCESS_READWRITE = 0x0003;
constexpr unsigned long SHARE_DENY_NONE = 0x0000;
constexpr unsigned long SHARE_DENY_READ = 0x0010;
constexpr unsigned long SHARE_DENY_WRITE = 0x0020;
constexpr unsigned long SHARE_DENY_READWRITE = 0x0030;
constexpr unsigned long MODE_WRITE_THROUGH = 0x0100;   // each write reaches the disk before it returns
constexpr unsigned long MODE_FAIL_ON_ERROR = 0x0200;   // errors are always returned; kept for callers
constexpr unsigned long MODE_RANDOM = 0x0400;          // access is mostly not sequential

// attribute of a created file.
constexpr unsigned long ATTR_NORMAL = 0x0000;
constexpr unsigned long ATTR_READONLY = 0x0001;

// What Open did.
constexpr unsigned long ACTION_EXISTED = 1;
constexpr unsigned long ACTION_CREATED = 2;
constexpr unsigned long ACTION_REPLACED = 3;

// Origins of Seek.
constexpr unsigned long ORIGIN_START = 0;
constexpr unsigned long ORIGIN_CURRENT = 1;
constexpr unsigned long ORIGIN_END = 2;

// Lock flags.
constexpr unsigned long LOCK_EXCLUSIVE = 0x0000;
constexpr unsigned long LOCK_SHARED = 0x0001;

// A byte range; length 0 means no range.
struct FileRange {
    unsigned long offset;
    unsigned long length;
};

// Opens or creates path.  size is the length a created or replaced file gets;
// attribute applies to a created file.  Fails with 2 or 3 (missing file or
// directory), 5, 32 (another handle's share mode, or ours, forbids this
// opening), 87 (no access given), 110 (the file exists and must not), 112,
// 206 and the like.  *handle and *action are set on success only.
long Open(const char* path, unsigned long openFlags, unsigned long openMode, unsigned long size,
          unsigned long attribute, HFILE* handle, unsigned long* action);

// Reads up to len bytes at the file position; *actual is less than len only
// at the end of the file.  33 when another handle holds an exclusive lock on
// any of the bytes.
long Read(HFILE handle, void* buffer, unsigned long len, unsigned long* actual);

// Writes len bytes at the file position; *actual is less than len when the
// disk is full (the status is 0 then, as the caller tells a full disk by the
// count).  33 when another handle holds any lock on any of the bytes.
long Write(HFILE handle, const void* buffer, unsigned long len, unsigned long* actual);

// Moves the file position; 131 when it would lie before the start.
long Seek(HFILE handle, long distance, unsigned long origin, unsigned long* newPos);

// Unlocks one range, then locks another (either may be none), waiting up to
// timeoutMs while other handles hold conflicting locks; 33 when the time-out
// passes first.  flags: LOCK_SHARED or LOCK_EXCLUSIVE for the lock (an
// exclusive lock needs a handle with write access).  87 for a range that
// reaches 2^62.
long SetFileLocks(HFILE handle, const FileRange& unlock, const FileRange& lock, unsigned long timeoutMs,
                  unsigned long flags);

// Which lock another handle holds on the range, without changing anything:
// one of HELD_NONE, HELD_SHARED, HELD_EXCLUSIVE.
constexpr unsigned long HELD_NONE = 0;
constexpr unsigned long HELD_SHARED = 1;
constexpr unsigned long HELD_EXCLUSIVE = 2;
long QueryLock(HFILE handle, const FileRange& range, unsigned long* held);

// Closes the handle.  The handle is gone afterwards even when the kernel
// reports an error (which is returned).  6 for a handle that is not open.
long Close(HFILE handle);

// Size of the open file in bytes / cuts or extends it to size.
long QueryFileSize(HFILE handle, unsigned long* size);
long SetFileSize(HFILE handle, unsigned long size);

// Makes the directories of path (everything before its last '/') that are
// missing.
long MakeParentDirectories(const std::string& path);

// ---- Paths ------------------------------------------------------------------
// Paths are taken as given: relative ones from the current directory, and
// no case is ever changed.

// True when path names a file that is no directory (links followed).
bool FileExists(const char* path);
// True when path names a directory (links followed).
bool DirectoryExists(const char* path);
// Makes one directory; 110 when something of that name exists, 3 when its
// parent is missing.
long MakeDirectory(const char* path);
// Removes a file (never a directory).
long DeleteFile(const char* path);
// True when the directory holds a file whose name is stem, a '.' and any
// extension, the stem compared without regard to ASCII case ("ORDERS"
// matches orders.dbf and Orders.DBT).  A directory that cannot be read
// holds none.
bool AnyFileWithStem(const char* directory, const char* stem);
// The absolute form of an existing directory, without "." and ".." parts or
// links and without a trailing '/' (except the root "/"), into *out.  2 or
// 3 when it does not exist.
long FullDirectory(const char* directory, std::string* out);

} // namespace os
