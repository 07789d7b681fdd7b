// The main of every test executable: registers the main program's resources
// (the error messages among them), as the program does at start.
#include <gtest/gtest.h>

#include "resources/resources.h"

int main(int argc, char** argv) {
    RegisterTabulystResources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
