// Values typed into a dBASE table's cells and a form's controls that the
// table cannot hold: text in a number, a number or text too long for its
// field, an impossible date.  Each is refused with a box naming the column,
// and the stored record stays as it was; values that fit are written.  A
// stored date that is none is reported, never read as blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db.h"
#include "data/query.h"
#include "forms/form.h"
#include "forms/query_source.h"
#include "tests/data/dbfixture.h"
#include "tests/data/queryfixture.h"
#include "tests/forms/forminput.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

namespace {

struct TYPED;

class TypedValuesTest : public formtest::FormInputTest {
protected:
    void SetUp() override {
        FormInputTest::SetUp();
        mgr_.SetPrompt(&prompt_);
        ASSERT_EQ(0, mgr_.Init()) << GetErrorText();
        previous_ = SetQueryCatalog(&catalog_);
        catalog_.tables = {{"Items", path_, "DSN=QEDBF;",
                            {{"ID", "ID", 2, 32}, {"Name", "NAME", 1, 5}, {"Due", "DUE", 3, 32}, {"Amt", "AMT", 2, 32}},
                            {}}};
        Sql("CREATE TABLE " + path_ + " (ID NUMERIC(4,0), NAME CHAR(5), DUE DATE, AMT NUMERIC(6,2))");
        Sql("INSERT INTO " + path_ + " (ID, NAME, DUE, AMT) VALUES (1, 'Ada', '1999-01-02', 1.5)");
        SetRecordSourceOpener(OpenQueryRecordSource);
    }
    void TearDown() override {
        Close();
        SetRecordSourceOpener(nullptr);
        SetQueryCatalog(previous_);
        ClearError();
        FormInputTest::TearDown();
    }
    void Sql(const std::string& sql) {
        KVDB db;
        ASSERT_EQ(0, db.Connect("DSN=QEDBF;")) << GetErrorText();
        EXPECT_EQ(0, db.Execute(sql.c_str())) << GetErrorText();
        db.Disconnect();
    }
    void Open(long view) {
        ASSERT_EQ(0, KVFORM::New(&form, "Items", 0, nullptr)) << GetErrorText();
        form->source.Str("SELECT * FROM Items");
        form->view = view;
        KVFORMSECTION* detail = nullptr;
        ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 200));
        int y = 10;
        for (const char* column : {"ID", "Name", "Due", "Amt"}) {
            KVFORMCTL* c = nullptr;
            ASSERT_EQ(0, detail->AddEntry(&c, column, 100, y, 120, 22, column, 0));
            controls.push_back(c);
            y += 30;
        }
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
    }
    // Undoes what is pending and closes the form.
    void Close() {
        if (!form) return;
        form->modified = 0;
        for (KVFORMCTL* c : controls) c->dirty = 0;
        const HWND hwnd = form->hwnd;
        if (hwnd) {
            pm::SendMsg(hwnd, WM_COMMAND, pm::MPFromShorts(185, 0), 0);   // Undo
            pm::SendMsg(hwnd, WM_CLOSE, 0, 0);
        }
        Pump();
        EXPECT_FALSE(pm::IsWindow(hwnd)) << "the form closes once the refused value is undone";
        form = nullptr;
        controls.clear();
    }
    // The stored records as "id|name|due|amt".
    std::vector<std::string> Stored() {
        std::vector<std::string> out;
        KVDB db;
        EXPECT_EQ(0, db.Connect("DSN=QEDBF;"));
        if (db.Open(("SELECT ID, NAME, DUE, AMT FROM " + path_).c_str(), 1) == 0) {
            while (db.GetNext() == 0) {
                std::string row;
                for (long i = 1; i <= 4; ++i) {
                    KVSTRING v;
                    db.GetColumn(i, v);
                    row += (i > 1 ? "|" : "") + std::string(v.Str());
                }
                out.push_back(row);
            }
            db.Close();
        }
        ClearError();
        db.Disconnect();
        return out;
    }
    // The box the case expects (or none) and the record afterwards; then
    // the form closed and the record as it was.
    void CheckAndReset(const TYPED& c);
    std::string Boxes() {
        std::string out;
        for (const auto& b : boxes.boxes) out += (out.empty() ? "" : "; ") + b.text;
        return out;
    }

    tbytest::DataSourceHome home_;
    KVDBMGR mgr_;
    tbytest::StandInPrompt prompt_;
    tbytest::TempDir dir_;
    std::string path_ = dir_.file("ITEMS");
    tbytest::StandInCatalog catalog_;
    KVQUERYCATALOG* previous_ = nullptr;
    tbytest::BoxRecorder boxes;
    KVFORM* form = nullptr;
    std::vector<KVFORMCTL*> controls;
};

const std::string kStored = "1|Ada|1999-01-02 00:00:00.000000|1.5";

struct TYPED {
    int column;             // 0 ID, 1 Name, 2 Due, 3 Amt
    const char* typed;
    const char* box;        // a part of the box's text; null when none is shown
    const char* stored;     // the record afterwards; null when it stays
};

const TYPED kTyped[] = {
    {0, "abc", "'ID' must be a number.", nullptr},
    {0, "123456", "The value '123456' does not fit the field 'ID'", nullptr},
    {1, "abcdefghij", "The value 'abcdefghij' does not fit the field 'NAME'", nullptr},
    {2, "2/31/1999", "'Due' must be a valid date.", nullptr},
    {2, "31.02.1999", "'Due' must be a valid date.", nullptr},
    {2, "13/1/1999", "'Due' must be a valid date.", nullptr},
    {2, "soon", "'Due' must be a valid date.", nullptr},
    {2, "2/28/1999", nullptr, "1|Ada|1999-02-28 00:00:00.000000|1.5"},
    {3, "12345678", "does not fit the field 'AMT'", nullptr},
    {3, "1.239", nullptr, "1|Ada|1999-01-02 00:00:00.000000|1.24"},
};

void TypedValuesTest::CheckAndReset(const TYPED& c) {
    if (c.box) {
        EXPECT_NE(std::string::npos, Boxes().find(c.box)) << Boxes();
    } else {
        EXPECT_EQ("", Boxes());
    }
    EXPECT_EQ(std::vector<std::string>{c.stored ? c.stored : kStored}, Stored());
    Close();
    Sql("UPDATE " + path_ + " SET ID = 1, NAME = 'Ada', DUE = '1999-01-02', AMT = 1.5");
}

} // namespace

// Claim: in the datasheet, a cell's value that its field cannot hold is
// refused with its box when the row is left, and the record keeps every
// field; a value that fits is written.
TEST_F(TypedValuesTest, TheDatasheetRefusesWhatTheFieldCannotHold) {
    for (const TYPED& c : kTyped) {
        SCOPED_TRACE(c.typed);
        Open(FORM_VIEW_SPREADSHEET);
        ASSERT_EQ(0, form->grid.GotoCell(1, c.column));
        boxes.boxes.clear();
        form->grid.Columns()[static_cast<size_t>(c.column)]->GridWindow()->SetFocus();
        Pump();
        Key(VK_END);
        for (int i = 0; i < 30; ++i) Key(VK_BACKSPACE);
        Type(c.typed);
        Key(VK_DOWN);
        CheckAndReset(c);
    }
}

// Claim: in form view an impossible date or a word in the date control is
// refused when the record is saved, the typed text stays in the control,
// and the record keeps its date; a real date is saved.
TEST_F(TypedValuesTest, AFormsDateControlRefusesImpossibleDates) {
    for (const TYPED& c : kTyped) {
        if (c.column != 2) continue;
        SCOPED_TRACE(c.typed);
        Open(FORM_VIEW_SINGLE);
        boxes.boxes.clear();
        TypeInto(controls[2], c.typed);
        pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(244, 0), 0);   // Save record
        Pump();
        if (c.box) {
            EXPECT_EQ(c.typed, Shown(controls[2])) << "the typed text stays in the control";
        }
        CheckAndReset(c);
    }
}

// Claim: a date field whose bytes are no date (another program's writing)
// stops the datasheet with a message naming the field, and the file keeps
// its bytes; read as no date, the next edit of the record would blank it.
TEST_F(TypedValuesTest, ADateFieldThatHoldsNoDateIsReportedNotBlanked) {
    const std::string file = path_ + ".DBF";
    std::string bytes = tbytest::ReadFileBytes(file);
    const size_t at = bytes.find("19990102");
    ASSERT_NE(std::string::npos, at);
    bytes.replace(at, 8, "1999-1-2");
    ASSERT_TRUE(tbytest::WriteFileBytes(file, bytes));
    ASSERT_EQ(0, KVFORM::New(&form, "Items", 0, nullptr)) << GetErrorText();
    form->source.Str("SELECT Name FROM Items");
    form->view = FORM_VIEW_SPREADSHEET;
    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 200));
    KVFORMCTL* c = nullptr;
    ASSERT_EQ(0, detail->AddEntry(&c, "Name", 100, 10, 120, 22, "Name", 0));
    EXPECT_NE(0, form->Display());
    EXPECT_NE(std::string::npos, std::string(GetErrorText()).find("the date field 'DUE' holds '1999-1-2', not a date"))
        << GetErrorText();
    if (!form->hwnd) {
        delete form;
        form = nullptr;
    }
    EXPECT_EQ(bytes, tbytest::ReadFileBytes(file));
}
