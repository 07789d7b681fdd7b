// Tables in their data sources: unique physical names, the statements that
// create a table with every column type and each key type on each kind
// (read back through the catalogs), the save sequence that copies the rows
// into a changed design, and the object store's paste, cut and delete of a
// table with its physical table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/table.h"
#include "platform/os/syscalls.h"
#include <unistd.h>
#include "tests/data/tablefixture.h"

namespace {

using tabletest::COL;
using tabletest::TableTest;

TEST(SqlNames, MadeFromObjectNames) {
    // Claim: SQL names keep letters, digits and '_' after the first letter,
    // upper-cased and cut; numbered names cut the base to fit.
    struct {
        const char* name;
        long length;
        const char* want;
    } const names[] = {{"1st order-line", 10, "STORDERLIN"}, {"a b_c 9", 18, "AB_C9"}, {"Unit Price ($)", 10, "UNITPRICE"},
                       {"Ölpreis", 10, "LPREIS"},          {"", 8, ""},             {"_9", 8, ""}};
    for (const auto& n : names) {
        KVSTRING out;
        ASSERT_EQ(0, KVDATABASE::MakeSQLName(n.name, out, n.length));
        EXPECT_STREQ(n.want, out.Str()) << n.name;
    }
    KVSTRING out;
    KVDATABASE::MakeNumberedName("CUSTOMER", 12, out, 8);
    EXPECT_STREQ("CUSTOM12", out.Str());
    KVDATABASE::MakeNumberedName("ORDERITE", 10, out, 8);
    EXPECT_STREQ("ORDERI10", out.Str());
}

TEST_F(TableTest, PhysicalNamesAreUniqueInTheFileAndTheDataSource) {
    // Claim: a dBASE table gets the application's directory and an 8-letter
    // name, numbered past files of the directory and names that table
    // records of the file hold; columns are numbered past each other and
    // past reserved words.
    KVTABLE* t = Make("Order Items", DATASOURCE_DBASE, {{"Unit Price ($)", 2, 0, 2, 1}, {"Order", 1, 10, 0, 1}});
    ASSERT_EQ(0, t->MakeTableName()) << GetErrorText();
    EXPECT_EQ(dir.file("ORDERITE"), t->physicalName.Str());
    tbytest::WriteFileBytes(dir.file("orderite.dbf"), "x");
    for (int i = 1; i <= 9; ++i) tbytest::WriteFileBytes(dir.file("ORDERIT" + std::to_string(i) + ".DBT"), "x");
    t->physicalName.SetNull();
    ASSERT_EQ(0, t->MakeTableName()) << GetErrorText();
    EXPECT_EQ(dir.file("ORDERI10"), t->physicalName.Str()) << "files of any case and extension count";
    Insert(OBJECT_TABLE, dbtest::Fields({"Other", "ORDERI10", "DSN=QEDBF;DB=" + dir.path() + ";"}));
    t->physicalName.SetNull();
    ASSERT_EQ(0, t->MakeTableName()) << GetErrorText();
    EXPECT_EQ(dir.file("ORDERI11"), t->physicalName.Str()) << "a name another table record holds is taken";

    KVCOLUMN* price = t->FindColumn("Unit Price ($)");
    KVCOLUMN* order = t->FindColumn("Order");
    ASSERT_EQ(0, t->MakeColumnName(price));
    EXPECT_STREQ("UNITPRICE", price->physicalName.Str());
    order->physicalName.Str("UNITPRICE");
    ASSERT_EQ(0, t->MakeColumnName(order));
    EXPECT_STREQ("UNITPRICE1", order->physicalName.Str());
    order->physicalName.SetNull();
    ASSERT_EQ(0, t->MakeColumnName(order));
    EXPECT_STREQ("ORDER1", order->physicalName.Str()) << "a reserved word is no name";
}

// The table with every column type and each key type.
class AllTypesTest : public TableTest {
public:
    KVTABLE* MakeAll(DataSourceKind kind) { return MakeAllTypes(kind); }
};

TEST_F(AllTypesTest, CreatesEveryColumnTypeAndKeyTypePerKind) {
    // Claim: CREATE TABLE and the key statements are the kind's dialect
    // (NOT NULL never for dBASE, DESC never in ALTER TABLE, key names of
    // DB2/2 and Oracle7 made from the table's name and cut to the limit),
    // and the library's catalogs describe the table so made.
    struct {
        DataSourceKind kind;
        const char* create;
        std::vector<std::string> keys;
        std::string catalog;
        std::vector<std::string> described;
    } const cases[] = {
        {DATASOURCE_DBASE,
         "CREATE TABLE @ (ORDERNO NUMERIC(19,0),CUSTOMER CHAR(30),AMOUNT NUMERIC(19,2),ORDERED CHAR(26),NOTES "
         "MEMO,PICTURE MEMO)",
         {"CREATE UNIQUE INDEX PK ON @ (ORDERNO)", "CREATE UNIQUE INDEX BYCUSTOMER ON @ (CUSTOMER)",
          "CREATE INDEX BYDATE ON @ (ORDERED DESC,AMOUNT)"},
         "",
         {"ORDERNO|20|3|0|1", "CUSTOMER|31|1|0|1", "AMOUNT|20|3|2|1", "ORDERED|27|1|0|1", "NOTES|10|100|0|1",
          "PICTURE|10|100|0|1"}},
        {DATASOURCE_DB2,
         "CREATE TABLE CLERK.ORDERS (ORDERNO DECIMAL(19,0) NOT NULL,CUSTOMER CHAR(30) NOT NULL,AMOUNT "
         "DECIMAL(19,2),ORDERED TIMESTAMP,NOTES LONG VARCHAR,PICTURE LONG VARCHAR FOR BIT DATA)",
         {"ALTER TABLE CLERK.ORDERS PRIMARY KEY (ORDERNO)",
          "CREATE UNIQUE INDEX CLERKORDERS_BYCUST ON CLERK.ORDERS (CUSTOMER)",
          "CREATE INDEX CLERKORDERS_BYDATE ON CLERK.ORDERS (ORDERED DESC,AMOUNT)"},
         "SELECT NAME, COLTYPE, LENGTH, SCALE, NULLS FROM SYSIBM.SYSCOLUMNS WHERE TBNAME='ORDERS' AND "
         "TBCREATOR='CLERK' ORDER BY COLNO",
         {"ORDERNO|DECIMAL|19|0|N", "CUSTOMER|CHAR|30|0|N", "AMOUNT|DECIMAL|19|2|Y", "ORDERED|TIMESTMP|10|0|Y",
          "NOTES|LONGVAR|32700|0|Y", "PICTURE|LONGVAR|32700|0|Y"}},
        {DATASOURCE_ORACLE,
         "CREATE TABLE CLERK.ORDERS (ORDERNO NUMBER(19,0) NOT NULL,CUSTOMER CHAR(30) NOT NULL,AMOUNT "
         "NUMBER(19,2),ORDERED DATE,NOTES LONG,PICTURE LONG RAW)",
         {"ALTER TABLE CLERK.ORDERS ADD CONSTRAINT CLERKORDERS_PK PRIMARY KEY (ORDERNO)",
          "ALTER TABLE CLERK.ORDERS ADD CONSTRAINT CLERKORDERS_BYCUSTOMER UNIQUE (CUSTOMER)",
          "CREATE INDEX CLERKORDERS_BYDATE ON CLERK.ORDERS (ORDERED DESC,AMOUNT)"},
         "SELECT COLUMN_NAME, DATA_TYPE, DATA_SCALE, NULLABLE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='ORDERS' AND "
         "OWNER='CLERK' ORDER BY COLUMN_ID",
         {"ORDERNO|NUMBER|0|N", "CUSTOMER|CHAR|NULL|N", "AMOUNT|NUMBER|2|Y", "ORDERED|DATE|NULL|Y", "NOTES|LONG|NULL|Y",
          "PICTURE|LONG RAW|NULL|Y"}},
    };
    for (const auto& c : cases) {
        KVTABLE* t = MakeAll(c.kind);
        ASSERT_EQ(0, t->CreateInDatabase()) << c.kind << ": " << GetErrorText();
        KVDB q;
        ASSERT_EQ(0, q.Connect(SourceOf(c.kind)));
        KVSTRING create, quoted;
        std::vector<std::string> keys;
        ASSERT_EQ(0, t->BuildDDL(q, create, keys)) << GetErrorText();
        q.SqlName(t->physicalName.Str(), quoted);
        q.Disconnect();
        auto at = [&](std::string s) {
            for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, quoted.Str());
            return s;
        };
        EXPECT_EQ(at(c.create), create.Str()) << c.kind;
        std::vector<std::string> want;
        for (const std::string& k : c.keys) want.push_back(at(k));
        EXPECT_EQ(want, keys) << c.kind;

        std::vector<std::string> described;
        if (c.kind == DATASOURCE_DBASE) {
            EXPECT_EQ(dir.file("ORDERS"), t->physicalName.Str());
            KVDB cat;
            ASSERT_EQ(0, cat.Connect("DSN=QEDBF;"));
            ASSERT_EQ(0, cat.GetColumns((std::string(t->physicalName.Str()) + ".DBF").c_str())) << GetErrorText();
            while (cat.GetNext() == 0) {
                std::string row;
                for (long col : {4, 6, 7, 10, 11}) {
                    KVSTRING v;
                    cat.GetColumn(col, v);
                    row += std::string(row.empty() ? "" : "|") + v.Str();
                }
                described.push_back(row);
            }
            ClearError();
            cat.Close();
            cat.Disconnect();
        } else {
            described = Rows(c.kind, c.catalog);
        }
        EXPECT_EQ(c.described, described) << c.kind;
    }
    EXPECT_EQ((std::vector<std::string>{"CLERKORDERS_BYCUST|U|+CUSTOMER", "CLERKORDERS_BYDATE|D|-ORDERED+AMOUNT"}),
              Rows(DATASOURCE_DB2, "SELECT NAME, UNIQUERULE, COLNAMES FROM SYSIBM.SYSINDEXES WHERE TBNAME='ORDERS' "
                                   "AND UNIQUERULE<>'P' ORDER BY NAME"));
    EXPECT_EQ((std::vector<std::string>{"+ORDERNO"}),
              Rows(DATASOURCE_DB2, "SELECT COLNAMES FROM SYSIBM.SYSINDEXES WHERE TBNAME='ORDERS' AND UNIQUERULE='P'"));
    EXPECT_EQ((std::vector<std::string>{"CLERKORDERS_BYCUSTOMER|U", "CLERKORDERS_PK|P"}),
              Rows(DATASOURCE_ORACLE, "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE "
                                      "TABLE_NAME='ORDERS' ORDER BY CONSTRAINT_NAME"));
}

TEST_F(AllTypesTest, FailingKeyStatementRemovesTheNewTable) {
    // Claim: when a key cannot be made the table made just before goes
    // again, and the key's error is the result.
    KVTABLE* t = MakeAll(DATASOURCE_DBASE);
    t->AddKey("Empty", KEYTYPE_DUPLICATE);   // a key without columns
    EXPECT_NE(0, t->CreateInDatabase());
    ClearError();
    EXPECT_FALSE(os::FileExists(dir.file("ORDERS.DBF").c_str())) << "the table was dropped again";
}

// ---------------------------------------------------------------------------
// Saving a changed design
// ---------------------------------------------------------------------------

// A value of a type from its text.
std::unique_ptr<KVSTRING> Value(short type, const char* text) {
    KVSTRING* v = nullptr;
    KVSTRING::Create(&v, type, 0);
    v->Str(text);
    return std::unique_ptr<KVSTRING>(v);
}

class SaveTest : public TableTest {
protected:
    // Puts rows into the table's physical table, each a value per column.
    void Fill(KVTABLE* t, const std::vector<std::vector<const char*>>& rows) {
        KVDB q;
        ASSERT_EQ(0, q.Connect(t->dataSource.Str()));
        KVSTRING name;
        q.SqlName(t->physicalName.Str(), name);
        ASSERT_EQ(0, q.Open((std::string("SELECT * FROM ") + name.Str()).c_str(), 0)) << GetErrorText();
        for (const auto& row : rows) {
            ASSERT_EQ(0, q.NewRow());
            for (size_t i = 0; i < row.size(); ++i)
                ASSERT_EQ(0, q.SetColumn(i + 1, *Value(t->columns.At(i)->type.Int(), row[i]))) << GetErrorText();
            ASSERT_EQ(0, q.SaveRow()) << GetErrorText();
        }
        q.Close();
        q.Disconnect();
    }
    std::vector<std::string> All(KVTABLE* t, const char* order = "") {
        KVDB q;
        q.Connect(t->dataSource.Str());
        KVSTRING name;
        q.SqlName(t->physicalName.Str(), name);
        q.Disconnect();
        return Rows(t->dataSource.Str()[8] == 'F' ? DATASOURCE_DBASE : DATASOURCE_DB2,
                    std::string("SELECT * FROM ") + name.Str() + order);
    }
    // Stores a new table with its rows: SaveAll on the new definition.
    KVTABLE* Saved(const char* name, DataSourceKind kind, const std::vector<COL>& cols,
                   const std::vector<std::vector<const char*>>& rows) {
        KVTABLE* t = Make(name, kind, cols);
        EXPECT_EQ(0, t->SaveAll()) << GetErrorText();
        Fill(t, rows);
        return t;
    }
    // What the designer does before saving: a new physical table.
    static void Redesign(KVTABLE* t) { t->physicalName.SetNull(); }
};

TEST_F(SaveTest, ValuesAreConvertedByTheTypeTable) {
    // Claim: between number and date the text goes unchanged (a day number
    // is a date), text takes and gives edit texts, to or from binary the
    // value is blank (and those blanks are counted in the question), binary
    // to binary is kept; the previous table goes, the record follows.
    struct {
        const char* name;
        short from, to;
        const char* value;
        const char* want;   // the new column's value as read back
    } const cases[] = {
        {"TT", 1, 1, "abc", "abc"},         {"TN", 1, 2, "12.5", "12.5"},     {"TD", 1, 3, "5/6/1994", "1994-05-06 00:00:00.000000"},
        {"TB", 1, 4, "0A1B", "NULL"},       {"NT", 2, 1, "12.5", "12.5"},     {"NN", 2, 2, "-3.25", "-3.25"},
        {"ND", 2, 3, "2449479.5", "1994-05-06 12:00:00.000000"},              {"NB", 2, 4, "7", "NULL"},
        {"DT", 3, 1, "5/6/1994 7:08:09.10", "5/6/1994 7:08:09.10"},           {"DN", 3, 2, "5/6/1994 12:00", "2449479.5"},
        {"DD", 3, 3, "5/6/1994", "1994-05-06 00:00:00.000000"},               {"DB", 3, 4, "5/6/1994", "NULL"},
        {"BT", 4, 1, "0A1B", "NULL"},       {"BN", 4, 2, "0A1B", "NULL"},     {"BD", 4, 3, "0A1B", "NULL"},
        {"BB", 4, 4, "0A1B", "0A1B"},
    };
    std::vector<COL> cols;
    std::vector<const char*> row, want;
    for (const auto& c : cases) {
        cols.push_back({c.name, c.from, c.from == 1 ? 40 : 0, static_cast<short>(c.from == 2 ? 2 : 0), 1});
        row.push_back(c.value);
    }
    KVTABLE* t = Saved("Orders", DATASOURCE_DBASE, cols, {row});
    const std::string before = Stored("Orders"), old = t->physicalName.Str();
    int i = 0;
    for (const auto& c : cases) {
        KVCOLUMN* col = t->columns.At(i++);
        col->type.Int(c.to);
        col->length.Int(c.to == 1 ? 40 : 32);
        col->decimals.Int(c.to == 2 ? 2 : 0);
    }
    Redesign(t);
    boxes_.answer = MBID_YES;
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    ASSERT_EQ(1u, boxes_.boxes.size());
    EXPECT_EQ("Table Conversion", boxes_.boxes[0].caption);
    EXPECT_EQ("6 value(s) were left blank because their column was changed to or from binary.  Do you want to "
              "continue?",
              boxes_.boxes[0].text);
    EXPECT_EQ(dir.file("ORDERS1"), t->physicalName.Str());
    EXPECT_FALSE(os::FileExists((old + ".DBF").c_str())) << "the previous table is gone";
    std::string got = All(t).at(0), expected;
    for (const auto& c : cases) expected += std::string(expected.empty() ? "" : "|") + c.want;
    EXPECT_EQ(expected, got);
    EXPECT_NE(before, Stored("Orders"));
    EXPECT_STREQ(t->physicalName.Str(), t->prevPhysicalName.Str());
    EXPECT_EQ(4, t->FindColumn("TB")->prevType.Int());
}

TEST_F(SaveTest, LostRowsAreCountedAndNoKeepsTheOldTableWhole) {
    // Claim: rows the new table refuses (here a new unique key over
    // duplicates) are counted in the "Table Conversion" question; No drops
    // the new table and leaves the old table, its rows and the record as
    // they were; Yes goes on without those rows.  A column deleted from the
    // middle takes its values with it.
    KVTABLE* t = Saved("Orders", DATASOURCE_DBASE, {{"No", 2, 0, 0, 1}, {"Gone", 1, 5, 0, 1}, {"City", 1, 10, 0, 1}},
                       {{"1", "x", "Boston"}, {"2", "y", "Boston"}, {"3", "z", "Denver"}});
    const std::string before = Stored("Orders"), old = t->physicalName.Str();
    t->columns.Delete(t->columns.Item(1));
    t->AddKey("ByCity", KEYTYPE_UNIQUE);
    t->AddKeySegment("ByCity", "City", 0);
    Redesign(t);
    boxes_.answer = MBID_NO;
    EXPECT_EQ(ERR_CANCELED, t->SaveAll());
    ClearError();
    ASSERT_EQ(1u, boxes_.boxes.size());
    EXPECT_EQ("1 record(s) were lost while converting table data because of either invalid blank columns or "
              "duplicate keys.  Do you want to continue?",
              boxes_.boxes[0].text);
    EXPECT_EQ(before, Stored("Orders")) << "the record is unchanged";
    EXPECT_STREQ(old.c_str(), t->prevPhysicalName.Str());
    EXPECT_FALSE(os::FileExists(dir.file("ORDERS1.DBF").c_str())) << "the new table is dropped";
    KVTABLE* stored = nullptr;
    ASSERT_EQ(0, LoadTable(db, "Orders", &stored));
    Keep(stored);
    EXPECT_EQ((std::vector<std::string>{"1|x|Boston", "2|y|Boston", "3|z|Denver"}), All(stored, " ORDER BY NO"));

    Redesign(t);
    boxes_.answer = MBID_YES;
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"1|Boston", "3|Denver"}), All(t, " ORDER BY NO"));
    EXPECT_FALSE(os::FileExists((old + ".DBF").c_str()));
}

TEST_F(SaveTest, NotNullColumnLosesEveryRowOnServers) {
    // Claim: a new column that may not be blank makes every copied row fail
    // where NOT NULL is enforced; the question counts them all.
    KVTABLE* t = Saved("Orders", DATASOURCE_DB2, {{"No", 2, 0, 0, 1}}, {{"1"}, {"2"}});
    t->AddColumn("Must", "", 1, 5, 0, 0, "", "", "", "");
    Redesign(t);
    boxes_.answer = MBID_NO;
    EXPECT_EQ(ERR_CANCELED, t->SaveAll());
    ClearError();
    ASSERT_EQ(1u, boxes_.boxes.size());
    EXPECT_EQ(0u, boxes_.boxes[0].text.find("2 record(s) were lost")) << boxes_.boxes[0].text;
    EXPECT_EQ((std::vector<std::string>{"ORDERS"}), Tables(DATASOURCE_DB2)) << "only the old table is left";
}

// Fails every write to a dBASE file once the copy has read the old table.
struct COPYFAULT {
    static inline std::string oldFile;
    static inline bool armed = false;
    static std::string PathOf(int fd) {
        char buffer[4096];
        ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, n) : "";
    }
    static ssize_t Read(int fd, void* buffer, size_t count) {
        if (PathOf(fd) == oldFile) armed = true;
        return os::DefaultCalls().read(fd, buffer, count);
    }
    static ssize_t Write(int fd, const void* buffer, size_t count) {
        const std::string p = PathOf(fd);
        if (armed && p.size() > 4 && p.compare(p.size() - 4, 4, ".DBF") == 0) {
            errno = EIO;
            return -1;
        }
        return os::DefaultCalls().write(fd, buffer, count);
    }
};

TEST_F(SaveTest, FailureAtTheCopyKeepsTheOldTableWhole) {
    // Claim: a row that cannot be written for another reason than a
    // constraint (here the disk) stops the save with that error, asks
    // nothing, drops the new table and keeps the old table and the record.
    KVTABLE* t = Saved("Orders", DATASOURCE_DBASE, {{"No", 2, 0, 0, 1}}, {{"1"}, {"2"}});
    const std::string before = Stored("Orders");
    t->AddColumn("City", "", 1, 10, 0, 1, "", "", "", "");
    Redesign(t);
    COPYFAULT::oldFile = dir.file("ORDERS.DBF");
    COPYFAULT::armed = false;
    os::Calls().read = COPYFAULT::Read;
    os::Calls().write = COPYFAULT::Write;
    long rc = t->SaveAll();
    os::RestoreCalls();
    EXPECT_NE(0, rc);
    EXPECT_TRUE(COPYFAULT::armed) << "the copy had begun";
    ClearError();
    EXPECT_TRUE(boxes_.boxes.empty()) << "no rows were counted as lost";
    EXPECT_EQ(before, Stored("Orders"));
    EXPECT_FALSE(os::FileExists(dir.file("ORDERS1.DBF").c_str()));
    KVTABLE* stored = nullptr;
    ASSERT_EQ(0, LoadTable(db, "Orders", &stored));
    Keep(stored);
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), All(stored, " ORDER BY NO"));
}

// ---------------------------------------------------------------------------
// The object store
// ---------------------------------------------------------------------------

class StoreTest : public AllTypesTest {
protected:
    void SetUp() override {
        AllTypesTest::SetUp();
        RegisterTableKind();
    }
    void TearDown() override {
        SetObjectKind(OBJECT_TABLE, nullptr);
        AllTypesTest::TearDown();
    }
    std::vector<std::string> Columns(const char* table) {
        return Rows(DATASOURCE_DB2, std::string("SELECT NAME, COLTYPE, LENGTH, SCALE, NULLS FROM SYSIBM.SYSCOLUMNS "
                                                "WHERE TBCREATOR='CLERK' AND TBNAME='") +
                                        table + "' ORDER BY COLNO");
    }
};

TEST_F(StoreTest, PasteMakesASecondPhysicalTableAndCutDropsIt) {
    // Claim: a pasted table record gets a physical table of its own, named
    // after the new name, with the columns of the copied one; cutting it
    // drops that table at once; the original is untouched.
    KVTABLE* t = MakeAll(DATASOURCE_DB2);
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    ASSERT_EQ(0, db->CopyObject(OBJECT_TABLE, "Orders")) << GetErrorText();
    AnswerNames({"Copy"});
    ASSERT_EQ(0, db->PasteObject(OBJECT_TABLE)) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"COPY", "ORDERS"}), Tables(DATASOURCE_DB2));
    EXPECT_EQ(Columns("ORDERS"), Columns("COPY"));
    KVTABLE* copy = nullptr;
    ASSERT_EQ(0, LoadTable(db, "Copy", &copy)) << GetErrorText();
    Keep(copy);
    EXPECT_STREQ("CLERK.COPY", copy->physicalName.Str());
    EXPECT_EQ(3, copy->keys.Count());

    ASSERT_EQ(0, db->CutObject(OBJECT_TABLE, "Copy")) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"ORDERS"}), Tables(DATASOURCE_DB2));
    EXPECT_TRUE(boxes_.boxes.empty()) << "cutting asks nothing";
    EXPECT_EQ((std::vector<std::string>{"Orders"}), Names(OBJECT_TABLE));
}

TEST_F(StoreTest, DeletingAndReplacingDropThePhysicalTable) {
    // Claim: Delete asks whether the physical table goes too (Cancel keeps
    // everything, No keeps the physical table, Yes drops it); storing
    // another table under the name drops the old one's without asking.
    KVTABLE* t = MakeAll(DATASOURCE_ORACLE);
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    boxes_.answer = MBID_CANCEL;
    EXPECT_EQ(0, db->DeleteObject(OBJECT_TABLE, "Orders", 1));
    ASSERT_EQ(1u, boxes_.boxes.size());
    EXPECT_EQ("Do you also want to delete the physical database table 'CLERK.ORDERS'?", boxes_.boxes[0].text);
    EXPECT_EQ((std::vector<std::string>{"Orders"}), Names(OBJECT_TABLE));
    boxes_.answer = MBID_NO;
    EXPECT_EQ(0, db->DeleteObject(OBJECT_TABLE, "Orders", 1));
    EXPECT_TRUE(Names(OBJECT_TABLE).empty());
    EXPECT_EQ((std::vector<std::string>{"ORDERS"}), Tables(DATASOURCE_ORACLE)) << "No keeps the data";

    KVTABLE* second = Make("Orders2", DATASOURCE_ORACLE, {{"A", 1, 5, 0, 1}});
    ASSERT_EQ(0, second->SaveAll()) << GetErrorText();
    EXPECT_STREQ("CLERK.ORDERS2", second->physicalName.Str());
    boxes_.boxes.clear();
    KVSTRING rec(dbtest::Fields({"Orders2", "", "DSN=QEOR;", "", "", "", "", "", "", "", "0", "0"}).c_str());
    KVNUMBER number;
    EXPECT_EQ(0, db->InsertObject(number, OBJECT_TABLE, rec)) << GetErrorText();
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_EQ((std::vector<std::string>{"ORDERS"}), Tables(DATASOURCE_ORACLE)) << "the replaced table's data went";
}

} // namespace

namespace {

TEST_F(SaveTest, ADirectoryWithBlanksAndSemicolonsHoldsItsTables) {
    // Claim: an application file in a directory whose name has a blank and
    // a ';' makes, converts and drops its dBASE tables there, the name
    // written into SQL as one quoted path.
    const std::string where = dir.file("My Apps;2");
    ASSERT_EQ(0, os::MakeDirectory(where.c_str()));
    KVDATABASE* other = nullptr;
    ASSERT_EQ(0, KVDATABASE::Create((where + "/APP.TBY").c_str(), "Other", "")) << GetErrorText();
    ASSERT_EQ(0, KVDATABASE::Open(&other, (where + "/APP.TBY").c_str())) << GetErrorText();
    KVTABLE* t = nullptr;
    ASSERT_EQ(0, KVTABLE::New(&t, "Orders", other));
    Keep(t);
    t->dataSource.Str("DSN=QEDBF;");
    t->AddColumn("No", "", 2, 0, 0, 1, "", "", "", "");
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    EXPECT_EQ(where + "/ORDERS", t->physicalName.Str());
    Fill(t, {{"1"}, {"2"}});
    t->AddColumn("City", "", 1, 10, 0, 1, "", "", "", "");
    Redesign(t);
    ASSERT_EQ(0, t->SaveAll()) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"1|NULL", "2|NULL"}), All(t, " ORDER BY NO"));
    EXPECT_FALSE(os::FileExists((where + "/ORDERS.DBF").c_str()));
    KVSTRING record;
    ASSERT_EQ(0, other->FindObject(OBJECT_TABLE, "Orders", record));
    EXPECT_EQ(0, DropTableOfRecord(record, 0)) << GetErrorText();
    EXPECT_FALSE(os::FileExists((where + "/ORDERS1.DBF").c_str()));
    other->file.Close();
    delete other;
}

} // namespace

namespace {

TEST_F(SaveTest, ServerKeysAreNamedAfterTheNewTableAtEverySave) {
    // Claim: a DB2/2 or Oracle7 table with keys saved again gets key names
    // made from its new physical name, so that they never clash with the
    // keys of the table it replaces (index names are the schema's).
    for (DataSourceKind kind : {DATASOURCE_DB2, DATASOURCE_ORACLE}) {
        KVTABLE* t = Saved(kind == DATASOURCE_DB2 ? "Orders" : "Items", kind, {{"No", 2, 0, 0, 0}, {"Name", 1, 10, 0, 1}},
                           {{"1", "a"}, {"2", "b"}});
        t->AddKey("ByName", KEYTYPE_UNIQUE);
        t->AddKeySegment("ByName", "Name", 0);
        Redesign(t);
        ASSERT_EQ(0, t->SaveAll()) << kind << ": " << GetErrorText();
        std::string first = t->FindKey("ByName")->physicalName.Str();
        Redesign(t);
        ASSERT_EQ(0, t->SaveAll()) << kind << ": a second save " << GetErrorText();
        EXPECT_NE(first, t->FindKey("ByName")->physicalName.Str());
        std::string table = t->physicalName.Str();
        table.erase(table.find('.'), 1);
        EXPECT_EQ(table + "_BYNAME", t->FindKey("ByName")->physicalName.Str());
    }
    EXPECT_EQ((std::vector<std::string>{"CLERKORDERS_BYNAME|+NAME"}),
              Rows(DATASOURCE_DB2, "SELECT NAME, COLNAMES FROM SYSIBM.SYSINDEXES WHERE TBCREATOR='CLERK'"))
        << "only the keys of the table that is left";
}

} // namespace
