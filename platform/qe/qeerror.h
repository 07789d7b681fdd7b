// The database library's record of its last call: status, the data source's
// native code and the message text.  Every library call sets it; callers read
// it after a call that failed.  Layer: platform/qe.
//
// Statuses: 0 and 1 success; 2 and -5 end of data; 4 a data-source error whose
// native code tells which; -1 more text follows for a column; -2 NULL; any
// other value is the library's own error code.
#pragma once

#include <string>

namespace qe {

constexpr short QE_OK = 0;
constexpr short QE_OK_INFO = 1;
constexpr short QE_END = 2;
constexpr short QE_DATASOURCE = 4;
constexpr short QE_MORE = -1;
constexpr short QE_NULL = -2;
constexpr short QE_END_SCROLL = -5;

// Status, native code and message of the last call.
short LastStatus();
long LastNativeCode();
const std::string& LastMessage();

// Clears the record (status 0, no native code, empty message).
void ClearLastError();

// Sets the record; the library's own calls use it.
void SetLastError(short status, long native, const std::string& message);

} // namespace qe
