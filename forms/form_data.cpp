// A form's records at run time: its record source, the value of every
// control (column, calculated expression or unbound default), the name
// resolver of its expressions, showing records, the blank new record,
// writing and deleting records, record moves and the events they run.
// Layer: forms; calls data (the evaluator), shell and foundation.
//
// Sections of this file, in order: the record source; control values and
// names; showing records; writing and deleting; moves; events and controls.
//
// Which sections show the current record: in single view every section but
// the Detail copies, the Detail section being the current row.  (The
// continuous view's rows come with the form window's continuous layout.)
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "data/eval.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "platform/pm/msgbox.h"
#include "platform/pm/pmmsg.h"
#include "shell/database.h"
#include "shell/macro.h"
#include "shell/tabulyst.h"

namespace {

// Null until SetRecordSourceOpener installs one; while it is null, OpenRecordSource reports an
// error instead of opening anything.
RECORDSOURCEOPENER g_opener = nullptr;

// Walks the sections in list order and the controls within each. The next link is read after f
// returns, so f must not remove the control it is given. There is no early exit: a caller that can
// fail captures its rc and makes the remaining calls do nothing.
template <class F>
void EachControl(KVFORM* form, F f) {
    for (KVGLISTITEM* s = form->sections.First(); s; s = s->next)
        for (KVGLISTITEM* c = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); c; c = c->next)
            f(KVLIST<KVFORMCTL>::DataOf(c));
}

// A label or command button: its value is its Caption.
bool ShowsCaption(const KVFORMCTL* c) { return c->Type() == CTL_STATIC || c->Type() == CTL_BUTTON; }

// A new value object of a type into *slot (the old one deleted).
long MakeValue(KVSTRING** slot, long type) {
    // Any type outside the range from DATATYPE_STRING to DATATYPE_BINARY is replaced here: -1
    // becomes a number, anything else a string.
    if (type < DATATYPE_STRING || type > DATATYPE_BINARY) type = type == -1 ? DATATYPE_NUMBER : DATATYPE_STRING;
    KVSTRING* made = nullptr;
    // The new object is made before the old one is deleted, so a failed Create leaves the slot
    // holding its old value.
    if (long rc = KVSTRING::Create(&made, static_cast<short>(type), 0)) return rc;
    delete *slot;
    *slot = made;
    return 0;
}

// The pointers are nulled after the delete, so a second CloseSource does no harm, and a null value
// tells RefreshControl, SetControlDefault and StoreControlValues to pass the control by.
void FreeValues(KVFORMCTL* c) {
    delete c->value;
    delete c->savedValue;
    delete c->gridValue;
    c->value = c->savedValue = c->gridValue = nullptr;
}

// The Source trimmed of blanks.
std::string TrimmedSource(const KVFORMCTL* c) {
    // Trim changes the string in place, so it works on a copy and the control's own Source keeps
    // its blanks.
    KVSTRING s(c->source);
    s.Trim();
    return s.Str();
}

} // namespace

void SetRecordSourceOpener(RECORDSOURCEOPENER opener) { g_opener = opener; }

long OpenRecordSource(KVDATABASE* db, const char* source, KVRECORDSOURCE** out) {
    *out = nullptr;
    if (!g_opener) return SetErrorText("Record sources are not available in this version.");
    return g_opener(db, source, out);
}

long KVRECORDSOURCE::AddSort(const char*, long) { return SetErrorText("This record source cannot be sorted."); }


// ---------------------------------------------------------------------------
// The record source
// ---------------------------------------------------------------------------

long KVFORM::OpenRecords(long linkCount, const char* const linkFields[], const char* const linkValues[],
                         KVRECORDSOURCE** out) {
    *out = nullptr;
    // A form without a source is not an error: it succeeds with *out null, and the methods that
    // use recordSource must allow for that.
    if (source.IsNull()) return 0;
    KVRECORDSOURCE* opened = nullptr;
    if (long rc = OpenRecordSource(database, source.Str(), &opened)) return rc;
    long rc = 0;
    // Each group header adds its field as a sort, in section order, so an outer group sorts before
    // an inner one. This happens before Open, as do the link criteria below.
    for (KVGLISTITEM* i = sections.First(); i && rc == 0; i = i->next) {
        KVFORMSECTION* s = KVLIST<KVFORMSECTION>::DataOf(i);
        if (s->kind.Int() != SECTION_GROUPHEADER) continue;
        long column = 0, type = 0, readOnly = 0;
        const char* field = s->groupField.IsNull() ? "" : s->groupField.Str();
        // An unknown name comes back as column 0 with rc 0, so both have to be tested.
        rc = opened->FindColumn(field, &column, &type, &readOnly);
        if (rc == 0 && column == 0)
            rc = SetErrorText("Could not find group source field '%s' in report source.", field);
        if (rc == 0) rc = opened->AddSort(field, s->descending.Int() != 0 ? -1 : 1);
    }
    // The links are added from last to first: three links go in as 2, 1, 0. With a linkCount of 0
    // the loop starts at -1 and adds nothing.
    for (long i = linkCount - 1; i >= 0 && rc == 0; --i) rc = opened->AddCriteria(linkFields[i], linkValues[i]);
    if (rc == 0) rc = opened->Open();
    if (rc) {
        // The error is set aside while the half-opened source is destroyed, so the caller still
        // gets the text of the failure that mattered.
        KVSAVEDERROR saved;
        delete opened;
        saved.Restore();
        return rc;
    }
    *out = opened;
    return 0;
}

// Opens the records, then settles the value type of every control in two passes before any record
// is shown. It does not display anything itself: DisplayRecord or NewBlankRecord fills the values
// afterwards.
long KVFORM::OpenSource(long linkCount, const char* const linkFields[], const char* const linkValues[]) {
    if (long rc = OpenRecords(linkCount, linkFields, linkValues, &recordSource)) return rc;
    long rc = 0;
    // Every control gets a provisional string value first, because in the next pass an expression
    // may name a control further down the list, and ResolveName answers a control without a value
    // with an empty string.
    EachControl(this, [&rc](KVFORMCTL* c) {
        c->evalState = 0;
        if (rc == 0) rc = MakeValue(&c->value, DATATYPE_STRING);
    });
    // The type of every value is fixed once, by a pass that computes no
    // functions.
    typesOnlyPass = 1;
    // All three values of a control share one type, so that copying between the shown value and
    // the saved one needs no conversion.
    EachControl(this, [this, &rc](KVFORMCTL* c) {
        if (rc) return;
        KVSTRING text;
        long type = DATATYPE_STRING;
        rc = EvaluateControlSource(c, text, &type, 1);
        if (rc == 0 && type != c->value->Type()) rc = MakeValue(&c->value, type);
        if (rc == 0) rc = MakeValue(&c->savedValue, c->value->Type());
        if (rc == 0) rc = MakeValue(&c->gridValue, c->value->Type());
    });
    typesOnlyPass = 0;
    // The type pass left controls marked as evaluated. Without this reset, names would resolve to
    // values that were never computed.
    EachControl(this, [](KVFORMCTL* c) { c->evalState = 0; });
    // A failure in either pass undoes the whole opening: CloseSource frees the values made so far
    // and the record source, with the first error kept across it.
    if (rc) {
        KVSAVEDERROR saved;
        CloseSource();
        saved.Restore();
        return rc;
    }
    // The single view's one row is the Detail section.
    currentRow = nullptr;
    for (KVGLISTITEM* s = sections.First(); s && !currentRow; s = s->next)
        if (KVLIST<KVFORMSECTION>::DataOf(s)->kind.Int() == SECTION_DETAIL) currentRow = KVLIST<KVFORMSECTION>::DataOf(s);
    return rc;
}

// The values are freed even when there is no record source, since an unbound form has them too. An
// error from Close is returned, but the source is deleted all the same.
long KVFORM::CloseSource() {
    EachControl(this, FreeValues);
    if (!recordSource) return 0;
    long rc = recordSource->Close();
    delete recordSource;
    recordSource = nullptr;
    locked = 0;
    return rc;
}

// ---------------------------------------------------------------------------
// Control values and names
// ---------------------------------------------------------------------------

long KVFORM::EvaluateControlSource(KVFORMCTL* c, KVSTRING& out, long* type, long typesOnly) {
    // Gives the text and type of a control by one of four routes: caption, unbound default, column
    // or "=" expression. It sets readOnly along the way and marks evalState 2 on success. It
    // neither stores the text in c->value nor checks evalState, so a call computes afresh; storing
    // is left to the caller.
    c->readOnly = 0;
    out.SetNull();
    *type = DATATYPE_STRING;
    if (c->Type() == CTL_SUBFORM) return 0;
    if (ShowsCaption(c)) {
        c->evalState = 2;
        return out.Copy(c->caption);
    }
    const std::string src = TrimmedSource(c);
    long rc = 0;
    if (src.empty()) {
        // An unbound control: the type of its Default value as a literal,
        // whose unquoted text becomes the default.
        KVSTRING literal(c->defaultValue);
        *type = literal.Unquote();
        rc = c->defaultValue.Copy(literal);
    } else if (src[0] != '=') {
        // Without a record source, column stays 0, so a column name on an unbound form is reported
        // as unknown.
        long column = 0, columnType = DATATYPE_STRING, readOnly = 1;
        if (recordSource) rc = recordSource->FindColumn(src.c_str(), &column, &columnType, &readOnly);
        if (rc == 0 && column == 0) {
            SetErrorText("Unknown column name '%s'.", src.c_str());
            // The error is saved around the message and put back, because the return value is read
            // from it by GetErrorCode.
            KVSAVEDERROR saved;
            ShowError("Error evaluating control source.");
            saved.Restore();
            c->readOnly = 1;
            return GetErrorCode();
        }
        if (rc == 0) {
            *type = columnType;
            c->readOnly = readOnly;
            // In a types-only call the column's type is enough and its value is not read;
            // OpenSource makes such calls before it has moved to any record.
            if (!typesOnly && (rc = recordSource->GetColumnValue(column, out))) {
                KVSAVEDERROR saved;
                ShowError("Error getting column '%s' value from source.", src.c_str());
                saved.Restore();
                c->readOnly = 1;
            }
        }
    } else {
        // The text after "=" is evaluated with this form as the context, so the names in it come
        // back through ResolveName. The result is read-only because there is no column to write it
        // to.
        rc = Evaluate(src.c_str() + 1, out, *type, this, ResolveName, typesOnly);
        c->readOnly = 1;
    }
    if (rc == 0) c->evalState = 2;
    return rc;
}

// Callback of the evaluator, with the form as context. A name is looked up among the application's
// identifiers, then "page", then the form's controls, then the source's columns. A control
// therefore hides a column of the same name.
long KVFORM::ResolveName(void* context, const char* rawName, long /*aggregateKind*/, KVSYNTAXNODE* result,
                         long* valueType) {
    auto* form = static_cast<KVFORM*>(context);
    if (application) {
        long found = 0;
        if (long rc = application->GetIdentifierValue(rawName, result, valueType, &found)) return rc;
        if (found) return 0;
    }
    std::string name = rawName ? rawName : "";
    // Brackets are taken off only as a pair: [Order Date] becomes Order Date. The application was
    // asked above with the name as written.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (strcasecmp(name.c_str(), "page") == 0) {
        *valueType = DATATYPE_NUMBER;
        return result->text.Str("1");
    }
    KVFORMCTL* control = nullptr;
    for (KVGLISTITEM* s = form->sections.First(); s && !control; s = s->next)
        control = KVLIST<KVFORMSECTION>::DataOf(s)->FindControl(name.c_str());
    if (control) {
        // State 1 means the control's own evaluation is still under way further up the call stack.
        // With A as =B and B as =A, refreshing A resolves B (now 1), which resolves A (now 1),
        // which asks for B again and ends here instead of recursing without limit.
        if (control->evalState == 1)
            return SetErrorText("Circular reference found when evaluating control name '%s'.", name.c_str());
        // A control not yet evaluated for this record is computed on demand, so an expression may
        // name a control that comes later in the list.
        if (control->evalState == 0 && control->value) {
            control->evalState = 1;
            KVSTRING text;
            long type = DATATYPE_STRING;
            long rc = form->EvaluateControlSource(control, text, &type, form->typesOnlyPass);
            // Set even when the evaluation failed; a state left at 1 would make later references
            // look circular.
            control->evalState = 2;
            if (rc) return rc;
            if (!form->typesOnlyPass && (rc = control->value->Str(text.Str()))) return rc;
            // During the type pass control->value may still be the provisional string, so the type
            // just found is returned instead of the value's own.
            if (form->typesOnlyPass) {
                *valueType = type;
                return result->text.Copy(text);
            }
        }
        if (!control->value) {
            *valueType = DATATYPE_STRING;
            result->text.SetNull();
            return 0;
        }
        *valueType = control->value->Type();
        return control->value->ToEditString(result->text);
    }
    if (form->recordSource) {
        long column = 0, type = DATATYPE_STRING, readOnly = 0;
        if (long rc = form->recordSource->FindColumn(name.c_str(), &column, &type, &readOnly)) return rc;
        if (column) {
            *valueType = type;
            return form->recordSource->GetColumnValue(column, result->text);
        }
    }
    return SetErrorText("Control '%s' not found.", name.c_str());
}

// Recomputes one control from its source, makes the result the saved value as well, and shows it,
// so any pending edit in the control is dropped. The steps are chained on rc rather than returning
// early, so that updating is cleared on failure too.
long KVFORM::RefreshControl(KVFORMCTL* c) {
    if (!c->value) return 0;
    KVFORMSECTION* s = c->section;
    s->updating = 1;
    KVSTRING text;
    long type = DATATYPE_STRING;
    long rc = EvaluateControlSource(c, text, &type, 0);
    if (rc == 0) rc = c->value->Str(text.Str());
    if (rc == 0) rc = c->savedValue->Copy(*c->value);
    if (rc == 0) rc = c->ShowValue();
    c->dirty = 0;
    s->updating = 0;
    return rc;
}

// Stops at the first control that fails; the row is then not shown.
long KVFORM::RefreshSection(KVFORMSECTION* s) {
    for (KVGLISTITEM* c = s->controls.First(); c; c = c->next)
        if (long rc = RefreshControl(KVLIST<KVFORMCTL>::DataOf(c))) return rc;
    return s->ShowRow();
}

// Sections other than Detail are always shown; of the Detail sections only currentRow is, and
// OpenSource makes that the first one.
bool KVFORM::IsShown(const KVFORMSECTION* s) const {
    return s->kind.Int() != SECTION_DETAIL || s == currentRow;
}

// Refreshes the "=" controls of the shown sections. evalState is not reset here, so a name whose
// control is already evaluated yields that control's value as it stands, edits not yet written
// included.
long KVFORM::RecomputeCalculated() {
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        if (!IsShown(section)) continue;
        for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
            KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
            if (TrimmedSource(control).rfind("=", 0) == 0)
                if (long rc = RefreshControl(control)) return rc;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Showing records
// ---------------------------------------------------------------------------

long KVFORM::ShowRecordNumber() {
    if (vcrControls.Int() == 0 || !recordNumberField.hwnd) return 0;
    return recordNumberField.SetText(std::to_string(currentRecord).c_str());
}

namespace {

// Shows the sections of the current record, each filled by fill (its values
// from the record, or its defaults).
long ShowSections(KVFORM* form, long (KVFORM::*fill)(KVFORMSECTION*)) {
    // Scrolling comes before filling, and modified is cleared only after every shown section was
    // filled; an earlier failure leaves the flag as it was.
    if (long rc = form->ScrollToCurrentRecord()) return rc;
    for (KVGLISTITEM* s = form->sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        if (form->IsShown(section))
            if (long rc = (form->*fill)(section)) return rc;
    }
    form->modified = 0;
    if (long rc = form->ShowMarks()) return rc;
    return form->ShowRecordNumber();
}

} // namespace

// All evaluation states go back to 0 first. Otherwise an expression naming a control further down
// the list would read the value that control had for the previous record.
long KVFORM::DisplayRecord() {
    EachControl(this, [](KVFORMCTL* c) { c->evalState = 0; });
    newRecord = 0;
    return ShowSections(this, &KVFORM::RefreshSection);
}

// Gives a control its default (a label or button its caption) as both shown and saved value, then
// works out readOnly afresh, since EvaluateControlSource is not called for a blank record.
// Calculated controls are not computed here.
long KVFORM::SetControlDefault(KVFORMCTL* c) {
    if (c->Type() == CTL_SUBFORM || !c->value) return 0;
    KVFORMSECTION* s = c->section;
    s->updating = 1;
    long rc = c->value->Copy(ShowsCaption(c) ? c->caption : c->defaultValue);
    // The text is parsed by the value's own type.
    if (rc == 0) {
        // The text goes through a copy, so that the string being parsed does not lie inside the
        // object being written.
        KVSTRING text(*c->value);
        rc = c->value->Str(text.Str());
    }
    if (rc == 0) rc = c->savedValue->Copy(*c->value);
    if (rc == 0) rc = c->ShowValue();
    s->updating = 0;
    c->dirty = 0;
    const std::string src = TrimmedSource(c);
    if (src.empty() || ShowsCaption(c)) {
        c->readOnly = 0;
    } else if (src[0] == '=') {
        c->readOnly = 1;
    } else if (rc == 0) {
        long column = 0, type = 0, readOnly = 1;
        if (recordSource) rc = recordSource->FindColumn(src.c_str(), &column, &type, &readOnly);
        c->readOnly = column ? readOnly : 1;
        // An unknown column is reported but rc stays 0, so the remaining controls still get their
        // defaults.
        if (rc == 0 && column == 0) {
            SetErrorText("Unknown column name '%s'.", src.c_str());
            ShowError("Error evaluating control source.");
        }
    }
    return rc;
}

long KVFORM::DefaultSection(KVFORMSECTION* s) {
    for (KVGLISTITEM* c = s->controls.First(); c; c = c->next)
        if (long rc = SetControlDefault(KVLIST<KVFORMCTL>::DataOf(c))) return rc;
    return s->ShowRow();
}

// The caller sets currentRecord beforehand, because ShowSections ends by displaying that number.
long KVFORM::NewBlankRecord() {
    newRecord = 1;
    return ShowSections(this, &KVFORM::DefaultSection);
}

// ---------------------------------------------------------------------------
// Writing and deleting
// ---------------------------------------------------------------------------

long KVFORM::StoreControlValues() {
    // Puts the values into the record source's current record; the insert or update that follows
    // does the writing. recordSource must not be null, and UpdateRecord has checked that.
    // Captions, calculated and unbound controls, subforms and read-only columns are passed over.
    long rc = 0;
    for (KVGLISTITEM* s = sections.First(); s && rc == 0; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        if (!IsShown(section)) continue;
        for (KVGLISTITEM* c = section->controls.First(); c && rc == 0; c = c->next) {
            KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
            const std::string src = TrimmedSource(control);
            if (src.empty() || src[0] == '=' || !control->value || ShowsCaption(control) ||
                control->Type() == CTL_SUBFORM)
                continue;
            long column = 0, type = 0, readOnly = 1;
            rc = recordSource->FindColumn(src.c_str(), &column, &type, &readOnly);
            if (rc == 0 && column && !readOnly) rc = recordSource->SetColumnValue(column, *control->value);
        }
    }
    return rc;
}

// Writes the pending edit as an insert or an update. A return of 0 does not prove that anything
// was written: when a Before event cancels, cancelEvent stays set and modified is kept, so callers
// must test cancelEvent.
long KVFORM::UpdateRecord() {
    if (!recordSource || !modified) return 0;
    // The blank record's number is one past the last, for example 6 when there are 5 records.
    // MoveTo then reports the end of file, which here means an insert and not a failure.
    if (long rc = recordSource->MoveTo(currentRecord)) {
        if (rc != ERR_END_OF_FILE) return rc;
        ClearError();
        newRecord = 1;
    }
    if (long rc = StoreControlValues()) return rc;
    if (newRecord) {
        // The event's own return code is ignored, as RunEvent has already shown any error; only
        // cancelEvent stops the write.
        RunEvent(FORM_EVENT_BEFOREINSERT);
        if (cancelEvent) return 0;
        if (long rc = recordSource->InsertRecord()) {
            KVSAVEDERROR saved;
            ShowError("Could not add record.");
            saved.Restore();
            return rc;
        }
        newRecord = 0;
        // The record added is the current one now, no longer the new one
        // (a mark that cannot be shown takes nothing from the write).
        if (ShowMarks()) ClearError();
        RunEvent(FORM_EVENT_AFTERINSERT);
    } else {
        RunEvent(FORM_EVENT_BEFOREUPDATE);
        if (cancelEvent) return 0;
        if (long rc = recordSource->UpdateRecord()) {
            // LockRecord may replace the update's error, so that error is saved first. It is
            // restored once for the message and again for the caller.
            KVSAVEDERROR saved;
            locked = recordSource->LockRecord() == 0 ? 1 : 0;
            saved.Restore();
            ShowError("Could not update record.");
            saved.Restore();
            return rc;
        }
        locked = 0;
        RunEvent(FORM_EVENT_AFTERUPDATE);
    }
    // An After event's cancel belongs to that event; the write stands.
    cancelEvent = 0;
    modified = 0;
    // What was written is what Undo returns to from now on.
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        if (!IsShown(section)) continue;
        for (KVGLISTITEM* c = section->controls.First(); c; c = c->next) {
            KVFORMCTL* control = KVLIST<KVFORMCTL>::DataOf(c);
            if (control->value && control->savedValue) control->savedValue->Copy(*control->value);
        }
    }
    return 0;
}

// Nothing is deleted for the blank record. A Before event that cancels gives 0, while the user's
// refusal gives ERR_CANCELED, so a caller can tell the second from success.
long KVFORM::DeleteRecord() {
    if (!recordSource || newRecord) return 0;
    RunEvent(FORM_EVENT_BEFOREDELETE);
    if (cancelEvent) return 0;
    if (ShowMessage(MB_OKCANCEL | MB_QUERY | MB_MOVEABLE, "Delete",
                    "Are you sure you want to delete the current record?") != MBID_OK) {
        RunEvent(FORM_EVENT_CANCELDELETE);
        return KV_SETERROR(ERR_CANCELED);
    }
    // The source need not be standing on the shown record, so it is moved there before the delete.
    if (long rc = recordSource->MoveTo(currentRecord)) return rc;
    if (long rc = recordSource->DeleteRecord()) return rc;
    // The deleted record's pending edit goes with it: nothing typed into it
    // may reach the record that now has its number.
    EachControl(this, [](KVFORMCTL* c) { c->dirty = 0; });
    modified = 0;
    locked = 0;
    // The same number now belongs to the following record. After deleting record 5 of 5, a move
    // within the form meets the end of file, counts 4 and shows the blank record as number 5.
    if (long rc = GotoRecord(currentRecord)) return rc;
    RunEvent(FORM_EVENT_AFTERDELETE);
    return 0;
}

// ---------------------------------------------------------------------------
// Moves
// ---------------------------------------------------------------------------

long KVFORM::GotoRecordInForm(long record) {
    // The order matters: the current control is finished first, since that may set modified; then
    // the Before event may refuse; then a pending edit is written; only then does the source move.
    // A cancelled move also returns 0, with cancelEvent set.
    cancelEvent = 0;
    if (activeSection && activeSection->currentControl)
        if (long rc = activeSection->UpdateCurrentControl()) return rc;
    if (cancelEvent) return 0;
    RunEvent(FORM_EVENT_BEFORECURRENT);
    if (cancelEvent) return 0;
    ClearRecordSelection();
    if (!recordSource) return 0;
    // UpdateRecord positions the source on the old currentRecord, so it has to run before the
    // MoveTo below.
    if (modified) {
        if (long rc = UpdateRecord()) return rc;
        if (cancelEvent) return 0;
    }
    // Record 0 stands for the new record and is treated as the end of file without asking the
    // source.
    long rc = record == 0 ? ERR_END_OF_FILE : recordSource->MoveTo(record);
    if (rc == ERR_END_OF_FILE) {
        ClearError();
        long count = 0;
        if ((rc = recordSource->GetRecordCount(&count))) return rc;
        // With 5 records the blank one is numbered 6, however far past the end the request was.
        currentRecord = count + 1;
        rc = NewBlankRecord();
    } else if (rc == 0) {
        // The number is taken from the source's actual position, not from the one requested.
        if ((rc = recordSource->GetPosition(&currentRecord))) return rc;
        rc = DisplayRecord();
    }
    if (rc) return rc;
    // The subforms follow their parent's new record.
    EachControl(this, [](KVFORMCTL* c) {
        // The message is queued, not sent, so the move does not wait for the subforms. A subform
        // without a window is skipped.
        if (c->subform && c->subform->hwnd) c->subform->PostMsg(WM_COMMAND, pm::MPFromShorts(253, 0));
    });
    RunEvent(FORM_EVENT_AFTERCURRENT);
    return 0;
}

// Outside the spreadsheet view 0 is passed on as it is; the grid takes a row number, so there 0
// becomes the row after the last, 6 for 5 records.
long KVFORM::GotoRecord(long record) {
    if (view == FORM_VIEW_SPREADSHEET && grid.hwnd)
        return grid.GotoCell(record == 0 ? grid.recordCount + 1 : record, grid.currentColumn);
    return GotoRecordInForm(record);
}
long KVFORM::FirstRecord() { return GotoRecord(1); }
long KVFORM::NewRecord() { return GotoRecord(0); }
// From the blank record 6 of 5 this asks for 7, meets the end of file and shows 6 again.
long KVFORM::NextRecord() { return GotoRecordInForm(currentRecord + 1); }
// Does nothing on record 1. The test also keeps 0, which would mean the new record, from being
// passed on.
long KVFORM::PreviousRecord() { return currentRecord >= 2 ? GotoRecordInForm(currentRecord - 1) : 0; }

long KVFORM::LastRecord() {
    if (source.IsNull() || !recordSource) return GotoRecordInForm(0);
    long count = 0;
    if (long rc = recordSource->GetRecordCount(&count)) return rc;
    // An empty source gives a count of 0, which GotoRecordInForm takes as the new record.
    return GotoRecordInForm(count);
}

// ---------------------------------------------------------------------------
// Events and controls
// ---------------------------------------------------------------------------

long KVFORM::RunEvent(const KVSTRING& text) {
    // Cleared before the event, even an empty one, so a cancelEvent found set after RunEvent comes
    // from that event and not from an earlier one.
    cancelEvent = 0;
    KVSTRING trimmed(text);
    trimmed.Trim();
    if (trimmed.IsNull()) return 0;
    // An event may run anything, closing this form's window included: the
    // form is kept (WM_CLOSE refuses) until the event is over.
    struct KEEP {
        // A count rather than a flag, because an event can set off further events on the same
        // form. The destructor lowers it on every return path.
        long& count;
        explicit KEEP(long& c) : count(c) { ++count; }
        ~KEEP() { --count; }
    } keep(busy);
    if (trimmed[0] == '=') {
        // The result of an expression event is discarded; it is run for its effects.
        KVSTRING result;
        long type = 0;
        long rc = Evaluate(trimmed.Str() + 1, result, type, this, ResolveName, 0);
        if (rc) {
            KVSAVEDERROR saved;
            ShowError("Error processing expression [%s].", trimmed.Str() + 1);
            saved.Restore();
        }
        return rc;
    }
    long rc = RunMacro(database, trimmed.Str());
    if (rc) {
        KVSAVEDERROR saved;
        ShowError("Error running macro: %s", trimmed.Str());
        saved.Restore();
    }
    return rc;
}

// Moves to a named control, or to its column when the spreadsheet grid is open. The tab stop is
// required only outside the grid.
long KVFORM::GotoControl(const char* controlName) {
    KVFORMCTL* control = nullptr;
    if (long rc = FindControl(&control, controlName)) return rc;
    if (view == FORM_VIEW_SPREADSHEET && grid.hwnd) {
        // The spreadsheet view goes to the control's column.
        const long k = grid.ColumnIndex(control);
        if (k < 0) return SetErrorText("Control '%s' is not a column of the spreadsheet.", controlName);
        return grid.GotoCell(currentRecord, k);
    }
    if (control->tabStop.Int() == 0)
        return SetErrorText("Cannot goto control '%s' because it is not a tab stop.", controlName);
    return control->section->SetCurrentControl(control);
}

// Only stores the options and the text; no search starts here.
long KVFORM::SetFindOptions(const char* text, long matchMode, long caseFlag, long forward, long allFields) {
    findMatch = matchMode;
    findCase = caseFlag;
    findForward = forward;
    findAllFields = allFields;
    return findText.Str(text);
}

// Makes the control current before changing it, so whatever stops GotoControl, such as a control
// that is not a tab stop, also stops the assignment. The text is parsed by the value's own type
// and then shown; the record is not written here.
long KVFORM::SetControlValue(const char* controlName, const char* text) {
    if (view == FORM_VIEW_SPREADSHEET && grid.hwnd) return grid.SetControlValue(controlName, text);
    if (long rc = GotoControl(controlName)) return rc;
    KVFORMCTL* control = activeSection ? activeSection->currentControl : nullptr;
    if (!control || !control->value) return SetErrorText("Control '%s' has no value.", controlName);
    if (long rc = control->value->Str(text)) return rc;
    return control->ShowValue();
}
