// Files, share modes and byte-range locks on POSIX.  Layer: platform/os;
// reaches the kernel only through the table of syscalls.h.
#include "platform/os/file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/os/syscalls.h"

namespace os {
namespace {

// Handles: numbers of our own over descriptors, never reused in a run.
struct OpenFile {
    // The table owns this descriptor from the end of Open until Close takes the entry out. Callers
    // only ever see the handle.
    int fd;
    bool canRead;    // the handle was opened with read access
    bool canWrite;   // ... and with write access
};

// Guards both g_files and g_nextHandle. It is held for table work only, never across a system call
// on a file, so a slow read or a wait for a lock does not hold up other handles.
std::mutex g_tableMutex;
std::unordered_map<HFILE, OpenFile> g_files;
// Counting starts at 1 because 0 is never a handle.
HFILE g_nextHandle = 1;

// Copies the entry out, so that the caller works on its copy after the mutex is released. False
// means the handle was never given out or is already closed; *out is then left alone.
bool Lookup(HFILE handle, OpenFile* out) {
    std::lock_guard<std::mutex> hold(g_tableMutex);
    auto it = g_files.find(handle);
    if (it == g_files.end()) return false;
    *out = it->second;
    return true;
}

// The share-mode bytes.  Every handle holds shared locks on the bytes that
// say how it uses the file (reading, writing) and what it forbids others
// (reading, writing); a new handle is refused when what it wants meets what
// another forbids, or what it forbids is already in use.
constexpr off_t kShareBase = off_t{1} << 62;
// POSIX lets a lock lie past the end of a file, so these four bytes need not exist: marking them
// neither lengthens the file nor touches its data.
constexpr off_t kUsesRead = kShareBase + 0;
constexpr off_t kUsesWrite = kShareBase + 1;
constexpr off_t kDeniesRead = kShareBase + 2;
constexpr off_t kDeniesWrite = kShareBase + 3;

// A length of 0 means "to the end of the file, however far it grows" to fcntl, which would take in
// the share-mode bytes as well. Every caller therefore has to deal with an empty range before it
// gets here.
struct flock Range(short type, off_t start, off_t length) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;   // required of open-file-description locks
    return fl;
}

// Repeats the call when a signal interrupts it. Any other failure is returned with errno still set
// for the caller to read.
int LockCall(int fd, int command, struct flock* fl) {
    for (;;) {
        int r = Calls().lock(fd, command, fl);
        if (r == 0 || errno != EINTR) return r;
    }
}

// Which lock another description holds on the range that a lock of type
// would meet, into *held: HELD_NONE, HELD_SHARED or HELD_EXCLUSIVE.
long OtherLock(int fd, short type, off_t start, off_t length, unsigned long* held) {
    // The kernel overwrites fl with one conflicting lock, or sets its type to F_UNLCK when there
    // is none. Nothing is locked by asking. Locks held through fd's own description never
    // conflict, so a handle is not stopped by its own locks. The type asked for decides what
    // counts: F_RDLCK meets exclusive locks only, F_WRLCK meets shared ones too.
    struct flock fl = Range(type, start, length);
    if (LockCall(fd, F_OFD_GETLK, &fl) != 0) return CodeOfErrno(errno);
    if (fl.l_type == F_UNLCK) *held = HELD_NONE;
    else *held = fl.l_type == F_RDLCK ? HELD_SHARED : HELD_EXCLUSIVE;
    return 0;
}

// Example: handle A reads and denies writing, so it marks kUsesRead and kDeniesWrite. Handle B
// then wants to write: it marks kUsesWrite, finds A's mark on kDeniesWrite and gets
// RC_SHARING_VIOLATION. Marks already set are not undone here on failure; Open drops them by
// closing fd.
long ApplyShareMode(int fd, bool reads, bool writes, bool deniesRead, bool deniesWrite) {
    // Take our own marks first and look for the others' afterwards: of two
    // handles that open at the same moment and exclude each other, the one
    // that looks last always sees the other (at worst both are refused).
    const struct {
        bool wanted;
        off_t byte;
    } marks[] = {{reads, kUsesRead}, {writes, kUsesWrite}, {deniesRead, kDeniesRead}, {deniesWrite, kDeniesWrite}};
    for (const auto& m : marks) {
        if (!m.wanted) continue;
        // The marks are shared locks, so that handles which use or forbid the same thing can all
        // hold the same byte. A shared lock needs a descriptor that is open for reading.
        struct flock fl = Range(F_RDLCK, m.byte, 1);
        if (LockCall(fd, F_OFD_SETLK, &fl) != 0) return CodeOfErrno(errno);
    }
    const struct {
        bool check;
        off_t byte;
    } conflicts[] = {{reads, kDeniesRead}, {writes, kDeniesWrite}, {deniesRead, kUsesRead}, {deniesWrite, kUsesWrite}};
    for (const auto& c : conflicts) {
        if (!c.check) continue;
        unsigned long held = HELD_NONE;
        // Asking as if for an exclusive lock makes the others' shared marks show up; a shared
        // request would pass them by.
        if (long rc = OtherLock(fd, F_WRLCK, c.byte, 1, &held)) return rc;
        if (held != HELD_NONE) return RC_SHARING_VIOLATION;
    }
    return 0;
}

// Subtracts instead of adding offset and length, since that sum could wrap around. With offset
// 2^62 - 10 a length of 10 is accepted, ending just before the share-mode bytes, and 11 is
// refused. Length 0 passes with any offset because it stands for no range.
bool ValidRange(const FileRange& r) {
    return r.length == 0 || (r.offset < static_cast<unsigned long>(kShareBase) &&
                             r.length <= static_cast<unsigned long>(kShareBase) - r.offset);
}

// A seek by 0 from the current position reports the position without moving it.
long CurrentPosition(int fd, off_t* pos) {
    *pos = Calls().lseek(fd, 0, SEEK_CUR);
    return *pos < 0 ? CodeOfErrno(errno) : 0;
}

// 33 when another description holds a lock on [pos, pos + len) that a lock
// of type would meet.
long CheckAccess(int fd, short type, unsigned long len) {
    if (len == 0) return 0;
    off_t pos;
    if (long rc = CurrentPosition(fd, &pos)) return rc;
    // Callers can lock nothing from kShareBase on, so there is no lock to meet.
    if (pos >= kShareBase) return 0;
    // Cuts the range off before the share-mode bytes; otherwise another handle's marks would be
    // taken for locks on data. With pos at 2^62 - 100 and len 500, only 100 bytes are asked about.
    off_t length = static_cast<off_t>(std::min<unsigned long>(len, static_cast<unsigned long>(kShareBase - pos)));
    unsigned long held = HELD_NONE;
    if (long rc = OtherLock(fd, type, pos, length, &held)) return rc;
    return held == HELD_NONE ? 0 : RC_LOCK_VIOLATION;
}

// Polls with the request that does not wait, as the waiting form of the lock call takes no
// time-out. The lock is tried before the clock is looked at, so a time-out of 0 still gets one
// attempt.
long LockWithTimeout(int fd, const FileRange& range, unsigned long timeoutMs, bool shared) {
    struct flock fl = Range(shared ? F_RDLCK : F_WRLCK, static_cast<off_t>(range.offset),
                            static_cast<off_t>(range.length));
    const long long start = Calls().monotonicMs();
    long pause = 1;
    for (;;) {
        struct flock attempt = fl;
        if (LockCall(fd, F_OFD_SETLK, &attempt) == 0) return 0;
        // POSIX allows either code for a lock held by someone else. Anything else is a real error,
        // and trying again would not help.
        if (errno != EAGAIN && errno != EACCES) return CodeOfErrno(errno);
        long long waited = Calls().monotonicMs() - start;
        if (waited >= static_cast<long long>(timeoutMs)) return RC_LOCK_VIOLATION;
        long left = static_cast<long>(static_cast<long long>(timeoutMs) - waited);
        // The pauses run 1, 2, 4, 8, 16, 16 ms and so on, each cut to the time left. With a
        // time-out of 10 ms and no other delay they are 1, 2, 4 and 3, and a last attempt follows
        // at 10 ms.
        Calls().pauseMs(std::min(pause, left));
        pause = std::min(pause * 2, 16L);
    }
}

} // namespace

long Open(const char* path, unsigned long openFlags, unsigned long openMode, unsigned long size,
          unsigned long attribute, HFILE* handle, unsigned long* action) {
    if (!path || !*path || !handle) return RC_INVALID_PARAMETER;
    const unsigned long access = openMode & ACCESS_READWRITE;
    const unsigned long share = openMode & SHARE_DENY_READWRITE;
    const unsigned long existing = openFlags & 0x03;
    const bool createNew = (openFlags & OPEN_NEW_CREATE) != 0;
    // Refuses a call that names no access, uses the undefined action 0x03, or allows neither an
    // existing nor a new file, which could never succeed.
    if (access == 0 || existing == 0x03 || (existing == OPEN_EXISTING_FAIL && !createNew))
        return RC_INVALID_PARAMETER;

    // Write-only handles are opened for reading too, so that they can hold
    // the shared locks of the share modes; Read refuses them all the same.
    int flags = O_CLOEXEC | (access == ACCESS_READ ? O_RDONLY : O_RDWR);
    if (openMode & MODE_WRITE_THROUGH) flags |= O_DSYNC;
    // The permissions bind later openings only: the opening that creates a 0444 file still gets
    // its descriptor for writing. The process's umask is taken off as usual.
    const mode_t perm = (attribute & ATTR_READONLY) ? 0444 : 0666;

    int fd = -1;
    unsigned long done = 0;
    // Open the existing file, else create it; when another process creates
    // it between the two, open that one.
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        if (existing != OPEN_EXISTING_FAIL) {
            fd = Calls().open(path, flags, 0);
            if (fd >= 0) {
                done = existing == OPEN_EXISTING_REPLACE ? ACTION_REPLACED : ACTION_EXISTED;
                break;
            }
            if (errno != ENOENT || !createNew) return CodeOfPathErrno(errno, path);
        }
        if (!createNew) return RC_FILE_NOT_FOUND;
        fd = Calls().open(path, flags | O_CREAT | O_EXCL, perm);
        if (fd >= 0) {
            done = ACTION_CREATED;
            break;
        }
        // EEXIST sends the loop back to open the file that has just appeared, unless the caller
        // insists on a new one. The four rounds bound this: a symbolic link to a missing target
        // gives ENOENT above and EEXIST here each time, and ends in RC_OPEN_FAILED.
        if (errno != EEXIST || existing == OPEN_EXISTING_FAIL) return CodeOfPathErrno(errno, path);
    }
    if (fd < 0) return RC_OPEN_FAILED;

    long rc = ApplyShareMode(fd, access & ACCESS_READ, access & ACCESS_WRITE, share & SHARE_DENY_READ,
                             share & SHARE_DENY_WRITE);
    // The file is cut only once the share modes allow this handle.
    if (rc == 0 && (done == ACTION_REPLACED || (done == ACTION_CREATED && size != 0))) {
        // A replaced file is cut even to size 0. A created one is empty already and comes here
        // only for a larger size.
        if (Calls().ftruncate(fd, static_cast<off_t>(size)) != 0) rc = CodeOfErrno(errno);
    }
    if (rc != 0) {
        // Closing also releases the share marks set so far, since they belong to this open file
        // description.
        Calls().close(fd);
        return rc;
    }
    if (openMode & MODE_RANDOM) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);

    std::lock_guard<std::mutex> hold(g_tableMutex);
    HFILE h = g_nextHandle++;
    // The access asked for is recorded here because the descriptor of a write-only handle could
    // read as well. The entry is made last, so a handle in the table has passed every check.
    g_files[h] = OpenFile{fd, (access & ACCESS_READ) != 0, (access & ACCESS_WRITE) != 0};
    *handle = h;
    if (action) *action = done;
    return 0;
}

long Read(HFILE handle, void* buffer, unsigned long len, unsigned long* actual) {
    unsigned long got = 0;
    if (actual) *actual = 0;
    OpenFile f;
    if (!Lookup(handle, &f)) return RC_INVALID_HANDLE;
    if (!f.canRead) return RC_ACCESS_DENIED;
    if (len != 0 && !buffer) return RC_INVALID_PARAMETER;
    // Asks as a reader, so only another handle's exclusive lock on the bytes from the current
    // position stops the read.
    if (long rc = CheckAccess(f.fd, F_RDLCK, len)) return rc;
    char* p = static_cast<char*>(buffer);
    while (got < len) {
        // One call may return fewer bytes than asked, so the loop goes on until len bytes are in
        // or a read returns 0 at the end of the file. Counts above SSIZE_MAX are not defined for
        // read, hence the limit.
        ssize_t n = Calls().read(f.fd, p + got, std::min<unsigned long>(len - got, SSIZE_MAX));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes that arrived before the error are still counted, as the file position has
            // moved past them.
            if (actual) *actual = got;
            return CodeOfErrno(errno);
        }
        if (n == 0) break;
        got += static_cast<unsigned long>(n);
    }
    if (actual) *actual = got;
    return 0;
}

long Write(HFILE handle, const void* buffer, unsigned long len, unsigned long* actual) {
    unsigned long put = 0;
    if (actual) *actual = 0;
    OpenFile f;
    if (!Lookup(handle, &f)) return RC_INVALID_HANDLE;
    if (!f.canWrite) return RC_ACCESS_DENIED;
    if (len != 0 && !buffer) return RC_INVALID_PARAMETER;
    // Asks as a writer, so a shared lock of another handle stops the write just as an exclusive
    // one does.
    if (long rc = CheckAccess(f.fd, F_WRLCK, len)) return rc;
    const char* p = static_cast<const char*>(buffer);
    while (put < len) {
        ssize_t n = Calls().write(f.fd, p + put, std::min<unsigned long>(len - put, SSIZE_MAX));
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            if (e == ENOSPC || e == EDQUOT || e == EFBIG) break;   // told by the count
            if (actual) *actual = put;
            return CodeOfErrno(e);
        }
        // Without this a write that makes no progress would loop forever.
        if (n == 0) break;
        put += static_cast<unsigned long>(n);
    }
    if (actual) *actual = put;
    return 0;
}

long Seek(HFILE handle, long distance, unsigned long origin, unsigned long* newPos) {
    OpenFile f;
    if (!Lookup(handle, &f)) return RC_INVALID_HANDLE;
    int whence;
    switch (origin) {
    case ORIGIN_START: whence = SEEK_SET; break;
    case ORIGIN_CURRENT: whence = SEEK_CUR; break;
    case ORIGIN_END: whence = SEEK_END; break;
    default: return RC_INVALID_FUNCTION;
    }
    if (whence == SEEK_SET && distance < 0) return RC_NEGATIVE_SEEK;
    off_t pos = Calls().lseek(f.fd, static_cast<off_t>(distance), whence);
    // whence is valid here, so EINVAL means that the new position would be negative, for instance
    // -20 from position 10.
    if (pos < 0) return errno == EINVAL ? RC_NEGATIVE_SEEK : CodeOfErrno(errno);
    if (newPos) *newPos = static_cast<unsigned long>(pos);
    return 0;
}

long SetFileLocks(HFILE handle, const FileRange& unlock, const FileRange& lock, unsigned long timeoutMs,
                  unsigned long flags) {
    OpenFile f;
    if (!Lookup(handle, &f)) return RC_INVALID_HANDLE;
    // Both ranges are checked before either is used, so a bad lock range leaves the unlock undone
    // too.
    if (!ValidRange(unlock) || !ValidRange(lock)) return RC_INVALID_PARAMETER;
    if (unlock.length != 0) {
        struct flock fl = Range(F_UNLCK, static_cast<off_t>(unlock.offset), static_cast<off_t>(unlock.length));
        // The unlock comes first and stands even when the lock below times out.
        if (LockCall(f.fd, F_OFD_SETLK, &fl) != 0) return CodeOfErrno(errno);
    }
    if (lock.length == 0) return 0;
    return LockWithTimeout(f.fd, lock, timeoutMs, (flags & LOCK_SHARED) != 0);
}

long QueryLock(HFILE handle, const FileRange& range, unsigned long* held) {
    if (held) *held = HELD_NONE;
    OpenFile f;
    if (!Lookup(handle, &f)) return RC_INVALID_HANDLE;
    if (!held || range.length == 0 || !ValidRange(range)) return RC_INVALID_PARAMETER;
    // Asks as a writer so that shared locks are reported too. The handle's own locks are not.
    return OtherLock(f.fd, F_WRLCK, static_cast<off_t>(range.offset), static_cast<off_t>(range.length), held);
}

long Close(HFILE handle) {
    int fd;
    {
        std::lock_guard<std::mutex> hold(g_tableMutex);
        auto it = g_files.find(handle);
        if (it == g_files.end()) return RC_INVALID_HANDLE;
        fd = it->second.fd;
        // The entry goes before the descriptor is closed, so Lookup can no longer hand out a
        // descriptor number that the kernel may soon give to another file.
        g_files.erase(it);
    }
    // Linux releases the descriptor even when close() fails; retrying could
    // close a descriptor that another open has been given meanwhile.
    if (Calls().close(fd) != 0 && errno != EINTR) return CodeOfErrno(errno);
    return 0;
}

long QueryFileSize(HFILE handle, unsigned long* size) {
    OpenFile f;
    if (!Lookup(handle, &f)) return RC_INVALID_HANDLE;
    struct stat st;
    if (Calls().fstat(f.fd, &st) != 0) return CodeOfErrno(errno);
    if (size) *size = static_cast<unsigned long>(st.st_size);
    return 0;
}

long SetFileSize(HFILE handle, unsigned long size) {
    OpenFile f;
    if (!Lookup(handle, &f)) return RC_INVALID_HANDLE;
    // A larger value would turn negative as an off_t.
    if (size > static_cast<unsigned long>(LLONG_MAX)) return RC_INVALID_PARAMETER;
    for (;;) {
        if (Calls().ftruncate(f.fd, static_cast<off_t>(size)) == 0) return 0;
        if (errno != EINTR) return CodeOfErrno(errno);
    }
}

long MakeParentDirectories(const std::string& path) {
    // Starts at 1 so that the root's '/' is not taken for a directory to make. "a/b/c.dbf" makes
    // "a", then "a/b"; the part after the last '/' is never made.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        std::string dir = path.substr(0, i);
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return CodeOfPathErrno(errno, dir.c_str());
    }
    return 0;
}

bool FileExists(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool AnyFileWithStem(const char* directory, const char* stem) {
    DIR* dir = opendir(directory && *directory ? directory : ".");
    if (!dir) return false;
    const size_t n = stem ? std::strlen(stem) : 0;
    bool found = false;
    while (struct dirent* entry = readdir(dir)) {
        // The length test comes first so that index n lies inside the name. The '.' must follow
        // the stem directly: "ORDERS" matches orders.dbf but not orders2.dbf, which has '2' at
        // index 6.
        if (std::strlen(entry->d_name) > n && entry->d_name[n] == '.' && strncasecmp(entry->d_name, stem, n) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool DirectoryExists(const char* path) {
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

long MakeDirectory(const char* path) {
    if (!path || !*path) return RC_PATH_NOT_FOUND;
    if (mkdir(path, 0777) != 0) return CodeOfPathErrno(errno, path);
    return 0;
}

long DeleteFile(const char* path) {
    if (!path || !*path) return RC_FILE_NOT_FOUND;
    // Tested beforehand so that a directory gives the same code whatever unlink would report.
    // Links are followed, so a link to a directory is refused as well.
    if (DirectoryExists(path)) return RC_ACCESS_DENIED;
    if (unlink(path) != 0) return CodeOfPathErrno(errno, path);
    return 0;
}

long FullDirectory(const char* directory, std::string* out) {
    const char* dir = directory && *directory ? directory : ".";
    // With a null buffer realpath allocates the result, which has to be freed here.
    char* resolved = realpath(dir, nullptr);
    if (!resolved) return CodeOfPathErrno(errno, dir);
    std::string full(resolved);
    free(resolved);
    // realpath also resolves plain files, so the kind is checked separately. *out changes on
    // success only.
    if (!DirectoryExists(full.c_str())) return RC_PATH_NOT_FOUND;
    *out = full;
    return 0;
}

} // namespace os
