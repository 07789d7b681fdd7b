// The clipboard: the program's data by format, and plain text shared with
// other programs through the display.  Layer: platform/pm.
#include "platform/pm/clipboard.h"

#include <vector>

#include "platform/pm/controls.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace {

struct Entry {
    ULONG format;
    ULONG info;
    std::string data;
};

class Clipboard : public detail::ClipboardSource {
public:
    bool open = false;
    bool changed = false;          // emptied or set since it was opened
    bool shared = false;           // the display holds us as the shared clipboard's owner
    std::vector<Entry> entries;    // in the order they were put

    Entry* Find(ULONG format) {
        for (Entry& e : entries)
            if (e.format == format) return &e;
        return nullptr;
    }

    bool ClipboardText(std::string* text) override {
        Entry* e = Find(CF_TEXT);
        if (!e) return false;
        std::string bytes = e->data.substr(0, e->data.find('\0'));
        *text = EncodeUtf8(DecodeUtf8(bytes));   // other programs get valid UTF-8
        return true;
    }

    void ClipboardLost() override {
        entries.clear();
        shared = false;
    }
};

Clipboard& C() {
    static Clipboard clipboard;
    return clipboard;
}

detail::Display* TheDisplay() { return detail::S().display.get(); }

BOOL ClipFail(uint32_t code) {
    const char* text = code == PMERR_CLIPBOARD_NOT_OPEN ? "The clipboard is not open."
                       : code == PMERR_CLIPBOARD_OPEN   ? "The clipboard is open already."
                       : code == PMERR_INVALID_FORMAT   ? "Not a clipboard format."
                                                        : "No data of that format on the clipboard.";
    RecordError(code, text);
    return FALSE;
}

bool ValidFormat(ULONG format) {
    if (format == CF_TEXT || format == CF_BITMAP) return true;
    return format >= 0xC000 && QueryAtomUsage(format) > 0;
}

// The checks every call that works on the open clipboard makes.
BOOL CheckOpen(ULONG format, bool needFormat) {
    if (!IsInitialized()) return Fail(PMERR_NOT_INITIALIZED);
    if (!C().open) return ClipFail(PMERR_CLIPBOARD_NOT_OPEN);
    if (needFormat && !ValidFormat(format)) return ClipFail(PMERR_INVALID_FORMAT);
    return TRUE;
}

bool ForeignText() {
    detail::Display* d = TheDisplay();
    return !C().Find(CF_TEXT) && d && d->ForeignClipboardOwner();
}

} // namespace

namespace detail {

void ResetClipboard() {
    Clipboard& c = C();
    if (c.shared && TheDisplay()) TheDisplay()->SetClipboardOwner(nullptr);
    c.entries.clear();
    c.open = c.changed = c.shared = false;
}

} // namespace detail

BOOL OpenClipbrd(HAB) {
    if (!IsInitialized()) return Fail(PMERR_NOT_INITIALIZED);
    Clipboard& c = C();
    if (c.open) return ClipFail(PMERR_CLIPBOARD_OPEN);
    c.open = true;
    c.changed = false;
    return TRUE;
}

BOOL CloseClipbrd(HAB) {
    if (!CheckOpen(0, false)) return FALSE;
    Clipboard& c = C();
    c.open = false;
    if (!c.changed) return TRUE;
    c.changed = false;
    // Owning the shared clipboard while holding anything makes another
    // program's copy replace all of it, as on one clipboard; an empty
    // clipboard gives ownership up, so others find nothing there either.
    detail::Display* d = TheDisplay();
    bool own = !c.entries.empty();
    if (d && (own || c.shared)) d->SetClipboardOwner(own ? &c : nullptr);
    c.shared = own;
    return TRUE;
}

BOOL EmptyClipbrd(HAB) {
    if (!CheckOpen(0, false)) return FALSE;
    C().entries.clear();
    C().changed = true;
    return TRUE;
}

BOOL SetClipbrdData(HAB, ULONG format, const void* data, ULONG cb, ULONG formatInfo) {
    if (!CheckOpen(format, true)) return FALSE;
    if (cb > 0 && !data) return Fail(PMERR_INVALID_PARAMETER);
    Clipboard& c = C();
    std::string bytes(static_cast<const char*>(data), cb);
    if (Entry* e = c.Find(format)) {
        e->data = std::move(bytes);
        e->info = formatInfo;
    } else {
        c.entries.push_back(Entry{format, formatInfo, std::move(bytes)});
    }
    c.changed = true;
    return TRUE;
}

BOOL QueryClipbrdData(HAB, ULONG format, std::string* out) {
    if (!CheckOpen(format, true)) return FALSE;
    if (!out) return Fail(PMERR_INVALID_PARAMETER);
    if (Entry* e = C().Find(format)) {
        *out = e->data;
        return TRUE;
    }
    std::string text;
    if (format == CF_TEXT && TheDisplay() && TheDisplay()->FetchClipboardText(&text)) {
        *out = text;
        out->push_back('\0');
        return TRUE;
    }
    return ClipFail(PMERR_NO_CLIPBOARD_DATA);
}

BOOL QueryClipbrdFmtInfo(HAB, ULONG format, ULONG* formatInfo) {
    if (!IsInitialized()) return Fail(PMERR_NOT_INITIALIZED);
    if (!ValidFormat(format)) return ClipFail(PMERR_INVALID_FORMAT);
    ULONG info = 0;
    if (Entry* e = C().Find(format)) info = e->info;
    else if (format == CF_TEXT && ForeignText()) info = CFI_POINTER;
    else return ClipFail(PMERR_NO_CLIPBOARD_DATA);
    if (formatInfo) *formatInfo = info;
    return TRUE;
}

ULONG EnumClipbrdFmts(HAB, ULONG previous) {
    if (!CheckOpen(0, false)) return 0;
    const std::vector<Entry>& entries = C().entries;
    size_t next = 0;
    if (previous != 0) {
        while (next < entries.size() && entries[next].format != previous) ++next;
        if (next < entries.size()) ++next;
        else return 0;   // after the foreign text, or an unknown format: the end
    }
    if (next < entries.size()) return entries[next].format;
    return ForeignText() ? CF_TEXT : 0;
}

} // namespace pm
