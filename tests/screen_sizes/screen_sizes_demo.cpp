// Demo scene: every page of the menu with the HUD on, at every size players
// run, one picture per page and size (size-N-WxH-P-page.png); scripts/demo
// puts them in sizes.png, a row per size. The camera page shows its advanced
// rows, its tallest form.
#include <cctype>

#include "screen_sizes_fixture.h"

namespace {

using namespace screensizes;

// "Time of day and lighting editor" -> "time-of-day-and-lighting-editor".
std::string fileWord(const char* label) {
  std::string word;
  for (const char* c = label; *c != '\0'; ++c)
    word += std::isalnum(static_cast<unsigned char>(*c)) ? char(std::tolower(static_cast<unsigned char>(*c))) : '-';
  return word;
}

class SizesDemo : public ScreenSizeTest {
 protected:
  void shoot(int index) {
    const Size size = playerSizes[index];
    ASSERT_NO_FATAL_FAILURE(startAt(size));
    // The HUD as a player first switches it on: its default colours.
    ProbeHud hud = hudtest::defaultHud();
    hud.isHUDEnabled = true;
    setHud(hud);
    for (int p = 0; p < 4; ++p) {
      const Page& page = pages[p];
      ASSERT_NO_FATAL_FAILURE(openPage(page));
      if (page.hasPresets) {
        ASSERT_TRUE(waitForItem("Delete")) << page.button;
      }
      if (std::string(page.marker) == "Advanced options") {
        click("Advanced options");
        ASSERT_TRUE(waitForItem("TILTING[1]")) << "the advanced rows did not open";
      }
      // The pointer away from the menu and the HUD, so that nothing is hovered.
      moveMouseTo(float(size.width) * 0.6f, float(size.height) * 0.3f);
      ASSERT_TRUE(simgame::waitUntil([&] { return findItem("#WINDOW", "##HUD").has_value(); }));
      const std::string name = "size-" + std::to_string(index + 1) + "-" + sizeName(size) + "-" +
                               std::to_string(p + 1) + "-" + fileWord(page.button) + ".png";
      ASSERT_TRUE(simgame::screenshot(e2e::demoScreenshotPath(name))) << name;
    }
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
