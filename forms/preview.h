// The print preview of a report: a frame window whose client shows the
// current page as the printer would print it, one pel for each hundredth
// of an inch, with page navigation ("<<", "<", ">", ">>"), the page number,
// and scrolling by the keys of accelerator table 110.  Layer: forms; calls
// the report engine, the print job, foundation and platform/gpi.
//
// Pages are produced by the report engine onto a recording, which painting
// replays; going back produces the report again from page 1 (the engine
// runs forward only).  A report whose queue cannot be reached previews on
// Letter paper.
//
// Commands (WM_COMMAND): 176 "<", 177 ">", 178 "<<", 179 ">>", 166 to 175
// the scrolling keys, 121 Print (the Print dialog, then the report printed
// as its settings say; a failure is shown, Cancel prints nothing), 113
// Close preview, 122 Print Setup (a confirmed setup marks the report
// changed; the page shown keeps its layout), 182
// Save (Save As for a report not stored yet), 183 Save As, 278 Cancel (back
// to the designer when the report is held for design, else as closing).
// Closing and Cancel first offer a changed design for saving ("Save report
// '%s'?"); Cancel there keeps the preview open.  The application's commands
// (IsApplicationCommand: New, Run macro, Exit, Tile, Cascade, help,
// Connect) go to the database window.
//
// While the preview is active its window type is the print preview's
// (KVAPP::SetWindowType, 112): the main frame shows its menu bar (File:
// New, Save, Save As, Print, Print setup, Connect, Run macro, Close
// preview, Exit; Window; Help), whose commands reach this window, its keys
// (accelerator table 110) and its tools (Print, Setup, Cancel); the report
// is the active object.
//
// The page entry (156) takes a page number: while it has the focus the
// frame's keys are accelerator table 111, Enter or Tab (180) going to the
// page typed (page 1 for 0 or no number, the last for one beyond it), Esc
// (181) showing the current page's number again; both give the focus back
// to the preview.
// The page shows in the client area that the navigation row (along the
// bottom) and the vertical scroll bar (along the right) leave, and is
// clipped to it; the corner below the scroll bar stays background.  The
// scroll bars move the page as the scrolling keys do, a page at a time by
// that area's size; one is disabled while the page fits across (or down)
// that area.
#pragma once

#include <memory>

#include "foundation/button.h"
#include "platform/pm/accel.h"
#include "foundation/window.h"
#include "forms/printjob.h"
#include "forms/report.h"

// Preview commands.
constexpr unsigned short PREVIEW_CMD_CLOSE = 113;
constexpr unsigned short PREVIEW_CMD_PRINT = 121;
constexpr unsigned short PREVIEW_CMD_UP = 166;
constexpr unsigned short PREVIEW_CMD_DOWN = 167;
constexpr unsigned short PREVIEW_CMD_LEFT = 168;
constexpr unsigned short PREVIEW_CMD_RIGHT = 169;
constexpr unsigned short PREVIEW_CMD_TOP = 170;
constexpr unsigned short PREVIEW_CMD_LEFTEDGE = 172;
constexpr unsigned short PREVIEW_CMD_PAGEUP = 174;
constexpr unsigned short PREVIEW_CMD_PAGEDOWN = 175;
constexpr unsigned short PREVIEW_CMD_PREVIOUS = 176;
constexpr unsigned short PREVIEW_CMD_NEXT = 177;
constexpr unsigned short PREVIEW_CMD_FIRST = 178;
constexpr unsigned short PREVIEW_CMD_LAST = 179;
constexpr unsigned short PREVIEW_CMD_SETUP = 122;
constexpr unsigned short PREVIEW_CMD_SAVE = 182;
constexpr unsigned short PREVIEW_CMD_SAVEAS = 183;
constexpr unsigned short PREVIEW_CMD_CANCEL = 278;
constexpr unsigned short PREVIEW_ID_PAGEENTRY = 156;
constexpr unsigned short PREVIEW_CMD_GOTOTYPED = 180;
constexpr unsigned short PREVIEW_CMD_RESTOREPAGE = 181;

class KVPREVIEWWINDOW : public KVWINDOW {
public:
    // The preview of report over source (null: the report has no Source),
    // in parent.  Neither is owned; both must outlive the window.  Renders
    // page 1; a failure there leaves no window.
    static long Open(KVFORM* report, KVRECORDSOURCE* source, HWND parent, KVPREVIEWWINDOW** out);
    ~KVPREVIEWWINDOW() override;

    // Makes page n current: page 1 again when n lies before the current
    // page, then the following pages up to n or the last.
    long GotoPage(long n);
    // Produces page n onto the recording (n is the current or the next).
    long RenderPreviewPage(long n);
    long Layout();
    MRESULT WndProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    long CurrentPage() const { return pageNumber; }
    bool LastPage() const { return engine && engine->Complete(); }
    // The current page's recording (what the printer would print there).
    HRECORDING PageRecording() const { return recording; }

    // The window deletes these when it closes (PreviewForm's report and
    // source).
    bool ownsReport = false;
    std::unique_ptr<KVRECORDSOURCE> ownedSource;

    long pageX = 25;     // the page's top-left corner in the page area, pels from its top-left
    long pageY = 25;
    // Where the page shows: the client less the navigation row and the
    // vertical scroll bar (window coordinates, inclusive corners; empty
    // when the client is smaller than those).
    RECTL PageArea();

private:
    KVPREVIEWWINDOW() = default;
    long Paint();
    long ScrollTo(long x, long y);
    // The scroll bars for the page's place; a page that fits goes back to 25.
    void UpdateScrollBars();
    void Scrolled(bool vertical, MPARAM mp2);
    long Command(unsigned short command);
    // Save (182) and Save As (183); their failures are shown.
    long SaveReport(bool asNew);
    // A changed design offered for saving; false keeps the preview open.
    bool OfferSave();
    // Ends the preview: the run and the window go, then the report returns
    // to its designer (toDesign, when held for design) or, when the window
    // owns it, its design lock is given up and it is deleted.  this is gone
    // on return.
    void Finish(bool toDesign);

    KVFORM* report = nullptr;
    KVRECORDSOURCE* source = nullptr;
    std::unique_ptr<KVREPORT> engine;
    DEVCAPS caps = {};
    REPORTPAGE page = {};
    HRECORDING recording = nullptr;
    HPS recordingPs = nullptr;
    std::unique_ptr<KVPSCANVAS> canvas;
    long pageNumber = 0;
    KVBUTTON buttons[4];    // "<<", "<", ">", ">>"
    KVWINDOW pageLabel;     // "Page:"
    KVWINDOW pageEntry;     // the page number, typed
    KVWINDOW hScroll;
    KVWINDOW vScroll;
    HACCEL entryKeys = 0;   // table 111 while the entry has the focus
    HACCEL frameKeys = 0;   // the frame's table it replaced
};
