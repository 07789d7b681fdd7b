// The spin button (class WC_SPINBUTTON): a numeric range or a list of
// values, the field with its caret, the arrows by mouse and keyboard, fast
// spinning and the SPBN_ notifications.  Layer: platform/pm; calls
// platform/gpi.
//
// Values are computed in 64 bits, so limits at the ends of the 32-bit range
// (the forms' -2147483648 to 2147483647) step and wrap without overflow.
//
// An arrow held with the mouse spins again after 400 ms and then every
// 80 ms (timer 1 of the spin button); a held key repeats as keys do.
//
// Not handled yet: servant spin buttons linked to a master, padding with
// zeros.
#include "platform/pm/spinbutton.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpi/gpifont.h"
#include "platform/pm/controls.h"
#include "platform/pm/ctlsupport.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmwin.h"

namespace pm {
namespace {

constexpr LONG kFrame = 1;
constexpr LONG kMargin = 2;

struct Spin {
    HWND hwnd = 0;
    bool useList = false;            // a list of values rather than a range
    std::vector<std::string> list;
    int64_t lower = 0, upper = 0;
    int64_t value = 0;               // the number, or the index in the list
    std::u32string text;             // the field
    long anchor = 0, cursor = 0;
    long textLimit = 0;              // 0: none
    int pressed = 0;                 // +1 / -1 while an arrow is held with the mouse
    unsigned repeats = 0;            // key repeats of the held Up or Down key
};

Spin* Get(HWND hwnd) { return ControlState<Spin>(hwnd); }

long Length(const Spin* s) { return static_cast<long>(s->text.size()); }

int64_t Count(const Spin* s) {
    return s->useList ? static_cast<int64_t>(s->list.size()) : s->upper - s->lower + 1;
}

std::string ValueText(const Spin* s, int64_t v) {
    if (!s->useList) return std::to_string(v);
    if (v < 0 || v >= static_cast<int64_t>(s->list.size())) return {};
    return s->list[static_cast<size_t>(v)];
}

// The value the field's text stands for; false when it stands for none.
bool Parse(const Spin* s, int64_t* v) {
    std::string t = EncodeUtf8(s->text);
    if (s->useList) {
        // The list value whose text matches, ignoring case; the exact one wins.
        std::string folded = ctl::FoldCase(t);
        for (size_t i = 0; i < s->list.size(); ++i) {
            if (s->list[i] == t) {
                *v = static_cast<int64_t>(i);
                return true;
            }
        }
        for (size_t i = 0; i < s->list.size(); ++i) {
            if (ctl::FoldCase(s->list[i]) == folded) {
                *v = static_cast<int64_t>(i);
                return true;
            }
        }
        return false;
    }
    size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    size_t digits = 0;
    int64_t n = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
        n = n * 10 + (t[i] - '0');
        if (n > (int64_t{1} << 40)) return false;   // far beyond any 32-bit limit
    }
    while (i < t.size() && t[i] == ' ') ++i;
    if (digits == 0 || i != t.size()) return false;
    n = neg ? -n : n;
    if (n < s->lower || n > s->upper) return false;
    *v = n;
    return true;
}

// The field changed: a valid text becomes the current value.
void TextChanged(Spin* s) {
    int64_t v;
    if (Parse(s, &v)) s->value = v;
    InvalidateRect(s->hwnd, nullptr, FALSE);
}

void ShowValue(Spin* s) {
    s->text = DecodeUtf8(ValueText(s, s->value));
    s->anchor = s->cursor = Length(s);
    InvalidateRect(s->hwnd, nullptr, FALSE);
}

// Steps the current value by n (negative: down), wrapping at the ends.
void Step(Spin* s, int64_t n) {
    int64_t count = Count(s);
    if (count <= 0) return;
    int64_t base = s->useList ? 0 : s->lower;
    n %= count;   // any number of steps, without overflow
    int64_t k = ((s->value - base + n) % count + count) % count;
    s->value = base + k;
    ShowValue(s);
}

// The field and arrow rectangles.
RECTL FieldRect(HWND hwnd, RECTL* arrows) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    LONG aw = std::clamp<LONG>((r.yTop - r.yBottom) * 3 / 4, 8, 20);
    RECTL a{std::max(r.xLeft, r.xRight - aw), r.yBottom, r.xRight, r.yTop};
    if (arrows) *arrows = a;
    r.xRight = a.xLeft;
    return r;
}

// The caret's position and the text's left edge in the field, in pixels.
struct FieldLayout {
    std::vector<double> edges;   // right edge of each character
    LONG textLeft;
};

FieldLayout LayOut(Spin* s, HPS hps, const RECTL& field) {
    FieldLayout f;
    std::string t = EncodeUtf8(s->text);
    gpi::QueryCharEdges(hps, t, &f.edges);
    double width = f.edges.empty() ? 0 : f.edges.back();
    LONG inner = field.xRight - field.xLeft - 2 * (kFrame + kMargin);
    ULONG style = QueryWindowStyle(s->hwnd);
    LONG left = field.xLeft + kFrame + kMargin;
    if (style & SPBS_JUSTRIGHT) left += static_cast<LONG>(inner - width);
    else if (style & SPBS_JUSTCENTER) left += static_cast<LONG>((inner - width) / 2);
    // Keep the caret inside the field when the text is wider than it.
    double caretX = s->cursor > 0 && static_cast<size_t>(s->cursor) <= f.edges.size() ? f.edges[s->cursor - 1] : 0;
    LONG minLeft = field.xLeft + kFrame + kMargin;
    if (left + caretX > field.xRight - kFrame - kMargin - 1) left = static_cast<LONG>(field.xRight - kFrame - kMargin - 1 - caretX);
    if (left + caretX < minLeft) left = static_cast<LONG>(minLeft - caretX);
    f.textLeft = left;
    return f;
}

void Paint(Spin* s) {
    HWND hwnd = s->hwnd;
    HPS hps = BeginPaint(hwnd, nullptr);
    if (!hps) return;
    RECTL arrows;
    RECTL field = FieldRect(hwnd, &arrows);
    bool enabled = IsWindowEnabled(hwnd);
    LONG back = QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW);
    LONG fore = enabled ? QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                        : QueryPresParamLong(hwnd, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_DISABLEDTEXT);
    gpi::FillRect(hps, field, back);
    if (!(QueryWindowStyle(hwnd) & SPBS_NOBORDER)) DrawEdge(hps, field, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);

    SetControlFont(hwnd, hps);
    ctl::LineMetrics lm = ctl::QueryLineMetrics(hps);
    FieldLayout f = LayOut(s, hps, field);
    LONG baseline = field.yBottom + (field.yTop - field.yBottom - lm.ascent - lm.descent) / 2 + lm.descent;
    RECTL clip{field.xLeft + kFrame, field.yBottom + kFrame, field.xRight - kFrame - 1, field.yTop - kFrame - 1};
    gpi::IntersectClipRect(hps, clip);
    auto xOf = [&](long p) {
        return f.textLeft + static_cast<LONG>(p > 0 && static_cast<size_t>(p) <= f.edges.size() ? f.edges[p - 1] : 0);
    };
    bool focused = QueryFocus() == hwnd;
    long selMin = std::min(s->anchor, s->cursor), selMax = std::max(s->anchor, s->cursor);
    if (focused && selMin < selMax) {
        gpi::FillRect(hps, RECTL{xOf(selMin), baseline - lm.descent, xOf(selMax), baseline + lm.ascent},
                      QueryPresParamLong(hwnd, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND));
    }
    // Drawn in up to three runs, so that the selected part takes its colour.
    const long cuts[4] = {0, focused ? selMin : 0, focused ? selMax : 0, Length(s)};
    for (int i = 0; i < 3; ++i) {
        if (cuts[i + 1] <= cuts[i]) continue;
        bool sel = i == 1;
        gpi::SetCharColor(hps, sel ? QueryPresParamLong(hwnd, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND) : fore);
        gpi::CharStringAt(hps, POINTL{xOf(cuts[i]), baseline},
                          EncodeUtf8(std::u32string_view(s->text).substr(cuts[i], cuts[i + 1] - cuts[i])));
    }
    if (focused) {
        gpi::SetLineColor(hps, fore);
        gpi::Move(hps, POINTL{xOf(s->cursor), baseline - lm.descent});
        gpi::Line(hps, POINTL{xOf(s->cursor), baseline + lm.ascent - 1});
    }
    gpi::ResetClip(hps);

    // The arrows: the upper half spins up, the lower half down.
    LONG mid = arrows.yBottom + (arrows.yTop - arrows.yBottom) / 2;
    RECTL up{arrows.xLeft, mid, arrows.xRight, arrows.yTop};
    RECTL down{arrows.xLeft, arrows.yBottom, arrows.xRight, mid};
    for (int dir : {+1, -1}) {
        const RECTL& r = dir > 0 ? up : down;
        DrawButtonFace(hps, r, s->pressed == dir);
        DrawArrowGlyph(hps, r, dir > 0 ? 'u' : 'd', enabled ? SYSCLR_WINDOWTEXT : SYSCLR_DISABLEDTEXT,
                       s->pressed == dir);
    }
    EndPaint(hps);
}

// The character position under a window x.
long PositionAt(Spin* s, LONG x) {
    HPS hps = GetPS(s->hwnd);
    if (!hps) return Length(s);
    SetControlFont(s->hwnd, hps);
    FieldLayout f = LayOut(s, hps, FieldRect(s->hwnd, nullptr));
    ReleasePS(hps);
    double prev = 0;
    for (size_t i = 0; i < f.edges.size(); ++i) {
        if (x < f.textLeft + (prev + f.edges[i]) / 2) return static_cast<long>(i);
        prev = f.edges[i];
    }
    return Length(s);
}

// ---- Typing -----------------------------------------------------------------------

// Whether a character may be typed at the caret: anything, or with
// SPBS_NUMERICONLY digits and one leading minus where the range has
// negative numbers.
bool Accepts(const Spin* s, char32_t c) {
    if (!(QueryWindowStyle(s->hwnd) & SPBS_NUMERICONLY)) return true;
    if (c >= U'0' && c <= U'9') return true;
    long from = std::min(s->anchor, s->cursor), to = std::max(s->anchor, s->cursor);
    bool minusFollows = to < Length(s) && s->text[to] == U'-';
    return c == U'-' && from == 0 && !minusFollows && !s->useList && s->lower < 0;
}

// Replaces the selection with ins; true when the text changed.
bool Replace(Spin* s, const std::u32string& ins) {
    long from = std::min(s->anchor, s->cursor), to = std::max(s->anchor, s->cursor);
    long after = Length(s) - (to - from) + static_cast<long>(ins.size());
    if (s->textLimit > 0 && !ins.empty() && after > s->textLimit) return false;
    if (from == to && ins.empty()) return false;
    s->text.replace(from, to - from, ins);
    s->anchor = s->cursor = from + static_cast<long>(ins.size());
    TextChanged(s);
    return true;
}

// What a key did, for the notifications sent after it.
struct KeyResult {
    bool handled = false;
    bool changed = false;
    int spun = 0;        // +1 up, -1 down
    bool endSpin = false;
};

KeyResult Key(Spin* s, USHORT flags, char32_t ch, USHORT vk) {
    KeyResult r;
    bool readOnly = QueryWindowStyle(s->hwnd) & SPBS_READONLY;
    bool shift = flags & KC_SHIFT;
    if (flags & (KC_ALT | KC_CTRL)) return r;
    if ((flags & KC_VIRTUALKEY) && (vk == VK_UP || vk == VK_DOWN)) {
        r.handled = true;
        if (flags & KC_KEYUP) {
            s->repeats = 0;
            r.endSpin = true;
            return r;
        }
        s->repeats = (flags & KC_PREVDOWN) ? s->repeats + 1 : 0;
        int64_t step = 1;
        if (QueryWindowStyle(s->hwnd) & SPBS_FASTSPIN) step = int64_t{1} << std::min(s->repeats / 10, 10u);
        r.spun = vk == VK_UP ? 1 : -1;
        std::u32string before = s->text;
        Step(s, r.spun * step);
        r.changed = s->text != before;
        return r;
    }
    if (flags & KC_KEYUP) return r;
    std::u32string before = s->text;
    if (flags & KC_VIRTUALKEY) {
        long selMin = std::min(s->anchor, s->cursor), selMax = std::max(s->anchor, s->cursor);
        switch (vk) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END: {
            long p = vk == VK_HOME ? 0 : vk == VK_END ? Length(s)
                     : vk == VK_LEFT ? (!shift && selMin != selMax ? selMin : s->cursor - 1)
                                     : (!shift && selMin != selMax ? selMax : s->cursor + 1);
            s->cursor = std::clamp<long>(p, 0, Length(s));
            if (!shift) s->anchor = s->cursor;
            InvalidateRect(s->hwnd, nullptr, FALSE);
            r.handled = true;
            return r;
        }
        case VK_BACKSPACE:
        case VK_DELETE:
            r.handled = true;
            if (readOnly) return r;
            if (selMin == selMax) {
                if (vk == VK_BACKSPACE && s->cursor > 0) s->anchor = s->cursor - 1;
                else if (vk == VK_DELETE && s->cursor < Length(s)) s->anchor = s->cursor + 1;
            }
            r.changed = Replace(s, U"");
            return r;
        default:
            break;
        }
        if (vk != VK_SPACE) return r;
    }
    if ((flags & KC_CHAR) && ch >= 0x20 && ch != 0x7F) {
        r.handled = true;
        if (!readOnly && Accepts(s, ch)) r.changed = Replace(s, std::u32string(1, ch));
    }
    return r;
}

// ---- Messages -----------------------------------------------------------------------

MRESULT QueryValue(Spin* s, MPARAM out, MPARAM mp2) {
    USHORT size = LoUShort(mp2), how = HiUShort(mp2);
    int64_t v = s->value;
    bool valid = Parse(s, &v);
    if (!valid && how == SPBQ_ALWAYSUPDATE) ShowValue(s);
    if (size == 0) {
        if (auto* p = PtrFromMP<LONG>(out)) *p = static_cast<LONG>(valid ? v : s->value);
    } else if (char* buf = PtrFromMP<char>(out)) {
        std::string t = valid || how == SPBQ_ALWAYSUPDATE ? ValueText(s, valid ? v : s->value) : EncodeUtf8(s->text);
        CopyTextCut(t, buf, size);
    }
    return valid;
}

MRESULT Command(Spin* s, ULONG msg, MPARAM mp1, MPARAM mp2, bool* changed) {
    std::u32string before = s->text;
    MRESULT reply = TRUE;
    switch (msg) {
    case SPBM_SETLIMITS:
        if (static_cast<LONG>(mp2) > static_cast<LONG>(mp1)) return FALSE;
        s->useList = false;
        s->list.clear();
        s->upper = static_cast<LONG>(mp1);
        s->lower = static_cast<LONG>(mp2);
        s->value = std::clamp(s->value, s->lower, s->upper);
        ShowValue(s);
        break;
    case SPBM_QUERYLIMITS:
        if (auto* p = PtrFromMP<LONG>(mp1)) *p = static_cast<LONG>(s->useList ? Count(s) - 1 : s->upper);
        if (auto* p = PtrFromMP<LONG>(mp2)) *p = static_cast<LONG>(s->useList ? 0 : s->lower);
        break;
    case SPBM_SETARRAY: {
        auto* values = PtrFromMP<const char* const>(mp1);
        if (!values && mp2 > 0) return FALSE;
        s->useList = true;
        s->list.clear();
        for (MPARAM i = 0; i < mp2; ++i) s->list.push_back(values[i] ? values[i] : "");
        s->value = 0;
        ShowValue(s);
        break;
    }
    case SPBM_SETCURRENTVALUE: {
        int64_t v = static_cast<LONG>(mp1);
        if (s->useList ? (v < 0 || v >= Count(s)) : (v < s->lower || v > s->upper)) return FALSE;
        s->value = v;
        ShowValue(s);
        break;
    }
    case SPBM_QUERYVALUE: reply = QueryValue(s, mp1, mp2); break;
    case SPBM_SPINUP:
    case SPBM_SPINDOWN:
        Step(s, (msg == SPBM_SPINUP ? 1 : -1) * std::max<int64_t>(1, mp1));
        break;
    case SPBM_SETTEXTLIMIT: s->textLimit = static_cast<long>(std::max<MPARAM>(0, mp1)); break;
    default: reply = 0; break;
    }
    *changed = s->text != before;
    return reply;
}

MRESULT Create(HWND hwnd, const CREATESTRUCT* cs) {
    auto* s = new (std::nothrow) Spin;
    if (!s || AttachControlState(hwnd, s)) return TRUE;
    s->hwnd = hwnd;
    if (cs && cs->pszText) s->text = DecodeUtf8(cs->pszText);
    s->anchor = s->cursor = Length(s);
    TextChanged(s);
    return FALSE;
}

// Takes the text of WM_SETWINDOWPARAMS; true when the field changed.
bool SetParams(Spin* s, const WNDPARAMS* wp) {
    if (!wp || !(wp->fsStatus & WPM_TEXT)) return false;
    std::u32string before = s->text;
    s->text = DecodeUtf8(TextOfParams(wp));
    s->anchor = s->cursor = Length(s);
    TextChanged(s);
    return s->text != before;
}

// An arrow held with the mouse: first after kSpinDelayMs, then every
// kSpinRepeatMs (timer 1 of the spin button) until the release.
constexpr ULONG kSpinTimer = 1;
constexpr ULONG kSpinDelayMs = 400;
constexpr ULONG kSpinRepeatMs = 80;

// One step of an arrow pressed with the mouse, and what the owner hears.
void SPIN_Arrow(HWND hwnd, Spin* s, int dir) {
    std::u32string before = s->text;
    Step(s, dir);
    bool changed = s->text != before;
    NotifyOwner(hwnd, dir > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
    if (changed && IsWindow(hwnd)) NotifyOwner(hwnd, SPBN_CHANGE);
}

MRESULT SpinProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) return Create(hwnd, PtrFromMP<CREATESTRUCT>(mp2));
    Spin* s = Get(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY:
        DeleteControlState<Spin>(hwnd);
        return 0;
    case WM_PAINT:
        Paint(s);
        return 0;
    case WM_SETFOCUS:
        if (mp2) {
            s->anchor = 0;   // arriving selects the field, so that typing replaces it
            s->cursor = Length(s);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyOwner(hwnd, mp2 ? SPBN_SETFOCUS : SPBN_KILLFOCUS);
        return 0;
    case WM_CHAR: {
        KeyResult r = Key(s, CharFlags(mp1), CharCode(mp2), CharVKey(mp2));
        if (!r.handled) return DefWindowProc(hwnd, msg, mp1, mp2);
        // Everything is done before the owner hears of it.
        if (r.spun) NotifyOwner(hwnd, r.spun > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
        if (r.changed) NotifyOwner(hwnd, SPBN_CHANGE);
        if (r.endSpin) NotifyOwner(hwnd, SPBN_ENDSPIN);
        return TRUE;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        SetFocus(hwnd);
        if (!(s = Get(hwnd))) return TRUE;
        POINTL pt = PointFromMP(mp1);
        RECTL arrows;
        FieldRect(hwnd, &arrows);
        if (pt.x < arrows.xLeft) {
            s->cursor = s->anchor = PositionAt(s, pt.x);
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        int dir = pt.y >= arrows.yBottom + (arrows.yTop - arrows.yBottom) / 2 ? 1 : -1;
        s->pressed = dir;
        SetCapture(hwnd);
        // Held, the arrow spins again after a pause and then steadily.
        StartTimer(0, hwnd, kSpinTimer, kSpinDelayMs);
        SPIN_Arrow(hwnd, s, dir);
        return TRUE;
    }
    case WM_TIMER:
        if (mp1 != kSpinTimer) return 0;
        if (!s->pressed || QueryCapture() != hwnd) {
            StopTimer(0, hwnd, kSpinTimer);
            return 0;
        }
        StartTimer(0, hwnd, kSpinTimer, kSpinRepeatMs);
        SPIN_Arrow(hwnd, s, s->pressed);
        return 0;
    case WM_BUTTON1UP:
        if (s->pressed) {
            s->pressed = 0;
            StopTimer(0, hwnd, kSpinTimer);
            SetCapture(0);
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyOwner(hwnd, SPBN_ENDSPIN);
        }
        return TRUE;
    case WM_QUERYWINDOWPARAMS: return AnswerTextQuery(EncodeUtf8(s->text), PtrFromMP<WNDPARAMS>(mp1));
    case WM_SETWINDOWPARAMS:
        if (!mp1) return FALSE;
        if (SetParams(s, PtrFromMP<const WNDPARAMS>(mp1))) NotifyOwner(hwnd, SPBN_CHANGE);
        return TRUE;
    default:
        if (msg >= PM_BLOCK_SPINBUTTON && msg < PM_BLOCK_SPINBUTTON + 0x40) {
            bool changed = false;
            MRESULT r = Command(s, msg, mp1, mp2, &changed);
            if (changed) NotifyOwner(hwnd, SPBN_CHANGE);
            return r;
        }
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

BOOL RegisterSpinButtonClass(HAB hab) {
    RegisterStyleNames(WC_SPINBUTTON, {
        {"SPBS_MASTER", SPBS_MASTER}, {"SPBS_NUMERICONLY", SPBS_NUMERICONLY},
        {"SPBS_READONLY", SPBS_READONLY}, {"SPBS_JUSTRIGHT", SPBS_JUSTRIGHT},
        {"SPBS_JUSTCENTER", SPBS_JUSTCENTER}, {"SPBS_NOBORDER", SPBS_NOBORDER},
        {"SPBS_FASTSPIN", SPBS_FASTSPIN},
    });
    return RegisterClass(hab, WC_SPINBUTTON, SpinProc, 0, kControlWords);
}

} // namespace pm
