// Demo scene: the car configurator's page with its presets and the HUD on, at
// every size players run, one picture each (size-N-WxH.png); scripts/demo
// puts them side by side in sizes.png.
#include "screen_sizes_fixture.h"

namespace {

using namespace screensizes;

class SizesDemo : public ScreenSizeTest, public ::testing::WithParamInterface<int> {};

TEST_P(SizesDemo, CarPageAndHud) {
  const Size size = playerSizes[GetParam()];
  ASSERT_NO_FATAL_FAILURE(startAt(size));
  ASSERT_NO_FATAL_FAILURE(openPage(pages[0]));
  ASSERT_TRUE(waitForItem("Delete"));
  // The pointer away from the menu and the HUD, so that nothing is hovered.
  moveMouseTo(float(size.width) * 0.6f, float(size.height) * 0.3f);
  ASSERT_TRUE(simgame::waitUntil([&] { return findItem("#WINDOW", "##HUD").has_value(); }));
  const std::string name = "size-" + std::to_string(GetParam() + 1) + "-" + sizeName(size) + ".png";
  ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath(name)));
}

INSTANTIATE_TEST_SUITE_P(PlayerSizes, SizesDemo, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return sizeName(playerSizes[info.param]); });

}  // namespace
