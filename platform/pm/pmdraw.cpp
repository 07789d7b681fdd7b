// Drawing helpers shared by the standard windows: fonts from presentation
// parameters, edges, mnemonics and word wrapping.  Layer: platform/pm; calls
// platform/gpi.
#include "platform/pm/pmdraw.h"

#include <cstdlib>
#include <cstring>

#include "platform/gpi/gpifont.h"
#include "platform/pm/pmpresparam.h"

namespace pm {
namespace {

// The local font id the standard windows use in their own spaces.
constexpr long kStdFontId = 254;

// Bytes of the UTF-8 character that starts at text[i] (1 for a stray byte).
size_t CharLen(std::string_view text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return i + n <= text.size() ? n : 1;
}

uint32_t DecodeAt(std::string_view text, size_t i) {
    size_t n = CharLen(text, i);
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (n == 1) return c;
    uint32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return cp;
}

uint32_t FoldAscii(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Breaks one paragraph (no line breaks in it) into lines of at most width.
// The characters are measured once: text is set without kerning, so the
// width of any run is the difference of its edges.
void WrapParagraph(HPS hps, std::string_view para, LONG width, std::vector<std::string>* lines) {
    std::vector<size_t> at;   // byte offset of each character, and the end
    for (size_t i = 0; i < para.size(); i += CharLen(para, i)) at.push_back(i);
    size_t n = at.size();
    at.push_back(para.size());
    std::vector<double> edges;
    if (n == 0 || gpi::QueryCharEdges(hps, para, &edges) != 0 || edges.size() != n) {
        lines->emplace_back(para);
        return;
    }
    auto isBlank = [&](size_t k) { return para[at[k]] == ' '; };
    size_t first = 0;
    while (first < n) {
        double base = first == 0 ? 0.0 : edges[first - 1];
        size_t last = first;   // the last character that fits (at least one)
        while (last + 1 < n && edges[last + 1] - base <= width) ++last;
        if (last + 1 == n && edges[last] - base <= width) {
            lines->emplace_back(para.substr(at[first], at[n] - at[first]));
            return;
        }
        // Break at the last blank that fits, or just after it.
        size_t brk = n;
        for (size_t k = last + 1; k > first; --k)
            if (k < n && isBlank(k)) {
                brk = k;
                break;
            }
        size_t end = brk != n ? brk : last + 1;
        size_t lineEnd = end;
        while (lineEnd > first && isBlank(lineEnd - 1)) --lineEnd;
        lines->emplace_back(para.substr(at[first], at[lineEnd] - at[first]));
        first = end;
        while (first < n && isBlank(first)) ++first;
    }
}

} // namespace

bool UseFont(HPS hps, std::string_view spec) {
    size_t dot = spec.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= spec.size()) return false;
    std::string points(spec.substr(0, dot));
    char* end = nullptr;
    double pt = std::strtod(points.c_str(), &end);
    if (!end || *end != '\0' || !(pt > 0) || pt > 500) return false;
    std::string_view face = spec.substr(dot + 1);
    FATTRS fa{};
    fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
    size_t n = std::min(face.size(), static_cast<size_t>(FACESIZE - 1));
    std::memcpy(fa.szFacename, face.data(), n);
    fa.szFacename[n] = '\0';
    gpi::SetCharSet(hps, 0);
    gpi::DeleteSetId(hps, kStdFontId);
    if (gpi::CreateLogFont(hps, kStdFontId, fa) != 0) return false;
    long dx = 96, dy = 96;
    gpi::QueryFontResolution(hps, &dx, &dy);
    gpi::SetCharSet(hps, kStdFontId);
    gpi::SetCharBox(hps, pt * dx / 72.0, pt * dy / 72.0);
    return true;
}

void UseWindowFont(HPS hps, HWND hwnd, const char* fallback) {
    std::string font = QueryPresParamString(hwnd, PP_FONTNAMESIZE);
    if (!font.empty() && UseFont(hps, font)) return;
    if (fallback) UseFont(hps, fallback);
}

LineMetrics QueryLineMetrics(HPS hps) {
    FONTMETRICS fm{};
    gpi::QueryFontMetrics(hps, &fm);
    return LineMetrics{fm.lMaxAscender, fm.lMaxDescender, fm.lMaxAscender + fm.lMaxDescender,
                       fm.lAveCharWidth};
}

LONG TextWidth(HPS hps, std::string_view text, bool mnemonic) {
    RECTL r{0, 0, 10000, 100};
    gpi::DrawText(hps, text, &r, CLR_BLACK, CLR_BACKGROUND,
                  DT_QUERYEXTENT | (mnemonic ? DT_MNEMONIC : 0));
    return r.xRight - r.xLeft;
}

void DrawEdge(HPS hps, const RECTL& r, bool raised) {
    if (r.xRight - r.xLeft < 2 || r.yTop - r.yBottom < 2) return;
    long light = raised ? CLR_WHITE : CLR_DARKGRAY;
    long dark = raised ? CLR_DARKGRAY : CLR_WHITE;
    gpi::FillRect(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, light);
    gpi::FillRect(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, light);
    gpi::FillRect(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, dark);
    gpi::FillRect(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, dark);
}

void DrawFrameRect(HPS hps, const RECTL& r, long color) {
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
    gpi::FillRect(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, color);
    gpi::FillRect(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, color);
    gpi::FillRect(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, color);
    gpi::FillRect(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, color);
}

uint32_t MnemonicOf(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); i += CharLen(text, i)) {
        if (text[i] != '~') continue;
        if (text[i + 1] == '~') {
            ++i;   // "~~": a tilde itself; the loop steps over the second one
            continue;
        }
        return FoldAscii(DecodeAt(text, i + 1));
    }
    return 0;
}

bool MatchesMnemonic(uint32_t typed, uint32_t mnemonic) {
    return mnemonic != 0 && FoldAscii(typed) == FoldAscii(mnemonic);
}

std::vector<std::string> WrapText(HPS hps, std::string_view text, LONG width) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::string_view para =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        WrapParagraph(hps, para, width, &lines);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace pm
