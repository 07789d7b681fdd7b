// The property sheet, driven through injected keys and clicks: the checks of
// a typed value (null, list, range, callback) and what a refusal leaves, the
// keys and commands that move between rows, clicks on a row, deactivation,
// closing from the system menu, and the remembered frame rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/attr.h"
#include "foundation/commands.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/accel.h"
#include "platform/pm/combobox.h"
#include "platform/pm/controls.h"
#include "platform/pm/dialog.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmsys.h"
#include "tests/foundation/inputtest.h"

namespace kvtest {
namespace {

// The designer that owns the sheet: it records the commands it receives
// and, when given a sheet to discard, deletes it on command 195.
class Designer : public KVWINDOW {
public:
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg == WM_COMMAND) commands.push_back(pm::LoUShort(mp1));
        if (msg == WM_COMMAND && pm::LoUShort(mp1) == KVCMD_ATTRIBUTES && discard) {
            delete discard;
            discard = nullptr;
        }
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
    std::vector<USHORT> commands;
    KVATTRWIN* discard = nullptr;
};

HWND g_validateOwner = 0;

// Refuses "13" and doubles a trailing "!" away ("bold!" is stored "bold").
long NoThirteen(HWND owner, KVSTRING& text) {
    g_validateOwner = owner;
    if (text == "13") return SetErrorText("13 is unlucky.");
    if (text.Length() > 0 && text[text.Length() - 1] == '!') text.Left(text.Length() - 1);
    return 0;
}

class AttrTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_EQ(0, designer.CreateStdWindow(app.hwnd, WS_VISIBLE, FCF_TITLEBAR | FCF_SIZEBORDER, nullptr,
                                              "Form", WS_VISIBLE, 10, 10, 300, 300));
        designer.frame->Activate();
        // Another desktop frame, to take the activation away from the sheet.
        ASSERT_EQ(0, elsewhere.CreateStdWindow(HWND_DESKTOP, WS_VISIBLE, FCF_TITLEBAR, nullptr, "Elsewhere",
                                               WS_VISIBLE, 0, 400, 100, 60));
        g_validateOwner = 0;
    }
    // A sheet with the rows Name, Width (0 to 100), Tag (checked) and Note.
    void Open() {
        ASSERT_EQ(0, sheet.Create(designer.frame->hwnd)) << GetErrorText();
        ASSERT_EQ(0, sheet.AddAttr("Name", &name, nullptr, 0, 0, 0, 0, 30, nullptr));
        ASSERT_EQ(0, sheet.AddAttr("Width", &width, nullptr, 0, 0, 100, 0, 10, nullptr));
        ASSERT_EQ(0, sheet.AddAttr("Tag", &tag, nullptr, 0, 0, 0, 1, 20, NoThirteen));
        ASSERT_EQ(0, sheet.AddAttr("Note", &note, nullptr, 0, 0, 0, 1, 40, nullptr));
        Activate();
    }
    void Activate() {
        sheet.frame->Activate();
        Pump();
    }
    std::string EditorText() { return pm::WindowText(sheet.entry.hwnd); }
    bool EditorShown() { return pm::IsWindowVisible(sheet.entry.hwnd) != 0; }
    // The middle of a row's value cell, in the sheet's window coordinates.
    POINTL ValuePoint(long row) {
        RECTL r{};
        sheet.QueryRect(&r);
        long h = sheet.rowHeight;
        return POINTL{static_cast<int32_t>(sheet.nameWidth + 20),
                      static_cast<int32_t>(r.yTop - 1 - (row - sheet.topRow) * h - h / 2)};
    }
    std::string LastBox() { return boxes.boxes.empty() ? "" : boxes.boxes.back().text; }

    Designer designer;
    KVWINDOW elsewhere;
    KVSTRING name{"Orders"}, tag{"t"}, note;
    KVNUMBER width{"50"};
    KVATTRWIN sheet;
    BoxRecorder boxes;
};

TEST_F(AttrTest, TypedValuesAreCheckedWhenTheRowIsLeft) {
    // Claim: Enter stores a typed value through the value's setter and moves
    // to the next row, unless a check refuses it: an empty value of a row
    // that is not nullable, a number outside the row's range or text that is
    // no number at all, or the row's callback (which may also change the
    // text it takes).  A refusal shows "Error validating attribute." with
    // the reason, leaves the row current with the typing, and stores
    // nothing; Esc then brings the stored value back.
    Open();
    struct Case {
        long row;
        const char* typed;
        const char* box;       // the reason shown, or null when taken
        const char* stored;    // the value afterwards
    } cases[] = {
        {0, "", "Name can not be NULL.", "Orders"},
        {0, "Customers", nullptr, "Customers"},
        {1, "150", "Width must be between 0 and 100.", "50"},
        {1, "-1", "Width must be between 0 and 100.", "50"},
        {1, "wide", "Width must be between 0 and 100.", "50"},
        {1, "12abc", "Width must be between 0 and 100.", "50"},
        {1, "100", nullptr, "100"},
        {1, " 7 ", nullptr, "7"},
        {2, "13", "13 is unlucky.", "t"},
        {2, "bold!", nullptr, "bold"},
        {2, "", nullptr, ""},   // nullable, and the callback accepts it
        {3, "anything at all", nullptr, "anything at all"},
    };
    const std::vector<KVSTRING*> values = {&name, &width, &tag, &note};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        boxes.boxes.clear();
        sheet.SelectRow(k.row);
        Pump();
        if (*k.typed)
            Type(k.typed);
        else
            Key(VK_DELETE);
        Key(VK_NEWLINE);
        EXPECT_EQ(k.stored, std::string(values[k.row]->Str()));
        if (k.box) {
            ASSERT_EQ(1u, boxes.boxes.size());
            EXPECT_EQ(0u, LastBox().find("Error validating attribute.")) << LastBox();
            EXPECT_NE(std::string::npos, LastBox().find(k.box)) << LastBox();
            EXPECT_EQ(k.row, sheet.currentRow) << "the row stays current";
            EXPECT_EQ(std::string(k.typed), EditorText()) << "with the typing";
            Key(VK_ESC);
            EXPECT_EQ(k.stored, EditorText()) << "Esc restores the stored value";
        } else {
            EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
            EXPECT_EQ(std::min<long>(k.row + 1, 3), sheet.currentRow);
        }
    }
    EXPECT_EQ(designer.frame->hwnd, g_validateOwner) << "the callback hears of the sheet's owner";
}

TEST_F(AttrTest, ChoiceRowsShowTheirTextAndStoreTheirValue) {
    // Claim: a row with choices edits in a combo box that shows the text
    // paired with the stored value; choosing another row of its list stores
    // that row's value; a row limited to its list refuses a text that is not
    // one of its values, and Esc brings the stored value's text back.  With
    // the list dropped, Down moves in the list, not to the next row.
    KVSTRING border("2"), style("1");
    ASSERT_EQ(0, sheet.Create(designer.frame->hwnd));
    ASSERT_EQ(0, sheet.AddAttr("Border", &border, "1;Plain;2;Raised;3;Sunken", 1, 0, 0, 0, 20, nullptr));
    ASSERT_EQ(0, sheet.AddAttr("Style", &style, "1;Plain;2;Raised;3;Sunken", 0, 0, 0, 1, 20, nullptr));
    ASSERT_EQ(0, sheet.AddAttr("Note", &note, nullptr, 0, 0, 0, 1, 20, nullptr));
    struct ClearFirst {   // the rows go before their values do
        KVATTRWIN& s;
        ~ClearFirst() { s.Clear(); }
    } clearFirst{sheet};
    Activate();
    auto shown = [&] { return pm::WindowText(sheet.combo.entry.hwnd); };
    EXPECT_TRUE(pm::IsWindowVisible(sheet.combo.hwnd)) << "a row with choices edits in the combo box";
    EXPECT_FALSE(EditorShown());
    EXPECT_EQ("Raised", shown());

    Key(VK_DOWN, KC_ALT);
    ASSERT_EQ(1, pm::SendMsg(sheet.combo.hwnd, CBM_ISLISTSHOWING, 0, 0));
    Key(VK_DOWN);
    EXPECT_EQ(0, sheet.currentRow) << "Down moved in the dropped list";
    EXPECT_EQ("Sunken", shown());
    Key(VK_NEWLINE);
    EXPECT_EQ("3", std::string(border.Str())) << "the chosen row's value is stored";
    EXPECT_EQ(1, sheet.currentRow);

    Key(VK_UP);
    EXPECT_EQ("Sunken", shown());
    Type("Thick");
    Key(VK_NEWLINE);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(std::string::npos, LastBox().find("Value of Border must match an entry in the list.")) << LastBox();
    EXPECT_EQ(0, sheet.currentRow);
    EXPECT_EQ("3", std::string(border.Str()));
    Key(VK_ESC);
    EXPECT_EQ("Sunken", shown());

    Key(VK_DOWN);
    EXPECT_EQ("Plain", shown());
    Type("Rai");   // the first row it begins, but not its whole text: kept as typed
    Key(VK_DOWN);
    EXPECT_EQ("Rai", std::string(style.Str())) << "an unlimited row takes any text";
    EXPECT_EQ(2, sheet.currentRow);
    EXPECT_TRUE(EditorShown()) << "a free-text row edits in the entry field";
    EXPECT_FALSE(pm::IsWindowVisible(sheet.combo.hwnd));
}

TEST_F(AttrTest, AnUnchangedValueIsNeitherCheckedNorWritten) {
    // Claim: leaving a row whose text equals the stored value runs no check,
    // even one the value would fail; a range of 0 to 0 takes any number.
    KVNUMBER wide("500");
    ASSERT_EQ(0, sheet.Create(designer.frame->hwnd));
    ASSERT_EQ(0, sheet.AddAttr("Width", &wide, nullptr, 0, 0, 100, 0, 10, nullptr));
    ASSERT_EQ(0, sheet.AddAttr("Any", &width, nullptr, 0, 0, 0, 0, 10, nullptr));
    Activate();
    struct ClearFirst {   // the rows go before `wide` does
        KVATTRWIN& s;
        ~ClearFirst() { s.Clear(); }
    } clearFirst{sheet};
    Key(VK_DOWN);
    EXPECT_EQ(1, sheet.currentRow);
    Type("123456");
    Key(VK_UP);
    EXPECT_EQ("123456", std::string(width.Str()));
    EXPECT_EQ(0, sheet.currentRow);
    EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
}

TEST_F(AttrTest, KeysAndCommandsMoveBetweenRows) {
    // Claim: Down, Enter and Tab go to the next row, Up and Shift+Tab to the
    // previous; Ctrl+Page Down and Ctrl+Page Up to the last and first;
    // Page Down with fewer rows than fit keeps the first row at the top and
    // reaches the last row.  Each move opens the row's stored value in the
    // editor, all of it selected.
    Open();
    struct Case {
        USHORT vk, shifts;
        long row;
    } cases[] = {
        {VK_DOWN, 0, 1}, {VK_NEWLINE, 0, 2}, {VK_TAB, 0, 3}, {VK_UP, 0, 2}, {VK_TAB, KC_SHIFT, 1},
        {VK_PAGEDOWN, KC_CTRL, 3}, {VK_PAGEUP, KC_CTRL, 0}, {VK_PAGEDOWN, 0, 3}, {VK_PAGEUP, 0, 0},
    };
    const char* texts[] = {"Orders", "50", "t", ""};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        Key(k.vk, k.shifts);
        EXPECT_EQ(k.row, sheet.currentRow);
        EXPECT_EQ(0, sheet.topRow);
        EXPECT_EQ(texts[k.row], EditorText());
        EXPECT_EQ(sheet.entry.hwnd, pm::QueryFocus());
        MRESULT sel = pm::SendMsg(sheet.entry.hwnd, EM_QUERYSEL, 0, 0);
        EXPECT_EQ(pm::MPFromShorts(0, static_cast<int>(std::strlen(texts[k.row]))), sel);
    }
}

TEST_F(AttrTest, AClickCommitsAndOpensTheClickedRowAtThePointer) {
    // Claim: a click on another row's value commits the current row and
    // opens the clicked one, the caret where the click was; a click that a
    // refused value stops shows the refusal and opens nothing.
    Open();
    Type("Shipments");
    POINTL p = ValuePoint(1);
    Click(sheet.hwnd, p.x, p.y);
    EXPECT_EQ("Shipments", std::string(name.Str()));
    EXPECT_EQ(1, sheet.currentRow);
    MRESULT sel = pm::SendMsg(sheet.entry.hwnd, EM_QUERYSEL, 0, 0);
    EXPECT_EQ(pm::MPFromShorts(2, 2), sel) << "the caret after the text, where the click was";

    Type("x");
    p = ValuePoint(3);
    Click(sheet.hwnd, p.x, p.y);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(std::string::npos, LastBox().find("Width must be between 0 and 100.")) << LastBox();
    EXPECT_EQ(1, sheet.currentRow);
}

TEST_F(AttrTest, ARefusalShownInARealBoxIsReportedOnceAndKeepsTheTyping) {
    // Claim: when the refusal's box really shows (a modal dialog that takes
    // the activation from the sheet, as in the program), the refusal is
    // reported once, the typed text stays in the editor with the focus, the
    // row stays current and the stored value is unchanged, whether Enter,
    // Down or a click on another row asked for the move.
    Open();
    boxes.answer = 0;   // the box shows itself
    std::vector<std::string> shown;
    pm::DialogResponder old = pm::SetDialogResponder([&](HWND dlg, ULONG) {
        shown.push_back(pm::WindowText(pm::WindowFromID(dlg, MBID_TEXTITEM)));
        EXPECT_NE(sheet.frame->hwnd, pm::QueryActiveWindow(HWND_DESKTOP)) << "the box is active";
        pm::InjectKeyStroke(VK_NEWLINE, '\r');   // the user presses OK
    });
    enum How { Enter, Down, ClickRow } const hows[] = {Enter, Down, ClickRow};
    for (How how : hows) {
        SCOPED_TRACE(how);
        shown.clear();
        sheet.SelectRow(1);
        Pump();
        Type("999");
        if (how == ClickRow) {
            POINTL p = ValuePoint(3);
            Click(sheet.hwnd, p.x, p.y);
        } else {
            Key(how == Enter ? VK_NEWLINE : VK_DOWN);
        }
        Pump();
        ASSERT_EQ(1u, shown.size()) << "one report";
        EXPECT_NE(std::string::npos, shown[0].find("Width must be between 0 and 100.")) << shown[0];
        EXPECT_EQ(1, sheet.currentRow) << "the row stays current";
        EXPECT_TRUE(EditorShown());
        EXPECT_EQ("999", EditorText()) << "the typing stays";
        EXPECT_EQ(sheet.entry.hwnd, pm::QueryFocus()) << "the editor has the focus again";
        EXPECT_EQ("50", std::string(width.Str()));
        Key(VK_ESC);
    }
    pm::SetDialogResponder(std::move(old));
}

TEST_F(AttrTest, ARefusalAtDeactivationIsReportedAndTheStoredValueReturns) {
    // Claim: when the sheet loses the activation with a value its checks
    // refuse, the editor returns to the stored value and the refusal is
    // shown (not dropped in silence); the editor is hidden while the sheet
    // is inactive and opens again on the current row when it comes back,
    // with accelerator table 112 on its frame.
    Open();
    EXPECT_EQ(app.AccelTable(KVACCEL_PROPERTY_SHEET), pm::QueryAccelTable(sheet.frame->hwnd));
    for (HWND editor : {sheet.entry.hwnd, sheet.combo.hwnd})
        EXPECT_EQ(CLR_WHITE, pm::QueryPresParamLong(editor, PP_BACKGROUNDCOLORINDEX, -99, QPF_NOINHERIT))
            << "the editors' white background is a colour the window system reads";
    Key(VK_DOWN);
    Type("999");
    elsewhere.frame->Activate();
    Pump();
    EXPECT_EQ("50", std::string(width.Str()));
    EXPECT_FALSE(EditorShown());
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(0u, LastBox().find("Error validating attribute.")) << LastBox();
    EXPECT_NE(std::string::npos, LastBox().find("Width must be between 0 and 100.")) << LastBox();

    boxes.boxes.clear();
    Activate();
    EXPECT_TRUE(EditorShown());
    EXPECT_EQ(1, sheet.currentRow);
    EXPECT_EQ("50", EditorText());
    Type("75");
    elsewhere.frame->Activate();
    Pump();
    EXPECT_EQ("75", std::string(width.Str())) << "an accepted value is stored on deactivation";
    EXPECT_TRUE(boxes.boxes.empty()) << LastBox();
}

TEST_F(AttrTest, AnActivationThatMovedOnBeforeItsMessageLeavesTheFocusWhereItWent) {
    // Claim: the sheet opens its editor for an activation only while it
    // still holds it; when another frame took the activation before the
    // sheet's message came (a dialog over the sheet closing, say), the
    // sheet does not pull the activation back.
    Open();
    elsewhere.frame->Activate();
    Pump();
    sheet.frame->Activate();
    elsewhere.frame->Activate();
    Pump();
    EXPECT_EQ(elsewhere.frame->hwnd, pm::QueryActiveWindow(HWND_DESKTOP));
    EXPECT_FALSE(EditorShown());
}

TEST_F(AttrTest, ClearedSheetsWriteNothingIntoNewRows) {
    // Claim: after Clear the editor is closed, so a commit cannot write the
    // old row's typing into the row that now has its index.
    Open();
    Type("typed for Name");
    ASSERT_EQ(0, sheet.Clear());
    KVSTRING other("other");
    ASSERT_EQ(0, sheet.AddAttr("Other", &other, nullptr, 0, 0, 0, 0, 30, nullptr));
    EXPECT_EQ(0, sheet.Commit());
    EXPECT_EQ("other", std::string(other.Str()));
    EXPECT_EQ("Orders", std::string(name.Str()));
    EXPECT_FALSE(EditorShown());
}

TEST_F(AttrTest, TheFrameOpensWhereItWasLastAndClosingAsksTheOwner) {
    // Claim: the first sheet is 40 by 30 average characters of the main
    // client's font with its top-right corner at the main client's; the
    // frame's rectangle is kept, so the next sheet opens with the size and
    // place the last one had; closing it from its system menu only sends
    // the owner command 195.
    long c = pm::QueryControlFontMetrics(app.hwnd).lAveCharWidth;
    long x, top, cx, cy;
    {
        KVATTRWIN first;
        ASSERT_EQ(0, first.Create(designer.frame->hwnd));
        ASSERT_EQ(0, first.frame->QueryPos(&x, &top, &cx, &cy));
        EXPECT_EQ(40 * c, cx);
        EXPECT_EQ(30 * c, cy);
        EXPECT_EQ(640 - 40 * c, x);
        EXPECT_EQ(0, top);

        ASSERT_EQ(0, first.frame->SetPos(50, 60, 200, 150));
        pm::SendMsg(first.frame->hwnd, WM_SYSCOMMAND, pm::MPFromShorts(SC_CLOSE, 0),
                    pm::MPFromShorts(CMDSRC_MENU, 0));
        Pump();
        EXPECT_EQ(std::vector<USHORT>{KVCMD_ATTRIBUTES}, designer.commands);
        EXPECT_TRUE(pm::IsWindow(first.frame->hwnd)) << "the sheet stays until its owner decides";
    }
    KVATTRWIN second;
    ASSERT_EQ(0, second.Create(designer.frame->hwnd));
    ASSERT_EQ(0, second.frame->QueryPos(&x, &top, &cx, &cy));
    EXPECT_EQ(50, x);
    EXPECT_EQ(60, top);
    EXPECT_EQ(200, cx);
    EXPECT_EQ(150, cy);
}

TEST_F(AttrTest, TheOwnerMayDeleteTheSheetWhenItsFrameIsClosed) {
    // Claim: a close sent to the sheet's frame (as the window manager's close
    // button does) reaches the owner as command 195, and an owner that
    // deletes the sheet there leaves nothing behind that still uses it.
    auto* doomed = new KVATTRWIN;
    ASSERT_EQ(0, doomed->Create(designer.frame->hwnd)) << GetErrorText();
    HWND frame = doomed->frame->hwnd;
    designer.discard = doomed;
    pm::PostMsg(frame, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(std::vector<USHORT>{KVCMD_ATTRIBUTES}, designer.commands);
    EXPECT_EQ(nullptr, designer.discard) << "the owner deleted the sheet";
    EXPECT_FALSE(pm::IsWindow(frame)) << "and its frame went with it";
}

} // namespace
} // namespace kvtest
