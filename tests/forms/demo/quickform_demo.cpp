// quickform_demo OUT.png [report]: a quick form (or, with "report", a quick
// report) made over a table with every column type, as the New Form
// dialog's Quick Form and Quick Report make them, with its controls placed
// from the installed fonts' metrics, shown in form view (the report in its
// print preview) on in-memory records.  On the headless display the
// desktop goes to OUT.png.
// Layer: tests (demonstrations); calls forms, data, shell and platform/pm.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/table.h"
#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/quicklayout.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "resources/resources.h"
#include "shell/database.h"
#include "tests/forms/memsource.h"

int main(int argc, char* argv[]) {
    RegisterTabulystResources();
    char dir[] = "/tmp/quickform_demo_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string path = std::string(dir) + "/DEMO.TBY";
    KVAPPBASE app;
    pm::DisplayOptions display;
    display.kind = pm::DisplayKind::Headless;
    display.width = 640;
    display.height = 480;
    KVDATABASE* db = nullptr;
    long rc = InitWindowSystem(display);
    if (rc == 0) rc = KVDATABASE::Create(path.c_str(), "Demo", "");
    if (rc == 0) rc = KVDATABASE::Open(&db, path.c_str());
    KVTABLE* t = nullptr;
    if (rc == 0) rc = KVTABLE::New(&t, "Items", db);
    if (rc == 0) {
        t->AddColumn("Name", "", 1, 20, 0, 1, "", "", "", "");
        t->AddColumn("Price", "", 2, 0, 2, 1, "", "", "", "");
        t->AddColumn("Added", "", 3, 0, 0, 1, "", "", "", "");
        t->AddColumn("Notes", "", 1, 0, 0, 1, "", "", "", "");
        t->AddColumn("Photo", "", 4, 0, 0, 1, "", "", "", "");
        t->AddColumn("Code:", "", 1, 4, 0, 1, "", "", "", "");
        rc = t->Store();
        delete t;
    }
    formtest::MemSourceScope tables;
    formtest::MEMTABLE& m = tables.Table("Items");
    m.columns = {"Name", "Price", "Added", "Notes", "Photo", "Code:"};
    m.types = {DATATYPE_STRING, DATATYPE_NUMBER, DATATYPE_DATE, DATATYPE_STRING, DATATYPE_BINARY, DATATYPE_STRING};
    m.rows = {{"Oak desk", "249.5", "1994-03-01", "Solid oak, two drawers.", "", "D-01"},
              {"Pine shelf", "59", "1994-03-04", "Five shelves.", "", "S-12"}};
    m.versions = {0, 0};
    const bool report = argc > 2 && std::string(argv[2]) == "report";
    if (report) InstallFormKinds();
    KVFORM* form = nullptr;
    bool laidOut = false;
    if (rc == 0) rc = MakeNewForm(db, report ? 1 : 0, "Items", true, nullptr, &form, &laidOut);
    if (rc == 0) rc = report ? FormViews()->Preview(form) : form->Display();
    if (rc) std::fprintf(stderr, "quickform_demo: %s\n", GetErrorText());
    pm::ProcessPending(app.anchorBlock);
    int status = rc == 0 && argc > 1 && pm::SaveDesktopPng(argv[1]) ? 0 : 1;
    TermWindowSystem();
    if (db) {
        db->file.Close();
        delete db;
    }
    std::string cleanup = std::string("rm -rf ") + dir;
    (void)std::system(cleanup.c_str());
    return status;
}
