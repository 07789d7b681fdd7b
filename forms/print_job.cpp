// The print job of reports (forms/printjob.h).  Layer: forms; calls
// platform/gpi and foundation.
#include "forms/printjob.h"

#include <algorithm>
#include <climits>

#include "foundation/errors.h"
#include "platform/gpi/gpierror.h"

namespace {

// Prints a report by laying out its pages one after another and sending those in the chosen range
// to a print queue. PrintReport picks the queue with PrintQueueOf, opens the printer, and has
// ReportPageMetrics turn margins and device limits into the area the KVREPORT engine fills. JOB
// owns the printer's handles, so an early return releases them. Inches gives margins in hundredths
// of an inch, rounded to the nearest: "0.75" is 75, an empty margin counts as one inch (100), and
// a negative one as 0.
long Inches(const KVSTRING& text) {
    if (text.IsNull()) return 100;
    const double v = text.Float();
    return v > 0 ? static_cast<long>(v * 100 + 0.5) : 0;
}

// A gpi failure as the system's error, with the layer's text.
long GpiFailure(long rc, const char* what) {
    std::string text;
    gpi::TakeLastError(&text);
    return SetErrorText("Error %ld %s: %s", rc, what, text.c_str());
}

// The device context, its presentation space and the document, given back
// in reverse on every path: a document not ended is thrown away.
struct JOB {
    HDC dc = nullptr;
    HPS ps = nullptr;
    bool started = false;
    ~JOB() {
        if (started) gpi::AbortDoc(dc);
        if (ps) gpi::DestroyPS(ps);
        if (dc) gpi::CloseDC(dc);
    }
};

} // namespace

// Heights are measured from the bottom edge, and offsets from the corner of the printable area,
// not of the paper. For an 850 by 1100 page with 25 unprintable at left and bottom, 800 by 1050
// printable and margins of 100, l is 100 and r is 750: width 650, xOffset 75; likewise height 900,
// yOffset 75. A margin smaller than the unprintable strip is widened to it.
long ReportPageMetrics(const KVPRINT& settings, const DEVCAPS& caps, REPORTPAGE* out) {
    const long left = Inches(settings.leftMargin), right = Inches(settings.rightMargin);
    const long top = Inches(settings.topMargin), bottom = Inches(settings.bottomMargin);
    // The printable area's edges on the form, and the margins within it.
    const long printTop = caps.unprintableBottom + caps.printableHeight;
    const long printRight = caps.unprintableLeft + caps.printableWidth;
    const long l = std::max(left, caps.unprintableLeft), b = std::max(bottom, caps.unprintableBottom);
    const long r = std::min(caps.pageWidth - right, printRight), t = std::min(caps.pageHeight - top, printTop);
    if (r - l < 10 || t - b < 10) return SetErrorText("The margins leave no room on the page.");
    out->width = r - l;
    out->height = t - b;
    out->xOffset = l - caps.unprintableLeft;
    out->yOffset = b - caps.unprintableBottom;
    return 0;
}

long PrintQueueOf(const KVPRINT& settings, std::string* queue) {
    // The default queue is looked up at each print, so a change of the system's default takes
    // effect without touching the stored queueName.
    if (settings.defaultPrinter.Int() == 1 || settings.queueName.IsNull()) {
        if (long rc = gpi::QueryDefaultQueue(queue)) return GpiFailure(rc, "finding the default print queue");
        return 0;
    }
    *queue = settings.queueName.Str();
    return 0;
}

long PrintReport(KVFORM* report, KVRECORDSOURCE* source, const PRINTCANCELLED& cancelled, uint16_t* jobId,
                 std::string* outputPath) {
    const KVPRINT& settings = report->print;
    DEVOPENDATA data;
    if (long rc = PrintQueueOf(settings, &data.queue)) return rc;
    data.jobProperties = settings.jobProperties;
    data.document = report->name.IsNull() ? "Report" : report->name.Str();
    data.copies = settings.copies.IsNull() ? 1 : std::max(1L, settings.copies.Int());
    JOB job;
    if (long rc = gpi::OpenPrinterDC(data, false, &job.dc)) return GpiFailure(rc, "opening the printer");
    DEVCAPS caps = {};
    if (long rc = gpi::QueryDeviceCaps(job.dc, &caps)) return GpiFailure(rc, "querying the printer");
    REPORTPAGE page = {};
    if (long rc = ReportPageMetrics(settings, caps, &page)) return rc;
    job.ps = gpi::CreatePrinterPS(job.dc);
    if (!job.ps) return GpiFailure(gpi::GPIERR_OUT_OF_MEMORY, "making the printer's page");
    // Pages outside the range are laid out on a recording nobody keeps.
    HRECORDING scratch = gpi::CreateRecording(page.width, page.height);
    HPS scratchPs = scratch ? gpi::CreateRecordingPS(scratch, caps.fontResolutionX, caps.fontResolutionY) : nullptr;
    // The scratch handles are not part of JOB, so they are freed by hand, here and after the loop;
    // a return added in between would leak them.
    if (!scratchPs) {
        if (scratch) gpi::DestroyRecording(scratch);
        return KV_SETERROR(99);
    }
    KVPSCANVAS printer(job.ps), skipped(scratchPs);
    printer.SetBlankPaper(true);
    // A From below 1 starts at page 1, and an empty To runs until the engine is complete. The
    // stored numbers count only while range is 1.
    const long from = settings.range.Int() == 1 ? std::max(1L, settings.from.Int()) : 1;
    const long to = settings.range.Int() == 1 && !settings.to.IsNull() ? settings.to.Int() : LONG_MAX;
    KVREPORT engine(report, source);
    engine.SetPage(page.width, page.height, page.xOffset, page.yOffset);
    // The first pass draws on the scratch canvas and runs before StartDoc, so if it fails no
    // document has been started.
    long rc = engine.RunPass1(&skipped);
    if (rc == 0 && (rc = gpi::StartDoc(job.dc, data.document)) != 0) rc = GpiFailure(rc, "starting the document");
    if (rc == 0) job.started = true;
    long printed = 0;
    for (engine.pageNumber = 1; rc == 0 && engine.pageNumber <= to; ++engine.pageNumber) {
        if (cancelled && cancelled(engine.pageNumber)) {
            rc = KV_SETERROR(ERR_CANCELED);
            break;
        }
        const bool wanted = engine.pageNumber >= from;
        // A frame break goes between two printed pages, so it depends on printed and not on the
        // page number. For the range 3 to 4, pages 1 and 2 go to the scratch canvas, page 3 needs
        // no break and page 4 gets one.
        if (wanted && printed > 0 && (rc = gpi::NewFrame(job.dc)) != 0) {
            rc = GpiFailure(rc, "starting a page");
            break;
        }
        gpi::ClearRecording(scratch);
        printer.StartPage();
        rc = engine.ProducePage(wanted ? &printer : &skipped);
        if (rc == 0 && wanted) ++printed;
        if (rc == 0 && engine.Complete()) break;
    }
    engine.EndReport();
    gpi::DestroyPS(scratchPs);
    gpi::DestroyRecording(scratch);
    // Reached, for example, when From is 9 and the report ends on page 5. The document is already
    // started by then, and returning with started still set makes JOB abort it.
    if (rc == 0 && printed == 0) rc = SetErrorText("There are no pages to print in the range %ld to %ld.", from, to);
    if (rc) return rc;
    // Cleared before EndDoc so that the destructor does not abort a document already handed over,
    // even when EndDoc fails.
    job.started = false;
    uint16_t id = 0;
    if (long end = gpi::EndDoc(job.dc, &id, outputPath)) return GpiFailure(end, "handing the document to its queue");
    if (jobId) *jobId = id;
    return 0;
}
