// Runs the demo scenes (one per test case; scripts/demo runs each on its own),
// and ends the process as the test programs do (process_end.h).
#include <gtest/gtest.h>

#include "process_end.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  e2e::endProcess(RUN_ALL_TESTS());
}
