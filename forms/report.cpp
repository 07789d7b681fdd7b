// The report engine (forms/report.h): names and aggregates, the pass file,
// formatting, the page machine, the break rule and the drawing of bands.
// Layer: forms; calls data (Evaluate), shell (application identifiers),
// foundation and platform/os.
//
// Sections of this file, in order:
//   helpers           names, leading numbers, section walks
//   names             analysis and production name handlers, aggregates
//   pass file         entries of totals and forward-referenced values
//   formatting        FormatSection, GrowControls, WrapText
//   placing           OutputSection with the break rule, DrawBand
//   subreports        PrintSubreport and the growing and shrinking of their controls
//   the page machine  RunPass1, ProducePage, EndReport
#include "forms/report.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <strings.h>

#include "data/eval.h"
#include "platform/os/fileops.h"
#include "foundation/errors.h"
#include "shell/tabulyst.h"

// ============================================================================
// helpers
// ============================================================================

namespace {

// A name as written, without the blanks around it and its brackets: the
// name within the text.
std::string_view BareView(const char* name) {
    // A null name is taken as empty, so callers can pass a control's unset text. The view points
    // into the caller's text and must not outlive it.
    std::string_view n = name ? name : "";
    while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    // One pair of brackets comes off and blanks inside it stay: " [Unit Price] " gives "Unit
    // Price", and "[]" gives an empty name, which the callers refuse as blank.
    if (n.size() >= 2 && n.front() == '[' && n.back() == ']') n = n.substr(1, n.size() - 2);
    return n;
}

// Makes a copy with its own terminating null, for callers that hand the name on as a C string or
// keep it after the source text is gone.
std::string Bare(const char* name) { return std::string(BareView(name)); }

// Views carry no terminating null, so the lengths are compared first and then exactly that many
// bytes, without regard to case.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The name is reserved: analysis, evaluation and accumulation test for it before they look for a
// column or control, so a column called "Page" cannot be reached by its bare name.
bool IsPage(std::string_view name) { return SameName(name, "page"); }

// The leading decimal number of a text ("0" when it has none): blanks, a
// sign, digits, a point and digits.
std::string LeadingNumber(const char* text) {
    // Turns " 12.50 kg" into "12.50" and "1,234" into "1", because reading stops at the first
    // character that does not belong to the number. SUM, AVG and numeric MIN and MAX therefore
    // never meet trailing text.
    const char* p = text ? text : "";
    while (*p == ' ') ++p;
    std::string out;
    if (*p == '-' || *p == '+') out += *p++;
    bool digits = false;
    while (*p >= '0' && *p <= '9') out += *p++, digits = true;
    if (*p == '.') {
        out += *p++;
        while (*p >= '0' && *p <= '9') out += *p++, digits = true;
    }
    // A sign or a point alone does not count as a number: "-", "." and "-abc" all give "0".
    if (!digits) return "0";
    // A trailing point and a plus sign are dropped, so "+12." becomes "12"; a leading point stays,
    // as in ".5".
    if (out.back() == '.') out.pop_back();
    if (out[0] == '+') out.erase(0, 1);
    return out;
}

// The arguments follow the order of RECTL's fields: left, bottom, right, top. Swapping the last
// two compiles without complaint and turns the rectangle over.
RECTL Rect(long left, long bottom, long right, long top) {
    return {static_cast<int32_t>(left), static_cast<int32_t>(bottom), static_cast<int32_t>(right),
            static_cast<int32_t>(top)};
}

POINTL Pt(long x, long y) { return {static_cast<int32_t>(x), static_cast<int32_t>(y)}; }

// The kinds whose source is analysed before a run and evaluated on demand when another control
// names them.
bool IsTextKind(long kind) { return kind == CTL_ENTRY || kind == CTL_MLE || kind == CTL_LISTBOX || kind == CTL_COMBOBOX; }

long Kind(const KVFORMSECTION* s) { return s->kind.Int(); }

// The next section of the list after item's, or null.
KVGLISTITEM* ItemOf(const KVFORM* form, const KVFORMSECTION* section) {
    // Finds the list item that holds this very section, compared by address. Callers step along
    // next or prev from it.
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
        if (KVLIST<KVFORMSECTION>::DataOf(i) == section) return i;
    return nullptr;
}

} // namespace

// The source may be null: the report then walks its body once, as if for a single record, and
// names are looked up among its controls alone.
KVREPORT::KVREPORT(KVFORM* f, KVRECORDSOURCE* src) : form(f), source(src) {}

// Closes and deletes the pass file also when a run was abandoned halfway.
KVREPORT::~KVREPORT() { EndReport(); }

// Sets the page's measures in hundredths of an inch. With height 1100, a page header of 100 and a
// page footer of 50, bodyLimit is 1049 (the last row the body may use, counted from the top) and
// bodyHeight is 950. The section heights are read here, so a later change to them needs another
// call.
void KVREPORT::SetPage(long width, long height, long x, long yOff) {
    drawableWidth = width;
    drawableHeight = height;
    xOffset = x;
    yOffset = yOff;
    long footers = 0, headers = 0;
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next) {
        KVFORMSECTION* s = SectionAt(i);
        // A negative height counts as 0, as it does in FormatSection; otherwise it would enlarge
        // the body beyond the page.
        if (Kind(s) == SECTION_PAGEFOOTER) footers += std::max(0L, s->height.Int());
        if (Kind(s) == SECTION_PAGEHEADER) headers += std::max(0L, s->height.Int());
    }
    bodyLimit = height - 1 - footers;
    bodyHeight = height - headers - footers;
}

KVFORMSECTION* KVREPORT::SectionAt(KVGLISTITEM* item) const {
    return item ? KVLIST<KVFORMSECTION>::DataOf(item) : nullptr;
}

// Counts from 1 and gives 0 for a section that is not in the form. The number tags the section's
// totals in the pass file and tells AnalyseName which of two sections comes later.
long KVREPORT::SectionNumber(const KVFORMSECTION* section) const {
    long n = 1;
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next, ++n)
        if (SectionAt(i) == section) return n;
    return 0;
}

// Pairs a header with its footer by distance from the detail section and not by kind. This relies
// on headers and footers mirroring each other around one detail; with an uneven list the section
// at the mirrored place is returned, or null past the end.
KVFORMSECTION* KVREPORT::PairedSection(KVFORMSECTION* section) const {
    KVGLISTITEM* item = ItemOf(form, section);
    if (!item) return nullptr;
    const long kind = Kind(section);
    // With report header, page header, group header, detail, group footer, page footer and report
    // footer, the page header counts n = 2 up to the detail, and two steps further lies the page
    // footer.
    if (kind >= SECTION_HEADER && kind <= SECTION_GROUPHEADER) {
        long n = 0;
        KVGLISTITEM* i = item;
        while (i && Kind(SectionAt(i)) < SECTION_DETAIL) ++n, i = i->next;
        // i is the first section of kind 4 or more; step n further.
        for (long k = 0; i && k < n; ++k) i = i->next;
        return i ? SectionAt(i) : nullptr;
    }
    // The same walk backwards: the page footer counts itself and the group footer, stops at the
    // detail with n = 2 and steps back two to the page header.
    if (kind >= SECTION_GROUPFOOTER && kind <= SECTION_FOOTER) {
        long n = 0;
        KVGLISTITEM* i = item;
        while (i && Kind(SectionAt(i)) >= SECTION_GROUPFOOTER) ++n, i = i->prev;
        for (long k = 0; i && k < n; ++k) i = i->prev;
        return i ? SectionAt(i) : nullptr;
    }
    return nullptr;
}

// Sections are searched in list order and the first match wins, so a name used in two sections
// means the control of the earlier one.
KVFORMCTL* KVREPORT::FindControl(const char* name) const {
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
        if (KVFORMCTL* c = SectionAt(i)->FindControl(name)) return c;
    return nullptr;
}

long KVREPORT::FindColumn(const char* name, long* column, long* type) {
    *column = 0;
    *type = DATATYPE_STRING;
    // Without a source there are no columns: column stays 0 with status 0, and the caller goes on
    // to look for a control.
    if (!source) return 0;
    long readOnly = 0;
    return source->FindColumn(name, column, type, &readOnly);
}

// Resolves a name once per run and remembers the answer, since the same names come up again for
// each row. The column is tried before the control, so a column hides a control of the same name.
// A name that is not found is not remembered and fails again the next time; RunPass1 empties the
// memory.
long KVREPORT::LookUpName(std::string_view name, const char* rawName, const NAMEREF** out) {
    auto it = names.find(name);
    if (it == names.end()) {
        const std::string key(name);
        NAMEREF ref;
        if (long rc = FindColumn(key.c_str(), &ref.column, &ref.columnType)) return rc;
        if (!ref.column) {
            ref.control = FindControl(key.c_str());
            if (!ref.control) return SetErrorText("Column or control name '%s' not found.", rawName);
        }
        it = names.emplace(key, ref).first;
    }
    *out = &it->second;
    return 0;
}

// Keeps the trimmed text and parsed tree of a source, keyed by the address of its string. The raw
// text is compared at each call, so a source changed during the run, by an event for example, is
// parsed again and not served from the old tree.
long KVREPORT::Prepare(const KVSTRING& src, PREPARED** out) {
    std::unique_ptr<PREPARED>& entry = prepared[&src];
    const char* raw = src.IsNull() ? "" : src.Str();
    if (!entry || entry->raw != raw) {
        auto made = std::make_unique<PREPARED>();
        made->raw = raw;
        if (long rc = made->text.Str(raw)) return rc;
        made->text.Trim();
        // A text that does not parse is left to Evaluate, which shows why
        // each time it is evaluated.
        if (!made->text.IsNull() && made->text[0] == '=' && made->parsed.Parse(made->text.Str() + 1)) ClearError();
        // One being evaluated (a macro of its own changed it) lives on
        // until the run ends.
        if (entry && entry->parsed.InUse()) retired.push_back(std::move(entry));
        entry = std::move(made);
    }
    *out = entry.get();
    return 0;
}

// Puts a text into the control's value, which the control owns. The value object is replaced only
// when its type differs; a type outside 1 to 4 becomes text. If the new object cannot be made, the
// old value is still in place.
long KVREPORT::SetControlValue(KVFORMCTL* control, const KVSTRING& text, long type) {
    if (!control->value || control->value->Type() != type) {
        KVSTRING* made = nullptr;
        if (long rc = KVSTRING::Create(&made, static_cast<short>(type < 1 || type > 4 ? 1 : type), 0)) return rc;
        delete control->value;
        control->value = made;
    }
    if (text.IsNull()) {
        control->value->SetNull();
        return 0;
    }
    if (control->value->Str(text.Str()) == 0) return 0;
    // A text the type refuses (a date that is none) is kept as text.
    ClearError();
    // From here the control's value is of type text, so a later comparison goes by bytes and no
    // longer by date or number.
    KVSTRING* plain = new KVSTRING(text.Str());
    delete control->value;
    control->value = plain;
    return 0;
}

// The format is applied only to what is shown. Names in expressions, totals and the pass file take
// the plain edit text, because a formatted text such as "1,234.00" would be read back as 1. A
// missing value leaves out null with status 0.
long KVREPORT::ControlValueText(KVFORMCTL* control, KVSTRING& out, bool withFormat) {
    out.SetNull();
    if (!control->value || control->value->IsNull()) return 0;
    if (withFormat && !control->format.IsNull()) return control->value->ToEditString(out, control->format.Str());
    return control->value->ToEditString(out);
}

// ============================================================================
// names
// ============================================================================

namespace {

// The two callbacks first offer a name to the application (its
// "ACTIVEFORM:", "FORMS:" and "REPORTS:" names), then to the report.
long ApplicationName(const char* name, KVSYNTAXNODE* result, long* type, long* found) {
    *found = 0;
    // With no application object found stays 0, and the report resolves the name itself.
    return application ? application->GetIdentifierValue(name, result, type, found) : 0;
}

} // namespace

// Used while a report is analysed: a name the application knows takes its value from there and
// leaves no mark in the report, while any other goes to AnalyseName, which records aggregates and
// forward references.
long KVREPORT::AnalyseCallback(void* context, const char* name, long kind, KVSYNTAXNODE* result, long* type) {
    long found = 0;
    if (long rc = ApplicationName(name, result, type, &found)) return rc;
    return found ? 0 : static_cast<KVREPORT*>(context)->AnalyseName(name, kind, result->text, type);
}

// The counterpart for real evaluation. It must offer names in the same order as AnalyseCallback;
// otherwise an aggregate could be asked for that analysis never recorded.
long KVREPORT::EvalCallback(void* context, const char* name, long kind, KVSYNTAXNODE* result, long* type) {
    long found = 0;
    if (long rc = ApplicationName(name, result, type, &found)) return rc;
    return found ? 0 : static_cast<KVREPORT*>(context)->ReportNameValue(name, kind, result->text, type);
}

// Evaluates the sources once with AnalyseCallback, so that each name they use passes through
// AnalyseName. What that leaves behind, the forward marks and the aggregate lists, decides whether
// a first pass is needed to gather values before printing.
long KVREPORT::AnalyseReport(long* needPass1) {
    *needPass1 = 0;
    // The marks are cleared in a loop of their own, since analysing one section marks controls in
    // later sections; clearing inside the main loop would wipe those marks when it reached them.
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
        for (KVGLISTITEM* c = SectionAt(i)->controls.First(); c; c = c->next)
            KVLIST<KVFORMCTL>::DataOf(c)->forwardReference = 0;
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next) {
        // AnalyseName compares section numbers with currentSection and files aggregates under
        // currentControl, so both must be set before the source is analysed.
        currentSection = SectionAt(i);
        for (KVGLISTITEM* c = currentSection->controls.First(); c; c = c->next) {
            currentControl = KVLIST<KVFORMCTL>::DataOf(c);
            if (!IsTextKind(currentControl->Type())) continue;
            KVSTRING result;
            long type = DATATYPE_STRING;
            if (long rc = AnalyseSource(currentControl->source, result, &type)) return rc;
        }
    }
    bool forward = false, accumulators = false;
    // Gathers the controls that have aggregates, in report order, so that AccumulateAggregates
    // need not visit the others after each row. The entries point into the aggregates map.
    aggregateLists.clear();
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
        for (KVGLISTITEM* c = SectionAt(i)->controls.First(); c; c = c->next) {
            KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
            forward = forward || control->forwardReference;
            auto list = aggregates.find(control);
            if (list == aggregates.end() || list->second.empty()) continue;
            accumulators = true;
            aggregateLists.push_back(&list->second);
        }
    *needPass1 = forward || accumulators ? 1 : 0;
    return 0;
}

// Works on a trimmed copy. A blank source succeeds and leaves result and type as they were; "="
// starts an expression, and anything else is a single name.
long KVREPORT::AnalyseSource(const KVSTRING& src, KVSTRING& result, long* type) {
    KVSTRING text(src.Str());
    text.Trim();
    if (text.IsNull()) return 0;
    if (text[0] == '=') {
        long t = DATATYPE_STRING;
        long rc = Evaluate(text.Str() + 1, result, t, this, AnalyseCallback, 0);
        *type = t;
        if (rc) {
            // Showing the message may change the error state, so the original error is saved
            // around it and is the one the caller finds.
            KVSAVEDERROR saved;
            ShowError("Error processing expression [%s].", text.Str() + 1);
            saved.Restore();
        }
        return rc;
    }
    return AnalyseName(text.Str(), 0, result, type);
}

// Gives each name the number 1 instead of a real value, so that an expression such as =10/[Qty]
// can be worked through before any row is read. The useful results are the side effects: a check
// that the name exists, the forward mark and the aggregate entry.
long KVREPORT::AnalyseName(const char* rawName, long kind, KVSTRING& result, long* type) {
    result.Str("1");
    *type = DATATYPE_NUMBER;
    const std::string name = Bare(rawName);
    if (name.empty()) return SetErrorText("Invalid blank column or control name.");
    if (!IsPage(name)) {
        long column = 0, columnType = 0;
        if (long rc = FindColumn(name.c_str(), &column, &columnType)) return rc;
        if (!column) {
            KVFORMCTL* control = FindControl(name.c_str());
            if (!control) return SetErrorText("Column or control name '%s' not found.", rawName);
            const long k = Kind(control->section);
            // A control counts as forward-referenced when it stands in a footer that comes after
            // the section naming it. A group total shown in the detail is such a case: its final
            // value is known only after the group's rows. A control in the detail or a header is
            // evaluated on demand instead.
            if (k >= SECTION_GROUPFOOTER && k <= SECTION_FOOTER &&
                SectionNumber(control->section) > SectionNumber(currentSection))
                control->forwardReference = 1;
        }
    }
    if (kind == AGGREGATE_NONE || !currentControl) return 0;
    // One entry serves repeated uses within a control: =sum([Qty])/sum([qty]) adds up Qty once.
    // Other controls have entries of their own, as totals restart with the section of the control
    // that shows them.
    for (const KVAGGVALUE& acc : aggregates[currentControl])
        if (acc.kind == kind && SameName(BareView(acc.name.Str()), name)) return 0;
    return AddAggregate(currentControl, name.c_str(), kind);
}

long KVREPORT::AddAggregate(KVFORMCTL* control, const char* name, long kind) {
    KVAGGVALUE acc;
    if (long rc = acc.name.Str(name)) return rc;
    acc.kind = kind;
    aggregates[control].push_back(std::move(acc));
    return 0;
}

// Gives the total as it stands. COUNT yields 0 when nothing was counted, while the others yield
// null when no value came in.
long KVREPORT::AggregateText(const KVAGGVALUE& acc, KVSTRING& out) const {
    out.SetNull();
    switch (acc.kind) {
    case AGGREGATE_COUNT:
        return out.Int(acc.count);
    // The value holds the sum and is divided only here: 4, 6 and a null give sum 10 and count 2,
    // so 5. The test for count 0 keeps the division from being tried on no rows.
    case AGGREGATE_AVG: {
        if (acc.count == 0 || acc.value.IsNull()) return 0;
        KVNUMBER sum(acc.value.Str()), count, quotient;
        count.Int(acc.count);
        if (long rc = sum.Divide(count, quotient)) return rc;
        quotient.TrimZeros();
        return out.Str(quotient.Str());
    }
    default:
        return acc.value.IsNull() ? 0 : out.Str(acc.value.Str());
    }
}

// Finds a value in a fixed order: the page number, an aggregate of the control being evaluated, a
// column of the current record, then another control. A control not yet evaluated is evaluated
// here, which may lead back into this function for the names in its own source.
long KVREPORT::ReportNameValue(const char* rawName, long kind, KVSTRING& result, long* type) {
    result.SetNull();
    *type = DATATYPE_STRING;
    const std::string_view name = BareView(rawName);
    if (name.empty()) return SetErrorText("Invalid blank column or control name.");
    if (IsPage(name)) {
        *type = DATATYPE_NUMBER;
        return result.Int(pageNumber);
    }
    if (kind != AGGREGATE_NONE) {
        *type = DATATYPE_NUMBER;
        // Aggregates belong to the control whose source is being evaluated, so currentControl must
        // be right even when one control's evaluation has set off another's.
        auto list = currentControl ? aggregates.find(currentControl) : aggregates.end();
        if (list != aggregates.end())
            for (const KVAGGVALUE& acc : list->second) {
                if (acc.kind != kind || !SameName(BareView(acc.name.Str()), name)) continue;
                // SUM, AVG and COUNT are numbers; the other kinds have the type of the values they
                // were taken from, so a MAX of dates stays a date.
                if (kind != AGGREGATE_SUM && kind != AGGREGATE_AVG && kind != AGGREGATE_COUNT) *type = acc.valueType;
                // While pages are printed the final total from the pass file is used, which lets a
                // header show the total of rows still to come. During the first pass nothing is
                // loaded and the running total is given.
                if (acc.loaded) return acc.loadedValue.IsNull() ? 0 : result.Str(acc.loadedValue.Str());
                return AggregateText(acc, result);
            }
        return SetErrorText("Aggregate value not accumulated for ctl.");
    }
    const NAMEREF* ref = nullptr;
    if (long rc = LookUpName(name, rawName, &ref)) return rc;
    if (ref->column) {
        *type = ref->columnType;
        return source->GetColumnValue(ref->column, result);
    }
    KVFORMCTL* control = ref->control;
    // evalState is 0 before evaluation, 1 while it is under way and 2 when the value can be
    // reused. FormatSection sets it back to 0 for its own and later sections.
    if (control->evalState == 2) {
        *type = control->value ? control->value->Type() : DATATYPE_STRING;
        return ControlValueText(control, result, false);
    }
    // State 1 here means the control's own evaluation has led back to it, as when A is =[B] and B
    // is =[A]; going on would recurse without end.
    if (control->evalState == 1) return SetErrorText("Circular reference created in source of control '%s'.", rawName);
    if (control->Type() == CTL_STATIC) return result.Str(control->caption.Str());
    if (!IsTextKind(control->Type())) return 0;
    // Evaluated on demand, as if its section were being formatted.
    KVFORMSECTION* savedSection = currentSection;
    // The named control takes over section and control for the time of its evaluation, since its
    // aggregates are filed under it. Both are put back below on failure too; otherwise the rest of
    // the first control's expression would look in the wrong list.
    KVFORMCTL* savedControl = currentControl;
    currentSection = control->section;
    currentControl = control;
    control->evalState = 1;
    long rc = 0;
    long t = DATATYPE_STRING;
    // In the printing pass the rows this value depends on have not been passed yet, so it comes
    // from the pass file. During the first pass the source is evaluated with what is known so far.
    if (outputFlag && control->forwardReference) {
        // Its value from the first pass, read ahead without using it up.
        rc = ReadForward(control, false);
        if (rc == 0) rc = ControlValueText(control, result, false);
        t = control->value ? control->value->Type() : DATATYPE_STRING;
    } else {
        rc = EvaluateReportSource(control->source, result, &t);
        if (rc == 0) rc = SetControlValue(control, result, t);
    }
    // Set after a failure as well, so a second reference takes the value left in the control and
    // does not repeat the evaluation; the status still goes to this caller.
    control->evalState = 2;
    *type = t;
    currentSection = savedSection;
    currentControl = savedControl;
    return rc;
}

// The two forms of source fail differently: an expression that cannot be evaluated prints "#Error"
// and the run goes on, while a plain name that cannot be resolved returns its status and ends the
// run.
long KVREPORT::EvaluateReportSource(const KVSTRING& src, KVSTRING& result, long* type) {
    PREPARED* ready = nullptr;
    if (long rc = Prepare(src, &ready)) return rc;
    const KVSTRING& text = ready->text;
    if (text.IsNull()) return 0;
    if (text[0] == '=') {
        long t = DATATYPE_STRING;
        // The tree parsed once; Evaluate on the text where it did not parse
        // or is being evaluated already.
        const long rc = ready->parsed.IsParsed() && !ready->parsed.InUse()
                            ? ready->parsed.Evaluate(result, t, this, EvalCallback, 0)
                            : Evaluate(text.Str() + 1, result, t, this, EvalCallback, 0);
        // The error is cleared because it has been turned into text; left standing, it would be
        // taken for a failure of whatever comes next.
        if (rc != 0) {
            ClearError();
            *type = DATATYPE_STRING;
            return result.Str("#Error");
        }
        *type = t;
        return 0;
    }
    return ReportNameValue(text.Str(), 0, result, type);
}

// Adds one value to a total. COUNT, FIRST and LAST take nulls into account, while SUM, AVG, MIN
// and MAX pass over them.
long KVREPORT::Accumulate(KVAGGVALUE& acc, const KVSTRING& v, long type) {
    const bool empty = v.IsNull();
    switch (acc.kind) {
    case AGGREGATE_COUNT:
        ++acc.count;
        return 0;
    case AGGREGATE_FIRST:
        // The count marks whether a first row was seen, not whether it had a value: if the first
        // row holds null, FIRST stays null whatever follows.
        if (acc.count++ == 0) {
            acc.valueType = type;
            return empty ? (acc.value.SetNull(), 0) : acc.value.Str(v.Str());
        }
        return 0;
    case AGGREGATE_LAST:
        acc.valueType = type;
        ++acc.count;
        return empty ? (acc.value.SetNull(), 0) : acc.value.Str(v.Str());
    default:
        break;
    }
    // The count is not raised for a null, so AVG divides by the rows that had a value.
    if (empty) return 0;
    // The numbers are worked in the report's own scratch values, whose
    // buffers last from row to row.
    KVNUMBER& x = numbers[0];
    KVNUMBER& held = numbers[1];
    if (acc.kind == AGGREGATE_SUM || acc.kind == AGGREGATE_AVG) {
        if (long rc = x.Str(LeadingNumber(v.Str()).c_str())) return rc;
        // A null total means nothing was added yet, so the first value is stored as it is. For 3,
        // null and 4.5 the total goes from null to 3, stays, then becomes 7.5 with count 2.
        if (acc.value.IsNull()) {
            ++acc.count;
            return acc.value.Str(x.Str());
        }
        KVNUMBER& sum = numbers[2];
        if (long rc = held.Str(acc.value.Str())) return rc;
        if (long rc = held.Add(x, sum)) return rc;
        ++acc.count;
        return acc.value.Str(sum.Str());
    }
    // MIN and MAX compare as their type: numbers and dates by value, text
    // by its bytes.
    acc.valueType = type;
    if (acc.value.IsNull()) return acc.value.Str(v.Str());
    int cmp;
    // By value 10 is greater than 9; as bytes "10" would come before "9". Hence the separate
    // branches for numbers and dates.
    if (type == DATATYPE_NUMBER) {
        x.Str(LeadingNumber(v.Str()).c_str());
        held.Str(LeadingNumber(acc.value.Str()).c_str());
        cmp = x.Compare(held);
    } else if (type == DATATYPE_DATE) {
        cmp = KVDATE(v.Str()).Compare(KVDATE(acc.value.Str()));
    } else {
        cmp = strcmp(v.Str(), acc.value.Str());
    }
    // The conversions above are not checked one by one; whatever error they left is dropped so
    // that it does not surface later.
    ClearError();
    // On a tie the value held earlier stays, so texts that are equal as numbers, such as "5" and
    // "5.0", keep the form that came first.
    if ((acc.kind == AGGREGATE_MIN && cmp < 0) || (acc.kind == AGGREGATE_MAX && cmp > 0)) return acc.value.Str(v.Str());
    return 0;
}

// Called in the first pass when a section has been placed to its end. A column is added once per
// detail, a control when its own section is finished. The source still stands on the record of
// that detail, because Body moves on only after the whole walk for the record.
long KVREPORT::AccumulateAggregates(KVFORMSECTION* finished) {
    const bool detail = Kind(finished) == SECTION_DETAIL;
    KVSTRING& v = gathered;
    for (std::vector<KVAGGVALUE>* list : aggregateLists)
        for (KVAGGVALUE& acc : *list) {
            const std::string_view name = BareView(acc.name.Str());
            long type = DATATYPE_NUMBER;
            v.SetNull();
            if (IsPage(name)) {
                v.Int(pageNumber);
            } else {
                const NAMEREF* ref = nullptr;
                if (long rc = LookUpName(name, acc.name.Str(), &ref)) return rc;
                if (ref->column) {
                    if (!detail) continue;
                    type = ref->columnType;
                    if (long rc = source->GetColumnValue(ref->column, v)) return rc;
                } else {
                    KVFORMCTL* other = ref->control;
                    // The control's value is right only after its own section was formatted;
                    // adding it at other sections would count an old value again.
                    if (other->section != finished) continue;
                    type = other->value ? other->value->Type() : DATATYPE_STRING;
                    if (long rc = ControlValueText(other, v, false)) return rc;
                }
            }
            if (long rc = Accumulate(acc, v, type)) return rc;
        }
    return 0;
}

// ============================================================================
// pass file
// ============================================================================

long KVREPORT::OpenPassFile() {
    // Makes a directory for this run and in it the first numbered file that can be created. The
    // path is noted only on success, so EndReport deletes no file that this run did not make.
    if (long rc = os::MakePrivateTempDirectory("tbyreport", &passDir))
        return SetErrorText("Error %ld opening temp file to write pass 1 report values.", rc);
    for (long n = 1; n < 999999; ++n) {
        const std::string path = passDir + "/KV" + std::to_string(n) + ".TMP";
        unsigned long action = 0;
        long rc = os::Open(path.c_str(), os::OPEN_NEW_CREATE | os::OPEN_EXISTING_FAIL,
                           os::ACCESS_READWRITE | os::SHARE_DENY_READWRITE, 0, os::ATTR_NORMAL, &passFile, &action);
        if (rc == 0) {
            passPath = path;
            return 0;
        }
        // Status 110 moves on to the next number; any other failure ends the search and takes the
        // directory away again.
        if (rc != 110) {
            os::RemoveDirectory(passDir);
            passDir.clear();
            return SetErrorText("Error %ld opening temp file to write pass 1 report values.", rc);
        }
    }
    return SetErrorText("Error %ld opening temp file to write pass 1 report values.", 110L);
}

// Entries are gathered in memory and written in blocks; reads go through a
// block of the file held in memory.  Both keep the system calls per entry
// few: a report of a hundred pages reads and writes some ten thousand.
constexpr unsigned long kPassBlock = 64 * 1024;

// Appends the gathered entries to the file. passSize is the length already written, and the seek
// to it is needed because reads move the file position. After a failure buffer and size are
// unchanged.
long KVREPORT::FlushPassFile() {
    if (writeBuffer.empty()) return 0;
    unsigned long pos = 0, actual = 0;
    long rc = os::Seek(passFile, static_cast<long>(passSize), os::ORIGIN_START, &pos);
    if (rc == 0) rc = os::Write(passFile, writeBuffer.data(), static_cast<unsigned long>(writeBuffer.size()), &actual);
    if (rc || actual != writeBuffer.size()) return SetErrorText("Error %ld writing value to pass 1 temp file.", rc);
    passSize += actual;
    writeBuffer.clear();
    // Drops the block held for reading, so the next read fetches from the file as it now stands.
    readBlock.clear();
    return 0;
}

// A value is stored as its length in four bytes, lowest first, followed by its bytes: "12.5" is 4
// 0 0 0 and four characters, and a length of 300 begins 44 1 0 0. Null is written as length 0, so
// null and an empty text read back alike, as null.
long KVREPORT::WritePass1Value(const KVSTRING* text) {
    const uint32_t length = text ? static_cast<uint32_t>(text->Length()) : 0;
    const char bytes[4] = {static_cast<char>(length), static_cast<char>(length >> 8), static_cast<char>(length >> 16),
                           static_cast<char>(length >> 24)};
    writeBuffer.append(bytes, 4);
    if (length) writeBuffer.append(text->Str(), length);
    if (writeBuffer.size() < kPassBlock) return 0;
    if (long rc = FlushPassFile()) {
        if (!text) return SetErrorText("Error %ld writing to pass 1 value temp file.", GetErrorCode());
        return rc;
    }
    return 0;
}

// Copies n bytes from readPosition on, across as many blocks as they span: with 4 bytes left in
// the block and 10 wanted, it takes 4, loads the next block and takes 6.
long KVREPORT::ReadPassBytes(unsigned long n, char* out) {
    // Entries still waiting in memory must reach the file first, or the end of the file would seem
    // to come too early.
    if (long rc = FlushPassFile()) return rc;
    while (n > 0) {
        // An emptied block covers no position at all, so this test also loads the first block and
        // the one after a flush.
        if (readPosition < readStart || readPosition >= readStart + readBlock.size()) {
            if (readPosition >= passSize) return SetErrorText("Error %ld reading value from pass 1 temp file.", 0L);
            unsigned long pos = 0, actual = 0;
            readBlock.assign(std::min(kPassBlock, passSize - readPosition), '\0');
            long rc = os::Seek(passFile, static_cast<long>(readPosition), os::ORIGIN_START, &pos);
            if (rc) return SetErrorText("Error setting position in pass 1 temp file.");
            rc = os::Read(passFile, readBlock.data(), static_cast<unsigned long>(readBlock.size()), &actual);
            if (rc || actual != readBlock.size()) {
                readBlock.clear();
                return SetErrorText("Error %ld reading value from pass 1 temp file.", rc);
            }
            // Moved only after a complete read; together with the clearing on failure this keeps
            // the block's bytes and their place in the file in step.
            readStart = readPosition;
        }
        const unsigned long at = readPosition - readStart;
        const unsigned long take = std::min<unsigned long>(n, static_cast<unsigned long>(readBlock.size()) - at);
        std::memcpy(out, readBlock.data() + at, take);
        out += take;
        n -= take;
        readPosition += take;
    }
    return 0;
}

long KVREPORT::ReadPass1Value(KVSTRING& out) {
    out.SetNull();
    std::string& buffer = readValue;
    unsigned char bytes[4];
    if (long rc = ReadPassBytes(4, reinterpret_cast<char*>(bytes))) return rc;
    // The top byte is widened to unsigned before its shift, since a value of 128 or more would
    // overflow a signed int.
    const uint32_t length = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    if (length == 0) return 0;
    // A length is never believed beyond what the file still holds.
    if (length > passSize - std::min(readPosition, passSize))
        return SetErrorText("Error %ld reading value from pass 1 temp file.", 0L);
    buffer.assign(length, '\0');
    if (long rc = ReadPassBytes(length, buffer.data())) return rc;
    return out.Str(buffer.c_str());
}

// Entries are pairs of tag and text, written in the order the first pass met them. This skips
// pairs of other tags until the wanted one comes up. The caller's position moves only on success,
// and start receives the place of the pair found. A missing entry ends as a read error at the end
// of the file.
long KVREPORT::ReadPass1Entry(unsigned long* position, const char* wanted, KVSTRING& out, unsigned long* start) {
    readPosition = *position;
    KVSTRING number;
    for (;;) {
        if (start) *start = readPosition;
        if (long rc = ReadPass1Value(number)) return rc;
        if (long rc = ReadPass1Value(out)) return rc;
        if (strcmp(number.Str(), wanted) == 0) break;
    }
    *position = readPosition;
    return 0;
}

// Writes a section's totals under its number and starts them again for the next group or page. The
// entries do not name their control, so this walk and the one in LoadPass1Aggregates must visit
// controls and totals in the same order.
long KVREPORT::SavePass1Aggregates(KVFORMSECTION* section) {
    const KVSTRING number(std::to_string(SectionNumber(section)).c_str());
    long first = 0;
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next)
        for (KVAGGVALUE& acc : aggregates[KVLIST<KVFORMCTL>::DataOf(c)]) {
            KVSTRING text;
            long rc = AggregateText(acc, text);
            // After a first failure nothing more is written, but the loop goes on resetting the
            // totals and the first status is returned.
            if (rc == 0 && first == 0) rc = WritePass1Value(&number);
            if (rc == 0 && first == 0) rc = WritePass1Value(text.IsNull() ? nullptr : &text);
            if (rc && first == 0) first = rc;
            acc.value.SetNull();
            acc.count = 0;
        }
    return first;
}

// Fetches the section's next set of totals. Each section reads from a position of its own, which
// ProducePage sets to 0 on page 1. The second group therefore finds the second set, however
// entries of other sections lie between.
long KVREPORT::LoadPass1Aggregates(KVFORMSECTION* section) {
    const std::string number = std::to_string(SectionNumber(section));
    unsigned long position = static_cast<unsigned long>(section->passPosition);
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next)
        for (KVAGGVALUE& acc : aggregates[KVLIST<KVFORMCTL>::DataOf(c)]) {
            if (long rc = ReadPass1Entry(&position, number.c_str(), acc.loadedValue)) return rc;
            acc.loaded = true;
        }
    section->passPosition = static_cast<long>(position);
    return 0;
}

// Section numbers begin at 1, so a tag such as "0.3", for the fourth control of the report, never
// matches the tag of a section's totals.
long KVREPORT::ForwardTag(KVFORMCTL* control, std::string* tag) const {
    // Each forward-referenced control has entries of its own ("0" and its
    // place in the report), so that a reference read ahead of its section
    // finds its value whatever the order of formatting.
    long n = 0;
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
        for (KVGLISTITEM* c = SectionAt(i)->controls.First(); c; c = c->next, ++n)
            if (KVLIST<KVFORMCTL>::DataOf(c) == control) {
                *tag = "0." + std::to_string(n);
                return 0;
            }
    return SetErrorText("Column or control name '%s' not found.", control->name.Str());
}

// Reads the control's next stored value. With advance the entry is used up, as when its own
// section is formatted; without it the position stays on the entry, so that the section still
// finds it later.
long KVREPORT::ReadForward(KVFORMCTL* control, bool advance) {
    FORWARD& fw = forwards[control];
    if (fw.tag.empty())
        if (long rc = ForwardTag(control, &fw.tag)) return rc;
    unsigned long position = fw.position, start = 0;
    KVSTRING text;
    if (long rc = ReadPass1Entry(&position, fw.tag.c_str(), text, &start)) return rc;
    // A look ahead keeps the place of the entry it found, so the next one
    // does not search again.
    fw.position = advance ? position : start;
    // The pass file holds text alone. The type is that of the value object left in the control by
    // the first pass.
    return SetControlValue(control, text, control->value ? control->value->Type() : DATATYPE_STRING);
}

// ============================================================================
// formatting
// ============================================================================

long WrapText(KVREPORTCANVAS* canvas, const char* text, long width, long* count) {
    *count = 0;
    // Returns in count the bytes of the next line. A line break itself is not counted: a text
    // beginning with one gives 0, and the callers step over the breaks before they call again.
    if (!text || !*text) return 0;
    // Characters up to the first line break, at most 512 of them.
    std::vector<size_t> starts;   // byte offset of each character
    size_t p = 0;
    // Records where each character starts. The bytes that continue a UTF-8 character (top bits 10)
    // are skipped, so a line never ends inside a character.
    while (text[p] && text[p] != '\r' && text[p] != '\n' && starts.size() < 512) {
        starts.push_back(p);
        ++p;
        while ((static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) ++p;
    }
    if (starts.empty()) return 0;
    std::vector<double> edges;
    if (long rc = canvas->CharEdges(std::string_view(text, p), &edges)) return rc;
    size_t n = 0;
    while (n < starts.size() && (n == 0 || (n < edges.size() && edges[n] < width))) ++n;
    // At least one character has been taken even if it is wider than the line, which keeps the
    // callers' loops moving. With width 50 and edges at 20, 40 and 60, two characters fit.
    size_t end = n < starts.size() ? starts[n] : p;
    const char next = text[end];
    // The line would end inside a word, so it goes back to just after the last blank. In "one two
    // three" with nine characters fitting, the cut falls after "one two ". A word with no blank
    // before it is cut where the width ends.
    if (next && next != ' ' && next != '\r' && next != '\n') {
        for (size_t k = n; k-- > 1;)
            if (text[starts[k]] == ' ') {
                end = starts[k] + 1;
                break;
            }
    }
    *count = static_cast<long>(end);
    return 0;
}

long KVREPORT::TextAttributes(KVFORMCTL* control, long* h) {
    // Points are turned into hundredths of an inch and rounded: 9 points give 13, 12 points give
    // 17. A control without a size gets 9.
    const long points = control->fontSize.IsNull() ? 9 : control->fontSize.Int();
    *h = static_cast<long>(points * 100.0 / 72.0 + 0.5);
    return canvas ? canvas->SelectFont(control, *h) : 0;
}

// Counts the lines DrawMultiline will draw. Font, width, format and line distance (1.2 times the
// height, so 16 for a height of 13) must be the same in both, or the grown control would not fit
// its text. Several line breaks in a row count as one, so blank lines take no room.
long KVREPORT::CountLines(KVFORMCTL* control, long* lines, long* lineHeight) {
    *lines = 0;
    long h = 0;
    if (long rc = TextAttributes(control, &h)) return rc;
    *lineHeight = static_cast<long>(h * 1.2 + 0.5);
    KVSTRING text;
    if (long rc = ControlValueText(control, text, true)) return rc;
    const long width = control->layout.xRight - control->layout.xLeft;
    const char* p = text.Str();
    while (p && *p) {
        long n = 0;
        if (long rc = WrapText(canvas, p, width, &n)) return rc;
        p += n;
        while (*p == '\r' || *p == '\n') ++p;
        ++*lines;
    }
    return 0;
}

// Shifts the controls that begin below a row and changes the section's height by the same amount,
// even when no control moved. A negative amount moves them up, which DrawSubreports uses for
// shrinking.
long KVREPORT::MoveControlsBelow(KVFORMSECTION* section, long below, long by) {
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        if (control->layout.yTop > below) {
            control->layout.yTop += by;
            control->layout.yBottom += by;
        }
    }
    section->laidOutHeight += by;
    return 0;
}

// Makes room below texts that have grown. Each round takes the growing text whose bottom before
// growth is highest on the page, together with those beside it, and moves what lies below by the
// largest growth among them and not by their sum.
long KVREPORT::GrowControls(KVFORMSECTION* section) {
    // In section coordinates layout.yTop is the top and layout.yBottom the
    // bottom (it grows downwards).
    std::vector<KVFORMCTL*> growing;
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        if (control->Type() == CTL_MLE && control->canGrow.Int() == 1) growing.push_back(control);
    }
    // The lowest old bottom dealt with so far. The next round considers only texts that begin
    // below it, so a row of texts side by side is handled once.
    long t = -1;
    for (;;) {
        KVFORMCTL* q = nullptr;
        for (KVFORMCTL* g : growing)
            if (g->layout.yTop > t && (!q || g->layout.yBottom - g->growth <= q->layout.yBottom - q->growth)) q = g;
        if (!q) return 0;
        // The bottom before growth, since yBottom already includes it. For two texts at rows 10 to
        // 29 that grow by 16 and 48, d is 29, and what begins below 29 moves down 48.
        const long d = q->layout.yBottom - q->growth;
        long most = 0;
        for (KVFORMCTL* g : growing)
            if (g->layout.yTop <= d && g->layout.yBottom - g->growth >= q->layout.yTop) {
                t = std::max(t, g->layout.yBottom - g->growth);
                most = std::max(most, g->growth);
            }
        if (most > 0) MoveControlsBelow(section, d, most);
    }
}

// Prepares a section before its first row is placed: loads its totals, evaluates its controls,
// grows its texts and settles the layout. The order matters, as values need the totals and growth
// needs the values. It must not be repeated for a section continued on another page, because the
// layout would go back to the design.
long KVREPORT::FormatSection(KVFORMSECTION* section) {
    const long kind = Kind(section);
    if (outputFlag && kind < SECTION_DETAIL) {
        // A header loads its footer's totals along with its own, so a group footer does not load
        // them again at its own turn. Sections without aggregates read nothing.
        if (long rc = LoadPass1Aggregates(section)) return rc;
        if (KVFORMSECTION* footer = PairedSection(section))
            if (long rc = LoadPass1Aggregates(footer)) return rc;
    } else if (outputFlag && (kind == SECTION_PAGEFOOTER || kind == SECTION_FOOTER) && !PairedSection(section)) {
        // A page or report footer without its header reads its own totals.
        if (long rc = LoadPass1Aggregates(section)) return rc;
    }
    bool later = false;
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next) {
        // Values of this and later sections are forgotten; earlier sections keep theirs, so a
        // reference back to a header gives what was printed there.
        later = later || SectionAt(i) == section;
        if (later)
            for (KVGLISTITEM* c = SectionAt(i)->controls.First(); c; c = c->next)
                KVLIST<KVFORMCTL>::DataOf(c)->evalState = 0;
    }
    // Remembers the group's value at this record. Body compares the next records with it to see
    // where a group begins or ends.
    if (kind == SECTION_GROUPHEADER || kind == SECTION_GROUPFOOTER)
        if (long rc = GroupValueOf(section, section->groupValue)) return rc;
    // A negative height (a damaged record) lays the section out as empty.
    section->laidOutHeight = std::max(0L, section->height.Int());
    currentSection = section;
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        currentControl = control;
        // Top and bottom are both inside the control: top 10 and height 20 give rows 10 to 29. The
        // rectangle is rebuilt from the design each time, since placing shifts it.
        control->layout = Rect(control->left.Int(), control->top.Int() + control->height.Int() - 1,
                               control->left.Int() + control->width.Int() - 1, control->top.Int());
        control->growth = 0;
        const long type = control->Type();
        long rc = 0;
        if (type == CTL_STATIC) {
            rc = SetControlValue(control, control->caption, DATATYPE_STRING);
            control->evalState = 2;
        } else if (type == CTL_ENTRY || type == CTL_MLE || type == CTL_BITMAP) {
            if (outputFlag && control->forwardReference) {
                rc = ReadForward(control, true);
            } else {
                KVSTRING& value = evaluated;   // never in use twice: formatting does not nest
                value.SetNull();
                long t = DATATYPE_STRING;
                // Marks the control as under way, so that a source leading back to it is
                // recognised in ReportNameValue.
                control->evalState = 1;
                rc = EvaluateReportSource(control->source, value, &t);
                if (rc == 0) rc = SetControlValue(control, value, t);
            }
            control->evalState = 2;
            // The first pass stores the value under the control's tag, one entry per formatting of
            // its section. The printing pass formats in the same order and so takes the entries up
            // one by one.
            if (rc == 0 && !outputFlag && control->forwardReference) {
                FORWARD& fw = forwards[control];
                KVSTRING value;
                if (fw.tag.empty()) rc = ForwardTag(control, &fw.tag);
                if (rc == 0) rc = ControlValueText(control, value, false);
                const KVSTRING tagText(fw.tag.c_str());
                if (rc == 0) rc = WritePass1Value(&tagText);
                if (rc == 0) rc = WritePass1Value(value.IsNull() ? nullptr : &value);
            }
        } else if (type == CTL_SUBFORM && control->subform) {
            // A new run the next time the control is drawn.
            SUBRUN& run = subruns[control];
            // An engine without rows serves as a placeholder: page number 1 tells PrintSubreport
            // to replace it with one over the subreport's own records.
            if (!run.engine) run.engine = std::make_unique<KVREPORT>(control->subform, nullptr);
            run.engine->pageNumber = 1;
            run.ended = false;
        }
        if (rc) return rc;
    }
    // Growth is worked out in a second loop, when the values of the section are known. Three lines
    // of 16 from row 10 need row 58; a control ending at 29 gets a growth of 29 and a new bottom
    // of 58.
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        if (control->Type() != CTL_MLE || control->canGrow.Int() != 1 || !control->value ||
            control->value->IsNull())
            continue;
        long lines = 0, lineHeight = 0;
        if (long rc = CountLines(control, &lines, &lineHeight)) return rc;
        const long needed = control->layout.yTop + lines * lineHeight;
        if (needed > control->layout.yBottom) {
            control->growth = needed - control->layout.yBottom;
            control->layout.yBottom = needed;
        }
    }
    if (long rc = GrowControls(section)) return rc;
    // The event runs in the printing pass alone, after values and layout are settled, so it
    // happens once for each formatting the reader sees.
    if (outputFlag && !section->onFormat.IsNull()) form->RunEvent(section->onFormat);
    return 0;
}

// A footer without a group field of its own uses that of its header, so both see the same change
// of group. An expression that fails gives "#Error" as the value.
long KVREPORT::GroupValueOf(KVFORMSECTION* section, KVSTRING& out) {
    out.SetNull();
    KVFORMSECTION* header = Kind(section) == SECTION_GROUPFOOTER ? PairedSection(section) : section;
    const KVSTRING& expression = section->groupField.IsNull() && header ? header->groupField : section->groupField;
    long type = DATATYPE_STRING;
    return EvaluateReportSource(expression, out, &type);
}

// ============================================================================
// placing
// ============================================================================

long KVREPORT::ApplyBreakRule(KVFORMSECTION* section, long* to) {
    // Moves the break up so that it cuts no control that would fit on a page of its own. Each move
    // may bring the break into another control, hence the repetition: with to at 99, a control at
    // 90 to 109 moves it to 89, and one at 80 to 95 then moves it to 79. It ends because to only
    // goes down.
    bool changed = true;
    while (changed) {
        changed = false;
        for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
            KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
            // A subreport that grows is meant to run over pages and may be cut anywhere; so may a
            // control taller than the body.
            if (IsGrowingSubreport(control)) continue;
            const RECTL& r = control->layout;
            if (r.yTop <= *to && *to < r.yBottom && r.yBottom - r.yTop + 1 <= bodyHeight) {
                *to = r.yTop - 1;
                changed = true;
            }
        }
    }
    return 0;
}

// Places as much of a formatted section as the page still takes. offset is the first row of the
// section not yet placed, y the next free row of the page. more tells the caller that the rest
// must follow on another page.
long KVREPORT::OutputSection(KVFORMSECTION* section, bool* more) {
    *more = false;
    if (outputFlag && !section->onPrint.IsNull()) form->RunEvent(section->onPrint);
    // A section of no height takes no room, and its turn ends here without saving or adding up
    // totals.
    if (section->laidOutHeight == 0) return 0;
    const long kind = Kind(section);
    // Report and page headers and footers may use the page to its last row; group sections and the
    // detail stop above the page footer.
    const bool outer = kind == SECTION_HEADER || kind == SECTION_PAGEHEADER || kind == SECTION_PAGEFOOTER ||
                       kind == SECTION_FOOTER;
    const long limit = outer ? drawableHeight - 1 : bodyLimit;
    // The last row of the section that fits. With limit 1049, y 1000, offset 0 and 80 rows, to is
    // 49 and the other 30 rows are left for the next page.
    long to = std::min(offset + limit - y, section->laidOutHeight - 1);
    // Growing subreports take the rest of the page; what lies below them
    // follows after them.
    long m = LONG_MAX;
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        if (!IsGrowingSubreport(control) || control->layout.yTop > to) continue;
        // The bottom is noted before it is stretched, since the controls below are measured
        // against the old one. The stretched bottom lies one row past the page's last, so the
        // subreport counts as unfinished there.
        m = std::min<long>(m, control->layout.yBottom);
        control->layout.yBottom += static_cast<int32_t>(std::max(0L, offset + limit - y - control->layout.yBottom + 1));
    }
    if (m != LONG_MAX) {
        const long l = std::max(0L, offset + limit - y - m + 1);
        if (l > 0) {
            for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
                KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
                // What lies below the subreports moves past the end of this page for now;
                // DrawSubreports pulls it back once the last of them has finished.
                if (control->layout.yTop > m && !IsGrowingSubreport(control)) {
                    control->layout.yTop += static_cast<int32_t>(l);
                    control->layout.yBottom += static_cast<int32_t>(l);
                }
            }
            section->laidOutHeight += l;
        }
        to = offset + limit - y;
    }
    if (to < section->laidOutHeight - 1) ApplyBreakRule(section, &to);
    // Nothing of the section can be placed, so offset and y stay as they are and the same rows are
    // tried again on the next page.
    if (to < offset) {
        *more = true;
        return 0;
    }
    // Totals are written when the first part of a footer is placed. Its controls already hold
    // their values from FormatSection, so resetting does no harm, and offset 0 keeps a footer
    // spread over two pages from saving twice. The header's totals cover the same rows and are
    // saved with them.
    if (!outputFlag && offset == 0 && kind >= SECTION_GROUPFOOTER) {
        if (KVFORMSECTION* header = PairedSection(section))
            if (long rc = SavePass1Aggregates(header)) return rc;
        if (long rc = SavePass1Aggregates(section)) return rc;
    }
    // DrawBand may move to further up, so offset is taken from its result.
    if (long rc = DrawBand(section, offset, &to)) return rc;
    offset = to + 1;
    *more = offset < section->laidOutHeight;
    if (!*more) {
        offset = 0;
        // Rows are added when the section is complete, so a detail cut at a page break counts
        // once.
        if (!outputFlag && kind >= SECTION_DETAIL) return AccumulateAggregates(section);
    }
    return 0;
}

// Draws the lines of a text that fall between two rows of the section. The first pass goes through
// the same wrapping and cutting without drawing, so that both passes break their pages alike.
long KVREPORT::DrawMultiline(KVFORMCTL* control, long from, long to) {
    RECTL& r = control->layout;
    if (r.yBottom < from || r.yTop > to || !control->value || control->value->IsNull()) return 0;
    long h = 0;
    if (long rc = TextAttributes(control, &h)) return rc;
    const long lineHeight = static_cast<long>(h * 1.2 + 0.5);
    const long clipTop = std::max<long>(r.yTop, from), clipBottom = std::min<long>(r.yBottom, to);
    const RECTL clip = Rect(r.xLeft + xOffset, ToPage(clipBottom, from), r.xRight + xOffset, ToPage(clipTop, from));
    KVSTRING text;
    if (long rc = ControlValueText(control, text, true)) return rc;
    const char* p = text.Str();
    long previous = r.yTop;
    // Each line is placed by its baseline, the first one font height below the top.
    long baseline = r.yTop + h;
    while (*p && previous < clipBottom) {
        long n = 0;
        if (long rc = WrapText(canvas, p, r.xRight - r.xLeft, &n)) return rc;
        if (baseline > clipBottom) break;
        // Lines with a baseline above the band were drawn on an earlier page; they are still
        // wrapped here to find where the remaining text begins.
        if (outputFlag && baseline >= clipTop) {
            const long align = control->alignment.Int();
            std::vector<double> edges;
            if (align == ALIGN_CENTRE || align == ALIGN_RIGHT)
                if (long rc = canvas->CharEdges(std::string_view(p, static_cast<size_t>(n)), &edges)) return rc;
            const long width = edges.empty() ? 0 : static_cast<long>(edges.back() + 0.5);
            const long x = align == ALIGN_CENTRE  ? r.xLeft + (r.xRight - r.xLeft) / 2 - width / 2
                           : align == ALIGN_RIGHT ? r.xRight - 1 - width
                                                  : r.xLeft;
            if (long rc = canvas->Text(x + xOffset, ToPage(baseline, from), std::string_view(p, static_cast<size_t>(n)),
                                       clip, control->foreColor.Int(),
                                       control->backStyle.Int() == 1 ? REPORT_CLEAR : control->backColor.Int()))
                return rc;
        }
        p += n;
        while (*p == '\r' || *p == '\n') ++p;
        previous = baseline;
        baseline += lineHeight;
    }
    // Cut at the page break: it moves down so that its remaining lines
    // begin at the top of the next page.
    if (*p && to < r.yBottom) {
        // Moves the text so that the last line drawn would sit on the break. From row 0 with
        // baselines 13 and 29, a break at 40 gives a growth of 11; on the next page those two fall
        // at 24 and 40 and are skipped, and the third, at 56, comes first. GrowControls moves what
        // is below by the same amount.
        control->growth = clipBottom - previous;
        r.yTop += control->growth;
        r.yBottom += control->growth;
    }
    return 0;
}

long KVREPORT::DrawControl(KVFORMCTL* control, long from, long to) {
    const RECTL& r = control->layout;
    // A control outside the band belongs to an earlier or later part of the section.
    if (r.yBottom < from || r.yTop > to) return 0;
    const long top = ToPage(r.yTop, from), bottom = ToPage(r.yBottom, from);
    const long left = r.xLeft + xOffset, right = r.xRight + xOffset;
    switch (control->Type()) {
    case CTL_STATIC:
    case CTL_ENTRY: {
        const KVSTRING* shown = &control->caption;
        if (control->Type() != CTL_STATIC) {
            if (long rc = ControlValueText(control, drawn, true)) return rc;
            shown = &drawn;
        }
        const KVSTRING& text = *shown;
        if (text.IsNull()) return 0;
        long h = 0;
        if (long rc = TextAttributes(control, &h)) return rc;
        std::string_view line = text.Str();
        // These kinds show a single line, so the text ends at its first line break; wrapping is
        // left to DrawMultiline.
        line = line.substr(0, line.find_first_of("\r\n"));
        const long align = control->alignment.Int();
        std::vector<double> edges;   // measured only where the alignment needs the width
        if (align == ALIGN_CENTRE || align == ALIGN_RIGHT)
            if (long rc = canvas->CharEdges(line, &edges)) return rc;
        const long width = edges.empty() ? 0 : static_cast<long>(edges.back() + 0.5);
        const long x = align == ALIGN_CENTRE  ? left + (right - left) / 2 - width / 2
                       : align == ALIGN_RIGHT ? right - 1 - width
                                              : left;
        // The clip ends at the band as well as at the control, so a control cut by the page break
        // shows just the part that belongs to this page.
        const RECTL clip = Rect(left, std::max(bottom, ToPage(to, from)), right, std::min(top, ToPage(from, from)));
        return canvas->Text(x, top - h, line, clip, control->foreColor.Int(),
                            control->backStyle.Int() == 1 ? REPORT_CLEAR : control->backColor.Int());
    }
    case CTL_LINE:
        // Page coordinates grow upwards: slant 1 runs from the upper left to the lower right, any
        // other value from the lower left to the upper right.
        if (control->lineSlant.Int() == 1) return canvas->Line(Pt(left, top), Pt(right, bottom));
        return canvas->Line(Pt(left, bottom), Pt(right, top));
    case CTL_BOX:
        return canvas->Box(Rect(left, bottom, right, top));
    default:
        return 0;
    }
}

// Draws one band of a section in a fixed order. Subreports come first because they may move the
// end of the band, then texts, which may push controls to the next page, and the other controls
// last, when their places are final.
long KVREPORT::DrawBand(KVFORMSECTION* section, long from, long* to) {
    if (long rc = DrawSubreports(section, from, to)) return rc;
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        // The growth found by FormatSection has already moved the controls; left standing, it
        // would move them again below.
        control->growth = 0;
        if (control->Type() == CTL_MLE)
            if (long rc = DrawMultiline(control, from, *to)) return rc;
    }
    // The controls below a text cut at the break follow it.
    if (long rc = GrowControls(section)) return rc;
    if (outputFlag)
        for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
            KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
            if (control->Type() != CTL_MLE)
                if (long rc = DrawControl(control, from, *to)) return rc;
        }
    // The rows used count both ends: a band from 0 to 49 moves y by 50. This happens in the first
    // pass too, where nothing is drawn.
    y += *to - from + 1;
    return 0;
}

// ============================================================================
// subreports
// ============================================================================

namespace {

// Measures as the page does and draws nothing: what a subreport lays out
// during the first pass of its parent.
class MUTECANVAS : public KVREPORTCANVAS {
public:
    // The canvas to measure with is borrowed and may be null.
    explicit MUTECANVAS(KVREPORTCANVAS* measure) : measure_(measure) {}
    long SelectFont(const KVFORMCTL* control, long h) override { return measure_ ? measure_->SelectFont(control, h) : 0; }
    long CharEdges(std::string_view text, std::vector<double>* edges) override {
        if (measure_) return measure_->CharEdges(text, edges);
        // Without a canvas each character has width 0, so a line ends only at a line break or at
        // WrapText's limit.
        edges->assign(text.size(), 0.0);
        return 0;
    }
    long Text(long, long, std::string_view, const RECTL&, long, long) override { return 0; }
    long Line(const POINTL&, const POINTL&) override { return 0; }
    long Box(const RECTL&) override { return 0; }

private:
    KVREPORTCANVAS* measure_;
};

} // namespace

// True while a subreport still has something to print: page number 1 means its run has not begun,
// otherwise the engine is asked. The lookup uses find so that asking creates no entry.
bool KVREPORT::SubActive(KVFORMCTL* control) {
    if (control->Type() != CTL_SUBFORM || !control->subform) return false;
    auto it = subruns.find(control);
    if (it == subruns.end() || !it->second.engine || it->second.ended) return false;
    return it->second.engine->pageNumber == 1 || !it->second.engine->Complete();
}

bool KVREPORT::IsGrowingSubreport(KVFORMCTL* control) { return control->canGrow.Int() == 1 && SubActive(control); }

// Prints the subreport's next page into an area of the parent's page, whose edges are page
// coordinates with both rows included. The first call of a run opens its records and gathers its
// totals; later calls go on where the last page stopped.
long KVREPORT::PrintSubreport(KVFORMCTL* control, long areaTop, long areaBottom) {
    SUBRUN& run = subruns[control];
    KVFORM* sub = control->subform;
    if (!sub->sections.First()) {
        run.ended = true;
        return 0;
    }
    const long height = areaTop - areaBottom + 1;
    if (run.engine->pageNumber == 1) {
        // A new run: the previous one ends, with its rows.
        run.engine.reset();
        run.source.reset();
        for (KVGLISTITEM* i = sub->sections.First(); i; i = i->next) {
            KVFORMSECTION* s = SectionAt(i);
            // The subreport has no pages of its own, so its page headers and footers take no room.
            // This changes the heights in the subform object held in memory.
            if (Kind(s) == SECTION_PAGEHEADER || Kind(s) == SECTION_PAGEFOOTER) s->height.Int(0);
        }
        if (!sub->source.IsNull()) {
            // Link criteria: each subreport field equals the parent's value.
            std::vector<std::string> subFields, formFields;
            for (auto [text, list] : {std::pair{&control->subformLinkFields, &subFields},
                                      std::pair{&control->formLinkFields, &formFields}}) {
                std::string all = text->IsNull() ? "" : text->Str();
                // Splits at semicolons: "A;[B]" gives A and B. Blank items are dropped before
                // fields are paired by position, and names beyond the shorter list are not used.
                for (size_t start = 0; start <= all.size();) {
                    size_t end = all.find(';', start);
                    if (end == std::string::npos) end = all.size();
                    const std::string item = Bare(all.substr(start, end - start).c_str());
                    if (!item.empty()) list->push_back(item);
                    start = end + 1;
                }
            }
            std::vector<std::string> values;
            std::vector<const char*> fields, texts;
            for (size_t i = 0; i < std::min(subFields.size(), formFields.size()); ++i) {
                KVSTRING value;
                long type = 0;
                // Evaluated by the parent, so a link can name a column of its current record or
                // one of its controls.
                if (long rc = ReportNameValue(formFields[i].c_str(), 0, value, &type)) return rc;
                values.push_back(value.IsNull() ? "" : value.Str());
            }
            // The pointers are taken only when values is complete; growing the vector could move
            // the strings and leave earlier pointers dangling.
            for (size_t i = 0; i < values.size(); ++i) {
                fields.push_back(subFields[i].c_str());
                texts.push_back(values[i].c_str());
            }
            KVRECORDSOURCE* opened = nullptr;
            if (long rc = sub->OpenRecords(static_cast<long>(values.size()), fields.data(), texts.data(), &opened))
                return rc;
            run.source.reset(opened);
        }
        run.engine = std::make_unique<KVREPORT>(sub, run.source.get());
    }
    KVREPORT& engine = *run.engine;
    // The area may differ from page to page, so the measures are set at each call. With no footer
    // the body reaches the area's last row, and offsets are added to the parent's, which also
    // places a subreport inside a subreport.
    engine.drawableWidth = control->layout.xRight - control->layout.xLeft + 1;
    engine.drawableHeight = height;
    engine.xOffset = control->layout.xLeft + xOffset;
    engine.yOffset = areaBottom + yOffset;
    engine.bodyLimit = height - 1;
    engine.bodyHeight = height;
    // Lives only for this call; RunPass1 and ProducePage each set the engine's canvas before they
    // use it.
    MUTECANVAS mute(canvas);
    KVREPORTCANVAS* target = outputFlag ? canvas : &mute;
    if (engine.pageNumber == 1) {
        long count = 0;
        // A subreport without a source is not affected and prints its sections once.
        if (run.source && run.source->GetRecordCount(&count) == 0 && count == 0) {
            // No rows of its own: the subreport shows nothing.
            run.ended = true;
            engine.y = 0;
            return 0;
        }
        if (long rc = engine.RunPass1(target)) return rc;
    }
    if (long rc = engine.ProducePage(target)) return rc;
    ++engine.pageNumber;
    return 0;
}

// Prints the part of each subreport that falls in the band, then adjusts what lies below to the
// room it really used. to may end up smaller than it came in.
long KVREPORT::DrawSubreports(KVFORMSECTION* section, long from, long* to) {
    for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
        KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
        if (!SubActive(control) || control->layout.yTop > *to) continue;
        RECTL& r = control->layout;
        // Section rows count down and page coordinates count up: with a drawable height of 1100, y
        // 200, from 0 and a top at 50, the area begins at 1099 - 250 = 849.
        const long areaTop = drawableHeight - 1 - (std::max<long>(r.yTop, from) - from + y);
        const long areaBottom = drawableHeight - 1 - (std::min<long>(r.yBottom, *to) - from + y);
        if (long rc = PrintSubreport(control, areaTop, areaBottom)) return rc;
        SUBRUN& run = subruns[control];
        const long used = run.ended ? 0 : run.engine->UsedHeight();
        const bool finished = run.ended || run.engine->Complete();
        const long designedBottom = r.yTop + control->height.Int() - 1;
        // Tells whether another control stands beside the subreport. Shrinking is then not
        // allowed, as the neighbour still needs its rows.
        auto overlapped = [&] {
            for (KVGLISTITEM* o = section->controls.First(); o; o = o->next) {
                const RECTL& q = KVLIST<KVFORMCTL>::DataOf(o)->layout;
                if (KVLIST<KVFORMCTL>::DataOf(o) != control && q.yTop <= r.yBottom && q.yBottom >= r.yTop) return true;
            }
            return false;
        };
        // Where the subreport's last page ended in the section.
        const long usedBottom = std::max<long>(r.yTop, from) + used - 1;
        if (control->canGrow.Int() == 1 && finished) {
            // Gives back the rows the stretched area did not use. The bottom does not rise above
            // the designed one unless the subreport may shrink and has no neighbour.
            long s = r.yBottom - usedBottom;
            if (r.yBottom - s < designedBottom && !(control->canShrink.Int() == 1 && !overlapped()))
                s = r.yBottom - designedBottom;
            r.yBottom -= static_cast<int32_t>(s);
            run.ended = true;
            bool growingLeft = false;
            long m = -1;
            for (KVGLISTITEM* o = section->controls.First(); o; o = o->next) {
                KVFORMCTL* other = KVLIST<KVFORMCTL>::DataOf(o);
                if (other->layout.yTop > *to || other->Type() != CTL_SUBFORM || other->canGrow.Int() != 1) continue;
                growingLeft = growingLeft || IsGrowingSubreport(other);
                m = std::max<long>(m, other->layout.yBottom);
            }
            // The last growing subreport has finished, so the controls that OutputSection pushed
            // past the page come back. With to at 500 and the lowest subreport bottom m at 320, k
            // is 181: a control at row 511 returns to 330, ten rows below as before.
            if (!growingLeft && m >= 0) {
                const long k = *to + 1 - m;
                if (k != 0) {
                    for (KVGLISTITEM* o = section->controls.First(); o; o = o->next) {
                        KVFORMCTL* other = KVLIST<KVFORMCTL>::DataOf(o);
                        if (other->layout.yTop > m) {
                            other->layout.yTop -= static_cast<int32_t>(k);
                            other->layout.yBottom -= static_cast<int32_t>(k);
                        }
                    }
                    section->laidOutHeight -= k;
                    *to = std::min(*to, section->laidOutHeight - 1);
                    // The controls brought back may now be crossed by the end of the band, so the
                    // break rule is applied again.
                    ApplyBreakRule(section, to);
                }
            }
        } else if (control->canShrink.Int() == 1 && finished) {
            // The rows left over in the area: one from row 100 to 199 that used 40 rows ends at
            // 139, so what begins below 199 moves up by 60.
            const long s = overlapped() ? 0 : std::min<long>(r.yBottom, *to) - usedBottom;
            if (s != 0) {
                MoveControlsBelow(section, r.yBottom, -s);
                *to = std::min(*to, section->laidOutHeight - 1);
                ApplyBreakRule(section, to);
            }
        }
        // A subreport that cannot grow gets one area and ends with it, even with rows left. A
        // growing one that is unfinished keeps its engine and pass file for the parent's next
        // page.
        if (control->canGrow.Int() != 1 || finished) {
            if (run.engine) run.engine->EndReport();
            run.ended = true;
        }
    }
    return 0;
}

// ============================================================================
// the page machine
// ============================================================================

long KVREPORT::RunPass1(KVREPORTCANVAS* measure) {
    canvas = measure;
    // Removes the pass file of an earlier run before a new one is made.
    EndReport();
    // Names, sources and tags are found anew for each run: the report may
    // have changed since the last one.
    names.clear();
    prepared.clear();
    retired.clear();
    forwards.clear();
    long need = 0;
    long rc = AnalyseReport(&need);
    if (rc == 0 && need) {
        // A run broken off earlier may have left running totals or loaded values, which would be
        // added to or shown in this one.
        for (auto& [control, list] : aggregates)
            for (KVAGGVALUE& acc : list) {
                acc.value.SetNull();
                acc.count = 0;
                acc.loaded = false;
            }
        outputFlag = 0;
        pageNumber = 1;
        rc = OpenPassFile();
        if (rc == 0 && source) {
            long count = 0;
            rc = source->GetRecordCount(&count);
            if (rc == 0 && count == 0) rc = SetErrorText("There is no data for the report to print.");
        }
        const long pageCap = 1000000;   // a report that never ends would otherwise fill the disk
        while (rc == 0) {
            rc = ProducePage(measure);
            if (rc || Complete()) break;
            if (++pageNumber > pageCap) rc = SetErrorText("The report has more than %ld pages.", pageCap);
        }
        if (rc == 0) rc = FlushPassFile();
    }
    // Set after a failure as well, so the engine is not left in the first pass. Page number 1
    // makes the next ProducePage start again from the first record.
    outputFlag = 1;
    pageNumber = 1;
    return rc;
}

// Compares the group's value at the current record with the one kept when the footer was last
// formatted. A value that cannot be found counts as a change, so the group is closed.
bool KVREPORT::IsFooterChanged(KVFORMSECTION* footer) {
    KVSTRING value;
    if (GroupValueOf(footer, value)) {
        ClearError();
        return true;
    }
    return strcmp(value.Str(), footer->groupValue.Str()) != 0;
}

// format is false for a section continued from the page before and for group footers that Body has
// already formatted; formatting again would lose the shifted layout or the last record's values.
long KVREPORT::OutputPageSection(KVFORMSECTION* section, bool format) {
    if (format)
        if (long rc = FormatSection(section)) return rc;
    bool more = false;
    if (long rc = OutputSection(section, &more)) return rc;
    if (more) pageFull = true;
    return 0;
}

// Walks group headers, detail and group footers for each record until the page is full or the data
// ends. After each record it moves the source on and, if groups end there, walks the footers once
// more to print them. inProgress, offset and currentRecord carry the place over to the next page.
long KVREPORT::Body() {
    bool placed = false;   // some body section placed on this page
    while (!pageFull && (currentRecord != 0 || inFooters)) {
        if (!inProgress) {
            for (KVGLISTITEM* i = form->sections.First(); i && !inProgress; i = i->next) {
                const long k = Kind(SectionAt(i));
                if (k >= SECTION_GROUPHEADER && k <= SECTION_GROUPFOOTER) inProgress = SectionAt(i);
            }
            // With no group or detail section there is nothing to do per record, so the body ends
            // at once.
            if (!inProgress) {
                currentRecord = 0;
                return 0;
            }
        }
        KVFORMSECTION* s = inProgress;
        const bool cont = s == continuing;
        const long yBefore = y;
        long rc = 0;
        switch (Kind(s)) {
        case SECTION_GROUPHEADER: {
            // A header prints for the first record, when it is continued, or when an outer header
            // has just opened; otherwise only if its value differs from the one kept at its last
            // formatting.
            bool show = currentRecord == 1 || cont || outerHeaderShown;
            if (!show) {
                KVSTRING value;
                if ((rc = GroupValueOf(s, value))) return rc;
                show = strcmp(value.Str(), s->groupValue.Str()) != 0;
            }
            if (show) {
                // An outer group that opens opens every group inside it.
                outerHeaderShown = true;
                rc = OutputPageSection(s, !cont);
            }
            break;
        }
        case SECTION_DETAIL:
            rc = OutputPageSection(s, !cont);
            break;
        default:
            // Footers are visited in two ways. In the normal walk they are only formatted, after
            // the detail, so they hold this record's values and totals. When the next record
            // proves the group ended, they are printed from those kept values, although the source
            // has already moved on.
            if (inFooters) {
                if (currentRecord == 0 || closing[s]) rc = OutputPageSection(s, false);
            } else {
                rc = FormatSection(s);
            }
            break;
        }
        if (rc) return rc;
        placed = placed || y != yBefore;
        if (pageFull) {
            if (!placed && !cont) {
                // Nothing of the body fits on an empty page: it never will.
                if (y == yBefore && offset == 0 && pageFull && s->laidOutHeight > bodyLimit + 1)
                    return SetErrorText("The section does not fit on a page.");
            }
            // inProgress stays on this section, so the next page resumes here.
            return 0;
        }
        KVGLISTITEM* next = ItemOf(form, s)->next;
        if (next && Kind(SectionAt(next)) <= SECTION_GROUPFOOTER) {
            inProgress = SectionAt(next);
            continue;
        }
        inProgress = nullptr;
        continuing = nullptr;
        // The source was already moved before the footers were printed; moving it again here would
        // skip a record.
        if (inFooters) {
            inFooters = false;
            continue;
        }
        // The walk for this record is complete: the next record, and the
        // groups that it closes, the inner ones with every outer one.
        if (source) {
            // The end of data is expected and is cleared; record 0 then stands for "no more
            // records".
            rc = source->MoveNext();
            if (rc == 0) {
                ++currentRecord;
            } else if (rc == ERR_END_OF_FILE) {
                ClearError();
                currentRecord = 0;
            } else {
                return rc;
            }
        } else {
            currentRecord = 0;
        }
        outerHeaderShown = false;
        // Every group footer gets its entry anew, so the map keeps its
        // nodes from record to record.
        std::vector<KVFORMSECTION*>& footers = groupFooters;
        footers.clear();
        for (KVGLISTITEM* i = form->sections.First(); i; i = i->next)
            if (Kind(SectionAt(i)) == SECTION_GROUPFOOTER) footers.push_back(SectionAt(i));
        bool outerClosed = currentRecord == 0;
        // Goes from the outermost footer, last in the list, inwards. If Country changes, the City
        // inside it closes too, even when the next country has a city of the same name. After the
        // last record all close, without evaluating a record that is not there.
        for (size_t k = footers.size(); k-- > 0;) {
            outerClosed = outerClosed || IsFooterChanged(footers[k]);
            closing[footers[k]] = outerClosed;
        }
        for (KVFORMSECTION* f : footers)
            if (closing[f]) {
                // Printing begins at the first footer in the list that closes, the innermost, and
                // goes on outwards; the walk passes over those that do not close.
                inProgress = f;
                inFooters = true;
                break;
            }
    }
    return 0;
}

// Produces one page: the report header, page header, body and report footer as far as they fit,
// then the page footer. Page 1 resets the state, and later pages depend on what the previous call
// left, so pages must be produced in order.
long KVREPORT::ProducePage(KVREPORTCANVAS* target) {
    canvas = target;
    if (!form->sections.First()) return 0;
    // Page header and footer that fill the page leave no room for anything
    // else: every page would be like the one before, without end.
    if (bodyHeight <= 0 && bodyHeight < drawableHeight)
        return SetErrorText("The page header and page footer of report '%s' leave no room on the page.",
                            form->name.Str());
    y = 0;
    pageFull = false;
    if (pageNumber == 1) {
        currentRecord = 1;
        KVFORMSECTION* first = SectionAt(form->sections.First());
        inProgress = Kind(first) == SECTION_HEADER ? first : nullptr;
        offset = 0;
        // Both kinds of reading position go back to the start of the pass file, which the first
        // printed page reads from its beginning.
        for (auto& [control, fw] : forwards) fw.position = 0;
        for (KVGLISTITEM* i = form->sections.First(); i; i = i->next) SectionAt(i)->passPosition = 0;
        continuing = nullptr;
        closing.clear();
        outerHeaderShown = false;
    } else {
        // A section cut on the page before is continued and must not be formatted again.
        continuing = inProgress;
    }
    if (currentRecord == 0 && !inProgress) return 0;
    inFooters = inProgress && Kind(inProgress) == SECTION_GROUPFOOTER;
    if (currentRecord != 0 && source) {
        // Puts the source back on the record in hand, which for page 1 also undoes the moves of
        // the first pass. No first record means a report without rows; its headers and footers
        // still print.
        long rc = source->MoveTo(currentRecord);
        if (rc == ERR_END_OF_FILE && currentRecord == 1) {
            ClearError();
            currentRecord = 0;
        } else if (rc) {
            return rc;
        }
    }
    long rc = 0;
    // Report header.
    if (inProgress && Kind(inProgress) == SECTION_HEADER) {
        rc = OutputPageSection(inProgress, offset == 0 && inProgress != continuing);
        if (rc == 0 && !pageFull) inProgress = nullptr;
    }
    // Page header, and a page footer carried over from the page before.
    KVFORMSECTION* pageHeader = nullptr;
    KVFORMSECTION* pageFooter = nullptr;
    for (KVGLISTITEM* i = form->sections.First(); i; i = i->next) {
        if (!pageHeader && Kind(SectionAt(i)) == SECTION_PAGEHEADER) pageHeader = SectionAt(i);
        if (!pageFooter && Kind(SectionAt(i)) == SECTION_PAGEFOOTER) pageFooter = SectionAt(i);
    }
    if (rc == 0 && !pageFull && pageHeader) {
        const bool cont = pageHeader == continuing;
        if (!cont) {
            // The page header interrupts whatever was cut on the page before, so that section and
            // its offset are put aside and brought back when the header is done. They are kept in
            // members because a header that does not fit is itself continued on the next page.
            savedInProgress = inProgress;
            savedOffset = offset;
            inProgress = pageHeader;
            offset = 0;
        }
        rc = OutputPageSection(pageHeader, !cont);
        if (rc == 0 && !pageFull) inProgress = savedInProgress, offset = savedOffset;
    }
    if (rc == 0 && !pageFull && inProgress && Kind(inProgress) == SECTION_PAGEFOOTER) {
        rc = OutputPageSection(inProgress, false);
        if (rc == 0 && !pageFull) inProgress = savedInProgress, offset = savedOffset;
    }
    if (rc == 0 && !pageFull) rc = Body();
    // Report footer.
    if (rc == 0 && !pageFull) {
        KVGLISTITEM* lastItem = form->sections.First();
        while (lastItem && lastItem->next) lastItem = lastItem->next;
        KVFORMSECTION* last = SectionAt(lastItem);
        // The report footer begins only when the records are used up and no section is waiting; it
        // must be the last section of the list.
        if (!inProgress && currentRecord == 0 && Kind(last) == SECTION_FOOTER) inProgress = last;
        if (inProgress && Kind(inProgress) == SECTION_FOOTER) {
            rc = OutputPageSection(inProgress, offset == 0 && inProgress != continuing);
            if (rc == 0 && !pageFull) inProgress = nullptr;
        }
    }
    // Page footer at the bottom of the page, also on a full page.
    if (rc == 0 && pageFooter) {
        savedInProgress = inProgress;
        savedOffset = offset;
        inProgress = pageFooter;
        offset = 0;
        const bool wasFull = pageFull;
        // The page footer is placed in room kept for it, so a full body does not stop it; the
        // earlier state is merged back afterwards.
        pageFull = false;
        rc = FormatSection(pageFooter);
        // Jumps to the first row below the body: 1050 on a page of 1100 rows with a footer of 50.
        // A footer without height leaves y at the end of what was placed.
        if (rc == 0 && pageFooter->laidOutHeight != 0) y = bodyLimit + 1;
        bool more = false;
        if (rc == 0) rc = OutputSection(pageFooter, &more);
        if (rc == 0 && !more) inProgress = savedInProgress, offset = savedOffset;
        pageFull = wasFull || more;
    }
    return rc;
}

// Closes the file before deleting it and its directory. Each step looks at whether there is
// something to remove, so repeated calls do no harm; RunPass1, the destructor and a finished
// subreport all call it.
long KVREPORT::EndReport() {
    if (passFile) {
        os::Close(passFile);
        passFile = 0;
    }
    if (!passPath.empty()) os::DeleteFile(passPath.c_str());
    if (!passDir.empty()) os::RemoveDirectory(passDir);
    passPath.clear();
    passDir.clear();
    writeBuffer.clear();
    readBlock.clear();
    // The next pass file begins empty, so sizes and positions from this one must not carry over.
    passSize = readStart = readPosition = 0;
    return 0;
}
