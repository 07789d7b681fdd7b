// Journey 5: a query designed by hand over two tables of the sample (a
// join dragged between their field lists, fields dragged into the grid, a
// criteria row and totals), run, its rows checked against what SQLite
// computes from the same DBF files, saved, reopened in design and viewed
// as SQL.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "data/queryd.h"
#include "foundation/errors.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/journeys/journey.h"
#include "tests/support/querydesigner.h"

namespace journey {
namespace {

using Journey = JourneyTest;
using querytest::CellPoint;
using querytest::ItemPoint;

// The query open in a designer, if any.
KVQUERYDESIGNER* OpenDesigner(KVAPP* app) {
    for (KVGLISTITEM* i = app->openObjects.First(); i; i = i->next)
        if (KVLIST<KVAPPOBJECT>::DataOf(i)->GetType() == OBJECT_QUERY) {
            // The cast rests on the type test above it. A query that is open without a designer is
            // passed over and the search goes on.
            auto* q = static_cast<KVQUERY*>(KVLIST<KVAPPOBJECT>::DataOf(i));
            if (q->designer) return static_cast<KVQUERYDESIGNER*>(q->designer);
        }
    return nullptr;
}

// Saves the desktop while a dialog's answer runs: what the dialog covers
// and the dialog itself are painted first.
void SaveShot(const std::string& file) {
    pm::UpdateWindow(HWND_DESKTOP);
    pm::SaveDesktopPng(file);
}

// Answers the Add Table dialog: each table picked in its list and added
// with OK, then the dialog closed; with shot a file name, the desktop is
// saved there with the first table picked.
DialogAnswer AddTables(std::vector<std::string> names, std::string shot) {
    // Both arguments are copied into the lambda, because it runs only when the dialog opens, after
    // the caller's temporaries are gone.
    return [names, shot](HWND dlg, ULONG id) {
        ASSERT_EQ(DLG_ADDTABLE, id) << "the Add Table dialog";
        HWND list = pm::WindowFromDlgItem(dlg, DID_ADDTABLE_LIST);
        const long count = static_cast<long>(pm::SendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
        for (const std::string& name : names) {
            long found = -1;
            // The search stops at the first exact match and leaves found at -1 when there is none,
            // which the check below reports by name.
            for (long i = 0; i < count && found < 0; ++i) {
                char text[80] = {};
                pm::SendMsg(list, LM_QUERYITEMTEXT, pm::MPFromShorts(static_cast<USHORT>(i), sizeof text),
                            pm::MPFromPtr(text));
                if (name == text) found = i;
            }
            ASSERT_GE(found, 0) << name << " is not listed";
            pm::SendMsg(list, LM_SELECTITEM, pm::MPFromLong(found), pm::MPFromLong(TRUE));
            // Comparing addresses picks out the first element itself, so one picture is taken
            // however many tables are added.
            if (!shot.empty() && &name == &names.front()) SaveShot(shot);
            pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_OK), BM_CLICK, 0, 0);
        }
        pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_CANCEL), BM_CLICK, 0, 0);
    };
}

// The grid as text: each grid column's Field cell, "|" between them.
std::string Fields(KVQUERYDESIGNER* d) {
    std::string out;
    // The bar goes before each column but the first, so a blank last column shows as a trailing
    // bar: three fields and the blank one read "Name|City|Quantity|".
    for (long i = 0; i < d->grid.GridColumnCount(); ++i)
        out += std::string(i ? "|" : "") + d->grid.CellText(d->grid.GridColumn(i), 0).Str();
    return out;
}

// The rows a datasheet shows, each its cells joined by "|", sorted (the
// query orders nothing).
std::string SheetRows(JourneyTest& j, KVFORM* sheet) {
    std::vector<std::string> rows;
    // The controls hold the values of the current record only, so the sheet is walked with the
    // Down key. It must have the focus and stand on its first record when this is called; row 0 is
    // read without a key.
    for (long r = 0; r < sheet->grid.recordCount; ++r) {
        if (r) j.Key(VK_DOWN);
        std::string row;
        for (KVFORMCTL* c : sheet->grid.Columns())
            row += (row.empty() ? "" : "|") + std::string(c->value && c->value->Str() ? c->value->Str() : "");
        rows.push_back(row);
    }
    // Sorting and the line end after each row give the same form as the Python script's sorted,
    // printed lines, so the two texts can be compared whole.
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& row : rows) out += row + "\n";
    return out;
}

} // namespace

// The steps build on one another: each takes the designer, sheet or saved query the one before
// left. ASSERT guards what later lines dereference, and EXPECT is used where the journey can go
// on.
TEST_F(Journey, J5_AQueryWithAJoinCriteriaAndATotal) {
    // Whenever the helper calls this, the clock moves on a second and the queued input is
    // dispatched, so its drags and typing are spaced like the fixture's own.
    querytest::DesignerInput input([this] {
        Later();
        Pump();
    });

    Step("start on the sample");
    StartOnSample();

    // On the Tables page File, New, Query starts from the selected table;
    // from the Forms page it starts empty, and both tables are added.
    Step("Forms page, File, New, Query");
    Key(0, 's', KC_ALT);
    Menu('f', 'w');
    // Menu has opened the pull-down and picked New; this third letter picks Query from what New
    // offers.
    Key(0, 'q');
    KVQUERYDESIGNER* d = OpenDesigner(app);
    ASSERT_NE(nullptr, d) << (boxes.empty() ? "no designer, no box" : boxes.back());
    KVQUERY* q = d->query;

    Step("Query, Add Table: Customers and Orders");
    // Queued before the menu is used, since the dialog opens and is answered while Menu is still
    // dispatching. The names carry the "+" because they must equal the list's text exactly; the
    // sources are looked up below without it.
    OnDialog(AddTables({"Customers+", "Orders+"}, Shots().empty() ? "" : Shots() + "/J5-add-table-dialog.png"));
    Menu('q', 'a');
    KVQUERYSOURCE* customersSource = q->FindSource("Customers");
    KVQUERYSOURCE* ordersSource = q->FindSource("Orders");
    ASSERT_TRUE(customersSource && ordersSource) << "the two tables are the query's sources";
    KVTABLELIST* customers = KVDIAGRAMWIN::BoxOf(customersSource);
    KVTABLELIST* orders = KVDIAGRAMWIN::BoxOf(ordersSource);
    ASSERT_TRUE(customers && orders) << "each table has its field list";

    Step("drag CustomerID of Customers onto CustomerID of Orders");
    input.Drag3(ItemPoint(customers, "CustomerID"), ItemPoint(orders, "CustomerID"));
    ASSERT_EQ(1, q->joins.Count()) << "the drag joins the two tables";

    Step("drag Name, City and Quantity into the grid");
    // Row 0 holds the fields. The drops go from left to right, and a blank column still follows
    // the third.
    input.Drag3(ItemPoint(customers, "Name"), CellPoint(d->grid, 0, 0));
    input.Drag3(ItemPoint(customers, "City"), CellPoint(d->grid, 1, 0));
    input.Drag3(ItemPoint(orders, "Quantity"), CellPoint(d->grid, 2, 0));
    ASSERT_EQ("Name|City|Quantity|", Fields(d)) << "three fields and the blank column";

    Step("View, Totals; Group By the customer, Sum the quantities; a criteria row");
    Menu('v', 't');
    // Read after Totals is switched on, so that the row numbers used below match the grid as it
    // now stands; a negative totals would mean the row is not shown.
    KVGRIDROWS rows = d->grid.RowLayout();
    ASSERT_GE(rows.totals, 0) << "the Total row is shown";
    input.TypeCell(d->grid, 0, rows.totals, "Group By");
    input.TypeCell(d->grid, 1, rows.totals, "Group By");
    input.TypeCell(d->grid, 2, rows.totals, "Sum");
    // Both conditions stand on totalled columns, one grouped and one summed, so they apply to the
    // groups: the expected rows and the SQL viewed later have them under HAVING.
    input.TypeCell(d->grid, 1, rows.condition, "<> 'Denver'");
    input.TypeCell(d->grid, 2, rows.condition, "> 3");
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    Step("Query, Run");
    Menu('q', 'r');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    KVFORM* sheet = OpenDatasheetOf(app);
    ASSERT_NE(nullptr, sheet) << "no datasheet: " << GetErrorText();
    ASSERT_EQ(3, sheet->grid.ColumnCount());

    Step("the rows shown are those SQLite computes from the DBF files");
    KVSTRING directory;
    ASSERT_EQ(0, SampleDirectory(directory));
    const std::string dir = directory.Str();
    // The tables are loaded into an in-memory SQLite with untyped columns, values in field order.
    // The inner join drops customers without orders, and %d prints a sum as a whole number even if
    // it was read as a float.
    std::string expected = Python(
        "import sqlite3\n"
        "from dbfread import DBF\n"
        "db = sqlite3.connect(':memory:')\n"
        "for name in ('CUSTOMER', 'ORDERS'):\n"
        "    table = DBF('" + dir + "/' + name + '.DBF')\n"
        "    db.execute('CREATE TABLE %s (%s)' % (name, ', '.join(table.field_names)))\n"
        "    for r in table:\n"
        "        db.execute('INSERT INTO %s VALUES (%s)' % (name, ', '.join('?' * len(r))), list(r.values()))\n"
        "rows = db.execute('SELECT c.NAME, c.CITY, SUM(o.QTY) FROM CUSTOMER c JOIN ORDERS o ON c.CUSTID = o.CUSTID '\n"
        "                  'GROUP BY c.NAME, c.CITY HAVING c.CITY <> \\'Denver\\' AND SUM(o.QTY) > 3')\n"
        "for line in sorted('%s|%s|%d' % (n, c, s) for n, c, s in rows): print(line)\n");
    // The script's result is first held against fixed rows, so a failure here points to the
    // sample's data or the script, and one in the next check to the program. The total of 4 lies
    // just above the limit of 3.
    EXPECT_EQ("Alder Books|Boston|12\nCedar Office Supply|Boston|37\nFir and Pine Joinery|Portland|4\n", expected)
        << "the sample's orders";
    EXPECT_EQ(expected, SheetRows(*this, sheet));

    Step("File, Save Query As");
    OnDialog(NameDialog("Buyers by city"));
    Menu('f', 'a');
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::vector<std::string> queries = Objects(OBJECT_QUERY);
    EXPECT_NE(std::find(queries.begin(), queries.end(), "Buyers by city"), queries.end()) << "the Queries page";

    Step("File, Close query");
    Menu('f', 'c');
    // The query is closed, so d and q from the earlier steps must not be used after this; the
    // designer is looked up again once the query is reopened.
    EXPECT_EQ(nullptr, OpenDatasheetOf(app)) << "the datasheet closed";

    Step("Queries page, Buyers by city, Design");
    Key(0, 'q', KC_ALT);
    // The query is selected by a direct call, not by keys; Pump then lets the window take in the
    // change before Alt+D asks for the design.
    ASSERT_EQ(0, app->currentDatabase->dbWindow.SelectObject(OBJECT_QUERY, "Buyers by city")) << GetErrorText();
    Pump();
    Key(0, 'd', KC_ALT);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    d = OpenDesigner(app);
    ASSERT_NE(nullptr, d) << "no designer: " << GetErrorText();
    EXPECT_EQ("Query: Buyers by city", pm::WindowText(d->frame->hwnd));
    // This designer was opened from the saved query, so the count shows that the join was stored
    // and read back.
    EXPECT_EQ(1, d->query->joins.Count()) << "the join came back";

    Step("View, SQL");
    std::string sql;
    // Capturing sql by reference works because the answer runs inside the Menu call below, while
    // the variable is in scope. If the dialog did not show, sql would stay empty and each search
    // below would fail.
    OnDialog([&](HWND dlg, ULONG id) {
        ASSERT_EQ(DLG_SQLVIEWER, id);
        sql = pm::QueryDlgItemText(dlg, DID_SQLVIEWER_TEXT);
        if (!Shots().empty()) SaveShot(Shots() + "/J5-view-sql-dialog.png");
        pm::SendMsg(pm::WindowFromDlgItem(dlg, DID_CANCEL), BM_CLICK, 0, 0);
    });
    Menu('v', 'q');
    // The parts are searched for one by one, which leaves the line breaks and the order of clauses
    // open.
    for (const char* part : {"INNER JOIN", "Customers.CustomerID=Orders.CustomerID",
                             "GROUP BY Customers.Name, Customers.City", "SUM(Orders.Quantity)", "HAVING",
                             "Customers.City <> 'Denver'", "> 3"})
        EXPECT_NE(std::string::npos, sql.find(part)) << "the SQL names " << part << ":\n" << sql;

    Step("close the designer");
    // Nothing was changed since the query was reopened, so closing is expected to bring up no box,
    // and no answer is queued for a dialog.
    Menu('f', 'c');
    EXPECT_EQ(nullptr, OpenDesigner(app));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace journey
