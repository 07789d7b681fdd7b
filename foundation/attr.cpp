// The property sheet: its rows, the editor over the current row, the checks
// of a typed value, keys, commands, painting and the remembered rectangle.
// Layer: foundation; calls platform/pm and platform/gpi.
#include "foundation/attr.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "foundation/appbase.h"
#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/accel.h"
#include "platform/pm/combobox.h"
#include "platform/pm/controls.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"

namespace {

constexpr const char* kSheetFont = "8.Helv";

RECTL Rect(long left, long bottom, long right, long top) {
    return RECTL{static_cast<int32_t>(left), static_cast<int32_t>(bottom),
                 static_cast<int32_t>(right), static_cast<int32_t>(top)};
}

long CharCount(const char* text) {
    long n = 0;
    for (const char* p = text; p && *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

// The number a text is as a whole (blanks around it allowed): an optional
// sign, digits and a decimal point with digits; false for any other text.
bool ReadNumber(const char* text, KVNUMBER& out) {
    std::string t = text ? text : "";
    size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    t = t.substr(b, e - b + 1);
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i]))) {
            digits = true;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    return out.Str(t.c_str()) == 0;
}

} // namespace

// ---- Rows ----------------------------------------------------------------------------------

KVATTRWIN::~KVATTRWIN() {
    // The rows go first: destroying the focused editor deactivates the
    // sheet, and a commit then must find nothing to write into values that
    // may already be gone.
    attrs.Clear();
    combo.Destroy();
    entry.Destroy();
    Destroy();
}

long KVATTRWIN::AddAttr(const char* name, KVSTRING* value, const char* choices, long limitToList,
                        long minimum, long maximum, long nullable, long textLimit,
                        KVATTRVALIDATE validate) {
    auto* row = new (std::nothrow) KVATTR;
    if (!row) return KV_SETERROR(ERR_NO_MEMORY);
    long rc = row->name.Str(name);
    if (rc == 0) rc = row->choices.Str(choices);
    if (rc == 0 && !attrs.Add(row)) rc = KV_SETERROR(ERR_NO_MEMORY);
    if (rc != 0) {
        delete row;
        return rc;
    }
    row->value = value;
    row->limitToList = limitToList;
    row->minimum = minimum;
    row->maximum = maximum;
    row->nullable = nullable;
    row->textLimit = textLimit;
    row->validate = validate;
    return 0;
}

long KVATTRWIN::Clear() {
    attrs.Clear();
    topRow = 0;
    currentRow = 0;
    if (!hwnd) return 0;
    HideEditors();
    if (frame) pm::SetWindowText(frame->hwnd, "");
    pm::DiscardLastError();
    Invalidate();
    return 0;
}

void KVATTRWIN::SetHelp(const HELPSUBTABLE* subtable, USHORT panel) {
    helpSubtable = subtable;
    helpId = panel;
}

// ---- Creation ---------------------------------------------------------------------------------

long KVATTRWIN::Create(HWND owner) {
    if (!appBase) return SetErrorText("The window toolkit has no application object.");
    topRow = 0;
    currentRow = 0;
    RECTL& remembered = appBase->floatingWindowRects[FLOATING_ATTRIBUTES];
    long left = remembered.xLeft, top = remembered.yBottom;
    long cx = remembered.xRight, cy = remembered.yTop;
    if (cy == 0) {
        // First time: 40 by 30 average characters, the top-right corner at
        // the main client's.
        HWND client = appBase->hwnd ? appBase->hwnd : HWND_DESKTOP;
        long c = std::max<long>(pm::QueryControlFontMetrics(client).lAveCharWidth, 1);
        cx = 40 * c;
        cy = 30 * c;
        RECTL r{};
        pm::QueryWindowRect(client, &r);
        POINTL corner{r.xRight, r.yTop};
        MapPoints(client, HWND_DESKTOP, &corner, 1);
        left = corner.x - cx;
        top = pm::QuerySysValue(SV_CYSCREEN) - corner.y;
        pm::DiscardLastError();
    }
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_NOMOVEWITHOWNER;
    if (long rc = CreateStdWindow(HWND_DESKTOP, 0, flags, nullptr, "", WS_VISIBLE, left, top, cx, cy))
        return rc;
    pm::DiscardLastError();
    if (!pm::SetOwner(frame->hwnd, owner)) return KV_SETPMERROR();
    if (long rc = frame->SetPresParam(PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(kSheetFont) + 1), kSheetFont))
        return rc;
    oldFrameProc = pm::SubclassWindow(frame->hwnd, FrameProc);
    if (!oldFrameProc) return KV_SETPMERROR();

    if (long rc = entry.Create(hwnd, WC_ENTRYFIELD, "", ES_AUTOSCROLL, 0, 0, 0, 0, 0, hwnd)) return rc;
    entry.ownerObject = this;
    oldEntryProc = pm::SubclassWindow(entry.hwnd, EntryProc);
    if (!oldEntryProc) return KV_SETPMERROR();
    LONG white = CLR_WHITE;
    if (long rc = entry.SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof white, &white)) return rc;

    // The choices: a stored value (hidden) and its text (shown) per row.
    combo.list.rowSourceType = KVLB_SOURCE_VALUES;
    combo.list.columnCount = 2;
    combo.list.columnWidths = "0;12";
    combo.list.boundColumn = 1;
    combo.listRows = 4;
    combo.listWidth = 0;
    combo.transparent = 0;
    combo.borderStyle = BORDER_NONE;
    if (long rc = combo.CreateChild(hwnd, "", 0, 0, 0, 0, 0, 0, hwnd)) return rc;
    // The combo box's entry keeps pointing at the combo box, which its own
    // procedure needs; the combo box points at the sheet.
    combo.ownerObject = this;
    oldComboEntryProc = pm::SubclassWindow(combo.entry.hwnd, EntryProc);
    if (!oldComboEntryProc) return KV_SETPMERROR();
    if (long rc = combo.SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof white, &white)) return rc;

    HPS hps;
    if (long rc = GetPS(&hps)) return rc;
    long rc = MeasureFont(hps);
    ReleasePS(hps);
    if (rc != 0) return rc;
    if (long shown = frame->Show()) return shown;
    return LoadEditor();
}

long KVATTRWIN::MeasureFont(HPS hps) {
    pm::SetControlFont(hwnd, hps);
    FONTMETRICS metrics{};
    if (gpi::QueryFontMetrics(hps, &metrics) != 0) return KV_SETPMERROR();
    rowHeight = metrics.lMaxBaselineExt + 4;
    nameWidth = metrics.lAveCharWidth * 20;
    return 0;
}

HWND KVATTRWIN::FrameOwner() const {
    HWND owner = frame ? pm::QueryWindow(frame->hwnd, QW_OWNER) : 0;
    pm::DiscardLastError();
    return owner;
}

MRESULT KVATTRWIN::FrameProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* sheet = dynamic_cast<KVATTRWIN*>(WindowFromHandle(window));
    PFNWP old = sheet && sheet->oldFrameProc ? sheet->oldFrameProc : pm::DefFrameProc;
    MRESULT reply = old(window, msg, mp1, mp2);
    if (msg != WM_ACTIVATE) return reply;
    // The frame's procedure may have passed a close on to the sheet, whose
    // owner may have deleted it: the sheet is looked up again.
    sheet = dynamic_cast<KVATTRWIN*>(WindowFromHandle(window));
    if (sheet && sheet->hwnd) pm::SendMsg(sheet->hwnd, WM_ACTIVATE, mp1, mp2);
    return reply;
}

void KVATTRWIN::RememberRect() {
    if (!appBase || !frame || !frame->hwnd) return;
    long x, top, cx, cy, minimized = 0;
    if (frame->QueryPos(&x, &top, &cx, &cy, nullptr, &minimized) != 0 || minimized || cy <= 0) {
        pm::DiscardLastError();
        return;
    }
    RECTL& r = appBase->floatingWindowRects[FLOATING_ATTRIBUTES];
    r.xLeft = static_cast<int32_t>(x);
    r.yBottom = static_cast<int32_t>(top);
    r.xRight = static_cast<int32_t>(cx);
    r.yTop = static_cast<int32_t>(cy);
}

// ---- The editor -----------------------------------------------------------------------------------

long KVATTRWIN::VisibleRows() const {
    if (rowHeight <= 0 || !hwnd) return 0;
    RECTL r{};
    pm::QueryWindowRect(hwnd, &r);
    return r.yTop / rowHeight;
}

KVWINDOW& KVATTRWIN::Editor() {
    KVATTR* a = attrs.At(currentRow);
    return a && !a->choices.IsNull() ? static_cast<KVWINDOW&>(combo) : entry;
}

bool KVATTRWIN::EditorOpen() {
    KVWINDOW& editor = Editor();
    return editor.hwnd && (pm::QueryWindowStyle(editor.hwnd) & WS_VISIBLE);
}

long KVATTRWIN::EditorText(KVSTRING& out) {
    // The combo box's text is its value: the stored value of the chosen row.
    return &Editor() == &combo ? combo.GetText(out) : entry.GetText(out);
}

void KVATTRWIN::HideEditors() {
    if (combo.hwnd) {
        combo.HideList();
        combo.Hide();
    }
    if (entry.hwnd) entry.Hide();
}

long KVATTRWIN::PlaceEditor(KVWINDOW& editor) {
    RECTL r{};
    QueryRect(&r);
    long y = (currentRow - topRow) * rowHeight;
    return editor.PlaceAt(nameWidth + 2, y, std::max<long>(r.xRight - nameWidth - 2, 0),
                         std::max<long>(rowHeight - 3, 0));
}

long KVATTRWIN::SelectRow(long index) {
    if (!hwnd) return 0;
    long count = attrs.Count();
    if (count == 0) {
        HideEditors();
        return 0;
    }
    currentRow = std::clamp(index, 0L, count - 1);
    ScrollIntoView();
    KVATTR* a = attrs.At(currentRow);
    bool choice = !a->choices.IsNull();
    KVWINDOW& editor = Editor();
    long rc;
    if (choice) {
        rc = entry.Hide();
    } else {
        combo.HideList();
        rc = combo.Hide();
    }
    if (rc == 0) rc = PlaceEditor(editor);
    if (rc == 0 && choice) {
        combo.HideList();
        // A limited row takes the chosen row's value, never a typed prefix.
        combo.limitToList = a->limitToList;
        rc = combo.SetList(a->choices.Str());
    }
    if (rc == 0) rc = LoadEditor();
    if (rc == 0) rc = editor.Show();
    if (rc == 0) rc = pm::SetFocus(choice ? combo.entry.hwnd : entry.hwnd) ? 0 : KV_SETPMERROR();
    if (rc != 0) ShowError("Error activating edit control.");
    return rc;
}

long KVATTRWIN::LoadEditor() {
    KVATTR* a = attrs.At(currentRow);
    if (!hwnd || !a) return 0;
    const char* text = a->value ? a->value->Str() : "";
    bool choice = !a->choices.IsNull();
    KVWINDOW& field = choice ? combo.entry : entry;
    if (a->textLimit > 0) field.SendMsg(EM_SETTEXTLIMIT, a->textLimit, 0);
    // The combo box shows the text paired with the value and selects it.
    long rc = choice ? combo.SetText(text) : entry.SetText(text);
    if (rc == 0) {
        KVSTRING shown;
        if (field.GetText(shown) == 0)
            field.SendMsg(EM_SETSEL, pm::MPFromShorts(0, static_cast<int>(CharCount(shown.Str()))), 0);
    }
    return rc;
}

long KVATTRWIN::Commit() {
    KVATTR* a = attrs.At(currentRow);
    // Nothing is being edited unless the row is open in the editor: after
    // Clear, or while the sheet is inactive, the editor's text belongs to no
    // row and must not be written into one.
    if (!a || !a->value || !EditorOpen()) return 0;
    KVSTRING text;
    if (long rc = EditorText(text)) return rc;
    if (text.Comp(a->value->Str()) == 0) return 0;
    const char* name = a->name.Str();
    if (text.IsNull()) {
        if (!a->nullable) return SetErrorText("%s can not be NULL.", name);
    } else {
        long row = 0;
        if (!a->choices.IsNull() && a->limitToList && !FindListItem(a->choices.Str(), 2, 0, text.Str(), &row))
            return SetErrorText("Value of %s must match an entry in the list.", name);
        if (a->minimum != a->maximum) {
            // A text that is not a number is outside every range.
            KVNUMBER number, low, high;
            low.Int(a->minimum);
            high.Int(a->maximum);
            if (!ReadNumber(text.Str(), number) || number.Compare(low) < 0 || number.Compare(high) > 0)
                return SetErrorText("%s must be between %ld and %ld.", name, a->minimum, a->maximum);
        }
    }
    if (a->validate)
        if (long rc = a->validate(FrameOwner(), text)) return rc;
    return a->value->Str(text.Str());
}

// ---- Scrolling and painting ----------------------------------------------------------------------

long KVATTRWIN::ScrollTo(long row) {
    long maxTop = std::max(attrs.Count() - VisibleRows(), 0L);
    row = std::clamp(row, 0L, maxTop);
    if (row == topRow) return 0;
    topRow = row;
    return hwnd ? Invalidate() : 0;
}

long KVATTRWIN::ScrollIntoView() {
    if (!hwnd || rowHeight <= 0) return 0;
    long v = VisibleRows();
    if (currentRow < topRow) return ScrollTo(currentRow);
    if (currentRow >= topRow + v) return ScrollTo(v > 0 ? currentRow - v + 1 : currentRow);
    return 0;
}

long KVATTRWIN::Paint() {
    RECTL paint{};
    HPS hps = pm::BeginPaint(hwnd, &paint);
    if (!hps) return KV_SETPMERROR();
    RECTL r{};
    QueryRect(&r);
    long width = r.xRight, height = r.yTop;
    gpi::FillRect(hps, r, CLR_PALEGRAY);
    long rc = MeasureFont(hps);
    long h = std::max(rowHeight, 1L), count = attrs.Count();
    long visible = height / h;
    topRow = std::clamp(topRow, 0L, std::max(count - visible, 0L));
    long y = height - 1;
    for (long i = topRow; i < count && y >= 0; ++i, y -= h) {
        KVATTR* a = attrs.At(i);
        gpi::FillRect(hps, Rect(nameWidth + 1, y - h + 3, width, y + 1), CLR_WHITE);
        KVSTRING shown(a->value ? a->value->Str() : "");
        if (!a->choices.IsNull()) {
            long row = 0;
            if (FindListItem(a->choices.Str(), 2, 0, shown.Str(), &row))
                GetListItem(a->choices.Str(), row * 2 + 1, shown);
            else
                shown.SetNull();
        }
        RECTL valueRect = Rect(nameWidth + 2, y - h + 3, width, y);
        gpi::DrawText(hps, shown.Str(), &valueRect, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_TOP);
        RECTL nameRect = Rect(1, y - h + 3, nameWidth, y + 1);
        gpi::DrawText(hps, a->name.Str(), &nameRect, CLR_BLACK, CLR_PALEGRAY, DT_LEFT | DT_TOP);
    }
    pm::EndPaint(hps);
    if (EditorOpen()) {
        PlaceEditor(Editor());
        Editor().Invalidate();
    }
    if (HWND bar = frame ? pm::WindowFromID(frame->hwnd, FID_VERTSCROLL) : 0) {
        short last = static_cast<short>(std::clamp(count - visible, 0L, 32767L));
        pm::SendMsg(bar, SBM_SETSCROLLBAR, topRow, pm::MPFromShorts(0, last));
        pm::SendMsg(bar, SBM_SETTHUMBSIZE, pm::MPFromShorts(static_cast<int>(visible), static_cast<int>(count)), 0);
    }
    pm::DiscardLastError();
    return rc;
}

// ---- Keys, commands and messages --------------------------------------------------------------------

MRESULT KVATTRWIN::EntryProc(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The entry points at the sheet; the combo box's entry at its combo
    // box, and that at the sheet.
    KVWINDOW* object = WindowFromHandle(window);
    KVWINDOW* back = object ? object->ownerObject : nullptr;
    auto* sheet = dynamic_cast<KVATTRWIN*>(back);
    if (!sheet && back) sheet = dynamic_cast<KVATTRWIN*>(back->ownerObject);
    bool inCombo = sheet && window == sheet->combo.entry.hwnd;
    PFNWP old = !sheet ? nullptr : inCombo ? sheet->oldComboEntryProc : sheet->oldEntryProc;
    if (!old) {
        ShowError("Internal error: could not find attribute window from control window handle.");
        return 1;
    }
    USHORT flags = pm::CharFlags(mp1);
    if (msg != WM_CHAR || (flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return old(window, msg, mp1, mp2);
    USHORT mods = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    USHORT command = 0;
    switch (pm::CharVKey(mp2)) {
    case VK_NEWLINE:
    case VK_ENTER: command = mods == 0 ? KVCMD_NEXT : 0; break;
    case VK_DOWN: command = mods == 0 ? KVCMD_NEXT : 0; break;
    case VK_UP: command = mods == 0 ? KVCMD_PREVIOUS : 0; break;
    case VK_PAGEUP: command = mods == 0 ? KVCMD_PAGEUP : mods == KC_CTRL ? KVCMD_FIRSTROW : 0; break;
    case VK_PAGEDOWN: command = mods == 0 ? KVCMD_PAGEDOWN : mods == KC_CTRL ? KVCMD_LASTROW : 0; break;
    default: break;
    }
    // With the combo box's list dropped, only Enter is the sheet's.
    if (command != 0 && inCombo && pm::CharVKey(mp2) != VK_NEWLINE && pm::CharVKey(mp2) != VK_ENTER &&
        pm::SendMsg(sheet->combo.hwnd, CBM_ISLISTSHOWING, 0, 0) != 0)
        command = 0;
    if (command == 0) return old(window, msg, mp1, mp2);
    sheet->SendMsg(WM_COMMAND, command, pm::MPFromShorts(CMDSRC_OTHER, 0));
    return 1;
}

long KVATTRWIN::OnCommand(USHORT command) {
    switch (command) {
    case KVCMD_RESTOREVALUE: return LoadEditor();
    case KVCMD_NEXT:
    case KVCMD_PREVIOUS:
    case KVCMD_FIRSTROW:
    case KVCMD_LASTROW:
    case KVCMD_PAGEUP:
    case KVCMD_PAGEDOWN: break;
    default: return 0;
    }
    if (Commit() != 0) {
        ReportRefusal();
        return 0;
    }
    long v = VisibleRows();
    switch (command) {
    case KVCMD_NEXT: return SelectRow(currentRow + 1);
    case KVCMD_PREVIOUS: return SelectRow(currentRow - 1);
    case KVCMD_FIRSTROW: return SelectRow(0);
    case KVCMD_LASTROW: return SelectRow(attrs.Count() - 1);
    case KVCMD_PAGEUP:
        ScrollTo(topRow - v);
        return SelectRow(currentRow - v);
    default:
        ScrollTo(topRow + v);
        return SelectRow(currentRow + v);
    }
}

void KVATTRWIN::OnClick(POINTL pt) {
    if (Commit() != 0) {
        ReportRefusal();
        return;
    }
    RECTL r{};
    QueryRect(&r);
    SelectRow(topRow + (r.yTop - 1 - pt.y) / std::max(rowHeight, 1L));
    // The click lands in the editor just placed under it, so that the caret
    // goes where the user clicked.
    HWND child = pm::WindowFromPoint(hwnd, pt, TRUE);
    if (!child || child == hwnd) return;
    POINTL inChild = pt;
    MapPoints(hwnd, child, &inChild, 1);
    pm::PostMsg(child, WM_BUTTON1DOWN, pm::MPFromPoint(inChild), 0);
    pm::PostMsg(child, WM_BUTTON1UP, pm::MPFromPoint(inChild), 0);
}

void KVATTRWIN::ReportRefusal() {
    HWND self = hwnd;
    HWND field = Editor().hwnd == combo.hwnd ? combo.entry.hwnd : entry.hwnd;
    reporting = true;
    ShowError("Error validating attribute.");
    // The box's owner may have deleted the sheet meanwhile.
    if (WindowFromHandle(self) != this) return;
    reporting = false;
    if (pm::IsWindow(field) && pm::IsWindowVisible(field)) pm::SetFocus(field);
    pm::DiscardLastError();
}

void KVATTRWIN::OnActivate(bool active) {
    // The refusal's own box comes and goes: the sheet stays as it is.
    if (reporting) return;
    if (active) {
        PostMsg(KVAM_ACTIVATED);
        return;
    }
    if (Commit() != 0) {
        // The value cannot stay in an editor that is going away: the stored
        // value comes back, and the refusal is shown once the activation
        // has moved on, so that the user knows the typing was not kept.
        refusal = GetErrorText();
        ClearError();
        LoadEditor();
    }
    RememberRect();
    // The editors are hidden once the focus has left them: hiding the focus
    // window now would hand the focus, and the activation, back to the sheet.
    PostMsg(KVAM_DEACTIVATED);
}

void KVATTRWIN::OnDeactivated() {
    long active = 0;
    if (frame && frame->IsActive(&active) == 0 && !active) HideEditors();
    if (refusal.IsNull()) return;
    SetErrorText("%s", refusal.Str());
    refusal.SetNull();
    ShowError("Error validating attribute.");
}

void KVATTRWIN::OnActivated() {
    // The activation may have moved on before this message came: opening
    // the editor would take the focus, and the activation, back.
    long active = 0;
    if (frame && frame->IsActive(&active) == 0 && !active) return;
    if (appBase && frame) {
        HACCEL table = appBase->AccelTable(KVACCEL_PROPERTY_SHEET);
        if (table) pm::SetAccelTable(table, frame->hwnd);
        appBase->SetHelpTable(frame->hwnd, helpSubtable, helpId);
    }
    SelectRow(currentRow);
}

MRESULT KVATTRWIN::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_BUTTON1CLICK: OnClick(pm::PointFromMP(mp1)); return 1;
    case WM_COMMAND: OnCommand(pm::LoUShort(mp1)); return 0;
    case WM_CONTROL: {
        USHORT from = pm::LoUShort(mp1), code = pm::HiUShort(mp1);
        if ((from == entry.id && code == EN_CHANGE) || (from == combo.id && code == CBN_EFCHANGE))
            ScrollIntoView();
        // A row chosen in the dropped list is taken at once.
        if (from == combo.id && code == CBN_ENTER && Commit() != 0) ReportRefusal();
        return 0;
    }
    case WM_VSCROLL: {
        long v = VisibleRows();
        switch (pm::HiUShort(mp2)) {
        case SB_LINEUP: ScrollTo(topRow - 1); break;
        case SB_LINEDOWN: ScrollTo(topRow + 1); break;
        case SB_PAGEUP: ScrollTo(topRow - v); break;
        case SB_PAGEDOWN: ScrollTo(topRow + v); break;
        case SB_SLIDERPOSITION: ScrollTo(pm::LoShort(mp2)); break;
        default: break;
        }
        return 0;
    }
    case WM_ACTIVATE:
        OnActivate(mp1 != 0);
        return KVWINDOW::WndProc(msg, mp1, mp2);
    case KVAM_ACTIVATED: OnActivated(); return 0;
    case KVAM_DEACTIVATED: OnDeactivated(); return 0;
    case WM_MOVE: RememberRect(); return 0;
    case WM_SIZE:
        Invalidate();
        RememberRect();
        return 0;
    case WM_CLOSE:
        // The sheet stays; its owner decides whether to hide or destroy it.
        pm::SendMsg(FrameOwner(), WM_COMMAND, KVCMD_ATTRIBUTES, 0);
        return 0;
    case WM_DESTROY:
        RememberRect();
        return 0;
    default: return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}
