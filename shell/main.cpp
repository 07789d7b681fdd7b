// The entry of the main program: the one place where the layers meet.  It
// registers the program's resources, gives the application object the
// data-source layer and the application-file module, plugs in the
// developer self-tests of the data layer and the form and report kinds
// with the sample's forms, and runs it on the X display.
// Layer: the program; calls shell, data, resources and platform/pm.
//
// The program needs a display: without DISPLAY (and without TBY_DISPLAY
// naming one of the window system's displays, as tests and scripts do) it
// says so and ends with status 1.
//
// Started without an argument it opens the sample application, which it
// makes in the user's data directory the first time (shell/sample.h); a
// sample that cannot be made is reported on the standard error and the
// program starts without an application file.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "data/datasources.h"
#include "data/db.h"
#include "data/eval.h"
#include "data/query.h"
#include "data/queryd.h"
#include "data/querykind.h"
#include "data/table.h"
#include "foundation/errors.h"
#include "forms/form.h"
#include "forms/formdesigner_tools.h"
#include "forms/query_source.h"
#include "platform/pm/pmsys.h"
#include "resources/resources.h"
#include "shell/database.h"
#include "shell/macro.h"
#include "shell/sample.h"
#include "shell/tabulyst.h"

namespace {

long RunTestEvaluate() {
    TestEvaluate();
    return 0;
}

long RunTestDBTiming() { return TestDBTiming(); }

// Macro rows are evaluated by the data layer's evaluator.
long EvaluateMacroRow(const char* text, KVSTRING& result, long& type, void* context, MacroResolver resolver) {
    return Evaluate(text, result, type, context, resolver, 0);
}

} // namespace

int main(int argc, char* argv[]) {
    RegisterTabulystResources();
    pm::DisplayOptions display;
    if (!std::getenv("TBY_DISPLAY")) {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) {
            std::fputs("Tabulyst needs an X display: DISPLAY is not set.\n", stderr);
            return 1;
        }
        display.kind = pm::DisplayKind::X11;
    }
    SetDeveloperTest(107, RunTestEvaluate);
    SetDeveloperTest(108, RunTestDBTiming);
    SetDeveloperTest(106, TestTable);
    RegisterTableKind();
    RegisterQueryDesigner();
    RegisterQueryKind();
    SetMacroEvaluator(EvaluateMacroRow);
    InstallFormKinds();
    InstallDesignToolWindows();
    SetSampleObjectMaker(AddSampleForms);
    try {
        // Without a file named, the sample application.
        KVSTRING sample;
        char* sampleArgs[3] = {argc > 0 ? argv[0] : nullptr, nullptr, nullptr};
        if (argc <= 1) {
            KVSTRING directory;
            if (SampleDirectory(directory) == 0 && CreateSampleApplication(directory.Str(), sample) == 0) {
                sampleArgs[1] = const_cast<char*>(sample.Str());
                argc = 2;
                argv = sampleArgs;
            } else {
                std::fprintf(stderr, "Tabulyst could not make the sample application: %s\n", GetErrorText());
                ClearError();
            }
        }
        KVDBSOURCES dataSources;
        KVDATABASEFILES files;
        // List boxes read tables, queries and select statements of the
        // current application file through queries.
        KVQUERYROWHOST rowSources;
        SetRowSourceHost(&rowSources);
        // Forms read and write their records through queries too.
        SetRecordSourceOpener(OpenQueryRecordSource);
        int status = RunTabulyst(argc, argv, &dataSources, &files, display);
        SetRecordSourceOpener(nullptr);
        SetRowSourceHost(nullptr);
        if (status != 0 && GetErrorCode() != 0) std::fprintf(stderr, "Tabulyst could not start: %s\n", GetErrorText());
        return status;
    } catch (const std::bad_alloc&) {
        std::fputs("Out of memory!\n", stderr);
        return 1;
    }
}
