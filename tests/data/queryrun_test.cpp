// Running select queries: the executed SQL of each shape against golden
// text, and the rows the record cursor gives over the sample application's
// dBASE tables (attached from a path with dots in it) compared with
// SQLite running the equivalent query on plain copies of the same rows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include <algorithm>
#include <string>
#include <vector>

#include "data/query.h"
#include "data/table.h"
#include "platform/pm/msgbox.h"
#include "shell/function.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/data/dbfixture.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Answers every parameter from a list, recording the names asked.
class StandInParameters : public KVQUERYPROMPT {
public:
    // The name is recorded before the cancel check, so a cancelled question still counts as asked.
    // Answers are used up from the front, and once they run out the answer is an empty string. The
    // type comes from what Unquote makes of the answer's text: "5" ends up in the SQL as the
    // number 5, without quotes.
    long AskParameter(const char* name, KVSTRING& value, short& type) override {
        asked.push_back(name);
        if (cancel) return KV_SETERROR(ERR_CANCELED);
        std::string answer = answers.empty() ? "" : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        type = value.Str(answer.c_str()) ? DATATYPE_STRING : KVSTRING(answer.c_str()).Unquote();
        return 0;
    }
    std::vector<std::string> asked, answers;
    // When set, every question fails with ERR_CANCELED and no answer is used up.
    bool cancel = false;
};

// Each test puts one question twice: Run sends it through KVQUERY to the sample's dBASE tables,
// and Plain sends hand-written SQL to copies of the same rows in an in-memory SQLite database.
// Both return rows as text with numbers spelled alike, so the results can be compared directly,
// including their order.
class QueryRunTest : public tbytest::DbFixture {
protected:
    // The order matters: the sample must exist before it can be opened, and directory_ and plain_
    // must be set before CopyPlain, which reads from the one and writes to the other.
    void SetUp() override {
        DbFixture::SetUp();
        ASSERT_EQ(0, mgr_.Init()) << GetErrorText();
        directory_ = dir_.file("app.data/v1.2");
        KVSTRING path;
        ASSERT_EQ(0, CreateSampleApplication(directory_.c_str(), path)) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db_, path.Str())) << GetErrorText();
        previous_ = SetQueryPrompt(&parameters_);
        ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &plain_));
        // The declarations must list the columns in the order of the dBASE file, because CopyPlain
        // copies by position and not by name.
        CopyPlain("CUSTOMER", "CUSTID NUMERIC, NAME TEXT, CITY TEXT, PHONE TEXT");
        CopyPlain("PRODUCT", "PRODID NUMERIC, DESCR TEXT, PRICE NUMERIC");
        CopyPlain("ORDERS", "ORDERID NUMERIC, CUSTID NUMERIC, PRODID NUMERIC, QTY NUMERIC, ORDERDATE TEXT");
    }
    // This also runs when SetUp stopped early, hence the test on db_; sqlite3_close accepts a null
    // pointer. The prompt goes back first because parameters_ belongs to this fixture.
    void TearDown() override {
        SetQueryPrompt(previous_);
        if (db_) {
            db_->file.Close();
            delete db_;
        }
        sqlite3_close(plain_);
        DbFixture::TearDown();
    }

    // A plain SQLite copy of a sample table, read through the library.
    void CopyPlain(const std::string& table, const std::string& columns) {
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(plain_, ("CREATE TABLE " + table + " (" + columns + ")").c_str(), nullptr,
                                          nullptr, nullptr));
        KVDB db;
        ASSERT_EQ(0, db.Connect("DSN=QEDBF;")) << GetErrorText();
        ASSERT_EQ(0, db.Open(("SELECT * FROM [" + directory_ + "/" + table + "]").c_str(), 1)) << GetErrorText();
        // Counts the columns by the commas between them: the PRODUCT declaration has two commas,
        // so n is 3. A type with a comma of its own, such as NUMERIC(8,2), would throw the count
        // off.
        const long n = long(std::count(columns.begin(), columns.end(), ',')) + 1;
        while (db.GetNext() == 0) {
            std::string values;
            for (long c = 1; c <= n; ++c) {
                KVSTRING v;
                ASSERT_EQ(0, db.GetColumn(c, v));
                // %Q wraps the value in quotes and doubles any quote inside it, so every value is
                // inserted as text. The NUMERIC columns then turn number-like text back into
                // numbers through SQLite's column affinity; without that, QTY > 5 would compare
                // strings. The buffer comes from SQLite and must be released with sqlite3_free.
                char* quoted = sqlite3_mprintf("%Q", v.Str());
                values += (c > 1 ? ", " : "") + std::string(quoted);
                sqlite3_free(quoted);
            }
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(plain_, ("INSERT INTO " + table + " VALUES (" + values + ")").c_str(),
                                              nullptr, nullptr, nullptr));
        }
        // The loop ends on a nonzero return from GetNext, and the error this leaves behind must
        // not reach the checks that follow.
        ClearError();
        db.Close();
        db.Disconnect();
    }

    // Runs sql on the plain copies and returns each row as strings, with NULL as an empty string.
    // If the statement does not prepare, s stays null, the failure is recorded and the result is
    // empty.
    Rows Plain(const std::string& sql) {
        Rows rows;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(plain_, sql.c_str(), -1, &s, nullptr)) << sqlite3_errmsg(plain_);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const unsigned char* t = sqlite3_column_text(s, c);
                KVNUMBER number;
                std::string text = t ? reinterpret_cast<const char*>(t) : "";
                if (sqlite3_column_type(s, c) == SQLITE_INTEGER || sqlite3_column_type(s, c) == SQLITE_FLOAT) {
                    // Numbers pass through KVNUMBER here and in Run, so a difference in spelling
                    // between SQLite and the library does not count as a difference in value.
                    number.Str(text.c_str());
                    text = number.Str();
                }
                row.push_back(text);
            }
            rows.push_back(row);
        }
        sqlite3_finalize(s);
        return rows;
    }

    // The shown columns of every record, walking forwards.
    Rows Run(KVQUERY* q) {
        // Opens the query, reads it to the end and closes it again, leaving the object to the
        // caller. A query that fails to open gives no rows, besides the recorded failure.
        Rows rows;
        EXPECT_EQ(0, q->Open(0)) << GetErrorText();
        if (!q->IsOpen()) return rows;
        while (q->MoveNext() == 0) {
            std::vector<std::string> row;
            for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
                KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
                // The executed SQL can fetch more than the query shows: SELECT Name FROM Customers
                // also reads A.CUSTID and A.ROWID. Skipping columns that are off the grid or
                // hidden leaves just those the plain query lists.
                if (!c->inGrid || !c->visible) continue;
                KVSTRING value;
                EXPECT_EQ(0, q->GetColumnValue(c->name.Str(), value)) << GetErrorText();
                if (c->ValueType() == DATATYPE_NUMBER) {
                    KVNUMBER number(value.Str());
                    value.Str(number.Str());
                }
                row.push_back(value.Str());
            }
            rows.push_back(row);
        }
        // The loop stops on any nonzero return, so this check tells the normal end of the records
        // from a read that failed part way and would otherwise look like a short result.
        EXPECT_EQ(ERR_END_OF_FILE, GetErrorCode());
        ClearError();
        EXPECT_EQ(0, q->Close());
        return rows;
    }

    // Loads a query the way the application keeps it: the record is found by name in the object
    // store and then turned into a model. The caller deletes the result, and should check it for
    // null first.
    KVQUERY* Stored(const char* name) {
        KVSTRING record;
        EXPECT_EQ(0, db_->FindObject(OBJECT_QUERY, name, record)) << GetErrorText();
        KVQUERY* q = nullptr;
        EXPECT_EQ(0, KVQUERY::FromRecord(&q, record, db_)) << GetErrorText();
        return q;
    }
    // Parses SQL text against the open sample without storing it. Parameters are not asked for at
    // this point, so a test can set its answers after this call. The caller deletes the query.
    KVQUERY* Typed(const char* sql) {
        KVQUERY* q = nullptr;
        EXPECT_EQ(0, KVQUERY::Create(&q, "Q", sql, db_)) << sql << "\n" << GetErrorText();
        return q;
    }
    // Builds the SQL without opening the query; parameters are asked for during this step. The
    // check on client means this helper suits queries that go to the data source as one statement,
    // not those of ClientRoadTest.
    std::string Executed(KVQUERY* q) {
        KVSTRING sql;
        long client = 0;
        EXPECT_EQ(0, q->BuildSelectSQL(sql, client)) << GetErrorText();
        EXPECT_EQ(0, client);
        std::string text = sql.Str();
        // The temporary directory differs from run to run, so each occurrence becomes DIR: its
        // path followed by /CUSTOMER turns into DIR/CUSTOMER. The loop ends because the
        // replacement does not contain the path.
        for (size_t at; (at = text.find(directory_)) != std::string::npos;) text.replace(at, directory_.size(), "DIR");
        return text;
    }

    tbytest::TempDir dir_;
    // Where the current sample lives. CopyPlain and Executed both depend on it, so it has to
    // change together with db_, as ActionQueries does for each case.
    std::string directory_;
    KVDATABASE* db_ = nullptr;
    sqlite3* plain_ = nullptr;
    StandInParameters parameters_;
    KVQUERYPROMPT* previous_ = nullptr;
};

TEST_F(QueryRunTest, TheSampleQueriesLoadAndRun) {
    // Claim: the two stored queries of the sample load into the model and
    // give the rows SQLite gives for the same question on plain tables.
    KVQUERY* q = Stored("Customer list");
    ASSERT_TRUE(q);
    // The query shows three columns, yet the executed form selects all four of the table and its
    // ROWID.
    EXPECT_EQ("SELECT A.CUSTID, A.NAME, A.CITY, A.PHONE, A.ROWID FROM DIR/CUSTOMER A ORDER BY A.NAME", Executed(q));
    EXPECT_EQ(Plain("SELECT NAME, CITY, PHONE FROM CUSTOMER ORDER BY NAME"), Run(q));
    delete q;
    q = Stored("Large orders");
    ASSERT_TRUE(q);
    Rows rows = Run(q);
    EXPECT_EQ(Plain("SELECT ORDERID, CUSTID, PRODID, QTY FROM ORDERS WHERE QTY > 5 ORDER BY ORDERID"), rows);
    // A fixed count besides the comparison, since two empty results would also be equal.
    EXPECT_EQ(4u, rows.size());
    delete q;
}

// One case of ExecutedFormsAndTheirRows. The executed text is compared character for character, so
// spacing and brackets count.
struct Shape {
    const char* what;
    const char* sql;        // the query, as typed
    const char* executed;   // its executed form (the tables' directory as DIR)
    const char* plain;      // the same question on the plain tables
};

// Tables get the letters A, B in FROM order, and join conditions come before the criteria, as in
// (A.CUSTID=B.CUSTID) AND ((B.QTY >= 10)). In the totals case SUM(B.QTY) is selected twice
// although the query shows three columns. NOT over an OR is pushed inwards: it becomes NOT LIKE
// joined by AND with NOT and the equality. Rows are compared in order, so every entry sorts its
// result.
const Shape kShapes[] = {
    {"criteria rows", "SELECT Name FROM Customers WHERE (City = 'Boston' AND CustomerID > 1) OR (City = 'Denver') ORDER BY Name",
     "SELECT A.CUSTID, A.NAME, A.CITY, A.PHONE, A.ROWID FROM DIR/CUSTOMER A WHERE (A.CITY = 'Boston' AND A.CUSTID "
     "> 1) OR (A.CITY = 'Denver') ORDER BY A.NAME",
     "SELECT NAME FROM CUSTOMER WHERE (CITY = 'Boston' AND CUSTID > 1) OR CITY = 'Denver' ORDER BY NAME"},
    {"a join with criteria",
     "SELECT Name, Quantity FROM Customers, Orders, Customers INNER JOIN Orders ON Customers.CustomerID = "
     "Orders.CustomerID WHERE Quantity >= 10 ORDER BY Quantity DESC",
     "SELECT A.CUSTID, A.NAME, A.CITY, A.PHONE, A.ROWID, B.ORDERID, B.CUSTID, B.PRODID, B.QTY, B.ORDERDATE, B.ROWID "
     "FROM DIR/CUSTOMER A, DIR/ORDERS B WHERE (A.CUSTID=B.CUSTID) AND ((B.QTY >= 10)) ORDER BY B.QTY DESC",
     "SELECT NAME, QTY FROM CUSTOMER, ORDERS WHERE CUSTOMER.CUSTID = ORDERS.CUSTID AND QTY >= 10 ORDER BY QTY DESC"},
    {"totals sorted by a total",
     "SELECT City, COUNT(*) AS N, SUM(Quantity) FROM Customers, Orders, Customers INNER JOIN Orders ON "
     "Customers.CustomerID = Orders.CustomerID WHERE Quantity > 1 GROUP BY City HAVING COUNT(*) > 0 ORDER BY "
     "SUM(Quantity) DESC",
     "SELECT SUM(B.QTY), A.CITY, COUNT(*), SUM(B.QTY) FROM DIR/CUSTOMER A, DIR/ORDERS B WHERE (A.CUSTID=B.CUSTID) AND "
     "((B.QTY > 1)) GROUP BY A.CITY HAVING (COUNT(*) > 0) ORDER BY SUM(B.QTY) DESC",
     "SELECT CITY, COUNT(*), SUM(QTY) FROM CUSTOMER, ORDERS WHERE CUSTOMER.CUSTID = ORDERS.CUSTID AND QTY > 1 GROUP BY "
     "CITY HAVING COUNT(*) > 0 ORDER BY SUM(QTY) DESC"},
    {"a self-join", "SELECT Orders.OrderID, Orders2.OrderID AS Other FROM Orders, Orders Orders2, Orders INNER JOIN "
                    "Orders2 ON Orders.CustomerID = Orders2.CustomerID WHERE Orders.OrderID < Orders2.OrderID "
                    "ORDER BY Orders.OrderID",
     "SELECT A.ORDERID, A.CUSTID, A.PRODID, A.QTY, A.ORDERDATE, A.ROWID, B.ORDERID, B.CUSTID, B.PRODID, B.QTY, "
     "B.ORDERDATE, B.ROWID FROM DIR/ORDERS A, DIR/ORDERS B WHERE (A.CUSTID=B.CUSTID) AND ((A.ORDERID < "
     "B.ORDERID)) ORDER BY A.ORDERID",
     "SELECT a.ORDERID, b.ORDERID FROM ORDERS a, ORDERS b WHERE a.CUSTID = b.CUSTID AND a.ORDERID < b.ORDERID "
     "ORDER BY a.ORDERID"},
    {"NOT and a LIKE", "SELECT Name FROM Customers WHERE NOT (City = 'Boston' OR Name LIKE 'D%') ORDER BY Name",
     "SELECT A.CUSTID, A.NAME, A.CITY, A.PHONE, A.ROWID FROM DIR/CUSTOMER A WHERE (A.NAME NOT LIKE 'D%' AND (NOT "
     "A.CITY = 'Boston')) ORDER BY A.NAME",
     "SELECT NAME FROM CUSTOMER WHERE NOT (CITY = 'Boston' OR NAME LIKE 'D%') ORDER BY NAME"},
};

TEST_F(QueryRunTest, ExecutedFormsAndTheirRows) {
    // Claim: each shape's executed SQL is the golden text, and the cursor
    // gives the rows SQLite gives for the equivalent query on plain tables.
    for (const Shape& c : kShapes) {
        SCOPED_TRACE(c.what);
        KVQUERY* q = Typed(c.sql);
        ASSERT_TRUE(q);
        EXPECT_EQ(c.executed, Executed(q));
        Rows expected = Plain(c.plain);
        // Without this, a shape that matched nothing on either side would pass and prove nothing
        // about the rows.
        EXPECT_FALSE(expected.empty()) << "the shape selects some rows";
        EXPECT_EQ(expected, Run(q));
        delete q;
    }
}

TEST_F(QueryRunTest, ParametersAreAskedOnceAndNullBecomesIs) {
    // Claim: a parameter is asked once per query and folded into a literal;
    // an empty answer is NULL, "=" before it becoming IS and "<>" IS NOT.
    KVQUERY* q = Typed("SELECT OrderID FROM Orders WHERE Quantity > [Least] AND Quantity < [Least] + 20");
    ASSERT_TRUE(q);
    // One answer for two uses of [Least]: a second question would get an empty answer and spoil
    // the expected text. The sum 5 + 20 is left to the data source, which is why the plain query
    // says 25.
    parameters_.answers = {"5"};
    EXPECT_EQ("SELECT A.ORDERID, A.CUSTID, A.PRODID, A.QTY, A.ORDERDATE, A.ROWID FROM DIR/ORDERS A WHERE (A.QTY > 5 "
              "AND A.QTY < 5 + 20)",
              Executed(q));
    EXPECT_EQ(std::vector<std::string>{"Least"}, parameters_.asked);
    EXPECT_EQ(Plain("SELECT ORDERID FROM ORDERS WHERE QTY > 5 AND QTY < 25 ORDER BY ORDERID"), Run(q));
    // Executed has already asked, and Run opens the same query object, so the count stays at 1 if
    // the answer is kept.
    EXPECT_EQ(1u, parameters_.asked.size()) << "remembered for the run";
    delete q;

    q = Typed("SELECT Name FROM Customers WHERE City = [Town] OR City <> [Town]");
    ASSERT_TRUE(q);
    parameters_.answers = {""};
    EXPECT_EQ("SELECT A.CUSTID, A.NAME, A.CITY, A.PHONE, A.ROWID FROM DIR/CUSTOMER A WHERE (A.CITY IS NULL) OR "
              "(A.CITY IS NOT NULL)",
              Executed(q));
    // IS NULL or IS NOT NULL holds for every customer, so all six come back. Had the comparisons
    // stayed as = NULL and <> NULL, both would be unknown and no row would match.
    EXPECT_EQ(6u, Run(q).size());
    delete q;
}

TEST_F(QueryRunTest, OuterJoinsAreRefusedNotNarrowed) {
    // Claim: a LEFT join is not run as an inner join that would drop the
    // customers without orders: the query is refused with a message.
    KVQUERY* q = Typed("SELECT Name FROM Customers, Orders, Customers LEFT JOIN Orders ON Customers.CustomerID = "
                       "Orders.CustomerID");
    // Parsing accepts the LEFT join; the refusal comes from Open, which must also leave the query
    // closed.
    ASSERT_TRUE(q);
    EXPECT_NE(0, q->Open(0));
    EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("outer join")) << GetErrorText();
    EXPECT_FALSE(q->IsOpen());
    delete q;
}

// The files under a directory, recursively.
std::set<std::string> Files(const std::vector<std::string>& roots) {
    // Collects full paths in a set, so the order in which directories are walked does not matter
    // and two snapshots compare directly. It notices files that appear or vanish, not changes to
    // their contents.
    std::set<std::string> out;
    for (const std::string& root : roots)
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file()) out.insert(e.path().string());
    return out;
}

// Adds a Regions table in a second data source, so that a query can join tables no single data
// source holds. The rows also go into plain_, which keeps Plain usable as the reference.
class ClientRoadTest : public QueryRunTest {
protected:
    void SetUp() override {
        // Must come first: the rest of this method adds to the db_ and plain_ that it opens.
        QueryRunTest::SetUp();
        // A DB2/2 table of the application beside the sample's dBASE tables.
        prompt_.logins = {{"TEST", "clerk", ""}};
        KVTABLE* t = nullptr;
        ASSERT_EQ(0, NewTable(db_, "Regions", &t));
        // Set before CreateInDatabase, which makes the physical table in this data source. Store
        // then saves the definition in the application, so that queries can find Regions by name.
        ASSERT_EQ(0, t->dataSource.Str("DSN=QEDBM;"));
        ASSERT_EQ(0, t->AddColumn("City", "", DATATYPE_STRING, 20, 0, 1, "", "", "", ""));
        ASSERT_EQ(0, t->AddColumn("Region", "", DATATYPE_STRING, 10, 0, 1, "", "", "", ""));
        ASSERT_EQ(0, t->CreateInDatabase()) << GetErrorText();
        ASSERT_EQ(0, t->Store()) << GetErrorText();
        KVDB db;
        ASSERT_EQ(0, db.Connect("DSN=QEDBM;"));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(plain_, "CREATE TABLE REGIONS (CITY TEXT, REGION TEXT)", 0, 0, 0));
        // Each entry is ready-made SQL text used unchanged in both databases. Portland's NULL
        // region tests comparison with an unknown value, and the doubled quote in Coeur d''Alene
        // tests that an apostrophe survives the trip.
        for (const char* row : {"'Boston', 'East'", "'Chicago', 'Central'", "'Denver', 'West'", "'Seattle', 'West'",
                                "'Portland', NULL", "'Coeur d''Alene', 'West'"}) {
            std::string values = row;
            ASSERT_EQ(0, db.Execute(("INSERT INTO " + std::string(t->physicalName.Str()) + " (" +
                                     t->columns.At(0)->physicalName.Str() + ", " + t->columns.At(1)->physicalName.Str() +
                                     ") VALUES (" + values + ")").c_str()))
                << GetErrorText();
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(plain_, ("INSERT INTO REGIONS VALUES (" + values + ")").c_str(), 0, 0, 0));
        }
        db.Disconnect();
        // Deleted after the loop, since the INSERT statements take the physical table and column
        // names from it.
        delete t;
    }
};

// Like Shape but without a golden text: these cases are judged by their rows alone.
struct ClientShape {
    const char* what;
    const char* sql;
    const char* plain;
};

// In the NULL case CustomerID = 1 leaves one customer, so each region appears at most once; Region
// < 'X' then drops Portland, whose region is NULL, and keeps the other five cities. In the shared
// name case two Boston customers pair with the one Denver region, giving two rows.
const ClientShape kClientShapes[] = {
    {"a dBASE and a DB2/2 table joined",
     "SELECT Name, Region FROM Customers, Regions, Customers INNER JOIN Regions ON Customers.City = Regions.City "
     "WHERE Region <> 'East' ORDER BY Name",
     "SELECT NAME, REGION FROM CUSTOMER, REGIONS WHERE CUSTOMER.CITY = REGIONS.CITY AND REGION <> 'East' ORDER BY "
     "NAME"},
    {"NULL compares as unknown", "SELECT City FROM Regions, Customers WHERE Region < 'X' AND CustomerID = 1 ORDER BY City",
     "SELECT REGIONS.CITY FROM REGIONS, CUSTOMER WHERE REGION < 'X' AND CUSTID = 1 ORDER BY REGIONS.CITY"},
    {"a column name two sources share",
     "SELECT Name, Region FROM Customers, Regions WHERE Customers.City = 'Boston' AND Regions.City = 'Denver' ORDER BY "
     "Name",
     "SELECT NAME, REGION FROM CUSTOMER, REGIONS WHERE CUSTOMER.CITY = 'Boston' AND REGIONS.CITY = 'Denver' ORDER BY "
     "NAME"},
    {"an & column with LIKE", "SELECT Name & ' of ' & City AS Label FROM Customers WHERE City LIKE 'B%' OR Name LIKE "
                              "'%ery' ORDER BY Name",
     "SELECT NAME || ' of ' || CITY FROM CUSTOMER WHERE CITY LIKE 'B%' OR NAME LIKE '%ery' ORDER BY NAME"},
    {"a quoted literal", "SELECT City & '!' AS C FROM Regions WHERE City = 'Coeur d''Alene'",
     "SELECT CITY || '!' FROM REGIONS WHERE CITY = 'Coeur d''Alene'"},
    {"totals on the client",
     "SELECT Region, COUNT(*) AS N, SUM(CustomerID) AS S, MAX(Name) AS M FROM Customers, Regions, Customers INNER "
     "JOIN Regions ON Customers.City = Regions.City GROUP BY Region HAVING COUNT(*) > 0 ORDER BY Region",
     "SELECT REGION, COUNT(*), SUM(CUSTID), MAX(NAME) FROM CUSTOMER, REGIONS WHERE CUSTOMER.CITY = REGIONS.CITY "
     "GROUP BY REGION HAVING COUNT(*) > 0 ORDER BY REGION"},
};

TEST_F(ClientRoadTest, ClientQueriesGiveTheDataSourcesRows) {
    // Claim: a query that mixes a dBASE and a DB2/2 table, or that holds an
    // "&" column, gives the rows SQLite gives for the same question on
    // plain tables, and leaves no temporary table behind.
    const std::set<std::string> before = Files({home_.path(), dir_.path()});
    for (const ClientShape& c : kClientShapes) {
        SCOPED_TRACE(c.what);
        KVQUERY* q = Typed(c.sql);
        ASSERT_TRUE(q);
        Rows expected = Plain(c.plain);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(expected, Run(q));
        delete q;
        // Compared inside the loop, after the query is closed and deleted, so a leftover file is
        // reported under the shape that made it.
        EXPECT_EQ(before, Files({home_.path(), dir_.path()})) << "no temporary table is left";
    }
}

TEST_F(ClientRoadTest, AFailurePartWayLeavesNothingBehind) {
    // Claim: when the run fails after the DB2/2 table was copied (the
    // parameter's question cancelled), the copy goes again.
    const std::set<std::string> before = Files({home_.path(), dir_.path()});
    KVQUERY* q = Typed("SELECT Name FROM Customers, Regions, Customers INNER JOIN Regions ON Customers.City = "
                       "Regions.City WHERE Region = [Which]");
    ASSERT_TRUE(q);
    // Set after parsing and before Open, so the question is refused during the run. Open must pass
    // ERR_CANCELED on unchanged, even though it has a copy to clear away.
    parameters_.cancel = true;
    EXPECT_EQ(ERR_CANCELED, q->Open(0));
    ClearError();
    EXPECT_FALSE(q->IsOpen());
    delete q;
    EXPECT_EQ(before, Files({home_.path(), dir_.path()}));
}

// One case of ActionQueries: what the query says, which buttons are pressed, and what must be true
// afterwards. The check query reads the sample itself, since plain_ does not take part in these
// changes.
struct Action {
    const char* what;
    const char* sql;
    long warnings;          // showWarnings while it runs
    // When the list runs out the responder presses No, so an unexpected box cannot let a change
    // through.
    std::vector<ULONG> answers;   // the buttons pressed, box after box
    const char* boxes;      // the texts of the boxes shown, joined by " | "
    // What Open returns. Saying No to the first question gives 0, while giving up an INSERT after
    // some rows were refused gives ERR_CANCELED.
    long status;
    const char* check;      // a query read afterwards
    const char* rows;       // its rows, "a,b;c,d"
};

// The sample has eight orders with 63 units in all. Setting quantities above 10 to zero removes 25
// and 12, leaving 26. In the duplicates cases Archive already holds 1004 and 1008, and the query
// offers 1001, 1004, 1005 and 1008: two are refused, Yes keeps 1001 and 1005, and No leaves the
// first two alone. Those cases and the make table case show a box even with warnings off.
const Action kActions[] = {
    {"delete, Yes", "DELETE FROM Orders WHERE Quantity < 3", 1, {MBID_YES},
     "2 row(s) will be deleted.  Do you want to continue?", 0, "SELECT COUNT(*) AS N FROM Orders", "6"},
    {"delete, No", "DELETE FROM Orders WHERE Quantity < 3", 1, {MBID_NO},
     "2 row(s) will be deleted.  Do you want to continue?", 0, "SELECT COUNT(*) AS N FROM Orders", "8"},
    {"delete, warnings off", "DELETE FROM Orders WHERE Quantity < 3", 0, {}, "", 0, "SELECT COUNT(*) AS N FROM Orders",
     "6"},
    {"update, Yes", "UPDATE Orders SET Quantity = Quantity * 2 WHERE OrderID <= 1002", 1, {MBID_YES},
     "2 row(s) will be updated.  Do you want to continue?", 0,
     "SELECT OrderID, Quantity FROM Orders WHERE OrderID <= 1003 ORDER BY OrderID", "1001,20;1002,4;1003,1"},
    {"update, No", "UPDATE Orders SET Quantity = 0", 1, {MBID_NO}, "8 row(s) will be updated.  Do you want to continue?",
     0, "SELECT SUM(Quantity) AS Units FROM Orders", "63"},
    {"update, warnings off", "UPDATE Orders SET Quantity = 0 WHERE Quantity > 10", 0, {}, "", 0,
     "SELECT SUM(Quantity) AS Units FROM Orders", "26"},
    {"insert, Yes", "INSERT INTO Archive (OrderNo, Units) SELECT OrderID, Quantity FROM Orders WHERE Quantity > 10",
     1, {MBID_YES}, "2 row(s) will be added.  Do you want to continue?", 0,
     "SELECT OrderNo, Units FROM Archive ORDER BY OrderNo", "1004,25;1008,12"},
    {"insert, No", "INSERT INTO Archive (OrderNo, Units) SELECT OrderID, Quantity FROM Orders", 1, {MBID_NO},
     "8 row(s) will be added.  Do you want to continue?", 0, "SELECT COUNT(*) AS N FROM Archive", "0"},
    {"insert, duplicates refused and the rest kept",
     "INSERT INTO Archive (OrderNo, Units) SELECT OrderID, Quantity FROM Orders WHERE Quantity > 4", 0, {MBID_YES},
     "2 of the 4 rows were not added because of the following errors.", 0,
     "SELECT OrderNo FROM Archive ORDER BY OrderNo", "1001;1004;1005;1008"},
    {"insert, duplicates refused and nothing kept",
     "INSERT INTO Archive (OrderNo, Units) SELECT OrderID, Quantity FROM Orders WHERE Quantity > 4", 0, {MBID_NO},
     "2 of the 4 rows were not added because of the following errors.", ERR_CANCELED,
     "SELECT OrderNo FROM Archive ORDER BY OrderNo", "1004;1008"},
    {"make table", "SELECT OrderID, Quantity AS Units INTO Big FROM Orders WHERE Quantity > 10", 0, {MBID_YES},
     "2 row(s) will be added to new table 'Big'.  Do you want to continue?", 0,
     "SELECT OrderID, Units FROM Big ORDER BY OrderID", "1004,25;1008,12"},
};

TEST_F(QueryRunTest, ActionQueries) {
    // Claim: DELETE, UPDATE, INSERT and MAKE TABLE ask before they change
    // rows (unless warnings are off; MAKE TABLE always asks), act on exactly
    // the rows of their criteria, and an INSERT whose rows the destination
    // partly refuses asks whether to keep the others.
    for (const Action& c : kActions) {
        SCOPED_TRACE(c.what);
        // A fresh sample for each case, with the destination table Archive
        // keyed on its order number.
        db_->file.Close();
        delete db_;
        // If an ASSERT below ends the test before the new sample is open, TearDown must not find
        // the deleted pointer.
        db_ = nullptr;
        // Numbers the directories case1, case2 and so on, so no case sees rows changed by an
        // earlier one.
        static int round = 0;
        directory_ = dir_.file("case" + std::to_string(++round));
        KVSTRING path;
        ASSERT_EQ(0, CreateSampleApplication(directory_.c_str(), path)) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db_, path.Str())) << GetErrorText();
        KVTABLE* archive = nullptr;
        ASSERT_EQ(0, NewTable(db_, "Archive", &archive));
        ASSERT_EQ(0, archive->AddColumn("OrderNo", "", DATATYPE_NUMBER, 32, 0, 1, "", "", "", ""));
        ASSERT_EQ(0, archive->AddColumn("Units", "", DATATYPE_NUMBER, 32, 0, 1, "", "", "", ""));
        // The key must be defined before CreateInDatabase makes the table; it is what causes a
        // repeated order number to be refused.
        ASSERT_EQ(0, archive->AddKey("ByOrder", 1));
        ASSERT_EQ(0, archive->AddKeySegment("ByOrder", "OrderNo", 0));
        ASSERT_EQ(0, archive->CreateInDatabase()) << GetErrorText();
        ASSERT_EQ(0, archive->Store()) << GetErrorText();
        delete archive;
        // True when the case's name starts with this text. The name therefore decides whether
        // Archive is filled beforehand, and renaming such a case would drop its seed rows.
        if (std::string(c.what).rfind("insert, duplicates", 0) == 0) {
            KVQUERY* seed = Typed("INSERT INTO Archive (OrderNo, Units) SELECT OrderID, Quantity FROM Orders WHERE "
                                  "Quantity > 10");
            // The responder is not installed yet, so the seeding must run without a question. The
            // case's own setting replaces this one further down.
            FunctionRegistry().showWarnings = 0;
            ASSERT_EQ(0, seed->Open(0)) << GetErrorText();
            delete seed;
        }

        std::vector<std::string> shown;
        std::vector<ULONG> answers = c.answers;
        // The responder holds references to shown and answers, which live for one pass of the
        // loop, so the old one is put back before they go.
        auto old = pm::SetMessageBoxResponder([&](const pm::MessageBoxRequest& r) -> ULONG {
            shown.push_back(r.text);
            ULONG a = answers.empty() ? MBID_NO : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        });
        FunctionRegistry().showWarnings = c.warnings;
        KVQUERY* q = Typed(c.sql);
        ASSERT_TRUE(q);
        EXPECT_EQ(c.status, q->Open(0)) << GetErrorText();
        // Some cases are meant to fail with ERR_CANCELED, and that error must not carry over into
        // the check query.
        ClearError();
        EXPECT_FALSE(q->IsOpen()) << "an action query leaves the query closed";
        delete q;
        pm::SetMessageBoxResponder(old);
        // Back to the value the other tests expect, since the registry outlives this case.
        FunctionRegistry().showWarnings = 1;
        std::string boxes;
        // Keeps each text up to its first blank line, so details that follow, such as the list of
        // errors, need not be spelled out in the table. A text without a blank line is kept whole.
        for (const std::string& b : shown) boxes += (boxes.empty() ? "" : " | ") + b.substr(0, b.find("\n\n"));
        EXPECT_EQ(c.boxes, boxes);

        // A separate query reads the data back after the action has finished, so the result
        // reflects what is in the tables and not the action query's own state.
        KVQUERY* check = Typed(c.check);
        ASSERT_TRUE(check);
        std::string rows;
        for (const std::vector<std::string>& row : Run(check)) {
            std::string line;
            // Joins values with commas and rows with semicolons, giving for example
            // "1001,20;1002,4;1003,1" for the doubled quantities.
            for (const std::string& v : row) line += (line.empty() ? "" : ",") + v;
            rows += (rows.empty() ? "" : ";") + line;
        }
        EXPECT_EQ(c.rows, rows);
        delete check;
    }
}

} // namespace
