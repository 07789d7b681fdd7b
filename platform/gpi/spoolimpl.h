// Inside of the spooler, shared by the queue and printer files of the drawing
// layer (not part of its interface).  Layer: platform/gpi.
#pragma once

#include "platform/gpi/gpiprint.h"

namespace gpi {
// The directory queue.
PRQINFO PdfQueue();
// The device part of a queue's driver text ("" when it has none).
std::string DeviceOf(const PRQINFO& queue);
// The queue's default job properties.
long DefaultJobProperties(const PRQINFO& queue, JOBPROPERTIES* props);
} // namespace gpi
