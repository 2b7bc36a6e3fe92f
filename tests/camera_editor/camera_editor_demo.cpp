// Demo scene: the camera editor's page with the advanced rows shown, on a
// camera whose stored preset was applied when it became current.
#include "camera_page.h"

namespace {

using camerapage::CameraPageTest;

TEST_F(CameraPageTest, CameraEditorWithAdvancedRowsAndAStoredPreset) {
  GTEST_SKIP() << "not yet";
}

}  // namespace
