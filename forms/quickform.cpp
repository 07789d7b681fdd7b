// New forms and reports from the New Form / New Report dialog: quick and
// blank layouts built into a new form object.  Layer: forms; calls shell,
// data and foundation.
#include <string>
#include <vector>

#include "data/query.h"
#include "data/table.h"
#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/quicklayout.h"
#include "forms/section.h"
#include "platform/pm/pmpaint.h"
#include "shell/database.h"
#include "shell/tabulyst.h"

namespace {

// The reader ReadQuickColumns calls in place of TableColumns; null means the built-in reading. It
// is shared by all callers.
KVQUICKCOLUMNREADER g_reader = nullptr;

// Declared ahead because TableColumns falls back on it.
long QueryColumns(KVDATABASE* db, const char* source, std::vector<QUICKCOLUMN>* out);

// The columns of a stored table, as the table definition gives them (the
// shown columns of "SELECT * FROM [table]", without running it); any other
// source through the query it makes.
long TableColumns(KVDATABASE* db, const char* source, std::vector<QUICKCOLUMN>* out) {
    KVTABLE* table = nullptr;
    if (long rc = LoadTable(db, source, &table)) {
        // End of file means that no table of this name is stored, so the source is tried as a
        // query. Other errors are real failures and must not be hidden by a second attempt.
        if (rc != ERR_END_OF_FILE) return rc;
        ClearError();
        return QueryColumns(db, source, out);
    }
    for (KVGLISTITEM* i = table->columns.First(); i; i = i->next) {
        const KVCOLUMN* c = KVLIST<KVCOLUMN>::DataOf(i);
        QUICKCOLUMN q;
        q.name = c->name.Str();
        q.type = c->type.Int();
        // A memo's size is its display width, so that it gets a multi-line text.
        q.size = c->type.Int() == DATATYPE_STRING ? c->DisplayWidth() : c->length.Int();
        q.allowNull = c->nullable.Int() != 0;
        q.format = c->format.Str();
        q.validationRule = c->validationRule.Str();
        q.validationText = c->validationText.Str();
        q.defaultValue = c->defaultValue.Str();
        q.statusBarText = c->description.Str();
        out->push_back(q);
    }
    // The error state is kept across the deletion, so that destroying the table cannot change what
    // the caller finds there.
    KVSAVEDERROR saved;
    delete table;
    saved.Restore();
    return 0;
}

// The shown columns of a stored select query or an SQL select text: the
// query is opened to learn its columns' value types, then closed.
long QueryColumns(KVDATABASE* db, const char* source, std::vector<QUICKCOLUMN>* out) {
    KVQUERY* q = nullptr;
    if (long rc = QueryFromRecordSource(db, source, &q)) return rc;
    long rc = q->Open(1);
    // When the open failed the loop starts at null and is skipped, but the cleanup below still
    // runs and rc is returned at the end.
    for (KVGLISTITEM* i = rc == 0 ? q->columns.First() : nullptr; i; i = i->next) {
        const KVQUERYCOLUMN* c = KVLIST<KVQUERYCOLUMN>::DataOf(i);
        // Hidden and unnamed columns, "*" and row ids get no control in a quick layout.
        if (!c->visible || c->name.IsNull() || c->field.Comp("*") == 0 || c->isRowId) continue;
        QUICKCOLUMN col(c->name.Str(), c->ValueType(), c->size);
        col.allowNull = c->nullable != 0;
        col.format = c->format.Str();
        col.validationRule = c->validationRule.Str();
        col.validationText = c->validationText.Str();
        col.defaultValue = c->defaultValue.Str();
        col.statusBarText = c->columnDescription.Str();
        out->push_back(col);
    }
    // Closing and deleting the query may overwrite the recorded error. It is put back afterwards,
    // so that the error text still belongs to the rc returned.
    KVSAVEDERROR saved;
    if (q->IsOpen()) q->Close();
    delete q;
    saved.Restore();
    return rc;
}

// Carries over as much of the column as q.copy asks for. QUICK_COPY_ALL takes everything,
// QUICK_COPY_NULL_HELP only the null setting and status bar text, and QUICK_COPY_FORMAT only the
// format, which is what the data fields of a quick report use. The first assignment that fails
// stops the rest.
long Copy(KVFORMCTL* ctl, const QUICKCONTROL& q, const QUICKCOLUMN& c) {
    long rc = 0;
    if (q.copy == QUICK_COPY_ALL || q.copy == QUICK_COPY_NULL_HELP) {
        rc = ctl->allowNull.Int(c.allowNull ? 1 : 0);
        if (rc == 0) rc = ctl->statusBarText.Str(c.statusBarText.c_str());
    }
    if (rc == 0 && (q.copy == QUICK_COPY_ALL || q.copy == QUICK_COPY_FORMAT)) rc = ctl->format.Str(c.format.c_str());
    if (rc == 0 && q.copy == QUICK_COPY_ALL) {
        rc = ctl->validationRule.Str(c.validationRule.c_str());
        if (rc == 0) rc = ctl->validationText.Str(c.validationText.c_str());
        if (rc == 0) rc = ctl->defaultValue.Str(c.defaultValue.c_str());
    }
    return rc;
}

// Builds the planned controls through the sections' factories.
long Apply(const QUICKLAYOUT& layout, const std::vector<QUICKCOLUMN>& columns, KVFORMSECTION* detail,
           KVFORMSECTION* header, KVFORMSECTION* footer) {
    for (const QUICKCONTROL& q : layout.controls) {
        KVFORMSECTION* s = q.section == QUICK_PAGEHEADER ? header : q.section == QUICK_PAGEFOOTER ? footer : detail;
        // A form has no page header or footer, so both pointers are null for it, and a control
        // planned for one of them is an error rather than being put in the detail section.
        if (!s) return KV_SETERROR(ERR_SECTION_NOT_FOUND);
        KVFORMCTL* ctl = nullptr;
        long rc = 0;
        switch (q.kind) {
        case QUICK_STATIC: rc = s->AddStatic(&ctl, "", q.left, q.top, q.width, q.height, q.caption.c_str()); break;
        case QUICK_TEXTBOX:
            rc = s->AddEntry(&ctl, q.name.c_str(), q.left, q.top, q.width, q.height, q.source.c_str(), q.length);
            break;
        case QUICK_MLE:
            rc = s->AddMLE(&ctl, q.name.c_str(), q.left, q.top, q.width, q.height, q.source.c_str(), q.length);
            break;
        case QUICK_BITMAP:
            rc = s->AddBitmap(&ctl, q.name.c_str(), q.left, q.top, q.width, q.height);
            // AddBitmap takes no source, unlike the text factories, so the binding is set
            // afterwards.
            if (rc == 0) rc = ctl->source.Str(q.source.c_str());
            break;
        default: rc = s->AddLine(&ctl, "", q.left, q.top, q.width, q.height); break;
        }
        // Zero alignment or font size means that the plan asks for nothing special, and the value
        // the factory gave stays.
        if (rc == 0 && q.alignment) rc = ctl->alignment.Int(q.alignment);
        if (rc == 0 && q.fontSize) rc = ctl->fontSize.Int(q.fontSize);
        if (rc == 0 && q.italic) rc = ctl->italic.Int(1);
        // A negative column marks a control without a column, such as the date or page number.
        // Otherwise it indexes the very vector the layout was planned from, so columns must not be
        // reordered or filtered between planning and this call.
        if (rc == 0 && q.column >= 0) rc = Copy(ctl, q, columns[static_cast<size_t>(q.column)]);
        // Controls added so far stay in their sections; MakeNewForm discards the whole form.
        if (rc) return rc;
    }
    return 0;
}

long DesignNew(KVDATABASE* db, long isReport, const char* proposed, KVQUICKMEASURE* measure) {
    if (!db) return KV_SETERROR(ERR_NO_DATABASE);
    KVSTRING source(proposed ? proposed : "");
    // Starts as Cancel, so that a dialog which leaves the button untouched counts as cancelled.
    long button = MBID_CANCEL;
    if (long rc = db->NewFormDialog(isReport ? OBJECT_REPORT : OBJECT_FORM, source, &button)) return rc;
    // Leaving the dialog by another button is no error: nothing is made and the result is 0.
    if (button != static_cast<long>(DID_NEWFORM_QUICK) && button != static_cast<long>(DID_NEWFORM_BLANK)) return 0;
    KVFORM* form = nullptr;
    bool laidOut = false;
    if (long rc = MakeNewForm(db, isReport, source.Str(), button == static_cast<long>(DID_NEWFORM_QUICK), measure,
                              &form, &laidOut))
        return rc;
    long rc = form->Design();
    if (rc) {
        DiscardForm(form);
        return rc;
    }
    // Only a form with a finished quick layout is marked as changed here. A blank one, or one
    // whose source could not be read, is not.
    if (laidOut) form->SetChanged(1);
    return 0;
}

} // namespace

// Null brings back the built-in reading of tables and queries.
void SetQuickColumnReader(KVQUICKCOLUMNREADER reader) { g_reader = reader; }

// The list is emptied before the source is checked, so a refused source never leaves the columns
// of an earlier call in it.
long ReadQuickColumns(KVDATABASE* db, const char* source, std::vector<QUICKCOLUMN>* out) {
    out->clear();
    if (!source || !*source) return KV_SETERROR(ERR_INVALID_DATA_SOURCE);
    return g_reader ? g_reader(db, source, out) : TableColumns(db, source, out);
}

long MakeNewForm(KVDATABASE* db, long isReport, const char* source, bool quick, KVQUICKMEASURE* measure,
                 KVFORM** out, bool* laidOut) {
    *out = nullptr;
    *laidOut = false;
    long x = 0, y = 0, cx = 0, cy = 0;
    if (application) application->NextWindowPos(&x, &y, &cx, &cy);
    // The first point holds the position and the second the size, so one call converts both from
    // pixels. Without appBase the numbers are used unconverted, and without an application they
    // are all 0.
    POINTL corner[2] = {{static_cast<int32_t>(x), static_cast<int32_t>(y)},
                        {static_cast<int32_t>(cx), static_cast<int32_t>(cy)}};
    if (appBase) appBase->PixelsToUnits(2, corner);
    KVFORM* form = nullptr;
    if (long rc = KVFORM::New(&form, "", isReport, db)) return rc;
    long rc = form->title.Str(source);
    if (rc == 0) rc = form->source.Str(source);
    if (rc == 0) rc = form->left.Int(corner[0].x);
    if (rc == 0) rc = form->top.Int(corner[0].y);
    if (rc == 0) rc = form->width.Int(corner[1].x);
    if (rc == 0) rc = form->height.Int(corner[1].y);
    // This width and the detail height of 150 below are what a blank layout keeps; a quick layout
    // replaces both once its controls are in place.
    if (rc == 0) rc = form->sectionWidth.Int(200);
    KVFORMSECTION* detail = nullptr;
    if (rc == 0) rc = form->AddSection(&detail, SECTION_DETAIL, 150);
    if (rc == 0 && !isReport) rc = detail->backColor.Int(15);
    std::vector<QUICKCOLUMN> columns;
    if (rc == 0 && quick && *source) {
        if (ReadQuickColumns(db, source, &columns)) {
            // A source that does not open leaves a blank layout, quietly.
            ClearError();
            quick = false;
        }
    } else {
        quick = false;
    }
    if (rc == 0 && quick) {
        KVQUICKPSMEASURE own;
        HPS hps = nullptr;
        // Without a measure from the caller the fonts are measured on a presentation space of the
        // application's window, or of the desktop when there is no application. The space must
        // last until the layout is planned, because caption widths are asked for during planning.
        if (!measure) {
            hps = pm::GetPS(application ? application->hwnd : HWND_DESKTOP);
            if (!hps) rc = SetErrorText("Error getting a presentation space.");
            if (rc == 0) rc = own.Measure(hps);
            measure = &own;
        }
        const long resX = appBase ? appBase->resolution[0] : KV_DEFAULT_RESOLUTION;
        const long resY = appBase ? appBase->resolution[1] : KV_DEFAULT_RESOLUTION;
        QUICKLAYOUT layout;
        if (rc == 0)
            rc = isReport ? QuickReportLayout(columns, source, *measure, resX, resY, &layout)
                          : QuickFormLayout(columns, *measure, resX, resY, &layout);
        // Released whether or not the measuring and planning succeeded. hps is null when the
        // caller brought its own measure.
        if (hps) pm::ReleasePS(hps);
        KVFORMSECTION *header = nullptr, *footer = nullptr;
        // Forms leave both pointers null.
        if (rc == 0 && isReport)
            rc = form->AddPageHeaderFooter(&header, layout.pageHeaderHeight, &footer, layout.pageFooterHeight);
        // Running out of room is not a failure: the user is told, and the controls that did fit
        // are still built.
        if (rc == 0 && layout.outOfRoom) ShowError("Out of room adding controls to form.");
        if (rc == 0) rc = Apply(layout, columns, detail, header, footer);
        if (rc == 0) rc = detail->height.Int(layout.detailHeight);
        if (rc == 0) rc = form->sectionWidth.Int(layout.sectionWidth);
        // Set only after the last step, so that true means that controls and sizes are all in
        // place.
        if (rc == 0) *laidOut = true;
    }
    // A failed form is discarded here and *out stays null, so the caller has nothing to clean up.
    if (rc) {
        DiscardForm(form);
        return rc;
    }
    *out = form;
    return 0;
}

long DesignNewForm(KVDATABASE* db, const char* proposedSource, KVQUICKMEASURE* measure) {
    return DesignNew(db, 0, proposedSource, measure);
}

long DesignNewReport(KVDATABASE* db, const char* proposedSource, KVQUICKMEASURE* measure) {
    return DesignNew(db, 1, proposedSource, measure);
}
