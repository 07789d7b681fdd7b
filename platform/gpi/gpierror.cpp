// The drawing layer's last-error record.  Layer: platform/gpi; calls nothing.
#include "platform/gpi/gpierror.h"

namespace gpi {
namespace {
long g_code = 0;
std::string g_text;
} // namespace

long RecordError(long code, const std::string& text) {
    g_code = code;
    g_text = text;
    return code;
}

long TakeLastError(std::string* text) {
    long code = g_code;
    if (text) *text = g_text;
    g_code = 0;
    g_text.clear();
    return code;
}

} // namespace gpi
