// The report engine: lays a report (a KVFORM of object type 4) out page by
// page over the rows of its record source, with group, page and report
// totals, forward references, growing multi-line text and the break rule.
// Layer: forms; calls data (the evaluator), foundation and platform/os (the
// pass file).
//
// A run: RunPass1 (the analysis, and the first pass when the report has
// aggregates or forward references), then ProducePage for pages 1, 2, ...
// until Complete(); producing page 1 again restarts the output pass (the
// preview goes back this way); EndReport ends the run.  The first pass lays
// the pages out with the very code of the output pass, drawing nothing, so
// that page totals and forward references belong to their own pages.
//
// Geometry is in hundredths of an inch.  Within a section positions grow
// downwards from its top; on the page the canvas is given page coordinates
// that grow upwards from the bottom of the drawable area, moved by the page
// offsets.
//
// Accumulators belong to their control, their aggregate and their argument:
// SUM(A) + SUM(B) keeps one sum for A and one for B.  They keep exact
// decimals (SUM, AVG), the type of what they gather (MIN, MAX, FIRST,
// LAST), and skip empty values except where a row itself counts (COUNT,
// FIRST, LAST); AVG and SUM of no values are empty.
//
// The pass file lives in a directory of its own made for the run
// (MakePrivateTempDirectory), is created exclusively, and a length read
// from it is held to what the file can still hold.
//
// Rows are read only through the record source (forms/recordsource.h),
// which the caller opens (KVFORM::OpenRecords, which orders the rows by the
// group fields) and keeps; the engine moves it (MoveTo, MoveNext).  The
// group breaks assume that order.
//
// Subreports (subform controls of a report holding a loaded report) run
// inside their control: a new run each time their section is formatted,
// with the link fields as criteria of their own record source (opened
// through KVFORM::OpenRecords), one page each time the control is drawn;
// Can grow lets one take the rest of the page and go on over the next
// pages, Can shrink gives back what it did not use.  They never show their
// own page headers and footers.
//
// Not built yet: bitmap controls.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/eval.h"
#include "foundation/datatype.h"
#include "forms/form.h"
#include "platform/os/file.h"

class KVSYNTAXNODE;

// One accumulator of a control (kinds of data/eval.h's AggregateKind).
struct KVAGGVALUE {
    KVSTRING name;             // the argument as written: a column, a control or "page"
    long kind = 0;             // SUM, AVG, COUNT, MIN, MAX, FIRST, LAST
    KVSTRING value;            // the running value; for AVG the running sum
    long valueType = DATATYPE_NUMBER;
    long count = 0;            // rows seen (COUNT, FIRST) or values summed (AVG)
    bool loaded = false;       // value holds a total read back from the pass file
    KVSTRING loadedValue;
};

// The back colour of text drawn on a clear background.
constexpr long REPORT_CLEAR = -100;

// Where a page is drawn.  Coordinates are page coordinates in hundredths of
// an inch, y upwards; rectangles have inclusive corners.
class KVREPORTCANVAS {
public:
    virtual ~KVREPORTCANVAS() = default;
    // Makes the control's font current with a character box of h by h.
    virtual long SelectFont(const KVFORMCTL* control, long h) = 0;
    // The right edge of each character of text from its start, in the
    // current font (one entry per character).
    virtual long CharEdges(std::string_view text, std::vector<double>* edges) = 0;
    // Text on its baseline at (x, y) in colours fore and back, clipped to clip.
    virtual long Text(long x, long y, std::string_view text, const RECTL& clip, long fore, long back) = 0;
    virtual long Line(const POINTL& from, const POINTL& to) = 0;
    virtual long Box(const RECTL& rect) = 0;
};

// The canvas over a presentation space (a printer page, a recording).
class KVPSCANVAS : public KVREPORTCANVAS {
public:
    explicit KVPSCANVAS(HPS hps) : hps_(hps) {}
    long SelectFont(const KVFORMCTL* control, long h) override;
    long CharEdges(std::string_view text, std::vector<double>* edges) override;
    long Text(long x, long y, std::string_view text, const RECTL& clip, long fore, long back) override;
    long Line(const POINTL& from, const POINTL& to) override;
    long Box(const RECTL& rect) override;
    // On white paper, a page starts blank: a white background behind text
    // where nothing has been drawn on the page yet would not show, and is
    // left out (a printed page then holds a fill less for each such text).
    // StartPage says a new page begins.
    void SetBlankPaper(bool on) { blankPaper_ = on; }
    void StartPage() { inked_.clear(); }

private:
    // Notes what an item may cover on a page of blank paper.
    void Inked(const RECTL& r);
    bool MeetsInked(const RECTL& r) const;

    HPS hps_;
    std::map<std::string, long> fonts_;   // face key -> logical font id
    bool blankPaper_ = false;
    std::vector<RECTL> inked_;            // the page's items so far, inclusive corners
};

// The length of the next line of text that fits width with the canvas's
// current font: at most 512 characters, up to the first CR or LF, at least
// one character, broken after the last blank when the break falls inside a
// word.  count is in bytes of text.
long WrapText(KVREPORTCANVAS* canvas, const char* text, long width, long* count);

class KVREPORT {
public:
    // The report form and its open record source (null: the report has no
    // Source; the body is then produced once).  Neither is owned.
    KVREPORT(KVFORM* form, KVRECORDSOURCE* source);
    ~KVREPORT();
    KVREPORT(const KVREPORT&) = delete;
    KVREPORT& operator=(const KVREPORT&) = delete;

    // Page metrics: the drawable width and height and where the drawable
    // area starts on the device page.
    void SetPage(long drawableWidth, long drawableHeight, long xOffset, long yOffset);

    // ---- A run ------------------------------------------------------------------
    // The analysis and, when needed, the first pass (measuring with canvas,
    // drawing nothing); leaves the report ready for page 1.
    long RunPass1(KVREPORTCANVAS* canvas);
    // Produces page pageNumber (set it first) onto canvas.
    long ProducePage(KVREPORTCANVAS* canvas);
    // True when the last page produced ended the report.
    bool Complete() const { return inProgress == nullptr; }
    // Closes and deletes the pass file and its directory.
    long EndReport();

    // ---- Expressions and aggregates --------------------------------------------
    long AnalyseReport(long* needPass1);
    long AnalyseSource(const KVSTRING& source, KVSTRING& result, long* type);
    long AnalyseName(const char* name, long kind, KVSTRING& result, long* type);
    long ReportNameValue(const char* name, long kind, KVSTRING& result, long* type);
    long EvaluateReportSource(const KVSTRING& source, KVSTRING& result, long* type);
    long AddAggregate(KVFORMCTL* control, const char* name, long kind);
    long AccumulateAggregates(KVFORMSECTION* finished);
    long SavePass1Aggregates(KVFORMSECTION* section);
    long LoadPass1Aggregates(KVFORMSECTION* section);
    // The control's accumulators (created by the analysis).
    std::vector<KVAGGVALUE>& Aggregates(KVFORMCTL* control) { return aggregates[control]; }
    // An accumulator's total as shown: AVG the sum over the count, COUNT the
    // count; empty when nothing was gathered.
    long AggregateText(const KVAGGVALUE& acc, KVSTRING& out) const;

    // ---- The steps of a page ----------------------------------------------------
    long FormatSection(KVFORMSECTION* section);
    long OutputSection(KVFORMSECTION* section, bool* more);
    long DrawBand(KVFORMSECTION* section, long from, long* to);
    long GrowControls(KVFORMSECTION* section);

    // ---- The pass file ----------------------------------------------------------
    long WritePass1Value(const KVSTRING* text);
    long ReadPass1Value(KVSTRING& out);
    // Reads entries from *position until one numbered wanted (its value into
    // out); *position then follows it, and *start (when given) is where it
    // began.
    long ReadPass1Entry(unsigned long* position, const char* wanted, KVSTRING& out, unsigned long* start = nullptr);
    // The pass file's path while a run has one ("" otherwise).
    const std::string& PassFilePath() const { return passPath; }

    // Produces the next page of a subreport control's report into an area
    // of this report's page (page coordinates without the offsets).
    long PrintSubreport(KVFORMCTL* control, long areaTop, long areaBottom);
    // The height the last page used (y after it).
    long UsedHeight() const { return y; }

    // The paired footer of a header / header of a footer (null: none).
    KVFORMSECTION* PairedSection(KVFORMSECTION* section) const;

    long pageNumber = 1;
    long outputFlag = 1;        // 0 while the first pass runs
    long drawableWidth = 0;
    long drawableHeight = 0;    // P
    long xOffset = 0;
    long yOffset = 0;
    long bodyLimit = 0;
    long bodyHeight = 0;

private:
    struct FORWARD {
        unsigned long position = 0;   // read position of its entries
        bool peeked = false;          // value read ahead by a reference before its section
        std::string tag;              // its entries' number ("" until first needed)
    };
    // What a name of a source stands for: a column of the record source or
    // a control of the report.  Found once in a run.
    struct NAMEREF {
        long column = 0;
        long columnType = DATATYPE_STRING;
        KVFORMCTL* control = nullptr;
    };
    // A source (a control's or a group's) made ready once in a run: trimmed,
    // and an expression parsed.  raw is the text it was made from: a source
    // changed since is made ready again.
    struct PREPARED {
        std::string raw;
        KVSTRING text;          // trimmed; an expression with its "="
        KVEXPRESSION parsed;    // parsed when the text is an expression that parses
    };

    static long AnalyseCallback(void* context, const char* name, long kind, KVSYNTAXNODE* result, long* type);
    static long EvalCallback(void* context, const char* name, long kind, KVSYNTAXNODE* result, long* type);
    long SetControlValue(KVFORMCTL* control, const KVSTRING& text, long type);
    long ControlValueText(KVFORMCTL* control, KVSTRING& out, bool withFormat);
    long FindColumn(const char* name, long* column, long* type);
    long LookUpName(std::string_view name, const char* rawName, const NAMEREF** out);
    long Prepare(const KVSTRING& source, PREPARED** out);
    KVFORMCTL* FindControl(const char* name) const;
    long SectionNumber(const KVFORMSECTION* section) const;
    KVFORMSECTION* SectionAt(KVGLISTITEM* item) const;
    long GroupValueOf(KVFORMSECTION* section, KVSTRING& out);
    long ForwardTag(KVFORMCTL* control, std::string* tag) const;
    long ReadForward(KVFORMCTL* control, bool advance);
    long Accumulate(KVAGGVALUE& acc, const KVSTRING& value, long type);
    long TextAttributes(KVFORMCTL* control, long* h);
    long CountLines(KVFORMCTL* control, long* lines, long* lineHeight);
    long MoveControlsBelow(KVFORMSECTION* section, long below, long by);
    long ApplyBreakRule(KVFORMSECTION* section, long* to);
    long DrawControl(KVFORMCTL* control, long from, long to);
    long DrawMultiline(KVFORMCTL* control, long from, long to);
    long ToPage(long s, long from) const { return drawableHeight - 1 - (s - from + y) + yOffset; }
    long OpenPassFile();
    long FlushPassFile();
    long ReadPassBytes(unsigned long n, char* out);
    bool IsFooterChanged(KVFORMSECTION* footer);
    long Body();
    long OutputPageSection(KVFORMSECTION* section, bool format);

    struct SUBRUN {
        std::unique_ptr<KVREPORT> engine;
        std::unique_ptr<KVRECORDSOURCE> source;
        bool ended = true;
    };
    // A subreport control whose run has pages to give.
    bool SubActive(KVFORMCTL* control);
    bool IsGrowingSubreport(KVFORMCTL* control);
    long DrawSubreports(KVFORMSECTION* section, long from, long* to);

    KVFORM* form;
    KVRECORDSOURCE* source;
    std::map<KVFORMCTL*, SUBRUN> subruns;
    KVREPORTCANVAS* canvas = nullptr;
    std::map<KVFORMCTL*, std::vector<KVAGGVALUE>> aggregates;
    std::map<KVFORMCTL*, FORWARD> forwards;
    std::map<std::string, NAMEREF, std::less<>> names;                     // by the bare name as written
    std::unordered_map<const KVSTRING*, std::unique_ptr<PREPARED>> prepared;   // by the source's own address
    std::vector<std::unique_ptr<PREPARED>> retired;   // replaced while being evaluated
    std::vector<std::vector<KVAGGVALUE>*> aggregateLists;   // the accumulators of each control, in report order
    KVSTRING gathered;                                       // a value for an accumulator
    KVNUMBER numbers[3];                                     // scratch of the accumulators' arithmetic
    KVSTRING evaluated;                                      // a control's value as formatting computes it
    KVSTRING drawn;                                          // a control's text as drawing shows it
    std::vector<KVFORMSECTION*> groupFooters;                // the group footers, found at each record
    std::string readValue;                                   // a value read from the pass file
    std::map<KVFORMSECTION*, bool> closing;   // group footers whose group ends at this record
    KVFORMSECTION* currentSection = nullptr;
    KVFORMCTL* currentControl = nullptr;
    long currentRecord = 1;
    KVFORMSECTION* inProgress = nullptr;
    long offset = 0;
    KVFORMSECTION* continuing = nullptr;
    KVFORMSECTION* savedInProgress = nullptr;   // while a page header or footer is output
    long savedOffset = 0;
    long y = 0;
    bool inFooters = false;
    bool pageFull = false;
    bool outerHeaderShown = false;   // an outer group opened for the current record
    os::HFILE passFile = 0;
    std::string passDir;
    std::string passPath;
    std::string writeBuffer;          // entries not yet written
    unsigned long passSize = 0;       // bytes written to the file
    std::string readBlock;            // a block of the file ...
    unsigned long readStart = 0;      // ... from this position
    unsigned long readPosition = 0;   // where the next read starts
};
