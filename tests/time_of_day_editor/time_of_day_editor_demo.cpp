// Demo scenes: the scene under two lightings edited through the time of day
// and lighting editor's page, the page open beside it.
#include "lighting_page.h"

namespace {

using lightingpage::LightingPageTest;

// The page's colour rows, counted from 0.
constexpr int diffuseRow = 1, ambientRow = 2, fogHazeRow = 3, skyRow = 4;

TEST_F(LightingPageTest, TimeOfDayNightFallsOverTheDusk) {
  openLightingPage();
  // The record the game renders with is the one selected at start.
  setColour(skyRow, 6, 10, 34);
  setColour(fogHazeRow, 34, 40, 78);
  setColour(ambientRow, 26, 30, 60);
  setColour(diffuseRow, 40, 46, 90);
  moveMouseTo(1000, 600);  // away from the menu, so no widget is hovered
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath("time-of-day-night.png")));
}

TEST_F(LightingPageTest, TimeOfDayDawnMadeActiveAndWarmed) {
  openLightingPage();
  chooseLighting(lightingpage::nameOfSet(0));
  click("Set active");
  setColour(skyRow, 118, 92, 168);
  setColour(fogHazeRow, 255, 158, 96);
  setColour(diffuseRow, 230, 170, 120);
  moveMouseTo(1000, 600);
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath("time-of-day-dawn.png")));
}

}  // namespace
