// The system-call table of the file services.  Layer: platform/os.
#include "platform/os/syscalls.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace os {
namespace {

// open and fcntl take variable arguments, so their addresses do not fit the table's fixed
// signatures; these wrappers do.
int SysOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int SysLock(int fd, int command, struct flock* lock) { return ::fcntl(fd, command, lock); }

long long SysMonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SysPauseMs(long ms) {
    struct timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so a signal does not shorten the pause or start
    // it afresh.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Filled by position: the order must follow the fields of SystemCalls.
const SystemCalls kDefault = {
    SysOpen, ::close, ::read, ::write, ::lseek, ::ftruncate, ::fstat, SysLock, SysMonotonicMs, SysPauseMs,
};

// A copy, so overwriting its slots leaves kDefault intact for RestoreCalls.
SystemCalls g_calls = kDefault;

} // namespace

SystemCalls& Calls() { return g_calls; }
const SystemCalls& DefaultCalls() { return kDefault; }
void RestoreCalls() { g_calls = kDefault; }

} // namespace os
