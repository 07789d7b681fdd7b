// The file wrapper reports each failed call with the operation and the
// system's text, tells short reads and writes apart, and closes its file once
// and only once.
#include "foundation/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "foundation/errors.h"
#include "platform/os/syscalls.h"
#include "tests/support/testsupport.h"

namespace {

// Drives KVFILE against real files in a temporary directory and checks the returned codes, the
// error texts and the byte counts. Most failures come from real conditions, such as a lock held
// through another handle; a full disk and a failing close are produced by replacing single entries
// of the table that os::Calls gives. The replacements pass on to os::DefaultCalls, so the files
// and descriptors really change. The table is shared, so it must be restored before other tests
// run.
constexpr unsigned long kOpenOrCreate = os::OPEN_EXISTING_OPEN | os::OPEN_NEW_CREATE;
// Denies nothing to other handles, so a test can open the same file twice; the lock cases need
// that.
constexpr unsigned long kShared = os::ACCESS_READWRITE | os::SHARE_DENY_NONE;
// Denies others both reading and writing, so a second open works only after the first handle is
// closed.
constexpr unsigned long kAlone = os::ACCESS_READWRITE | os::SHARE_DENY_READWRITE;

class KVFileTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    // Undoes replaced system calls even when an ASSERT ended the test early. It runs before the
    // fixture's directory member is destroyed.
    void TearDown() override {
        os::RestoreCalls();
        ClearError();
    }
    long OpenFile(KVFILE& f, const std::string& name, unsigned long mode = kShared,
                  unsigned long flags = kOpenOrCreate) {
        unsigned long action = 0;
        return f.Open(dir.file(name).c_str(), &action, 0, os::ATTR_NORMAL, flags, mode, nullptr);
    }
    tbytest::TempDir dir;
};

TEST_F(KVFileTest, FailuresNameTheOperationAndGiveTheSystemsText) {
    ASSERT_TRUE(tbytest::WriteFileBytes(dir.file("data"), "abc"));
    KVFILE holder;
    ASSERT_EQ(0, OpenFile(holder, "data"));
    // The lock covers bytes 0 to 2, the whole file, and holder keeps it through all the cases.
    // Each locked-range case opens the file a second time and runs into it, even the one that asks
    // for byte 1 alone.
    ASSERT_EQ(0, holder.Lock(0, 3, 0, os::LOCK_EXCLUSIVE));

    const struct {
        const char* what;
        std::function<long(KVFILE&)> call;
        const char* message;
    } cases[] = {
        {"open a missing file",
         [&](KVFILE& f) { return OpenFile(f, "missing", kShared, os::OPEN_EXISTING_OPEN); },
         "Error opening file.\n\nThe file cannot be found."},
        {"read a locked range",
         [&](KVFILE& f) {
             char b[3];
             unsigned long n;
             // The read is tried only when the open worked; -1 marks a failed open, whose error
             // text is also not the one the case expects.
             return OpenFile(f, "data") ? -1 : f.Read(b, 3, &n);
         },
         "Error reading from file.\n\nAnother process has locked a part of the file."},
        {"write a locked range",
         [&](KVFILE& f) {
             unsigned long n;
             return OpenFile(f, "data") ? -1 : f.Write("xyz", 3, &n);
         },
         "Error writing to file.\n\nAnother process has locked a part of the file."},
        {"lock a locked range",
         [&](KVFILE& f) { return OpenFile(f, "data") ? -1 : f.Lock(1, 1, 0, os::LOCK_SHARED); },
         "Error setting file locks.\n\nAnother process has locked a part of the file."},
        {"seek before the start",
         [&](KVFILE& f) {
             unsigned long pos;
             return OpenFile(f, "data") ? -1 : f.SetFilePtr(-1, os::ORIGIN_START, &pos);
         },
         "Error setting file position.\n\nThe file position would lie before the start of the file."},
        {"close a file that is not open", [](KVFILE& f) { return f.Close(); },
         "Error closing file.\n\nThe file handle is not valid."},
    };
    for (const auto& c : cases) {
        // A fresh wrapper for each case, so no open file or position carries over; the last case
        // needs one that was never opened.
        KVFILE f;
        EXPECT_EQ(ERROR_FREE_MESSAGE, c.call(f)) << c.what;
        EXPECT_STREQ(c.message, GetErrorText()) << c.what;
        ClearError();
    }
}

TEST_F(KVFileTest, ShortReadsAndWrites) {
    KVFILE f;
    ASSERT_EQ(0, OpenFile(f, "short"));
    unsigned long n = 0, pos = 0;
    ASSERT_EQ(0, f.Write("hello", 5, &n));
    ASSERT_EQ(0, f.GetPos(&pos));
    EXPECT_EQ(5u, pos);
    ASSERT_EQ(0, f.SetFilePtr(1, os::ORIGIN_START, &pos));
    char buf[8] = {};
    // The position is 1 in a file of 5 bytes, so 4 of the 8 bytes asked for arrive. The count is
    // set although the call returns an error, so a caller can still use those bytes.
    EXPECT_EQ(ERR_END_OF_FILE, f.Read(buf, 8, &n)) << "reading past the end";
    EXPECT_STREQ("End of file reached.", GetErrorText());
    EXPECT_EQ(4u, n);
    EXPECT_EQ("ello", std::string(buf, n));

    // The disk takes two more bytes, then is full.
    static size_t room;
    room = 2;
    // Takes at most room bytes and hands them to the real write. Of the 5 bytes of "world" the
    // first call takes 2, which brings room to 0; a further call would fail with ENOSPC. The
    // lambda captures nothing, which is why room is static.
    os::Calls().write = [](int fd, const void* b, size_t count) -> ssize_t {
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        size_t n = count < room ? count : room;
        room -= n;
        return os::DefaultCalls().write(fd, b, n);
    };
    EXPECT_EQ(ERROR_FREE_MESSAGE, f.Write("world", 5, &n));
    // A partly written block has its own message, without the blank line and system text of the
    // failed calls above.
    EXPECT_STREQ("Error writing to file.  Out of disk space.", GetErrorText());
    EXPECT_EQ(2u, n);
}

TEST_F(KVFileTest, TheFileIsClosedOnceAndOnlyOnce) {
    {
        KVFILE f;
        ASSERT_EQ(0, OpenFile(f, "alone", kAlone));
    }
    KVFILE again;
    ASSERT_EQ(0, OpenFile(again, "alone", kAlone)) << "destroying the wrapper closed its file";
    ASSERT_EQ(0, again.Close());
    EXPECT_EQ(0u, again.handle);

    // close() reports an error after releasing the descriptor: the handle
    // stays set, and neither a second Close nor the destructor may close the
    // descriptor that the next open is given.
    auto failing = std::make_unique<KVFILE>();
    ASSERT_EQ(0, OpenFile(*failing, "first"));
    os::Calls().close = [](int fd) {
        os::DefaultCalls().close(fd);
        errno = EIO;
        return -1;
    };
    EXPECT_EQ(ERROR_FREE_MESSAGE, failing->Close());
    EXPECT_STREQ("Error closing file.\n\nThe device reported an input or output error.", GetErrorText());
    EXPECT_NE(0u, failing->handle) << "a failed close leaves the handle set";
    // The real close is back before the second attempt, so a repeated close would hit a live
    // descriptor and not the replacement.
    os::RestoreCalls();

    KVFILE other;
    // POSIX gives an open the lowest free descriptor, so this file normally gets the number just
    // released.
    ASSERT_EQ(0, OpenFile(other, "second"));
    EXPECT_EQ(ERROR_FREE_MESSAGE, failing->Close()) << "the closed handle is not closed again";
    // Runs the destructor while other is still open, which is why this wrapper is held by a
    // pointer.
    failing.reset();
    unsigned long n = 0;
    EXPECT_EQ(0, other.Write("still open", 10, &n)) << "the other file's descriptor survived";
    EXPECT_EQ(10u, n);
}

} // namespace
