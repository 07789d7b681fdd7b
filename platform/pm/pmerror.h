// The window system's last-error record: each failing call records an error
// code and its text; the caller reads (and so discards) it.  One thread, so
// one record.  Layer: platform/pm.
#pragma once

#include <cstdint>
#include <string>

namespace pm {

// Records the error of a failing window-system call, replacing any pending one.
void RecordError(uint32_t code, const char* text);

// Takes the pending error: returns its code (0 when there is none) and, when
// text is given, its text (empty when the failing call gave none).  The record
// is empty afterwards.
uint32_t TakeLastError(std::string* text = nullptr);

// Discards the pending error.
inline void DiscardLastError() { TakeLastError(nullptr); }

} // namespace pm
