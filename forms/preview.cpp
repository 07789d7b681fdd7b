// The print preview window (forms/preview.h).  Layer: forms; calls the
// report engine, foundation, platform/pm and platform/gpi.
#include "forms/preview.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpierror.h"
#include "platform/pm/controls.h"
#include "platform/pm/accel.h"
#include "platform/pm/entryfield.h"
#include "platform/pm/frame.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/scrollbar.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmclasses.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/static.h"
#include "shell/database.h"
#include "shell/tabulyst.h"

namespace {

// Layout places the buttons with these sizes, and PageArea keeps the bottom kRowHeight pels free
// for the row, so a change here moves both together.
constexpr long kButtonWidth = 30;
constexpr long kRowHeight = 22;
constexpr int32_t kShadow = 8;

// One navigation button: its label and the command its press sends to WndProc as WM_COMMAND.
struct NAV {
    const char* text;
    unsigned short command;
};
// The order matters to Layout, which puts the first two left of the page number and the last two
// right of it.
constexpr NAV kNav[4] = {{"<<", PREVIEW_CMD_FIRST}, {"<", PREVIEW_CMD_PREVIOUS}, {">", PREVIEW_CMD_NEXT},
                         {">>", PREVIEW_CMD_LAST}};

// Letter paper with a quarter inch the printer cannot reach, for a report
// whose queue is not there.
DEVCAPS LetterCaps() {
    DEVCAPS caps = {};
    caps.pageWidth = 850;
    caps.pageHeight = 1100;
    // Only the left and bottom margins are stored; the others follow from the sizes: 850 - 25 -
    // 800 = 25 on the right and 1100 - 25 - 1050 = 25 at the top.
    caps.unprintableLeft = caps.unprintableBottom = 25;
    caps.printableWidth = 800;
    caps.printableHeight = 1050;
    caps.resolutionX = caps.resolutionY = 100;
    caps.fontResolutionX = caps.fontResolutionY = 100;
    return caps;
}

} // namespace

// Works in a fixed order: page metrics, recording, engine, first pass, page 1, and only then the
// frame and its controls. Until release() the unique_ptr owns the half-built window, so an early
// return runs the destructor, which copes with the parts not made yet.
long KVPREVIEWWINDOW::Open(KVFORM* report, KVRECORDSOURCE* source, HWND parent, KVPREVIEWWINDOW** out) {
    *out = nullptr;
    std::unique_ptr<KVPREVIEWWINDOW> w(new KVPREVIEWWINDOW());
    w->report = report;
    w->source = source;
    // The page as the report's printer has it.
    DEVOPENDATA data;
    HDC dc = nullptr;
    // Set first, so that a queue or printer context that cannot be had leaves the Letter values
    // standing.
    w->caps = LetterCaps();
    if (PrintQueueOf(report->print, &data.queue) == 0) {
        data.jobProperties = report->print.jobProperties;
        if (gpi::OpenPrinterDC(data, true, &dc) == 0) {
            gpi::QueryDeviceCaps(dc, &w->caps);
            gpi::CloseDC(dc);
        }
    }
    // An unreachable printer is no failure here, so whatever error the attempt left behind is
    // dropped before the steps whose errors do count.
    ClearError();
    gpi::TakeLastError();
    if (long rc = ReportPageMetrics(report->print, w->caps, &w->page)) return rc;
    w->recording = gpi::CreateRecording(w->caps.printableWidth, w->caps.printableHeight);
    if (w->recording)
        w->recordingPs = gpi::CreateRecordingPS(w->recording, w->caps.fontResolutionX, w->caps.fontResolutionY);
    // Catches both failures: without a recording no presentation space is tried, and recordingPs
    // stays null.
    if (!w->recordingPs) return KV_SETERROR(99);
    w->canvas = std::make_unique<KVPSCANVAS>(w->recordingPs);
    w->engine = std::make_unique<KVREPORT>(report, source);
    w->engine->SetPage(w->page.width, w->page.height, w->page.xOffset, w->page.yOffset);
    if (long rc = w->engine->RunPass1(w->canvas.get())) return rc;
    // The window does not exist yet, so this only fills the recording; the page entry is created
    // below with the text "1" to match.
    if (long rc = w->RenderPreviewPage(1)) return rc;
    const std::string title = std::string("Preview: ") + report->GetName();
    long x = 10, y = 10, cx = 640, cy = 480;
    if (application) application->NextWindowPos(&x, &y, &cx, &cy);
    // WS_CLIPCHILDREN keeps the background fill in Paint off the buttons, the entry and the scroll
    // bars.
    long rc = w->CreateStdWindow(parent, WS_CLIPCHILDREN,
                                 FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON, nullptr,
                                 title.c_str(), WS_VISIBLE | WS_CLIPCHILDREN, x, y, cx, cy);
    // From here on the first failure makes the remaining steps fall through to the return of rc.
    for (int i = 0; i < 4 && rc == 0; ++i)
        rc = w->buttons[i].CreateChild(w->hwnd, kNav[i].text, WS_VISIBLE, 0, 0, kButtonWidth, kRowHeight,
                                       kNav[i].command, w->hwnd);
    if (rc == 0)
        rc = w->pageLabel.Create(w->hwnd, WC_STATIC, "Page:", WS_VISIBLE | SS_TEXT | SS_VCENTER | SS_CENTER, 0, 0,
                                 50, kRowHeight, 0, w->hwnd);
    if (rc == 0)
        rc = w->pageEntry.Create(w->hwnd, WC_ENTRYFIELD, "1", WS_VISIBLE | ES_MARGIN, 0, 0, 50, kRowHeight,
                                 PREVIEW_ID_PAGEENTRY, w->hwnd);
    if (rc == 0) rc = w->hScroll.Create(w->hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 10, 10, 0, w->hwnd);
    if (rc == 0) rc = w->vScroll.Create(w->hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 10, 10, 0, w->hwnd);
    static const char kFont[] = "8.Helv";
    for (int i = 0; i < 4 && rc == 0; ++i) rc = w->buttons[i].SetPresParam(PP_FONTNAMESIZE, sizeof kFont, kFont);
    if (rc == 0) rc = w->pageLabel.SetPresParam(PP_FONTNAMESIZE, sizeof kFont, kFont);
    if (rc == 0) rc = w->pageEntry.SetPresParam(PP_FONTNAMESIZE, sizeof kFont, kFont);
    if (rc == 0) rc = w->Layout();
    if (rc == 0) rc = w->frame->Show();
    if (rc == 0) rc = w->frame->Activate();
    if (rc) return rc;
    *out = w.release();
    return 0;
}

// The run is ended while the report and its rows still exist, which is why Finish keeps both until
// after the delete. The presentation space goes before the recording it draws on.
KVPREVIEWWINDOW::~KVPREVIEWWINDOW() {
    for (KVBUTTON& b : buttons) b.Destroy();
    pageLabel.Destroy();
    pageEntry.Destroy();
    hScroll.Destroy();
    vScroll.Destroy();
    if (entryKeys) pm::DestroyAccelTable(entryKeys);
    if (engine) engine->EndReport();
    if (recordingPs) gpi::DestroyPS(recordingPs);
    if (recording) gpi::DestroyRecording(recording);
}

// Empties the recording, draws one page on it and repaints. pageNumber changes only once the page
// has been produced, so GotoPage can rely on it when it steps on from there.
long KVPREVIEWWINDOW::RenderPreviewPage(long n) {
    engine->pageNumber = n;
    if (long rc = gpi::ClearRecording(recording)) return rc;
    gpi::ResetPS(recordingPs);
    canvas = std::make_unique<KVPSCANVAS>(recordingPs);   // ResetPS dropped the fonts
    if (long rc = engine->ProducePage(canvas.get())) return rc;
    pageNumber = n;
    // False for the page that Open produces before it creates the window.
    if (hwnd) {
        pageEntry.SetText(std::to_string(n).c_str());
        Invalidate();
    }
    return 0;
}

// Every page on the way is produced, each replacing the one before on the recording. From page 5
// to page 3 it produces 1, 2 and 3; from page 5 to page 8 of a six-page report it produces 6 and
// stops there.
long KVPREVIEWWINDOW::GotoPage(long n) {
    n = std::max(1L, n);
    // A pageNumber of 0 means that no page is valid, as after printing; n is at least 1, so it
    // cannot equal 0 and page 1 is always produced.
    if (n <= pageNumber || pageNumber == 0) {
        if (n == pageNumber) return 0;
        if (long rc = RenderPreviewPage(1)) return rc;
    }
    while (pageNumber < n && !engine->Complete())
        if (long rc = RenderPreviewPage(pageNumber + 1)) return rc;
    return 0;
}

long KVPREVIEWWINDOW::Layout() {
    if (!pageLabel.hwnd) return 0;   // WM_SIZE of the creation, before the children
    long cx = 0, cy = 0;
    if (long rc = GetWidth(&cx)) return rc;
    if (long rc = GetHeight(&cy)) return rc;
    // SetPos is given y from the top down here, whereas PageArea and Paint count from the bottom
    // up.
    const long top = cy - kRowHeight;   // the navigation row along the bottom
    long rc = buttons[0].SetPos(0, top, kButtonWidth, kRowHeight);
    if (rc == 0) rc = buttons[1].SetPos(kButtonWidth, top, kButtonWidth, kRowHeight);
    if (rc == 0) rc = pageLabel.SetPos(2 * kButtonWidth, top, 50, kRowHeight);
    if (rc == 0) rc = pageEntry.SetPos(2 * kButtonWidth + 50, top, 50, kRowHeight);
    if (rc == 0) rc = buttons[2].SetPos(2 * kButtonWidth + 100, top, kButtonWidth, kRowHeight);
    if (rc == 0) rc = buttons[3].SetPos(3 * kButtonWidth + 100, top, kButtonWidth, kRowHeight);
    const long sw = pm::QuerySysValue(SV_CXVSCROLL);
    // The row's parts end at 4 * 30 + 100 = 220: four buttons, and 50 each for the label and the
    // entry. The horizontal bar takes what is left, down to no width in a narrow window.
    const long scrollX = 4 * kButtonWidth + 100;
    if (rc == 0) rc = hScroll.SetPos(scrollX, top, std::max(0L, cx - sw - scrollX), kRowHeight);
    if (rc == 0) rc = vScroll.SetPos(cx - sw, 0, sw, std::max(0L, top));
    if (rc) ShowError("Error resizing print preview window.");
    else UpdateScrollBars();
    return rc;
}

// The corners are inclusive, hence the + 1 wherever a size is taken. With a 640 by 480 client and
// a bar 20 wide the area is x 0 to 619 and y 22 to 479, thus 620 by 458. In a client too small for
// it the far corner lands one below the near one, which gives size 0.
RECTL KVPREVIEWWINDOW::PageArea() {
    long cx = 0, cy = 0;
    GetWidth(&cx);
    GetHeight(&cy);
    const long right = std::max(0L, cx - pm::QuerySysValue(SV_CXVSCROLL));
    return RECTL{0, static_cast<int32_t>(std::min(cy, kRowHeight)), static_cast<int32_t>(right - 1),
                 static_cast<int32_t>(cy - 1)};
}

void KVPREVIEWWINDOW::UpdateScrollBars() {
    if (!hScroll.hwnd || !vScroll.hwnd) return;
    const RECTL area = PageArea();
    const long visibleX = std::max(0, area.xRight - area.xLeft + 1);
    const long visibleY = std::max(0, area.yTop - area.yBottom + 1);
    // at is pageX or pageY itself, so a page that fits is moved back to its start here. Fitting
    // includes the 25 pel gap before the page: a page 850 wide needs 875 visible.
    const auto update = [](KVWINDOW& bar, long visible, long size, long& at) {
        if (visible >= size + 25) {
            at = 25;
            bar.Disable();
            return;
        }
        // The slider runs opposite to the page's place: at 25 gives position 0, and the far limit
        // of ScrollTo, 25 - size, gives position size. Scrolled turns this round again.
        bar.SendMsg(SBM_SETSCROLLBAR, pm::MPFromLong(25 - at), pm::MPFromShorts(0, static_cast<int>(size)));
        bar.SendMsg(SBM_SETTHUMBSIZE, pm::MPFromShorts(static_cast<int>(visible), static_cast<int>(size)), 0);
        bar.Enable();
    };
    update(hScroll, visibleX, caps.pageWidth, pageX);
    update(vScroll, visibleY, caps.pageHeight, pageY);
}

// Turns a scroll bar notification into a new page corner. Moving up or left raises the coordinate,
// since the page itself then moves down or right; ScrollTo does the limiting. In Presentation
// Manager the left and right codes equal the up and down ones, so one switch serves both bars.
void KVPREVIEWWINDOW::Scrolled(bool vertical, MPARAM mp2) {
    const RECTL area = PageArea();
    long& at = vertical ? pageY : pageX;
    const long page = vertical ? area.yTop - area.yBottom + 1 : area.xRight - area.xLeft + 1;
    long to = at;
    switch (pm::HiUShort(mp2)) {
    case SB_LINEUP: to = at + 25; break;
    case SB_LINEDOWN: to = at - 25; break;
    case SB_PAGEUP: to = at + page; break;
    case SB_PAGEDOWN: to = at - page; break;
    case SB_SLIDERTRACK:
    // The inverse of the position set in UpdateScrollBars: slider 100 puts the corner at 25 - 100
    // = -75.
    case SB_SLIDERPOSITION: to = 25 - pm::LoShort(mp2); break;
    default: return;
    }
    if (vertical) ScrollTo(pageX, to);
    else ScrollTo(to, pageY);
}

// Replays the recording without running the engine, so a repaint never changes the page or the
// engine's place in the report.
long KVPREVIEWWINDOW::Paint() {
    RECTL area = {};
    HPS hps = pm::BeginPaint(hwnd, &area);
    if (!hps) return 0;
    // Done before clipping, so that the corner outside the page area gets its background too.
    FillColorBoxRect(hps, &area, CLR_PALEGRAY, CLR_PALEGRAY);
    const RECTL shown = PageArea();
    if (shown.xRight < shown.xLeft || shown.yTop < shown.yBottom) {
        // BeginPaint has to be matched by EndPaint on this way out as well.
        pm::EndPaint(hps);
        return 0;
    }
    gpi::IntersectClipRect(hps, shown);
    // The page (window coordinates grow upwards from the client's bottom).
    const long pageTop = shown.yTop + 1 - pageY;
    const RECTL paper = {static_cast<int32_t>(pageX), static_cast<int32_t>(pageTop - caps.pageHeight),
                         static_cast<int32_t>(pageX + caps.pageWidth), static_cast<int32_t>(pageTop)};
    const RECTL right = {paper.xRight, paper.yBottom - kShadow, paper.xRight + kShadow, paper.yTop - kShadow};
    const RECTL below = {paper.xLeft + kShadow, paper.yBottom - kShadow, paper.xRight + kShadow, paper.yBottom};
    gpi::FillRect(hps, right, CLR_DARKGRAY);
    gpi::FillRect(hps, below, CLR_DARKGRAY);
    gpi::FillRect(hps, paper, CLR_WHITE);
    // The recording holds only the printable part, so its origin is moved in from the paper's
    // lower left corner by the margins the printer cannot reach.
    const POINTL at = {static_cast<int32_t>(pageX + caps.unprintableLeft),
                       static_cast<int32_t>(paper.yBottom + caps.unprintableBottom)};
    gpi::DrawRecording(hps, recording, at, 1.0);
    pm::EndPaint(hps);
    return 0;
}

// At the far limit 25 pels of the paper stay in view: a page 850 wide moves between -825 and 25.
// UpdateScrollBars may then still set a coordinate back to 25, so the repaint comes after it.
long KVPREVIEWWINDOW::ScrollTo(long x, long y) {
    pageX = std::clamp(x, 25 - caps.pageWidth, 25L);
    pageY = std::clamp(y, 25 - caps.pageHeight, 25L);
    UpdateScrollBars();
    return Invalidate();
}

// A nonzero result makes WndProc show a message, so the cases that show their own failures return
// 0, except printing, which WndProc leaves out.
long KVPREVIEWWINDOW::Command(unsigned short command) {
    const RECTL area = PageArea();
    const long cy = area.yTop - area.yBottom + 1;
    switch (command) {
    // Posted, not carried out here, because closing deletes this object while the command would
    // still be running in it.
    case PREVIEW_CMD_CLOSE: return PostMsg(WM_CLOSE);
    case PREVIEW_CMD_UP: return ScrollTo(pageX, pageY + 25);
    case PREVIEW_CMD_DOWN: return ScrollTo(pageX, pageY - 25);
    case PREVIEW_CMD_LEFT: return ScrollTo(pageX + 25, pageY);
    case PREVIEW_CMD_RIGHT: return ScrollTo(pageX - 25, pageY);
    case PREVIEW_CMD_TOP: return ScrollTo(pageX, 25);
    case PREVIEW_CMD_LEFTEDGE: return ScrollTo(25, pageY);
    case PREVIEW_CMD_PAGEUP: return ScrollTo(pageX, pageY + cy);
    case PREVIEW_CMD_PAGEDOWN: return ScrollTo(pageX, pageY - cy);
    case PREVIEW_CMD_PREVIOUS: return pageNumber > 1 ? GotoPage(pageNumber - 1) : 0;
    // The next page follows directly from the engine's place, so nothing has to be produced again.
    case PREVIEW_CMD_NEXT: return engine->Complete() ? 0 : RenderPreviewPage(pageNumber + 1);
    case PREVIEW_CMD_FIRST: return pageNumber != 1 ? GotoPage(1) : 0;
    // A number no report reaches; the loop in GotoPage ends when the engine is complete.
    case PREVIEW_CMD_LAST: return GotoPage(LONG_MAX);
    case PREVIEW_CMD_PRINT: {
        // The print job runs its own pass over the rows; the preview's page
        // is produced again afterwards.
        const long shown = pageNumber;
        long rc = PrintReport(report, source, {}, nullptr, nullptr);
        if (rc) ShowError("Error printing report.");
        long back = engine->RunPass1(canvas.get());
        // Without this GotoPage would find page shown already current and return at once, although
        // the engine stands at the start again. For page 4 it now produces pages 1 to 4.
        pageNumber = 0;
        if (back == 0) back = GotoPage(shown);
        return rc ? rc : back;
    }
    case PREVIEW_CMD_SETUP: {
        const long rc = report->print.SetupDialog();
        // Makes OfferSave ask about the new setup when the preview ends.
        if (rc == 0) report->changed = 1;
        else if (rc == ERR_CANCELED) ClearError();
        else ShowError("Error opening print setup dialog.");
        return 0;
    }
    case PREVIEW_CMD_GOTOTYPED: {
        char typed[32] = "";
        pm::QueryWindowText(pageEntry.hwnd, sizeof typed, typed);
        // Text that is no number gives 0, which GotoPage raises to 1.
        const long n = std::atol(typed);
        const long rc = n != pageNumber ? GotoPage(n) : 0;
        // Shows the page really reached: 99 typed in a six-page report becomes 6.
        pageEntry.SetText(std::to_string(pageNumber).c_str());
        // Taking the focus from the entry also brings EN_KILLFOCUS, on which WndProc gives the
        // frame its own keys back.
        pm::SetFocus(hwnd);
        return rc;
    }
    case PREVIEW_CMD_RESTOREPAGE:
        pageEntry.SetText(std::to_string(pageNumber).c_str());
        pm::SetFocus(hwnd);
        return 0;
    case PREVIEW_CMD_SAVE: return SaveReport(false), 0;
    case PREVIEW_CMD_SAVEAS: return SaveReport(true), 0;
    default: return 0;
    }
}

long KVPREVIEWWINDOW::SaveReport(bool asNew) {
    long rc = 0;
    // Record number 0 marks a report not stored yet, which needs a name first.
    if (asNew || report->GetRecNum() == 0) {
        rc = report->SaveAs();
        if (rc == ERR_CANCELED) return rc;
    } else {
        rc = report->Save();
        if (rc == 0) report->changed = 0;
    }
    if (rc) ShowError("Error saving report.");
    return rc;
}

// True lets the preview end. Answering No does so too and leaves the report marked as changed; a
// save that fails or is canceled keeps the preview open.
bool KVPREVIEWWINDOW::OfferSave() {
    if (!report->changed) return true;
    const ULONG answer = ShowMessageF(MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE, "Save", "Save report '%s'?",
                                      report->GetName());
    if (answer == MBID_CANCEL) return false;
    if (answer == MBID_YES && SaveReport(false) != 0) {
        ClearError();
        return false;
    }
    return true;
}

// What is needed later is copied to locals first, because no member can be used after the delete.
// The callers in WndProc return at once for the same reason.
void KVPREVIEWWINDOW::Finish(bool toDesign) {
    KVFORM* shown = report;
    const bool owned = ownsReport;
    // Moved out so that the rows outlive the destructor, whose EndReport still belongs to the run
    // over them.
    std::unique_ptr<KVRECORDSOURCE> rows = std::move(ownedSource);
    delete this;   // the run ends before its report and rows go
    rows.reset();
    if (toDesign && shown->designLocked) {
        // Once the designer has opened, the report is in use there and must not be deleted; if it
        // fails to open, the report is treated as on closing.
        if (shown->Design() == 0) return;
        ShowError("Error opening report designer.");
    }
    if (!owned) return;
    // The lock is released while the report can still give its database and record number; a
    // report never stored has no record to unlock.
    if (shown->designLocked && shown->GetRecNum() != 0 && shown->GetDatabase()) {
        shown->GetDatabase()->UnlockObject(shown->GetRecNum());
        shown->designLocked = 0;
    }
    delete shown;
}

MRESULT KVPREVIEWWINDOW::WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    case WM_SIZE: Layout(); return 0;
    case WM_HSCROLL: Scrolled(false, mp2); return 0;
    case WM_VSCROLL: Scrolled(true, mp2); return 0;
    case WM_CONTROL:
        if (pm::LoUShort(mp1) == PREVIEW_ID_PAGEENTRY && frame && frame->hwnd) {
            // The entry's own keys while it has the focus.
            if (pm::HiUShort(mp1) == EN_SETFOCUS) {
                // Loaded the first time the entry gets the focus and kept until the destructor.
                if (!entryKeys) entryKeys = pm::LoadAccelTable(0, 111);
                // Saved at each focus change, before the swap, so that losing the focus restores
                // exactly the table that was in force.
                frameKeys = pm::QueryAccelTable(frame->hwnd);
                if (entryKeys) pm::SetAccelTable(entryKeys, frame->hwnd);
            } else if (pm::HiUShort(mp1) == EN_KILLFOCUS) {
                pm::SetAccelTable(frameKeys, frame->hwnd);
            }
            return 0;
        }
        return KVWINDOW::WndProc(msg, mp1, mp2);
    case WM_COMMAND: {
        if (pm::LoUShort(mp1) == PREVIEW_CMD_CANCEL) {
            if (OfferSave()) Finish(true);
            return 0;
        }
        const long rc = Command(pm::LoUShort(mp1));
        if (rc && pm::LoUShort(mp1) != PREVIEW_CMD_PRINT) ShowError("Error showing the page.");
        return static_cast<MRESULT>(rc);
    }
    // The message is not passed on to the base class: either Finish has already deleted the window
    // or the user chose to keep it.
    case WM_CLOSE:
        if (OfferSave()) Finish(false);
        return 0;
    default: return KVWINDOW::WndProc(msg, mp1, mp2);
    }
}


// The form and rows are handed to the window only after Open succeeds. On an earlier failure the
// rows are freed here and the form stays with the caller.
long PreviewForm(KVFORM* form) {
    if (long rc = RequirePrintable(form)) return rc;
    std::unique_ptr<KVRECORDSOURCE> rows;
    if (long rc = OpenReportSource(form, &rows)) return rc;
    KVPREVIEWWINDOW* window = nullptr;
    if (long rc = KVPREVIEWWINDOW::Open(form, rows.get(), application ? application->hwnd : HWND_DESKTOP, &window))
        return rc;
    window->ownedSource = std::move(rows);
    window->ownsReport = true;
    return 0;
}
