// Queries as a kind of the object store, over the sample application: a
// select query goes to the datasheet, an action query runs with its
// confirmation and its object goes, Design and Load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dbutil.h"
#include "data/query.h"
#include "data/querykind.h"
#include "data/table.h"
#include "tests/forms/samplefixture.h"
#include "foundation/appbase.h"
#include "foundation/window.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/headless.h"

namespace {

std::vector<std::string> g_shown;

// The datasheet: takes the query, as the real one does.
long TakeDatasheet(KVQUERY* q) {
    g_shown.push_back(q->name.Str());
    delete q;
    return 0;
}

class QueryKindTest : public formtest::SampleAppTest {
protected:
    void SetUp() override {
        SampleAppTest::SetUp();
        ASSERT_EQ(0, InitWindowSystem(tbytest::HeadlessDisplay())) << GetErrorText();
        RegisterQueryKind();
        g_shown.clear();
    }
    void TearDown() override {
        SetQueryDatasheet(nullptr);
        RemoveQueryKind();
        TermWindowSystem();
        SampleAppTest::TearDown();
    }
    std::string City(const char* id) {
        KVTABLE* t = nullptr;
        EXPECT_EQ(0, LoadTable(db_, "Customers", &t)) << GetErrorText();
        if (!t) return "";
        std::string table = std::string("[") + t->physicalName.Str() + "]";
        delete t;
        KVSTRING v;
        EXPECT_EQ(0, SelectValue(db_, "CITY", table.c_str(), (std::string("CUSTID = ") + id).c_str(), v))
            << GetErrorText();
        return v.Str();
    }
    KVAPPBASE app_;
    tbytest::BoxRecorder boxes;
};

TEST_F(QueryKindTest, SelectQueriesGoToTheDatasheetActionQueriesRun) {
    // Claim: a select query reaches the datasheet (and fails plainly while
    // none is installed); a stored action query runs after its question
    // and changes the data; the RunSQL text runs as a query named TMP.
    KVOBJECTKIND* kind = ObjectKind(OBJECT_QUERY);
    EXPECT_NE(0, kind->Open(db_, "Customer list"));
    EXPECT_STREQ("Datasheets are not available in this version.", GetErrorText());
    ClearError();
    SetQueryDatasheet(TakeDatasheet);
    ASSERT_EQ(0, kind->Open(db_, "customer list")) << GetErrorText();
    EXPECT_EQ(std::vector<std::string>{"Customer list"}, g_shown);
    ASSERT_EQ(0, kind->RunSQL(db_, "SELECT Name FROM Customers")) << GetErrorText();
    EXPECT_EQ("TMP", g_shown.back());

    KVQUERY* q = nullptr;
    ASSERT_EQ(0, KVQUERY::Create(&q, "Move", "UPDATE Customers SET City = 'Salem' WHERE CustomerID = 1", db_))
        << GetErrorText();
    ASSERT_EQ(0, q->Save()) << GetErrorText();
    delete q;
    boxes.answer = MBID_YES;
    ASSERT_EQ(0, kind->Open(db_, "Move")) << GetErrorText();
    EXPECT_FALSE(boxes.boxes.empty()) << "the action query asks first";
    EXPECT_EQ("Salem", City("1"));
    EXPECT_EQ("Chicago", City("2"));
}

TEST_F(QueryKindTest, LoadSetsTheRecordNumberAndDesignSaysWhatIsMissing) {
    // Claim: Load gives the query its record number; a missing one gives
    // 200; Design without the designer fails and leaves nothing open.
    KVQUERY* q = nullptr;
    ASSERT_EQ(0, LoadQuery(db_, "Customer list", &q)) << GetErrorText();
    EXPECT_NE(0, q->GetRecNum());
    delete q;
    EXPECT_EQ(ERR_END_OF_FILE, LoadQuery(db_, "Nothing", &q));
    EXPECT_EQ(nullptr, q);
    ClearError();
    EXPECT_NE(0, ObjectKind(OBJECT_QUERY)->Design(db_, "Customer list"));
    EXPECT_STREQ("The query designer is not available in this version.", GetErrorText());
    ClearError();
}

} // namespace
