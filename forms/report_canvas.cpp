// The report canvas over a presentation space (forms/report.h): the page
// of a printer or a recording for the preview.  Layer: forms; calls
// platform/gpi and foundation.
#include "forms/report.h"

#include <algorithm>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpifont.h"

// Draws a report's text, lines and boxes into a presentation space through the gpi calls.
// SelectFont must come before measuring or drawing text, since both use the font and character box
// left current there; it creates a logical font on first use and keeps its id for later calls. On
// blank paper the drawing methods also note the rectangles they cover, and Text looks these up to
// decide whether a white background can be left out.
long KVPSCANVAS::SelectFont(const KVFORMCTL* control, long h) {
    char face[FACESIZE] = {};
    FontFaceName(control->fontName.IsNull() ? "Helvetica" : control->fontName.Str(), control->fontWeight.Int(),
                 control->italic.Int(), face);
    // Underlining belongs to the logical font, so it is part of the key; the size is not, being
    // set through the character box on each call.
    const std::string key = std::string(face) + (control->underline.Int() ? "_" : "");
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // Ids run from 1 without gaps, because a font enters the map only once it has been
        // created.
        const long lcid = static_cast<long>(fonts_.size()) + 1;
        if (lcid > 254) return SetErrorText("Too many fonts in the report.");
        FATTRS attrs = {};
        attrs.fsSelection = control->underline.Int() ? FATTR_SEL_UNDERSCORE : 0;
        attrs.fsFontUse = FATTR_FONTUSE_OUTLINE;
        snprintf(attrs.szFacename, sizeof attrs.szFacename, "%s", face);
        if (long rc = gpi::CreateLogFont(hps_, lcid, attrs)) return rc;
        it = fonts_.emplace(key, lcid).first;
    }
    if (long rc = gpi::SetCharSet(hps_, it->second)) return rc;
    return gpi::SetCharBox(hps_, static_cast<double>(h), static_cast<double>(h));
}

long KVPSCANVAS::CharEdges(std::string_view text, std::vector<double>* edges) {
    return gpi::QueryCharEdges(hps_, text, edges);
}

namespace {
RECTL Normalised(const RECTL& r) {
    return RECTL{std::min(r.xLeft, r.xRight), std::min(r.yBottom, r.yTop), std::max(r.xLeft, r.xRight),
                 std::max(r.yBottom, r.yTop)};
}
} // namespace

void KVPSCANVAS::Inked(const RECTL& r) {
    if (blankPaper_) inked_.push_back(Normalised(r));
}

bool KVPSCANVAS::MeetsInked(const RECTL& r) const {
    const RECTL n = Normalised(r);
    // Corners are inclusive, so rectangles that only touch do meet: 0 to 100 and 100 to 200 share
    // 100.
    for (const RECTL& i : inked_)
        if (i.xLeft <= n.xRight && n.xLeft <= i.xRight && i.yBottom <= n.yTop && n.yBottom <= i.yTop) return true;
    return false;
}

long KVPSCANVAS::Text(long x, long y, std::string_view text, const RECTL& clip, long fore, long back) {
    gpi::SetCharColor(hps_, fore);
    // The text and its background lie within clip.
    const bool hiddenBack = blankPaper_ && back != REPORT_CLEAR && gpi::ColorRGB(back) == 0xFFFFFF && !MeetsInked(clip);
    if (back != REPORT_CLEAR && !hiddenBack) {
        gpi::SetBackColor(hps_, back);
        gpi::SetBackMix(hps_, BM_OVERPAINT);
    } else {
        gpi::SetBackMix(hps_, BM_LEAVEALONE);
    }
    // Noted after the test above; otherwise the text would meet its own rectangle and keep its
    // background.
    Inked(clip);
    return gpi::CharStringPosAt(hps_, {static_cast<int32_t>(x), static_cast<int32_t>(y)}, clip, CHS_CLIP, text);
}

long KVPSCANVAS::Line(const POINTL& from, const POINTL& to) {
    gpi::SetLineColor(hps_, CLR_BLACK);
    Inked(RECTL{from.x, from.y, to.x, to.y});
    if (long rc = gpi::Move(hps_, from)) return rc;
    return gpi::Line(hps_, to);
}

long KVPSCANVAS::Box(const RECTL& rect) {
    gpi::SetLineColor(hps_, CLR_BLACK);
    // The whole area counts, not just the outline, so text inside a box keeps its white
    // background.
    Inked(rect);
    if (long rc = gpi::Move(hps_, {rect.xLeft, rect.yBottom})) return rc;
    return gpi::Box(hps_, DRO_OUTLINE, {rect.xRight, rect.yTop});
}
