// Writing through the record cursor: changes, new records and deletions on
// a table of each kind, read back through a fresh query; the optimistic
// check against another cursor and another process; record numbers that
// skip deleted rows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/query.h"
#include "platform/qe/qe.h"
#include "tests/data/dbfixture.h"
#include "tests/data/peopletables.h"
#include "tests/data/queryfixture.h"
#include "tests/support/testsupport.h"

namespace {

const std::vector<std::string> kLogin{"TEST", "clerk", ""};

class QueryCursorTest : public tbytest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        ASSERT_EQ(0, mgr_.Init()) << GetErrorText();
        previous_ = SetQueryCatalog(&catalog_);
        catalog_.tables.clear();
        // The login of DB2/2 and Oracle7 is answered once for each.
        prompt_.logins = {kLogin, kLogin};
        dbfPath_ = dir_.file("PEOPLE");
        tbytest::MakePeopleTables(catalog_, dbfPath_,
                                  {"1, 'Ada', 'Boston'", "2, 'Bo', 'Denver'", "3, 'Cy', 'Boston'",
                                   "4, 'Di', 'Austin'", "5, 'Ed', 'Reno'"});
    }
    void TearDown() override {
        SetQueryCatalog(previous_);
        DbFixture::TearDown();
    }
    KVQUERY* Open(const std::string& sql) {
        KVQUERY* q = nullptr;
        EXPECT_EQ(0, KVQUERY::Create(&q, "Q", sql.c_str(), nullptr)) << sql << "\n" << GetErrorText();
        if (q) {
            EXPECT_EQ(0, q->Open(0)) << sql << "\n" << GetErrorText();
        }
        return q;
    }
    std::vector<std::string> Contents(const std::string& table) { return tbytest::PeopleContents(table); }

    tbytest::TempDir dir_;
    std::string dbfPath_;
    tbytest::StandInCatalog catalog_;
    KVQUERYCATALOG* previous_ = nullptr;
};

TEST_F(QueryCursorTest, ChangesNewRecordsAndDeletionsOnEachKind) {
    // Claim: on a dBASE, a DB2/2 and an Oracle7 table, a record changed,
    // one added and one deleted through the cursor are what a fresh query
    // reads afterwards, and the cursor's record numbers skip the deleted one.
    for (const char* table : {"PeopleA", "PeopleB", "PeopleC"}) {
        SCOPED_TRACE(table);
        KVQUERY* q = Open(std::string("SELECT ID, Name, City FROM ") + table + " ORDER BY ID");
        ASSERT_TRUE(q && q->IsOpen());
        ASSERT_EQ(0, q->MoveTo(2));
        ASSERT_EQ(0, q->LockRecord()) << GetErrorText();
        ASSERT_EQ(0, q->SetColumnValue("City", KVSTRING("Dover")));
        ASSERT_EQ(0, q->UpdateRecord()) << GetErrorText();
        EXPECT_EQ(1, q->rowsUpdated);

        ASSERT_EQ(0, q->SetColumnValue("ID", KVSTRING("6")));
        ASSERT_EQ(0, q->SetColumnValue("Name", KVSTRING("Flo")));
        ASSERT_EQ(0, q->SetColumnValue("City", KVSTRING("")));
        ASSERT_EQ(0, q->InsertRecord()) << GetErrorText();
        EXPECT_EQ(1, q->rowsInserted);

        ASSERT_EQ(0, q->MoveTo(3));
        ASSERT_EQ(0, q->DeleteRecord()) << GetErrorText();
        long count = 0, position = 0;
        ASSERT_EQ(0, q->GetRecordCount(count));
        // A dBASE result keeps a record cache, which holds the new record
        // at its end; the others count the rows of their statement.
        EXPECT_EQ(std::string(table) == "PeopleA" ? 5 : 4, count) << "five rows, one deleted";
        ASSERT_EQ(0, q->MoveTo(3));
        KVSTRING id;
        ASSERT_EQ(0, q->GetColumnValue("ID", id));
        EXPECT_STREQ("4", id.Str()) << "record 3 is now the fourth row";
        ASSERT_EQ(0, q->GetPosition(position));
        EXPECT_EQ(3, position);
        EXPECT_EQ(0, q->Close());
        delete q;

        EXPECT_EQ((std::vector<std::string>{"1:Ada:Boston", "2:Bo:Dover", "4:Di:Austin", "5:Ed:Reno", "6:Flo:"}),
                  Contents(table));
    }
}

TEST_F(QueryCursorTest, StepsSkipDeletedRecordsBothWays) {
    // Claim: MoveNext and MovePrev pass over records deleted through the
    // cursor, the first and the last included, with the record cache
    // (dBASE) and without it, and stop at either end.
    for (const char* table : {"PeopleA", "PeopleB"}) {
        SCOPED_TRACE(table);
        KVQUERY* q = Open(std::string("SELECT ID, Name FROM ") + table + " ORDER BY ID");
        ASSERT_TRUE(q && q->IsOpen());
        for (long record : {5, 3, 1}) {   // IDs 5, 3 and 1, from the end so that the numbers hold
            ASSERT_EQ(0, q->MoveTo(record)) << GetErrorText();
            ASSERT_EQ(0, q->DeleteRecord()) << GetErrorText();
        }
        ASSERT_EQ(0, q->MoveFirst()) << GetErrorText();
        std::string forwards = q->GetValue("ID")->Str();
        while (q->MoveNext() == 0) forwards += std::string(",") + q->GetValue("ID")->Str();
        ClearError();
        std::string backwards = q->GetValue("ID")->Str();
        while (q->MovePrev() == 0) backwards += std::string(",") + q->GetValue("ID")->Str();
        ClearError();
        EXPECT_EQ("2,4", forwards);
        EXPECT_EQ("4,2", backwards);
        delete q;
    }
}

TEST_F(QueryCursorTest, RelativeMovesRereadsAndValueObjects) {
    // Claim: with and without the record cache, MoveBy counts records (a
    // deleted one skipped) from the current one and refuses to leave the
    // result without moving; Reread drops a value set since the row was
    // read; GetValue and GetOriginalValue give the current and the read
    // value, and "#ERROR" for a name no column has.
    for (const char* table : {"PeopleA", "PeopleB"}) {
        SCOPED_TRACE(table);
        KVQUERY* q = Open(std::string("SELECT ID, Name, City FROM ") + table + " ORDER BY ID");
        ASSERT_TRUE(q && q->IsOpen());
        EXPECT_EQ(ERR_END_OF_FILE, q->Reread()) << "no current record yet";
        ClearError();
        ASSERT_EQ(0, q->MoveTo(2));
        ASSERT_EQ(0, q->DeleteRecord()) << GetErrorText();
        ASSERT_EQ(0, q->MoveFirst());
        // Records are now IDs 1, 3, 4, 5.
        struct Step {
            long by;
            long rc;
            const char* id;   // the current record's ID afterwards
        } steps[] = {{2, 0, "4"}, {-1, 0, "3"}, {0, 0, "3"}, {3, ERR_END_OF_FILE, "3"},
                     {-2, ERR_END_OF_FILE, "3"}, {2, 0, "5"}, {-3, 0, "1"}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.by);
            EXPECT_EQ(step.rc, q->MoveBy(step.by));
            ClearError();
            EXPECT_STREQ(step.id, q->GetValue("ID")->Str());
        }

        ASSERT_EQ(0, q->SetColumnValue("Name", KVSTRING("Zed")));
        EXPECT_STREQ("Zed", q->GetValue("Name")->Str());
        EXPECT_STREQ("Ada", q->GetOriginalValue("Name")->Str());
        ASSERT_EQ(0, q->Reread()) << GetErrorText();
        EXPECT_STREQ("Ada", q->GetValue("Name")->Str());
        long position = 0;
        ASSERT_EQ(0, q->GetPosition(position));
        EXPECT_EQ(1, position);

        EXPECT_STREQ("#ERROR", q->GetValue("Nope")->Str());
        q->GetValue("Nope")->Str("changed by a caller");
        EXPECT_STREQ("#ERROR", q->GetOriginalValue("Nope")->Str());
        delete q;
    }
}

TEST_F(QueryCursorTest, AnEditAfterAnotherCursorsChangeIsRefused) {
    // Claim: when a second cursor changes a row after the first read it,
    // the first one's edit reports the exact message and the other's change
    // stays; a deletion of a changed row is refused likewise.
    KVQUERY* first = Open("SELECT ID, Name, City FROM PeopleA ORDER BY ID");
    KVQUERY* second = Open("SELECT ID, Name, City FROM PeopleA ORDER BY ID");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(0, first->MoveFirst());
    ASSERT_EQ(0, second->MoveFirst());
    ASSERT_EQ(0, second->LockRecord()) << GetErrorText();
    ASSERT_EQ(0, second->SetColumnValue("Name", KVSTRING("Ann")));
    ASSERT_EQ(0, second->UpdateRecord()) << GetErrorText();

    EXPECT_EQ(ERROR_FREE_MESSAGE, first->LockRecord());
    EXPECT_STREQ(QUERY_RECORD_CHANGED, GetErrorText());
    ClearError();
    EXPECT_EQ(ERROR_FREE_MESSAGE, first->DeleteRecord());
    EXPECT_STREQ(QUERY_RECORD_CHANGED_DELETE, GetErrorText());
    ClearError();
    delete first;
    delete second;
    EXPECT_EQ("1:Ann:Boston", Contents("PeopleA").front());
}

TEST_F(QueryCursorTest, AnotherProcessChangingTheRowIsSeen) {
    // Claim: a process that changes the dBASE row after this one read it
    // makes this one's edit fail with the message, its change kept.
    KVQUERY* q = Open("SELECT ID, Name, City FROM PeopleA ORDER BY ID");
    ASSERT_TRUE(q);
    ASSERT_EQ(0, q->MoveFirst());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        qe::HCONN conn = qe::Connect(("DSN=QEDBF;DB=" + dir_.path() + ";").c_str());
        qe::HSTMT s = conn ? qe::Execute(conn, "UPDATE PEOPLE SET CITY = 'Elsewhere' WHERE ID = 1") : 0;
        if (s) qe::EndStatement(s);
        if (conn) qe::Disconnect(conn);
        _exit(s ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process changed the row";
    EXPECT_EQ(ERROR_FREE_MESSAGE, q->LockRecord());
    EXPECT_STREQ(QUERY_RECORD_CHANGED, GetErrorText());
    ClearError();
    delete q;
    EXPECT_EQ("1:Ada:Elsewhere", Contents("PeopleA").front());
}

TEST_F(QueryCursorTest, ARefusedDbaseRewriteLosesNothing) {
    // Claim: a dBASE change whose new row is refused leaves the old row in
    // place and reports the refusal; read-only columns refuse values.
    KVQUERY* q = Open("SELECT ID, Name, City FROM PeopleA ORDER BY ID");
    ASSERT_TRUE(q);
    ASSERT_EQ(0, q->MoveFirst());
    ASSERT_EQ(0, q->LockRecord()) << GetErrorText();
    ASSERT_EQ(0, q->SetColumnValue("ID", KVSTRING("1234567890123")));   // too wide for NUMERIC(6,0)
    EXPECT_NE(0, q->UpdateRecord());
    ClearError();
    delete q;
    EXPECT_EQ("1:Ada:Boston", Contents("PeopleA").front()) << "the old row is still there";

    q = Open("SELECT City, COUNT(*) AS N FROM PeopleA GROUP BY City");
    ASSERT_TRUE(q);
    ASSERT_EQ(0, q->MoveFirst());
    EXPECT_EQ(ERROR_FREE_MESSAGE, q->SetColumnValue("City", KVSTRING("x")));
    EXPECT_STREQ("Column 'City' is read only.", GetErrorText());
    ClearError();
    delete q;
}

TEST_F(QueryCursorTest, TheRecordCacheKeepsRowsInAPrivateDirectory) {
    // Claim: a dBASE result's cache lives in a directory only the user may
    // enter, holds a value with the byte 0xFF whole, serves a row again
    // after the data source changed it, and goes when the cursor closes.
    KVQUERY* q = Open("SELECT ID, Name, City FROM PeopleA ORDER BY ID");
    ASSERT_TRUE(q && q->IsOpen());
    EXPECT_EQ(1, q->cached);
    std::string directory = q->CacheDirectory();
    ASSERT_FALSE(directory.empty());
    struct stat st{};
    ASSERT_EQ(0, stat(directory.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777u) << "only the user may enter it";

    // The files' layout: 6-byte index entries (data offset, deleted flag)
    // and data records of a length, the values each ended by 0xFF, and 0.
    for (long r = 1; r <= 5; ++r) ASSERT_EQ(0, q->MoveNext());
    ASSERT_EQ(0, q->MoveTo(1));
    std::string index = tbytest::ReadFileBytes(directory + "/INDEX");
    std::string data = tbytest::ReadFileBytes(directory + "/DATA");
    ASSERT_EQ(30u, index.size()) << "five entries";
    EXPECT_EQ(std::string("\0\0\0\0\0\0", 6), index.substr(0, 6));
    const std::string first = "1\xFF" "Ada\xFF" "Boston\xFF" "1\xFF" "Ada\xFF" "Boston\xFF" "1\xFF";
    ASSERT_GE(data.size(), 4 + first.size() + 1);
    EXPECT_EQ(first.size() + 1, size_t(uint8_t(data[0]) | uint8_t(data[1]) << 8)) << "L counts the zero byte";
    EXPECT_EQ(first + '\0', data.substr(4, first.size() + 1));
    EXPECT_EQ(uint32_t(4 + first.size() + 1), uint32_t(uint8_t(index[6]) | uint8_t(index[7]) << 8))
        << "the second record follows the first";

    ASSERT_EQ(0, q->MoveTo(2));
    ASSERT_EQ(0, q->LockRecord()) << GetErrorText();
    ASSERT_EQ(0, q->SetColumnValue("Name", KVSTRING("B\xFF\xFEo")));
    ASSERT_EQ(0, q->UpdateRecord()) << GetErrorText();
    ASSERT_EQ(0, q->MoveTo(1));
    ASSERT_EQ(0, q->MoveNext());
    KVSTRING name, city;
    ASSERT_EQ(0, q->GetColumnValue("Name", name));
    EXPECT_STREQ("B\xFF\xFEo", name.Str()) << "the cache record kept the value whole";
    ASSERT_EQ(0, q->GetColumnValue("City", city));
    EXPECT_STREQ("Denver", city.Str());

    // Another statement changes row 3; the cache still shows what this
    // cursor read, and an edit of it is then refused.
    ASSERT_EQ(0, q->MoveTo(3));
    KVDB other;
    ASSERT_EQ(0, other.Connect("DSN=QEDBF;"));
    ASSERT_EQ(0, other.Execute(("UPDATE " + dbfPath_ + " SET CITY = 'Moved' WHERE ID = 3").c_str()));
    other.Disconnect();
    ASSERT_EQ(0, q->MoveTo(1));
    ASSERT_EQ(0, q->MoveTo(3));
    ASSERT_EQ(0, q->GetColumnValue("City", city));
    EXPECT_STREQ("Boston", city.Str()) << "record 3 comes from the cache";
    EXPECT_EQ(ERROR_FREE_MESSAGE, q->LockRecord());
    ClearError();

    ASSERT_EQ(0, q->MoveFirst());
    EXPECT_EQ(ERR_END_OF_FILE, q->MovePrev());
    EXPECT_STREQ("Beginning of file reached.", GetErrorText());
    ClearError();
    EXPECT_EQ(0, q->Close());
    EXPECT_NE(0, stat(directory.c_str(), &st)) << "the cache went with the cursor";
    delete q;
}

TEST_F(QueryCursorTest, AWalkThroughMoreThanAWriteBlockReadsEveryRowBack) {
    // Claim: rows whose cache records fill more than one block written in
    // the background read back whole in either direction and out of order,
    // and the index holds one entry for each of them.
    const std::string path = dir_.file("WIDE");
    const long rows = 3000;   // about 480 bytes of cache record each
    auto textOf = [](long id) { return std::string(200 + id % 40, char('a' + id % 26)) + std::to_string(id); };
    {
        KVDB db;
        ASSERT_EQ(0, db.Connect("DSN=QEDBF;")) << GetErrorText();
        ASSERT_EQ(0, db.Execute(("CREATE TABLE " + path + " (ID NUMERIC(6,0), TEXT CHAR(250))").c_str()));
        ASSERT_EQ(0, db.BeginTrans()) << GetErrorText();
        for (long id = 1; id <= rows; ++id)
            ASSERT_EQ(0, db.Execute(("INSERT INTO " + path + " (ID, TEXT) VALUES (" + std::to_string(id) + ", '" +
                                     textOf(id) + "')").c_str()))
                << GetErrorText();
        ASSERT_EQ(0, db.Commit()) << GetErrorText();
        db.Disconnect();
    }
    catalog_.tables.push_back({"Wide", path, "DSN=QEDBF;", {{"ID", "ID", 2, 32}, {"Text", "TEXT", 1, 250}}, {}});
    KVQUERY* q = Open("SELECT ID, Text FROM Wide");
    ASSERT_TRUE(q && q->IsOpen());
    auto expectRow = [&](long id) {
        EXPECT_EQ(std::to_string(id), q->GetValue("ID")->Str());
        EXPECT_EQ(textOf(id), q->GetValue("Text")->Str()) << "row " << id;
    };
    for (long id = 1; id <= rows; ++id) {
        ASSERT_EQ(0, q->MoveNext()) << GetErrorText();
        expectRow(id);
    }
    EXPECT_EQ(ERR_END_OF_FILE, q->MoveNext());
    ClearError();
    for (long id = rows - 1; id >= 1; --id) {
        ASSERT_EQ(0, q->MovePrev()) << GetErrorText();
        if (id % 97 == 0 || id < 3) expectRow(id);
    }
    for (long id : {rows, 1L, rows / 2, 7L, rows - 1}) {
        ASSERT_EQ(0, q->MoveTo(id)) << GetErrorText();
        expectRow(id);
    }
    EXPECT_EQ(size_t(rows) * 6, tbytest::ReadFileBytes(q->CacheDirectory() + std::string("/INDEX")).size());
    delete q;
}

TEST_F(QueryCursorTest, AScreenOfRecordsIsReadWithoutLeavingTheCurrentOne) {
    // Claim: with and without the record cache, ReadRecords reads the listed
    // columns of consecutive records (a deleted one skipped, fewer at the
    // end), and the current record keeps its place and the value set into
    // it, which UpdateRecord then writes to that record.
    for (const char* table : {"PeopleA", "PeopleB"}) {
        SCOPED_TRACE(table);
        KVQUERY* q = Open(std::string("SELECT ID, Name, City FROM ") + table + " ORDER BY ID");
        ASSERT_TRUE(q && q->IsOpen());
        ASSERT_EQ(0, q->MoveTo(4));
        ASSERT_EQ(0, q->DeleteRecord()) << GetErrorText();
        // Records are now IDs 1, 2, 3, 5.
        ASSERT_EQ(0, q->MoveTo(2));
        ASSERT_EQ(0, q->LockRecord()) << GetErrorText();
        ASSERT_EQ(0, q->SetColumnValue("City", KVSTRING("Dover")));
        const std::vector<KVQUERYCOLUMN*> wanted{q->FindColumn("Name"), q->FindColumn("ID")};
        struct Case {
            long first, count;
            std::vector<std::string> rows;   // "Name:ID" of each record read
        } cases[] = {{1, 3, {"Ada:1", "Bo:2", "Cy:3"}},
                     {3, 5, {"Cy:3", "Ed:5"}},
                     {2, 1, {"Bo:2"}},
                     {5, 2, {}},
                     {1, 0, {}}};
        std::vector<KVSTRING> values;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.first);
            long read = -1;
            ASSERT_EQ(0, q->ReadRecords(c.first, c.count, wanted, values, read)) << GetErrorText();
            ASSERT_EQ(long(c.rows.size()), read);
            for (size_t r = 0; r < c.rows.size(); ++r)
                EXPECT_EQ(c.rows[r], std::string(values[2 * r].Str()) + ":" + values[2 * r + 1].Str());
            long position = 0;
            ASSERT_EQ(0, q->GetPosition(position));
            EXPECT_EQ(2, position);
            EXPECT_STREQ("Dover", q->GetValue("City")->Str()) << "the value set stays";
            EXPECT_STREQ("Denver", q->GetOriginalValue("City")->Str());
            EXPECT_STREQ("Bo", q->GetValue("Name")->Str());
        }
        ASSERT_EQ(0, q->UpdateRecord()) << GetErrorText();
        ASSERT_EQ(0, q->MoveNext());
        EXPECT_STREQ("3", q->GetValue("ID")->Str()) << "the walk goes on from the current record";
        EXPECT_EQ(0, q->Close());
        delete q;
        EXPECT_EQ((std::vector<std::string>{"1:Ada:Boston", "2:Bo:Dover", "3:Cy:Boston", "5:Ed:Reno"}),
                  Contents(table));
    }
}

TEST_F(QueryCursorTest, ADeletionInTheIndexBlockSurvivesAWalkThroughAnotherBlock) {
    // Claim: a record deleted where the cache's index is already on disk
    // stays deleted after the cursor has read a later index block, and the
    // rows between read back as they are.
    const std::string path = dir_.file("LONG");
    const long rows = 12000;   // more entries than one index block holds
    {
        KVDB db;
        ASSERT_EQ(0, db.Connect("DSN=QEDBF;")) << GetErrorText();
        ASSERT_EQ(0, db.Execute(("CREATE TABLE " + path + " (ID NUMERIC(6,0))").c_str()));
        ASSERT_EQ(0, db.BeginTrans()) << GetErrorText();
        for (long id = 1; id <= rows; ++id)
            ASSERT_EQ(0, db.Execute(("INSERT INTO " + path + " (ID) VALUES (" + std::to_string(id) + ")").c_str()))
                << GetErrorText();
        ASSERT_EQ(0, db.Commit()) << GetErrorText();
        db.Disconnect();
    }
    catalog_.tables.push_back({"Long", path, "DSN=QEDBF;", {{"ID", "ID", 2, 32}}, {}});
    KVQUERY* q = Open("SELECT ID FROM Long");
    ASSERT_TRUE(q && q->IsOpen());
    // The last row first: the index gets entries for the rows before it,
    // written out by the next read of a cached row.
    ASSERT_EQ(0, q->MoveTo(rows)) << GetErrorText();
    ASSERT_EQ(0, q->MoveTo(rows)) << GetErrorText();
    ASSERT_EQ(0, q->MoveTo(5)) << GetErrorText();
    ASSERT_EQ(0, q->DeleteRecord()) << GetErrorText();
    ASSERT_EQ(0, q->MoveTo(rows - 10)) << GetErrorText();
    EXPECT_STREQ(std::to_string(rows - 9).c_str(), q->GetValue("ID")->Str());
    long count = 0;
    ASSERT_EQ(0, q->GetRecordCount(count));
    EXPECT_EQ(rows - 1, count);
    for (long record : {4L, 5L, 6L}) {
        ASSERT_EQ(0, q->MoveTo(record)) << GetErrorText();
        EXPECT_STREQ(std::to_string(record < 5 ? record : record + 1).c_str(), q->GetValue("ID")->Str());
    }
    delete q;
}

} // namespace
