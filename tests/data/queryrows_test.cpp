// List boxes over the sample application's records: a table, a stored query
// and a select statement read through the query layer's row sources.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/query.h"
#include "foundation/listbox.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/foundation/ctltest.h"
#include "tests/support/testsupport.h"

namespace {

class QueryRowsTest : public kvtest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_EQ(0, mgr_.Init()) << GetErrorText();
        KVSTRING path;
        ASSERT_EQ(0, CreateSampleApplication(dir_.file("sample").c_str(), path)) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db_, path.Str())) << GetErrorText();
        host_.database = db_;
        SetRowSourceHost(&host_);
    }
    void TearDown() override {
        SetRowSourceHost(nullptr);
        db_->file.Close();
        delete db_;
        ControlTest::TearDown();
    }
    std::unique_ptr<KVLISTBOX> List(const char* source, long columns) {
        auto lb = std::make_unique<KVLISTBOX>();
        lb->rowSourceType = KVLB_SOURCE_QUERY;
        lb->columnCount = columns;
        lb->boundColumn = 1;
        EXPECT_EQ(0, lb->SetRowSource(source)) << source << ": " << GetErrorText();
        EXPECT_EQ(0, lb->CreateChild(owner.hwnd, nullptr, WS_VISIBLE, 20, 20, 300, 200, 5, owner.hwnd))
            << GetErrorText();
        Pump();
        return lb;
    }
    std::string Cell(KVLISTBOX& lb, long row, long column) {
        KVSTRING out;
        EXPECT_EQ(0, lb.GetCellText(row, column, out)) << GetErrorText();
        return out.Str();
    }

    tbytest::DataSourceHome home_;
    tbytest::TempDir dir_;
    KVDBMGR mgr_;
    KVDATABASE* db_ = nullptr;
    KVQUERYROWHOST host_;
};

TEST_F(QueryRowsTest, ListsShowTheRowsOfATableAQueryAndAStatement) {
    // Claim: a list box whose source is a table of the sample shows its rows,
    // one over a stored query shows the query's rows in its order, one over
    // a select statement the statement's rows; anything else is refused.
    auto table = List("Products", 3);
    EXPECT_EQ(5, table->rowCount);
    EXPECT_EQ("101", Cell(*table, 1, 1));
    EXPECT_EQ("Ledger book, 200 pages", Cell(*table, 1, 2));

    auto query = List("Customer list", 2);
    EXPECT_EQ(6, query->rowCount);
    EXPECT_EQ("Alder Books", Cell(*query, 1, 1));
    EXPECT_EQ("Boston", Cell(*query, 1, 2));
    EXPECT_EQ("Fir and Pine Joinery", Cell(*query, 6, 1));

    auto sql = List("select City from Customers where City = 'Boston'", 1);
    EXPECT_EQ(2, sql->rowCount);
    EXPECT_EQ("Boston", Cell(*sql, 2, 1));

    KVQUERY* q = nullptr;
    EXPECT_EQ(ERR_INVALID_DATA_SOURCE, QueryFromRecordSource(db_, "Nothing of that name", &q));
    EXPECT_EQ(nullptr, q);
    ClearError();
}

} // namespace
