// "Car Configurator": edits the player car's mass values straight in the
// game's car record and hands seven physics-tuning values to the game's own
// tuning routine; the whole set is kept as named presets through the presets
// panel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "menu/menu_item.h"
#include "menu/preset_sharing.h"
#include "menu/presets_panel.h"
#include "settings/settings.h"

namespace Extensions::InGameMenu {

// The game's player car record, as far as mass and tuning go.
struct PlayerCar {
  std::uint8_t unknown00[0x24];
  float valueAt24;  // raised by 1.5 after a manual apply; its meaning is the game's own
  std::uint8_t unknown28[0x4];
  float Mass;
  std::uint8_t unknown30[0xC];
  float OOMass;
};
static_assert(offsetof(PlayerCar, valueAt24) == 0x24);
static_assert(offsetof(PlayerCar, Mass) == 0x2C);
static_assert(offsetof(PlayerCar, OOMass) == 0x3C);

class CarConfigurator final : public _BaseInGameMenuItem {
 public:
  void loadData() override;
  void onFrame() override {}
  bool displayMenuItem(const ImVec2& buttonSize) override;
  bool displayMenu() override;

  // The action while driving: loads the car preset after the active one, in
  // name order, as "Load" does. Its name, or null when there is no player
  // car or no preset.
  const char* loadNextPreset();

  // Fetches the game's tuning object and hands it the seven floats at
  // `tuning`, with every general register of the caller preserved; nothing
  // happens when the game has no tuning object.
  static void applyPhysicsTuning(Settings::CarPhysicsTuningPreset* tuning);

 private:
  void takeUpGameMass();
  void drawObjectData();
  void drawPhysicsTuning();

  // The presets panel's callbacks.
  bool createPreset(const char* name);
  bool loadPreset(void** preset, const char** name);
  bool updatePreset();
  bool deletePreset(void** preset, const char** name);
  bool listPresets(void** preset, const char** name);

  bool isAutoUpdateEnabled = false;
  PlayerCar* playerCar = nullptr;  // refreshed at the start of every page draw
  // Mass and OOMass of the car record `gameMassCar` as the page first read them.
  PlayerCar* gameMassCar = nullptr;
  float gameMass = 0.0f;
  float gameOOMass = 0.0f;
  Settings::CarConfigurationPreset currentValues;
  Settings::CarConfigurationPreset* activePreset = nullptr;
  const char* activePresetName = nullptr;
  PresetsPanel presetsPanel;
  PresetSharing<Settings::CarConfigurationPreset> sharing{"car preset", NameConflict::keepBoth};
};

}  // namespace Extensions::InGameMenu
