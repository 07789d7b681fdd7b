// The designer's window: creating it, laying out its rulers, header bars,
// surfaces, scroll bars and corners, scrolling, tracking outlines, menus and
// toolbar state, saving and closing.  Layer: forms; calls shell,
// foundation and platform/pm.
#include <algorithm>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/formdesigner.h"
#include "platform/gpi/gpi.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "shell/database.h"
#include "shell/tabulyst.h"

namespace {

// Shared by all designers and not owned here. It may be null, so each use in this file tests it
// first, and each call passes the designer it is meant for.
KVDESIGNTOOLWINDOWS* g_tools = nullptr;

// Posted by the designer to itself on WM_ACTIVATE, with mp1 still telling activation from
// deactivation.
constexpr ULONG WM_TOOLWINDOWS = WM_USER + 1;
// Pixels that one click on a scroll bar arrow moves the view.
constexpr long kLineStep = 25;
// Tick lengths of a ruler's sixteenths, from the first to the fifteenth.
constexpr long kTicks[15] = {8, 12, 8, 16, 8, 12, 8, 20, 8, 12, 8, 16, 8, 12, 8};

// Designer windows that take the form over: the designer, and everything
// else from the views behind it.
class KVDESIGNERVIEWS : public KVFORMVIEWS {
public:
    long Display(KVFORM* form) override { return Next()->Display(form); }
    long Preview(KVFORM* form) override { return Next()->Preview(form); }
    long Print(KVFORM* form, long ask) override { return Next()->Print(form, ask); }
    long CreateDesigner(KVFORM* form) override {
        // A designer whose windows a view command closed opens again on the
        // same object: that object may be the one whose command is running.
        KVFORMDESIGNER* designer = DesignerOf(form);
        const bool made = !designer;
        if (made) {
            designer = new KVFORMDESIGNER(form);
            form->designWindow.reset(designer);
        }
        long rc = designer->Create();
        // The error state is saved around the clean-up so that CloseWindows cannot replace it.
        // Only an object made by this call is dropped; an earlier one just loses its windows and
        // stays with the form.
        if (rc) {
            KVSAVEDERROR saved;
            designer->CloseWindows();
            if (made) form->designWindow.reset();
            saved.Restore();
        }
        return rc;
    }
    // Without a chained set of views, the standard ones answer, so callers need no null test.
    KVFORMVIEWS* Next() { return next ? next : StandardFormViews(); }
    KVFORMVIEWS* next = nullptr;
};

// Draws the inch lines, inch numbers and sixteenth ticks of one ruler. `length` runs along the
// ruler, `across` is its thickness and `res` is pixels per inch: at 96, d is 6, so ticks stand 6
// pixels apart and a new inch starts every 96.
void PaintRulerMarks(HPS hps, long length, long across, bool vertical, long res) {
    const long d = res / 16;
    // A step of zero would keep `at` from ever advancing and the loop below would not end.
    if (d <= 0) return;
    gpi::SetColor(hps, CLR_BLACK);
    for (long at = 0, inch = 0; at < length; at += 16 * d, ++inch) {
        // Rulers count downwards along y for the vertical one.
        auto pt = [&](long along, long acrossPos) {
            // Window coordinates grow upwards, so the vertical ruler flips the distance: with
            // length 200, a mark 10 along lies at y 189.
            return vertical ? POINTL{static_cast<int32_t>(acrossPos), static_cast<int32_t>(length - 1 - along)}
                            : POINTL{static_cast<int32_t>(along), static_cast<int32_t>(acrossPos)};
        };
        // The first inch starts at the ruler's own edge, so it gets a number but no line.
        if (at > 0) {
            gpi::Move(hps, pt(at, 0));
            gpi::Line(hps, pt(at, across - 1));
        }
        const std::string number = std::to_string(inch);
        POINTL text = vertical ? POINTL{1, static_cast<int32_t>(length - 1 - at - 12)}
                               : POINTL{static_cast<int32_t>(at + 1), static_cast<int32_t>(across - 12)};
        gpi::CharStringAt(hps, text, number);
        for (long k = 1; k <= 15; ++k) {
            const long x = at + k * d;
            // The last inch is usually cut short; its ticks stop at the ruler's end.
            if (x >= length) break;
            // A ruler thinner than the longest tick, 20, gets its ticks cut to its thickness.
            const long l = std::min(kTicks[k - 1], across);
            // Ticks grow from the edge that faces the surfaces: the right edge of the vertical
            // ruler, the bottom edge of the horizontal one.
            if (vertical) {
                gpi::Move(hps, pt(x, across - 1));
                gpi::Line(hps, pt(x, across - l));
            } else {
                gpi::Move(hps, pt(x, 0));
                gpi::Line(hps, pt(x, l));
            }
        }
    }
}

// Group headers and footers fall into the default and get an empty text; the header bar's painting
// builds their label from the group field instead.
const char* SectionLabel(long kind) {
    switch (kind) {
    case SECTION_HEADER: return "Form Header";
    case SECTION_PAGEHEADER: return "Page Header";
    case SECTION_DETAIL: return "Detail";
    case SECTION_PAGEFOOTER: return "Page Footer";
    case SECTION_FOOTER: return "Form Footer";
    default: return "";
    }
}

// The group field of a group header, or of the header a group footer pairs
// with (the i-th footer from the bottom with the i-th header from the top).
const char* GroupFieldOf(KVFORMSECTION* s) {
    // Anything but a group footer answers with its own field, and so does a footer that has one;
    // only a footer without a field searches for its partner.
    if (s->kind.Int() != SECTION_GROUPFOOTER || !s->groupField.IsNull()) return s->groupField.Str();
    // Counts the group footers below this one, then takes the group header with as many group
    // headers above it. With headers A, B and footers f1, f2 from top to bottom, f2 counts 0 and
    // gets A, while f1 counts 1 and gets B.
    long index = 0;
    for (KVGLISTITEM* i = s->form->sections.Last(); i && KVLIST<KVFORMSECTION>::DataOf(i) != s; i = i->prev)
        if (KVLIST<KVFORMSECTION>::DataOf(i)->kind.Int() == SECTION_GROUPFOOTER) ++index;
    // The decrement sits behind the kind test, so only group headers use up the count.
    for (KVGLISTITEM* i = s->form->sections.First(); i; i = i->next)
        if (KVLIST<KVFORMSECTION>::DataOf(i)->kind.Int() == SECTION_GROUPHEADER && index-- == 0)
            return KVLIST<KVFORMSECTION>::DataOf(i)->groupField.Str();
    return "";
}

} // namespace

// Pixels per inch; the default stands in as long as there is no application object.
long ResX() { return appBase ? appBase->resolution[0] : KV_DEFAULT_RESOLUTION; }
long ResY() { return appBase ? appBase->resolution[1] : KV_DEFAULT_RESOLUTION; }

// Turns pixels into hundredths of an inch, rounding to the nearest with halves going away from
// zero. At 96 pixels per inch, 15 pixels give (1500 + 48) / 96 = 16, and -15 gives -16.
long PxToUnits(long p, bool vertical) {
    const long r = vertical ? ResY() : ResX();
    // Widened before multiplying, because a long may have only 32 bits.
    const long long scaled = static_cast<long long>(p) * 100;
    // Integer division cuts towards zero, so a negative value is negated, rounded as a positive
    // one and negated back.
    return static_cast<long>(scaled >= 0 ? (scaled + r / 2) / r : -((-scaled + r / 2) / r));
}

// Stores the pointer only. The object must outlive its use by the designers, or be replaced here
// by another or by null.
void SetDesignToolWindows(KVDESIGNTOOLWINDOWS* tools) { g_tools = tools; }
KVDESIGNTOOLWINDOWS* DesignToolWindows() { return g_tools; }

// There is one static object, so a later call changes `next` for everyone who already holds the
// returned pointer.
KVFORMVIEWS* DesignerFormViews(KVFORMVIEWS* next) {
    static KVDESIGNERVIEWS views;
    views.next = next;
    return &views;
}

// Gives null for a null form, for a form without a design window, and for one whose design window
// is of another class.
KVFORMDESIGNER* DesignerOf(KVFORM* form) {
    return form ? dynamic_cast<KVFORMDESIGNER*>(form->designWindow.get()) : nullptr;
}

// ---------------------------------------------------------------------------
// Child windows
// ---------------------------------------------------------------------------

namespace {

// Paints a pale grey child window with black lines along its right
// (edges & 1) and bottom (edges & 2) edges, then what `more` adds.
template <class F> void PaintPanel(KVWINDOW& w, int edges, F more) {
    RECTL area = {};
    HPS hps = pm::BeginPaint(w.hwnd, &area);
    if (!hps) return;
    RECTL r = {};
    w.QueryRect(&r);
    gpi::FillRect(hps, r, CLR_PALEGRAY);
    // The origin is the bottom left corner, so the bottom edge is the row y = 0 and the right edge
    // is column xRight - 1.
    if (edges & 1) DrawColorLine(hps, r.xRight - 1, 0, r.xRight - 1, r.yTop - 1, CLR_BLACK);
    if (edges & 2) DrawColorLine(hps, 0, 0, r.xRight - 1, 0, CLR_BLACK);
    more(hps, r);
    pm::EndPaint(hps);
}

} // namespace

MRESULT KVFORMDESIGNHRULER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
    PaintPanel(*this, 2, [](HPS hps, const RECTL& r) { PaintRulerMarks(hps, r.xRight, r.yTop, false, ResX()); });
    return 0;
}

MRESULT KVFORMDESIGNVRULER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
    // For the vertical ruler the window's height is the length and its width the thickness, the
    // reverse of the horizontal one.
    PaintPanel(*this, 1, [](HPS hps, const RECTL& r) { PaintRulerMarks(hps, r.yTop, r.xRight, true, ResY()); });
    return 0;
}

MRESULT KVFORMDESIGNTOPCORNER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_BUTTON1CLICK) {
        // The owner gets the same command 101 that a click on the designer's bare background runs.
        // It is posted, so it runs after this click has been dealt with.
        pm::PostMsg(pm::QueryWindow(hwnd, QW_OWNER), WM_COMMAND, pm::MPFromShorts(101, 0), 0);
        return 1;
    }
    if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
    PaintPanel(*this, 3, [](HPS, const RECTL&) {});
    return 0;
}

MRESULT KVFORMDESIGNBOTTOMCORNER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return KVWINDOW::WndProc(msg, mp1, mp2);
    PaintPanel(*this, 0, [](HPS, const RECTL&) {});
    return 0;
}

// Paints a section's header bar and turns a click on it into selecting the section.
// `designSection` is set by CreateSectionWindows; while it is null the bar paints without a label
// and ignores clicks.
MRESULT KVFORMDESIGNHEADER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    KVFORMDESIGNSECTION* s = designSection;
    switch (msg) {
    case WM_PAINT: {
        RECTL area = {};
        HPS hps = pm::BeginPaint(hwnd, &area);
        if (!hps) return 0;
        RECTL r = {};
        QueryRect(&r);
        gpi::FillRect(hps, r, s && s->selected ? CLR_DARKGRAY : CLR_PALEGRAY);
        // White along the top and left and black along the bottom make the bar look raised.
        DrawColorLine(hps, 0, r.yTop - 1, r.xRight - 1, r.yTop - 1, CLR_WHITE);
        DrawColorLine(hps, 0, 0, 0, r.yTop - 1, CLR_WHITE);
        DrawColorLine(hps, 0, 0, r.xRight - 1, 0, CLR_BLACK);
        if (s) {
            const long kind = s->section->kind.Int();
            std::string label = SectionLabel(kind);
            if (kind == SECTION_GROUPHEADER) label = std::string(s->section->groupField.Str()) + " Header";
            if (kind == SECTION_GROUPFOOTER) label = std::string(GroupFieldOf(s->section)) + " Footer";
            gpi::SetColor(hps, CLR_BLACK);
            // The text sits 12 pixels below the top but never lower than row 2: a bar 19 high puts
            // it at 7, one 10 high at 2.
            gpi::CharStringAt(hps, POINTL{25, static_cast<int32_t>(std::max(2L, static_cast<long>(r.yTop) - 12))}, label);
        }
        pm::EndPaint(hps);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN: {
        // The lowest rows of the bar of an empty section pass the pointer on,
        // so that its bottom edge can be dragged open again.
        POINTL p = pm::PointFromMP(mp1);
        if (s && s->section->height.Int() == 0 && p.y < 5 && s->hwnd) {
            POINTL q = p;
            // The surface reads the point in its own coordinates, so it has to be mapped before
            // the message is passed on.
            MapPoints(hwnd, s->hwnd, &q, 1);
            return pm::SendMsg(s->hwnd, msg, pm::MPFromPoint(q), mp2);
        }
        return 1;
    }
    case WM_BUTTON1CLICK:
        if (s) s->Select();
        return 1;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}

// ---------------------------------------------------------------------------
// The designer window
// ---------------------------------------------------------------------------

KVFORMDESIGNER::KVFORMDESIGNER(KVFORM* f) : form(f) { hRuler.designer = this; }

// The tool windows are told first, while the designer they are given is still whole. The surfaces
// keep a plain pointer back to the designer, so they too go before its other members.
KVFORMDESIGNER::~KVFORMDESIGNER() {
    if (g_tools) g_tools->Destroy(this);
    DestroyPalette();
    surfaces.clear();
}

// Only group headers and footers can be hidden; for the other kinds `shown` has no effect here.
bool KVFORMDESIGNER::IsVisible(const KVFORMSECTION* s) {
    const long k = s->kind.Int();
    return !((k == SECTION_GROUPHEADER || k == SECTION_GROUPFOOTER) && s->shown.Int() == 0);
}

// Each visible section adds one header bar to the height that can be scrolled, which is why the
// vertical scrolling code needs this number.
long KVFORMDESIGNER::VisibleCount() const {
    long n = 0;
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
        if (IsVisible(KVLIST<KVFORMSECTION>::DataOf(i))) ++n;
    return n;
}

// Null means the section has no surface yet, which CreateSectionWindows relies on while it works
// out where a new one belongs.
KVFORMDESIGNSECTION* KVFORMDESIGNER::SurfaceOf(const KVFORMSECTION* section) const {
    for (const auto& s : surfaces)
        if (s->section == section) return s.get();
    return nullptr;
}

POINTL KVFORMDESIGNER::ToDesigner(const KVWINDOW& w, POINTL p) const {
    MapPoints(w.hwnd, hwnd, &p, 1);
    return p;
}

POINTL KVFORMDESIGNER::FromDesigner(const KVWINDOW& w, POINTL p) const {
    MapPoints(hwnd, w.hwnd, &p, 1);
    return p;
}

// The far corner is inclusive: a surface 200 wide whose origin is at x 50 ends at 249. The casts
// are there because GetWidth and GetHeight are not const.
RECTL KVFORMDESIGNER::SurfaceRect(const KVFORMDESIGNSECTION* s) const {
    long cx = 0, cy = 0;
    const_cast<KVFORMDESIGNSECTION*>(s)->GetWidth(&cx);
    const_cast<KVFORMDESIGNSECTION*>(s)->GetHeight(&cy);
    POINTL origin = ToDesigner(*s, POINTL{0, 0});
    return RECTL{origin.x, origin.y, static_cast<int32_t>(origin.x + cx - 1), static_cast<int32_t>(origin.y + cy - 1)};
}

void KVFORMDESIGNER::Changed() { form->SetChanged(1); }

void KVFORMDESIGNER::RepaintAttributes() {
    if (g_tools) g_tools->RepaintAttributes(this);
}

// A shown ruler is a quarter inch thick, 24 pixels at 96 per inch. A hidden one has thickness 0,
// so Layout gives its space to the surfaces without a case of its own.
void KVFORMDESIGNER::UpdateRulerSize() {
    const bool on = form->rulerShown.Int() != 0;
    vRulerWidth = on ? ResX() / 4 : 0;
    hRulerHeight = on ? ResY() / 4 : 0;
}

// Makes the surface, header bar and vertical ruler of one section, all with size zero until Layout
// places them. After a failure the surface stays in the list, and clearing it is left to the
// caller.
long KVFORMDESIGNER::CreateSectionWindows(KVFORMSECTION* section) {
    auto made = std::make_unique<KVFORMDESIGNSECTION>();
    KVFORMDESIGNSECTION* s = made.get();
    s->designer = this;
    s->section = section;
    s->headerBar.designSection = s;
    s->selected = 0;
    // Kept in the form's section order.
    size_t at = 0;
    // Counts the earlier sections that already have a surface. If A and C have one and B is added
    // between them, the count is 1 and the order becomes A, B, C.
    for (KVGLISTITEM* i = form->sections.First(); i && KVLIST<KVFORMSECTION>::DataOf(i) != section; i = i->next)
        if (SurfaceOf(KVLIST<KVFORMSECTION>::DataOf(i))) ++at;
    // Moving the unique_ptr does not move the object, so `s` stays valid. Layout and
    // ConstrainTrackRect depend on this list running from top to bottom.
    surfaces.insert(surfaces.begin() + static_cast<long>(std::min(at, surfaces.size())), std::move(made));
    long rc = s->CreateChild(hwnd, "", WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, 0, hwnd);
    if (rc == 0) rc = s->headerBar.CreateChild(hwnd, "", WS_VISIBLE, 0, 0, 0, 0, 0, hwnd);
    if (rc == 0) rc = s->vRuler.CreateChild(hwnd, "", WS_VISIBLE, 0, 0, 0, 0, 0, hwnd);
    return rc;
}

// Opens the window in steps, each of which runs only if those before it worked. What is already
// made at a failure is left standing for CreateDesigner to close.
long KVFORMDESIGNER::Create() {
    if (form->sections.Count() == 0) return SetErrorText("Cannot design a form with no sections.");
    // The same object can be opened again after CloseWindows, so scrolling, tracking and tab order
    // state from the last time must be reset.
    scrollX = scrollY = 0;
    selecting = moveState = sizeState = widthDragState = heightDragState = 0;
    tabOrderMode = 0;
    const bool report = form->GetType() == OBJECT_REPORT;
    const std::string title = std::string(report ? "Report: " : "Form: ") + form->GetName();
    HWND parent = appBase && appBase->hwnd ? appBase->hwnd : HWND_DESKTOP;
    long rc = CreateStdWindow(parent, 0, FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON,
                              nullptr, title.c_str(), WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100);
    if (rc == 0) {
        // Layout and the scroll bars work with these measures, so they are set before the first
        // child window is made.
        UpdateRulerSize();
        vScrollWidth = pm::QuerySysValue(SV_CXVSCROLL);
        hScrollHeight = pm::QuerySysValue(SV_CYHSCROLL);
        headerWidth = 0;
        headerHeight = ResY() / 5;
        // Size in pixels of the area that can be scrolled; the header bars come on top of the
        // vertical figure.
        extentX = extentY = 32000;
    }
    // A Section width that would cut controls off (older definitions leave
    // it empty) is shown as wide as they need.
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
        for (KVGLISTITEM* j = KVLIST<KVFORMSECTION>::DataOf(i)->controls.First(); j; j = j->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(j);
            // A control's right edge is left plus width: with a section width of 500, a control at
            // 450 that is 120 wide raises it to 570. The width is never lowered.
            form->sectionWidth.Int(std::max(form->sectionWidth.Int(), c->left.Int() + c->width.Int()));
        }
    for (KVGLISTITEM* i = form->sections.First(); i && rc == 0; i = i->next)
        rc = CreateSectionWindows(KVLIST<KVFORMSECTION>::DataOf(i));
    if (rc == 0) rc = hRuler.CreateChild(hwnd, "", WS_VISIBLE, 0, 0, 0, 0, 0, hwnd);
    if (rc == 0)
        rc = hScrollBar.Create(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ | SBS_AUTOTRACK | SBS_THUMBSIZE, 0, 0, 0, 0,
                               0, hwnd);
    if (rc == 0)
        rc = vScrollBar.Create(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT | SBS_AUTOTRACK | SBS_THUMBSIZE, 0, 0, 0, 0,
                               0, hwnd);
    if (rc == 0) rc = topCorner.CreateChild(hwnd, "", WS_VISIBLE, 0, 0, 0, 0, 0, hwnd);
    if (rc == 0) rc = bottomCorner.CreateChild(hwnd, "", WS_VISIBLE, 0, 0, 0, 0, 0, hwnd);
    if (rc == 0) {
        // Starting ranges only; Layout puts in the real figures through UpdateHorzScrollBar and
        // UpdateVertScrollBar.
        pm::SendMsg(hScrollBar.hwnd, SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, 100));
        pm::SendMsg(vScrollBar.hwnd, SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, 100));
        pm::SendMsg(hScrollBar.hwnd, SBM_SETTHUMBSIZE, pm::MPFromShorts(10, 100), 0);
        pm::SendMsg(vScrollBar.hwnd, SBM_SETTHUMBSIZE, pm::MPFromShorts(10, 100), 0);
        // A record source that cannot be opened leaves the field list empty.
        KVSAVEDERROR saved;
        // The form gets the text it already has; the call is made so that SetSource tells the tool
        // windows about it.
        SetSource(form->source.Str());
        saved.Restore();
    }
    if (rc == 0) {
        // A form without a stored size opens at 480 by 360 pixels.
        long cx = form->width.Int() > 0 ? UnitsToPx(form->width.Int(), false) : 480;
        long cy = form->height.Int() > 0 ? UnitsToPx(form->height.Int(), true) : 360;
        long x = UnitsToPx(form->left.Int(), false), y = UnitsToPx(form->top.Int(), true);
        FitInParent(pm::QueryWindow(frame->hwnd, QW_PARENT), &x, &y, &cx, &cy);
        // Moving the frame can run Layout, which writes the frame's place into the form and marks
        // it changed, so the flag is read before SetPos and put back at the end.
        const long changed = form->GetChanged();
        rc = frame->SetPos(x, y, cx, cy);
        if (rc == 0) rc = frame->Show();
        if (rc == 0) rc = frame->Activate();
        if (rc == 0) rc = Layout();
        // Placing the frame where the form says is no change of it.
        form->SetChanged(changed);
    }
    UpdateMenus();
    return rc;
}

// Stores the record source and, only if that worked, lets the tool windows follow it.
long KVFORMDESIGNER::SetSource(const char* text) {
    long rc = form->source.Str(text);
    if (rc == 0 && g_tools) g_tools->SourceChanged(this);
    return rc;
}

// Places all child windows from the scroll offsets, then sets the scroll bars and writes the
// frame's place back to the form. Positions given to SetPos count down from the top, unlike the
// painting coordinates. The first failure ends it and is returned.
long KVFORMDESIGNER::Layout() {
    // WM_SIZE can arrive while the window is being made or torn down. The horizontal ruler's
    // handle marks the time in which there is something to place.
    if (!hRuler.hwnd) return 0;
    RECTL client = {};
    QueryRect(&client);
    const long W = client.xRight, H = client.yTop;
    headerWidth = W - vScrollWidth;
    // The scroll offsets are zero or negative, so scrolling down starts the stack of sections
    // above the ruler's lower edge.
    long y = scrollY + hRulerHeight;
    long rc = 0;
    const long sectionWidth = UnitsToPx(form->sectionWidth.Int(), false);
    for (size_t i = 0; i < surfaces.size() && rc == 0; ++i) {
        KVFORMDESIGNSECTION* s = surfaces[i].get();
        if (!IsVisible(s->section)) {
            // A hidden section keeps its windows at size zero and does not move y on, so the next
            // one closes the gap.
            rc = s->headerBar.SetPos(0, 0, 0, 0);
            if (rc == 0) rc = s->SetPos(0, 0, 0, 0);
            if (rc == 0) rc = s->vRuler.SetPos(0, 0, 0, 0);
            continue;
        }
        // The bar starts at 0 rather than scrollX, so it stays put across the window when the view
        // scrolls sideways.
        rc = s->headerBar.SetPos(0, y, headerWidth, headerHeight);
        y += headerHeight;
        const long h = s->PixelHeight();
        if (rc == 0) rc = s->SetPos(scrollX + vRulerWidth, y, sectionWidth, h);
        bool laterVisible = false;
        for (size_t j = i + 1; j < surfaces.size(); ++j) laterVisible = laterVisible || IsVisible(surfaces[j]->section);
        // The last visible section's ruler is stretched down to the horizontal scroll bar: with H
        // 400, a bar of 16 and y 250 it gets 134. Once y has passed the bar, the height is held at
        // 0.
        const long rulerH = laterVisible ? h : std::max(0L, H - hScrollHeight - y);
        if (rc == 0) rc = s->vRuler.SetPos(0, y, vRulerWidth, rulerH);
        y += h;
    }
    // The ruler slides with the surfaces but its right end stays at the vertical scroll bar: at
    // scrollX -100 it starts 100 further left and is 100 wider.
    if (rc == 0) rc = hRuler.SetPos(scrollX + vRulerWidth, 0, W - scrollX - (vRulerWidth + vScrollWidth), hRulerHeight);
    if (rc == 0) rc = topCorner.SetPos(0, 0, vRulerWidth, hRulerHeight);
    if (rc == 0) rc = hScrollBar.SetPos(0, H - hScrollHeight, W - vScrollWidth + 1, hScrollHeight + 1);
    if (rc == 0) rc = vScrollBar.SetPos(W - vScrollWidth, 0, vScrollWidth + 1, H - hScrollHeight + 1);
    if (rc == 0) rc = bottomCorner.SetPos(W - vScrollWidth + 1, H - hScrollHeight + 1, vScrollWidth, hScrollHeight);
    if (rc) return rc;
    UpdateHorzScrollBar();
    UpdateVertScrollBar();
    // The frame's place is part of the definition.
    long minimized = 0, fx = 0, fy = 0, fcx = 0, fcy = 0;
    // A minimized frame's position is not the place the form should open at, so it is not stored.
    if (frame && frame->QueryPos(&fx, &fy, &fcx, &fcy, nullptr, &minimized) == 0 && !minimized) {
        // Filled with pixels and converted in place by PixelsToUnits below.
        POINTL units[2] = {{static_cast<int32_t>(fx), static_cast<int32_t>(fy)},
                           {static_cast<int32_t>(fcx), static_cast<int32_t>(fcy)}};
        bool wrote = false;
        auto back = [&](KVNUMBER& stored, long actual, bool vertical, long asUnits) {
            // Compared in pixels, not units. At 96 pixels per inch, 100 units share 96 pixels, so
            // different unit values can mean the same place, and comparing units could mark an
            // unmoved form as changed.
            if (UnitsToPx(stored.Int(), vertical) != actual) {
                stored.Int(asUnits);
                wrote = true;
            }
        };
        if (appBase) appBase->PixelsToUnits(2, units);
        back(form->left, fx, false, units[0].x);
        back(form->top, fy, true, units[0].y);
        back(form->width, fcx, false, units[1].x);
        back(form->height, fcy, true, units[1].y);
        if (wrote) {
            Changed();
            RepaintAttributes();
        }
    }
    Invalidate();
    return 0;
}

void KVFORMDESIGNER::UpdateHorzScrollBar() {
    RECTL c = {};
    QueryRect(&c);
    const long vw = c.xRight - vRulerWidth - vScrollWidth;
    // The scroll bar counts from 0 upwards and scrollX from 0 downwards, hence the sign. With a
    // client 600 wide, a ruler of 24 and a bar of 16, 560 pixels show and the range ends at 31440.
    pm::SendMsg(hScrollBar.hwnd, SBM_SETSCROLLBAR, pm::MPFromShorts(-scrollX, 0),
                pm::MPFromShorts(0, extentX - vw));
    pm::SendMsg(hScrollBar.hwnd, SBM_SETTHUMBSIZE, pm::MPFromShorts(vw, extentX), 0);
}

void KVFORMDESIGNER::UpdateVertScrollBar() {
    RECTL c = {};
    QueryRect(&c);
    const long vh = c.yTop - hRulerHeight - hScrollHeight;
    // The range must match the limit in ScrollVert: the extent plus one header bar for each
    // visible section, less the height in view.
    pm::SendMsg(vScrollBar.hwnd, SBM_SETSCROLLBAR, pm::MPFromShorts(-scrollY, 0),
                pm::MPFromShorts(0, extentY + VisibleCount() * headerHeight - vh));
    pm::SendMsg(vScrollBar.hwnd, SBM_SETTHUMBSIZE, pm::MPFromShorts(vh, extentY), 0);
}

// Takes the new offset, not a distance, and holds it between vw - extentX and 0. With 560 pixels
// in view, 25 becomes 0 and -40000 becomes -31440. An offset that does not change costs no layout.
long KVFORMDESIGNER::ScrollHorz(long x) {
    RECTL c = {};
    QueryRect(&c);
    const long vw = c.xRight - vRulerWidth - vScrollWidth;
    x = std::max(std::min(x, 0L), vw - extentX);
    if (x == scrollX) return 0;
    scrollX = x;
    return Layout();
}

// Like ScrollHorz, but the lower limit also makes room for the header bars of the visible
// sections.
long KVFORMDESIGNER::ScrollVert(long y) {
    RECTL c = {};
    QueryRect(&c);
    const long vh = c.yTop - hRulerHeight - hScrollHeight;
    y = std::max(std::min(y, 0L), vh - (extentY + VisibleCount() * headerHeight));
    if (y == scrollY) return 0;
    scrollY = y;
    return Layout();
}

// Scrolls when a point in the designer's coordinates, y upwards, lies outside the visible area. It
// scrolls as far as the point is outside, so a pointer further out moves the view faster.
void KVFORMDESIGNER::AutoScroll(long x, long y) {
    RECTL c = {};
    QueryRect(&c);
    const long W = c.xRight, H = c.yTop;
    const bool ruler = form->rulerShown.Int() != 0;
    long dx = 0, dy = 0;
    if (ruler && x < vRulerWidth) dx = vRulerWidth - x;
    else if (x < 0) dx = -x;
    // With a client 600 wide and a bar of 16 the right limit is 584, so x 610 gives -26 and the
    // view moves 26 pixels to the right.
    if (x > W - vScrollWidth) dx = (W - vScrollWidth) - x;
    if (ruler && y > H - 1 - hRulerHeight) dy = y - (H - 1 - hRulerHeight);
    else if (y > H - 1) dy = y - (H - 1);
    if (y < hScrollHeight) dy = y - hScrollHeight;
    if (dx == 0 && dy == 0) return;
    if (dx) ScrollHorz(scrollX + dx);
    if (dy) ScrollVert(scrollY + dy);
    // Forces the waiting paint now, so the window shows the scrolled picture before the caller
    // goes on.
    pm::UpdateWindow(hwnd);
}

// Moves a tracked rectangle, without resizing it, back inside the area that can be scrolled, then
// onto the surface it belongs to, then onto the grid. The order matters: the grid step needs the
// surface found before it.
void KVFORMDESIGNER::ConstrainTrackRect(RECTL* r) {
    RECTL c = {};
    QueryRect(&c);
    const long H = c.yTop;
    // A selection across several sections may only move sideways, so its rows come from startRect.
    // Taking off scrollY follows the scrolling: at scrollY -50 the rows lie 50 higher.
    if (selectionSpansSections) {
        r->yTop = startRect.yTop - static_cast<int32_t>(scrollY);
        r->yBottom = startRect.yBottom - static_cast<int32_t>(scrollY);
    }
    auto shift = [r](long dx, long dy) {
        r->xLeft += dx;
        r->xRight += dx;
        r->yBottom += dy;
        r->yTop += dy;
    };
    // Inclusive limits of the scrollable area in the designer's coordinates. With H 400, a ruler
    // of 24 and no scrolling, T is 375.
    const long L = scrollX + vRulerWidth, R = L + extentX - 1;
    const long T = H - 1 - (scrollY + hRulerHeight), B = T - (extentY + VisibleCount() * headerHeight - 1);
    if (r->xLeft < L) shift(L - r->xLeft, 0);
    if (r->xRight > R) shift(R - r->xRight, 0);
    if (r->yTop > T) shift(0, T - r->yTop);
    if (r->yBottom < B) shift(0, B - r->yBottom);
    KVFORMDESIGNSECTION* target = nullptr;
    // The surfaces run from top to bottom, so the first one whose lower edge is not above the
    // rectangle's top is the target. A top edge on a header bar belongs to the surface below it
    // and is pulled down: with a surface top of 199, a top of 205 moves by -6.
    for (const auto& s : surfaces) {
        if (!IsVisible(s->section)) continue;
        RECTL sr = SurfaceRect(s.get());
        if (sr.yBottom <= r->yTop) {
            target = s.get();
            if (r->yTop > sr.yTop) shift(0, sr.yTop - r->yTop);
            break;
        }
    }
    if (target && form->snapToGrid.Int()) {
        // The grid belongs to the surface, so the top left corner is snapped in its coordinates;
        // the difference then moves the whole rectangle.
        POINTL corner = FromDesigner(*target, POINTL{r->xLeft, r->yTop});
        POINTL snapped = target->SnapToGrid(corner);
        shift(snapped.x - corner.x, snapped.y - corner.y);
    }
}

// Everything is drawn through the Invert helpers, so a second call with the same rectangle takes
// the outline off again. While the rulers are shown, the edges are marked on them as well.
void KVFORMDESIGNER::DrawTrackRect(const RECTL* r) {
    InvertBox(r->xLeft, r->yBottom, r->xRight, r->yTop);
    if (!form->rulerShown.Int()) return;
    RECTL c = {};
    QueryRect(&c);
    const long H = c.yTop;
    InvertLine(0, r->yBottom, vRulerWidth, r->yBottom);
    InvertLine(0, r->yTop, vRulerWidth, r->yTop);
    // The horizontal ruler takes the top hRulerHeight rows, from H - 1 down to H - hRulerHeight.
    InvertLine(r->xLeft, H - 1, r->xLeft, H - hRulerHeight);
    InvertLine(r->xRight, H - 1, r->xRight, H - hRulerHeight);
}

// Brings the main menu's check marks and the toolbar in line with the form and its selected
// controls. Without a menu the toolbar is still updated.
void KVFORMDESIGNER::UpdateMenus() {
    if (!application) return;
    HWND menu = pm::WindowFromID(application->MainFrame(), FID_MENU);
    if (menu) {
        auto check = [menu](USHORT id, long on) { pm::CheckMenuItem(menu, id, on ? TRUE : FALSE); };
        check(238, form->sortingShown.Int());
        check(194, form->fieldListShown.Int());
        check(195, form->attributesShown.Int());
        check(196, form->paletteShown.Int());
        check(197, form->rulerShown.Int());
        check(198, form->gridShown.Int());
        check(199, form->toolboxShown.Int());
        check(204, form->snapToGrid.Int());
        long formPair = 0, pagePair = 0;
        for (KVGLISTITEM* i = form->sections.First(); i; i = i->next) {
            const long k = KVLIST<KVFORMSECTION>::DataOf(i)->kind.Int();
            // One section of a pair is enough to check the pair's menu item.
            formPair |= k == SECTION_HEADER || k == SECTION_FOOTER;
            pagePair |= k == SECTION_PAGEHEADER || k == SECTION_PAGEFOOTER;
        }
        check(213, formPair);
        check(212, pagePair);
    }
    KVTOOLBAR& bar = application->toolbar;
    if (!bar.hwnd) return;
    // Setting checks and texts from here must not be taken for the user's own actions. No return
    // may be put between this line and the one that sets it back to 0.
    bar.ignoreNotifications = 1;
    bar.SetToolCheck(191, 1);
    bar.SetToolCheck(263, 0);
    bar.SetToolCheck(193, 0);
    bar.SetToolCheck(195, form->attributesShown.Int());
    bar.SetToolCheck(194, form->fieldListShown.Int());
    bar.SetToolCheck(196, form->paletteShown.Int());
    // The first selected control fills the tools, and later ones only clear what they differ in,
    // so a value stays only if the whole selection shares it. Sizes 10 and 12 blank the size; a
    // third control of 12 leaves it blank.
    bool first = true;
    for (const auto& s : surfaces)
        for (KVGLISTITEM* i = s->section->controls.First(); i; i = i->next) {
            KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
            if (!c->selected) continue;
            const long align = c->alignment.Int();
            if (first) {
                first = false;
                bar.PlaceTool(268, 8, 6);
                bar.PlaceTool(269, 14, 2);
                // Tools 270 to 275 take the places 16 to 21, behind the two text tools.
                for (long t = 270; t <= 275; ++t) bar.PlaceTool(t, t - 254);
                bar.SetToolText(268, c->fontName.Str());
                bar.SetToolText(269, std::to_string(c->fontSize.Int()).c_str());
                // A weight of 7 or more counts as on; the test for later controls below must use
                // the same limit.
                bar.SetToolCheck(270, c->fontWeight.Int() >= 7);
                bar.SetToolCheck(271, c->italic.Int() != 0);
                bar.SetToolCheck(272, c->underline.Int() != 0);
                bar.SetToolCheck(273, align == ALIGN_LEFT);
                bar.SetToolCheck(274, align == ALIGN_CENTRE);
                bar.SetToolCheck(275, align == ALIGN_RIGHT);
                continue;
            }
            KVSTRING text;
            if (bar.GetToolText(268, text) == 0 && std::string(text.Str()) != c->fontName.Str())
                bar.SetToolText(268, "");
            if (bar.GetToolText(269, text) == 0 && atol(text.Str()) != c->fontSize.Int()) bar.SetToolText(269, "");
            if (c->fontWeight.Int() < 7) bar.SetToolCheck(270, 0);
            if (!c->italic.Int()) bar.SetToolCheck(271, 0);
            if (!c->underline.Int()) bar.SetToolCheck(272, 0);
            if (align != ALIGN_LEFT) bar.SetToolCheck(273, 0);
            if (align != ALIGN_CENTRE) bar.SetToolCheck(274, 0);
            if (align != ALIGN_RIGHT) bar.SetToolCheck(275, 0);
        }
    // With nothing selected there is no value to show, so the tools for text attributes are hidden
    // altogether.
    if (first)
        for (long t = 268; t <= 275; ++t) bar.HideTool(t);
    bar.ignoreNotifications = 0;
    ClearError();
}

void KVFORMDESIGNER::ShowToolWindows() {
    if (g_tools) g_tools->Show(this);
    ShowPalette();
}

// Hides the windows without destroying them, so that ShowToolWindows can bring them back at the
// next activation.
void KVFORMDESIGNER::HideToolWindows() {
    if (g_tools) g_tools->Hide(this);
    if (palette) pm::ShowWindow(palette, FALSE);
}

// Asks for a name and stores the form under it. A result of 0 does not prove that anything was
// stored: unless `answer` is MBID_YES, the form was left alone, so callers that care must look at
// both.
long KVFORMDESIGNER::SaveAs(long* answer) {
    KVDATABASE* db = form->GetDatabase();
    if (!db) return KV_SETERROR(ERR_INVALID_DATABASE);
    KVSTRING name(form->GetName());
    *answer = 2;
    if (long rc = db->AskObjectName(form->GetType(), NAME_MODE_SAVEAS, DLG_OBJECTNAME_YESNO, name, answer,
                                    form->GetName()))
        return rc;
    if (*answer != MBID_YES) return 0;
    // Name, record number and lock flag are copied before they change: the first two undo a failed
    // save, and the last two release the old record after a good one.
    const KVSTRING oldName(form->GetName());
    const KVNUMBER oldRecord(form->recordNumber);
    const long oldLocked = form->designLocked;
    form->SetName(name.Str());
    // Cuts the form loose from its old record before Save runs.
    form->recordNumber.SetNull();
    long rc = form->Save();
    if (rc) {
        // Nothing was stored: the object stays what and where it was.
        KVSAVEDERROR saved;
        form->SetName(oldName.Str());
        form->recordNumber.Copy(oldRecord);
        saved.Restore();
        return rc;
    }
    // The old record's lock is given up only once the form is stored under its new name, so a
    // failed save keeps it.
    if (!oldRecord.IsNull() && oldLocked) db->UnlockObject(oldRecord.Int());
    form->designLocked = 0;
    KVSTRING scratch;
    // The flag is cleared first and set again only if this call succeeds, so it never claims a
    // lock on the new record that was not obtained. The changed flag and title are updated
    // whatever it returns.
    rc = db->FindObject(form->GetType(), form->GetName(), scratch, 1, 0, 1000);
    if (rc == 0) form->designLocked = 1;
    form->SetChanged(0);
    if (frame) {
        const std::string title =
            std::string(form->GetType() == OBJECT_REPORT ? "Report: " : "Form: ") + form->GetName();
        frame->SetText(title.c_str());
    }
    return rc;
}

long KVFORMDESIGNER::Save() {
    // Record number 0 marks a form that was never stored, so it needs a name first. If that dialog
    // is declined, the result is 0 as well, but the changed flag stays as it was.
    if (form->GetRecNum() == 0) {
        long answer = 0;
        return SaveAs(&answer);
    }
    long rc = form->Save();
    if (rc == 0) form->SetChanged(0);
    return rc;
}

// Takes down the windows but keeps the object, so that Create can open it again. Each step tests
// for what exists, so it also serves after a Create that stopped halfway.
long KVFORMDESIGNER::CloseWindows() {
    if (g_tools) g_tools->Destroy(this);
    DestroyPalette();
    if (hRuler.hwnd) hRuler.Destroy();
    // From here on Layout returns at once, so size messages sent during the teardown do not touch
    // surfaces that are going away.
    hRuler.hwnd = 0;
    surfaces.clear();
    // Destroying the frame takes the client window with it; the other branch is for a client
    // window without a frame.
    if (frame && frame->hwnd) frame->Destroy();
    else if (hwnd) Destroy();
    return 0;
}

// Closes the windows, unlocks the record and deletes the form, and with it this designer. Callers
// must return without using a member afterwards.
long KVFORMDESIGNER::Close() {
    // Kept in a local so that the steps up to the delete work on the form without going through
    // the designer.
    KVFORM* f = form;
    CloseWindows();
    // Only a stored form that holds its design lock has something to release, and this must happen
    // before the form is gone.
    if (f->GetRecNum() != 0 && f->designLocked && f->GetDatabase()) {
        f->GetDatabase()->UnlockObject(f->GetRecNum());
        f->designLocked = 0;
    }
    // The form takes its designer object with it: nothing of it is touched
    // after this.
    delete f;
    return 0;
}

MRESULT KVFORMDESIGNER::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Any message to this window makes its form the application's active object, except
    // WM_DESTROY, when the form is on its way out.
    if (application && msg != WM_DESTROY && application->SetActiveObject(form) != 0) {
        ShowError("Error setting active object.");
    }
    switch (msg) {
    case WM_MOVE:
    case WM_SIZE:
        if (hRuler.hwnd) Layout();
        return 0;
    case WM_ACTIVATE: {
        MRESULT reply = KVWINDOW::WndProc(msg, mp1, mp2);
        long minimized = 0;
        // A nonzero mp1 means the window is being activated. A minimized designer leaves the menus
        // and toolbar as they are.
        if (mp1 && frame && frame->IsMinimized(&minimized) == 0 && !minimized && application) {
            application->SetWindowType(frame->hwnd, form->GetType() == OBJECT_REPORT ? 106 : 105);
            UpdateMenus();
        }
        // Posted rather than done here, so that the change of active window has settled by the
        // time the handler asks which one is active.
        PostMsg(WM_TOOLWINDOWS, mp1, mp2);
        return reply;
    }
    case WM_TOOLWINDOWS: {
        if (mp1) {
            ShowToolWindows();
            return 0;
        }
        // Activating one of the designer's own tool windows keeps them shown.
        HWND active = frame ? pm::QueryActiveWindow(pm::QueryWindow(frame->hwnd, QW_PARENT)) : 0;
        if (active && frame && active == frame->hwnd) return 0;
        // The tools are hidden if no window is active, or if the active one is neither the palette
        // nor a frame the tool windows own for this designer.
        if (!active || (active != palette && (!g_tools || !g_tools->OwnsFrame(this, active)))) HideToolWindows();
        return 0;
    }
    case WM_COMMAND: return Command(pm::LoUShort(mp1));
    // Each attribute change marks the form as changed; mp1 then picks the further work. For the
    // source, the new text is already in the form, and SetSource passes the news on to the tool
    // windows.
    case WM_ATTRIBUTECHANGED:
        Changed();
        if (mp1 == ATTR_SOURCE) SetSource(form->source.Str());
        if (mp1 == ATTR_LAYOUT) Layout();
        if (mp1 == ATTR_REDRAW) Invalidate();
        return 0;
    case WM_PAINT: {
        RECTL area = {};
        HPS hps = pm::BeginPaint(hwnd, &area);
        if (hps) {
            // Only the area that needs painting is filled; the rulers, bars and corners paint
            // themselves.
            gpi::FillRect(hps, area, CLR_BACKGROUND);
            pm::EndPaint(hps);
        }
        return 0;
    }
    // A reply of 1 keeps the designer open, after Cancel or a failed save. Wherever Close has run,
    // the designer no longer exists, so the code returns straight away.
    case WM_CLOSE: {
        if (!form->GetChanged()) return Close(), 0;
        const char* word = form->GetType() == OBJECT_REPORT ? "report" : "form";
        const ULONG answer = ShowMessageF(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Save", "Save %s '%s'?", word,
                                          form->GetName());
        if (answer == MBID_CANCEL) return 1;
        if (answer == MBID_YES) {
            // Starts as MBID_YES because a form that has a record is saved without the name dialog
            // and must pass the test below.
            long nameAnswer = MBID_YES;
            long rc = form->GetRecNum() == 0 ? SaveAs(&nameAnswer) : form->Save();
            if (rc) {
                ShowError("Error saving %s.", word);
                return 1;
            }
            // The value SaveAs starts `answer` with: the name dialog was left without a decision,
            // so the designer stays open.
            if (nameAnswer == 2) return 1;
            form->SetChanged(0);
        }
        Close();
        return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        const bool horz = msg == WM_HSCROLL;
        RECTL c = {};
        QueryRect(&c);
        const bool ruler = form->rulerShown.Int() != 0;
        // A page is what is visible of the surfaces: the client area less the scroll bar and, if
        // shown, the ruler.
        const long page = horz ? c.xRight - vScrollWidth - (ruler ? vRulerWidth : 0)
                               : c.yTop - hScrollHeight - (ruler ? hRulerHeight : 0);
        const long now = horz ? scrollX : scrollY;
        long next = now;
        switch (pm::HiUShort(mp2)) {
        // Offsets are zero or negative, so moving up or left adds and moving down or right
        // subtracts. Overshooting does no harm to the range: from -50, a page of 360 up gives 310,
        // which the scroll methods hold at 0.
        case SB_LINEUP: next = now + kLineStep; break;
        case SB_LINEDOWN: next = now - kLineStep; break;
        case SB_PAGEUP: next = now + page; break;
        case SB_PAGEDOWN: next = now - page; break;
        // The slider reports a position from 0 upwards, the reverse of the sign change made when
        // the scroll bars are updated.
        case SB_SLIDERPOSITION: next = -pm::LoShort(mp2); break;
        default: return 0;
        }
        horz ? ScrollHorz(next) : ScrollVert(next);
        return 0;
    }
    case WM_BUTTON1CLICK:
        Command(101);
        return 1;
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
