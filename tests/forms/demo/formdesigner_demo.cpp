// formdesigner_demo KIND OUT.png: the sample application's Customers form
// (KIND "form") or its "Orders by customer" report (KIND "report") open in the designer,
// for screenshots.  On the headless display the desktop goes to OUT.png;
// on X11 it runs until its window is closed.
// Layer: tests (demonstrations); calls forms, shell and platform/pm.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "forms/formdesigner_tools.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "platform/pm/pmwin.h"
#include "resources/resources.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/forms/demo/demosample.h"
#include "tests/pm/demo/demorun.h"

int main(int argc, char* argv[]) {
    RegisterTabulystResources();
    std::string dir;
    KVSTRING path;
    if (!demo::MakeSample("formdesigner_demo", &dir, path)) return 1;
    KVAPPBASE app;
    if (!demo::StartDisplay("formdesigner_demo")) return 1;
    app.CreateChild(HWND_DESKTOP, "main", WS_VISIBLE, 0, 0, 800, 600);
    SetFormViews(DesignerFormViews(nullptr));
    InstallDesignToolWindows();
    app.floatingWindowRects[FLOATING_FIELDLIST] = RECTL{600, 220, 720, 400};
    app.floatingWindowRects[FLOATING_SORTING] = RECTL{420, 330, 790, 470};
    // The sample's columns, as the query layer would give them.
    SetDesignColumns([](KVDATABASE*, const char*, std::vector<std::string>* names) -> long {
        *names = {"CustomerID", "Name", "City", "Phone"};
        return 0;
    });
    const bool report = argc > 1 && std::string(argv[1]) == "report";
    KVDATABASE* db = nullptr;
    KVFORM* form = nullptr;
    long rc = KVDATABASE::Open(&db, path.Str());
    if (rc == 0) {
        rc = LoadFormObject(db, report ? OBJECT_REPORT : OBJECT_FORM, report ? "Orders by customer" : "Customers", &form);
    }
    if (rc == 0) {
        form->width.Int(report ? 760 : 470);
        form->height.Int(report ? 560 : 430);
        form->left.Int(report ? 0 : 70);
        form->fieldListShown.Int(report ? 0 : 1);
        form->attributesShown.Int(1);
        form->sortingShown.Int(report ? 1 : 0);
        form->paletteShown.Int(report ? 0 : 1);
        rc = form->Design();
    }
    if (rc == 0) {
        KVFORMDESIGNER* d = DesignerOf(form);
        // One control selected, to show its marks.
        for (const auto& s : d->surfaces)
            if (s->section->kind.Int() == SECTION_DETAIL && s->section->controls.First()) {
                KVLIST<KVFORMCTL>::DataOf(s->section->controls.First())->selected = 1;
                s->Invalidate();
                // The section of a report, the control of a form in the sheet.
                if (report) s->Select();
                else if (DesignToolWindows()) DesignToolWindows()->ShowAttributes(d);
            }
    }
    if (rc) std::fprintf(stderr, "formdesigner_demo: %s\n", GetErrorText());
    pm::ProcessPending(app.anchorBlock);
    const bool headless = pm::QueryDisplayKind() == pm::DisplayKind::Headless;
    int status = 0;
    if (headless) {
        status = argc > 2 && pm::SaveDesktopPng(argv[2]) ? 0 : 1;
    } else {
        pm::RunMessageLoop(app.anchorBlock);
    }
    if (KVFORMDESIGNER* d = DesignerOf(form)) {
        form->SetChanged(0);
        d->Close();
    }
    SetFormViews(nullptr);
    RemoveDesignToolWindows();
    TermWindowSystem();
    if (db) {
        db->file.Close();
        delete db;
    }
    std::string cleanup = std::string("rm -rf ") + dir;
    (void)std::system(cleanup.c_str());
    return rc ? 1 : status;
}
