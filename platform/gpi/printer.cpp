// Printer device contexts: documents rendered to PDF through cairo, written
// into the directory queue's directory or handed to a CUPS destination.
// Layer: platform/gpi; calls cairo, libcups and POSIX files.
//
// A document is written to a temporary file beside its destination while it
// is drawn; ending it moves the file into place under a name that no other
// file has (the directory queue) or sends it to CUPS and removes it.  An
// aborted document leaves nothing behind.
#include <cairo-pdf.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/os/file.h"
#include "platform/gpi/psimpl.h"
#include "platform/gpi/spoolimpl.h"

// Holds one printer's page geometry together with the output its pages are drawn on, and carries
// documents from opening to delivery. Opening a context works out the geometry and at once opens
// an output: a PDF streamed to a temporary file, or a recording surface for an information
// context. Presentation spaces share that surface by reference. StartDoc, NewFrame and EndDoc or
// AbortDoc must follow in that order. Ending or aborting closes the output, and the next StartDoc
// opens a fresh one and rebinds the spaces to it. DropOutput is the common cleanup for failure,
// abort, end and close.
struct GPIDC {
    PRQINFO queue;
    bool info = false;
    bool pdfDirectory = false;
    JOBPROPERTIES props;
    DEVCAPS caps;
    long copies = 1;
    std::string document;               // names the directory queue's file
    double pageW = 0, pageH = 0;        // points, as printed
    double left = 0, bottom = 0;        // unprintable edges, points
    double printW = 0, printH = 0;      // printable area, points
    cairo_surface_t* surface = nullptr; // the document, or a recording for an information context
    int fd = -1;                        // the temporary file
    int writeErrno = 0;                 // first failed write
    std::string tempPath;
    std::string directory;              // where the directory queue writes
    // True from StartDoc until EndDoc or AbortDoc. The surface and temporary file can exist while
    // this is false, because opening the context already creates them.
    bool started = false;
    // Spaces drawing on this context, not owned by it. Each holds its own reference to the surface
    // and points back through its dc field, so both directions must be undone together
    // (DetachPrinterPS, CloseDC).
    std::vector<HPS> spaces;
};

namespace gpi {
namespace {

constexpr long kResolution = 600;       // device pixels per inch of a printed page

double MmToPoints(long hundredthsOfMm) { return hundredthsOfMm / 100.0 / 25.4 * 72.0; }
// Rounds to the nearest hundredth of an inch: 595.28 points become 827.
long PointsToInch100(double pt) { return std::lround(pt / 72.0 * 100.0); }

// Records the error itself, so a caller only has to return the code or null.
bool CheckDC(HDC dc) {
    if (dc) return true;
    RecordError(GPIERR_INVALID_DC, "The printer device context is not valid.");
    return false;
}

// Cairo calls this whenever it has PDF bytes to store, with the context as closure, so the context
// must outlive the unfinished surface. A short write advances data and goes round again; an
// interrupted one is repeated.
cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
    HDC dc = static_cast<HDC>(closure);
    while (length > 0) {
        ssize_t n = write(dc->fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Only the first failure is kept, since it names the cause for the messages of
            // NewFrame and EndDoc. A write that accepts nothing sets no errno, so it is reported
            // as a full disk.
            if (!dc->writeErrno) dc->writeErrno = n < 0 ? errno : ENOSPC;
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += n;
        length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

// A file name from a document name: no directories, no control characters,
// no leading dot, at most 100 bytes of whole characters.
std::string SafeFileName(const std::string& doc) {
    std::string out;
    for (char c : doc) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F || c == '/' || c == '\\') ? '_' : c;
    }
    // Separators are already underscores here, so "../a/b" has become ".._a_b" and leaves as
    // "_a_b". A name of only dots and spaces becomes empty and ends as "Document".
    size_t start = out.find_first_not_of(". ");
    out = start == std::string::npos ? std::string() : out.substr(start);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > 100) {
        // Steps back from byte 100 while it is a UTF-8 continuation byte. A three-byte character
        // starting at byte 99 has its second byte at 100, so n stops at 99 and the whole character
        // is dropped.
        size_t n = 100;
        while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;
        out.resize(n);
    }
    return out.empty() ? "Document" : out;
}

// Works from any state, because each part is checked before it is released and then reset; a
// second call does nothing.
void DropOutput(HDC dc) {
    if (dc->surface) {
        // Finishing must come before the descriptor is closed, as cairo may still write.
        // Destroying alone would not end the surface, since presentation spaces can hold
        // references to it, and a later finish would call WriteToFd on a context that may be gone.
        cairo_surface_finish(dc->surface);
        cairo_surface_destroy(dc->surface);
        dc->surface = nullptr;
    }
    if (dc->fd >= 0) close(dc->fd);
    dc->fd = -1;
    if (!dc->tempPath.empty()) unlink(dc->tempPath.c_str());
    dc->tempPath.clear();
    dc->writeErrno = 0;
}

// The surface that pages are drawn on: a PDF document in a fresh temporary
// file, or a recording for an information context.  Rebinds the spaces.
long OpenOutput(HDC dc) {
    if (dc->info) {
        cairo_rectangle_t extents = {0, 0, dc->pageW, dc->pageH};
        dc->surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    } else {
        std::string dir;
        if (dc->pdfDirectory) {
            dir = dc->directory;
            // The directory itself too: everything before the added slash.
            if (os::MakeParentDirectories(dir + "/") != 0 || !os::DirectoryExists(dir.c_str()))
                return RecordError(GPIERR_FILE, "The directory '" + dir + "' cannot be made: " +
                                                    std::strerror(errno) + ".");
        } else {
            const char* tmp = std::getenv("TMPDIR");
            dir = tmp && *tmp ? tmp : "/tmp";
        }
        // In the directory queue the temporary file lies in the destination directory itself, so
        // PlaceFile can rename it without crossing file systems. mkstemp replaces the six X
        // characters in place, hence the writable buffer.
        std::string tmpl = dir + "/.tabulyst-print-XXXXXX";
        int fd = mkstemp(tmpl.data());
        if (fd < 0)
            return RecordError(GPIERR_FILE, "A file for printing cannot be made in '" + dir + "': " +
                                                std::strerror(errno) + ".");
        dc->fd = fd;
        dc->tempPath = tmpl;
        dc->surface = cairo_pdf_surface_create_for_stream(WriteToFd, dc, dc->pageW, dc->pageH);
    }
    if (cairo_surface_status(dc->surface) != CAIRO_STATUS_SUCCESS) {
        DropOutput(dc);
        return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the printed page.");
    }
    // Spaces outlive a document and still refer to the finished surface of the previous one. Each
    // swaps that reference for one to the new surface before drawing can go on.
    for (HPS ps : dc->spaces) {
        cairo_surface_destroy(ps->surface);
        ps->surface = cairo_surface_reference(dc->surface);
        if (!BindSurface(ps)) return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory for the printed page.");
    }
    return 0;
}

// Moves the finished file into the directory under the document's name, or
// the name with " (2)", " (3)" ... when it is taken; never over a file.
long PlaceFile(HDC dc, const std::string& doc, std::string* placed) {
    std::string base = dc->directory + "/" + SafeFileName(doc);
    // For the document "Report" the tries are "Report.pdf", "Report (2).pdf" and so on up to 9999.
    // Only an existing name moves on to the next; other failures end the search.
    for (int n = 1; n < 10000; ++n) {
        std::string path = base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".pdf";
        // Claim the name first, then replace the claim with the file.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return RecordError(GPIERR_FILE, "The file '" + path + "' cannot be written: " + std::strerror(errno) + ".");
        }
        close(fd);
        if (rename(dc->tempPath.c_str(), path.c_str()) != 0) {
            // Saved because the unlink that removes the empty claim may change errno.
            int e = errno;
            unlink(path.c_str());
            return RecordError(GPIERR_FILE, "The file '" + path + "' cannot be written: " + std::strerror(e) + ".");
        }
        // The temporary file's mode is private; the document gets the usual one.
        mode_t mask = umask(0);
        // The mask can only be read by setting it, so it is put back at once. With a mask of 022
        // the file gets mode 0644.
        umask(mask);
        chmod(path.c_str(), 0666 & ~mask);
        // The temporary name no longer exists; clearing it keeps DropOutput from trying to unlink
        // it.
        dc->tempPath.clear();
        *placed = path;
        return 0;
    }
    return RecordError(GPIERR_FILE, "Too many files named '" + base + "'.");
}

void ComputeCaps(HDC dc) {
    const JOBPROPERTIES& p = dc->props;
    double w = MmToPoints(p.pageWidth), h = MmToPoints(p.pageHeight);
    double l = MmToPoints(p.marginLeft), b = MmToPoints(p.marginBottom);
    double r = MmToPoints(p.marginRight), t = MmToPoints(p.marginTop);
    if (p.landscape) {
        // Turned a quarter anticlockwise: the left edge becomes the bottom.
        std::swap(w, h);
        // The old margins are copied first because each assignment overwrites a value that a later
        // one needs. A portrait top margin of 36 points becomes the left margin of the landscape
        // page.
        double ol = l, ob = b, orr = r, ot = t;
        l = ot;
        b = ol;
        r = ob;
        t = orr;
    }
    dc->pageW = w;
    dc->pageH = h;
    dc->left = l;
    dc->bottom = b;
    dc->printW = w - l - r;
    dc->printH = h - b - t;
    DEVCAPS& c = dc->caps;
    c.pageWidth = PointsToInch100(w);
    c.pageHeight = PointsToInch100(h);
    c.unprintableLeft = PointsToInch100(l);
    c.unprintableBottom = PointsToInch100(b);
    c.printableWidth = PointsToInch100(dc->printW);
    c.printableHeight = PointsToInch100(dc->printH);
    c.resolutionX = c.resolutionY = kResolution;
    c.fontResolutionX = c.fontResolutionY = kResolution;
}

} // namespace

long OpenPrinterDC(const DEVOPENDATA& data, bool infoOnly, HDC* out) {
    *out = nullptr;
    PRQINFO q;
    if (long rc = QueryPrintQueue(data.queue, &q)) return rc;
    JOBPROPERTIES props;
    if (!data.jobProperties.empty()) {
        if (long rc = DecodeJobProperties(data.jobProperties, &props)) return rc;
        if (props.deviceName != DeviceOf(q)) DefaultJobProperties(q, &props);
    } else {
        DefaultJobProperties(q, &props);
    }
    HDC dc = new (std::nothrow) GPIDC;
    if (!dc) return RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory.");
    dc->queue = q;
    dc->info = infoOnly;
    dc->pdfDirectory = q.name == PDF_QUEUE_NAME;
    // Read once at opening, so the temporary file and the finished one use the same directory even
    // if the profile changes meanwhile.
    dc->directory = dc->pdfDirectory ? PdfQueueDirectory() : std::string();
    dc->props = props;
    dc->copies = data.copies < 1 ? 1 : data.copies;
    dc->document = data.document;
    ComputeCaps(dc);
    // On failure the context was never handed out and has no spaces, so deleting it is enough.
    if (long rc = OpenOutput(dc)) {
        delete dc;
        return rc;
    }
    *out = dc;
    return 0;
}

long QueryDeviceCaps(HDC dc, DEVCAPS* caps) {
    if (!CheckDC(dc)) return GPIERR_INVALID_DC;
    *caps = dc->caps;
    return 0;
}

HPS CreatePrinterPS(HDC dc, long units) {
    if (!CheckDC(dc)) return nullptr;
    if (units != PU_LOENGLISH && units != PU_PELS) {
        RecordError(GPIERR_INVALID_PARAMETER, "Printer pages are drawn in pixels or hundredths of an inch.");
        return nullptr;
    }
    HPS ps = new (std::nothrow) GPIPS;
    if (!ps) {
        RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory.");
        return nullptr;
    }
    ps->kind = PSKind::Printer;
    ps->surface = cairo_surface_reference(dc->surface);
    ps->dc = dc;
    ps->pixelTarget = false;
    ps->units = units;
    double perInch = units == PU_LOENGLISH ? 100.0 : kResolution;
    double s = 72.0 / perInch;   // points per unit
    // Flips y, because cairo counts downwards from the top of the page while the space counts
    // upwards from the printable area's bottom-left. In hundredths of an inch s is 0.72: with a
    // page 842 points high and margins of 18, (0, 0) lands at (18, 824) and y = 100 at 752.
    cairo_matrix_init(&ps->toDevice, s, 0, 0, -s, dc->left, dc->pageH - dc->bottom);
    ps->cx = std::lround(dc->printW / s);
    ps->cy = std::lround(dc->printH / s);
    ps->pageDev[0] = dc->left;
    // The printable area's top edge in cairo's downward coordinates, which equals the top margin.
    ps->pageDev[1] = dc->pageH - dc->bottom - dc->printH;
    ps->pageDev[2] = dc->printW;
    ps->pageDev[3] = dc->printH;
    ps->minLineDev = 0.72;   // a hundredth of an inch
    ps->fontResX = ps->fontResY = kResolution;
    ps->unitsPerInchX = ps->unitsPerInchY = perInch;
    if (!InitPS(ps)) {
        DestroyPS(ps);
        RecordError(GPIERR_OUT_OF_MEMORY, "Out of memory.");
        return nullptr;
    }
    // Entered only after InitPS succeeds, so a failed space never appears in the list that
    // OpenOutput rebinds.
    dc->spaces.push_back(ps);
    return ps;
}

long StartDoc(HDC dc, const std::string& docName) {
    if (!CheckDC(dc)) return GPIERR_INVALID_DC;
    if (dc->started) return RecordError(GPIERR_INVALID_DC, "A document is already being printed.");
    // The first document uses the output made at opening; after EndDoc or AbortDoc there is none
    // and a new one is needed.
    if (!dc->surface)
        if (long rc = OpenOutput(dc)) return rc;
    if (!dc->info) cairo_pdf_surface_set_metadata(dc->surface, CAIRO_PDF_METADATA_TITLE, docName.c_str());
    // A name given at opening takes precedence for the file or job, while docName still becomes
    // the PDF title.
    if (dc->document.empty()) dc->document = docName;
    dc->started = true;
    return 0;
}

long NewFrame(HDC dc) {
    if (!CheckDC(dc)) return GPIERR_INVALID_DC;
    if (!dc->started || dc->info) return RecordError(GPIERR_INVALID_DC, "No document is being printed.");
    cairo_surface_show_page(dc->surface);
    // A failure leaves the document started, so the caller still has to end or abort it.
    if (cairo_surface_status(dc->surface) != CAIRO_STATUS_SUCCESS)
        return RecordError(GPIERR_FILE, std::string("The printed page cannot be written: ") +
                                            std::strerror(dc->writeErrno ? dc->writeErrno : EIO) + ".");
    return 0;
}

long AbortDoc(HDC dc) {
    if (!CheckDC(dc)) return GPIERR_INVALID_DC;
    if (!dc->started) return RecordError(GPIERR_INVALID_DC, "No document is being printed.");
    DropOutput(dc);
    dc->started = false;
    return 0;
}

long EndDoc(HDC dc, uint16_t* jobId, std::string* outputPath) {
    if (!CheckDC(dc)) return GPIERR_INVALID_DC;
    if (!dc->started || dc->info) return RecordError(GPIERR_INVALID_DC, "No document is being printed.");
    static uint16_t nextJob = 0;
    // Cleared before anything can fail, so every later exit leaves the context ready for another
    // StartDoc.
    dc->started = false;
    // Cairo writes the rest of the PDF here, so the status and writeErrno are conclusive only
    // afterwards, and the descriptor has to be open until then.
    cairo_surface_finish(dc->surface);
    bool ok = cairo_surface_status(dc->surface) == CAIRO_STATUS_SUCCESS && !dc->writeErrno;
    cairo_surface_destroy(dc->surface);
    dc->surface = nullptr;
    // Forces the data to disk before the file gets its final name or goes to CUPS, which also
    // brings out write errors that were delayed.
    if (ok && fsync(dc->fd) != 0) {
        dc->writeErrno = errno;
        ok = false;
    }
    if (!ok) {
        int e = dc->writeErrno ? dc->writeErrno : EIO;
        DropOutput(dc);
        return RecordError(GPIERR_FILE, std::string("The printed document cannot be written: ") + std::strerror(e) + ".");
    }
    close(dc->fd);
    dc->fd = -1;
    std::string placed;
    long rc = 0;
    if (dc->pdfDirectory) {
        rc = PlaceFile(dc, dc->document, &placed);
        if (rc == 0) {
            // Job numbers of the directory queue are shared by all contexts and skip 0 when the
            // counter wraps from 65535, giving 1.
            if (++nextJob == 0) ++nextJob;
            if (jobId) *jobId = nextJob;
            if (outputPath) *outputPath = placed;
        }
    } else {
        cups_option_t* options = nullptr;
        int n = 0;
        n = cupsAddOption("copies", std::to_string(dc->copies).c_str(), n, &options);
        if (!dc->props.media.empty()) n = cupsAddOption("media", dc->props.media.c_str(), n, &options);
        // The IPP values for orientation: 3 is portrait, 4 is landscape.
        n = cupsAddOption("orientation-requested", dc->props.landscape ? "4" : "3", n, &options);
        int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, dc->queue.name.c_str(), dc->tempPath.c_str(),
                                 dc->document.c_str(), n, options);
        cupsFreeOptions(n, options);
        if (job == 0)
            rc = RecordError(GPIERR_SPOOL_FAILED, "The document cannot be sent to '" + dc->queue.comment +
                                                      "': " + cupsLastErrorString());
        else if (jobId)
            *jobId = static_cast<uint16_t>(job);
        if (outputPath) outputPath->clear();
    }
    // Removes the temporary file after CUPS has been given it, or when PlaceFile failed; after a
    // successful placing nothing is left to remove.
    DropOutput(dc);
    return rc;
}

// Unlinks a space from its context, so that OpenOutput and CloseDC no longer touch it. Does
// nothing for a space without a context, including one whose context was closed first.
void DetachPrinterPS(HPS ps) {
    if (!ps->dc) return;
    std::vector<HPS>& v = ps->dc->spaces;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == ps) {
            v.erase(v.begin() + static_cast<long>(i));
            break;
        }
    ps->dc = nullptr;
}

long CloseDC(HDC dc) {
    if (!CheckDC(dc)) return GPIERR_INVALID_DC;
    DropOutput(dc);
    // The spaces are not destroyed here. Clearing their back pointers makes a later
    // DetachPrinterPS return at once instead of reaching into the deleted context.
    for (HPS ps : dc->spaces) ps->dc = nullptr;
    delete dc;
    return 0;
}

} // namespace gpi
