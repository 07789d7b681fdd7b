// forms_demo [OUT.png [FORM [continuous|find]]]: a form of the sample
// application (Customers unless named) over the sample's customers and
// orders, in its own view or the continuous one, or with its Find dialog
// open over it, for screenshots.  forms_demo OUT.png TABLE datasheet: the
// datasheet of a sample table over its dBASE file.  forms_demo OUT.png FORM
// spreadsheet [COLUMN [drop|check]]: the form in spreadsheet view, the
// current cell in the named column, its list dropped (Alt+Down) or its
// check box toggled (Space).  The rows come from an
// in-memory record source holding the sample's customers (the query
// layer's cursor is not connected to forms yet).  On the headless display
// the desktop goes to OUT.png; on X11 it runs until its window is closed.
// Layer: tests (demonstrations); calls forms, shell and platform/pm.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "data/db.h"
#include "forms/form.h"
#include "forms/datasheet.h"
#include "forms/query_source.h"
#include "foundation/combobox.h"
#include "platform/pm/pminput.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "resources/resources.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/forms/memsource.h"
#include "tests/forms/demo/demosample.h"
#include "tests/pm/demo/demorun.h"

int main(int argc, char* argv[]) {
    RegisterTabulystResources();
    std::string dir;
    KVSTRING path;
    if (!demo::MakeSample("forms_demo", &dir, path)) return 1;
    KVAPPBASE app;
    if (!demo::StartDisplay("forms_demo")) return 1;
    app.dropDownBitmap = app.ResourceBitmap(110);   // the combo boxes' arrow, as the program loads it
    formtest::MemSourceScope tables;
    formtest::MEMTABLE& t = tables.Table("Customers");
    t.columns = {"CustomerID", "Name", "City", "Phone"};
    t.types = {DATATYPE_NUMBER, DATATYPE_STRING, DATATYPE_STRING, DATATYPE_STRING};
    t.rows = {{"1", "Alder Books", "Boston", "617-555-0101"}, {"2", "Birchwood Crafts", "Chicago", "312-555-0147"},
              {"3", "Cedar Office Supply", "Boston", "617-555-0190"}};
    t.versions = {0, 0, 0};
    formtest::MEMTABLE& o = tables.Table("Orders");
    o.columns = {"OrderID", "CustomerID", "ProductID", "Quantity", "OrderDate"};
    o.types = {DATATYPE_NUMBER, DATATYPE_NUMBER, DATATYPE_NUMBER, DATATYPE_NUMBER, DATATYPE_DATE};
    o.rows = {{"1001", "1", "101", "10", "1994-03-01"}, {"1002", "1", "102", "2", "1994-03-04"},
              {"1003", "2", "103", "1", "1994-03-09"},  {"1004", "3", "104", "25", "1994-03-15"},
              {"1005", "1", "105", "6", "1994-03-22"},  {"1008", "3", "102", "12", "1994-04-19"}};
    o.versions = std::vector<int>(o.rows.size(), 0);
    KVDATABASE* db = nullptr;
    KVFORM* form = nullptr;
    long rc = KVDATABASE::Open(&db, path.Str());
    KVDBMGR manager;
    if (rc == 0 && argc > 3 && std::string(argv[3]) == "datasheet") {
        rc = manager.Init();
        SetRecordSourceOpener(OpenQueryRecordSource);
        if (rc == 0) rc = OpenTableDatasheet(db, argv[2]);
        if (rc) std::fprintf(stderr, "forms_demo: %s\n", GetErrorText());
        pm::ProcessPending(app.anchorBlock);
        const int shot = argc > 1 && pm::SaveDesktopPng(argv[1]) ? 0 : 1;
        TermWindowSystem();
        db->file.Close();
        delete db;
        std::string cleanup = std::string("rm -rf ") + dir;
        if (std::system(cleanup.c_str()) != 0) return 1;
        return rc ? 1 : shot;
    }
    if (rc == 0) rc = LoadFormObject(db, OBJECT_FORM, argc > 2 ? argv[2] : "Customers", &form);
    if (rc == 0 && argc > 3 && std::string(argv[3]) == "continuous") {
        form->view = FORM_VIEW_CONTINUOUS;
        form->height.Int(300);
    }
    const bool sheet = rc == 0 && argc > 3 && std::string(argv[3]) == "spreadsheet";
    if (sheet) {
        // Wide enough for most of the columns.
        form->view = FORM_VIEW_SPREADSHEET;
        form->width.Int(820);
        form->height.Int(300);
    }
    if (rc == 0) rc = form->Display();
    if (rc == 0 && sheet && argc > 4) {
        pm::ProcessPending(app.anchorBlock);
        rc = form->GotoControl(argv[4]);
        pm::ProcessPending(app.anchorBlock);
        const std::vector<KVFORMCTL*> columns = form->grid.Columns();
        KVFORMCTL* c = rc == 0 ? columns[static_cast<size_t>(form->grid.currentColumn)] : nullptr;
        const std::string action = argc > 5 ? argv[5] : "";
        HWND input = NULLHANDLE;
        if (c) {
            auto* combo = dynamic_cast<KVCOMBOBOX*>(c->GridWindow());
            input = combo ? combo->entry.hwnd : c->GridWindow()->hwnd;
        }
        if (input && (action == "drop" || action == "check")) {
            const USHORT vk = action == "drop" ? VK_DOWN : VK_SPACE;
            const USHORT shift = action == "drop" ? KC_ALT : 0;
            pm::SendMsg(input, WM_CHAR, pm::CharMsgMP1(KC_VIRTUALKEY | shift, 1, 0), pm::CharMsgMP2(action == "check" ? ' ' : 0, vk));
        }
    }
    if (rc) std::fprintf(stderr, "forms_demo: %s\n", GetErrorText());
    pm::ProcessPending(app.anchorBlock);
    const bool find = rc == 0 && argc > 3 && std::string(argv[3]) == "find";
    bool saved = false;
    if (find) {
        // The dialog is modal: the picture is taken while it shows.
        pm::SetDialogResponder([&](HWND dlg, ULONG) {
            pm::ProcessPending(app.anchorBlock);
            if (pm::QueryDisplayKind() == pm::DisplayKind::Headless) {
                saved = argc > 1 && pm::SaveDesktopPng(argv[1]);
                pm::SendMsg(dlg, WM_COMMAND, pm::MPFromShorts(DID_CANCEL, 0), 0);
            }
        });
        form->SetFindOptions("Birch", 1, 0, 1, 0);
        form->FindDialog();
        ClearError();
        pm::SetDialogResponder(nullptr);
    }
    const bool headless = pm::QueryDisplayKind() == pm::DisplayKind::Headless;
    int status = 0;
    if (headless) {
        status = find ? (saved ? 0 : 1) : argc > 1 && pm::SaveDesktopPng(argv[1]) ? 0 : 1;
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
