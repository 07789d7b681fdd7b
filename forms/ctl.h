// The controls of forms and reports: KVFORMCTL, the stored attributes and
// run-time state every control has, and its fifteen kind classes, one per
// ControlKind.  Layer: forms; calls foundation.
//
// A control lives in one section (forms/section.h), which owns it.  Each
// kind class adds exactly two window objects, which it owns: the window of
// the form view and the window of the spreadsheet view.  The kind's own
// operations (making its window, showing and reading its value, drawing it
// in the designer) live in the kind's file, ctl_<kind>.cpp; what all kinds
// share lives in ctl.cpp.
//
// Stored attributes are values: text attributes KVSTRING, numbers KVNUMBER,
// "empty" the null value (which reads as 0 where a number is needed).
// Geometry is in hundredths of an inch, Left and Top from the section's
// top-left corner.  The record layout of a control (forms/form.h) takes the
// attributes in declared order but for one: `reserved25` is written between
// `reserved17` and `format` (RecordFields gives that order).
#pragma once

#include "foundation/bitmapwin.h"
#include "foundation/button.h"
#include "foundation/combobox.h"
#include "foundation/datatype.h"
#include "foundation/listbox.h"
#include "foundation/utility.h"
#include "foundation/window.h"

class KVFORM;
class KVFORMSECTION;

// ControlKind.  Codes 10, 11, 12 and 14 are no kinds.
enum ControlKind : long {
    CTL_STATIC = 1,
    CTL_ENTRY = 2,
    CTL_BUTTON = 3,
    CTL_TOGGLEBUTTON = 4,
    CTL_CHECKBOX = 5,
    CTL_RADIOBUTTON = 6,
    CTL_LISTBOX = 7,
    CTL_COMBOBOX = 8,
    CTL_SPINBUTTON = 9,
    CTL_GROUPBOX = 13,
    CTL_SUBFORM = 15,
    CTL_BITMAP = 16,
    CTL_LINE = 17,
    CTL_BOX = 18,
    CTL_MLE = 19,
};

// The kinds in code order (for loops over every kind).
constexpr long CONTROL_KINDS[] = {CTL_STATIC,    CTL_ENTRY,     CTL_BUTTON,   CTL_TOGGLEBUTTON, CTL_CHECKBOX,
                                  CTL_RADIOBUTTON, CTL_LISTBOX, CTL_COMBOBOX, CTL_SPINBUTTON,   CTL_GROUPBOX,
                                  CTL_SUBFORM,   CTL_BITMAP,    CTL_LINE,     CTL_BOX,          CTL_MLE};
constexpr int CONTROL_KIND_COUNT = sizeof CONTROL_KINDS / sizeof CONTROL_KINDS[0];

// Error codes of forms (texts in the string table).
constexpr long ERR_INVALID_SECTION_TYPE = 800;   // "Invalid section type."
constexpr long ERR_SECTION_EXISTS = 801;         // "Section already exists."
constexpr long ERR_SECTION_NOT_FOUND = 802;      // "Section not found."
constexpr long ERR_INVALID_CONTROL_TYPE = 803;   // "Invalid control type."

// Fields of a control record after its kind code.
constexpr int CONTROL_FIELD_COUNT = 65;
// Longest control name, in characters (names come from records and the
// attribute sheet; both are held to it).
constexpr unsigned long CONTROL_NAME_MAX = 64;

// Colour indexes of the default colour table that defaults name.
constexpr long CLR_BACKGROUND_INDEX = 0;
constexpr long CLR_NEUTRAL_INDEX = 7;
constexpr long CLR_PALEGRAY_INDEX = 15;
// Text alignment of controls.
constexpr long ALIGN_LEFT = 0;
constexpr long ALIGN_CENTRE = 256;
constexpr long ALIGN_RIGHT = 512;

// True for the codes of ControlKind.
bool IsControlKind(long code);
// The title of a kind's attribute sheet ("Static", "Text", ...; "Subreport"
// for a subform control of a report); "" for a code that is no kind.
const char* ControlKindTitle(long code, bool inReport);

class KVFORMCTL {
public:
    // Every attribute at its default; no section.
    KVFORMCTL();
    // The kind class's two window objects go first, with their windows
    // (a subform's frame inside its container goes with it and its object
    // knows), then the loaded subform and the values.
    virtual ~KVFORMCTL();
    KVFORMCTL(const KVFORMCTL&) = delete;
    KVFORMCTL& operator=(const KVFORMCTL&) = delete;

    // Makes a control of a kind (its defaults, an empty name) into *out;
    // 803 "Invalid control type." for a code that is no kind, 99 out of
    // memory.  The factory of KVFORMSECTION::AddControl.
    static long Make(long kind, KVFORMCTL** out);

    // ---- The virtual operations, in slot order -----------------------------
    // The kind code.
    virtual long Type() const = 0;
    // Makes the control's form-view window in its section's window.
    virtual long Create() = 0;
    // Draws the control in the designer on a presentation space.  The base
    // draws nothing and succeeds.
    virtual long DrawDesign(HPS hps);
    // The form-view and spreadsheet window objects of the kind.
    virtual KVWINDOW* FormWindow() = 0;
    virtual KVWINDOW* GridWindow() = 0;
    // Shows `value` in the form-view window (through its SetText).
    virtual long ShowValue();
    // The form-view window's present text.
    virtual long GetText(KVSTRING& out);
    // Colours and font as presentation parameters of the window.  The base
    // sets none yet and succeeds.
    virtual long ApplyPresParams();

    // ---- Geometry ----------------------------------------------------------------
    // The control's rectangle in its section window, in pixels, origin at
    // the window's bottom-left corner, right and top inclusive, by the
    // application's resolution: px(u, r) = the integer part of
    // (u * r / 100 + 0.5); left = px(Left, rx), right = left + px(Width - 1,
    // rx), top = px(section Height - 1, ry) - px(Top, ry), bottom = top -
    // px(Height - 1, ry).  Without a section the section height counts as 0.
    long GetPixelRect(RECTL* rect) const;

    // ---- The record ---------------------------------------------------------------
    // Pointers to the 65 stored attributes in record order.
    void RecordFields(KVSTRING* fields[CONTROL_FIELD_COUNT]);

    // ---- Stored attributes, in declared order -------------------------------
    KVSTRING name;              // unique within the form
    KVSTRING caption;           // label of statics, buttons, toggle buttons
    KVSTRING source;            // bound column, "=" expression, or a subform control's form name
    KVNUMBER rowSourceType;     // 0 table/query, 1 value list, 2 field list
    KVSTRING rowSource;
    KVNUMBER columnCount;
    KVSTRING reserved7;
    KVSTRING columnWidths;      // ';'-separated
    KVNUMBER boundColumn;
    KVNUMBER listRows;          // rows of a combo box's drop-down list
    KVNUMBER listWidth;
    KVNUMBER limitToList;       // 1 yes, 0 no
    KVNUMBER lineSlant;         // 0 '/', 1 '\' (lines)
    KVNUMBER reserved14;
    KVNUMBER reserved15;
    KVSTRING optionValue;       // what a member of an option group stands for
    KVSTRING reserved17;
    KVSTRING format;            // display format
    KVNUMBER length;            // longest text
    KVNUMBER decimalPlaces;
    KVNUMBER allowNull;         // 1 yes, 0 no
    KVSTRING statusBarText;
    KVSTRING validationRule;
    KVSTRING validationText;
    KVNUMBER reserved25;
    KVNUMBER reserved26;
    KVNUMBER reserved27;
    KVSTRING subformLinkFields;
    KVSTRING formLinkFields;
    KVSTRING beforeUpdate;      // events
    KVSTRING afterUpdate;
    KVNUMBER reserved32;
    KVNUMBER reserved33;
    KVSTRING onPush;
    KVSTRING onEnter;
    KVSTRING onExit;
    KVSTRING onDoubleClick;
    KVSTRING defaultValue;      // a literal for new records, never evaluated
    KVNUMBER reserved39;        // 1
    KVNUMBER reserved40;
    KVNUMBER tabStop;           // 1 yes, 0 no
    KVNUMBER reserved42;
    KVNUMBER reserved43;
    KVNUMBER reserved44;
    KVNUMBER canGrow;           // reports: 1 yes, 0 no
    KVNUMBER canShrink;
    KVNUMBER gridWidth;         // the control's column width in the spreadsheet view
    KVNUMBER left;
    KVNUMBER top;
    KVNUMBER width;
    KVNUMBER height;
    KVNUMBER backStyle;         // 0 opaque, 1 clear
    KVNUMBER backColor;         // colour index
    KVNUMBER borderStyle;       // 0 none, 1 normal, 2 raised, 3 sunken
    KVNUMBER borderColor;
    KVNUMBER reserved56;        // 1
    KVNUMBER foreColor;
    KVSTRING fontName;
    KVNUMBER fontSize;          // points
    KVNUMBER fontWeight;        // 6 or more draws bold
    KVNUMBER italic;
    KVNUMBER underline;
    KVNUMBER alignment;         // ALIGN_*
    KVSTRING inGroup;           // the option group (a group box's Name) of a member
    KVNUMBER reserved65;

    // ---- Run-time members -----------------------------------------------------
    KVFORMSECTION* section = nullptr;   // the section that owns the control
    KVFORM* subform = nullptr;          // the loaded subform or subreport (kind 15); owned
    long selected = 0;                  // designer
    long tabNumber = 0;
    long movedInDrag = 0;
    PFNWP oldWindowProc = nullptr;      // the procedure its subclassed window had
    long dirty = 0;                     // the value changed since it was shown
    long printerFont = 0;               // the printer font id
    long evalState = 0;                 // 0 not evaluated, 1 being evaluated, 2 evaluated
    long forwardReference = 0;
    RECTL layout = {};                  // laid-out rectangle (report engine)
    long growth = 0;
    KVSTRING* value = nullptr;          // the current value; owned
    KVSTRING* savedValue = nullptr;     // for undo; owned
    KVSTRING* gridValue = nullptr;      // the spreadsheet's value; owned
    long readOnly = 0;
};

// The fifteen kinds.  Each returns its code, its two windows, and has its
// own Create (ctl_<kind>.cpp).
#define KV_FORM_CONTROL_KIND(CLASS, CODE, FORMWIN, GRIDWIN)          \
    class CLASS : public KVFORMCTL {                                   \
    public:                                                            \
        long Type() const override { return CODE; }                    \
        long Create() override;                                        \
        KVWINDOW* FormWindow() override { return &formWindow; }        \
        KVWINDOW* GridWindow() override { return &gridWindow; }        \
        FORMWIN formWindow;                                            \
        GRIDWIN gridWindow;                                            \
    }

// The window of a subform control: the container the subform opens in.
class KVSUBFORMWIN : public KVWINDOW {
public:
    // Paints itself in the window colour; the subform's frame covers it.
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

KV_FORM_CONTROL_KIND(KVFORMSTATIC, CTL_STATIC, KVWINDOW, KVWINDOW);
KV_FORM_CONTROL_KIND(KVFORMENTRY, CTL_ENTRY, KVWINDOW, KVWINDOW);
KV_FORM_CONTROL_KIND(KVFORMMLE, CTL_MLE, KVWINDOW, KVWINDOW);
KV_FORM_CONTROL_KIND(KVFORMBUTTON, CTL_BUTTON, KVBUTTON, KVWINDOW);
KV_FORM_CONTROL_KIND(KVFORMTOGGLEBUTTON, CTL_TOGGLEBUTTON, KVTOGGLEBUTTON, KVCHECKBOX);
KV_FORM_CONTROL_KIND(KVFORMCHECKBOX, CTL_CHECKBOX, KVCHECKBOX, KVCHECKBOX);
KV_FORM_CONTROL_KIND(KVFORMRADIOBUTTON, CTL_RADIOBUTTON, KVRADIOBUTTON, KVCHECKBOX);
KV_FORM_CONTROL_KIND(KVFORMLISTBOX, CTL_LISTBOX, KVLISTBOX, KVCOMBOBOX);
KV_FORM_CONTROL_KIND(KVFORMCOMBOBOX, CTL_COMBOBOX, KVCOMBOBOX, KVCOMBOBOX);
KV_FORM_CONTROL_KIND(KVFORMSPINBUTTON, CTL_SPINBUTTON, KVWINDOW, KVWINDOW);
KV_FORM_CONTROL_KIND(KVFORMSUBFORM, CTL_SUBFORM, KVSUBFORMWIN, KVWINDOW);
KV_FORM_CONTROL_KIND(KVFORMBITMAP, CTL_BITMAP, KVBITMAPWIN, KVWINDOW);
KV_FORM_CONTROL_KIND(KVFORMLINE, CTL_LINE, KVWINDOW, KVWINDOW);
KV_FORM_CONTROL_KIND(KVFORMBOX, CTL_BOX, KVWINDOW, KVWINDOW);

#undef KV_FORM_CONTROL_KIND

// The group box holds its option group's value: the Option value of its
// checked member (ctl_groupbox.cpp).
class KVFORMGROUPBOX : public KVFORMCTL {
public:
    long Type() const override { return CTL_GROUPBOX; }
    long Create() override;
    KVWINDOW* FormWindow() override { return &formWindow; }
    KVWINDOW* GridWindow() override { return &gridWindow; }
    long ShowValue() override;
    long GetText(KVSTRING& out) override;
    KVWINDOW formWindow;
    KVWINDOW gridWindow;
};

// The largest measure (position or size, hundredths of an inch) that a
// form, section or control is given: 1000 inches.  A stored record with a
// larger one (damage, or another program's record) is read with this one.
constexpr long kUnitsLimit = 100000;
// A stored measure within -kUnitsLimit to kUnitsLimit; another is set to the
// nearer end.  Text that is no number is left as it is (it reads as 0).
void KeepMeasureInRange(KVNUMBER& measure);

// Hundredths of an inch in pixels by the application's resolution, x
// (vertical false) or y: the integer part of units * r / 100 + 0.5, the
// units first kept within kUnitsLimit either way.
long UnitsToPx(long units, bool vertical);

// Makes a control's form-view window object `window` in its section's
// window at the control's place (top-down), owned by the section window,
// visible, with the control's presentation parameters: of className (null:
// the program's class, for the toolkit's own controls).
long CreateControlWindow(KVFORMCTL* control, KVWINDOW* window, const char* className, const char* text, ULONG style);
// True when the control is the current control of its form's active
// section.
bool IsCurrentControl(const KVFORMCTL* control);
