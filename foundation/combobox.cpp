// The program's drop-down combo box: its three parts, their layout, the
// dropped list, following the typed text and the list's selection, and the
// two subclass procedures.  Layer: foundation; calls platform/pm and
// platform/gpi.
#include "foundation/combobox.h"

#include <algorithm>
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpibitmap.h"
#include "platform/pm/combobox.h"
#include "platform/pm/controls.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace {

// The entry field class's own procedure, which every subclassed entry
// passes on to (kept so that an entry whose combo box is gone still works).
PFNWP g_entryFieldProc = nullptr;

// The width of the arrow button.
long ButtonWidth() { return pm::QuerySysValue(SV_CXVSCROLL) + 2; }

// The combo box that subclassed a part: the back-pointer of the part's
// object (window word 0).
KVCOMBOBOX* ComboOfPart(HWND part) {
    // Null when the part has no object or its ownerObject is no KVCOMBOBOX; the subclass
    // procedures then fall back to a default procedure.
    KVWINDOW* object = WindowFromHandle(part);
    return object ? dynamic_cast<KVCOMBOBOX*>(object->ownerObject) : nullptr;
}

// The presentation parameters the combo box passes on to its parts.
constexpr ULONG kPassedParams[] = {PP_FONTNAMESIZE, PP_FOREGROUNDCOLORINDEX,
                                   PP_BACKGROUNDCOLORINDEX, PP_BORDERCOLORINDEX};

} // namespace

// ---- KVCOMBOBUTTON ------------------------------------------------------------------------------

MRESULT KVCOMBOBUTTON::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        pressed = 0;
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        // A quick second press is a press too.  Not passed on: the button
        // never takes the focus from the entry.
        Toggle();
        // The combo box answers this command through ShowList or HideList. Their Press and Release
        // find the state that Toggle has already set and change nothing.
        pm::SendCommandToOwner(hwnd, static_cast<USHORT>(id), CMDSRC_PUSHBUTTON);
        return TRUE;
    case WM_PAINT: {
        HPS hps = pm::BeginPaint(hwnd);
        if (!hps) return 0;
        RECTL r{};
        pm::QueryWindowRect(hwnd, &r);
        gpi::FillRect(hps, r, CLR_PALEGRAY);
        RECTL face;
        // The face takes inclusive corners, while the window rectangle's right and top are
        // exclusive: a window 20 pixels wide gives 0 to 19.
        SetRect(&face, 0, 0, r.xRight - 1, r.yTop - 1);
        if (pressed)
            DrawPressedButtonFace(hps, &face, CLR_PALEGRAY);
        else
            DrawButtonFace(hps, &face, CLR_PALEGRAY);
        if (HBITMAP arrow = appBase ? appBase->dropDownBitmap : nullptr) {
            InflateRect(&face, -2, -2);
            SIZEL size{};
            gpi::QueryBitmapSize(arrow, &size);
            long s = pressed ? 1 : 0;
            // The + 1 turns inclusive corners into a width. With face from 2 to 17 and a bitmap 8
            // wide, x is 2 + (16 - 8) / 2 = 6. Pressed, the arrow moves one pixel right and one
            // down, since y grows upwards.
            POINTL at{static_cast<int32_t>(face.xLeft + (face.xRight - face.xLeft + 1 - size.cx) / 2 + s),
                      static_cast<int32_t>(face.yBottom + (face.yTop - face.yBottom + 1 - size.cy) / 2 - s)};
            gpi::DrawBitmap(hps, arrow, at);
        }
        pm::EndPaint(hps);
        return 0;
    }
    default:
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

// Asking for the state the button already has returns 0 without a repaint, so ShowList can call
// this whether the mouse or a key dropped the list.
long KVCOMBOBUTTON::Press() {
    if (pressed) return 0;
    pressed = 1;
    return Invalidate(nullptr, FALSE);
}

long KVCOMBOBUTTON::Release() {
    if (!pressed) return 0;
    pressed = 0;
    return Invalidate(nullptr, FALSE);
}

long KVCOMBOBUTTON::Toggle() {
    pressed = pressed ? 0 : 1;
    return Invalidate(nullptr, FALSE);
}

// ---- KVCOMBOBOX: creation, layout, the dropped list --------------------------------------------

KVCOMBOBOX::KVCOMBOBOX() {
    // ComboOfPart reads these back-pointers. They are set before the windows exist, so that the
    // subclass procedures find the combo box from their first message on. The button is not
    // subclassed here and gets none.
    entry.ownerObject = this;
    list.ownerObject = this;
}

KVCOMBOBOX::~KVCOMBOBOX() {
    // A dropped list is a child of the desktop and would not go with the combo box's window, so it
    // is destroyed explicitly.
    list.Destroy();
    button.Destroy();
    // The entry went with the combo box's window when that went first.
    if (pm::IsWindow(entry.hwnd)) entry.Destroy();
    entry.hwnd = 0;
}

// Makes the entry, the button and the list in that order. FollowEntry relies on it: while the
// entry takes its first text, list.hwnd is still 0. A non-zero return makes WM_CREATE answer TRUE,
// which stops the creation.
long KVCOMBOBOX::Create(const CREATESTRUCT* create) {
    width = create ? create->cx : 0;
    height = create ? create->cy : 0;
    listShowing = 0;
    settingText = 0;
    listSync = 0;
    long b = ButtonWidth();
    bool framed = borderStyle != BORDER_NONE;
    // A frame takes one pixel at the left, bottom and top. With width 200 and a button of 18, the
    // entry starts at 1 and is 181 wide, so it ends at 182, where the button begins.
    if (long rc = entry.Create(hwnd, WC_ENTRYFIELD, create ? create->pszText : nullptr,
                               WS_VISIBLE | ES_AUTOSCROLL, framed ? 1 : 0, framed ? 1 : 0,
                               framed ? width - 1 - b : width - b, framed ? height - 2 : height,
                               0, hwnd, HWND_TOP))
        return rc;
    oldEntryProc = pm::SubclassWindow(entry.hwnd, EntryWndProc);
    if (!oldEntryProc) return KV_SETPMERROR();
    if (!g_entryFieldProc) g_entryFieldProc = oldEntryProc;
    if (long rc = button.CreateChild(hwnd, "^", WS_VISIBLE, width - b, 0, b, height, 0, hwnd))
        return rc;
    // The list starts hidden and without a size; ShowList has PositionList give it both place and
    // size before it is shown.
    if (long rc = list.CreateChild(hwnd, nullptr, 0, 0, 0, 0, 0, 0, hwnd)) return rc;
    oldListProc = pm::SubclassWindow(list.hwnd, ListWndProc);
    if (!oldListProc) return KV_SETPMERROR();
    // The dropped list is a window of the desktop and inherits nothing from
    // the combo box: it keeps its own copies.
    for (ULONG id : kPassedParams) PassPresParam(id);
    return 0;
}

// Repeats the arithmetic of Create for the current width and height; the two must be changed
// together.
void KVCOMBOBOX::Layout() {
    long b = ButtonWidth();
    if (borderStyle != BORDER_NONE)
        entry.SetPos(1, 1, width - 1 - b, height - 2);
    else
        entry.SetPos(0, 0, width - b, height);
    button.SetPos(width - b, 0, b, height);
}

// Works in desktop coordinates, so the list must already be a child of the desktop: ShowList
// changes the parent first, and the other callers ask for listShowing.
void KVCOMBOBOX::PositionList() {
    if (list.hwnd == 0) return;
    POINTL corner{0, 0};
    pm::MapWindowPoints(hwnd, HWND_DESKTOP, &corner, 1);
    long rows = listRows < 1 ? 1 : listRows;
    long cy = list.rowHeight * rows + 2;
    long cx = listWidth < 1 ? width : listWidth;
    // Below the box, or above it where the desktop has no room below and
    // has it above.
    long y = corner.y - cy;
    SWP box{};
    pm::QueryWindowPos(hwnd, &box);
    // For example, 8 rows of 16 pixels make cy 130. With the box's bottom at 100, y is -30; a box
    // 24 high then puts the list at 124, if 254 is within the screen height. When neither side has
    // room the list stays below.
    if (y < 0 && corner.y + box.cy + cy <= pm::QuerySysValue(SV_CYSCREEN)) y = corner.y + box.cy;
    pm::SetWindowPos(list.hwnd, HWND_TOP, corner.x, static_cast<LONG>(y), cx, cy, SWP_MOVE | SWP_SIZE);
}

// The order matters: the list goes to the desktop, is placed and scrolled to its current row, and
// is shown last, so that it does not appear at its old place.
long KVCOMBOBOX::ShowList() {
    if (listShowing || list.hwnd == 0) return 0;
    pm::SetParent(list.hwnd, HWND_DESKTOP, FALSE);
    PositionList();
    list.ScrollTo(list.currentRow);
    pm::SetWindowPos(list.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
    listShowing = 1;
    return button.Press();
}

// Does nothing when the list is not showing, so the mouse, key and focus paths may each call it.
// The list is hidden before it returns to the combo box, so it is not seen inside the box.
long KVCOMBOBOX::HideList() {
    if (!listShowing) return 0;
    list.Hide();
    listShowing = 0;
    button.Release();
    pm::SetParent(list.hwnd, hwnd, FALSE);
    return 0;
}

void KVCOMBOBOX::PassPresParam(ULONG id) {
    char value[256];
    ULONG found = 0;
    ULONG cb = pm::QueryPresParam(hwnd, id, 0, &found, sizeof value, value);
    // A parameter that is not set, or whose value exceeds the 256 bytes, is not passed on, and the
    // parts keep what they have.
    if (cb == 0 || cb > sizeof value) return;
    if (entry.hwnd) pm::SetPresParam(entry.hwnd, id, cb, value);
    if (list.hwnd) pm::SetPresParam(list.hwnd, id, cb, value);
}

void KVCOMBOBOX::Notify(USHORT code) { pm::SendControlToOwner(hwnd, code, pm::MPFromHwnd(hwnd)); }

// ---- Values ------------------------------------------------------------------------------------------

bool KVCOMBOBOX::DisplayText(long row, KVSTRING& out) {
    // A row without display text is an ordinary outcome here: an error code that the list calls
    // changed is cleared, and out becomes null. If the code is the same as before, it is left
    // standing.
    long before = GetErrorCode();
    long column = 0;
    if (list.GetDisplayColumn(&column) == 0 && list.GetCellText(row, column, out) == 0) return true;
    if (GetErrorCode() != before) ClearError();
    out.SetNull();
    return false;
}

void KVCOMBOBOX::SelectEntryText() {
    // The range runs from the start to the largest signed 16-bit value, past the end of shorter
    // texts.
    pm::SendMsg(entry.hwnd, EM_SETSEL, pm::MPFromShorts(0, 0x7FFF), 0);
}

// The text is a value of the bound column. If a row has "7" there and "Seven" in its display
// column, setting "7" shows "Seven". Without such a row the entry keeps the text as given and
// nothing is selected; null skips the search.
long KVCOMBOBOX::SetText(const char* text) {
    // settingText keeps OnEntryChanged from searching the list, and listSync keeps OnListSelected
    // from writing to the entry. Failures run on to the common end, because a flag left set would
    // stop the two parts following each other.
    settingText = 1;
    listSync = 1;
    long rc = entry.SetText(text);
    // Rows count from 1, and 0 means none. Setting the field directly makes a list without a match
    // open at its first row.
    list.currentRow = 1;
    if (rc == 0) rc = list.ClearSelection();
    if (rc == 0 && text) {
        long row = 0;
        rc = list.FindRow(text, list.boundColumn, 0, &row);
        if (rc == 0 && row != 0) {
            rc = list.SetCurrentRow(row);
            KVSTRING shown;
            if (rc == 0 && DisplayText(row, shown)) rc = entry.SetText(shown.Str());
        }
    }
    SelectEntryText();
    settingText = 0;
    listSync = 0;
    return rc;
}

// Returns the bound column's value or the typed text. With a row "Seven" bound to "7", an entry
// showing "Seven" gives "7". A typed "Se" gives "Se", unless limitToList is set, when it gives
// "7".
long KVCOMBOBOX::GetText(KVSTRING& out) {
    long row = 0;
    list.GetNextSelected(0, &row);
    if (row != 0) {
        // The selected row is the value only while the entry shows it (or
        // the list is the only choice): a typed prefix that merely found a
        // row stays the typed text.
        bool shown = limitToList != 0;
        if (!shown) {
            KVSTRING typed, display;
            if (long rc = entry.GetText(typed)) return rc;
            shown = DisplayText(row, display) && typed.IComp(display.Str()) == 0;
        }
        if (shown) return list.GetCellText(row, list.boundColumn, out);
    }
    return entry.GetText(out);
}

long KVCOMBOBOX::GetSelectedText(long column, KVSTRING& out) {
    out.SetNull();
    long row = 0;
    list.GetNextSelected(0, &row);
    // No selection is not an error: the status is 0 and out stays null.
    if (row == 0) return 0;
    return list.GetCellText(row, column, out);
}

// Looks for a row whose display column begins with the entry's text. Callers set listSync around
// it; otherwise typing "Se" could have OnListSelected replace it with "Seven" under the user's
// hands.
void KVCOMBOBOX::FollowEntry() {
    if (list.hwnd == 0) return;   // the entry's first text, while the combo box is being made
    long before = GetErrorCode();
    KVSTRING typed;
    long column = 0, row = 0;
    // The chain stops at the first step that fails; a failure and a search without a match both
    // end in the clearing below.
    bool found = entry.GetText(typed) == 0 && list.GetDisplayColumn(&column) == 0 &&
                 list.FindRow(typed.Str(), column, KVLB_FIND_PREFIX, &row) == 0 && row != 0 &&
                 list.SetCurrentRow(row) == 0;
    if (found) return;
    if (GetErrorCode() != before) ClearError();
    list.currentRow = 1;
    list.ClearSelection();
    list.Invalidate(nullptr, FALSE);
}

// The status is that of taking the row source; a current text that matches no new row only clears
// the selection. Before the list has a window there is nothing to follow.
long KVCOMBOBOX::SetList(const char* rowSourceText) {
    long rc = list.SetRowSource(rowSourceText);
    if (list.hwnd == 0) return rc;
    listSync = 1;
    FollowEntry();
    listSync = 0;
    return rc;
}

// ---- Messages ----------------------------------------------------------------------------------------

void KVCOMBOBOX::OnEntryChanged() {
    // The owner is told even when the program set the text. The list follows first, so an owner
    // that asks for the value on CBN_EFCHANGE meets the matching selection.
    if (!settingText) {
        listSync = 1;
        FollowEntry();
        listSync = 0;
    }
    Notify(CBN_EFCHANGE);
}

void KVCOMBOBOX::OnListSelected() {
    if (!listSync) {
        long row = 0;
        list.GetNextSelected(0, &row);
        KVSTRING shown;
        if (row != 0 && DisplayText(row, shown)) {
            // Without the flag, the entry's change would start a prefix search that could move the
            // selection to another row beginning with the same text.
            settingText = 1;
            entry.SetText(shown.Str());
            SelectEntryText();
            settingText = 0;
        }
    }
    Notify(CBN_LBSELECT);
}

bool KVCOMBOBOX::OwnsFocus(HWND focus) const {
    // The list is named separately because, once dropped, it is no descendant of the combo box.
    // Parts with handle 0 are skipped, or a focus of 0 would match them.
    for (HWND part : {hwnd, entry.hwnd, button.hwnd, list.hwnd})
        if (part != 0 && (focus == part || pm::IsChild(focus, part))) return true;
    return false;
}

// Runs from a posted message, after the focus change that caused it, so QueryFocus names the new
// holder. A move between the box's own parts leaves the list open.
void KVCOMBOBOX::OnFocusCheck() {
    if (OwnsFocus(pm::QueryFocus())) return;
    HideList();
    if (!limitToList) return;
    // A list limited to its values: the entry shows the chosen row.
    long row = 0;
    list.GetNextSelected(0, &row);
    KVSTRING shown, typed;
    // With no row chosen the typed text stays, even when the list is limited to its values.
    if (row == 0 || !DisplayText(row, shown)) return;
    entry.GetText(typed);
    if (typed.Comp(shown.Str()) != 0) {
        settingText = 1;
        entry.SetText(shown.Str());
        settingText = 0;
    }
    SelectEntryText();
}

MRESULT KVCOMBOBOX::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Lets callers treat the combo box as an entry field: the messages of this range go to the
    // entry, and its reply is returned.
    if (msg >= EM_QUERYCHANGED && msg <= EM_SETINSERTMODE) return pm::SendMsg(entry.hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_CREATE:
        return Create(pm::PtrFromMP<const CREATESTRUCT>(mp2)) != 0;
    // The window text of the combo box is that of its entry.
    case WM_QUERYWINDOWPARAMS:
        return pm::SendMsg(entry.hwnd, msg, mp1, mp2);
    case WM_CONTROL: {
        HWND from = pm::HwndFromMP(mp2);
        USHORT code = pm::HiUShort(mp1);
        // Parts are told apart by window handle, not by id; the test for 0 keeps a part not yet
        // made from matching.
        if (from == entry.hwnd && entry.hwnd != 0) {
            if (code == EN_CHANGE) OnEntryChanged();
            if (code == EN_SCROLL) Notify(CBN_EFSCROLL);
            // Posted, not handled at once, because the focus is still on its way to the next
            // window.
            if (code == EN_KILLFOCUS) PostMsg(KVCBM_FOCUS, 0, 0);
        } else if (from == list.hwnd && list.hwnd != 0) {
            if (code == LN_SELECT) OnListSelected();
            if (code == LN_SCROLL) Notify(CBN_LBSCROLL);
            if (code == LN_ENTER) {
                HideList();
                Notify(CBN_ENTER);
            }
        }
        return 0;
    }
    case WM_COMMAND:
        if (pm::LoUShort(mp1) == static_cast<USHORT>(button.id) && button.hwnd != 0) {
            // The entry needs the focus for the keys to reach EntryWndProc, and for its later loss
            // of focus to close the list.
            entry.SetFocus();
            if (listShowing)
                HideList();
            else
                ShowList();
        }
        return 0;
    case KVCBM_FOCUS:
        if (mp1)
            entry.SetFocus();
        else
            OnFocusCheck();
        return 0;
    case CBM_SHOWLIST:
        // The reply is TRUE only when this call changed the state; asking for the present state
        // gives FALSE.
        if (mp1 && !listShowing) return ShowList() == 0 && listShowing;
        if (!mp1 && listShowing) return HideList() == 0 && !listShowing;
        return FALSE;
    case CBM_ISLISTSHOWING:
        return listShowing;
    case WM_SIZE:
        // Layout and PositionList both read these fields, so they are stored first.
        width = pm::LoShort(mp2);
        height = pm::HiShort(mp2);
        Layout();
        if (listShowing) PositionList();
        return 0;
    case WM_MOVE:
        // A dropped list belongs to the desktop and does not move along by itself.
        if (listShowing) PositionList();
        return 0;
    case WM_SHOW:
        // listShowing stays set while the combo box is hidden, so the list comes back with it.
        if (listShowing) pm::ShowWindow(list.hwnd, mp1 ? TRUE : FALSE);
        return 0;
    case WM_SETFOCUS:
        // mp2 is non-zero when the focus arrives. Handing it to the entry is posted, so that it
        // happens after the present change is complete.
        if (mp2) PostMsg(KVCBM_FOCUS, 1, 0);
        return 0;
    case WM_PRESPARAMCHANGED:
        for (ULONG id : kPassedParams)
            if (static_cast<ULONG>(mp1) == id) PassPresParam(id);
        return KVWINDOW::WndProc(msg, mp1, mp2);
    case WM_PAINT: {
        RECTL update{};
        HPS hps = pm::BeginPaint(hwnd, &update);
        if (!hps) return 0;
        if (!transparent)
            gpi::FillRect(hps, update, pm::QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW));
        RECTL frame;
        SetRect(&frame, 0, 0, width - 1, height - 1);
        DrawBorder(hps, &frame, borderStyle,
                   pm::QueryPresParamLong(hwnd, PP_BORDERCOLORINDEX, SYSCLR_BUTTONDARK));
        pm::EndPaint(hps);
        return 0;
    }
    case WM_DESTROY:
        // The list may be a window of the desktop just now.
        list.Destroy();
        return KVWINDOW::WndProc(msg, mp1, mp2);
    default:
        return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}

// ---- The subclass procedures ---------------------------------------------------------------------

MRESULT KVCOMBOBOX::EntryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    KVCOMBOBOX* combo = ComboOfPart(hwnd);
    // The shared procedure serves when the combo box is gone, and also while SubclassWindow has
    // not yet returned the old one.
    PFNWP next = combo && combo->oldEntryProc ? combo->oldEntryProc : g_entryFieldProc;
    if (!next) return 0;
    if (combo && msg == WM_CHAR) {
        USHORT flags = pm::CharFlags(mp1);
        USHORT vk = (flags & KC_VIRTUALKEY) ? pm::CharVKey(mp2) : 0;
        // Alt+Down and F4 drop the list or close it; Esc closes it.
        bool alt = (flags & KC_ALT) != 0;
        // VK_F1 + 3 is F4, as the function keys are numbered in sequence. With Alt, Ctrl or Shift
        // it is not taken. The release is swallowed too, but does not toggle the list a second
        // time.
        if ((vk == VK_DOWN && alt) || (vk == VK_F1 + 3 && !alt && !(flags & (KC_CTRL | KC_SHIFT)))) {
            if (!(flags & KC_KEYUP)) {
                if (combo->listShowing)
                    combo->HideList();
                else
                    combo->ShowList();
            }
            return TRUE;
        }
        if (vk == VK_ESC && combo->listShowing) {
            if (!(flags & KC_KEYUP)) combo->HideList();
            return TRUE;
        }
        // These keys go to the list even while it is closed, so the selection can be moved without
        // dropping it.
        bool toList = vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN ||
                      vk == VK_NEWLINE || vk == VK_ENTER;
        if (toList && !(flags & KC_ALT) && combo->list.hwnd)
            return pm::SendMsg(combo->list.hwnd, WM_CHAR, mp1, mp2);
    }
    return next(hwnd, msg, mp1, mp2);
}

MRESULT KVCOMBOBOX::ListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    KVCOMBOBOX* combo = ComboOfPart(hwnd);
    PFNWP next = combo && combo->oldListProc ? combo->oldListProc : KVWINDOW::WindowProc;
    // The list handles the press first, so that its selection, and through OnListSelected the
    // entry's text, are up to date before the list closes and the owner gets CBN_ENTER.
    MRESULT reply = next(hwnd, msg, mp1, mp2);
    if (combo && msg == WM_BUTTON1DOWN) {
        combo->HideList();
        combo->entry.SetFocus();
        combo->Notify(CBN_ENTER);
    }
    return reply;
}
