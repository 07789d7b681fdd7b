// Return codes of the operating-system layer and their message texts.
// Layer: platform/os; calls only the C library.
//
// Every service of this layer answers with a return code: 0 for success, else
// one of the codes below.  The numbering is the one the system's messages key
// on (a missing file is 2, a lock conflict 33, a full disk 112 ...), so callers
// choose their message by code.  errno values are turned into codes here and
// nowhere else.
#pragma once

#include <string>

namespace os {

constexpr long RC_OK = 0;
constexpr long RC_INVALID_FUNCTION = 1;
constexpr long RC_FILE_NOT_FOUND = 2;
constexpr long RC_PATH_NOT_FOUND = 3;
constexpr long RC_TOO_MANY_OPEN_FILES = 4;
constexpr long RC_ACCESS_DENIED = 5;
constexpr long RC_INVALID_HANDLE = 6;
constexpr long RC_NOT_ENOUGH_MEMORY = 8;
constexpr long RC_WRITE_PROTECTED = 19;
constexpr long RC_IO_FAULT = 29;            // the device failed to read or write
constexpr long RC_GENERAL_FAILURE = 31;     // any errno without a code of its own
constexpr long RC_SHARING_VIOLATION = 32;
constexpr long RC_LOCK_VIOLATION = 33;
constexpr long RC_INVALID_PARAMETER = 87;
constexpr long RC_BROKEN_PIPE = 109;
constexpr long RC_OPEN_FAILED = 110;        // also: the file exists and must not
constexpr long RC_DISK_FULL = 112;
constexpr long RC_NEGATIVE_SEEK = 131;
constexpr long RC_SEEK_ON_DEVICE = 132;
constexpr long RC_FILENAME_TOO_LONG = 206;

// The return code of an errno value (EINTR is the caller's to retry).
long CodeOfErrno(int e);

// As CodeOfErrno, for a call that named path: a missing file is 2 when its
// directory exists and 3 when the directory is missing too.
long CodeOfPathErrno(int e, const char* path);

// The system's message text for a return code: one sentence of our own per
// code, or "No message is available for system error N." for a code without
// one.
std::string ErrorText(long code);

} // namespace os
