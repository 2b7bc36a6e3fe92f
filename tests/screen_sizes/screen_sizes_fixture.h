// The game started at a given client size with presets on both presets pages
// and the HUD on, and the menu's pages opened, measured and scrolled as a
// player would at that size.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hud_fixture.h"

namespace screensizes {

constexpr const char* mainWindow = "##VellmarEd_Main";

struct Size {
  int width, height;
};
// The sizes players run, from 800 x 600 to 4K and ultrawide.
extern const Size playerSizes[7];
std::string sizeName(const Size& size);  // "1920x1080"

// A page of the menu: its button and an item it always draws.
struct Page {
  const char* button;
  const char* marker;
  bool hasPresets;
};
extern const Page pages[4];

struct Rect {
  float minX, minY, maxX, maxY;
};
Rect rectOf(const ProbeItem& item);
bool inside(const Rect& inner, const Rect& outer, float slack = 0.5f);

class ScreenSizeTest : public hudtest::HudTest {
 protected:
  // Starts the game at `size`, a first run when `firstRun`, with a car and a
  // HUD preset stored, the race started and the HUD switched on. The back
  // buffer is `backBuffer` when given, the client's size otherwise.
  void startAt(const Size& size, bool firstRun = false, const Size& backBuffer = {0, 0});
  // From the list or another page: opens `page` and waits for it.
  void openPage(const Page& page);

  // The display as the client area is now.
  Rect display();
  std::optional<Rect> windowRect(const std::string& window);
  // Makes the client area width x height and waits until the overlay draws
  // at that size.
  void resizeClient(int width, int height);
};

}  // namespace screensizes
