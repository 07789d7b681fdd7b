// Whole-file operations.  Layer: platform/os; calls the kernel through the
// table of syscalls.h for opening, reading, writing and closing.
#include "platform/os/fileops.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/oserror.h"
#include "platform/os/syscalls.h"

namespace os {

namespace {

// Writes all of data to fd, going on after short writes.
long WriteAll(int fd, const char* data, size_t size) {
    // An empty range writes nothing and counts as success. Otherwise data and size move together:
    // if 4 of 10 bytes go out, the next call gets data + 4 and size 6.
    while (size > 0) {
        ssize_t n = Calls().write(fd, data, size);
        if (n < 0) {
            // An interrupted call wrote nothing, so the same range is tried again.
            if (errno == EINTR) continue;
            return CodeOfErrno(errno);
        }
        // A write that takes no bytes would repeat forever, so it ends the loop as a full disk.
        if (n == 0) return RC_DISK_FULL;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Creates a new file beside target, named target + ".tmp-" and six random
// letters, exclusively; *fd and *path describe it.
long CreateTemporary(const std::string& target, unsigned mode, int* fd, std::string* path) {
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = target + ".tmp-";
        // sizeof letters counts the closing NUL: 37 - 1 gives 36 characters, indexes 0 to 35.
        for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
        // O_EXCL makes open fail with EEXIST when the name is taken, so a file already there is
        // never opened or overwritten.
        int f = Calls().open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (f >= 0) {
            fchmod(f, mode);   // not narrowed by the umask: the permissions are the source's
            *fd = f;
            *path = name;
            return 0;
        }
        // Only a taken name is worth another attempt; other errors would meet the next name as
        // well.
        if (errno != EEXIST) return CodeOfPathErrno(errno, name.c_str());
    }
    return RC_OPEN_FAILED;
}

// Flushes and closes a temporary file; on any failure it is removed.
long FinishTemporary(int fd, const std::string& path, long rc) {
    // The flush comes before the caller's rename, so that the final name does not reach the disk
    // ahead of the bytes. It is skipped when writing has already failed.
    if (rc == 0 && fsync(fd) != 0) rc = CodeOfErrno(errno);
    // The descriptor is closed whatever rc holds, and the first error wins over a later one from
    // close.
    if (Calls().close(fd) != 0 && rc == 0) rc = CodeOfErrno(errno);
    if (rc) unlink(path.c_str());
    return rc;
}

} // namespace

long ReadWholeFile(const std::string& path, std::string* out) {
    // Emptied first, so a failed open leaves nothing old in *out. A read error further on leaves
    // the bytes read so far, so callers must go by the return code.
    out->clear();
    int fd = Calls().open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return CodeOfPathErrno(errno, path.c_str());
    char buffer[65536];
    long rc = 0;
    for (;;) {
        ssize_t n = Calls().read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            rc = CodeOfErrno(errno);
            break;
        }
        if (n == 0) break;
        out->append(buffer, static_cast<size_t>(n));
    }
    Calls().close(fd);
    return rc;
}

long ReplaceFileContents(const std::string& path, const std::string& data, unsigned mode) {
    int fd = -1;
    std::string temp;
    if (long rc = CreateTemporary(path, mode, &fd, &temp)) return rc;
    // WriteAll runs first, as the argument, and its code passes through FinishTemporary, which
    // closes fd and removes the file on failure. Nothing here may close fd again.
    if (long rc = FinishTemporary(fd, temp, WriteAll(fd, data.data(), data.size()))) return rc;
    // The temporary file lies in path's own directory, so the rename stays within one directory
    // and swaps the name in a single step.
    if (long rc = RenameFile(temp, path)) {
        unlink(temp.c_str());
        return rc;
    }
    return 0;
}

long CopyToTemporary(const std::string& source, const std::string& target, std::string* temp) {
    int in = Calls().open(source.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) return CodeOfPathErrno(errno, source.c_str());
    struct stat st;
    // Asked of the open descriptor, not the path, so type and permissions belong to the very file
    // that is read below.
    if (Calls().fstat(in, &st) != 0) {
        long rc = CodeOfErrno(errno);
        Calls().close(in);
        return rc;
    }
    // A directory can be opened read-only without error, so it is turned away here, as is anything
    // else that is not a regular file.
    if (!S_ISREG(st.st_mode)) {
        Calls().close(in);
        return RC_ACCESS_DENIED;
    }
    int out = -1;
    // The mask drops the file-type bits: 0100755 becomes 0755.
    if (long rc = CreateTemporary(target, st.st_mode & 07777, &out, temp)) {
        Calls().close(in);
        return rc;
    }
    long rc = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = Calls().read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            rc = CodeOfErrno(errno);
            break;
        }
        if (n == 0) break;
        if ((rc = WriteAll(out, buffer, static_cast<size_t>(n)))) break;
    }
    Calls().close(in);
    rc = FinishTemporary(out, *temp, rc);
    // The file is already gone, so its name must not reach the caller.
    if (rc) temp->clear();
    return rc;
}

// False also covers a file that could not be read, so it does not prove that the contents differ.
// Both files are held in memory at once.
bool SameContents(const std::string& a, const std::string& b) {
    std::string x, y;
    if (ReadWholeFile(a, &x) != 0 || ReadWholeFile(b, &y) != 0) return false;
    return x == y;
}

long RenameFile(const std::string& from, const std::string& to) {
    // ENOENT is judged by the directory of to: 2 when that exists, 3 when it does not.
    if (rename(from.c_str(), to.c_str()) != 0) return CodeOfPathErrno(errno, to.c_str());
    return 0;
}

long MakeSymbolicLink(const std::string& target, const std::string& linkPath) {
    if (symlink(target.c_str(), linkPath.c_str()) != 0) return CodeOfPathErrno(errno, linkPath.c_str());
    return 0;
}

bool ReadSymbolicLink(const std::string& path, std::string* target) {
    char buffer[4096];
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    // readlink cuts a long target short without an error, so a completely filled buffer counts as
    // failure; 4095 bytes is the longest target accepted.
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
    target->assign(buffer, static_cast<size_t>(n));
    return true;
}

long RemoveDirectory(const std::string& path) {
    // A directory that still has entries gives ENOTEMPTY, which CodeOfErrno reports as
    // RC_GENERAL_FAILURE.
    if (rmdir(path.c_str()) != 0) return CodeOfPathErrno(errno, path.c_str());
    return 0;
}

long MakePrivateTempDirectory(const std::string& prefix, std::string* out) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the six X characters in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) return CodeOfPathErrno(errno, pattern.c_str());
    *out = pattern;
    return 0;
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    struct passwd* pw = getpwuid(getuid());
    // Empty when neither source knows a directory; callers must allow for that.
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

bool RunsAsRoot() { return geteuid() == 0; }

} // namespace os
