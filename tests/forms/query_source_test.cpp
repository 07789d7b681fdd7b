// A form's record source over the query layer: the sample application's
// stored query, table and select statement read and written through it.
#include "forms/query_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/db.h"
#include "data/query.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/forms/memsource.h"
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

// Claim: a report's rows come in the order of its group fields, each in its
// direction, and then in the order of its Source: a stored query's own
// ORDER BY orders the rows within a group; a table (or a query without
// one) is ordered by its group fields alone.  The order is the query's,
// run by the data source.
TEST_F(QuerySourceTest, AReportsGroupFieldsOrderItsQueryAheadOfItsOwnOrder) {
    struct GROUP {
        const char* field;
        long descending;
    };
    struct CASE {
        const char* source;
        std::vector<GROUP> groups;
        const char* column;     // read on each row
        const char* rows;
    };
    const CASE cases[] = {
        // Customer list is ORDER BY Name.
        {"Customer list", {{"City", 0}}, "Name",
         "Alder Books;Cedar Office Supply;Birchwood Crafts;Dogwood Garden Centre;Fir and Pine Joinery;"
         "Elm Street Bakery"},
        {"Customer list", {{"City", 1}}, "Name",
         "Elm Street Bakery;Fir and Pine Joinery;Dogwood Garden Centre;Birchwood Crafts;Alder Books;"
         "Cedar Office Supply"},
        {"Large orders", {{"CustomerID", 1}, {"Quantity", 0}}, "OrderID", "1005;1008;1004;1001"},
        {"Orders", {{"CustomerID", 0}, {"[OrderDate]", 1}}, "OrderID", "1002;1001;1003;1008;1004;1005;1006;1007"},
    };
    SetRecordSourceOpener(OpenQueryRecordSource);
    for (const CASE& c : cases) {
        KVFORM* made = nullptr;
        ASSERT_EQ(0, KVFORM::New(&made, "R", 1, db_)) << GetErrorText();
        std::unique_ptr<KVFORM> report(made);
        ASSERT_EQ(0, report->source.Str(c.source));
        KVFORMSECTION* detail = nullptr;
        ASSERT_EQ(0, report->AddSection(&detail, SECTION_DETAIL, 20));
        long level = 0;
        for (const GROUP& g : c.groups) {
            KVFORMSECTION *header = nullptr, *footer = nullptr;
            ASSERT_EQ(0, report->AddGroupHeaderFooter(&header, 20, &footer, 20, level++)) << GetErrorText();
            header->groupField.Str(g.field);
            header->descending.Int(g.descending);
        }
        KVRECORDSOURCE* opened = nullptr;
        ASSERT_EQ(0, report->OpenRecords(0, nullptr, nullptr, &opened)) << c.source << ": " << GetErrorText();
        std::unique_ptr<KVRECORDSOURCE> rows(opened);
        std::string seen;
        long count = 0;
        ASSERT_EQ(0, rows->GetRecordCount(&count));
        for (long r = 1; r <= count; ++r) {
            ASSERT_EQ(0, rows->MoveTo(r));
            seen += (r > 1 ? ";" : "") + Value(*rows, c.column);
        }
        EXPECT_EQ(c.rows, seen) << c.source << " grouped by " << c.groups[0].field;
    }
    SetRecordSourceOpener(nullptr);
}

TEST_F(QuerySourceTest, ABatchReadGivesWhatMovingThroughTheRecordsGives) {
    // Claim: over the query layer and through the default that other
    // sources inherit, ReadRecords gives each record's values as MoveTo and
    // GetColumnValue do, fewer at the end, stays on the current record, and
    // refuses a column the source does not have.
    formtest::MEMTABLE table;
    table.columns = {"Name", "City"};
    table.types = {DATATYPE_STRING, DATATYPE_STRING};
    table.rows = {{"Ada", "Boston"}, {"Bo", "Denver"}, {"Cy", "Reno"}, {"Di", "Austin"}};
    table.versions = {0, 0, 0, 0};
    auto customers = Source("Customers");
    ASSERT_TRUE(customers);
    formtest::MemSource memory(&table);
    for (KVRECORDSOURCE* s : {customers.get(), static_cast<KVRECORDSOURCE*>(&memory)}) {
        ASSERT_EQ(0, s->Open()) << GetErrorText();
        long count = 0;
        ASSERT_EQ(0, s->GetRecordCount(&count));
        ASSERT_GT(count, 3);
        std::vector<long> columns;
        for (const char* name : {"City", "Name"}) {
            long number = 0, type = 0, readOnly = 0;
            ASSERT_EQ(0, s->FindColumn(name, &number, &type, &readOnly));
            columns.push_back(number);
        }
        std::vector<std::string> walked;
        for (long r = 1; r <= count; ++r) {
            ASSERT_EQ(0, s->MoveTo(r));
            walked.push_back(Value(*s, "City") + "/" + Value(*s, "Name"));
        }
        ASSERT_EQ(0, s->MoveTo(2));
        std::vector<KVSTRING> values;
        for (long first : {1L, count - 1}) {
            SCOPED_TRACE(first);
            long read = 0;
            ASSERT_EQ(0, s->ReadRecords(first, 3, columns, values, &read)) << GetErrorText();
            ASSERT_EQ(std::min(3L, count - first + 1), read);
            for (long r = 0; r < read; ++r)
                EXPECT_EQ(walked[size_t(first - 1 + r)],
                          std::string(values[size_t(2 * r)].Str()) + "/" + values[size_t(2 * r + 1)].Str());
            long position = 0;
            ASSERT_EQ(0, s->GetPosition(&position));
            EXPECT_EQ(2, position);
            EXPECT_EQ(walked[1], Value(*s, "City") + "/" + Value(*s, "Name"));
        }
        long read = 0;
        if (s == customers.get()) {
            EXPECT_NE(0, s->ReadRecords(1, 2, {columns[0], 999}, values, &read));
            ClearError();
        }
        EXPECT_EQ(0, s->Close());
    }
}

} // namespace
