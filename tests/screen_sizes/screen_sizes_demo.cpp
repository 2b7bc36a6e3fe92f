// Demo scene: the car configurator's page with its presets and the HUD on, at
// every size players run, one picture each (size-N-WxH.png); scripts/demo
// puts them side by side in sizes.png.
#include "screen_sizes_fixture.h"

namespace {

using namespace screensizes;

class SizesDemo : public ScreenSizeTest {
 protected:
  void shoot(int index) {
    const Size size = playerSizes[index];
    ASSERT_NO_FATAL_FAILURE(startAt(size));
    ASSERT_NO_FATAL_FAILURE(openPage(pages[0]));
    ASSERT_TRUE(waitForItem("Delete"));
    // The pointer away from the menu and the HUD, so that nothing is hovered.
    moveMouseTo(float(size.width) * 0.6f, float(size.height) * 0.3f);
    ASSERT_TRUE(simgame::waitUntil([&] { return findItem("#WINDOW", "##HUD").has_value(); }));
    const std::string name = "size-" + std::to_string(index + 1) + "-" + sizeName(size) + ".png";
    ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath(name)));
  }
};

// One scene per size (scripts/demo names each scene's log after it).
TEST_F(SizesDemo, At800x600) { shoot(0); }
TEST_F(SizesDemo, At1024x768) { shoot(1); }
TEST_F(SizesDemo, At1280x720) { shoot(2); }
TEST_F(SizesDemo, At1920x1080) { shoot(3); }
TEST_F(SizesDemo, At2560x1440) { shoot(4); }
TEST_F(SizesDemo, At3840x2160) { shoot(5); }
TEST_F(SizesDemo, At3440x1440) { shoot(6); }

}  // namespace
