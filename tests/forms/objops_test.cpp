// Every kind of object opened, designed and closed from the database window
// with the kinds' real modules plugged in, and the windows they open: the
// table designer, the form view, the macro designer and a macro run; the
// kinds whose windows are not built yet say so under the window's message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/table.h"
#include "data/db.h"
#include "data/query.h"
#include "data/queryd.h"
#include "data/querykind.h"
#include "forms/datasheet.h"
#include "forms/form.h"
#include "forms/query_source.h"
#include "forms/section.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "shell/function.h"
#include "shell/macro.h"
#include "shell/sample.h"
#include "tests/shell/appfixture.h"
#include "tests/shell/database_fixture.h"
#include "tests/support/testsupport.h"

namespace {

// The macro rows' evaluator of the program lives in its main module: this
// one shows each row's text, so that a run is seen.
long ShowRow(const char* text, KVSTRING& result, long& type, void*, MacroResolver) {
    ShowMessage(MB_OK, nullptr, text);
    type = DATATYPE_STRING;
    return result.Str("");
}

class ObjectOpsTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        app->appFiles = &realFiles;
        RegisterTableKind();
        InstallFormKinds();
        SetObjectKind(OBJECT_MACRO, &macros);
        previous_ = SetMacroEvaluator(ShowRow);
        path = dir.file("SHOP.TBY");
        ASSERT_EQ(0, KVDATABASE::Create(path.c_str(), "Shop", "")) << GetErrorText();
        ASSERT_EQ(0, OpenApplication(path.c_str())) << GetErrorText();
        db = app->currentDatabase;
        KVTABLE* t = nullptr;
        ASSERT_EQ(0, KVTABLE::New(&t, "Items", db));
        t->AddColumn("Name", "", 1, 20, 0, 1, "", "", "", "");
        ASSERT_EQ(0, t->Store()) << GetErrorText();
        delete t;
        KVFORM* f = nullptr;
        ASSERT_EQ(0, KVFORM::New(&f, "Item card", 0, db));
        KVFORMSECTION* detail = nullptr;
        ASSERT_EQ(0, f->AddSection(&detail, SECTION_DETAIL, 100));
        ASSERT_EQ(0, f->Save()) << GetErrorText();
        delete f;
        ASSERT_EQ(0, KVFORM::New(&f, "Item list", 1, db));
        ASSERT_EQ(0, f->AddSection(&detail, SECTION_DETAIL, 100));
        ASSERT_EQ(0, f->Save()) << GetErrorText();
        delete f;
        KVSTRING query(dbtest::Fields({"Names", "0", "", "SELECT Name \nFROM Items", "0", "0", "10;10;120;90;", "",
                                       "", "", "", "", ""})
                           .c_str());
        KVNUMBER at;
        ASSERT_EQ(0, db->InsertObject(at, OBJECT_QUERY, query)) << GetErrorText();
        RegisterQueryKind();
        RegisterQueryDesigner();
        KVSTRING rec(dbtest::MacroRecord("Greet").c_str());
        KVNUMBER number;
        ASSERT_EQ(0, db->InsertObject(number, OBJECT_MACRO, rec)) << GetErrorText();
        Pump();
    }
    void TearDown() override {
        CloseApplication();
        SetRecordSourceOpener(nullptr);
        RemoveFormKinds();
        SetObjectKind(OBJECT_MACRO, nullptr);
        SetObjectKind(OBJECT_TABLE, nullptr);
        SetObjectKind(OBJECT_QUERY, nullptr);
        SetMacroEvaluator(previous_);
        AppTest::TearDown();
    }
    // The titles of the main client's windows other than the database window.
    std::vector<std::string> Windows() {
        std::vector<std::string> out;
        for (HWND w = pm::QueryWindow(app->hwnd, QW_TOP); w; w = pm::QueryWindow(w, QW_NEXT))
            if (w != db->dbWindow.frame->hwnd && pm::IsWindowVisible(w)) out.push_back(pm::WindowText(w));
        return out;
    }
    void Press(long kind, ULONG button) {
        db->dbWindow.TurnTo(kind);
        pm::SendMsg(db->dbWindow.pages[kind - 1].hwnd, WM_COMMAND, button, pm::MPFromShorts(CMDSRC_PUSHBUTTON, TRUE));
        Pump();
    }
    // The first open object of the kind; null when none is open.
    KVAPPOBJECT* FirstOpen(long type) {
        for (KVGLISTITEM* i = app->openObjects.First(); i; i = i->next)
            if (KVLIST<KVAPPOBJECT>::DataOf(i)->GetType() == type) return KVLIST<KVAPPOBJECT>::DataOf(i);
        return nullptr;
    }
    std::string LastBox() { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }
    // Closes the test's application file and opens the sample application,
    // whose tables and queries are real data sources, in its place.
    void OpenSample() {
        sampleHome = std::make_unique<tbytest::DataSourceHome>();
        sampleManager = std::make_unique<KVDBMGR>();
        ASSERT_EQ(0, sampleManager->Init()) << GetErrorText();
        SetRecordSourceOpener(OpenQueryRecordSource);
        CloseApplication();
        KVSTRING sample;
        ASSERT_EQ(0, CreateSampleApplication(dir.file("sample").c_str(), sample)) << GetErrorText();
        ASSERT_EQ(0, OpenApplication(sample.Str())) << GetErrorText();
        db = app->currentDatabase;
        Pump();
    }

    KVDATABASEFILES realFiles;
    KVMACROKIND macros;
    tbytest::TempDir dir;
    std::string path;
    KVDATABASE* db = nullptr;
    MacroEvaluator previous_ = nullptr;
    std::unique_ptr<tbytest::DataSourceHome> sampleHome;
    std::unique_ptr<KVDBMGR> sampleManager;
};

TEST_F(ObjectOpsTest, EachKindOpensDesignsAndClosesFromTheDatabaseWindow) {
    // Claim: Design on the Tables, Queries, Forms, Reports and Macros pages
    // opens their designers, Open on the Forms page the form view and on the
    // Macros page a run;
    // CloseObject closes each window again, the form designer's too; what
    // is not built yet (tables' and queries' datasheets) fails under the
    // window's message and opens nothing.
    struct {
        long kind;
        ULONG button;
        const char* name;
        std::string window;   // the window that opens; empty: none
        std::string box;      // the message shown; empty: none
    } const cases[] = {
        {OBJECT_TABLE, DBPAGE_DESIGN, "Items", "Table: Items", ""},
        {OBJECT_MACRO, DBPAGE_DESIGN, "Greet", "Macro: Greet", ""},
        {OBJECT_FORM, DBPAGE_OPEN, "Item card", "Item card", ""},
        {OBJECT_MACRO, DBPAGE_OPEN, "Greet", "", "Msg(\"Hello\")"},
        {OBJECT_FORM, DBPAGE_DESIGN, "Item card", "Form: Item card", ""},
        {OBJECT_REPORT, DBPAGE_DESIGN, "Item list", "Report: Item list", ""},
        {OBJECT_QUERY, DBPAGE_DESIGN, "Names", "Query: Names", ""},
        {OBJECT_TABLE, DBPAGE_OPEN, "Items", "", "Error opening table 'Items'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " " + c.name);
        boxes.boxes.clear();
        Press(c.kind, c.button);
        std::vector<std::string> shown = Windows();
        if (c.window.empty()) {
            EXPECT_TRUE(shown.empty()) << shown.front();
        } else {
            EXPECT_EQ(std::vector<std::string>{c.window}, shown);
            EXPECT_EQ(0, db->CloseObject(c.kind, c.name)) << GetErrorText();
            Pump();
            EXPECT_TRUE(Windows().empty()) << "closed";
        }
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
        } else {
            EXPECT_EQ(0u, LastBox().rfind(c.box, 0)) << LastBox();
        }
    }
}

TEST_F(ObjectOpsTest, SelectQueriesOpenAsDatasheetsFromTheWindowAndTheDesigner) {
    // Claim: Open on the Queries page shows a stored select query's rows in
    // a datasheet, and the query designer's viewer shows a query that was
    // never saved, through its SQL, under its own name.
    OpenSample();
    if (HasFatalFailure()) return;
    auto closeAll = [&] {
        for (HWND w = pm::QueryWindow(app->hwnd, QW_TOP); w;) {
            HWND next = pm::QueryWindow(w, QW_NEXT);
            if (w != db->dbWindow.frame->hwnd) pm::SendMsg(w, WM_CLOSE);
            w = next;
        }
        Pump();
    };
    Press(OBJECT_QUERY, DBPAGE_OPEN);
    EXPECT_EQ(std::vector<std::string>{"Query: Customer list"}, Windows()) << LastBox();
    closeAll();

    KVQUERY* q = nullptr;
    ASSERT_EQ(0, QueryFromRecordSource(db, "SELECT Name FROM Customers WHERE City = 'Boston'", &q)) << GetErrorText();
    ASSERT_EQ(0, ShowDesignedQueryDatasheet(q)) << GetErrorText();
    EXPECT_EQ(std::vector<std::string>{"Query: Query1"}, Windows()) << LastBox();
    closeAll();
}

TEST_F(ObjectOpsTest, AQueryDatasheetSavesDesignsAndClosesItsOwnQuery) {
    // Claim: the designer's datasheet of a join with a criterion shows only
    // the query's visible columns; its Save Query As stores the query (not
    // a form) and retitles the window; its Query Design opens the designer
    // on that same query and the datasheet goes; closing the datasheet of a
    // changed query offers to save it, and No deletes the query with it.
    OpenSample();
    if (HasFatalFailure()) return;
    auto designed = [&] {
        KVQUERY* q = nullptr;
        EXPECT_EQ(0, KVQUERY::Create(&q, "",
                                     "SELECT Customers.Name, Orders.Quantity FROM Customers, Orders, Customers INNER "
                                     "JOIN Orders ON Customers.CustomerID=Orders.CustomerID WHERE Orders.Quantity > 5",
                                     db))
            << GetErrorText();
        q->SetChanged(1);   // as the designer leaves it
        EXPECT_EQ(0, ShowDesignedQueryDatasheet(q)) << GetErrorText();
        Pump();
        return q;
    };

    KVQUERY* q = designed();
    auto* sheet = static_cast<KVFORM*>(FirstOpen(OBJECT_FORM));
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(q, sheet->owner) << "the datasheet holds its query";
    EXPECT_EQ(2, sheet->grid.ColumnCount()) << "the join's and the criterion's columns are not shown";

    pm::SetDialogResponder([](HWND dlg, ULONG id) {
        if (id != DLG_OBJECTNAME_YESNO) return;
        pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, "Big orders");
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(MBID_YES, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    pm::SendMsg(sheet->hwnd, WM_COMMAND, pm::MPFromShorts(183, 0), 0);
    pm::SetDialogResponder(nullptr);
    Pump();
    EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
    EXPECT_STREQ("Big orders", q->GetName());
    EXPECT_EQ(0, q->GetChanged());
    KVSTRING record;
    EXPECT_EQ(0, db->FindObject(OBJECT_QUERY, "Big orders", record)) << "stored as a query";
    EXPECT_NE(0, db->FindObject(OBJECT_FORM, "Big orders", record)) << "and not as a form";
    ClearError();
    EXPECT_EQ(std::vector<std::string>{"Query: Big orders"}, Windows());

    pm::SendMsg(sheet->hwnd, WM_COMMAND, pm::MPFromShorts(191, 0), 0);
    Pump();
    EXPECT_EQ(nullptr, FirstOpen(OBJECT_FORM)) << "the datasheet went";
    ASSERT_EQ(q, FirstOpen(OBJECT_QUERY)) << "the same query in its designer";
    EXPECT_NE(nullptr, q->designer);
    EXPECT_EQ(std::vector<std::string>{"Query: Big orders"}, Windows());
    EXPECT_EQ(0, db->CloseObject(OBJECT_QUERY, "Big orders")) << GetErrorText();
    Pump();
    EXPECT_EQ(nullptr, FirstOpen(OBJECT_QUERY));

    designed();
    sheet = static_cast<KVFORM*>(FirstOpen(OBJECT_FORM));
    ASSERT_NE(nullptr, sheet);
    boxes.answer = MBID_NO;
    pm::SendMsg(sheet->hwnd, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ("Save Query 'Query1'?", LastBox());
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(nullptr, FirstOpen(OBJECT_FORM));
    EXPECT_EQ(nullptr, FirstOpen(OBJECT_QUERY)) << "the query went with its datasheet";
}

TEST_F(ObjectOpsTest, ATableDatasheetBelongsToItsTable) {
    // Claim: a table's datasheet, opened from the Tables page, is owned by
    // the table: it is found as that table, shows the table datasheet's
    // menu, stores nothing on Save or Save As, and its Table Design opens
    // the designer on that same table while the datasheet goes.
    OpenSample();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, db->dbWindow.SelectObject(OBJECT_TABLE, "Products")) << GetErrorText();
    Press(OBJECT_TABLE, DBPAGE_OPEN);
    EXPECT_EQ(std::vector<std::string>{"Table: Products"}, Windows()) << LastBox();
    auto* sheet = static_cast<KVFORM*>(FirstOpen(OBJECT_FORM));
    ASSERT_NE(nullptr, sheet);
    KVAPPOBJECT* table = FirstOpen(OBJECT_TABLE);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(table, sheet->owner);
    EXPECT_STREQ("Products", table->GetName());
    EXPECT_EQ(WINDOW_TABLEDATASHEET, app->windowType) << "the table datasheet's menu";
    // Its columns as the table defines them.
    struct {
        const char* name;
        long alignment;
        long length;
        const char* status;
    } const columns[] = {{"ProductID", ALIGN_RIGHT, 32, "Number of the product"},
                         {"Description", ALIGN_LEFT, 30, "What the product is"},
                         {"Price", ALIGN_RIGHT, 32, "Price of one unit"}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.name);
        KVFORMCTL* control = nullptr;
        ASSERT_EQ(0, sheet->FindControl(&control, c.name)) << GetErrorText();
        EXPECT_EQ(c.alignment, control->alignment.Int());
        EXPECT_EQ(c.length, control->length.Int());
        EXPECT_STREQ(c.status, control->statusBarText.Str());
    }
    KVAPPOBJECT* found = nullptr;
    EXPECT_EQ(0, app->FindOpenObject(OBJECT_TABLE, "[products]", &found)) << GetErrorText();
    EXPECT_EQ(sheet, found);
    EXPECT_NE(0, app->FindOpenObject(OBJECT_FORM, "Products", &found)) << "no form of that name is open";
    ClearError();

    bool asked = false;
    pm::SetDialogResponder([&](HWND dlg, ULONG) {
        asked = true;
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(MBID_YES, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    for (USHORT command : {182, 183}) pm::SendMsg(sheet->hwnd, WM_COMMAND, pm::MPFromShorts(command, 0), 0);
    pm::SetDialogResponder(nullptr);
    Pump();
    EXPECT_FALSE(asked) << "no name is asked for";
    EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
    KVSTRING record;
    EXPECT_NE(0, db->FindObject(OBJECT_FORM, "Products", record)) << "no form stored from the datasheet";
    EXPECT_NE(0, db->FindObject(OBJECT_QUERY, "Products", record)) << "nor a query";
    ClearError();

    pm::SendMsg(sheet->hwnd, WM_COMMAND, pm::MPFromShorts(191, 0), 0);
    Pump();
    EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
    EXPECT_EQ(nullptr, FirstOpen(OBJECT_FORM)) << "the datasheet went";
    ASSERT_EQ(table, FirstOpen(OBJECT_TABLE)) << "the same table in its designer";
    ASSERT_NE(nullptr, table->GetDesignWindow());
    EXPECT_NE(0u, table->GetDesignWindow()->hwnd);
    EXPECT_EQ(WINDOW_TABLEDESIGN, app->windowType);
    EXPECT_EQ(0, db->CloseObject(OBJECT_TABLE, "Products")) << GetErrorText();
    Pump();
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(nullptr, FirstOpen(OBJECT_TABLE));
}

TEST_F(ObjectOpsTest, AQueryDatasheetsColumnsComeFromTheirTableColumns) {
    // Claim: a query's datasheet gives each column the control its table's
    // datasheet would: a column shown through a join or as a group takes
    // its table column's format, rule, default and description; totals and
    // computed columns take their type (numbers right-aligned, a count
    // without the counted column's attributes); binary values get a bitmap
    // control; a field that two sources share is read from its own source.
    OpenSample();
    if (HasFatalFailure()) return;
    KVTABLE* customers = nullptr;
    ASSERT_EQ(0, LoadTable(db, "Customers", &customers)) << GetErrorText();
    KVCOLUMN* name = customers->FindColumn("Name");
    ASSERT_NE(nullptr, name);
    name->format.Str(">");
    name->defaultValue.Str("Walk-in");
    name->validationRule.Str("<> ''");
    name->validationText.Str("A customer has a name.");
    ASSERT_EQ(0, customers->Store()) << GetErrorText();
    delete customers;

    struct COLUMN {
        const char* name;
        long kind;
        long alignment;
        long length;
        const char* format;
        const char* rule;
        const char* defaultValue;
        const char* status;
    };
    auto expectColumns = [&](const std::vector<COLUMN>& expected) {
        auto* sheet = static_cast<KVFORM*>(FirstOpen(OBJECT_FORM));
        ASSERT_NE(nullptr, sheet);
        const std::vector<KVFORMCTL*> controls = sheet->grid.Columns();
        std::vector<std::string> names, wanted;
        for (KVFORMCTL* c : controls) names.push_back(c->name.Str());
        for (const COLUMN& c : expected) wanted.push_back(c.name);
        ASSERT_EQ(wanted, names) << "one column per column shown, in order, named as the query names them";
        for (size_t i = 0; i < expected.size(); ++i) {
            const COLUMN& c = expected[i];
            const KVFORMCTL* control = controls[i];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.kind, control->Type());
            EXPECT_EQ(c.alignment, control->alignment.Int());
            EXPECT_EQ(c.length, control->length.Int());
            EXPECT_STREQ(c.format, control->format.Str());
            EXPECT_STREQ(c.rule, control->validationRule.Str());
            EXPECT_STREQ(c.defaultValue, control->defaultValue.Str());
            EXPECT_STREQ(c.status, control->statusBarText.Str());
        }
    };
    ASSERT_EQ(0, db->dbWindow.SelectObject(OBJECT_QUERY, "Units by customer")) << GetErrorText();
    Press(OBJECT_QUERY, DBPAGE_OPEN);
    ASSERT_EQ(std::vector<std::string>{"Query: Units by customer"}, Windows()) << LastBox();
    expectColumns({{"Name", CTL_ENTRY, ALIGN_LEFT, 30, ">", "<> ''", "Walk-in", "Name of the customer"},
                   {"City", CTL_ENTRY, ALIGN_LEFT, 20, "", "", "", "City of the customer's address"},
                   {"Units", CTL_ENTRY, ALIGN_RIGHT, 32, "", "", "", ""},
                   {"OrderCount", CTL_ENTRY, ALIGN_RIGHT, 32, "", "", "", ""}});
    auto* sheet = static_cast<KVFORM*>(FirstOpen(OBJECT_FORM));
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(6, sheet->grid.recordCount) << "one row for each customer who ordered";
    EXPECT_EQ(0, db->CloseObject(OBJECT_QUERY, "Units by customer")) << GetErrorText();
    Pump();

    KVQUERY* q = nullptr;
    ASSERT_EQ(0, KVQUERY::Create(&q, "",
                                 "SELECT Shipments.ShipmentID, Shipments.Label, Shipments.Weight * 2 AS Doubled, "
                                 "Orders.OrderID, Shipments.OrderID FROM Shipments, Orders",
                                 db))
        << GetErrorText();
    ASSERT_EQ(0, ShowDesignedQueryDatasheet(q)) << GetErrorText();
    Pump();
    ASSERT_EQ(1u, Windows().size()) << LastBox();
    expectColumns({{"ShipmentID", CTL_ENTRY, ALIGN_RIGHT, 32, "", "", "", "Number of the shipment"},
                   {"Label", CTL_BITMAP, ALIGN_LEFT, 10, "", "", "", "The label's bytes"},
                   {"Doubled", CTL_ENTRY, ALIGN_RIGHT, 254, "", "", "", ""},
                   {"OrderID", CTL_ENTRY, ALIGN_RIGHT, 32, "", "", "", "Number of the order"},
                   {"OrderID", CTL_ENTRY, ALIGN_RIGHT, 32, "", "", "", "The order shipped"}});
    // Three shipments by eight orders: the two order numbers differ on
    // most rows, as each is read from its own table.
    sheet = static_cast<KVFORM*>(FirstOpen(OBJECT_FORM));
    ASSERT_NE(nullptr, sheet);
    KVFORMCTL* ordered = sheet->grid.Columns()[3];
    KVFORMCTL* shipped = sheet->grid.Columns()[4];
    long differ = 0;
    for (long record = 1; record <= 24; ++record) {
        ASSERT_EQ(0, sheet->GotoRecord(record)) << GetErrorText();
        ASSERT_NE(nullptr, ordered->value);
        ASSERT_NE(nullptr, shipped->value);
        differ += ordered->value->Comp(shipped->value->Str()) != 0;
    }
    EXPECT_EQ(21, differ) << "each shipment's order matches one order of the eight";
    pm::SendMsg(sheet->hwnd, WM_CLOSE);
    Pump();
    EXPECT_TRUE(Windows().empty());
}

TEST_F(ObjectOpsTest, DesignFromATableDatasheetBringsAnOpenDesignerForward) {
    // Claim: Table Design on the datasheet of a table that is already open
    // in its designer brings that designer to the front and closes the
    // datasheet with its copy of the table, in place of failing on the
    // designer's lock.
    OpenSample();
    if (HasFatalFailure()) return;
    ASSERT_EQ(0, db->dbWindow.SelectObject(OBJECT_TABLE, "Products")) << GetErrorText();
    Press(OBJECT_TABLE, DBPAGE_OPEN);
    Press(OBJECT_TABLE, DBPAGE_DESIGN);
    KVAPPOBJECT* found = nullptr;
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_TABLE, "Products", &found)) << GetErrorText();
    auto* sheet = dynamic_cast<KVFORM*>(found);
    ASSERT_NE(nullptr, sheet);
    ASSERT_EQ(2u, Windows().size());
    pm::SendMsg(sheet->hwnd, WM_COMMAND, pm::MPFromShorts(191, 0), 0);
    Pump();
    EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
    EXPECT_EQ(std::vector<std::string>{"Table: Products"}, Windows());
    std::vector<long> kinds;
    for (KVGLISTITEM* i = app->openObjects.First(); i; i = i->next)
        kinds.push_back(KVLIST<KVAPPOBJECT>::DataOf(i)->GetType());
    EXPECT_EQ(std::vector<long>{OBJECT_TABLE}, kinds) << "the designer's table alone";
    ASSERT_EQ(0, app->FindOpenObject(OBJECT_TABLE, "Products", &found)) << GetErrorText();
    ASSERT_NE(nullptr, found->GetDesignWindow());
    EXPECT_EQ(WINDOW_TABLEDESIGN, app->windowType) << "the designer is the active window";
}

TEST_F(ObjectOpsTest, TheCloseActionClosesTableAndQueryDatasheets) {
    // Claim: the Close macro action, through CloseObject, reaches the
    // datasheet of a table and of a query by their own kind and name, and
    // the datasheet's table or query goes with its window; a kind that is
    // not the datasheet's finds nothing open.
    OpenSample();
    if (HasFatalFailure()) return;
    KVFUNCTION* close = nullptr;
    ASSERT_EQ(0, FindFunction(&close, "Close"));
    auto act = [&](const char* kind, const char* name) {
        KVSTRING args[2];
        args[0].Str(kind);
        args[1].Str(name);
        KVSTRING* pointers[2] = {&args[0], &args[1]};
        KVSTRING result;
        ClearError();
        boxes.boxes.clear();
        long rc = close->Call(result, 2, pointers);
        Pump();
        return rc;
    };
    struct {
        long kind;
        const char* kindName;
        const char* name;
        bool designed;   // the designer's datasheet of a query never saved
    } const cases[] = {{OBJECT_TABLE, "Table", "Customers", false},
                       {OBJECT_QUERY, "Query", "Customer list", false},
                       {OBJECT_QUERY, "Query", "Query1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.designed) {
            KVQUERY* q = nullptr;
            ASSERT_EQ(0, KVQUERY::Create(&q, "", "SELECT Name FROM Customers", db)) << GetErrorText();
            ASSERT_EQ(0, ShowDesignedQueryDatasheet(q)) << GetErrorText();
            Pump();
        } else {
            ASSERT_EQ(0, db->dbWindow.SelectObject(c.kind, c.name)) << GetErrorText();
            Press(c.kind, DBPAGE_OPEN);
        }
        ASSERT_EQ(std::vector<std::string>{std::string(c.kindName) + ": " + c.name}, Windows()) << LastBox();
        EXPECT_NE(0, act(c.kind == OBJECT_TABLE ? "Query" : "Table", c.name)) << "not open as the other kind";
        EXPECT_EQ(1u, Windows().size());
        EXPECT_EQ(0, act(c.kindName, c.name)) << LastBox();
        EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
        EXPECT_TRUE(Windows().empty());
        EXPECT_EQ(nullptr, app->openObjects.First()) << "the datasheet's objects went with it";
    }
}

} // namespace

namespace {

TEST_F(ObjectOpsTest, TheStatusBarShowsTheCurrentControlsTextAndNothingElse) {
    // Claim: in form view the status bar shows the current control's Status
    // bar text, and an empty text for a control without one, whatever
    // another window left there.
    KVFORM* form = nullptr;
    ASSERT_EQ(0, KVFORM::New(&form, "Notes", 0, db));
    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 100));
    KVFORMCTL *plain = nullptr, *told = nullptr;
    ASSERT_EQ(0, detail->AddEntry(&plain, "Plain", 10, 10, 100, 20, "", 10));
    ASSERT_EQ(0, detail->AddEntry(&told, "Told", 10, 40, 100, 20, "", 10));
    ASSERT_EQ(0, told->statusBarText.Str("Says what it is for"));
    app->statusBar.SetText("left by another window");
    ASSERT_EQ(0, form->Display()) << GetErrorText();
    Pump();
    EXPECT_EQ(plain, detail->currentControl);
    EXPECT_STREQ("", app->statusBar.GetText());
    ASSERT_EQ(0, detail->NextControl());
    EXPECT_STREQ("Says what it is for", app->statusBar.GetText());
    ASSERT_EQ(0, detail->NextControl());
    EXPECT_STREQ("", app->statusBar.GetText());
    pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
    Pump();
}

} // namespace


TEST_F(ObjectOpsTest, AQueryWhoseStoredBoxesLieOutOfRangeOpensInTheDesigner) {
    // Claim: a stored query whose box positions and sizes are far beyond any
    // window (damage, or another program's record) opens in its designer
    // and as a datasheet instead of overflowing the window system.
    OpenSample();
    if (HasFatalFailure()) return;
    KVSTRING record(dbtest::Fields({"Far boxes", "0", "", "SELECT Name FROM Customers", "0", "0",
                                    "2000000000;2000000000;2000000000;-2000000000;", "", "", "", "", "", ""})
                        .c_str());
    KVNUMBER at;
    ASSERT_EQ(0, db->InsertObject(at, OBJECT_QUERY, record)) << GetErrorText();
    for (bool design : {true, false}) {
        EXPECT_EQ(0, design ? ObjectKind(OBJECT_QUERY)->Design(db, "Far boxes") : ObjectKind(OBJECT_QUERY)->Open(db, "Far boxes"))
            << GetErrorText();
        Pump();
        EXPECT_EQ(std::vector<std::string>{"Query: Far boxes"}, Windows()) << LastBox();
        for (HWND w = pm::QueryWindow(app->hwnd, QW_TOP); w;) {
            const HWND next = pm::QueryWindow(w, QW_NEXT);
            if (w != db->dbWindow.frame->hwnd) pm::SendMsg(w, WM_CLOSE);
            w = next;
        }
        Pump();
    }
}
