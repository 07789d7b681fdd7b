// Text on the clipboard under private formats named by the caller.
// Layer: foundation; calls platform/pm.
#include <cstring>
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmsys.h"

namespace {

HAB AnchorBlock() { return appBase ? appBase->anchorBlock : 0; }

// Records the window system's error of a failed clipboard call.
long ClipboardFailed(const char* file, long line) {
    long rc = SetPMError(file, line);
    if (rc == 0) rc = SetErrorText("The clipboard refused the data.");
    return rc;
}

} // namespace

long CopyToClipboard(const KVSTRING& text, const char* formatName) {
    HAB hab = AnchorBlock();
    pm::DiscardLastError();
    // A copy that did not reach the clipboard is a failure: cutting deletes
    // the original after a copy that succeeded.
    if (!pm::OpenClipbrd(hab)) return ClipboardFailed(__FILE_NAME__, __LINE__);
    ULONG format = formatName ? pm::AddAtom(formatName) : CF_TEXT;
    const char* data = text.Str();
    bool ok = format != 0 && pm::EmptyClipbrd(hab) &&
              pm::SetClipbrdData(hab, format, data, static_cast<ULONG>(std::strlen(data) + 1),
                                 CFI_POINTER);
    long rc = ok ? 0 : ClipboardFailed(__FILE_NAME__, __LINE__);
    pm::CloseClipbrd(hab);
    if (rc == 0) pm::DiscardLastError();
    return rc;
}

long PasteFromClipboard(KVSTRING& out, const char* formatName) {
    HAB hab = AnchorBlock();
    ULONG format = formatName ? pm::FindAtom(formatName) : CF_TEXT;
    std::string data;
    bool opened = format != 0 && pm::OpenClipbrd(hab);
    bool found = opened && pm::QueryClipbrdData(hab, format, &data);
    if (opened) pm::CloseClipbrd(hab);
    pm::DiscardLastError();
    if (!found) return SetErrorText("No data on clipboard.");
    // The data of a format is a text up to its first zero.
    return out.Str(data.c_str());
}
