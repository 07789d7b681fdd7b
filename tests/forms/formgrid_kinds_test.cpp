// Tests of the spreadsheet view's editors by kind, through injected keys and
// clicks, read back from the record source: a check box cell toggled by
// Space and by a click, a combo box cell over its list (dropped with
// Alt+Down, moved in, typed into, limited to its values), a list box cell
// that commits its bound column, and a bitmap cell that refuses changes;
// and the clipboard commands by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/button.h"
#include "foundation/combobox.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/form.h"
#include "platform/os/syscalls.h"
#include "tests/forms/memsource.h"
#include "tests/foundation/inputtest.h"
#include "tests/support/boxrecorder.h"

using namespace formtest;

namespace {

constexpr USHORT NEXT_RECORD = 163, PREV_RECORD = 162, CUT = 132, PASTE = 133, COPY = 186, DELETE_KEY = 134;

class FormGridKindsTest : public kvtest::InputTest {
public:
    void SetUp() override {
        kvtest::InputTest::SetUp();
        os::Calls().pauseMs = [](long) {};   // a clicked check box shows itself pressed without waiting
    }
    void TearDown() override {
        if (form) {
            form->modified = 0;
            form->grid.cellModified = 0;
            if (form->hwnd) pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
            form = nullptr;
        }
        os::RestoreCalls();
        kvtest::InputTest::TearDown();
    }
    // Members in spreadsheet view: a name, a check box, a city from a list
    // limited to its values, a product chosen by number and shown by name,
    // and a picture.
    void Open() {
        MEMTABLE& t = tables.Table("Members");
        t.columns = {"Name", "Active", "City", "Product", "Logo"};
        t.types = {DATATYPE_STRING, DATATYPE_NUMBER, DATATYPE_STRING, DATATYPE_NUMBER, DATATYPE_STRING};
        t.rows = {{"Ada", "0", "Boston", "101", "0A0B"}, {"Bo", "1", "Denver", "102", ""}, {"Cy", "0", "", "", ""}};
        t.versions = {0, 0, 0};
        ASSERT_EQ(0, KVFORM::New(&form, "Members", 0, nullptr)) << GetErrorText();
        form->source.Str("Members");
        form->width.Int(500);
        form->height.Int(250);
        form->view = FORM_VIEW_SPREADSHEET;
        KVFORMSECTION* detail = nullptr;
        ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 200));
        ASSERT_EQ(0, detail->AddEntry(&name, "Name", 10, 10, 100, 22, "Name", 20));
        ASSERT_EQ(0, detail->AddCheckBox(&active, "Active", 10, 40, 18, 18));
        active->source.Str("Active");
        ASSERT_EQ(0, detail->AddComboBox(&city, "City", 10, 70, 120, 22));
        city->source.Str("City");
        city->rowSourceType.Int(1);
        city->rowSource.Str("Boston;Chicago;Denver;Portland");
        city->limitToList.Int(1);
        ASSERT_EQ(0, detail->AddListBox(&product, "Product", 10, 100, 120, 60));
        product->source.Str("Product");
        product->rowSourceType.Int(1);
        product->rowSource.Str("101;Pen;102;Lamp;103;Ink");
        product->columnCount.Int(2);
        product->columnWidths.Str("0;1");
        product->boundColumn.Int(1);
        ASSERT_EQ(0, detail->AddBitmap(&logo, "Logo", 10, 170, 40, 40));
        logo->source.Str("Logo");
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
    }
    void Command(USHORT command) {
        pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(command, 0), 0);
        Pump();
    }
    void GoTo(long record, KVFORMCTL* column) {
        ASSERT_EQ(0, form->grid.GotoCell(record, form->grid.ColumnIndex(column))) << GetErrorText();
        Pump();
    }
    static KVCOMBOBOX* Combo(KVFORMCTL* c) { return static_cast<KVCOMBOBOX*>(c->GridWindow()); }
    static std::string Shown(KVFORMCTL* c) {
        KVSTRING text;
        QueryWindowText(Combo(c)->entry.hwnd, text, false);
        return text.Str() ? text.Str() : "";
    }
    std::vector<std::string>& Row(size_t i) { return tables.Table("Members").rows[i]; }
    std::string LastBox() const { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }

    MemSourceScope tables;
    tbytest::BoxRecorder boxes;
    KVFORM* form = nullptr;
    KVFORMCTL *name = nullptr, *active = nullptr, *city = nullptr, *product = nullptr, *logo = nullptr;
};

// Claim: Space and a click toggle a check box cell, each change starting
// the edit (lock, Begin update) and being written as "1" or "0" when the
// record is left; Up and Down on the cell move between records.
TEST_F(FormGridKindsTest, ACheckBoxCellTogglesWithSpaceAndAClick) {
    Open();
    GoTo(1, active);
    auto* box = static_cast<KVCHECKBOX*>(active->GridWindow());
    EXPECT_EQ(0, box->checked) << "record 1 holds 0";
    Key(VK_SPACE, 0, ' ');
    EXPECT_EQ(1, box->checked);
    EXPECT_EQ(1, form->grid.cellModified) << "a toggle is an edit";
    EXPECT_EQ(1, form->locked);
    Key(VK_DOWN);
    ASSERT_EQ(2, form->currentRecord);
    EXPECT_EQ("1", Row(0)[1]);
    EXPECT_EQ(1, box->checked) << "record 2 holds 1";
    // A click on the box clears it.
    Click(box->hwnd, 4, 4);
    EXPECT_EQ(0, box->checked);
    EXPECT_EQ(1, form->grid.cellModified);
    Key(VK_UP);
    EXPECT_EQ(1, form->currentRecord);
    EXPECT_EQ("0", Row(1)[1]);
    EXPECT_EQ(1, box->checked) << "record 1 again";
}

// Claim: a combo box cell offers its list: Alt+Down drops it, Down moves in
// the dropped list without leaving the record, the entry follows, and the
// chosen row's value is written; typing selects the row the text begins;
// a value outside a limited list is refused and the view stays.
TEST_F(FormGridKindsTest, AComboCellChoosesFromItsList) {
    Open();
    GoTo(1, city);
    KVCOMBOBOX* combo = Combo(city);
    EXPECT_EQ("Boston", Shown(city));
    Key(VK_DOWN, KC_ALT);
    ASSERT_EQ(1, combo->listShowing) << "Alt+Down drops the list";
    Key(VK_DOWN);
    EXPECT_EQ(1, form->currentRecord) << "Down moves in the dropped list";
    EXPECT_EQ("Chicago", Shown(city));
    EXPECT_EQ(1, form->grid.cellModified);
    Key(VK_NEWLINE);
    EXPECT_EQ(form->grid.ColumnIndex(product), form->grid.currentColumn);
    EXPECT_EQ(0, combo->listShowing);
    Command(NEXT_RECORD);
    ASSERT_EQ(2, form->currentRecord);
    EXPECT_EQ("Chicago", Row(0)[2]);
    // Record 2: with the list closed Up and Down leave the record; typing
    // selects by the first letters.
    GoTo(2, city);
    EXPECT_EQ("Denver", Shown(city));
    Type("Por");
    long row = 0;
    combo->list.GetNextSelected(0, &row);
    EXPECT_EQ(4, row) << "type-ahead selects Portland";
    Key(VK_UP);
    ASSERT_EQ(1, form->currentRecord);
    EXPECT_EQ("Portland", Row(1)[2]);
    // A text the list lacks may not leave the cell.
    GoTo(3, city);
    Type("Paris");
    Key(VK_UP);
    EXPECT_EQ(3, form->currentRecord);
    EXPECT_EQ("'City' must match one of the values in the list.", LastBox());
    EXPECT_EQ("", Row(2)[2]);
}

// Claim: a list box cell shows its row's display column and writes the
// bound column of the row chosen.
TEST_F(FormGridKindsTest, AListBoxCellWritesItsBoundColumn) {
    Open();
    GoTo(2, product);
    EXPECT_EQ("Lamp", Shown(product)) << "102 is shown by name";
    Key(VK_DOWN, KC_ALT);
    ASSERT_EQ(1, Combo(product)->listShowing);
    Key(VK_DOWN);
    EXPECT_EQ("Ink", Shown(product));
    Key(VK_NEWLINE);
    Command(PREV_RECORD);
    EXPECT_EQ("103", Row(1)[3]);
    EXPECT_EQ("Pen", Shown(product)) << "record 1 holds 101";
}

// Claim: a bitmap cell shows "Bitmap" and refuses typing, pasting and
// deleting: the record is not locked and the picture stays.
TEST_F(FormGridKindsTest, ABitmapCellRefusesChanges) {
    Open();
    GoTo(1, logo);
    KVSTRING shown;
    logo->GridWindow()->GetText(shown);
    EXPECT_STREQ("Bitmap", shown.Str());
    Type("x");
    EXPECT_EQ("Column is read-only.", LastBox());
    logo->GridWindow()->GetText(shown);
    EXPECT_STREQ("Bitmap", shown.Str());
    ASSERT_EQ(0, CopyToClipboard(KVSTRING("FFFF"), nullptr));
    Command(PASTE);
    Command(DELETE_KEY);
    EXPECT_EQ(0, form->grid.cellModified);
    EXPECT_EQ(0, form->locked);
    Command(NEXT_RECORD);
    EXPECT_EQ("0A0B", Row(0)[4]);
}

// Claim: check boxes and list boxes exchange their whole value with the
// clipboard (Copy puts it there, Paste takes it, Delete empties it), each
// change an edit written with the record; combo boxes cut and paste within
// their entry field.
TEST_F(FormGridKindsTest, TheClipboardByKind) {
    Open();
    struct CASE {
        KVFORMCTL* FormGridKindsTest::*column;
        long record;
        USHORT command;
        const char* clipboard;   // put there first (null: left as it is)
        const char* copied;      // expected on the clipboard afterwards (null: not looked at)
        size_t row, field;
        const char* written;     // the record's value once written
    } cases[] = {
        {&FormGridKindsTest::active, 2, COPY, "", "1", 1, 1, "1"},
        {&FormGridKindsTest::active, 1, PASTE, "1", nullptr, 0, 1, "1"},
        {&FormGridKindsTest::active, 2, DELETE_KEY, nullptr, nullptr, 1, 1, "0"},
        {&FormGridKindsTest::product, 1, COPY, "", "101", 0, 3, "101"},
        {&FormGridKindsTest::product, 3, PASTE, "102", nullptr, 2, 3, "102"},
        {&FormGridKindsTest::city, 2, CUT, "", "Denver", 1, 2, ""},
    };
    for (const CASE& c : cases) {
        KVFORMCTL* column = this->*c.column;
        SCOPED_TRACE(std::string(column->name.Str()) + " command " + std::to_string(c.command));
        GoTo(c.record, column);
        if (c.clipboard) {
            ASSERT_EQ(0, CopyToClipboard(KVSTRING(c.clipboard), nullptr));
        }
        Command(c.command);
        if (c.copied) {
            KVSTRING clip;
            ASSERT_EQ(0, PasteFromClipboard(clip, nullptr)) << GetErrorText();
            EXPECT_STREQ(c.copied, clip.Str() ? clip.Str() : "");
        }
        // Away and back: the record is written.
        GoTo(c.record == 1 ? 2 : 1, name);
        EXPECT_EQ(c.written, Row(c.row)[c.field]);
    }
}

// Claim: a check box over a read-only column reverts a toggle with "Column
// is read-only." and takes no lock.
TEST_F(FormGridKindsTest, AReadOnlyCheckBoxRevertsTheToggle) {
    tables.Table("Members").readOnly = {false, true, false, false, false};
    Open();
    GoTo(1, active);
    auto* box = static_cast<KVCHECKBOX*>(active->GridWindow());
    Key(VK_SPACE, 0, ' ');
    EXPECT_EQ(0, box->checked);
    EXPECT_EQ("Column is read-only.", LastBox());
    EXPECT_EQ(0, form->locked);
    EXPECT_EQ(0, form->grid.cellModified);
}

} // namespace
