// The query model: sources, columns, criteria and joins; the stored SQL form
// and parsing it back (every query kind, and the shapes a reload used to
// change); the definition record.
#include "data/query.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/utility.h"
#include "platform/pm/pmsys.h"
#include "tests/support/headless.h"
#include "tests/data/queryfixture.h"

namespace {

using tbytest::QueryFixture;

struct RoundTrip {
    const char* what;
    const char* typed;    // SQL as a user or the sample writes it
    const char* stored;   // the stored form the model gives for it
};

const RoundTrip kRoundTrips[] = {
    {"select with sort and criteria", "SELECT Name, City FROM Customers WHERE City = 'Boston' ORDER BY Name",
     "SELECT Customers.Name, Customers.City \nFROM Customers \nWHERE (Customers.City = 'Boston') \nORDER BY "
     "Customers.Name"},
    {"sorting on a later column keeps the shown order",
     "SELECT Name, City FROM Customers ORDER BY City DESC, Name",
     "SELECT Customers.Name, Customers.City \nFROM Customers \nORDER BY Customers.City DESC, Customers.Name"},
    {"criteria rows", "SELECT Name FROM Customers WHERE (City = 'Boston' AND Name LIKE 'A*') OR (City = 'Denver')",
     "SELECT Customers.Name \nFROM Customers \nWHERE (Customers.Name LIKE 'A*' AND Customers.City = 'Boston') OR "
     "(Customers.City = 'Denver')"},
    {"two predicates on one column share a cell", "SELECT Amount FROM Orders WHERE Amount > 1 AND Amount < 5",
     "SELECT Orders.Amount \nFROM Orders \nWHERE (Orders.Amount > 1 AND Orders.Amount < 5)"},
    {"NOT survives", "SELECT Name FROM Customers WHERE (NOT City = 'Boston') AND NOT (Name LIKE 'A*' OR Name IS NULL)",
     "SELECT Customers.Name \nFROM Customers \nWHERE ((Customers.Name NOT LIKE 'A*' AND NOT Customers.Name IS NULL) "
     "AND (NOT Customers.City = 'Boston'))"},
    {"NOT reaches to the end of its part", "SELECT Name FROM Customers WHERE NOT City = 'Boston' AND Name = 'x'",
     "SELECT Customers.Name \nFROM Customers \nWHERE ((NOT Customers.City = 'Boston')) OR ((NOT Customers.Name = "
     "'x'))"},
    {"BETWEEN, IN and a parameter",
     "SELECT OrderID FROM Orders WHERE Amount BETWEEN 1 AND 5 AND OrderID IN (1, 2) AND OrderDate > [Since]",
     "SELECT Orders.OrderID \nFROM Orders \nWHERE (Orders.OrderID IN (1, 2) AND Orders.Amount BETWEEN 1 AND 5 AND "
     "Orders.OrderDate > [Since])"},
    {"an expression column", "SELECT Amount * 2 AS Twice FROM Orders WHERE Amount * 2 > 10",
     "SELECT Amount * 2 AS Twice \nFROM Orders \nWHERE (Amount * 2 > 10)"},
    {"a join", "SELECT Name, Amount FROM Customers, Orders, Customers INNER JOIN Orders ON Customers.CustomerID = "
               "Orders.CustomerID",
     "SELECT Customers.Name, Orders.Amount \nFROM Customers, Orders, Customers INNER JOIN Orders ON "
     "Customers.CustomerID=Orders.CustomerID"},
    {"a LEFT join keeps its type",
     "SELECT Name FROM Customers, Orders, Customers LEFT JOIN Orders ON Customers.CustomerID = Orders.CustomerID",
     "SELECT Customers.Name \nFROM Customers, Orders, Customers LEFT JOIN Orders ON "
     "Customers.CustomerID=Orders.CustomerID"},
    {"a self-join keeps two sources",
     "SELECT Orders.OrderID, Orders2.OrderID AS Other FROM Orders, Orders Orders2, Orders INNER JOIN Orders2 ON "
     "Orders.CustomerID = Orders2.CustomerID WHERE Orders2.Amount > 100",
     "SELECT Orders.OrderID, Orders2.OrderID AS Other \nFROM Orders, Orders Orders2, Orders INNER JOIN Orders2 ON "
     "Orders.CustomerID=Orders2.CustomerID \nWHERE (Orders2.Amount > 100)"},
    {"two totals of one field", "SELECT City, SUM(Amount), MAX(Amount) FROM Orders, Customers GROUP BY City",
     "SELECT Customers.City, SUM(Orders.Amount), MAX(Orders.Amount) \nFROM Orders, Customers \nGROUP BY "
     "Customers.City"},
    {"a WHERE on a totalled field stays a WHERE",
     "SELECT CustomerID, SUM(Amount) FROM Orders WHERE Amount > 5 GROUP BY CustomerID HAVING SUM(Amount) > 100",
     "SELECT Orders.CustomerID, SUM(Orders.Amount) \nFROM Orders \nWHERE (Orders.Amount > 5) \nGROUP BY "
     "Orders.CustomerID \nHAVING (SUM(Orders.Amount) > 100)"},
    {"COUNT(*) stays COUNT(*)", "SELECT City, COUNT(*) AS N FROM Customers GROUP BY City HAVING COUNT(*) > 1",
     "SELECT Customers.City, COUNT(*) AS N \nFROM Customers \nGROUP BY Customers.City \nHAVING (COUNT(*) > 1)"},
    {"sorting on a total", "SELECT CustomerID, SUM(Amount) FROM Orders GROUP BY CustomerID ORDER BY SUM(Amount) DESC",
     "SELECT Orders.CustomerID, SUM(Orders.Amount) \nFROM Orders \nGROUP BY Orders.CustomerID \nORDER BY "
     "SUM(Orders.Amount) DESC"},
    {"names with blanks and reserved words are bracketed",
     "SELECT [Order Lines].Qty, [Group].[Order] FROM [Order Lines], [Group]",
     "SELECT [Order Lines].Qty, [Group].[Order] \nFROM [Order Lines], [Group]"},
    {"SELECT * lists the fields", "SELECT * FROM Customers",
     "SELECT Customers.CustomerID, Customers.Name, Customers.City \nFROM Customers"},
    {"tables of DB2/2 and Oracle7", "SELECT Owner, Item FROM Accounts, Stock WHERE Balance > 0",
     "SELECT Accounts.Owner, Stock.Item \nFROM Accounts, Stock \nWHERE (Accounts.Balance > 0)"},
    {"make table", "SELECT Name INTO Archive IN '/srv/old.TBY' FROM Customers",
     "SELECT Customers.Name \nINTO Archive IN '/srv/old.TBY' \nFROM Customers"},
    {"insert", "INSERT INTO Archive (Who, Town) SELECT Name, City FROM Customers WHERE City = 'Boston'",
     "INSERT  \nINTO Archive (Who, Town) \nSELECT Customers.Name, Customers.City \nFROM Customers \nWHERE "
     "(Customers.City = 'Boston')"},
    {"update", "UPDATE Orders SET Amount = Amount * 2 WHERE OrderID = 3",
     "UPDATE Orders \nSET Orders.Amount=Amount * 2 \nWHERE (Orders.OrderID = 3)"},
    {"delete", "DELETE FROM Orders WHERE Amount < 1 OR OrderDate < [Before]",
     "DELETE  \nFROM Orders \nWHERE (Orders.Amount < 1) OR (Orders.OrderDate < [Before])"},
};

TEST_F(QueryFixture, StoredFormParsesBackToTheSameText) {
    // Claim: each design's stored SQL, parsed into a new model, gives the
    // same text again, and that text is the one expected for the design.
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        KVQUERY* first = Parse(c.typed);
        ASSERT_TRUE(first);
        std::string stored = Stored(first);
        EXPECT_EQ(c.stored, stored);
        KVQUERY* second = Parse(stored);
        ASSERT_TRUE(second);
        EXPECT_EQ(stored, Stored(second)) << "the stored form did not parse back to itself";
        EXPECT_EQ(first->Kind(), second->Kind());
        delete first;
        delete second;
    }
}

TEST_F(QueryFixture, ReloadKeepsTheShapesOfTheDesign) {
    // Claim: the model a stored text gives back holds the design's parts:
    // two totals stay two columns, a WHERE on a totalled field stays on a
    // Where column, COUNT(*) is one counted column, two copies of a table
    // are two sources, and an attached table's columns keep their table.
    KVQUERY* q = Parse("SELECT CustomerID, SUM(Amount), MAX(Amount) FROM Orders WHERE Amount > 5 GROUP BY CustomerID");
    ASSERT_TRUE(q);
    int sums = 0, maxes = 0, wheres = 0;
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
        if (!c->inGrid) {
            EXPECT_TRUE(c->source) << "a field column keeps its source";
            EXPECT_TRUE(c->baseTable) << c->name.Str() << " keeps its base table";
            continue;
        }
        sums += c->totals == TOTALS_SUM;
        maxes += c->totals == TOTALS_MAX;
        if (c->totals == TOTALS_WHERE && c->conditions.First()) ++wheres;
    }
    EXPECT_EQ(1, sums);
    EXPECT_EQ(1, maxes);
    EXPECT_EQ(1, wheres) << "the criterion stays on a Where column";
    delete q;

    q = Parse("SELECT COUNT(*) FROM Customers");
    ASSERT_TRUE(q);
    KVQUERYCOLUMN* count = KVLIST<KVQUERYCOLUMN>::DataOf(q->columns.First());
    EXPECT_EQ(TOTALS_COUNT, count->totals);
    EXPECT_STREQ("*", count->field.Str());
    EXPECT_EQ(1, count->visible);
    delete q;

    q = Parse("SELECT Orders2.Amount FROM Orders, Orders Orders2");
    ASSERT_TRUE(q);
    EXPECT_EQ(2, q->sources.Count());
    KVQUERYCOLUMN* shown = KVLIST<KVQUERYCOLUMN>::DataOf(q->columns.First());
    ASSERT_TRUE(shown->source);
    EXPECT_STREQ("Orders2", shown->source->displayName.Str()) << "the second copy's column";
    delete q;
}

TEST_F(QueryFixture, CellsOfOrRowsBelowAnEmptyRowAreWritten) {
    // Claim: a cell typed in an Or row while the rows above it are empty is
    // written as a row of its own, never dropped (a DELETE would otherwise
    // act on every row).
    KVQUERY* q = Parse("DELETE FROM Orders");
    ASSERT_TRUE(q);
    KVQUERYCOLUMN* amount = nullptr;
    ASSERT_EQ(0, q->AddColumn(KVLIST<KVQUERYCOLUMN>::DataOf(q->FirstSourceFieldItem()), &amount, "Amount", "Amount",
                              "AMT", "Orders", DATATYPE_NUMBER, 32, 0, 1));
    amount->inGrid = 1;
    ASSERT_EQ(0, q->AddCondition(nullptr, amount, 3, "> 100"));
    EXPECT_EQ("DELETE  \nFROM Orders \nWHERE (Orders.Amount > 100)", Stored(q));
    delete q;
}

TEST_F(QueryFixture, ModelOperations) {
    // Claim: the editing operations keep the model's rules: copies of a
    // source get numbered display names (cut to 64 characters), dBASE and
    // Oracle7 sources get the hidden ROWID column, a DB2/2 source's first
    // unique key numbers its columns, joins refuse a source joined to
    // itself, and a grid column is found before a field of the same name.
    KVQUERY* q = Parse("");
    ASSERT_TRUE(q);
    KVQUERYSOURCE* a = nullptr;
    KVQUERYSOURCE* b = nullptr;
    ASSERT_EQ(0, q->AddSourceByName(&a, "Orders"));
    ASSERT_EQ(0, q->AddSourceByName(&b, "Orders"));
    EXPECT_STREQ("Orders2", b->displayName.Str());
    std::string longName(64, 'x');
    KVQUERYSOURCE* s1 = q->NewSource(longName.c_str(), "T", "", 0, 0, 0, 0, 0);
    KVQUERYSOURCE* s2 = q->NewSource(longName.c_str(), "T", "", 0, 0, 0, 0, 0);
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(std::string(63, 'x') + "2", s2->displayName.Str());

    KVQUERYCOLUMN* rowId = q->FindColumn("Orders.DBROWID");
    ASSERT_TRUE(rowId);
    EXPECT_EQ(1, rowId->isRowId);
    EXPECT_EQ(0, rowId->listed);
    EXPECT_EQ(0, rowId->visible);

    KVQUERYSOURCE* accounts = nullptr;
    ASSERT_EQ(0, q->AddSourceByName(&accounts, "Accounts"));
    EXPECT_FALSE(q->FindColumn("Accounts.DBROWID")) << "DB2/2 has no row id";
    EXPECT_EQ(1, q->FindColumn("Accounts.AccountNo")->keyPosition);
    EXPECT_EQ(0, q->FindColumn("Accounts.Owner")->keyPosition);
    ASSERT_EQ(1, q->uniqueKeys.Count());
    EXPECT_STREQ("CLERK.ACCOUNTS;ACCTNO;", q->uniqueKeys.At(0)->Str());

    EXPECT_EQ(ERR_JOIN_TO_ITSELF, q->AddJoin(nullptr, "Orders", "OrderID", "Orders", "OrderID", 0));
    EXPECT_EQ(ERR_INVALID_COLUMN_REF, q->AddJoin(nullptr, "Orders", "Nope", "Orders2", "OrderID", 0));
    KVQUERYJOIN* j = nullptr;
    ASSERT_EQ(0, q->AddJoin(&j, "Orders", "CustomerID", "Orders2", "CustomerID", JOIN_INNER));
    ASSERT_EQ(0, q->AddJoin(nullptr, "Orders2", "CustomerID", "Orders", "CustomerID", JOIN_LEFT));
    EXPECT_EQ(1, q->joins.Count()) << "the same two columns have one join";
    EXPECT_EQ(JOIN_LEFT, j->type);

    KVQUERYCOLUMN* grid = nullptr;
    ASSERT_EQ(0, q->AddColumn(KVLIST<KVQUERYCOLUMN>::DataOf(q->columns.First()), &grid, "Amount", "x", "x", "", 1,
                              10, 0, 1));
    grid->inGrid = 1;
    EXPECT_EQ(grid, q->FindColumn("Amount"));
    delete q;
}

TEST_F(QueryFixture, MoveColumnAndAddCriteria) {
    // Claim: moving a, b, c each after the one before leaves them at the
    // front in that order; AddCriteria restricts every criteria row in use.
    KVQUERY* q = Parse("SELECT Name, City, CustomerID FROM Customers WHERE (City = 'Boston') OR (Name = 'x')");
    ASSERT_TRUE(q);
    KVQUERYCOLUMN* id = q->FindColumn("CustomerID");
    KVQUERYCOLUMN* name = q->FindColumn("Name");
    ASSERT_EQ(0, q->MoveColumn(id, nullptr));
    ASSERT_EQ(0, q->MoveColumn(name, id));
    EXPECT_EQ(id, q->columns.At(0));
    EXPECT_EQ(name, q->columns.At(1));
    ASSERT_EQ(0, q->AddCriteria("CustomerID", KVSTRING("3")));
    EXPECT_EQ("SELECT Customers.CustomerID, Customers.Name, Customers.City \nFROM Customers \nWHERE "
              "(Customers.CustomerID = 3 AND Customers.City = 'Boston') OR (Customers.CustomerID = 3 AND "
              "Customers.Name = 'x')",
              Stored(q));
    EXPECT_NE(0, q->AddCriteria("Nope", KVSTRING("1")));
    EXPECT_STREQ("Query column name 'Nope' not found.", GetErrorText());
    delete q;
}

struct Updatable {
    const char* sql;
    const char* editable;   // the shown columns that may be written, in order
};

TEST_F(QueryFixture, UpdatableColumnsFollowKeysAndJoins) {
    // Claim: a row of a base table is written back only where it is
    // identified and the joins keep it on the "many" side or one-to-one.
    const Updatable kCases[] = {
        {"SELECT Name, City FROM Customers", "Name,City"},
        {"SELECT DISTINCT Name FROM Customers", ""},
        {"SELECT City, COUNT(*) FROM Customers GROUP BY City", ""},
        {"SELECT Name, Amount FROM Customers, Orders", ""},
        {"SELECT Owners.Name, Holdings.Amount FROM Owners, Holdings, Owners INNER JOIN Holdings ON Owners.OwnerID = "
         "Holdings.OwnerID",
         "Amount"},
        {"SELECT Owners.Name FROM Owners, Holdings, Owners INNER JOIN Holdings ON Owners.OwnerID = Holdings.OwnerID",
         "Name"},
        {"SELECT Owners.Name, Holdings.Amount FROM Owners, Holdings, Owners INNER JOIN Holdings ON Owners.OwnerID = "
         "Holdings.HoldingID",
         "Name,Amount"},
        {"SELECT Owners.Name, Holdings.Amount FROM Owners, Holdings, Owners INNER JOIN Holdings ON Owners.Name = "
         "Holdings.Note",
         ""},
        {"SELECT Entry FROM Ledger", ""},
        {"SELECT Item FROM Stock", "Item"},
        {"SELECT Name, Name & City AS Both FROM Customers", "Name"},
    };
    for (const Updatable& c : kCases) {
        KVQUERY* q = Parse(c.sql);
        ASSERT_TRUE(q);
        ASSERT_EQ(0, q->MarkReadOnly());
        std::string editable;
        for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
            KVQUERYCOLUMN* col = KVLIST<KVQUERYCOLUMN>::DataOf(n);
            if (col->inGrid && col->visible && !col->readOnly) editable += (editable.empty() ? "" : ",") + std::string(col->name.Str());
        }
        EXPECT_EQ(c.editable, editable) << c.sql;
        delete q;
    }
}

struct Refusal {
    const char* sql;
    const char* message;   // a prefix of the message
};

TEST_F(QueryFixture, ShapesTheModelCannotHoldAreRefused) {
    // Claim: a text whose meaning the model would change is refused with a
    // message, and a syntax error leaves the model as it was.
    const Refusal kCases[] = {
        {"SELECT SUM(Amount) * 2 FROM Orders", "The expression 'SUM (Amount) * 2' mixes totals"},
        {"SELECT CustomerID FROM Orders GROUP BY OrderID HAVING Amount > 1", "The HAVING condition on 'Amount'"},
        {"SELECT Name FROM Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID",
         "Invalid column reference in join."},
        {"SELECT Name FROM Nowhere", "Query 'Nowhere' not found."},
    };
    for (const Refusal& c : kCases) {
        KVQUERY* q = Parse("SELECT Name FROM Customers");
        ASSERT_TRUE(q);
        EXPECT_NE(0, q->ParseSQL(KVSTRING(c.sql))) << c.sql;
        EXPECT_EQ(0, std::string(GetErrorText()).rfind(c.message, 0)) << c.sql << "\n" << GetErrorText();
        delete q;
    }
    KVQUERY* q = Parse("SELECT Name FROM Customers");
    EXPECT_NE(0, q->ParseSQL(KVSTRING("SELECT FROM Customers")));
    EXPECT_EQ("SELECT Customers.Name \nFROM Customers", Stored(q)) << "a syntax error changes nothing";
    delete q;
}

// The record's copy goes to the clipboard, which needs the window system.
class QueryRecordTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        hab_ = pm::Initialize(tbytest::HeadlessDisplay());
        ASSERT_NE(0u, hab_);
    }
    void TearDown() override {
        if (pm::IsInitialized()) pm::Terminate(hab_);
        QueryFixture::TearDown();
    }
    HAB hab_ = 0;
};

TEST_F(QueryRecordTest, RecordRoundTrip) {
    // Claim: the definition record keeps kind, description, options,
    // reserved fields and box positions; missing layout items read as 0,
    // out-of-range ones within reach; saving refuses a query with nothing
    // shown.
    KVQUERY* q = Parse("SELECT Name FROM Customers, Orders");
    ASSERT_TRUE(q);
    q->description.Str("Everyone");
    q->uniqueValues.Int(1);
    q->reservedText.Str("kept");
    q->reserved[2].Int(7);
    KVLIST<KVQUERYSOURCE>::DataOf(q->sources.First())->x = 16;
    KVLIST<KVQUERYSOURCE>::DataOf(q->sources.First())->cy = 120;
    KVSTRING record;
    ASSERT_EQ(0, q->ToRecord(record)) << GetErrorText();
    KVQUERY* back = nullptr;
    ASSERT_EQ(0, KVQUERY::FromRecord(&back, record, nullptr)) << GetErrorText();
    EXPECT_STREQ("Q", back->name.Str());
    EXPECT_STREQ("Everyone", back->description.Str());
    EXPECT_EQ(1, back->uniqueValues.Int());
    EXPECT_STREQ("kept", back->reservedText.Str());
    EXPECT_EQ(7, back->reserved[2].Int());
    EXPECT_EQ(16, KVLIST<KVQUERYSOURCE>::DataOf(back->sources.First())->x);
    EXPECT_EQ(120, KVLIST<KVQUERYSOURCE>::DataOf(back->sources.First())->cy);
    EXPECT_EQ(Stored(q), Stored(back));
    KVSTRING clip;
    ASSERT_EQ(0, PasteFromClipboard(clip, "KVQUERY"));
    EXPECT_STREQ(record.Str(), clip.Str()) << "the record went to the clipboard";
    delete back;

    // A record cut short after its SQL text: every box at 0.
    KVSTRING shortRecord;
    for (const char* f : {"Short", "0", "", "SELECT Name FROM Customers, Orders"}) {
        KVSTRING field(f);
        AddFieldToRec(shortRecord, field);
    }
    ASSERT_EQ(0, KVQUERY::FromRecord(&back, shortRecord, nullptr));
    EXPECT_EQ(0, back->sources.At(1)->x);
    delete back;

    // Box positions and sizes beyond a window's reach, as damage or another
    // program may leave them, are kept within it; sizes are never negative.
    KVSTRING farRecord;
    for (const char* f : {"Far", "0", "", "SELECT Name FROM Customers, Orders", "0", "0",
                          "2000000000;-2000000000;99999999999999999999;-5;12;x;"}) {
        KVSTRING field(f);
        AddFieldToRec(farRecord, field);
    }
    ASSERT_EQ(0, KVQUERY::FromRecord(&back, farRecord, nullptr));
    const KVQUERYSOURCE* first = back->sources.At(0);
    const KVQUERYSOURCE* second = back->sources.At(1);
    EXPECT_EQ((std::vector<long>{32767, -32767, 32767, 0, 12, 0, 0, 0}),
              (std::vector<long>{first->x, first->y, first->cx, first->cy, second->x, second->y, second->cx, second->cy}));
    delete back;

    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) KVLIST<KVQUERYCOLUMN>::DataOf(n)->visible = 0;
    EXPECT_NE(0, q->Save());
    EXPECT_STREQ("Query must have at least one column in the result set.", GetErrorText());
    delete q;
}

} // namespace
