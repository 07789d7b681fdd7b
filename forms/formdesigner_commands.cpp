// The designer's commands (menus, accelerators, toolbar) and its clipboard
// of controls.  Layer: forms; calls shell, foundation and platform/pm.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/formdesigner.h"
#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "shell/database.h"
#include "shell/dbwin.h"
#include "shell/tabulyst.h"

namespace {


// Takes zero as success and shows the message for anything else. The "%s" keeps a percent sign in
// the message from being read as a format.
void Report(long rc, const char* message) {
    if (rc) ShowError("%s", message);
}

// Writes a number attribute when it differs; true when it did.
bool SetIfDifferent(KVNUMBER& attribute, long value) {
    // A null attribute counts as different, so asking for 0 on an empty attribute stores a real 0
    // and reports a change.
    if (!attribute.IsNull() && attribute.Int() == value) return false;
    attribute.Int(value);
    return true;
}

} // namespace

// Carries out one command by its id. Failures are shown to the user here or in the called method,
// so nearly every path returns 0; only a close request and a command handed to the database window
// pass on a reply. Ids that the switch doesn't know fall through to the tool bar block at the end.
MRESULT KVFORMDESIGNER::Command(USHORT id) {
    const bool report = form->GetType() == OBJECT_REPORT;
    RECTL c = {};
    QueryRect(&c);
    // vh and vw are the pixels left for the sections once the scroll bars and, when shown, the
    // rulers are taken off. The page and end scroll commands below work with them.
    const bool ruler = form->rulerShown.Int() != 0;
    const long vh = c.yTop - hScrollHeight - (ruler ? hRulerHeight : 0);
    const long vw = c.xRight - vScrollWidth - (ruler ? vRulerWidth : 0);
    // The application's commands are the database window's to carry out.
    if (IsApplicationCommand(id)) {
        // Sent, not posted, so the database window's answer is the answer of this command. Without
        // such a window the command is dropped.
        if (form->GetDatabase() && form->GetDatabase()->dbWindow.hwnd)
            return pm::SendMsg(form->GetDatabase()->dbWindow.hwnd, WM_COMMAND, pm::MPFromShorts(id, 0), 0);
        return 0;
    }
    switch (id) {
    case 101:
        DeselectAll();
        UpdateMenus();
        return 0;
    case 113: {
        MRESULT reply = 0;
        SendMsg(WM_CLOSE, 0, 0, &reply);
        return reply;
    }
    case 120:
        if (!report) return 0;
        {
            KVFORM* f = form;
            // The windows go; this object stays with the form for the next
            // time it is designed.
            CloseWindows();
            // With no form views installed, SetErrorText supplies both the text ShowError displays
            // and the failing code. The designer's windows are already closed by now, so a failed
            // preview has to open the design again.
            if (long rc = FormViews() ? FormViews()->Preview(f) : SetErrorText("Print preview is not available.")) {
                (void)rc;
                ShowError("Error previewing report.");
                f->Design();
            }
        }
        return 0;
    case 121:
        if (!report) return 0;
        if (long rc = FormViews() ? FormViews()->Print(form, 1) : SetErrorText("Printing is not available.")) {
            // Cancelling is not a failure: the recorded error is cleared, so that it doesn't turn
            // up with a later message.
            if (rc == ERR_CANCELED) ClearError();
            else ShowError("Error printing report.");
        }
        return 0;
    case 122:
        // Print setup: a confirmed setup is a change of the design.
        if (long rc = form->print.SetupDialog()) {
            if (rc == ERR_CANCELED) ClearError();
            else ShowError("Error opening print setup dialog.");
        } else {
            Changed();
        }
        return 0;
    case 132: Cut(); return 0;
    case 133: Paste(); return 0;
    case 186: Copy(); return 0;
    case 134: Report(DeleteSelected(), "Error deleting selected controls."); return 0;
    // Scroll positions run from 0 at the top or left down into negative values, so adding moves
    // towards the start. The far end is the visible size less the extent: with vh 400 and extentY
    // 1000 it is -600.
    case 166: ScrollVert(scrollY + 25); return 0;
    case 167: ScrollVert(scrollY - 25); return 0;
    case 168: ScrollHorz(scrollX + 25); return 0;
    case 169: ScrollHorz(scrollX - 25); return 0;
    case 170: ScrollVert(0); return 0;
    case 171: ScrollVert(vh - extentY); return 0;
    case 172: ScrollHorz(0); return 0;
    case 173: ScrollHorz(vw - extentX); return 0;
    case 174: ScrollVert(scrollY + vh); return 0;
    case 175: ScrollVert(scrollY - vh); return 0;
    case 182: Report(Save(), "Error saving form."); return 0;
    case 183: {
        long answer = 0;
        Report(SaveAs(&answer), "Error saving form.");
        return 0;
    }
    case 184: {
        if (report) return 0;
        // The object becomes a report only once it is stored as one.
        const long oldType = form->type;
        form->type = OBJECT_REPORT;
        long answer = 0;
        long rc = SaveAs(&answer);
        // An error, or any answer but Yes, puts the old type back, so an abandoned save leaves the
        // object a form.
        if (rc || answer != MBID_YES) form->type = oldType;
        Report(rc, "Error saving form.");
        return 0;
    }
    case 188: SelectAll(); return 0;
    case 190:
        // Reports have no tab order to set, so the command does nothing for them.
        if (!report) ToggleTabOrder();
        return 0;
    case 193:
    case 263: {
        if (id == 263 && form->GetType() != OBJECT_FORM) return 0;
        // Command 263 is carried out just for a form that is its own owner object.
        if (id == 263 && form->GetOwnerObject() != form) return 0;
        KVFORM* f = form;
        // The changed mark is kept across the switch and put back at the end, also when the view
        // fails and the design is reopened. Changing the view thus neither loses nor invents
        // unsaved changes.
        const long changed = f->GetChanged();
        CloseWindows();
        // Command 193 asks for the spreadsheet. Command 263 takes the form's default view, but
        // where that default is the spreadsheet it uses the continuous view instead, so 263 never
        // leads to the spreadsheet.
        f->view = id == 193 ? FORM_VIEW_SPREADSHEET
                            : (f->defaultView.Int() == FORM_VIEW_SPREADSHEET ? FORM_VIEW_CONTINUOUS : f->defaultView.Int());
        if (long rc = FormViews() ? FormViews()->Display(f) : SetErrorText("Form view is not available.")) {
            (void)rc;
            ShowError("Error opening form.");
            f->Design();
        }
        f->SetChanged(changed);
        return 0;
    }
    case 194:
    case 195:
    case 196:
    case 199:
    case 238: {
        // A reference to the form's own attribute: toggling it alters the stored design, hence
        // Changed. ShowToolWindows comes after the toggle because it goes by these settings.
        KVNUMBER& setting = id == 194   ? form->fieldListShown
                            : id == 195 ? form->attributesShown
                            : id == 196 ? form->paletteShown
                            : id == 199 ? form->toolboxShown
                                        : form->sortingShown;
        setting.Int(setting.Int() ? 0 : 1);
        Changed();
        ShowToolWindows();
        UpdateMenus();
        return 0;
    }
    case 197:
        form->rulerShown.Int(form->rulerShown.Int() ? 0 : 1);
        Changed();
        // The ruler sizes are brought up to date first, since the layout depends on them.
        UpdateRulerSize();
        Layout();
        UpdateMenus();
        return 0;
    case 198:
        form->gridShown.Int(form->gridShown.Int() ? 0 : 1);
        Changed();
        // The grid is only drawn, so a repaint is enough and nothing is laid out again.
        Invalidate();
        UpdateMenus();
        return 0;
    case 204:
        form->snapToGrid.Int(form->snapToGrid.Int() ? 0 : 1);
        Changed();
        UpdateMenus();
        return 0;
    case 205: Report(SizeToGrid(), "Error sizing selected controls."); return 0;
    case 206: Report(SizeToFit(), "Error sizing selected controls."); return 0;
    case 207:
    case 208:
    case 209:
    case 210:
    case 211: Report(Align(id), "Error aligning selected controls."); return 0;
    case 212: HeaderFooter(SECTION_PAGEHEADER, SECTION_PAGEFOOTER); return 0;
    case 213: HeaderFooter(SECTION_HEADER, SECTION_FOOTER); return 0;
    default: break;
    }
    // The tool bar's text commands: font name, font size, bold, italic, underline and the three
    // alignments. They read the wanted value from the tool itself and need an application object
    // to reach the bar.
    if (id >= 268 && id <= 275 && application) {
        KVTOOLBAR& bar = application->toolbar;
        KVSTRING text;
        // Read before any button is changed below, so it tells what the user's click left behind.
        const long checked = bar.QueryToolCheck(id);
        if (id >= 273) {
            // The three alignment buttons work as a group of which one stays down. The flag is
            // raised while the code sets them itself, so that these changes are not taken for
            // further clicks.
            bar.ignoreNotifications = 1;
            if (!checked) bar.SetToolCheck(id, 1);   // one alignment is always shown
            for (long t = 273; t <= 275; ++t)
                if (t != id) bar.SetToolCheck(t, 0);
            bar.ignoreNotifications = 0;
            // The click released the button that was already down. It has been pressed again
            // above, and the controls keep their alignment.
            if (!checked) return 0;
        }
        if (id <= 269) bar.GetToolText(id, text);
        for (const auto& s : surfaces)
            for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
                KVFORMCTL* ctl = KVLIST<KVFORMCTL>::DataOf(i);
                if (!ctl->selected) continue;
                bool changed = false;
                if (id == 268 && std::string(ctl->fontName.Str()) != text.Str()) {
                    ctl->fontName.Str(text.Str());
                    changed = true;
                }
                // The texts are compared first and the numbers after that: "012" against a size of
                // 12 differs as text, but atol gives 12, so nothing is written and no change is
                // reported.
                if (id == 269 && std::to_string(ctl->fontSize.Int()) != text.Str())
                    changed = SetIfDifferent(ctl->fontSize, atol(text.Str()));
                // Weights of 7 and more count as bold. A control of weight 8 keeps it when bold is
                // switched on, and one of weight 4 keeps it when bold is switched off; only a
                // crossing of the limit stores 7 or 5.
                if (id == 270 && (ctl->fontWeight.Int() >= 7) != (checked != 0))
                    changed = SetIfDifferent(ctl->fontWeight, checked ? 7 : 5);
                if (id == 271) changed = SetIfDifferent(ctl->italic, checked ? 1 : 0);
                if (id == 272) changed = SetIfDifferent(ctl->underline, checked ? 1 : 0);
                if (id >= 273)
                    changed = SetIfDifferent(ctl->alignment, id == 273 ? ALIGN_LEFT : id == 274 ? ALIGN_CENTRE : ALIGN_RIGHT);
                if (changed) {
                    Changed();
                    s->Invalidate();
                    RepaintAttributes();
                }
            }
        // The results of the tool bar calls are not looked at, so an error one of them recorded is
        // dropped here.
        ClearError();
    }
    return 0;
}

void KVFORMDESIGNER::ToggleTabOrder() {
    // Entering the mode sets the counter of each surface and the number of each control back to 0,
    // so numbering starts afresh in every section. Leaving it only repaints; the numbers stay
    // until the next entry.
    tabOrderMode = tabOrderMode ? 0 : 1;
    if (tabOrderMode)
        for (const auto& s : surfaces) {
            s->tabCounter = 0;
            for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) KVLIST<KVFORMCTL>::DataOf(i)->tabNumber = 0;
        }
    Invalidate();
}

// ---- Sizing and aligning --------------------------------------------------------------

long KVFORMDESIGNER::SizeControlToFit(KVFORMDESIGNSECTION* s, KVFORMCTL* ctl) {
    const long k = ctl->Type();
    // Kinds after CTL_SPINBUTTON, check boxes and radio buttons are not sized by their text and
    // are left as they are, which is no error.
    if (k > CTL_SPINBUTTON || k == CTL_CHECKBOX || k == CTL_RADIOBUTTON) return 0;
    HPS hps = nullptr;
    if (long rc = GetPS(&hps)) return rc;
    // The control's own font must be selected before anything is measured. A missing name is
    // measured as Helv and a missing or zero size as 8.
    SelectFont(hps, ctl->fontName.IsNull() ? "Helv" : ctl->fontName.Str(), ctl->fontSize.Int() ? ctl->fontSize.Int() : 8,
               ctl->fontWeight.Int(), ctl->italic.Int(), ctl->underline.Int());
    FONTMETRICS fm = {};
    long rc = gpi::QueryFontMetrics(hps, &fm);
    const bool caption = k == CTL_STATIC || k == CTL_BUTTON || k == CTL_TOGGLEBUTTON;
    // Kinds with a caption are measured by it, the others by their source. An empty text is
    // replaced, so the control never shrinks to the margins alone.
    std::string text = caption ? ctl->caption.Str() : ctl->source.Str();
    if (text.empty()) text = "Unbound";
    // The height comes from the font, not from the text, so controls of one kind in one font get
    // equal heights, list boxes apart. The text's own height is discarded.
    long w = 0, h = fm.lMaxBaselineExt, ignored = 0;
    if (rc == 0) rc = QueryTextSize(hps, text.c_str(), &w, &ignored);
    // Released before rc is tested, so a failed measurement doesn't keep the presentation space.
    ReleasePS(hps);
    if (rc) return rc;
    // Room for the border and margins in pixels: a text of 40 by 13 makes a static control of 48
    // by 15 and a button of 56 by 29.
    if (k == CTL_STATIC || k == CTL_ENTRY || k == CTL_COMBOBOX) w += 8, h += 2;
    if (k == CTL_BUTTON || k == CTL_TOGGLEBUTTON || k == CTL_SPINBUTTON) w += 16, h += 16;
    // A list box keeps about its present height, rounded to whole lines and to one line at least.
    // With h 13, a height of 50 gives (50 + 6) / 13 = 4 lines, so 52; a height of 5 gives no line,
    // so 13.
    if (k == CTL_LISTBOX && h > 0) {
        const long now = UnitsToPx(ctl->height.Int(), true);
        const long lines = ((now + h / 2) / h) * h;
        h = lines ? lines : h;
    }
    bool changed = false;
    // Compared in pixels, not units, so a difference that is only rounding between the two doesn't
    // mark the design as changed.
    if (UnitsToPx(ctl->height.Int(), true) != h) {
        ctl->height.Int(std::max(1L, PxToUnits(h, true)));
        changed = true;
    }
    // Only kinds with a caption get a new width. For the others the width of the source text says
    // nothing about the data they will show.
    if (caption && UnitsToPx(ctl->width.Int(), false) != w) {
        ctl->width.Int(std::max(1L, PxToUnits(w, false)));
        changed = true;
    }
    if (changed) {
        Changed();
        s->Invalidate();
        RepaintAttributes();
    }
    return 0;
}

// Moves the bottom right corner to the nearest grid point while the top left one stays. Edges are
// inclusive and y grows upwards, hence the + 1 and the top minus the bottom. From xLeft 10 to a
// snapped x of 29 makes 20 pixels, or 21 units at 96 pixels an inch; a snapped x of 5 would give
// -4 and is raised to 1.
long KVFORMDESIGNER::SizeControlToGrid(KVFORMDESIGNSECTION* s, KVFORMCTL* ctl) {
    RECTL r = {};
    ctl->GetPixelRect(&r);
    POINTL snapped = s->SnapToGrid(POINTL{r.xRight, r.yBottom});
    // Snapping never leaves a control without width or height.
    const long w = std::max(1L, PxToUnits(std::max(1L, static_cast<long>(snapped.x - r.xLeft + 1)), false));
    const long h = std::max(1L, PxToUnits(std::max(1L, static_cast<long>(r.yTop - snapped.y + 1)), true));
    bool changed = SetIfDifferent(ctl->width, w);
    // The call stands before the ||, so the height is stored even when the width has already
    // changed.
    changed = SetIfDifferent(ctl->height, h) || changed;
    if (changed) {
        Changed();
        s->Invalidate();
        RepaintAttributes();
    }
    return 0;
}

// Stops at the first control that fails. Those sized before it keep their new size.
long KVFORMDESIGNER::SizeToFit() {
    long rc = 0;
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i && rc == 0; i = i->next)
            if (KVLIST<KVFORMCTL>::DataOf(i)->selected) rc = SizeControlToFit(s.get(), KVLIST<KVFORMCTL>::DataOf(i));
    return rc;
}

long KVFORMDESIGNER::SizeToGrid() {
    long rc = 0;
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i && rc == 0; i = i->next)
            if (KVLIST<KVFORMCTL>::DataOf(i)->selected) rc = SizeControlToGrid(s.get(), KVLIST<KVFORMCTL>::DataOf(i));
    return rc;
}

// Aligns within each section by itself, since positions are relative to the section. The first
// pass finds the outermost edge of the selected controls, the second moves them to it. Sizes don't
// change.
long KVFORMDESIGNER::Align(USHORT command) {
    for (const auto& s : surfaces) {
        // The start value lies at the far end, so the first selected control replaces it: high for
        // the smallest left or top, 0 for the largest right or bottom.
        long target = command == 207 || command == 209 ? 32000 : 0;
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* ctl = KVLIST<KVFORMCTL>::DataOf(i);
            if (!ctl->selected) continue;
            if (command == 207) target = std::min(target, ctl->left.Int());
            if (command == 208) target = std::max(target, ctl->left.Int() + ctl->width.Int() - 1);
            if (command == 209) target = std::min(target, ctl->top.Int());
            if (command == 210) target = std::max(target, ctl->top.Int() + ctl->height.Int() - 1);
        }
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* ctl = KVLIST<KVFORMCTL>::DataOf(i);
            if (!ctl->selected) continue;
            bool changed = false;
            if (command == 207) changed = SetIfDifferent(ctl->left, target);
            // Right edges are inclusive. Controls at left 100, width 50 and at left 120, width 80
            // end at 149 and 199; the target is 199, so the first moves to 199 - 50 + 1 = 150.
            if (command == 208) changed = SetIfDifferent(ctl->left, target - ctl->width.Int() + 1);
            if (command == 209) changed = SetIfDifferent(ctl->top, target);
            if (command == 210) changed = SetIfDifferent(ctl->top, target - ctl->height.Int() + 1);
            if (command == 211) {
                RECTL r = {};
                ctl->GetPixelRect(&r);
                POINTL p = s->SnapToGrid(POINTL{r.xLeft, r.yTop});
                changed = SetIfDifferent(ctl->left, PxToUnits(p.x, false));
                // The mouse geometry counts y from the bottom edge but top is stored from the
                // upper one: in a surface 200 pixels high, y 180 is 19 pixels down. The call again
                // precedes the || so that it is carried out.
                changed = SetIfDifferent(ctl->top, PxToUnits(s->PixelHeight() - 1 - p.y, true)) || changed;
            }
            if (changed) {
                Changed();
                s->Invalidate();
                RepaintAttributes();
            }
        }
    }
    return 0;
}

// ---- Header and footer pairs ----------------------------------------------------------

long KVFORMDESIGNER::HeaderFooter(long headerKind, long footerKind) {
    // Works as a switch for the pair: if either section exists, those present are removed,
    // otherwise both are created.
    KVFORMSECTION* found[2] = {};
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next) {
        KVFORMSECTION* s = KVLIST<KVFORMSECTION>::DataOf(i);
        if (s->kind.Int() == headerKind && !found[0]) found[0] = s;
        if (s->kind.Int() == footerKind && !found[1]) found[1] = s;
    }
    if (found[0] || found[1]) {
        bool holds = false;
        // The user is asked only when controls would be lost; empty sections go without a
        // question.
        for (KVFORMSECTION* s : found) holds = holds || (s && s->controls.Count() > 0);
        if (holds) {
            const char* text = headerKind == SECTION_PAGEHEADER
                                   ? "Deleting the page header and footer sections will also delete all the controls "
                                     "in them.\n\nDo you want to continue?"
                                   : "Deleting the form header and footer sections will also delete all the controls "
                                     "in them.\n\nDo you want to continue?";
            if (ShowMessage(MB_YESNO | MB_QUERY | MB_MOVEABLE, "Delete Section", text) != MBID_YES) return 0;
        }
        // Comes before the deletion, because the attribute sheet may be showing one of these
        // sections or a control in it.
        if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ClearAttributes(this);
        for (KVFORMSECTION* s : found) {
            if (!s) continue;
            for (auto it = surfaces.begin(); it != surfaces.end(); ++it)
                if ((*it)->section == s) {
                    // The surface goes before its section, as it holds a plain pointer to it.
                    // Erasing invalidates the iterator, so the loop has to end here.
                    surfaces.erase(it);
                    break;
                }
            form->sections.Delete(form->sections.Find(s));
        }
        Changed();
        UpdateMenus();
        UpdatePalette();
        return Layout();
    }
    KVFORMSECTION* header = nullptr;
    KVFORMSECTION* footer = nullptr;
    long rc = headerKind == SECTION_PAGEHEADER ? form->AddPageHeaderFooter(&header, 50, &footer, 50)
                                               : form->AddHeaderFooter(&header, 50, &footer, 50);
    // The windows can be made only once the sections exist. A failure at any of the three steps
    // leads to the removal of both sections below, so the form doesn't end up with half a pair.
    if (rc == 0) rc = CreateSectionWindows(header);
    if (rc == 0) rc = CreateSectionWindows(footer);
    if (rc) {
        // Keeps the error that caused the failure while the clean-up runs, so that ShowError
        // reports that one.
        KVSAVEDERROR saved;
        for (KVFORMSECTION* s : {header, footer}) {
            // A section that was never made is still null, and one that was made need not be in
            // the form's list, hence this test and the one on Find.
            if (!s) continue;
            for (auto it = surfaces.begin(); it != surfaces.end(); ++it)
                if ((*it)->section == s) {
                    surfaces.erase(it);
                    break;
                }
            if (KVGLISTITEM* at = form->sections.Find(s)) form->sections.Delete(at);
        }
        saved.Restore();
        ShowError("Error creating new section.");
        return rc;
    }
    Changed();
    UpdateMenus();
    UpdatePalette();
    return Layout();
}

// ---- Palette values -------------------------------------------------------------------

namespace {

// Stores one value in the same attribute of every selected control and, when sections is set, of
// every selected section. Surfaces are repainted and the attribute sheet refreshed only where the
// value differs.
long ApplyToSelection(KVFORMDESIGNER* d, bool sections, KVNUMBER KVFORMSECTION::*sectionAttr,
                      KVNUMBER KVFORMCTL::*controlAttr, long v) {
    for (const auto& s : d->surfaces) {
        // The sections test must come first: callers whose attribute exists for controls alone
        // pass a null sectionAttr, which must not be applied.
        if (sections && s->selected && SetIfDifferent(s->section->*sectionAttr, v)) {
            d->Changed();
            s->Invalidate();
            d->RepaintAttributes();
        }
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (c->selected && SetIfDifferent(c->*controlAttr, v)) {
                d->Changed();
                s->Invalidate();
                d->RepaintAttributes();
            }
        }
    }
    return 0;
}

} // namespace

long KVFORMDESIGNER::SetBorderStyle(long v) {
    return ApplyToSelection(this, true, &KVFORMSECTION::borderStyle, &KVFORMCTL::borderStyle, v);
}
long KVFORMDESIGNER::SetFillColor(long v) {
    return ApplyToSelection(this, true, &KVFORMSECTION::backColor, &KVFORMCTL::backColor, v);
}
// This setter and the two after it touch controls only; a selected section is passed over.
long KVFORMDESIGNER::SetTextColor(long v) {
    return ApplyToSelection(this, false, nullptr, &KVFORMCTL::foreColor, v);
}
long KVFORMDESIGNER::SetBorderColor(long v) {
    return ApplyToSelection(this, false, nullptr, &KVFORMCTL::borderColor, v);
}
long KVFORMDESIGNER::SetClearBackground(long v) {
    return ApplyToSelection(this, false, nullptr, &KVFORMCTL::backStyle, v);
}

long KVFORMDESIGNER::BindSelectedControl(const char* column) {
    KVFORMCTL* only = nullptr;
    long count = 0;
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next)
            if (KVLIST<KVFORMCTL>::DataOf(i)->selected) {
                ++count;
                only = KVLIST<KVFORMCTL>::DataOf(i);
            }
    // The count is tested first, because with nothing selected the pointer is null. Several
    // selected controls are left alone as well, since one column can't be given to all of them,
    // and lines and boxes show no data.
    if (count != 1 || only->Type() == CTL_LINE || only->Type() == CTL_BOX) return 0;
    const long k = only->Type();
    // Static controls and buttons take the column as their visible text and are not bound. The
    // others get it as name and source, and a toggle button also as its caption.
    if (k == CTL_STATIC || k == CTL_BUTTON) {
        only->caption.Str(column);
    } else {
        only->name.Str(column);
        only->source.Str(column);
        if (k == CTL_TOGGLEBUTTON) only->caption.Str(column);
    }
    // The column may already be the name of another control, so the name is made unique after it
    // is set. The source keeps the column as given. A failure is returned only after the repaint
    // and Changed, because the control has been altered by then.
    long rc = form->MakeUniqueControlName(only->name);
    Invalidate();
    Changed();
    RepaintAttributes();
    return rc;
}

// ---------------------------------------------------------------------------
// The clipboard
// ---------------------------------------------------------------------------

long KVFORMDESIGNER::Copy() {
    // The first pass finds the top left corner of the whole selection, across all sections. The
    // second writes positions relative to it, so a paste starts at the section's corner: controls
    // at (100, 40) and (250, 60) are written as (0, 0) and (150, 20).
    long minLeft = 32000, minTop = 32000;
    bool any = false;
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (!c->selected) continue;
            any = true;
            minLeft = std::min(minLeft, c->left.Int());
            minTop = std::min(minTop, c->top.Int());
        }
    // With nothing selected the clipboard keeps what it holds.
    if (!any) return 0;
    KVSTRING text;
    long rc = 0;
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i && rc == 0; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (!c->selected) continue;
            const long left = c->left.Int(), top = c->top.Int();
            // The control itself carries the shifted position while it is written. Both values are
            // put back straight after, also when writing failed, so the design is not changed by
            // copying.
            c->left.Int(left - minLeft);
            c->top.Int(top - minTop);
            rc = form->WriteControl(text, c);
            c->left.Int(left);
            c->top.Int(top);
        }
    if (rc == 0) rc = CopyToClipboard(text, DESIGN_CLIPBOARD_FORMAT);
    return rc;
}

long KVFORMDESIGNER::Cut() {
    // The selection goes only once it is safely on the clipboard.
    if (long rc = Copy()) {
        ShowError("Error copying selected controls.");
        return rc;
    }
    return DeleteSelected();
}

long KVFORMDESIGNER::Paste() {
    KVFORMDESIGNSECTION* target = nullptr;
    for (const auto& s : surfaces)
        if (s->selected) {
            target = s.get();
            break;
        }
    if (!target) return 0;
    KVSTRING text;
    if (PasteFromClipboard(text, DESIGN_CLIPBOARD_FORMAT) != 0 || text.IsNull()) {
        // A clipboard without controls is no error for the user, so nothing is shown.
        ClearError();
        return 0;
    }
    // The whole text is read into a scratch section first: a damaged text
    // is refused before anything of the design changes.
    const std::string all = text.Str();
    const long fieldsPerRecord = CONTROL_FIELD_COUNT + 1;
    const long separators = static_cast<long>(std::count(all.begin(), all.end(), '\xFF'));
    // Each control takes CONTROL_FIELD_COUNT + 1 separators and the text ends with one. If that
    // sum were 31, then 62 separators would be two controls and 61 would be refused as cut off.
    if (all.back() != '\xFF' || separators % fieldsPerRecord != 0) {
        SetErrorText("The controls on the clipboard are damaged.");
        ShowError("Error pasting controls.");
        return ERR_INVALID_DATA_VALUE;
    }
    KVFORMSECTION scratch;
    // The scratch section takes over the form, kind and height of the target, so the controls are
    // read in the same surroundings they will get.
    scratch.form = form;
    scratch.kind.Int(target->section->kind.Int());
    scratch.height.Copy(target->section->height);
    long pos = 0, rc = 0;
    const long length = static_cast<long>(all.size());
    while (pos < length && rc == 0) {
        KVFORMCTL* c = nullptr;
        rc = form->ReadControl(text, pos, &scratch, &c);
        if (rc == 0) {
            KVNUMBER* numbers[] = {&c->left, &c->top, &c->width, &c->height};
            for (KVNUMBER* n : numbers) {
                const std::string v = n->Str();
                // Checks the characters before the values are used as numbers: "12a" is refused
                // here, while "-5" passes and is refused as a left or top by the range test below.
                if (!v.empty() && v.find_first_not_of("-0123456789") != std::string::npos)
                    rc = SetErrorText("The controls on the clipboard are damaged.");
            }
            if (rc == 0 && (c->width.Int() < 1 || c->height.Int() < 1 || c->left.Int() < 0 || c->top.Int() < 0))
                rc = SetErrorText("The controls on the clipboard are damaged.");
        }
    }
    if (rc) {
        ShowError("Error pasting controls.");
        return rc;
    }
    // The text has proved good, and from here on the design is altered. It is marked first, so it
    // counts as changed even if a later step fails.
    Changed();
    // The pasted controls replace the selected ones. This has to happen before the loop, which
    // selects each new control and would otherwise see it deleted too.
    DeleteSelected();
    while (KVGLISTITEM* first = scratch.controls.First()) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(first);
        // Appended to the target first and taken out of the scratch section after that, so a
        // control that could not be appended still belongs to the scratch section. Controls
        // already moved stay in the design when a later one fails.
        if ((rc = target->section->AppendControl(c)) != 0) break;
        scratch.controls.Remove(first);
        c->section = target->section;
        // A pasted control takes a name of its own when the form has it.
        rc = form->MakeUniqueControlName(c->name);
        c->selected = 1;
        // The right and bottom edges are inclusive: top 80 and height 30 end at 109, and a section
        // lower than 110 grows to that.
        if (rc == 0) rc = target->GrowToFit(c->left.Int() + c->width.Int() - 1, c->top.Int() + c->height.Int() - 1);
        if (rc) break;
    }
    // Done before the result is looked at, because some controls may have arrived even when the
    // paste failed.
    target->Invalidate();
    if (rc) {
        ShowError("Error pasting controls.");
        return rc;
    }
    if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ShowAttributes(this);
    UpdatePalette();
    UpdateMenus();
    return 0;
}
