// Two processes on one record file: the header lock waits up to its
// time-out, a designer's record lock makes the other process's save fail at
// once without anything being written, and closing one handle of a process
// never drops the locks of another.
#include "foundation/datafile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/errors.h"
#include "foundation/file.h"
#include "platform/os/file.h"
#include "platform/os/syscalls.h"
#include "tests/foundation/datafile_fixture.h"
#include "tests/support/testsupport.h"

namespace {

using dftest::LIVE;
using dftest::Record;

// A clock that moves only when a lock wait pauses; the pause can run an
// action at its n-th call (to let the other process release its lock).
long long g_now = 0;
int g_pauses = 0;
// Counted from 1: the pause hook increments g_pauses before it compares, so 0 never matches and
// the action stays off.
int g_actAt = 0;
std::function<void()> g_action;
int g_writes = 0;

// The tests that use a Channel take turns with their child process by one-byte messages. Each side
// blocks until the other's byte arrives, so the order in which locks are taken and released does
// not depend on how fast either process runs.
class DataFileLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearError();
        path = dir.file("shared.tby");
        ASSERT_TRUE(tbytest::WriteFileBytes(path, Start()));
        g_now = 0;
        g_pauses = 0;
        g_actAt = 0;
        g_action = nullptr;
        g_writes = 0;
        // Time stands still except inside pauseMs, so g_now reads as the total of the pauses asked
        // for. A wait that went round without pausing would never reach its time-out.
        os::Calls().monotonicMs = [] { return g_now; };
        os::Calls().pauseMs = [](long ms) {
            g_now += ms;
            if (++g_pauses == g_actAt && g_action) g_action();
        };
        // Counts the writes of this process and passes them on, so the file really changes. A
        // forked child counts in its own copy of g_writes.
        os::Calls().write = [](int fd, const void* b, size_t n) {
            ++g_writes;
            return os::DefaultCalls().write(fd, b, n);
        };
    }
    void TearDown() override {
        os::RestoreCalls();
        // The actions capture locals of the test by reference, and those are gone by now.
        g_action = nullptr;
        ClearError();
    }
    // Each record is exactly full: 20 bytes of header, 6 of data and 4 of trailer make 30. With 8
    // bytes of file header, form-1 lies at 8 and form-2 at 38, the positions used throughout. Any
    // longer text no longer fits where the record stands.
    static std::string Start() {
        return dftest::FileHeader(0) + Record(LIVE, 0, 3, 30, "form-1") + Record(LIVE, 0, 3, 30, "form-2");
    }
    tbytest::TempDir dir;
    std::string path;
};

TEST_F(DataFileLockTest, HeaderLockWaitsUpToItsTimeOut) {
    dftest::Channel ch;
    // The other process holds the header, as it does while it inserts.
    pid_t child = dftest::Spawn([&] {
        // The fork copied the replaced calls; the child needs the real ones again.
        os::RestoreCalls();
        os::HFILE h = 0;
        if (os::Open(path.c_str(), os::OPEN_EXISTING_OPEN, os::ACCESS_READWRITE, 0, 0, &h, nullptr)) return 1;
        // The first range is the one to unlock, the second the one to lock. Here nothing is
        // released and the 8 bytes of the file header are taken; the later call swaps the two to
        // let go.
        if (os::SetFileLocks(h, os::FileRange{0, 0}, os::FileRange{0, 8}, 0, os::LOCK_EXCLUSIVE)) return 2;
        ch.TellParent('L');
        if (ch.FromParent() != 'R') return 3;
        if (os::SetFileLocks(h, os::FileRange{0, 8}, os::FileRange{0, 0}, 0, 0)) return 4;
        ch.TellParent('U');
        return 0;
    });
    // Nothing may be opened before the child holds the lock, or the open could win the race.
    ASSERT_EQ('L', ch.FromChild());

    KVDATAFILE f;
    EXPECT_EQ(ERROR_FREE_MESSAGE, f.Open(path.c_str(), 0, 0)) << "opening waits for the header too";
    EXPECT_STREQ("Error locking data in file.", GetErrorText());
    EXPECT_EQ(1000, g_now) << "the open gave up at its time-out";
    EXPECT_EQ(0u, f.handle);

    // This time the other process lets go after a few attempts: the open
    // waits for it and gets in.
    g_now = 0;
    // The failed open has already counted pauses; without this reset the third pause of the next
    // open would not be number 3.
    g_pauses = 0;
    g_actAt = 3;
    // Runs inside the third pause and returns only after the child has reported the unlock. The
    // next attempt therefore finds the header free, which is why exactly 3 pauses are expected.
    g_action = [&] {
        ch.TellChild('R');
        ch.FromChild();
    };
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0)) << GetErrorText();
    EXPECT_LT(g_now, 1000) << "the lock came free within the time-out";
    EXPECT_EQ(3, g_pauses);
    // The exit code names the step that failed in the child; 0 means it went through all of them.
    EXPECT_EQ(0, dftest::Wait(child));

    // Held again by another process: every change of the layout waits and gives up.
    dftest::Channel again;
    child = dftest::Spawn([&] {
        os::RestoreCalls();
        os::HFILE h = 0;
        if (os::Open(path.c_str(), os::OPEN_EXISTING_OPEN, os::ACCESS_READWRITE, 0, 0, &h, nullptr)) return 1;
        if (os::SetFileLocks(h, os::FileRange{0, 0}, os::FileRange{0, 8}, 0, os::LOCK_EXCLUSIVE)) return 2;
        again.TellParent('L');
        again.FromParent();
        return 0;
    });
    ASSERT_EQ('L', again.FromChild());
    // The old action talks to the first child, which has ended, so it must not run again.
    g_actAt = 0;
    const struct {
        const char* what;
        std::function<long()> call;
    } changes[] = {
        {"insert", [&] { return f.InsertRec(3, "form-3", 6); }},
        {"update", [&] { return f.SetPos(8) ? -1 : f.UpdateRec(3, "form-1b", 7); }},
        {"delete", [&] { return f.SetPos(8) ? -1 : f.DeleteRec(); }},
    };
    for (const auto& c : changes) {
        // Set back for each change, so that each one is seen to wait its own full 1000 ms.
        g_now = 0;
        g_writes = 0;
        EXPECT_EQ(ERROR_FREE_MESSAGE, c.call()) << c.what;
        EXPECT_STREQ("Error locking data in file.", GetErrorText()) << c.what;
        EXPECT_EQ(1000, g_now) << c.what;
        EXPECT_EQ(0, g_writes) << c.what << " wrote nothing";
        ClearError();
    }
    again.TellChild('Q');
    EXPECT_EQ(0, dftest::Wait(child));
    // Compares the whole file, the update count in its header included.
    EXPECT_EQ(Start(), tbytest::ReadFileBytes(path));
}

TEST_F(DataFileLockTest, ADesignersLockMakesTheOthersSaveFailAtOnce) {
    dftest::Channel ch;
    // The other process opens form-1 in its designer (shared lock), later
    // saves it (exclusive lock), then closes the designer.
    pid_t child = dftest::Spawn([&] {
        os::RestoreCalls();
        KVDATAFILE f;
        KVSTRING rec;
        if (f.Open(path.c_str(), 0, 0) || f.SetPos(8) || f.GetRec(rec, 1, 0, 1000)) return 1;
        ch.TellParent('D');
        ch.FromParent();
        // The shared lock is released before the exclusive one is asked for. The test waits for
        // 'X', so it does not try anything in the moment between the two.
        if (f.UnlockRec(8) || f.SetPos(8) || f.GetRec(rec, 1, 1, 0)) return 2;
        ch.TellParent('X');
        ch.FromParent();
        if (f.UnlockRec(8)) return 3;
        ch.TellParent('U');
        ch.FromParent();
        return 0;
    });
    ASSERT_EQ('D', ch.FromChild());

    KVDATAFILE f;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0));
    KVSTRING rec;
    // A refused lock or delete is reported as a write error, a refused read as a read error,
    // though nothing is written in either case.
    const std::string refusedWrite = "Error writing to file.  Lock violation.";
    const std::string refusedRead = "Error reading from file.  Lock violation.";
    struct Attempt {
        const char* what;
        std::function<long()> call;
        std::string message;   // empty: succeeds
        bool waits = false;    // waits for its time-out before it gives up
    };
    auto check = [&](const Attempt& a, const char* phase) {
        g_now = 0;
        g_pauses = 0;
        g_writes = 0;
        // Positions afresh each time, because an attempt may leave the file elsewhere, as the one
        // on the other form at 38 does.
        long rc = f.SetPos(8) ? -1 : a.call();
        if (a.message.empty()) {
            EXPECT_EQ(0, rc) << phase << ", " << a.what << ": " << GetErrorText();
        } else {
            EXPECT_EQ(ERROR_FREE_MESSAGE, rc) << phase << ", " << a.what;
            EXPECT_EQ(a.message, GetErrorText()) << phase << ", " << a.what;
        }
        if (a.waits) {
            EXPECT_EQ(1000, g_now) << phase << ", " << a.what << ": waited for the save up to the time-out";
        } else {
            EXPECT_EQ(0, g_pauses) << phase << ", " << a.what << ": answered at once, without waiting";
        }
        EXPECT_EQ(0, g_writes) << phase << ", " << a.what << ": nothing was written";
        ClearError();
    };
    // Plain reading stays possible beside the designer's lock, but a second designer is refused
    // although it asks with the same arguments as the first. The last row gives 0 only if all
    // three of its calls succeed, and it releases record 38 so that no lock of this process is
    // left over.
    const Attempt whileDesigned[] = {
        {"save it", [&] { return f.GetRec(rec, 1, 1, 0); }, refusedWrite},
        {"open it in a designer too", [&] { return f.GetRec(rec, 1, 0, 1000); }, refusedWrite},
        {"delete it", [&] { return f.DeleteRec(); }, refusedWrite},
        {"read it", [&] { return f.GetRec(rec, 0, 0, 0); }, ""},
        {"design another form", [&] { return f.SetPos(38) || f.GetRec(rec, 1, 0, 1000) || f.UnlockRec(38); }, ""},
    };
    for (const Attempt& a : whileDesigned) check(a, "while designed");
    ASSERT_EQ(0, f.SetPos(8));
    ASSERT_EQ(0, f.GetRec(rec, 0, 0, 0));
    EXPECT_STREQ("form-1", rec.Str()) << "the refused changes left the record as it was";

    ch.TellChild('S');
    ASSERT_EQ('X', ch.FromChild());
    // A read waits for the save (here it never ends); a lock fails at once.
    const Attempt whileSaved[] = {
        {"read it", [&] { return f.GetRec(rec, 0, 0, 0); }, refusedRead, true},
        {"walk to it", [&] { return f.GetFirstRec(3, rec, 0, 0, 0); }, refusedRead, true},
        {"save it", [&] { return f.GetRec(rec, 1, 1, 0); }, refusedRead},
    };
    // form-1 is the first record of type 3, so the walk meets the locked record at its very first
    // step.
    for (const Attempt& a : whileSaved) check(a, "while saved");

    ch.TellChild('C');
    // The child has unlocked but lives on until 'Q', so it is the unlock, not the end of the
    // process, that lets the save through.
    ASSERT_EQ('U', ch.FromChild());
    ASSERT_EQ(0, f.SetPos(8));
    ASSERT_EQ(0, f.GetRec(rec, 1, 1, 0)) << "once the designer is closed the save goes through: " << GetErrorText();
    // The 12 characters need 20 + 12 + 4 = 36 bytes and the record has 30, so it has to move. The
    // new place is therefore asked for with GetPos, while UnlockRec still names 8, where the lock
    // was taken.
    ASSERT_EQ(0, f.UpdateRec(3, "form-1 saved", 12)) << GetErrorText();
    unsigned long pos = 0;
    f.GetPos(&pos);
    EXPECT_EQ(0, f.UnlockRec(8));
    ch.TellChild('Q');
    EXPECT_EQ(0, dftest::Wait(child));
    ASSERT_EQ(0, f.SetPos(pos));
    ASSERT_EQ(0, f.GetRec(rec, 0, 0, 0));
    EXPECT_STREQ("form-1 saved", rec.Str());
}

TEST_F(DataFileLockTest, AReadWaitsForASaveInProgress) {
    dftest::Channel ch;
    // The other process saves form-2: it holds the record exclusively, and
    // rewrites it once this process's read has started waiting.
    pid_t child = dftest::Spawn([&] {
        os::RestoreCalls();
        KVDATAFILE f;
        KVSTRING rec;
        if (f.Open(path.c_str(), 0, 0) || f.SetPos(38) || f.GetRec(rec, 1, 1, 0)) return 1;
        ch.TellParent('X');
        if (ch.FromParent() != 'W') return 2;
        // This text needs 36 bytes as well, so form-2 leaves its place while the other process is
        // in the middle of its walk.
        if (f.UpdateRec(3, "form-2 saved", 12) || f.UnlockRec(38)) return 3;
        ch.TellParent('S');
        return 0;
    });
    ASSERT_EQ('X', ch.FromChild());
    g_actAt = 2;
    // Waiting for 'S' keeps the read inside its pause until the record is both rewritten and
    // unlocked.
    g_action = [&] {
        ch.TellChild('W');
        ch.FromChild();
    };
    KVDATAFILE f;
    KVSTRING rec;
    ASSERT_EQ(0, f.Open(path.c_str(), 0, 0)) << GetErrorText();
    std::string names;
    long rc = f.GetFirstRec(3, rec, 0, 0, 0);
    while (rc == 0) {
        names += std::string(rec.Str()) + ";";
        rc = f.GetNextRec(3, rec, 0, 0, 0);
    }
    EXPECT_EQ(ERR_END_OF_FILE, rc) << GetErrorText();
    // Each form must appear once: the moved record is neither skipped nor read twice, nor seen
    // with its old text.
    EXPECT_EQ("form-1;form-2 saved;", names) << "the walk waited for the save and read what it wrote";
    EXPECT_GE(g_pauses, 2);
    EXPECT_LT(g_now, 1000) << "within the time-out";
    EXPECT_EQ(0, dftest::Wait(child));
}

TEST_F(DataFileLockTest, NoLockIsLostWhenAnotherHandleCloses) {
    // Real clock and pauses from here on; this test counts neither.
    os::RestoreCalls();
    KVDATAFILE designer;
    KVSTRING rec;
    ASSERT_EQ(0, designer.Open(path.c_str(), 0, 0));
    ASSERT_EQ(0, designer.SetPos(8));
    ASSERT_EQ(0, designer.GetRec(rec, 1, 0, 1000));
    {
        // Other handles of the same process on the same file come and go.
        KVDATAFILE browser;
        // With ordinary POSIX record locks, closing any descriptor of a file drops all the locks
        // the process holds on that file. The handles in this block would show such a loss:
        // browser is closed explicitly, cache goes out of scope.
        ASSERT_EQ(0, browser.Open(path.c_str(), 0, 0));
        ASSERT_EQ(0, browser.GetFirstRec(3, rec, 0, 0, 0));
        ASSERT_EQ(0, browser.Close());
        KVFILE cache;
        unsigned long action = 0;
        ASSERT_EQ(0, cache.Open(path.c_str(), &action, 0, 0, os::OPEN_EXISTING_OPEN, os::ACCESS_READ, nullptr));
    }
    // Tries the save from a fresh process and gives its exit code: 0 when the lock was granted, 1
    // when it was refused as a lock violation, 10 when opening or positioning failed, 11 for
    // another error. The child leaves by _exit, so its inherited copy of designer is not destroyed
    // there.
    auto otherSaves = [&] {
        return dftest::Wait(dftest::Spawn([&] {
            KVDATAFILE f;
            KVSTRING r;
            if (f.Open(path.c_str(), 0, 0) || f.SetPos(8)) return 10;
            if (f.GetRec(r, 1, 1, 0) == 0) return 0;
            return std::string(GetErrorText()) == "Error writing to file.  Lock violation." ? 1 : 11;
        }));
    };
    EXPECT_EQ(1, otherSaves()) << "the designer's lock held after the other handles closed";
    ASSERT_EQ(0, designer.UnlockRec(8));
    // The same attempt now succeeds, which shows that the refusal before came from the designer's
    // lock alone.
    EXPECT_EQ(0, otherSaves()) << "released, the record can be saved";
}

} // namespace
