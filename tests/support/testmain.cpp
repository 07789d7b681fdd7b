// The main of every test executable: registers the main program's resources
// (the error messages among them), as the program does at start.
#include <gtest/gtest.h>

#include "resources/resources.h"

// fontconfig keeps the patterns of its caches as offsets rather than
// pointers, so LeakSanitizer cannot see that they are still held and reports
// them at exit; every stack through fontconfig is therefore not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    RegisterTabulystResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
