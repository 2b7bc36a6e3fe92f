// Demo scenes: the custom HUD over the car on its lap, once with gradients
// and once past the redline with the nitrous half burnt (the game's own
// gauges showing too), and the HUD's page.
#include "hud_fixture.h"
#include "lap.h"

namespace {

using namespace hudtest;

class HudDemo : public HudTest {
 protected:
  // Starts the car on its lap, opens the HUD's page, switches the HUD on and
  // drags it to the lower right.
  void startScene(const std::optional<std::string>& settings = std::nullopt) {
    startHud(1280, true, settings);
    click("Custom HUD");
    ASSERT_TRUE(waitForItem("Enabled"));
    click("Enabled");
    moveHudWindow(960, 400);
  }
  // Hides the menu, moves the lap to `lapTime` and takes the picture.
  void shootAt(float lapTime, const std::string& name) {
    pressKey(VK_INSERT);
    moveMouseTo(640, 200);
    simgame::runBeforeNextFrame([=] { simgame::lap::setLapTime(lapTime); });
    ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath(name)));
  }
};

TEST_F(HudDemo, HudWithGradientsOverTheMovingCar) {
  startScene(settingsWithHudPresets({{"Sunset", sunsetHud()}}));
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'Sunset'"));
  shootAt(4.5f, "hud-gradients.png");  // second gear, the tank still full
}

TEST_F(HudDemo, HudAboveTheRedlineWithNitrousHalfFull) {
  startScene();
  click("Let game draw gauges too");
  shootAt(11.0f, "hud-redline.png");  // the shift into fourth, half the nitrous burnt
}

TEST_F(HudDemo, HudPage) {
  startScene(settingsWithHudPresets({{"Sunset", sunsetHud()}}));
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'Sunset'"));
  moveMouseTo(640, 690);
  simgame::runBeforeNextFrame([] { simgame::lap::setLapTime(8.0f); });
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath("hud-page.png")));
}

}  // namespace
