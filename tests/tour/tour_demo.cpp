// The tour: one numbered screenshot per step through every page, each group
// of steps in a game of its own (scripts/demo runs every case on its own and
// makes the contact sheet). 01-first-run.png is the shipped plug-in's, taken
// by scripts/demo itself; 12-windowed-resized.png is the windowed scene's.
#include "car_page.h"
#include "lap.h"
#include "tour_steps.h"

namespace {

using namespace tour;

void shot(const std::string& name) { ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath(name))); }

class TourCar : public carpage::CarPageTest {};

TEST_F(TourCar, MenuThenCarPage) {
  startGame(carpage::settingsWithPresets({
      {"Drift", 900.0f, 1.0f / 900.0f, {1.5f, -2.25f, 0.5f, 3.75f, -4.0f, 6.125f, -8.5f}},
      {"Grip", 1600.0f, 1.0f / 1600.0f, {-3.0f, 4.5f, 2.0f, -1.25f, 5.0f, 0.75f, 7.5f}},
  }));
  ASSERT_NO_FATAL_FAILURE(waitForAddOn());
  simgame::car::startRace();
  // The menu complete: its last page's button comes once the world has loaded.
  ASSERT_TRUE(waitForItem("Time of day and lighting editor"));
  moveMouseTo(900, 500);  // away from the menu, so no widget is hovered
  shot("02-menu.png");

  click(carpage::pageButton);
  ASSERT_TRUE(waitForItem("Mass"));
  choosePreset("Grip");
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'Grip'"));
  moveMouseTo(900, 500);
  shot("03-car-page.png");
}

TEST_F(CameraTour, CameraBeforeAndAfter) {
  openPage();
  moveMouseTo(1000, 600);
  shot("04-camera-page.png");
  pressKey(VK_INSERT);  // the menu hides, the whole picture shows
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn("##VellmarEd_Main"); })) << "the menu is still drawn";
  shot("05-camera-before.png");
  pressKey(VK_INSERT);
  ASSERT_TRUE(waitForItem("Save Preset"));
  swingTheCamera();
  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn("##VellmarEd_Main"); })) << "the menu is still drawn";
  shot("06-camera-after.png");
}

TEST_F(LightingTour, LightingBeforeAndAfter) {
  openLightingPage();
  moveMouseTo(1000, 600);
  shot("07-lighting-before.png");
  letNightFall();
  shot("08-lighting-after.png");
}

TEST_F(HudTour, HudPageThenTwoMomentsOfTheLap) {
  startOnLap();
  moveLapTo(8.0f);
  moveMouseTo(640, 690);
  shot("09-hud-page.png");

  pressKey(VK_INSERT);  // the menu hides; the HUD stays
  moveMouseTo(640, 200);
  moveLapTo(earlyLapTime);
  shot("10-hud-at-speed-gradients.png");
  moveLapTo(lateLapTime);
  shot("11-hud-later-in-the-lap.png");
}

// Every edit kept: the night's lighting, then the HUD switched on, and the
// menu hidden.
TEST_F(LightingTour, MenuHiddenWithTheHudOn) {
  openLightingPage();
  letNightFall();
  click("< Back");
  click("Custom HUD");
  ASSERT_TRUE(waitForItem("Enabled"));
  click("Enabled");
  simgame::runOnGameThread([] {  // the car on its lap, so the HUD has something to show
    simgame::lap::setDriving(true);
    simgame::lap::setLapTime(9.0f);
  });
  pressKey(VK_INSERT);
  moveMouseTo(640, 200);
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn("##VellmarEd_Main") && windowDrawn("##HUD"); }));
  shot("13-menu-hidden-hud-on.png");
}

}  // namespace
