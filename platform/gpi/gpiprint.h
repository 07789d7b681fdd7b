// Printing: print queues, job properties and printer device contexts whose
// pages are rendered to PDF.  Layer: platform/gpi; calls cairo, libcups and
// platform/os (profiles).
//
// The queues are the system's CUPS destinations, when it has any, and always
// the directory queue, which writes each document as a PDF file into a
// directory set in the user profile ([TABULYST_PDF] DIRECTORY=..., default
// ~/Tabulyst-PDF).  The default queue is the user profile's [PM_SPOOLER]
// QUEUE entry (cut at its first ';') when that queue exists, else the CUPS default destination,
// else the directory queue.
//
// A printer device context renders the pages of one document at a time:
// OpenPrinterDC, CreatePrinterPS, StartDoc, drawing, NewFrame between pages,
// EndDoc (or AbortDoc), DestroyPS, CloseDC.  The page presentation space
// covers the printable area with (0, 0) at its bottom-left, in hundredths of
// an inch unless asked otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpi/gpi.h"

struct GPIDC;   // a printer device context
using HDC = GPIDC*;

// Name of the directory queue.
constexpr const char* PDF_QUEUE_NAME = "PDF_DIRECTORY";

// A print queue.
struct PRQINFO {
    std::string name;          // the queue's name, which selects it
    std::string comment;       // its description for the user
    std::string driverName;    // driver and device: "DRIVER.Device"
    std::string printers;      // its printers, separated by ','
};

// Job properties of a queue's printer, as the opaque blob that a print
// setting stores (DecodeJobProperties reads it back).
struct JOBPROPERTIES {
    std::string deviceName;    // the device the blob was made for
    std::string media;         // media name ("iso_a4_210x297mm"), may be empty
    long pageWidth;            // hundredths of a millimetre, portrait
    long pageHeight;
    long marginLeft;           // unprintable edges, hundredths of a millimetre
    long marginBottom;
    long marginRight;
    long marginTop;
    bool landscape;
};

// Capabilities of a printer device context, in hundredths of an inch where
// not said otherwise.
struct DEVCAPS {
    long pageWidth;            // the form (paper), as printed (landscape swaps)
    long pageHeight;
    long unprintableLeft;      // edges of the form the printer cannot reach
    long unprintableBottom;
    long printableWidth;
    long printableHeight;
    long resolutionX;          // device pixels per inch (PU_PELS units)
    long resolutionY;
    long fontResolutionX;      // dots per inch for character boxes
    long fontResolutionY;
};

// What a printer device context is opened on.
struct DEVOPENDATA {
    std::string queue;         // queue name
    std::string jobProperties; // blob from QueryJobProperties; empty: the queue's defaults
    std::string document;      // document name (the PDF file's name in the directory queue)
    long copies = 1;           // copies the queue prints (the directory queue writes one file)
};

namespace gpi {

// ---- Queues -------------------------------------------------------------------

// The queues: CUPS destinations in the system's order, then the directory queue.
long EnumPrintQueues(std::vector<PRQINFO>* queues);
// One queue by name; GPIERR_QUEUE_UNKNOWN when there is none.
long QueryPrintQueue(const std::string& name, PRQINFO* info);
// The default queue's name (see above).
long QueryDefaultQueue(std::string* name);
// Writes [PM_SPOOLER] QUEUE in the user profile.
long SetDefaultQueue(const std::string& name);
// The directory queue's directory, and setting it in the user profile.
std::string PdfQueueDirectory();
long SetPdfQueueDirectory(const std::string& dir);

// ---- Job properties -------------------------------------------------------------

// The queue's default job properties as a blob.
long QueryJobProperties(const std::string& queue, std::string* blob);
// Reads a blob; GPIERR_JOB_PROPERTIES when it is damaged.
long DecodeJobProperties(const std::string& blob, JOBPROPERTIES* props);
// Makes the blob of edited properties (for a job-properties dialog).
long EncodeJobProperties(const JOBPROPERTIES& props, std::string* blob);

// ---- Printer device contexts --------------------------------------------------------

// Opens a printer device context.  An information context (infoOnly) answers
// queries and measures text but prints nothing.  Job properties made for
// another device give way to the queue's defaults; damaged ones fail.
long OpenPrinterDC(const DEVOPENDATA& data, bool infoOnly, HDC* out);
long QueryDeviceCaps(HDC hdc, DEVCAPS* caps);
// The presentation space of the context's pages (PU_LOENGLISH or PU_PELS);
// null with the error recorded.
HPS CreatePrinterPS(HDC hdc, long units = PU_LOENGLISH);
// Starts a document (its title in the PDF's metadata).
long StartDoc(HDC hdc, const std::string& docName);
// Ends the current page; drawing goes on on the next.
long NewFrame(HDC hdc);
// Throws the document away.
long AbortDoc(HDC hdc);
// Ends the document and hands it to its queue: the job's number, and for the
// directory queue the path of the file written (outputPath may be null).
long EndDoc(HDC hdc, uint16_t* jobId, std::string* outputPath = nullptr);
// Closes the context (a document not yet ended is thrown away).
long CloseDC(HDC hdc);

} // namespace gpi
