// The design surface of a section: painting with grid, controls and
// selection marks; the mouse operations (placing with a tool, selecting,
// the rubber band, moving, also into another section, sizing by a handle,
// section width and height, tab order) and the operations on the
// selection.  Layer: forms; calls foundation and platform/pm.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/formdesigner.h"
#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmwin.h"
#include "shell/tabulyst.h"

namespace {



// Mouse messages on a section's surface start an operation in ButtonDown, continue it on each move
// and end it on button up; the state of the running drag lives in the designer, shared by all
// surfaces. Points are converted from the surface to the designer's coordinates with ToDesigner
// and back with FromDesigner. Pixel y grows upwards from the bottom, whereas controls store Left
// and Top in units from the section's upper left corner, hence the many flips by height - 1. Drag
// figures are drawn a second time at their old place to remove them before they are drawn at the
// new one. Results are written to the controls or sections at the end of a drag, followed by
// GrowToFit or Layout.
template <class F> void ForEachSelected(KVFORMDESIGNER* d, F f) {
    for (const auto& s : d->surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i;) {
            // The next item is fetched before f runs, because DeleteSelected deletes the current
            // one inside f.
            KVGLISTITEM* next = i->next;
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (c->selected) f(s.get(), c);
            i = next;
        }
}

// The rubber band keeps its anchor in xLeft and yBottom and the pointer in xRight and yTop, so
// dragging left or down crosses the edges. From x = 100 to x = 20 becomes 20 to 100.
RECTL Normalised(RECTL r) {
    if (r.xLeft > r.xRight) std::swap(r.xLeft, r.xRight);
    if (r.yBottom > r.yTop) std::swap(r.yBottom, r.yTop);
    return r;
}

void OffsetRect(RECTL* r, long dx, long dy) {
    r->xLeft += dx;
    r->xRight += dx;
    r->yBottom += dy;
    r->yTop += dy;
}

// The default size of a control placed with a tool, in units.
void ToolSize(long kind, long* cx, long* cy) {
    *cx = 100;
    // The width stays 100 except for check boxes and radio buttons; kinds not listed get a height
    // of 20. A line gets 1, which makes it horizontal at first.
    switch (kind) {
    case CTL_BUTTON: *cy = 25; break;
    case CTL_CHECKBOX:
    case CTL_RADIOBUTTON: *cx = *cy = 16; break;
    case CTL_LISTBOX:
    case CTL_GROUPBOX:
    case CTL_SUBFORM:
    case CTL_BITMAP:
    case CTL_BOX:
    case CTL_MLE: *cy = 75; break;
    case CTL_LINE: *cy = 1; break;
    default: *cy = 20; break;
    }
}

void DrawSelectionMarks(HPS hps, const RECTL& r) {
    // Inverting keeps the marks visible on whatever colour lies beneath.
    gpi::SetMix(hps, FM_INVERT);
    gpi::Move(hps, POINTL{r.xLeft, r.yBottom});
    gpi::Box(hps, DRO_OUTLINE, POINTL{r.xRight, r.yTop});
    const long mx = (r.xLeft + r.xRight) / 2, my = (r.yBottom + r.yTop) / 2;
    const long xs[3] = {r.xLeft, mx, r.xRight}, ys[3] = {r.yBottom, my, r.yTop};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The middle of the control gets no mark, since there is no handle there.
            if (i == 1 && j == 1) continue;
            // A mark reaches 3 pixels to either side of its point, the same distance that HandleAt
            // accepts, so what is seen is what can be gripped.
            gpi::InvertRect(hps, RECTL{static_cast<int32_t>(xs[i] - 3), static_cast<int32_t>(ys[j] - 3),
                                       static_cast<int32_t>(xs[i] + 4), static_cast<int32_t>(ys[j] + 4)});
        }
    // Further controls are drawn after this one and need the normal mix again.
    gpi::SetMix(hps, FM_OVERPAINT);
}

// The plain design drawing of a control: its frame, its caption or source.
void DrawControl(HPS hps, KVFORMCTL* c, const RECTL& r) {
    const long k = c->Type();
    // The pixel rectangle includes its right and top edges, while the fill and the clipping stop
    // short of theirs, hence the 1 added to each.
    RECTL box = {r.xLeft, r.yBottom, r.xRight + 1, r.yTop + 1};
    if (k == CTL_LINE) {
        // A slant other than 0 runs from the upper left to the lower right, 0 from the lower left
        // to the upper right. HitControl picks its end points by the same rule.
        const bool back = c->lineSlant.Int() != 0;
        DrawColorLine(hps, r.xLeft, back ? r.yTop : r.yBottom, r.xRight, back ? r.yBottom : r.yTop, CLR_BLACK);
        return;
    }
    // A backStyle other than 0 leaves the surface showing through, but push and toggle buttons are
    // filled regardless.
    if (c->backStyle.Int() == 0 || k == CTL_BUTTON || k == CTL_TOGGLEBUTTON)
        FillColorBoxRect(hps, &box, c->backColor.Int(), c->backColor.Int());
    const long border = k == CTL_BUTTON || k == CTL_TOGGLEBUTTON ? 2 : c->borderStyle.Int();
    // These kinds get a thin dark gray edge even with border style 0, so that an empty field can
    // still be seen in the design. The others show a border only when one is set.
    if (border || k == CTL_ENTRY || k == CTL_COMBOBOX || k == CTL_LISTBOX || k == CTL_MLE || k == CTL_SUBFORM ||
        k == CTL_BITMAP || k == CTL_BOX || k == CTL_GROUPBOX || k == CTL_SPINBUTTON) {
        RECTL edge = {r.xLeft, r.yBottom, r.xRight, r.yTop};
        DrawBorder(hps, &edge, border ? border : 1, border ? c->borderColor.Int() : CLR_DARKGRAY);
    }
    if (k == CTL_CHECKBOX || k == CTL_RADIOBUTTON) {
        // The mark is 12 pixels at most and shrinks with the control: one 20 wide and 8 high gets
        // a mark of 8. It sits in the upper left corner.
        const long side = std::min<long>(12, std::min(r.xRight - r.xLeft, r.yTop - r.yBottom));
        RECTL mark = {r.xLeft, static_cast<int32_t>(r.yTop - side), static_cast<int32_t>(r.xLeft + side), r.yTop};
        FillColorBoxRect(hps, &mark, CLR_WHITE, CLR_WHITE);
        DrawBorder(hps, &mark, k == CTL_RADIOBUTTON ? 3 : 1, CLR_BLACK);
        return;
    }
    std::string text;
    // These kinds show their caption; the others, except boxes, show the source they are bound to.
    if (k == CTL_STATIC || k == CTL_BUTTON || k == CTL_TOGGLEBUTTON || k == CTL_GROUPBOX) text = c->caption.Str();
    else if (k != CTL_BOX && k != CTL_LINE) text = c->source.IsNull() ? "Unbound" : c->source.Str();
    // A mnemonic's marker is not shown.
    text.erase(std::remove(text.begin(), text.end(), '~'), text.end());
    if (text.empty()) return;
    // Long text must not run over neighbouring controls. The clipping is reset below because the
    // same presentation space goes on to draw them.
    gpi::IntersectClipRect(hps, box);
    gpi::SetColor(hps, k == CTL_STATIC || k == CTL_GROUPBOX ? c->foreColor.Int() : CLR_BLACK);
    gpi::CharStringAt(hps, POINTL{static_cast<int32_t>(r.xLeft + 3), static_cast<int32_t>(r.yTop - 13)}, text);
    gpi::ResetClip(hps);
}

} // namespace

// ---------------------------------------------------------------------------
// The surface
// ---------------------------------------------------------------------------

KVFORMDESIGNSECTION::~KVFORMDESIGNSECTION() {
    // Each window is tested first, since a surface may go away before all of them were created.
    if (headerBar.hwnd) headerBar.Destroy();
    if (vRuler.hwnd) vRuler.Destroy();
    if (hwnd) Destroy();
}

// The pixel steps between grid points are whole numbers: a ResX() of 96 with gridX 10 gives 9.
// Both the divisor and the result are held at 1 or more, so gridX 0 doesn't divide by zero and
// gridX 200 doesn't give a step of 0, with which Paint's grid loops would not end.
void KVFORMDESIGNSECTION::GridMetrics(long* sx, long* sy) const {
    const long gx = std::max(1L, designer->form->gridX.Int());
    const long gy = std::max(1L, designer->form->gridY.Int());
    *sx = std::max(1L, ResX() / gx);
    *sy = std::max(1L, ResY() / gy);
}

POINTL KVFORMDESIGNSECTION::SnapToGrid(POINTL p) const {
    long sx = 1, sy = 1;
    GridMetrics(&sx, &sy);
    const long h1 = PixelHeight() - 1;
    POINTL out;
    // Adding half a step before the division rounds to the nearest column: with a step of 9, x =
    // 14 gives (14 + 4) / 9 = 2 and so 18.
    out.x = static_cast<int32_t>(((p.x + sx / 2) / sx) * sx);
    // Rows are counted from the top pixel row, as Paint draws them. The distance is negative, so
    // half a step is subtracted: for height 100, step 9 and y = 85 it is -14 - 4 = -18, two steps
    // down, which gives 81.
    out.y = static_cast<int32_t>((((p.y - h1) - sy / 2) / sy) * sy + h1);
    return out;
}

// Takes the last column and row that a control occupies, in units, and enlarges the form's width
// or this section's height to include them; neither shrinks. A control at top 40 with height 25
// ends at 64, so a height of 60 becomes 65.
long KVFORMDESIGNSECTION::GrowToFit(long right, long bottom) {
    KVFORM* form = designer->form;
    bool grew = false;
    if (section->height.Int() <= bottom) {
        section->height.Int(bottom + 1);
        grew = true;
    }
    if (form->sectionWidth.Int() <= right) {
        form->sectionWidth.Int(right + 1);
        grew = true;
    }
    // When everything already fits, a repaint of this surface is enough and the layout is left
    // alone.
    if (!grew) return Invalidate();
    designer->Changed();
    designer->RepaintAttributes();
    return designer->Layout();
}

// Where controls overlap, the earliest in the section's list wins, and that list is also the tab
// order.
KVFORMCTL* KVFORMDESIGNSECTION::HitControl(POINTL p) const {
    for (KVGLISTITEM* i = section->controls.First(); i; i = i->next) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        RECTL r = {};
        c->GetPixelRect(&r);
        const long k = c->Type();
        // Boxes and group boxes are hit on their outline, within a pixel of it. Their inside is
        // passed over, so the controls in them can be clicked and a rubber band can start there.
        if (k == CTL_BOX || k == CTL_GROUPBOX) {
            const bool inX = p.x >= r.xLeft && p.x <= r.xRight, inY = p.y >= r.yBottom && p.y <= r.yTop;
            if ((inX && (std::labs(p.y - r.yTop) < 2 || std::labs(p.y - r.yBottom) < 2)) ||
                (inY && (std::labs(p.x - r.xLeft) < 2 || std::labs(p.x - r.xRight) < 2)))
                return c;
            continue;
        }
        if (k == CTL_LINE) {
            POINTL a = {r.xLeft, c->lineSlant.Int() ? r.yTop : r.yBottom};
            POINTL b = {r.xRight, c->lineSlant.Int() ? r.yBottom : r.yTop};
            if (PointNearLine(&p, &a, &b)) return c;
            continue;
        }
        // The extra pixel on each side makes thin controls easier to hit.
        if (p.x >= r.xLeft - 1 && p.x <= r.xRight + 1 && p.y >= r.yBottom - 1 && p.y <= r.yTop + 1) return c;
    }
    return nullptr;
}

// Handles are numbered clockwise from the lower left corner: 1 lower left, 2 left, 3 upper left, 4
// top, 5 upper right, 6 right, 7 lower right, 8 bottom, and 0 for none. ContinueSizing chooses the
// edges to move by these numbers.
long KVFORMDESIGNSECTION::HandleAt(const KVFORMCTL* c, POINTL p) {
    RECTL r = {};
    c->GetPixelRect(&r);
    auto near = [](long a, long b) { return std::labs(a - b) < 4; };
    const long midY = (r.yBottom + r.yTop) / 2;
    // The left column is tried first and the upper corner before the middle, so these win where
    // the handles of a very small control overlap.
    if (near(p.x, r.xLeft)) return near(p.y, r.yTop) ? 3 : near(p.y, midY) ? 2 : near(p.y, r.yBottom) ? 1 : 0;
    if (near(p.x, r.xRight)) return near(p.y, r.yTop) ? 5 : near(p.y, midY) ? 6 : near(p.y, r.yBottom) ? 7 : 0;
    if (near(p.x, (r.xLeft + r.xRight) / 2)) return near(p.y, r.yTop) ? 4 : near(p.y, r.yBottom) ? 8 : 0;
    return 0;
}

// Looks at selected controls only, since the others show no handles. ButtonDown asks this before
// HitControl, because a handle reaches outside its control and may lie over another one.
KVFORMCTL* KVFORMDESIGNSECTION::HitSelectedHandle(POINTL p, long* handle) const {
    *handle = 0;
    for (KVGLISTITEM* i = section->controls.First(); i; i = i->next) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        if (!c->selected) continue;
        if (long h = HandleAt(c, p)) {
            *handle = h;
            return c;
        }
    }
    return nullptr;
}

// Adds to the selection and clears nothing; callers that want this control alone call DeselectAll
// first.
void KVFORMDESIGNSECTION::SelectControl(KVFORMCTL* c) {
    if (c->selected) return;
    c->selected = 1;
    Invalidate();
    designer->UpdateMenus();
    if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ShowAttributes(designer);
    designer->UpdatePalette();
}

void KVFORMDESIGNSECTION::Select() {
    if (selected) return;
    // A selected section and selected controls exclude each other. This must come before the flag
    // is set, since DeselectAll deselects every surface, this one included.
    designer->DeselectAll();
    selected = 1;
    headerBar.Invalidate();
    if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ShowAttributes(designer);
    designer->UpdatePalette();
    designer->UpdateMenus();
}

void KVFORMDESIGNSECTION::Deselect() {
    if (!selected) return;
    selected = 0;
    headerBar.Invalidate();
    if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ClearAttributes(designer);
}

void KVFORMDESIGNSECTION::Paint() {
    RECTL area = {};
    HPS hps = pm::BeginPaint(hwnd, &area);
    if (!hps) return;
    KVFORM* form = designer->form;
    RECTL whole = {};
    QueryRect(&whole);
    const long w = whole.xRight, h = whole.yTop;
    gpi::FillRect(hps, area, section->backColor.Int());
    long sx = 1, sy = 1;
    GridMetrics(&sx, &sy);
    // From 17 up in either direction the grid is not drawn, though SnapToGrid goes on using it.
    if (form->gridShown.Int() && form->gridX.Int() < 17 && form->gridY.Int() < 17) {
        gpi::SetMix(hps, FM_INVERT);
        for (long x = 0; x < w; x += sx)
            for (long y = h - 1; y >= 0; y -= sy) {
                gpi::Move(hps, POINTL{static_cast<int32_t>(x), static_cast<int32_t>(y)});
                gpi::Line(hps, POINTL{static_cast<int32_t>(x + 1), static_cast<int32_t>(y)});
            }
        gpi::SetMix(hps, FM_OVERPAINT);
    }
    // Without a border style the surface draws just its right edge, and the last visible surface
    // also closes the design at the bottom.
    if (section->borderStyle.Int() == 0) {
        DrawColorLine(hps, w - 1, 0, w - 1, h - 1, CLR_BLACK);
        const KVFORMDESIGNSECTION* last = nullptr;
        for (const auto& s : designer->surfaces)
            if (KVFORMDESIGNER::IsVisible(s->section)) last = s.get();
        if (last == this) DrawColorLine(hps, 0, 0, w - 1, 0, CLR_BLACK);
    } else {
        RECTL edge = {0, 0, static_cast<int32_t>(w - 1), static_cast<int32_t>(h - 1)};
        DrawBorder(hps, &edge, section->borderStyle.Int(), CLR_DARKGRAY);
    }
    long count = 0;
    for (KVGLISTITEM* i = section->controls.First(); i; i = i->next) {
        KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
        // Counted for each tab stop in list order, even outside tab order mode. A static text
        // without a tab stop followed by two entries gives the labels 1 and 2.
        if (c->tabStop.Int()) ++count;
        RECTL r = {};
        c->GetPixelRect(&r);
        DrawControl(hps, c, r);
        c->DrawDesign(hps);
        if (designer->tabOrderMode) {
            if (!c->tabStop.Int()) continue;
            RECTL label = {r.xLeft, static_cast<int32_t>(r.yTop - 14), static_cast<int32_t>(r.xLeft + 24), r.yTop};
            // A gray label has been numbered by a click in the present run, a white one is still
            // waiting.
            FillColorBoxRect(hps, &label, CLR_BLACK, c->tabNumber ? CLR_PALEGRAY : CLR_WHITE);
            gpi::SetColor(hps, CLR_BLACK);
            gpi::CharStringAt(hps, POINTL{static_cast<int32_t>(r.xLeft + 3), static_cast<int32_t>(r.yTop - 11)},
                              std::to_string(count));
        } else if (c->selected) {
            // Selection marks appear outside tab order mode only, where they don't compete with
            // the labels.
            DrawSelectionMarks(hps, r);
        }
    }
    pm::EndPaint(hps);
}

long KVFORMDESIGNSECTION::CreateWithTool(POINTL p) {
    KVFORM* form = designer->form;
    // The point is snapped before it is converted, so the control's upper left corner lies on the
    // grid.
    if (form->snapToGrid.Int()) p = SnapToGrid(p);
    const long left = PxToUnits(p.x, false);
    // Pixels are turned round to count from the top: in a surface 100 high, a click at y = 80 is
    // 19 pixels below the top row.
    const long top = PxToUnits(PixelHeight() - 1 - p.y, true);
    long cx = 0, cy = 0;
    const long kind = designer->tool;
    ToolSize(kind, &cx, &cy);
    KVFORMCTL* c = nullptr;
    long rc = 0;
    switch (kind) {
    case CTL_STATIC: rc = section->AddStatic(&c, "", left, top, cx, cy, ""); break;
    case CTL_ENTRY: rc = section->AddEntry(&c, "", left, top, cx, cy, "", 32); break;
    case CTL_MLE: rc = section->AddMLE(&c, "", left, top, cx, cy, "", 254); break;
    case CTL_BUTTON: rc = section->AddButton(&c, "", left, top, cx, cy, ""); break;
    case CTL_TOGGLEBUTTON: rc = section->AddToggleButton(&c, "", left, top, cx, cy, "", ""); break;
    case CTL_CHECKBOX: rc = section->AddCheckBox(&c, "", left, top, cx, cy); break;
    case CTL_RADIOBUTTON: rc = section->AddRadioButton(&c, "", left, top, cx, cy); break;
    case CTL_LISTBOX: rc = section->AddListBox(&c, "", left, top, cx, cy); break;
    case CTL_COMBOBOX: rc = section->AddComboBox(&c, "", left, top, cx, cy); break;
    case CTL_SPINBUTTON: rc = section->AddSpinButton(&c, "", left, top, cx, cy); break;
    case CTL_GROUPBOX: rc = section->AddGroupBox(&c, "", left, top, cx, cy); break;
    case CTL_SUBFORM: rc = section->AddSubform(&c, "", left, top, cx, cy); break;
    case CTL_BITMAP: rc = section->AddBitmap(&c, "", left, top, cx, cy); break;
    case CTL_LINE: rc = section->AddLine(&c, "", left, top, cx, cy); break;
    case CTL_BOX: rc = section->AddBox(&c, "", left, top, cx, cy); break;
    default: rc = KV_SETERROR(ERR_INVALID_CONTROL_TYPE); break;
    }
    // Nothing more runs on a control that was not made.
    if (rc || !c) return rc ? rc : KV_SETERROR(ERR_INVALID_CONTROL_TYPE);
    designer->Changed();
    // Clears the old selection first, so that the new control is the single one selected.
    designer->DeselectAll();
    SelectControl(c);
    designer->SizeControlToFit(this, c);
    // The size is read from the control again, since SizeControlToFit has run on it and the tool's
    // default may no longer hold.
    rc = GrowToFit(c->left.Int() + c->width.Int() - 1, c->top.Int() + c->height.Int() - 1);
    // Without the tool lock a tool serves for one control, then the pointer comes back.
    if (!designer->toolLock) {
        designer->tool = DESIGN_TOOL_POINTER;
        if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->PointerTool(designer);
    }
    return rc;
}

// Clicks number the tab stops 1, 2, 3 and move each clicked control behind the one numbered before
// it. For A, B, C, clicking C and then A gives C, A, B.
void KVFORMDESIGNSECTION::TabOrderClick(POINTL p) {
    KVFORMCTL* c = HitControl(p);
    if (!c || !c->tabStop.Int()) return;
    if (c->tabNumber) {
        // A click on the latest number takes it back, though the control keeps its new place in
        // the list. Clicks on earlier numbers change nothing.
        if (c->tabNumber == tabCounter) {
            --tabCounter;
            c->tabNumber = 0;
        }
    } else {
        KVGLISTITEM* after = nullptr;
        // Finds the control with the latest number. On the first click there is none, and the
        // control goes to the front.
        if (tabCounter > 0)
            for (KVGLISTITEM* i = section->controls.First(); i; i = i->next)
                if (KVLIST<KVFORMCTL>::DataOf(i)->tabNumber == tabCounter) after = i;
        // The old item has to be looked up before the insertion, after which the list holds the
        // control twice.
        KVGLISTITEM* own = section->controls.Find(c);
        // Placed before it leaves its old place, so that it is never lost.
        KVGLISTITEM* placed = after ? section->controls.InsertAfter(after, c) : section->controls.InsertFirst(c);
        if (!placed) {
            KV_SETERROR(ERR_NO_MEMORY);
            ShowError("Error processing button down message.");
            return;
        }
        section->controls.Remove(own);
        c->tabNumber = ++tabCounter;
        designer->Changed();
    }
    Invalidate();
}

void KVFORMDESIGNSECTION::ButtonDown(POINTL p) {
    KVFORMDESIGNER* d = designer;
    if (d->Frame()) d->Frame()->Activate();
    // Tab order clicks and tool placement finish within the button press, so they return before
    // the mouse is captured.
    if (d->tabOrderMode) return TabOrderClick(p);
    if (d->tool != DESIGN_TOOL_POINTER) {
        if (CreateWithTool(p)) ShowError("Error processing button down message.");
        return;
    }
    // With the capture, moves and the button release come to this surface even when the pointer is
    // over another section or outside the window.
    if (SetCapture()) {
        ShowError("Error capturing mouse input.");
        return;
    }
    const POINTL pd = d->ToDesigner(*this, p);
    long rc = 0;
    long handle = 0;
    // The tests run from the most specific to the most general: handle, control, right edge,
    // bottom edge, and last the empty surface. A control near an edge therefore wins over resizing
    // the section.
    if (KVFORMCTL* c = HitSelectedHandle(p, &handle)) {
        d->sizeControl = c;
        d->sizeHandle = handle;
        d->sizeSurface = this;
        d->sizeState = 1;
        rc = d->BeginSizing(pd);
    } else if (KVFORMCTL* hit = HitControl(p)) {
        // Pressing on a control that is already selected keeps the whole selection, so several
        // controls can be moved together.
        if (!hit->selected) {
            d->DeselectAll();
            SelectControl(hit);
        }
        // Fills trackRect and also notes whether the selection spans sections; BeginMove needs the
        // first and EndMove the second.
        d->GetSelectionRect(&d->trackRect);
        rc = d->BeginMove(pd);
    } else if (d->SurfaceRect(this).xRight - 5 < pd.x) {
        rc = d->BeginFormWidthDrag(pd);
    } else if (p.y < 5) {
        rc = d->BeginSectionHeightDrag(this, pd);
    } else {
        rc = d->BeginSelect(pd);
    }
    if (rc) {
        // A drag that did not start must not leave the mouse captured.
        ReleaseCapture();
        ShowError("Error processing button down message.");
    }
}

MRESULT KVFORMDESIGNSECTION::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    KVFORMDESIGNER* d = designer;
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_BUTTON1DOWN: ButtonDown(pm::PointFromMP(mp1)); return 1;
    case WM_MOUSEMOVE: {
        const POINTL pd = d->ToDesigner(*this, pm::PointFromMP(mp1));
        long rc = 0;
        const char* failure = nullptr;
        // The first state that is set decides which operation goes on. With none set the message
        // is left to the base class.
        if (d->selecting) rc = d->ContinueSelect(pd), failure = "Error continuing select.";
        else if (d->moveState) rc = d->ContinueMove(pd), failure = "Error continuing move.";
        else if (d->sizeState) rc = d->ContinueSizing(pd), failure = "Error continuing sizing operation.";
        else if (d->widthDragState) rc = d->ContinueFormWidthDrag(pd), failure = "Error continuing form width drag.";
        else if (d->heightDragState)
            rc = d->ContinueSectionHeightDrag(pd), failure = "Error continuing section height drag.";
        else break;
        if (rc) ShowError("%s", failure);
        return 1;
    }
    case WM_BUTTON1UP: {
        const POINTL pd = d->ToDesigner(*this, pm::PointFromMP(mp1));
        // A release after a tab order click or a placed control has no drag to end.
        if (!(d->selecting || d->moveState || d->sizeState || d->widthDragState || d->heightDragState)) return 1;
        // The capture may have gone to another window by now, so it is released only if it is
        // still here. A failure is reported, yet the drag is ended all the same.
        if (pm::QueryCapture() == hwnd && ReleaseCapture()) ShowError("Error releasing captured mouse input.");
        long rc = 0;
        const char* failure = nullptr;
        if (d->selecting) rc = d->EndSelect(pd), failure = "Error ending select.";
        else if (d->moveState) rc = d->EndMove(), failure = "Error ending move.";
        else if (d->sizeState) rc = d->EndSizing(), failure = "Error ending sizing operation.";
        else if (d->widthDragState) rc = d->EndFormWidthDrag(), failure = "Error finishing form width drag.";
        else rc = d->EndSectionHeightDrag(), failure = "Error finishing section height drag.";
        if (rc) ShowError("%s", failure);
        return 1;
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The selection
// ---------------------------------------------------------------------------

void KVFORMDESIGNER::DeselectAll() {
    for (const auto& s : surfaces) {
        s->Deselect();
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (c->selected) {
                // Each surface that loses a selected control is repainted to remove the marks; the
                // attribute sheet and the palette are brought up to date once, after the loop.
                c->selected = 0;
                s->Invalidate();
            }
        }
    }
    if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ShowAttributes(this);
    UpdatePalette();
}

void KVFORMDESIGNER::SelectAll() {
    bool any = false;
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVLIST<KVFORMCTL>::DataOf(i)->selected = 1;
            any = true;
        }
    // With no controls in the form there is nothing to show, so menus, sheet and palette stay as
    // they are.
    if (!any) return;
    if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ShowAttributes(this);
    UpdatePalette();
    Invalidate();
    UpdateMenus();
}

long KVFORMDESIGNER::DeleteSelected() {
    bool any = false;
    ForEachSelected(this, [&](KVFORMDESIGNSECTION* s, KVFORMCTL* c) {
        if (!any) {
            // The sheet lets go of what it shows before that goes.
            if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ClearAttributes(this);
        }
        any = true;
        Changed();
        // EndSizing tests this pointer, so deleting the control during a sizing drag leaves it
        // nothing stale to write to.
        if (sizeControl == c) sizeControl = nullptr;
        // Delete disposes of the control along with its list item, unlike Remove, which EndMove
        // uses to carry a control to another section.
        s->section->controls.Delete(s->section->controls.Find(c));
        s->Invalidate();
    });
    if (any) UpdateMenus();
    return 0;
}

// Joins the rectangles of the selected controls in designer coordinates, which are common to all
// sections. With nothing selected out keeps its old contents.
void KVFORMDESIGNER::GetSelectionRect(RECTL* out) {
    bool first = true;
    KVFORMDESIGNSECTION* seen = nullptr;
    selectionSpansSections = 0;
    ForEachSelected(this, [&](KVFORMDESIGNSECTION* s, KVFORMCTL* c) {
        RECTL r = {};
        c->GetPixelRect(&r);
        r.yBottom -= 2;
        POINTL lb = ToDesigner(*s, POINTL{r.xLeft, r.yBottom}), rt = ToDesigner(*s, POINTL{r.xRight, r.yTop});
        RECTL d = {lb.x, lb.y, rt.x, rt.y};
        if (first) *out = d;
        else {
            out->xLeft = std::min(out->xLeft, d.xLeft);
            out->yBottom = std::min(out->yBottom, d.yBottom);
            out->xRight = std::max(out->xRight, d.xRight);
            out->yTop = std::max(out->yTop, d.yTop);
        }
        // Two selected controls from different surfaces are enough to set the flag, and EndMove
        // then leaves every control in its own section.
        if (seen && seen != s) selectionSpansSections = 1;
        seen = s;
        first = false;
    });
}

// ---- Moving -----------------------------------------------------------------------

long KVFORMDESIGNER::BeginMove(POINTL p) {
    // 1 means pressed but not moved, 2 means dragged. EndMove treats a release in state 1 as a
    // plain click.
    moveState = 1;
    dragLast = p;
    startRect = trackRect;
    OffsetRect(&startRect, -scrollX, scrollY);
    // The limits are applied to a copy. trackRect itself follows the pointer freely, so the figure
    // picks up the pointer again when it comes back from beyond a limit.
    RECTL shown = trackRect;
    ConstrainTrackRect(&shown);
    DrawTrackRect(&shown);
    return 0;
}

long KVFORMDESIGNER::ContinueMove(POINTL p) {
    // A move message without a change of position must not turn a click into a drag.
    if (moveState == 1 && p.x == dragLast.x && p.y == dragLast.y) return 0;
    RECTL shown = trackRect;
    ConstrainTrackRect(&shown);
    // The old figure is removed before AutoScroll, which could shift the surface beneath it.
    DrawTrackRect(&shown);
    moveState = 2;
    const long sx = scrollX, sy = scrollY;
    AutoScroll(p.x, p.y);
    OffsetRect(&trackRect, scrollX - sx, scrollY - sy);
    OffsetRect(&trackRect, p.x - dragLast.x, p.y - dragLast.y);
    dragLast = p;
    shown = trackRect;
    ConstrainTrackRect(&shown);
    DrawTrackRect(&shown);
    return 0;
}

long KVFORMDESIGNER::EndMove() {
    const long was = moveState;
    moveState = 0;
    RECTL r = trackRect;
    ConstrainTrackRect(&r);
    DrawTrackRect(&r);
    // A click without a drag leaves the controls where they are.
    if (was == 1) return 0;
    KVFORMDESIGNSECTION* target = nullptr;
    // Goes down the visible surfaces to the first whose bottom edge is at or below the figure's
    // top edge, so the top edge decides the section. Below all of them the last visible one stays
    // the target.
    if (!selectionSpansSections) {
        for (const auto& s : surfaces) {
            if (!IsVisible(s->section)) continue;
            target = s.get();
            if (SurfaceRect(s.get()).yBottom <= r.yTop) break;
        }
    }
    RECTL fixed = r;
    OffsetRect(&fixed, -scrollX, scrollY);
    if (fixed.xLeft == startRect.xLeft && fixed.yTop == startRect.yTop) return 0;
    const long dx = fixed.xLeft - startRect.xLeft, dy = fixed.yTop - startRect.yTop;
    // A control handed to a section further down is met again when the loop gets there; the mark,
    // cleared for all beforehand, keeps it from being shifted twice.
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) KVLIST<KVFORMCTL>::DataOf(i)->movedInDrag = 0;
    long rc = 0;
    for (const auto& s : surfaces) {
        KVFORMDESIGNSECTION* to = target ? target : s.get();
        for (KVGLISTITEM* i = s->section->controls.First(); i && rc == 0;) {
            // Taken now, because the item may be removed from this list further down.
            KVGLISTITEM* next = i->next;
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (!c->selected || c->movedInDrag) {
                i = next;
                continue;
            }
            RECTL pr = {};
            c->GetPixelRect(&pr);
            POINTL lt = ToDesigner(*s, POINTL{pr.xLeft, pr.yTop});
            lt.x += static_cast<int32_t>(dx);
            lt.y += static_cast<int32_t>(dy);
            // From here the point belongs to the target's surface, whose height is used to work
            // out the new Top.
            lt = FromDesigner(*to, lt);
            c->left.Int(PxToUnits(lt.x, false));
            // Top counts from the upper edge: in a section 100 high, a point 79 units up gives 100
            // - 1 - 79 = 20.
            c->top.Int(to->section->height.Int() - 1 - PxToUnits(lt.y, true));
            c->movedInDrag = 1;
            Changed();
            to->Invalidate();
            RepaintAttributes();
            if (to != s.get()) {
                // Appended to its new section before it leaves the old one,
                // so that a failure loses nothing.
                if (to->section->AppendControl(c)) {
                    rc = KV_SETERROR(ERR_NO_MEMORY);
                    break;
                }
                s->section->controls.Remove(i);
                // The control's own link to its section has to follow the list it is now in.
                c->section = to->section;
                s->Invalidate();
            }
            // The target is enlarged if the control was dropped partly outside it. An error here
            // ends both loops' work, since no further control is handled once rc is set.
            rc = to->GrowToFit(c->left.Int() + c->width.Int() - 1, c->top.Int() + c->height.Int() - 1);
            i = next;
        }
    }
    return rc;
}

// ---- Sizing -----------------------------------------------------------------------

long KVFORMDESIGNER::BeginSizing(POINTL p) {
    RECTL r = {};
    sizeControl->GetPixelRect(&r);
    POINTL lb = ToDesigner(*sizeSurface, POINTL{r.xLeft, r.yBottom});
    POINTL rt = ToDesigner(*sizeSurface, POINTL{r.xRight, r.yTop});
    trackRect = RECTL{lb.x, lb.y, rt.x, rt.y};
    dragLast = p;
    DrawTrackRect(&trackRect);
    return 0;
}

long KVFORMDESIGNER::ContinueSizing(POINTL p) {
    if (sizeState == 1 && p.x == dragLast.x && p.y == dragLast.y) return 0;
    sizeState = 2;
    DrawTrackRect(&trackRect);
    const long sx = scrollX, sy = scrollY;
    AutoScroll(p.x, p.y);
    OffsetRect(&trackRect, scrollX - sx, scrollY - sy);
    // The last point is shifted along with the figure, so that the distance measured below doesn't
    // include the scrolling.
    dragLast.x += static_cast<int32_t>(scrollX - sx);
    dragLast.y += static_cast<int32_t>(scrollY - sy);
    POINTL q = FromDesigner(*sizeSurface, p);
    // The pointer is held at the section's left edge and its top row. Right and down are left
    // open, because EndSizing lets the section grow.
    q.x = std::max(q.x, 0);
    const long hpx = UnitsToPx(sizeSurface->section->height.Int(), true);
    if (q.y >= hpx) q.y = static_cast<int32_t>(UnitsToPx(sizeSurface->section->height.Int() - 1, true));
    if (form->snapToGrid.Int()) q = sizeSurface->SnapToGrid(q);
    q = ToDesigner(*sizeSurface, q);
    const long dx = q.x - dragLast.x, dy = q.y - dragLast.y;
    const long h = sizeHandle;
    // Corner numbers occur in two of these tests and move two edges, side numbers in one: handle 3
    // moves left and top, handle 4 only the top.
    if (h == 1 || h == 2 || h == 3) trackRect.xLeft += dx;
    if (h == 3 || h == 4 || h == 5) trackRect.yTop += dy;
    if (h == 5 || h == 6 || h == 7) trackRect.xRight += dx;
    if (h == 7 || h == 8 || h == 1) trackRect.yBottom += dy;
    // The limited and snapped point is kept, not the raw one, so movement beyond a limit is not
    // added up.
    dragLast = q;
    DrawTrackRect(&trackRect);
    return 0;
}

long KVFORMDESIGNER::EndSizing() {
    sizeState = 0;
    KVFORMCTL* c = sizeControl;
    // The control may have been deleted during the drag; DeleteSelected then cleared the pointer.
    if (!c) return 0;
    DrawTrackRect(&trackRect);
    KVFORMDESIGNSECTION* s = sizeSurface;
    POINTL a = FromDesigner(*s, POINTL{trackRect.xLeft, trackRect.yTop});
    POINTL b = FromDesigner(*s, POINTL{trackRect.xRight, trackRect.yBottom});
    // Distances are measured from the top pixel row. At one pixel per unit and height 100, top1 is
    // 99; edges at y = 79 and 55 give 20 and 44, hence Top 20 and Height 24 + 1 = 25.
    const long top1 = UnitsToPx(s->section->height.Int() - 1, true);
    const long ax = PxToUnits(a.x, false), bx = PxToUnits(b.x, false);
    const long ay = PxToUnits(top1 - a.y, true), by = PxToUnits(top1 - b.y, true);
    c->left.Int(std::min(ax, bx));
    c->top.Int(std::min(ay, by));
    // An edge dragged past the opposite one flips the control; it never
    // becomes empty.
    c->width.Int(std::labs(ax - bx) + 1);
    c->height.Int(std::labs(ay - by) + 1);
    s->Invalidate();
    long rc = s->GrowToFit(c->left.Int() + c->width.Int() - 1, c->top.Int() + c->height.Int() - 1);
    Changed();
    RepaintAttributes();
    return rc;
}

// ---- Rubber band ----------------------------------------------------------------------

long KVFORMDESIGNER::BeginSelect(POINTL p) {
    // A band replaces the earlier selection, and a plain click on empty surface therefore clears
    // it.
    DeselectAll();
    selecting = 1;
    trackRect = RECTL{p.x, p.y, p.x, p.y};
    DrawTrackRect(&trackRect);
    return 0;
}

long KVFORMDESIGNER::ContinueSelect(POINTL p) {
    DrawTrackRect(&trackRect);
    const long sx = scrollX, sy = scrollY;
    AutoScroll(p.x, p.y);
    // Only the anchor corner moves with the scrolled surface; the opposite corner is set to the
    // pointer.
    trackRect.xLeft += static_cast<int32_t>(scrollX - sx);
    trackRect.yBottom += static_cast<int32_t>(scrollY - sy);
    trackRect.xRight = p.x;
    trackRect.yTop = p.y;
    DrawTrackRect(&trackRect);
    return 0;
}

long KVFORMDESIGNER::EndSelect(POINTL p) {
    DrawTrackRect(&trackRect);
    selecting = 0;
    trackRect.xRight = p.x;
    trackRect.yTop = p.y;
    SelectInRect(trackRect);
    return 0;
}

void KVFORMDESIGNER::SelectInRect(RECTL band) {
    band = Normalised(band);
    KVFORMDESIGNSECTION* remembered = nullptr;
    bool any = false;
    for (const auto& s : surfaces) {
        if (!IsVisible(s->section)) continue;
        POINTL lb = FromDesigner(*s, POINTL{band.xLeft, band.yBottom});
        POINTL rt = FromDesigner(*s, POINTL{band.xRight, band.yTop});
        long cx = 0, cy = 0;
        s->GetWidth(&cx);
        s->GetHeight(&cy);
        // Notes the section that holds the lower left corner of the band. If the band catches no
        // control, as with a plain click, this section is selected instead.
        if (lb.x >= 0 && lb.x < cx && lb.y >= 0 && lb.y < cy) remembered = s.get();
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            RECTL r = {};
            c->GetPixelRect(&r);
            r = RECTL{r.xLeft - 1, r.yBottom - 1, r.xRight + 1, r.yTop + 1};
            // Touching is enough to be caught; the band need not enclose the control.
            if (rt.x < r.xLeft || lb.x > r.xRight || rt.y < r.yBottom || lb.y > r.yTop) continue;
            // A band drawn wholly inside a box is meant for the controls in it, so the box stays
            // unselected until the band reaches its outline.
            if (c->Type() == CTL_BOX && lb.x > r.xLeft && rt.x < r.xRight && lb.y > r.yBottom && rt.y < r.yTop)
                continue;
            c->selected = 1;
            any = true;
            s->Invalidate();
        }
    }
    if (!any && remembered) remembered->Select();
    else if (KVDESIGNTOOLWINDOWS* t = DesignToolWindows()) t->ShowAttributes(this);
    UpdatePalette();
    UpdateMenus();
}

// ---- Section width and height ---------------------------------------------------------

long KVFORMDESIGNER::BeginFormWidthDrag(POINTL p) {
    if (surfaces.empty()) return 0;
    widthDragState = 1;
    // The drag starts from the sections' right edge and not from the pointer, so EndFormWidthDrag
    // can see by x alone whether the width changed. The first surface speaks for all, as they
    // share the form's width.
    dragStart = POINTL{SurfaceRect(surfaces.front().get()).xRight, p.y};
    dragLast = dragStart;
    RECTL c = {};
    QueryRect(&c);
    InvertLine(dragLast.x, c.yTop - 1, dragLast.x, hScrollHeight);
    return 0;
}

long KVFORMDESIGNER::ContinueFormWidthDrag(POINTL p) {
    if (widthDragState == 1 && p.x == dragStart.x && p.y == dragStart.y) return 0;
    widthDragState = 2;
    RECTL c = {};
    QueryRect(&c);
    InvertLine(dragLast.x, c.yTop - 1, dragLast.x, hScrollHeight);
    const long sx = scrollX;
    AutoScroll(p.x, p.y);
    // The starting edge scrolls with the surface; otherwise scrolling alone would look like a
    // change of width.
    dragStart.x += static_cast<int32_t>(scrollX - sx);
    const long edge = scrollX + vRulerWidth;
    // Keeps the width from 0 to 31999 pixels. With scrollX 0 and a ruler 20 wide, x stays between
    // 20 and 32019.
    p.x = static_cast<int32_t>(std::min(std::max(static_cast<long>(p.x), edge), edge + 32000 - 1));
    if (form->snapToGrid.Int() && !surfaces.empty()) {
        KVFORMDESIGNSECTION* first = surfaces.front().get();
        // SnapToGrid works in surface coordinates, so the point is converted there and back.
        p = ToDesigner(*first, first->SnapToGrid(FromDesigner(*first, p)));
    }
    dragLast = p;
    InvertLine(dragLast.x, c.yTop - 1, dragLast.x, hScrollHeight);
    return 0;
}

long KVFORMDESIGNER::EndFormWidthDrag() {
    widthDragState = 0;
    RECTL c = {};
    QueryRect(&c);
    InvertLine(dragLast.x, c.yTop - 1, dragLast.x, hScrollHeight);
    if (dragLast.x == dragStart.x) return 0;
    // The width is the distance from the sections' left edge: x = 420 with scrollX 0 and a ruler
    // of 20 gives 400 pixels, then converted to units.
    form->sectionWidth.Int(PxToUnits(dragLast.x - (scrollX + vRulerWidth), false));
    Changed();
    RepaintAttributes();
    // Never narrower than the rightmost control (Left + Width).
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* ctl = KVLIST<KVFORMCTL>::DataOf(i);
            const long right = ctl->left.Int() + ctl->width.Int();
            if (form->sectionWidth.Int() < right) form->sectionWidth.Int(right);
        }
    return Layout();
}

long KVFORMDESIGNER::BeginSectionHeightDrag(KVFORMDESIGNSECTION* s, POINTL p) {
    heightDragState = 1;
    heightSurface = s;
    // As with the width, the starting point is the edge itself, here the bottom of the section.
    dragStart = POINTL{p.x, SurfaceRect(s).yBottom};
    dragLast = dragStart;
    RECTL c = {};
    QueryRect(&c);
    InvertLine(0, dragLast.y, c.xRight - vScrollWidth, dragLast.y);
    return 0;
}

long KVFORMDESIGNER::ContinueSectionHeightDrag(POINTL p) {
    if (heightDragState == 1 && p.x == dragStart.x && p.y == dragStart.y) return 0;
    heightDragState = 2;
    RECTL c = {};
    QueryRect(&c);
    InvertLine(0, dragLast.y, c.xRight - vScrollWidth, dragLast.y);
    const long sy = scrollY;
    AutoScroll(p.x, p.y);
    dragStart.y += static_cast<int32_t>(scrollY - sy);
    long others = 0;
    for (const auto& s : surfaces)
        if (s.get() != heightSurface && IsVisible(s->section)) others += s->PixelHeight();
    // The visible sections together may reach 32000 pixels. If the others take 1000, this one can
    // grow to 31000.
    const long allowed = 32000 - others;
    const long top = SurfaceRect(heightSurface).yTop;
    // Since y grows upwards, the bottom edge may lie anywhere from top - allowed up to top, where
    // the section has no height left.
    p.y = static_cast<int32_t>(std::max(std::min(static_cast<long>(p.y), top), top - allowed));
    if (form->snapToGrid.Int()) p = ToDesigner(*heightSurface, heightSurface->SnapToGrid(FromDesigner(*heightSurface, p)));
    dragLast = p;
    InvertLine(0, dragLast.y, c.xRight - vScrollWidth, dragLast.y);
    return 0;
}

long KVFORMDESIGNER::EndSectionHeightDrag() {
    RECTL c = {};
    QueryRect(&c);
    InvertLine(0, dragLast.y, c.xRight - vScrollWidth, dragLast.y);
    heightDragState = 0;
    // Without a net change the height is not recomputed and the design is not marked as changed.
    if (dragLast.y == dragStart.y) return 0;
    KVFORMSECTION* section = heightSurface->section;
    // The topmost pixel row of an empty surface is the one below its bar.
    const long top = heightSurface->PixelHeight() > 0 ? SurfaceRect(heightSurface).yTop
                                                      : SurfaceRect(heightSurface).yBottom - 1;
    // Upwards is positive, so the height is the top less the dragged line: 300 - 200 leaves 100
    // pixels.
    section->height.Int(PxToUnits(top - dragLast.y, true));
    Changed();
    RepaintAttributes();
    for (KVGLISTITEM* i = section->controls.First(); i; i = i->next) {
        KVFORMCTL* ctl = KVLIST<KVFORMCTL>::DataOf(i);
        const long bottom = ctl->top.Int() + ctl->height.Int();
        // Raised to the lowest end of a control, so shrinking a section stops where its controls
        // end and cuts none off.
        if (section->height.Int() < bottom) section->height.Int(bottom);
    }
    return Layout();
}
