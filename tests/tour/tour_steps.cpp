/*
 * Plays the tour's edits through the pages' own widgets: the fixtures type values, click and move
 * the mouse, and shoot turns a frame into a Picture. HudTour depends on order, since startOnLap
 * leaves the HUD's page open and letNightFall begins by going back from it.
 */
#include "tour_steps.h"

#include "lap.h"

namespace tour {

std::optional<Picture> shoot(const std::string& path) {
  if (!simgame::screenshot(path)) {
    ADD_FAILURE() << "no screenshot was written to " << path;
    return std::nullopt;
  }
  std::optional<Picture> picture = loadPicture(path);
  if (!picture) ADD_FAILURE() << "the screenshot " << path << " cannot be read";
  return picture;
}

void CameraTour::swingTheCamera() {
  // These strings repeat swungCamera from the header (30, -11, 3.5, 80) and are not derived from
  // it, so both have to change together.
  setSlider("##CameraHorizontalAngle", "30");
  setSlider("##CameraDistance", "-11");
  setSlider("##CameraHeight", "3.5");
  setSlider("##CameraFOV", "80");
  moveMouseTo(1000, 600);  // away from the menu, so no widget is hovered
}

void LightingTour::letNightFall() {
  for (const TypedColour& colour : nightColours) {
    setColour(colour.row, colour.red, colour.green, colour.blue);
    // A fatal gtest failure returns only from the function it occurs in, so the loop has to look
    // for one before typing the next row.
    if (HasFatalFailure()) return;
  }
  moveMouseTo(1000, 600);  // away from the menu, so no widget is hovered
}

ProbeHud tourHud() {
  ProbeHud hud = hudtest::sunsetHud();
  hudtest::setColour(hud, hudtest::needle, {needleColour.r, needleColour.g, needleColour.b, 255});
  hudtest::setColour(hud, hudtest::nitrousForeground, {nitrousColour.r, nitrousColour.g, nitrousColour.b, 255});
  return hud;
}

void HudTour::startOnLap() {
  startHud(1280, true, hudtest::settingsWithHudPresets({{"Tour", tourHud()}}));
  click("Custom HUD");
  ASSERT_TRUE(waitForItem("Enabled")) << "the HUD's page did not open";
  click("Enabled");
  moveHudWindow(960, 400);
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'Tour'")) << "the preset was not loaded";
  ASSERT_TRUE(hud().isHUDEnabled);
}

void HudTour::letNightFall() {
  click("< Back");
  click(lightingpage::pageButton);
  ASSERT_TRUE(waitForItem("##ToDValue")) << "the lighting page did not open";
  for (const TypedColour& colour : nightColours) {
    const int values[3] = {colour.red, colour.green, colour.blue};
    for (int c = 0; c < 3; ++c) {
      const std::optional<ProbeItem> field = lightingpage::colourFields(items(), colour.row)[c];
      ASSERT_TRUE(field) << "no colour row " << colour.row;
      ctrlClickAt(*field);
      typeText(std::to_string(values[c]));
      pressKey(VK_RETURN);
    }
  }
}

void HudTour::moveLapTo(float lapTime) {
  simgame::runBeforeNextFrame([=] { simgame::lap::setLapTime(lapTime); });
}

Region HudTour::hudRegion() {
  const std::optional<ProbeItem> window = findItem("#WINDOW", "##HUD");
  EXPECT_TRUE(window) << "no \"##HUD\" window";
  if (!window) return {0, 0, 0, 0};
  // The far edges are truncated and then moved one on, so a partly covered last pixel is included:
  // a maxX of 1200.4 gives 1201.
  return {int(window->minX), int(window->minY), int(window->maxX) + 1, int(window->maxY) + 1};
}

}  // namespace tour
