// The window of a form's section at run time: making it with its controls'
// windows, painting it (back colour, border, the drawn controls), and the
// messages of its control windows.  Layer: forms; calls foundation and
// platform/pm.
//
// The record-selector strips (sections of kind 8 beside their sections) are
// made, placed and marked here too.
//
// Not handled yet: the designer's drawing of controls (DrawDesign).
#include <cctype>
#include <cstring>
#include <new>
#include <algorithm>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/form.h"
#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/button.h"
#include "platform/pm/combobox.h"
#include "platform/pm/spinbutton.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/listbox.h"
#include "platform/pm/mle.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmwin.h"

long KVFORMSECTION::PixelHeight() const { return UnitsToPx(height.Int(), true); }

namespace {

// The width of a record-selector strip, in hundredths of an inch.
constexpr long kSelectorWidth = 24;

// A strip of kind 8 for the section: its height and colour; a Detail
// section's holds the selector button.
long MakeSelectorStrip(KVFORMSECTION* s) {
    auto* strip = new (std::nothrow) KVFORMSECTION;
    if (!strip) return KV_SETERROR(ERR_NO_MEMORY);
    strip->kind.Int(SECTION_SELECTOR);
    strip->height.Copy(s->height);
    strip->backColor.Copy(s->backColor);
    strip->form = s->form;
    strip->parentSection = s;
    s->selectorStrip = strip;
    long rc = strip->CreateChild(s->form->hwnd, "", WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, s->PixelHeight(), 0,
                                 s->form->hwnd);
    if (rc == 0 && s->kind.Int() == SECTION_DETAIL) {
        KVFORMCTL* button = nullptr;
        rc = strip->AddButton(&button, "Selector", 0, 0, kSelectorWidth, s->height.Int(), "");
        if (rc == 0) rc = button->tabStop.Int(0);
        if (rc == 0) rc = button->backStyle.Int(0);   // a pale grey face
        if (rc == 0) rc = button->Create();
    }
    return rc;
}

} // namespace

long KVFORMSECTION::Place(long x, long y, long cx, long cy) {
    if (!selectorStrip) return SetPos(x, y, cx, cy);
    const long w = UnitsToPx(kSelectorWidth, false);
    long rc = selectorStrip->SetPos(x, y, w, cy);
    if (rc == 0) rc = SetPos(x + w, y, std::max(0L, cx - w), cy);
    return rc;
}

long KVFORMSECTION::ShowRow() {
    if (selectorStrip && selectorStrip->hwnd) selectorStrip->Show();
    return hwnd ? Show() : 0;
}

void KVFORMSECTION::LowerRow() {
    if (selectorStrip && selectorStrip->hwnd) pm::SetWindowPos(selectorStrip->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    if (hwnd) pm::SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    pm::DiscardLastError();
}

long KVFORMSECTION::HideRow() {
    if (selectorStrip && selectorStrip->hwnd) selectorStrip->Hide();
    return hwnd ? Hide() : 0;
}

long KVFORMSECTION::SetMark(const char* mark) {
    KVFORMCTL* button = selectorStrip ? KVLIST<KVFORMCTL>::DataOf(selectorStrip->controls.First()) : nullptr;
    if (!button || !button->FormWindow()->hwnd) return 0;
    return button->FormWindow()->SetText(mark);
}

long KVFORMSECTION::SetSelected(bool selected) {
    KVFORMCTL* button = selectorStrip ? KVLIST<KVFORMCTL>::DataOf(selectorStrip->controls.First()) : nullptr;
    if (!button || !button->FormWindow()->hwnd) return 0;
    // Selected: the button's colours change places.
    const ULONG fore = static_cast<ULONG>(selected ? button->backColor.Int() : button->foreColor.Int());
    const ULONG back = static_cast<ULONG>(selected ? CLR_DARKGRAY : button->backColor.Int());
    long rc = button->FormWindow()->SetPresParam(PP_FOREGROUNDCOLORINDEX, sizeof fore, &fore);
    if (rc == 0) rc = button->FormWindow()->SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof back, &back);
    if (rc == 0) button->FormWindow()->Invalidate();
    return rc;
}

long KVFORMSECTION::Create() {
    if (!form || !form->hwnd) return SetErrorText("The form of this section has no window.");
    // Sections overlap where the detail scrolls under the footer and the
    // navigation row: each paints, with its controls, only where no window
    // above it lies.
    if (long rc = CreateChild(form->hwnd, "", WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, PixelHeight(), 0, form->hwnd))
        return rc;
    if (form->recordSelectors.Int() && kind.Int() >= SECTION_HEADER && kind.Int() <= SECTION_FOOTER) {
        // A strip whose window went with the form's (the form shown again
        // after a switch of views) is made anew.
        if (selectorStrip && !selectorStrip->hwnd) {
            delete selectorStrip;
            selectorStrip = nullptr;
        }
        if (!selectorStrip)
            if (long rc = MakeSelectorStrip(this)) return rc;
    }
    // What the new windows report while they are made (a combo box filling
    // its list) is no typing: it must not start an edit that the first move
    // to a record would then write, with values not yet shown, over the row.
    const long wasUpdating = updating;
    updating = 1;
    long rc = 0;
    for (KVGLISTITEM* i = controls.First(); i && rc == 0; i = i->next) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        c->dirty = 0;
        if (c->Type() != CTL_SUBFORM) rc = c->Create();
    }
    updating = wasUpdating;
    return rc;
}

namespace {

void Paint(KVFORMSECTION* s) {
    RECTL area = {};
    HPS hps = pm::BeginPaint(s->hwnd, &area);
    if (!hps) return;
    FillColorBoxRect(hps, &area, s->backColor.Int(), s->backColor.Int());
    RECTL whole = {};
    s->QueryRect(&whole);
    RECTL edge = whole;
    edge.xRight -= 1;
    edge.yTop -= 1;
    DrawBorder(hps, &edge, s->borderStyle.Int(), CLR_DARKGRAY);
    for (KVGLISTITEM* i = s->controls.First(); i; i = i->next) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        RECTL r = {};
        c->GetPixelRect(&r);
        // The pixel rectangle is inclusive; the boxes drawn here are not.
        RECTL box = {r.xLeft, r.yBottom, r.xRight + 1, r.yTop + 1};
        const long k = c->Type();
        if ((k == CTL_ENTRY || k == CTL_COMBOBOX || k == CTL_GROUPBOX || k == CTL_BOX) && c->backStyle.Int() == 0)
            FillColorBoxRect(hps, &box, c->backColor.Int(), c->backColor.Int());
        if (k == CTL_LINE) {
            const bool back = c->lineSlant.Int() == 1;
            DrawColorLine(hps, r.xLeft, back ? r.yTop : r.yBottom, r.xRight, back ? r.yBottom : r.yTop,
                          c->borderStyle.Int() ? c->borderColor.Int() : CLR_NEUTRAL_INDEX);
            continue;
        }
        if (c->borderStyle.Int() != 0 && k != CTL_BUTTON && k != CTL_TOGGLEBUTTON && k != CTL_RADIOBUTTON &&
            k != CTL_CHECKBOX) {
            RECTL outside = {box.xLeft - 1, box.yBottom - 1, box.xRight, box.yTop};
            DrawBorder(hps, &outside, c->borderStyle.Int(), c->borderColor.Int());
        }
        if (k == CTL_GROUPBOX && !c->caption.IsNull()) {
            POINTL at = {box.xLeft + 6, box.yTop - 14};
            gpi::SetColor(hps, c->foreColor.Int());
            gpi::CharStringAt(hps, at, c->caption.Str());
        }
    }
    pm::EndPaint(hps);
}

// The control an access key (Alt and a character) reaches: the first label,
// command button or toggle button of the form whose Caption has "~" before
// that character; a label hands it to the tab-stop control of its section
// at or below and right of it, the nearest by Top, then Left.
KVFORMCTL* AccessKeyTarget(KVFORM* form, uint32_t ch) {
    const int wanted = ch < 128 ? std::toupper(static_cast<int>(ch)) : -1;
    if (wanted < 0) return nullptr;
    for (KVGLISTITEM* s = form->sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        for (KVGLISTITEM* i = section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            const long k = c->Type();
            if (k != CTL_STATIC && k != CTL_BUTTON && k != CTL_TOGGLEBUTTON) continue;
            const char* tilde = std::strchr(c->caption.Str(), '~');
            if (!tilde || std::toupper(static_cast<unsigned char>(tilde[1])) != wanted) continue;
            if (c->tabStop.Int() != 0) return c;
            KVFORMCTL* best = nullptr;
            for (KVGLISTITEM* j = section->controls.First(); j; j = j->next) {
                KVFORMCTL* t = KVLIST<KVFORMCTL>::DataOf(j);
                if (t->tabStop.Int() == 0 || t->top.Int() < c->top.Int() || t->left.Int() < c->left.Int()) continue;
                if (!best || t->top.Int() < best->top.Int() ||
                    (t->top.Int() == best->top.Int() && t->left.Int() < best->left.Int()))
                    best = t;
            }
            return best;
        }
    }
    return nullptr;
}

} // namespace

MRESULT KVFORMSECTION::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(this); return 0;
    case WM_CONTROL: {
        KVFORMCTL* c = FindControlByWindowId(pm::LoUShort(mp1));
        if (!c || updating) return 0;
        const USHORT code = pm::HiUShort(mp1);
        // Each kind's own codes: the focus making the control current, and
        // a change starting an edit (lists and combo boxes are made
        // current by the change itself).
        bool focus = false, change = false, click = false;
        switch (c->Type()) {
        case CTL_ENTRY: focus = code == EN_SETFOCUS; change = code == EN_CHANGE; break;
        case CTL_MLE: focus = code == MLN_SETFOCUS; change = code == MLN_CHANGE; break;
        case CTL_SPINBUTTON: focus = code == SPBN_SETFOCUS; change = code == SPBN_CHANGE; break;
        case CTL_COMBOBOX: focus = change = code == CBN_EFCHANGE || code == CBN_LBSELECT; break;
        case CTL_LISTBOX: focus = change = code == LN_SELECT; break;
        case CTL_TOGGLEBUTTON:
        case CTL_CHECKBOX:
        case CTL_RADIOBUTTON: focus = click = code == BN_CLICKED; break;
        default: break;
        }
        // A control that could not be made current (the one before refused
        // to be left) takes no change.
        if (focus) {
            form->cancelEvent = 0;
            if (SetCurrentControl(c) != 0 || form->cancelEvent) return 0;
        }
        if (change) ControlChanged(c);
        if (click) ControlClicked(c);
        // A double click (Enter) in a list or combo box runs its event.
        if ((c->Type() == CTL_LISTBOX && code == LN_ENTER) || (c->Type() == CTL_COMBOBOX && code == CBN_ENTER))
            form->RunEvent(c->onDoubleClick);
        return 0;
    }
    case WM_COMMAND: {
        // The record selector: its row's record becomes current and selected.
        if (kind.Int() == SECTION_SELECTOR) {
            if (form && parentSection) form->SelectRow(parentSection);
            return 0;
        }
        // A command button: it becomes current, then its On push runs.
        KVFORMCTL* c = FindControlByWindowId(pm::LoUShort(mp1));
        if (!c || c->Type() != CTL_BUTTON) return form ? form->WndProc(msg, mp1, mp2) : 0;
        SetCurrentControl(c);
        if (!form->cancelEvent) form->RunEvent(c->onPush);
        return 0;
    }
    case WM_CHAR: {
        const USHORT flags = pm::CharFlags(mp1);
        if (!(flags & KC_KEYUP) && (flags & KC_ALT) && (flags & KC_CHAR) && form) {
            if (KVFORMCTL* target = AccessKeyTarget(form, pm::CharCode(mp2))) {
                if (target->section->SetCurrentControl(target) != 0)
                    ShowError("Error setting focus to control '%s'.", target->name.Str());
                const long k = target->Type();
                if ((k == CTL_BUTTON || k == CTL_TOGGLEBUTTON || k == CTL_CHECKBOX || k == CTL_RADIOBUTTON) &&
                    target->FormWindow()->hwnd)
                    target->FormWindow()->SendMsg(BM_CLICK, 0, 0);
                return 1;
            }
        }
        if (!(flags & KC_KEYUP) && (flags & KC_VIRTUALKEY)) {
            const USHORT vk = pm::CharVKey(mp2);
            const bool back = vk == VK_BACKTAB || (vk == VK_TAB && (flags & KC_SHIFT));
            if (vk == VK_TAB || vk == VK_BACKTAB) {
                if ((back ? PrevControl() : NextControl()) != 0)
                    ShowError(back ? "Error moving to previous control." : "Error moving to next control.");
                return 1;
            }
        }
        break;
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
