// Print settings: defaults and queue details from the spooler.  Layer:
// forms; calls foundation and platform/gpi.
#include "forms/print.h"

#include "foundation/errors.h"
#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpiprint.h"

namespace {

// A spooler failure under the caller's message, with the spooler's own text.
long QueueFailed(const char* format, const char* queue) {
    std::string why;
    gpi::TakeLastError(&why);
    SetErrorText(format, queue);
    if (!why.empty()) AppendErrorText(why.c_str());
    return GetErrorCode();
}

} // namespace

long KVPRINT::GetDefaultQueue(KVSTRING& name, KVSTRING& description) {
    name.SetNull();
    description.SetNull();
    std::string queue;
    if (gpi::QueryDefaultQueue(&queue) != 0) return QueueFailed("Error getting default print queue name.", "");
    queue = queue.substr(0, queue.find(';'));
    if (long rc = name.Str(queue.c_str())) return rc;
    PRQINFO info;
    if (gpi::QueryPrintQueue(queue, &info) != 0)
        return QueueFailed("Error finding description of print queue '%s'.", queue.c_str());
    return description.Str(info.comment.c_str());
}

long KVPRINT::GetQueueInfo() {
    PRQINFO info;
    if (gpi::QueryPrintQueue(queueName.Str(), &info) != 0)
        return QueueFailed("Error finding information for print queue '%s'.", queueName.Str());
    const size_t dot = info.driverName.find('.');
    const std::string driver = info.driverName.substr(0, dot);
    const std::string device = dot == std::string::npos ? "" : info.driverName.substr(dot + 1);
    const std::string printer = info.printers.substr(0, info.printers.find(','));
    long rc = description.Str(info.comment.c_str());
    if (rc == 0) rc = driverName.Str(driver.c_str());
    if (rc == 0) rc = deviceName.Str(device.c_str());
    if (rc == 0) rc = printerName.Str(printer.c_str());
    return rc;
}

long KVPRINT::QueryJobProperties() {
    if (long rc = GetQueueInfo()) return rc;
    std::string blob;
    if (gpi::QueryJobProperties(queueName.Str(), &blob) != 0)
        return QueueFailed("Error getting printer job properties for print queue '%s'.", queueName.Str());
    jobProperties = blob;
    return 0;
}

long KVPRINT::SetDefaults() {
    long rc = defaultPrinter.Int(1);
    // A default queue that is gone (or a spooler that fails) gives way to
    // the directory queue, which is always there, so that making or loading
    // a report never fails for its printer.
    if (rc == 0 && (GetDefaultQueue(queueName, description) != 0 || QueryJobProperties() != 0)) {
        ClearError();
        rc = queueName.Str(PDF_QUEUE_NAME);
        if (rc == 0 && QueryJobProperties() != 0) {
            ClearError();
            jobProperties.clear();
        }
    }
    for (KVSTRING* margin : {&leftMargin, &rightMargin, &topMargin, &bottomMargin})
        if (rc == 0) rc = margin->Str("1");
    if (rc == 0) rc = range.Int(0);
    from.SetNull();
    to.SetNull();
    if (rc == 0) rc = copies.Int(1);
    return rc;
}
