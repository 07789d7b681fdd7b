// The sample application's forms over its dBASE tables, read and written
// through queries as the program does it: the Customers form with its
// orders in the linked subform, typing, commit, validation and Undo with the
// values read back through a fresh query, two processes editing one
// record, and the form's Tour button running the sample's macro.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "data/db.h"
#include "data/eval.h"
#include "data/query.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/query_source.h"
#include "shell/database.h"
#include "shell/function.h"
#include "shell/macro.h"
#include "shell/sample.h"
#include "platform/gpi/gpi.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/pmpaint.h"
#include "tests/forms/forminput.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

using namespace formtest;

namespace {

constexpr USHORT SAVE_RECORD = 244, UNDO = 185;

long EvaluateRow(const char* text, KVSTRING& result, long& type, void* context, MacroResolver resolver) {
    return Evaluate(text, result, type, context, resolver, 0);
}

class SampleFormTest : public FormInputTest {
protected:
    void SetUp() override {
        FormInputTest::SetUp();
        ASSERT_EQ(0, mgr.Init()) << GetErrorText();
        ASSERT_EQ(0, RegisterBuiltinFunctions()) << GetErrorText();
        previousEvaluator = SetMacroEvaluator(EvaluateRow);
        SetSampleObjectMaker(AddSampleForms);
        KVSTRING path;
        const long made = CreateSampleApplication(dir.file("sample").c_str(), path);
        SetSampleObjectMaker(nullptr);
        ASSERT_EQ(0, made) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db, path.Str())) << GetErrorText();
        SetRowSourceHost(&rows);
        SetRecordSourceOpener(OpenQueryRecordSource);
    }
    void TearDown() override {
        if (form && form->hwnd) {
            form->modified = 0;
            pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
        }
        SetRecordSourceOpener(nullptr);
        SetRowSourceHost(nullptr);
        SetMacroEvaluator(previousEvaluator);
        db->file.Close();
        delete db;
        FormInputTest::TearDown();
    }
    // The sample's Customers form, shown with its subform.
    void OpenCustomers() {
        ASSERT_EQ(0, LoadFormObject(db, OBJECT_FORM, "Customers", &form)) << GetErrorText();
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
        ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    }
    KVFORMCTL* Control(const char* name) {
        KVFORMCTL* c = nullptr;
        EXPECT_EQ(0, form->FindControl(&c, name)) << name;
        return c;
    }
    // The order numbers the subform's rows show, top down.
    std::vector<std::string> SubformOrders() {
        std::vector<std::string> out;
        KVFORM* sub = Control("Orders")->subform;
        if (!sub) return out;
        for (KVFORMSECTION* row : sub->DetailRows()) {
            if (!row->hwnd || !pm::IsWindowVisible(row->hwnd)) continue;
            KVFORMCTL* id = nullptr;
            for (KVGLISTITEM* i = row->controls.First(); i; i = i->next)
                if (KVLIST<KVFORMCTL>::DataOf(i)->name == KVSTRING("OrderID")) id = KVLIST<KVFORMCTL>::DataOf(i);
            if (id && !Shown(id).empty()) out.push_back(Shown(id));
        }
        return out;
    }
    void Command(USHORT command) {
        pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(command, 0), 0);
        Pump();
    }
    // One value read through a fresh query of the application file.
    std::string ReadBack(const std::string& select, const char* column) {
        KVRECORDSOURCE* made = nullptr;
        EXPECT_EQ(0, OpenQueryRecordSource(db, select.c_str(), &made)) << GetErrorText();
        std::unique_ptr<KVRECORDSOURCE> s(made);
        if (!s || s->Open() != 0) return "<no query: " + std::string(GetErrorText()) + ">";
        long number = 0, type = 0, readOnly = 0;
        KVSTRING out;
        if (s->FindColumn(column, &number, &type, &readOnly) != 0 || s->GetColumnValue(number, out) != 0)
            return "<no value: " + std::string(GetErrorText()) + ">";
        return out.Str();
    }

    tbytest::DataSourceHome home;
    tbytest::TempDir dir;
    tbytest::BoxRecorder boxes;
    KVDBMGR mgr;
    KVQUERYROWHOST rows;
    KVDATABASE* db = nullptr;
    KVFORM* form = nullptr;
    MacroEvaluator previousEvaluator = nullptr;
};

} // namespace

// Moving through the customers, the subform shows each one's orders: linked
// by the customer number, read from the Orders table.
TEST_F(SampleFormTest, TheOrdersSubformFollowsTheCustomer) {
    OpenCustomers();
    EXPECT_EQ("Alder Books", Shown(Control("Name")));
    EXPECT_EQ((std::vector<std::string>{"1001", "1002"}), SubformOrders());
    const std::vector<std::vector<std::string>> expected = {{"1003"}, {"1004", "1008"}, {"1005"}};
    for (const auto& orders : expected) {
        Command(163);   // next record
        EXPECT_EQ(orders, SubformOrders()) << "customer " << Shown(Control("CustomerID"));
    }
    Command(164);   // first record
    EXPECT_EQ((std::vector<std::string>{"1001", "1002"}), SubformOrders());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// Typed values reach the dBASE table when the record is saved; a value too
// long for its column is refused with its message and nothing is written;
// Undo gives back what the record held.
TEST_F(SampleFormTest, TypedValuesAreWrittenToTheTable) {
    OpenCustomers();
    TypeInto(Control("Name"), "Alder and Ash Books");
    KVCOMBOBOX* city = static_cast<KVCOMBOBOX*>(Control("City")->FormWindow());
    city->entry.SetFocus();
    Pump();
    Key(VK_END);
    for (int i = 0; i < 10; ++i) Key(VK_BACKSPACE);
    Type("Salem");
    TypeInto(Control("Phone"), "978-555-0100");
    Command(SAVE_RECORD);
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ("Alder and Ash Books", ReadBack("select Name from Customers where CustomerID = 1", "Name"));
    EXPECT_EQ("Salem", ReadBack("select City from Customers where CustomerID = 1", "City"));
    EXPECT_EQ("978-555-0100", ReadBack("select Phone from Customers where CustomerID = 1", "Phone"));

    // A name that fails its rule is refused with the rule's text, and the
    // table keeps the one it has.
    Control("Name")->validationRule.Str("<> \"Ash Books\"");
    Control("Name")->validationText.Str("No more ash, please.");
    TypeInto(Control("Name"), "Ash Books");
    Command(SAVE_RECORD);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("No more ash, please.", boxes.boxes.front().text);
    boxes.boxes.clear();
    EXPECT_EQ("Alder and Ash Books", ReadBack("select Name from Customers where CustomerID = 1", "Name"));
    // Undo the control, then the record: the stored values come back.
    Command(UNDO);
    EXPECT_EQ("Alder and Ash Books", Shown(Control("Name")));
    TypeInto(Control("Phone"), "000");
    Command(UNDO);
    Command(UNDO);
    EXPECT_EQ("978-555-0100", Shown(Control("Phone")));
    EXPECT_EQ(0, form->modified);
    EXPECT_EQ(0, form->locked);
    Command(163);
    EXPECT_EQ("978-555-0100", ReadBack("select Phone from Customers where CustomerID = 1", "Phone"));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// Two processes show the same customer; the other one saves a change, and
// this one's first keystroke reports the cursor's message and starts no
// edit, so the other's change stands.
TEST_F(SampleFormTest, AnotherProcesssChangeIsReportedWithTheCursorsMessage) {
    OpenCustomers();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        form = nullptr;
        KVFORM* theirs = nullptr;
        if (LoadFormObject(db, OBJECT_FORM, "Customers", &theirs) != 0 || theirs->Display() != 0) _exit(2);
        Pump();
        form = theirs;
        TypeInto(Control("Phone"), "617-555-9999");
        Command(SAVE_RECORD);
        const bool landed = ReadBack("select Phone from Customers where CustomerID = 1", "Phone") == "617-555-9999";
        _exit(landed && boxes.boxes.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status)) << "the other process's save did not land";

    EXPECT_EQ("617-555-0101", Shown(Control("Phone")));
    Control("Phone")->FormWindow()->SetFocus();
    Pump();
    Key(VK_END);
    Type("7");
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(std::string::npos, boxes.boxes.front().text.find(QUERY_RECORD_CHANGED)) << boxes.boxes.front().text;
    boxes.boxes.clear();
    EXPECT_EQ(0, form->locked);
    Command(SAVE_RECORD);
    EXPECT_EQ("617-555-9999", ReadBack("select Phone from Customers where CustomerID = 1", "Phone")) << "the other's change stands";
}

// The Tour button in the form's header runs the sample's macro Tour.
TEST_F(SampleFormTest, TheTourButtonRunsTheMacro) {
    OpenCustomers();
    boxes.answer = MBID_NO;
    KVFORMCTL* tour = Control("Tour");
    pm::SendMsg(tour->section->hwnd, WM_COMMAND, pm::MPFromShorts(static_cast<USHORT>(tour->FormWindow()->id), 0), 0);
    Pump();
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_EQ("Welcome to the sample application.", boxes.boxes.front().text);
    EXPECT_EQ("Tour", boxes.boxes.front().caption);
}

// F6 and Shift+F6 move between the sections that have tab stops (the
// footer has none); Ctrl+Tab in the orders subform leaves it for the
// customer form.
TEST_F(SampleFormTest, SectionKeysAndCtrlTabMoveBetweenSectionsAndForms) {
    OpenCustomers();
    KVFORMSECTION* detail = Control("Name")->section;
    ASSERT_EQ(detail, form->activeSection);
    Command(158);   // F6
    EXPECT_EQ(Control("Tour"), form->activeSection->currentControl);
    Command(160);   // Shift+F6: back round to the Detail section's last tab stop
    EXPECT_EQ(detail, form->activeSection);
    Command(158);
    Command(158);   // from the header on to the Detail section's first
    EXPECT_EQ(Control("CustomerID"), form->activeSection->currentControl);

    KVFORM* sub = Control("Orders")->subform;
    ASSERT_NE(nullptr, sub);
    ASSERT_NE(nullptr, sub->activeSection);
    pm::SendMsg(sub->hwnd, WM_COMMAND, pm::MPFromShorts(288, 0), 0);   // Ctrl+Tab
    Pump();
    // The orders are the Detail section's last control: the walk goes on to
    // the next customer's first control, as Tab from the last control does.
    EXPECT_EQ(Control("CustomerID"), form->activeSection->currentControl);
    EXPECT_EQ(2, form->currentRecord);
    EXPECT_EQ((std::vector<std::string>{"1003"}), SubformOrders());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}


// A switch to the designer that fails shows the form again as it was
// stored: the first customer with its orders in the subform, and nothing
// written by the windows made again (a combo box filling its list once
// wrote an empty record over the first customer).
TEST_F(SampleFormTest, AFailedSwitchToDesignShowsTheFormAndItsSubformAgain) {
    OpenCustomers();
    Command(163);   // the second customer
    Command(191);
    ASSERT_FALSE(boxes.boxes.empty()) << "the switch did not fail";
    EXPECT_NE(std::string::npos, boxes.boxes.front().text.find("Error switching to design view.")) << boxes.boxes.front().text;
    boxes.boxes.clear();
    ASSERT_NE(0u, form->hwnd) << "the form came back";
    EXPECT_EQ("1", Shown(Control("CustomerID")));
    EXPECT_EQ((std::vector<std::string>{"1001", "1002"}), SubformOrders());
    EXPECT_EQ("1", ReadBack("select CustomerID from Customers where Name = 'Alder Books'", "CustomerID"));
    EXPECT_EQ(0, form->modified);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// Tab (command 159) from the customer's control before the orders goes
// into the orders subform, on its first control; Tab there moves between
// the order's controls (the form that holds the subform hears it first),
// and Ctrl+Shift+Tab (287) comes back; the customer stays the same.
TEST_F(SampleFormTest, TabEntersTheOrdersSubformAndCtrlShiftTabLeavesIt) {
    OpenCustomers();
    KVFORMCTL* orders = Control("Orders");
    KVFORM* sub = orders->subform;
    ASSERT_NE(nullptr, sub);
    ASSERT_NE(nullptr, sub->activeSection);
    KVFORMSECTION* detail = orders->section;
    KVFORMCTL* before = Control("Next customer");
    std::vector<KVFORMCTL*> stops;   // the order's tab stops
    for (KVGLISTITEM* i = sub->activeSection->controls.First(); i; i = i->next)
        if (KVLIST<KVFORMCTL>::DataOf(i)->tabStop.Int()) stops.push_back(KVLIST<KVFORMCTL>::DataOf(i));
    ASSERT_GE(stops.size(), 2u);
    KVFORMCTL* first = stops[0];

    ASSERT_EQ(0, detail->SetCurrentControl(before));
    Command(159);
    EXPECT_EQ(1, form->currentRecord) << "the customer stays";
    EXPECT_EQ(orders, detail->currentControl);
    EXPECT_EQ(first, sub->activeSection->currentControl);
    EXPECT_EQ(first->FormWindow()->hwnd, pm::QueryFocus()) << "typing goes into the order";
    Command(159);
    EXPECT_EQ(stops[1], sub->activeSection->currentControl);
    EXPECT_EQ(orders, detail->currentControl);
    EXPECT_EQ(1, form->currentRecord);

    pm::SendMsg(sub->hwnd, WM_COMMAND, pm::MPFromShorts(287, 0), 0);
    Pump();
    EXPECT_EQ(before, detail->currentControl);
    EXPECT_EQ(1, form->currentRecord);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// Esc, Del and the clipboard keys reach the form that holds the subform
// (its frame has the accelerators); while the user is in the orders they
// act on the order being edited: Del deletes the selected text, Esc puts
// the value back, Copy and Paste go through the subform's control.  The
// customer is left alone and nothing is written.
TEST_F(SampleFormTest, EditingKeysInTheOrdersSubformActOnTheOrder) {
    OpenCustomers();
    KVFORM* sub = Control("Orders")->subform;
    ASSERT_NE(nullptr, sub);
    ASSERT_EQ(0, Control("Orders")->section->SetCurrentControl(Control("Next customer")));
    Command(159);   // Tab into the orders
    ASSERT_NE(nullptr, sub->activeSection);
    KVFORMCTL* order = sub->activeSection->currentControl;
    ASSERT_NE(nullptr, order);
    ASSERT_EQ("1001", Shown(order));
    HWND entry = order->FormWindow()->hwnd;

    pm::SendMsg(entry, EM_SETSEL, pm::MPFromShorts(0, 2), 0);
    Command(134);   // Del
    EXPECT_EQ("01", Shown(order)) << "Del deletes the selected text of the order's control";
    Command(185);   // Esc
    EXPECT_EQ("1001", Shown(order)) << "Esc puts the order's value back";
    EXPECT_EQ(0, order->dirty);

    pm::SendMsg(entry, EM_SETSEL, pm::MPFromShorts(0, 32767), 0);
    Command(186);   // Copy
    pm::SendMsg(entry, EM_SETSEL, pm::MPFromShorts(4, 4), 0);
    Command(133);   // Paste
    EXPECT_EQ("10011001", Shown(order));
    Command(185);
    EXPECT_EQ("1001", Shown(order));

    EXPECT_EQ("Alder Books", Shown(Control("Name"))) << "the customer is untouched";
    EXPECT_EQ(0, form->modified);
    EXPECT_EQ("1", ReadBack("select CustomerID from Orders where OrderID = 1001", "CustomerID"));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// A spreadsheet view of the orders whose product column is a list box over
// the Products table (through the program's row-source host): the cell
// shows the product's description, Alt+Down drops the products, Down
// chooses one, typing selects by the first letters, and the product number
// of the row chosen reaches the dBASE table.
TEST_F(SampleFormTest, ASpreadsheetListColumnChoosesFromATable) {
    rows.database = db;   // the program's host reads the open application file
    ASSERT_EQ(0, KVFORM::New(&form, "Order products", 0, db)) << GetErrorText();
    form->source.Str("Orders");
    form->width.Int(500);
    form->height.Int(250);
    form->view = FORM_VIEW_SPREADSHEET;
    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 100));
    KVFORMCTL *order = nullptr, *product = nullptr;
    ASSERT_EQ(0, detail->AddEntry(&order, "OrderID", 10, 10, 80, 22, "OrderID", 0));
    ASSERT_EQ(0, detail->AddListBox(&product, "Product", 10, 40, 200, 60));
    product->source.Str("ProductID");
    product->rowSourceType.Int(0);
    product->rowSource.Str("Products");
    product->columnCount.Int(2);
    product->columnWidths.Str("0;1.5");
    product->boundColumn.Int(1);
    ASSERT_EQ(0, form->Display()) << GetErrorText();
    Pump();
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    auto* combo = static_cast<KVCOMBOBOX*>(product->GridWindow());
    auto shown = [&] {
        KVSTRING text;
        QueryWindowText(combo->entry.hwnd, text, false);
        return std::string(text.Str() ? text.Str() : "");
    };
    ASSERT_EQ(0, form->grid.GotoCell(1, 1)) << GetErrorText();
    Pump();
    EXPECT_EQ("Ledger book, 200 pages", shown()) << "order 1001 is of product 101";
    Key(VK_DOWN, KC_ALT);
    ASSERT_EQ(1, combo->listShowing);
    EXPECT_EQ(5, combo->list.rowCount);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ("Desk lamp", shown());
    Key(VK_NEWLINE);   // the last column: on to order 1002
    ASSERT_EQ(2, form->currentRecord) << (boxes.boxes.empty() ? GetErrorText() : boxes.boxes.back().text);
    EXPECT_EQ("103", ReadBack("select ProductID from Orders where OrderID = 1001", "ProductID"));
    ASSERT_EQ(0, form->grid.GotoCell(2, 1)) << GetErrorText();
    Pump();
    Type("Fil");
    Key(VK_UP);
    EXPECT_EQ(1, form->currentRecord);
    EXPECT_EQ("104", ReadBack("select ProductID from Orders where OrderID = 1002", "ProductID"));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// A stored form whose measures lie far beyond any screen (damage, or
// another program's record) loads with them kept within 1000 inches either
// way and is shown, instead of overflowing the arithmetic of its windows.
TEST_F(SampleFormTest, AFormWhoseStoredMeasuresLieBeyondReachIsShown) {
    ASSERT_EQ(0, LoadFormObject(db, OBJECT_FORM, "Customers", &form)) << GetErrorText();
    KVFORMCTL* city = Control("City");
    city->left.Str("99999999999999999999");
    city->width.Str("-2000000000");
    city->height.Str("300000");
    KVFORMSECTION* first = KVLIST<KVFORMSECTION>::DataOf(form->sections.First());
    first->height.Str("-99999999999999999999");
    form->width.Str("2000000000");
    KVSTRING record;
    ASSERT_EQ(0, form->WriteDefinition(record)) << GetErrorText();
    delete form;
    form = nullptr;
    ASSERT_EQ(0, KVFORM::Load(&form, 0, record, db)) << GetErrorText();
    city = Control("City");
    first = KVLIST<KVFORMSECTION>::DataOf(form->sections.First());
    EXPECT_EQ((std::vector<long>{100000, -100000, 100000, -100000, 100000}),
              (std::vector<long>{city->left.Int(), city->width.Int(), city->height.Int(), first->height.Int(),
                                 form->width.Int()}));
    ASSERT_EQ(0, form->Display()) << GetErrorText();
    Pump();
    EXPECT_EQ("Boston", Shown(city));
    Command(163);
    EXPECT_EQ("Chicago", Shown(city));
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// Window, Cascade moves and sizes the form's frame over what the screen
// showed there: every pixel of the frame is then painted again by its
// windows, none keeps what was there (radio buttons and check boxes once
// left the part of their window beside their square, and the labels that
// had been there showed through as fragments).
TEST_F(SampleFormTest, AMovedFormLeavesNothingOfWhatWasThere) {
    ASSERT_EQ(0, LoadFormObject(db, OBJECT_FORM, "Customers", &form)) << GetErrorText();
    ASSERT_EQ(0, form->Open(app.hwnd, 0, nullptr, nullptr)) << GetErrorText();
    Pump();
    const HWND frame = form->frame->hwnd;
    SWP at{};
    ASSERT_TRUE(pm::QueryWindowPos(frame, &at));
    // Where the frame goes: a cascade step down and right, wider.
    const LONG dx = 14, dy = 24, cx = at.cx + 40, cy = at.cy - 40;
    HPS screen = pm::GetScreenPS();
    gpi::FillRect(screen, RECTL{0, 0, 640, 480}, CLR_PINK);
    pm::ReleasePS(screen);
    ASSERT_TRUE(pm::SetWindowPos(frame, 0, at.x + dx, at.y + at.cy - dy - cy, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW));
    Pump();
    RECTL r{};
    pm::QueryWindowRect(frame, &r);
    std::string left;
    long count = 0;
    for (long y = 0; y < r.yTop; ++y)
        for (long x = 0; x < r.xRight; ++x) {
            POINTL p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
            KVWINDOW::MapPoints(frame, HWND_DESKTOP, &p, 1);
            if (p.x < 0 || p.y < 0 || p.x >= 640 || p.y >= 480) continue;
            if (pm::QueryDesktopPixel(p.x, p.y) != gpi::ColorRGB(CLR_PINK)) continue;
            if (count++ == 0) left = std::to_string(x) + "," + std::to_string(y);
        }
    EXPECT_EQ(0, count) << count << " pixels of the frame kept what was there, the first at " << left;
}

