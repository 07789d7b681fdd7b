// forms_demo [OUT.png]: the sample application's Customers form in form
// view over the sample's customers, for screenshots.  The rows come from an
// in-memory record source holding the sample's customers (the query
// layer's cursor is not connected to forms yet).  On the headless display
// the desktop goes to OUT.png; on X11 it runs until its window is closed.
// Layer: tests (demonstrations); calls forms, shell and platform/pm.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "resources/resources.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/forms/memsource.h"
#include "tests/pm/demo/demorun.h"

int main(int argc, char* argv[]) {
    RegisterTabulystResources();
    char dir[] = "/tmp/forms_demo_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    SetSampleObjectMaker(AddSampleForms);
    KVSTRING path;
    if (CreateSampleApplication(dir, path) != 0) {
        std::fprintf(stderr, "forms_demo: %s\n", GetErrorText());
        return 1;
    }
    KVAPPBASE app;
    pm::DisplayOptions display;
    display.kind = std::getenv("DISPLAY") ? pm::DisplayKind::X11 : pm::DisplayKind::Headless;
    display.width = 800;
    display.height = 600;
    if (InitWindowSystem(display) != 0) {
        std::fprintf(stderr, "forms_demo: %s\n", GetErrorText());
        return 1;
    }
    formtest::MemSourceScope tables;
    formtest::MEMTABLE& t = tables.Table("Customers");
    t.columns = {"CustomerID", "Name", "City", "Phone"};
    t.types = {DATATYPE_NUMBER, DATATYPE_STRING, DATATYPE_STRING, DATATYPE_STRING};
    t.rows = {{"1", "Alder Books", "Boston", "617-555-0101"}, {"2", "Birchwood Crafts", "Chicago", "312-555-0147"},
              {"3", "Cedar Office Supply", "Boston", "617-555-0190"}};
    t.versions = {0, 0, 0};
    KVDATABASE* db = nullptr;
    KVFORM* form = nullptr;
    long rc = KVDATABASE::Open(&db, path.Str());
    if (rc == 0) rc = LoadFormObject(db, OBJECT_FORM, "Customers", &form);
    if (rc == 0) rc = form->Display();
    if (rc == 0 && argc > 2 && std::string(argv[2]) == "next") {
        form->NextRecord();
    }
    if (rc) std::fprintf(stderr, "forms_demo: %s\n", GetErrorText());
    pm::ProcessPending(app.anchorBlock);
    const bool headless = pm::QueryDisplayKind() == pm::DisplayKind::Headless;
    int status = 0;
    if (headless) {
        status = argc > 1 && pm::SaveDesktopPng(argv[1]) ? 0 : 1;
    } else {
        pm::RunMessageLoop(app.anchorBlock);
    }
    TermWindowSystem();
    if (db) {
        db->file.Close();
        delete db;
    }
    std::string cleanup = std::string("rm -rf ") + dir;
    (void)std::system(cleanup.c_str());
    return rc ? 1 : status;
}
