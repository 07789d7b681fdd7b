// report_demo [OUT.png [COMMAND...]]: the print preview of the sample
// application's "Orders by customer" report over forty orders held in
// memory (the query layer's cursor is not connected to reports yet).  Each
// COMMAND (first, prev, next, last, down, print, setup) is given to the
// preview in turn; setup shows Print Setup over it (headless: the desktop
// with the dialog goes to OUT.png).
// On the headless display the desktop goes to OUT.png; on X11 it runs until
// its window is closed.  Layer: tests (demonstrations); calls forms, shell
// and platform/pm.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "foundation/appbase.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/preview.h"
#include "platform/pm/dialog.h"
#include "platform/pm/pmpaint.h"
#include "platform/pm/pmqueue.h"
#include "platform/pm/pmsys.h"
#include "resources/resources.h"
#include "shell/database.h"
#include "shell/function.h"
#include "shell/sample.h"
#include "tests/forms/demo/demosample.h"
#include "tests/forms/memsource.h"

int main(int argc, char* argv[]) {
    RegisterTabulystResources();
    RegisterBuiltinFunctions();
    char dir[] = "/tmp/report_demo_XXXXXX";
    if (!mkdtemp(dir)) return 1;
    setenv("TABULYST_USER_PROFILE", (std::string(dir) + "/user.ini").c_str(), 1);
    SetSampleObjectMaker(AddSampleForms);
    KVSTRING path;
    if (CreateSampleApplication(dir, path) != 0) {
        std::fprintf(stderr, "report_demo: %s\n", GetErrorText());
        return 1;
    }
    KVAPPBASE app;
    if (!demo::StartDisplay("report_demo")) return 1;
    formtest::MEMTABLE orders;
    orders.columns = {"OrderID", "CustomerID", "OrderDate", "ProductID", "Quantity"};
    orders.types = {DATATYPE_NUMBER, DATATYPE_NUMBER, DATATYPE_STRING, DATATYPE_NUMBER, DATATYPE_NUMBER};
    for (int i = 0; i < 40; ++i)
        orders.rows.push_back({std::to_string(1001 + i), std::to_string(1 + i / 8),
                               "2026-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10),
                               std::to_string(10 + i % 7), std::to_string(1 + (i * 7) % 11)});
    orders.versions.assign(orders.rows.size(), 0);
    formtest::MemSource source(&orders);
    source.Open();
    KVDATABASE* db = nullptr;
    KVFORM* report = nullptr;
    KVPREVIEWWINDOW* preview = nullptr;
    bool shotTaken = false;
    long rc = KVDATABASE::Open(&db, path.Str());
    if (rc == 0) rc = LoadFormObject(db, OBJECT_REPORT, "Orders by customer", &report);
    if (rc == 0) rc = report->print.queueName.Str(PDF_QUEUE_NAME);
    // The page footer shows the page number (the sample's date function is
    // not among the built-in functions).
    KVFORMCTL* printed = nullptr;
    if (rc == 0) rc = report->FindControl(&printed, "Printed");
    if (rc == 0) rc = printed->source.Str("=\"Page \" & [page]");
    if (rc == 0) rc = printed->format.Str("");
    if (rc == 0) rc = KVPREVIEWWINDOW::Open(report, &source, HWND_DESKTOP, &preview);
    const std::map<std::string, unsigned short> commands = {{"first", PREVIEW_CMD_FIRST},
                                                            {"prev", PREVIEW_CMD_PREVIOUS},
                                                            {"next", PREVIEW_CMD_NEXT},
                                                            {"last", PREVIEW_CMD_LAST},
                                                            {"down", PREVIEW_CMD_PAGEDOWN}};
    for (int i = 2; rc == 0 && i < argc; ++i) {
        if (commands.count(argv[i])) preview->SendMsg(WM_COMMAND, pm::MPFromShorts(commands.at(argv[i]), 0), 0);
        // The Print dialog over the preview (on X11 it waits for an answer).
        if (std::string(argv[i]) == "print") PrintForm(report, 1);
        if (std::string(argv[i]) == "setup") {
            if (std::getenv("DISPLAY") == nullptr)
                pm::SetDialogResponder([&](HWND dlg, ULONG) {
                    pm::ProcessPending(app.anchorBlock);
                    shotTaken = pm::SaveDesktopPng(argv[1]);
                    pm::DismissDialog(dlg, DID_CANCEL);
                });
            preview->SendMsg(WM_COMMAND, pm::MPFromShorts(PREVIEW_CMD_SETUP, 0), 0);
            pm::SetDialogResponder(nullptr);
            std::printf("setup shown%s\n", shotTaken ? " (saved)" : "");
        }
    }
    if (rc) std::fprintf(stderr, "report_demo: %s\n", GetErrorText());
    if (preview) std::printf("page %ld%s\n", preview->CurrentPage(), preview->LastPage() ? " (last)" : "");
    pm::ProcessPending(app.anchorBlock);
    const bool headless = pm::QueryDisplayKind() == pm::DisplayKind::Headless;
    int status = 0;
    if (headless) {
        status = argc > 1 && (shotTaken || pm::SaveDesktopPng(argv[1])) ? 0 : 1;
    } else {
        pm::RunMessageLoop(app.anchorBlock);
    }
    TermWindowSystem();
    delete report;
    if (db) {
        db->file.Close();
        delete db;
    }
    std::string cleanup = std::string("rm -rf ") + dir;
    (void)std::system(cleanup.c_str());
    return rc ? 1 : status;
}
