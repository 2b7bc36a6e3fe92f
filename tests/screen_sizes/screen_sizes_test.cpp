// Every page and the HUD at every size players run: each widget inside the
// display or reachable by scrolling, the presets panel whole, the HUD and the
// user guide inside the display and clear of the menu, also after the window
// grows and shrinks and after the overlay is rebuilt while the window has no
// room; and a preset name typed while the HUD blinks or the menu hides.
#include <algorithm>
#include <cmath>

#include "dashboard.h"
#include "game_memory.h"
#include "screen_sizes_fixture.h"

namespace {

using namespace screensizes;

// Where the HUD first shows: this far from the display's lower right corner.
constexpr float hudCornerGap = 24.0f;

class EverySize : public ScreenSizeTest, public ::testing::WithParamInterface<Size> {
 protected:
  // The items of the main window and of the regions inside it.
  std::vector<ProbeItem> menuItems() {
    std::vector<ProbeItem> found;
    for (const ProbeItem& item : items()) {
      if (std::string(item.window).rfind(mainWindow, 0) == 0 && std::string(item.label) != "#WINDOW")
        found.push_back(item);
    }
    return found;
  }

  // Every item of the page lies within the display's width, and the lowest
  // one comes into the main window when the player scrolls down.
  void expectEveryItemReachable(const Page& page) {
    const Rect screen = display();
    const std::optional<Rect> menu = windowRect(mainWindow);
    ASSERT_TRUE(menu) << page.button;
    EXPECT_TRUE(inside(*menu, screen)) << page.button << ": the main window leaves the display";
    const std::vector<ProbeItem> drawn = menuItems();
    ASSERT_FALSE(drawn.empty()) << page.button;
    const ProbeItem* lowest = &drawn[0];
    for (const ProbeItem& item : drawn) {
      EXPECT_GE(item.minX, screen.minX - 0.5f) << page.button << ", item " << item.label;
      EXPECT_LE(item.maxX, screen.maxX + 0.5f) << page.button << ", item " << item.label;
      if (item.maxY > lowest->maxY) lowest = &item;
    }
    const std::uint32_t lowestId = lowest->id;
    if (lowest->maxY <= menu->maxY + 0.5f) return;
    const std::optional<ProbeItem> backAtTop = findItem("< Back");
    ASSERT_TRUE(backAtTop) << page.button;

    // The mouse over the window's left padding, where no widget is, then the
    // wheel turned well past the page's end.
    moveMouseTo(menu->minX + 4, (menu->minY + menu->maxY) / 2);
    POINT at = {LONG(menu->minX + 4), LONG((menu->minY + menu->maxY) / 2)};
    ClientToScreen(simgame::window(), &at);
    PostMessageA(simgame::window(), WM_MOUSEWHEEL, MAKEWPARAM(0, -40 * WHEEL_DELTA), MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(simgame::waitUntil([&] { return itemInsideMenu(lowestId); }))
        << page.button << ": the page's last row cannot be scrolled into the window";
    // And back to the top, where "< Back" is.
    PostMessageA(simgame::window(), WM_MOUSEWHEEL, MAKEWPARAM(0, 40 * WHEEL_DELTA), MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(simgame::waitUntil([&] {
      const std::optional<ProbeItem> back = findItem("< Back");
      return back && back->minY == backAtTop->minY;
    })) << page.button << ": cannot scroll back to the top";
  }

  // Whether the item `id` of the last frame lies inside the main window.
  bool itemInsideMenu(std::uint32_t id) {
    const std::optional<Rect> menu = windowRect(mainWindow);
    for (const ProbeItem& item : items()) {
      if (item.id == id && menu) return item.maxY <= menu->maxY + 0.5f && item.minY >= menu->minY - 0.5f;
    }
    return false;
  }

  // Load and Delete are drawn whole inside the presets region.
  void expectPresetsPanelWhole(const Page& page) {
    for (const char* label : {"Create preset", "Load", "Delete"}) {
      const std::optional<ProbeItem> button = findItem(label);
      ASSERT_TRUE(button) << page.button << ": no " << label;
      const std::optional<Rect> region = windowRect(button->window);
      ASSERT_TRUE(region) << page.button << ", " << label;
      EXPECT_TRUE(inside(rectOf(*button), *region)) << page.button << ": " << label << " is cut off";
    }
  }

  // The HUD lies inside the display at its first place, `hudCornerGap` from
  // the lower right corner; from the same frame's items.
  void expectHudAtItsCorner(const char* when) {
    const Rect screen = display();
    std::optional<Rect> hud;
    const bool placed = simgame::waitUntil([&] {
      hud = windowRect("##HUD");
      return hud && std::fabs(hud->maxX - (screen.maxX - hudCornerGap)) <= 1.0f &&
             std::fabs(hud->maxY - (screen.maxY - hudCornerGap)) <= 1.0f;
    });
    ASSERT_TRUE(hud) << when << ": no HUD";
    EXPECT_TRUE(placed) << when << ": the HUD ends at " << hud->maxX << ", " << hud->maxY << " on a display of "
                        << screen.maxX << " x " << screen.maxY;
    EXPECT_TRUE(inside(*hud, screen)) << when << ": the HUD leaves the display";
  }
};

TEST_P(EverySize, EveryPageAndTheHudFitTheDisplay) {
  const Size size = GetParam();
  ASSERT_NO_FATAL_FAILURE(startAt(size, true));

  // On the first run the user guide opens beside the menu, inside the display.
  ASSERT_TRUE(waitForItem("#WINDOW", 10000, "User Guide")) << "no user guide";
  ASSERT_TRUE(simgame::waitUntil([&] { return windowRect(mainWindow).has_value(); }));
  const Rect guide = *windowRect("User Guide"), menu = *windowRect(mainWindow);
  EXPECT_TRUE(inside(guide, display())) << "the user guide leaves the display";
  EXPECT_GE(guide.minX, menu.maxX) << "the user guide lies under the menu";
  // Dragged by its title bar, the guide stays where the player puts it.
  ASSERT_NO_FATAL_FAILURE(moveWindow("User Guide", guide.minX + 30, guide.minY + 40, 60, 8));
  click("#CLOSE", "User Guide");
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowRect("User Guide"); })) << "the user guide stays";

  expectHudAtItsCorner("at start");
  std::vector<std::string> presetRegions;
  for (const Page& page : pages) {
    ASSERT_NO_FATAL_FAILURE(openPage(page));
    if (std::string(page.marker) == "Advanced options") {
      click("Advanced options");  // the camera page's tallest form
      ASSERT_TRUE(waitForItem("TILTING[1]")) << "the advanced rows did not open";
    }
    ASSERT_NO_FATAL_FAILURE(expectEveryItemReachable(page));
    if (page.hasPresets) {
      expectPresetsPanelWhole(page);
      if (const std::optional<ProbeItem> load = findItem("Load")) presetRegions.push_back(load->window);
    }
  }
  ASSERT_EQ(presetRegions.size(), 2u);
  EXPECT_NE(presetRegions[0], presetRegions[1]) << "the car and HUD pages share one presets region and its scroll";

  // The window shrinks and grows back: the HUD keeps its corner, inside.
  const Size other = size.width == 800 ? Size{1280, 720} : Size{800, 600};
  ASSERT_NO_FATAL_FAILURE(resizeClient(other.width, other.height));
  expectHudAtItsCorner("after a resize to another size");
  EXPECT_TRUE(inside(*windowRect(mainWindow), display())) << "after a resize to another size";
  ASSERT_NO_FATAL_FAILURE(resizeClient(size.width, size.height));
  expectHudAtItsCorner("back at the first size");
  EXPECT_TRUE(inside(*windowRect(mainWindow), display())) << "back at the first size";
}

INSTANTIATE_TEST_SUITE_P(PlayerSizes, EverySize, ::testing::ValuesIn(playerSizes),
                         [](const ::testing::TestParamInfo<Size>& info) { return sizeName(info.param); });

// [SECTION] The menu's sizes follow its text

// The menu's text and its style's sizes grow together, by the smaller of
// width / 1920 and height / 1080: at 1920 x 1080 the style the menu is laid
// out with (window padding 10, item spacing 8 by 4, frame padding 4 by 3 around
// 21 px text), at 3840 x 2160 every gap twice as wide, and each size rounded
// down to whole pixels. At every such size the camera page with its advanced
// rows fits the display without scrolling.
struct StyleRow {
  Size size;
  float scale;
  float windowPadding, itemSpacingX, itemSpacingY, buttonHeight;
};
void PrintTo(const StyleRow& row, std::ostream* out) { *out << sizeName(row.size); }
class MenuSizes : public ScreenSizeTest, public ::testing::WithParamInterface<StyleRow> {};

TEST_P(MenuSizes, TheStylesSizesScaleWithTheTextAndTheCameraPageFits) {
  const StyleRow row = GetParam();
  ASSERT_NO_FATAL_FAILURE(startAt(row.size));
  ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000));
  EXPECT_FLOAT_EQ(state().fontScales[0], row.scale);

  const Rect menu = *windowRect(mainWindow);
  const Rect car = rectOf(*findItem("Car Configurator")), camera = rectOf(*findItem("Camera Editor"));
  EXPECT_FLOAT_EQ(car.minX - menu.minX, row.windowPadding) << "window padding";
  EXPECT_FLOAT_EQ(camera.minY - car.maxY, row.itemSpacingY) << "item spacing between rows";
  EXPECT_FLOAT_EQ(car.maxY - car.minY, row.buttonHeight) << "a button's height: the text and its frame padding";

  ASSERT_NO_FATAL_FAILURE(openPage(pages[0]));
  const Rect copy = rectOf(*findItem("Copy to clipboard")), paste = rectOf(*findItem("Paste from clipboard"));
  EXPECT_FLOAT_EQ(paste.minX - copy.maxX, row.itemSpacingX) << "item spacing on a row";

  ASSERT_NO_FATAL_FAILURE(openPage(pages[1]));
  click("Advanced options");
  std::optional<ProbeItem> last;
  ASSERT_TRUE(simgame::waitUntil([&] { return (last = findItem("SELECTABLE[1]")).has_value(); }));
  const Rect page = *windowRect(mainWindow);
  EXPECT_TRUE(inside(page, display())) << "the main window leaves the display";
  for (const ProbeItem& item : items()) {
    if (std::string(item.window) != mainWindow || std::string(item.label) == "#WINDOW") continue;
    EXPECT_TRUE(inside(rectOf(item), page)) << item.label << " lies outside the window: the page scrolls";
  }
}

const StyleRow styleRows[] = {
    {{1920, 1080}, 1.0f, 10.0f, 8.0f, 4.0f, 27.0f},
    {{3840, 2160}, 2.0f, 20.0f, 16.0f, 8.0f, 54.0f},
    {{3440, 1440}, 1440.0f / 1080.0f, 13.0f, 10.0f, 5.0f, 28.0f + 8.0f},
};
INSTANTIATE_TEST_SUITE_P(Sizes, MenuSizes, ::testing::ValuesIn(styleRows),
                         [](const ::testing::TestParamInfo<StyleRow>& info) { return sizeName(info.param.size); });

// [SECTION] A display without room

// The overlay set up anew while the client area has no room (minimised, or a
// window dragged down to a sliver): once the window is restored, the HUD and
// the main window are where they belong, inside the display.
TEST_F(ScreenSizeTest, AnOverlayRebuiltWithoutRoomPlacesEverythingOnceThereIsRoom) {
  ASSERT_NO_FATAL_FAILURE(startAt({1280, 720}));
  struct Case {
    const char* name;
    std::function<void()> takeRoom, giveRoom;
  };
  const Case cases[] = {
      {"minimised", [] { simgame::runOnGameThread([] { ShowWindow(simgame::window(), SW_MINIMIZE); }); },
       [] { simgame::runOnGameThread([] { ShowWindow(simgame::window(), SW_RESTORE); }); }},
      {"108 x 1", [&] { resizeClient(108, 1); }, [&] { resizeClient(1280, 720); }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(waitForItem("#WINDOW", 10000, "##HUD")) << c.name << ": no HUD before";
    c.takeRoom();
    const int contexts = state().contextsCreated;
    simgame::requestReset(true);  // a device that cannot be drawn on: the overlay is set up anew
    ASSERT_TRUE(simgame::waitUntil([&] { return state().contextsCreated > contexts; })) << c.name;
    c.giveRoom();
    const Rect screen = display();
    ASSERT_EQ(screen.maxX, 1280.0f) << c.name << ": not restored";
    std::optional<Rect> hud, menu;
    EXPECT_TRUE(simgame::waitUntil([&] {
      hud = windowRect("##HUD");
      menu = windowRect(mainWindow);
      return hud && menu && std::fabs(hud->maxX - (1280 - hudCornerGap)) <= 1.0f &&
             std::fabs(hud->maxY - (720 - hudCornerGap)) <= 1.0f;
    })) << c.name << ": the HUD is not back at its corner";
    ASSERT_TRUE(hud && menu) << c.name;
    EXPECT_TRUE(inside(*hud, screen)) << c.name << ": the HUD";
    EXPECT_TRUE(inside(*menu, screen)) << c.name << ": the main window";
  }
}

// [SECTION] The corner the player chose

// Dragged near a corner, the HUD keeps its distance from that corner when the
// window grows and when it shrinks back.
TEST_F(ScreenSizeTest, TheHudKeepsTheCornerThePlayerDraggedItNearest) {
  ASSERT_NO_FATAL_FAILURE(startAt({1280, 720}));
  ASSERT_TRUE(waitForItem("#WINDOW", 10000, "##HUD"));
  const Rect first = *windowRect("##HUD");
  const float w = first.maxX - first.minX, h = first.maxY - first.minY;
  struct Case {
    const char* name;
    float x, y;            // where the HUD's top left is dragged at 1280 x 720
    bool right, bottom;    // the corner it is then nearest to
    float gapX, gapY;      // its distance from that corner's edges
  };
  // The top left last: there the HUD lies under the menu, which would take
  // the next drag.
  const Case cases[] = {
      {"lower right", 1280 - w - 70, 720 - h - 80, true, true, 70, 80},
      {"lower left", 40, 720 - h - 60, false, true, 40, 60},
      {"upper right", 1280 - w - 50, 30, true, false, 50, 30},
      {"upper left", 40, 30, false, false, 40, 30},
  };
  const auto atItsCorner = [&](const Case& c, const Rect& screen) {
    const std::optional<Rect> hud = windowRect("##HUD");
    if (!hud) return false;
    const float gapX = c.right ? screen.maxX - hud->maxX : hud->minX;
    const float gapY = c.bottom ? screen.maxY - hud->maxY : hud->minY;
    return std::fabs(gapX - c.gapX) <= 1.0f && std::fabs(gapY - c.gapY) <= 1.0f && inside(*hud, screen);
  };
  for (const Case& c : cases) {
    moveMouseTo(640, 360);  // the pointer comes onto the HUD from elsewhere, as a player's does
    ASSERT_NO_FATAL_FAILURE(moveHudWindow(c.x, c.y)) << c.name;
    ASSERT_NO_FATAL_FAILURE(resizeClient(1920, 1080)) << c.name;
    EXPECT_TRUE(simgame::waitUntil([&] { return atItsCorner(c, display()); })) << c.name << ", grown";
    ASSERT_NO_FATAL_FAILURE(resizeClient(1280, 720)) << c.name;
    EXPECT_TRUE(simgame::waitUntil([&] { return atItsCorner(c, display()); })) << c.name << ", shrunk back";
  }
}

// [SECTION] A preset name kept

// A name typed into "Create preset" survives what happens around the popup
// and is stored when "Save" is pressed.
TEST_F(ScreenSizeTest, APresetNameTypedWhileTheHudBlinksOrTheMenuHidesIsSaved) {
  ASSERT_NO_FATAL_FAILURE(startAt({1280, 720}));
  ASSERT_NO_FATAL_FAILURE(openPage(pages[0]));
  const auto hudShown = [&] { return findItem("#WINDOW", "##HUD").has_value(); };
  const auto setHidden = [](std::uint8_t value) {
    simgame::runOnGameThread([=] { simgame::memory::at<std::uint8_t>(simgame::memory::gaugesHidden) = value; });
  };
  struct Case {
    const char* name;
    const char* typedBefore;
    std::function<void()> meanwhile;
    const char* typedAfter;
  };
  const Case cases[] = {
      {"the HUD blinks", "Blink",
       [&] {
         setHidden(1);
         ASSERT_TRUE(simgame::waitUntil([&] { return !hudShown(); })) << "the HUD stays";
         setHidden(0);
         ASSERT_TRUE(simgame::waitUntil(hudShown)) << "the HUD does not come back";
       },
       "Kept"},
      {"the menu hides and shows", "Hidden",
       [&] {
         pressKey(VK_RETURN);  // leaves the name box; the popup stays open
         pressKey(VK_INSERT);
         ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn(mainWindow); })) << "the menu stays";
         pressKey(VK_INSERT);
         ASSERT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); })) << "the menu does not show";
         click("##PresetName");
         pressKey(VK_END);  // typing goes on after the text
       },
       "Again"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(simgame::waitUntil(hudShown)) << c.name;
    click("Create preset");
    click("##PresetName");
    typeText(c.typedBefore);
    c.meanwhile();
    ASSERT_TRUE(waitForItem("Save")) << c.name << ": the popup closed";
    typeText(c.typedAfter);
    click("Save");
    const std::string name = std::string(c.typedBefore) + c.typedAfter;
    EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile().find("<" + name + ">") != std::string::npos; }))
        << c.name << ": no preset " << name << " in the file";
  }
}

// [SECTION] A back buffer of another size than the window

// The game renders at 1280 x 720 and Present stretches that over a client
// area of 1600 x 900. The widgets live in the back buffer's pixels: a click
// where the player sees the first menu button opens its page, and the HUD
// lies inside the back buffer at its corner.
TEST_F(ScreenSizeTest, ABackBufferSmallerThanTheWindowTakesClicksWhereThePlayerSeesThem) {
  ASSERT_NO_FATAL_FAILURE(startAt({1600, 900}, false, {1280, 720}));
  const Rect backBuffer = {0.0f, 0.0f, 1280.0f, 720.0f};
  const float toClient = 1600.0f / 1280.0f;

  std::optional<Rect> hud;
  EXPECT_TRUE(simgame::waitUntil([&] {
    hud = windowRect("##HUD");
    return hud && std::fabs(hud->maxX - (backBuffer.maxX - hudCornerGap)) <= 1.0f &&
           std::fabs(hud->maxY - (backBuffer.maxY - hudCornerGap)) <= 1.0f;
  })) << "the HUD is not at the back buffer's corner";
  ASSERT_TRUE(hud) << "no HUD";
  EXPECT_TRUE(inside(*hud, backBuffer)) << "the HUD ends at " << hud->maxX << ", " << hud->maxY;
  const std::optional<Rect> menu = windowRect(mainWindow);
  ASSERT_TRUE(menu);
  EXPECT_TRUE(inside(*menu, backBuffer)) << "the main window leaves the back buffer";

  const std::optional<ProbeItem> button = waitForItem(pages[0].button, 10000, mainWindow);
  ASSERT_TRUE(button);
  const float x = (button->minX + button->maxX) / 2 * toClient, y = (button->minY + button->maxY) / 2 * toClient;
  moveMouseTo(x, y);
  EXPECT_TRUE(simgame::waitUntil([&] {
    const ProbeState s = state();
    return std::fabs(s.mousePos[0] - x / toClient) <= 1.0f && std::fabs(s.mousePos[1] - y / toClient) <= 1.0f;
  })) << "the pointer at " << x << ", " << y << " in the window is at " << state().mousePos[0] << ", "
      << state().mousePos[1] << " in the back buffer";
  const LPARAM at = MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
  ASSERT_TRUE(simgame::postMessages({{WM_LBUTTONDOWN, MK_LBUTTON, at}}));
  ASSERT_TRUE(simgame::postMessages({{WM_LBUTTONUP, 0, at}}));
  EXPECT_TRUE(waitForItem(pages[0].marker)) << "the click did not open " << pages[0].button;
}

}  // namespace
