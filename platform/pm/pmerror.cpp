// The window system's last-error record.  Layer: platform/pm; calls nothing.
#include "platform/pm/pmerror.h"

namespace pm {
namespace {
// Zero means that no error is pending.
uint32_t g_code = 0;
std::string g_text;
} // namespace

void RecordError(uint32_t code, const char* text) {
    g_code = code;
    // The text is copied, so the caller's buffer need not outlive the call; null is stored as an
    // empty text.
    g_text = text ? text : "";
}

// Returns string literals, so the pointer stays valid and is never null; an unknown code falls to
// the default text.
const char* ErrorText(uint32_t code) {
    switch (code) {
    case PMERR_INVALID_HWND: return "Invalid window handle.";
    case PMERR_INVALID_PARAMETER: return "Invalid parameter.";
    case PMERR_NOT_INITIALIZED: return "The window system is not started.";
    case PMERR_NO_MSG_QUEUE: return "There is no message queue.";
    case PMERR_QUEUE_FULL: return "The message queue is full.";
    case PMERR_CLASS_NOT_FOUND: return "The window class is not registered.";
    case PMERR_CREATE_REFUSED: return "The window refused its creation.";
    case PMERR_WINDOW_LOOP: return "A window cannot be its own parent or owner.";
    case PMERR_CAPTURE_HELD: return "Another window has captured the mouse.";
    case PMERR_SEND_TOO_DEEP: return "Messages are sent within each other too deeply.";
    case PMERR_INVALID_ATOM: return "Invalid atom.";
    case PMERR_INVALID_ATOM_NAME: return "Invalid atom name.";
    case PMERR_INVALID_INDEX: return "Invalid index.";
    case PMERR_INVALID_HPS: return "Invalid presentation space.";
    case PMERR_NO_DISPLAY: return "The display cannot be opened.";
    case PMERR_NO_INPUT: return "No message can arrive: the display has no input.";
    case PMERR_WINDOW_BUSY: return "The window is being destroyed.";
    case PMERR_INPUT_FULL: return "Too much input is waiting.";
    case PMERR_ALREADY_INITIALIZED: return "The window system is already started.";
    case PMERR_IO: return "The file could not be written.";
    case PMERR_INVALID_TIMER: return "No such timer is running.";
    default: return "Window system error.";
    }
}

// The result is an int, which does not convert to a pointer, so functions returning a handle
// pointer call this first and then return nullptr, as GetScreenPS does.
int Fail(uint32_t code) {
    RecordError(code, ErrorText(code));
    return 0;
}

uint32_t TakeLastError(std::string* text) {
    uint32_t code = g_code;
    // Code and text are copied out before the record is cleared; with nothing pending the caller's
    // text becomes empty. A second call in a row therefore returns 0.
    if (text) *text = g_text;
    g_code = 0;
    g_text.clear();
    return code;
}

} // namespace pm
