// The continuous view's Detail rows: copies of the Detail section, filling
// them with consecutive records, and keeping the current record's row in
// the window.  Layer: forms; calls foundation.
#include <algorithm>
#include <new>

#include "platform/pm/msgbox.h"

#include "foundation/errors.h"
#include "forms/form.h"

// Shows consecutive records in the continuous view, one per Detail section, where row i shows
// record firstShown + i. CloneSection makes the extra rows, and ShowRows moves the one record
// source through them and puts it back. ShowMarks and ShowSelection redraw the current, new and
// selected records from that numbering. ScrollToCurrentRecord sets firstShown, refills the rows if
// it changed, and only then lets ShowCurrentRow choose currentRow. Row pointers are gathered
// afresh for each operation, as layout can add or delete rows.
std::vector<KVFORMSECTION*> KVFORM::DetailRows() {
    std::vector<KVFORMSECTION*> rows;
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        // The scan stops at the first other kind after a Detail section, so the rows must stay
        // adjacent in the list: header, detail, detail, footer gives two rows.
        if (section->kind.Int() == SECTION_DETAIL)
            rows.push_back(section);
        else if (!rows.empty())
            break;
    }
    return rows;
}

// Returns a copy with no window and outside the section list; the caller inserts it, creates it
// and owns it. On failure *out stays null.
long KVFORM::CloneSection(KVFORMSECTION* detail, KVFORMSECTION** out) {
    *out = nullptr;
    auto* copy = new (std::nothrow) KVFORMSECTION;
    if (!copy) return KV_SETERROR(ERR_NO_MEMORY);
    copy->form = this;
    KVSTRING* from[SECTION_FIELD_COUNT];
    KVSTRING* to[SECTION_FIELD_COUNT];
    detail->RecordFields(from);
    copy->RecordFields(to);
    long rc = 0;
    for (int i = 0; i < SECTION_FIELD_COUNT && rc == 0; ++i) rc = to[i]->Copy(*from[i]);
    for (KVGLISTITEM* i = detail->controls.First(); i && rc == 0; i = i->next) {
        KVFORMCTL* original = KVLIST<KVFORMCTL>::DataOf(i);
        KVFORMCTL* c = nullptr;
        // The copy keeps the original's name in every row, so that the
        // rows' controls answer to one name (the factory's naming rule
        // would rename them from the third row on).
        if ((rc = KVFORMCTL::Make(original->Type(), &c))) break;
        KVSTRING* a[CONTROL_FIELD_COUNT];
        KVSTRING* b[CONTROL_FIELD_COUNT];
        original->RecordFields(a);
        c->RecordFields(b);
        // Both controls have the same type, so entry f of the two tables is the same field.
        for (int f = 0; f < CONTROL_FIELD_COUNT && rc == 0; ++f) rc = b[f]->Copy(*a[f]);
        // Only the type is taken from the original; the values stay empty until ShowRows fills the
        // row.
        const short type = original->value ? original->value->Type() : DATATYPE_STRING;
        if (rc == 0) rc = KVSTRING::Create(&c->value, type, 0);
        if (rc == 0) rc = KVSTRING::Create(&c->savedValue, type, 0);
        if (rc == 0) rc = KVSTRING::Create(&c->gridValue, type, 0);
        if (rc == 0) rc = copy->AppendControl(c);
        // Once AppendControl succeeds the control is in the copy's list; before that it must be
        // deleted here.
        if (rc) delete c;
    }
    if (rc) {
        // Keeps the error that stopped the copying, which the deletion could overwrite.
        KVSAVEDERROR saved;
        delete copy;
        saved.Restore();
        return rc;
    }
    *out = copy;
    return 0;
}

long KVFORM::ShowRows() {
    if (!recordSource) return NewBlankRecord();
    long remembered = 0;
    if (recordSource->GetPosition(&remembered) != 0) ClearError();
    long count = 0;
    if (long rc = recordSource->GetRecordCount(&count)) return rc;
    const std::vector<KVFORMSECTION*> rows = DetailRows();
    long rc = 0;
    for (size_t i = 0; i < rows.size() && rc == 0; ++i) {
        KVFORMSECTION* row = rows[i];
        // With firstShown 5, 7 records and 5 rows, the rows show records 5, 6 and 7, then defaults
        // for record 8 (count + 1), and the last row is hidden.
        const long record = firstShown + static_cast<long>(i);
        for (KVGLISTITEM* c = row->controls.First(); c; c = c->next) KVLIST<KVFORMCTL>::DataOf(c)->evalState = 0;
        if (firstShown > 0 && record <= count) {
            rc = recordSource->MoveTo(record);
            if (rc == 0) rc = RefreshSection(row);
        } else if (record == count + 1 || (firstShown == 0 && i == 0)) {
            rc = DefaultSection(row);
        } else if (row->hwnd) {
            row->HideRow();
        }
    }
    // Done even after a row failed, since the form's current record depends on the source's
    // position. A failure here is dropped so that rc keeps the row's error.
    if (remembered > 0 && recordSource->MoveTo(remembered) != 0) ClearError();
    modified = 0;
    if (rc == 0) rc = ShowSelection();
    return rc;
}

// ---------------------------------------------------------------------------
// Marks and selection
// ---------------------------------------------------------------------------

namespace {

// The current record's mark: a triangle pointing right.
constexpr const char* kCurrentMark = "\xE2\x96\xB6";

} // namespace

long KVFORM::ShowMarks() {
    long count = 0;
    if (recordSource && recordSource->GetRecordCount(&count) != 0) ClearError();
    const std::vector<KVFORMSECTION*> rows = DetailRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long record = firstShown + static_cast<long>(i);
        // The current row's mark wins over the new-record star. With 3 records from firstShown 1
        // and record 2 current, the rows read blank, triangle, blank, star.
        const char* mark = rows[i] == currentRow ? (newRecord ? "*" : kCurrentMark) : record == count + 1 ? "*" : "";
        if (long rc = rows[i]->SetMark(mark)) return rc;
    }
    return 0;
}

long KVFORM::ShowSelection() {
    // The ends may stand in either order: selStart 7 and selEnd 4 select records 4 to 7. A
    // selStart of 0 means no selection.
    const long lo = std::min(selStart, selEnd), hi = std::max(selStart, selEnd);
    const std::vector<KVFORMSECTION*> rows = DetailRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long record = firstShown + static_cast<long>(i);
        if (long rc = rows[i]->SetSelected(selStart != 0 && record >= lo && record <= hi)) return rc;
    }
    return 0;
}

long KVFORM::SelectRecord() {
    selStart = selEnd = currentRecord;
    long rc = ShowSelection();
    if (rc == 0 && hwnd) SetFocus();
    return rc;
}

long KVFORM::SelectAllRecords() {
    long count = 0;
    if (!recordSource) return 0;
    if (long rc = recordSource->GetRecordCount(&count)) return rc;
    if (count == 0) return 0;
    selStart = 1;
    selEnd = count;
    return ShowSelection();
}

long KVFORM::ClearRecordSelection() {
    if (selStart == 0) return 0;
    selStart = selEnd = 0;
    return ShowSelection();
}

long KVFORM::SelectRow(KVFORMSECTION* row) {
    const std::vector<KVFORMSECTION*> rows = DetailRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] != row) continue;
        const long record = firstShown + static_cast<long>(i);
        if (record != currentRecord) {
            if (long rc = GotoRecord(record)) return rc;
            // GotoRecord can return 0 without having moved, so the selection changes only if the
            // record was really reached.
            if (cancelEvent || currentRecord != record) return 0;
        }
        return SelectRecord();
    }
    return 0;
}

long KVFORM::DeleteSelectedRecords() {
    if (!recordSource || selStart == 0) return 0;
    RunEvent(FORM_EVENT_BEFOREDELETE);
    if (cancelEvent) return 0;
    if (ShowMessage(MB_OKCANCEL | MB_QUERY | MB_MOVEABLE, "Delete",
                    "Are you sure you want to delete the selected records?") != MBID_OK) {
        RunEvent(FORM_EVENT_CANCELDELETE);
        return KV_SETERROR(ERR_CANCELED);
    }
    const long lo = std::min(selStart, selEnd), hi = std::max(selStart, selEnd);
    long rc = 0;
    for (long n = lo; n <= hi && rc == 0; ++n) {
        // Later records move down after each deletion, so the same number is used again: for 3 to
        // 5, record 3 is deleted three times.
        rc = recordSource->MoveTo(lo);
        if (rc == 0) rc = recordSource->DeleteRecord();
    }
    // What was pending in the deleted records goes with them.
    for (KVGLISTITEM* s = sections.First(); s; s = s->next)
        for (KVGLISTITEM* c = KVLIST<KVFORMSECTION>::DataOf(s)->controls.First(); c; c = c->next)
            KVLIST<KVFORMCTL>::DataOf(c)->dirty = 0;
    modified = 0;
    locked = 0;
    // Holds the deletion's error while the form is repositioned and refilled, whose own results
    // are ignored.
    KVSAVEDERROR failed;
    currentRecord = selStart;
    selStart = selEnd = 0;
    if (view == FORM_VIEW_CONTINUOUS) firstShown = std::min(firstShown, currentRecord);
    GotoRecord(currentRecord);
    if (view == FORM_VIEW_CONTINUOUS) ShowRows();
    failed.Restore();
    if (rc == 0) RunEvent(FORM_EVENT_AFTERDELETE);
    return rc;
}

long KVFORM::ShowCurrentRow() {
    const std::vector<KVFORMSECTION*> rows = DetailRows();
    const long d = currentRecord - firstShown;
    KVFORMSECTION* was = currentRow;
    // A row cut off at the bottom exists but is not counted in rowsShown. With firstShown 5, three
    // full rows and a cut fourth, record 7 gets a row and record 8 gets none.
    if (d >= 0 && d < static_cast<long>(rows.size()) && d < std::max(rowsShown, 1L)) {
        currentRow = rows[d];
        if (activeSectionKind == SECTION_DETAIL && currentRow != was) {
            activeSection = currentRow;
            currentRow->currentControl = nullptr;
            // Rows share control names, so the user stays in the same column when the record
            // changes.
            if (KVFORMCTL* c = currentRow->FindControl(focusName.Str())) currentRow->SetCurrentControl(c);
        }
        return 0;
    }
    currentRow = nullptr;
    if (activeSectionKind == SECTION_DETAIL) {
        // Commands test activeSection for null, so none acts on a control of a row that is out of
        // view.
        activeSection = nullptr;
        if (hwnd) SetFocus();
    }
    return 0;
}

long KVFORM::ScrollToCurrentRecord() {
    if (view != FORM_VIEW_CONTINUOUS || rowsShown <= 0) {
        firstShown = currentRecord;
        return 0;
    }
    if (currentRecord >= firstShown + rowsShown) {
        // Makes the record the last full row: record 6 with 4 rows gives firstShown 3, showing 3
        // to 6. Moving up makes it the top row instead.
        firstShown = currentRecord - rowsShown + 1;
        if (long rc = ShowRows()) return rc;
    } else if (currentRecord < firstShown) {
        firstShown = currentRecord;
        if (long rc = ShowRows()) return rc;
    }
    return ShowCurrentRow();
}
