// Quick forms and reports: the layout of one labelled control per column of
// a record source, computed from the metrics of the fonts the controls will
// use.  Layer: forms; calls foundation and platform/gpi, platform/pm (a
// presentation space of the main client to measure in).
//
// The layout is a plan, not yet a form: the controls with their kind,
// section, texts and geometry, the sections' heights and the section width.
// ApplyQuickLayout builds it into a form or report object through the
// sections' factories once the object can take it; the plan alone is what
// the geometry tests check.
//
// All geometry is in hundredths of an inch: hundredths = integer part of
// (pixels * 100 / resolution + 0.5), the horizontal resolution for x and
// widths, the vertical one for y and heights; pixels the other way round.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/gpi/gpi.h"

// Control kinds of a form's sections that quick layouts use.
constexpr long QUICK_STATIC = 1;
constexpr long QUICK_TEXTBOX = 2;
constexpr long QUICK_BITMAP = 16;
constexpr long QUICK_LINE = 17;
constexpr long QUICK_MLE = 19;

// Sections a control goes into.
constexpr long QUICK_DETAIL = 0;
constexpr long QUICK_PAGEHEADER = 1;
constexpr long QUICK_PAGEFOOTER = 2;

// Which of the column's data attributes a control copies.
constexpr long QUICK_COPY_NONE = 0;
constexpr long QUICK_COPY_ALL = 1;        // Allow null, Format, Validation rule and text, Default value, Status bar text
constexpr long QUICK_COPY_NULL_HELP = 2;  // Allow null and Status bar text (bitmaps)
constexpr long QUICK_COPY_FORMAT = 3;     // Format only (report text boxes)

// Right alignment of a control.
constexpr long QUICK_ALIGN_RIGHT = 512;

// A shown column of the source, in query order: value type 1 text, 2
// number, 3 date, 4 binary.
struct QUICKCOLUMN {
    QUICKCOLUMN(std::string name = "", long type = 1, long size = 0) : name(std::move(name)), type(type), size(size) {}
    std::string name;
    long type;
    long size;
    // The data attributes the controls copy.
    bool allowNull = true;
    std::string format, validationRule, validationText, defaultValue, statusBarText;
};

struct QUICKCONTROL {
    long section = QUICK_DETAIL;
    long kind = QUICK_STATIC;
    std::string name;        // data controls: the column's name (the factory makes it unique)
    std::string caption;     // static texts
    std::string source;      // data controls
    long length = 0;         // text boxes and multi-line texts
    long left = 0, top = 0, width = 0, height = 0;
    long alignment = 0;      // QUICK_ALIGN_RIGHT or 0
    long fontSize = 0;       // 0: the factory's (9)
    bool italic = false;
    long copy = QUICK_COPY_NONE;
    long column = -1;        // the column whose attributes are copied
};

struct QUICKLAYOUT {
    std::vector<QUICKCONTROL> controls;
    long detailHeight = 0;
    long sectionWidth = 0;
    long pageHeaderHeight = 0;   // reports
    long pageFooterHeight = 0;
    bool outOfRoom = false;      // "Out of room adding controls to form." is due
};

// What the layouts measure, in pixels.  The form's: N "Helvetica" 9 weight
// 5, B the same bold (which measures the captions); the report's: the
// maximum baseline extents of "Helvetica" 24 bold, 10 and 9 bold, the
// average widths of 9 (R) and 9 bold.
class KVQUICKMEASURE {
public:
    virtual ~KVQUICKMEASURE() = default;
    // Width of a text in "Helvetica" 9 bold.
    virtual long BoldTextWidth(const std::string& text) = 0;
    long normalAverage = 0;      // N's (and R's) average character width
    long boldAverage = 0;        // B's average character width
    long boldBaseline = 0;       // B's maximum baseline extent
    long baseline24 = 0;         // "Helvetica" 24 bold
    long baseline10 = 0;         // "Helvetica" 10
};

// Measures with the fonts in a presentation space (the space keeps the last
// font selected).
class KVQUICKPSMEASURE : public KVQUICKMEASURE {
public:
    // Selects and measures the fonts; 0 or the status of a failure.
    long Measure(HPS hps);
    long BoldTextWidth(const std::string& text) override;

private:
    HPS hps_ = nullptr;
};

class KVDATABASE;
class KVFORM;

// The shown columns of a record source, in query order: a stored table's
// columns as its definition gives them, else the shown columns of the
// query the source makes (a stored select query or an SQL select text),
// opened to learn their value types.  A source that makes no select query
// fails (306 or the query's error), which leaves a blank layout.
// SetQuickColumnReader replaces the reader (tests; null: this one).
using KVQUICKCOLUMNREADER = long (*)(KVDATABASE* db, const char* source, std::vector<QUICKCOLUMN>* out);
void SetQuickColumnReader(KVQUICKCOLUMNREADER reader);
long ReadQuickColumns(KVDATABASE* db, const char* source, std::vector<QUICKCOLUMN>* out);

// The New Form / New Report dialog, then a quick or blank form (report)
// over the chosen source in its designer, marked as changed when a quick
// layout was made.  Cancel: 0 and nothing made.  Any failure deletes the
// new object and is returned.  measure null: the fonts of a presentation
// space of the main client.
long DesignNewForm(KVDATABASE* db, const char* proposedSource, KVQUICKMEASURE* measure = nullptr);
long DesignNewReport(KVDATABASE* db, const char* proposedSource, KVQUICKMEASURE* measure = nullptr);
// The form or report a quick or blank layout makes (the steps of the two
// above after the dialog), not yet in a designer; *out null on failure.
long MakeNewForm(KVDATABASE* db, long isReport, const char* source, bool quick, KVQUICKMEASURE* measure,
                 KVFORM** out, bool* laidOut);

// The layouts.  resX and resY are the display's resolution (pixels per inch).
long QuickFormLayout(const std::vector<QUICKCOLUMN>& columns, KVQUICKMEASURE& m, long resX, long resY,
                     QUICKLAYOUT* out);
long QuickReportLayout(const std::vector<QUICKCOLUMN>& columns, const std::string& sourceName, KVQUICKMEASURE& m,
                       long resX, long resY, QUICKLAYOUT* out);
