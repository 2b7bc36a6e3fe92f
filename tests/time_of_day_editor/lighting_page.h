// The time of day and lighting editor's page in the running game: a fixture
// that opens the page and drives its widgets as a player would, the game's
// lighting records read on the game thread, and the lighting presets written
// into and read out of the settings file.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "car_page.h"
#include "daylight.h"

namespace lightingpage {

constexpr const char* pageButton = "Time of day and lighting editor";

// A record's name in the chooser and its preset's name: its key as "0x%08X".
std::string keyName(std::uint32_t key);
// The name of the first table slot that names `set`.
std::string nameOfSet(int set);

// A lighting as a preset holds it: the data block's values at their offsets
// in the game's 128-byte block (bytes 100 to 111 unused here) and the record's
// two fog values.
struct Lighting {
  float block[32] = {};
  float fogInLightScatter = 0.0f;
  float fogSunFalloff = 0.0f;
};
// Every value of the result differs from every value of another seed's.
Lighting distinctLighting(int seed);

// A lighting record of the game as it is now.
struct GameRecord {
  bool hasBlock = false;
  std::uintptr_t blockAddress = 0;
  std::uint8_t block[128] = {};
  float fogInLightScatter = 0.0f;
  float fogSunFalloff = 0.0f;
};
// Read on the game thread.
GameRecord gameRecord(int set);
// What the set held when the world loaded.
GameRecord recordAtLoad(int set);
Lighting lightingOf(const GameRecord& record);

// The values of `record` that differ from `expected`, one per line; empty
// when they agree. Without a block only the two fog values are compared.
std::string differences(const Lighting& expected, const GameRecord& record);
// Whether bytes 100 to 111 of the two blocks are the same.
bool sameUntouchedBytes(const GameRecord& a, const GameRecord& b);

// A settings file of a later run holding the given lighting presets.
std::string settingsWithLightings(const std::vector<std::pair<std::string, Lighting>>& presets);
// The lighting presets of a settings file, by name.
std::map<std::string, Lighting> storedLightings(const std::string& file);
// The values of `stored` that differ from `expected`; empty when they agree.
std::string presetDifferences(const Lighting& expected, const Lighting& stored);

// The red, green and blue fields of the page's colour row `row` (counted from
// 0: Specular, Diffuse, Ambient, FogHaze, FixedFunctionSky, FogSky) among the
// items of a frame; nothing where the row has no such field.
std::array<std::optional<ProbeItem>, 3> colourFields(const std::vector<ProbeItem>& items, int row);

// Reuses the car page's Ctrl+click and typed-value helpers, which serve any
// slider or drag of the menu.
class LightingPageTest : public carpage::CarPageTest {
 protected:
  // Starts the game (with `settings`, or a plain later-run file) and opens
  // the page.
  void openLightingPage(const std::optional<std::string>& settings = std::nullopt);
  // Starts the game as `options` say, with the test build of the add-on and
  // a plain later-run file, and waits until the menu lists its first item.
  void startWorld(simgame::Options options);

  // The record chooser's combo box (the page's one unlabelled widget).
  std::optional<ProbeItem> lightingChooser();
  // The names the chooser lists, in order (opens and closes it).
  std::vector<std::string> chooserNames();
  void chooseLighting(const std::string& name);

  // Types the colour's red, green and blue (0 to 255) into its colour row
  // (colourFields).
  void setColour(int row, int red, int green, int blue);

  bool drawn(const std::string& label) { return findItem(label).has_value(); }

  // Stops the game clock so that a time typed in stays.
  void stopClock();
};

}  // namespace lightingpage
