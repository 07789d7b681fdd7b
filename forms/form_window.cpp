// The form window: creating it with its navigation controls and section
// windows, laying it out, painting it, the open and close sequences and its
// commands.  Layer: forms; calls shell, foundation and platform/pm.
//
// The navigation controls ("<<", "<", "Record:", the record number, ">",
// ">>", "+") stand in a row along the bottom of the client window, above
// which the sections are laid out.
//
// In the spreadsheet view the client holds the view (KVFORMGRID,
// forms/formgrid.h) instead of the sections and the navigation row, and
// the view runs the commands.
//
// Not handled yet: find in form view, Save and Save As of a query
// datasheet.
#include <algorithm>
#include <string>

#include "data/query.h"
#include "data/token.h"
#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/form.h"
#include "forms/printjob.h"
#include "platform/gpi/gpi.h"
#include "platform/pm/controls.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"
#include "platform/pm/static.h"
#include "shell/database.h"
#include "shell/dbwin.h"
#include "shell/tabulyst.h"

namespace {

// Commands of the form window.
constexpr USHORT CMD_CLOSEFORM = 113;
constexpr USHORT CMD_NEWRECORD = 156;
constexpr USHORT CMD_NEXTCONTROL = 159;
constexpr USHORT CMD_PREVCONTROL = 161;
constexpr USHORT CMD_PREVRECORD = 162;
constexpr USHORT CMD_NEXTRECORD = 163;
constexpr USHORT CMD_FIRSTRECORD = 164;
constexpr USHORT CMD_LASTRECORD = 165;
constexpr USHORT CMD_UNDO = 185;
constexpr USHORT CMD_DELETERECORD = 218;
constexpr USHORT CMD_SAVERECORD = 244;
constexpr USHORT CMD_REFRESH = 253;
constexpr USHORT CMD_SAVE = 182;
constexpr USHORT CMD_DELETESELECTION = 134;
constexpr USHORT CMD_SELECTALL = 188;
constexpr USHORT CMD_FIND = 248;
constexpr USHORT CMD_FINDNEXT = 291;
constexpr USHORT CMD_SELECTRECORD = 247;
constexpr USHORT CMD_SIZETOFIT = 206;
constexpr USHORT CMD_LINEUP = 166;
constexpr USHORT CMD_LINEDOWN = 167;
constexpr USHORT CMD_TOP = 170;
constexpr USHORT CMD_BOTTOM = 171;
constexpr USHORT CMD_PAGEUP = 174;
constexpr USHORT CMD_PAGEDOWN = 175;
constexpr USHORT CMD_SAVEAS = 183;
constexpr USHORT CMD_NEXTSECTION = 158;
constexpr USHORT CMD_PREVSECTION = 160;
constexpr USHORT CMD_TABBACKWARD = 287;
constexpr USHORT CMD_TABFORWARD = 288;
constexpr USHORT CMD_DESIGN = 191;
constexpr USHORT CMD_SPREADSHEET = 193;
constexpr USHORT CMD_FORMVIEW = 263;

// The window icons (pointer resources) of forms and of the datasheets of
// tables and queries.
constexpr ULONG FORM_ICON_TABLE = 103;
constexpr ULONG FORM_ICON_QUERY = 104;
constexpr ULONG FORM_ICON_FORM = 105;
// A line of the single view's scrolling, in pixels.
constexpr long kScrollLine = 25;
// Posted by Open: the subform windows are made once the form shows.
constexpr ULONG WM_CREATESUBFORMS = WM_USER + 10;

// The navigation row: its height, a button's width, the label's and the
// record number's width (pixels).
constexpr long kNavHeight = 20;
constexpr long kNavButton = 22;
constexpr long kNavText = 50;

struct NAVBUTTON {
    const char* text;
    USHORT command;
};
constexpr NAVBUTTON kNav[5] = {{"<<", CMD_FIRSTRECORD}, {"<", CMD_PREVRECORD}, {">", CMD_NEXTRECORD},
                               {">>", CMD_LASTRECORD}, {"+", CMD_NEWRECORD}};

// Record moves, writes and events keep the form alive meanwhile.
struct BUSY {
    explicit BUSY(KVFORM* f) : form(f) { ++form->busy; }
    ~BUSY() { --form->busy; }
    KVFORM* form;
};

// The query whose datasheet the form is; null for a form or a table's
// datasheet.
KVQUERY* OwnerQuery(const KVFORM* form) {
    KVAPPOBJECT* owner = form->owner;
    return owner && owner != form && owner->GetType() == OBJECT_QUERY ? static_cast<KVQUERY*>(owner) : nullptr;
}

// The frame of a designer that another object of the application has open
// on the stored table or query shown; null when there is none.
KVWINDOW* OpenDesignerOf(const KVAPPOBJECT* shown) {
    if (!application || shown->GetRecNum() == 0) return nullptr;
    for (KVGLISTITEM* i = application->openObjects.First(); i; i = i->next) {
        KVAPPOBJECT* open = KVLIST<KVAPPOBJECT>::DataOf(i);
        if (open == shown || open->GetType() != shown->GetType() || open->GetDatabase() != shown->GetDatabase() ||
            open->GetRecNum() != shown->GetRecNum())
            continue;
        KVWINDOW* window = open->GetDesignWindow();
        if (window && window->frame && window->frame->hwnd) return window->frame;
    }
    return nullptr;
}

// The subform the user is in: the one shown by the current control of
// section, while it has its window; null otherwise.
KVFORM* SubformIn(KVFORMSECTION* section) {
    KVFORMCTL* current = section ? section->currentControl : nullptr;
    KVFORM* sub = current && current->Type() == CTL_SUBFORM ? current->subform : nullptr;
    return sub && sub->hwnd ? sub : nullptr;
}

KVFORMSECTION* DetailOf(KVFORM* form) {
    for (KVGLISTITEM* s = form->sections.First(); s; s = s->next)
        if (KVLIST<KVFORMSECTION>::DataOf(s)->kind.Int() == SECTION_DETAIL) return KVLIST<KVFORMSECTION>::DataOf(s);
    return nullptr;
}

// Shows a failure of a command under its message; a cancel shows nothing.
void Report(long rc, const char* message) {
    if (rc == 0) return;
    if (rc == ERR_CANCELED) {
        ClearError();
        return;
    }
    ShowError("%s", message);
}

class KVSTANDARDFORMVIEWS : public KVFORMVIEWS {
public:
    long Display(KVFORM* form) override { return form->Display(); }
    long Preview(KVFORM* form) override { return PreviewForm(form); }
    long Print(KVFORM* form, long ask) override { return PrintForm(form, ask); }
    long CreateDesigner(KVFORM* form) override {
        return SetErrorText("The %s designer is not available in this version.", KindWord(form->GetType()));
    }
};

// Pixels in hundredths of an inch: the integer part of pixels * 100 /
// resolution + 0.5.
long PixelsToUnits(long pixels, bool vertical) {
    const long r = appBase ? appBase->resolution[vertical ? 1 : 0] : KV_DEFAULT_RESOLUTION;
    return static_cast<long>((static_cast<long long>(pixels) * 100 + r / 2) / r);
}

} // namespace

KVFORMVIEWS* StandardFormViews() {
    static KVSTANDARDFORMVIEWS views;
    return &views;
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

long KVFORM::Display() { return Open(application ? application->hwnd : HWND_DESKTOP, 0, nullptr, nullptr); }

long KVFORM::Open(HWND owner, long linkCount, const char* const linkFields[], const char* const linkValues[]) {
    BUSY busyNow(this);
    newRecord = modified = 0;
    firstShown = currentRecord = 1;
    RunEvent(FORM_EVENT_BEFOREOPEN);
    if (cancelEvent) return 0;
    if (!DetailOf(this)) return SetErrorText("Form cannot be opened without a detail section.");
    if (view != FORM_VIEW_SPREADSHEET) LoadSubforms();
    if (long rc = OpenSource(linkCount, linkFields, linkValues)) return rc;
    if (long rc = CreateWindow(owner)) {
        KVSAVEDERROR saved;
        CloseSource();
        saved.Restore();
        return rc;
    }
    activeSection = DetailOf(this);
    activeSectionKind = SECTION_DETAIL;
    long rc = ShowWindow();
    if (rc == 0 && recordSource && view == FORM_VIEW_CONTINUOUS && rowsShown > 0) rc = ShowRows();
    if (view == FORM_VIEW_SPREADSHEET) {
        // The spreadsheet view goes to its first record itself.
        if (rc == 0) rc = grid.Create(this);
    } else {
        if (rc == 0) rc = recordSource ? FirstRecord() : NewBlankRecord();
        // A subform leaves the focus where its top-level form put it.
        if (rc == 0 && !parentForm) rc = activeSection->FocusFirstControl();
    }
    if (rc) {
        KVSAVEDERROR saved;
        CloseSource();
        if (frame && frame->hwnd) frame->Destroy();
        saved.Restore();
        return rc;
    }
    if (application) application->ProcessMessages();
    if (view != FORM_VIEW_SPREADSHEET) PostMsg(WM_CREATESUBFORMS);
    RunEvent(FORM_EVENT_AFTEROPEN);
    return 0;
}

// ---------------------------------------------------------------------------
// Subforms
// ---------------------------------------------------------------------------

namespace {

std::vector<std::string> SplitList(const KVSTRING& text) {
    std::vector<std::string> out;
    std::string all = text.Str();
    size_t start = 0;
    while (start <= all.size() && !all.empty()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos) end = all.size();
        std::string item = all.substr(start, end - start);
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        out.push_back(item);
        start = end + 1;
    }
    return out;
}

} // namespace

long KVFORM::LinkValues(KVFORMCTL* control, std::vector<std::string>* fields, std::vector<std::string>* values) {
    const std::vector<std::string> theirs = SplitList(control->subformLinkFields);
    const std::vector<std::string> ours = SplitList(control->formLinkFields);
    for (size_t i = 0; i < theirs.size() && i < ours.size(); ++i) {
        // The parent's value now (the query layer's "Forms:[...]:[...]"
        // reference resolved here, so that the subform's criterion holds a
        // value and never text to be parsed).
        KVSYNTAXNODE node;
        long type = 0;
        if (long rc = ResolveName(this, ours[i].c_str(), 0, &node, &type)) return rc;
        fields->push_back(theirs[i]);
        values->push_back(node.text.Str());
    }
    return 0;
}

long KVFORM::CreateSubformWindow(KVFORMCTL* control) {
    KVFORM* sub = control->subform;
    if (long rc = control->Create()) return rc;
    if (!sub) return 0;
    for (KVNUMBER* part : {&sub->titleBar, &sub->systemMenu, &sub->sizingBorder, &sub->minButton, &sub->maxButton})
        part->Int(0);
    sub->left.Int(0);
    sub->top.Int(0);
    sub->width.Copy(control->width);
    sub->height.Copy(control->height);
    std::vector<std::string> fields, values;
    if (long rc = LinkValues(control, &fields, &values)) return rc;
    std::vector<const char*> f, v;
    for (size_t i = 0; i < fields.size(); ++i) {
        f.push_back(fields[i].c_str());
        v.push_back(values[i].c_str());
    }
    return sub->Open(control->FormWindow()->hwnd, static_cast<long>(f.size()), f.data(), v.data());
}

long KVFORM::Requery() {
    MRESULT refused = 0;
    SendMsg(WM_COMMAND, pm::MPFromShorts(CMD_SAVERECORD, 0), 0, &refused);
    if (refused || source.IsNull() || !recordSource) return 0;
    std::vector<std::string> fields, values;
    if (parentForm) {
        for (KVGLISTITEM* s = parentForm->sections.First(); s; s = s->next)
            for (KVGLISTITEM* c = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); c; c = c->next)
                if (KVLIST<KVFORMCTL>::DataOf(c)->subform == this)
                    if (long rc = parentForm->LinkValues(KVLIST<KVFORMCTL>::DataOf(c), &fields, &values)) return rc;
    }
    std::vector<const char*> f, v;
    for (size_t i = 0; i < fields.size(); ++i) {
        f.push_back(fields[i].c_str());
        v.push_back(values[i].c_str());
    }
    KVSTRING focus(focusName);
    CloseSource();
    if (long rc = OpenSource(static_cast<long>(f.size()), f.data(), v.data())) return rc;
    newRecord = modified = 0;
    firstShown = currentRecord = 1;
    if (activeSection) activeSection->currentControl = nullptr;
    // The continuous view's rows show the records the source holds now.
    if (view == FORM_VIEW_CONTINUOUS && rowsShown > 0)
        if (long rc = ShowRows()) return rc;
    return FirstRecord();
}

long KVFORM::CreateWindow(HWND owner) {
    windowCreated = 0;
    ULONG flags = FCF_NOBYTEALIGN;
    if (titleBar.Int()) flags |= FCF_TITLEBAR;
    if (systemMenu.Int()) flags |= FCF_SYSMENU;
    flags |= sizingBorder.Int() ? FCF_SIZEBORDER : FCF_BORDER;
    if (minButton.Int()) flags |= FCF_MINBUTTON;
    if (maxButton.Int()) flags |= FCF_MAXBUTTON;
    if (moveWithOwner.Int()) flags |= FCF_NOMOVEWITHOWNER;
    if (scrollBars.Int() & 2) flags |= FCF_VERTSCROLL;
    // The spreadsheet view scrolls its rows and columns.
    if (view == FORM_VIEW_SPREADSHEET) flags |= FCF_VERTSCROLL | FCF_HORZSCROLL;
    const std::string caption = title.IsNull() ? "Form: " + std::string(GetName()) : title.Str();
    long cx = width.Int() > 0 ? UnitsToPx(width.Int(), false) : 480;
    long cy = height.Int() > 0 ? UnitsToPx(height.Int(), true) : 360;
    long x = UnitsToPx(left.Int(), false), y = UnitsToPx(top.Int(), true);
    // The stored place is kept; the window shows inside its parent.
    FitInParent(owner, &x, &y, &cx, &cy);
    long rc = CreateStdWindow(owner, 0, flags, nullptr, caption.c_str(), WS_VISIBLE | WS_CLIPCHILDREN, x, y, cx, cy);
    static const char kFrameFont[] = "10.System Proportional";
    static const char kClientFont[] = "8.Helv";
    if (rc == 0) rc = frame->SetPresParam(PP_FONTNAMESIZE, sizeof kFrameFont, kFrameFont);
    if (rc == 0) rc = SetPresParam(PP_FONTNAMESIZE, sizeof kClientFont, kClientFont);
    if (view != FORM_VIEW_SPREADSHEET)
        for (KVGLISTITEM* s = sections.First(); s && rc == 0; s = s->next) rc = KVLIST<KVFORMSECTION>::DataOf(s)->Create();
    // The navigation row after the sections, so that it lies above them.
    if (rc == 0 && vcrControls.Int() && view != FORM_VIEW_SPREADSHEET) {
        for (int i = 0; i < 5 && rc == 0; ++i)
            rc = navButtons[i].CreateChild(hwnd, kNav[i].text, WS_VISIBLE, 0, 0, kNavButton, kNavHeight,
                                           kNav[i].command, hwnd);
        if (rc == 0) rc = navLabel.Create(hwnd, WC_STATIC, "Record:", WS_VISIBLE | SS_TEXT | SS_VCENTER | SS_CENTER, 0, 0,
                                          kNavText, kNavHeight, 0, hwnd);
        if (rc == 0)
            rc = recordNumberField.Create(hwnd, WC_ENTRYFIELD, "1", WS_VISIBLE | ES_MARGIN | ES_RIGHT, 0, 0, kNavText,
                                          kNavHeight, 0, hwnd);
        const ULONG black = static_cast<ULONG>(CLR_BLACK), white = static_cast<ULONG>(CLR_WHITE);
        if (rc == 0) rc = navLabel.SetPresParam(PP_FOREGROUNDCOLORINDEX, sizeof black, &black);
        if (rc == 0) rc = navLabel.SetPresParam(PP_BACKGROUNDCOLORINDEX, sizeof white, &white);
        // The horizontal scroll bar takes the rest of the row; the form view
        // never scrolls sideways, so it has nothing to move.
        if (rc == 0 && (scrollBars.Int() & 1))
            rc = navScrollBar.Create(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, kNavHeight, 0, hwnd);
        if (rc == 0 && navScrollBar.hwnd) navScrollBar.SendMsg(SBM_SETSCROLLBAR, 0, pm::MPFromShorts(0, 0));
    }
    // The window icon of the kind shown: a form, or a table's or query's datasheet.
    if (rc == 0 && application && titleBar.Int() && systemMenu.Int()) {
        const KVAPPOBJECT* shown = this->owner && this->owner != this ? this->owner : nullptr;
        const ULONG icon = shown && shown->GetType() == OBJECT_TABLE   ? FORM_ICON_TABLE
                           : shown && shown->GetType() == OBJECT_QUERY ? FORM_ICON_QUERY
                                                                      : FORM_ICON_FORM;
        if (HPOINTER pointer = application->GetPointer(icon)) frame->SendMsg(WM_SETICON, pointer, 0);
    }
    if (rc == 0) rc = Layout();
    if (rc == 0) {
        for (KVGLISTITEM* s = sections.First(); s; s = s->next) KVLIST<KVFORMSECTION>::DataOf(s)->ShowRow();
        changed = 0;
        windowCreated = 1;
    }
    if (rc && frame && frame->hwnd) {
        KVSAVEDERROR saved;
        frame->Destroy();
        saved.Restore();
    }
    return rc;
}

long KVFORM::ShowWindow() {
    if (!frame) return 0;
    long rc = frame->Show();
    if (rc == 0) rc = frame->Activate();
    return rc;
}

long KVFORM::LayoutRows(KVFORMSECTION* detail, long cx, long top, long bottom) {
    const long h = detail->PixelHeight();
    long rc = 0;
    // The copies there already: placed while they fit, removed after.
    KVGLISTITEM* item = sections.Find(detail)->next;
    KVGLISTITEM* last = sections.Find(detail);
    while (item && KVLIST<KVFORMSECTION>::DataOf(item)->kind.Int() == SECTION_DETAIL && rc == 0) {
        KVFORMSECTION* copy = KVLIST<KVFORMSECTION>::DataOf(item);
        KVGLISTITEM* next = item->next;
        if (top >= bottom) {
            if (currentRow == copy) currentRow = nullptr;
            if (activeSection == copy) activeSection = nullptr;
            sections.Delete(item);
        } else {
            const long shown = std::min(h, bottom - top);
            rc = copy->Place(0, top, cx, h);
            if (shown == h) ++rowsShown;
            top += shown;
            last = item;
        }
        item = next;
    }
    // New copies while there is room.
    bool made = false;
    while (top < bottom && rc == 0) {
        KVFORMSECTION* copy = nullptr;
        if ((rc = CloneSection(detail, &copy))) break;
        KVGLISTITEM* added = sections.InsertAfter(last, copy);
        if (!added) {
            delete copy;
            rc = KV_SETERROR(ERR_NO_MEMORY);
            break;
        }
        last = added;
        rc = copy->Create();
        const long shown = std::min(h, bottom - top);
        // A row cut by the bottom keeps its height, its controls their place
        // from its top; it lies under the footer and the navigation row,
        // which hide what does not fit.
        if (rc == 0) rc = copy->Place(0, top, cx, h);
        if (rc == 0) copy->LowerRow();
        if (rc == 0) rc = copy->ShowRow();
        if (shown == h) ++rowsShown;
        top += shown;
        made = true;
    }
    if (rc == 0 && made && recordSource && windowCreated) {
        rc = ShowRows();
        if (rc == 0) rc = ShowCurrentRow();
    }
    return rc;
}

long KVFORM::Layout() {
    RECTL client = {};
    if (!hwnd || QueryRect(&client) != 0) return 0;
    if (view == FORM_VIEW_SPREADSHEET) return grid.Layout();
    const long cx = client.xRight - client.xLeft;
    long bottom = client.yTop - client.yBottom;
    long rc = 0;
    if (vcrControls.Int()) {
        bottom -= kNavHeight;
        long x = 0;
        auto place = [&](KVWINDOW& w, long width) {
            if (rc == 0 && w.hwnd) rc = w.SetPos(x, bottom, width, kNavHeight);
            x += width;
        };
        place(navButtons[0], kNavButton);
        place(navButtons[1], kNavButton);
        place(navLabel, kNavText);
        place(recordNumberField, kNavText);
        place(navButtons[2], kNavButton);
        place(navButtons[3], kNavButton);
        place(navButtons[4], kNavButton);
        place(navScrollBar, std::max(0L, cx - x));
    }
    long y = 0;
    KVGLISTITEM* s = sections.First();
    for (; s && KVLIST<KVFORMSECTION>::DataOf(s)->kind.Int() < SECTION_DETAIL && rc == 0; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        rc = section->Place(0, y, cx, section->PixelHeight());
        y += section->PixelHeight();
    }
    for (KVGLISTITEM* e = sections.Last(); e && KVLIST<KVFORMSECTION>::DataOf(e)->kind.Int() > SECTION_DETAIL && rc == 0;
         e = e->prev) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(e);
        const long h = std::min(section->PixelHeight(), std::max(0L, bottom - y));
        bottom -= h;
        rc = section->Place(0, bottom, cx, h);
    }
    KVFORMSECTION* detail = DetailOf(this);
    if (detail && rc == 0) {
        if (y > bottom) y = bottom;
        const long h = detail->PixelHeight();
        rc = detail->Place(0, y + scrollOffset, cx, h);
        y += std::min(h, bottom - y);
        rowsShown = 1;
        if (view == FORM_VIEW_CONTINUOUS && h > 0 && rc == 0) rc = LayoutRows(detail, cx, y, bottom);
    }
    if (rc == 0) Invalidate();
    if (rc == 0 && view == FORM_VIEW_SINGLE) rc = UpdateScrollBar();
    return rc;
}

// ---------------------------------------------------------------------------
// Scrolling and sizing
// ---------------------------------------------------------------------------

long KVFORM::GetScrollExtent(long* extent, long* visible) {
    RECTL client = {};
    if (long rc = QueryRect(&client)) return rc;
    long others = vcrControls.Int() ? kNavHeight : 0, detailHeight = 0;
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        if (section->kind.Int() == SECTION_DETAIL)
            detailHeight = section->PixelHeight();
        else
            others += section->PixelHeight();
    }
    *visible = client.yTop - client.yBottom - others;
    *extent = std::max(0L, detailHeight - *visible);
    return 0;
}

long KVFORM::ScrollTo(long position) {
    long extent = 0, visible = 0;
    if (long rc = GetScrollExtent(&extent, &visible)) return rc;
    position = std::clamp(position, 0L, extent);
    if (position == -scrollOffset) return 0;
    scrollOffset = -position;
    return Layout();
}

long KVFORM::UpdateScrollBar() {
    if (!frame || !frame->hwnd || !(scrollBars.Int() & 2)) return 0;
    const HWND bar = pm::WindowFromID(frame->hwnd, FID_VERTSCROLL);
    if (!bar) return 0;
    long extent = 0, visible = 0;
    if (long rc = GetScrollExtent(&extent, &visible)) return rc;
    pm::SendMsg(bar, SBM_SETSCROLLBAR, static_cast<MPARAM>(-scrollOffset), pm::MPFromShorts(1, static_cast<int>(extent)));
    pm::SendMsg(bar, SBM_SETTHUMBSIZE, pm::MPFromShorts(static_cast<int>(visible), static_cast<int>(extent)), 0);
    if (visible >= extent && scrollOffset != 0) {
        scrollOffset = 0;
        return Layout();
    }
    return 0;
}

long KVFORM::SizeToFit() {
    long cx = UnitsToPx(sectionWidth.Int(), false) + (recordSelectors.Int() ? UnitsToPx(24, false) : 0);
    long cy = vcrControls.Int() ? kNavHeight : 0, detailHeight = 0;
    bool detailCounted = false;
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        if (section->kind.Int() == SECTION_DETAIL) {
            if (detailCounted) continue;
            detailCounted = true;
            detailHeight = section->PixelHeight();
        }
        cy += section->PixelHeight();
    }
    RECTL client = {};
    QueryRect(&client);
    if (view != FORM_VIEW_SINGLE && detailHeight > 0)
        while (detailHeight / 2 < client.yTop - cy) cy += detailHeight;
    if (!frame || !frame->hwnd) return 0;
    // The frame around a client of that size.
    long fx = 0, fy = 0, fcx = 0, fcy = 0;
    frame->QueryPos(&fx, &fy, &fcx, &fcy);
    const long dx = fcx - (client.xRight - client.xLeft), dy = fcy - (client.yTop - client.yBottom);
    frame->Size(cx + dx, cy + dy);
    return 0;
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

long KVFORM::PrepareClose(bool askSave) {
    MRESULT saved = 0;
    SendMsg(WM_COMMAND, pm::MPFromShorts(CMD_SAVERECORD, 0), 0, &saved);
    if (saved) return static_cast<long>(saved);
    // A query's datasheet offers its changed query for saving, stored or
    // not, as the designer it came from would.
    if (KVQUERY* query = OwnerQuery(this); askSave && query && query->GetChanged() && database) {
        const ULONG answer =
            ShowMessageF(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Save", "Save %s '%s'?", "Query", query->GetName());
        if (answer == MBID_CANCEL) return KV_SETERROR(ERR_CANCELED);
        if (answer == MBID_YES) {
            MRESULT reply = 0;
            SendMsg(WM_COMMAND, pm::MPFromShorts(CMD_SAVE, 0), 0, &reply);
            if (query->GetChanged()) return 1;
        }
    }
    // A changed design (moved or sized, say) may be saved first.
    if (askSave && changed && type == OBJECT_FORM && GetRecNum() != 0 && database && (!owner || owner == this)) {
        const ULONG answer = ShowMessageF(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Save", "Save %s '%s'?",
                                          TypeName(), GetName());
        if (answer == MBID_CANCEL) return KV_SETERROR(ERR_CANCELED);
        if (answer == MBID_YES) {
            MRESULT reply = 0;
            SendMsg(WM_COMMAND, pm::MPFromShorts(CMD_SAVE, 0), 0, &reply);
            if (changed) return 1;
        }
    }
    if (type == OBJECT_FORM) {
        RunEvent(FORM_EVENT_BEFORECLOSE);
        if (cancelEvent) return 1;
    }
    return 0;
}

namespace {

// Calls what for the loaded subform of every subform control.
template <class WHAT>
void EachSubform(KVFORM* form, WHAT what) {
    for (KVGLISTITEM* s = form->sections.First(); s; s = s->next)
        for (KVGLISTITEM* i = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); i; i = i->next)
            if (KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i); c->subform) what(c);
}

} // namespace

bool KVFORM::Busy() {
    bool any = busy != 0;
    EachSubform(this, [&](KVFORMCTL* c) { any = any || c->subform->Busy(); });
    return any;
}

void KVFORM::DeleteSubforms() {
    EachSubform(this, [](KVFORMCTL* c) {
        KVFORM* sub = c->subform;
        sub->DeleteSubforms();
        if (sub->designLocked && sub->database && sub->GetRecNum()) {
            sub->database->UnlockObject(sub->GetRecNum());
            sub->designLocked = 0;
        }
        c->subform = nullptr;
        delete sub;
    });
}

void KVFORM::CloseWindows() {
    // The subforms first, depth first.
    EachSubform(this, [](KVFORMCTL* c) { c->subform->CloseWindows(); });
    if (CloseSource() != 0) ShowError("Error closing form source.");
    if (frame && frame->hwnd) frame->Destroy();
    // The toolkit's own controls went with the frame without telling their
    // objects; a form shown again must not reach them by their old handles.
    auto forget = [](KVWINDOW& w) {
        if (w.hwnd && !pm::IsWindow(w.hwnd)) w.hwnd = 0;
    };
    forget(navLabel);
    forget(recordNumberField);
    forget(navScrollBar);
    forget(grid);
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        // No control is current without a window: the next open starts
        // afresh rather than committing what an empty new window holds.
        section->currentControl = nullptr;
        for (KVGLISTITEM* i = section->controls.First(); i; i = i->next) {
            forget(*KVLIST<KVFORMCTL>::DataOf(i)->FormWindow());
            forget(*KVLIST<KVFORMCTL>::DataOf(i)->GridWindow());
        }
    }
    pm::DiscardLastError();
    if (type == OBJECT_FORM) RunEvent(FORM_EVENT_AFTERCLOSE);
}

long KVFORM::Close() {
    if (parentForm) return parentForm->Close();
    if (long rc = PrepareClose(true)) return rc;
    CloseWindows();
    DeleteSubforms();
    return 0;
}

long KVFORM::SaveAs() {
    if (!database) return KV_SETERROR(ERR_INVALID_DATABASE);
    // A query's datasheet stores its query; any other form itself.
    KVQUERY* query = OwnerQuery(this);
    KVAPPOBJECT* object = query ? static_cast<KVAPPOBJECT*>(query) : this;
    const long kind = query ? OBJECT_QUERY : type;
    const char* failure = type == OBJECT_REPORT && !query ? "Error getting report name." : "Error getting form name.";
    KVSTRING chosen(object->GetName());
    long button = MBID_CANCEL;
    const bool stored = object->GetRecNum() != 0;
    if (database->AskObjectName(kind, NAME_MODE_SAVEAS, DLG_OBJECTNAME_YESNO, chosen, &button,
                                stored ? object->GetName() : "") != 0) {
        ShowError(failure);
        return KV_SETERROR(ERR_CANCELED);
    }
    if (button != MBID_YES && button != MBID_OK) return KV_SETERROR(ERR_CANCELED);
    const long wasLocked = object->designLocked;
    if (stored && object->designLocked) {
        database->UnlockObject(object->GetRecNum());
        object->designLocked = 0;
    }
    // A new record under the chosen name; the old one stays as it was.
    object->recordNumber.SetNull();
    long rc = object->name.Str(chosen.Str());
    if (rc == 0) rc = query ? query->Save() : Save();
    if (rc) return rc;
    object->changed = 0;
    if (wasLocked) {
        KVSTRING record;
        if (database->FindObject(kind, object->GetName(), record, 1, 0, DESIGN_LOCK_TIMEOUT) == 0)
            object->designLocked = 1;
        else
            ClearError();
    }
    if (query) {
        title.Str(("Query: " + std::string(query->GetName())).c_str());
        if (frame && frame->hwnd) pm::SetWindowText(frame->hwnd, title.Str());
    } else if (frame && frame->hwnd && title.IsNull()) {
        pm::SetWindowText(frame->hwnd, ("Form: " + std::string(GetName())).c_str());
    }
    return 0;
}

long KVFORM::SwitchToDesign() {
    // A subform asks its parent once its own message is over: the switch
    // deletes it.
    if (parentForm) return parentForm->PostMsg(WM_COMMAND, pm::MPFromShorts(CMD_DESIGN, 0));
    KVAPPOBJECT* target = owner ? owner : this;
    // A table or query already in a designer of its own is brought to the
    // front, and the datasheet closes with its unchanged copy.
    if (target != this && !target->GetChanged())
        if (KVWINDOW* designer = OpenDesignerOf(target)) {
            const HWND client = hwnd;
            if (pm::SendMsg(client, WM_CLOSE, 0, 0) == 0) designer->Activate();
            return 0;
        }
    const long keptChanged = changed;
    if (long rc = PrepareClose(false)) return rc;
    CloseWindows();
    DeleteSubforms();
    long rc = target->Design();
    if (rc) {
        ShowError("Error switching to design view.");
        if (Display() != 0) ShowError("Error displaying form.");
    }
    changed = keptChanged;
    // A datasheet's form is done with once its table or query is in the
    // designer; the caller touches it no more.
    if (rc == 0 && target != this) delete this;
    return 0;
}

long KVFORM::ReopenInView(long newView, const char* failure) {
    const long keptChanged = changed;
    CloseWindows();
    DeleteSubforms();
    const long oldView = view;
    view = newView;
    if (Display() != 0) {
        // The form comes back in the view it had.
        ShowError("%s", failure);
        view = oldView;
        if (Display() != 0) ShowError("Error displaying form.");
    }
    // The switch is no change of the design.
    changed = keptChanged;
    return 0;
}

long KVFORM::SwitchToSpreadsheet() {
    if (parentForm) return parentForm->PostMsg(WM_COMMAND, pm::MPFromShorts(CMD_SPREADSHEET, 0));
    if (view == FORM_VIEW_SPREADSHEET) return 0;
    const long keptChanged = changed;
    if (long rc = PrepareClose(false)) return rc;
    changed = keptChanged;
    return ReopenInView(FORM_VIEW_SPREADSHEET, "Error switching to spreadsheet view.");
}

long KVFORM::SwitchToFormView() {
    if (parentForm || view != FORM_VIEW_SPREADSHEET) return 0;
    // A datasheet's form has no form view of its own.
    if (owner && owner != this) return 0;
    MRESULT saved = 0;
    SendMsg(WM_COMMAND, pm::MPFromShorts(CMD_SAVERECORD, 0), 0, &saved);
    if (saved) return static_cast<long>(saved);
    return ReopenInView(defaultView.Int() == FORM_VIEW_SPREADSHEET ? FORM_VIEW_CONTINUOUS : defaultView.Int(),
                        "Error switching to form view.");
}

// ---------------------------------------------------------------------------
// Painting and messages
// ---------------------------------------------------------------------------

namespace {

void PaintClient(KVFORM* form) {
    RECTL area = {};
    HPS hps = pm::BeginPaint(form->hwnd, &area);
    if (!hps) return;
    KVFORMSECTION* detail = DetailOf(form);
    const long back = detail ? detail->backColor.Int() : SYSCLR_WINDOW;
    FillColorBoxRect(hps, &area, back, back);
    pm::EndPaint(hps);
}

} // namespace

MRESULT KVFORM::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // A subform's messages (its paint, its reload as the master moves) leave
    // the form that holds it the active one, as macros and the menus see it.
    KVFORM* outermost = this;
    while (outermost->parentForm) outermost = outermost->parentForm;
    if (application && msg != WM_DESTROY && application->SetActiveObject(outermost) != 0) ClearError();
    switch (msg) {
    case WM_PAINT: PaintClient(this); return 0;
    case WM_HSCROLL:
        if (view == FORM_VIEW_SPREADSHEET && grid.hwnd) grid.SendMsg(WM_HSCROLL, mp1, mp2);
        return 0;
    case WM_VSCROLL: {
        if (view == FORM_VIEW_SPREADSHEET && grid.hwnd) return grid.SendMsg(WM_VSCROLL, mp1, mp2), 0;
        const USHORT how = pm::HiUShort(mp2);
        const long pos = pm::LoShort(mp2);
        USHORT command = how == SB_LINEUP ? CMD_LINEUP : how == SB_LINEDOWN ? CMD_LINEDOWN
                         : how == SB_PAGEUP ? CMD_PAGEUP : how == SB_PAGEDOWN ? CMD_PAGEDOWN : 0;
        if (command) return WndProc(WM_COMMAND, pm::MPFromShorts(command, 0), 0);
        if (how == SB_SLIDERPOSITION || how == SB_SLIDERTRACK) Report(ScrollTo(pos), "Error scrolling.");
        return 0;
    }
    case WM_ACTIVATE:
        if (mp1 && application && frame && !parentForm) {
            const long type = owner && owner != this && owner->GetType() == OBJECT_TABLE ? WINDOW_TABLEDATASHEET
                              : owner && owner != this && owner->GetType() == OBJECT_QUERY ? WINDOW_QUERYDATASHEET
                              : view == FORM_VIEW_SPREADSHEET                             ? WINDOW_FORMSPREADSHEET
                                                                                          : WINDOW_FORMVIEW;
            if (application->SetWindowType(frame->hwnd, type)) ShowError("Error setting window type.");
        }
        return 0;
    case WM_MOVE:
    case WM_SIZE: {
        // A frame the user moved or sized gives the form its new geometry.
        long x = 0, y = 0, cx = 0, cy = 0, minimized = 0;
        if (windowCreated && frame && !parentForm && frame->QueryPos(&x, &y, &cx, &cy, nullptr, &minimized) == 0 &&
            !minimized) {
            const long units[4] = {PixelsToUnits(x, false), PixelsToUnits(y, true), PixelsToUnits(cx, false),
                                   PixelsToUnits(cy, true)};
            KVNUMBER* fields[4] = {&left, &top, &width, &height};
            const int first = msg == WM_MOVE ? 0 : 2;
            for (int i = first; i < first + 2; ++i)
                if (UnitsToPx(fields[i]->Int(), i % 2 == 1) != (i == 0 ? x : i == 1 ? y : i == 2 ? cx : cy)) {
                    fields[i]->Int(units[i]);
                    changed = 1;
                }
        }
        ClearError();
        if (msg == WM_SIZE) Layout();
        return 0;
    }
    case WM_CREATESUBFORMS: {
        // A subform's window takes the focus when it is made; the user stays
        // on the control the form opened on.
        HWND focus = pm::QueryFocus();
        for (KVGLISTITEM* s = sections.First(); s; s = s->next)
            for (KVGLISTITEM* i = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); i; i = i->next) {
                KVFORMCTL* c = KVLIST<KVFORMCTL>::DataOf(i);
                if (c->Type() != CTL_SUBFORM) continue;
                if (CreateSubformWindow(c) != 0) {
                    ShowError("Error creating subform window '%s'.", c->name.Str());
                    return 0;
                }
            }
        if (focus && pm::IsWindow(focus) && pm::QueryFocus() != focus) pm::SetFocus(focus);
        return 0;
    }
    case WM_CLOSE: {
        if (parentForm) {
            // The parent deletes this subform when it closes.
            KVFORM* parent = parentForm;
            MRESULT reply = 0;
            parent->SendMsg(WM_CLOSE, 0, 0, &reply);
            return reply;
        }
        if (Busy()) {
            // A datasheet is named as the table or query it shows.
            const KVAPPOBJECT* named = owner && owner != this ? owner : this;
            ShowMessageF(MB_OK | MB_WARNING | MB_MOVEABLE, nullptr,
                         "%s '%s' is busy and cannot be closed now.", named->TypeName(), named->GetName());
            return 1;
        }
        if (long rc = Close()) return static_cast<MRESULT>(rc);
        if (designLocked && database && GetRecNum()) {
            database->UnlockObject(GetRecNum());
            designLocked = 0;
        }
        // A datasheet's table or query goes with its window.
        KVAPPOBJECT* shown = owner != this ? owner : nullptr;
        delete this;
        if (shown) {
            if (shown->designLocked && shown->database && shown->GetRecNum())
                shown->database->UnlockObject(shown->GetRecNum());
            shown->designLocked = 0;
            delete shown;
        }
        return 0;
    }
    case WM_COMMAND: {
        const USHORT command = pm::LoUShort(mp1);
        // A datasheet's form may be deleted by the switch: nothing of it is
        // touched afterwards.
        if (command == CMD_DESIGN && !parentForm) {
            SwitchToDesign();
            return 0;
        }
        BUSY busyNow(this);
        if (view == FORM_VIEW_SPREADSHEET && grid.hwnd) {
            // The spreadsheet view runs the commands; saving writes its record.
            if (command == CMD_SAVERECORD) {
                // A cell its rule refused has said why already.
                long rc = grid.CommitCell();
                if (rc == ERR_INVALID_DATA_VALUE) {
                    ClearError();
                    return static_cast<MRESULT>(rc);
                }
                if (rc == 0) rc = grid.UpdateRecord();
                if (rc) ShowError("Error updating record.");
                return static_cast<MRESULT>(rc ? rc : cancelEvent);
            }
            // Closing, saving the design, the switch to the designer and the
            // application's commands are the form's in every view.
            const bool formsOwn = command == CMD_CLOSEFORM || command == CMD_SAVE || command == CMD_SAVEAS ||
                                  command == CMD_DESIGN || command == CMD_SPREADSHEET || command == CMD_FORMVIEW ||
                                  IsApplicationCommand(command);
            if (!formsOwn) return grid.SendMsg(WM_COMMAND, mp1, mp2), 0;
        }
        // The keys that act on the control being edited (Esc, Del and the
        // clipboard keys) come to the form that holds a subform, since its
        // frame has the accelerators: while the user is in the subform and
        // no records of this form are selected, they act in the subform.
        if (command == CMD_UNDO || command == CMD_DELETESELECTION || command == CMD_CUT || command == CMD_COPY ||
            command == CMD_PASTE) {
            if (KVFORM* sub = selStart ? nullptr : SubformIn(activeSection)) {
                MRESULT reply = 0;
                sub->SendMsg(WM_COMMAND, mp1, mp2, &reply);
                return reply;
            }
        }
        switch (command) {
        case CMD_CLOSEFORM: PostMsg(WM_CLOSE); return 0;
        case CMD_NEXTSECTION:
            if (activeSection) Report(activeSection->FocusNextSection(), "Error moving to next section.");
            return 0;
        case CMD_PREVSECTION:
            if (activeSection) Report(activeSection->FocusPrevSection(), "Error moving to previous section.");
            return 0;
        case CMD_TABFORWARD:
            if (activeSection) Report(activeSection->TabForward(), "Error moving to next control from subform.");
            return 0;
        case CMD_TABBACKWARD:
            if (activeSection)
                Report(activeSection->TabBackward(), "Error moving to previous control from subform.");
            return 0;
        case CMD_FIRSTRECORD: Report(FirstRecord(), "Error going to first record"); return 0;
        case CMD_LASTRECORD: Report(LastRecord(), "Error going to last record"); return 0;
        case CMD_NEXTRECORD: Report(NextRecord(), "Error going to next record"); return 0;
        case CMD_PREVRECORD: Report(PreviousRecord(), "Error going to previous record"); return 0;
        case CMD_NEWRECORD: Report(NewRecord(), "Error going to new record"); return 0;
        case CMD_NEXTCONTROL:
        case CMD_PREVCONTROL: {
            // Tab and Shift+Tab come to the form that holds a subform: in the
            // subform the user is in, they move between its own controls.
            KVFORM* sub = SubformIn(activeSection);
            if (sub && sub->view != FORM_VIEW_SPREADSHEET) {
                MRESULT reply = 0;
                sub->SendMsg(WM_COMMAND, mp1, mp2, &reply);
                return reply;
            }
            if (!activeSection) return 0;
            if (command == CMD_NEXTCONTROL) Report(activeSection->NextControl(), "Error moving to next control.");
            else Report(activeSection->PrevControl(), "Error moving to previous control.");
            return 0;
        }
        case CMD_DELETERECORD: Report(DeleteRecord(), "Error deleting record."); return 0;
        case CMD_DELETESELECTION:
            if (selStart)
                Report(DeleteSelectedRecords(), "Error deleting selected records.");
            else
                Report(DeleteControl(), "Error setting control window text.");
            return 0;
        case CMD_SELECTRECORD: Report(SelectRecord(), "Error selecting record."); return 0;
        case CMD_SELECTALL: Report(SelectAllRecords(), "Error selecting all records."); return 0;
        case CMD_FIND:
        case CMD_FINDNEXT:
            if (recordSource && activeSection && activeSection->currentControl) {
                long rc = command == CMD_FIND ? FindDialog() : 0;
                if (!rc) rc = Find(command == CMD_FIND ? 1 : 0);
                Report(rc, "Error performing find.");
            }
            return 0;
        case CMD_SAVERECORD: {
            // The subforms' records first.
            for (KVGLISTITEM* s = sections.First(); s; s = s->next)
                for (KVGLISTITEM* i = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); i; i = i->next) {
                    KVFORM* sub = KVLIST<KVFORMCTL>::DataOf(i)->subform;
                    MRESULT refused = 0;
                    if (sub && sub->hwnd) sub->SendMsg(WM_COMMAND, pm::MPFromShorts(CMD_SAVERECORD, 0), 0, &refused);
                    if (refused) return refused;
                }
            cancelEvent = 0;
            long rc = activeSection ? activeSection->UpdateCurrentControl() : 0;
            if (rc) {
                ShowError("Error validating field.");
                return static_cast<MRESULT>(rc);
            }
            if (cancelEvent) return 1;
            if (modified && (rc = UpdateRecord())) {
                ShowError("Error updating record.");
                return static_cast<MRESULT>(rc);
            }
            return cancelEvent ? 1 : 0;
        }
        case CMD_UNDO: {
            KVFORMCTL* c = activeSection ? activeSection->currentControl : nullptr;
            if (c && c->value && c->savedValue && c->dirty) {
                c->value->Copy(*c->savedValue);
                c->section->updating = 1;
                c->ShowValue();
                c->section->updating = 0;
                c->dirty = 0;
                if (!modified) RunEvent(newRecord ? FORM_EVENT_CANCELINSERT : FORM_EVENT_CANCELUPDATE);
            } else if (modified) {
                RunEvent(newRecord ? FORM_EVENT_CANCELINSERT : FORM_EVENT_CANCELUPDATE);
                if (!cancelEvent) {
                    for (KVGLISTITEM* s = sections.First(); s; s = s->next)
                        for (KVGLISTITEM* i = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); i; i = i->next) {
                            KVFORMCTL* one = KVLIST<KVFORMCTL>::DataOf(i);
                            if (!one->value || !one->savedValue) continue;
                            one->value->Copy(*one->savedValue);
                            one->section->updating = 1;
                            one->ShowValue();
                            one->section->updating = 0;
                            one->dirty = 0;
                        }
                    modified = 0;
                }
            }
            if (!modified && locked && recordSource) {
                if (recordSource->CancelEdit() != 0)
                    ShowError("Error unlocking record.");
                else
                    locked = 0;
            }
            return 0;
        }
        case CMD_REFRESH: Report(Requery(), "Error opening source query."); return 0;
        case CMD_SIZETOFIT:
            if (parentForm) return parentForm->SendMsg(WM_COMMAND, mp1, mp2), 0;
            Report(SizeToFit(), "Error sizing window.");
            return 0;
        case CMD_SAVE:
            if (KVQUERY* query = OwnerQuery(this); query && database) {
                if (query->GetRecNum() == 0) return WndProc(WM_COMMAND, pm::MPFromShorts(CMD_SAVEAS, 0), 0);
                if (query->Save() != 0) {
                    ShowError("Error saving query.");
                    return 1;
                }
                query->SetChanged(0);
                return 0;
            }
            if (type != OBJECT_FORM || !database || (owner && owner != this)) return 0;
            if (GetRecNum() == 0) return WndProc(WM_COMMAND, pm::MPFromShorts(CMD_SAVEAS, 0), 0);
            if (Save() != 0) {
                ShowError("Error saving form.");
                return 1;
            }
            changed = 0;
            return 0;
        case CMD_SAVEAS: {
            if (type != OBJECT_FORM || (owner && owner != this && !OwnerQuery(this))) return 0;
            const long rc = SaveAs();
            if (rc == ERR_CANCELED) {
                ClearError();
                return 1;
            }
            if (rc) ShowError(OwnerQuery(this) ? "Error saving query." : "Error saving form.");
            return rc ? 1 : 0;
        }
        case CMD_DESIGN: SwitchToDesign(); return 0;
        case CMD_SPREADSHEET: SwitchToSpreadsheet(); return 0;
        case CMD_FORMVIEW: SwitchToFormView(); return 0;
        case CMD_CUT:
            if (!selStart) {
                WndProc(WM_COMMAND, pm::MPFromShorts(CMD_COPY, 0), 0);
                WndProc(WM_COMMAND, pm::MPFromShorts(CMD_DELETESELECTION, 0), 0);
            }
            return 0;
        case CMD_COPY: Report(CopyControl(), "Error copying data to clipboard."); return 0;
        case CMD_PASTE: Report(PasteControl(), "Error pasting data from clipboard."); return 0;
        case CMD_LINEUP: Report(ScrollTo(-scrollOffset - kScrollLine), "Error scrolling."); return 0;
        case CMD_LINEDOWN: Report(ScrollTo(-scrollOffset + kScrollLine), "Error scrolling."); return 0;
        case CMD_TOP: Report(ScrollTo(0), "Error scrolling."); return 0;
        case CMD_BOTTOM: Report(ScrollTo(32767), "Error scrolling."); return 0;
        case CMD_PAGEUP:
        case CMD_PAGEDOWN: {
            long extent = 0, visible = 0;
            if (GetScrollExtent(&extent, &visible) == 0)
                Report(ScrollTo(-scrollOffset + (command == CMD_PAGEUP ? -visible : visible)), "Error scrolling.");
            return 0;
        }
        default:
            // The application's own commands go to the database window.
            if (IsApplicationCommand(command) && database && database->dbWindow.hwnd) {
                MRESULT reply = 0;
                database->dbWindow.SendMsg(WM_COMMAND, mp1, mp2, &reply);
                return reply;
            }
            break;
        }
        break;
    }
    default: break;
    }
    return KVWINDOW::WndProc(msg, mp1, mp2);
}
