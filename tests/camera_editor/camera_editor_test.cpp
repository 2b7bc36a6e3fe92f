#include "camera_page.h"

namespace {
using camerapage::CameraPageTest;

TEST_F(CameraPageTest, Probe) {
  openPage();
  simgame::waitFrames(3);
  printf("[%s]\n", frameText().c_str());
  for (auto& i : items()) printf("%s | %s\n", i.label, i.window);
}
}
