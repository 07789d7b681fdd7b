// The definition record of forms and reports: writing it, and reading it
// back with the checks that keep a damaged record from building anything.
// Layer: forms; calls shell and foundation.  The layout is in forms/form.h.
//
// Trust.  A record comes from an application file that other processes and
// other tools write, or from the clipboard, so nothing in it is taken on
// faith: a count is digits and no larger than the rest of the record could
// hold (each control takes at least 66 separators), a kind is checked before
// a section or control of it is made, and a name is bounded before anything
// keeps it.  A control count can therefore never make the reader allocate
// more controls than the record's own size allows, and a position or size
// beyond 1000 inches either way is read as 1000 inches (kUnitsLimit), so
// that no measure overflows the arithmetic of the window or the pages.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/errors.h"
#include "foundation/utility.h"
#include "forms/form.h"
#include "shell/database.h"

namespace {

constexpr char kSeparator = '\xFF';

// Fields of one whole control record: its kind code and 65 fields.
constexpr long kControlRecordFields = 1 + CONTROL_FIELD_COUNT;

// Longest control count read (more than any form could show; a record that
// claims more is damaged whatever its size).
constexpr size_t kCountDigitsMax = 6;

const char* SectionWord(long kind) {
    static const char* const words[] = {"",      "header", "page header", "group header", "Detail",
                                        "group footer", "page footer", "footer"};
    return kind >= SECTION_HEADER && kind <= SECTION_FOOTER ? words[kind] : "unknown";
}

// The fields that remain from pos to the end of the text (a last field
// without its separator counts too).
long FieldsLeft(const KVSTRING& record, long pos) {
    const unsigned long len = record.Length();
    if (pos < 0 || static_cast<unsigned long>(pos) >= len) return 0;
    long n = 0;
    const char* p = record.Str() + pos;
    const char* end = record.Str() + len;
    while ((p = static_cast<const char*>(std::memchr(p, kSeparator, end - p)))) {
        ++n;
        ++p;
    }
    if (record.Str()[len - 1] != kSeparator) ++n;
    return n;
}

// A name that may be kept: at most max characters (UTF-8 counted by its
// lead bytes) and no control characters.  Empty is the caller's to judge.
bool NameFits(const KVSTRING& name, unsigned long max) {
    unsigned long chars = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name.Str()); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F) return false;
        if ((*p & 0xC0) != 0x80) ++chars;
    }
    return chars <= max;
}

// A kind code as stored: one to four digits and nothing else.
bool ReadCode(const KVSTRING& text, long* code) {
    const char* p = text.Str();
    const size_t n = std::strlen(p);
    if (n == 0 || n > 4) return false;
    for (size_t i = 0; i < n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(p[i]))) return false;
    *code = std::atol(p);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// The fields in record order
// ---------------------------------------------------------------------------

void KVFORM::RecordFields(KVSTRING* f[69]) {
    int i = 0;
    f[i++] = &name;
    f[i++] = &description;
    f[i++] = &source;
    f[i++] = &title;
    for (KVSTRING& e : events) f[i++] = &e;
    f[i++] = &reservedText22;
    f[i++] = &defaultView;
    for (KVNUMBER& r : reserved24) f[i++] = &r;
    f[i++] = &vcrControls;
    f[i++] = &scrollBars;
    for (KVNUMBER& r : reserved29) f[i++] = &r;
    f[i++] = &gridX;
    f[i++] = &gridY;
    for (KVNUMBER& r : reserved33) f[i++] = &r;
    f[i++] = &recordSelectors;
    f[i++] = &moveWithOwner;
    f[i++] = &left;
    f[i++] = &top;
    f[i++] = &width;
    f[i++] = &height;
    f[i++] = &sectionWidth;
    f[i++] = &reservedText47;
    for (KVNUMBER& r : reserved48) f[i++] = &r;
    f[i++] = &reservedText53;
    f[i++] = &reserved54;
    for (KVNUMBER* n : {&titleBar, &systemMenu, &sizingBorder, &minButton, &maxButton, &fieldListShown,
                        &attributesShown, &paletteShown, &rulerShown, &gridShown, &toolboxShown, &sortingShown,
                        &snapToGrid})
        f[i++] = n;
    f[i++] = &print.defaultPrinter;
    f[i++] = &print.queueName;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

long KVFORM::WriteControl(KVSTRING& record, KVFORMCTL* control) {
    KVNUMBER kind;
    long rc = kind.Int(control->Type());
    if (rc == 0) rc = AddFieldToRec(record, kind);
    KVSTRING* fields[CONTROL_FIELD_COUNT];
    control->RecordFields(fields);
    for (KVSTRING* f : fields)
        if (rc == 0) rc = AddFieldToRec(record, *f);
    return rc;
}

long KVFORM::WriteDefinition(KVSTRING& record) {
    record.SetNull();
    KVSTRING* fields[69];
    RecordFields(fields);
    long rc = 0;
    for (KVSTRING* f : fields)
        if (rc == 0) rc = AddFieldToRec(record, *f);
    KVBINARY job;
    if (rc == 0 && !print.jobProperties.empty())
        rc = job.FromBinary(print.jobProperties.data(), static_cast<long>(print.jobProperties.size()));
    if (rc == 0) rc = AddFieldToRec(record, job);
    for (KVSTRING* m : {&print.leftMargin, &print.rightMargin, &print.topMargin, &print.bottomMargin})
        if (rc == 0) rc = AddFieldToRec(record, *m);
    for (KVGLISTITEM* s = sections.First(); s && rc == 0; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        KVSTRING* sectionFields[SECTION_FIELD_COUNT];
        section->RecordFields(sectionFields);
        for (KVSTRING* f : sectionFields)
            if (rc == 0) rc = AddFieldToRec(record, *f);
        KVNUMBER count;
        if (rc == 0) rc = count.Int(section->controls.Count());
        if (rc == 0) rc = AddFieldToRec(record, count);
        for (KVGLISTITEM* c = section->controls.First(); c && rc == 0; c = c->next)
            rc = WriteControl(record, KVLIST<KVFORMCTL>::DataOf(c));
        // The Detail copies of the continuous view are not stored.
        if (section->kind.Int() == SECTION_DETAIL)
            while (s->next && KVLIST<KVFORMSECTION>::DataOf(s->next)->kind.Int() == SECTION_DETAIL) s = s->next;
    }
    return rc;
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

namespace {

// Records what is wrong with a stored definition under code.
long Damaged(const KVFORM* form, long code, const char* format, ...) __attribute__((format(printf, 3, 4)));
long Damaged(const KVFORM* form, long code, const char* format, ...) {
    char detail[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    if (form->name.IsNull() || !NameFits(form->name, OBJECT_NAME_MAX))
        return SetErrorCodeText(code, "The stored definition of a %s is damaged: %s.", KindWord(form->GetType()), detail);
    return SetErrorCodeText(code, "The stored definition of %s '%s' is damaged: %s.", KindWord(form->GetType()),
                            form->GetName(), detail);
}

} // namespace

long KVFORM::ReadControl(KVSTRING& record, long& pos, KVFORMSECTION* section, KVFORMCTL** out) {
    *out = nullptr;
    KVNUMBER kindField;
    if (long rc = GetFieldFromRec(record, pos, kindField)) return rc;
    KVFORMCTL* control = nullptr;
    if (long rc = KVFORMCTL::Make(kindField.Int(), &control)) return rc;
    KVSTRING* fields[CONTROL_FIELD_COUNT];
    control->RecordFields(fields);
    long rc = 0;
    for (KVSTRING* f : fields)
        if (rc == 0) rc = GetFieldFromRec(record, pos, *f);
    if (rc == 0)
        for (KVNUMBER* m : {&control->left, &control->top, &control->width, &control->height, &control->gridWidth})
            KeepMeasureInRange(*m);
    if (rc == 0 && !NameFits(control->name, CONTROL_NAME_MAX))
        rc = SetErrorCodeText(ERR_INVALID_DATA_VALUE,
                              "The name of a control is longer than %lu characters or holds control characters.",
                              CONTROL_NAME_MAX);
    // The control joins the section as it was stored: its name is the
    // record's (the designer's paste makes it unique itself).
    if (rc == 0) rc = section->AppendControl(control);
    if (rc) {
        delete control;
        return rc;
    }
    *out = control;
    return 0;
}

long KVFORM::ReadDefinition(const KVSTRING& stored) {
    KVSTRING record(stored);
    long pos = 0;
    KVSTRING* fields[69];
    RecordFields(fields);
    for (KVSTRING* f : fields)
        if (long rc = GetFieldFromRec(record, pos, *f)) return rc;
    for (KVNUMBER* m : {&left, &top, &width, &height}) KeepMeasureInRange(*m);
    if (name.IsNull()) return Damaged(this, ERR_INVALID_DATA_VALUE, "it has no name");
    if (!NameFits(name, OBJECT_NAME_MAX))
        return Damaged(this, ERR_INVALID_DATA_VALUE, "its name is longer than %ld characters or holds control characters",
                       OBJECT_NAME_MAX);
    KVBINARY job;
    if (long rc = GetFieldFromRec(record, pos, job)) return rc;
    if (!job.IsNull()) {
        std::string bytes(job.BinaryDataLength(), '\0');
        if (job.Length() % 2 != 0 || job.ToBinary(bytes.data(), static_cast<long>(bytes.size())) != 0) {
            ClearError();
            return Damaged(this, ERR_INVALID_DATA_VALUE, "its printer job properties are not hexadecimal");
        }
        print.jobProperties = bytes;
    }
    for (KVSTRING* m : {&print.leftMargin, &print.rightMargin, &print.topMargin, &print.bottomMargin})
        if (long rc = GetFieldFromRec(record, pos, *m)) return rc;

    long fieldsLeft = FieldsLeft(record, pos);
    long sectionNumber = 0;
    long lastKind = 0;
    while (static_cast<unsigned long>(pos) < record.Length()) {
        ++sectionNumber;
        // The kind first: no section of a kind that does not belong here.
        long kindPos = pos;
        KVSTRING kind;
        if (long rc = GetFieldFromRec(record, kindPos, kind)) return rc;
        long k = 0;
        if (!ReadCode(kind, &k) || k < SECTION_HEADER || k > SECTION_FOOTER)
            return Damaged(this, ERR_INVALID_SECTION_TYPE, "section %ld has the unknown kind '%.20s'", sectionNumber,
                           kind.Str());
        if (k < lastKind)
            return Damaged(this, ERR_INVALID_SECTION_TYPE, "a %s section follows a %s section", SectionWord(k),
                           SectionWord(lastKind));
        if (k == lastKind && k != SECTION_GROUPHEADER && k != SECTION_GROUPFOOTER)
            return Damaged(this, ERR_SECTION_EXISTS, "it holds a second %s section", SectionWord(k));
        lastKind = k;

        auto* section = new (std::nothrow) KVFORMSECTION;
        if (!section) return KV_SETERROR(ERR_NO_MEMORY);
        section->form = this;
        if (!sections.Add(section)) {
            delete section;
            return KV_SETERROR(ERR_NO_MEMORY);
        }
        KVSTRING* sectionFields[SECTION_FIELD_COUNT];
        section->RecordFields(sectionFields);
        for (KVSTRING* f : sectionFields)
            if (long rc = GetFieldFromRec(record, pos, *f)) return rc;
        KeepMeasureInRange(section->height);
        KVSTRING countText;
        if (long rc = GetFieldFromRec(record, pos, countText)) return rc;
        fieldsLeft -= SECTION_FIELD_COUNT + 1;
        if (fieldsLeft < 0) fieldsLeft = 0;

        const char* digits = countText.Str();
        const size_t n = std::strlen(digits);
        for (size_t i = 0; i < n; ++i)
            if (!std::isdigit(static_cast<unsigned char>(digits[i])))
                return Damaged(this, ERR_INVALID_DATA_VALUE, "the control count of section %ld is '%.20s'",
                               sectionNumber, digits);
        if (n > kCountDigitsMax || (n > 0 && std::atol(digits) > fieldsLeft / kControlRecordFields))
            return Damaged(this, ERR_INVALID_DATA_VALUE,
                           "section %ld announces %.20s controls, more than the record holds", sectionNumber, digits);
        const long count = n ? std::atol(digits) : 0;
        for (long c = 0; c < count; ++c) {
            long peek = pos;
            KVSTRING controlKind;
            if (long rc = GetFieldFromRec(record, peek, controlKind)) return rc;
            long code = 0;
            if (!ReadCode(controlKind, &code) || !IsControlKind(code))
                return Damaged(this, ERR_INVALID_CONTROL_TYPE, "control %ld of section %ld has the unknown kind '%.20s'",
                               c + 1, sectionNumber, controlKind.Str());
            KVFORMCTL* control = nullptr;
            if (ReadControl(record, pos, section, &control) != 0) {
                KVSTRING why(GetErrorText());
                const long code = GetErrorCode();
                return Damaged(this, code, "control %ld of section %ld: %s", c + 1, sectionNumber, why.Str());
            }
            fieldsLeft -= kControlRecordFields;
        }
    }
    return 0;
}

long KVFORM::Load(KVFORM** out, long isReport, const KVSTRING& record, KVDATABASE* db) {
    if (!out) return KV_SETERROR(ERR_NULL_PARAMETER);
    *out = nullptr;
    // Made as a form and given the report's print defaults only once the
    // record is known good, so that a damaged report never asks the spooler.
    KVFORM* form = nullptr;
    if (long rc = New(&form, "rec", 0, db)) return rc;
    form->type = isReport ? OBJECT_REPORT : OBJECT_FORM;
    form->title.SetNull();
    long rc = form->ReadDefinition(record);
    if (rc == 0) form->view = form->defaultView.Int();
    if (rc == 0 && isReport && form->print.GetQueueInfo() != 0) {
        ClearError();
        rc = form->print.SetDefaults();
    }
    if (rc) {
        DiscardForm(form);
        return rc;
    }
    *out = form;
    return 0;
}
