// Demo scene: the car configurator's page with a stored preset loaded and
// active, its values on the sliders.
#include "car_page.h"

namespace {

using carpage::CarPageTest;

TEST_F(CarPageTest, CarConfiguratorWithAPresetActive) {
  openPage(carpage::settingsWithPresets({
      {"Drift", 900.0f, 1.0f / 900.0f, {1.5f, -2.25f, 0.5f, 3.75f, -4.0f, 6.125f, -8.5f}},
      {"Grip", 1600.0f, 1.0f / 1600.0f, {-3.0f, 4.5f, 2.0f, -1.25f, 5.0f, 0.75f, 7.5f}},
  }));
  choosePreset("Grip");
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'Grip'"));
  moveMouseTo(900, 500);  // away from the menu, so no widget is hovered
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath("car-configurator.png")));
}

}  // namespace
