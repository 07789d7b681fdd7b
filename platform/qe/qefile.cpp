// Files of the drivers over the operating-system file layer.
// Layer: platform/qe.
#include "platform/qe/qefile.h"

#include <cstring>
#include <sys/stat.h>

#include "platform/os/file.h"
#include "platform/os/oserror.h"

namespace qe {

// Wraps a file handle of the operating-system layer in a File that owns it, reads and writes at
// given offsets, and turns error codes into a Failure naming the path. Open or Create must succeed
// before the handle is used, and both close any earlier file first. A handle of 0 means that no
// file is open. Stamps come from the path instead of the handle, and locks cover byte ranges.
std::string SystemErrorText(int error) {
    char buf[256];
    // The GNU strerror_r returns the text, which may or may not be buf.
    const char* text = strerror_r(error, buf, sizeof buf);
    return text ? text : "unknown error";
}

File::~File() { Close(); }

// The source gives up its handle; otherwise its destructor would close the file under the new
// owner.
File::File(File&& other) noexcept : handle_(other.handle_), readOnly_(other.readOnly_), path_(std::move(other.path_)) {
    other.handle_ = 0;
}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-assignment would close its own file and then keep the dead handle.
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        readOnly_ = other.readOnly_;
        path_ = std::move(other.path_);
        other.handle_ = 0;
    }
    return *this;
}

// Uses path_ for the text, so Open and Create set it before they can fail.
Failure File::SystemFailure(const char* action, long code) const {
    Failure f;
    f.native = QE_ERR_IO;
    f.message = std::string("Error ") + action + " file '" + path_ + "': " + os::ErrorText(code);
    if (!f.message.empty() && f.message.back() != '.') f.message += ".";
    return f;
}

// A request for writing falls back to reading when access is denied or the medium is
// write-protected. Open then still succeeds, and readOnly_ records what was really granted.
bool File::Open(const std::string& path, bool forWriting, Failure* failure) {
    Close();
    path_ = path;
    readOnly_ = !forWriting;
    unsigned long action = 0;
    os::HFILE h = 0;
    // This starting value makes a plain read request skip the first attempt and enter the second.
    long rc = os::RC_ACCESS_DENIED;
    if (forWriting) {
        rc = os::Open(path.c_str(), os::OPEN_EXISTING_OPEN | os::OPEN_NEW_FAIL,
                      os::ACCESS_READWRITE | os::SHARE_DENY_NONE | os::MODE_RANDOM, 0, os::ATTR_NORMAL, &h, &action);
        if (rc == os::RC_ACCESS_DENIED || rc == os::RC_WRITE_PROTECTED) readOnly_ = true;
    }
    if (rc != 0 && readOnly_)
        rc = os::Open(path.c_str(), os::OPEN_EXISTING_OPEN | os::OPEN_NEW_FAIL,
                      os::ACCESS_READ | os::SHARE_DENY_NONE | os::MODE_RANDOM, 0, os::ATTR_NORMAL, &h, &action);
    if (rc != 0) {
        *failure = SystemFailure("opening", rc);
        return false;
    }
    handle_ = h;
    return true;
}

// Fails when the file already exists, so an existing file is not overwritten.
bool File::Create(const std::string& path, Failure* failure) {
    Close();
    path_ = path;
    readOnly_ = false;
    unsigned long action = 0;
    os::HFILE h = 0;
    long rc = os::Open(path.c_str(), os::OPEN_EXISTING_FAIL | os::OPEN_NEW_CREATE,
                       os::ACCESS_READWRITE | os::SHARE_DENY_NONE | os::MODE_RANDOM, 0, os::ATTR_NORMAL, &h, &action);
    if (rc != 0) {
        *failure = SystemFailure("creating", rc);
        return false;
    }
    handle_ = h;
    return true;
}

// Clearing the handle makes a second call harmless, which the destructor relies on after an
// explicit Close.
void File::Close() {
    if (handle_) os::Close(handle_);
    handle_ = 0;
}

// Reaching the end of the file is no failure: asking for 100 bytes where 40 remain succeeds with
// *got at 40, so callers must compare it with count.
bool File::ReadAt(uint64_t offset, void* buffer, size_t count, size_t* got, Failure* failure) const {
    *got = 0;
    unsigned long actual = 0;
    // Seek and read are two steps on one handle, so calls on the same File must not interleave.
    long rc = os::Seek(handle_, static_cast<long>(offset), os::ORIGIN_START, nullptr);
    if (rc == 0 && count) rc = os::Read(handle_, buffer, count, &actual);
    if (rc != 0) {
        *failure = SystemFailure("reading", rc);
        return false;
    }
    *got = actual;
    return true;
}

bool File::WriteAt(uint64_t offset, const void* data, size_t count, Failure* failure) {
    // Refused here with the access-denied code, without touching the file.
    if (readOnly_) {
        *failure = SystemFailure("writing", os::RC_ACCESS_DENIED);
        return false;
    }
    unsigned long actual = 0;
    long rc = os::Seek(handle_, static_cast<long>(offset), os::ORIGIN_START, nullptr);
    if (rc == 0 && count) rc = os::Write(handle_, data, count, &actual);
    // A write that stores fewer bytes than asked without an error is reported as a full disk. The
    // part already written stays in the file.
    if (rc == 0 && actual < count) rc = os::RC_DISK_FULL;
    if (rc != 0) {
        *failure = SystemFailure("writing", rc);
        return false;
    }
    return true;
}

bool File::Size(uint64_t* size, Failure* failure) const {
    unsigned long s = 0;
    long rc = os::QueryFileSize(handle_, &s);
    if (rc != 0) {
        *failure = SystemFailure("reading", rc);
        return false;
    }
    *size = s;
    return true;
}

bool File::Truncate(uint64_t size, Failure* failure) {
    long rc = os::SetFileSize(handle_, static_cast<unsigned long>(size));
    if (rc != 0) {
        *failure = SystemFailure("writing", rc);
        return false;
    }
    return true;
}

bool StampOfPath(const std::string& path, FileStamp* stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = static_cast<uint64_t>(st.st_size);
    // Seconds and nanoseconds join into one number: 2 s and 5 ns give 2000000005.
    stamp->modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// Looks the path up afresh, so if another file has taken the name, the stamp describes that file
// and not the open one. errno is still the one that stat left.
bool File::Stamp(FileStamp* stamp, Failure* failure) const {
    if (StampOfPath(path_, stamp)) return true;
    *failure = SystemFailure("reading", os::CodeOfPathErrno(errno, path_.c_str()));
    return false;
}

// Waits up to timeoutMs for the range. On a file that fell back to reading, a request for an
// exclusive lock succeeds as a shared one, so other readers may hold the range too.
bool File::Lock(uint64_t offset, uint64_t count, bool exclusive, int timeoutMs, Failure* failure) {
    // An exclusive lock needs write access; a read-only open can only share.
    os::FileRange none{0, 0}, range{static_cast<unsigned long>(offset), static_cast<unsigned long>(count)};
    long rc = os::SetFileLocks(handle_, none, range, static_cast<unsigned long>(timeoutMs),
                               exclusive && !readOnly_ ? os::LOCK_EXCLUSIVE : os::LOCK_SHARED);
    // Kept apart from other errors so that callers can tell a busy file by QE_ERR_LOCKED.
    if (rc == os::RC_LOCK_VIOLATION) {
        failure->native = QE_ERR_LOCKED;
        failure->message = "The file '" + path_ + "' is locked by another user.";
        return false;
    }
    if (rc != 0) {
        *failure = SystemFailure("locking", rc);
        return false;
    }
    return true;
}

void File::Unlock(uint64_t offset, uint64_t count) {
    os::FileRange range{static_cast<unsigned long>(offset), static_cast<unsigned long>(count)}, none{0, 0};
    // The first range is released and the second taken, the reverse of Lock; the result is not
    // passed on to the caller.
    os::SetFileLocks(handle_, range, none, 0, 0);
}

} // namespace qe
