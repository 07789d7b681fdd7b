// The database library's last-call record.  Layer: platform/qe.
#include "platform/qe/qeerror.h"

namespace qe {
namespace {
// Holds one record for the whole process, which each setter overwrites completely, so no native
// code or text from an earlier call remains. LastMessage returns a reference to it, so copy the
// text if it must outlast the next call.
short g_status = 0;
long g_native = 0;
std::string g_message;
} // namespace

short LastStatus() { return g_status; }
long LastNativeCode() { return g_native; }
const std::string& LastMessage() { return g_message; }

void ClearLastError() { SetLastStatus(0); }

void SetLastStatus(short status) {
    g_status = status;
    g_native = 0;
    if (!g_message.empty()) g_message.clear();
}

void SetLastError(short status, long native, const std::string& message) {
    g_status = status;
    g_native = native;
    g_message = message;
}

short SetLastFailure(const Failure& failure) {
    SetLastError(QE_DATASOURCE, failure.native, failure.message);
    return QE_DATASOURCE;
}

} // namespace qe
