// The form and report object: making, saving, designing, subforms, the
// section list and control names.  Layer: forms; calls shell and
// foundation.  The definition record is read and written in
// form_record.cpp.
//
// Sections of this file, in order: the installed windows; making and
// destroying; saving and designing; subforms; sections; controls.
#include "forms/form.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "data/token.h"
#include "foundation/errors.h"
#include "shell/database.h"
#include "shell/tabulyst.h"

// ---------------------------------------------------------------------------
// The installed windows
// ---------------------------------------------------------------------------

namespace {
// Stays null until a module installs its windows, so users of this pointer have to test it first,
// as Design does. The object is borrowed: nothing in this file deletes it.
KVFORMVIEWS* g_views = nullptr;
} // namespace

void SetFormViews(KVFORMVIEWS* views) { g_views = views; }
KVFORMVIEWS* FormViews() { return g_views; }

// ---------------------------------------------------------------------------
// Making and destroying
// ---------------------------------------------------------------------------

long KVFORM::New(KVFORM** out, const char* name, long isReport, KVDATABASE* db) {
    if (!out) return KV_SETERROR(ERR_NULL_PARAMETER);
    *out = nullptr;
    auto* form = new (std::nothrow) KVFORM;
    if (!form) return KV_SETERROR(ERR_NO_MEMORY);
    form->owner = form;
    form->type = isReport ? OBJECT_REPORT : OBJECT_FORM;
    form->database = db;
    // From here on rc holds the first failing status. Each later step runs while rc is still 0, so
    // one check at the end covers all the settings, and the caller gets the status of the step
    // that failed first.
    long rc = 0;
    for (KVNUMBER* one : {&form->vcrControls, &form->recordSelectors, &form->titleBar, &form->systemMenu,
                          &form->sizingBorder, &form->minButton, &form->maxButton, &form->snapToGrid,
                          &form->rulerShown, &form->fieldListShown, &form->attributesShown, &form->toolboxShown})
        if (rc == 0) rc = one->Int(1);
    if (rc == 0) rc = form->scrollBars.Int(3);
    if (rc == 0) rc = form->moveWithOwner.Int(0);
    if (rc == 0) rc = form->gridX.Int(16);
    if (rc == 0) rc = form->gridY.Int(16);
    if (rc == 0 && name && *name) {
        rc = form->name.Str(name);
        if (rc == 0) rc = form->title.Str(name);
    } else if (rc == 0) {
        // A default name of the kind; the Title stays empty.
        rc = db ? db->NewObjectName(form->type, form->name) : form->name.Str(ObjectTypeName(form->type));
    }
    if (rc == 0 && isReport) rc = form->print.SetDefaults();
    // Joining the open objects comes last, so the application does not see a half-made form. When
    // an earlier step failed, the destructor still calls RemoveOpenObject for a form that was not
    // added; the saved error state there keeps that call from hiding the real failure.
    if (rc == 0 && application) rc = application->AddOpenObject(form);
    if (rc) {
        DiscardForm(form);
        return rc;
    }
    *out = form;
    return 0;
}

void DiscardForm(KVFORM* form) {
    // Taken before the delete because the destructor closes sources and windows, and those calls
    // may record errors of their own.
    KVSAVEDERROR saved;
    delete form;
    saved.Restore();
}

KVFORM::~KVFORM() {
    // The source is closed while the sections still exist, because closing it also frees the
    // values held by their controls. Clearing the sections first would leave it no controls to
    // work on.
    CloseSource();
    sections.Clear();
    if (frame && frame->hwnd) frame->Destroy();
    Destroy();
    // A subform deleted on its own (the application's clean-up may reach it
    // first) leaves its control without it.
    if (parentForm) {
        // Without this walk the parent's control would keep a pointer to freed memory. It reads
        // the parent's section list, so the parent must still exist when a subform with parentForm
        // set is destroyed.
        for (KVGLISTITEM* s = parentForm->sections.First(); s; s = s->next)
            for (KVGLISTITEM* c = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); c; c = c->next)
                if (KVLIST<KVFORMCTL>::DataOf(c)->subform == this) KVLIST<KVFORMCTL>::DataOf(c)->subform = nullptr;
    }
    if (application) {
        KVSAVEDERROR saved;
        application->RemoveOpenObject(this);
        saved.Restore();
    }
}

// ---------------------------------------------------------------------------
// Saving and designing
// ---------------------------------------------------------------------------

long KVFORM::Save() {
    if (!database) return KV_SETERROR(ERR_INVALID_DATABASE);
    KVSTRING record;
    if (long rc = WriteDefinition(record)) return rc;
    // A null record number marks a definition that has not been stored yet. LoadFormObject fills
    // the number in for stored objects, which is what sends them to the update below.
    if (recordNumber.IsNull()) return database->InsertObject(recordNumber, type, record);
    return database->UpdateObject(recordNumber, designLocked, type, record);
}

long KVFORM::Design() {
    if (!g_views) return SetErrorText("The %s designer is not available in this version.", KindWord(type));
    // The lock is taken when it is not held yet and there is a stored record to hold it on. A new,
    // unsaved object has record number 0 and goes to the designer without one.
    if (designLocked == 0 && GetRecNum() != 0) {
        if (!database) return KV_SETERROR(ERR_INVALID_DATABASE);
        // FindObject is called here for the lock it takes; the definition text it delivers is not
        // used, since this object already holds the definition.
        KVSTRING scratch;
        if (long rc = database->FindObject(type, GetName(), scratch, 1, 0, DESIGN_LOCK_TIMEOUT)) return rc;
    }
    // Set before the designer is made, so the designer finds the flag in place. It also becomes 1
    // for an unsaved object, where no record was locked; the failure branches below therefore
    // treat the two cases apart.
    designLocked = 1;
    long rc = g_views->CreateDesigner(this);
    if (rc && GetRecNum() != 0 && database) {
        // Unlocking may touch the error state, so the designer's failure is kept and put back for
        // the caller to show.
        KVSAVEDERROR saved;
        database->UnlockObject(GetRecNum());
        designLocked = 0;
        saved.Restore();
    } else if (rc) {
        designLocked = 0;
    }
    return rc;
}

// ---------------------------------------------------------------------------
// Subforms
// ---------------------------------------------------------------------------

long LoadFormObject(KVDATABASE* db, long kind, const char* name, KVFORM** out) {
    *out = nullptr;
    if (!db) return KV_SETERROR(ERR_INVALID_DATABASE);
    KVSTRING record;
    long pos = 0;
    if (long rc = db->FindObjectAt(kind, name, record, &pos)) return rc;
    KVFORM* form = nullptr;
    if (long rc = KVFORM::Load(&form, kind == OBJECT_REPORT, record, db)) return rc;
    // The position becomes the object's record number, so that a later Save rewrites this record
    // instead of inserting a second one.
    if (long rc = form->recordNumber.Int(pos)) {
        DiscardForm(form);
        return rc;
    }
    *out = form;
    return 0;
}

// Walks from this form up through parentForm and compares names without regard to case. If form A
// shows B and B names "a", the call on B passes B, reaches A and returns true. Kinds are not
// compared, because LoadSubforms loads subforms of its own kind.
bool KVFORM::IsLoading(const char* formName) const {
    for (const KVFORM* f = this; f; f = f->parentForm)
        if (f->name.IComp(formName) == 0) return true;
    return false;
}

long KVFORM::LoadSubforms() {
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        for (KVGLISTITEM* c = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); c; c = c->next) {
            KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
            // A control that already has its subform is passed over, so a repeated call fills in
            // just the missing ones and does not leak or replace those loaded before.
            if (control->Type() != CTL_SUBFORM || control->subform) continue;
            // A form that names itself, or a form further up, would be
            // loaded without end.
            const char* wanted = control->source.Str();
            // Only the chain of parents is checked, not the siblings: two controls on one form may
            // name the same subform, and each gets an object of its own.
            if (!*wanted || control->source.Length() > OBJECT_NAME_MAX || IsLoading(wanted)) continue;
            KVFORM* sub = nullptr;
            if (LoadFormObject(database, type, wanted, &sub) != 0) {
                // A subform that cannot be loaded does not stop the form. The error is cleared so
                // that it is not reported later as the failure of some other operation.
                ClearError();
                continue;
            }
            // The parent link must be set before the recursive call below, since IsLoading climbs
            // it. Without it a pair of forms that show each other would load until memory or stack
            // ran out.
            sub->parentForm = this;
            control->subform = sub;
            sub->LoadSubforms();
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------

long KVFORM::InsertSection(KVFORMSECTION** out, long kind, long height, KVGLISTITEM* at, bool after) {
    // Until the list has taken the section, nothing else owns it, so each failure below deletes it
    // by hand. After a successful insert the list owns it.
    auto* section = new (std::nothrow) KVFORMSECTION;
    if (!section) return KV_SETERROR(ERR_NO_MEMORY);
    long rc = section->kind.Int(kind);
    if (rc == 0) rc = section->height.Int(height);
    if (rc) {
        delete section;
        return rc;
    }
    section->form = this;
    KVGLISTITEM* made = after ? sections.InsertAfter(at, section) : sections.InsertBefore(at, section);
    if (!made) {
        delete section;
        return KV_SETERROR(ERR_NO_MEMORY);
    }
    if (out) *out = section;
    return 0;
}

// A section that is not in this form's list is left alone.
void KVFORM::RemoveSection(KVFORMSECTION* section) {
    if (KVGLISTITEM* item = sections.Find(section)) sections.Delete(item);
}

long KVFORM::AddSection(KVFORMSECTION** out, long kind, long height) {
    if (out) *out = nullptr;
    // The range check comes before the walk because the list order rests on the kind numbers; a
    // number outside the range would find a place all the same.
    if (kind < SECTION_HEADER || kind > SECTION_FOOTER) return KV_SETERROR(ERR_INVALID_SECTION_TYPE);
    // Stops at the first section whose kind is not lower than the new one. With kinds 1, 2 and 7
    // present, a new 6 passes 1 and 2, stops at 7 and goes in before it. If the walk runs off the
    // end, the section is appended.
    KVGLISTITEM* at = sections.First();
    while (at && KVLIST<KVFORMSECTION>::DataOf(at)->kind.Int() < kind) at = at->next;
    // Since the walk stops at the first kind not lower, an equal kind here is the one sign of a
    // duplicate. The two group kinds may repeat, and a new one lands ahead of its equals.
    if (at && KVLIST<KVFORMSECTION>::DataOf(at)->kind.Int() == kind && kind != SECTION_GROUPHEADER &&
        kind != SECTION_GROUPFOOTER)
        return KV_SETERROR(ERR_SECTION_EXISTS);
    return InsertSection(out, kind, height, at, false);
}

namespace {

long AddPair(KVFORM* form, long headerKind, KVFORMSECTION** header, long headerHeight, long footerKind,
             KVFORMSECTION** footer, long footerHeight) {
    // Kept in a local so that the header can be taken out again even when the caller passed no
    // pointer for it.
    KVFORMSECTION* made = nullptr;
    if (footer) *footer = nullptr;
    if (long rc = form->AddSection(&made, headerKind, headerHeight)) {
        if (header) *header = nullptr;
        return rc;
    }
    if (long rc = form->AddSection(footer, footerKind, footerHeight)) {
        // The pair is added whole or not at all. If a page footer already exists, for example, the
        // new page header is deleted here and the caller gets the footer's status.
        form->sections.Delete(form->sections.Find(made));
        if (header) *header = nullptr;
        return rc;
    }
    if (header) *header = made;
    return 0;
}

} // namespace

long KVFORM::AddHeaderFooter(KVFORMSECTION** header, long headerHeight, KVFORMSECTION** footer, long footerHeight) {
    return AddPair(this, SECTION_HEADER, header, headerHeight, SECTION_FOOTER, footer, footerHeight);
}

long KVFORM::AddPageHeaderFooter(KVFORMSECTION** header, long headerHeight, KVFORMSECTION** footer,
                                 long footerHeight) {
    return AddPair(this, SECTION_PAGEHEADER, header, headerHeight, SECTION_PAGEFOOTER, footer, footerHeight);
}

long KVFORM::AddGroupHeaderFooter(KVFORMSECTION** header, long headerHeight, KVFORMSECTION** footer,
                                  long footerHeight, long index) {
    if (header) *header = nullptr;
    if (footer) *footer = nullptr;
    // The header goes before the index-th group header, or before the first
    // section below the group headers.
    KVGLISTITEM* at = sections.First();
    // Counts the group headers passed so far. With headers H0, H1 and index 1, H0 raises the count
    // to 1 and the walk stops at H1, giving H0, new, H1. An index past the last group runs on to
    // the first higher kind, which makes the new group the innermost.
    long count = 0;
    while (at) {
        const long kind = KVLIST<KVFORMSECTION>::DataOf(at)->kind.Int();
        if (kind > SECTION_GROUPHEADER) break;
        if (kind == SECTION_GROUPHEADER && count++ == index) break;
        at = at->next;
    }
    KVFORMSECTION* made = nullptr;
    if (long rc = InsertSection(&made, SECTION_GROUPHEADER, headerHeight, at, false)) return rc;
    // The footer goes after the index-th group footer counted from the
    // bottom, or after the last section above the group footers (first in
    // the list when there is none).
    KVGLISTITEM* below = sections.Last();
    // Footers mirror the headers, innermost first, so the same index is counted from the end. With
    // footers F1, F0 and index 1, the walk passes F0 and stops at F1, giving F1, new, F0, which
    // matches the header's nesting. Changing one walk without the other would pair headers with
    // the wrong footers.
    count = 0;
    while (below) {
        const long kind = KVLIST<KVFORMSECTION>::DataOf(below)->kind.Int();
        if (kind < SECTION_GROUPFOOTER) break;
        if (kind == SECTION_GROUPFOOTER && count++ == index) break;
        below = below->prev;
    }
    if (long rc = InsertSection(footer, SECTION_GROUPFOOTER, footerHeight, below, true)) {
        // The footer's failure is saved across the removal of the header, so the caller sees why
        // the group could not be made.
        KVSAVEDERROR saved;
        RemoveSection(made);
        saved.Restore();
        return rc;
    }
    if (header) *header = made;
    return 0;
}

long KVFORM::FindSection(KVGLISTITEM** out, long kind) {
    *out = nullptr;
    if (kind < SECTION_HEADER || kind > SECTION_FOOTER) return KV_SETERROR(ERR_INVALID_SECTION_TYPE);
    for (KVGLISTITEM* s = sections.First(); s; s = s->next)
        if (KVLIST<KVFORMSECTION>::DataOf(s)->kind.Int() == kind) {
            *out = s;
            return 0;
        }
    return KV_SETERROR(ERR_SECTION_NOT_FOUND);
}

long KVFORM::GetSection(KVFORMSECTION** out, long kind) {
    KVGLISTITEM* item = nullptr;
    long rc = FindSection(&item, kind);
    *out = KVLIST<KVFORMSECTION>::DataOf(item);
    return rc;
}

// ---------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------

long KVFORM::FindControl(KVFORMCTL** out, const char* controlName) {
    *out = nullptr;
    // The first match in section order wins, so a second control with the same name cannot be
    // reached by name. When no section has one, the last assignment leaves *out null.
    for (KVGLISTITEM* s = sections.First(); s; s = s->next)
        if ((*out = KVLIST<KVFORMSECTION>::DataOf(s)->FindControl(controlName))) return 0;
    return SetErrorText("Control '%s' not found.", controlName ? controlName : "");
}

long KVFORM::GetControlText(const char* controlName, KVSTRING& out) {
    KVFORMCTL* control = nullptr;
    if (long rc = FindControl(&control, controlName)) return rc;
    return control->GetText(out);
}

long KVFORM::MakeUniqueControlName(KVSTRING& wanted) {
    // Counts the controls that bear the wanted name, including the control being named if it is
    // already in its section. That is why one bearer is accepted further down and two are not.
    long bearers = 0;
    long largest = 0;
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        for (KVGLISTITEM* c = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); c; c = c->next) {
            const KVSTRING& other = KVLIST<KVFORMCTL>::DataOf(c)->name;
            if (!wanted.IsNull() && other.IComp(wanted.Str()) == 0) ++bearers;
            if (strncasecmp(other.Str(), "Field", 5) != 0) continue;
            // The digits after "Field", as far as they go (none count as 0),
            // clamped so that a stored name of many digits cannot overflow.
            long n = 0;
            // The limit is tested before multiplying, so n * 10 + 9 still fits in a long. The
            // clamp is LONG_MAX - 1 rather than LONG_MAX because 1 is added to the largest number
            // when the name is made.
            for (const char* p = other.Str() + 5; std::isdigit(static_cast<unsigned char>(*p)); ++p)
                n = n > (LONG_MAX - 9) / 10 ? LONG_MAX - 1 : n * 10 + (*p - '0');
            if (n > largest) largest = n;
        }
    }
    if (!wanted.IsNull() && bearers <= 1) return 0;
    char made[32];
    // With controls Field3, field12 and FieldX the numbers are 3, 12 and 0, so the new name is
    // Field13. Gaps are not filled: Field4 stays unused.
    std::snprintf(made, sizeof made, "Field%ld", largest + 1);
    return wanted.Str(made);
}

long KVFORM::ResolveControl(const char* controlName, KVSYNTAXNODE* result, long* valueType) {
    KVFORMCTL* control = nullptr;
    if (long rc = FindControl(&control, controlName)) return rc;
    // A control without a value object is not an error: the expression gets a null text of string
    // type, and status 0.
    if (!control->value) {
        result->text.SetNull();
        *valueType = DATATYPE_STRING;
        return 0;
    }
    *valueType = control->value->Type();
    return result->text.Copy(*control->value);
}
