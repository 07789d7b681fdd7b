// What every control of a form or report shares: its attributes and
// defaults, the kind factory, the record order of its fields, its pixel
// rectangle and the base versions of its window operations.  Layer: forms;
// calls foundation.
#include "forms/ctl.h"

#include <new>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/section.h"

bool IsControlKind(long code) {
    for (long k : CONTROL_KINDS)
        if (k == code) return true;
    return false;
}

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

KVFORMCTL::~KVFORMCTL() {
    delete subform;
    delete value;
    delete savedValue;
    delete gridValue;
}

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

long KVFORMCTL::GetPixelRect(RECTL* rect) const {
    const long rx = appBase ? appBase->resolution[0] : KV_DEFAULT_RESOLUTION;
    const long ry = appBase ? appBase->resolution[1] : KV_DEFAULT_RESOLUTION;
    // The integer part of u * r / 100 + 0.5, in integers: (u * r + 50) / 100
    // for u * r of 0 and above, and the same truncation toward zero below.
    auto px = [](long u, long r) -> long {
        const long long scaled = static_cast<long long>(u) * r;
        return static_cast<long>(scaled >= 0 ? (scaled + 50) / 100 : -((-scaled - 50) / 100));
    };
    const long sectionHeight = section ? section->height.Int() : 0;
    rect->xLeft = px(left.Int(), rx);
    rect->xRight = rect->xLeft + px(width.Int() - 1, rx);
    rect->yTop = px(sectionHeight - 1, ry) - px(top.Int(), ry);
    rect->yBottom = rect->yTop - px(height.Int() - 1, ry);
    return 0;
}

long KVFORMCTL::DrawDesign(HPS) { return 0; }

long KVFORMCTL::ShowValue() {
    KVWINDOW* window = FormWindow();
    if (!window || !window->hwnd) return 0;
    KVSTRING text;
    if (value)
        if (long rc = value->ToEditString(text, format.Str())) return rc;
    return window->SetText(text.Str());
}

long KVFORMCTL::GetText(KVSTRING& out) {
    KVWINDOW* window = FormWindow();
    if (!window || !window->hwnd) {
        if (value) return out.Copy(*value);
        out.SetNull();
        return 0;
    }
    return window->GetText(out);
}

long KVFORMCTL::ApplyPresParams() { return 0; }

long ControlWindowsMissing(const KVFORMCTL* control) {
    return SetErrorText("The window of the %s control '%s' is not available in this version.",
                        ControlKindTitle(control->Type(), false), control->name.Str());
}
