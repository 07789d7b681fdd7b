// The error state and the message boxes.  Layer: foundation; calls
// platform/pm for the last window-system error, the boxes and the error
// message strings (a string table of the program's resources), platform/qe
// for the library's last call.
#include "foundation/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpi/gpierror.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/resource.h"
#include "platform/qe/qeerror.h"

namespace {

// Bounded text buffers: each holds at most ERROR_TEXT_MAX characters and NUL.
char g_message[ERROR_TEXT_MAX + 1];
char g_boxText[ERROR_TEXT_MAX + 1];
char g_location[256];
long g_code = 0;
KVERRORHOST* g_host = nullptr;

const char kOutOfMemory[] = "Out of memory!";
const char kQeBrand[] = "[Q+E Software]";

// Copies text into dst (capacity cap bytes including the NUL), cutting it.
void CopyCut(char* dst, size_t cap, const char* text) {
    size_t n = std::strlen(text);
    if (n >= cap) n = cap - 1;
    std::memmove(dst, text, n);
    dst[n] = '\0';
}

void SetLocation(const char* file, long line) {
    std::snprintf(g_location, sizeof g_location, "\n\nLOC: %s:%ld", file ? file : "", line);
}

// Formats into dst (ERROR_TEXT_MAX + 1 bytes), cutting at its capacity.  The
// arguments may point into dst itself (a message formatted from the current
// message), so the text is made in a scratch buffer first.
void FormatInto(char* dst, const char* format, va_list args) {
    if (!format) {
        dst[0] = '\0';
        return;
    }
    char scratch[ERROR_TEXT_MAX + 1];
    std::vsnprintf(scratch, sizeof scratch, format, args);
    std::memcpy(dst, scratch, std::strlen(scratch) + 1);
}

void FormatBoxText(const char* format, va_list args) { FormatInto(g_boxText, format, args); }

// Appends the recorded message and location to the box text as far as they
// fit, and shows the box.
void ShowBoxWithState(ULONG style, const char* caption) {
    size_t boxLen = std::strlen(g_boxText);
    size_t msgLen = std::strlen(g_message);
    if (msgLen != 0 && boxLen + msgLen + 4 < ERROR_TEXT_MAX) {
        std::memcpy(g_boxText + boxLen, "\n\n", 2);
        std::memcpy(g_boxText + boxLen + 2, g_message, msgLen + 1);
        boxLen += msgLen + 2;
    }
    size_t locLen = std::strlen(g_location);
    if (locLen != 0 && boxLen + locLen < ERROR_TEXT_MAX)
        std::memcpy(g_boxText + boxLen, g_location, locLen + 1);
    // The box may record errors of its own; the state is cleared afterwards,
    // as the caller expects, so copy the text out first.
    std::string text = g_boxText;
    ShowMessage(style, caption, text.c_str());
    ClearError();
}

} // namespace

KVERRORHOST* SetErrorHost(KVERRORHOST* host) {
    KVERRORHOST* old = g_host;
    g_host = host;
    return old;
}

long SetError(long code, const char* file, long line) {
    if (code == 0) return ClearError();
    g_code = code;
    if (code == ERR_NO_MEMORY) {
        CopyCut(g_message, sizeof g_message, kOutOfMemory);
    } else if (const char* text = LoadErrorString(code)) {
        CopyCut(g_message, sizeof g_message, text);
    } else {
        std::snprintf(g_message, sizeof g_message, "No message found for error %lx",
                      static_cast<unsigned long>(code));
    }
    SetLocation(file, line);
    return code;
}

long SetErrorText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(g_message, format, args);
    va_end(args);
    g_code = ERROR_FREE_MESSAGE;
    g_location[0] = '\0';
    return ERROR_FREE_MESSAGE;
}

long SetErrorCodeText(long code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatInto(g_message, format, args);
    va_end(args);
    g_code = code;
    g_location[0] = '\0';
    return code;
}

KVSAVEDERROR::KVSAVEDERROR() : code_(g_code), message_(g_message), location_(g_location) {}

void KVSAVEDERROR::Restore() const {
    g_code = code_;
    CopyCut(g_message, sizeof g_message, message_.c_str());
    CopyCut(g_location, sizeof g_location, location_.c_str());
}

long SetPMError(const char* file, long line) {
    std::string text;
    uint32_t code = pm::TakeLastError(&text);
    // Drawing calls keep their own record: a failed paint reports there.
    if (code == 0) code = static_cast<uint32_t>(gpi::TakeLastError(&text));
    if (code == 0) {
        g_code = 0;
        g_message[0] = '\0';
        g_location[0] = '\0';
        return 0;
    }
    g_code = static_cast<long>(code);
    if (!text.empty()) {
        CopyCut(g_message, sizeof g_message, text.c_str());
        SetLocation(file, line);
    }
    return g_code;
}

long QEStatusCode() {
    short status = qe::LastStatus();
    switch (status) {
    case qe::QE_OK:
    case qe::QE_OK_INFO: return 0;
    case qe::QE_END:
    case qe::QE_END_SCROLL: return ERR_END_OF_FILE;
    case qe::QE_DATASOURCE: return qe::LastNativeCode();
    default: return status;
    }
}

long SetQEError(const char* file, long line) {
    long code = QEStatusCode();
    if (code == 0) return ClearError();
    if (code == ERR_END_OF_FILE) return SetError(code, file, line);
    g_code = code;
    const std::string& msg = qe::LastMessage();
    if (!msg.empty()) {
        const char* text = msg.c_str();
        if (msg.compare(0, sizeof kQeBrand - 1, kQeBrand) == 0) text += sizeof kQeBrand - 1;
        CopyCut(g_message, sizeof g_message, text);
        SetLocation(file, line);
    }
    return code;
}

long AppendErrorText(const char* text) {
    if (!text || !*text) return 0;
    size_t msgLen = std::strlen(g_message);
    size_t textLen = std::strlen(text);
    if (msgLen + textLen + 4 < ERROR_TEXT_MAX) {
        std::memcpy(g_message + msgLen, "\n\n", 2);
        std::memcpy(g_message + msgLen + 2, text, textLen + 1);
    }
    return 0;
}

long GetErrorCode() { return g_code; }
const char* GetErrorText() { return g_message; }
const char* GetErrorLocation() { return g_location; }

long ClearError() {
    g_code = 0;
    g_message[0] = '\0';
    g_location[0] = '\0';
    pm::DiscardLastError();
    gpi::TakeLastError();
    return 0;
}

const char* LoadErrorString(long code) {
    if (code < 0 || code > 0xFFFFFFFFL) return nullptr;
    const char* text = pm::FindString(NULLHANDLE, static_cast<ULONG>(code));
    // A code without a text is an ordinary case here (the caller says "No
    // message found"); drop the loader's record of the miss so that no later
    // SetPMError reports it.
    if (!text) pm::DiscardLastError();
    return text;
}

ULONG ShowMessage(ULONG style, const char* caption, const char* text) {
    HWND owner = g_host ? g_host->MessageOwner() : NULLHANDLE;
    if (owner == NULLHANDLE) owner = HWND_DESKTOP;
    return pm::MessageBox(HWND_DESKTOP, owner, text, caption, 1, style);
}

ULONG ShowMessageF(ULONG style, const char* caption, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatBoxText(format, args);
    va_end(args);
    std::string text = g_boxText;
    return ShowMessage(style, caption, text.c_str());
}

long ShowError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatBoxText(format, args);
    va_end(args);
    if (g_host) g_host->SetFunctionError(g_code);
    ShowBoxWithState(MB_ERROR | MB_MOVEABLE, nullptr);
    return 0;
}

long ShowWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatBoxText(format, args);
    va_end(args);
    ShowBoxWithState(MB_WARNING | MB_MOVEABLE, "WARNING");
    return 0;
}
