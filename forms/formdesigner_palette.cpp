// The designer's Palette dialog: the border style, the text, fill and
// border colours and the clear background of the selected controls or the
// selected section, shown from the selection and applied to it at once.
#include "forms/formdesigner.h"
#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "platform/pm/button.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/valueset.h"

namespace {

constexpr ULONG DLG_PALETTE = 103;
constexpr ULONG ID_BORDER_NONE = 101;          // to 104: border styles 0 to 3
constexpr ULONG ID_TEXT_COLOURS = 105;
constexpr ULONG ID_FILL_COLOURS = 106;
constexpr ULONG ID_BORDER_COLOURS = 107;
constexpr ULONG ID_CLEAR_BACKGROUND = 108;
constexpr long COLOUR_COUNT = 16;

// The designer the dialog works for; none while UpdatePalette sets its
// controls, so that their notifications are not acted on.
KVFORMDESIGNER* DesignerOf(HWND dlg) { return static_cast<KVFORMDESIGNER*>(pm::QueryWindowPtr(dlg, QWL_USER)); }

RECTL* Remembered() { return appBase ? &appBase->floatingWindowRects[FLOATING_PALETTE] : nullptr; }

MRESULT PaletteDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        for (ULONG set = ID_TEXT_COLOURS; set <= ID_BORDER_COLOURS; ++set) {
            pm::SendDlgItemMsg(dlg, set, VM_SETDIMENSIONS, pm::MPFromShorts(1, COLOUR_COUNT));
            for (long c = 1; c <= COLOUR_COUNT; ++c)
                pm::SendDlgItemMsg(dlg, set, VM_SETITEM, pm::MPFromShorts(1, static_cast<USHORT>(c)),
                                   static_cast<MPARAM>(c - 1));
        }
        return 0;
    case WM_MOVE:
        if (RECTL* r = Remembered(); r && pm::IsWindowVisible(dlg)) {
            SWP swp = {};
            pm::QueryWindowPos(dlg, &swp);
            *r = RECTL{swp.x, swp.y, swp.x + 1, swp.y + 1};
        }
        break;
    case WM_CLOSE:
        if (KVFORMDESIGNER* d = DesignerOf(dlg)) pm::PostMsg(d->hwnd, WM_COMMAND, static_cast<MPARAM>(196), 0);
        return 0;
    case WM_COMMAND:
        // The palette has no push buttons; the command is Esc's cancel.  It
        // closes the palette through the designer, as the close button does,
        // rather than dismissing it behind the designer's back (which would
        // leave the Palette check on over a hidden window).
        if (pm::LoUShort(mp1) == DID_CANCEL) return PaletteDlgProc(dlg, WM_CLOSE, 0, 0);
        return 0;
    case WM_CONTROL: {
        KVFORMDESIGNER* d = DesignerOf(dlg);
        if (!d) return 0;
        const ULONG id = pm::LoUShort(mp1);
        const USHORT code = pm::HiUShort(mp1);
        long rc = 0;
        if (id >= ID_BORDER_NONE && id < ID_BORDER_NONE + 4 && code == BN_CLICKED) {
            rc = d->SetBorderStyle(static_cast<long>(id - ID_BORDER_NONE));
        } else if (id >= ID_TEXT_COLOURS && id <= ID_BORDER_COLOURS && code == VN_SELECT) {
            const long colour = pm::HiUShort(mp2) - 1;
            rc = id == ID_TEXT_COLOURS ? d->SetTextColor(colour)
                 : id == ID_FILL_COLOURS ? d->SetFillColor(colour)
                                         : d->SetBorderColor(colour);
        } else if (id == ID_CLEAR_BACKGROUND && code == BN_CLICKED) {
            rc = d->SetClearBackground(pm::SendDlgItemMsg(dlg, ID_CLEAR_BACKGROUND, BM_QUERYCHECK) ? 1 : 0);
        }
        if (rc) ShowError("Error changing the design.");
        return 0;
    }
    default: break;
    }
    return pm::DefDialogProc(dlg, msg, mp1, mp2);
}

void EnableItems(HWND dlg, ULONG first, ULONG last, bool on) {
    for (ULONG id = first; id <= last; ++id) pm::EnableWindow(pm::WindowFromID(dlg, id), on ? TRUE : FALSE);
}

void SelectColour(HWND dlg, ULONG set, long colour) {
    pm::SendDlgItemMsg(dlg, set, VM_SELECTITEM, pm::MPFromShorts(1, static_cast<USHORT>(colour + 1)));
}

void CheckBorder(HWND dlg, long style) {
    for (long s = 0; s < 4; ++s)
        pm::SendDlgItemMsg(dlg, static_cast<ULONG>(ID_BORDER_NONE + s), BM_SETCHECK, static_cast<MPARAM>(s == style));
}

} // namespace

void KVFORMDESIGNER::ShowPalette() {
    if (!form->paletteShown.Int()) {
        if (palette) pm::ShowWindow(palette, FALSE);
        return;
    }
    if (!palette) {
        palette = pm::LoadDialog(HWND_DESKTOP, hwnd, PaletteDlgProc, NULLHANDLE, DLG_PALETTE);
        if (!palette) {
            ShowError("Error showing the palette.");
            return;
        }
        RECTL* r = Remembered();
        if (r && r->yTop == 0 && appBase && appBase->hwnd) {
            // At first the lower right corner of the main window.
            SWP main = {}, mine = {};
            pm::QueryWindowPos(appBase->hwnd, &main);
            pm::QueryWindowPos(palette, &mine);
            *r = RECTL{main.x + main.cx - mine.cx, main.y, main.x + main.cx - mine.cx + 1, main.y + 1};
        }
    }
    pm::SetWindowPtr(palette, QWL_USER, this);
    UpdatePalette();
    if (RECTL* r = Remembered(); r && r->yTop != 0)
        pm::SetWindowPos(palette, HWND_TOP, r->xLeft, r->yBottom, 0, 0, SWP_MOVE);
    pm::ShowWindow(palette, TRUE);
}

void KVFORMDESIGNER::DestroyPalette() {
    if (!palette) return;
    pm::DestroyWindow(palette);
    palette = 0;
}

void KVFORMDESIGNER::UpdatePalette() {
    if (!palette) return;
    pm::SetWindowPtr(palette, QWL_USER, nullptr);
    bool found = false;
    for (const auto& s : surfaces) {
        if (s->selected) {
            CheckBorder(palette, s->section->borderStyle.Int());
            SelectColour(palette, ID_FILL_COLOURS, s->section->backColor.Int());
            // A section has a border style and a fill colour only.
            EnableItems(palette, 101, 112, true);
            for (ULONG id : {105u, 107u, 108u, 110u, 112u}) EnableItems(palette, id, id, false);
            found = true;
            break;
        }
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (!c->selected) continue;
            CheckBorder(palette, c->borderStyle.Int());
            SelectColour(palette, ID_TEXT_COLOURS, c->foreColor.Int());
            SelectColour(palette, ID_FILL_COLOURS, c->backColor.Int());
            SelectColour(palette, ID_BORDER_COLOURS, c->borderColor.Int());
            pm::SendDlgItemMsg(palette, ID_CLEAR_BACKGROUND, BM_SETCHECK, static_cast<MPARAM>(c->backStyle.Int() ? 1 : 0));
            EnableItems(palette, 101, 112, true);
            found = true;
            break;
        }
        if (found) break;
    }
    if (!found) EnableItems(palette, 101, 112, false);
    pm::SetWindowPtr(palette, QWL_USER, this);
}
