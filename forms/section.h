// The sections (bands) of forms and reports: KVFORMSECTION, its stored
// attributes and its control list, and the factories of the fifteen control
// kinds.  Layer: forms; calls foundation.
//
// Order of a form's sections (kept by KVFORM::AddSection and
// AddGroupHeaderFooter, checked when a stored form is read): kinds
// ascending, 1 header, 2 page header, all 3s (group headers), 4 Detail, all
// 5s (group footers), 6 page footer, 7 footer; only group headers and
// footers repeat.  The i-th group header from the top pairs with the i-th
// group footer from the bottom: the first header and the last footer are the
// outermost group.  Kind 8, the record-selector strip, exists only at run
// time and is owned by the section it accompanies.
#pragma once

#include "foundation/datatype.h"
#include "foundation/glist.h"
#include "foundation/window.h"
#include "forms/ctl.h"

class KVFORM;

// SectionKind.
enum SectionKind : long {
    SECTION_HEADER = 1,
    SECTION_PAGEHEADER = 2,
    SECTION_GROUPHEADER = 3,
    SECTION_DETAIL = 4,
    SECTION_GROUPFOOTER = 5,
    SECTION_PAGEFOOTER = 6,
    SECTION_FOOTER = 7,
    SECTION_SELECTOR = 8,   // run-time only
};

// Fields of a section record before its control count.
constexpr int SECTION_FIELD_COUNT = 18;

// The title of a kind's attribute sheet ("Detail Section", ...); "" for kind
// 8 and codes that are no kind.
const char* SectionKindTitle(long kind);

class KVFORMSECTION : public KVWINDOW {
public:
    // Kind and height are the creator's to set; the other attributes empty,
    // the back colour 0.
    KVFORMSECTION();
    // Deletes the record-selector strip, then every control in list order,
    // then the window.
    ~KVFORMSECTION() override;

    // ---- Controls -------------------------------------------------------------------
    // The factory of every kind: a control of kind with its defaults, named
    // name (made unique in the form first: KVFORM::MakeUniqueControlName),
    // at left, top with width and height, appended to the section's list.
    // 803 "Invalid control type." for a code that is no ControlKind, 99 out
    // of memory; on failure *out is null and the section unchanged.
    long AddControl(KVFORMCTL** out, long kind, const char* name, long left, long top, long width, long height);
    // AddControl for one kind, then the kind's own settings:
    //   static        caption; Tab stop 0, Border style 0, Back style 1, Font weight 7
    //   entry, MLE    source, length
    //   button        caption; Back style 1, Back colour 15, Border style 0,
    //                 font "System Proportional" 10
    //   toggle button caption, source; as a button
    //   check box, radio button   Back style 1, Border style 0
    //   list box      Length 255;  combo box  List rows 4, Length 255
    //   spin button   Back style 1, Border style 0, Length 255
    //   group box     Back style 1, Tab stop 0, Length 255
    //   subform       Can grow 1, Can shrink 1
    //   line, box     Tab stop 0
    long AddStatic(KVFORMCTL** out, const char* name, long left, long top, long width, long height, const char* caption);
    long AddEntry(KVFORMCTL** out, const char* name, long left, long top, long width, long height, const char* source,
                  long length);
    long AddMLE(KVFORMCTL** out, const char* name, long left, long top, long width, long height, const char* source,
                long length);
    long AddButton(KVFORMCTL** out, const char* name, long left, long top, long width, long height, const char* caption);
    long AddToggleButton(KVFORMCTL** out, const char* name, long left, long top, long width, long height,
                         const char* caption, const char* source);
    long AddCheckBox(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddRadioButton(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddListBox(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddComboBox(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddSpinButton(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddGroupBox(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddSubform(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddBitmap(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddLine(KVFORMCTL** out, const char* name, long left, long top, long width, long height);
    long AddBox(KVFORMCTL** out, const char* name, long left, long top, long width, long height);

    // Appends a control made elsewhere (KVFORMCTL::Make) to the list as it
    // is, name included; 99 when the list entry cannot be made (the control
    // is then the caller's still).
    long AppendControl(KVFORMCTL* control);

    // The first control whose Name equals name (without regard to case), or
    // null.
    KVFORMCTL* FindControl(const char* name) const;
    // The first control whose form-view window exists and has that id, or
    // null.
    KVFORMCTL* FindControlByWindowId(unsigned long id) const;

    // ---- The section window (section_window.cpp) ---------------------------
    // Makes the section window in the form's client window (hidden until
    // shown) and the windows of its controls but subform controls.
    long Create();
    // Paints, passes control notifications to the editing operations below,
    // runs a command button's On push and turns Tab and Shift+Tab into the
    // tab order.
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // The section's height in pixels.
    long PixelHeight() const;
    // Places the section (top-down in the form's client); a section with a
    // record-selector strip is that much narrower and further right, the
    // strip (0.24 inch wide) at its left.
    long Place(long x, long y, long cx, long cy);
    // Shows or hides the section with its strip.
    long ShowRow();
    long HideRow();
    // Puts the section and its strip under every other window of the form,
    // so that a continuous row cut by the bottom lies under the footer.
    void LowerRow();
    // The mark of a Detail row's selector: "*" the new record, the
    // current-record triangle, or none; and its selected look.
    long SetMark(const char* mark);
    long SetSelected(bool selected);

    // ---- Editing at run time (section_edit.cpp) ------------------------------
    // A change typed into a control's window: read-only controls refuse it
    // ("Column is read-only."), the first change of a record runs Begin
    // insert or Begin update and locks an existing record; then the control
    // is dirty.
    long ControlChanged(KVFORMCTL* control);
    // A click on a toggle button, check box or radio button: its option
    // group's member checked, the others unchecked (the group dirty), or
    // the control itself dirty.
    long ControlClicked(KVFORMCTL* control);
    // Makes a control current: the current one is committed first (moving
    // inside one option group commits nothing); a control without Tab stop
    // is not made current.  Null: none.
    long SetCurrentControl(KVFORMCTL* control);
    // Commits the current control: its window's text is validated (Allow
    // null, the validation rule with the typed value as a literal, a combo
    // box limited to its list), becomes its value, and the record is
    // modified; a refusal sets the form's cancelEvent and keeps the typed
    // text.  Then On exit.
    long UpdateCurrentControl();
    // Tab order within the section.
    long NextControl();
    long PrevControl();
    long FocusFirstControl();
    long FocusLastControl();
    // Ctrl+Tab and Ctrl+Shift+Tab: in a form shown as a subform, the next or
    // previous control of the parent form after the subform control that
    // shows it; otherwise NextControl or PrevControl here.
    long TabForward();
    long TabBackward();
    // F6 and Shift+F6: the first (last) tab stop of the next (previous)
    // section the form shows that has one, cyclically; a single section
    // keeps to its own.  802 for a section not in the form.
    long FocusNextSection();
    long FocusPrevSection();
    // The group box named by a member's In group, in this section, or null.
    KVFORMCTL* OptionGroupOf(const KVFORMCTL* member) const;

    // Pointers to the 18 stored attributes in record order.
    void RecordFields(KVSTRING* fields[SECTION_FIELD_COUNT]);

    // ---- Stored attributes, in declared order (the record's order) ----------
    KVNUMBER kind;              // SectionKind 1 to 7
    KVSTRING groupField;        // group headers: the column or expression that starts a group
    KVNUMBER reserved3;
    KVSTRING reserved4;
    KVNUMBER shown;             // 1: the designer shows the group header (footer)
    KVNUMBER descending;        // the group sorts descending
    KVNUMBER reserved7;
    KVNUMBER reserved8;
    KVSTRING onFormat;          // report engine events
    KVSTRING onPrint;
    KVNUMBER reserved11;
    KVNUMBER reserved12;
    KVNUMBER reserved13;
    KVNUMBER reserved14;
    KVNUMBER reserved15;
    KVNUMBER height;            // hundredths of an inch
    KVNUMBER borderStyle;       // 0 none, 1 normal, 2 raised, 3 sunken
    KVNUMBER backColor;         // colour index

    // ---- Run-time members ------------------------------------------------------
    KVFORM* form = nullptr;                  // the owning form
    KVFORMCTL* currentControl = nullptr;
    KVLIST<KVFORMCTL> controls;              // owned
    KVFORMSECTION* selectorStrip = nullptr;  // kind 8, owned
    KVFORMSECTION* parentSection = nullptr;  // of a strip
    KVSTRING groupValue;                     // report engine
    long passPosition = 0;                   // report engine: pass-1 read position
    long laidOutHeight = 0;
    long updating = 0;
};

// Checks the text typed into a control as its next value (Allow null, then
// the validation rule with the text as a value of the control's type); a
// refusal is shown and leaves *holds false.  Form view and the spreadsheet
// view check a cell alike.
long CheckControlText(KVFORM* form, KVFORMCTL* target, const KVSTRING& text, bool* holds);
