// Saving a changed table design while other processes share the
// application file and the dBASE directory: whatever write the saving
// process dies at, the stored definition names a physical table that holds
// every row; and a designer open in another process makes the save fail at
// once, without touching the old table.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/table.h"
#include "platform/os/syscalls.h"
#include "tests/data/tablefixture.h"
#include "tests/foundation/datafile_fixture.h"

namespace {

using tabletest::TableTest;

int g_writes = 0;
int g_dieAt = 0;   // 0: count only

ssize_t DyingWrite(int fd, const void* buffer, size_t count) {
    if (g_dieAt && ++g_writes >= g_dieAt) _exit(0);
    if (!g_dieAt) ++g_writes;
    return os::DefaultCalls().write(fd, buffer, count);
}

class TableCrashTest : public TableTest {
protected:
    // A new application file in its own directory with the table Orders
    // (two columns) and three rows.
    KVDATABASE* Start(tbytest::TempDir& where) {
        std::string file = where.file("APP.TBY");
        EXPECT_EQ(0, KVDATABASE::Create(file.c_str(), "Crash", "")) << GetErrorText();
        KVDATABASE* d = nullptr;
        EXPECT_EQ(0, KVDATABASE::Open(&d, file.c_str())) << GetErrorText();
        KVTABLE* t = nullptr;
        EXPECT_EQ(0, KVTABLE::New(&t, "Orders", d));
        t->AddColumn("No", "", 2, 0, 0, 1, "", "", "", "");
        t->AddColumn("Name", "", 1, 10, 0, 1, "", "", "", "");
        EXPECT_EQ(0, t->SaveAll()) << GetErrorText();
        KVDB q;
        q.Connect("DSN=QEDBF;");
        EXPECT_EQ(0, q.Execute(("INSERT INTO " + std::string(t->physicalName.Str()) +
                                " (NO, NAME) VALUES (1, 'one')").c_str()));
        q.Execute(("INSERT INTO " + std::string(t->physicalName.Str()) + " (NO, NAME) VALUES (2, 'two')").c_str());
        q.Execute(("INSERT INTO " + std::string(t->physicalName.Str()) + " (NO, NAME) VALUES (3, 'three')").c_str());
        q.Disconnect();
        delete t;
        return d;
    }
    // The redesign the saving process makes: a column more, Name longer.
    static long Redesign(KVDATABASE* d) {
        KVTABLE* t = nullptr;
        if (long rc = LoadTable(d, "Orders", &t)) return rc;
        t->AddColumn("City", "", 1, 10, 0, 1, "", "", "", "");
        t->FindColumn("Name")->length.Int(20);
        t->physicalName.SetNull();
        long rc = t->SaveAll();
        delete t;
        return rc;
    }
    // The rows of the stored definition's physical table, by number.
    std::vector<std::string> StoredRows(const std::string& file, const std::string& where) {
        KVDATABASE* d = nullptr;
        EXPECT_EQ(0, KVDATABASE::Open(&d, file.c_str())) << where << ": " << GetErrorText();
        if (!d) return {};
        KVTABLE* t = nullptr;
        std::vector<std::string> rows;
        if (LoadTable(d, "Orders", &t) == 0) {
            rows = Rows(DATASOURCE_DBASE, "SELECT NO, NAME FROM " + std::string(t->physicalName.Str()) + " ORDER BY NO");
            delete t;
        } else {
            rows.push_back(std::string("ERROR: ") + GetErrorText());
        }
        ClearError();
        d->file.Close();
        delete d;
        return rows;
    }
};

TEST_F(TableCrashTest, DyingAtAnyWriteOfASaveLosesNoRow) {
    // Claim: the old physical table goes only after the definition names the
    // new one, so a process that dies at any write of the save leaves a
    // definition whose physical table has every row.
    int total = 0;
    {
        tbytest::TempDir where;
        KVDATABASE* d = Start(where);
        pid_t child = dftest::Spawn([&] {
            g_dieAt = 0;
            g_writes = 0;
            os::Calls().write = DyingWrite;
            long rc = Redesign(d);
            os::RestoreCalls();
            return rc ? 1 : std::min(g_writes, 250);
        });
        total = dftest::Wait(child);
        d->file.Close();
        delete d;
    }
    ASSERT_GT(total, 3) << "the save writes";
    ASSERT_LT(total, 250);
    const std::vector<std::string> all = {"1|one", "2|two", "3|three"};
    for (int k = 1; k <= total; ++k) {
        tbytest::TempDir where;
        KVDATABASE* d = Start(where);
        const std::string at = "dying at write " + std::to_string(k) + " of " + std::to_string(total);
        pid_t child = dftest::Spawn([&] {
            g_dieAt = k;
            g_writes = 0;
            os::Calls().write = DyingWrite;
            Redesign(d);
            return 3;   // never died
        });
        ASSERT_EQ(0, dftest::Wait(child)) << at;
        d->file.Close();
        delete d;
        EXPECT_EQ(all, StoredRows(where.file("APP.TBY"), at)) << at;
    }
}

TEST_F(TableCrashTest, DesignerInAnotherProcessStopsTheSave) {
    // Claim: while another process has the table in its designer, saving a
    // changed design fails at once with the lock error, the new physical
    // table is dropped and the old one keeps its rows and its definition.
    tbytest::TempDir where;
    KVDATABASE* d = Start(where);
    const std::string file = where.file("APP.TBY");
    int ready[2], go[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(go));
    pid_t child = dftest::Spawn([&] {
        KVDATABASE* mine = nullptr;
        if (KVDATABASE::Open(&mine, file.c_str())) return 1;
        KVSTRING record;
        // The designer's lock: the record found again under a shared lock.
        if (mine->FindObject(OBJECT_TABLE, "Orders", record, 1, 0, DESIGN_LOCK_TIMEOUT)) return 2;
        char c = 'r';
        if (write(ready[1], &c, 1) != 1) return 3;
        if (read(go[0], &c, 1) != 1) return 4;
        mine->file.Close();
        return 0;
    });
    char c = 0;
    ASSERT_EQ(1, read(ready[0], &c, 1));
    KVSTRING before;
    ASSERT_EQ(0, d->FindObject(OBJECT_TABLE, "Orders", before));
    EXPECT_NE(0, Redesign(d)) << "the record is held by the other designer";
    std::string message = GetErrorText();
    ClearError();
    KVSTRING after;
    ASSERT_EQ(0, d->FindObject(OBJECT_TABLE, "Orders", after));
    EXPECT_STREQ(before.Str(), after.Str()) << message;
    EXPECT_FALSE(os::FileExists(where.file("ORDERS1.DBF").c_str())) << "the new table was dropped";
    c = 'g';
    ASSERT_EQ(1, write(go[1], &c, 1));
    EXPECT_EQ(0, dftest::Wait(child));
    d->file.Close();
    delete d;
    EXPECT_EQ((std::vector<std::string>{"1|one", "2|two", "3|three"}), StoredRows(file, "after the designer closed"));
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

} // namespace
