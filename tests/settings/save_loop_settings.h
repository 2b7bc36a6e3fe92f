// The two settings the save loop writes in turn, shared by the loop program
// and the test that kills it. They differ in size, so a file cut short or
// mixed from both is never mistaken for either.
#pragma once

#include <string>

#include "settings/settings.h"

namespace SaveLoop {

inline Settings::SettingsType settingsNamed(const std::string& prefix, int presets) {
  Settings::SettingsType settings;
  settings.isFirstTimeUser = false;
  for (int number = 0; number < presets; ++number) {
    Settings::CarConfigurationPreset& preset = settings.CarConfigurationPresets[prefix + std::to_string(number)];
    preset.Mass = 1000.0f + number;
    preset.OOMass = 1.0f / preset.Mass;
    preset.PhysicsTuning.Handling = 0.25f * number;
  }
  return settings;
}

inline Settings::SettingsType first() { return settingsNamed("First", 300); }
inline Settings::SettingsType second() { return settingsNamed("Second", 170); }

constexpr unsigned killedExitCode = 77;  // the code the test ends the loop with

}  // namespace SaveLoop
