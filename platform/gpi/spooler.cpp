// Print queues and job properties: the system's CUPS destinations and the
// directory queue, the default queue from the user profile, and the blob of
// job properties a print setting keeps.  Layer: platform/gpi; calls libcups
// and platform/os.
//
// Job properties blob (little-endian, 140 bytes):
//   0  total length (4), 4  version 0 (4), 8  device name (32, zero-padded),
//   40 signature "TBJP" (4), 44 format 1 (4), 48 page width and height in
//   hundredths of a millimetre (4 + 4), 56 unprintable left, bottom, right and
//   top edges in hundredths of a millimetre (4 each), 72 orientation, 0
//   portrait or 1 landscape (4), 76 media name (64, zero-padded).
#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpiprint.h"
#include "platform/gpi/spoolimpl.h"
#include "platform/os/profile.h"

namespace gpi {
namespace {

constexpr size_t kBlobSize = 140;
constexpr uint32_t kSignature = 0x504A4254;   // "TBJP"
constexpr const char* kPdfDevice = "PDF file";

// Writes the low byte first whatever the machine's byte order. The offset is not checked, so the
// string must already have its full length.
void Put32(std::string* b, size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[o + i] = static_cast<char>((v >> (8 * i)) & 255);
}

uint32_t Get32(const std::string& b, size_t o) {
    uint32_t v = 0;
    // The cast to unsigned char stops sign extension: where char is signed, a byte 0xFF would
    // otherwise set all the higher bits as well.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[o + i])) << (8 * i);
    return v;
}

void PutName(std::string* b, size_t o, size_t width, const std::string& s) {
    // One byte is held back so that the field ends in a zero: a 40-byte name in a 32-byte field is
    // cut to 31 bytes. If the cut falls inside a UTF-8 character, the loop moves it back to that
    // character's start.
    size_t n = std::min(s.size(), width - 1);
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    // Replaces n bytes with n bytes, so the blob keeps its length and the rest of the field keeps
    // its zero padding.
    b->replace(o, n, s, 0, n);
}

std::string GetName(const std::string& b, size_t o, size_t width) {
    // The width bounds the search, so a field without a closing zero does not run into the next
    // one.
    size_t n = 0;
    while (n < width && b[o + n] != '\0') ++n;
    return b.substr(o, n);
}

std::string HomeDir() {
    const char* h = std::getenv("HOME");
    return h && *h ? h : ".";
}

// The paper this machine prints on: /etc/papersize, else A4.
void DefaultPaper(JOBPROPERTIES* p) {
    std::ifstream in("/etc/papersize");
    std::string name;
    // A missing file leaves the name empty, which selects A4 below.
    if (in) std::getline(in, name);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Compares only the start of the lowercased line, so a longer name that begins with Letter
    // counts as well. Sizes are in hundredths of a millimetre: 8.5 inches are 215.9 mm, or 21590.
    if (name.rfind("letter", 0) == 0) {
        p->media = "na_letter_8.5x11in";
        p->pageWidth = 21590;
        p->pageHeight = 27940;
    } else {
        p->media = "iso_a4_210x297mm";
        p->pageWidth = 21000;
        p->pageHeight = 29700;
    }
    p->marginLeft = p->marginBottom = p->marginRight = p->marginTop = 0;
    p->landscape = false;
}

// Instances of one printer are separate queues, so the instance is part of the name; lookups
// compare this full form.
std::string CupsDestName(const cups_dest_t& d) {
    return d.instance ? std::string(d.name) + "/" + d.instance : std::string(d.name);
}

PRQINFO CupsQueue(const cups_dest_t& d) {
    PRQINFO q;
    q.name = CupsDestName(d);
    const char* info = cupsGetOption("printer-info", d.num_options, d.options);
    // A missing or empty description falls back to the queue name.
    q.comment = info && *info ? info : q.name;
    const char* model = cupsGetOption("printer-make-and-model", d.num_options, d.options);
    q.driverName = std::string("CUPS.") + (model && *model ? model : "IPP printer");
    q.printers = d.name;
    return q;
}

} // namespace

PRQINFO PdfQueue() {
    PRQINFO q;
    q.name = PDF_QUEUE_NAME;
    q.comment = "PDF files in " + PdfQueueDirectory();
    q.driverName = std::string("PDF.") + kPdfDevice;
    q.printers = PDF_QUEUE_NAME;
    return q;
}

std::string DeviceOf(const PRQINFO& q) {
    // Splits at the first dot only, so dots in a model survive: "CUPS.Model 4.5" gives "Model
    // 4.5". Without a dot the device name is empty.
    size_t dot = q.driverName.find('.');
    return dot == std::string::npos ? std::string() : q.driverName.substr(dot + 1);
}

std::string PdfQueueDirectory() {
    os::Profile profile;
    std::string dir;
    // An unreadable profile, a missing entry and an empty entry all lead to the folder under the
    // home directory.
    if (profile.Open(os::UserProfilePath(), false) == 0 && profile.QueryString("TABULYST_PDF", "DIRECTORY", &dir) &&
        !dir.empty())
        return dir;
    return HomeDir() + "/Tabulyst-PDF";
}

long SetPdfQueueDirectory(const std::string& dir) {
    os::Profile profile;
    if (long rc = profile.Open(os::UserProfilePath(), true))
        return RecordError(GPIERR_FILE, "The user profile cannot be opened (code " + std::to_string(rc) + ").");
    if (long rc = profile.WriteString("TABULYST_PDF", "DIRECTORY", dir))
        return RecordError(GPIERR_FILE, "The user profile cannot be written (code " + std::to_string(rc) + ").");
    return 0;
}

long EnumPrintQueues(std::vector<PRQINFO>* queues) {
    queues->clear();
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        PRQINFO q = CupsQueue(dests[i]);
        // A system queue with the directory queue's name is left out, since QueryPrintQueue gives
        // that name to the directory queue. The name thus appears once, at the end of the list.
        if (q.name != PDF_QUEUE_NAME) queues->push_back(q);
    }
    // The entries in queues hold their own strings, so the CUPS array can be freed here.
    cupsFreeDests(n, dests);
    queues->push_back(PdfQueue());
    return 0;
}

long QueryPrintQueue(const std::string& name, PRQINFO* info) {
    // Answered without asking CUPS, so the directory queue is found even when no print system
    // answers.
    if (name == PDF_QUEUE_NAME) {
        *info = PdfQueue();
        return 0;
    }
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    long rc = GPIERR_QUEUE_UNKNOWN;
    for (int i = 0; i < n; ++i)
        if (CupsDestName(dests[i]) == name) {
            *info = CupsQueue(dests[i]);
            rc = 0;
            break;
        }
    cupsFreeDests(n, dests);
    // On this path *info has not been written.
    if (rc) return RecordError(rc, "There is no print queue '" + name + "'.");
    return 0;
}

long QueryDefaultQueue(std::string* name) {
    name->clear();
    os::Profile profile;
    if (profile.Open(os::UserProfilePath(), false) == 0 && profile.QueryString("PM_SPOOLER", "QUEUE", name)) {
        // Only the text before the first semicolon names the queue; SetDefaultQueue writes the
        // name with one after it.
        size_t semi = name->find(';');
        if (semi != std::string::npos) name->resize(semi);
        // A queue removed since the profile named it is no default: the
        // system's default (or the directory queue) is, as with none named.
        PRQINFO info;
        if (!name->empty() && QueryPrintQueue(*name, &info) == 0) return 0;
        // The failed lookup recorded an error, which is taken off here because this function goes
        // on to succeed.
        TakeLastError();
        name->clear();
    }
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i)
        if (dests[i].is_default) *name = CupsDestName(dests[i]);
    cupsFreeDests(n, dests);
    // With no system default either, the directory queue stands in, so the caller gets a name in
    // every case.
    if (name->empty()) *name = PDF_QUEUE_NAME;
    return 0;
}

long SetDefaultQueue(const std::string& name) {
    os::Profile profile;
    if (long rc = profile.Open(os::UserProfilePath(), true))
        return RecordError(GPIERR_FILE, "The user profile cannot be opened (code " + std::to_string(rc) + ").");
    if (long rc = profile.WriteString("PM_SPOOLER", "QUEUE", name + ";"))
        return RecordError(GPIERR_FILE, "The user profile cannot be written (code " + std::to_string(rc) + ").");
    return 0;
}

long DefaultJobProperties(const PRQINFO& q, JOBPROPERTIES* p) {
    p->deviceName = DeviceOf(q);
    // Filled in first so that the properties are complete even if the queue is not found or tells
    // nothing about its media.
    DefaultPaper(p);
    if (q.name == PDF_QUEUE_NAME) return 0;
    // A CUPS destination: its default media and margins, when it tells them.
    cups_dest_t* dests = nullptr;
    int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < n; ++i) {
        if (CupsDestName(dests[i]) != q.name) continue;
        cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, &dests[i]);
        cups_size_t size;
        // size is read only after the call reports success. Name, size and margins are then taken
        // together, so the media name does not end up with another paper's measurements. CUPS also
        // counts in hundredths of a millimetre, so no conversion is needed.
        if (info && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, &dests[i], info, 0, &size) && size.width > 0 &&
            size.length > 0) {
            p->media = size.media;
            p->pageWidth = size.width;
            p->pageHeight = size.length;
            p->marginLeft = size.left;
            p->marginBottom = size.bottom;
            p->marginRight = size.right;
            p->marginTop = size.top;
        }
        if (info) cupsFreeDestInfo(info);
        break;
    }
    cupsFreeDests(n, dests);
    return 0;
}

long QueryJobProperties(const std::string& queue, std::string* blob) {
    PRQINFO q;
    if (long rc = QueryPrintQueue(queue, &q)) return rc;
    JOBPROPERTIES p;
    // The result is ignored because every path of DefaultJobProperties returns 0.
    DefaultJobProperties(q, &p);
    return EncodeJobProperties(p, blob);
}

long EncodeJobProperties(const JOBPROPERTIES& p, std::string* blob) {
    // Margins that add up to the full page are refused: on a width of 21000, left and right
    // margins of 10500 leave nothing to print on. The test runs before the blob is touched, so a
    // refusal leaves it unchanged.
    if (p.pageWidth < 1 || p.pageHeight < 1 || p.pageWidth > 1000000 || p.pageHeight > 1000000 ||
        p.marginLeft < 0 || p.marginBottom < 0 || p.marginRight < 0 || p.marginTop < 0 ||
        p.marginLeft + p.marginRight >= p.pageWidth || p.marginBottom + p.marginTop >= p.pageHeight)
        return RecordError(GPIERR_JOB_PROPERTIES, "The page size and margins do not leave a printable area.");
    // The zero fill gives Put32 its room and PutName its padding.
    blob->assign(kBlobSize, '\0');
    Put32(blob, 0, kBlobSize);
    Put32(blob, 4, 0);
    PutName(blob, 8, 32, p.deviceName);
    Put32(blob, 40, kSignature);
    Put32(blob, 44, 1);
    Put32(blob, 48, static_cast<uint32_t>(p.pageWidth));
    Put32(blob, 52, static_cast<uint32_t>(p.pageHeight));
    Put32(blob, 56, static_cast<uint32_t>(p.marginLeft));
    Put32(blob, 60, static_cast<uint32_t>(p.marginBottom));
    Put32(blob, 64, static_cast<uint32_t>(p.marginRight));
    Put32(blob, 68, static_cast<uint32_t>(p.marginTop));
    Put32(blob, 72, p.landscape ? 1 : 0);
    PutName(blob, 76, 64, p.media);
    return 0;
}

long DecodeJobProperties(const std::string& b, JOBPROPERTIES* p) {
    // The size is tested first, and the tests after it are skipped if it fails, so the reads stay
    // inside the string.
    if (b.size() != kBlobSize || Get32(b, 0) != kBlobSize || Get32(b, 4) != 0 || Get32(b, 40) != kSignature ||
        Get32(b, 44) != 1 || Get32(b, 72) > 1)
        return RecordError(GPIERR_JOB_PROPERTIES, "The printer job properties are damaged.");
    JOBPROPERTIES r;
    r.deviceName = GetName(b, 8, 32);
    r.pageWidth = Get32(b, 48);
    r.pageHeight = Get32(b, 52);
    r.marginLeft = Get32(b, 56);
    r.marginBottom = Get32(b, 60);
    r.marginRight = Get32(b, 64);
    r.marginTop = Get32(b, 68);
    r.landscape = Get32(b, 72) == 1;
    r.media = GetName(b, 76, 64);
    std::string check;
    // Encoding again applies the same limits on page size and margins as when writing; the bytes
    // it produces are not used. *p is assigned only after this, so a refused blob leaves the
    // caller's properties alone.
    if (EncodeJobProperties(r, &check) != 0)
        return RecordError(GPIERR_JOB_PROPERTIES, "The printer job properties are damaged.");
    *p = r;
    return 0;
}

} // namespace gpi
