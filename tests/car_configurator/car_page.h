// The car configurator's page in the running game: a fixture that starts the
// race, opens the page and drives its widgets as a player would, and helpers
// that read the presets out of the settings file.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "game_test.h"
#include "player_car.h"

namespace carpage {

constexpr const char* pageButton = "Car Configurator";

// The seven tuning sliders, in the order the game receives their values.
constexpr const char* tuningSliders[7] = {"Steering", "Handling", "Brakes", "Ride Height",
                                          "Aerodynamics", "NOS", "Turbo"};

// One stored car preset as the settings file holds it.
struct StoredPreset {
  std::string name;
  float mass;
  float ooMass;
  float tuning[7];
};

// A settings file of a later run (no user guide) holding the given car presets.
std::string settingsWithPresets(const std::initializer_list<StoredPreset>& presets);
// The text between <name> and </name> inside <CarConfigurationPresets>, or
// nothing when the file has no such preset.
std::optional<std::string> presetInFile(const std::string& file, const std::string& name);
// The number held by the element `element` inside `text` (NaN when absent).
float elementValue(const std::string& text, const std::string& element);
// How many presets <CarConfigurationPresets> holds.
int presetCount(const std::string& file);

class CarPageTest : public e2e::GameTest {
 protected:
  // Starts the game (with `settings`, or a plain later-run file), starts the
  // race and opens the page.
  void openPage(const std::optional<std::string>& settings = std::nullopt);

  // "Create preset", the name typed into the box, "Save".
  void createPreset(const std::string& typedName);
  // The chooser's combo box, while it is drawn.
  std::optional<ProbeItem> chooser();
  // Opens the chooser and clicks the preset `name` in its list.
  void choosePreset(const std::string& name);

  bool drawn(const std::string& label) { return findItem(label).has_value(); }
  // Pure red pixels between "Create preset" and the "Mass" slider, where the
  // panel says "None." when there are no presets.
  int redPixelsInPanel();

  // The game's car record (the race has started).
  simgame::memory::CarRecord& car() { return *simgame::car::raceCar(); }
};

}  // namespace carpage
