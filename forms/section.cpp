// Sections of forms and reports and the factories of their controls.
// Layer: forms; calls foundation.
#include "forms/section.h"

#include <new>

#include "foundation/errors.h"
#include "forms/form.h"

// Builds and searches the list of controls a section holds. Each Add operation for a kind of
// control fills a KINDSETTINGS and hands it to AddKind, which calls AddControl to make, name,
// place and append the control, then lets Settle apply the settings that differ from the kind's
// own. An error at any step takes the new control away again and comes back as the return code,
// with the caller's pointer left null. The Find operations walk the same list from its first item.
const char* SectionKindTitle(long kind) {
    static const char* const titles[] = {"",
                                         "Header Section",
                                         "Page Header Section",
                                         "Group Header Section",
                                         "Detail Section",
                                         "Group Footer Section",
                                         "Page Footer Section",
                                         "Footer Section"};
    // The kind is the index itself, so the titles must stay in the order of the section constants;
    // the empty first entry fills index 0. A kind outside the range gets an empty title instead of
    // reading past the table.
    return kind >= SECTION_HEADER && kind <= SECTION_FOOTER ? titles[kind] : "";
}

KVFORMSECTION::KVFORMSECTION() { backColor.Int(CLR_BACKGROUND_INDEX); }

KVFORMSECTION::~KVFORMSECTION() {
    delete selectorStrip;
    selectorStrip = nullptr;
    // Cleared before the list is emptied, so that it does not point to a control the section no
    // longer holds.
    currentControl = nullptr;
    controls.Clear();
    Destroy();
}

void KVFORMSECTION::RecordFields(KVSTRING* f[SECTION_FIELD_COUNT]) {
    // The position in this table is the field's number, counted from 0: kind is f[0], shown is
    // f[4], height is f[15] and backColor is f[17]. Moving an entry changes which field a caller
    // reaches under a number. The pointers lead to the members themselves, so writing through them
    // changes the section, and they hold only as long as it lives.
    KVSTRING* all[SECTION_FIELD_COUNT] = {&kind,       &groupField, &reserved3,  &reserved4,   &shown,
                                          &descending, &reserved7,  &reserved8,  &onFormat,    &onPrint,
                                          &reserved11, &reserved12, &reserved13, &reserved14,  &reserved15,
                                          &height,     &borderStyle, &backColor};
    for (int i = 0; i < SECTION_FIELD_COUNT; ++i) f[i] = all[i];
}

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------

long KVFORMSECTION::AppendControl(KVFORMCTL* control) {
    control->section = this;
    control->selected = 0;
    if (!controls.Add(control)) {
        // A control that could not be added must not point back to this section. It is not deleted
        // here: it stays with the caller, as AddControl's error path relies on.
        control->section = nullptr;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    return 0;
}

long KVFORMSECTION::AddControl(KVFORMCTL** out, long kind, const char* controlName, long x, long y, long cx,
                               long cy) {
    // Set to null first, so that every error return leaves the caller without a control.
    if (out) *out = nullptr;
    KVFORMCTL* control = nullptr;
    if (long rc = KVFORMCTL::Make(kind, &control)) return rc;
    long rc = control->name.Str(controlName);
    // Only a section that belongs to a form can have the name made unique; without one the name
    // stays as given, even if another control here already has it.
    if (rc == 0 && form) rc = form->MakeUniqueControlName(control->name);
    if (rc == 0) rc = control->left.Int(x);
    if (rc == 0) rc = control->top.Int(y);
    if (rc == 0) rc = control->width.Int(cx);
    if (rc == 0) rc = control->height.Int(cy);
    // Appending comes last: whichever step fails, the control is in no list yet and can simply be
    // deleted below.
    if (rc == 0) rc = AppendControl(control);
    if (rc) {
        delete control;
        return rc;
    }
    if (out) *out = control;
    return 0;
}

namespace {

// The settings the Add operations give after AddControl; each -1 (or null)
// leaves its attribute at the kind's default.
struct KINDSETTINGS {
    // Unset is -1 rather than 0 because 0 is a setting in its own right, as the tabStop and
    // borderStyle of AddStatic show.
    long tabStop = -1, borderStyle = -1, backStyle = -1, backColor = -1, fontWeight = -1, fontSize = -1;
    long length = -1, listRows = -1, canGrowShrink = -1;
    const char* fontName = nullptr;
};

long Settle(KVFORMCTL* c, const KINDSETTINGS& k) {
    long rc = 0;
    // After the first error the remaining calls do nothing, so that error is the one returned. A
    // negative value counts as unset and cannot be given this way.
    auto set = [&rc](KVNUMBER& member, long value) {
        if (rc == 0 && value >= 0) rc = member.Int(value);
    };
    set(c->tabStop, k.tabStop);
    set(c->borderStyle, k.borderStyle);
    set(c->backStyle, k.backStyle);
    set(c->backColor, k.backColor);
    set(c->fontWeight, k.fontWeight);
    set(c->fontSize, k.fontSize);
    set(c->length, k.length);
    set(c->listRows, k.listRows);
    set(c->canGrow, k.canGrowShrink);
    set(c->canShrink, k.canGrowShrink);
    if (rc == 0 && k.fontName) rc = c->fontName.Str(k.fontName);
    return rc;
}

// AddControl and the settings; the control goes again when they fail.
long AddKind(KVFORMSECTION* s, KVFORMCTL** out, long kind, const char* name, long x, long y, long cx, long cy,
             const KINDSETTINGS& k, const char* caption = nullptr, const char* source = nullptr) {
    KVFORMCTL* c = nullptr;
    if (out) *out = nullptr;
    // On an error here AddControl has already deleted the control, so nothing is left to undo.
    if (long rc = s->AddControl(&c, kind, name, x, y, cx, cy)) return rc;
    long rc = Settle(c, k);
    if (rc == 0 && caption) rc = c->caption.Str(caption);
    if (rc == 0 && source) rc = c->source.Str(source);
    if (rc) {
        // By now the control is in the section's list, so it has to be removed through the list; a
        // plain delete, as in AddControl, would leave an item pointing to freed memory.
        s->controls.Delete(s->controls.Find(c));
        return rc;
    }
    if (out) *out = c;
    return 0;
}

KINDSETTINGS ButtonSettings() {
    KINDSETTINGS k;
    k.backStyle = 1;
    k.backColor = CLR_PALEGRAY_INDEX;
    k.borderStyle = 0;
    k.fontName = "System Proportional";
    k.fontSize = 10;
    return k;
}

// Returned by value, so a caller can add to its own copy, as AddSpinButton does with the length.
KINDSETTINGS ClearBorderless() {
    KINDSETTINGS k;
    k.backStyle = 1;
    k.borderStyle = 0;
    return k;
}

} // namespace

long KVFORMSECTION::AddStatic(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy, const char* caption) {
    KINDSETTINGS k;
    k.tabStop = 0;
    k.borderStyle = 0;
    k.backStyle = 1;
    k.fontWeight = 7;
    // A null caption is passed on as an empty one, so AddKind still sets it; given null, AddKind
    // would leave the caption that the kind starts with.
    return AddKind(this, out, CTL_STATIC, n, x, y, cx, cy, k, caption ? caption : "");
}

long KVFORMSECTION::AddEntry(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy, const char* source,
                             long length) {
    KINDSETTINGS k;
    k.length = length;
    return AddKind(this, out, CTL_ENTRY, n, x, y, cx, cy, k, nullptr, source ? source : "");
}

long KVFORMSECTION::AddMLE(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy, const char* source,
                           long length) {
    KINDSETTINGS k;
    k.length = length;
    return AddKind(this, out, CTL_MLE, n, x, y, cx, cy, k, nullptr, source ? source : "");
}

long KVFORMSECTION::AddButton(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy, const char* caption) {
    return AddKind(this, out, CTL_BUTTON, n, x, y, cx, cy, ButtonSettings(), caption ? caption : "");
}

long KVFORMSECTION::AddToggleButton(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy,
                                    const char* caption, const char* source) {
    return AddKind(this, out, CTL_TOGGLEBUTTON, n, x, y, cx, cy, ButtonSettings(), caption ? caption : "",
                   source ? source : "");
}

long KVFORMSECTION::AddCheckBox(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    return AddKind(this, out, CTL_CHECKBOX, n, x, y, cx, cy, ClearBorderless());
}

long KVFORMSECTION::AddRadioButton(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    return AddKind(this, out, CTL_RADIOBUTTON, n, x, y, cx, cy, ClearBorderless());
}

long KVFORMSECTION::AddListBox(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    KINDSETTINGS k;
    k.length = 255;
    return AddKind(this, out, CTL_LISTBOX, n, x, y, cx, cy, k);
}

long KVFORMSECTION::AddComboBox(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    KINDSETTINGS k;
    k.listRows = 4;
    k.length = 255;
    return AddKind(this, out, CTL_COMBOBOX, n, x, y, cx, cy, k);
}

long KVFORMSECTION::AddSpinButton(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    KINDSETTINGS k = ClearBorderless();
    k.length = 255;
    return AddKind(this, out, CTL_SPINBUTTON, n, x, y, cx, cy, k);
}

long KVFORMSECTION::AddGroupBox(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    KINDSETTINGS k;
    k.backStyle = 1;
    k.tabStop = 0;
    k.length = 255;
    return AddKind(this, out, CTL_GROUPBOX, n, x, y, cx, cy, k);
}

long KVFORMSECTION::AddSubform(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    KINDSETTINGS k;
    // One setting serves both attributes: Settle copies it to canGrow and canShrink.
    k.canGrowShrink = 1;
    return AddKind(this, out, CTL_SUBFORM, n, x, y, cx, cy, k);
}

long KVFORMSECTION::AddBitmap(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    // With every setting unset, the control keeps what KVFORMCTL::Make gave it, apart from its
    // name and position.
    return AddKind(this, out, CTL_BITMAP, n, x, y, cx, cy, KINDSETTINGS());
}

long KVFORMSECTION::AddLine(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    KINDSETTINGS k;
    k.tabStop = 0;
    return AddKind(this, out, CTL_LINE, n, x, y, cx, cy, k);
}

long KVFORMSECTION::AddBox(KVFORMCTL** out, const char* n, long x, long y, long cx, long cy) {
    KINDSETTINGS k;
    k.tabStop = 0;
    return AddKind(this, out, CTL_BOX, n, x, y, cx, cy, k);
}

// ---------------------------------------------------------------------------
// Finding
// ---------------------------------------------------------------------------

KVFORMCTL* KVFORMSECTION::FindControl(const char* controlName) const {
    for (KVGLISTITEM* c = controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        // The first match in list order wins. AppendControl does not check names, so a later
        // control of the same name would not be found here.
        if (control->name.IComp(controlName) == 0) return control;
    }
    return nullptr;
}

KVFORMCTL* KVFORMSECTION::FindControlByWindowId(unsigned long windowId) const {
    for (KVGLISTITEM* c = controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        KVWINDOW* window = control->FormWindow();
        // A control without a window, or whose window has no handle, is passed over even if the id
        // would match.
        if (window && window->hwnd && window->id == windowId) return control;
    }
    return nullptr;
}
