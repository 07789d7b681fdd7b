// The spreadsheet view over the query layer's cursor: every row of a table
// of each data-source kind, and an updatable query with criteria, edited,
// extended and cut down through injected keys, read back from the data
// source.  (The tables are the catalog's, not application-file objects, so
// they are reached through select statements.)
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "data/query.h"
#include "forms/form.h"
#include "forms/datasheet.h"
#include "forms/query_source.h"
#include "platform/qe/qe.h"
#include "tests/data/dbfixture.h"
#include "tests/data/peopletables.h"
#include "tests/data/queryfixture.h"
#include "tests/foundation/inputtest.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

namespace {

class FormGridDataTest : public kvtest::InputTest {
protected:
    void SetUp() override {
        kvtest::InputTest::SetUp();
        mgr_.SetPrompt(&prompt_);
        ASSERT_EQ(0, mgr_.Init()) << GetErrorText();
        previous_ = SetQueryCatalog(&catalog_);
        catalog_.tables.clear();
        prompt_.logins = {{"TEST", "clerk", ""}, {"TEST", "clerk", ""}};
        tbytest::MakePeopleTables(catalog_, dir_.file("PEOPLE"),
                                  {"1, 'Ada', 'Boston'", "2, 'Bo', 'Denver'", "3, 'Cy', 'Boston'"});
        SetRecordSourceOpener(OpenQueryRecordSource);
    }
    void TearDown() override {
        if (form && form->hwnd) pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
        form = nullptr;
        SetRecordSourceOpener(nullptr);
        SetQueryCatalog(previous_);
        ClearError();
        kvtest::InputTest::TearDown();
    }
    void Open(const std::string& source) {
        ASSERT_EQ(0, KVFORM::New(&form, "People", 0, nullptr)) << GetErrorText();
        form->source.Str(source.c_str());
        form->view = FORM_VIEW_SPREADSHEET;
        KVFORMSECTION* detail = nullptr;
        ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 100));
        KVFORMCTL* c = nullptr;
        for (const char* column : {"ID", "Name", "City"}) ASSERT_EQ(0, detail->AddEntry(&c, column, 0, 0, 80, 20, column, 0));
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
    }
    void TypeCell(const std::string& text) {
        form->grid.Columns()[static_cast<size_t>(form->grid.currentColumn)]->GridWindow()->SetFocus();
        Pump();
        Key(VK_END);
        for (int i = 0; i < 25; ++i) Key(VK_BACKSPACE);
        Type(text);
    }
    std::vector<std::string> Contents(const std::string& table) { return tbytest::PeopleContents(table); }

    tbytest::DataSourceHome home_;   // before the manager: its data sources are the test's own
    KVDBMGR mgr_;
    tbytest::StandInPrompt prompt_;
    tbytest::TempDir dir_;
    tbytest::StandInCatalog catalog_;
    KVQUERYCATALOG* previous_ = nullptr;
    tbytest::BoxRecorder boxes;
    KVFORM* form = nullptr;
};

TEST_F(FormGridDataTest, EditInsertAndDeleteOnEachKindAndAQuery) {
    struct CASE {
        const char* table;
        std::string source;
    } cases[] = {
        {"PeopleA", "SELECT * FROM PeopleA"},
        {"PeopleB", "SELECT * FROM PeopleB"},
        {"PeopleC", "SELECT * FROM PeopleC"},
        {"PeopleA", "SELECT ID, Name, City FROM PeopleA WHERE City = 'Boston' ORDER BY ID"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.source);
        Open(c.source);
        ASSERT_TRUE(form && form->recordSource);
        const long before = form->grid.recordCount;
        // Record 2, column City.
        Key(VK_DOWN);
        Key(VK_NEWLINE);
        Key(VK_NEWLINE);
        ASSERT_EQ(2, form->currentRecord);
        ASSERT_EQ(2, form->grid.currentColumn);
        TypeCell("Boston");
        Key(VK_UP);
        EXPECT_EQ(1, form->currentRecord) << GetErrorText();
        // A new record.
        pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(156, 0), 0);
        Pump();
        ASSERT_EQ(before + 1, form->currentRecord);
        ASSERT_EQ(0, form->grid.GotoCell(before + 1, 0));
        TypeCell("9");
        Key(VK_NEWLINE);
        TypeCell("Ivy");
        Key(VK_NEWLINE);
        TypeCell("Boston");
        Key(VK_UP);
        EXPECT_EQ(before + 1, form->grid.recordCount) << GetErrorText();
        // Delete record 1.
        ASSERT_EQ(0, form->grid.GotoCell(1, 0));
        boxes.answer = MBID_OK;
        pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(218, 0), 0);
        Pump();
        EXPECT_EQ(before, form->grid.recordCount) << GetErrorText();
        pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
        Pump();
        form = nullptr;
        const std::vector<std::string> rows = Contents(c.table);
        if (c.source.find("WHERE") == std::string::npos) {
            EXPECT_EQ((std::vector<std::string>{"2:Bo:Boston", "3:Cy:Boston", "9:Ivy:Boston"}), rows);
        } else {
            // The query runs over what the first case left: Boston's rows
            // are Bo, Cy and Ivy; it adds a second Ivy and deletes Bo.
            EXPECT_EQ((std::vector<std::string>{"3:Cy:Boston", "9:Ivy:Boston", "9:Ivy:Boston"}), rows);
        }
    }
}

// Claim: a select query sorted on a dBASE text column reports that order,
// so Find bisects it, and on random data the bisection of any range finds
// the record the record-by-record search finds; a descending sort, a
// number, a DB2/2 source (which compares CHAR without trailing blanks) and
// a source written to since it opened search record by record.
TEST_F(FormGridDataTest, FindBisectsASortedDbaseQueryAsTheLinearSearchDoes) {
    std::mt19937 rng(19940301);
    {
        KVDB db;
        ASSERT_EQ(0, db.Connect("DSN=QEDBF;")) << GetErrorText();
        for (int i = 0; i < 90; ++i) {
            std::string name;
            for (size_t k = 0, len = 1 + rng() % 4; k < len; ++k) name += "abAB"[rng() % 4];
            const std::string sql = "INSERT INTO " + dir_.file("PEOPLE") + " (ID, NAME, CITY) VALUES (" +
                                    std::to_string(10 + i) + ", '" + name + "', 'Salem')";
            ASSERT_EQ(0, db.Execute(sql.c_str())) << GetErrorText();
        }
        db.Disconnect();
    }
    Open("SELECT ID, Name, City FROM PeopleA ORDER BY Name, ID");
    ASSERT_TRUE(form && form->recordSource);
    KVSTRING column;
    long direction = 0, byteOrder = 0, changed = 1;
    ASSERT_EQ(0, form->recordSource->GetOrder(column, &direction, &byteOrder, &changed));
    EXPECT_STREQ("Name", column.Str());
    EXPECT_EQ(1, direction);
    EXPECT_EQ(1, byteOrder);
    EXPECT_EQ(0, changed);
    ASSERT_EQ(0, form->grid.GotoCell(1, 1));
    ASSERT_EQ(0, form->SetFindOptions("ab", 1, 1, 1, 0));
    ASSERT_TRUE(form->CanBisect());
    const long n = form->grid.recordCount;
    ASSERT_EQ(93, n);
    for (int probe = 0; probe < 150; ++probe) {
        std::string text;
        for (size_t k = 0, len = rng() % 4; k < len; ++k) text += "abAB"[rng() % 4];
        const long match = static_cast<long>(rng() % 2), forward = static_cast<long>(rng() % 2);
        ASSERT_EQ(0, form->SetFindOptions(text.c_str(), match, 1, forward, 0));
        const long lo = 1 + static_cast<long>(rng() % n), hi = lo + static_cast<long>(rng() % (n - lo + 1));
        long linearRecord = 0, binaryRecord = 0, cmp = 0;
        KVFORMCTL *linearFound = nullptr, *binaryFound = nullptr;
        ASSERT_EQ(0, forward ? form->SearchLinear(lo, hi, &linearRecord, &linearFound, &cmp)
                             : form->SearchLinear(hi, lo, &linearRecord, &linearFound, &cmp))
            << GetErrorText();
        ASSERT_EQ(0, form->SearchBinary(lo, hi, &binaryRecord, &binaryFound, &cmp)) << GetErrorText();
        ASSERT_EQ(linearRecord, binaryRecord) << "'" << text << "' match " << match << " forward " << forward
                                              << " in " << lo << ".." << hi;
    }
    // A write through the view leaves the order unknown.
    ASSERT_EQ(0, form->grid.GotoCell(2, 2));
    TypeCell("Lynn");
    Key(VK_UP);
    ASSERT_EQ(1, form->currentRecord) << GetErrorText();
    ASSERT_EQ(0, form->SetFindOptions("ab", 1, 1, 1, 0));
    ASSERT_EQ(0, form->grid.GotoCell(1, 1));
    EXPECT_FALSE(form->CanBisect()) << "after an update";
    pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
    Pump();
    form = nullptr;

    for (const char* source : {"SELECT ID, Name, City FROM PeopleA ORDER BY Name DESC",
                               "SELECT ID, Name, City FROM PeopleA ORDER BY City, Name",
                               "SELECT ID, Name, City FROM PeopleB ORDER BY Name", "SELECT ID, Name, City FROM PeopleA"}) {
        SCOPED_TRACE(source);
        Open(source);
        ASSERT_TRUE(form && form->recordSource);
        ASSERT_EQ(0, form->grid.GotoCell(1, 1));
        ASSERT_EQ(0, form->SetFindOptions("ab", 1, 1, 1, 0));
        EXPECT_FALSE(form->CanBisect());
        pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
        Pump();
        form = nullptr;
    }
}

} // namespace
