// The combo box control: an entry field and a list box working as one,
// the list shown below the entry or dropped down from a button.
// Layer: platform/pm; calls platform/gpi.
#include "platform/pm/combobox.h"

#include <algorithm>
#include <string>

#include "platform/gpi/gpi.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

constexpr LONG kDefaultListRows = 6;   // when the combo box was made no higher than its entry

struct Combo {
    HWND entry = 0;
    HWND list = 0;
    PFNWP entryProc = nullptr;  // the entry's own procedure (subclassed in a drop-down list)
    PFNWP listProc = nullptr;   // the list's own procedure (subclassed when it drops down)
    LONG entryHeight = 0;
    LONG rowHeight = 1;         // of the list's items
    LONG listHeight = 0;        // of the dropped list
    bool showing = false;       // the list is dropped down
    bool settingText = false;   // the entry is being given an item's text
    bool syncing = false;       // the list is being made to follow the entry
};

ULONG Kind(HWND hwnd) { return QueryWindowStyle(hwnd) & CBS_KINDMASK; }
bool Drops(HWND hwnd) { return Kind(hwnd) != CBS_SIMPLE; }

// The combo box whose part hwnd is.
HWND ComboOf(HWND part) { return QueryWindow(part, QW_OWNER); }

// ---- Layout -------------------------------------------------------------------------------------

LONG ButtonWidth(HWND hwnd) { return Drops(hwnd) ? QuerySysValue(SV_CXVSCROLL) : 0; }

RECTL ButtonRect(HWND hwnd, const Combo& cb) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    return RECTL{r.xRight - ButtonWidth(hwnd), r.yTop - cb.entryHeight, r.xRight, r.yTop};
}

void COMBO_Layout(HWND hwnd, const Combo& cb) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    LONG top = r.yTop - cb.entryHeight;
    SetWindowPos(cb.entry, 0, 0, std::max<LONG>(top, 0), std::max<LONG>(r.xRight - ButtonWidth(hwnd), 0),
                 cb.entryHeight, SWP_MOVE | SWP_SIZE);
    if (!Drops(hwnd)) SetWindowPos(cb.list, 0, 0, 0, r.xRight, std::max<LONG>(top, 0), SWP_MOVE | SWP_SIZE);
    else if (!cb.showing) SetWindowPos(cb.list, 0, 0, 0, r.xRight, cb.listHeight, SWP_SIZE);   // pages and scrolling as dropped
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The dropped list's height for a combo box of height cy: what lies below
// the entry, but room for three items at least.
LONG ListHeightFor(const Combo& cb, LONG cy) {
    LONG below = cy - cb.entryHeight;
    return below >= 3 * cb.rowHeight + 2 ? below : kDefaultListRows * cb.rowHeight + 2;
}

// A drop-down combo box keeps the height of its entry; the height it is
// given beyond that is the height of its dropped list.
void COMBO_AdjustPos(HWND hwnd, Combo* cb, SWP* swp) {
    if (!swp || !Drops(hwnd) || !(swp->fl & SWP_SIZE) || swp->cy <= cb->entryHeight) return;
    cb->listHeight = ListHeightFor(*cb, swp->cy);
    if (!(swp->fl & SWP_MOVE)) {
        SWP now{};
        QueryWindowPos(hwnd, &now);
        swp->x = now.x;
        swp->y = now.y + now.cy - swp->cy;
        swp->fl |= SWP_MOVE;
    }
    swp->y += swp->cy - cb->entryHeight;
    swp->cy = cb->entryHeight;
}

// The dropped list follows the combo box's presentation parameters, which
// it cannot inherit from the desktop.
void COMBO_CopyPresParams(HWND hwnd, const Combo& cb) {
    if (!Drops(hwnd)) return;
    for (ULONG id : {PP_FOREGROUNDCOLORINDEX, PP_BACKGROUNDCOLORINDEX, PP_HILITEFOREGROUNDCOLORINDEX,
                     PP_HILITEBACKGROUNDCOLORINDEX, PP_FONTNAMESIZE}) {
        char value[256];
        ULONG found = 0;
        ULONG n = QueryPresParam(hwnd, id, 0, &found, sizeof value, value);
        if (n > 0 && n <= sizeof value) SetPresParam(cb.list, id, n, value);
        else RemovePresParam(cb.list, id);
    }
}

// ---- The list ---------------------------------------------------------------------------------

// Drops the list down or closes it; true when it did.
bool COMBO_ShowList(HWND hwnd, Combo* cb, bool show) {
    if (!Drops(hwnd) || show == cb->showing) return false;
    if (!show) {
        cb->showing = false;
        ShowWindow(cb->list, FALSE);
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    SWP pos{};
    QueryWindowPos(hwnd, &pos);
    POINTL corner{0, 0};
    MapWindowPoints(hwnd, HWND_DESKTOP, &corner, 1);
    LONG y = corner.y - cb->listHeight;
    if (y < 0 && corner.y + pos.cy + cb->listHeight <= QuerySysValue(SV_CYSCREEN)) y = corner.y + pos.cy;
    cb->showing = true;
    SetWindowPos(cb->list, HWND_TOP, corner.x, y, pos.cx, cb->listHeight, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    MRESULT selected = SendMsg(cb->list, LM_QUERYSELECTION, LIT_FIRST);
    if (selected != LIT_NONE) SendMsg(cb->list, LM_SETTOPINDEX, selected);
    InvalidateRect(hwnd, nullptr, FALSE);
    NotifyOwner(hwnd, CBN_SHOWLIST);
    return true;
}

// The list's selection changed: the entry shows the item.
void COMBO_ListSelected(HWND hwnd, Combo* cb) {
    if (!cb->syncing) {
        MRESULT i = SendMsg(cb->list, LM_QUERYSELECTION, LIT_FIRST);
        if (i != LIT_NONE) {
            std::string text(static_cast<size_t>(std::max<MRESULT>(SendMsg(cb->list, LM_QUERYITEMTEXTLENGTH, i), 0)) + 1, '\0');
            LONG n = static_cast<LONG>(SendMsg(cb->list, LM_QUERYITEMTEXT, MPFromShorts(static_cast<int>(i), static_cast<int>(text.size())),
                                               MPFromPtr(text.data())));
            text.resize(static_cast<size_t>(std::max<LONG>(n, 0)));
            cb->settingText = true;
            SetWindowText(cb->entry, text.c_str());
            if (!(cb = ControlState<Combo>(hwnd))) return;
            cb->settingText = false;
            SendMsg(cb->entry, EM_SETSEL, MPFromShorts(0, 0x7FFF));
        }
    }
    NotifyOwner(hwnd, CBN_LBSELECT);
}

// The entry's text changed: the item with that whole text is selected.
void COMBO_EntryChanged(HWND hwnd, Combo* cb) {
    if (!cb->settingText) {
        std::string text = WindowText(cb->entry);
        cb->syncing = true;
        MRESULT i = SendMsg(cb->list, LM_SEARCHSTRING, MPFromShorts(0, LIT_FIRST), MPFromPtr(text.c_str()));
        if (i != LIT_NONE) SendMsg(cb->list, LM_SELECTITEM, i, TRUE);
        else SendMsg(cb->list, LM_SELECTITEM, LIT_NONE, FALSE);
        if (!(cb = ControlState<Combo>(hwnd))) return;
        cb->syncing = false;
    }
    NotifyOwner(hwnd, CBN_EFCHANGE);
}

void COMBO_Control(HWND hwnd, Combo* cb, MPARAM mp1) {
    USHORT id = LoUShort(mp1), code = HiUShort(mp1);
    if (id == CBID_EDIT) {
        switch (code) {
        case EN_CHANGE: COMBO_EntryChanged(hwnd, cb); break;
        case EN_SCROLL: NotifyOwner(hwnd, CBN_EFSCROLL); break;
        case EN_KILLFOCUS: {
            HWND now = QueryFocus();
            if (now != cb->entry && now != cb->list && now != hwnd) COMBO_ShowList(hwnd, cb, false);
            break;
        }
        default: break;
        }
    } else if (id == CBID_LIST) {
        switch (code) {
        case LN_SELECT: COMBO_ListSelected(hwnd, cb); break;
        case LN_SCROLL: NotifyOwner(hwnd, CBN_LBSCROLL); break;
        case LN_ENTER:
            COMBO_ShowList(hwnd, cb, false);
            NotifyOwner(hwnd, CBN_ENTER);
            break;
        default: break;
        }
    }
}

// ---- Keys and the mouse ---------------------------------------------------------------------------

// Keys the entry passes on: the list's keys go to the list, Alt+Down and F4
// drop or close it, Enter and Esc close it; the rest go to the owner.
MRESULT COMBO_Char(HWND hwnd, Combo* cb, MPARAM mp1, MPARAM mp2) {
    USHORT flags = CharFlags(mp1);
    USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : 0;
    bool down = !(flags & KC_KEYUP), alt = flags & KC_ALT;
    if ((vk == VK_DOWN && alt) || (vk == VK_F1 + 3 && !alt)) {
        if (down) COMBO_ShowList(hwnd, cb, !cb->showing);
        return TRUE;
    }
    if (!alt && (vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN))
        return SendMsg(cb->list, WM_CHAR, mp1, mp2);
    if (vk == VK_ESC && cb->showing) {
        if (down) COMBO_ShowList(hwnd, cb, false);
        return TRUE;
    }
    if ((vk == VK_NEWLINE || vk == VK_ENTER) && down) {
        bool wasShowing = COMBO_ShowList(hwnd, cb, false);
        NotifyOwner(hwnd, CBN_ENTER);
        if (wasShowing || !IsWindow(hwnd)) return TRUE;
    }
    return DefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

void COMBO_Press(HWND hwnd, Combo* cb, POINTL pt) {
    RECTL b = ButtonRect(hwnd, *cb);
    if (pt.x < b.xLeft || pt.x >= b.xRight || pt.y < b.yBottom || pt.y >= b.yTop) return;
    if (QueryFocus() != cb->entry) SetFocus(cb->entry);
    if (!(cb = ControlState<Combo>(hwnd))) return;
    COMBO_ShowList(hwnd, cb, !cb->showing);
}

// The entry of a drop-down list: a click drops the list, a character goes to
// the list's type-ahead.
MRESULT ComboEntryProc(HWND entry, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND hwnd = ComboOf(entry);
    Combo* cb = ControlState<Combo>(hwnd);
    if (!cb || !cb->entryProc) return DefWindowProc(entry, msg, mp1, mp2);
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
        if (QueryFocus() != entry) SetFocus(entry);
        if ((cb = ControlState<Combo>(hwnd))) COMBO_ShowList(hwnd, cb, !cb->showing);
        return TRUE;
    }
    if (msg == WM_CHAR) {
        USHORT flags = CharFlags(mp1);
        char32_t ch = (flags & KC_CHAR) ? CharCode(mp2) : 0;
        if (ch > 0x20 && ch != 0x7F && !(flags & (KC_CTRL | KC_ALT | KC_VIRTUALKEY)))
            return SendMsg(cb->list, WM_CHAR, mp1, mp2);
    }
    return cb->entryProc(entry, msg, mp1, mp2);
}

// The dropped list: releasing the button in it chooses the item and closes it.
MRESULT ComboListProc(HWND list, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND hwnd = ComboOf(list);
    Combo* cb = ControlState<Combo>(hwnd);
    if (!cb || !cb->listProc) return DefWindowProc(list, msg, mp1, mp2);
    MRESULT reply = cb->listProc(list, msg, mp1, mp2);
    if (msg == WM_BUTTON1UP && (cb = ControlState<Combo>(hwnd)) && cb->showing) {
        COMBO_ShowList(hwnd, cb, false);
        if (QueryFocus() != cb->entry) SetFocus(cb->entry);
        if (IsWindow(hwnd)) NotifyOwner(hwnd, CBN_ENTER);
    }
    return reply;
}

// ---- Painting and creation -------------------------------------------------------------------------

void COMBO_Paint(HWND hwnd, const Combo& cb) {
    HPS hps = BeginPaint(hwnd);
    if (!hps) return;
    if (Drops(hwnd)) {
        RECTL b = ButtonRect(hwnd, cb);
        DrawButtonFace(hps, b, cb.showing);
        DrawArrowGlyph(hps, b, 'd', IsWindowEnabled(hwnd) ? CLR_BLACK : SYSCLR_BUTTONDARK, cb.showing);
    }
    EndPaint(hps);
}

MRESULT COMBO_Create(HWND hwnd, const CREATESTRUCT* cs) {
    auto* cb = new Combo;
    if (AttachControlState(hwnd, cb)) return TRUE;
    ULONG kind = (cs ? cs->flStyle : QueryWindowStyle(hwnd)) & CBS_KINDMASK;
    FONTMETRICS fm = QueryControlFontMetrics(hwnd);
    cb->entryHeight = std::max<LONG>(fm.lMaxBaselineExt + 8, 8);
    cb->rowHeight = std::max<LONG>(fm.lMaxBaselineExt + 2, 4);
    cb->listHeight = ListHeightFor(*cb, cs ? cs->cy : 0);
    ULONG entryStyle = WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL | (kind == CBS_DROPDOWNLIST ? ES_READONLY : 0);
    cb->entry = CreateWindow(hwnd, WC_ENTRYFIELD, cs ? cs->pszText : "", entryStyle, 0, 0, 0, 0, hwnd,
                             HWND_TOP, CBID_EDIT);
    HWND listParent = kind == CBS_SIMPLE ? hwnd : HWND_DESKTOP;
    cb->list = CreateWindow(listParent, WC_LISTBOX, "", (kind == CBS_SIMPLE ? WS_VISIBLE : 0) | LS_NOPOINTERFOCUS,
                            0, 0, 0, 0, hwnd, HWND_TOP, CBID_LIST);
    if (!cb->entry || !cb->list) return TRUE;
    if (kind == CBS_DROPDOWNLIST) cb->entryProc = SubclassWindow(cb->entry, ComboEntryProc);
    if (kind != CBS_SIMPLE) cb->listProc = SubclassWindow(cb->list, ComboListProc);
    COMBO_CopyPresParams(hwnd, *cb);
    if (cs) SetWindowPos(hwnd, 0, cs->x, cs->y, cs->cx, cs->cy, SWP_MOVE | SWP_SIZE);
    return FALSE;
}

bool IsEntryMessage(ULONG msg) { return msg >= PM_BLOCK_ENTRYFIELD && msg < PM_BLOCK_ENTRYFIELD + 0x40; }
bool IsListMessage(ULONG msg) { return msg >= PM_BLOCK_LISTBOX && msg < PM_BLOCK_LISTBOX + 0x40; }

MRESULT ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) return COMBO_Create(hwnd, PtrFromMP<CREATESTRUCT>(mp2));
    Combo* cb = ControlState<Combo>(hwnd);
    if (!cb) return DefWindowProc(hwnd, msg, mp1, mp2);
    if (IsEntryMessage(msg) || msg == WM_SETWINDOWPARAMS || msg == WM_QUERYWINDOWPARAMS)
        return cb->entry ? SendMsg(cb->entry, msg, mp1, mp2) : FALSE;
    if (IsListMessage(msg)) return cb->list ? SendMsg(cb->list, msg, mp1, mp2) : 0;
    switch (msg) {
    case WM_DESTROY: {
        // The parts get their own procedures back, for their own WM_DESTROY;
        // a drop-down list lives on the desktop and goes with the combo box.
        HWND list = cb->list;
        if (cb->entryProc) SubclassWindow(cb->entry, cb->entryProc);
        if (cb->listProc) SubclassWindow(list, cb->listProc);
        DeleteControlState<Combo>(hwnd);
        if (QueryWindow(list, QW_PARENT) == HWND_DESKTOP) DestroyWindow(list);
        return 0;
    }
    case WM_ADJUSTWINDOWPOS:
        COMBO_AdjustPos(hwnd, cb, PtrFromMP<SWP>(mp1));
        return 0;
    case WM_SIZE:
        COMBO_Layout(hwnd, *cb);
        return 0;
    case WM_MOVE:
        if (cb->showing) {
            COMBO_ShowList(hwnd, cb, false);
            COMBO_ShowList(hwnd, cb, true);
        }
        return 0;
    case WM_SHOW:
        if (!mp1) COMBO_ShowList(hwnd, cb, false);
        return 0;
    case WM_ENABLE:
        EnableWindow(cb->entry, mp1 != 0);
        EnableWindow(cb->list, mp1 != 0);
        if (!mp1) COMBO_ShowList(hwnd, cb, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PRESPARAMCHANGED:
        COMBO_CopyPresParams(hwnd, *cb);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
        if (mp2) SetFocus(cb->entry);
        return 0;
    case WM_PAINT:
        COMBO_Paint(hwnd, *cb);
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        COMBO_Press(hwnd, cb, PointFromMP(mp1));
        return TRUE;
    case WM_BUTTON1UP:
        return TRUE;
    case WM_CHAR:
        return COMBO_Char(hwnd, cb, mp1, mp2);
    case WM_CONTROL:
        COMBO_Control(hwnd, cb, mp1);
        return 0;
    case CBM_SHOWLIST:
        return COMBO_ShowList(hwnd, cb, mp1 != 0);
    case CBM_ISLISTSHOWING:
        return Drops(hwnd) ? cb->showing : TRUE;
    default:
        return DefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterComboBoxClass(HAB hab) {
    RegisterStyleNames(WC_COMBOBOX, {
        {"CBS_DROPDOWN", CBS_DROPDOWN}, {"CBS_SIMPLE", CBS_SIMPLE}, {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    });
    return RegisterClass(hab, WC_COMBOBOX, ComboBoxProc, CS_CLIPCHILDREN | CS_MOVENOTIFY, kControlWords);
}

} // namespace pm
