#include "screen_sizes_fixture.h"

#include "car_page.h"
#include "player_car.h"

namespace screensizes {

// The demo picks sizes by index and numbers its pictures from it, so the order matters.
const Size playerSizes[7] = {{800, 600},   {1024, 768},  {1280, 720},  {1920, 1080},
                             {2560, 1440}, {3840, 2160}, {3440, 1440}};

// Tests compare the marker "Advanced options" to recognise the camera page, and take pages[0] as
// one with presets.
const Page pages[4] = {{"Car Configurator", "Mass", true},
                       {"Camera Editor", "Advanced options", false},
                       {"Custom HUD", "Enabled", true},
                       {"Time of day and lighting editor", "##ToDValue", false}};

std::string sizeName(const Size& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

Rect rectOf(const ProbeItem& item) { return {item.minX, item.minY, item.maxX, item.maxY}; }

// The slack applies to each edge: at 0.5, an item ending at 800.4 still fits a display 800 wide.
bool inside(const Rect& inner, const Rect& outer, float slack) {
  return inner.minX >= outer.minX - slack && inner.minY >= outer.minY - slack && inner.maxX <= outer.maxX + slack &&
         inner.maxY <= outer.maxY + slack;
}

void ScreenSizeTest::startAt(const Size& size, bool firstRun, const Size& backBuffer) {
  std::string settings = carpage::settingsWithPresets({{"Grip", 1600.0f, 1.0f / 1600.0f, {1, 2, 3, 4, 5, 6, 7}}});
  const std::string hudPresets = e2e::textBetween(hudtest::settingsWithHudPresets({{"Night", hudtest::sunsetHud()}}),
                                                  "<HUDColourPresets>", "</HUDColourPresets>");
  const std::string empty = "<HUDColourPresets/>";
  settings.replace(settings.find(empty), empty.size(), "<HUDColourPresets>" + hudPresets + "</HUDColourPresets>");
  if (firstRun) {
    const std::string flag = "<isFirstTimeUser>false<";
    settings.replace(settings.find(flag), flag.size(), "<isFirstTimeUser>true<");
  }
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.clientWidth = size.width;
  options.clientHeight = size.height;
  options.backBufferWidth = backBuffer.width;
  options.backBufferHeight = backBuffer.height;
  startGame(options, settings);
  ASSERT_NO_FATAL_FAILURE(waitForAddOn());
  ASSERT_NO_FATAL_FAILURE(startHudProbes());
  simgame::car::startRace();
  setHud(hudtest::distinctHud());
  setEngine(5000, 900, 7000);
}

void ScreenSizeTest::openPage(const Page& page) {
  // A page's button that is not drawn means another page is open, so go back to the list first.
  if (!findItem(page.button)) click("< Back");
  click(page.button);
  ASSERT_TRUE(waitForItem(page.marker)) << page.button << " did not open";
}

Rect ScreenSizeTest::display() {
  RECT client = {};
  GetClientRect(simgame::window(), &client);
  return {0.0f, 0.0f, float(client.right), float(client.bottom)};
}

std::optional<Rect> ScreenSizeTest::windowRect(const std::string& window) {
  const std::optional<ProbeItem> item = findItem("#WINDOW", window);
  if (!item) return std::nullopt;
  return rectOf(*item);
}

void ScreenSizeTest::resizeClient(int width, int height) {
  // Read before resizing, so that a reset which happens at once still counts in the wait below.
  const int resetsBefore = simgame::resetCount();
  simgame::runOnGameThread([=] {
    HWND window = simgame::window();
    RECT frame = {0, 0, width, height};
    // Turns the wanted client area into the outer window size; left and top can become negative,
    // hence the subtractions below.
    AdjustWindowRect(&frame, GetWindowLongA(window, GWL_STYLE), FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
  // Windows may refuse a size, so check what it really gave before waiting for the reset.
  const Rect client = display();
  ASSERT_EQ(client.maxX, float(width)) << "the window could not be made that size";
  ASSERT_EQ(client.maxY, float(height));
  // The game resets its device to the new size; the overlay then draws at it.
  ASSERT_TRUE(simgame::waitUntil([&] { return simgame::resetCount() > resetsBefore; })) << "no reset";
  EXPECT_EQ(simgame::resetFailures(), 0);
  ASSERT_TRUE(simgame::waitUntil([&] { return windowRect(mainWindow).has_value(); })) << "no menu after the reset";
}

}  // namespace screensizes
