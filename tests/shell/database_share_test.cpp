// The application file under several processes, kills and damage: an
// update with an out-of-date record number never writes over another
// object, a save keeps its designer's lock, a store killed between writing
// the new record and deleting the replaced one is settled on the next open,
// lookups wait for saves instead of failing, and a damaged file is refused
// as it is.
#include "shell/database.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "platform/os/syscalls.h"
#include "tests/foundation/datafile_fixture.h"
#include "tests/shell/database_fixture.h"

namespace {

using dbtest::DatabaseTest;
using dbtest::Fields;
using dbtest::FormRecord;
using dbtest::MacroRecord;

// Checks that the application file stays consistent when processes share it, die in the middle of
// a store, or find it damaged. Most tests spawn a child that opens the same path through a
// KVDATABASE of its own, while the parent works through the fixture's db. Channels put the two in
// step where the order matters, and the child's exit code carries its result. Some tests replace
// entries of the os call table to watch or interrupt single system calls.
class ShareTest : public DatabaseTest {
protected:
    void TearDown() override {
        // The real calls come back first, so that the base class does not tear down through a
        // test's hook.
        os::RestoreCalls();
        DatabaseTest::TearDown();
    }
    long PosOf(KVDATABASE* in, long kind, const char* name) {
        KVSTRING rec;
        long pos = -1;
        // GetObjectPos reports the object that the lookup just found, so it is asked only after a
        // successful FindObject; otherwise the result stays -1.
        if (in->FindObject(kind, name, rec) == 0) in->GetObjectPos(&pos);
        ClearError();
        return pos;
    }
    // The file as the next process opens it: the records of a kind.
    std::vector<std::string> RecordsOnReopen(long kind) {
        // The database is closed and opened again, so that the records come from the file and not
        // from state held in memory. If the open fails, db stays null and the list is empty.
        db->file.Close();
        delete db;
        db = nullptr;
        EXPECT_EQ(0, KVDATABASE::Open(&db, path.c_str())) << GetErrorText();
        return db ? Records(kind) : std::vector<std::string>{};
    }
};

TEST_F(ShareTest, AnOutOfDateRecordNumberNeverWritesOverAnotherObject) {
    Insert(OBJECT_FORM, FormRecord("Orders"));
    const long stale = PosOf(db, OBJECT_FORM, "Orders");
    // Another process deletes the form, and a new one takes its record.
    ASSERT_EQ(0, dftest::Wait(dftest::Spawn([&] {
        KVDATABASE* other = nullptr;
        KVNUMBER number;
        KVSTRING text(FormRecord("Sales").c_str());
        if (KVDATABASE::Open(&other, path.c_str()) || other->DeleteObject(OBJECT_FORM, "Orders", 0)) return 1;
        if (other->InsertObject(number, OBJECT_FORM, text)) return 2;
        // The test needs the new form to receive the freed record number. Exit code 3 says it did
        // not, and the stale save below would then prove nothing.
        return number.Int() == stale ? 0 : 3;
    })));
    // The save must be refused both without and with the claim that the caller holds the design
    // lock.
    for (long designLocked : {0L, 1L}) {
        KVNUMBER number;
        number.Int(stale);
        KVSTRING text((FormRecord("Orders") + "saved\xFF").c_str());
        EXPECT_EQ(ERROR_FREE_MESSAGE, db->UpdateObject(number, designLocked, OBJECT_FORM, text));
        EXPECT_STREQ("Form 'Orders' was changed by another user.", GetErrorText());
        ClearError();
        EXPECT_EQ((std::vector<std::string>{FormRecord("Sales")}), Records(OBJECT_FORM)) << "the other form is intact";
    }
    // The record is not held afterwards: another process can design it.
    EXPECT_EQ(0, dftest::Wait(dftest::Spawn([&] {
        KVDATABASE* other = nullptr;
        KVSTRING rec;
        if (KVDATABASE::Open(&other, path.c_str())) return 1;
        // The lookup asks for the design lock with a timeout of 0, so a lock left behind by the
        // refused saves shows at once as exit code 2.
        return other->FindObject(OBJECT_FORM, "Sales", rec, 1, 0, 0) ? 2 : 0;
    })));
}

// Which unlocks of the record the save makes, seen through the lock slot:
// at the first, another process tries to open the object in its designer.
dftest::Channel* g_channel = nullptr;
// The record number doubles as the start offset of the record's lock, which is how the hook
// recognises it.
unsigned long g_record = 0;
int LockWatch(int fd, int command, struct flock* fl) {
    const bool unlock = command == F_OFD_SETLK && fl->l_type == F_UNLCK &&
                        static_cast<unsigned long>(fl->l_start) == g_record;
    // The real unlock goes first; the child is told only when the record is already free, so its
    // attempt meets the gap if there is one.
    const int rc = os::DefaultCalls().lock(fd, command, fl);
    if (g_channel && unlock) {
        g_channel->TellChild('G');
        // Waiting for the answer holds the save at this point until the child has tried. Clearing
        // the channel afterwards limits this to the first unlock.
        g_channel->FromChild();
        g_channel = nullptr;
    }
    return rc;
}

TEST_F(ShareTest, ASaveKeepsItsDesignersLock) {
    const std::string original = MacroRecord("Startup");
    Insert(OBJECT_MACRO, original);
    KVSTRING rec;
    ASSERT_EQ(0, db->FindObject(OBJECT_MACRO, "Startup", rec, 1, 0, DESIGN_LOCK_TIMEOUT));
    const long pos = PosOf(db, OBJECT_MACRO, "Startup");
    dftest::Channel ch;
    // The other process opens the macro in its designer the moment this
    // one lets go of the record, or after the save.
    pid_t child = dftest::Spawn([&] {
        KVDATABASE* other = nullptr;
        KVSTRING r;
        if (KVDATABASE::Open(&other, path.c_str())) return 1;
        // The child opens the file beforehand and then waits, so that only the lookup itself falls
        // into the moment being tested.
        ch.FromParent();
        const bool got = other->FindObject(OBJECT_MACRO, "Startup", r, 1, 0, 0) == 0;
        ch.TellParent('A');
        return got ? 5 : 0;
    });
    g_channel = &ch;
    g_record = static_cast<unsigned long>(pos);
    // The hook is set after the child was spawned, so the child keeps the real lock call and only
    // the parent's unlocks are watched.
    os::Calls().lock = LockWatch;
    // The same length: the record keeps its number.
    std::string changed = original;
    changed[changed.size() - 2] = 'X';
    KVSTRING text(changed.c_str());
    KVNUMBER number;
    number.Int(pos);
    EXPECT_EQ(0, db->UpdateObject(number, 1, OBJECT_MACRO, text)) << "the save is written: " << GetErrorText();
    os::RestoreCalls();
    // A channel still set means the save never unlocked the record. The child is then released
    // here, since it would otherwise wait for ever, and its attempt must fail against the lock
    // still held.
    if (g_channel) {
        g_channel = nullptr;
        ch.TellChild('E');
        ch.FromChild();
    }
    EXPECT_EQ(0, dftest::Wait(child)) << "the other designer never got the macro";
    EXPECT_EQ((std::vector<std::string>{changed}), Records(OBJECT_MACRO));
    EXPECT_EQ(0, db->UnlockObject(number.Int())) << GetErrorText();
}

// Kills the process at the k-th write of storing a form that replaces the
// one of its name: the next open finds exactly one, the old or (once the new
// record is written whole) the new, and never the old beside the new.
int g_killAt = 0, g_writes = 0;
ssize_t KillingWrite(int fd, const void* b, size_t n) {
    // The process ends before the k-th write is made, so k - 1 writes have reached the file: with
    // k = 3, two of them. The exit code 0 tells a kill from a store that ran on.
    if (++g_writes == g_killAt) _exit(0);
    return os::DefaultCalls().write(fd, b, n);
}
ssize_t CountingWrite(int fd, const void* b, size_t n) {
    ++g_writes;
    return os::DefaultCalls().write(fd, b, n);
}

TEST_F(ShareTest, AStoreKilledBetweenItsWritesIsSettledOnOpen) {
    const std::string oldForm = FormRecord("Orders"), newForm = FormRecord("Orders") + "replaced\xFF";
    Insert(OBJECT_FORM, oldForm);
    db->file.Close();
    const std::string start = tbytest::ReadFileBytes(path);
    auto store = [&](ssize_t (*write)(int, const void*, size_t)) {
        KVDATABASE* other = nullptr;
        if (KVDATABASE::Open(&other, path.c_str())) return 1;
        g_writes = 0;
        // The hook is set after the open and the counter's reset, so only the writes of
        // InsertObject count.
        os::Calls().write = write;
        KVSTRING text(newForm.c_str());
        KVNUMBER number;
        return other->InsertObject(number, OBJECT_FORM, text) ? 2 : 3;
    };
    // The writes of one store, counted by a child of its own.
    dftest::Channel ch;
    // Counting in a child keeps the hook and the changed file handle out of the parent. A failed
    // store reports 0, which the check on the count below rejects.
    pid_t counter = dftest::Spawn([&] {
        tbytest::WriteFileBytes(path, start);
        char n = store(CountingWrite) == 3 ? static_cast<char>(g_writes) : 0;
        os::RestoreCalls();
        ch.TellParent(n);
        return 0;
    });
    const int writes = ch.FromChild();
    ASSERT_EQ(0, dftest::Wait(counter));
    ASSERT_GT(writes, 3);
    bool newSeen = false;
    for (int k = 1; k <= writes; ++k) {
        // Each round starts from the same bytes, so the k-th write is the same step of the store
        // as in the counting run.
        ASSERT_TRUE(tbytest::WriteFileBytes(path, start));
        g_killAt = k;
        // Exit code 9 means the store finished without reaching write k, and 8 that it failed;
        // either one fails the assertion.
        ASSERT_EQ(0, dftest::Wait(dftest::Spawn([&] { return store(KillingWrite) == 3 ? 9 : 8; })))
            << "killed at write " << k;
        KVDATABASE* next = nullptr;
        ASSERT_EQ(0, KVDATABASE::Open(&next, path.c_str())) << "write " << k << ": " << GetErrorText();
        std::vector<std::string> forms;
        KVSTRING rec;
        // Walking all forms, instead of looking one up by name, is what would reveal an old and a
        // new record side by side.
        for (long rc = next->GetFirstObject(OBJECT_FORM, rec); rc == 0; rc = next->GetNextObject(OBJECT_FORM, rec))
            forms.emplace_back(rec.Str());
        ClearError();
        ASSERT_EQ(1u, forms.size()) << "killed at write " << k << ": one form of the name";
        EXPECT_TRUE(forms[0] == oldForm || forms[0] == newForm) << "killed at write " << k;
        // Later kills leave more of the store done, so after the first round that keeps the new
        // form no later round may fall back to the old one.
        if (newSeen) {
            EXPECT_EQ(newForm, forms[0]) << "killed at write " << k << ": once new, always new";
        }
        newSeen = newSeen || forms[0] == newForm;
        ASSERT_EQ(0, next->FindObject(OBJECT_FORM, "Orders", rec));
        EXPECT_EQ(forms[0], rec.Str()) << "FindObject finds the one that is kept";
        next->file.Close();
        delete next;
    }
    EXPECT_TRUE(newSeen) << "a store killed after its new record was written keeps the new record";
}

TEST_F(ShareTest, LookupsAndOtherSavesWaitForASave) {
    const std::string macro = MacroRecord("Startup");
    Insert(OBJECT_MACRO, macro);
    Insert(OBJECT_FORM, FormRecord("Orders"));
    const long form = PosOf(db, OBJECT_FORM, "Orders");
    constexpr int kSaves = 150;
    dftest::Channel ch;
    pid_t child = dftest::Spawn([&] {
        dftest::UsePatientClock();
        KVDATABASE* other = nullptr;
        if (KVDATABASE::Open(&other, path.c_str())) return 1;
        const long pos = PosOf(other, OBJECT_MACRO, "Startup");
        // The child reports only once it is ready to save, so that the parent's lookups overlap
        // its saves.
        ch.TellParent('R');
        int failed = 0;
        for (int i = 0; i < kSaves; ++i) {
            std::string changed = macro;
            // One byte changes and the length stays, so the position found before the loop serves
            // for all the saves.
            changed[changed.size() - 2] = static_cast<char>('a' + i % 26);
            KVSTRING text(changed.c_str());
            KVNUMBER number;
            number.Int(pos);
            if (other->UpdateObject(number, 0, OBJECT_MACRO, text)) ++failed;
        }
        ch.TellParent('D');
        return failed ? 2 : 0;
    });
    ASSERT_EQ('R', ch.FromChild());
    dftest::UsePatientClock();
    int failures = 0;
    std::string first;
    for (int i = 0; i < 2 * kSaves; ++i) {
        KVSTRING rec;
        long rc = db->FindObject(OBJECT_MACRO, "Startup", rec);
        // Every fourth round also saves the form: i runs from 0 to 299, which makes 75 saves if
        // each lookup succeeds.
        if (rc == 0 && i % 4 == 0) {
            // One digit replaces the character before the final \xFF, so the form keeps its length
            // and the number taken at the start stays valid.
            KVSTRING text((FormRecord("Orders").substr(0, FormRecord("Orders").size() - 2) + std::to_string(i % 10) + "\xFF").c_str());
            KVNUMBER number;
            number.Int(form);
            rc = db->UpdateObject(number, 0, OBJECT_FORM, text);
        }
        if (rc) {
            // Only the first error text is kept for the message; the loop goes on to count the
            // rest.
            if (first.empty()) first = GetErrorText();
            ++failures;
        }
        ClearError();
    }
    ch.FromChild();
    os::RestoreCalls();
    EXPECT_EQ(0, dftest::Wait(child)) << "the other process's saves all succeeded";
    EXPECT_EQ(0, failures) << "lookups and saves failed while the other process saved, first: " << first;
}

TEST_F(ShareTest, ADamagedFileIsRefusedAsItIs) {
    Insert(OBJECT_FORM, FormRecord("Orders"));
    Insert(OBJECT_MACRO, MacroRecord("Startup"));
    // The record numbers are taken while the file is still sound, and serve below as byte offsets
    // into its contents.
    const long form = PosOf(db, OBJECT_FORM, "Orders");
    const long macro = PosOf(db, OBJECT_MACRO, "Startup");
    db->file.Close();
    delete db;
    db = nullptr;
    const std::string good = tbytest::ReadFileBytes(path);
    // Each call starts from a fresh copy of the good bytes, so a case holds exactly one changed
    // byte.
    auto flipped = [&](long at, unsigned char value) {
        std::string bytes = good;
        bytes[static_cast<size_t>(at)] = static_cast<char>(value);
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the form's type byte", flipped(form + 8, 0x13)},
        {"the form's type, high byte", flipped(form + 11, 0x80)},
        {"the form's status byte", flipped(form, 0x00)},
        {"the macro's status byte", flipped(macro + 2, 0xA7)},
        {"cut inside the macro's header", good.substr(0, static_cast<size_t>(macro) + 7)},
        {"cut after the macro's status", good.substr(0, static_cast<size_t>(macro) + 4)},
        {"cut at the end of the macro's header", good.substr(0, static_cast<size_t>(macro) + 20)},
        {"cut inside the macro's data", good.substr(0, static_cast<size_t>(macro) + 40)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tbytest::WriteFileBytes(path, c.bytes));
        KVDATABASE* opened = nullptr;
        EXPECT_EQ(ERROR_FREE_MESSAGE, KVDATABASE::Open(&opened, path.c_str())) << c.what;
        EXPECT_STREQ("File is damaged.  Run repair immediately.", GetErrorText()) << c.what;
        EXPECT_EQ(nullptr, opened) << c.what;
        // Comparing the whole contents shows that the refused open neither repaired nor shortened
        // the file.
        EXPECT_EQ(c.bytes, tbytest::ReadFileBytes(path)) << c.what << ": the file is left as it was";
        ClearError();
    }
    // Opening the good bytes again shows that the refusals came from the changes alone, and gives
    // the fixture an open db for its teardown.
    ASSERT_TRUE(tbytest::WriteFileBytes(path, good));
    ASSERT_EQ(0, KVDATABASE::Open(&db, path.c_str())) << "the sound file opens: " << GetErrorText();
}

} // namespace
