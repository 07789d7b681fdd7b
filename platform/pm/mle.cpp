// The multi-line entry field (class WC_MLE): text with line breaks, the
// caret and a selection, word wrap, scrolling, typing and mouse selection,
// import and export with a line-break format, and the MLN_ notifications.
// Layer: platform/pm; calls platform/gpi.
//
// The text is held as code points with '\n' line ends and laid out into
// visual lines (wrapped at the right edge with MLS_WORDWRAP); the layout is
// made again after every change, which is cheap for the texts forms and
// dialogs edit (a few thousand characters).
//
// Not handled yet: search, and colours as RGB values.
#include "platform/pm/mle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gpi/gpifont.h"
#include "platform/pm/clipboard.h"
#include "platform/pm/controls.h"
#include "platform/pm/ctlsupport.h"
#include "platform/pm/pminput.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "platform/pm/scrollbar.h"

namespace pm {
namespace {

constexpr LONG kMargin = 2;      // pixels between the frame and the text
constexpr LONG kTabColumns = 8;  // tab stops every this many average characters
constexpr ULONG kVScrollId = 1;  // the scroll bars' ids among the field's children
constexpr ULONG kHScrollId = 2;

// One line as shown: the characters start .. start + len - 1; a wrapped line
// includes the blank it wrapped at.
struct VisualLine {
    long start;
    long len;
};

struct Mle {
    HWND hwnd = 0;
    std::u32string text;
    long anchor = 0;
    long cursor = 0;
    long limit = -1;
    bool readOnly = false;
    bool changed = false;
    bool wrap = false;
    bool ignoreTab = false;
    bool overwrite = false;
    bool refresh = true;
    bool selecting = false;          // button 1 held down in the field
    // Notifications owed to the owner, sent when the message that caused
    // them has been handled (the owner may destroy the field in reply).
    bool notifyOverflow = false, notifyChange = false, notifyV = false, notifyH = false;
    MPARAM format = MLFIE_CFTEXT;
    char* xfer = nullptr;            // the program's transfer buffer
    ULONG xferSize = 0;

    // Layout, made again by Relayout.
    std::vector<double> x;           // x[p]: left edge of character p from its line's start; x[n] the end
    std::vector<double> w;           // width of character p
    std::vector<VisualLine> lines;
    ctl::LineMetrics lm{14, 11, 3, 6};
    long firstLine = 0;
    long xOffset = 0;                // pixels scrolled to the left (lines that do not wrap)
    double goalX = -1;               // the column Up and Down keep

    // Undo: the text and selection before the last user edit (a run of
    // typed characters counts as one); undoing swaps them with the present
    // ones, so that a second undo redoes.
    std::u32string undoText;
    long undoAnchor = 0, undoCursor = 0;
    bool canUndo = false;
    bool typing = false;             // the last user edit was a typed character
};

Mle* Get(HWND hwnd) { return ControlState<Mle>(hwnd); }

long Length(const Mle* m) { return static_cast<long>(m->text.size()); }

long Clamp(const Mle* m, long p) {
    if (p < 0 || p > Length(m)) return Length(m);
    return p;
}

// The places of the scroll bars inside the frame (empty without the style).
void BarRects(HWND hwnd, RECTL* vbar, RECTL* hbar) {
    RECTL r;
    QueryWindowRect(hwnd, &r);
    ULONG style = QueryWindowStyle(hwnd);
    LONG b = (style & MLS_BORDER) ? 1 : 0;
    LONG cx = (style & MLS_VSCROLL) ? QuerySysValue(SV_CXVSCROLL) : 0;
    LONG cy = (style & MLS_HSCROLL) ? QuerySysValue(SV_CYHSCROLL) : 0;
    *vbar = RECTL{std::max(r.xLeft + b, r.xRight - b - cx), r.yBottom + b + cy, r.xRight - b, r.yTop - b};
    *hbar = RECTL{r.xLeft + b, r.yBottom + b, std::max(r.xLeft + b, r.xRight - b - cx), r.yBottom + b + cy};
    if (!cx) *vbar = RECTL{};
    if (!cy) *hbar = RECTL{};
}

// The rectangle the text is drawn in (window coordinates, exclusive right
// and top).
RECTL TextRect(HWND hwnd) {
    RECTL r, vbar, hbar;
    QueryWindowRect(hwnd, &r);
    BarRects(hwnd, &vbar, &hbar);
    LONG inset = kMargin + ((QueryWindowStyle(hwnd) & MLS_BORDER) ? 1 : 0);
    r.xLeft += inset;
    r.yBottom += inset + (hbar.yTop - hbar.yBottom);
    r.xRight = std::max(r.xLeft, r.xRight - inset - (vbar.xRight - vbar.xLeft));
    r.yTop = std::max(r.yBottom, r.yTop - inset);
    return r;
}

long VisibleLines(const Mle* m) {
    RECTL r = TextRect(m->hwnd);
    return std::max<long>(1, (r.yTop - r.yBottom) / std::max<LONG>(1, m->lm.height));
}

// ---- Layout ------------------------------------------------------------------

// Measures the characters of one logical line [a, b) into x and w.
void MeasureLine(Mle* m, HPS hps, long a, long b) {
    double tabWidth = static_cast<double>(kTabColumns * m->lm.aveWidth);
    double pos = 0;
    long p = a;
    while (p < b) {
        if (m->text[p] == U'\t') {
            double next = (std::floor(pos / tabWidth) + 1) * tabWidth;
            m->x[p] = pos;
            m->w[p] = next - pos;
            pos = next;
            ++p;
            continue;
        }
        long e = p;
        while (e < b && m->text[e] != U'\t') ++e;
        std::vector<double> edges;
        std::string run = EncodeUtf8(std::u32string_view(m->text).substr(p, e - p));
        if (!hps || gpi::QueryCharEdges(hps, run, &edges) != 0) edges.clear();
        double left = 0;
        for (long k = p; k < e; ++k) {
            size_t i = static_cast<size_t>(k - p);
            double right = i < edges.size() ? edges[i] : left + m->lm.aveWidth;
            m->x[k] = pos + left;
            m->w[k] = std::max(0.0, right - left);
            left = right;
        }
        pos += left;
        p = e;
    }
    m->x[b] = pos;   // the line break (or the end of the text)
    if (b < Length(m)) m->w[b] = 0;
}

// Breaks the logical line [a, b) into visual lines of at most width pixels.
void WrapLine(Mle* m, long a, long b, double width) {
    long s = a;
    while (s < b || s == a) {
        if (!m->wrap || width <= 0 || m->x[b] - m->x[s] <= width) {
            m->lines.push_back(VisualLine{s, b - s});
            return;
        }
        long e = s;   // the first character that does not fit
        while (e < b && m->x[e] + m->w[e] - m->x[s] <= width) ++e;
        // Break after the last blank that fits, taking the blanks that follow
        // it along (no line starts with the blanks of a wrap); a word longer
        // than the line breaks where it reaches the edge, with at least one
        // character a line.
        long brk = -1;
        for (long k = std::min(e + 1, b); k > s; --k) {   // a blank just past the edge counts
            if (m->text[k - 1] == U' ') {
                brk = k;
                break;
            }
        }
        if (brk < 0) {
            brk = std::max(e, s + 1);
        } else {
            while (brk < b && m->text[brk] == U' ') ++brk;
        }
        m->lines.push_back(VisualLine{s, brk - s});
        s = brk;
    }
}

void Relayout(Mle* m) {
    long n = Length(m);
    m->x.assign(n + 1, 0);
    m->w.assign(n + 1, 0);
    m->lines.clear();
    HPS hps = GetPS(m->hwnd);
    if (hps) {
        SetControlFont(m->hwnd, hps);
        m->lm = ctl::QueryLineMetrics(hps);
    }
    RECTL r = TextRect(m->hwnd);
    double width = r.xRight - r.xLeft;
    long a = 0;
    while (true) {
        long b = a;
        while (b < n && m->text[b] != U'\n') ++b;
        MeasureLine(m, hps, a, b);
        WrapLine(m, a, b, width);
        if (b >= n) break;
        a = b + 1;
    }
    if (hps) ReleasePS(hps);
    m->firstLine = std::clamp<long>(m->firstLine, 0, static_cast<long>(m->lines.size()) - 1);
}

// The visual line that shows position p (at a wrap, the later line).
long LineOf(const Mle* m, long p) {
    auto it = std::upper_bound(m->lines.begin(), m->lines.end(), p,
                               [](long pos, const VisualLine& l) { return pos < l.start; });
    return std::max<long>(0, static_cast<long>(it - m->lines.begin()) - 1);
}

// x of position p within its visual line, in pixels from the line's start.
double CaretX(const Mle* m, long p) {
    const VisualLine& l = m->lines[LineOf(m, p)];
    return m->x[p] - m->x[l.start];
}

// The position in visual line i nearest to x (pixels from the line's start).
long PositionInLine(const Mle* m, long i, double x) {
    const VisualLine& l = m->lines[i];
    double base = m->x[l.start];
    long end = l.start + l.len;
    // A wrapped line's last position belongs to the next line.
    bool wrapped = i + 1 < static_cast<long>(m->lines.size()) && m->lines[i + 1].start == end;
    for (long p = l.start; p < end; ++p)
        if (x < m->x[p] - base + m->w[p] / 2) return p;
    return wrapped && end > l.start ? end - 1 : end;
}

// The position under a window point.
long PositionAt(const Mle* m, LONG px, LONG py) {
    RECTL r = TextRect(m->hwnd);
    long rows = (r.yTop - 1 - py) / std::max<LONG>(1, m->lm.height);
    if (py >= r.yTop) rows = -1;
    long i = std::clamp<long>(m->firstLine + rows, 0, static_cast<long>(m->lines.size()) - 1);
    return PositionInLine(m, i, px - r.xLeft + m->xOffset);
}

// ---- Scrolling and painting ------------------------------------------------------

// The widest line, in pixels.
double Widest(const Mle* m) {
    double w = 0;
    for (const VisualLine& l : m->lines) w = std::max(w, m->x[l.start + l.len] - m->x[l.start]);
    return w;
}

long MaxFirstLine(const Mle* m) {
    return std::max<long>(0, static_cast<long>(m->lines.size()) - VisibleLines(m));
}

LONG MaxXOffset(const Mle* m) {
    RECTL r = TextRect(m->hwnd);
    return m->wrap ? 0 : std::max<LONG>(0, static_cast<LONG>(std::ceil(Widest(m))) - (r.xRight - r.xLeft) + 1);
}

int Short(long v) { return static_cast<int>(std::clamp<long>(v, 0, 32767)); }

// Tells the scroll bars where the view stands.
void UpdateBars(Mle* m) {
    if (HWND v = WindowFromID(m->hwnd, kVScrollId)) {
        SendMsg(v, SBM_SETSCROLLBAR, m->firstLine, MPFromShorts(0, Short(MaxFirstLine(m))));
        SendMsg(v, SBM_SETTHUMBSIZE, MPFromShorts(Short(VisibleLines(m)), Short(static_cast<long>(m->lines.size()))));
    }
    if (HWND h = WindowFromID(m->hwnd, kHScrollId)) {
        RECTL r = TextRect(m->hwnd);
        SendMsg(h, SBM_SETSCROLLBAR, m->xOffset, MPFromShorts(0, Short(MaxXOffset(m))));
        SendMsg(h, SBM_SETTHUMBSIZE, MPFromShorts(Short(r.xRight - r.xLeft), Short(static_cast<long>(Widest(m)))));
    }
}

void PlaceBars(Mle* m) {
    RECTL vbar, hbar;
    BarRects(m->hwnd, &vbar, &hbar);
    for (auto [id, r] : {std::pair{kVScrollId, vbar}, std::pair{kHScrollId, hbar}})
        if (HWND bar = WindowFromID(m->hwnd, id))
            SetWindowPos(bar, 0, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom, SWP_MOVE | SWP_SIZE);
}

void Invalidate(Mle* m) {
    if (!m->refresh) return;
    InvalidateRect(m->hwnd, nullptr, FALSE);
    UpdateBars(m);
}

// The scroll bars' commands: the view moves, the caret stays.
void Scrolled(Mle* m, ULONG msg, MPARAM mp2) {
    bool vertical = msg == WM_VSCROLL;
    RECTL r = TextRect(m->hwnd);
    long line = vertical ? 1 : m->lm.aveWidth * 2;
    long page = vertical ? std::max<long>(1, VisibleLines(m) - 1) : std::max<LONG>(1, r.xRight - r.xLeft - line);
    long pos = vertical ? m->firstLine : m->xOffset;
    switch (HiUShort(mp2)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: pos = LoShort(mp2); break;
    case SB_ENDSCROLL: SetFocus(m->hwnd); return;
    default: return;
    }
    if (vertical) {
        pos = std::clamp<long>(pos, 0, MaxFirstLine(m));
        if (pos != m->firstLine) m->notifyV = true;
        m->firstLine = pos;
    } else {
        pos = std::clamp<long>(pos, 0, MaxXOffset(m));
        if (pos != m->xOffset) m->notifyH = true;
        m->xOffset = static_cast<LONG>(pos);
    }
    Invalidate(m);
}

// Scrolls so that the caret shows; the owner is told when the view moved.
void ShowCaret(Mle* m) {
    long line = LineOf(m, m->cursor);
    long rows = VisibleLines(m);
    long oldFirst = m->firstLine, oldX = m->xOffset;
    if (line < m->firstLine) m->firstLine = line;
    if (line >= m->firstLine + rows) m->firstLine = line - rows + 1;
    if (m->wrap) {
        m->xOffset = 0;
    } else {
        RECTL r = TextRect(m->hwnd);
        LONG width = r.xRight - r.xLeft;
        LONG cx = static_cast<LONG>(std::lround(CaretX(m, m->cursor)));
        if (cx < m->xOffset) m->xOffset = std::max<LONG>(0, cx - width / 4);
        if (cx >= m->xOffset + width) m->xOffset = cx - width + width / 4 + 1;
    }
    if (m->firstLine != oldFirst) m->notifyV = true;
    if (m->xOffset != oldX) m->notifyH = true;
}

// Sends the notifications the last message caused.
void SendNotifications(HWND hwnd) {
    Mle* m = IsWindow(hwnd) ? Get(hwnd) : nullptr;
    if (!m) return;
    bool overflow = m->notifyOverflow, change = m->notifyChange, v = m->notifyV, h = m->notifyH;
    m->notifyOverflow = m->notifyChange = m->notifyV = m->notifyH = false;
    if (overflow) NotifyOwner(hwnd, MLN_OVERFLOW);
    if (change) NotifyOwner(hwnd, MLN_CHANGE);
    if (v) NotifyOwner(hwnd, MLN_VSCROLL);
    if (h) NotifyOwner(hwnd, MLN_HSCROLL);
}

void Paint(Mle* m) {
    HWND hwnd = m->hwnd;
    HPS hps = BeginPaint(hwnd, nullptr);
    if (!hps) return;
    RECTL all;
    QueryWindowRect(hwnd, &all);
    bool enabled = IsWindowEnabled(hwnd);
    LONG back = QueryPresParamLong(hwnd, PP_BACKGROUNDCOLORINDEX, SYSCLR_WINDOW);
    LONG fore = enabled ? QueryPresParamLong(hwnd, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                        : QueryPresParamLong(hwnd, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_DISABLEDTEXT);
    LONG hiBack = QueryPresParamLong(hwnd, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
    LONG hiFore = QueryPresParamLong(hwnd, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND);
    gpi::FillRect(hps, all, back);
    if (QueryWindowStyle(hwnd) & MLS_BORDER) DrawEdge(hps, all, SYSCLR_BUTTONDARK, SYSCLR_BUTTONLIGHT);

    RECTL r = TextRect(hwnd);
    if (r.xRight > r.xLeft && r.yTop > r.yBottom) {
        gpi::IntersectClipRect(hps, RECTL{r.xLeft, r.yBottom, r.xRight - 1, r.yTop - 1});
        SetControlFont(hwnd, hps);
        long selMin = std::min(m->anchor, m->cursor), selMax = std::max(m->anchor, m->cursor);
        bool focused = QueryFocus() == hwnd;
        long count = static_cast<long>(m->lines.size());
        for (long i = m->firstLine; i < count; ++i) {
            LONG top = r.yTop - (i - m->firstLine) * m->lm.height;
            if (top <= r.yBottom) break;
            LONG baseline = top - m->lm.ascent;
            const VisualLine& l = m->lines[i];
            double base = m->x[l.start];
            auto px = [&](long p) { return r.xLeft - m->xOffset + m->x[p] - base; };
            long end = l.start + l.len;
            // The selection's part of this line, its line break included.
            long s0 = std::max(selMin, l.start), s1 = std::min(selMax, end);
            bool breakSelected = selMin <= end && selMax > end && end < Length(m) && m->text[end] == U'\n';
            if (s0 < s1 || breakSelected) {
                double x0 = px(s0), x1 = px(std::max(s0, s1));
                if (breakSelected) x1 += m->lm.aveWidth / 2.0;
                gpi::FillRect(hps, RECTL{static_cast<LONG>(std::lround(x0)), top - m->lm.height,
                                         static_cast<LONG>(std::lround(x1)), top},
                              hiBack);
            }
            // Runs of characters of one colour, without tabs.
            long p = l.start;
            while (p < end) {
                if (m->text[p] == U'\t') {
                    ++p;
                    continue;
                }
                bool sel = p >= selMin && p < selMax;
                long e = p;
                while (e < end && m->text[e] != U'\t' && ((e >= selMin && e < selMax) == sel)) ++e;
                gpi::SetCharColor(hps, sel ? hiFore : fore);
                gpi::CharStringAt(hps, POINTL{static_cast<LONG>(std::lround(px(p))), baseline},
                                  EncodeUtf8(std::u32string_view(m->text).substr(p, e - p)));
                p = e;
            }
            if (focused && LineOf(m, m->cursor) == i) {
                LONG cx = static_cast<LONG>(std::lround(px(m->cursor)));
                gpi::SetLineColor(hps, fore);
                gpi::Move(hps, POINTL{cx, top - m->lm.height});
                gpi::Line(hps, POINTL{cx, top - 1});
            }
        }
    }
    EndPaint(hps);
}

// ---- Changing the text ----------------------------------------------------------

// Line breaks as the control keeps them: CR LF and lone CR become LF.
std::u32string ToInternal(std::u32string in) {
    std::u32string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == U'\r') {
            if (i + 1 < in.size() && in[i + 1] == U'\n') ++i;
            out += U'\n';
        } else {
            out += in[i];
        }
    }
    return out;
}

// A position moved by a replacement of [from, to) with ins characters.
long Shifted(long p, long from, long to, long ins) {
    if (p >= to) return p + ins - (to - from);
    if (p > from) return from;
    return p;
}

// Who changes the text: the user (held to the text limit, the caret after
// the new text), the program with the caret after it (MLM_INSERT), or the
// program elsewhere (the selection moves with the text around it).
enum class Edit { User, ProgramAtCaret, Program };

// Replaces [from, to) with ins.  A user edit that would pass the text limit
// does nothing and owes MLN_OVERFLOW.  Returns the characters inserted, -1
// when the limit refused the edit.
long Replace(Mle* m, long from, long to, const std::u32string& ins, Edit how) {
    from = std::clamp<long>(from, 0, Length(m));
    to = std::clamp<long>(to, from, Length(m));
    long insLen = static_cast<long>(ins.size());
    if (how == Edit::User && m->limit >= 0 && insLen > (to - from) &&
        Length(m) - (to - from) + insLen > m->limit) {
        m->notifyOverflow = true;
        return -1;
    }
    if (from == to && ins.empty()) return 0;
    if (how == Edit::User) {
        bool typed = ins.size() == 1 && from == to && ins[0] != U'\n';
        if (!(typed && m->typing && m->canUndo)) {
            m->undoText = m->text;
            m->undoAnchor = m->anchor;
            m->undoCursor = m->cursor;
            m->canUndo = true;
        }
        m->typing = typed;
    } else {
        m->canUndo = m->typing = false;   // the program's change: nothing of the user's to undo
    }
    m->text.replace(from, to - from, ins);
    if (how == Edit::Program) {
        m->anchor = Shifted(m->anchor, from, to, insLen);
        m->cursor = Shifted(m->cursor, from, to, insLen);
    } else {
        m->anchor = m->cursor = from + insLen;
    }
    m->changed = true;
    m->goalX = -1;
    m->notifyChange = true;
    Relayout(m);
    if (how != Edit::Program) ShowCaret(m);
    Invalidate(m);
    return insLen;
}

// Swaps the text with the one before the last user edit; false when there
// is none (or the field is read-only).
bool Undo(Mle* m) {
    if (!m->canUndo || m->readOnly) return false;
    std::swap(m->text, m->undoText);
    std::swap(m->anchor, m->undoAnchor);
    std::swap(m->cursor, m->undoCursor);
    m->typing = false;
    m->changed = true;
    m->goalX = -1;
    m->notifyChange = true;
    Relayout(m);
    ShowCaret(m);
    Invalidate(m);
    return true;
}

void SetText(Mle* m, std::u32string text) {
    m->canUndo = m->typing = false;
    m->text = ToInternal(std::move(text));
    m->anchor = m->cursor = 0;
    m->firstLine = 0;
    m->xOffset = 0;
    m->changed = true;
    m->goalX = -1;
    m->notifyChange = true;
    Relayout(m);
    Invalidate(m);
}

// ---- The clipboard ----------------------------------------------------------------

bool Copy(const Mle* m) {
    long from = std::min(m->anchor, m->cursor), to = std::max(m->anchor, m->cursor);
    if (from == to) return false;
    std::string text = EncodeUtf8(std::u32string_view(m->text).substr(from, to - from));
    if (!OpenClipbrd(0)) return false;
    bool ok = EmptyClipbrd(0) && SetClipbrdData(0, CF_TEXT, text.c_str(), static_cast<ULONG>(text.size() + 1));
    CloseClipbrd(0);
    return ok;
}

bool Cut(Mle* m) {
    if (m->readOnly || !Copy(m)) return false;
    long from = std::min(m->anchor, m->cursor), to = std::max(m->anchor, m->cursor);
    Replace(m, from, to, U"", Edit::User);
    return true;
}

// Pastes the clipboard's text over the selection, as much of it as the text
// limit lets in.
bool Paste(Mle* m) {
    if (m->readOnly) return false;
    std::string data;
    if (!OpenClipbrd(0)) return false;
    bool ok = QueryClipbrdData(0, CF_TEXT, &data);
    CloseClipbrd(0);
    if (!ok) return false;
    std::u32string in = ToInternal(DecodeUtf8(data.substr(0, data.find('\0'))));
    long from = std::min(m->anchor, m->cursor), to = std::max(m->anchor, m->cursor);
    if (m->limit >= 0) {
        long room = std::max<long>(0, m->limit - (Length(m) - (to - from)));
        if (static_cast<long>(in.size()) > room) {
            in.resize(static_cast<size_t>(room));
            m->notifyOverflow = true;
        }
    }
    if (in.empty()) return false;
    return Replace(m, from, to, in, Edit::ProgramAtCaret) > 0;
}

// Moves the caret; extend keeps the anchor (a selection grows or shrinks).
void MoveCaret(Mle* m, long p, bool extend, bool keepGoal = false) {
    p = std::clamp<long>(p, 0, Length(m));
    m->cursor = p;
    if (!extend) m->anchor = p;
    if (!keepGoal) m->goalX = -1;
    ShowCaret(m);
    Invalidate(m);
}

// ---- Keys -------------------------------------------------------------------------

bool IsWordChar(char32_t c) { return c != U' ' && c != U'\t' && c != U'\n'; }

long WordLeft(const Mle* m, long p) {
    while (p > 0 && !IsWordChar(m->text[p - 1])) --p;
    while (p > 0 && IsWordChar(m->text[p - 1])) --p;
    return p;
}

long WordRight(const Mle* m, long p) {
    long n = Length(m);
    while (p < n && IsWordChar(m->text[p])) ++p;
    while (p < n && !IsWordChar(m->text[p])) ++p;
    return p;
}

// The position reached by moving `lines` visual lines from the caret,
// keeping the column.
long LineMove(Mle* m, long lines) {
    if (m->goalX < 0) m->goalX = CaretX(m, m->cursor);
    long i = std::clamp<long>(LineOf(m, m->cursor) + lines, 0, static_cast<long>(m->lines.size()) - 1);
    return PositionInLine(m, i, m->goalX);
}

// Typing: replaces the selection, or in overwrite mode the character under
// the caret (not a line break).
void Type(Mle* m, std::u32string ins) {
    long from = std::min(m->anchor, m->cursor), to = std::max(m->anchor, m->cursor);
    if (m->overwrite && from == to && to < Length(m) && m->text[to] != U'\n' && ins.size() == 1) ++to;
    Replace(m, from, to, ins, Edit::User);
}

// Handles a key-down; false lets the owner have it.
bool Key(Mle* m, USHORT flags, char32_t ch, USHORT vk) {
    bool shift = flags & KC_SHIFT, ctrl = flags & KC_CTRL, alt = flags & KC_ALT;
    // Undo: Alt+Backspace, and Ctrl+Z as Linux programs have it.
    if ((alt && !ctrl && !shift && vk == VK_BACKSPACE) ||
        (ctrl && !alt && !shift && !(flags & KC_VIRTUALKEY && vk) && (ch == 'z' || ch == 'Z'))) {
        Undo(m);
        return true;
    }
    if (alt) return false;
    long selMin = std::min(m->anchor, m->cursor), selMax = std::max(m->anchor, m->cursor);
    if (flags & KC_VIRTUALKEY) {
        switch (vk) {
        case VK_LEFT:
            MoveCaret(m, ctrl ? WordLeft(m, m->cursor)
                              : (!shift && selMin != selMax) ? selMin : m->cursor - 1,
                      shift);
            return true;
        case VK_RIGHT:
            MoveCaret(m, ctrl ? WordRight(m, m->cursor)
                              : (!shift && selMin != selMax) ? selMax : m->cursor + 1,
                      shift);
            return true;
        case VK_UP:
            MoveCaret(m, LineMove(m, -1), shift, true);
            return true;
        case VK_DOWN:
            MoveCaret(m, LineMove(m, 1), shift, true);
            return true;
        case VK_PAGEUP:
        case VK_PAGEDOWN: {
            long page = std::max<long>(1, VisibleLines(m) - 1) * (vk == VK_PAGEUP ? -1 : 1);
            long target = LineMove(m, page);
            m->firstLine = std::clamp<long>(m->firstLine + page, 0, static_cast<long>(m->lines.size()) - 1);
            MoveCaret(m, target, shift, true);
            return true;
        }
        case VK_HOME:
            MoveCaret(m, ctrl ? 0 : m->lines[LineOf(m, m->cursor)].start, shift);
            return true;
        case VK_END: {
            if (ctrl) {
                MoveCaret(m, Length(m), shift);
                return true;
            }
            long i = LineOf(m, m->cursor);
            MoveCaret(m, PositionInLine(m, i, 1e12), shift);
            return true;
        }
        case VK_INSERT:
            if (shift) Paste(m);
            else if (ctrl) Copy(m);
            else m->overwrite = !m->overwrite;
            return true;
        case VK_BACKSPACE:
            if (m->readOnly) return true;
            if (selMin != selMax)
                Replace(m, selMin, selMax, U"", Edit::User);
            else if (m->cursor > 0)
                Replace(m, m->cursor - 1, m->cursor, U"", Edit::User);
            return true;
        case VK_DELETE:
            if (shift) Cut(m);
            if (m->readOnly || shift) return true;
            if (selMin != selMax)
                Replace(m, selMin, selMax, U"", Edit::User);
            else if (m->cursor < Length(m))
                Replace(m, m->cursor, m->cursor + 1, U"", Edit::User);
            return true;
        case VK_NEWLINE:
        case VK_ENTER:
            if (m->readOnly || ctrl) return false;
            Type(m, U"\n");
            return true;
        case VK_TAB:
            if (m->ignoreTab || m->readOnly || ctrl || shift) return false;
            Type(m, U"\t");
            return true;
        case VK_BACKTAB:
        case VK_ESC:
            return false;
        default:
            break;
        }
    }
    if ((flags & KC_CHAR) && !ctrl && ch >= 0x20 && ch != 0x7F) {
        if (!m->readOnly) Type(m, std::u32string(1, ch));
        return true;
    }
    return false;
}

// ---- Import, export and window text ---------------------------------------------

bool CrLf(const Mle* m) { return m->format != MLFIE_NOTRANS; }

// The bytes character p takes when exported.
std::string Exported(const Mle* m, long p) {
    if (m->text[p] == U'\n') return CrLf(m) ? "\r\n" : "\n";
    return EncodeUtf8(std::u32string(1, m->text[p]));
}

MRESULT Export(Mle* m, LONG* start, LONG* count) {
    if (!start || !count || !m->xfer) return 0;
    long p = std::clamp<long>(*start, 0, Length(m));
    long left = std::max<LONG>(0, std::min<long>(*count, Length(m) - p));
    ULONG used = 0;
    while (left > 0) {
        std::string bytes = Exported(m, p);
        if (used + bytes.size() > m->xferSize) break;
        std::memcpy(m->xfer + used, bytes.data(), bytes.size());
        used += static_cast<ULONG>(bytes.size());
        ++p;
        --left;
    }
    *start = static_cast<LONG>(p);
    *count = static_cast<LONG>(left);
    return static_cast<MRESULT>(used);
}

MRESULT Import(Mle* m, LONG* ipt, ULONG bytes) {
    if (!ipt || !m->xfer) return 0;
    bytes = std::min(bytes, m->xferSize);
    std::u32string in = DecodeUtf8(std::string_view(m->xfer, bytes));
    if (CrLf(m)) in = ToInternal(std::move(in));
    long at = *ipt < 0 ? m->cursor : std::clamp<long>(*ipt, 0, Length(m));
    long n = Replace(m, at, at, in, Edit::Program);
    *ipt = static_cast<LONG>(at + std::max<long>(0, n));
    return std::max<long>(0, n);
}

// ---- Messages -----------------------------------------------------------------------

MRESULT Create(HWND hwnd, const CREATESTRUCT* cs) {
    auto* m = new (std::nothrow) Mle;
    if (!m) return TRUE;
    if (AttachControlState(hwnd, m)) return TRUE;
    m->hwnd = hwnd;
    ULONG style = QueryWindowStyle(hwnd);
    m->wrap = style & MLS_WORDWRAP;
    m->readOnly = style & MLS_READONLY;
    m->ignoreTab = style & MLS_IGNORETAB;
    if (cs && cs->pszText) m->text = ToInternal(DecodeUtf8(cs->pszText));
    // The scroll bars are children the field owns, so that their commands
    // come back to it.
    if (style & MLS_VSCROLL)
        CreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd, HWND_TOP, kVScrollId);
    if (style & MLS_HSCROLL)
        CreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, hwnd, HWND_TOP, kHScrollId);
    PlaceBars(m);
    Relayout(m);
    UpdateBars(m);
    return FALSE;
}

MRESULT Query(Mle* m, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case MLM_QUERYTEXTLIMIT: return m->limit;
    case MLM_QUERYSEL:
        switch (mp1) {
        case MLFQS_MINSEL: return std::min(m->anchor, m->cursor);
        case MLFQS_MAXSEL: return std::max(m->anchor, m->cursor);
        case MLFQS_ANCHORSEL: return m->anchor;
        default: return m->cursor;
        }
    case MLM_QUERYTEXTLENGTH: return Length(m);
    case MLM_QUERYFORMATTEXTLENGTH: {
        long p = std::clamp<long>(static_cast<long>(mp1), 0, Length(m));
        long e = mp2 < 0 ? Length(m) : std::min<long>(Length(m), p + static_cast<long>(mp2));
        MRESULT bytes = 0;
        for (; p < e; ++p) bytes += static_cast<MRESULT>(Exported(m, p).size());
        return bytes;
    }
    case MLM_QUERYREADONLY: return m->readOnly;
    case MLM_QUERYCHANGED: return m->changed;
    case MLM_QUERYWRAP: return m->wrap;
    case MLM_QUERYLINECOUNT: return static_cast<MRESULT>(m->lines.size());
    case MLM_LINEFROMCHAR: return LineOf(m, Clamp(m, static_cast<long>(mp1)));
    case MLM_CHARFROMLINE: {
        long i = mp1 < 0 ? LineOf(m, m->cursor) : static_cast<long>(mp1);
        if (i >= static_cast<long>(m->lines.size())) return -1;
        return m->lines[i].start;
    }
    case MLM_QUERYLINELENGTH: return m->lines[LineOf(m, Clamp(m, static_cast<long>(mp1)))].len;
    case MLM_QUERYFIRSTCHAR: return m->lines[m->firstLine].start;
    default: (void)mp2; return 0;
    }
}

MRESULT Command(Mle* m, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case MLM_SETTEXTLIMIT:
        m->limit = mp1 < 0 ? -1 : static_cast<long>(mp1);
        return TRUE;
    case MLM_SETSEL:
        m->anchor = Clamp(m, static_cast<long>(mp1));
        m->cursor = Clamp(m, static_cast<long>(mp2));
        m->goalX = -1;
        ShowCaret(m);
        Invalidate(m);
        return TRUE;
    case MLM_INSERT: {
        const char* t = PtrFromMP<const char>(mp1);
        std::u32string ins = ToInternal(DecodeUtf8(t ? t : ""));
        long from = std::min(m->anchor, m->cursor), to = std::max(m->anchor, m->cursor);
        return Replace(m, from, to, ins, Edit::ProgramAtCaret);
    }
    case MLM_DELETE: {
        long from = std::clamp<long>(static_cast<long>(mp1), 0, Length(m));
        long to = from + std::clamp<long>(static_cast<long>(mp2), 0, Length(m) - from);
        Replace(m, from, to, U"", Edit::Program);
        return to - from;
    }
    case MLM_CLEAR: {
        long from = std::min(m->anchor, m->cursor), to = std::max(m->anchor, m->cursor);
        Replace(m, from, to, U"", Edit::Program);
        return to - from;
    }
    case MLM_FORMAT:
        if (mp1 != MLFIE_CFTEXT && mp1 != MLFIE_NOTRANS && mp1 != MLFIE_WINFMT) return FALSE;
        m->format = mp1;
        return TRUE;
    case MLM_SETIMPORTEXPORT:
        m->xfer = PtrFromMP<char>(mp1);
        m->xferSize = m->xfer ? static_cast<ULONG>(std::max<MPARAM>(0, mp2)) : 0;
        return TRUE;
    case MLM_IMPORT: return Import(m, PtrFromMP<LONG>(mp1), static_cast<ULONG>(std::max<MPARAM>(0, mp2)));
    case MLM_EXPORT: return Export(m, PtrFromMP<LONG>(mp1), PtrFromMP<LONG>(mp2));
    case MLM_SETREADONLY: {
        bool old = m->readOnly;
        m->readOnly = mp1 != 0;
        return old;
    }
    case MLM_SETCHANGED: {
        bool old = m->changed;
        m->changed = mp1 != 0;
        return old;
    }
    case MLM_SETWRAP:
        m->wrap = mp1 != 0;
        m->xOffset = 0;
        Relayout(m);
        ShowCaret(m);
        Invalidate(m);
        return TRUE;
    case MLM_SETFIRSTCHAR: {
        long first = LineOf(m, Clamp(m, static_cast<long>(mp1)));
        if (first != m->firstLine) m->notifyV = true;
        m->firstLine = first;
        Invalidate(m);
        return TRUE;
    }
    case MLM_UNDO: return Undo(m);
    case MLM_CUT: return Cut(m);
    case MLM_COPY: return Copy(m);
    case MLM_PASTE: return Paste(m);
    case MLM_DISABLEREFRESH:
        m->refresh = false;
        return TRUE;
    case MLM_ENABLEREFRESH:
        m->refresh = true;
        Invalidate(m);
        return TRUE;
    default:
        return Query(m, msg, mp1, mp2);
    }
}

MRESULT Handle(HWND hwnd, Mle* m, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_DESTROY:
        DeleteControlState<Mle>(hwnd);
        return 0;
    case WM_PAINT:
        Paint(m);
        return 0;
    case WM_SIZE:
    case WM_PRESPARAMCHANGED:
        PlaceBars(m);
        Relayout(m);
        ShowCaret(m);
        Invalidate(m);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        Scrolled(m, msg, mp2);
        return 0;
    case WM_SETFOCUS:
        Invalidate(m);
        NotifyOwner(hwnd, mp2 ? MLN_SETFOCUS : MLN_KILLFOCUS);
        return 0;
    case WM_CHAR: {
        USHORT flags = CharFlags(mp1);
        if (flags & KC_KEYUP) return DefWindowProc(hwnd, msg, mp1, mp2);
        if (Key(m, flags, CharCode(mp2), CharVKey(mp2))) return TRUE;
        return DefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN: {
        SetFocus(hwnd);   // the owner hears of it and may do anything meanwhile
        if (!(m = Get(hwnd))) return TRUE;
        POINTL pt = PointFromMP(mp1);
        m->selecting = SetCapture(hwnd);
        MoveCaret(m, PositionAt(m, pt.x, pt.y), (HiUShort(mp2) & KC_SHIFT) != 0);
        return TRUE;
    }
    case WM_MOUSEMOVE:
        if (m->selecting) {
            POINTL pt = PointFromMP(mp1);
            MoveCaret(m, PositionAt(m, pt.x, pt.y), true);
        }
        SetPointer(QuerySysPointer(SPTR_TEXT));
        return TRUE;
    case WM_BUTTON1UP:
        if (m->selecting) {
            m->selecting = false;
            SetCapture(0);
        }
        return TRUE;
    case WM_BUTTON1DBLCLK: {
        POINTL pt = PointFromMP(mp1);
        long p = PositionAt(m, pt.x, pt.y);
        long a = p, b = p;
        while (a > 0 && IsWordChar(m->text[a - 1])) --a;
        while (b < Length(m) && IsWordChar(m->text[b])) ++b;
        m->anchor = a;
        MoveCaret(m, b, true);
        return TRUE;
    }
    case WM_QUERYWINDOWPARAMS: return AnswerTextQuery(EncodeUtf8(m->text), PtrFromMP<WNDPARAMS>(mp1));
    case WM_SETWINDOWPARAMS: {
        const auto* wp = PtrFromMP<const WNDPARAMS>(mp1);
        if (!wp) return FALSE;
        if (wp->fsStatus & WPM_TEXT) SetText(m, DecodeUtf8(TextOfParams(wp)));
        return TRUE;
    }
    default:
        if (msg >= PM_BLOCK_MLE && msg < PM_BLOCK_MLE + 0x40) return Command(m, msg, mp1, mp2);
        return DefControlProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE) return Create(hwnd, PtrFromMP<CREATESTRUCT>(mp2));
    Mle* m = Get(hwnd);
    if (!m) return DefWindowProc(hwnd, msg, mp1, mp2);
    MRESULT reply = Handle(hwnd, m, msg, mp1, mp2);
    SendNotifications(hwnd);
    return reply;
}

} // namespace

BOOL RegisterMleClass(HAB hab) {
    RegisterStyleNames(WC_MLE, {
        {"MLS_WORDWRAP", MLS_WORDWRAP}, {"MLS_BORDER", MLS_BORDER}, {"MLS_VSCROLL", MLS_VSCROLL},
        {"MLS_HSCROLL", MLS_HSCROLL}, {"MLS_READONLY", MLS_READONLY}, {"MLS_IGNORETAB", MLS_IGNORETAB},
    });
    return RegisterClass(hab, WC_MLE, MleProc, 0, kControlWords);
}

} // namespace pm
