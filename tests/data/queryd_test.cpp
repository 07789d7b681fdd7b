// The query designer driven as a user drives it, through injected mouse
// drags, clicks and keys and its menu commands, on a headless desktop with
// the application started over the sample application's dBASE tables:
// building, running, viewing, saving and reopening a query with a join, a
// total and a criterion; SQL typed into the viewer; the Field, Table and
// Totals cells' rules; the rows of each kind; removing a source; moving and
// deleting grid columns; closing with and without changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "data/queryd.h"
#include "data/table.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/accel.h"
#include "platform/pm/menu.h"
#include "foundation/commands.h"
#include "platform/pm/mle.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/data/dbfixture.h"
#include "tests/shell/appfixture.h"
#include "tests/support/querydesigner.h"
#include "tests/support/fontrow.h"
#include "tests/support/testsupport.h"

namespace {

using querytest::CellPoint;
using querytest::Desktop;
using querytest::ItemPoint;
using Rows = std::vector<std::string>;

// The datasheet stand-in: runs the query handed to it and keeps its rows
// (shown columns joined by "|"), as the datasheet would show them.
struct Viewer {
    static inline Rows rows;
    static inline long calls = 0;
    static inline KVQUERY* query = nullptr;
    static long Show(KVQUERY* q) {
        ++calls;
        query = q;
        rows.clear();
        if (long rc = q->Open(1)) return rc;
        for (long rc = q->MoveFirst(); rc == 0; rc = q->MoveNext()) {
            std::string row;
            for (KVGLISTITEM* n = q->columns.First(); n; n = n->next) {
                KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n);
                if (!c->inGrid || !c->visible || c->field.IsNull()) continue;
                KVSTRING v;
                q->GetColumnValue(c->name.Str(), v);
                row += std::string(row.empty() ? "" : "|") + v.Str();
            }
            rows.push_back(row);
        }
        ClearError();
        q->Close();
        return 0;
    }
};

class QueryDesignerTest : public apptest::AppTest {
protected:
    void SetUp() override {
        apptest::AppTest::SetUp();
        ASSERT_EQ(0, mgr_.Init()) << GetErrorText();
        directory_ = dir_.file("app");
        KVSTRING path;
        ASSERT_EQ(0, CreateSampleApplication(directory_.c_str(), path)) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db_, path.Str())) << GetErrorText();
        app->currentDatabase = db_;
        savedDesignHook_ = KVQUERY::designHook;
        RegisterQueryDesigner();
        SetQueryViewer(Viewer::Show);
        Viewer::rows.clear();
        Viewer::calls = 0;
        Viewer::query = nullptr;
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        while (KVQUERY* q = OpenQuery()) delete q;   // a designer goes with its query
        SetQueryViewer(nullptr);
        KVQUERY::designHook = savedDesignHook_;   // later tests see the program as they found it
        app->currentDatabase = nullptr;
        db_->file.Close();
        delete db_;
        apptest::AppTest::TearDown();
    }
    long (*savedDesignHook_)(KVQUERY*) = nullptr;

    KVQUERY* OpenQuery() {
        for (KVGLISTITEM* i = app->openObjects.First(); i; i = i->next)
            if (KVLIST<KVAPPOBJECT>::DataOf(i)->GetType() == OBJECT_QUERY)
                return static_cast<KVQUERY*>(KVLIST<KVAPPOBJECT>::DataOf(i));
        return nullptr;
    }
    KVQUERYDESIGNER* Designer() {
        KVQUERY* q = OpenQuery();
        return q ? static_cast<KVQUERYDESIGNER*>(q->designer) : nullptr;
    }
    // A new query in its designer.
    KVQUERYDESIGNER* NewDesigner(const char* sql = "") {
        KVQUERY* q = nullptr;
        EXPECT_EQ(0, KVQUERY::Create(&q, "", sql, db_)) << GetErrorText();
        if (!q) return nullptr;
        EXPECT_EQ(0, q->Design()) << GetErrorText();
        Pump();
        return static_cast<KVQUERYDESIGNER*>(q->designer);
    }
    void Command(KVQUERYDESIGNER* d, USHORT command) {
        pm::SendMsg(d->hwnd, WM_COMMAND, command, pm::MPFromShorts(CMDSRC_MENU, FALSE));
        Pump();
    }
    void Shot(const char* name) {
        const char* dir = std::getenv("TBY_SHOT_DIR");
        if (!dir) return;
        Pump();   // a dialog shown just now paints first
        pm::SaveDesktopPng(std::string(dir) + "/" + name);
    }

    void Drag3(POINTL from, POINTL to) { input_.Drag3(from, to); }
    void Click(POINTL p) { input_.Click(p); }
    void Type(KVCOLUMNWIN& g, long column, long row, const std::string& text) { input_.TypeCell(g, column, row, text); }
    static KVTABLELIST* Box(KVQUERY* q, const char* displayName) {
        KVQUERYSOURCE* s = q->FindSource(displayName);
        return s ? KVDIAGRAMWIN::BoxOf(s) : nullptr;
    }
    // The grid as text: each grid column's Field cell, "|" between them.
    static std::string Fields(KVQUERYDESIGNER* d) {
        std::string out;
        for (long i = 0; i < d->grid.GridColumnCount(); ++i)
            out += std::string(i ? "|" : "") + d->grid.CellText(d->grid.GridColumn(i), 0).Str();
        return out;
    }
    // Adds tables through the Add Table dialog, as a user picks them.
    void AddTables(KVQUERYDESIGNER* d, std::vector<std::string> names) {
        pm::SetDialogResponder([this, names](HWND dlg, ULONG id) {
            if (id != DLG_ADDTABLE) return;
            listed_.clear();
            HWND list = pm::WindowFromDlgItem(dlg, DID_ADDTABLE_LIST);
            long count = static_cast<long>(pm::SendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
            for (long i = 0; i < count; ++i) {
                char buffer[80] = {};
                pm::SendMsg(list, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<USHORT>(i), sizeof buffer),
                            pm::MPFromPtr(buffer));
                listed_.push_back(buffer);
            }
            Shot("queryd-addtable.png");
            for (const std::string& name : names) {
                for (long i = 0; i < count; ++i)
                    if (listed_[i] == name) pm::SendMsg(list, LM_SELECTITEM, pm::MPFromLong(i), pm::MPFromLong(TRUE));
                pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_OK), BM_CLICK, 0, 0);
            }
            pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_CANCEL), BM_CLICK, 0, 0);
        });
        Command(d, 227);
        pm::SetDialogResponder(nullptr);
    }
    // Answers the Save As name dialog with the name and Yes.
    void AnswerName(const char* name) {
        pm::SetDialogResponder([name](HWND dlg, ULONG id) {
            if (id != DLG_OBJECTNAME_YESNO) return;
            pm::SetDlgItemText(dlg, DID_OBJECTNAME_ENTRY, name);
            pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(MBID_YES, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
        });
    }
    std::string StoredSQL(KVQUERY* q) {
        KVSTRING s;
        EXPECT_EQ(0, q->GetSQL(s)) << GetErrorText();
        return s.Str();
    }

    tbytest::DataSourceHome home_;
    KVDBMGR mgr_;
    tbytest::TempDir dir_;
    std::string directory_;
    KVDATABASE* db_ = nullptr;
    std::vector<std::string> listed_;
    querytest::DesignerInput input_{[this] { Pump(); }};
};

// The database window's New Query on a table designs "SELECT * FROM
// [table]": its "*" column stays hidden and shows the table's fields, so
// Run opens the datasheet with every field instead of refusing a query
// without columns.
TEST_F(QueryDesignerTest, ASelectStarQueryRunsWithEveryField) {
    KVQUERYDESIGNER* d = NewDesigner("SELECT * FROM [Customers]");
    ASSERT_NE(nullptr, d);
    Command(d, 226);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    ASSERT_EQ(1, Viewer::calls);
    EXPECT_EQ(6u, Viewer::rows.size()) << "every customer";
    std::vector<std::string> shown;
    for (KVGLISTITEM* n = Viewer::query->columns.First(); n; n = n->next)
        if (KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(n); c->visible && !c->field.IsNull())
            shown.push_back(c->name.Str());
    EXPECT_EQ((std::vector<std::string>{"CustomerID", "Name", "City", "Phone"}), shown);
    delete Viewer::query;
}

TEST_F(QueryDesignerTest, AQueryBuiltByHandRunsIsViewedSavedAndReopened) {
    // Claim: two tables added, fields dragged onto the grid, a join dragged
    // between them, a total and a criterion typed give the rows of that
    // query; the SQL viewer shows its text; Save As stores it and the
    // designer reopened on the record shows the same design.
    KVQUERYDESIGNER* d = NewDesigner();
    ASSERT_NE(nullptr, d);
    KVQUERY* q = d->query;
    EXPECT_EQ("Query: Query1", pm::WindowText(d->frame->hwnd));
    AddTables(d, {"Customers+", "Orders+"});
    EXPECT_NE(listed_.end(), std::find(listed_.begin(), listed_.end(), "Customers+")) << "tables end in '+'";
    EXPECT_NE(listed_.end(), std::find(listed_.begin(), listed_.end(), "Large orders")) << "select queries listed";
    KVTABLELIST* customers = Box(q, "Customers");
    KVTABLELIST* orders = Box(q, "Orders");
    ASSERT_NE(nullptr, customers);
    ASSERT_NE(nullptr, orders);
    long l1, t1, w1, h1, l2, t2, w2, h2;
    ASSERT_TRUE(customers->FrameRect(l1, t1, w1, h1));
    ASSERT_TRUE(orders->FrameRect(l2, t2, w2, h2));
    EXPECT_TRUE(l2 >= l1 + w1 || t2 >= t1 + h1) << "the second box found a free place";
    pm::UpdateWindow(d->hwnd);
    EXPECT_EQ(pm::QueryControlFontMetrics(d->grid.entry.hwnd).lMaxBaselineExt + 4, d->grid.rowHeight)
        << "the grid's cells are painted in the font its editors show";
    EXPECT_EQ(pm::QueryControlFontMetrics(customers->hwnd).lMaxBaselineExt, customers->itemHeight)
        << "a box's fields in the designer's font";

    // The join: CustomerID of Customers dropped on CustomerID of Orders.
    Drag3(ItemPoint(customers, "CustomerID"), ItemPoint(orders, "CustomerID"));
    ASSERT_EQ(1, q->joins.Count()) << "dragging a field onto another box's field joins them";
    EXPECT_EQ(JOIN_INNER, q->joins.At(0)->type);
    EXPECT_STREQ("Customers", q->joins.At(0)->left->source->displayName.Str());
    // Two fields dragged onto the blank grid column.
    Drag3(ItemPoint(customers, "Name"), CellPoint(d->grid, 0, 0));
    Drag3(ItemPoint(orders, "Quantity"), CellPoint(d->grid, 1, 0));
    EXPECT_EQ("Name|Quantity|", Fields(d)) << "dropped fields, then the blank column";

    // Totals on; Group by the name, the sum of quantities above 5.
    Command(d, 222);
    KVGRIDROWS rows = d->grid.RowLayout();
    ASSERT_EQ(1, rows.totals);
    Type(d->grid, 0, rows.totals, "gr");
    Type(d->grid, 1, rows.totals, "Sum");
    Type(d->grid, 1, rows.condition, "> 5");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ(TOTALS_GROUPBY, d->grid.GridColumn(0)->totals);
    EXPECT_EQ(TOTALS_SUM, d->grid.GridColumn(1)->totals);
    ASSERT_NE(nullptr, q->GetCondition(d->grid.GridColumn(1), 1));
    Shot("queryd-designer.png");

    // Viewed as SQL: the text is the design's; OK unchanged keeps it.
    std::string shown;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        if (id != DLG_SQLVIEWER) return;
        shown = pm::QueryDlgItemText(dlg, DID_SQLVIEWER_TEXT);
        Shot("queryd-sqlviewer.png");
        pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_OK), BM_CLICK, 0, 0);
    });
    Command(d, 221);
    pm::SetDialogResponder(nullptr);
    EXPECT_EQ(StoredSQL(q), shown);
    EXPECT_NE(std::string::npos, shown.find("INNER JOIN")) << shown;
    EXPECT_NE(std::string::npos, shown.find("HAVING")) << shown;
    EXPECT_EQ(2, q->sources.Count()) << "an unchanged text leaves the design";

    // Saved under a name; the title follows and the record is held.
    AnswerName("Big buyers");
    Command(d, 182);
    pm::SetDialogResponder(nullptr);
    EXPECT_STREQ("Big buyers", q->GetName());
    EXPECT_EQ(0, q->GetChanged());
    EXPECT_EQ(1, q->GetLocked());
    EXPECT_EQ("Query: Big buyers", pm::WindowText(d->frame->hwnd));
    const std::string saved = StoredSQL(q);
    const long savedX = orders->source->x, savedY = orders->source->y;

    // Run: the datasheet gets the query and its rows.
    Command(d, 226);
    ASSERT_EQ(1, Viewer::calls);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ((Rows{"Alder Books|12", "Cedar Office Supply|37", "Dogwood Garden Centre|6"}), Viewer::rows);
    EXPECT_EQ(nullptr, q->designer) << "the datasheet took the query over";
    EXPECT_EQ(0, q->GetLocked()) << "no design lock without a designer";
    delete q;

    // Reopened from its record: the same design.
    KVSTRING record;
    ASSERT_EQ(0, db_->FindObject(OBJECT_QUERY, "Big buyers", record)) << GetErrorText();
    KVQUERY* again = nullptr;
    ASSERT_EQ(0, KVQUERY::FromRecord(&again, record, db_)) << GetErrorText();
    ASSERT_EQ(0, again->Design()) << GetErrorText();
    Pump();
    auto* d2 = static_cast<KVQUERYDESIGNER*>(again->designer);
    ASSERT_NE(nullptr, d2);
    EXPECT_EQ(0, again->GetChanged()) << "opening the designer changes nothing";
    EXPECT_EQ(saved, StoredSQL(again));
    EXPECT_EQ("Name|Quantity|", Fields(d2));
    ASSERT_NE(nullptr, Box(again, "Orders"));
    EXPECT_EQ(savedX, again->FindSource("Orders")->x);
    EXPECT_EQ(savedY, again->FindSource("Orders")->y);
    long left = 0, top = 0, cx = 0, cy = 0;
    Box(again, "Orders")->FrameRect(left, top, cx, cy);
    EXPECT_EQ(savedX, left) << "a stored place opens exactly there";
    EXPECT_EQ(1, again->joins.Count());
    POINTL p[4];
    ASSERT_TRUE(d2->diagram.JoinLine(again->joins.At(0), p));
    EXPECT_EQ(p[0].y, p[1].y) << "a horizontal stub at the first box";
    Command(d2, 113);
    EXPECT_EQ(nullptr, OpenQuery()) << "an unchanged query closes without asking";
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(QueryDesignerTest, SqlTypedIntoTheViewerLoadsIntoTheDesign) {
    // Claim: a statement typed into the SQL viewer becomes the design's
    // sources, grid columns and criteria; a wrong one keeps the viewer open
    // with "SQL Error" and changes nothing.
    KVQUERYDESIGNER* d = NewDesigner();
    ASSERT_NE(nullptr, d);
    KVQUERY* q = d->query;
    int shown = 0;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        if (id != DLG_SQLVIEWER) return;
        ++shown;
        pm::SetDlgItemText(dlg, DID_SQLVIEWER_TEXT, "SELECT Name FROM Customers WHERE (");
        pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_OK), BM_CLICK, 0, 0);   // refused: stays open
        pm::SetDlgItemText(dlg, DID_SQLVIEWER_TEXT,
                           "SELECT Name, City FROM Customers WHERE City = 'Boston' ORDER BY Name");
        pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_OK), BM_CLICK, 0, 0);
    });
    Command(d, 221);
    pm::SetDialogResponder(nullptr);
    EXPECT_EQ(1, shown);
    ASSERT_EQ(1u, boxes.boxes.size()) << "the parse error was shown once";
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("SQL Error")) << boxes.boxes[0].text;
    EXPECT_EQ("Name|City|", Fields(d));
    ASSERT_NE(nullptr, Box(q, "Customers")) << "a box for the parsed source";
    EXPECT_EQ(1, d->grid.GridColumn(0)->sort);
    KVQUERYCONDITION* cell = q->GetCondition(d->grid.GridColumn(1), 1);
    ASSERT_NE(nullptr, cell);
    EXPECT_NE(std::string::npos, std::string(cell->text.Str()).find("Boston"));
    EXPECT_EQ(1, q->GetChanged());
    Shot("queryd-parsed.png");
}

struct FieldCase {
    const char* typed;
    long status;             // 0 or the refusal's code class (non-zero)
    const char* name;        // the column's name afterwards
    const char* field;       // its field text
    const char* source;      // its source's display name ("" none)
    const char* message;     // part of the box shown ("" none)
};

TEST_F(QueryDesignerTest, TheFieldCellTellsFieldsAliasesStarsAndExpressions) {
    // Claim: a Field cell's text becomes a source field, an aliased
    // expression, a "*" column or a calculated column by the cell's rules;
    // a colon inside a string or an application identifier is no alias;
    // refused texts leave the column and say why.
    const FieldCase cases[] = {
        {"Orders.Quantity", 0, "Quantity", "Quantity", "Orders", ""},
        {"Total: Quantity * 2", 0, "Total", "Quantity * 2", "", ""},
        {"Customers.*", 0, "*", "*", "Customers", ""},
        {"[Orders].*", 0, "*", "*", "Orders", ""},
        {"Orders", 0, "Orders", "Orders", "", ""},
        {"\"a: b\" & Name", 0, "Expr", "\"a: b\" & Name", "", ""},
        {"Forms:Main:Total", 0, "Expr1", "Forms:Main:Total", "", ""},
        {"x.y*", 1, "", "", "", "[source].*"},
        {"9a: Quantity", 1, "", "", "", "Error validating column name."},
    };
    KVQUERYDESIGNER* d = NewDesigner("SELECT * FROM Customers, Orders");
    ASSERT_NE(nullptr, d);
    KVQUERY* q = d->query;
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.boxes.clear();
        KVQUERYCOLUMN* blank = d->grid.GridColumn(d->grid.GridColumnCount() - 1);
        const long index = d->grid.GridColumnCount() - 1;
        Type(d->grid, index, 0, c.typed);
        if (c.status) {
            ASSERT_FALSE(boxes.boxes.empty()) << "a refusal is shown";
            EXPECT_NE(std::string::npos, boxes.boxes[0].text.find(c.message)) << boxes.boxes[0].text;
            EXPECT_EQ(blank, d->grid.current) << "the editor stays on a refused cell";
            EXPECT_TRUE(blank->name.IsNull()) << "nothing named";
            // Cleared again so that the next case gets a blank column.
            pm::InjectKeyStroke(VK_DELETE);
            Pump();
            d->grid.entry.SetText("");
            d->grid.combo.SetText("");
            Pump();
            blank->field.SetNull();
            continue;
        }
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
        EXPECT_STREQ(c.name, blank->name.Str());
        EXPECT_STREQ(c.field, blank->field.Str());
        EXPECT_STREQ(c.source, blank->source ? blank->source->displayName.Str() : "");
        EXPECT_EQ(d->grid.GridColumnCount() - 1, index + 1) << "a new blank column follows";
    }
    // A lone "*" in a query without sources.
    KVQUERYDESIGNER* empty = NewDesigner();
    boxes.boxes.clear();
    Type(empty->grid, 0, 0, "*");
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("There must be a source table")) << boxes.boxes[0].text;
    (void)q;
}

TEST_F(QueryDesignerTest, RowsFollowTheKindAndTheSwitches) {
    // Claim: the grid's rows and the captions follow the query's kind and
    // its Totals and Table Names switches; Table Names is no change to save.
    struct {
        long kind, totals, names;
        KVGRIDROWS rows;
    } const cases[] = {
        {QUERY_SELECT, 0, 0, {0, -1, -1, -1, -1, 1, 2, 3}},
        {QUERY_SELECT, 1, 1, {0, 1, -1, -1, 2, 3, 4, 5}},
        {QUERY_INSERT, 0, 1, {0, 1, 2, -1, -1, 3, 4, 5}},
        {QUERY_UPDATE, 1, 0, {0, -1, -1, 1, -1, 2, 3, 4}},
        {QUERY_DELETE, 0, 0, {0, -1, -1, -1, -1, 1, 2, 3}},
    };
    KVQUERYDESIGNER* d = NewDesigner("SELECT Name FROM Customers");
    ASSERT_NE(nullptr, d);
    for (const auto& c : cases) {
        d->query->kind.Int(c.kind);
        d->query->totals = c.totals;
        d->query->showTableNames = c.names;
        KVGRIDROWS r = d->grid.RowLayout();
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.rows.table, r.table);
        EXPECT_EQ(c.rows.insertIn, r.insertIn);
        EXPECT_EQ(c.rows.updateTo, r.updateTo);
        EXPECT_EQ(c.rows.totals, r.totals);
        EXPECT_EQ(c.rows.sort, r.sort);
        EXPECT_EQ(c.rows.condition, r.condition);
    }
    d->query->kind.Int(0);
    d->query->totals = 0;
    d->query->showTableNames = 0;
    d->query->SetChanged(0);
    long before = 0, after = 0;
    d->grid.frame->QueryPos(nullptr, nullptr, nullptr, &before);
    Command(d, 223);
    d->grid.frame->QueryPos(nullptr, nullptr, nullptr, &after);
    EXPECT_EQ(1, d->query->showTableNames);
    EXPECT_EQ(0, d->query->GetChanged()) << "a display option only";
    Command(d, 222);
    EXPECT_EQ(1, d->query->GetChanged()) << "Totals is part of the design";
    // The Table cell takes a source by its exact name and finds the field
    // there again.
    boxes.answer = MBID_NO;
    Command(d, 113);
    boxes.answer = MBID_OK;
    KVQUERYDESIGNER* two = NewDesigner("SELECT Customers.CustomerID FROM Customers, Orders");
    Command(two, 223);
    KVGRIDROWS r = two->grid.RowLayout();
    boxes.boxes.clear();
    two->grid.EditCell(two->grid.GridColumn(0), r.table);
    two->grid.combo.SetText("Ord");   // a prefix, as the list's type-ahead would not leave it
    pm::InjectKeyStroke(VK_NEWLINE, '\r');
    Pump();
    ASSERT_FALSE(boxes.boxes.empty()) << "only a source's own name is taken";
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Value must match one of the values in the list."));
    EXPECT_STREQ("Customers", two->grid.GridColumn(0)->source->displayName.Str());
    two->grid.combo.SetText("Orders");
    boxes.boxes.clear();
    Type(two->grid, 0, r.table, "Orders");
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_STREQ("Orders", two->grid.GridColumn(0)->source->displayName.Str());
    EXPECT_STREQ("CUSTID", two->grid.GridColumn(0)->sqlName.Str());
    Shot("queryd-tablenames.png");
}

TEST_F(QueryDesignerTest, QueryAttributesChangeTheKindOnlyWhenConfirmed) {
    // Claim: Query > Update cancelled changes nothing; confirmed it makes an
    // UPDATE query: title, menu check and the dialog's disabled controls.
    KVQUERYDESIGNER* d = NewDesigner("SELECT Name FROM Customers");
    ASSERT_NE(nullptr, d);
    d->query->SetChanged(0);
    std::vector<bool> enabled;
    std::string title;
    ULONG button = DID_CANCEL;
    pm::SetDialogResponder([&](HWND dlg, ULONG id) {
        if (id != DLG_QUERYATTRIBUTES) return;
        title = pm::WindowText(dlg);
        enabled.clear();
        for (ULONG item : {103u, 104u, 105u, 106u, 107u, 108u})
            enabled.push_back(pm::IsWindowEnabled(pm::WindowFromDlgItem(dlg, item)) != 0);
        if (button == DID_OK) Shot("queryd-attributes.png");
        pm::SendMsg(pm::WindowFromDlgItem(dlg, button), BM_CLICK, 0, 0);
    });
    Command(d, 231);
    EXPECT_EQ("UPDATE Query Attributes", title);
    EXPECT_EQ(QUERY_SELECT, d->query->Kind()) << "Cancel changes nothing";
    EXPECT_EQ(0, d->query->GetChanged());
    button = DID_OK;
    Command(d, 231);
    EXPECT_EQ(QUERY_UPDATE, d->query->Kind());
    EXPECT_EQ(1, d->query->GetChanged());
    EXPECT_EQ("UPDATE Query: Query1", pm::WindowText(d->frame->hwnd));
    HWND menu = app->menus[WINDOW_QUERYDESIGN - WINDOW_NOAPPLICATION];
    EXPECT_TRUE(pm::SendMsg(menu, MM_QUERYITEMATTR, pm::MPFromShorts(231, TRUE), pm::MPFromLong(MIA_CHECKED)) &
                MIA_CHECKED);
    Command(d, 195);
    EXPECT_EQ((std::vector<bool>{false, false, false, false, false, false}), enabled)
        << "an UPDATE query has no destination and no options";
    EXPECT_EQ(2, d->grid.RowLayout().sort) << "the Update To row came in";
}

TEST_F(QueryDesignerTest, RemovingASourceTakesItsJoinsAndColumns) {
    // Claim: Delete in a box, answered Yes, removes the source, its joins
    // and every grid column taken from it; the editor moves to a column
    // that remains.
    KVQUERYDESIGNER* d =
        NewDesigner("SELECT Customers.Name, Orders.Quantity, Customers.City FROM Customers, Orders, Customers "
                    "INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID");
    ASSERT_NE(nullptr, d);
    KVQUERY* q = d->query;
    ASSERT_EQ(1, q->joins.Count());
    Click(CellPoint(d->grid, 1, 0));
    ASSERT_EQ(d->grid.GridColumn(1), d->grid.current);
    boxes.answer = MBID_NO;
    KVTABLELIST* orders = Box(q, "Orders");
    pm::SendMsg(orders->hwnd, WM_COMMAND, pm::MPFromLong(KVCMD_DELETE), 0);
    Pump();
    EXPECT_EQ(2, q->sources.Count()) << "No keeps the source";
    boxes.answer = MBID_YES;
    pm::SendMsg(orders->hwnd, WM_COMMAND, pm::MPFromLong(KVCMD_DELETE), 0);
    Pump();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("Are you sure you want to delete table 'Orders'?", boxes.boxes.back().text);
    EXPECT_EQ(1, q->sources.Count());
    EXPECT_EQ(0, q->joins.Count());
    EXPECT_EQ("Name|City|", Fields(d));
    EXPECT_EQ(d->grid.GridColumn(1), d->grid.current) << "the editor went on to the next column left";
    for (KVGLISTITEM* n = q->columns.First(); n; n = n->next)
        EXPECT_NE(std::string("Orders"),
                  KVLIST<KVQUERYCOLUMN>::DataOf(n)->source ? KVLIST<KVQUERYCOLUMN>::DataOf(n)->source->displayName.Str()
                                                           : "");
}

TEST_F(QueryDesignerTest, HeaderDragsSelectMoveAndDeleteColumns) {
    // Claim: dragging across the header selects columns 2 to 4; dragging
    // them onto column 1 puts them first in their order; Delete then
    // deletes the selection and a blank column stays.
    KVQUERYDESIGNER* d = NewDesigner("SELECT CustomerID, Name, City, Phone FROM Customers");
    ASSERT_NE(nullptr, d);
    KVCOLUMNWIN& g = d->grid;
    auto header = [&](long column) {
        POINTL p = CellPoint(g, column, 0);
        RECTL r{};
        g.QueryRect(&r);
        return Desktop(g.hwnd, p.x - Desktop(g.hwnd, 0, 0).x, r.yTop - 3);
    };
    auto drag1 = [&](POINTL from, POINTL to) {
        pm::InjectMouseMove(from.x, from.y);
        pm::InjectButton(1, TRUE, from.x, from.y);
        pm::InjectMouseMove(to.x, to.y);
        pm::InjectButton(1, FALSE, to.x, to.y);
        Pump();
    };
    drag1(header(1), header(3));
    std::string selected;
    for (long i = 0; i < g.GridColumnCount(); ++i) selected += g.GridColumn(i)->gridSelected ? "1" : "0";
    EXPECT_EQ("01110", selected);
    drag1(header(2), header(0));
    EXPECT_EQ("Name|City|Phone|CustomerID|", Fields(d));
    // Dropped on one of themselves they stay.
    drag1(header(0), header(1));
    EXPECT_EQ("Name|City|Phone|CustomerID|", Fields(d));
    // A click into a cell ends the selection; a new one of the first two,
    // then Delete through table 104.
    Click(CellPoint(g, 0, 2));
    drag1(header(0), header(1));
    selected.clear();
    for (long i = 0; i < g.GridColumnCount(); ++i) selected += g.GridColumn(i)->gridSelected ? "1" : "0";
    EXPECT_EQ("11000", selected);
    pm::InjectKeyStroke(VK_DELETE);
    Pump();
    EXPECT_EQ("Phone|CustomerID|", Fields(d));
    // Every column deleted: one blank column, the editor on it.
    for (long i = 0; i < g.GridColumnCount(); ++i) g.GridColumn(i)->gridSelected = 1;
    g.DeleteSelected();
    Pump();
    EXPECT_EQ("", Fields(d));
    EXPECT_EQ(1, g.GridColumnCount());
    EXPECT_EQ(g.GridColumn(0), g.current);
}

TEST_F(QueryDesignerTest, ASelectionHeldLeftOfTheGridScrollsOnTheTimer) {
    // Claim: a header selection dragged out of the grid's left edge scrolls
    // one column at once and one more each tenth of a second of the clock
    // while the pointer stays there, extending the selection; releasing the
    // button stops it.
    ULONG now = 1000;
    pm::Clock previous = pm::SetClock([&now] { return now; });
    KVQUERYDESIGNER* d = NewDesigner("SELECT CustomerID, Name, City, Phone FROM Customers");
    ASSERT_NE(nullptr, d);
    KVCOLUMNWIN& g = d->grid;
    g.EditCell(g.GridColumn(4), 0);   // the blank column brought into view
    Pump();
    ASSERT_GE(g.firstColumn, 2);
    const long first = g.firstColumn;
    RECTL r{};
    g.QueryRect(&r);
    POINTL press = Desktop(g.hwnd, 10, r.yTop - 3), outside = Desktop(g.hwnd, -20, r.yTop - 3);
    pm::InjectMouseMove(press.x, press.y);
    pm::InjectButton(1, TRUE, press.x, press.y);
    pm::InjectMouseMove(outside.x, outside.y);
    Pump();
    EXPECT_EQ(first - 1, g.firstColumn) << "one column at once";
    now += 50;
    Pump();
    EXPECT_EQ(first - 1, g.firstColumn) << "not before a tenth of a second";
    now += 60;
    Pump();
    EXPECT_EQ(first - 2, g.firstColumn) << "one more on the timer";
    EXPECT_EQ(1, g.GridColumn(first - 2)->gridSelected) << "the selection follows";
    pm::InjectButton(1, FALSE, outside.x, outside.y);
    Pump();
    now += 500;
    Pump();
    EXPECT_EQ(first - 2, g.firstColumn) << "released: no more scrolling";
    pm::SetClock(previous);
}

TEST_F(QueryDesignerTest, AJoinLineIsSelectedByAClickAndDeletedByTheDeleteKey) {
    // Claim: a click on a join line selects it, Delete in the diagram
    // deletes it; a click on empty diagram deselects, and Delete then
    // deletes nothing.
    KVQUERYDESIGNER* d = NewDesigner("SELECT Customers.Name FROM Customers, Orders, Customers INNER JOIN Orders ON "
                                     "Customers.CustomerID = Orders.CustomerID");
    ASSERT_NE(nullptr, d);
    KVQUERY* q = d->query;
    ASSERT_EQ(1, q->joins.Count());
    // The boxes apart, so that the line has a middle segment to hit.
    Box(q, "Orders")->frame->Move(260, 40);
    Pump();
    POINTL p[4];
    ASSERT_TRUE(d->diagram.JoinLine(q->joins.At(0), p));
    EXPECT_EQ(p[0].x + 8, p[1].x) << "the stub leaves the first box's right edge";
    q->SetChanged(0);
    Click(Desktop(d->diagram.hwnd, 5, 5));   // empty diagram
    pm::InjectKeyStroke(VK_DELETE);
    Pump();
    EXPECT_EQ(1, q->joins.Count()) << "nothing selected, nothing deleted";
    Click(Desktop(d->diagram.hwnd, (p[1].x + p[2].x) / 2, (p[1].y + p[2].y) / 2));
    EXPECT_EQ(1, q->joins.At(0)->selected);
    pm::InjectKeyStroke(VK_DELETE);
    Pump();
    EXPECT_EQ(0, q->joins.Count());
    EXPECT_EQ(1, q->GetChanged());
    EXPECT_EQ(260 - d->diagram.xOffset, q->FindSource("Orders")->x) << "the moved box's place was recorded";
}

TEST_F(QueryDesignerTest, TheSplitBarReleasedOutsideIsClamped) {
    // Claim: the split bar released above the designer puts the split at 0,
    // released below it at the designer's height - 6; the panes follow.
    KVQUERYDESIGNER* d = NewDesigner("SELECT Name FROM Customers");
    ASSERT_NE(nullptr, d);
    RECTL r{};
    d->QueryRect(&r);
    RECTL bar{};
    d->splitBar.QueryRect(&bar);
    POINTL grip = Desktop(d->splitBar.hwnd, 20, 3);
    for (long y : {static_cast<long>(r.yTop) + 40, -40L}) {
        POINTL to = Desktop(d->hwnd, 20, y);
        pm::InjectMouseMove(grip.x, grip.y);
        pm::InjectButton(1, TRUE, grip.x, grip.y);
        pm::InjectMouseMove(to.x, to.y);
        pm::InjectButton(1, FALSE, to.x, to.y);
        Pump();
        const long expected = y > 0 ? 0 : r.yTop - 6;
        EXPECT_EQ(expected, d->splitPos);
        long top = 0;
        d->splitBar.QueryPos(nullptr, &top, nullptr, nullptr);
        EXPECT_EQ(expected, top) << "the bar was laid out there";
        grip = Desktop(d->splitBar.hwnd, 20, 3);
    }
}

TEST_F(QueryDesignerTest, RunningAnActionQueryActsThroughATemporaryQuery) {
    // Claim: Run of a DELETE query runs its SQL through a query of its own
    // after the confirmation, deletes the rows it selects and leaves the
    // design open and unchanged.
    KVQUERYDESIGNER* d = NewDesigner("DELETE FROM Orders WHERE Quantity > 20");
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(QUERY_DELETE, d->query->Kind()) << StoredSQL(d->query);
    EXPECT_EQ("DELETE Query: Query1", pm::WindowText(d->frame->hwnd));
    const long changed = d->query->GetChanged();
    boxes.answer = MBID_YES;
    Command(d, 226);
    for (const auto& b : boxes.boxes) EXPECT_EQ(std::string::npos, b.text.find("Error")) << b.text;
    KVDB db;
    ASSERT_EQ(0, db.Connect("DSN=QEDBF;"));
    ASSERT_EQ(0, db.Open(("SELECT ORDERID FROM [" + directory_ + "/ORDERS] ORDER BY ORDERID").c_str(), 1));
    std::vector<std::string> left;
    while (db.GetNext() == 0) {
        KVSTRING v;
        db.GetColumn(1, v);
        left.push_back(v.Str());
    }
    ClearError();
    db.Close();
    db.Disconnect();
    EXPECT_EQ(7u, left.size()) << "order 1004 (25 units) deleted";
    EXPECT_EQ(left.end(), std::find(left.begin(), left.end(), "1004"));
    EXPECT_EQ(d, Designer()) << "the designer stays";
    EXPECT_EQ(changed, d->query->GetChanged());
    EXPECT_EQ(1, app->openObjects.Count()) << "the temporary query is gone";
}

TEST_F(QueryDesignerTest, ClosingAChangedQueryAsksAndCancelKeepsIt) {
    // Claim: a changed query asks "Save query '...'?" on Close; Cancel
    // keeps the window, No closes without storing.
    KVQUERYDESIGNER* d = NewDesigner("SELECT Name FROM Customers");
    ASSERT_NE(nullptr, d);
    d->query->SetChanged(1);
    boxes.answer = MBID_CANCEL;
    Command(d, 113);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ("Save query 'Query1'?", boxes.boxes[0].text);
    ASSERT_NE(nullptr, OpenQuery()) << "Cancel keeps the designer";
    boxes.answer = MBID_NO;
    Command(d, 113);
    EXPECT_EQ(nullptr, OpenQuery());
    KVSTRING record;
    EXPECT_NE(0, db_->FindObject(OBJECT_QUERY, "Query1", record)) << "nothing stored";
    ClearError();
}

TEST_F(QueryDesignerTest, TheGridsCellsAndCaptionsShowInItsEditorsFont) {
    // Claim: the design grid measures its rows and draws its cells, and the
    // prompt pane its row captions, in the grid's font, the one the cell
    // editors show; so an edited cell keeps its text's size and each
    // caption stands level with its row.
    KVQUERYDESIGNER* d = NewDesigner("SELECT Name, City FROM Customers");
    ASSERT_NE(nullptr, d);
    const long row = tbytest::RowHeightInFontOf(d->grid.entry.hwnd);
    d->grid.RepaintNow();
    d->prompt.RepaintNow();
    EXPECT_EQ(row, d->grid.rowHeight);
    EXPECT_EQ(row, d->prompt.rowHeight);
}

TEST_F(QueryDesignerTest, KeysMoveTheEditorAndScrollTheCriteria) {
    // Claim: Right at the end of a cell's text and Enter move to the next
    // column, Left at its start back; Enter in the blank last column stays;
    // Down past the last shown criteria row scrolls the criteria;
    // Ctrl+Page Down goes one past the highest criteria row in use.
    KVQUERYDESIGNER* d = NewDesigner("SELECT Name, City FROM Customers WHERE City = 'Boston'");
    ASSERT_NE(nullptr, d);
    KVCOLUMNWIN& g = d->grid;
    Click(CellPoint(g, 0, 0));
    ASSERT_EQ(g.GridColumn(0), g.current);
    pm::InjectKeyStroke(VK_END);   // the caret at the end, nothing selected
    Pump();
    pm::InjectKeyStroke(VK_RIGHT);
    Pump();
    EXPECT_EQ(g.GridColumn(1), g.current);
    pm::InjectKeyStroke(VK_NEWLINE, '\r');
    Pump();
    EXPECT_EQ(g.GridColumn(2), g.current);
    pm::InjectKeyStroke(VK_NEWLINE, '\r');
    Pump();
    EXPECT_EQ(g.GridColumn(2), g.current) << "the blank column is the last";
    pm::InjectKeyStroke(VK_LEFT);   // all selected: leaves the cell
    Pump();
    EXPECT_EQ(g.GridColumn(1), g.current);
    KVGRIDROWS rows = g.RowLayout();
    pm::InjectKey(VK_CTRL, 0, TRUE);
    pm::InjectKeyStroke(VK_PAGEDOWN);
    pm::InjectKey(VK_CTRL, 0, FALSE);
    Pump();
    EXPECT_EQ(rows.condition + 1, g.currentRow) << "criteria row 2, one past the highest in use";
    const long visible = g.VisibleCriteriaRows();
    for (long i = 0; i < visible + 1; ++i) {
        pm::InjectKeyStroke(VK_DOWN);
        Pump();
    }
    EXPECT_GE(g.criteriaScroll, 1) << "Down past the last shown row scrolls";
    EXPECT_LE(g.criteriaScroll, g.HighestCriteria() + 1);
}

} // namespace
