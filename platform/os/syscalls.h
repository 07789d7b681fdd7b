// The table of system calls through which the file services reach the kernel.
// Layer: platform/os; calls only the C library.
//
// Every file operation of this layer calls the kernel through this table, so
// that a test can put its own function in a slot: fail the k-th write, end the
// process in the middle of an update, tear a write after a few bytes, or run
// the lock waits on a clock of its own.  The program itself never changes the
// table.  Not thread-safe by design: the system has one thread, and a test
// changes the table only while no file operation runs.
#pragma once

#include <cstddef>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace os {

struct SystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*ftruncate)(int fd, off_t length);
    int (*fstat)(int fd, struct stat* st);
    // fcntl with one of the open-file-description lock commands.
    int (*lock)(int fd, int command, struct flock* lock);
    // Milliseconds of a monotonic clock, and a pause of that many: the waits
    // between the attempts of a lock with a time-out.
    long long (*monotonicMs)();
    void (*pauseMs)(long ms);
};

// The table in use; a test may overwrite its slots.
SystemCalls& Calls();

// The table as the program starts with it.
const SystemCalls& DefaultCalls();

// Puts every slot back to its default.
void RestoreCalls();

} // namespace os
