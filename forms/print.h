// Print settings of forms and reports: KVPRINT, the queue, the printer
// driver's job properties, the margins and, for the current print only, the
// page range and the copies.  Layer: forms; calls foundation and
// platform/gpi (print queues and job properties).
//
// A form or report stores the default-printer flag, the queue name, the job
// properties (as hexadecimal text) and the four margins with its definition
// (forms/form.h); the rest is read from the spooler at run time.
//
// Not here yet: the Print Setup dialog (106) and the driver's
// job-properties dialog.
#pragma once

#include <string>

#include "foundation/datatype.h"

class KVPRINT {
public:
    // Resets every setting: the default printer, the default queue with its
    // description and details, the queue's default job properties, margins
    // of 1 inch, all pages, one copy.
    long SetDefaults();
    // The default queue's name (the profile's entry cut at its first ';',
    // else the system's default) and description.  "Error finding
    // description of print queue '%s'." when the spooler does not know it.
    long GetDefaultQueue(KVSTRING& name, KVSTRING& description);
    // Description, driver, device and printer name of the queue named by
    // queueName, from the spooler.  "Error finding information for print
    // queue '%s'." when there is none (the settings are then unchanged).
    long GetQueueInfo();
    // GetQueueInfo, then the driver's default job properties for the queue.
    long QueryJobProperties();
    // The Print dialog (107) for a document: all pages or a range, and the
    // copies (forms/print_dialog.cpp).  0 when confirmed, 96 when cancelled
    // (the settings then as they were).
    long PrintDialog(const char* document);

    KVNUMBER defaultPrinter;     // 1 the default printer, 0 a specific one
    std::string queueList;       // the spooler's queues while Print Setup is open
    KVSTRING queueName;
    KVSTRING description;        // the queue's comment
    KVSTRING driverName;         // the driver text before its first '.'
    KVSTRING deviceName;         // after it; empty when there is none
    KVSTRING printerName;        // the queue's first printer
    std::string jobProperties;   // the driver's job-properties bytes
    KVSTRING leftMargin;         // inches, as typed
    KVSTRING rightMargin;
    KVSTRING topMargin;
    KVSTRING bottomMargin;
    KVNUMBER range;              // 0 all pages, 1 from..to
    KVNUMBER from;
    KVNUMBER to;
    KVNUMBER copies;             // empty means 1
};
