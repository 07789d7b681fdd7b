// Drawing and font helpers: rectangles, the line hit test, lines and boxes,
// three-dimensional borders, panels and button faces, outline fonts, the
// list of font names and text widths.  Layer: foundation; calls
// platform/gpi and platform/pm (its last-error record).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpierror.h"
#include "platform/gpi/gpifont.h"
#include "platform/pm/pmerror.h"

namespace {

// Records the drawing layer's error of a failing step with the location of
// the call.  A stale window-system error is dropped first, so that the error
// state names the step that failed.
long DrawFailed(const char* file, long line) {
    pm::DiscardLastError();
    long rc = SetPMError(file, line);
    if (rc == 0) rc = SetErrorText("A drawing call failed.");
    return rc;
}
// Evaluates a drawing call and returns from the caller when it failed.
#define GPI_TRY(call)                                                      \
    do {                                                                   \
        if ((call) != 0) return DrawFailed(__FILE_NAME__, __LINE__);       \
    } while (0)

POINTL Pt(long x, long y) { return POINTL{static_cast<int32_t>(x), static_cast<int32_t>(y)}; }

// The box of a rectangle, shrunk by 1 on every side.
RECTL Shrunk(const RECTL* rect) {
    RECTL r = *rect;
    InflateRect(&r, -1, -1);
    return r;
}

// One line in a colour (the borders and button outlines).
long Edge(HPS hps, long color, long x1, long y1, long x2, long y2) {
    return DrawColorLine(hps, x1, y1, x2, y2, color);
}

// The four edges of a three-dimensional border: left and top in `light`,
// bottom and right in `dark`.
// Each pair of edges is drawn in one step; outside the inverting mix, where
// a corner drawn twice is drawn the same, the pair shares no corner, so that
// it fills as two plain rectangles.
long Border3D(HPS hps, const RECTL* r, long light, long dark) {
    const long l = r->xLeft, b = r->yBottom, rr = r->xRight, t = r->yTop;
    const bool apart = gpi::QueryMix(hps) != FM_INVERT;
    const POINTL lit[4] = {Pt(l, b), Pt(l, apart && t - 1 >= b ? t - 1 : t), Pt(l, t), Pt(rr, t)};
    const POINTL shade[4] = {Pt(l + 1, b), Pt(rr, b), Pt(rr, apart && t - 1 >= b + 1 ? b + 1 : b), Pt(rr, t - 1)};
    GPI_TRY(gpi::SetLineColor(hps, light));
    GPI_TRY(gpi::Segments(hps, 2, lit));
    GPI_TRY(gpi::SetLineColor(hps, dark));
    GPI_TRY(gpi::Segments(hps, 2, shade));
    return 0;
}

// A border, then the inside filled and outlined in color.
long Panel(HPS hps, const RECTL* rect, long color, bool raised) {
    if (long rc = raised ? DrawRaisedBorder(hps, rect) : DrawSunkenBorder(hps, rect)) return rc;
    RECTL inner = Shrunk(rect);
    return FillColorBoxRect(hps, &inner, color, color);
}

// Removes suffix from the end of name when name is longer than minLength.
void CutSuffix(std::string& name, const char* suffix, size_t minLength) {
    size_t n = std::strlen(suffix);
    if (name.size() > minLength && name.size() >= n &&
        name.compare(name.size() - n, n, suffix) == 0)
        name.erase(name.size() - n);
}

// The code point at text[*i] (UTF-8), moving *i past it; a malformed byte
// stands for itself.
uint32_t NextCodePoint(const char* text, size_t* i) {
    auto b = static_cast<unsigned char>(text[*i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? b & 0x07u : extra == 2 ? b & 0x0Fu : extra == 1 ? b & 0x1Fu : b;
    size_t j = *i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        auto c = static_cast<unsigned char>(text[j]);
        if ((c & 0xC0) != 0x80) {
            *i += 1;
            return b;
        }
        cp = (cp << 6) | (c & 0x3Fu);
    }
    *i = j;
    return cp;
}

} // namespace

// ---- Rectangles and the hit test ---------------------------------------------------------

void SetRect(RECTL* rect, long left, long bottom, long right, long top) {
    rect->xLeft = static_cast<int32_t>(left);
    rect->yBottom = static_cast<int32_t>(bottom);
    rect->xRight = static_cast<int32_t>(right);
    rect->yTop = static_cast<int32_t>(top);
}

void InflateRect(RECTL* rect, long dx, long dy) {
    rect->xLeft -= static_cast<int32_t>(dx);
    rect->yBottom -= static_cast<int32_t>(dy);
    rect->xRight += static_cast<int32_t>(dx);
    rect->yTop += static_cast<int32_t>(dy);
}

long PointNearLine(const POINTL* point, const POINTL* end1, const POINTL* end2) {
    const long t = LINE_HIT_TOLERANCE;
    long px = point->x, py = point->y;
    long ax = end1->x, ay = end1->y, bx = end2->x, by = end2->y;
    if (py < std::min(ay, by) - t || py > std::max(ay, by) + t) return 0;
    if (px < std::min(ax, bx) - t || px > std::max(ax, bx) + t) return 0;
    if (ax == bx) return std::labs(px - ax) <= t ? 1 : 0;
    if (ay == by) return std::labs(py - ay) <= t ? 1 : 0;
    // Steep lines, rising or falling, are measured across x, flat ones across
    // y, so that the distance never grows with the slope.
    double slope = static_cast<double>(by - ay) / static_cast<double>(bx - ax);
    double d = std::fabs(slope) >= 1.0 ? px - ((py - ay) / slope + ax) : py - ((px - ax) * slope + ay);
    return std::labs(static_cast<long>(d)) <= t ? 1 : 0;
}

// ---- Lines and boxes --------------------------------------------------------------------------

long DrawLine(HPS hps, long x1, long y1, long x2, long y2) {
    GPI_TRY(gpi::Move(hps, Pt(x1, y1)));
    GPI_TRY(gpi::Line(hps, Pt(x2, y2)));
    return 0;
}

long DrawLinePts(HPS hps, const POINTL* p1, const POINTL* p2) {
    return DrawLine(hps, p1->x, p1->y, p2->x, p2->y);
}

long DrawColorLine(HPS hps, long x1, long y1, long x2, long y2, long color) {
    GPI_TRY(gpi::SetLineColor(hps, color));
    return DrawLine(hps, x1, y1, x2, y2);
}

long DrawColorLinePts(HPS hps, const POINTL* p1, const POINTL* p2, long color) {
    return DrawColorLine(hps, p1->x, p1->y, p2->x, p2->y, color);
}

namespace {

long BoxOf(HPS hps, long control, long x1, long y1, long x2, long y2) {
    GPI_TRY(gpi::Move(hps, Pt(x1, y1)));
    GPI_TRY(gpi::Box(hps, control, Pt(x2, y2)));
    return 0;
}

} // namespace

long DrawBox(HPS hps, long x1, long y1, long x2, long y2) {
    return BoxOf(hps, DRO_OUTLINE, x1, y1, x2, y2);
}

long DrawBoxPts(HPS hps, const POINTL* p1, const POINTL* p2) {
    return DrawBox(hps, p1->x, p1->y, p2->x, p2->y);
}

long DrawBoxRect(HPS hps, const RECTL* rect) {
    return DrawBox(hps, rect->xLeft, rect->yBottom, rect->xRight, rect->yTop);
}

long DrawColorBox(HPS hps, long x1, long y1, long x2, long y2, long color) {
    GPI_TRY(gpi::SetLineColor(hps, color));
    return DrawBox(hps, x1, y1, x2, y2);
}

long DrawColorBoxPts(HPS hps, const POINTL* p1, const POINTL* p2, long color) {
    return DrawColorBox(hps, p1->x, p1->y, p2->x, p2->y, color);
}

long DrawColorBoxRect(HPS hps, const RECTL* rect, long color) {
    return DrawColorBox(hps, rect->xLeft, rect->yBottom, rect->xRight, rect->yTop, color);
}

long FillBox(HPS hps, long x1, long y1, long x2, long y2) {
    return BoxOf(hps, DRO_OUTLINEFILL, x1, y1, x2, y2);
}

long FillBoxPts(HPS hps, const POINTL* p1, const POINTL* p2) {
    return FillBox(hps, p1->x, p1->y, p2->x, p2->y);
}

long FillBoxRect(HPS hps, const RECTL* rect) {
    return FillBox(hps, rect->xLeft, rect->yBottom, rect->xRight, rect->yTop);
}

long FillColorBox(HPS hps, long x1, long y1, long x2, long y2, long lineColor, long areaColor) {
    GPI_TRY(gpi::SetAreaColor(hps, areaColor));
    GPI_TRY(gpi::SetLineColor(hps, lineColor));
    return FillBox(hps, x1, y1, x2, y2);
}

long FillColorBoxPts(HPS hps, const POINTL* p1, const POINTL* p2, long lineColor, long areaColor) {
    return FillColorBox(hps, p1->x, p1->y, p2->x, p2->y, lineColor, areaColor);
}

long FillColorBoxRect(HPS hps, const RECTL* rect, long lineColor, long areaColor) {
    return FillColorBox(hps, rect->xLeft, rect->yBottom, rect->xRight, rect->yTop, lineColor,
                        areaColor);
}

// ---- Borders, panels and button faces ----------------------------------------------------------

long DrawRaisedBorder(HPS hps, const RECTL* rect) {
    return Border3D(hps, rect, CLR_WHITE, CLR_DARKGRAY);
}

long DrawSunkenBorder(HPS hps, const RECTL* rect) {
    return Border3D(hps, rect, CLR_DARKGRAY, CLR_WHITE);
}

long DrawBorder(HPS hps, const RECTL* rect, long type, long color) {
    switch (type) {
    case BORDER_PLAIN: return DrawColorBoxRect(hps, rect, color);
    case BORDER_RAISED: return DrawRaisedBorder(hps, rect);
    case BORDER_SUNKEN: return DrawSunkenBorder(hps, rect);
    default: return 0;
    }
}

long DrawRaisedPanel(HPS hps, const RECTL* rect, long color) { return Panel(hps, rect, color, true); }

long DrawSunkenPanel(HPS hps, const RECTL* rect, long color) { return Panel(hps, rect, color, false); }

namespace {

// The cells from (l, b) to (r, t), inclusive.
struct Cells {
    long l, b, r, t;
    bool Meets(const Cells& o) const { return l <= o.r && o.l <= r && b <= o.t && o.b <= t; }
};

// Appends to out the parts of a outside cut: at most four boxes.
void CutAway(const Cells& a, const Cells& cut, std::vector<Cells>& out) {
    if (!a.Meets(cut)) {
        out.push_back(a);
        return;
    }
    if (a.b < cut.b) out.push_back({a.l, a.b, a.r, cut.b - 1});
    if (a.t > cut.t) out.push_back({a.l, cut.t + 1, a.r, a.t});
    const long b = std::max(a.b, cut.b), t = std::min(a.t, cut.t);
    if (a.l < cut.l) out.push_back({a.l, b, cut.l - 1, t});
    if (a.r > cut.r) out.push_back({cut.r + 1, b, a.r, t});
}

bool Covers(const std::vector<Cells>& pieces, long x, long y) {
    for (const Cells& c : pieces)
        if (c.l <= x && x <= c.r && c.b <= y && y <= c.t) return true;
    return false;
}

// Joins runs one cell across that lie along one line and meet, or are
// parted only by cells of over (of the runs' own colour, or drawn over them
// afterwards), into longer runs: each fill costs by the rectangles it takes.
void JoinRuns(std::vector<Cells>& runs, const std::vector<Cells>& over) {
    for (int across = 0; across < 2; ++across) {
        // Down the columns first (runs one cell wide), then along the rows.
        auto alongLine = [across](const Cells& c) { return across ? c.b == c.t && c.l != c.r : c.l == c.r; };
        std::vector<Cells> line, rest;
        for (const Cells& c : runs) (alongLine(c) ? line : rest).push_back(c);
        std::sort(line.begin(), line.end(), [across](const Cells& a, const Cells& b) {
            return across ? (a.b != b.b ? a.b < b.b : a.l < b.l) : (a.l != b.l ? a.l < b.l : a.b < b.b);
        });
        std::vector<Cells> joined;
        for (const Cells& c : line) {
            if (!joined.empty()) {
                Cells& j = joined.back();
                const bool sameLine = across ? j.b == c.b : j.l == c.l;
                const long from = across ? j.r + 1 : j.t + 1, to = across ? c.l - 1 : c.b - 1;
                bool bridged = sameLine && from <= to + 1;
                for (long v = from; bridged && v <= to; ++v)
                    bridged = across ? Covers(over, v, c.b) : Covers(over, c.l, v);
                if (bridged) {
                    if (across) j.r = std::max(j.r, c.r);
                    else j.t = std::max(j.t, c.t);
                    continue;
                }
            }
            joined.push_back(c);
        }
        joined.insert(joined.end(), rest.begin(), rest.end());
        runs.swap(joined);
    }
}

} // namespace

long DrawRaisedPanels(HPS hps, const RECTL* rects, long count, long color) {
    if (count <= 0) return 0;
    bool together = gpi::QueryMix(hps) == FM_OVERPAINT && gpi::QueryPixelCells(hps);
    for (long i = 0; together && i < count; ++i)
        together = rects[i].xRight - rects[i].xLeft >= 2 && rects[i].yTop - rects[i].yBottom >= 2;
    if (!together) {
        for (long i = 0; i < count; ++i)
            if (long rc = DrawRaisedPanel(hps, &rects[i], color)) return rc;
        return 0;
    }
    // Each panel's edges and inside, less what the panels after it cover:
    // what is left of each is what shows at the end; the pieces share no
    // cell.
    enum { LIT, SHADE, INSIDE };
    std::vector<Cells> pieces[3], cut;
    for (long i = 0; i < count; ++i) {
        const Cells p{rects[i].xLeft, rects[i].yBottom, rects[i].xRight, rects[i].yTop};
        const Cells parts[5] = {{p.l, p.b, p.l, p.t - 1},         {p.l, p.t, p.r, p.t},
                                {p.l + 1, p.b, p.r, p.b},         {p.r, p.b + 1, p.r, p.t - 1},
                                {p.l + 1, p.b + 1, p.r - 1, p.t - 1}};
        const int kinds[5] = {LIT, LIT, SHADE, SHADE, INSIDE};
        for (int k = 0; k < 5; ++k) {
            std::vector<Cells> left{parts[k]};
            for (long j = i + 1; j < count && !left.empty(); ++j) {
                const Cells later{rects[j].xLeft, rects[j].yBottom, rects[j].xRight, rects[j].yTop};
                if (!later.Meets(p)) continue;
                cut.clear();
                for (const Cells& c : left) CutAway(c, later, cut);
                left.swap(cut);
            }
            pieces[kinds[k]].insert(pieces[kinds[k]].end(), left.begin(), left.end());
        }
    }
    // Drawn in layers, each over the one before: the insides (all of the
    // panels' box where the panels fill it), the shadows (runs joined across
    // highlight cells), the highlights.  What shows of each layer is its
    // pieces.
    Cells all{rects[0].xLeft, rects[0].yBottom, rects[0].xRight, rects[0].yTop};
    long area = 0;
    for (long i = 0; i < count; ++i) {
        all.l = std::min<long>(all.l, rects[i].xLeft), all.b = std::min<long>(all.b, rects[i].yBottom);
        all.r = std::max<long>(all.r, rects[i].xRight), all.t = std::max<long>(all.t, rects[i].yTop);
    }
    for (const auto& kind : pieces)
        for (const Cells& c : kind) area += (c.r - c.l + 1) * (c.t - c.b + 1);
    if (area == (all.r - all.l + 1) * (all.t - all.b + 1)) pieces[INSIDE].assign(1, all);
    std::vector<Cells> edges = pieces[LIT];
    edges.insert(edges.end(), pieces[SHADE].begin(), pieces[SHADE].end());
    JoinRuns(pieces[SHADE], edges);   // across shadow cells, or highlights drawn after
    JoinRuns(pieces[LIT], pieces[LIT]);
    std::vector<RECTL> inside;
    for (const Cells& c : pieces[INSIDE]) {
        RECTL box;
        SetRect(&box, c.l, c.b, c.r, c.t);
        inside.push_back(box);
    }
    GPI_TRY(gpi::SetAreaColor(hps, color));
    GPI_TRY(gpi::Boxes(hps, static_cast<long>(inside.size()), inside.data()));
    std::vector<POINTL> ends;
    for (int kind : {SHADE, LIT}) {
        ends.clear();
        for (const Cells& c : pieces[kind]) {
            // Edge pieces are runs one cell across.
            ends.push_back(Pt(c.l, c.b));
            ends.push_back(Pt(c.r, c.t));
        }
        GPI_TRY(gpi::SetLineColor(hps, kind == LIT ? CLR_WHITE : CLR_DARKGRAY));
        GPI_TRY(gpi::Segments(hps, static_cast<long>(ends.size() / 2), ends.data()));
    }
    // The state the last panel's inside leaves.
    GPI_TRY(gpi::SetLineColor(hps, color));
    const RECTL& last = rects[count - 1];
    GPI_TRY(gpi::Move(hps, Pt(last.xLeft + 1, last.yBottom + 1)));
    return 0;
}

long DrawButtonOutline(HPS hps, const RECTL* rect) {
    const RECTL& r = *rect;
    const long c = CLR_DARKGRAY;
    if (long rc = Edge(hps, c, r.xLeft, r.yBottom + 1, r.xLeft, r.yTop - 1)) return rc;
    if (long rc = Edge(hps, c, r.xLeft + 1, r.yBottom, r.xRight - 1, r.yBottom)) return rc;
    if (long rc = Edge(hps, c, r.xRight, r.yBottom + 1, r.xRight, r.yTop - 1)) return rc;
    return Edge(hps, c, r.xLeft + 1, r.yTop, r.xRight - 1, r.yTop);
}

long DrawButtonFace(HPS hps, const RECTL* rect, long color) {
    if (long rc = DrawButtonOutline(hps, rect)) return rc;
    RECTL inner = Shrunk(rect);
    return DrawRaisedPanel(hps, &inner, color);
}

long DrawPressedButtonFace(HPS hps, const RECTL* rect, long color) {
    const RECTL& r = *rect;
    if (long rc = DrawButtonOutline(hps, rect)) return rc;
    if (long rc = Edge(hps, CLR_DARKGRAY, r.xLeft + 1, r.yBottom + 1, r.xLeft + 1, r.yTop - 1))
        return rc;
    if (long rc = Edge(hps, CLR_DARKGRAY, r.xLeft + 1, r.yTop - 1, r.xRight, r.yTop - 1)) return rc;
    return FillColorBox(hps, r.xLeft + 2, r.yBottom + 1, r.xRight - 1, r.yTop - 2, color, color);
}

// ---- Fonts -----------------------------------------------------------------------------------

long FontFaceName(const char* family, long weight, long italic, char* out) {
    std::string name = family ? family : "";
    if (weight >= 6) name += " Bold";
    if (italic) name += " Italic";
    // A face name holds FACESIZE - 1 bytes; the cut falls before a
    // character that does not fit whole.
    size_t n = std::min<size_t>(name.size(), FACESIZE - 1);
    if (n < name.size())
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
    return 0;
}

long CreateOutlineFont(HPS hps, const char* family, long points, long weight, long italic,
                       long underscore, long* lcid) {
    (void)points;
    FATTRS attrs{};
    attrs.fsSelection = underscore ? FATTR_SEL_UNDERSCORE : 0;
    attrs.fsFontUse = FATTR_FONTUSE_OUTLINE;
    FontFaceName(family, weight, italic, attrs.szFacename);
    // The next id above those in use, so that an id freed below them is
    // never handed out twice; when the top is reached, the first free one.
    long count = 0, highest = 0;
    GPI_TRY(gpi::QueryNumberSetIds(hps, &count, &highest));
    constexpr long kLastId = 254;
    long id = highest < kLastId ? highest + 1 : 1;
    for (; id <= kLastId; ++id) {
        long rc = gpi::CreateLogFont(hps, id, attrs);
        if (rc == 0) {
            *lcid = id;
            return 0;
        }
        if (rc != gpi::GPIERR_LCID_IN_USE) return DrawFailed(__FILE_NAME__, __LINE__);
        gpi::TakeLastError();
    }
    gpi::RecordError(gpi::GPIERR_LCID_IN_USE, "Every local font id of the space is in use.");
    return DrawFailed(__FILE_NAME__, __LINE__);
}

long SelectFont(HPS hps, const char* family, long points, long weight, long italic,
                long underscore) {
    long lcid = 0;
    if (long rc = CreateOutlineFont(hps, family, points, weight, italic, underscore, &lcid))
        return rc;
    GPI_TRY(gpi::SetCharSet(hps, lcid));
    long resX, resY;
    if (appBase) {
        resX = appBase->fontResolution[0];
        resY = appBase->fontResolution[1];
    } else {
        GPI_TRY(gpi::QueryFontResolution(hps, &resX, &resY));
    }
    // Whole units: the fraction of the quotient is dropped.
    GPI_TRY(gpi::SetCharBox(hps, static_cast<double>(points * resX / 72),
                            static_cast<double>(points * resY / 72)));
    return 0;
}

long FindOutlineFontMetrics(HPS hps, const char* family, long points, long weight, long italic,
                            FONTMETRICS* metrics) {
    (void)points;
    std::memset(metrics, 0, sizeof *metrics);
    char face[FACESIZE];
    FontFaceName(family, weight, italic, face);
    std::vector<FONTMETRICS> fonts;
    GPI_TRY(gpi::QueryFonts(hps, face, &fonts));
    for (const FONTMETRICS& m : fonts) {
        if (!(m.fsDefn & FM_DEFN_OUTLINE)) continue;
        *metrics = m;
        break;
    }
    return 0;
}

long AddFontNames(const FONTFACE* faces, long count, KVSTRING& list) {
    for (long i = 0; i < count; ++i) {
        const FONTFACE& f = faces[i];
        if (!f.outline) continue;
        bool seen = false;
        for (long j = 0; j < i && !seen; ++j) seen = faces[j].family == f.family;
        if (seen) continue;
        std::string name = f.face;
        CutSuffix(name, " Italic", 7);
        CutSuffix(name, " Bold", 5);
        name += ';';
        if (long rc = list.Concat(name.c_str())) return rc;
    }
    return 0;
}

long AddFontNames(HPS hps, KVSTRING& list) {
    (void)hps;
    std::vector<FONTFACE> faces;
    GPI_TRY(gpi::QueryFontFaces(&faces));
    return AddFontNames(faces.data(), static_cast<long>(faces.size()), list);
}

long QueryTextWidth(HPS hps, const char* text, long* width) {
    int32_t table[256];
    GPI_TRY(gpi::QueryWidthTable(hps, 0, 256, table));
    long sum = 0;
    if (text) {
        for (size_t i = 0; text[i] != '\0';) {
            size_t start = i;
            uint32_t cp = NextCodePoint(text, &i);
            if (cp < 256) {
                sum += table[cp];
                continue;
            }
            POINTL box[TXTBOX_COUNT];
            GPI_TRY(gpi::QueryTextBox(hps, std::string_view(text + start, i - start), box));
            sum += box[TXTBOX_CONCAT].x;
        }
    }
    *width = sum;
    return 0;
}
