// Print settings of forms and reports: KVPRINT, the queue, the printer
// driver's job properties, the margins and, for the current print only, the
// page range and the copies.  Layer: forms; calls foundation and
// platform/gpi (print queues and job properties).
//
// A form or report stores the default-printer flag, the queue name, the job
// properties (as hexadecimal text) and the four margins with its definition
// (forms/form.h); the rest is read from the spooler at run time.
//
// The printers of the drawing layer have no job-properties dialog of their
// own: EditJobProperties fails, and the job properties are the queue's.
#pragma once

#include <string>
#include <vector>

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
    // The driver's job-properties dialog over a copy of the job properties
    // (replacing them when it succeeds).  "Error getting printer job
    // properties." when the driver has none.
    long EditJobProperties();
    // The Print Setup dialog (106, forms/print_setup.cpp): the Default
    // printer (which follows the system's default queue when chosen) or one
    // of the spooler's queues, the margins (a negative one becomes 0), and
    // Job Properties.  0 when confirmed, 96 when cancelled (every setting
    // then as it was).  "No print queues available to print to." without
    // any queue.
    long SetupDialog();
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

struct PRQINFO;
// The spooler's queues, for the Print Setup and Print dialogs: "Error
// getting print queue information." when they cannot be read, "No print
// queues available to print to." when there is none.
long CountPrintQueues(std::vector<PRQINFO>* queues);
