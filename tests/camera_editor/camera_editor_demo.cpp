// Demo scene: the camera editor's page with the advanced rows shown, on a
// camera whose stored preset was applied when it became current.
#include "camera_page.h"

namespace {

using camerapage::CameraPageTest;

TEST_F(CameraPageTest, CameraEditorWithAdvancedRowsAndAStoredPreset) {
  const camerapage::StoredCamera bumper = {
      "BUMPER", false, false, 20.0f, 2457,
      {{0.35f, 0.6f}, {-4.5f, 2.0f}, {-8.25f, -11.5f}, {72.5f, 80.0f}, {1.75f, 2.5f}, {6.0f, 8.0f}},
      {true, false},
      {true, true}};
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.clientHeight = 900;  // the page with every row is tall
  openPage(options, camerapage::settingsWithCameras({bumper}));
  click("Advanced options");
  ASSERT_TRUE(waitForItem("SELECTABLE[1]"));
  moveMouseTo(1000, 600);  // away from the menu, so no widget is hovered
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath("camera-editor.png")));
}

}  // namespace
