// Demo scenes: the custom HUD over the car on its lap, once with gradients
// and once past the redline with the nitrous half burnt (the game's own
// gauges showing too), and the HUD's page.
#include "hud_fixture.h"
#include "lap.h"

namespace {

using namespace hudtest;

// A warm preset with gradients along every arc.
ProbeHud sunset() {
  ProbeHud hud = defaultHud();
  hud.drawGradients = true;
  hud.clearBackgroundColours = true;
  setColour(hud, normalBackground, {40, 40, 60, 120});
  setColour(hud, normalBackgroundEnd, {90, 60, 120, 120});
  setColour(hud, normalForeground, {255, 220, 90, 230});
  setColour(hud, normalForegroundEnd, {255, 120, 40, 230});
  setColour(hud, redBackground, {120, 20, 40, 110});
  setColour(hud, redBackgroundEnd, {200, 30, 60, 110});
  setColour(hud, redForeground, {255, 60, 60, 230});
  setColour(hud, redForegroundEnd, {255, 0, 120, 230});
  setColour(hud, needle, {255, 240, 200, 255});
  setColour(hud, nitrousBackground, {40, 20, 50, 255});
  setColour(hud, nitrousForeground, {90, 200, 255, 255});
  return hud;
}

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
    simgame::runOnGameThread([=] { simgame::lap::setLapTime(lapTime); });
    simgame::waitFrames(2);
    ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath(name)));
  }
};

TEST_F(HudDemo, HudWithGradientsOverTheMovingCar) {
  startScene(settingsWithHudPresets({{"Sunset", sunset()}}));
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
  startScene(settingsWithHudPresets({{"Sunset", sunset()}}));
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'Sunset'"));
  moveMouseTo(640, 690);
  simgame::runOnGameThread([] { simgame::lap::setLapTime(8.0f); });
  simgame::waitFrames(2);
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath("hud-page.png")));
}

}  // namespace
