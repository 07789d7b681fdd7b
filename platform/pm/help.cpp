// Help: help instances with their libraries and help tables, associations
// with frames, F1, the help commands, and the help window that shows panels,
// the index and the contents.  Layer: platform/pm; calls platform/gpi.
//
// Sections: the instance's state and the associations; the help window's
// client (layout, painting, keys, mouse, scrolling); showing a view; the
// commands; the public calls.
//
// Not handled yet: links between panels, searching the library, printing a
// panel, and a tutorial.
#include "platform/pm/help.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/ctlsupport.h"
#include "platform/pm/frame.h"
#include "platform/pm/menu.h"
#include "platform/pm/pmerror.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/resource.h"
#include "platform/pm/scrollbar.h"

namespace pm {
namespace {

constexpr const char* kInstanceClass = "#HelpInstance";
constexpr const char* kClientClass = "#HelpWindow";
constexpr const char* kHelpFont = "10.Helv";
constexpr LONG kMargin = 8;   // pixels between the window's edge and the text
constexpr long kHeadingFontId = 2;

// The help manager's own text on using help, for an instance whose library
// has no panel for it.
constexpr const char* kUsingHelpTitle = "Using help";
constexpr const char* kUsingHelpText[] = {
    "The help window shows one panel at a time. Scroll with the arrow keys, Page Up and Page Down, "
    "Home and End, or the scroll bar.",
    "In the index and the contents, choose a title with the arrow keys and press Enter, or "
    "double-click it, to read that panel.",
    "Backspace goes back to the panel shown before; Esc goes back too, or closes the help window "
    "from the first panel. F1 shows help for the window you work in.",
};

// ---- State ---------------------------------------------------------------------

// What the help window shows.
struct View {
    enum Kind { Panel, Index, Contents, UsingHelp } kind = Panel;
    USHORT panel = 0;
    bool operator==(const View&) const = default;
};

struct TableEntry {
    USHORT window;
    std::vector<std::pair<USHORT, USHORT>> items;   // (item id, panel id)
    USHORT extPanel;
};

struct Instance {
    HWND hwnd = 0;                  // the instance's object window
    std::string title;
    HMODULE library = 0;
    bool showPanelId = false;
    USHORT usingHelpPanel = 0;
    std::vector<TableEntry> table;
    HWND active = 0, relative = 0;
    HWND frame = 0, client = 0;     // the help window, once made
    View shown;
    std::vector<View> history;      // views shown before, the last most recent
    int hook = 0;
};

// Windows and the help instances associated with them.
std::map<HWND, HWND>& Associations() {
    static std::map<HWND, HWND> map;
    return map;
}

Instance* InstanceOf(HWND hwndHelp) {
    if (!IsWindow(hwndHelp) || QueryClassName(hwndHelp) != kInstanceClass) return nullptr;
    return ControlState<Instance>(hwndHelp);
}

// The library's panel (null when none), without leaving an error behind.
const HelpPanel* PanelOf(const Instance* in, USHORT id) {
    const HelpPanel* p = FindHelpPanel(in->library, id);
    if (!p) DiscardLastError();
    return p;
}

// ---- The help window's client ----------------------------------------------------

// One line of the laid-out view.
struct Line {
    std::string text;
    bool heading = false;
    long entry = -1;        // index of the entry (index and contents), else -1
};

struct Entry {
    USHORT panel;
    std::string title;
};

struct Client {
    HWND hwnd = 0;
    HWND instance = 0;
    std::string heading;
    std::vector<std::string> paragraphs;
    std::vector<Entry> entries;     // the index or the contents
    long selected = 0;              // the chosen entry
    std::vector<Line> lines;
    LONG lineCy = 16, headingCy = 20;
    long top = 0;                   // the first line shown
};

Client* ClientOf(HWND hwnd) { return ControlState<Client>(hwnd); }

// The help window's font (its presentation font), or for headings the same
// face bold and a quarter larger.
void UseHelpFont(HWND hwnd, HPS hps, bool heading) {
    SetControlFont(hwnd, hps);
    if (!heading) return;
    PresFont font;
    if (!ParsePresFont(QueryPresParamString(hwnd, PP_FONTNAMESIZE), &font)) ParsePresFont(kHelpFont, &font);
    FATTRS attrs{};
    attrs.fsSelection = static_cast<uint16_t>(font.selection | FATTR_SEL_BOLD);
    attrs.fsFontUse = FATTR_FONTUSE_OUTLINE;
    font.face.copy(attrs.szFacename, FACESIZE - 1);
    gpi::SetCharSet(hps, 0);
    gpi::DeleteSetId(hps, kHeadingFontId);
    if (gpi::CreateLogFont(hps, kHeadingFontId, attrs) != 0) return;
    gpi::SetCharSet(hps, kHeadingFontId);
    long xDpi = 96, yDpi = 96;
    gpi::QueryFontResolution(hps, &xDpi, &yDpi);
    gpi::SetCharBox(hps, 1.25 * font.points * xDpi / 72.0, 1.25 * font.points * yDpi / 72.0);
}

// Breaks a paragraph into lines of at most width pixels in the current
// font, after blanks where it can, inside a word where one is too long.
std::vector<std::string> Wrap(HPS hps, const std::string& text, double width) {
    std::vector<std::string> out;
    std::u32string chars = DecodeUtf8(text);
    std::vector<double> edges;
    gpi::QueryCharEdges(hps, EncodeUtf8(chars), &edges);
    size_t n = chars.size();
    edges.resize(n, edges.empty() ? 0 : edges.back());
    auto left = [&](size_t i) { return i == 0 ? 0.0 : edges[i - 1]; };
    size_t s = 0;
    while (s < n) {
        size_t e = s;   // the first character that does not fit
        while (e < n && edges[e] - left(s) <= width) ++e;
        size_t brk = n;
        if (e < n) {
            size_t k = e;   // the last blank at or before it ends the line
            while (k > s && chars[k] != U' ') --k;
            brk = (k > s && chars[k] == U' ') ? k : std::max(e, s + 1);
        }
        std::u32string line = chars.substr(s, brk - s);
        while (!line.empty() && line.back() == U' ') line.pop_back();
        out.push_back(EncodeUtf8(line));
        s = brk;
        while (s < n && chars[s] == U' ') ++s;
    }
    if (out.empty()) out.emplace_back();
    return out;
}

long VisibleLines(const Client* c) {
    RECTL r;
    QueryWindowRect(c->hwnd, &r);
    return std::max<long>(1, (r.yTop - r.yBottom - 2 * kMargin) / std::max<LONG>(1, c->lineCy));
}

long MaxTop(const Client* c) {
    return std::max<long>(0, static_cast<long>(c->lines.size()) - VisibleLines(c));
}

// Tells the frame's scroll bar where the view stands.
void UpdateScrollBar(Client* c) {
    HWND sb = WindowFromID(QueryWindow(c->hwnd, QW_PARENT), FID_VERTSCROLL);
    if (!sb) return;
    long visible = VisibleLines(c), total = static_cast<long>(c->lines.size());
    SendMsg(sb, SBM_SETSCROLLBAR, c->top, MPFromShorts(0, static_cast<int>(std::min<long>(MaxTop(c), 32767))));
    SendMsg(sb, SBM_SETTHUMBSIZE, MPFromShorts(static_cast<int>(std::min<long>(visible, 32767)),
                                              static_cast<int>(std::min<long>(total, 32767))));
}

void ScrollTo(Client* c, long top) {
    top = std::clamp<long>(top, 0, MaxTop(c));
    if (top != c->top) {
        c->top = top;
        InvalidateRect(c->hwnd, nullptr, FALSE);
    }
    UpdateScrollBar(c);
}

void LayOut(Client* c) {
    c->lines.clear();
    HPS hps = GetPS(c->hwnd);
    if (!hps) return;
    RECTL r;
    QueryWindowRect(c->hwnd, &r);
    double width = std::max<LONG>(20, r.xRight - r.xLeft - 2 * kMargin);
    UseHelpFont(c->hwnd, hps, true);
    c->headingCy = ctl::QueryLineMetrics(hps).height;
    for (const std::string& l : Wrap(hps, c->heading, width)) c->lines.push_back(Line{l, true, -1});
    UseHelpFont(c->hwnd, hps, false);
    c->lineCy = ctl::QueryLineMetrics(hps).height;
    c->lines.push_back(Line{});
    for (const std::string& p : c->paragraphs) {
        for (const std::string& l : Wrap(hps, p, width)) c->lines.push_back(Line{l, false, -1});
        c->lines.push_back(Line{});
    }
    for (size_t i = 0; i < c->entries.size(); ++i) c->lines.push_back(Line{c->entries[i].title, false, long(i)});
    ReleasePS(hps);
    c->top = std::clamp<long>(c->top, 0, MaxTop(c));
    UpdateScrollBar(c);
    InvalidateRect(c->hwnd, nullptr, FALSE);
}

// The line of an entry.
long LineOfEntry(const Client* c, long entry) {
    for (size_t i = 0; i < c->lines.size(); ++i)
        if (c->lines[i].entry == entry) return static_cast<long>(i);
    return 0;
}

// y of the top of line i (window coordinates); a heading line is taller.
LONG LineTop(const Client* c, long i) {
    RECTL r;
    QueryWindowRect(c->hwnd, &r);
    LONG y = r.yTop - kMargin;
    for (long k = c->top; k < i && k < static_cast<long>(c->lines.size()); ++k)
        y -= c->lines[k].heading ? c->headingCy : c->lineCy;
    return y;
}

void Paint(Client* c) {
    HPS hps = BeginPaint(c->hwnd, nullptr);
    if (!hps) return;
    RECTL all;
    QueryWindowRect(c->hwnd, &all);
    gpi::FillRect(hps, all, CLR_WHITE);
    bool focused = QueryFocus() == c->hwnd;
    for (long i = c->top; i < static_cast<long>(c->lines.size()); ++i) {
        const Line& l = c->lines[i];
        LONG top = LineTop(c, i);
        LONG cy = l.heading ? c->headingCy : c->lineCy;
        if (top <= all.yBottom) break;
        UseHelpFont(c->hwnd, hps, l.heading);
        RECTL r{all.xLeft + kMargin, top - cy, all.xRight - kMargin, top};
        bool chosen = l.entry >= 0 && l.entry == c->selected;
        if (chosen) {
            RECTL band{all.xLeft + kMargin - 3, top - cy, all.xRight - kMargin + 3, top};
            gpi::FillRect(hps, band, focused ? CLR_DARKBLUE : CLR_PALEGRAY);
        }
        gpi::DrawText(hps, l.text, &r, chosen && focused ? CLR_WHITE : l.entry >= 0 ? CLR_DARKBLUE : CLR_BLACK,
                      CLR_WHITE, DT_LEFT | DT_VCENTER);
    }
    EndPaint(hps);
}

void OpenEntry(Client* c);

// Moves the chosen entry and keeps it in view.
void Choose(Client* c, long entry) {
    if (c->entries.empty()) return;
    c->selected = std::clamp<long>(entry, 0, static_cast<long>(c->entries.size()) - 1);
    long line = LineOfEntry(c, c->selected);
    long visible = VisibleLines(c);
    long top = c->top;
    if (line < top) top = line;
    if (line >= top + visible) top = line - visible + 1;
    InvalidateRect(c->hwnd, nullptr, FALSE);
    ScrollTo(c, top);
}

bool Back(Client* c);

bool Key(Client* c, USHORT flags, USHORT vk) {
    if ((flags & (KC_ALT | KC_CTRL)) || !(flags & KC_VIRTUALKEY)) return false;
    bool list = !c->entries.empty();
    long page = std::max<long>(1, VisibleLines(c) - 1);
    switch (vk) {
    case VK_UP: list ? Choose(c, c->selected - 1) : ScrollTo(c, c->top - 1); return true;
    case VK_DOWN: list ? Choose(c, c->selected + 1) : ScrollTo(c, c->top + 1); return true;
    case VK_PAGEUP: list ? Choose(c, c->selected - page) : ScrollTo(c, c->top - page); return true;
    case VK_PAGEDOWN: list ? Choose(c, c->selected + page) : ScrollTo(c, c->top + page); return true;
    case VK_HOME: list ? Choose(c, 0) : ScrollTo(c, 0); return true;
    case VK_END: list ? Choose(c, static_cast<long>(c->entries.size()) - 1) : ScrollTo(c, MaxTop(c)); return true;
    case VK_NEWLINE:
    case VK_ENTER:
        if (list) OpenEntry(c);
        return true;
    case VK_BACKSPACE: Back(c); return true;
    case VK_ESC:
        if (!Back(c)) SendMsg(c->instance, HM_DISMISS_WINDOW);
        return true;
    default: return false;
    }
}

// The entry under a window point; -1 when none.
long EntryAt(const Client* c, LONG y) {
    for (long i = c->top; i < static_cast<long>(c->lines.size()); ++i) {
        LONG top = LineTop(c, i), cy = c->lines[i].heading ? c->headingCy : c->lineCy;
        if (y < top && y >= top - cy) return c->lines[i].entry;
    }
    return -1;
}

MRESULT Scroll(Client* c, MPARAM mp2) {
    long page = std::max<long>(1, VisibleLines(c) - 1);
    switch (HiUShort(mp2)) {
    case SB_LINEUP: ScrollTo(c, c->top - 1); break;
    case SB_LINEDOWN: ScrollTo(c, c->top + 1); break;
    case SB_PAGEUP: ScrollTo(c, c->top - page); break;
    case SB_PAGEDOWN: ScrollTo(c, c->top + page); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: ScrollTo(c, LoShort(mp2)); break;
    default: break;
    }
    return 0;
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) {
        auto* c = new (std::nothrow) Client;
        if (!c || AttachControlState(hwnd, c)) return TRUE;
        c->hwnd = hwnd;
        return FALSE;
    }
    Client* c = ClientOf(hwnd);
    if (!c) return DefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        DeleteControlState<Client>(hwnd);
        return 0;
    case WM_PAINT: Paint(c); return 0;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED: LayOut(c); return 0;
    case WM_SETFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_CLOSE:
        // Closing the help window only hides it; the instance keeps it.
        SendMsg(c->instance, HM_DISMISS_WINDOW);
        return 0;
    case WM_VSCROLL: return Scroll(c, mp2);
    case WM_CHAR:
        if (!(CharFlags(mp1) & KC_KEYUP) && Key(c, CharFlags(mp1), CharVKey(mp2))) return TRUE;
        return DefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        SetFocus(hwnd);
        if (!(c = ClientOf(hwnd))) return TRUE;
        long e = EntryAt(c, PointFromMP(mp1).y);
        if (e < 0) return TRUE;
        Choose(c, e);
        if (msg == WM_BUTTON1DBLCLK) OpenEntry(c);
        return TRUE;
    }
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---- Showing a view ------------------------------------------------------------

// The help window, made on first use: a frame of the desktop with a title
// bar, system menu, sizing border and a vertical scroll bar, on the right
// half of the screen, owned by the active window's frame so that it stays
// above it.
bool EnsureWindow(Instance* in) {
    if (IsWindow(in->frame) && IsWindow(in->client)) return true;
    HWND client = 0;
    HWND frame = CreateStdWindow(HWND_DESKTOP, 0,
                                 FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_VERTSCROLL,
                                 kClientClass, in->title.c_str(), WS_VISIBLE, 0, 0, &client);
    if (!frame || !client) return false;
    SetPresParam(frame, PP_FONTNAMESIZE, static_cast<ULONG>(std::char_traits<char>::length(kHelpFont) + 1),
                 kHelpFont);
    ClientOf(client)->instance = in->hwnd;
    LONG cx = QuerySysValue(SV_CXSCREEN), cy = QuerySysValue(SV_CYSCREEN);
    SetWindowPos(frame, 0, cx * 55 / 100, cy * 15 / 100, cx * 40 / 100, cy * 70 / 100, SWP_MOVE | SWP_SIZE);
    in->frame = frame;
    in->client = client;
    return true;
}

// The window of the desktop that holds a window (the window itself when it
// is one).
HWND TopWindowOf(HWND hwnd) {
    HWND top = 0;
    for (HWND h = hwnd; h && h != HWND_DESKTOP && IsWindow(h); h = QueryWindow(h, QW_PARENT)) top = h;
    return top;
}

// Fills the client for a view; false when the view's panel does not exist.
bool Fill(Instance* in, Client* c, const View& v) {
    c->heading.clear();
    c->paragraphs.clear();
    c->entries.clear();
    c->selected = 0;
    c->top = 0;
    auto titled = [&](const HelpPanel& p) {
        return in->showPanelId ? std::to_string(p.id) + "  " + p.title : std::string(p.title);
    };
    switch (v.kind) {
    case View::Panel: {
        const HelpPanel* p = PanelOf(in, v.panel);
        if (!p) return false;
        c->heading = titled(*p);
        for (const char* para : p->paragraphs) c->paragraphs.emplace_back(para);
        return true;
    }
    case View::Index:
    case View::Contents: {
        c->heading = v.kind == View::Index ? "Help index" : "Help contents";
        std::span<const HelpPanel> panels = QueryHelpPanels(in->library);
        for (const HelpPanel& p : panels) c->entries.push_back(Entry{static_cast<USHORT>(p.id), titled(p)});
        if (v.kind == View::Index) {
            std::stable_sort(c->entries.begin(), c->entries.end(), [](const Entry& a, const Entry& b) {
                return ctl::FoldCase(a.title) < ctl::FoldCase(b.title);
            });
        }
        return true;
    }
    case View::UsingHelp:
        c->heading = kUsingHelpTitle;
        for (const char* para : kUsingHelpText) c->paragraphs.emplace_back(para);
        return true;
    }
    return false;
}

// Shows a view in the help window, remembering the one it replaces.
MRESULT Show(Instance* in, const View& v, bool remember = true) {
    if (v.kind == View::Panel && !PanelOf(in, v.panel)) return HMERR_PANEL_NOT_FOUND;
    if (!EnsureWindow(in)) return HMERR_WINDOW_FAILED;
    Client* c = ClientOf(in->client);
    bool visible = IsWindowVisible(in->frame);
    if (remember && visible && !(in->shown == v)) in->history.push_back(in->shown);
    if (!visible) in->history.clear();
    Fill(in, c, v);
    in->shown = v;
    std::string title = in->title;
    if (!c->heading.empty()) title += " - " + c->heading;
    SetWindowText(in->frame, title.c_str());
    LayOut(c);
    if (HWND owner = TopWindowOf(in->relative ? in->relative : in->active); owner && owner != in->frame)
        SetOwner(in->frame, owner);
    ShowWindow(in->frame, TRUE);
    SetActiveWindow(in->frame);
    SetFocus(in->client);
    return 0;
}

void OpenEntry(Client* c) {
    Instance* in = InstanceOf(c->instance);
    if (!in || c->selected < 0 || c->selected >= static_cast<long>(c->entries.size())) return;
    Show(in, View{View::Panel, c->entries[c->selected].panel});
}

bool Back(Client* c) {
    Instance* in = InstanceOf(c->instance);
    if (!in || in->history.empty()) return false;
    View v = in->history.back();
    in->history.pop_back();
    Show(in, v, false);
    return true;
}

// ---- Commands --------------------------------------------------------------------

const TableEntry* EntryOf(const Instance* in, HWND window) {
    USHORT id = static_cast<USHORT>(QueryWindowId(window));
    for (const TableEntry& e : in->table)
        if (e.window == id) return &e;
    return nullptr;
}

// The active window's table entry, or the error that stands in its way.
MRESULT ActiveEntry(Instance* in, const TableEntry** entry) {
    if (!in->active || !IsWindow(in->active)) return HMERR_NO_ACTIVE_WINDOW;
    *entry = EntryOf(in, in->active);
    return *entry ? 0 : HMERR_NO_HELP_TABLE;
}

MRESULT ExtHelp(Instance* in) {
    const TableEntry* e = nullptr;
    if (MRESULT rc = ActiveEntry(in, &e)) return rc;
    return Show(in, View{View::Panel, e->extPanel});
}

// Help for an item of the active window: its panel in the subtable, or that
// of a window around the item that has one; else the active window may give
// help itself, and otherwise its extended help is shown.
MRESULT ItemHelp(Instance* in, USHORT item, HWND from) {
    const TableEntry* e = nullptr;
    if (MRESULT rc = ActiveEntry(in, &e)) return rc;
    auto panelOf = [&](USHORT id) -> USHORT {
        for (const auto& [itemId, panel] : e->items)
            if (itemId == id) return panel;
        return 0;
    };
    USHORT panel = panelOf(item);
    for (HWND h = IsWindow(from) ? QueryWindow(from, QW_PARENT) : 0; !panel && h && h != HWND_DESKTOP && h != in->active;
         h = QueryWindow(h, QW_PARENT))
        panel = panelOf(static_cast<USHORT>(QueryWindowId(h)));
    if (panel) return Show(in, View{View::Panel, panel});
    HWND active = in->active, self = in->hwnd;
    MRESULT handled = SendMsg(active, HM_HELPSUBITEM_NOT_FOUND, QueryWindowId(active), item);
    if (handled || !(in = InstanceOf(self))) return 0;
    return ExtHelp(in);
}

MRESULT KeysHelp(Instance* in) {
    if (!in->active || !IsWindow(in->active)) return HMERR_NO_ACTIVE_WINDOW;
    HWND self = in->hwnd;
    USHORT panel = static_cast<USHORT>(SendMsg(in->active, HM_QUERY_KEYS_HELP));
    if (!(in = InstanceOf(self))) return 0;
    if (!panel) return HMERR_NO_KEYS_HELP;
    return Show(in, View{View::Panel, panel});
}

MRESULT Command(Instance* in, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case HM_SET_ACTIVE_WINDOW:
        in->active = HwndFromMP(mp1);
        in->relative = HwndFromMP(mp2);
        return 0;
    case HM_EXT_HELP: return ExtHelp(in);
    case HM_HELP_INDEX: return Show(in, View{View::Index, 0});
    case HM_HELP_CONTENTS: return Show(in, View{View::Contents, 0});
    case HM_DISPLAY_HELP: {
        USHORT panel = LoUShort(mp1);
        if (!panel) panel = in->usingHelpPanel;
        return Show(in, panel ? View{View::Panel, panel} : View{View::UsingHelp, 0});
    }
    case HM_KEYS_HELP: return KeysHelp(in);
    case HM_DISMISS_WINDOW:
        if (IsWindow(in->frame)) ShowWindow(in->frame, FALSE);
        in->history.clear();
        return 0;
    case WM_HELP: return ItemHelp(in, LoUShort(mp1), HwndFromMP(mp2));
    default: return 0;
    }
}

// Everything of an instance goes with its window, also when the window
// system ends without DestroyHelpInstance: the F1 hook, the associations,
// the help window and the state.
void Release(HWND hwnd, Instance* in) {
    RemoveInputHook(in->hook);
    for (auto it = Associations().begin(); it != Associations().end();)
        it = it->second == hwnd ? Associations().erase(it) : std::next(it);
    if (IsWindow(in->frame)) DestroyWindow(in->frame);
    DeleteControlState<Instance>(hwnd);
}

MRESULT InstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Instance* in = InstanceOf(hwnd);
    if (in && msg == WM_DESTROY) {
        Release(hwnd, in);
        return 0;
    }
    if (!in || msg == WM_CREATE) return DefWindowProc(hwnd, msg, mp1, mp2);
    bool ours = (msg >= PM_BLOCK_HELP && msg < PM_BLOCK_HELP + 16) || msg == WM_HELP;
    if (!ours) return DefWindowProc(hwnd, msg, mp1, mp2);
    HWND active = in->active;
    MRESULT rc = Command(in, msg, mp1, mp2);
    if (rc && msg != HM_SET_ACTIVE_WINDOW && IsWindow(active)) SendMsg(active, HM_ERROR, rc);
    return rc;
}

// The library's module: the base name of the library file in lower case.
HMODULE LibraryModule(const char* name) {
    std::string base = name ? name : "";
    size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    for (char& ch : base) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return QueryResourceModule(base.c_str());
}

// Turns F1 in a window the instance helps into WM_HELP for the instance:
// for the highlighted item while a menu is in menu mode (menu mode ends, so
// that the help window can be used), else for the window with the focus.
bool F1Hook(HWND hwndHelp, QMSG& q) {
    if (q.msg != WM_CHAR) return false;
    USHORT flags = CharFlags(q.mp1);
    if ((flags & (KC_KEYUP | KC_SHIFT | KC_CTRL | KC_ALT)) || !(flags & KC_VIRTUALKEY) || CharVKey(q.mp2) != VK_F1)
        return false;
    HWND from = q.hwnd;
    MRESULT item = QueryWindowId(from);
    if (HWND menu = QueryMenuModeMenu()) {
        std::vector<HWND> open = QueryOpenPulldowns();
        from = menu;
        item = SendMsg(open.empty() ? menu : open.back(), MM_QUERYSELITEMID);
        if (QueryHelpInstance(menu) != hwndHelp || item <= 0) return false;
        SendMsg(menu, MM_ENDMENUMODE);
    } else if (QueryHelpInstance(from) != hwndHelp) {
        return false;
    }
    q.msg = WM_HELP;
    q.mp1 = MPFromShorts(static_cast<int>(item), 0);
    q.mp2 = MPFromHwnd(from);
    q.hwnd = hwndHelp;
    return false;
}

void CopyTable(Instance* in, const HELPTABLE* table) {
    in->table.clear();
    for (const HELPTABLE* t = table; t && t->idAppWindow; ++t) {
        TableEntry e{t->idAppWindow, {}, t->idExtPanel};
        if (const HELPSUBTABLE* sub = t->phstHelpSubTable) {
            USHORT size = std::max<USHORT>(2, sub[0]);
            for (const HELPSUBTABLE* item = sub + 1; item[0]; item += size) e.items.emplace_back(item[0], item[1]);
        }
        in->table.push_back(std::move(e));
    }
}

} // namespace

// ---- Public calls ------------------------------------------------------------------

BOOL RegisterHelpClasses(HAB hab) {
    return RegisterClass(hab, kInstanceClass, InstanceProc, 0, kControlWords) &&
           RegisterClass(hab, kClientClass, ClientProc, 0, kControlWords);
}

HWND CreateHelpInstance(HAB, const HELPINIT* init) {
    if (!init || !init->pszHelpLibraryName) {
        Fail(PMERR_INVALID_PARAMETER);
        return 0;
    }
    HMODULE library = LibraryModule(init->pszHelpLibraryName);
    if (!library) {
        RecordError(HMERR_LIBRARY_NOT_FOUND, ("The help library " + std::string(init->pszHelpLibraryName) +
                                              " cannot be found.").c_str());
        return 0;
    }
    auto in = std::make_unique<Instance>();
    in->title = init->pszHelpWindowTitle ? init->pszHelpWindowTitle : "";
    in->library = library;
    in->showPanelId = init->fShowPanelId;
    in->usingHelpPanel = init->idUsingHelpPanel;
    CopyTable(in.get(), init->phtHelpTable);
    HWND hwnd = CreateWindow(HWND_OBJECT, kInstanceClass, in->title.c_str(), 0, 0, 0, 0, 0);
    if (!hwnd) return 0;
    in->hwnd = hwnd;
    in->hook = AddInputHook([hwnd](QMSG& q) { return F1Hook(hwnd, q); });
    SetWindowPtr(hwnd, kControlStateWord, in.release());
    return hwnd;
}

BOOL DestroyHelpInstance(HWND hwndHelp) {
    if (!InstanceOf(hwndHelp)) return Fail(PMERR_INVALID_HWND);
    return DestroyWindow(hwndHelp);
}

BOOL AssociateHelpInstance(HWND hwndHelp, HWND hwndApp) {
    if (!IsWindow(hwndApp)) return Fail(PMERR_INVALID_HWND);
    if (!hwndHelp) {
        Associations().erase(hwndApp);
        return TRUE;
    }
    if (!InstanceOf(hwndHelp)) return Fail(PMERR_INVALID_HWND);
    Associations()[hwndApp] = hwndHelp;
    return TRUE;
}

HWND QueryHelpInstance(HWND hwnd) {
    HWND last = 0;
    for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT && IsWindow(h); h = QueryWindow(h, QW_PARENT)) {
        auto it = Associations().find(h);
        if (it != Associations().end() && InstanceOf(it->second)) return it->second;
        last = h;
    }
    // The outermost window's owner chain: an owned dialog or tool window.
    for (HWND h = last ? QueryWindow(last, QW_OWNER) : 0; h && IsWindow(h); h = QueryWindow(h, QW_OWNER))
        if (HWND found = QueryHelpInstance(h)) return found;
    return 0;
}

BOOL CreateHelpTable(HWND hwndHelp, const HELPTABLE* table) {
    Instance* in = InstanceOf(hwndHelp);
    if (!in) return Fail(PMERR_INVALID_HWND);
    CopyTable(in, table);
    return TRUE;
}

HWND QueryHelpWindow(HWND hwndHelp) {
    Instance* in = InstanceOf(hwndHelp);
    return in && IsWindow(in->frame) ? in->frame : 0;
}

ULONG QueryHelpPanelShown(HWND hwndHelp) {
    Instance* in = InstanceOf(hwndHelp);
    if (!in || !IsWindow(in->frame) || !IsWindowVisible(in->frame)) return 0;
    return in->shown.kind == View::Panel ? in->shown.panel : 0;
}

} // namespace pm
