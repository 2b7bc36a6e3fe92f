// The HUD's button, its settings page and its colour-preset callbacks.
#include <cstdint>
#include <string>

#include "hud/custom_hud.h"
#include "memory/game_addresses.h"
#include "menu/driving_actions.h"
#include "menu/menu_key.h"
#include "menu/value_widgets.h"

namespace Extensions::InGameMenu {
namespace {

const ImVec4 buttonColour(0.00f, 0.59f, 0.26f, 0.40f);
const ImVec4 buttonHoveredColour(0.00f, 0.59f, 0.26f, 1.00f);
const ImVec4 buttonActiveColour(0.00f, 0.53f, 0.06f, 1.00f);

struct ColourEditor {
  const char* label;
  ImVec4 Settings::HUDColourPreset::*colour;
  bool onlyWithGradients;  // a gradient end, shown right after its base colour
};

using Preset = Settings::HUDColourPreset;
const ColourEditor tachometerEditors[] = {
    {"RPMGauge_NormalRange_Background_Colour", &Preset::RPMGauge_NormalRange_Background_Colour, false},
    {"RPMGauge_NormalRange_Background_Colour_GradientEnd", &Preset::RPMGauge_NormalRange_Background_Colour_GradientEnd, true},
    {"RPMGauge_NormalRange_Foreground_Colour", &Preset::RPMGauge_NormalRange_Foreground_Colour, false},
    {"RPMGauge_NormalRange_Foreground_Colour_GradientEnd", &Preset::RPMGauge_NormalRange_Foreground_Colour_GradientEnd, true},
    {"RPMGauge_Redline_Background_Colour", &Preset::RPMGauge_Redline_Background_Colour, false},
    {"RPMGauge_Redline_Background_Colour_GradientEnd", &Preset::RPMGauge_Redline_Background_Colour_GradientEnd, true},
    {"RPMGauge_Redline_Foreground_Colour", &Preset::RPMGauge_Redline_Foreground_Colour, false},
    {"RPMGauge_Redline_Foreground_Colour_GradientEnd", &Preset::RPMGauge_Redline_Foreground_Colour_GradientEnd, true},
    {"RPMGauge_Needle_Foreground_Color", &Preset::RPMGauge_Needle_Foreground_Colour, false},
};
const ColourEditor speedDisplayEditors[] = {
    {"SpeedDisplay_UnitTypeText_Color", &Preset::SpeedDisplay_UnitTypeText_Colour, false},
    {"SpeedDisplay_FillerText_Color", &Preset::SpeedDisplay_FillerText_Colour, false},
    {"SpeedDisplay_ValueText_Color", &Preset::SpeedDisplay_ValueText_Colour, false},
};
const ColourEditor nitrousBarEditors[] = {
    {"NOSBar_Value_Background_Color", &Preset::NOSBar_Value_Background_Colour, false},
    {"NOSBar_Value_Foreground_Color", &Preset::NOSBar_Value_Foreground_Colour, false},
};

template <std::size_t n>
void drawEditors(const ColourEditor (&editors)[n], Preset& colours) {
  for (const ColourEditor& editor : editors) {
    if (editor.onlyWithGradients && !colours.DrawGradients) continue;
    colourEditor(editor.label, &(colours.*editor.colour).x);
  }
}

// The game's byte "let the game draw its gauges", or null while its record
// cannot be reached.
std::uint8_t* gameGaugesFlag() {
  GameAddresses::GameRecord* record = GameAddresses::gameRecord();
  return record ? &record->drawGameGauges : nullptr;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Menu item
//-----------------------------------------------------------------------------

void CustomHUD::loadData() {
  presetsPanel.setup([this](const char* name) { return createPreset(name); },
                     [this](void** preset, const char** name) { return loadPreset(preset, name); },
                     [this] { return updatePreset(); },
                     [this](void** preset, const char** name) { return deletePreset(preset, name); },
                     [this](void** preset, const char** name) { return listPresets(preset, name); },
                     reinterpret_cast<void**>(&activePreset), &activePresetName);
  setDrivingAction(DrivingAction::hudOnOff, [this]() -> std::string {
    isHUDEnabled = !isHUDEnabled;
    return isHUDEnabled ? "HUD on" : "HUD off";
  });
  setDrivingAction(DrivingAction::nextHUDColours, [this]() -> std::string {
    const char* loaded = loadNextColours();
    return loaded != nullptr ? std::string("HUD colours: ") + loaded : "No HUD colour presets";
  });
  setEnabled();
}

bool CustomHUD::displayMenuItem(const ImVec2& buttonSize) {
  ImGui::PushStyleColor(ImGuiCol_Button, buttonColour);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, buttonHoveredColour);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, buttonActiveColour);
  const bool pressed = ImGui::Button("Custom HUD", buttonSize);
  ImGui::PopStyleColor(3);
  return pressed;
}

bool CustomHUD::displayMenu() {
  ImGui::Checkbox("Enabled", &isHUDEnabled);
  // The keys work whether the HUD is on or off, so their lines are always there.
  MenuKey::drawActionLine(DrivingAction::hudOnOff);
  MenuKey::drawActionLine(DrivingAction::nextHUDColours);
  if (!isHUDEnabled) return true;

  presetsPanel.draw();
  // The panel's active preset goes to the clipboard; a paste is stored and
  // chosen in the panel's list, for the player to load.
  sharing.draw(Settings::settingsType.Colours.HUDColourPresets, activePresetName, activePreset,
               [this](const std::string& name, auto& stored) {
                 presetsPanel.choose(&stored, name.c_str());
                 return std::string("chosen above, Load applies it");
               });
  ImGui::Checkbox("Draw gradients", &currentColours.DrawGradients);
  ImGui::SameLine();
  ImGui::Checkbox("Clear background colours", &currentColours.ClearBackgroundColours);
  // Hidden while the game's record is not there, so no memory is touched.
  if (std::uint8_t* flag = gameGaugesFlag()) {
    bool drawGameGauges = *flag != 0;
    if (ImGui::Checkbox("Let game draw gauges too", &drawGameGauges)) *flag = drawGameGauges ? 1 : 0;
  }
  drawColourEditors();
  return true;
}

void CustomHUD::drawColourEditors() {
  drawEditors(tachometerEditors, currentColours);
  ImGui::Separator();
  drawEditors(speedDisplayEditors, currentColours);
  ImGui::Separator();
  drawEditors(nitrousBarEditors, currentColours);
}

const char* CustomHUD::loadNextColours() {
  const auto [preset, name] = nextPresetOf(Settings::settingsType.Colours.HUDColourPresets, activePresetName);
  if (preset == nullptr || !presetsPanel.load(preset, name)) return nullptr;
  return name;
}

//-----------------------------------------------------------------------------
// [SECTION] Preset callbacks
//-----------------------------------------------------------------------------

bool CustomHUD::createPreset(const char* name) {
  auto& presets = Settings::settingsType.Colours.HUDColourPresets;
  auto entry = presets.insert_or_assign(name, currentColours).first;
  Settings::saveSettings();
  activePreset = &entry->second;
  activePresetName = entry->first.c_str();
  return activePreset != nullptr && activePresetName != nullptr;
}

bool CustomHUD::loadPreset(void** preset, const char**) {
  currentColours = *static_cast<const Settings::HUDColourPreset*>(*preset);
  return true;
}

bool CustomHUD::updatePreset() {
  if (activePresetName == nullptr) return false;
  auto& presets = Settings::settingsType.Colours.HUDColourPresets;
  // The name is the text of the very key written to: assign through a copy.
  auto entry = presets.insert_or_assign(std::string(activePresetName), currentColours).first;
  activePreset = &entry->second;
  activePresetName = entry->first.c_str();
  return true;
}

bool CustomHUD::deletePreset(void**, const char** name) {
  return deletePresetOf(Settings::settingsType.Colours.HUDColourPresets, *name, activePreset, activePresetName);
}

bool CustomHUD::listPresets(void** preset, const char** name) {
  return listPresetsOf(Settings::settingsType.Colours.HUDColourPresets, preset, name);
}

}  // namespace Extensions::InGameMenu
