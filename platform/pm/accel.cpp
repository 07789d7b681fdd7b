// Accelerator tables and their translation, and the system's own keys for
// menus and frames, applied to keyboard input as it is taken from the
// input.  Layer: platform/pm.
#include "platform/pm/accel.h"

#include <strings.h>

#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pmmsg.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

// Turns key presses into commands before a window receives them. RegisterAccelerators empties the
// shared state and installs TranslateHook, which lists the target window and its parents, tries
// the frames' tables and then the queue's through TranslateAccel, and leaves an unmatched key to
// SystemKey. A match is written over the message itself by Rewrite, so the message travels on as a
// command instead of a key. Frames and the queue refer to tables by handle, so destroying a table
// also has to clear those references.
struct AccelState {
    std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    std::unordered_map<HWND, HACCEL> frames;   // the table of each frame
    HACCEL queue = 0;                          // the table of the queue
};

// Built on first use and shared by the whole file; RegisterAccelerators assigns a fresh value to
// it instead of creating another.
AccelState& State() {
    static AccelState state;
    return state;
}

// Handles count up for the whole run of the process, so that a destroyed
// table's handle never names another.
HACCEL NextHandle() {
    // The counter stands outside AccelState, so resetting the state does not restart it. The first
    // handle is 0x7A001, and 0 stays free to mean no table.
    static HACCEL next = 0x7A000;
    return ++next;
}

// Names are compared without regard to case. Function keys are absent because VirtualKeyFromName
// computes them from their number.
const struct {
    const char* name;
    USHORT vk;
} kKeyNames[] = {
    {"Backspace", VK_BACKSPACE}, {"Tab", VK_TAB},       {"Newline", VK_NEWLINE},
    {"Enter", VK_ENTER},         {"Esc", VK_ESC},       {"Space", VK_SPACE},
    {"PageUp", VK_PAGEUP},       {"PageDown", VK_PAGEDOWN}, {"End", VK_END},
    {"Home", VK_HOME},           {"Left", VK_LEFT},     {"Up", VK_UP},
    {"Right", VK_RIGHT},         {"Down", VK_DOWN},     {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
};

// Decodes the first UTF-8 character of s and ignores what follows it. Null, an empty string or a
// malformed sequence gives 0, which LoadAccelTable reports as an unknown key.
uint32_t DecodeFirst(const char* s) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    if (!u || !u[0]) return 0;
    if (u[0] < 0x80) return u[0];
    // The leading bits of the first byte give the length: 110 is two bytes, 1110 three and 11110
    // four. A stray continuation byte matches none of them and is refused.
    int n = (u[0] >> 5) == 6 ? 2 : (u[0] >> 4) == 14 ? 3 : (u[0] >> 3) == 30 ? 4 : 0;
    if (n == 0) return 0;
    // For the bytes C3 A9, n is 2 and the mask 0x1F, leaving 3; the loop then makes (3 << 6) |
    // 0x29 = 0xE9.
    uint32_t cp = u[0] & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        // The terminating zero fails this test too, so a sequence cut short by the end of the
        // string is never read past it.
        if ((u[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (u[k] & 0x3F);
    }
    return cp;
}

// Folds the ASCII letters alone; a letter such as É must match its entry exactly.
uint32_t Fold(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Ctrl and Alt must agree exactly with the entry for both kinds of key, so an entry for F5 does
// not fire on Ctrl+F5. Shift is exact for virtual keys but looser for characters.
bool Matches(const ACCEL& a, USHORT flags, USHORT vk, uint32_t ch) {
    USHORT shift = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    // Undone here so that a table can name the key as Tab with AF_SHIFT and still match.
    if (vk == VK_BACKTAB) {   // the display's Shift+Tab
        vk = VK_TAB;
        shift |= KC_SHIFT;
    }
    bool wantShift = a.fs & AF_SHIFT, wantCtrl = a.fs & AF_CONTROL, wantAlt = a.fs & AF_ALT;
    bool ctrl = shift & KC_CTRL, alt = shift & KC_ALT, sh = shift & KC_SHIFT;
    if (ctrl != wantCtrl || alt != wantAlt) return false;
    // Tested before AF_CHAR, so an entry carrying both flags is treated as a virtual key.
    if (a.fs & AF_VIRTUALKEY) return (flags & KC_VIRTUALKEY) && vk == a.key && sh == wantShift;
    // A character already carries its shift state ("+" is Shift+"="); Shift
    // counts only when the entry asks for it.
    if (a.fs & AF_CHAR) return (flags & KC_CHAR) && Fold(ch) == Fold(a.key) && (!wantShift || sh);
    return false;
}

// The window and its parents below the desktop, innermost first.
std::vector<HWND> Chain(HWND hwnd) {
    std::vector<HWND> chain;
    // A handle that is no longer a window ends the walk. If that is the target itself the chain is
    // empty, and TranslateHook leaves the message alone.
    for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT && IsWindow(h);
         h = QueryWindow(h, QW_PARENT))
        chain.push_back(h);
    return chain;
}

// Returns the window of the chain that owns the child fid, not the child itself; callers send the
// command to that owner.
HWND FirstWith(const std::vector<HWND>& chain, ULONG fid) {
    for (HWND h : chain)
        if (WindowFromID(h, fid)) return h;
    return 0;
}

// The command of an accelerator is refused while it is a disabled item of
// the menu bar nearest the focus.
bool CommandDisabled(const std::vector<HWND>& chain, const QMSG& q) {
    // Expects q already rewritten by TranslateAccel, since it looks up the command in mp1.
    // WM_SYSCOMMAND and WM_HELP are not held back by the menu.
    if (q.msg != WM_COMMAND) return false;
    HWND frame = FirstWith(chain, FID_MENU);
    if (!frame) return false;
    HWND menu = WindowFromID(frame, FID_MENU);
    MENUITEM mi{};
    // A command that the menu does not contain counts as enabled, so accelerators without a menu
    // item still work.
    if (!SendMsg(menu, MM_QUERYITEM, MPFromShorts(LoUShort(q.mp1), TRUE), MPFromPtr(&mi))) return false;
    return !SendMsg(menu, MM_ISITEMVALID, MPFromShorts(mi.id, TRUE), 0);
}

// Overwrites the key data in mp1 and mp2, so whatever is needed from the key must be read, or the
// message copied, beforehand. For menu mnemonics extra carries the character.
void Rewrite(QMSG& q, HWND to, ULONG msg, USHORT cmd, USHORT extra = 0) {
    q.hwnd = to;
    q.msg = msg;
    q.mp1 = MPFromShorts(cmd, extra);
    q.mp2 = MPFromShorts(CMDSRC_ACCELERATOR, FALSE);
}

// The system's keys: menu mode, the system menu, closing, the next
// document frame and the secondary frames.
bool SystemKey(QMSG& q, const std::vector<HWND>& chain, USHORT flags, USHORT vk, uint32_t ch) {
    // Tells whether it rewrote q. Each key compares the shift states as a whole, so Ctrl+Alt+F4 is
    // not taken for Alt+F4.
    USHORT shift = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    if (flags & KC_KEYUP) {
        // Menu mode waits for the release of Alt, because only then is it known that no other key
        // was used with it. KC_LONEKEY carries that fact.
        if (vk == VK_ALT && (flags & KC_LONEKEY))
            if (HWND f = FirstWith(chain, FID_MENU)) {
                Rewrite(q, f, WM_SYSCOMMAND, SC_APPMENU);
                return true;
            }
        return false;
    }
    // Function keys are numbered consecutively from VK_F1, so F10 is VK_F1 + 9, F6 is VK_F1 + 5
    // and F4 is VK_F1 + 3.
    if (vk == VK_F1 + 9 && shift == 0) {
        if (HWND f = FirstWith(chain, FID_MENU)) {
            Rewrite(q, f, WM_SYSCOMMAND, SC_APPMENU);
            return true;
        }
        return false;
    }
    if (vk == VK_F1 + 5 && shift == KC_CTRL) {
        // Ctrl+F6: the next document frame, one that lies in another
        // frame's client beside others.
        for (HWND h : chain) {
            HWND parent = QueryWindow(h, QW_PARENT);
            if (QueryClassName(h) == WC_FRAME && parent != HWND_DESKTOP && parent != HWND_OBJECT) {
                Rewrite(q, h, WM_SYSCOMMAND, SC_NEXTWINDOW);
                return true;
            }
        }
        return false;
    }
    if (shift != KC_ALT) return false;
    if (vk == VK_F1 + 5) {
        // Alt+F6: between the focus's frame and its secondary frames.
        for (HWND h : chain)
            if (QueryClassName(h) == WC_FRAME) {
                Rewrite(q, h, WM_SYSCOMMAND, SC_NEXTFRAME);
                return true;
            }
        return false;
    }
    if (vk == VK_F1 + 3) {
        HWND outer = 0;
        // There is no break: the chain runs outwards, so the last frame found is the outermost.
        // Alt+F4 in a document frame therefore closes the frame around it.
        for (HWND h : chain)
            if (QueryClassName(h) == WC_FRAME) outer = h;
        if (outer) {
            Rewrite(q, outer, WM_SYSCOMMAND, SC_CLOSE);
            return true;
        }
        return false;
    }
    if (vk == VK_SPACE) {
        if (HWND f = FirstWith(chain, FID_SYSMENU)) {
            Rewrite(q, f, WM_SYSCOMMAND, SC_SYSMENU);
            return true;
        }
        return false;
    }
    // The upper limit keeps the character within the 16 bits that Rewrite passes on; the lower one
    // leaves out the space and control characters.
    if ((flags & KC_CHAR) && ch > ' ' && ch < 0x10000) {
        for (HWND h : chain) {
            HWND menu = WindowFromID(h, FID_MENU);
            // A menu bar without this mnemonic does not end the search; an outer frame's menu bar
            // may still have it.
            if (menu && MenuItemFromMnemonic(menu, ch)) {
                Rewrite(q, h, WM_SYSCOMMAND, SC_APPMENU, static_cast<USHORT>(ch));
                return true;
            }
        }
    }
    return false;
}

// Returns false on every path: the result of a translation is the changed q, not the return value.
bool TranslateHook(QMSG& q) {
    if (q.msg != WM_CHAR || QueryMenuModeMenu()) return false;
    USHORT flags = CharFlags(q.mp1);
    USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(q.mp2) : 0;
    uint32_t ch = (flags & KC_CHAR) ? CharCode(q.mp2) : 0;
    std::vector<HWND> chain = Chain(q.hwnd);
    if (chain.empty()) return false;
    for (HWND h : chain)
        if (!IsWindowEnabled(h)) return false;   // a modal dialog's owner takes no keys
    if (!(flags & KC_KEYUP)) {
        AccelState& s = State();
        // TranslateAccel destroys the key data on a match, so this copy is what brings the key
        // back when the command turns out to be disabled.
        QMSG original = q;
        for (HWND h : chain) {
            auto it = s.frames.find(h);
            if (it == s.frames.end()) continue;
            if (TranslateAccel(h, it->second, &q)) {
                // The restored key goes on as an ordinary WM_CHAR. The search ends here all the
                // same, so a disabled command does not fall through to an outer table or a system
                // key.
                if (CommandDisabled(chain, q)) q = original;
                return false;
            }
        }
        if (s.queue) {
            // Without a frame in the chain the command goes to the window that would have received
            // the key.
            HWND target = chain.front();
            for (HWND h : chain)
                if (QueryClassName(h) == WC_FRAME) {
                    target = h;
                    break;
                }
            if (TranslateAccel(target, s.queue, &q)) {
                if (CommandDisabled(chain, q)) q = original;
                return false;
            }
        }
    }
    // Reached with q unchanged, by releases and by presses that no table claimed. A table can thus
    // override a system key such as F10.
    SystemKey(q, chain, flags, vk, ch);
    return false;
}

} // namespace

HACCEL CreateAccelTable(const ACCEL* entries, ULONG count) {
    if (count > 0 && !entries) return Fail(PMERR_INVALID_PARAMETER);
    // With count 0 entries may be null; the result is an empty table with a valid handle.
    std::vector<ACCEL> table(entries, entries + count);
    for (const ACCEL& a : table)
        if (!(a.fs & (AF_CHAR | AF_VIRTUALKEY)) || a.key == 0) return Fail(PMERR_INVALID_PARAMETER);
    HACCEL h = NextHandle();
    State().tables[h] = std::move(table);
    return h;
}

USHORT VirtualKeyFromName(const char* name) {
    if (!name) return 0;
    for (const auto& k : kKeyNames)
        if (strcasecmp(k.name, name) == 0) return k.vk;
    // "F6" gives VK_F1 + 5. "F" alone, "F25" and "F6x" give 0.
    if ((name[0] == 'F' || name[0] == 'f') && name[1]) {
        char* end = nullptr;
        long n = std::strtol(name + 1, &end, 10);
        if (end && *end == '\0' && n >= 1 && n <= 24) return static_cast<USHORT>(VK_F1 + n - 1);
    }
    return 0;
}

HACCEL LoadAccelTable(HMODULE module, ULONG id) {
    const AccelTable* tmpl = FindAccelTable(module, id);
    if (!tmpl) return 0;
    std::vector<ACCEL> entries;
    for (const AccelEntry& e : tmpl->entries) {
        // Modifiers are translated bit by bit, and the entry's kind decides how its key text is
        // read: "F6" is a function key as a virtual key but the letter F as a character.
        ACCEL a{0, 0, e.command};
        if (e.modifiers & ACCEL_SHIFT) a.fs |= AF_SHIFT;
        if (e.modifiers & ACCEL_CTRL) a.fs |= AF_CONTROL;
        if (e.modifiers & ACCEL_ALT) a.fs |= AF_ALT;
        if (e.character) {
            a.fs |= AF_CHAR;
            a.key = DecodeFirst(e.key);
        } else {
            a.fs |= AF_VIRTUALKEY;
            a.key = VirtualKeyFromName(e.key);
        }
        if (a.key == 0) {
            RecordError(PMERR_INVALID_PARAMETER,
                        (std::string("Unknown key in accelerator table ") + std::to_string(id) + ": " +
                         (e.key ? e.key : ""))
                            .c_str());
            // One bad entry rejects the whole resource; no handle has been created yet, so there
            // is nothing to undo.
            return 0;
        }
        entries.push_back(a);
    }
    return CreateAccelTable(entries.data(), static_cast<ULONG>(entries.size()));
}

BOOL DestroyAccelTable(HACCEL haccel) {
    AccelState& s = State();
    if (!s.tables.erase(haccel)) return Fail(PMERR_INVALID_PARAMETER);
    // The iterator returned by erase is used to go on, since the erased one is no longer valid.
    // Several frames may share one table.
    for (auto it = s.frames.begin(); it != s.frames.end();)
        it = it->second == haccel ? s.frames.erase(it) : std::next(it);
    if (s.queue == haccel) s.queue = 0;
    return TRUE;
}

std::vector<ACCEL> QueryAccelEntries(HACCEL haccel) {
    // Returns a copy, so changing the result does not alter the table; an unknown handle gives an
    // empty list.
    auto it = State().tables.find(haccel);
    return it == State().tables.end() ? std::vector<ACCEL>() : it->second;
}

BOOL SetAccelTable(HACCEL haccel, HWND frame) {
    AccelState& s = State();
    // The handle is checked before the frame is looked at, so a failed call leaves the previous
    // setting in place.
    if (haccel && !s.tables.count(haccel)) return Fail(PMERR_INVALID_PARAMETER);
    if (frame == 0) {
        s.queue = haccel;
        return TRUE;
    }
    if (!IsWindow(frame)) return Fail(PMERR_INVALID_HWND);
    if (haccel)
        s.frames[frame] = haccel;
    else
        s.frames.erase(frame);
    return TRUE;
}

HACCEL QueryAccelTable(HWND frame) {
    AccelState& s = State();
    if (frame == 0) return s.queue;
    auto it = s.frames.find(frame);
    return it == s.frames.end() ? 0 : it->second;
}

BOOL TranslateAccel(HWND frame, HACCEL haccel, QMSG* q) {
    if (!q || q->msg != WM_CHAR) return FALSE;
    USHORT flags = CharFlags(q->mp1);
    if (flags & KC_KEYUP) return FALSE;
    auto it = State().tables.find(haccel);
    if (it == State().tables.end()) return FALSE;
    USHORT vk = (flags & KC_VIRTUALKEY) ? CharVKey(q->mp2) : 0;
    uint32_t ch = (flags & KC_CHAR) ? CharCode(q->mp2) : 0;
    // The keypad's Enter is the main Enter key to a table without an entry
    // of its own for it.
    const USHORT keys[] = {vk, VK_NEWLINE};
    // The whole table is searched for VK_ENTER before VK_NEWLINE is tried, so an entry for Enter
    // wins even if one for Newline stands earlier.
    for (int pass = 0; pass < (vk == VK_ENTER ? 2 : 1); ++pass) {
        USHORT key = keys[pass];
        // The first matching entry wins, so the order given to CreateAccelTable decides between
        // duplicates.
        for (const ACCEL& a : it->second) {
            if (!Matches(a, flags, key, ch)) continue;
            // AF_SYSCOMMAND takes precedence when an entry also has AF_HELP.
            ULONG msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
            Rewrite(*q, frame, msg, a.cmd);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL RegisterAccelerators(HAB) {
    // Tables belong to one run of the window system.
    State() = AccelState{};
    AddInputHook(TranslateHook);
    return TRUE;
}

} // namespace pm
