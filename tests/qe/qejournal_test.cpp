// The undo journal: a statement rolled back inside a transaction puts back
// the bytes as they were when it began, also where the transaction wrote
// them itself before, and bytes written by someone else after a commit are
// read afresh, never taken from what the journal remembers.
#include <gtest/gtest.h>

#include <string>

#include "platform/qe/qefile.h"
#include "platform/qe/qejournal.h"
#include "tests/support/testsupport.h"

namespace {

using namespace qe;

std::string Bytes(const File& f, size_t count) {
    std::string out(count, '\0');
    size_t got = 0;
    Failure ignored;
    if (!f.ReadAt(0, out.data(), count, &got, &ignored)) return "unreadable";
    out.resize(got);
    return out;
}

TEST(JournalTest, StatementRollbackRestoresWhatTheStatementFound) {
    tbytest::TempDir dir;
    File file;
    Failure failure;
    ASSERT_TRUE(file.Create(dir.file("T.DAT"), &failure));
    ASSERT_TRUE(file.WriteAt(0, "0000abcd", 8, &failure));
    const struct {
        const char* name;
        bool diskJournal;
    } cases[] = {{"spill file only", false}, {"guarded by a disk journal", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        DiskJournal disk;
        disk.SetPath(dir.file("T.TBJ"));
        if (c.diskJournal) journal.Guard(file, &disk);
        journal.StartTransaction();
        journal.Mark();
        ASSERT_TRUE(journal.Write(file, 0, "1111", 4, &failure));
        ASSERT_TRUE(journal.Write(file, 8, "tail", 4, &failure)) << "the file grows";
        size_t second = journal.Mark();
        ASSERT_TRUE(journal.Write(file, 0, "2222", 4, &failure));
        ASSERT_TRUE(journal.Write(file, 10, "XX", 2, &failure)) << "over bytes the first statement appended";
        ASSERT_TRUE(journal.RollbackTo(second, &failure)) << failure.message;
        EXPECT_EQ("1111abcdtail", Bytes(file, 64)) << "as the second statement found them";
        ASSERT_TRUE(journal.RollbackTo(0, &failure)) << failure.message;
        EXPECT_EQ("0000abcd", Bytes(file, 64)) << "as the transaction found them";
        journal.Commit();

        // Another writer changes the bytes after the commit: the next
        // statement's copy is theirs.
        journal.Mark();
        ASSERT_TRUE(journal.Write(file, 0, "3333", 4, &failure));
        journal.Commit();
        ASSERT_TRUE(file.WriteAt(0, "9999", 4, &failure));
        journal.Mark();
        ASSERT_TRUE(journal.Write(file, 0, "4444", 4, &failure));
        ASSERT_TRUE(journal.RollbackTo(0, &failure)) << failure.message;
        EXPECT_EQ("9999abcd", Bytes(file, 64));
        journal.Commit();
        ASSERT_TRUE(file.WriteAt(0, "0000", 4, &failure));
    }
}

} // namespace
