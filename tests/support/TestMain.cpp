// The entry point of every test program. Settings and data files go to a fresh folder per
// run, so no test ever touches the user's own (a test may still point them elsewhere).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TempDir home;
    setenv("QB_CONFIG_DIR", (home.Path() + "/config").c_str(), 1);
    setenv("QB_DATA_DIR", (home.Path() + "/data").c_str(), 1);
    return RUN_ALL_TESTS();
}
