// The database library's record of its last call: status, the data source's
// native code and the message text.  Every library call sets it; callers read
// it after a call that failed.  Layer: platform/qe.
//
// Statuses: 0 and 1 success; 2 and -5 end of data; 4 a data-source error whose
// native code tells which; -1 more text follows for a column; -2 NULL; any
// other value is the library's own error code.  This library reports every
// failure as status 4 with a native code from the tables below (the drivers
// add their own), all of them outside the program's own error codes (96-1000).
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

// Native codes of the library itself (4100-4199).  4117 and 4118 are the
// codes callers accept as success around transactions that span several
// statements on one connection.
constexpr long QE_ERR_NOT_STARTED = 4101;      // a call before Start or after End
constexpr long QE_ERR_BAD_CONNECTION = 4102;   // no such connection handle
constexpr long QE_ERR_BAD_STATEMENT = 4103;    // no such statement handle
constexpr long QE_ERR_NO_HANDLES = 4104;       // every handle is in use
constexpr long QE_ERR_CONNECT_STRING = 4105;   // no or unknown DSN, bad key
constexpr long QE_ERR_BAD_OPTION = 4106;       // statement option other than 105, 106
constexpr long QE_ERR_SYNTAX = 4107;           // SQL the rewriter cannot read
constexpr long QE_ERR_UNSUPPORTED = 4108;      // a statement outside the library's set
constexpr long QE_ERR_NO_ROW = 4109;           // no current or pending row
constexpr long QE_ERR_BAD_COLUMN = 4110;       // column number outside the result
constexpr long QE_ERR_READ_ONLY = 4111;        // result or column cannot be written
constexpr long QE_ERR_ROW_CHANGED = 4112;      // a row selected FOR UPDATE was changed since it was read
constexpr long QE_ERR_ROW_GONE = 4113;         // the row was deleted since execution
constexpr long QE_ERR_BAD_VALUE = 4114;        // text that the picture cannot read
constexpr long QE_ERR_PENDING_ROW = 4115;      // a pending row elsewhere than after the last row
constexpr long QE_ERR_NO_TRANSACTION = 4117;   // commit or roll back without begin
constexpr long QE_ERR_IN_TRANSACTION = 4118;   // begin while a transaction is open
constexpr long QE_ERR_IO = 4120;               // the operating system refused a file operation
constexpr long QE_ERR_LOCKED = 4121;           // another user holds a lock past the time-out
constexpr long QE_ERR_ENGINE_BASE = 4300;      // 4300 + the engine's primary result code

// A failure as drivers and the library's parts hand it up: the native code
// and the message, which becomes the last-call record.
struct Failure {
    long native = 0;
    std::string message;
};

inline Failure MakeFailure(long native, std::string message) {
    Failure f;
    f.native = native;
    f.message = std::move(message);
    return f;
}

// Status, native code and message of the last call.
short LastStatus();
long LastNativeCode();
const std::string& LastMessage();

// Clears the record (status 0, no native code, empty message).
void ClearLastError();
// A status without a native code or message (the common success path).
void SetLastStatus(short status);

// Sets the record; the library's own calls use it.
void SetLastError(short status, long native, const std::string& message);

// Records a failure as status 4 with its native code; returns 4.
short SetLastFailure(const Failure& failure);

} // namespace qe
