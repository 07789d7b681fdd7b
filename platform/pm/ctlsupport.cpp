// Helpers the standard controls share (ctlsupport.h).  Layer: platform/pm;
// calls platform/gpi and glib.
#include "platform/pm/ctlsupport.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gpi/gpifont.h"
#include "platform/pm/pmpaint.h"

namespace pm::ctl {
namespace {

// Splits "points.face" into its parts; false when it is not of that form.
bool ParseFont(const std::string& spec, double* points, std::string* face) {
    size_t dot = spec.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 >= spec.size()) return false;
    char* end = nullptr;
    double p = std::strtod(spec.c_str(), &end);
    if (end != spec.c_str() + dot || !(p > 0) || p > 1000) return false;
    *points = p;
    *face = spec.substr(dot + 1);
    return true;
}

} // namespace

void UseWindowFont(HPS hps, HWND hwnd, double scale, bool bold) {
    double points = 0;
    std::string face;
    if (!ParseFont(QueryPresParamString(hwnd, PP_FONTNAMESIZE), &points, &face))
        ParseFont(kDefaultFont, &points, &face);
    FATTRS attrs{};
    attrs.fsFontUse = FATTR_FONTUSE_OUTLINE;
    if (bold) attrs.fsSelection = FATTR_SEL_BOLD;
    size_t n = std::min(face.size(), static_cast<size_t>(FACESIZE - 1));
    while (n > 0 && n < face.size() && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80) --n;
    std::memcpy(attrs.szFacename, face.data(), n);
    gpi::SetCharSet(hps, 0);
    gpi::DeleteSetId(hps, 1);
    if (gpi::CreateLogFont(hps, 1, attrs) == 0) gpi::SetCharSet(hps, 1);
    long xDpi = 96, yDpi = 96;
    gpi::QueryFontResolution(hps, &xDpi, &yDpi);
    gpi::SetCharBox(hps, scale * points * xDpi / 72.0, scale * points * yDpi / 72.0);
}

LineMetrics QueryLineMetrics(HPS hps) {
    FONTMETRICS fm{};
    LineMetrics m{14, 11, 3, 6};
    if (gpi::QueryFontMetrics(hps, &fm) != 0) return m;
    m.ascent = std::max<LONG>(1, fm.lMaxAscender);
    m.descent = std::max<LONG>(0, fm.lMaxDescender);
    m.height = std::max<LONG>(1, fm.lMaxBaselineExt + std::max<LONG>(0, fm.lExternalLeading));
    m.aveWidth = std::max<LONG>(1, fm.lAveCharWidth);
    return m;
}

LineMetrics WindowLineMetrics(HWND hwnd) {
    HPS hps = GetPS(hwnd);
    if (!hps) return LineMetrics{14, 11, 3, 6};
    UseWindowFont(hps, hwnd);
    LineMetrics m = QueryLineMetrics(hps);
    ReleasePS(hps);
    return m;
}

namespace {

void Edge(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG color) {
    gpi::SetLineColor(hps, color);
    gpi::Move(hps, POINTL{x0, y0});
    gpi::Line(hps, POINTL{x1, y1});
}

// Top and left in one colour, bottom and right in the other.
void TwoToneFrame(HPS hps, const RECTL& r, LONG topLeft, LONG bottomRight) {
    if (r.xRight - r.xLeft < 2 || r.yTop - r.yBottom < 2) return;
    LONG l = r.xLeft, b = r.yBottom, rr = r.xRight - 1, t = r.yTop - 1;
    Edge(hps, l, b, l, t, topLeft);
    Edge(hps, l, t, rr, t, topLeft);
    Edge(hps, rr, t - 1, rr, b, bottomRight);
    Edge(hps, rr, b, l + 1, b, bottomRight);
}

} // namespace

void DrawSunkenFrame(HPS hps, const RECTL& r) { TwoToneFrame(hps, r, CLR_DARKGRAY, CLR_WHITE); }
void DrawRaisedFrame(HPS hps, const RECTL& r) { TwoToneFrame(hps, r, CLR_WHITE, CLR_DARKGRAY); }
void DrawPlainFrame(HPS hps, const RECTL& r, LONG color) { TwoToneFrame(hps, r, color, color); }

void DrawFocusFrame(HPS hps, const RECTL& r, LONG color) {
    if (r.xRight - r.xLeft < 2 || r.yTop - r.yBottom < 2) return;
    gpi::SetLineType(hps, LINETYPE_DOT);
    gpi::SetLineColor(hps, color);
    gpi::Move(hps, POINTL{r.xLeft, r.yBottom});
    gpi::Box(hps, DRO_OUTLINE, POINTL{r.xRight - 1, r.yTop - 1});
    gpi::SetLineType(hps, LINETYPE_SOLID);
}

void DrawArrow(HPS hps, const RECTL& r, Arrow dir, LONG color) {
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    LONG size = std::max<LONG>(1, std::min(w, h) / 3);
    LONG cx = r.xLeft + w / 2, cy = r.yBottom + h / 2;
    gpi::SetLineColor(hps, color);
    // One line per row or column of the triangle, its length shrinking to the tip.
    for (LONG i = 0; i <= size; ++i) {
        LONG half = size - i;
        switch (dir) {
        case Arrow::Up:
            gpi::Move(hps, POINTL{cx - half, cy - size / 2 + i});
            gpi::Line(hps, POINTL{cx + half, cy - size / 2 + i});
            break;
        case Arrow::Down:
            gpi::Move(hps, POINTL{cx - half, cy + size / 2 - i});
            gpi::Line(hps, POINTL{cx + half, cy + size / 2 - i});
            break;
        case Arrow::Left:
            gpi::Move(hps, POINTL{cx + size / 2 - i, cy - half});
            gpi::Line(hps, POINTL{cx + size / 2 - i, cy + half});
            break;
        case Arrow::Right:
            gpi::Move(hps, POINTL{cx - size / 2 + i, cy - half});
            gpi::Line(hps, POINTL{cx - size / 2 + i, cy + half});
            break;
        }
    }
}

std::u32string ToCodePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len ? (c & (0x7F >> len)) : 0;
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid too.
        static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += len;
    }
    return out;
}

std::string ToUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out += ToUtf8(c);
    return out;
}

std::string FoldCase(std::string_view s) {
    if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
        // Fold the ASCII letters only, so that names with stray bytes still
        // compare sensibly and stay distinct.
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    gchar* folded = g_utf8_casefold(s.data(), static_cast<gssize>(s.size()));
    std::string out = folded ? folded : "";
    g_free(folded);
    return out;
}

MRESULT Notify(HWND hwnd, USHORT code) { return SendControlToOwner(hwnd, code, MPFromHwnd(hwnd)); }

} // namespace pm::ctl
