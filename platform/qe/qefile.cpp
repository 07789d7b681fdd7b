// Files with positioned input and output and open-file-description locks.
// Layer: platform/qe.
#include "platform/qe/qefile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qe {

#ifdef QE_TEST_KNOBS
namespace {
int g_failWriteCountdown = 0;
} // namespace
void FailWriteAfterForTesting(int n) { g_failWriteCountdown = n; }
#endif

std::string SystemErrorText(int error) {
    char buf[256];
    // The GNU strerror_r returns the text, which may or may not be buf.
    const char* text = strerror_r(error, buf, sizeof buf);
    return text ? text : "unknown error";
}

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(other.fd_), readOnly_(other.readOnly_), path_(std::move(other.path_)) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        readOnly_ = other.readOnly_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

Failure File::SystemFailure(const char* action, int error) const {
    Failure f;
    f.native = QE_ERR_IO;
    f.message = std::string("Error ") + action + " file '" + path_ + "': " + SystemErrorText(error) + ".";
    return f;
}

bool File::Open(const std::string& path, bool forWriting, Failure* failure) {
    Close();
    path_ = path;
    readOnly_ = !forWriting;
    if (forWriting) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) readOnly_ = true;
    }
    if (fd_ < 0 && readOnly_) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        *failure = SystemFailure("opening", errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) {
        Close();
        path_ = path;
        *failure = SystemFailure("opening", EISDIR);
        return false;
    }
    return true;
}

bool File::Create(const std::string& path, Failure* failure) {
    Close();
    path_ = path;
    readOnly_ = false;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        *failure = SystemFailure("creating", errno);
        return false;
    }
    return true;
}

void File::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool File::ReadAt(uint64_t offset, void* buffer, size_t count, size_t* got, Failure* failure) const {
    size_t done = 0;
    char* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::pread(fd_, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            *failure = SystemFailure("reading", errno);
            return false;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    *got = done;
    return true;
}

bool File::WriteAt(uint64_t offset, const void* data, size_t count, Failure* failure) {
    if (readOnly_) {
        *failure = SystemFailure("writing", EACCES);
        return false;
    }
#ifdef QE_TEST_KNOBS
    if (g_failWriteCountdown > 0 && --g_failWriteCountdown == 0) {
        *failure = SystemFailure("writing", ENOSPC);
        return false;
    }
#endif
    size_t done = 0;
    const char* p = static_cast<const char*>(data);
    while (done < count) {
        ssize_t n = ::pwrite(fd_, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            *failure = SystemFailure("writing", errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool File::Size(uint64_t* size, Failure* failure) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        *failure = SystemFailure("reading", errno);
        return false;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool File::Truncate(uint64_t size, Failure* failure) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        *failure = SystemFailure("writing", errno);
        return false;
    }
    return true;
}

bool File::Sync(Failure* failure) {
    if (readOnly_) return true;
    if (::fdatasync(fd_) != 0) {
        *failure = SystemFailure("writing", errno);
        return false;
    }
    return true;
}

bool File::Stamp(FileStamp* stamp, Failure* failure) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        *failure = SystemFailure("reading", errno);
        return false;
    }
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = static_cast<uint64_t>(st.st_size);
    stamp->modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool File::Lock(uint64_t offset, uint64_t count, bool exclusive, int timeoutMs, Failure* failure) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    // A shared lock needs a descriptor open for reading, an exclusive one a
    // descriptor open for writing; a read-only open can only share.
    fl.l_type = static_cast<short>(exclusive && !readOnly_ ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(count);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
        int error = errno;
        if (error != EAGAIN && error != EACCES && error != EINTR) {
            *failure = SystemFailure("locking", error);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failure->native = QE_ERR_LOCKED;
            failure->message = "The file '" + path_ + "' is locked by another user.";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void File::Unlock(uint64_t offset, uint64_t count) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(count);
    ::fcntl(fd_, F_OFD_SETLK, &fl);
}

} // namespace qe
