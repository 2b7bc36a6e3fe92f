// The main of the Windows test programs: runs the cases, then ends the
// process with their result once every line of output is out.
#include <gtest/gtest.h>

#include "process_end.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  e2e::endProcess(RUN_ALL_TESTS());
}
