// The designer's tool box, field list and attribute sheets.  Layer: forms;
// calls shell, foundation and platform/pm.
#include "forms/formdesigner_tools.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "data/query.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/pm/button.h"
#include "platform/pm/frame.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/resource.h"
#include "shell/database.h"
#include "shell/tabulyst.h"

namespace {

// Builds the floating tool windows around a form or report design and turns what the user does in
// them into calls and messages to the designer. One set of windows is kept per designer, created
// or hidden from the form's own shown flags, and found again by the designer's address. The
// attribute sheet is filled from tables of rows whose actions check or adjust a typed value and
// then post a message to the designer. The tool box and the field list call the designer directly.
// g_columns, shared by the field list and DesignSourceColumns, supplies the column names of a
// record source and must be set before either can list anything.
DESIGNCOLUMNS g_columns = nullptr;

// One button of the tool box. The id also finds its picture and, with 1000 added, becomes the id
// of its child window; x and y count from the top-left corner.
struct TOOLDEF {
    long id, x, y, width;
    const char* caption;   // shown when the tool has no picture
    const char* description;
};
// The grid is two columns of 27 units, with Ptr and Lock taking the full 54. The last row starts
// at 216 and is 27 high, so the tools need 243; KVTOOLBOX::Create has 54 and 243 written into its
// default size, so a new row here must be matched there.
constexpr TOOLDEF kTools[] = {
    {TOOL_POINTER, 0, 0, 54, "Ptr", "Pointer tool for selecting, moving, and sizing controls"},
    {CTL_STATIC, 0, 27, 27, "Aa", "Static control for displaying simple text strings"},
    {CTL_ENTRY, 27, 27, 27, "ab", "Text control for displaying data"},
    {CTL_MLE, 0, 54, 27, "ML", "Multi-line text control for long text data"},
    {CTL_BUTTON, 27, 54, 27, "Bn", "Button control for getting commands from user"},
    {CTL_TOGGLEBUTTON, 0, 81, 27, "Tg", "Toggle button control for True/False data"},
    {CTL_CHECKBOX, 27, 81, 27, "Ck", "Checkbox control for True/False data"},
    {CTL_RADIOBUTTON, 0, 108, 27, "Rd", "Radio button control for True/False data"},
    {CTL_LISTBOX, 27, 108, 27, "Ls", "List box control to allow user to select from list"},
    {CTL_COMBOBOX, 0, 135, 27, "Cb", "Combo box control to allow user to enter or select from list"},
    {CTL_GROUPBOX, 27, 135, 27, "Gp", "Group box control to allow user to select one of a group of controls"},
    {CTL_SUBFORM, 0, 162, 27, "Sf", "Subform/Subreport control for imbedding a form or report"},
    {CTL_BITMAP, 27, 162, 27, "Bm", "Bitmap control for displaying pictures"},
    {CTL_LINE, 0, 189, 27, "Ln", "Line control for displaying lines"},
    {CTL_BOX, 27, 189, 27, "Bx", "Box control for displaying boxes"},
    {TOOL_LOCK, 0, 216, 54, "Lock", "Lock tool keeps selected tool active until another tool selected"},
};

// Reads the window's user word as a KVWINDOW pointer, so it may only be given windows that keep
// one there, or nothing. A window of another class yields null, which the callers test for.
KVFORMDESIGNER* DesignerOfWindow(HWND hwnd) {
    return dynamic_cast<KVFORMDESIGNER*>(reinterpret_cast<KVWINDOW*>(pm::QueryWindowULong(hwnd, QWL_USER)));
}

// ---- The sheets' after-change actions ---------------------------------------------------

long Notify(HWND owner, long what) {
    // The message is posted, so the designer handles it after the sheet's action has returned.
    // Without a designer nothing is sent and the edit is still accepted, since the result is 0
    // either way.
    if (KVFORMDESIGNER* d = DesignerOfWindow(owner)) d->PostMsg(WM_ATTRIBUTECHANGED, what, 0);
    return 0;
}
long Changed(HWND owner, KVSTRING&) { return Notify(owner, ATTR_CHANGED); }
long Redraw(HWND owner, KVSTRING&) { return Notify(owner, ATTR_REDRAW); }
long Source(HWND owner, KVSTRING&) { return Notify(owner, ATTR_SOURCE); }

// Gives the selected control only when there is exactly one across all sections; none and several
// both give null.
KVFORMCTL* OnlySelected(KVFORMDESIGNER* d) {
    KVFORMCTL* only = nullptr;
    for (const auto& s : d->surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next)
            if (KVLIST<KVFORMCTL>::DataOf(i)->selected) {
                // A second selected control settles the answer, so the search ends here.
                if (only) return nullptr;
                only = KVLIST<KVFORMCTL>::DataOf(i);
            }
    return only;
}

// Action of the Name row. An invalid name is refused with its error code; a name already taken is
// replaced in place through text, so the user ends up with a generated one.
long Name(HWND owner, KVSTRING& text) {
    KVFORMDESIGNER* d = DesignerOfWindow(owner);
    if (long rc = ValidateObjectName(text)) return rc;
    if (!d) return 0;
    // The control being named must not clash with itself. When self is null, because no control or
    // more than one is selected, all controls are compared.
    KVFORMCTL* self = OnlySelected(d);
    // Another control of that name makes it "Field" and the next number.
    bool clash = false;
    for (const auto& s : d->surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            // Names that differ only in case count as the same, so "Total" clashes with "TOTAL".
            if (c != self && strcasecmp(c->name.Str(), text.Str()) == 0) clash = true;
        }
    if (clash) {
        KVSTRING fresh;
        // If no unique name can be made, the error is returned before text is touched and no
        // redraw is posted.
        if (long rc = d->form->MakeUniqueControlName(fresh)) return rc;
        text.Str(fresh.Str());
    }
    return Notify(owner, ATTR_REDRAW);
}

KVFORMSECTION* SelectedSection(KVFORMDESIGNER* d) {
    for (const auto& s : d->surfaces)
        if (s->selected) return s->section;
    return nullptr;
}

// Action of a section's Height row. It works on the section selected in the designer, not on one
// handed to it, and does nothing when none is selected.
long Height(HWND owner, KVSTRING& text) {
    KVFORMDESIGNER* d = DesignerOfWindow(owner);
    KVFORMSECTION* s = d ? SelectedSection(d) : nullptr;
    if (!s) return 0;
    // Text that does not start with a number reads as 0, which the loop then raises to the height
    // the controls need.
    long v = atol(text.Str());
    for (KVGLISTITEM* i = s->controls.First(); i; i = i->next) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        // A section may not become shorter than its lowest control edge. Typing 50 with a control
        // at top 40 and height 30 gives 70.
        v = std::max(v, c->top.Int() + c->height.Int());
    }
    text.Int(v);
    return Notify(owner, ATTR_LAYOUT);
}

// Action of the Section width row. The width is shared by all sections, so the controls of every
// surface are measured, not just those of the selected section.
long Width(HWND owner, KVSTRING& text) {
    KVFORMDESIGNER* d = DesignerOfWindow(owner);
    if (!d) return 0;
    long v = atol(text.Str());
    for (const auto& s : d->surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            // The right edge of a control is left plus width: typing 150 with a control at left
            // 100 and width 80 gives 180.
            v = std::max(v, c->left.Int() + c->width.Int());
        }
    text.Int(v);
    return Notify(owner, ATTR_LAYOUT);
}

// ---- Rows ---------------------------------------------------------------------------------

constexpr const char* kYesNo = "1;Yes;0;No";

// The fixed part of a sheet row, without the value it edits. choices holds value;text pairs
// separated by semicolons, or null for a row typed freely.
struct ROW {
    const char* label;
    const char* choices;
    long minimum, maximum, nullable, textLimit;
    KVATTRVALIDATE action;
};

// Passes a row to the sheet, turning a null list into an empty string. The flag after the list is
// 1 exactly when there is one; the form's Source row needs a list with flag 0 and therefore calls
// AddAttr itself.
void Add(KVATTRWIN* sheet, KVSTRING* value, const ROW& r) {
    sheet->AddAttr(r.label, value, r.choices ? r.choices : "", r.choices ? 1 : 0, r.minimum, r.maximum, r.nullable,
                   r.textLimit, r.action);
}

void SetTitle(KVATTRWIN* sheet, const char* title) {
    if (sheet->frame) sheet->frame->SetText(title);
}

// The control rows by label: the attribute, the list, the limits, the action.
struct CONTROLROW {
    const char* label;
    // Returns a reference to the attribute inside the given control, so one table serves all
    // controls and the sheet gets the address of the real value.
    KVSTRING& (*member)(KVFORMCTL*);
    const char* choices;
    long minimum, maximum, nullable, textLimit;
    KVATTRVALIDATE action;
};

// A lambda without captures converts to the plain function pointer that CONTROLROW holds.
#define MEMBER(m) [](KVFORMCTL* c) -> KVSTRING& { return c->m; }

// Labels are the keys that KindRows uses, so a label changed here must be changed there too.
// Several labels may share one attribute: "Source", "Subform name" and "Subreport name" all edit
// source, which lets the wording follow the kind of control and document.
const CONTROLROW kControlRows[] = {
    {"Caption", MEMBER(caption), nullptr, 0, 0, 1, 128, Redraw},
    {"Source", MEMBER(source), nullptr, 0, 0, 1, 254, Redraw},
    {"Subform name", MEMBER(source), nullptr, 0, 0, 1, 254, Redraw},
    {"Subreport name", MEMBER(source), nullptr, 0, 0, 1, 254, Redraw},
    {"Form link fields", MEMBER(formLinkFields), nullptr, 0, 0, 1, 128, Changed},
    {"Report link fields", MEMBER(formLinkFields), nullptr, 0, 0, 1, 128, Changed},
    {"Subform link fields", MEMBER(subformLinkFields), nullptr, 0, 0, 1, 128, Changed},
    {"Subreport link fields", MEMBER(subformLinkFields), nullptr, 0, 0, 1, 128, Changed},
    {"Format", MEMBER(format), nullptr, 0, 0, 1, 64, Changed},
    {"Length", MEMBER(length), nullptr, 0, 32766, 1, 5, Changed},
    {"Decimal places", MEMBER(decimalPlaces), nullptr, 0, 16, 1, 2, Changed},
    {"Default value", MEMBER(defaultValue), nullptr, 0, 0, 1, 254, Changed},
    {"Allow null", MEMBER(allowNull), kYesNo, 0, 0, 1, 32, Changed},
    {"Status bar text", MEMBER(statusBarText), nullptr, 0, 0, 1, 254, Changed},
    {"Validation rule", MEMBER(validationRule), nullptr, 0, 0, 1, 254, Changed},
    {"Validation text", MEMBER(validationText), nullptr, 0, 0, 1, 254, Changed},
    {"Before update", MEMBER(beforeUpdate), nullptr, 0, 0, 1, 254, Changed},
    {"After update", MEMBER(afterUpdate), nullptr, 0, 0, 1, 254, Changed},
    {"On push", MEMBER(onPush), nullptr, 0, 0, 1, 254, Changed},
    {"On enter", MEMBER(onEnter), nullptr, 0, 0, 1, 254, Changed},
    {"On exit", MEMBER(onExit), nullptr, 0, 0, 1, 254, Changed},
    {"On double click", MEMBER(onDoubleClick), nullptr, 0, 0, 1, 254, Changed},
    {"Tab stop", MEMBER(tabStop), kYesNo, 0, 0, 1, 32, Changed},
    {"Option value", MEMBER(optionValue), nullptr, 0, 0, 1, 32, Changed},
    {"In group", MEMBER(inGroup), nullptr, 0, 0, 1, 64, Changed},
    {"Row source type", MEMBER(rowSourceType), "0;Table/Query;1;Value list;2;Field list", 0, 0, 1, 32, Changed},
    {"Row source", MEMBER(rowSource), nullptr, 0, 0, 1, 254, Changed},
    {"Column count", MEMBER(columnCount), nullptr, 0, 0, 1, 11, Changed},
    {"BoundColumn", MEMBER(boundColumn), nullptr, 0, 0, 1, 11, Changed},
    {"List rows", MEMBER(listRows), nullptr, 0, 0, 1, 11, Changed},
    {"List width", MEMBER(listWidth), nullptr, 0, 0, 1, 11, Changed},
    {"Column widths", MEMBER(columnWidths), nullptr, 0, 0, 1, 128, Changed},
    {"Limit to list", MEMBER(limitToList), kYesNo, 0, 0, 1, 32, Changed},
    {"Can grow", MEMBER(canGrow), kYesNo, 0, 0, 1, 32, Changed},
    {"Can shrink", MEMBER(canShrink), kYesNo, 0, 0, 1, 32, Changed},
    {"Line slant", MEMBER(lineSlant), "0;/;1;\\", 0, 0, 1, 32, Changed},
    {"Left", MEMBER(left), nullptr, 0, 0, 0, 11, Redraw},
    {"Top", MEMBER(top), nullptr, 0, 0, 0, 11, Redraw},
    {"Width", MEMBER(width), nullptr, 0, 0, 0, 11, Redraw},
    {"Height", MEMBER(height), nullptr, 0, 0, 0, 11, Redraw},
};

#undef MEMBER

// Finds the row by exact, case-sensitive label. A label that is not in the table adds nothing and
// reports nothing, so a misspelling in KindRows shows up only as a missing row.
void AddControlRow(KVATTRWIN* sheet, KVFORMCTL* c, const std::string& label) {
    for (const CONTROLROW& r : kControlRows)
        if (label == r.label) {
            sheet->AddAttr(r.label, &r.member(c), r.choices ? r.choices : "", r.choices ? 1 : 0, r.minimum, r.maximum,
                           r.nullable, r.textLimit, r.action);
            return;
        }
}

// The rows of a kind after "Name": "|" separates them; "[F" and "[R" start
// rows for forms or reports only, "]" ends them; "LTWH" is Left, Top,
// Width, Height.
const char* KindRows(long kind) {
    // The form-only rows shared by toggle buttons, check boxes and radio buttons. It carries its
    // own "[F" and "]", so it can be dropped between other rows.
    constexpr const char* kToggleForm =
        "[F|Allow null|Status bar text|Validation rule|Validation text|Before update|After update|On push|On enter|"
        "On exit|Tab stop|]";
    switch (kind) {
    case CTL_STATIC: return "Caption|LTWH";
    case CTL_ENTRY:
        return "Source|Format|Length|Decimal places|Default value|[F|Allow null|Status bar text|Validation rule|"
               "Validation text|Before update|After update|On enter|On exit|On double click|Tab stop|]|LTWH";
    case CTL_MLE:
        return "Source|Format|Length|Decimal places|Default value|[F|Allow null|Status bar text|Validation rule|"
               "Validation text|Before update|After update|On enter|On exit|On double click|Tab stop|]|[R|Can grow|]|"
               "LTWH";
    case CTL_BUTTON: return "Caption|[F|Status bar text|On push|On enter|On exit|Tab stop|]|LTWH";
    case CTL_TOGGLEBUTTON: {
        // The string is static because its characters are returned by pointer and must outlive the
        // call; it is put together once, on first use.
        static const std::string rows = std::string("Caption|Source|Option value|Default value|") + kToggleForm +
                                        "|LTWH|In group";
        return rows.c_str();
    }
    case CTL_CHECKBOX:
    case CTL_RADIOBUTTON: {
        static const std::string rows = std::string("Source|Option value|Default value|") + kToggleForm + "|LTWH|In group";
        return rows.c_str();
    }
    case CTL_LISTBOX:
        return "Source|Row source type|Row source|Column count|Column widths|BoundColumn|Default value|[F|Allow null|"
               "Status bar text|Validation rule|Validation text|Before update|After update|On enter|On exit|"
               "On double click|Tab stop|]|LTWH";
    case CTL_COMBOBOX:
        return "Source|Row source type|Row source|Column count|Column widths|BoundColumn|List rows|List width|"
               "Limit to list|Format|Length|Decimal places|Default value|[F|Allow null|Status bar text|Validation rule|"
               "Validation text|Before update|After update|On enter|On exit|On double click|Tab stop|]|LTWH";
    case CTL_SPINBUTTON: return "Source|Default value|LTWH";
    case CTL_GROUPBOX:
        return "Caption|Source|Default value|[F|Allow null|Status bar text|Validation rule|Validation text|"
               "Before update|After update|Tab stop|]|LTWH";
    case CTL_SUBFORM:
        return "[F|Subform name|Status bar text|Form link fields|Subform link fields|On enter|On exit|Tab stop|]|"
               "[R|Subreport name|Report link fields|Subreport link fields|Can grow|Can shrink|]|LTWH";
    case CTL_BITMAP: return "Source|LTWH";
    case CTL_LINE: return "Line slant|LTWH";
    case CTL_BOX: return "LTWH";
    // A kind without a case of its own can still be placed and sized.
    default: return "LTWH";
    }
}

// Keeps the tool windows of each open designer and carries out what the designer asks of them.
// Show is what creates a set; the other calls look it up and do nothing when the designer has
// none.
class KVSTANDARDTOOLS : public KVDESIGNTOOLWINDOWS {
public:
    // Finds the designer's set, making an empty one only if make is true. The set is held by
    // pointer, and that pointer stays good until Destroy erases the entry.
    KVDESIGNTOOLSET* Of(KVFORMDESIGNER* d, bool make) {
        auto it = sets.find(d);
        if (it != sets.end()) return it->second.get();
        if (!make) return nullptr;
        return (sets[d] = std::make_unique<KVDESIGNTOOLSET>()).get();
    }
    // Brings the windows into line with the form's shown flags. A window is created the first time
    // it is wanted and from then on only shown or hidden, so calling this repeatedly is harmless
    // to what the windows hold.
    void Show(KVFORMDESIGNER* d) override {
        KVDESIGNTOOLSET* t = Of(d, true);
        KVFORM* f = d->form;
        // Creating a window may fail and set an error. The error the caller had before is put back
        // at the end, so trouble with a tool window does not replace it.
        KVSAVEDERROR saved;
        if (f->attributesShown.Int()) {
            if (!t->attributes.hwnd) {
                // A new sheet has no rows yet, so it is filled at once; one that already exists is
                // shown with the rows it has.
                if (t->attributes.Create(d->hwnd) == 0) ShowAttributes(d);
            } else if (t->attributes.frame) {
                t->attributes.frame->Show();
            }
        } else if (t->attributes.frame && t->attributes.frame->hwnd) {
            t->attributes.frame->Hide();
        }
        if (f->fieldListShown.Int()) {
            if (!t->fieldList.hwnd) t->fieldList.Create(d);
            else if (t->fieldList.frame) t->fieldList.frame->Show();
        } else if (t->fieldList.frame && t->fieldList.frame->hwnd) {
            t->fieldList.frame->Hide();
        }
        if (f->sortingShown.Int()) {
            if (!t->sorting.hwnd) t->sorting.Create(d);
            else if (t->sorting.frame) t->sorting.frame->Show();
        } else if (t->sorting.frame && t->sorting.frame->hwnd) {
            t->sorting.frame->Hide();
        }
        // Unlike the others, the tool box is created even when it is not to be shown, so that
        // PointerTool has tools to work on. Its Create ends by showing the frame, which is why the
        // hiding comes afterwards.
        if (!t->toolbox.hwnd) t->toolbox.Create(d);
        if (t->toolbox.frame && t->toolbox.frame->hwnd) {
            if (f->toolboxShown.Int()) t->toolbox.frame->Show();
            else t->toolbox.frame->Hide();
        }
        // The tool windows float above the design.
        for (KVWINDOW* w : {static_cast<KVWINDOW*>(&t->attributes), static_cast<KVWINDOW*>(&t->toolbox),
                            static_cast<KVWINDOW*>(&t->fieldList), static_cast<KVWINDOW*>(&t->sorting)})
            if (w->frame && w->frame->hwnd) pm::SetWindowPos(w->frame->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
        saved.Restore();
    }
    // Leaves the form's shown flags alone, so the next Show brings back the same windows.
    void Hide(KVFORMDESIGNER* d) override {
        KVDESIGNTOOLSET* t = Of(d, false);
        if (!t) return;
        for (KVWINDOW* w : {static_cast<KVWINDOW*>(&t->attributes), static_cast<KVWINDOW*>(&t->toolbox),
                            static_cast<KVWINDOW*>(&t->fieldList), static_cast<KVWINDOW*>(&t->sorting)})
            if (w->frame && w->frame->hwnd) w->frame->Hide();
    }
    // Chooses the sheet from the selection: one control gets its own rows, several controls an
    // empty sheet, a selected section its rows, and no selection those of the form or report.
    void ShowAttributes(KVFORMDESIGNER* d) override {
        KVDESIGNTOOLSET* t = Of(d, false);
        if (!t || !t->attributes.hwnd) return;
        KVFORMCTL* only = nullptr;
        long count = 0;
        KVFORMSECTION* section = nullptr;
        for (const auto& s : d->surfaces) {
            // A selected section ends the search, so the controls on its own surface and on later
            // ones are not counted.
            if (s->selected) {
                section = s->section;
                break;
            }
            for (KVGLISTITEM* i = s->section->controls.First(); i && count < 2; i = i->next)
                if (KVLIST<KVFORMCTL>::DataOf(i)->selected) {
                    // Counting stops at two, since only none, one and several are told apart.
                    ++count;
                    only = KVLIST<KVFORMCTL>::DataOf(i);
                }
        }
        // The control count is tested before the section, so a control selected on an earlier
        // surface wins over a section found after it.
        if (count == 1) ControlAttributes(d, &t->attributes, only);
        else if (count > 1) t->attributes.Clear();
        else if (section) SectionAttributes(d, &t->attributes, section);
        else FormAttributes(d, &t->attributes);
    }
    // Keeps the present rows and shows their values afresh, for changes made outside the sheet.
    // ShowAttributes clears the rows and adds them again.
    void RepaintAttributes(KVFORMDESIGNER* d) override {
        KVDESIGNTOOLSET* t = Of(d, false);
        if (t && t->attributes.hwnd) {
            t->attributes.LoadEditor();
            t->attributes.Invalidate();
        }
    }
    void ClearAttributes(KVFORMDESIGNER* d) override {
        KVDESIGNTOOLSET* t = Of(d, false);
        if (t && t->attributes.hwnd) t->attributes.Clear();
    }
    void SourceChanged(KVFORMDESIGNER* d) override {
        KVDESIGNTOOLSET* t = Of(d, false);
        if (!t) return;
        // The field list and the sorting window are made again for the new source.
        for (KVWINDOW* w : {static_cast<KVWINDOW*>(&t->fieldList), static_cast<KVWINDOW*>(&t->sorting)}) {
            if (!w->hwnd) continue;
            // The sorting window's grid has to go before the frame that contains it.
            if (w == &t->sorting) t->sorting.grid.Destroy();
            if (w->frame && w->frame->hwnd) w->frame->Destroy();
            // A zero handle is how Show recognises a window that must be created. Without this it
            // would try to show the frame just destroyed.
            w->hwnd = 0;
        }
        // Only windows whose shown flag is set come back now; a hidden one is made with the new
        // source when it is next wanted.
        Show(d);
    }
    bool OwnsFrame(KVFORMDESIGNER* d, HWND frame) override {
        KVDESIGNTOOLSET* t = Of(d, false);
        if (!t) return false;
        for (KVWINDOW* w : {static_cast<KVWINDOW*>(&t->attributes), static_cast<KVWINDOW*>(&t->toolbox),
                            static_cast<KVWINDOW*>(&t->fieldList), static_cast<KVWINDOW*>(&t->sorting)})
            if (w->frame && w->frame->hwnd == frame) return true;
        return false;
    }
    void PointerTool(KVFORMDESIGNER* d) override {
        if (KVDESIGNTOOLSET* t = Of(d, false)) t->toolbox.SelectTool(TOOL_POINTER);
    }
    // Erasing the entry deletes the set and the window objects in it, so pointers from
    // DesignToolsOf must not be used after this.
    void Destroy(KVFORMDESIGNER* d) override { sets.erase(d); }

    std::map<KVFORMDESIGNER*, std::unique_ptr<KVDESIGNTOOLSET>> sets;
};

KVSTANDARDTOOLS g_standardTools;

} // namespace

// A function set here before InstallDesignToolWindows is kept by it. With null, sources have no
// columns to offer until another one is set.
void SetDesignColumns(DESIGNCOLUMNS columns) { g_columns = columns; }

// Returns 0 and leaves names as it was when there is no column function, no source or no database.
// A result of 0 therefore does not mean that columns were found.
long DesignSourceColumns(KVFORMDESIGNER* d, std::vector<std::string>* names) {
    KVFORM* f = d->form;
    if (!g_columns || f->source.IsNull() || !f->GetDatabase()) return 0;
    return g_columns(f->GetDatabase(), f->source.Str(), names);
}

// The standard column function. It appends to names without clearing it first, and returns the
// error code if the source cannot be turned into a query or opened.
long QueryColumns(KVDATABASE* db, const char* source, std::vector<std::string>* names) {
    KVQUERY* made = nullptr;
    if (long rc = QueryFromRecordSource(db, source, &made)) return rc;
    // The query now belongs to this function, so the early return below deletes it as well.
    std::unique_ptr<KVQUERY> query(made);
    // Opened read-only for its columns, and closed again at once.
    if (long rc = query->Open(1)) return rc;
    for (KVGLISTITEM* i = query->columns.First(); i; i = i->next) {
        KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(i);
        // Columns the query uses but does not show are left out, so they cannot be offered for
        // binding.
        if (c->visible) names->emplace_back(c->name.Str());
    }
    query->Close();
    return 0;
}

void InstallDesignToolWindows() {
    SetDesignToolWindows(&g_standardTools);
    // A column function that was set earlier takes precedence over the standard one.
    if (!g_columns) g_columns = QueryColumns;
}
void RemoveDesignToolWindows() {
    // Both tests undo only what InstallDesignToolWindows put in place; another set of tool windows
    // or another column function stays.
    if (DesignToolWindows() == &g_standardTools) SetDesignToolWindows(nullptr);
    if (g_columns == QueryColumns) g_columns = nullptr;
}
// Null until Show has been called for the designer, and again after Destroy.
KVDESIGNTOOLSET* DesignToolsOf(KVFORMDESIGNER* designer) { return g_standardTools.Of(designer, false); }

// ---------------------------------------------------------------------------
// Sheets
// ---------------------------------------------------------------------------

void FormAttributes(KVFORMDESIGNER* d, KVATTRWIN* sheet) {
    if (!sheet->hwnd) return;
    KVFORM* f = d->form;
    const bool form = f->GetType() != OBJECT_REPORT;
    sheet->Clear();
    SetTitle(sheet, form ? "Form" : "Report");
    // The tables and queries of the application file, each as value and text.
    std::string sources;
    if (KVDATABASE* db = f->GetDatabase()) {
        std::vector<std::string> names;
        // Queries are collected before tables, and the stable sort below keeps that order for
        // names that are equal apart from case.
        for (long kind : {OBJECT_QUERY, OBJECT_TABLE}) {
            KVSTRING record;
            for (long rc = db->GetFirstObject(kind, record); rc == 0; rc = db->GetNextObject(kind, record)) {
                const std::string all = record.Str();
                // The name is the part of the record before the first 0xFF byte. If there is none,
                // find gives npos and the whole record is taken.
                names.push_back(all.substr(0, all.find('\xFF')));
            }
            // The loop runs until a call returns nonzero, which is also how it normally ends, so
            // the error left by the last call is dropped.
            ClearError();
        }
        std::stable_sort(names.begin(), names.end(),
                         [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        // The name serves as both value and text: a query Orders becomes "Orders;Orders;".
        for (const std::string& n : names) sources += n + ";" + n + ";";
    }
    Add(sheet, &f->description, {"Description", nullptr, 0, 0, 1, 128, Changed});
    sheet->AddAttr("Source", &f->source, sources.c_str(), 0, 0, 0, 1, 64, Source);
    Add(sheet, &f->title, {"Title", nullptr, 0, 0, 1, 64, Changed});
    // The labels are matched to f->events by position, so their order must follow the FORM_EVENT_
    // numbers.
    static const char* const kEvents[FORM_EVENT_COUNT] = {
        "Begin insert", "Before insert", "After insert", "Cancel insert", "Begin update", "Before update",
        "After update", "Cancel update", "Before delete", "After delete", "Cancel delete", "Before current",
        "After current", "Before open", "After open", "Before close", "After close"};
    for (int e = 0; e < FORM_EVENT_COUNT; ++e)
        if (form || e >= FORM_EVENT_BEFOREOPEN) Add(sheet, &f->events[e], {kEvents[e], nullptr, 0, 0, 1, 254, Changed});
    if (form) {
        Add(sheet, &f->defaultView, {"Default view", "0;Form;2;Spreadsheet", 0, 0, 1, 32, Changed});
        Add(sheet, &f->vcrControls, {"VCR controls", kYesNo, 0, 0, 1, 32, Changed});
        Add(sheet, &f->recordSelectors, {"Record selectors", kYesNo, 0, 0, 1, 32, Changed});
        Add(sheet, &f->scrollBars,
            {"Scroll bars", "0;Neither;1;Horizontal only;2;Vertical only;3;Both", 0, 0, 1, 32, Changed});
    }
    Add(sheet, &f->gridX, {"Grid X", nullptr, 1, 64, 0, 32, Redraw});
    Add(sheet, &f->gridY, {"Grid Y", nullptr, 1, 64, 0, 32, Redraw});
    Add(sheet, &f->left, {"Left", nullptr, 0, 0, 1, 11, Redraw});
    Add(sheet, &f->top, {"Top", nullptr, 0, 0, 1, 11, Redraw});
    Add(sheet, &f->width, {"Width", nullptr, 0, 0, 1, 11, Redraw});
    Add(sheet, &f->height, {"Height", nullptr, 0, 0, 1, 11, Redraw});
    // Uses the Width action, so the value is raised until the widest reach of the controls fits.
    Add(sheet, &f->sectionWidth, {"Section width", nullptr, 0, 0, 1, 11, Width});
    if (form) {
        Add(sheet, &f->titleBar, {"Title bar", kYesNo, 0, 0, 1, 32, Changed});
        Add(sheet, &f->systemMenu, {"System menu", kYesNo, 0, 0, 1, 32, Changed});
        Add(sheet, &f->sizingBorder, {"Sizing border", kYesNo, 0, 0, 1, 32, Changed});
        Add(sheet, &f->minButton, {"Min button", kYesNo, 0, 0, 1, 32, Changed});
        Add(sheet, &f->maxButton, {"Max button", kYesNo, 0, 0, 1, 32, Changed});
        // The values run the other way from kYesNo: here 0 is Yes and 1 is No, so kYesNo cannot be
        // used.
        Add(sheet, &f->moveWithOwner, {"Move with owner", "0;Yes;1;No", 0, 0, 1, 32, Changed});
    }
    sheet->Paint();
}

void SectionAttributes(KVFORMDESIGNER* d, KVATTRWIN* sheet, KVFORMSECTION* s) {
    if (!sheet->hwnd) return;
    sheet->Clear();
    // Other kinds keep the title.
    if (*SectionKindTitle(s->kind.Int())) SetTitle(sheet, SectionKindTitle(s->kind.Int()));
    // The Height action looks up the selected section again, so s has to be the section selected
    // in the designer, as it is when ShowAttributes calls this.
    Add(sheet, &s->height, {"Height", nullptr, 0, 0, 1, 11, Height});
    if (d->form->GetType() == OBJECT_REPORT) {
        Add(sheet, &s->onFormat, {"On format", nullptr, 0, 0, 1, 254, Changed});
        Add(sheet, &s->onPrint, {"On print", nullptr, 0, 0, 1, 254, Changed});
    }
    sheet->Paint();
}

// Rebuilds the sheet for one control: Name first, then the rows that KindRows lists for its kind,
// filtered for form or report. A button on a report, for example, gets Name, Caption, Left, Top,
// Width and Height, because its "[F" group is skipped.
void ControlAttributes(KVFORMDESIGNER* d, KVATTRWIN* sheet, KVFORMCTL* c) {
    if (!sheet->hwnd) return;
    const bool report = d->form->GetType() == OBJECT_REPORT;
    sheet->Clear();
    // The only control row that is not in kControlRows, since all kinds have it and it needs the
    // Name action. It may not be null and takes up to 64 characters.
    sheet->AddAttr("Name", &c->name, "", 0, 0, 0, 0, 64, Name);
    SetTitle(sheet, ControlKindTitle(c->Type(), report));
    std::string rows = KindRows(c->Type());
    bool skip = false;
    size_t start = 0;
    while (start <= rows.size()) {
        size_t end = rows.find('|', start);
        // The last item has no bar after it. Taking the end of the string sets start to size + 1,
        // which ends the loop.
        if (end == std::string::npos) end = rows.size();
        const std::string item = rows.substr(start, end - start);
        start = end + 1;
        // The markers are tested before skip, otherwise the "]" that ends a skipped group would be
        // skipped too and the rows after it would be lost.
        if (item == "[F") skip = report;
        else if (item == "[R") skip = !report;
        else if (item == "]") skip = false;
        else if (skip || item.empty()) continue;
        else if (item == "LTWH")
            for (const char* l : {"Left", "Top", "Width", "Height"}) AddControlRow(sheet, c, l);
        else AddControlRow(sheet, c, item);
    }
    sheet->Paint();
}

// ---------------------------------------------------------------------------
// The tool box
// ---------------------------------------------------------------------------

KVTOOL::~KVTOOL() {
    // The tool owns the bitmap that AddTool loaded for it.
    if (bitmap) gpi::DeleteBitmap(bitmap);
    bitmap = nullptr;
}

KVTOOL* KVTOOLBOX::Find(long id) const {
    for (const auto& t : tools)
        if (t->toolId == id) return t.get();
    return nullptr;
}

// Creates one button and adds it to the box. The caption is looked up in kTools by id; an id that
// is not there gets an empty one.
long KVTOOLBOX::AddTool(long id, long x, long y, long width, long height, const char* description) {
    auto tool = std::make_unique<KVTOOL>();
    tool->toolId = id;
    tool->toolbox = this;
    tool->description.Str(description);
    const char* caption = "";
    for (const TOOLDEF& t : kTools)
        if (t.id == id) caption = t.caption;
    // Pictures are stored under the tool's own id. A tool that ends up without a bitmap shows its
    // caption instead.
    if (const pm::ImageResource* image = pm::FindBitmap(NULLHANDLE, static_cast<ULONG>(id)))
        gpi::LoadPNG(image->png.data(), image->png.size(), &tool->bitmap);
    RECTL client = {};
    QueryRect(&client);
    // Tools are laid out from the client's top-left corner.
    long rc = tool->CreateChild(hwnd, tool->bitmap ? "" : caption, WS_VISIBLE, x, y, width, height,
                                static_cast<unsigned long>(1000 + id), hwnd);
    if (rc) return rc;
    // The tool joins the list only once its window exists; after a failure it is deleted on return
    // and Find never sees it.
    tools.push_back(std::move(tool));
    return 0;
}

long KVTOOLBOX::Create(KVFORMDESIGNER* d) {
    designer = d;
    // A reference, so the default size worked out below is also stored for the next time. Without
    // an application window the designer's trackRect is used.
    RECTL& remembered = appBase ? appBase->floatingWindowRects[FLOATING_TOOLBOX] : designer->trackRect;
    // A top of 0 means that no position has been stored yet.
    if (remembered.yTop == 0) {
        // Just large enough for its tools, at the main window's left edge.
        const long cx = 2 * pm::QuerySysValue(SV_CXDLGFRAME) + 54;
        // Two borders, the title bar and nine rows of 27. With a border of 4 and a title bar of 20
        // this is 8 + 20 + 243 = 271, so the top edge lies at 40 + 271 = 311, measured upwards
        // from the bottom.
        const long cy = 2 * pm::QuerySysValue(SV_CYDLGFRAME) + pm::QuerySysValue(SV_CYTITLEBAR) + 243;
        remembered = RECTL{0, 40, static_cast<int32_t>(cx), static_cast<int32_t>(40 + cy)};
    }
    HWND parent = appBase && appBase->hwnd ? appBase->hwnd : HWND_DESKTOP;
    // The client clips its tools: a tool repainted at once when its state
    // changes must not be painted over by the box's background afterwards.
    long rc = CreateStdWindow(parent, 0, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | FCF_NOMOVEWITHOWNER, nullptr, "",
                              WS_VISIBLE | WS_CLIPCHILDREN, remembered.xLeft, remembered.yBottom,
                              remembered.xRight - remembered.xLeft, remembered.yTop - remembered.yBottom);
    // After the first failure the remaining tools are passed over and rc keeps that error.
    for (const TOOLDEF& t : kTools)
        if (rc == 0) rc = AddTool(t.id, t.x, t.y, t.width, 27, t.description);
    // Gives currentTool its first value, which SelectTool relies on when it is called for the Lock
    // tool.
    if (rc == 0) SelectTool(TOOL_POINTER);
    if (rc == 0 && frame) rc = frame->Show();
    return rc;
}

// Presses one tool, releases the others and tells the designer. Lock stands apart: it does not
// become the current tool, and neither releases the others nor is released by them.
void KVTOOLBOX::SelectTool(long id) {
    KVTOOL* tool = Find(id);
    if (!tool) return;
    // Setting a button's text changes its pressed state and may notify this window. The flag makes
    // WM_CONTROL ignore that, so it is not taken for a click by the user.
    ignoreNotifications = 1;
    if (id != TOOL_LOCK) currentTool = tool;
    tool->SetText("1");
    if (id != TOOL_LOCK)
        for (const auto& t : tools)
            if (t.get() != tool && t->toolId != TOOL_LOCK && t->pressed) t->SetText("0");
    ignoreNotifications = 0;
    // The pointer is passed under the designer's own constant and other tools under their control
    // kind, together with whether Lock is down.
    if (designer) designer->SetTool(currentTool->toolId == TOOL_POINTER ? DESIGN_TOOL_POINTER : currentTool->toolId,
                                    IsToolChecked(TOOL_LOCK));
}

long KVTOOLBOX::IsToolChecked(long id) const {
    KVTOOL* t = Find(id);
    return t ? t->pressed : 0;
}

MRESULT KVTOOLBOX::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: {
        RECTL area = {};
        HPS hps = pm::BeginPaint(hwnd, &area);
        if (hps) {
            FillColorBoxRect(hps, &area, CLR_PALEGRAY, CLR_PALEGRAY);
            pm::EndPaint(hps);
        }
        return 0;
    }
    case WM_CONTROL: {
        // Only real clicks count, not the changes SelectTool makes itself.
        if (ignoreNotifications || pm::HiUShort(mp1) != BN_CLICKED) return 0;
        KVTOOL* tool = nullptr;
        for (const auto& t : tools)
            if (t->hwnd && t->id == pm::LoUShort(mp1)) tool = t.get();
        if (!tool) return 0;
        // pressed already holds the state after the click. A tool that has just come up, Lock
        // included, returns the box to the pointer; clicking the pointer while it is down releases
        // it and this presses it again.
        if (!tool->pressed) SelectTool(TOOL_POINTER);
        else if (tool->toolId != TOOL_LOCK) SelectTool(tool->toolId);
        else if (designer) designer->SetTool(designer->tool, 1);
        return 0;
    }
    case WM_CLOSE:
        // Closing is left to a command of the designer; the message is not passed on to the base
        // class.
        if (designer) designer->Command(199);
        return 0;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The field list
// ---------------------------------------------------------------------------

long KVFIELDLIST::Create(KVFORMDESIGNER* d) {
    designer = d;
    // A list may be created again for a new source, so names from the previous one must go first.
    names.clear();
    RECTL& remembered = appBase ? appBase->floatingWindowRects[FLOATING_FIELDLIST] : designer->trackRect;
    if (remembered.yTop == 0) remembered = RECTL{320, 0, 440, 200};
    HWND parent = appBase && appBase->hwnd ? appBase->hwnd : HWND_DESKTOP;
    long rc = CreateStdWindow(parent, 0, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_NOMOVEWITHOWNER, nullptr,
                              "Field List", WS_VISIBLE, remembered.xLeft, remembered.yBottom,
                              remembered.xRight - remembered.xLeft, remembered.yTop - remembered.yBottom);
    RECTL client = {};
    if (rc == 0) QueryRect(&client);
    // The list box fills the whole client area; WM_SIZE keeps it that way.
    if (rc == 0) rc = list.Create(hwnd, WC_LISTBOX, "", WS_VISIBLE, 0, 0, client.xRight, client.yTop, 1, hwnd);
    if (rc == 0 && g_columns && !d->form->source.IsNull() && d->form->GetDatabase()) {
        KVSAVEDERROR saved;
        // A source that cannot be opened leaves the list empty.
        if (g_columns(d->form->GetDatabase(), d->form->source.Str(), &names) != 0) names.clear();
        saved.Restore();
    }
    // Items are inserted at the end and in order, so an item's position in the list box is its
    // index in names; WM_CONTROL depends on this.
    for (const std::string& n : names)
        if (rc == 0 && pm::SendMsg(list.hwnd, LM_INSERTITEM, static_cast<MPARAM>(LIT_END), pm::MPFromPtr(n.c_str())) ==
                           static_cast<MRESULT>(LIT_ERROR))
            rc = KV_SETERROR(ERR_NO_MEMORY);
    if (rc == 0 && frame) rc = frame->Show();
    return rc;
}

MRESULT KVFIELDLIST::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SIZE: {
        RECTL client = {};
        QueryRect(&client);
        // Until Create has made the list box there is nothing to resize.
        if (list.hwnd) list.SetPos(0, 0, client.xRight, client.yTop);
        return 0;
    }
    case WM_CONTROL:
        // Enter or a double click on a name binds the selected control to that column.
        if (pm::HiUShort(mp1) == LN_ENTER && designer) {
            const long at = static_cast<long>(pm::SendMsg(list.hwnd, LM_QUERYSELECTION, static_cast<MPARAM>(LIT_FIRST), 0));
            // With nothing selected the list box gives a negative position, which is turned away
            // here.
            if (at >= 0 && at < static_cast<long>(names.size()))
                if (designer->BindSelectedControl(names[static_cast<size_t>(at)].c_str()))
                    ShowError("Error binding control.");
        }
        return 0;
    case WM_CLOSE:
        if (designer) designer->Command(194);
        return 0;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
