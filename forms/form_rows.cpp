// The continuous view's Detail rows: copies of the Detail section, filling
// them with consecutive records, and keeping the current record's row in
// the window.  Layer: forms; calls foundation.
#include <new>

#include "foundation/errors.h"
#include "forms/form.h"

std::vector<KVFORMSECTION*> KVFORM::DetailRows() {
    std::vector<KVFORMSECTION*> rows;
    for (KVGLISTITEM* s = sections.First(); s; s = s->next) {
        KVFORMSECTION* section = KVLIST<KVFORMSECTION>::DataOf(s);
        if (section->kind.Int() == SECTION_DETAIL)
            rows.push_back(section);
        else if (!rows.empty())
            break;
    }
    return rows;
}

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
        for (int f = 0; f < CONTROL_FIELD_COUNT && rc == 0; ++f) rc = b[f]->Copy(*a[f]);
        const short type = original->value ? original->value->Type() : DATATYPE_STRING;
        if (rc == 0) rc = KVSTRING::Create(&c->value, type, 0);
        if (rc == 0) rc = KVSTRING::Create(&c->savedValue, type, 0);
        if (rc == 0) rc = KVSTRING::Create(&c->gridValue, type, 0);
        if (rc == 0) rc = copy->AppendControl(c);
        if (rc) delete c;
    }
    if (rc) {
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
        const long record = firstShown + static_cast<long>(i);
        for (KVGLISTITEM* c = row->controls.First(); c; c = c->next) KVLIST<KVFORMCTL>::DataOf(c)->evalState = 0;
        if (firstShown > 0 && record <= count) {
            rc = recordSource->MoveTo(record);
            if (rc == 0) rc = RefreshSection(row);
        } else if (record == count + 1 || (firstShown == 0 && i == 0)) {
            rc = DefaultSection(row);
        } else if (row->hwnd) {
            row->Hide();
        }
    }
    if (remembered > 0 && recordSource->MoveTo(remembered) != 0) ClearError();
    modified = 0;
    return rc;
}

long KVFORM::ShowCurrentRow() {
    const std::vector<KVFORMSECTION*> rows = DetailRows();
    const long d = currentRecord - firstShown;
    KVFORMSECTION* was = currentRow;
    if (d >= 0 && d < static_cast<long>(rows.size()) && d < std::max(rowsShown, 1L)) {
        currentRow = rows[d];
        if (activeSectionKind == SECTION_DETAIL && currentRow != was) {
            activeSection = currentRow;
            currentRow->currentControl = nullptr;
            if (KVFORMCTL* c = currentRow->FindControl(focusName.Str())) currentRow->SetCurrentControl(c);
        }
        return 0;
    }
    currentRow = nullptr;
    if (activeSectionKind == SECTION_DETAIL) {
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
        firstShown = currentRecord - rowsShown + 1;
        if (long rc = ShowRows()) return rc;
    } else if (currentRecord < firstShown) {
        firstShown = currentRecord;
        if (long rc = ShowRows()) return rc;
    }
    return ShowCurrentRow();
}
