// Tests of the form window's commands beyond the record moves: the
// clipboard commands on each kind of control, bitmaps on the clipboard,
// Save As, and the switches to the designer and the spreadsheet view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/form.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/mle.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "shell/database.h"
#include "tests/forms/memsource.h"
#include "tests/shell/database_fixture.h"
#include "tests/forms/forminput.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

using namespace formtest;

namespace {

// The form window's commands (the application's command numbers).
constexpr USHORT FC_CUT = 132, FC_PASTE = 133, FC_DELETE = 134, FC_SAVE = 182, FC_SAVEAS = 183, FC_COPY = 186,
                 FC_DESIGN = 191, FC_SPREADSHEET = 193, FC_SELECTRECORD = 247;

// A packed picture of 2 x 2 pixels at 1 bit a pixel: the 2.0 information
// header (16 bytes), a colour table of two entries, the rows padded to 4
// bytes.
std::string PackedPicture() {
    std::string header;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) header.push_back(char(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { header.push_back(char(v)); header.push_back(char(v >> 8)); };
    u32(16); u32(2); u32(2); u16(1); u16(1);
    header += std::string("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);   // black, white
    std::string packed;
    const uint32_t n = static_cast<uint32_t>(header.size());
    for (int i = 0; i < 4; ++i) packed.push_back(char(n >> (8 * i)));
    return packed + header + std::string("\x80\x00\x00\x00\x40\x00\x00\x00", 8);
}

std::string Hex(const std::string& bytes) {
    KVBINARY b;
    b.FromBinary(bytes.data(), static_cast<long>(bytes.size()));
    return b.Str();
}

// A designer that notes the forms it was given; the form stays the caller's.
class NotingViews : public KVFORMVIEWS {
public:
    long Display(KVFORM* form) override { return form->Display(); }
    long Preview(KVFORM*) override { return 0; }
    long Print(KVFORM*, long) override { return 0; }
    long CreateDesigner(KVFORM* form) override {
        log.push_back(std::string("design ") + form->GetName() + (form->hwnd ? " with its window" : ""));
        return refuseDesign ? SetErrorText("no designer") : 0;
    }
    std::vector<std::string> log;
    bool refuseDesign = false;
};

class FormCommandsTest : public FormInputTest {
protected:
    void SetUp() override {
        FormInputTest::SetUp();
        path = dir.file("APP.TBY");
        ASSERT_EQ(0, KVDATABASE::Create(path.c_str(), "Sales", "")) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db, path.c_str())) << GetErrorText();
        MEMTABLE& t = tables.Table("Things");
        t.columns = {"Text", "Notes", "Active", "Qty"};
        t.types = {DATATYPE_STRING, DATATYPE_STRING, DATATYPE_NUMBER, DATATYPE_NUMBER};
        t.rows = {{"alpha", "two words", "1", "4"}, {"beta", "", "0", "5"}};
        t.versions = {0, 0};
        SetFormViews(&views);
    }
    void TearDown() override {
        pm::SetDialogResponder(nullptr);
        if (form) {
            form->modified = 0;
            form->changed = 0;
            if (form->hwnd)
                pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
            else
                delete form;
        }
        SetFormViews(nullptr);
        db->file.Close();
        delete db;
        FormInputTest::TearDown();
    }
    void Build() {
        ASSERT_EQ(0, KVFORM::New(&form, "Things", 0, db)) << GetErrorText();
        form->source.Str("Things");
        form->width.Int(500);
        form->height.Int(300);
        KVFORMSECTION* s = nullptr;
        ASSERT_EQ(0, form->AddSection(&s, SECTION_DETAIL, 240));
        ASSERT_EQ(0, s->AddEntry(&text, "Text", 10, 10, 150, 22, "Text", 0));
        ASSERT_EQ(0, s->AddMLE(&notes, "Notes", 10, 40, 150, 44, "Notes", 0));
        ASSERT_EQ(0, s->AddCheckBox(&active, "Active", 200, 10, 20, 20));
        active->source.Str("Active");
        ASSERT_EQ(0, s->AddSpinButton(&qty, "Qty", 200, 40, 80, 22));
        qty->source.Str("Qty");
        ASSERT_EQ(0, s->AddBitmap(&logo, "Logo", 300, 10, 40, 40));
        ASSERT_EQ(0, s->AddBitmap(&copyOfLogo, "Copy", 300, 60, 40, 40));
    }
    void Open() {
        ASSERT_EQ(0, form->Display()) << GetErrorText();
        Pump();
    }
    void Command(USHORT command, MRESULT* reply = nullptr) {
        MRESULT r = pm::SendMsg(form->hwnd, WM_COMMAND, pm::MPFromShorts(command, 0), 0);
        if (reply) *reply = r;
        Pump();
    }
    // Makes c the current control (the one before committed), as a click
    // on it would.
    void Current(KVFORMCTL* c) {
        ASSERT_EQ(0, c->section->SetCurrentControl(c)) << GetErrorText();
        Pump();
    }
    std::string ClipboardText() {
        KVSTRING t;
        if (PasteFromClipboard(t, nullptr)) {
            ClearError();
            return "<none>";
        }
        return t.Str();
    }
    // Answers the name dialog with name and Yes (null: Cancel).
    void AnswerName(const char* name) { dbtest::AnswerSaveAsName(name); }
    std::string Stored(const char* name) {
        KVSTRING rec;
        if (db->FindObject(OBJECT_FORM, name, rec)) {
            ClearError();
            return "";
        }
        return rec.Str();
    }

    tbytest::TempDir dir;
    std::string path;
    KVDATABASE* db = nullptr;
    MemSourceScope tables;
    tbytest::BoxRecorder boxes;
    NotingViews views;
    KVFORM* form = nullptr;
    KVFORMCTL *text = nullptr, *notes = nullptr, *active = nullptr, *qty = nullptr, *logo = nullptr,
              *copyOfLogo = nullptr;
};

} // namespace

// Copy, Cut, Paste and Delete on the current control: editors work on their
// selection, the other kinds on the whole window text; a record selection
// turns them off, and the pasted values are committed to the record.
TEST_F(FormCommandsTest, ClipboardCommandsFollowTheControlKind) {
    Build();
    Open();
    // A text box: its selection is copied, and Cut removes it.
    Current(text);
    text->FormWindow()->SendMsg(EM_SETSEL, pm::MPFromShorts(0, 3), 0);
    Command(FC_COPY);
    EXPECT_EQ("alp", ClipboardText());
    Command(FC_CUT);
    EXPECT_EQ("ha", Shown(text));
    // A check box copies its whole text; a spin button takes the clipboard's.
    Current(active);
    Command(FC_COPY);
    EXPECT_EQ("1", ClipboardText());
    Current(qty);
    Command(FC_PASTE);
    EXPECT_EQ("1", Shown(qty));
    // Delete empties a check box; a multi-line text gets the Delete key.
    Current(notes);
    notes->FormWindow()->SendMsg(MLM_SETSEL, 0, 4);
    Command(FC_DELETE);
    EXPECT_EQ("words", Shown(notes));
    Command(244);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    EXPECT_EQ((std::vector<std::string>{"ha", "words", "1", "1"}), tables.Table("Things").rows[0]);

    // With the record selected the commands leave the controls alone.
    Current(text);
    Command(FC_SELECTRECORD);
    ASSERT_NE(0, form->selStart);
    CopyToClipboard(KVSTRING("kept"), nullptr);
    Command(FC_PASTE);
    EXPECT_EQ("ha", Shown(text));
}

// A bitmap's packed bytes become a bitmap file on the clipboard and come
// back the same; bytes that hold no picture are refused either way.
TEST_F(FormCommandsTest, BitmapsTravelThroughTheClipboardAsBitmapFiles) {
    const std::string packed = PackedPicture();
    std::string file, back;
    ASSERT_EQ(0, PackedToBitmapFile(packed, &file)) << GetErrorText();
    EXPECT_EQ("BM", file.substr(0, 2));
    EXPECT_EQ(packed.size() + 10, file.size());
    ASSERT_EQ(0, BitmapFileToPacked(file, &back)) << GetErrorText();
    EXPECT_EQ(packed, back);
    // A cut-off header or a file header pointing past the end.
    EXPECT_NE(0, PackedToBitmapFile(packed.substr(0, 10), &file));
    std::string damaged = file;
    damaged[10] = '\x7F';
    EXPECT_NE(0, BitmapFileToPacked(damaged, &back));
    ClearError();

    Build();
    Open();
    ASSERT_EQ(0, logo->FormWindow()->SetText(Hex(packed).c_str()));
    Current(logo);
    Command(FC_COPY);
    std::string held;
    ASSERT_TRUE(pm::OpenClipbrd(0));
    EXPECT_TRUE(pm::QueryClipbrdData(0, CF_BITMAP, &held));
    pm::CloseClipbrd(0);
    EXPECT_EQ("BM", held.substr(0, 2));
    Current(copyOfLogo);
    Command(FC_PASTE);
    EXPECT_EQ(Hex(packed), Shown(copyOfLogo));
    Command(FC_DELETE);
    EXPECT_EQ("", Shown(copyOfLogo));
    // Text on the clipboard is no picture.
    CopyToClipboard(KVSTRING("words"), nullptr);
    Command(FC_PASTE);
    EXPECT_EQ("", Shown(copyOfLogo));
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Error pasting data from clipboard."));
}

// Save As stores a new record under the new name and leaves the old one as
// it was; the title follows; Cancel stores nothing.  Save of a form never
// stored asks for a name.
TEST_F(FormCommandsTest, SaveAsStoresANewRecordUnderTheNewName) {
    Build();
    form->title.SetNull();
    AnswerName("First");
    Open();
    MRESULT reply = 0;
    Command(FC_SAVE, &reply);
    EXPECT_EQ(0u, reply);
    const std::string first = Stored("First");
    ASSERT_NE("", first);
    EXPECT_EQ("Form: First", pm::WindowText(form->frame->hwnd));

    form->description.Str("the second");
    AnswerName("Second");
    Command(FC_SAVEAS, &reply);
    EXPECT_EQ(0u, reply);
    EXPECT_EQ(first, Stored("First")) << "the old record is left as it was";
    EXPECT_NE(std::string::npos, Stored("Second").find("the second"));
    EXPECT_EQ("Form: Second", pm::WindowText(form->frame->hwnd));
    EXPECT_EQ(0, form->changed);

    AnswerName(nullptr);
    Command(FC_SAVEAS, &reply);
    EXPECT_EQ(1u, reply) << "Cancel";
    EXPECT_STREQ("Second", form->GetName());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
}

// Design and Spreadsheet save the record and run Before close, close the
// window and hand the same form to the designer or display it again in the
// spreadsheet view; a refusal keeps the form in form view, and a record
// that fails to save keeps the window.
TEST_F(FormCommandsTest, ViewSwitchesCloseTheWindowAndKeepTheForm) {
    Build();
    ASSERT_EQ(0, form->Save());
    Open();
    // A pending edit is written before the switch.
    text->FormWindow()->SetFocus();
    Pump();
    Type("x");
    form->changed = 1;
    Command(FC_DESIGN);
    EXPECT_EQ(std::vector<std::string>{"design Things"}, views.log) << "the window went first";
    EXPECT_EQ(0, form->hwnd);
    EXPECT_EQ("xalpha", tables.Table("Things").rows[0][0]) << "the pending edit was written";
    EXPECT_EQ(1, form->changed) << "the changed flag survives";
    db->UnlockObject(form->GetRecNum());
    form->designLocked = 0;

    // The designer refused: the form comes back in form view.
    views.log.clear();
    views.refuseDesign = true;
    Open();
    Command(FC_DESIGN);
    EXPECT_EQ(std::vector<std::string>{"design Things"}, views.log);
    EXPECT_NE(0, form->hwnd);
    EXPECT_EQ(FORM_VIEW_SINGLE, form->view);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Error switching to design view."));
    boxes.boxes.clear();

    // The spreadsheet view: the same form shown again, in that view or,
    // when it cannot be shown so, back in form view with the message.
    Command(FC_SPREADSHEET);
    EXPECT_NE(0, form->hwnd);
    if (form->view != FORM_VIEW_SPREADSHEET) {
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_NE(std::string::npos, boxes.boxes[0].text.find("Error switching to spreadsheet view."));
    }
    boxes.boxes.clear();
}

// With a horizontal scroll bar in Scroll bars, the bar takes the rest of the
// navigation row right of "+"; without one the row ends at "+".
TEST_F(FormCommandsTest, TheNavigationRowEndsInAHorizontalScrollBar) {
    for (long bars : {3L, 2L}) {
        SCOPED_TRACE(bars);
        Build();
        form->scrollBars.Int(bars);
        Open();
        RECTL client = {}, plus = {};
        form->QueryRect(&client);
        pm::QueryWindowRect(form->navButtons[4].hwnd, &plus);
        pm::MapWindowPoints(form->navButtons[4].hwnd, form->hwnd, reinterpret_cast<POINTL*>(&plus), 2);
        if (bars & 1) {
            ASSERT_NE(0u, form->navScrollBar.hwnd);
            RECTL bar = {};
            pm::QueryWindowRect(form->navScrollBar.hwnd, &bar);
            pm::MapWindowPoints(form->navScrollBar.hwnd, form->hwnd, reinterpret_cast<POINTL*>(&bar), 2);
            EXPECT_EQ(plus.xRight, bar.xLeft);
            EXPECT_EQ(client.xRight, bar.xRight);
            EXPECT_EQ(plus.yBottom, bar.yBottom);
        } else {
            EXPECT_EQ(0u, form->navScrollBar.hwnd);
        }
        pm::SendMsg(form->hwnd, WM_CLOSE, 0, 0);
        form = nullptr;
    }
}
