// A form's record source over the query layer: the sample application's
// stored query, table and select statement read and written through it.
#include "forms/query_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/db.h"
#include "data/query.h"
#include "foundation/errors.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/forms/samplefixture.h"
#include "tests/support/testsupport.h"

namespace {

class QuerySourceTest : public formtest::SampleAppTest {
protected:
    std::unique_ptr<KVRECORDSOURCE> Source(const char* text) {
        KVRECORDSOURCE* s = nullptr;
        EXPECT_EQ(0, OpenQueryRecordSource(db_, text, &s)) << text << ": " << GetErrorText();
        return std::unique_ptr<KVRECORDSOURCE>(s);
    }
    std::string Value(KVRECORDSOURCE& s, const char* column) {
        long number = 0, type = 0, readOnly = 0;
        EXPECT_EQ(0, s.FindColumn(column, &number, &type, &readOnly));
        KVSTRING out;
        EXPECT_EQ(0, s.GetColumnValue(number, out)) << column << ": " << GetErrorText();
        return out.Str();
    }

};

TEST_F(QuerySourceTest, FormsReadAndWriteThroughQueries) {
    // Claim: a stored query opens on its first record in its order, a
    // criteria restricts it, a change written through a table's source is
    // read back by a fresh source, and a Source that is none is refused.
    auto list = Source("Customer list");
    ASSERT_TRUE(list);
    ASSERT_EQ(0, list->Open()) << GetErrorText();
    EXPECT_EQ("Alder Books", Value(*list, "Name"));
    long count = 0;
    ASSERT_EQ(0, list->GetRecordCount(&count));
    EXPECT_EQ(6, count);
    EXPECT_EQ(0, list->Close());

    auto boston = Source("Customers");
    ASSERT_TRUE(boston);
    ASSERT_EQ(0, boston->AddCriteria("City", "'Boston'"));
    ASSERT_EQ(0, boston->Open()) << GetErrorText();
    ASSERT_EQ(0, boston->GetRecordCount(&count));
    EXPECT_EQ(2, count);
    long phone = 0, type = 0, readOnly = 1;
    ASSERT_EQ(0, boston->FindColumn("Phone", &phone, &type, &readOnly));
    EXPECT_EQ(0, readOnly);
    ASSERT_EQ(0, boston->LockRecord()) << GetErrorText();
    ASSERT_EQ(0, boston->SetColumnValue(phone, KVSTRING("617-555-0000")));
    ASSERT_EQ(0, boston->UpdateRecord()) << GetErrorText();
    boston.reset();

    auto again = Source("select Phone from Customers where Name = 'Alder Books'");
    ASSERT_TRUE(again);
    ASSERT_EQ(0, again->Open()) << GetErrorText();
    EXPECT_EQ("617-555-0000", Value(*again, "Phone"));

    // A link field without a value (a new master record) selects nothing.
    auto unlinked = Source("Customers");
    ASSERT_TRUE(unlinked);
    ASSERT_EQ(0, unlinked->AddCriteria("City", ""));
    ASSERT_EQ(0, unlinked->Open()) << GetErrorText();
    ASSERT_EQ(0, unlinked->GetRecordCount(&count));
    EXPECT_EQ(0, count);

    KVRECORDSOURCE* none = nullptr;
    EXPECT_EQ(ERR_INVALID_DATA_SOURCE, OpenQueryRecordSource(db_, "Nothing", &none));
    EXPECT_EQ(nullptr, none);
    ClearError();
}

} // namespace
