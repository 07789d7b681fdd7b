// Return codes and their message texts.  Layer: platform/os.
#include "platform/os/oserror.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace os {

// Several errno values share one code, so the way back from a code to its errno is lost. A value
// without a case, EINTR among them, ends as RC_GENERAL_FAILURE.
long CodeOfErrno(int e) {
    switch (e) {
    case 0: return RC_OK;
    case ENOENT: return RC_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP: return RC_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return RC_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return RC_ACCESS_DENIED;
    case EBADF: return RC_INVALID_HANDLE;
    case ENOMEM: return RC_NOT_ENOUGH_MEMORY;
    case EROFS: return RC_WRITE_PROTECTED;
    case EIO: return RC_IO_FAULT;
    case EBUSY:
    case ETXTBSY: return RC_SHARING_VIOLATION;
    case EAGAIN: return RC_LOCK_VIOLATION;
    case EINVAL: return RC_INVALID_PARAMETER;
    case EPIPE: return RC_BROKEN_PIPE;
    // The same code CreateTemporary returns once all its names were taken.
    case EEXIST: return RC_OPEN_FAILED;
    // A used-up quota and a file over the size limit are reported like a full disk.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return RC_DISK_FULL;
    case ESPIPE: return RC_SEEK_ON_DEVICE;
    case ENAMETOOLONG: return RC_FILENAME_TOO_LONG;
    case ENOSYS:
    case EOPNOTSUPP: return RC_INVALID_FUNCTION;
    default: return RC_GENERAL_FAILURE;
    }
}

long CodeOfPathErrno(int e, const char* path) {
    // Only ENOENT leaves open whether the file or its directory is missing; every other value is
    // translated directly.
    if (e != ENOENT || !path) return CodeOfErrno(e);
    std::string dir(path);
    size_t slash = dir.find_last_of('/');
    if (slash == std::string::npos) return RC_FILE_NOT_FOUND;   // the current directory
    // Cuts the path down to its directory: "/a/b/c.txt" has its last slash at 4 and becomes
    // "/a/b". For "/c.txt" the slash is at 0, and one character is kept so that the root remains
    // instead of an empty string.
    dir.resize(slash == 0 ? 1 : slash);
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one. It may change errno,
    // which does no harm because e was passed by value.
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return RC_FILE_NOT_FOUND;
    return RC_PATH_NOT_FOUND;
}

// RC_OK has no case either, so code 0 gets the fallback sentence; ask for a text only after a
// failure.
std::string ErrorText(long code) {
    switch (code) {
    case RC_INVALID_FUNCTION: return "The function is not supported.";
    case RC_FILE_NOT_FOUND: return "The file cannot be found.";
    case RC_PATH_NOT_FOUND: return "The path cannot be found.";
    case RC_TOO_MANY_OPEN_FILES: return "Too many files are open.";
    case RC_ACCESS_DENIED: return "Access to the file is denied.";
    case RC_INVALID_HANDLE: return "The file handle is not valid.";
    case RC_NOT_ENOUGH_MEMORY: return "There is not enough memory to complete the request.";
    case RC_WRITE_PROTECTED: return "The disk is write-protected.";
    case RC_IO_FAULT: return "The device reported an input or output error.";
    case RC_GENERAL_FAILURE: return "The system could not complete the request.";
    case RC_SHARING_VIOLATION: return "Another process is using the file in a way that excludes this use.";
    case RC_LOCK_VIOLATION: return "Another process has locked a part of the file.";
    case RC_INVALID_PARAMETER: return "A parameter is not valid.";
    case RC_BROKEN_PIPE: return "The other end of the pipe has been closed.";
    case RC_OPEN_FAILED: return "The file could not be opened or created.";
    case RC_DISK_FULL: return "There is not enough space on the disk.";
    case RC_NEGATIVE_SEEK: return "The file position would lie before the start of the file.";
    case RC_SEEK_ON_DEVICE: return "The file position cannot be set on a device or pipe.";
    case RC_FILENAME_TOO_LONG: return "The file name is too long.";
    default: break;
    }
    // The sentence with the longest 64-bit number takes 63 bytes with its NUL, so 80 never cuts
    // it.
    char text[80];
    std::snprintf(text, sizeof text, "No message is available for system error %ld.", code);
    return text;
}

} // namespace os
