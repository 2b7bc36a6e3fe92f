// The tour: one numbered screenshot per step through every page, each group
// of steps in a game of its own (scripts/demo runs every case on its own and
// makes the contact sheet). 01-first-run.png is the shipped plug-in's, taken
// by scripts/demo itself; 12-windowed-before-resize.png and
// 13-windowed-resized.png are the windowed scene's.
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
  // The fourth page's button, the last, appears once the world is loaded.
  ASSERT_TRUE(waitForItem(lightingpage::pageButton));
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

// Every edit kept as the menu hides: the HUD of the pictures before, and the
// night typed into the lighting page.
TEST_F(HudTour, MenuHiddenWithTheNightAndTheHudKept) {
  startOnLap();
  letNightFall();
  pressKey(VK_INSERT);
  moveMouseTo(640, 200);
  moveLapTo(lateLapTime);
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn("##VellmarEd_Main") && windowDrawn("##HUD"); }))
      << "the menu did not hide, or the HUD went with it";
  shot("14-menu-hidden-hud-on.png");
}

// The menu key line at the end of the list, while a new key is chosen and a
// letter has just been refused.
TEST_F(TourCar, MenuKeyLine) {
  startGame(e2e::settingsDocument(false));
  ASSERT_NO_FATAL_FAILURE(waitForAddOn());
  ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000));
  click("Change");
  pressKey('A');
  ASSERT_TRUE(simgame::waitUntil([&] { return frameText().find("cannot be the menu key") != std::string::npos; }));
  moveMouseTo(900, 500);
  shot("15-menu-key.png");
}

// The camera's values copied, the camera swung round, then the copy pasted:
// it is stored for the current camera and applied at once.
TEST_F(CameraTour, PasteOnTheCameraPage) {
  openPage();
  e2e::setClipboardText("");
  click("Copy to clipboard");
  ASSERT_TRUE(simgame::waitUntil([] { return e2e::clipboardText().find("<InfoPreset>") != std::string::npos; }));
  swingTheCamera();
  click("Paste from clipboard");
  ASSERT_TRUE(simgame::waitUntil(
      [&] { return readSettingsFile().find("<InfoPreset>") != std::string::npos; }));
  moveMouseTo(1000, 600);
  shot("16-camera-paste.png");
}

// The car page with "Grip" loaded: the list marks it as the active preset;
// then the pointer rests on OOMass, whose tooltip explains it.
TEST_F(TourCar, TheActivePresetMarkedAndATooltip) {
  startGame(carpage::settingsWithPresets({
      {"Drift", 900.0f, 1.0f / 900.0f, {1.5f, -2.25f, 0.5f, 3.75f, -4.0f, 6.125f, -8.5f}},
      {"Grip", 1600.0f, 1.0f / 1600.0f, {-3.0f, 4.5f, 2.0f, -1.25f, 5.0f, 0.75f, 7.5f}},
  }));
  ASSERT_NO_FATAL_FAILURE(waitForAddOn());
  simgame::car::startRace();
  click(carpage::pageButton);
  ASSERT_TRUE(waitForItem("Mass"));
  choosePreset("Grip");
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'Grip'"));
  const std::optional<ProbeItem> list = chooser();
  ASSERT_TRUE(list);
  clickAt(*list);
  ASSERT_TRUE(waitForItem("Drift")) << "the list did not open";
  ASSERT_TRUE(simgame::waitUntil([&] { return frameText().find("Grip (active)") != std::string::npos; }));
  moveMouseTo(900, 500);
  shot("17-presets-list-active.png");

  click("Grip");  // the list closes
  const std::optional<ProbeItem> ooMass = findItem("OOMass");
  ASSERT_TRUE(ooMass);
  moveMouseTo((ooMass->minX + ooMass->maxX) / 2, (ooMass->minY + ooMass->maxY) / 2);
  ASSERT_TRUE(simgame::waitUntil([&] { return std::string(state().tooltip).find("One over the mass") == 0; }));
  shot("18-tooltip.png");
}

// The car page's key line with F6 just bound to "Next car preset", then F6
// with the menu hidden: the next preset is loaded and the note says which.
TEST_F(TourCar, PresetKeyLineThenItsNote) {
  startGame(carpage::settingsWithPresets({
      {"Drift", 900.0f, 1.0f / 900.0f, {1.5f, -2.25f, 0.5f, 3.75f, -4.0f, 6.125f, -8.5f}},
      {"Grip", 1600.0f, 1.0f / 1600.0f, {-3.0f, 4.5f, 2.0f, -1.25f, 5.0f, 0.75f, 7.5f}},
  }));
  ASSERT_NO_FATAL_FAILURE(waitForAddOn());
  simgame::car::startRace();
  click(carpage::pageButton);
  ASSERT_TRUE(waitForItem("Mass"));
  click("Change");
  pressKey(VK_F6);
  ASSERT_TRUE(simgame::waitUntil([&] { return frameText().find("Key for next car preset: F6") != std::string::npos; }));
  moveMouseTo(900, 500);
  shot("19-car-preset-key.png");

  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn("##VellmarEd_Main"); })) << "the menu is still drawn";
  pressKey(VK_F6);
  ASSERT_TRUE(simgame::waitUntil([&] { return frameText().find("Car preset: Drift") != std::string::npos; }));
  shot("20-car-preset-note.png");
}

// A value's right-click menu on the camera page, over the swung camera.
TEST_F(CameraTour, ResetMenuOnTheCameraPage) {
  openPage();
  swingTheCamera();
  const std::optional<ProbeItem> height = waitForItem("##CameraHeight");
  ASSERT_TRUE(height);
  rightClickAt(*height);
  ASSERT_TRUE(waitForItem("Reset this camera"));
  shot("21-reset-menu.png");
}

}  // namespace
