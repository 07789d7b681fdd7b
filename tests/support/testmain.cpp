// The main of every test executable.
#include <gtest/gtest.h>

// fontconfig keeps the patterns of its caches as offsets rather than
// pointers, so LeakSanitizer cannot see that they are still held and reports
// them at exit; every stack through fontconfig is therefore not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
