// The Windows tests' entry: the UI thread and the toolkit are started as the program starts
// them, so every test runs where the program's code runs.

#include "syslib/windows_runtime.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    return RUN_ALL_TESTS();
}
