// What the standard controls share: fonts from presentation parameters,
// edges, the focus frame, window text and characters.  Layer: platform/pm;
// calls platform/gpi.
#include "platform/pm/controls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/pm/pmpaint.h"
#include "platform/pm/pmpresparam.h"

namespace pm {
namespace {

constexpr long kControlFontId = 1;

// The length test demands at least one character before the dot, so ".Bold" alone is not taken as
// a style. On a match the word and its dot are cut off in place: "Helv.Bold" becomes "Helv".
bool EndsWithWord(std::string* face, const char* word) {
    size_t n = std::strlen(word);
    if (face->size() <= n + 1 || (*face)[face->size() - n - 1] != '.') return false;
    if (CompareNoCase(std::string_view(*face).substr(face->size() - n), word) != 0) return false;
    face->resize(face->size() - n - 1);
    return true;
}

} // namespace

MRESULT DefControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The default procedure runs first, so the repaint asked for below follows its handling of the
    // change; its reply is passed on unaltered.
    MRESULT reply = DefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SETWINDOWPARAMS:
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    default:
        break;
    }
    return reply;
}

MRESULT NotifyOwner(HWND hwnd, USHORT code) { return SendControlToOwner(hwnd, code, MPFromHwnd(hwnd)); }

// The font is written only once the whole text has been accepted, so after FALSE the caller's
// values are untouched.
bool ParsePresFont(std::string_view text, PresFont* font) {
    size_t dot = text.find('.');
    // The first dot ends the size; a text without a dot, with nothing before it or with nothing
    // after it is refused.
    if (dot == 0 || dot == std::string_view::npos || dot + 1 >= text.size()) return false;
    std::string number(text.substr(0, dot));
    char* end = nullptr;
    double points = std::strtod(number.c_str(), &end);
    if (!end || *end || points <= 0 || points > 1000) return false;
    std::string face(text.substr(dot + 1));
    uint16_t selection = 0;
    // Passes repeat until neither style is found, so the order of the styles does not matter:
    // "Helv.Bold.Italic" loses ".Italic" in the first pass and ".Bold" in the second.
    for (bool more = true; more;) {
        more = false;
        if (EndsWithWord(&face, "Bold")) selection |= FATTR_SEL_BOLD, more = true;
        if (EndsWithWord(&face, "Italic")) selection |= FATTR_SEL_ITALIC, more = true;
    }
    // A face of FACESIZE bytes or more is refused because SetControlFont copies the name together
    // with its terminating NUL.
    if (face.empty() || face.size() >= FACESIZE) return false;
    font->points = points;
    font->face = face;
    font->selection = selection;
    return true;
}

void SetControlFont(HWND hwnd, HPS hps) {
    PresFont font;
    if (!ParsePresFont(QueryPresParamString(hwnd, PP_FONTNAMESIZE), &font))
        ParsePresFont(kDefaultControlFont, &font);
    FATTRS attrs{};
    attrs.fsSelection = font.selection;
    attrs.fsFontUse = FATTR_FONTUSE_OUTLINE;
    std::memcpy(attrs.szFacename, font.face.c_str(), font.face.size() + 1);
    // The same id is used at each call, so the font an earlier call left in this space is dropped
    // before the new one is made.
    gpi::DeleteSetId(hps, kControlFontId);
    if (gpi::CreateLogFont(hps, kControlFontId, attrs) != 0) return;
    gpi::SetCharSet(hps, kControlFontId);
    long xDpi = 96, yDpi = 96;
    gpi::QueryFontResolution(hps, &xDpi, &yDpi);
    // A point is 1/72 inch: 8 points at 96 dots per inch give a box of 8 * 96 / 72, about 10.7
    // pixels.
    gpi::SetCharBox(hps, font.points * xDpi / 72.0, font.points * yDpi / 72.0);
}

// Falls back to a screen space when the window gives none; with neither, the metrics come back all
// zero, so a caller must not divide by them unchecked.
FONTMETRICS QueryControlFontMetrics(HWND hwnd) {
    FONTMETRICS fm{};
    HPS hps = GetPS(hwnd);
    if (!hps) hps = GetScreenPS();
    if (!hps) return fm;
    SetControlFont(hwnd, hps);
    gpi::QueryFontMetrics(hps, &fm);
    ReleasePS(hps);
    return fm;
}

// For a 10 by 10 rectangle at the origin, topLeft runs (0,0), (0,9), (9,9) and bottomRight runs
// (9,8), (9,0), (1,0), so no pixel is drawn in both colours. The limits on the second path keep it
// inside r when r is one pixel wide or high.
void DrawEdge(HPS hps, const RECTL& r, long topLeft, long bottomRight) {
    if (r.xRight - r.xLeft < 1 || r.yTop - r.yBottom < 1) return;
    LONG right = r.xRight - 1, top = r.yTop - 1;
    gpi::SetLineColor(hps, topLeft);
    gpi::Move(hps, POINTL{r.xLeft, r.yBottom});
    gpi::Line(hps, POINTL{r.xLeft, top});
    gpi::Line(hps, POINTL{right, top});
    gpi::SetLineColor(hps, bottomRight);
    gpi::Move(hps, POINTL{right, top - 1 < r.yBottom ? r.yBottom : top - 1});
    gpi::Line(hps, POINTL{right, r.yBottom});
    gpi::Line(hps, POINTL{r.xLeft + 1 > right ? right : r.xLeft + 1, r.yBottom});
}

void DrawButtonFace(HPS hps, const RECTL& r, bool pressed) {
    gpi::FillRect(hps, r, SYSCLR_BUTTONMIDDLE);
    if (pressed) {
        DrawEdge(hps, r, SYSCLR_BUTTONDARK, SYSCLR_BUTTONDARK);
        return;
    }
    DrawEdge(hps, r, SYSCLR_BUTTONLIGHT, CLR_BLACK);
    // The second ring lies one pixel further in and gives the raised face its depth; DrawEdge
    // ignores it when the button is too small to hold it.
    DrawEdge(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, SYSCLR_BUTTONMIDDLE,
             SYSCLR_BUTTONDARK);
}

void DrawArrowGlyph(HPS hps, const RECTL& r, char direction, long color, bool pressed) {
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    // In a 16 by 16 rectangle this gives 5 rows, with half widths 0 to 4, so the base is 9 pixels
    // wide. The minimum of 1 still leaves a dot in a tiny rectangle.
    LONG rows = std::max<LONG>(std::min(w, h) / 3, 1);
    // y grows upwards, so moving down while pressed means subtracting.
    LONG cx = r.xLeft + w / 2 + (pressed ? 1 : 0), cy = r.yBottom + h / 2 - (pressed ? 1 : 0);
    gpi::SetLineColor(hps, color);
    for (LONG i = 0; i < rows; ++i) {
        // Row i counts from the tip for up and left, from the base otherwise.
        LONG half = direction == 'u' || direction == 'l' ? i : rows - 1 - i;
        if (direction == 'u' || direction == 'd') {
            LONG y = cy + rows / 2 - i;
            gpi::Move(hps, POINTL{cx - half, y});
            gpi::Line(hps, POINTL{cx + half, y});
        } else {
            LONG x = cx - rows / 2 + i;
            gpi::Move(hps, POINTL{x, cy - half});
            gpi::Line(hps, POINTL{x, cy + half});
        }
    }
}

void DrawFocusFrame(HPS hps, const RECTL& r) {
    if (r.xRight - r.xLeft < 2 || r.yTop - r.yBottom < 2) return;
    gpi::SetMix(hps, FM_INVERT);
    gpi::SetLineType(hps, LINETYPE_ALTERNATE);
    gpi::Move(hps, POINTL{r.xLeft, r.yBottom});
    gpi::Box(hps, DRO_OUTLINE, POINTL{r.xRight - 1, r.yTop - 1});
    // Line type and mix go back to their defaults, not to what the caller had set; without this,
    // later drawing in the space would stay dotted and inverted.
    gpi::SetLineType(hps, LINETYPE_DEFAULT);
    gpi::SetMix(hps, FM_DEFAULT);
}

size_t CopyTextCut(std::string_view text, char* buf, size_t room) {
    // One byte is kept for the NUL. If the first byte left out is a continuation byte, the cut
    // falls inside a character and moves back to its start: "a" followed by C3 A9 with room 3
    // copies only "a".
    size_t n = std::min(text.size(), room - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
    return n;
}

MRESULT AnswerTextQuery(const std::string& text, WNDPARAMS* wp) {
    if (!wp) return FALSE;
    if (wp->fsStatus & WPM_TEXT) {
        if (!wp->pszText) return FALSE;
        // On entry cchText is the room without the NUL, on return the bytes copied. When both
        // flags are set this branch wins, so a cut text reports its cut length, not the full one.
        wp->cchText = static_cast<ULONG>(CopyTextCut(text, wp->pszText, size_t{wp->cchText} + 1));
    } else if (wp->fsStatus & WPM_CCHTEXT) {
        wp->cchText = static_cast<ULONG>(text.size());
    }
    return TRUE;
}

std::string TextOfParams(const WNDPARAMS* wp) {
    if (!wp || !(wp->fsStatus & WPM_TEXT) || !wp->pszText) return std::string();
    // With a count, exactly that many bytes are taken, so the text needs no NUL and may contain
    // some.
    if (wp->fsStatus & WPM_CCHTEXT) return std::string(wp->pszText, wp->cchText);
    return std::string(wp->pszText);
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits of the first byte give the length; 0 marks a byte that cannot start a
        // character. The mask below keeps its payload: C3 A9 gives 3, then 3 * 64 + 0x29 = U+00E9.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a good character right after a broken sequence
            // survives: E2 82 41 yields U+FFFD twice, then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        // Values that UTF-8 cannot carry are replaced, so the output always decodes again.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

namespace {
// Bytes from 0x80 up pass unchanged, and being unsigned they sort after ASCII.
unsigned char Fold(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}
} // namespace

LONG TextWidth(HPS hps, std::string_view line, unsigned long flags) {
    // DT_QUERYEXTENT makes DrawText measure into r instead of painting, so the colours passed have
    // no effect.
    RECTL r{0, 0, 0x7FFF, 0x7FFF};
    gpi::DrawText(hps, line, &r, CLR_BLACK, CLR_BACKGROUND, flags | DT_QUERYEXTENT);
    return r.xRight - r.xLeft;
}

std::vector<std::string> BreakTextLines(HPS hps, const std::string& text, LONG width,
                                        unsigned long flags) {
    std::vector<std::string> lines;
    size_t start = 0;
    // "<=" lets an empty text give one empty line, and a text that ends in a line end give a last
    // empty one.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (width <= 0 || TextWidth(hps, para, flags) <= width) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t wordEnd = para.find(' ', i);
                if (wordEnd == std::string::npos) wordEnd = para.size();
                std::string word = para.substr(i, wordEnd - i);
                std::string tryLine = line.empty() ? word : line + " " + word;
                // A line is closed only if it holds something, so a word that is too wide is
                // placed by itself instead of producing an empty line before it. If five
                // characters fit, "aa bb cc" becomes "aa bb" and "cc".
                if (!line.empty() && TextWidth(hps, tryLine, flags) > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = tryLine;
                }
                i = wordEnd + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        // CR LF counts as one line end; a lone CR or LF also ends a line.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

namespace {
char32_t FoldLetter(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
} // namespace

char32_t MnemonicOf(std::string_view text) {
    // Stopping before the last byte means a "~" at the very end marks nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '~') continue;
        if (text[i + 1] == '~') {
            ++i;   // "~~": a tilde itself
            continue;
        }
        // Four bytes hold the longest UTF-8 character; a following one may be cut short, but only
        // the first is used.
        std::u32string rest = DecodeUtf8(text.substr(i + 1, 4));
        return rest.empty() ? 0 : FoldLetter(rest[0]);
    }
    return 0;
}

bool MatchesMnemonic(char32_t typed, char32_t mnemonic) {
    // 0 stands for no mnemonic and must not match a typed 0.
    return mnemonic != 0 && FoldLetter(typed) == FoldLetter(mnemonic);
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When the common part is equal the shorter text comes first: "ab" is less than "ABC".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // The length is tested first so that equal lengths are compared; an empty prefix matches every
    // text.
    return prefix.size() <= text.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

} // namespace pm
