// Tests of the designer's tool windows through injected input: the tool
// box, the field list's binding, the attribute sheets and what a change in
// them does to the design, and a form designed from scratch with a subform
// and an event that runs a macro, saved and opened.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "foundation/errors.h"
#include "forms/preview.h"
#include "forms/printjob.h"
#include "tests/forms/memsource.h"
#include "tests/forms/reportfixture.h"
#include "forms/formdesigner_tools.h"
#include "platform/pm/dialog.h"
#include "platform/pm/frame.h"
#include "platform/pm/listbox.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/valueset.h"
#include "platform/pm/button.h"
#include "shell/database.h"
#include "shell/macro.h"
#include "tests/forms/designfixture.h"
#include "tests/forms/designinput.h"
#include "tests/shell/database_fixture.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

namespace {

// Macro rows are shown instead of evaluated.
long ShowRow(const char* text, KVSTRING& result, long& type, void*, MacroResolver) {
    // The row's text goes into a message box, which the fixture records in boxes, so a test can
    // compare it with the macro. The result is an empty string marked DATATYPE_STRING, and what
    // Str returns is the evaluator's own return code.
    ShowMessage(MB_OK, nullptr, text);
    type = DATATYPE_STRING;
    return result.Str("");
}

// Fixture shared by the tests below. It installs the tool windows, replaces the macro evaluator
// and the column lookup with its own, and offers helpers that drive the designer by clicks,
// messages and commands.
class DesignToolsTest : public formtest::DesignerTest {
protected:
    // The base fixture is set up first, since the steps after it build on its application state.
    // The evaluator in force before is kept, so that TearDown can put it back.
    void SetUp() override {
        formtest::DesignerTest::SetUp();
        // The field list out of the design's way (the tool box stands left
        // of it, the sheet at the top right).
        app.floatingWindowRects[FLOATING_FIELDLIST] = RECTL{520, 300, 630, 470};
        InstallDesignToolWindows();
        previousEvaluator = SetMacroEvaluator(ShowRow);
        // Stands in for the lookup of a record source's columns. "Customers" has three, and the
        // tests choose them by position: 0 is CustomerID, 1 is Name, 2 is City. Another source
        // gives the error code of SetErrorText and leaves the names as they were.
        SetDesignColumns([](KVDATABASE*, const char* source, std::vector<std::string>* names) -> long {
            if (std::string(source) != "Customers") return SetErrorText("no such source");
            *names = {"CustomerID", "Name", "City"};
            return 0;
        });
    }
    // The column lookup and the evaluator are global, so they are put back here, or the next test
    // would run with this one's. The tool windows are removed last, after the base fixture has
    // been torn down, which matches SetUp installing them after the base.
    void TearDown() override {
        SetDesignColumns(nullptr);
        SetMacroEvaluator(previousEvaluator);
        formtest::DesignerTest::TearDown();
        RemoveDesignToolWindows();
    }

    // A new form over Customers with a Detail section, in its designer
    // with its tool windows shown.
    KVFORMDESIGNER* Design(const char* name, long isReport = 0) {
        KVFORM* form = nullptr;
        // EXPECT and not ASSERT here: a fatal assertion leaves the function with a plain return,
        // which does not compile in a function that returns a pointer. A failure is reported and
        // the function goes on.
        EXPECT_EQ(0, KVFORM::New(&form, name, isReport, db)) << GetErrorText();
        KVFORMSECTION* detail = nullptr;
        // The section is 150 high and, with the width set below, 400 wide. The tests' clicks, such
        // as the one at 10, 120, have to stay inside this area to hit the section.
        EXPECT_EQ(0, form->AddSection(&detail, SECTION_DETAIL, 150));
        form->source.Str("Customers");
        form->sectionWidth.Int(400);
        form->width.Int(500);
        form->height.Int(300);
        // Snapping is off, so that the grid does not move the positions the tests click.
        form->snapToGrid.Int(0);
        form->left.Int(90);
        form->top.Int(130);
        KVFORMDESIGNER* d = Designed(form);
        // The windows are shown and the queue is emptied before the designer is handed out, so a
        // test can read the sheet and the field list at once.
        d->ShowToolWindows();
        Pump();
        return d;
    }
    // The designer of a new form over Customers with its Palette shown.
    KVFORMDESIGNER* DesignWithPalette() {
        // Design has already shown the tool windows with the Palette's flag unset. The flag is set
        // afterwards, and a second ShowToolWindows makes the Palette follow it.
        KVFORMDESIGNER* d = Design("Customers");
        d->form->paletteShown.Int(1);
        d->ShowToolWindows();
        Pump();
        EXPECT_NE(HWND(0), d->palette) << GetErrorText();
        return d;
    }
    static KVFORMSECTION* Detail(KVFORMDESIGNER* d) { return formtest::SectionOf(d->form, SECTION_DETAIL); }
    // Clicks the Detail section at a position given in the section's own coordinates, which
    // SurfacePoint turns into a point of the surface's window. What the click does depends on the
    // current tool: a control's tool creates that control there, the pointer selects what lies
    // there.
    void Place(KVFORMDESIGNER* d, long left, long top) {
        KVFORMSECTION* s = Detail(d);
        POINTL p = formtest::SurfacePoint(d, s, left, top);
        Click(d->SurfaceOf(s)->hwnd, p.x, p.y);
    }
    void ClickTool(KVFORMDESIGNER* d, long id) { Click(formtest::ToolButton(d, id), 5, 5); }
    // Types text into the sheet row of that label and leaves the row.
    void SetAttribute(KVATTRWIN& sheet, const char* label, const char* text) {
        // An index that is not below the row count means that no row bears the label. The
        // assertion then leaves this helper, but the calling test goes on.
        const long index = formtest::SheetRow(sheet, label);
        ASSERT_LT(index, sheet.attrs.Count()) << label;
        sheet.SelectRow(index);
        // A row with choices is edited in the combo box, any other in the entry field. The text
        // has to go into the one that belongs to the row, so the row is selected first and then
        // asked.
        KVATTR* row = sheet.attrs.At(index);
        (row->choices.IsNull() ? sheet.entry : static_cast<KVWINDOW&>(sheet.combo)).SetText(text);
        // Setting the text alone does not change the design. Commit hands it to the row's
        // property, and the queue is emptied so that windows following the change are up to date.
        sheet.Commit();
        Pump();
    }
    // The evaluator that was in force before SetUp, put back by TearDown.
    MacroEvaluator previousEvaluator = nullptr;

    // Save, the name dialog answered Yes.
    static void SaveAnsweringYes(KVFORMDESIGNER* d) {
        // The responder has to be in place before the command is given, because the dialog is
        // answered while the command still runs. Dialogs with another id are left alone. The
        // answer is the message a push of the Yes button would send.
        pm::SetDialogResponder([](HWND dlg, ULONG id) {
            if (id != DLG_OBJECTNAME_YESNO) return;
            pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(MBID_YES, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
        });
        d->Command(182);
    }

    // The names of the sheet's rows from top to bottom. Tests compare the whole list, so a row
    // added, dropped or moved shows up as a failure.
    static std::vector<std::string> Labels(KVATTRWIN& sheet) {
        std::vector<std::string> out;
        for (KVGLISTITEM* i = sheet.attrs.First(); i; i = i->next) out.emplace_back(KVLIST<KVATTR>::DataOf(i)->name.Str());
        return out;
    }

};

TEST_F(DesignToolsTest, ToolBoxChoosesTheToolAndTheLockKeepsIt) {
    KVFORMDESIGNER* d = Design("Customers");
    KVTOOLBOX& box = DesignToolsOf(d)->toolbox;
    ASSERT_EQ(16u, box.tools.size());
    // The first click takes the entry tool and the second, on the same button, gives it up again.
    // A test that wants a tool therefore has to know which one is current.
    ClickTool(d, CTL_ENTRY);
    EXPECT_EQ(CTL_ENTRY, d->tool);
    ClickTool(d, CTL_ENTRY);
    EXPECT_EQ(DESIGN_TOOL_POINTER, d->tool) << "the current tool clicked again gives the pointer";
    ClickTool(d, CTL_BOX);
    // Without the lock a tool serves for one control. Once the box is placed, the pointer is
    // current again and its button is checked.
    Place(d, 10, 10);
    EXPECT_EQ(DESIGN_TOOL_POINTER, d->tool);
    EXPECT_EQ(1, box.IsToolChecked(TOOL_POINTER));
    // Every tool still shows its picture, those whose state changed too.
    for (const auto& tool : box.tools) {
        RECTL r{};
        pm::QueryWindowRect(tool->hwnd, &r);
        long dark = 0;
        // A rim of three pixels is left out on each side, so that the button's border is not taken
        // for its picture.
        for (long y = 3; y < r.yTop - 3; ++y)
            for (long x = 3; x < r.xRight - 3; ++x) {
                POINTL p = At(tool->hwnd, x, y);
                // The lowest byte of the pixel's colour is compared with 0x40, so 0x3F still
                // counts as dark and 0x40 does not. A single dark pixel is enough to show that the
                // button is not blank.
                if ((pm::QueryDesktopPixel(p.x, p.y) & 0xFF) < 0x40) ++dark;
            }
        EXPECT_GT(dark, 0) << "tool " << tool->toolId << " is blank";
    }
    // With the lock set, two clicks on the surface place two lines without the tool being chosen
    // again. Together with the box placed before, the section then holds 1 + 2 = 3 controls.
    ClickTool(d, TOOL_LOCK);
    ClickTool(d, CTL_LINE);
    Place(d, 10, 100);
    Place(d, 10, 120);
    EXPECT_EQ(CTL_LINE, d->tool) << "the lock keeps the tool";
    EXPECT_EQ(1, box.IsToolChecked(TOOL_LOCK));
    EXPECT_EQ(3, Detail(d)->controls.Count());
}

TEST_F(DesignToolsTest, FieldListBindsOnlyASingleSelectedControl) {
    KVFORMDESIGNER* d = Design("Customers");
    KVFIELDLIST& list = DesignToolsOf(d)->fieldList;
    // The list shows the names in the order the column lookup of SetUp gave them, which is what
    // makes the item numbers below valid.
    ASSERT_EQ((std::vector<std::string>{"CustomerID", "Name", "City"}), list.names);
    KVFORMSECTION* s = Detail(d);
    // The three controls are added to the section directly and selected by their flags, not by
    // clicks, so the test depends on the field list alone. A label, an entry field and a box stand
    // for the three ways a control can react.
    KVFORMCTL *label = nullptr, *text = nullptr, *box = nullptr;
    ASSERT_EQ(0, s->AddStatic(&label, "L", 10, 10, 80, 20, "Label"));
    ASSERT_EQ(0, s->AddEntry(&text, "T", 100, 10, 80, 20, "", 10));
    ASSERT_EQ(0, s->AddBox(&box, "B", 10, 50, 80, 20));
    // Imitates a double click or Enter in the list box: the item is selected, then the list's
    // owner gets LN_ENTER from the child with id 1. Both messages are sent and not posted, so the
    // binding has been done when this returns.
    auto choose = [&](long item) {
        pm::SendMsg(list.list.hwnd, LM_SELECTITEM, item, TRUE);
        pm::SendMsg(list.hwnd, WM_CONTROL, pm::MPFromShorts(1, LN_ENTER), 0);
    };
    label->selected = text->selected = 1;
    choose(1);
    EXPECT_STREQ("Label", label->caption.Str()) << "two controls selected: nothing changes";
    text->selected = 0;
    // Item 2 is City. With the label as the sole selection its caption changes from "Label" to
    // "City", while its name stays "L".
    choose(2);
    EXPECT_STREQ("City", label->caption.Str());
    EXPECT_STREQ("L", label->name.Str()) << "a label takes the caption only";
    label->selected = 0;
    text->selected = 1;
    // An entry field takes the chosen column both as its name and as its source, so it shows the
    // column's data.
    choose(1);
    EXPECT_STREQ("Name", text->name.Str());
    EXPECT_STREQ("Name", text->source.Str());
    text->selected = 0;
    box->selected = 1;
    // A box has neither a caption nor data to bind, so the choice of CustomerID leaves even its
    // name alone.
    choose(0);
    EXPECT_STREQ("B", box->name.Str());
}

TEST_F(DesignToolsTest, SheetsFollowTheSelectionAndChangeTheDesign) {
    KVFORMDESIGNER* d = Design("Customers");
    KVATTRWIN& sheet = DesignToolsOf(d)->attributes;
    ASSERT_TRUE(sheet.hwnd);
    EXPECT_EQ("Form", pm::WindowText(sheet.frame->hwnd));
    // With nothing selected the sheet describes the form itself. The number has to be changed here
    // when a form property gains or loses its row.
    EXPECT_EQ(37u, Labels(sheet).size());
    KVFORMSECTION* s = Detail(d);
    KVFORMCTL *a = nullptr, *b = nullptr;
    // The lower of the two fields, b, starts at 40 and is 20 high, so its bottom edge at 60 sets
    // the least height for the section below.
    ASSERT_EQ(0, s->AddEntry(&a, "A", 10, 10, 80, 20, "A", 10));
    ASSERT_EQ(0, s->AddEntry(&b, "B", 10, 40, 80, 20, "B", 10));
    // A section: its Height, never above its lowest control.
    d->SurfaceOf(s)->Select();
    EXPECT_EQ("Detail Section", pm::WindowText(sheet.frame->hwnd));
    EXPECT_EQ(std::vector<std::string>{"Height"}, Labels(sheet));
    SetAttribute(sheet, "Height", "30");
    // The 30 typed in is less than the 40 + 20 = 60 that b needs, so the height becomes 60. The
    // value is raised and not refused, and the form counts as changed.
    EXPECT_EQ(60, s->height.Int());
    EXPECT_EQ(1, d->form->GetChanged());
    // A control: its kind's rows; a name another control bears becomes a
    // name of its own.
    d->DeselectAll();
    d->SurfaceOf(s)->SelectControl(b);
    EXPECT_EQ("Text", pm::WindowText(sheet.frame->hwnd));
    const std::vector<std::string> rows = Labels(sheet);
    // Stops here if there are fewer than four rows, as the range taken below would otherwise run
    // past the end of the vector.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{"Name", "Source", "Format", "Length"}),
              std::vector<std::string>(rows.begin(), rows.begin() + 4));
    // Control names are compared without regard to case: "a" clashes with the control "A", so b
    // gets the name Field1 instead.
    SetAttribute(sheet, "Name", "a");
    EXPECT_STREQ("Field1", b->name.Str());
    // The sheet lets go of a control before it is deleted.
    d->Command(134);
    // Command 134 deletes the selected control. The sheet's rows refer to that control's
    // properties, so the sheet has to be empty afterwards, and the section no longer finds the
    // name.
    EXPECT_EQ(0, sheet.attrs.Count());
    EXPECT_EQ(nullptr, s->FindControl("Field1"));
}

TEST_F(DesignToolsTest, AFormDesignedFromScratchOpensWithItsSubformAndMacro) {
    // The subform first.
    KVFORMDESIGNER* lines = Design("Lines");
    // The form that serves as the subform gets one entry field and is saved under the name
    // "Lines", by which the second form refers to it later.
    ClickTool(lines, CTL_ENTRY);
    Place(lines, 10, 10);
    pm::SetDialogResponder([](HWND dlg, ULONG id) {
        if (id != DLG_OBJECTNAME_YESNO) return;
        pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(MBID_YES, 0), pm::MPFromShorts(CMDSRC_PUSHBUTTON, 0));
    });
    lines->Command(182);
    // A save clears the changed flag, so a value of 0 shows that it went through. A failed save
    // would leave the flag set by placing the field.
    ASSERT_EQ(0, lines->form->GetChanged()) << GetErrorText();

    // The macro the button's event names.
    KVSTRING macro(dbtest::MacroRecord("Greeting").c_str());
    KVNUMBER number;
    // The macro is stored in the same database before the form is saved and run, since the
    // button's event refers to it by name and finds it there.
    ASSERT_EQ(0, db->InsertObject(number, OBJECT_MACRO, macro)) << GetErrorText();

    KVFORMDESIGNER* d = Design("Orders");
    KVATTRWIN& sheet = DesignToolsOf(d)->attributes;
    // A control just placed is also selected, so the sheet shows the subform control's rows
    // without a further click.
    ClickTool(d, CTL_SUBFORM);
    Place(d, 10, 10);
    EXPECT_EQ((std::vector<std::string>{"Name", "Subform name", "Status bar text", "Form link fields",
                                        "Subform link fields", "On enter", "On exit", "Tab stop", "Left", "Top",
                                        "Width", "Height"}),
              Labels(sheet));
    SetAttribute(sheet, "Subform name", "Lines");
    SetAttribute(sheet, "Form link fields", "CustomerID");
    SetAttribute(sheet, "Subform link fields", "Customer");
    // Placing the button moves the selection, and the sheet with it, from the subform control to
    // the button. The attributes set from here on are the button's. It is placed at 200, 10, clear
    // of the first control.
    ClickTool(d, CTL_BUTTON);
    Place(d, 200, 10);
    SetAttribute(sheet, "Caption", "Greet");
    SetAttribute(sheet, "On push", "Greeting");
    d->Command(182);
    ASSERT_EQ(0, d->form->GetChanged()) << GetErrorText();

    // The form is read back from the database into an object of its own, apart from the designer's
    // form. What is checked below has therefore been through the stored record. The test deletes
    // this object at its end.
    KVFORM* loaded = nullptr;
    ASSERT_EQ(0, LoadFormObject(db, OBJECT_FORM, "Orders", &loaded)) << GetErrorText();
    KVFORMSECTION* detail = nullptr;
    ASSERT_EQ(0, loaded->GetSection(&detail, SECTION_DETAIL));
    // Controls are kept in the order they were placed, so the subform control is at 0 and the
    // button at 1.
    KVFORMCTL* sub = detail->controls.At(0);
    KVFORMCTL* button = detail->controls.At(1);
    ASSERT_TRUE(sub && button);
    EXPECT_EQ(CTL_SUBFORM, sub->Type());
    EXPECT_STREQ("Lines", sub->source.Str());
    EXPECT_STREQ("CustomerID", sub->formLinkFields.Str());
    EXPECT_STREQ("Customer", sub->subformLinkFields.Str());
    EXPECT_STREQ("Greeting", button->onPush.Str());
    // Message boxes recorded so far are dropped, so that the count of one below refers to the
    // macro alone.
    boxes.boxes.clear();
    // The event's text names the macro, whose row reaches ShowRow. The row is thus shown as its
    // source text, Msg("Hello"), and not carried out, which would show Hello.
    EXPECT_EQ(0, loaded->RunEvent(button->onPush)) << GetErrorText();
    ASSERT_EQ(1u, boxes.boxes.size()) << "the macro's message";
    EXPECT_EQ("Msg(\"Hello\")", boxes.boxes[0].text);
    // The subform is not there until this call. It finds the saved form by the name in the
    // control's source and attaches it to the control.
    EXPECT_EQ(0, loaded->LoadSubforms());
    ASSERT_TRUE(sub->subform);
    EXPECT_STREQ("Lines", sub->subform->GetName());
    delete loaded;
}

// A report's subreport control names its rows for reports and has no
// event, tab-stop or status-bar rows.
TEST_F(DesignToolsTest, ASubreportsSheetNamesItsLinkRowsForReports) {
    // The 1 makes the design a report. The control type and the tool are the same as for a form's
    // subform, and the kind of the design decides which rows the sheet offers.
    KVFORMDESIGNER* d = Design("Customer list", 1);
    KVATTRWIN& sheet = DesignToolsOf(d)->attributes;
    ClickTool(d, CTL_SUBFORM);
    Place(d, 10, 10);
    EXPECT_EQ((std::vector<std::string>{"Name", "Subreport name", "Report link fields", "Subreport link fields",
                                        "Can grow", "Can shrink", "Left", "Top", "Width", "Height"}),
              Labels(sheet));
    // The row has another label than in a form, but it sets the same property, formLinkFields.
    SetAttribute(sheet, "Report link fields", "CustomerID");
    KVFORMCTL* sub = Detail(d)->controls.At(0);
    ASSERT_NE(nullptr, sub);
    EXPECT_STREQ("CustomerID", sub->formLinkFields.Str());
}

TEST_F(DesignToolsTest, ARefusedValueIsReportedOnceAndNothingChanges) {
    KVFORMDESIGNER* d = Design("Customers");
    KVATTRWIN& sheet = DesignToolsOf(d)->attributes;
    // The changed flag and the recorded boxes are cleared after the setup, so that the checks at
    // the end see the effect of the refused value alone.
    d->form->SetChanged(0);
    boxes.boxes.clear();
    long index = 0;
    for (KVGLISTITEM* i = sheet.attrs.First(); i; i = i->next, ++index)
        if (std::string(KVLIST<KVATTR>::DataOf(i)->name.Str()) == "Grid X") break;
    // The sheet's frame is made active so that the key pressed below goes to the sheet and not to
    // the designer.
    sheet.frame->Activate();
    Pump();
    sheet.SelectRow(index);
    sheet.entry.SetText("99");
    // Enter commits the text by the way a user would, through the keyboard, where SetAttribute
    // calls Commit directly.
    Key(VK_ENTER);
    // Design leaves gridX alone, so 16 is the value a new form starts with. It has to survive the
    // refusal, and the form must not count as changed.
    EXPECT_EQ(16, d->form->gridX.Int());
    EXPECT_EQ(0, d->form->GetChanged());
    EXPECT_EQ(1u, boxes.boxes.size()) << "the refusal is reported once";
    KVSTRING typed;
    sheet.entry.GetText(typed);
    EXPECT_STREQ("99", typed.Str()) << "what was typed stays";
}

// The Palette shows the selection's values and applies a choice to it; a
// section offers only its border style and fill colour.
TEST_F(DesignToolsTest, PaletteFollowsTheSelectionAndChangesIt) {
    KVFORMDESIGNER* d = DesignWithPalette();
    ASSERT_NE(HWND(0), d->palette);
    HWND p = d->palette;
    // Child 101 is one of the border style buttons. With no selection there is nothing a choice
    // could apply to, so it is disabled.
    EXPECT_FALSE(pm::IsWindowEnabled(pm::WindowFromID(p, 101))) << "nothing selected: all disabled";

    KVFORMCTL* c = nullptr;
    ASSERT_EQ(0, Detail(d)->AddEntry(&c, "T", 10, 10, 80, 20, "", 10));
    // The values are set before the control is selected, as the Palette reads them when the
    // selection changes. Style 1 belongs to button 102, so a button's id is 101 plus the style.
    c->borderStyle.Int(1);
    c->backColor.Int(4);
    ClickTool(d, TOOL_POINTER);
    // The field covers 10 to 90 across and 10 to 30 down, so a click at 20, 15 with the pointer
    // selects it.
    Place(d, 20, 15);
    ASSERT_EQ(1, c->selected);
    EXPECT_EQ(1, static_cast<long>(pm::SendDlgItemMsg(p, 102, BM_QUERYCHECK)));
    // Items of a value set are counted from 1, colours from 0. Colour 4 is therefore the item in
    // row 1, column 5.
    EXPECT_EQ(pm::MPFromShorts(1, 5), pm::SendDlgItemMsg(p, 106, VM_QUERYSELECTEDITEM));

    // Button 103 stands for style 103 - 101 = 2, and clicking it changes the selected control at
    // once.
    Click(pm::WindowFromID(p, 103), 3, 3);
    Pump();
    EXPECT_EQ(2, c->borderStyle.Int());
    // Value set 107 holds the border colour: column 10 gives colour 10 - 1 = 9. The message
    // selects the item as a user's choice would, and the Palette passes it on to the control.
    pm::SendDlgItemMsg(p, 107, VM_SELECTITEM, pm::MPFromShorts(1, 10));
    Pump();
    EXPECT_EQ(9, c->borderColor.Int());
    EXPECT_EQ(1, d->form->GetChanged());

    // Selecting the section takes the selection away from the control. The fill colour in 106
    // stays enabled, the text colour in 105 does not, and column 3 chosen in 106 now sets the
    // section's colour to 2.
    d->SurfaceOf(Detail(d))->Select();
    Pump();
    EXPECT_EQ(0, c->selected);
    EXPECT_TRUE(pm::IsWindowEnabled(pm::WindowFromID(p, 106)));
    EXPECT_FALSE(pm::IsWindowEnabled(pm::WindowFromID(p, 105))) << "a section has no text colour";
    pm::SendDlgItemMsg(p, 106, VM_SELECTITEM, pm::MPFromShorts(1, 3));
    Pump();
    EXPECT_EQ(2, Detail(d)->backColor.Int());

    // Closing the Palette hides its window and clears the form's flag, so the two agree.
    pm::SendMsg(p, WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(0, d->form->paletteShown.Int()) << "its close button turns it off";
    EXPECT_FALSE(pm::IsWindowVisible(p));
}

// Esc in the palette turns it off as its close button does, so that the
// designer's Palette check says what shows; shown again, it works as before.
TEST_F(DesignToolsTest, EscInThePaletteTurnsItOff) {
    KVFORMDESIGNER* d = DesignWithPalette();
    ASSERT_NE(HWND(0), d->palette);
    HWND p = d->palette;
    // The focus goes to a child of the Palette and not to the Palette itself, as it would be in
    // use. Esc has to find its way from there to the Palette.
    pm::SetActiveWindow(p);
    pm::SetFocus(pm::WindowFromID(p, 108));
    Pump();
    Key(VK_ESC);
    EXPECT_EQ(0, d->form->paletteShown.Int()) << "Esc hid the palette without the designer knowing";
    EXPECT_FALSE(pm::IsWindowVisible(p));
    // Command 196 is the designer's Palette command, which switches the flag over. If Esc had
    // hidden the window without clearing the flag, this would turn the flag off instead of showing
    // the Palette again.
    pm::SendMsg(d->hwnd, WM_COMMAND, static_cast<MPARAM>(196), 0);
    Pump();
    EXPECT_EQ(1, d->form->paletteShown.Int()) << "Palette once more shows it again";
    // The handle is read from the designer again, since the Palette shown now need not be the
    // window that p refers to.
    EXPECT_TRUE(pm::IsWindowVisible(d->palette));
}

// The grouping and sorting window of a designer over Customers.
class SortingTest : public DesignToolsTest {
protected:
    // Shows the grouping and sorting window for a design and returns it. The flag on the form asks
    // for the window, and ShowToolWindows then brings it up.
    KVSORTWIN& Sorting(KVFORMDESIGNER* d) {
        d->form->sortingShown.Int(1);
        d->ShowToolWindows();
        Pump();
        // Out of the way of the design surfaces, which the cases click, as
        // a user would move it.
        KVSORTWIN& w = DesignToolsOf(d)->sorting;
        // SWP_MOVE alone means that the window changes its position but keeps its size and its
        // place in the stacking order, whatever the other arguments say.
        if (w.frame && w.frame->hwnd) pm::SetWindowPos(w.frame->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_MOVE);
        Pump();
        return w;
    }
    // Types a field into a row's Field cell and commits it.
    static long TypeField(KVSORTWIN& w, long row, const char* text) {
        // Writing into the editor from the program is not typing, so the changed flag is set by
        // hand for CommitEdit to take the text over. The result is 0 when the field is accepted
        // and another value when it is refused.
        w.grid.SetCurrentCell(row, 0);
        w.grid.columns.At(0)->editor->SetText(text);
        w.grid.editorChanged = 1;
        return w.grid.CommitEdit();
    }
    // Clicks the check box of a row's cell (it commits at once).
    void ClickCheck(KVSORTWIN& w, long row, long column) {
        // Column 1 is the group's header, 2 its footer and 3 the descending order. The cell has to
        // be current before the click, because the column's editor stands in the current cell.
        w.grid.SetCurrentCell(row, column);
        Pump();
        Click(w.grid.columns.At(column)->editor->hwnd, 4, 4);
        Pump();
    }
    // The sections as kind:group field.
    static std::vector<std::string> Sections(KVFORM* f) {
        // In these strings 3 is a group header, 4 the detail section and 5 a group footer. One
        // group on City gives "3:City", "4:", "5:City", as the detail section has no group field.
        std::vector<std::string> out;
        for (KVGLISTITEM* i = f->sections.First(); i; i = i->next) {
            KVFORMSECTION* s = KVLIST<KVFORMSECTION>::DataOf(i);
            out.push_back(std::to_string(s->kind.Int()) + ":" + s->groupField.Str());
        }
        return out;
    }
    static KVFORMSECTION* Nth(KVFORM* f, long index) { return f->sections.At(index); }
};

TEST_F(SortingTest, TheWindowFirstOpensAtTheTopOfTheMainClientLeftOfItsMiddle) {
    // Claim: with no place remembered, the window opens level with the main
    // client's top, its right edge at the client's middle, wholly inside
    // the client, so that its rows can be reached on a small screen.
    app.floatingWindowRects[FLOATING_SORTING] = RECTL{};
    // The emptied rectangle stands for no remembered place. It is cleared before the window is
    // first shown, as the place is chosen then. The window is shown here directly, because Sorting
    // would move it.
    KVFORMDESIGNER* d = Design("Customer list", 1);
    d->form->sortingShown.Int(1);
    d->ShowToolWindows();
    Pump();
    KVSORTWIN& w = DesignToolsOf(d)->sorting;
    ASSERT_TRUE(w.frame && w.frame->hwnd);
    long x = 0, top = 0, cx = 0, cy = 0;
    ASSERT_EQ(0, w.frame->QueryPos(&x, &top, &cx, &cy));
    RECTL client{};
    // The frame's parent is the main client, so its rectangle is the measure for the position: the
    // left edge plus the width has to give half the client's width.
    ASSERT_TRUE(pm::QueryWindowRect(pm::QueryWindow(w.frame->hwnd, QW_PARENT), &client));
    EXPECT_EQ(0, top);
    EXPECT_EQ((client.xRight - client.xLeft) / 2, x + cx);
    EXPECT_GT(cx, 0);
    EXPECT_LE(cy, client.yTop - client.yBottom);
}

TEST_F(SortingTest, FieldsTypedIntoRowsMakeNestedGroupsAndChecksShowTheirSections) {
    KVFORMDESIGNER* d = Design("Customers");
    KVSORTWIN& w = Sorting(d);
    ASSERT_TRUE(w.hwnd);
    EXPECT_STREQ("KVSORTROW", w.grid.rowTypeName.Str());
    // A field typed into an empty row makes a header and a footer for it. The second group lies
    // inside the first, so the headers follow the rows and the footers run the other way: City,
    // Name, detail, Name, City.
    EXPECT_EQ(0, TypeField(w, 0, "City")) << GetErrorText();
    EXPECT_EQ(0, TypeField(w, 1, "Name")) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"3:City", "3:Name", "4:", "5:Name", "5:City"}), Sections(d->form));
    EXPECT_EQ(0, Nth(d->form, 0)->height.Int()) << "an unchecked header is made 0 high";
    // Sections of height 0 have a surface too, so there are five for two headers, the detail and
    // two footers.
    EXPECT_EQ(5u, d->surfaces.size());

    // A new first row is the outermost group.
    w.grid.SetCurrentCell(0, 0);
    // The new row goes in at the current cell, row 0, and pushes City and Name down to rows 1 and
    // 2.
    ASSERT_EQ(0, w.grid.InsertRow());
    EXPECT_EQ(0, TypeField(w, 0, "CustomerID")) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"3:CustomerID", "3:City", "3:Name", "4:", "5:Name", "5:City", "5:CustomerID"}),
              Sections(d->form));

    KVFORMSECTION* city = Nth(d->form, 1);
    // The header has been 0 high so far. Checking it gives it a height of 50 and makes it visible
    // in the designer.
    ClickCheck(w, 1, 1);
    EXPECT_EQ(50, city->height.Int());
    EXPECT_EQ(1, city->shown.Int());
    EXPECT_TRUE(d->IsVisible(city));
    ClickCheck(w, 1, 3);
    EXPECT_EQ(1, city->descending.Int());
    // City is section 1, and of the seven sections its footer is number 5. Both sections of a
    // group carry the sort order, so they have to change together.
    EXPECT_EQ(1, Nth(d->form, 5)->descending.Int()) << "the footer sorts alike";

    // A value not among the source's columns is refused, the sections kept.
    d->form->SetChanged(0);
    boxes.boxes.clear();
    // Row 3 is the empty row after the three groups. The refusal returns an error before a section
    // is made, so the count stays at 3 headers, the detail and 3 footers.
    EXPECT_NE(0, TypeField(w, 3, "Nowhere"));
    EXPECT_EQ(7, d->form->sections.Count());
    // The editor takes the cell's stored content again and drops the refused text, which would
    // otherwise still be pending when the next step moves to another row.
    w.grid.LoadEditor();

    // The Field emptied removes the group.
    EXPECT_EQ(0, TypeField(w, 2, "")) << GetErrorText();
    EXPECT_EQ((std::vector<std::string>{"3:CustomerID", "3:City", "4:", "5:City", "5:CustomerID"}), Sections(d->form));
    EXPECT_EQ(5u, d->surfaces.size());

    // Saved and read again, the groups stay.
    SaveAnsweringYes(d);
    ASSERT_EQ(0, d->form->GetChanged()) << GetErrorText();
    KVSTRING record;
    // The stored record is read into a second form, and the lists of sections are compared, so
    // both the groups and their order have to survive the save.
    ASSERT_EQ(0, db->FindObject(OBJECT_FORM, "Customers", record)) << GetErrorText();
    KVFORM* read = nullptr;
    ASSERT_EQ(0, KVFORM::Load(&read, 0, record, db)) << GetErrorText();
    EXPECT_EQ(Sections(d->form), Sections(read));
    delete read;
}

TEST_F(SortingTest, SectionsHoldingControlsGoOnlyWhenTheUserAgrees) {
    KVFORMDESIGNER* d = Design("Customers");
    KVSORTWIN& w = Sorting(d);
    ASSERT_EQ(0, TypeField(w, 0, "City"));
    ClickCheck(w, 0, 2);
    // With a single group the sections are header 0, detail 1 and footer 2.
    KVFORMSECTION* footer = Nth(d->form, 2);
    ASSERT_EQ(SECTION_GROUPFOOTER, footer->kind.Int());
    EXPECT_EQ(50, footer->height.Int());
    KVFORMCTL* c = nullptr;
    // A control in the footer is what makes hiding it lose something. Without one the window does
    // not have to ask.
    ASSERT_EQ(0, footer->AddControl(&c, CTL_ENTRY, "Total", 10, 10, 100, 20));

    boxes.boxes.clear();
    boxes.answer = MBID_NO;
    // The footer is checked, so this click takes the check mark away. The answer No is set
    // beforehand, since the box is answered while the click is handled.
    ClickCheck(w, 0, 2);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(1, footer->controls.Count());
    KVSTRING cell;
    w.grid.GetCell(0, 2, cell);
    EXPECT_STREQ("1", cell.Str()) << "No puts the check mark back";
    EXPECT_EQ(1, footer->shown.Int());

    // Deleting the row asks the same; No keeps the row and both sections.
    w.grid.SelectRowRange(0, 0);
    boxes.boxes.clear();
    // The footer still holds its control, so deleting the group asks too. After No, the header,
    // the detail and the footer are all there.
    w.grid.DeleteSelectedRows();
    EXPECT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(3, d->form->sections.Count());
    w.grid.GetCell(0, 0, cell);
    EXPECT_STREQ("City", cell.Str());

    boxes.answer = MBID_YES;
    // The row is still selected from the refused deletion. The selection is cleared before the
    // click on the check box.
    w.grid.ClearRowSelection();
    ClickCheck(w, 0, 2);
    // After Yes the footer's control is deleted and the footer is made 0 high. The section itself
    // stays until its row is deleted.
    EXPECT_EQ(0, footer->controls.Count());
    EXPECT_EQ(0, footer->height.Int());
    w.grid.SelectRowRange(0, 0);
    w.grid.DeleteSelectedRows();
    EXPECT_EQ((std::vector<std::string>{"4:"}), Sections(d->form));
    EXPECT_EQ(1u, d->surfaces.size());
}

// A report grouped by city, designed from nothing through the tool box, the
// field list, the grouping and sorting window and the sheets; saved, read
// back, previewed and printed: the PDF's pages show a heading per city.
TEST_F(SortingTest, AGroupedReportDesignedFromScratchPrintsItsGroups) {
    setenv("TABULYST_USER_PROFILE", dir.file("user.ini").c_str(), 1);
    // The user profile and the output of the PDF queue are both kept in the test's own directory,
    // so that the run neither reads nor changes the user's settings.
    ASSERT_EQ(0, gpi::SetPdfQueueDirectory(dir.file("pdf")));
    KVFORMDESIGNER* d = Design("Customer list", 1);
    KVDESIGNTOOLSET* tools = DesignToolsOf(d);
    KVSORTWIN& w = Sorting(d);
    auto choose = [&](long item) {
        pm::SendMsg(tools->fieldList.list.hwnd, LM_SELECTITEM, item, TRUE);
        pm::SendMsg(tools->fieldList.hwnd, WM_CONTROL, pm::MPFromShorts(1, LN_ENTER), 0);
        Pump();
    };
    // Like Place, but for any section, as this report needs a control in the group header too.
    auto place = [&](KVFORMSECTION* s, long tool, long left, long top) {
        ClickTool(d, tool);
        POINTL p = formtest::SurfacePoint(d, s, left, top);
        Click(d->SurfaceOf(s)->hwnd, p.x, p.y);
        Pump();
    };
    // A control just placed is selected, so this finds it without knowing its index. It gives null
    // when the section has no selected control.
    auto selectedControl = [&](KVFORMSECTION* s) -> KVFORMCTL* {
        for (KVGLISTITEM* i = s->controls.First(); i; i = i->next)
            if (KVLIST<KVFORMCTL>::DataOf(i)->selected) return KVLIST<KVFORMCTL>::DataOf(i);
        return nullptr;
    };

    ASSERT_EQ(0, TypeField(w, 0, "City")) << GetErrorText();
    ClickCheck(w, 0, 1);
    KVFORMSECTION* header = Nth(d->form, 0);
    ASSERT_EQ(SECTION_GROUPHEADER, header->kind.Int());
    ASSERT_EQ(50, header->height.Int());

    // The placed control stays selected, and the choice in the field list on the next line binds
    // it. The order of the two calls therefore matters.
    place(header, CTL_ENTRY, 5, 5);
    choose(2);   // City
    KVFORMCTL* city = selectedControl(header);
    ASSERT_NE(nullptr, city);
    EXPECT_STREQ("City", city->source.Str());
    // The sheet still follows the header's control here, so this has to come before the next
    // control is placed.
    SetAttribute(tools->attributes, "Width", "150");
    EXPECT_EQ(150, city->width.Int());

    place(Detail(d), CTL_ENTRY, 40, 5);
    choose(1);   // Name
    KVFORMCTL* name = selectedControl(Detail(d));
    ASSERT_NE(nullptr, name);
    EXPECT_STREQ("Name", name->source.Str());

    SaveAnsweringYes(d);
    ASSERT_EQ(0, d->form->GetChanged()) << GetErrorText();

    KVSTRING record;
    ASSERT_EQ(0, db->FindObject(OBJECT_REPORT, "Customer list", record)) << GetErrorText();
    KVFORM* made = nullptr;
    ASSERT_EQ(0, KVFORM::Load(&made, 1, record, db)) << GetErrorText();
    // The report is handed to a unique_ptr at once, so it is freed even when one of the assertions
    // below ends the test early.
    std::unique_ptr<KVFORM> report(made);
    // With the default printer turned off, the report goes to the queue named on the next line,
    // which writes a PDF.
    report->print.defaultPrinter.Int(0);
    report->print.queueName.Str(PDF_QUEUE_NAME);

    // The rows in group order, as the record source delivers them.
    formtest::MEMTABLE table;
    table.columns = {"CustomerID", "Name", "City"};
    table.types = {2, 1, 1};
    // The two rows of Bern stand together. Groups are formed where the value changes from one row
    // to the next, so a table in another order would print a city's heading more than once.
    table.rows = {{"1", "Ada", "Bern"}, {"2", "Bea", "Bern"}, {"3", "Cid", "Oslo"}};
    table.versions.assign(table.rows.size(), 0);
    formtest::MemSource source(&table);
    source.Open();
    KVPREVIEWWINDOW* preview = nullptr;
    ASSERT_EQ(0, KVPREVIEWWINDOW::Open(report.get(), &source, app.hwnd, &preview)) << GetErrorText();
    Pump();
    EXPECT_EQ(1, preview->CurrentPage());
    // The window is destroyed first and the object that belongs to it deleted afterwards.
    preview->frame->Destroy();
    delete preview;

    // Printing gets a source of its own, so it starts at the first row whatever the preview has
    // read.
    formtest::MemSource printed(&table);
    printed.Open();
    std::string pdf;
    ASSERT_EQ(0, PrintReport(report.get(), &printed, {}, nullptr, &pdf)) << GetErrorText();
    const std::string text = dir.file("report.txt");
    ASSERT_EQ(0, formtest::RunProgram({"pdftotext", "-layout", pdf, text}));
    std::ifstream in(text);
    // Words are read one by one and joined by a single space. Line breaks, page breaks and the
    // spaces of the layout thus do not matter, while the order of the words does.
    std::string words, word;
    while (in >> word) words += (words.empty() ? "" : " ") + word;
    // Bern appears once in front of Ada and Bea, and Oslo once in front of Cid: a heading is
    // printed per group and not per row.
    EXPECT_EQ("Bern Ada Bea Oslo Cid", words);
    // For a look at the pages: TBY_KEEP_PDF names where the PDF is copied.
    if (const char* keep = getenv("TBY_KEEP_PDF"))
        std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    unsetenv("TABULYST_USER_PROFILE");
}

TEST_F(SortingTest, MovingTheLastRowToTheTopMakesItTheOutermostGroup) {
    KVFORMDESIGNER* d = Design("Customers");
    KVSORTWIN& w = Sorting(d);
    long row = 0;
    for (const char* f : {"CustomerID", "City", "Name"}) ASSERT_EQ(0, TypeField(w, row++, f));
    ASSERT_EQ((std::vector<std::string>{"3:CustomerID", "3:City", "3:Name", "4:", "5:Name", "5:City", "5:CustomerID"}),
              Sections(d->form));
    // Row 2 is Name, the innermost group. Moved to row 0 it becomes the outermost, so its header
    // goes to the very front and its footer to the very end.
    ASSERT_EQ(0, w.grid.SelectRowRange(2, 2));
    ASSERT_EQ(0, w.grid.MoveSelectedRows(0));
    EXPECT_EQ((std::vector<std::string>{"3:Name", "3:CustomerID", "3:City", "4:", "5:City", "5:CustomerID", "5:Name"}),
              Sections(d->form));
    // The design's windows follow the sections' order.
    for (size_t i = 0; i < d->surfaces.size(); ++i) EXPECT_EQ(Nth(d->form, static_cast<long>(i)), d->surfaces[i]->section);
    // And a window opened again reads the groups in their new order.
    KVSTRING cell;
    w.grid.GetCell(0, 0, cell);
    EXPECT_STREQ("Name", cell.Str());
    // The outermost header, 0, belongs to the last footer, 6, and the innermost header, 2, to the
    // footer right after the detail, 4. The pairs lie mirrored around section 3.
    EXPECT_EQ(Nth(d->form, 6), KVSORTWIN::MatchingFooter(d->form, Nth(d->form, 0)));
    EXPECT_EQ(Nth(d->form, 4), KVSORTWIN::MatchingFooter(d->form, Nth(d->form, 2)));

    // Where the window was left is where the next designer opens it.
    ASSERT_EQ(0, w.frame->SetPos(200, 250, 380, 160));
    Pump();
    // The place is kept as edges and not as a size: 200 + 380 = 580 for the right one and 250 +
    // 160 = 410 for the upper one.
    const RECTL r = app.floatingWindowRects[FLOATING_SORTING];
    EXPECT_EQ((std::vector<long>{200, 250, 580, 410}), (std::vector<long>{r.xLeft, r.yBottom, r.xRight, r.yTop}));
}

} // namespace

namespace {

TEST_F(DesignToolsTest, ToolWindowsStayForTheirOwnActivationAndHideForAnother) {
    KVFORMDESIGNER* d = Design("Customers");
    KVDESIGNTOOLSET* t = DesignToolsOf(d);
    // A tool window counts as shown when it has a frame and that frame is visible. Testing the
    // frame first keeps a window that was never made from being queried.
    auto shown = [](KVWINDOW& w) { return w.frame && pm::IsWindowVisible(w.frame->hwnd) != 0; };
    ASSERT_TRUE(shown(t->toolbox) && shown(t->attributes) && shown(t->fieldList));
    // Activating the sheet takes the activation away from the designer's own frame. The other tool
    // windows have to stay, or the sheet could not be used beside them.
    t->attributes.frame->Activate();
    Pump();
    EXPECT_TRUE(shown(t->toolbox) && shown(t->fieldList));
    // A window that belongs neither to the designer nor to its tools. Activating it hides the tool
    // windows, and activating the designer's frame brings them back.
    KVWINDOW other;
    ASSERT_EQ(0, other.CreateStdWindow(app.hwnd, WS_VISIBLE, FCF_TITLEBAR, nullptr, "Other", 0, 300, 300, 100, 80));
    other.frame->Activate();
    Pump();
    EXPECT_FALSE(shown(t->toolbox) || shown(t->attributes) || shown(t->fieldList));
    d->Frame()->Activate();
    Pump();
    EXPECT_TRUE(shown(t->toolbox) && shown(t->attributes) && shown(t->fieldList));
    // The window is destroyed before the local object that stands for it goes out of scope.
    other.frame->Destroy();
}

} // namespace
