// The dialog manager: dialogs from templates and in code, dialog units,
// modal processing and dismissal, the default dialog procedure with Tab,
// groups, Enter, Esc and mnemonics, items by id, and the dialog responder.
// Layer: platform/pm.
//
// Sections: dialog state; names in templates; dialog units; creation;
// navigation; the default dialog procedure; modal processing; items.
#include "platform/pm/dialog.h"

#include <strings.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/pm/button.h"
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

namespace pm {
namespace {

// ---- Dialog state --------------------------------------------------------------

struct DialogData {
    bool modal = false;
    HWND disabledOwner = 0;   // the window a modal run disabled
    HWND initialFocus = 0;    // where the focus goes on the first activation
    // Set by InitDialog and cleared the first time the dialog gains the focus, so later
    // activations no longer go to initialFocus.
    bool focusPending = false;
};

struct DialogState {
    std::unordered_map<HWND, DialogData> dialogs;
    std::unordered_map<HWND, ULONG> results;   // dismissals: results kept until ProcessDialog reads them
    DialogResponder responder;
    HAB hab = 0;
};

DialogState& St() {
    static DialogState state;
    return state;
}

// The pointer stays valid while other dialogs are added, but dies when WM_DESTROY erases the
// entry. Look it up again after sending a message that may destroy the dialog.
DialogData* Data(HWND dlg) {
    auto it = St().dialogs.find(dlg);
    return it == St().dialogs.end() ? nullptr : &it->second;
}

// What a control is as a dialog item: its own answer to WM_QUERYDLGCODE,
// else what the standard classes are by their class and style.
ULONG DlgCode(HWND ctl) {
    ULONG code = static_cast<ULONG>(SendMsg(ctl, WM_QUERYDLGCODE, 0, 0));
    if (code) return code;
    std::string cls = QueryClassName(ctl);
    ULONG style = QueryWindowStyle(ctl);
    if (cls == WC_BUTTON) {
        // BS_AUTO is masked out so that an automatic check box or radio button is classed like its
        // plain kind. Every kind without a case of its own counts as a push button.
        switch (style & BS_KINDMASK & ~BS_AUTO) {
        case BS_CHECKBOX: return DLGC_BUTTON | DLGC_CHECKBOX;
        case BS_RADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        default: return DLGC_BUTTON | DLGC_PUSHBUTTON | ((style & BS_DEFAULT) ? DLGC_DEFAULT : 0);
        }
    }
    if (cls == WC_ENTRYFIELD) return DLGC_ENTRYFIELD;
    if (cls == WC_STATIC) return DLGC_STATIC;
    if (cls == WC_SCROLLBAR) return DLGC_SCROLLBAR;
    if (cls == WC_MLE) return DLGC_MLE;
    return 0;
}

bool Usable(HWND h) {
    ULONG s = QueryWindowStyle(h);
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// The dialog's items: its children without the frame controls.
std::vector<HWND> Items(HWND dlg) {
    std::vector<HWND> items;
    for (HWND h : EnumChildren(dlg)) {
        ULONG id = QueryWindowId(h);
        // Frame controls are told apart by id alone, so a dialog control with an id in this range
        // would be left out of Tab, arrow keys, mnemonics and the default button search.
        if (id >= FID_CLIENT && id <= FID_HORZSCROLL) continue;
        items.push_back(h);
    }
    return items;
}

// The item of the dialog that holds hwnd (0 when hwnd is not inside it).
HWND ItemOf(HWND dlg, HWND hwnd) {
    // Climbs the parents until one whose parent is the dialog, so a focus deep inside a compound
    // control still yields the control that the dialog knows as its item.
    for (HWND h = hwnd; h && h != HWND_DESKTOP; h = QueryWindow(h, QW_PARENT))
        if (QueryWindow(h, QW_PARENT) == dlg) return h;
    return 0;
}

// The top window around hwnd: the child of the desktop it lies in.
HWND TopWindowOf(HWND hwnd) {
    HWND top = 0;
    for (HWND h = hwnd; h && h != HWND_DESKTOP; h = QueryWindow(h, QW_PARENT)) {
        // A window below the object window has no top window on the desktop, so ProcessDialog
        // finds nothing to disable.
        if (h == HWND_OBJECT) return 0;
        top = h;
    }
    return top;
}

// ---- Names in templates -----------------------------------------------------------

const struct {
    const char* name;
    const char* cls;
} kClassNames[] = {
    {"static", WC_STATIC},         {"button", WC_BUTTON},     {"entry", WC_ENTRYFIELD},
    {"entryfield", WC_ENTRYFIELD}, {"scrollbar", WC_SCROLLBAR}, {"listbox", WC_LISTBOX},
    {"combobox", WC_COMBOBOX},     {"mle", WC_MLE},           {"spinbutton", WC_SPINBUTTON},
    {"notebook", WC_NOTEBOOK},     {"valueset", WC_VALUESET}, {"container", WC_CONTAINER},
    {"frame", WC_FRAME},           {"menu", WC_MENU},
};

const struct {
    const char* name;
    ULONG fcf;
} kDialogFlags[] = {
    {"titlebar", FCF_TITLEBAR},   {"sysmenu", FCF_SYSMENU},       {"minbutton", FCF_MINBUTTON},
    {"maxbutton", FCF_MAXBUTTON}, {"border", FCF_BORDER},         {"dlgborder", FCF_DLGBORDER},
    {"sizeborder", FCF_SIZEBORDER}, {"FCF_TITLEBAR", FCF_TITLEBAR}, {"FCF_SYSMENU", FCF_SYSMENU},
    {"FCF_MINBUTTON", FCF_MINBUTTON}, {"FCF_MAXBUTTON", FCF_MAXBUTTON}, {"FCF_BORDER", FCF_BORDER},
    {"FCF_DLGBORDER", FCF_DLGBORDER}, {"FCF_SIZEBORDER", FCF_SIZEBORDER},
};

// Resolves a dialog's style names into frame controls and frame style;
// false (with the error recorded) for an unknown name.
bool DialogStyles(const DialogTemplate& t, ULONG* fcf, ULONG* style) {
    *fcf = 0;
    *style = 0;
    // Each name is tried as a frame control first and only then as a style of the frame class. The
    // two results go to separate words, because the frame takes its controls through its creation
    // data.
    for (const char* name : t.styles) {
        bool found = false;
        for (const auto& f : kDialogFlags)
            if (strcasecmp(f.name, name) == 0) {
                *fcf |= f.fcf;
                found = true;
                break;
            }
        ULONG v = 0;
        if (!found && LookupStyleName(WC_FRAME, name, &v)) {
            *style |= v;
            found = true;
        }
        if (!found) {
            RecordError(PMERR_INVALID_PARAMETER,
                        ("Dialog " + std::to_string(t.id) + " has an unknown style '" + name + "'.").c_str());
            return false;
        }
    }
    // A template that names only frame styles, or none, still gets a title bar, a system menu and
    // a dialog border.
    if (*fcf == 0) *fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    return true;
}

struct ControlStyle {
    std::string cls;
    ULONG style = 0;
    bool explicitNavigation = false;   // the template names tabstop or group itself
};

bool ControlStyles(const DialogTemplate& t, const DialogControl& c, ControlStyle* out) {
    out->cls = DialogClassName(c.className);
    out->style = WS_VISIBLE;
    for (const char* name : c.styles) {
        ULONG v = 0;
        if (!LookupStyleName(out->cls.c_str(), name, &v)) {
            RecordError(PMERR_INVALID_PARAMETER,
                        ("Dialog " + std::to_string(t.id) + ": control " + std::to_string(c.id) + " (" +
                         c.className + ") has an unknown style '" + name + "'.")
                            .c_str());
            return false;
        }
        out->style |= v;
        // One of the two names is enough to make DefaultNavigation leave both bits of this control
        // alone.
        if (v & (WS_TABSTOP | WS_GROUP)) out->explicitNavigation = true;
    }
    return true;
}

// Tab stops and groups for the controls whose template leaves them open.
void DefaultNavigation(const std::vector<HWND>& ctls, const std::vector<bool>& explicitNav) {
    // Consecutive radio buttons form one group with a single tab stop. For an entry field, three
    // radio buttons and a push button, the field, the first radio button and the push button get
    // both bits and the other two radio buttons get none, so Tab enters the group once and the
    // arrow keys move inside it.
    bool prevRadio = false;
    for (size_t i = 0; i < ctls.size(); ++i) {
        ULONG code = DlgCode(ctls[i]);
        bool radio = code & DLGC_RADIOBUTTON;
        if (!explicitNav[i]) {
            ULONG bits = 0;
            if (code & DLGC_STATIC)
                bits = 0;
            else if (radio && prevRadio)
                bits = 0;
            else
                bits = WS_TABSTOP | WS_GROUP;
            SetWindowStyle(ctls[i], bits, WS_TABSTOP | WS_GROUP);
        }
        // Updated for controls with explicit navigation too, so a radio button that follows one of
        // those still joins its group.
        prevRadio = radio;
    }
}

// ---- Dialog units ---------------------------------------------------------------------

// The average character width and the line height of the dialog's font,
// the measures of its dialog units.
POINTL FontUnits(HWND dlg) {
    FONTMETRICS fm = QueryControlFontMetrics(dlg);
    if (fm.lAveCharWidth > 0 && fm.lMaxBaselineExt > 0) return POINTL{fm.lAveCharWidth, fm.lMaxBaselineExt};
    // Stands in when the metrics are unusable, as a zero width or height would shrink every
    // control to nothing.
    return POINTL{6, 13};
}

// Four horizontal units make one average character width and eight vertical units one line height.
// Adding half the divisor rounds sizes to the nearest pixel: with a width of 6, 5 units give (30 +
// 2) / 4 = 8.
LONG UnitsX(POINTL u, LONG du) { return (du * u.x + 2) / 4; }
LONG UnitsY(POINTL u, LONG du) { return (du * u.y + 4) / 8; }

// ---- Navigation -----------------------------------------------------------------------------

void Press(HWND dlg, HWND button) {
    // Callers may pass 0 when there is no default button. A hidden or disabled button must not
    // send its command either, whichever key asked for it.
    if (!button || !Usable(button)) return;
    // The command goes to the button's owner, as a real click's would, and to the dialog only when
    // the button has none.
    HWND owner = QueryWindow(button, QW_OWNER);
    SendMsg(owner ? owner : dlg, WM_COMMAND, MPFromShorts(static_cast<int>(QueryWindowId(button)), 0),
            MPFromShorts(CMDSRC_PUSHBUTTON, FALSE));
}

HWND DefaultButton(HWND dlg) {
    for (HWND h : Items(dlg))
        if (Usable(h) && (DlgCode(h) & DLGC_DEFAULT)) return h;
    return 0;
}

void FocusItem(HWND item) {
    if (item) SetFocus(item);
}

// Tab to a control: an entry field's text is selected, and a radio group is
// entered at its checked button.
void TabTo(HWND dlg, HWND item) {
    if (!item) return;
    // Taken before the item may change to the checked button of its group. Both are radio buttons
    // then, so the entry field test below still holds.
    ULONG code = DlgCode(item);
    if (code & DLGC_RADIOBUTTON) {
        for (HWND h = EnumDlgItem(dlg, item, EDI_FIRSTGROUPITEM), first = h; h;) {
            if ((DlgCode(h) & DLGC_RADIOBUTTON) && SendMsg(h, BM_QUERYCHECK, 0, 0)) {
                item = h;
                break;
            }
            h = EnumDlgItem(dlg, h, EDI_NEXTGROUPITEM);
            if (h == first) break;
        }
    }
    FocusItem(item);
    if (code & DLGC_ENTRYFIELD) SendMsg(item, EM_SETSEL, MPFromShorts(0, 0x7FFF), 0);
}

// A button's mnemonic or an arrow key on a radio button clicks it as the
// user would.
void Click(HWND dlg, HWND button) {
    ULONG code = DlgCode(button);
    if (code & DLGC_PUSHBUTTON)
        Press(dlg, button);
    else if (code & DLGC_BUTTON)
        SendMsg(button, BM_CLICK, 0, 0);
}

// The control after a label that its mnemonic moves to.
HWND AfterLabel(HWND dlg, HWND label) {
    std::vector<HWND> items = Items(dlg);
    auto it = std::find(items.begin(), items.end(), label);
    if (it == items.end()) return 0;
    // The search goes forward only and skips further labels and unusable controls. A label with
    // nothing after it gives 0, which TabTo ignores.
    for (++it; it != items.end(); ++it)
        if (Usable(*it) && !(DlgCode(*it) & DLGC_STATIC)) return *it;
    return 0;
}

bool Mnemonic(HWND dlg, uint32_t ch) {
    // The first usable match in item order wins, so a second control with the same mnemonic is not
    // reached by it.
    for (HWND h : Items(dlg)) {
        if (!Usable(h) || !MatchesMnemonic(ch, MnemonicOf(WindowText(h)))) continue;
        ULONG code = DlgCode(h);
        if (code & DLGC_STATIC) {
            TabTo(dlg, AfterLabel(dlg, h));
        } else if (code & DLGC_BUTTON) {
            // The focus moves before the click, because the click may dismiss the dialog.
            FocusItem(h);
            Click(dlg, h);
        } else {
            TabTo(dlg, h);
        }
        // The key counts as used even when a label had no control to move to.
        return true;
    }
    return false;
}

// Returns true when the dialog used the key; DefDialogProc passes that on as its answer to
// WM_CHAR. Keys arrive here when the focused control leaves them to its owner, the dialog.
bool OnChar(HWND dlg, MPARAM mp1, MPARAM mp2) {
    USHORT flags = CharFlags(mp1);
    if (flags & KC_KEYUP) return false;
    // The virtual key and the character are read only when their flag says they are present;
    // otherwise 0 stands for none and matches no case below.
    USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : 0;
    uint32_t ch = (flags & KC_CHAR) ? CharCode(mp2) : 0;
    bool shift = flags & KC_SHIFT, ctrl = flags & KC_CTRL, alt = flags & KC_ALT;
    HWND item = ItemOf(dlg, QueryFocus());
    switch (vk) {
    case VK_TAB:
    case VK_BACKTAB:
        if (ctrl || alt) return false;
        // With no focused item, EnumDlgItem starts outside the list, so Tab goes to the first tab
        // stop and Shift+Tab to the last.
        TabTo(dlg, EnumDlgItem(dlg, item, (vk == VK_BACKTAB || shift) ? EDI_PREVTABITEM : EDI_NEXTTABITEM));
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        // Without a focused item EnumDlgItem would fall back to the group of the first item and
        // move the focus there, so the key is left unused.
        if (!item || ctrl || alt) return false;
        bool back = vk == VK_LEFT || vk == VK_UP;
        HWND to = EnumDlgItem(dlg, item, back ? EDI_PREVGROUPITEM : EDI_NEXTGROUPITEM);
        FocusItem(to);
        // Moving in a group of automatic radio buttons checks the new one.
        if (to && to != item && (DlgCode(to) & DLGC_RADIOBUTTON) && (QueryWindowStyle(to) & BS_AUTO))
            SendMsg(to, BM_CLICK, 0, 0);
        return true;
    }
    case VK_NEWLINE:
    case VK_ENTER: {
        if (ctrl || alt) return false;
        // A focused push button takes Enter ahead of the default button. From any other control
        // the first usable default button is pressed, and if there is none the key is still used
        // up.
        HWND button = item && (DlgCode(item) & DLGC_PUSHBUTTON) ? item : DefaultButton(dlg);
        Press(dlg, button);
        return true;
    }
    case VK_ESC:
        // Sent to the dialog's own procedure whether or not a cancel button exists, so that
        // procedure can refuse to close.
        SendMsg(dlg, WM_COMMAND, MPFromShorts(DID_CANCEL, 0), MPFromShorts(CMDSRC_OTHER, FALSE));
        return true;
    default: break;
    }
    // Alt is not required: a plain letter also works as a mnemonic once the focused control has
    // passed it on. Space and control characters are kept out.
    if (ch > ' ' && !ctrl) return Mnemonic(dlg, ch);
    return false;
}

// ---- Modal processing ----------------------------------------------------------------------------

void EnableOwner(DialogData* d) {
    if (d && d->disabledOwner) {
        HWND owner = d->disabledOwner;
        // Cleared before the window is enabled, so that dismissal, destruction and the end of the
        // modal run can each call this and only the first one acts.
        d->disabledOwner = 0;
        if (IsWindow(owner)) EnableWindow(owner, TRUE);
    }
}

} // namespace

// ---- Creation ------------------------------------------------------------------------------------------

HWND CreateDialogWindow(HWND parent, HWND owner, PFNWP dlgProc, ULONG fcf, ULONG frameStyle,
                        const char* title, ULONG id, const RECTL& clientRect, const char* font) {
    PresParams pp;
    pp.AddString(PP_FONTNAMESIZE, font && *font ? font : kDefaultControlFont);
    // Menu, accelerator table and icon are taken out because they come from resources, and this
    // creation data names none.
    FRAMECDATA fc{sizeof(FRAMECDATA), fcf & ~(FCF_MENU | FCF_ACCELTABLE | FCF_ICON), 0, 0};
    // Created hidden and without size. The font is given at creation, since the dialog units are
    // measured from the window's font afterwards.
    HWND dlg = CreateWindow(parent, WC_FRAME, title ? title : "", frameStyle & ~WS_VISIBLE, 0, 0, 0, 0,
                            owner, HWND_TOP, id, &fc, &pp);
    if (!dlg) return 0;
    // The entry must exist before the subclassing, so that the dialog procedure finds the state
    // from its first message on. The messages of the creation itself went to the frame class, not
    // to dlgProc.
    St().dialogs[dlg] = DialogData{};
    SubclassWindow(dlg, dlgProc ? dlgProc : DefDialogProc);
    RECTL r = clientRect;
    // FALSE turns the rectangle of the inside into that of the whole frame; CreateDialog uses TRUE
    // for the opposite way.
    SendMsg(dlg, WM_CALCFRAMERECT, MPFromPtr(&r), FALSE);
    SetWindowPos(dlg, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
    return dlg;
}

void InitDialog(HWND dlg, void* createParams) {
    HWND first = EnumDlgItem(dlg, 0, EDI_FIRSTTABITEM);
    // The procedure answers TRUE when it has set the focus itself. Otherwise the first tab stop is
    // only noted here, and WM_SETFOCUS gives it the focus once the dialog is activated.
    MRESULT ownFocus = SendMsg(dlg, WM_INITDLG, MPFromHwnd(first), MPFromPtr(createParams));
    // Looked up after the message, because the procedure may destroy the dialog while handling
    // WM_INITDLG.
    DialogData* d = Data(dlg);
    if (d && !ownFocus) {
        d->initialFocus = first;
        d->focusPending = first != 0;
    }
}

HWND CreateDialog(HWND parent, HWND owner, PFNWP dlgProc, const DialogTemplate& t, void* createParams) {
    if (!IsWindow(parent)) return Fail(PMERR_INVALID_HWND);
    ULONG fcf, style;
    if (!DialogStyles(t, &fcf, &style)) return 0;
    // All style names are resolved before the first window is made, so a template with an unknown
    // name fails without leaving a partly built dialog.
    std::vector<ControlStyle> styles(t.controls.size());
    for (size_t i = 0; i < t.controls.size(); ++i)
        if (!ControlStyles(t, t.controls[i], &styles[i])) return 0;

    // The rectangle is empty because the size in pixels depends on the font, which can be measured
    // only once the window exists.
    HWND dlg = CreateDialogWindow(parent, owner, dlgProc, fcf, style & ~WS_VISIBLE, t.title, t.id,
                                  RECTL{0, 0, 0, 0}, t.font);
    if (!dlg) return 0;
    POINTL u = FontUnits(dlg);
    LONG cw = UnitsX(u, t.cx), ch = UnitsY(u, t.cy);
    // Place the inside: relative to the owner, or centred over it.
    HWND base = owner && IsWindow(owner) ? owner : parent;
    RECTL br;
    QueryWindowRect(base, &br);
    // A position of 0, 0 means centred. Over a base of 640 by 480, an inside of 200 by 100 lands
    // at 220, 190. Any other position counts in dialog units from the base's lower left corner.
    POINTL at = t.x == 0 && t.y == 0 ? POINTL{(br.xRight - cw) / 2, (br.yTop - ch) / 2}
                                     : POINTL{UnitsX(u, t.x), UnitsY(u, t.y)};
    MapWindowPoints(base, parent, &at, 1);
    RECTL frameRect{at.x, at.y, at.x + cw, at.y + ch};
    SendMsg(dlg, WM_CALCFRAMERECT, MPFromPtr(&frameRect), FALSE);
    SetWindowPos(dlg, 0, frameRect.xLeft, frameRect.yBottom, frameRect.xRight - frameRect.xLeft,
                 frameRect.yTop - frameRect.yBottom, SWP_MOVE | SWP_SIZE);
    if (parent == HWND_DESKTOP) {
        // Keep it on the screen.
        SWP s;
        QueryWindowPos(dlg, &s);
        // The inner maximum keeps the upper limit from falling below 0, which std::clamp does not
        // allow. On a screen 800 wide a frame of 200 at x 700 moves to 600, and one wider than the
        // screen starts at 0.
        LONG x = std::clamp<LONG>(s.x, 0, std::max<LONG>(0, QuerySysValue(SV_CXSCREEN) - s.cx));
        LONG y = std::clamp<LONG>(s.y, 0, std::max<LONG>(0, QuerySysValue(SV_CYSCREEN) - s.cy));
        if (x != s.x || y != s.y) SetWindowPos(dlg, 0, x, y, 0, 0, SWP_MOVE);
    }
    RECTL client{0, 0, 0, 0};
    {
        RECTL fr;
        QueryWindowRect(dlg, &fr);
        client = fr;
        // Gives the inside in the dialog's own coordinates. Its lower left corner is added to each
        // control's position, since the controls are children of the frame and not of a client
        // window.
        SendMsg(dlg, WM_CALCFRAMERECT, MPFromPtr(&client), TRUE);
    }
    std::vector<HWND> ctls;
    std::vector<bool> explicitNav;
    for (size_t i = 0; i < t.controls.size(); ++i) {
        const DialogControl& c = t.controls[i];
        // The dialog is parent and owner alike: as parent it counts the control among its items,
        // and as owner it receives the commands and the unused keys.
        HWND ctl = CreateWindow(dlg, styles[i].cls.c_str(), c.text, styles[i].style,
                                client.xLeft + UnitsX(u, c.x), client.yBottom + UnitsY(u, c.y),
                                UnitsX(u, c.cx), UnitsY(u, c.cy), dlg, HWND_BOTTOM, c.id);
        if (!ctl) {
            std::string why;
            // The error is taken out before DestroyWindow, which could record one of its own, and
            // put back afterwards.
            uint32_t code = TakeLastError(&why);
            if (code == PMERR_CLASS_NOT_FOUND)
                why = "Dialog " + std::to_string(t.id) + ": no window class '" + styles[i].cls + "'.";
            DestroyWindow(dlg);
            RecordError(code ? code : PMERR_CREATE_REFUSED, why.c_str());
            return 0;
        }
        ctls.push_back(ctl);
        explicitNav.push_back(styles[i].explicitNavigation);
    }
    // Runs after the loop because the tab stop of a radio button depends on the control before it.
    DefaultNavigation(ctls, explicitNav);
    InitDialog(dlg, createParams);
    // WS_VISIBLE was held back until now, so the dialog appears only after WM_INITDLG has filled
    // its controls. The checks are needed because that message may have destroyed it.
    if (IsWindow(dlg) && (style & WS_VISIBLE)) ShowWindow(dlg, TRUE);
    return IsWindow(dlg) ? dlg : 0;
}

HWND LoadDialog(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, ULONG id, void* createParams) {
    const DialogTemplate* t = FindDialogTemplate(module, id);
    if (!t) return 0;
    return CreateDialog(parent, owner, dlgProc, *t, createParams);
}

// ---- The default dialog procedure ---------------------------------------------------------------

MRESULT DefDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: return FALSE;
    // Every command that reaches this procedure ends the dialog with the command's id as result. A
    // dialog procedure must handle the commands of buttons that should leave the dialog open.
    case WM_COMMAND: DismissDialog(hwnd, LoUShort(mp1)); return 0;
    case WM_CLOSE:
        // Closing goes through WM_COMMAND like Esc, so the dialog procedure has one place to
        // handle or refuse a cancel.
        SendMsg(hwnd, WM_COMMAND, MPFromShorts(DID_CANCEL, 0), MPFromShorts(CMDSRC_OTHER, FALSE));
        return 0;
    case WM_SYSCOMMAND:
        if (LoUShort(mp1) == SC_CLOSE) {
            SendMsg(hwnd, WM_COMMAND, MPFromShorts(DID_CANCEL, 0), MPFromShorts(CMDSRC_OTHER, FALSE));
            return 0;
        }
        return DefFrameProc(hwnd, msg, mp1, mp2);
    case WM_CHAR: return OnChar(hwnd, mp1, mp2) ? TRUE : FALSE;   // keys stop at the dialog
    case WM_SETFOCUS: {
        // A zero mp2 means the dialog is losing the focus, so there is nothing to pass on.
        if (!mp2) return 0;
        DialogData* d = Data(hwnd);
        HWND to = 0;
        if (d && d->focusPending && IsWindow(d->initialFocus) && IsChild(d->initialFocus, hwnd)) to = d->initialFocus;
        // Cleared even if the noted control is gone; the first tab stop is taken instead.
        if (d) d->focusPending = false;
        if (!to) to = EnumDlgItem(hwnd, 0, EDI_FIRSTTABITEM);
        if (to && Usable(to)) SetFocus(to);
        return 0;
    }
    case WM_DESTROY: {
        DialogData* d = Data(hwnd);
        // Covers a dialog destroyed without a dismissal, which would otherwise leave its owner
        // disabled.
        EnableOwner(d);
        // A modal run still reads its result; nobody else will.
        if (!d || !d->modal) St().results.erase(hwnd);
        St().dialogs.erase(hwnd);
        return DefFrameProc(hwnd, msg, mp1, mp2);
    }
    default: return DefFrameProc(hwnd, msg, mp1, mp2);
    }
}

// ---- Modal processing -------------------------------------------------------------------------------------

BOOL DismissDialog(HWND dlg, ULONG result) {
    DialogData* d = Data(dlg);
    if (!d) return IsWindow(dlg) ? Fail(PMERR_INVALID_PARAMETER) : Fail(PMERR_INVALID_HWND);
    // Storing the result is what ends the modal loop, which checks for it. A later dismissal
    // before the result is read replaces it.
    St().results[dlg] = result;
    // The owner first, so that the activation can go back to it.
    if (d->modal) EnableOwner(d);
    // The window is only hidden, so its controls can still be read until someone destroys it.
    ShowWindow(dlg, FALSE);
    return TRUE;
}

ULONG ProcessDialog(HWND dlg) {
    DialogData* d = Data(dlg);
    if (!d) {
        Fail(IsWindow(dlg) ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
        return DID_ERROR;
    }
    d->modal = true;
    // A result left from an earlier dismissal would end this run before it began.
    St().results.erase(dlg);
    // The owner may be a control deep in a window; the whole top window around it is disabled.
    HWND top = TopWindowOf(QueryWindow(dlg, QW_OWNER));
    // A window that is already disabled, for instance by an outer modal dialog, is not noted, so
    // this run does not enable it at its end.
    if (top && top != dlg && IsWindowEnabled(top)) {
        EnableWindow(top, FALSE);
        d->disabledOwner = top;
    }
    ShowWindow(dlg, TRUE);
    SetActiveWindow(dlg);
    // Destroying the dialog ends the run as well as dismissing it does.
    auto finished = [dlg] { return !IsWindow(dlg) || St().results.count(dlg) != 0; };
    if (St().responder && !finished()) {
        DialogResponder responder = St().responder;   // it may replace itself
        responder(dlg, QueryWindowId(dlg));
    }
    bool unanswerable = false;
    if (!finished()) {
        // Old errors are dropped so that the one read after the loop is known to come from it.
        DiscardLastError();
        if (!RunModalLoop(St().hab, finished)) {
            if (TakeLastError() == PMERR_NO_INPUT) {
                // Nothing can ever come: the WM_QUIT was the queue's own, not the program's.
                QMSG q;
                PeekMsg(St().hab, &q, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
                unanswerable = true;
            }
        }
    }
    // A stored result comes first, then DID_ERROR when no input could ever come. DID_CANCEL
    // remains for a dialog destroyed without a result or a loop ended by the program's WM_QUIT.
    ULONG result = DID_CANCEL;
    auto r = St().results.find(dlg);
    if (r != St().results.end()) {
        result = r->second;
        St().results.erase(r);
    } else if (unanswerable) {
        result = DID_ERROR;
    }
    // Looked up again because the dialog, and its entry with it, may be gone after the loop.
    if ((d = Data(dlg))) {
        EnableOwner(d);
        d->modal = false;
    }
    if (IsWindow(dlg)) ShowWindow(dlg, FALSE);
    if (top && IsWindow(top) && IsWindowVisible(top) && QueryClassName(top) == WC_FRAME) SetActiveWindow(top);
    return result;
}

ULONG DialogBox(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, ULONG id, void* createParams) {
    HWND dlg = LoadDialog(parent, owner, dlgProc, module, id, createParams);
    if (!dlg) return DID_ERROR;
    ULONG result = ProcessDialog(dlg);
    // ProcessDialog leaves the window in place, so it is destroyed here. A caller that wants to
    // read the controls afterwards calls LoadDialog and ProcessDialog itself.
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return result;
}

DialogResponder SetDialogResponder(DialogResponder responder) {
    DialogResponder old = std::move(St().responder);
    St().responder = std::move(responder);
    // The caller gets the previous responder and can put it back later; setting an empty one turns
    // the mechanism off.
    return old;
}

// ---- Navigation and items ------------------------------------------------------------------------------

HWND EnumDlgItem(HWND dlg, HWND item, ULONG code) {
    std::vector<HWND> items = Items(dlg);
    int n = static_cast<int>(items.size());
    if (n == 0) return 0;
    auto tab = [&](int i) {
        HWND h = items[static_cast<size_t>(i)];
        return Usable(h) && (QueryWindowStyle(h) & WS_TABSTOP);
    };
    int at = -1;
    HWND own = ItemOf(dlg, item);
    for (int i = 0; i < n; ++i)
        if (items[static_cast<size_t>(i)] == own) at = i;
    switch (code) {
    case EDI_FIRSTTABITEM:
        for (int i = 0; i < n; ++i)
            if (tab(i)) return items[static_cast<size_t>(i)];
        return 0;
    case EDI_LASTTABITEM:
        for (int i = n - 1; i >= 0; --i)
            if (tab(i)) return items[static_cast<size_t>(i)];
        return 0;
    case EDI_NEXTTABITEM:
    case EDI_PREVTABITEM: {
        int step = code == EDI_NEXTTABITEM ? 1 : -1;
        // With no current item the start lies just outside the list, so the first step lands on
        // index 0 or on n - 1.
        int i = at < 0 ? (step > 0 ? -1 : n) : at;
        // The last of the n steps comes back to the current item, so a sole tab stop is its own
        // successor.
        for (int k = 0; k < n; ++k) {
            // Adding n keeps the index from going negative: with 4 items, stepping back from 0
            // gives -1 % 4 = -1, then 3.
            i = ((i + step) % n + n) % n;
            if (tab(i)) return items[static_cast<size_t>(i)];
        }
        return 0;
    }
    default: break;
    }
    // Groups: from a WS_GROUP control up to the next one.
    if (at < 0) at = 0;
    // With WS_GROUP on items 0, 2 and 4 of five, item 3 gives first 2 and end 4, a group of two.
    // Items before the first WS_GROUP form a group from index 0.
    int first = at;
    while (first > 0 && !(QueryWindowStyle(items[static_cast<size_t>(first)]) & WS_GROUP)) --first;
    int end = at + 1;
    while (end < n && !(QueryWindowStyle(items[static_cast<size_t>(end)]) & WS_GROUP)) ++end;
    int size = end - first;
    auto usable = [&](int i) { return Usable(items[static_cast<size_t>(i)]); };
    switch (code) {
    case EDI_FIRSTGROUPITEM:
        for (int i = first; i < end; ++i)
            if (usable(i)) return items[static_cast<size_t>(i)];
        return 0;
    case EDI_LASTGROUPITEM:
        for (int i = end - 1; i >= first; --i)
            if (usable(i)) return items[static_cast<size_t>(i)];
        return 0;
    case EDI_NEXTGROUPITEM:
    case EDI_PREVGROUPITEM: {
        int step = code == EDI_NEXTGROUPITEM ? 1 : -1;
        int i = at - first;
        for (int k = 0; k < size; ++k) {
            // Wraps inside the group, counting from its first item, so the arrow keys never leave
            // it.
            i = ((i + step) % size + size) % size;
            if (usable(first + i) && !(DlgCode(items[static_cast<size_t>(first + i)]) & DLGC_STATIC))
                return items[static_cast<size_t>(first + i)];
        }
        return 0;
    }
    default: Fail(PMERR_INVALID_PARAMETER); return 0;
    }
}

HWND WindowFromDlgItem(HWND dlg, ULONG id) { return WindowFromID(dlg, id); }

BOOL SetDlgItemText(HWND dlg, ULONG id, const char* text) {
    HWND h = WindowFromID(dlg, id);
    if (!h) return IsWindow(dlg) ? Fail(PMERR_INVALID_PARAMETER) : FALSE;
    return SetWindowText(h, text);
}

std::string QueryDlgItemText(HWND dlg, ULONG id) {
    HWND h = WindowFromID(dlg, id);
    return h ? WindowText(h) : std::string();
}

LONG QueryDlgItemText(HWND dlg, ULONG id, LONG cch, char* buf) {
    // Emptied first, so a missing item leaves an empty string and not the buffer's old content.
    if (buf && cch > 0) buf[0] = '\0';
    HWND h = WindowFromID(dlg, id);
    return h ? QueryWindowText(h, cch, buf) : 0;
}

MRESULT SendDlgItemMsg(HWND dlg, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND h = WindowFromID(dlg, id);
    return h ? SendMsg(h, msg, mp1, mp2) : 0;
}

POINTL MapDialogUnits(HWND dlg, POINTL units) {
    POINTL u = FontUnits(dlg);
    return POINTL{UnitsX(u, units.x), UnitsY(u, units.y)};
}

std::string DialogClassName(const char* name) {
    if (!name) return std::string();
    for (const auto& c : kClassNames)
        if (strcasecmp(c.name, name) == 0) return c.cls;
    // A name outside the table is returned unchanged, so a template can use a window class the
    // program has registered. Table names match in any case.
    return name;
}

BOOL RegisterDialogs(HAB hab) {
    // Drops every dialog entry, pending result and responder, so it has to run before the first
    // dialog is created.
    St() = DialogState{};
    St().hab = hab;
    return TRUE;
}

} // namespace pm
