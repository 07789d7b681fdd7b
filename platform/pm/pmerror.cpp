// The window system's last-error record.  Layer: platform/pm; calls nothing.
#include "platform/pm/pmerror.h"

namespace pm {
namespace {
uint32_t g_code = 0;
std::string g_text;
} // namespace

void RecordError(uint32_t code, const char* text) {
    g_code = code;
    g_text = text ? text : "";
}

uint32_t TakeLastError(std::string* text) {
    uint32_t code = g_code;
    if (text) *text = g_text;
    g_code = 0;
    g_text.clear();
    return code;
}

} // namespace pm
