// "Custom HUD": a four-arc tachometer with a needle, a digital speedometer and
// a dashed nitrous arc drawn over the game every frame in the player's
// colours, with a page that switches it on, edits the colours and keeps them
// as named presets through the presets panel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "menu/menu_item.h"
#include "menu/preset_sharing.h"
#include "menu/presets_panel.h"
#include "settings/settings.h"

namespace Extensions::InGameMenu {

// The player's engine state, as far as the tachometer goes.
struct EngineRecord {
  std::uint8_t unknown00[0x2C];
  float EngineSpeedRatio;  // engine speed in ten-thousandths of RedlineEngineSpeed
  std::uint8_t unknown30[0x4];
  float IdleEngineSpeed;  // the lowest engine speed shown
  std::uint8_t unknown38[0x4];
  float RedlineEngineSpeed;  // where the red range of the scale starts
};
static_assert(offsetof(EngineRecord, EngineSpeedRatio) == 0x2C);
static_assert(offsetof(EngineRecord, IdleEngineSpeed) == 0x34);
static_assert(offsetof(EngineRecord, RedlineEngineSpeed) == 0x3C);

// The nitrous record, as far as its fill goes.
struct NitrousRecord {
  std::uint8_t unknown00[0xA4];
  float NitrousLevel;  // 0 empty .. 1 full
};
static_assert(offsetof(NitrousRecord, NitrousLevel) == 0xA4);

class CustomHUD final : public _BaseInGameMenuItem {
 public:
  void loadData() override;
  void onFrame() override;
  bool displayMenuItem(const ImVec2& buttonSize) override;
  bool displayMenu() override;

  // The actions while driving. Loads the HUD colour preset after the active
  // one, in name order, as "Load" does: its name, or null without presets.
  const char* loadNextColours();

  // The page and the HUD share these on the render thread.
  bool isHUDEnabled = false;  // not kept across starts
  Settings::HUDColourPreset currentColours;

 private:
  void drawGauges(const EngineRecord& engine);
  void drawColourEditors();

  // The presets panel's callbacks.
  bool createPreset(const char* name);
  bool loadPreset(void** preset, const char** name);
  bool updatePreset();
  bool deletePreset(void** preset, const char** name);
  bool listPresets(void** preset, const char** name);

  Settings::HUDColourPreset* activePreset = nullptr;
  const char* activePresetName = nullptr;
  PresetsPanel presetsPanel;
  PresetSharing<Settings::HUDColourPreset> sharing{"HUD preset", NameConflict::keepBoth};
};

}  // namespace Extensions::InGameMenu
