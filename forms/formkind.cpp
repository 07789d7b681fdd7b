// Forms and reports as kinds of the object store: what the database window
// and the store ask of them (shell/database.h, KVOBJECTKIND).  Layer:
// forms; calls shell.
//
// Each command loads the stored object first, so that a damaged record is
// reported under the command's own message and opens nothing; the loaded
// object then goes to the windows installed through KVFORMVIEWS, which own
// it from then on.  A pasted record is read as a form before it is stored,
// so that no damaged clipboard text lands in the application file.
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/datasheet.h"
#include "forms/formdesigner.h"
#include "data/queryd.h"
#include "data/querykind.h"
#include "data/tabled.h"
#include "forms/quicklayout.h"
#include "shell/database.h"

namespace {

long ViewsMissing(long kind) {
    return SetErrorText("%s windows are not available in this version.", KindName(kind));
}

class KVFORMKIND : public KVOBJECTKIND {
public:
    explicit KVFORMKIND(long kind) : KVOBJECTKIND(kind) {}

    // The New Form / New Report dialog, then a quick or blank layout.
    long DesignNew(KVDATABASE* db, const char* recordSource) override {
        return kind == OBJECT_REPORT ? DesignNewReport(db, recordSource) : DesignNewForm(db, recordSource);
    }

    long Open(KVDATABASE* db, const char* name) override {
        KVFORMVIEWS* views = FormViews();
        KVFORM* form = nullptr;
        if (long rc = LoadFormObject(db, kind, name, &form)) return rc;
        long rc = views ? 0 : ViewsMissing(kind);
        if (rc == 0) rc = form->LoadSubforms();
        if (rc == 0) rc = kind == OBJECT_REPORT ? views->Preview(form) : views->Display(form);
        if (rc) DiscardForm(form);
        return rc;
    }

    long Design(KVDATABASE* db, const char* name) override {
        KVFORM* form = nullptr;
        if (long rc = LoadFormObject(db, kind, name, &form)) return rc;
        long rc = form->Design();
        if (rc) DiscardForm(form);
        return rc;
    }

    long Print(KVDATABASE* db, const char* name, long ask) override {
        KVFORMVIEWS* views = FormViews();
        KVFORM* form = nullptr;
        if (long rc = LoadFormObject(db, kind, name, &form)) return rc;
        long rc = views ? form->LoadSubforms() : ViewsMissing(kind);
        if (rc == 0) rc = views->Print(form, ask);
        DiscardForm(form);
        return rc;
    }

    long PreparePaste(KVDATABASE* db, KVSTRING& record) override {
        KVFORM* form = nullptr;
        if (long rc = KVFORM::Load(&form, kind == OBJECT_REPORT, record, db)) return rc;
        DiscardForm(form);
        return 0;
    }
};

KVFORMKIND g_formKind(OBJECT_FORM);
KVFORMKIND g_reportKind(OBJECT_REPORT);

} // namespace

void InstallFormKinds() {
    if (!FormViews()) SetFormViews(DesignerFormViews(StandardFormViews()));
    SetTableViewer(&OpenTableDatasheet);
    SetQueryDatasheet(&ShowQueryDatasheet);
    SetQueryViewer(&ShowDesignedQueryDatasheet);
    SetObjectKind(OBJECT_FORM, &g_formKind);
    SetObjectKind(OBJECT_REPORT, &g_reportKind);
}

void RemoveFormKinds() {
    SetTableViewer(nullptr);
    SetQueryDatasheet(nullptr);
    SetQueryViewer(nullptr);
    if (FormViews() == StandardFormViews() || FormViews() == DesignerFormViews(StandardFormViews()))
        SetFormViews(nullptr);
    SetObjectKind(OBJECT_FORM, nullptr);
    SetObjectKind(OBJECT_REPORT, nullptr);
}
