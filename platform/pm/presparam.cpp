// Presentation parameters: per-window attributes, their inheritance through
// the parent chain and the change notification.  Layer: platform/pm.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/pm/pmerror.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/wintern.h"

namespace pm {
namespace detail {
namespace {

using Entry = std::pair<ULONG, std::vector<uint8_t>>;

// An own value decides inheritance in both directions: QueryPresParam climbs to the nearest window
// for which this finds an entry, and Notify goes down and stops at children for which it does. The
// pointer leads into presParams and holds only until that vector changes.
const Entry* FindOwn(const Window* w, ULONG id) {
    for (const Entry& e : w->presParams)
        if (e.first == id) return &e;
    return nullptr;
}

// WM_PRESPARAMCHANGED to the window, then to the descendants that inherit.
void Notify(HWND hwnd, ULONG id, bool self) {
    if (self) SendIfAlive(hwnd, WM_PRESPARAMCHANGED, id, 0);
    // The handler just called may have destroyed the window, so it is looked up again before its
    // children are read.
    Window* w = Find(hwnd);
    if (!w) return;
    // Handlers may create, destroy or reorder children, so the loop runs over a copy and looks
    // each handle up again.
    for (HWND c : std::vector<HWND>(w->children)) {
        Window* cw = Find(c);
        // A child with its own value sees no change, and neither does anything below it, so that
        // whole branch is skipped.
        if (cw && !FindOwn(cw, id)) Notify(c, id, true);
    }
}

} // namespace
} // namespace detail

using namespace detail;

void PresParams::Add(ULONG id, const void* value, ULONG cb) {
    const uint8_t* p = static_cast<const uint8_t*>(value);
    std::vector<uint8_t> bytes(p, p + cb);
    for (auto& e : items_)
        if (e.first == id) {
            e.second = std::move(bytes);
            return;
        }
    items_.emplace_back(id, std::move(bytes));
}

void PresParams::AddString(ULONG id, const char* text) {
    const char* t = text ? text : "";
    // The terminating NUL is stored too: "abc" takes 4 bytes, and a null text becomes the 1 byte
    // of an empty string.
    Add(id, t, static_cast<ULONG>(std::strlen(t) + 1));
}

BOOL SetPresParam(HWND hwnd, ULONG id, ULONG cb, const void* value) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    // Id 0 is refused because QueryPresParam takes 0 as its second id to mean that there is none.
    if (id == 0 || (cb > 0 && !value)) return Fail(PMERR_INVALID_PARAMETER);
    const uint8_t* p = static_cast<const uint8_t*>(value);
    std::vector<uint8_t> bytes(p, p + cb);
    bool found = false;
    for (auto& e : w->presParams)
        if (e.first == id) {
            e.second = std::move(bytes);
            found = true;
            break;
        }
    if (!found) w->presParams.emplace_back(id, std::move(bytes));
    // This comes last because handlers may query the new value or change the list; w is not used
    // afterwards.
    Notify(hwnd, id, true);
    return TRUE;
}

BOOL RemovePresParam(HWND hwnd, ULONG id) {
    Window* w = Lookup(hwnd);
    if (!w) return FALSE;
    auto& pp = w->presParams;
    auto it = std::find_if(pp.begin(), pp.end(), [id](const auto& e) { return e.first == id; });
    if (it == pp.end()) return TRUE;
    pp.erase(it);
    Notify(hwnd, id, true);
    return TRUE;
}

// Returns the full size of the value even when less was copied: with cb 4 and a value of 13 bytes,
// 4 are copied and 13 returned. A stored empty value also returns 0, but sets idFound.
ULONG QueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* idFound, ULONG cb, void* buf,
                     ULONG options) {
    if (idFound) *idFound = 0;
    Window* w = Lookup(hwnd);
    if (!w) return 0;
    if (cb > 0 && !buf) return Fail(PMERR_INVALID_PARAMETER);
    for (Window* cur = w; cur; cur = Find(cur->parent)) {
        const auto* e = FindOwn(cur, id1);
        // Both ids are tried on one window before its parent, so a near id2 wins over a more
        // distant id1.
        if (!e && id2) e = FindOwn(cur, id2);
        if (e) {
            if (idFound) *idFound = e->first;
            if (cb > 0) std::memcpy(buf, e->second.data(), std::min<size_t>(cb, e->second.size()));
            return static_cast<ULONG>(e->second.size());
        }
        if (options & QPF_NOINHERIT) break;
    }
    return 0;
}

LONG QueryPresParamLong(HWND hwnd, ULONG id, LONG def, ULONG options) {
    // A caller that stored a C++ long (8 bytes here) meant the same number as
    // one that stored a LONG; a value outside LONG's range is no colour or
    // size and gives the default.
    unsigned char bytes[sizeof(int64_t)] = {};
    ULONG n = QueryPresParam(hwnd, id, 0, nullptr, sizeof bytes, bytes, options);
    if (n == sizeof(int32_t)) {
        int32_t v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }
    if (n == sizeof(int64_t)) {
        int64_t v;
        std::memcpy(&v, bytes, sizeof v);
        if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<LONG>(v);
    }
    return def;
}

std::string QueryPresParamString(HWND hwnd, ULONG id, ULONG options) {
    ULONG n = QueryPresParam(hwnd, id, 0, nullptr, 0, nullptr, options);
    if (n == 0) return std::string();
    std::string s(n, '\0');
    QueryPresParam(hwnd, id, 0, nullptr, n, s.data(), options);
    // Cuts at the first NUL, which removes the terminator that AddString stored with the text.
    s.resize(std::strlen(s.c_str()));
    return s;
}

} // namespace pm
