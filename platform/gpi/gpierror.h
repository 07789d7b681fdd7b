// The drawing layer's last-error record and its error codes.  Layer:
// platform/gpi; calls nothing.
//
// Every gpi call that fails returns one of the codes below and records it
// with a text that names what was wrong; the caller takes the record (and so
// discards it) when it reports the failure.  One thread, so one record.
#pragma once

#include <cstdint>
#include <string>

namespace gpi {

// Error codes of the drawing layer (numbers of our own, apart from the
// window system's range).
constexpr long GPIERR_INVALID_PS = 0x2101;           // null or destroyed presentation space
constexpr long GPIERR_INVALID_PARAMETER = 0x2102;    // an argument out of its range
constexpr long GPIERR_OUT_OF_MEMORY = 0x2103;
constexpr long GPIERR_LCID_IN_USE = 0x2104;          // a logical font id already taken
constexpr long GPIERR_LCID_UNKNOWN = 0x2105;         // no logical font under that id
constexpr long GPIERR_NOT_SUPPORTED = 0x2106;        // the operation needs another kind of target
constexpr long GPIERR_BITMAP_DAMAGED = 0x2110;       // bitmap bytes that contradict themselves
constexpr long GPIERR_BITMAP_UNSUPPORTED = 0x2111;   // a valid bitmap form this layer does not draw
constexpr long GPIERR_BITMAP_TOO_LARGE = 0x2112;     // dimensions beyond what may be decoded
constexpr long GPIERR_INVALID_BITMAP = 0x2113;       // null bitmap handle
constexpr long GPIERR_QUEUE_UNKNOWN = 0x2120;        // no print queue of that name
constexpr long GPIERR_INVALID_DC = 0x2121;           // null device context, or the wrong state for the call
constexpr long GPIERR_SPOOL_FAILED = 0x2122;         // the job could not be handed to its queue
constexpr long GPIERR_FILE = 0x2123;                 // a file of the layer could not be read or written
constexpr long GPIERR_JOB_PROPERTIES = 0x2124;       // job properties that are damaged or of another queue

// Records a failure, replacing any pending one; returns code so that a
// failing call can end with `return RecordError(code, "...")`.
long RecordError(long code, const std::string& text);

// Takes the pending error: its code (0 when none) and, when text is given,
// its text.  The record is empty afterwards.
long TakeLastError(std::string* text = nullptr);

} // namespace gpi
