// The process-wide error state and the message boxes.  Layer: foundation;
// calls platform/pm (last error, message boxes) and platform/qe (last call).
//
// Every operation of the system returns a long status, 0 for success.  The
// step that fails records its code, message and location here and returns the
// code; callers pass it upwards unchanged, and the handler of the user's
// action shows it with ShowError, which clears the state.
#pragma once

#include <cstddef>
#include <string>

#include "platform/pm/msgbox.h"
#include "platform/pm/pmtypes.h"

// Code of a free message set by SetErrorText (no location).
constexpr long ERROR_FREE_MESSAGE = -9999;
// Capacity of the message and of the box text, without the terminating NUL.
constexpr size_t ERROR_TEXT_MAX = 4096;

// General codes the callers test for.
constexpr long ERR_CANCELED = 96;
constexpr long ERR_NULL_PARAMETER = 97;
constexpr long ERR_LIST_CORRUPTED = 98;
constexpr long ERR_NO_MEMORY = 99;
constexpr long ERR_INVALID_DATA_TYPE = 101;
constexpr long ERR_END_OF_FILE = 200;
// A value refused by a check ("Invalid data value.").
constexpr long ERR_INVALID_DATA_VALUE = 810;

// What the error state needs of the application object, which lives above
// this folder: the owner of message boxes and the built-in function being run.
class KVERRORHOST {
public:
    virtual ~KVERRORHOST() = default;
    // The main frame window, or 0 when there is none (boxes then belong to
    // the desktop).
    virtual HWND MessageOwner() = 0;
    // Hands the code of an error being shown to the built-in function being
    // run, if any.
    virtual void SetFunctionError(long code) = 0;
};

// Installs the host (null removes it); returns the previous one.
KVERRORHOST* SetErrorHost(KVERRORHOST* host);

// Records code with the message of its string id and the location
// "\n\nLOC: file:line".  Code 0 clears the state.  Returns the code.
long SetError(long code, const char* file, long line);

// Records a printf-style free message with code -9999 and no location.
// Returns -9999.  The text is cut at 4096 characters.
long SetErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Records code with a printf-style message of the caller's and no location,
// for a code that callers test (200 with "Table 'x' not found.").  Returns
// the code.
long SetErrorCodeText(long code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Records the window system's last error with its text; when there is none
// the state is cleared and 0 returned.  Returns the code.
long SetPMError(const char* file, long line);

// The status of the database library's last call as a program code: 0 for
// success (statuses 0 and 1), 200 for the end of data (2 and -5), a
// data-source error's native code (4), else the library's status.
long QEStatusCode();

// Records the status of the database library's last call as QEStatusCode
// maps it, with the library's message text.
long SetQEError(const char* file, long line);

// Appends "\n\n" and text to the message when it fits; returns 0.
long AppendErrorText(const char* text);

long GetErrorCode();
const char* GetErrorText();
const char* GetErrorLocation();

// Clears the state and discards the window system's pending error.  Returns 0.
long ClearError();

// A copy of the error state, for clean-up steps that may record errors of
// their own after a failure: Restore puts the copy back, code, message and
// location.
class KVSAVEDERROR {
public:
    KVSAVEDERROR();
    void Restore() const;

private:
    long code_;
    std::string message_;
    std::string location_;
};

// Shows a message box with the style and caption (none when null), owned by
// the main frame or the desktop; returns the id of the button pressed.
ULONG ShowMessage(ULONG style, const char* caption, const char* text);
ULONG ShowMessageF(ULONG style, const char* caption, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Shows the caller's text, then the recorded message and its location, in a
// moveable error box without caption; hands the code to the built-in being
// run; clears the state.  Returns 0.
long ShowError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// As ShowError, with the caption "WARNING" and a warning icon, and without
// handing the code on.
long ShowWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The message text of a string id of the error table (the program's string
// resources), or null.
const char* LoadErrorString(long code);

// Location of the calling line, for SetError and its relatives.  Qualified,
// so that they also reach the error state from inside a class that has a
// SetError of its own.
#define KV_SETERROR(code) ::SetError((code), __FILE_NAME__, __LINE__)
#define KV_SETPMERROR() ::SetPMError(__FILE_NAME__, __LINE__)
#define KV_SETQEERROR() ::SetQEError(__FILE_NAME__, __LINE__)
