// Printing a report: the page metrics of a device and the print job that
// lays the report out onto a printer's pages.  Layer: forms; calls
// platform/gpi (printer device contexts) and the report engine.
//
// The job honours the report's print settings (forms/print.h): its queue
// (the system's current default for the Default printer), job properties,
// margins, the page range and the copies.  Pages before the range are laid
// out but not printed, so that totals and page numbers stay right.  A job
// that fails or is cancelled throws its document away: nothing half made
// reaches the queue.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/form.h"
#include "forms/report.h"
#include "platform/gpi/gpiprint.h"

// Asked before each page is produced (its number); true cancels the job.
using PRINTCANCELLED = std::function<bool(long page)>;

// Where a report is drawn on a device page: the printable area less the
// margins (inches), in hundredths of an inch.
struct REPORTPAGE {
    long width;
    long height;
    long xOffset;
    long yOffset;
};
long ReportPageMetrics(const KVPRINT& settings, const DEVCAPS& caps, REPORTPAGE* out);

// The queue a print goes to: the named one, or for the Default printer the
// system's default queue now.
long PrintQueueOf(const KVPRINT& settings, std::string* queue);

// Prints the report over its open record source (null: none) as its print
// settings say.  cancelled may be empty.  The queue's job number and, for
// the directory queue, the file written come back in jobId and outputPath
// (either may be null).  96 when the job was cancelled.
long PrintReport(KVFORM* report, KVRECORDSOURCE* source, const PRINTCANCELLED& cancelled, uint16_t* jobId,
                 std::string* outputPath);

// The commands of KVFORMVIEWS for reports.  PreviewForm opens the record
// source of the report's Source and the preview window in the
// application's client (the desktop without one); the window takes the
// report over when it opens.  PrintForm prints the report as its settings
// say with the Print Status dialog (108) showing the job; its Cancel stops
// the job after the current page.  A failure of the job is shown ("Error
// printing '%s'.") and not returned (0), so that callers do not report it
// again; a cancelled job gives 96.  Failures before the job starts (no
// Detail section, the Print dialog) are returned unshown.  The report
// stays the caller's.  With ask the Print dialog (107) comes first (96
// when it is cancelled).  A form is previewed and printed the same way, its
// sections laid out over its rows.
long PreviewForm(KVFORM* form);
long PrintForm(KVFORM* form, long ask);

// What both commands share: a Detail section ("Form cannot be printed
// without a detail section."), and the record source of the Source, open
// (null without one).
long RequirePrintable(KVFORM* form);
long OpenReportSource(KVFORM* form, std::unique_ptr<KVRECORDSOURCE>* out);

// The Print Status dialog of the job running now (0 when none).
HWND PrintStatusWindow();
