// Demo scene: the game in a window of 800 x 600 that the player resizes to
// 1280 x 720 (a step of the tour, a picture of each size); the game renders
// at the new client size and the menu is drawn at it.
#include <cmath>

#include "game_test.h"

namespace {

using e2e::GameTest;

TEST_F(GameTest, WindowResizedTo1280x720) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.clientWidth = 800;
  options.clientHeight = 600;
  // The README's gallery compares this picture with its copy: the car, the
  // lap and the day stand still from the start, so the two sizes show the
  // same moment whatever the machine's speed.
  options.stillWorld = true;
  startGame(options, e2e::settingsDocument(false));
  ASSERT_NO_FATAL_FAILURE(waitForAddOn());
  // The fourth page's button, the last, appears once the world is loaded.
  ASSERT_TRUE(waitForItem("Time of day and lighting editor"));
  moveMouseTo(700, 500);  // away from the menu, so no widget is hovered
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath("12-windowed-before-resize.png")));

  simgame::runOnGameThread([] {
    HWND window = simgame::window();
    RECT frame = {0, 0, 1280, 720};
    AdjustWindowRect(&frame, GetWindowLongA(window, GWL_STYLE), FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
  ASSERT_TRUE(simgame::waitUntil([] { return simgame::resetCount() == 1; })) << "the game resets at the new size";
  ASSERT_TRUE(waitForItem("Car Configurator"));
  // Once the new size has settled, the menu's text is rasterised anew at the
  // size it is drawn at (21 px by the wider window's scale): the picture shows
  // it as the player then sees it, however fast the machine got there.
  ASSERT_TRUE(simgame::waitUntil([&] {
    const ProbeState s = state();
    return s.fontScales[0] > 0.6f && std::fabs(s.fontBakedSizes[0] - 21.0f * s.fontScales[0]) < 0.01f;
  })) << "the menu's text was not rasterised for the new size";
  moveMouseTo(1100, 600);  // away from the menu, so no widget is hovered
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath("13-windowed-resized.png")));
}

}  // namespace
