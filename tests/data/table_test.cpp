// Table definitions in memory and in their record: building columns, keys
// and segments; the record written, read and written again; what a damaged
// or crafted record is refused for; designing through the designer's hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/table.h"
#include "data/tabled.h"
#include "shell/sample.h"
#include "tests/data/tablefixture.h"

namespace {

using dbtest::Fields;
using tabletest::TableTest;

TEST_F(TableTest, BuildingNormalisesWhatItIsGivenAndRefusesClashes) {
    // Claim: lengths follow the type, key types and descending flags outside
    // their sets become 0, names are found without regard to case, and
    // clashes (names differing in case, a second key of a name, a second
    // primary key, a missing key or column) are refused and change nothing.
    KVTABLE* t = Make("T", DATASOURCE_DBASE, {});
    struct {
        short type;
        long length, stored, width;
    } const cases[] = {{1, 254, 254, 254}, {1, 255, 0, 65000}, {1, 1000, 0, 65000}, {2, 10, 32, 32},
                       {3, 0, 32, 32},     {4, 7, 32, 0}};
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "C" + std::to_string(n++);
        ASSERT_EQ(0, t->AddColumn(name.c_str(), "", c.type, c.length, 0, 1, "", "", "", "")) << GetErrorText();
        KVCOLUMN* col = t->FindColumn(name.c_str());
        ASSERT_NE(nullptr, col);
        EXPECT_EQ(c.stored, col->length.Int()) << "type " << c.type << " length " << c.length;
        EXPECT_EQ(c.width, col->DisplayWidth()) << "type " << c.type << " length " << c.length;
        EXPECT_TRUE(col->prevType.IsNull() && col->prevPhysicalName.IsNull()) << "a new column is not in the table";
    }
    EXPECT_EQ(t->FindColumn("C1"), t->FindColumn("c1"));
    EXPECT_NE(0, t->AddColumn("c0", "", 1, 10, 0, 1, "", "", "", ""));
    EXPECT_STREQ("Column name 'c0' is used twice.", GetErrorText());
    ClearError();

    EXPECT_EQ(0, t->AddKey("K", 2));
    EXPECT_EQ(0, t->FindKey("k")->type.Int()) << "key type 2 is no type";
    EXPECT_EQ(0, t->AddKey("P", 3));
    EXPECT_NE(0, t->AddKey("P2", 3));
    EXPECT_STREQ("A table can have only one primary key.", GetErrorText());
    EXPECT_NE(0, t->AddKey("p", 1));
    EXPECT_STREQ("Key name 'p' is used twice.", GetErrorText());
    ClearError();
    EXPECT_EQ(0, t->AddKeySegment("k", "c2", 5));
    EXPECT_EQ(0, t->FindKey("K")->segments.At(0)->descending.Int()) << "descending 5 is ascending";
    EXPECT_EQ(ERR_KEY_NOT_FOUND, t->AddKeySegment("none", "C1", 0));
    EXPECT_EQ(ERR_COLUMN_NOT_FOUND, t->AddKeySegment("K", "none", 0));
    ClearError();
    EXPECT_EQ(6, t->columns.Count());
    EXPECT_EQ(2, t->keys.Count());
    EXPECT_EQ(1, t->FindKey("K")->segments.Count());
}

// A record with every field: two columns with every attribute, two keys.
std::string FullRecord(const std::string& source) {
    return Fields({"Orders", "CLERK.ORDERS", source, "All orders", "spare", "1", "2", "3", "4", "5", "2",
                   // column 1
                   "Order No", "Number of the order", "2", "32", "0", "0", "ORDERNO", "#,##0", "> 0", "Must be positive",
                   "r1", "1", "7",
                   // column 2
                   "Notes", "Free text", "1", "0", "0", "1", "NOTES", "", "", "", "", "none", "",
                   "2",
                   // keys: primary on column 1; duplicates on column 2 descending and column 1
                   "PK", "3", "CLERKORDERS_PK", "1", "0", "0", "ByNotes", "0", "BYNOTES", "2", "1", "1", "0", "0"});
}

TEST_F(TableTest, RecordRoundTripKeepsEveryByte) {
    // Claim: a record read and written again is the same bytes, for each
    // kind of data source; the previous fields equal the current ones.
    for (const char* source : {"DSN=QEDBM;", "DSN=QEOR;"}) {
        KVSTRING record(FullRecord(source).c_str());
        KVTABLE* t = nullptr;
        ASSERT_EQ(0, KVTABLE::Read(&t, db, record)) << GetErrorText();
        Keep(t);
        KVSTRING again;
        ASSERT_EQ(0, t->Write(again));
        EXPECT_EQ(FullRecord(source), std::string(again.Str())) << source;
        EXPECT_STREQ("CLERK.ORDERS", t->prevPhysicalName.Str());
        EXPECT_STREQ(source, t->prevDataSource.Str());
        KVCOLUMN* c = t->FindColumn("order no");
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(0, c->prevNullable.Int());
        EXPECT_STREQ("ORDERNO", c->prevPhysicalName.Str());
        KVKEY* k = t->FindKey("bynotes");
        ASSERT_EQ(2, k->segments.Count());
        EXPECT_EQ(t->FindColumn("Notes"), k->segments.At(0)->column) << "segments point at columns by position";
        EXPECT_EQ(1, k->segments.At(0)->descending.Int());
    }
}

TEST_F(TableTest, DataSourceIsNormalisedAndShortRecordsReadEmpty) {
    // Claim: the data source becomes its kind's "DSN=...;" with other keys
    // dropped; a dBASE DB= directory goes in front of the physical name with
    // its case kept; a record that ends after field 4 has no columns or keys.
    struct {
        const char* source;
        const char* physical;
        const char* wantSource;
        const char* wantPhysical;
    } const cases[] = {
        {"DSN=QEDBF;DB=/Data/Sales;UID=X;", "T1", "DSN=QEDBF;", "/Data/Sales/T1"},
        {"DSN=QEDBF;DB=/Data/Sales/", "T1", "DSN=QEDBF;", "/Data/Sales/T1"},
        {"dsn=qedbf;", "T1", "DSN=QEDBF;", "T1"},
        {"DSN=QEDBF;DB={/Data/a;b};", "T1", "DSN=QEDBF;", "/Data/a;b/T1"},
        {"DSN=QEDBM;DB=SAMPLE;UID=CLERK;", "CLERK.T1", "DSN=QEDBM;", "CLERK.T1"},
        {"DSN=QEOR;SRVR=X;", "CLERK.T1", "DSN=QEOR;", "CLERK.T1"},
    };
    for (const auto& c : cases) {
        KVSTRING record(Fields({"T", c.physical, c.source, "desc"}).c_str());
        KVTABLE* t = nullptr;
        long rc = KVTABLE::Read(&t, db, record);
        Keep(t);
        ASSERT_EQ(0, rc) << c.source << ": " << GetErrorText();
        EXPECT_STREQ(c.wantSource, t->dataSource.Str()) << c.source;
        EXPECT_STREQ(c.wantPhysical, t->physicalName.Str()) << c.source;
        EXPECT_STREQ("desc", t->description.Str());
        EXPECT_EQ(0, t->columns.Count());
        EXPECT_EQ(0, t->keys.Count());
    }
}

TEST_F(TableTest, DamagedOrCraftedRecordsAreRefused) {
    // Claim: a record that names no kind, carries a physical name that is no
    // name, counts more than it holds, points a segment outside the columns
    // or holds clashing names is refused with a message, and no table is
    // handed back.
    const std::string col = Fields({"A", "", "1", "10", "0", "1", "A", "", "", "", "", "", ""});
    const std::string colB = Fields({"B", "", "2", "32", "0", "1", "B", "", "", "", "", "", ""});
    const std::string head = Fields({"T", "CLERK.T", "DSN=QEDBM;", "", "", "", "", "", "", ""});
    struct {
        std::string record;
        const char* message;
    } const cases[] = {
        {Fields({"T", "T", "DSN=ACCESS;"}), "Only QEDBM, QEOR, and QEDBF may be used as data source names."},
        {Fields({"T", "CLERK.T; DROP TABLE CLERK.X", "DSN=QEDBM;"}),
         "Invalid physical table name 'CLERK.T; DROP TABLE CLERK.X'."},
        {Fields({"T", "/data/../../etc/T", "DSN=QEDBF;"}), "Invalid physical table name '/data/../../etc/T'."},
        {Fields({"T", "/data/T.DBF", "DSN=QEDBF;"}), "Invalid physical table name '/data/T.DBF'."},
        {Fields({"T", "/data/a]; DROP TABLE b", "DSN=QEDBF;"}), "Invalid physical table name '/data/a]; DROP TABLE b'."},
        {Fields({"T", "CLERK.A.B", "DSN=QEOR;"}), "Invalid physical table name 'CLERK.A.B'."},
        {head + Fields({"2"}) + col, "The definition of table 'T' is damaged: its column count '2' is wrong."},
        {head + Fields({"x"}) + col, "The definition of table 'T' is damaged: its column count 'x' is wrong."},
        {head + Fields({"1"}) + col + Fields({"3", "K", "0", "K", "0"}),
         "The definition of table 'T' is damaged: its key count '3' is wrong."},
        {head + Fields({"1"}) + col + Fields({"1", "K", "0", "K", "1", "1", "0"}),
         "The definition of table 'T' is damaged: key 'K' names column 1, which the table does not have."},
        {head + Fields({"1"}) + col + Fields({"1", "K", "0", "K", "1", "-1", "0"}),
         "The definition of table 'T' is damaged: key 'K' names column -1, which the table does not have."},
        {head + Fields({"1"}) + col + Fields({"1", "K", "0", "K", "5", "0", "0"}),
         "The definition of table 'T' is damaged: its key segment count '5' is wrong."},
        {head + Fields({"2"}) + col + Fields({"a", "", "2", "32", "0", "1", "A2", "", "", "", "", "", ""}) +
             Fields({"0"}),
         "Column name 'A' is used twice."},
        {head + Fields({"2"}) + col + colB + Fields({"2", "K", "0", "K1", "0", "k", "1", "K2", "0"}),
         "Key name 'K' is used twice."},
        {head + Fields({"2"}) + col + colB + Fields({"2", "P", "3", "P1", "0", "Q", "3", "P2", "0"}),
         "A table can have only one primary key."},
    };
    for (const auto& c : cases) {
        KVTABLE* t = reinterpret_cast<KVTABLE*>(1);
        EXPECT_NE(0, KVTABLE::Read(&t, db, KVSTRING(c.record.c_str()))) << c.message;
        EXPECT_EQ(nullptr, t) << c.message;
        EXPECT_STREQ(c.message, GetErrorText());
        ClearError();
    }
}

TEST_F(TableTest, AnyDamageToARecordIsReadSafely) {
    // Claim: a record cut at any byte, or with bytes changed anywhere, is
    // either refused with a message and no table, or read into a table whose
    // record reads back to itself; nothing is read outside the record.
    const std::string good = FullRecord("DSN=QEDBM;");
    std::vector<std::string> damaged;
    for (size_t n = 0; n < good.size(); ++n) damaged.push_back(good.substr(0, n));
    unsigned seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char replacements[] = {'\xFF', '0', '9', '-', 'A', ' ', '.', ';', '7'};
    for (int i = 0; i < 600; ++i) {
        std::string r = good;
        for (int k = 0, changes = 1 + next() % 3; k < changes; ++k)
            r[next() % r.size()] = replacements[next() % sizeof replacements];
        damaged.push_back(r);
    }
    for (const std::string& r : damaged) {
        KVTABLE* t = nullptr;
        long rc = KVTABLE::Read(&t, db, KVSTRING(r.c_str()));
        if (rc) {
            EXPECT_EQ(nullptr, t);
            EXPECT_STRNE("", GetErrorText()) << "a refusal says why";
            ClearError();
            continue;
        }
        ASSERT_NE(nullptr, t);
        Keep(t);
        KVSTRING once, twice;
        ASSERT_EQ(0, t->Write(once));
        KVTABLE* again = nullptr;
        ASSERT_EQ(0, KVTABLE::Read(&again, db, once)) << GetErrorText();
        Keep(again);
        ASSERT_EQ(0, again->Write(twice));
        EXPECT_STREQ(once.Str(), twice.Str());
    }
}

// A designer that records what it was asked and opens or fails as told.
class StandInDesigner : public KVTABLEDESIGNER {
public:
    explicit StandInDesigner(KVTABLE* t) : KVTABLEDESIGNER(t) {}
    long Open(KVTABLE* t) override {
        opened.push_back(t->GetName());
        return fail ? SetErrorText("The design window could not be made.") : 0;
    }

    static KVTABLEDESIGNER* Make(KVTABLE* t) { return last = new StandInDesigner(t); }
    static inline StandInDesigner* last = nullptr;
    static inline bool fail = false;
    std::vector<std::string> opened;
};

TEST_F(TableTest, DesignTakesTheSharedLockAndGivesItBackWhenOpeningFails) {
    // Claim: designing a stored table locks its record shared (another
    // holder of the file cannot save it), and a failing designer gives the
    // lock back and clears the flag.
    Insert(OBJECT_TABLE, dbtest::TableRecord("Customers"));
    KVDATABASE* other = nullptr;
    ASSERT_EQ(0, KVDATABASE::Open(&other, path.c_str())) << GetErrorText();

    KVTABLE* t = nullptr;
    ASSERT_EQ(0, LoadTable(db, "customers", &t)) << GetErrorText();
    Keep(t);
    SetTableDesignerFactory(&StandInDesigner::Make);
    StandInDesigner::fail = true;
    EXPECT_NE(0, t->Design());
    EXPECT_EQ(0, t->GetLocked());
    ClearError();
    KVSTRING rec(dbtest::TableRecord("Customers").c_str());
    KVNUMBER number(std::to_string(t->GetRecNum()).c_str());
    EXPECT_EQ(0, other->UpdateObject(number, 0, OBJECT_TABLE, rec)) << "the lock was given back: " << GetErrorText();

    StandInDesigner::fail = false;
    ASSERT_EQ(0, LoadTable(db, "Customers", &t)) << GetErrorText();
    Keep(t);
    ASSERT_EQ(0, t->Design()) << GetErrorText();
    EXPECT_EQ(1, t->GetLocked());
    EXPECT_EQ(static_cast<KVWINDOW*>(StandInDesigner::last), t->GetDesignWindow());
    EXPECT_EQ((std::vector<std::string>{"Customers"}), StandInDesigner::last->opened);
    KVNUMBER again(std::to_string(t->GetRecNum()).c_str());
    EXPECT_NE(0, other->UpdateObject(again, 0, OBJECT_TABLE, rec)) << "a designer elsewhere keeps the record";
    ClearError();
    SetTableDesignerFactory(nullptr);
    db->UnlockObject(t->GetRecNum());
    other->file.Close();
    delete other;
}

} // namespace

namespace {

TEST_F(TableTest, SampleShipmentsHoldEveryColumnType) {
    // Claim: the sample application's Shipments table reads as a definition
    // with a column of each type, whose physical table gives each value back
    // in its own type.
    tbytest::TempDir where;
    KVSTRING path;
    ASSERT_EQ(0, CreateSampleApplication(where.path().c_str(), path)) << GetErrorText();
    KVDATABASE* sample = nullptr;
    ASSERT_EQ(0, KVDATABASE::Open(&sample, path.Str())) << GetErrorText();
    KVTABLE* t = nullptr;
    ASSERT_EQ(0, LoadTable(sample, "Shipments", &t)) << GetErrorText();
    Keep(t);
    EXPECT_EQ(where.path() + "/SHIPMENT", t->physicalName.Str());
    std::vector<short> types;
    for (KVGLISTITEM* i = t->columns.First(); i; i = i->next) types.push_back(KVLIST<KVCOLUMN>::DataOf(i)->type.Int());
    EXPECT_EQ((std::vector<short>{2, 2, 1, 2, 3, 1, 4}), types);
    EXPECT_TRUE(t->FindColumn("Notes")->IsMemo());

    KVDB q;
    ASSERT_EQ(0, q.Connect(t->dataSource.Str()));
    ASSERT_EQ(0, q.Open(("SELECT CARRIER, WEIGHT, SHIPPED, NOTES, LABEL FROM " + std::string(t->physicalName.Str()) +
                         " WHERE SHIPID = 1").c_str(), 1)) << GetErrorText();
    ASSERT_EQ(0, q.GetNext()) << GetErrorText();
    KVSTRING carrier, notes;
    KVNUMBER weight;
    KVDATE shipped;
    KVBINARY label;
    q.GetColumn(1, carrier);
    q.GetColumn(2, weight);
    q.GetColumn(3, shipped);
    q.GetColumn(4, notes);
    q.GetColumn(5, label);
    q.Close();
    q.Disconnect();
    EXPECT_STREQ("Swift Freight", carrier.Str());
    EXPECT_STREQ("4.25", weight.Str());
    EXPECT_EQ(1994, shipped.Year());
    EXPECT_EQ(9, shipped.Hour());
    EXPECT_STREQ("Leave at the back door", notes.Str());
    EXPECT_STREQ("0A1B2C3D", label.Str());
    sample->file.Close();
    delete sample;
}

} // namespace
