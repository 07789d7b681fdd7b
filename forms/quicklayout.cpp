// Quick layouts of forms and reports.  Layer: forms; calls foundation and
// platform/gpi.
#include "forms/quicklayout.h"

#include <algorithm>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "platform/gpi/gpifont.h"

namespace {

// Pixels to hundredths of an inch and back, rounding as the geometry of
// every form does; integer parts toward zero.
long Hundredths(double pixels, long resolution) { return static_cast<long>(pixels * 100.0 / resolution + 0.5); }
// Adding a half before the cut rounds positive values to the nearest. At 120 pixels per inch, 40
// pixels are 33.3 and become 33 hundredths; back again, 33 give 39.6 and so 40 pixels.
long Pixels(double hundredths, long resolution) { return static_cast<long>(hundredths * resolution / 100.0 + 0.5); }

// The caption of a column: its name and a colon, unless it is empty or
// ends in one already.
std::string Caption(const std::string& name) {
    if (name.empty() || name.back() == ':') return name;
    return name + ":";
}

} // namespace

long KVQUICKPSMEASURE::Measure(HPS hps) {
    // Kept for BoldTextWidth, so the presentation space must outlive the measuring of captions.
    hps_ = hps;
    FONTMETRICS fm{};
    // Selects one font and stores just the metrics asked for; a null pointer skips that one. Each
    // call leaves its font selected, which is why the order of the calls below matters.
    auto take = [&](long points, long weight, long* baseline, long* average) -> long {
        if (long rc = SelectFont(hps, "Helvetica", points, weight, 0, 0)) return rc;
        if (gpi::QueryFontMetrics(hps, &fm)) return SetErrorText("The font metrics could not be read.");
        if (baseline) *baseline = fm.lMaxBaselineExt;
        if (average) *average = fm.lAveCharWidth;
        return 0;
    };
    // In the order the report measures them; bold 9 stays selected for the
    // captions.
    if (long rc = take(24, 7, &baseline24, nullptr)) return rc;
    if (long rc = take(10, 5, &baseline10, nullptr)) return rc;
    if (long rc = take(9, 5, nullptr, &normalAverage)) return rc;
    return take(9, 7, &boldBaseline, &boldAverage);
}

// Measures in whatever font is selected, so nothing may select another one after Measure. Without
// a presentation space, or when the query fails, the width is 0 and the caller's padding is all
// that remains.
long KVQUICKPSMEASURE::BoldTextWidth(const std::string& text) {
    POINTL box[TXTBOX_COUNT] = {};
    if (!hps_ || gpi::QueryTextBox(hps_, text, box)) return 0;
    // The concatenation point is where a following string would start, so its x is the full
    // advance of the text.
    return box[TXTBOX_CONCAT].x;
}

long QuickFormLayout(const std::vector<QUICKCOLUMN>& columns, KVQUICKMEASURE& m, long resX, long resY,
                     QUICKLAYOUT* out) {
    // Both resolutions are divisors in Hundredths.
    if (resX < 1 || resY < 1) return SetErrorText("Invalid display resolution.");
    *out = QUICKLAYOUT();
    long widest = 0;
    // The widest caption sets where the data column starts, so that the fields line up. At 120
    // pixels per inch, a widest caption of 52 pixels plus 8 gives 50 hundredths, and an average
    // character of 6 pixels gives 5, so dataX is 5 + 50 + 5 = 60.
    for (const QUICKCOLUMN& c : columns) widest = std::max(widest, m.BoldTextWidth(Caption(c.name)));
    const long capW = Hundredths(widest + 8, resX);
    const long rowH = Hundredths(m.boldBaseline + 2, resY);
    const long avgW = Hundredths(m.boldAverage, resX);
    const long dataX = avgW + capW + avgW;
    const long wideW = Hundredths(40.0 * m.normalAverage, resX);
    long y = rowH / 2;
    long maxChars = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const QUICKCOLUMN& c = columns[i];
        // The remaining columns are dropped, while those already placed stay. With a row height of
        // 20 a column may still start at 31970 but not at 31971.
        if (y + 1.5 * rowH > 32000) {
            out->outOfRoom = true;
            break;
        }
        QUICKCONTROL label;
        label.caption = Caption(c.name);
        label.left = avgW;
        label.top = y;
        // Each label is as wide as its own caption, not as the widest.
        label.width = Hundredths(m.BoldTextWidth(label.caption) + 8, resX);
        label.height = rowH;
        out->controls.push_back(label);

        QUICKCONTROL data;
        data.name = c.name;
        data.source = c.name;
        data.left = dataX;
        data.top = y;
        data.column = static_cast<long>(i);
        // A type 1 column of size 254 still gets a one-line field; at 255 it becomes a multi-line
        // one. Both tall kinds are three rows high and move y on by three and a half, leaving the
        // same half-row gap as a one-line field.
        if ((c.type == 1 && c.size > 254) || c.type == 4) {
            data.kind = c.type == 4 ? QUICK_BITMAP : QUICK_MLE;
            data.length = c.type == 4 ? 0 : 1000;
            data.width = wideW;
            data.height = 3 * rowH;
            data.copy = c.type == 4 ? QUICK_COPY_NULL_HELP : QUICK_COPY_ALL;
            maxChars = std::max(maxChars, 40L);
            y = static_cast<long>(y + 3.5 * rowH);
        } else {
            // Types 2 and 3 have fixed display widths; others go by their size. The field is drawn
            // at most 40 characters wide but keeps its full length: a size of 100 is shown 40 wide
            // and still takes 100.
            long chars = c.type == 2 ? 12 : c.type == 3 ? 22 : c.size;
            data.kind = QUICK_TEXTBOX;
            data.length = c.size;
            data.width = Hundredths(static_cast<double>(std::min(chars, 40L)) * m.normalAverage, resX);
            data.height = rowH;
            data.copy = QUICK_COPY_ALL;
            if (c.type == 2) data.alignment = QUICK_ALIGN_RIGHT;
            maxChars = std::max(maxChars, chars);
            // The fraction is cut off at each step: with a row height of 21 the rows start at 10,
            // 41 and 72.
            y = static_cast<long>(y + 1.5 * rowH);
        }
        out->controls.push_back(data);
    }
    out->detailHeight = y;
    // Reaches from the left edge past the widest field, plus one character as right margin.
    out->sectionWidth =
        dataX + Hundredths(static_cast<double>(std::min(maxChars, 40L)) * m.normalAverage, resX) + avgW;
    return 0;
}

long QuickReportLayout(const std::vector<QUICKCOLUMN>& columns, const std::string& sourceName, KVQUICKMEASURE& m,
                       long resX, long resY, QUICKLAYOUT* out) {
    if (resX < 1 || resY < 1) return SetErrorText("Invalid display resolution.");
    *out = QUICKLAYOUT();
    const long h24 = Hundredths(m.baseline24 + 2, resY);
    const long h10 = Hundredths(m.baseline10 + 2, resY);
    const long h9 = Hundredths(m.boldBaseline + 2, resY);
    const long avgWB = Hundredths(m.boldAverage, resX);
    // The 18 holds the rules and gaps between the three text rows. With heights of 40, 17 and 15
    // the header is 90 high, and its last rule, at 89 and 1 high, just fits. A change to an offset
    // below must be matched here.
    out->pageHeaderHeight = h24 + h10 + h9 + 18;
    out->pageFooterHeight = 2 * h10;
    long x = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const QUICKCOLUMN& c = columns[i];
        long chars = c.type == 2 ? 12 : c.type == 3 ? 16 : std::min(c.size, 40L);
        long width = Hundredths(static_cast<double>(chars) * m.normalAverage, resX);
        // Tested in pixels on the column's right edge, not in hundredths as in the form layout.
        // The columns already placed are kept.
        if (Pixels(x, resX) + chars * m.normalAverage > 32000) {
            out->outOfRoom = true;
            break;
        }
        // Caption and data share the alignment, so that a heading stands over its right-aligned
        // values.
        const long align = c.type == 2 ? QUICK_ALIGN_RIGHT : 0;
        QUICKCONTROL caption;
        caption.section = QUICK_PAGEHEADER;
        caption.caption = c.name;
        caption.left = x;
        caption.top = h24 + h10 + 12;
        caption.width = width;
        caption.height = h9;
        caption.alignment = align;
        out->controls.push_back(caption);
        QUICKCONTROL data;
        data.kind = QUICK_TEXTBOX;
        data.name = c.name;
        data.source = c.name;
        data.length = c.size;
        data.left = x;
        data.width = width;
        data.height = h9;
        data.alignment = align;
        data.copy = QUICK_COPY_FORMAT;
        data.column = static_cast<long>(i);
        out->controls.push_back(data);
        x += width + avgWB;
    }
    out->detailHeight = h9;
    // The gap added after the last column is taken off again, so that the rules and full-width
    // fields end with the last column.
    const long sw = x - avgWB;
    out->sectionWidth = sw;
    // Adds a rule across the report's width; it uses sw, so it can only follow the placing of the
    // columns.
    auto line = [&](long section, long y) {
        QUICKCONTROL l;
        l.section = section;
        l.kind = QUICK_LINE;
        l.top = y;
        l.width = sw;
        l.height = 1;
        out->controls.push_back(l);
    };
    line(QUICK_PAGEHEADER, 0);
    line(QUICK_PAGEHEADER, 5);
    QUICKCONTROL title;
    title.section = QUICK_PAGEHEADER;
    title.caption = sourceName;
    title.top = 6;
    title.width = sw;
    title.height = h24;
    title.fontSize = 24;
    out->controls.push_back(title);
    QUICKCONTROL date;
    date.section = QUICK_PAGEHEADER;
    date.kind = QUICK_TEXTBOX;
    // A source starting with "=" is an expression, not a column, so column is left unset and Apply
    // copies no column properties.
    date.source = "=Date('d-Mmm-yyyy')";
    date.length = 32;
    date.top = h24 + 6;
    date.width = sw;
    date.height = h10;
    date.fontSize = 10;
    date.italic = true;
    out->controls.push_back(date);
    // One pair of rules above the captions and one below, each pair 5 apart like the pair at the
    // top of the page.
    for (long y : {h24 + h10 + 6, h24 + h10 + 11, h24 + h10 + h9 + 12, h24 + h10 + h9 + 17}) line(QUICK_PAGEHEADER, y);
    QUICKCONTROL page;
    page.section = QUICK_PAGEFOOTER;
    page.kind = QUICK_TEXTBOX;
    page.source = "='Page: ' & page";
    page.length = 32;
    // Puts the page number in the lower half of the footer, ending one hundredth above its edge:
    // with h10 at 17 it runs from 16 to 33 of 34.
    page.top = h10 - 1;
    page.width = sw;
    page.height = h10;
    page.fontSize = 10;
    page.italic = true;
    page.alignment = QUICK_ALIGN_RIGHT;
    out->controls.push_back(page);
    return 0;
}
