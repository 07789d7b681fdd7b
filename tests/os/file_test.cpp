// The file services map errno to the system's return codes, emulate share
// modes, keep byte-range locks per handle, refuse reads and writes of ranges
// another handle holds locked, and can be driven into failures through the
// system-call table.
#include "platform/os/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/syscalls.h"
#include "tests/support/testsupport.h"

namespace {

// Opens a file that is there without touching its contents and makes one that is missing, so a
// test need not know which case it meets.
constexpr unsigned long kOpenOrCreate = os::OPEN_EXISTING_OPEN | os::OPEN_NEW_CREATE;
// Denies nothing to others, so that several handles made with this mode can be open on one file at
// the same time.
constexpr unsigned long kReadWriteShared = os::ACCESS_READWRITE | os::SHARE_DENY_NONE;

// Restores the system-call table after each test; gives a clock that only
// moves when a lock wait pauses.
class FileTest : public ::testing::Test {
protected:
    // The counters are static and would otherwise carry their values from one test into the next.
    void SetUp() override {
        now = 0;
        pauses = 0;
    }
    // Runs also when a failed ASSERT leaves a test early, so a slot replaced in one test cannot
    // reach the next one.
    void TearDown() override { os::RestoreCalls(); }

    // A pause adds its length to the clock instead of sleeping, so a wait of 1000 ms ends at once
    // in real time, yet code that measures it sees 1000 ms pass. The lambdas capture nothing and
    // can reach the counters only because these are static.
    static void UseFakeClock() {
        os::Calls().monotonicMs = [] { return now; };
        os::Calls().pauseMs = [](long ms) {
            now += ms;
            ++pauses;
        };
    }

    // Uses EXPECT because ASSERT cannot stand in a function that returns a value; after a failed
    // open the test goes on with whatever handle came back. The caller closes the handle.
    os::HFILE OpenShared(const std::string& path, unsigned long mode = kReadWriteShared) {
        os::HFILE h = 0;
        unsigned long action = 0;
        EXPECT_EQ(0, os::Open(path.c_str(), kOpenOrCreate, mode, 0, os::ATTR_NORMAL, &h, &action))
            << "opening " << path;
        return h;
    }

    static long long now;
    static int pauses;
    tbytest::TempDir dir;
};
long long FileTest::now = 0;
int FileTest::pauses = 0;

TEST_F(FileTest, ErrnoMapsToTheSystemsReturnCodes) {
    const struct {
        int e;
        long code;
    } cases[] = {
        {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},   {EACCES, 5},  {EBADF, 6},   {EROFS, 19},
        {EIO, 29},    {EAGAIN, 33}, {EEXIST, 110}, {ENOSPC, 112}, {ENAMETOOLONG, 206},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, os::CodeOfErrno(c.e)) << "errno " << c.e;
        // The fallback text for unknown codes begins with "No message", as 4711 shows below, so
        // finding it here would mean that a mapped code has no text.
        EXPECT_EQ(std::string::npos, os::ErrorText(c.code).find("No message"))
            << "code " << c.code << " has a text of its own";
    }
    EXPECT_EQ("No message is available for system error 4711.", os::ErrorText(4711));

    // ENOENT alone cannot tell a missing file from a missing directory. With the path at hand the
    // two are told apart: 2 when only the last part is missing, 3 when a directory before it is.
    EXPECT_EQ(2, os::CodeOfPathErrno(ENOENT, dir.file("missing").c_str())) << "directory exists";
    EXPECT_EQ(3, os::CodeOfPathErrno(ENOENT, dir.file("no/such/file").c_str())) << "directory missing";
}

TEST_F(FileTest, OpenActionsAndTheirFailures) {
    const std::string existing = dir.file("existing");
    ASSERT_TRUE(tbytest::WriteFileBytes(existing, "0123456789"));
    const struct {
        const char* what;
        std::string path;
        unsigned long flags;
        unsigned long mode;
        unsigned long size;
        long rc;
        unsigned long action;
        long sizeAfter;   // -1: no file
    } cases[] = {
        {"create a missing file", dir.file("new"), kOpenOrCreate, kReadWriteShared, 0, 0, os::ACTION_CREATED, 0},
        {"create with a size", dir.file("sized"), os::OPEN_NEW_CREATE, kReadWriteShared, 16, 0, os::ACTION_CREATED, 16},
        {"open an existing file", existing, kOpenOrCreate, kReadWriteShared, 0, 0, os::ACTION_EXISTED, 10},
        {"fail when it exists", existing, os::OPEN_NEW_CREATE, kReadWriteShared, 0, 110, 0, 10},
        {"missing, no create", dir.file("none"), os::OPEN_EXISTING_OPEN, kReadWriteShared, 0, 2, 0, -1},
        {"missing directory", dir.file("no/dir/x"), kOpenOrCreate, kReadWriteShared, 0, 3, 0, -1},
        {"no access asked", dir.file("y"), kOpenOrCreate, os::SHARE_DENY_NONE, 0, 87, 0, -1},
        {"replace cuts to the size", existing, os::OPEN_EXISTING_REPLACE, kReadWriteShared, 4, 0, os::ACTION_REPLACED, 4},
    };
    // The order of the rows matters: they share the file "existing", and the last one cuts it from
    // 10 bytes to 4, so rows that expect 10 must come before it. A refused open must leave the
    // action at 0.
    for (const auto& c : cases) {
        os::HFILE h = 0;
        unsigned long action = 0;
        EXPECT_EQ(c.rc, os::Open(c.path.c_str(), c.flags, c.mode, c.size, os::ATTR_NORMAL, &h, &action)) << c.what;
        EXPECT_EQ(c.action, action) << c.what;
        if (c.rc == 0) {
            EXPECT_EQ(0, os::Close(h)) << c.what;
        }
        // The size is taken with stat() after the handle is closed, so it shows what is on disk.
        // The refused rows thereby also prove that no file was made or cut on the way to the
        // error.
        struct stat st;
        long size = stat(c.path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
        EXPECT_EQ(c.sizeAfter, size) << c.what;
    }
}

TEST_F(FileTest, ShareModesAdmitOrRefuseTheSecondOpener) {
    using namespace os;
    // The check runs both ways. A first opener that denies writing refuses a later writer, and a
    // second opener that denies writing is itself refused while the first has write access. Both
    // give 32.
    const struct {
        unsigned long first;
        unsigned long second;
        long rc;
    } cases[] = {
        {ACCESS_READWRITE | SHARE_DENY_READWRITE, ACCESS_READ | SHARE_DENY_NONE, 32},
        {ACCESS_READWRITE | SHARE_DENY_NONE, ACCESS_READWRITE | SHARE_DENY_NONE, 0},
        {ACCESS_READ | SHARE_DENY_WRITE, ACCESS_READ | SHARE_DENY_NONE, 0},
        {ACCESS_READ | SHARE_DENY_WRITE, ACCESS_READWRITE | SHARE_DENY_NONE, 32},
        {ACCESS_READWRITE | SHARE_DENY_NONE, ACCESS_READ | SHARE_DENY_WRITE, 32},
        {ACCESS_WRITE | SHARE_DENY_READ, ACCESS_WRITE | SHARE_DENY_NONE, 0},
        {ACCESS_WRITE | SHARE_DENY_READ, ACCESS_READ | SHARE_DENY_NONE, 32},
        {ACCESS_READ | SHARE_DENY_NONE, ACCESS_READWRITE | SHARE_DENY_READWRITE, 32},
    };
    const std::string path = dir.file("shared");
    // Each round uses the same path, so both handles must be closed before the next one; a handle
    // left open would take part in the next row's decision.
    for (const auto& c : cases) {
        os::HFILE first = OpenShared(path, c.first);
        os::HFILE second = 0;
        unsigned long action = 0;
        EXPECT_EQ(c.rc, os::Open(path.c_str(), kOpenOrCreate, c.second, 0, 0, &second, &action))
            << std::hex << "first 0x" << c.first << " second 0x" << c.second;
        if (c.rc == 0) os::Close(second);
        os::Close(first);
        // The same request is repeated with the first handle gone, which shows that the refusal
        // came from that handle and not from the request itself.
        EXPECT_EQ(0, os::Open(path.c_str(), kOpenOrCreate, c.second, 0, 0, &second, &action))
            << "once the first handle is closed the second opener gets in";
        os::Close(second);
    }
}

TEST_F(FileTest, ReadWriteSeekAndClose) {
    os::HFILE h = OpenShared(dir.file("data"));
    unsigned long n = 0, pos = 0;
    ASSERT_EQ(0, os::Write(h, "abcdefgh", 8, &n));
    EXPECT_EQ(8u, n);
    // Three back from the end of 8 bytes is position 5, so the read of 8 bytes that follows finds
    // only "fgh".
    ASSERT_EQ(0, os::Seek(h, -3, os::ORIGIN_END, &pos));
    EXPECT_EQ(5u, pos);
    char buf[8] = {};
    ASSERT_EQ(0, os::Read(h, buf, 8, &n));
    EXPECT_EQ(3u, n) << "a read at the end is short, not an error";
    EXPECT_EQ("fgh", std::string(buf, n));
    EXPECT_EQ(131, os::Seek(h, -1, os::ORIGIN_START, &pos));
    // The read left the position at 8, so this asks for -92. A target before the start of the file
    // is refused with 131 whichever origin it is counted from.
    EXPECT_EQ(131, os::Seek(h, -100, os::ORIGIN_CURRENT, &pos));
    unsigned long size = 0;
    ASSERT_EQ(0, os::SetFileSize(h, 3));
    ASSERT_EQ(0, os::QueryFileSize(h, &size));
    EXPECT_EQ(3u, size);

    EXPECT_EQ(0, os::Close(h));
    EXPECT_EQ(6, os::Close(h)) << "a closed handle is gone";
    EXPECT_EQ(6, os::Read(h, buf, 1, &n));
    os::HFILE again = OpenShared(dir.file("data"));
    EXPECT_NE(h, again) << "handles are never given out twice";
    os::Close(again);

    os::HFILE ro = 0;
    // The action pointer may be null when the caller does not need to know what was done.
    ASSERT_EQ(0, os::Open(dir.file("data").c_str(), os::OPEN_EXISTING_OPEN, os::ACCESS_READ, 0, 0, &ro, nullptr));
    EXPECT_EQ(5, os::Write(ro, "x", 1, &n)) << "a read-only handle cannot write";
    os::Close(ro);
}

TEST_F(FileTest, LockedRangesRefuseOtherHandlesReadsAndWrites) {
    const std::string path = dir.file("locked");
    os::HFILE holder = OpenShared(path);
    os::HFILE other = OpenShared(path);
    unsigned long n = 0;
    ASSERT_EQ(0, os::Write(holder, "0123456789abcdefghij", 20, &n));
    // SetFileLocks takes the range to unlock first and the range to lock second; a range of length
    // 0 means nothing to do on that side. The range {10, 5} covers bytes 10 to 14, so offset 12
    // lies inside, offset 0 outside, and byte 14 is the last one held.
    const os::FileRange none{0, 0}, range{10, 5};
    const struct {
        unsigned long flags;
        long readAt12;
        long writeAt12;
        long readAt0;
        unsigned long held;
    } cases[] = {
        {os::LOCK_EXCLUSIVE, 33, 33, 0, os::HELD_EXCLUSIVE},
        {os::LOCK_SHARED, 0, 33, 0, os::HELD_SHARED},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, os::SetFileLocks(holder, none, range, 0, c.flags));
        char buf[4];
        unsigned long pos = 0, held = 0;
        os::Seek(other, 12, os::ORIGIN_START, &pos);
        EXPECT_EQ(c.readAt12, os::Read(other, buf, 2, &n)) << "flags " << c.flags;
        // A read that succeeds moves the position. Under the shared lock it would stand at 14 by
        // now, so the seek is repeated to aim the write at 12 in both rows.
        os::Seek(other, 12, os::ORIGIN_START, &pos);
        EXPECT_EQ(c.writeAt12, os::Write(other, "zz", 2, &n)) << "flags " << c.flags;
        os::Seek(other, 0, os::ORIGIN_START, &pos);
        EXPECT_EQ(c.readAt0, os::Read(other, buf, 4, &n)) << "bytes outside the range are free";
        os::Seek(holder, 12, os::ORIGIN_START, &pos);
        EXPECT_EQ(0, os::Write(holder, "yy", 2, &n)) << "the holder itself may write";
        EXPECT_EQ(0, os::QueryLock(other, os::FileRange{14, 1}, &held));
        EXPECT_EQ(c.held, held) << "flags " << c.flags;
        EXPECT_EQ(0, os::QueryLock(holder, os::FileRange{14, 1}, &held));
        EXPECT_EQ(os::HELD_NONE, held) << "a handle's own locks are not another's";
        // Releases the range so that the next row's lock is the only one in force.
        ASSERT_EQ(0, os::SetFileLocks(holder, range, none, 0, 0));
    }
    os::Close(other);
    os::Close(holder);
}

TEST_F(FileTest, LockRequestsWaitUpToTheirTimeOut) {
    UseFakeClock();
    const std::string path = dir.file("wait");
    os::HFILE holder = OpenShared(path);
    os::HFILE waiter = OpenShared(path);
    const os::FileRange none{0, 0}, header{0, 8};
    ASSERT_EQ(0, os::SetFileLocks(holder, none, header, 0, os::LOCK_EXCLUSIVE));

    // The holder never lets go during this call, so only the fake clock can end it; each pause
    // moves the time towards the limit of 1000.
    EXPECT_EQ(33, os::SetFileLocks(waiter, none, header, 1000, os::LOCK_EXCLUSIVE));
    EXPECT_EQ(1000, now) << "the waiter gave up exactly at its time-out";
    EXPECT_GT(pauses, 1) << "the lock was tried again in between";
    now = 0;
    pauses = 0;
    EXPECT_EQ(33, os::SetFileLocks(waiter, none, header, 0, os::LOCK_SHARED));
    EXPECT_EQ(0, pauses) << "no wait without a time-out";

    // A third handle on the same file closes: the holder keeps its lock.
    os::HFILE third = OpenShared(path);
    // Ordinary POSIX record locks belong to the process and are dropped when it closes any
    // descriptor of the file. The holder's lock must outlive that.
    ASSERT_EQ(0, os::Close(third));
    EXPECT_EQ(33, os::SetFileLocks(waiter, none, header, 0, os::LOCK_SHARED)) << "closing another handle dropped the lock";

    // Unlock and lock in one call: the waiter gets in once the range is free.
    ASSERT_EQ(0, os::SetFileLocks(holder, header, os::FileRange{100, 1}, 0, os::LOCK_SHARED));
    // The holder still has byte 100 locked, but only overlapping ranges conflict, so bytes 0 to 7
    // can be taken exclusively.
    EXPECT_EQ(0, os::SetFileLocks(waiter, none, header, 1000, os::LOCK_EXCLUSIVE));
    EXPECT_EQ(0, os::SetFileLocks(waiter, none, os::FileRange{100, 1}, 0, os::LOCK_SHARED)) << "shared locks share";
    EXPECT_EQ(87, os::SetFileLocks(waiter, none, os::FileRange{1UL << 62, 1}, 0, 0)) << "the share-mode bytes are reserved";
    os::Close(waiter);
    os::Close(holder);
}

// Write slot that fails with errno after letting `allowed` bytes through.
int g_allowBytes = 0;
int g_failErrno = 0;
// With 3 bytes allowed and 6 asked for, the first call writes 3 and the second fails with
// g_failErrno. The bytes go through DefaultCalls(), since Calls().write is this function itself
// while it is installed.
ssize_t LimitedWrite(int fd, const void* buffer, size_t count) {
    if (g_allowBytes <= 0) {
        errno = g_failErrno;
        return -1;
    }
    size_t n = count < static_cast<size_t>(g_allowBytes) ? count : static_cast<size_t>(g_allowBytes);
    g_allowBytes -= static_cast<int>(n);
    return os::DefaultCalls().write(fd, buffer, n);
}

TEST_F(FileTest, FailedWritesReportCodesAndShortCounts) {
    os::HFILE h = OpenShared(dir.file("faults"));
    os::Calls().write = LimitedWrite;
    const struct {
        int allow;
        int e;
        long rc;
        unsigned long actual;
    } cases[] = {
        {0, EIO, 29, 0},       // a device error
        {3, ENOSPC, 0, 3},     // a full disk is told by the count
        {0, EROFS, 19, 0},
        {2, EIO, 29, 2},       // part written, then an error
    };
    for (const auto& c : cases) {
        g_allowBytes = c.allow;
        g_failErrno = c.e;
        // Starts at a value no row expects, so a Write that fails without setting the count is
        // noticed.
        unsigned long n = 99;
        EXPECT_EQ(c.rc, os::Write(h, "abcdef", 6, &n)) << "errno " << c.e;
        EXPECT_EQ(c.actual, n) << "errno " << c.e;
    }
    os::RestoreCalls();
    os::Close(h);
}

TEST_F(FileTest, AFailedCloseStillReleasesTheHandle) {
    os::HFILE h = OpenShared(dir.file("close"));
    // The descriptor is really closed first, so the test leaks none; errno is set afterwards
    // because the real call may change it.
    os::Calls().close = [](int fd) {
        os::DefaultCalls().close(fd);
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(29, os::Close(h));
    os::RestoreCalls();
    EXPECT_EQ(6, os::Close(h)) << "the handle is gone even though close() failed";
}

TEST_F(FileTest, MakeParentDirectories) {
    const std::string path = dir.file("a/b/c/file.ini");
    // The last part of the path is taken as the file's name, so only a, a/b and a/b/c are made.
    ASSERT_EQ(0, os::MakeParentDirectories(path));
    struct stat st;
    EXPECT_EQ(0, stat(dir.file("a/b/c").c_str(), &st)) << "every missing directory was made";
    EXPECT_NE(0, stat(path.c_str(), &st)) << "the file itself is not made";
    EXPECT_EQ(0, os::MakeParentDirectories(path)) << "existing directories are fine";
    ASSERT_TRUE(tbytest::WriteFileBytes(dir.file("plain"), "x"));
    EXPECT_EQ(3, os::MakeParentDirectories(dir.file("plain/sub/f"))) << "a file in the way";
}

} // namespace
