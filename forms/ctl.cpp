// What every control of a form or report shares: its attributes and
// defaults, the kind factory, the record order of its fields, its pixel
// rectangle and the base versions of its window operations.  Layer: forms;
// calls foundation.
#include "forms/ctl.h"

#include <algorithm>
#include <new>
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/section.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"

bool IsControlKind(long code) {
    for (long k : CONTROL_KINDS)
        if (k == code) return true;
    return false;
}

// The kind alone picks the title, except that a subform is called "Subreport" when inReport is
// set. An unknown code gives an empty string rather than null, so the result can be used as text
// without a check.
const char* ControlKindTitle(long code, bool inReport) {
    switch (code) {
    case CTL_STATIC: return "Static";
    case CTL_ENTRY: return "Text";
    case CTL_MLE: return "Multi-Line Text";
    case CTL_BUTTON: return "Button";
    case CTL_TOGGLEBUTTON: return "Toggle Button";
    case CTL_CHECKBOX: return "Check Box";
    case CTL_RADIOBUTTON: return "Radio Button";
    case CTL_LISTBOX: return "List Box";
    case CTL_COMBOBOX: return "Combo Box";
    case CTL_SPINBUTTON: return "Spin Button";
    case CTL_GROUPBOX: return "Group Box";
    case CTL_SUBFORM: return inReport ? "Subreport" : "Subform";
    case CTL_BITMAP: return "Bitmap";
    case CTL_LINE: return "Line";
    case CTL_BOX: return "Box";
    default: return "";
    }
}

// Gives a new control its starting attributes; fields not set here keep their own initial state.
// The font name and size match the fallbacks in ApplyPresParams, which apply when those fields are
// null, so change both places together.
KVFORMCTL::KVFORMCTL() {
    reserved39.Int(1);
    tabStop.Int(1);
    gridWidth.Int(128);
    backStyle.Int(0);
    backColor.Int(CLR_BACKGROUND_INDEX);
    borderStyle.Int(1);
    borderColor.Int(CLR_NEUTRAL_INDEX);
    reserved56.Int(1);
    foreColor.Int(CLR_NEUTRAL_INDEX);
    fontName.Str("Helvetica");
    fontSize.Int(9);
    fontWeight.Int(5);
    italic.Int(0);
    underline.Int(0);
    alignment.Int(ALIGN_LEFT);
}

// The control owns these four objects, so nothing else may delete them. Any of them may be null,
// since deleting a null pointer does nothing.
KVFORMCTL::~KVFORMCTL() {
    delete subform;
    delete value;
    delete savedValue;
    delete gridValue;
}

// The output is cleared first, so an unknown kind or a failed allocation leaves the caller with
// null and an error code. On success the caller receives a newly allocated control. A new kind
// needs its case here and its title in ControlKindTitle.
long KVFORMCTL::Make(long kind, KVFORMCTL** out) {
    *out = nullptr;
    KVFORMCTL* c = nullptr;
    switch (kind) {
    case CTL_STATIC: c = new (std::nothrow) KVFORMSTATIC; break;
    case CTL_ENTRY: c = new (std::nothrow) KVFORMENTRY; break;
    case CTL_MLE: c = new (std::nothrow) KVFORMMLE; break;
    case CTL_BUTTON: c = new (std::nothrow) KVFORMBUTTON; break;
    case CTL_TOGGLEBUTTON: c = new (std::nothrow) KVFORMTOGGLEBUTTON; break;
    case CTL_CHECKBOX: c = new (std::nothrow) KVFORMCHECKBOX; break;
    case CTL_RADIOBUTTON: c = new (std::nothrow) KVFORMRADIOBUTTON; break;
    case CTL_LISTBOX: c = new (std::nothrow) KVFORMLISTBOX; break;
    case CTL_COMBOBOX: c = new (std::nothrow) KVFORMCOMBOBOX; break;
    case CTL_SPINBUTTON: c = new (std::nothrow) KVFORMSPINBUTTON; break;
    case CTL_GROUPBOX: c = new (std::nothrow) KVFORMGROUPBOX; break;
    case CTL_SUBFORM: c = new (std::nothrow) KVFORMSUBFORM; break;
    case CTL_BITMAP: c = new (std::nothrow) KVFORMBITMAP; break;
    case CTL_LINE: c = new (std::nothrow) KVFORMLINE; break;
    case CTL_BOX: c = new (std::nothrow) KVFORMBOX; break;
    default: return KV_SETERROR(ERR_INVALID_CONTROL_TYPE);
    }
    if (!c) return KV_SETERROR(ERR_NO_MEMORY);
    *out = c;
    return 0;
}

// Fills f with pointers to the control's own fields, not copies, so writing through them changes
// the control and they are valid only while it lives. A field's position in the table is its
// position in the record, so inserting or moving an entry shifts the meaning of those after it.
// The compiler rejects too many entries, but too few would leave null pointers at the end.
void KVFORMCTL::RecordFields(KVSTRING* f[CONTROL_FIELD_COUNT]) {
    KVSTRING* all[CONTROL_FIELD_COUNT] = {
        &name,          &caption,        &source,         &rowSourceType,  &rowSource,         &columnCount,
        &reserved7,     &columnWidths,   &boundColumn,    &listRows,       &listWidth,         &limitToList,
        &lineSlant,     &reserved14,     &reserved15,     &optionValue,    &reserved17,
        &reserved25,    // written out of declared order, between the reserved text and Format
        &format,        &length,         &decimalPlaces,  &allowNull,      &statusBarText,     &validationRule,
        &validationText, &reserved26,    &reserved27,     &subformLinkFields, &formLinkFields, &beforeUpdate,
        &afterUpdate,   &reserved32,     &reserved33,     &onPush,         &onEnter,           &onExit,
        &onDoubleClick, &defaultValue,   &reserved39,     &reserved40,     &tabStop,           &reserved42,
        &reserved43,    &reserved44,     &canGrow,        &canShrink,      &gridWidth,         &left,
        &top,           &width,          &height,         &backStyle,      &backColor,         &borderStyle,
        &borderColor,   &reserved56,     &foreColor,      &fontName,       &fontSize,          &fontWeight,
        &italic,        &underline,      &alignment,      &inGroup,        &reserved65};
    for (int i = 0; i < CONTROL_FIELD_COUNT; ++i) f[i] = all[i];
}

// Limits a measure to kUnitsLimit in either direction and keeps its sign. A null measure stays
// null, and a value already in range is not written again.
void KeepMeasureInRange(KVNUMBER& measure) {
    if (measure.IsNull()) return;
    const long v = measure.Int();
    if (v > kUnitsLimit || v < -kUnitsLimit) measure.Int(v > 0 ? kUnitsLimit : -kUnitsLimit);
}

long UnitsToPx(long u, bool vertical) {
    const long r = appBase ? appBase->resolution[vertical ? 1 : 0] : KV_DEFAULT_RESOLUTION;
    // Bounding u first keeps the product with the resolution small and the pixel result within
    // reach of a long, even for a wild measure.
    u = std::clamp(u, -kUnitsLimit, kUnitsLimit);
    // The integer part of u * r / 100 + 0.5, in integers: (u * r + 50) / 100
    // for u * r of 0 and above, and the same truncation toward zero below.
    const long long scaled = static_cast<long long>(u) * r;
    // Halves go upward on both sides of zero: a scaled value of 250 gives 300 / 100 = 3, while
    // -250 gives -(200 / 100) = -2.
    return static_cast<long>(scaled >= 0 ? (scaled + 50) / 100 : -((-scaled - 50) / 100));
}

// The rectangle has its y axis pointing up from the section's bottom edge, while top is measured
// down from its upper edge, hence the subtraction. The edges are inclusive, hence the -1 terms. At
// a resolution of 100, a section height of 200 with top 20 and height 50 gives yTop = 199 - 20 =
// 179 and yBottom = 179 - 49 = 130. Each term is rounded separately, so another way of summing
// them can differ by a pixel.
long KVFORMCTL::GetPixelRect(RECTL* rect) const {
    const long sectionHeight = section ? section->height.Int() : 0;
    rect->xLeft = UnitsToPx(left.Int(), false);
    rect->xRight = rect->xLeft + UnitsToPx(width.Int() - 1, false);
    rect->yTop = UnitsToPx(sectionHeight - 1, true) - UnitsToPx(top.Int(), true);
    rect->yBottom = rect->yTop - UnitsToPx(height.Int() - 1, true);
    return 0;
}

// Being current in its own section is not enough: that section must also be the form's active one.
// A control without a section, form or active section is not current.
bool IsCurrentControl(const KVFORMCTL* c) {
    const KVFORM* form = c->section ? c->section->form : nullptr;
    return form && form->activeSection && form->activeSection->currentControl == c;
}

long CreateControlWindow(KVFORMCTL* c, KVWINDOW* window, const char* className, const char* text, ULONG style) {
    KVFORMSECTION* s = c->section;
    if (!s || !s->hwnd) return SetErrorText("The section of control '%s' has no window.", c->name.Str());
    // Here y is the distance down from the section's top and the sizes are full extents, unlike
    // the flipped, inclusive edges of GetPixelRect.
    const long x = UnitsToPx(c->left.Int(), false), y = UnitsToPx(c->top.Int(), true);
    const long cx = UnitsToPx(c->width.Int(), false), cy = UnitsToPx(c->height.Int(), true);
    long rc = window->Create(s->hwnd, className, text, style | WS_VISIBLE, x, y, cx, cy, 0, s->hwnd);
    // This has to follow Create, because ApplyPresParams does nothing while the control's window
    // has no handle.
    if (rc == 0) rc = c->ApplyPresParams();
    return rc;
}

long KVFORMCTL::DrawDesign(HPS) { return 0; }

long KVFORMCTL::ShowValue() {
    // A member of an option group shows its group.
    if (section)
        if (KVFORMCTL* group = section->OptionGroupOf(this)) return group->ShowValue();
    KVWINDOW* window = FormWindow();
    if (!window || !window->hwnd) return 0;
    KVSTRING text;
    // The current, editable control shows the plain edit form; every other
    // the display form through its Format.
    const bool editing = !readOnly && IsCurrentControl(this);
    // The condition groups as (editing || format is null), so Format is used only when the control
    // is not being edited and has one. A failed conversion returns before SetText and leaves the
    // shown text as it was; without a value the text stays empty and clears the window.
    if (value)
        if (long rc = editing || format.IsNull() ? value->ToEditString(text) : value->ToEditString(text, format.Str()))
            return rc;
    return window->SetText(text.Str());
}

// While a window exists its text wins, which may differ from value when the user has typed or a
// Format shaped the display. Without a window the stored value is copied, and with neither the
// result is null.
long KVFORMCTL::GetText(KVSTRING& out) {
    KVWINDOW* window = FormWindow();
    if (!window || !window->hwnd) {
        if (value) return out.Copy(*value);
        out.SetNull();
        return 0;
    }
    return window->GetText(out);
}

// Having no window counts as success, so attributes may be changed before the window is created.
// Once a call fails, the rc tests skip the remaining ones and that first error is returned.
long KVFORMCTL::ApplyPresParams() {
    KVWINDOW* window = FormWindow();
    if (!window || !window->hwnd) return 0;
    const ULONG fore = static_cast<ULONG>(foreColor.Int());
    const ULONG back = static_cast<ULONG>(backColor.Int());
    const ULONG border = static_cast<ULONG>(borderColor.Int());
    long rc = window->SetPresParam(PP_FOREGROUNDCOLORINDEX, sizeof fore, &fore);
    // A clear control shows its section through it: the section's colour.
    const ULONG under = section ? static_cast<ULONG>(section->backColor.Int()) : back;
    if (rc == 0)
        rc = window->SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof back, backStyle.Int() == 0 ? &back : &under);
    if (rc == 0) rc = window->SetPresParam(PP_BORDERCOLORINDEX, sizeof border, &border);
    // Room for a face name of at most 31 characters and its terminator.
    char face[32];
    FontFaceName(fontName.IsNull() ? "Helvetica" : fontName.Str(), fontWeight.Int(), italic.Int(), face);
    // Presentation Manager expects the point size, a dot and the face name, such as 9.Helvetica;
    // the length passed below counts the terminator too.
    const std::string font = std::to_string(fontSize.IsNull() ? 9 : fontSize.Int()) + "." + face;
    if (rc == 0) rc = window->SetPresParam(PP_FONTNAMESIZE, static_cast<ULONG>(font.size() + 1), font.c_str());
    return rc;
}

