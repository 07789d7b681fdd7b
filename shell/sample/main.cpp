// tabulyst-sample DIRECTORY: makes the sample application in DIRECTORY
// (unless it is there already) and prints the path of its SAMPLE.TBY; the
// failure's message goes to the standard error.  The program itself makes
// the sample in the user's data directory; this tool makes it anywhere
// (for a test, a demonstration, a shared directory).  Layer: a program over
// shell and forms (the sample's forms and report).
#include <cstdio>

#include "foundation/errors.h"
#include "forms/form.h"
#include "resources/resources.h"
#include "shell/sample.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tabulyst-sample DIRECTORY\n");
        return 2;
    }
    RegisterTabulystResources();
    SetSampleObjectMaker(AddSampleForms);
    KVSTRING path;
    if (CreateSampleApplication(argv[1], path) != 0) {
        std::fprintf(stderr, "tabulyst-sample: %s\n", GetErrorText());
        return 1;
    }
    std::printf("%s\n", path.Str());
    return 0;
}
