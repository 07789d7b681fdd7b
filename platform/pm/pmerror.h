// The window system's last-error record: each failing call records an error
// code and its text; the caller reads (and so discards) it.  One thread, so
// one record.  Layer: platform/pm.
#pragma once

#include <cstdint>
#include <string>

// Error codes of the window system's own calls.
constexpr uint32_t PMERR_INVALID_HWND = 0x5001;        // no such window (never was, or destroyed)
constexpr uint32_t PMERR_INVALID_PARAMETER = 0x5002;   // a value out of range or of the wrong kind
constexpr uint32_t PMERR_NOT_INITIALIZED = 0x5003;     // Initialize was not called
constexpr uint32_t PMERR_NO_MSG_QUEUE = 0x5004;        // CreateMsgQueue was not called
constexpr uint32_t PMERR_QUEUE_FULL = 0x5005;          // the posted-message queue is full
constexpr uint32_t PMERR_CLASS_NOT_FOUND = 0x5006;     // no window class of that name
constexpr uint32_t PMERR_CREATE_REFUSED = 0x5007;      // WM_CREATE answered non-zero
constexpr uint32_t PMERR_WINDOW_LOOP = 0x5008;         // the parent or owner would be the window itself or below it
constexpr uint32_t PMERR_CAPTURE_HELD = 0x5009;        // another window holds the mouse capture
constexpr uint32_t PMERR_SEND_TOO_DEEP = 0x500A;       // sends nested beyond the limit (a send loop)
constexpr uint32_t PMERR_INVALID_ATOM = 0x500B;        // no such atom
constexpr uint32_t PMERR_INVALID_ATOM_NAME = 0x500C;   // empty or too long
constexpr uint32_t PMERR_INVALID_INDEX = 0x500D;       // a window word or system value out of range
constexpr uint32_t PMERR_INVALID_HPS = 0x500E;         // not a presentation space of this system
constexpr uint32_t PMERR_NO_DISPLAY = 0x500F;          // the display cannot be opened
constexpr uint32_t PMERR_NO_INPUT = 0x5010;            // nothing can ever arrive (headless, no idle hook)
constexpr uint32_t PMERR_WINDOW_BUSY = 0x5011;         // the window is being destroyed
constexpr uint32_t PMERR_INPUT_FULL = 0x5012;          // too much input waiting
constexpr uint32_t PMERR_ALREADY_INITIALIZED = 0x5013;
constexpr uint32_t PMERR_IO = 0x5014;                  // a file could not be written
constexpr uint32_t PMERR_INVALID_TIMER = 0x5015;       // no such timer running

namespace pm {

// Records the error of a failing window-system call, replacing any pending one.
void RecordError(uint32_t code, const char* text);

// Records one of the codes above with its standard text.  Returns FALSE (0)
// so that a failing call can end with `return Fail(...)`.
int Fail(uint32_t code);

// The standard text of a code above (a general text for any other code).
const char* ErrorText(uint32_t code);

// Takes the pending error: returns its code (0 when there is none) and, when
// text is given, its text (empty when the failing call gave none).  The record
// is empty afterwards.
uint32_t TakeLastError(std::string* text = nullptr);

// Discards the pending error.
inline void DiscardLastError() { TakeLastError(nullptr); }

} // namespace pm
