// The HUD's button, its settings page and its colour-preset callbacks.
#include <cstdint>
#include <string>

#include "hud/custom_hud.h"
#include "memory/game_addresses.h"
#include "menu/driving_actions.h"
#include "menu/menu_key.h"
#include "menu/tooltips.h"
#include "menu/value_widgets.h"

namespace Extensions::InGameMenu {
namespace {

// The idle and hovered colours are the same green and differ only in alpha, 0.40 against 1.00, so
// hovering makes the button solid; pressing it darkens the green.
const ImVec4 buttonColour(0.00f, 0.59f, 0.26f, 0.40f);
const ImVec4 buttonHoveredColour(0.00f, 0.59f, 0.26f, 1.00f);
const ImVec4 buttonActiveColour(0.00f, 0.53f, 0.06f, 1.00f);

constexpr const char* enabledTooltip =
    "Draws the custom HUD over the game: tachometer, speed and nitrous bar. Off after every start.";
constexpr const char* gradientsTooltip =
    "Draws the tachometer's four arcs with gradients, each from its colour to its gradient end, which "
    "four more editors then show.";
constexpr const char* clearBackgroundsTooltip =
    "Draws an arc's background only where its fill has not reached, instead of under the whole arc.";
constexpr const char* gameGaugesTooltip =
    "Lets the game draw its own gauges under the custom HUD. Written into the game; never saved.";

// Every colour editor's tooltip ends with this.
#define COLOUR_RANGE \
  " Red, green, blue and opacity, 0 to 255; shown at once, kept only in a preset."

struct ColourEditor {
  const char* label;
  ImVec4 Settings::HUDColourPreset::*colour;
  bool onlyWithGradients;  // a gradient end, shown right after its base colour
  const char* tooltip;
};

using Preset = Settings::HUDColourPreset;
const ColourEditor tachometerEditors[] = {
    {"RPMGauge_NormalRange_Background_Colour", &Preset::RPMGauge_NormalRange_Background_Colour, false,
     "The tachometer's background arc below the red line." COLOUR_RANGE},
    {"RPMGauge_NormalRange_Background_Colour_GradientEnd", &Preset::RPMGauge_NormalRange_Background_Colour_GradientEnd,
     true, "Where the background arc below the red line ends its gradient." COLOUR_RANGE},
    {"RPMGauge_NormalRange_Foreground_Colour", &Preset::RPMGauge_NormalRange_Foreground_Colour, false,
     "The arc that fills with the engine's revs below the red line." COLOUR_RANGE},
    {"RPMGauge_NormalRange_Foreground_Colour_GradientEnd", &Preset::RPMGauge_NormalRange_Foreground_Colour_GradientEnd,
     true, "Where the revs' arc below the red line ends its gradient." COLOUR_RANGE},
    {"RPMGauge_Redline_Background_Colour", &Preset::RPMGauge_Redline_Background_Colour, false,
     "The tachometer's background arc of the red range." COLOUR_RANGE},
    {"RPMGauge_Redline_Background_Colour_GradientEnd", &Preset::RPMGauge_Redline_Background_Colour_GradientEnd, true,
     "Where the red range's background arc ends its gradient." COLOUR_RANGE},
    {"RPMGauge_Redline_Foreground_Colour", &Preset::RPMGauge_Redline_Foreground_Colour, false,
     "The arc that fills with the engine's revs in the red range." COLOUR_RANGE},
    {"RPMGauge_Redline_Foreground_Colour_GradientEnd", &Preset::RPMGauge_Redline_Foreground_Colour_GradientEnd, true,
     "Where the revs' arc in the red range ends its gradient." COLOUR_RANGE},
    {"RPMGauge_Needle_Foreground_Color", &Preset::RPMGauge_Needle_Foreground_Colour, false,
     "The tachometer's needle." COLOUR_RANGE},
};
const ColourEditor speedDisplayEditors[] = {
    {"SpeedDisplay_UnitTypeText_Color", &Preset::SpeedDisplay_UnitTypeText_Colour, false,
     "The speed's unit, KMH or MPH as the game is set." COLOUR_RANGE},
    {"SpeedDisplay_FillerText_Color", &Preset::SpeedDisplay_FillerText_Colour, false,
     "The zeros that pad the speed to three digits." COLOUR_RANGE},
    {"SpeedDisplay_ValueText_Color", &Preset::SpeedDisplay_ValueText_Colour, false,
     "The speed's own digits." COLOUR_RANGE},
};
const ColourEditor nitrousBarEditors[] = {
    {"NOSBar_Value_Background_Color", &Preset::NOSBar_Value_Background_Colour, false,
     "The nitrous bar's dashes beyond the nitrous left." COLOUR_RANGE},
    {"NOSBar_Value_Foreground_Color", &Preset::NOSBar_Value_Foreground_Colour, false,
     "The nitrous bar's dashes up to the nitrous left." COLOUR_RANGE},
};
#undef COLOUR_RANGE

template <std::size_t n>
void drawEditors(const ColourEditor (&editors)[n], Preset& colours) {
  for (const ColourEditor& editor : editors) {
    if (editor.onlyWithGradients && !colours.DrawGradients) continue;
    colourEditor(editor.label, &(colours.*editor.colour).x);
    itemTooltip(editor.tooltip);
  }
}

// The game's byte "let the game draw its gauges", or null while its record
// cannot be reached.
std::uint8_t* gameGaugesFlag() {
  // The record is looked up on each call and not cached, so callers test the result every time.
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

// The three pushed colours must be popped before returning, or they would tint the widgets drawn
// after this button.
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
  itemTooltip(enabledTooltip);
  // With the HUD off the page is only its switch; the keys, once bound, work
  // whether the HUD is on or off.
  if (!isHUDEnabled) return true;
  MenuKey::drawActionLine(DrivingAction::hudOnOff);
  MenuKey::drawActionLine(DrivingAction::nextHUDColours);

  presetsPanel.draw();
  // The panel's active preset goes to the clipboard; a paste is stored and
  // chosen in the panel's list, for the player to load.
  sharing.draw(
      Settings::settingsType.Colours.HUDColourPresets, activePresetName, activePreset,
      [this](const std::string& name, auto& stored) {
        presetsPanel.choose(&stored, name.c_str());
        return std::string("chosen above, Load applies it");
      },
      activePresetCopyTooltip(activePresetName, presetsPanel.chosenPresetName()));
  ImGui::Checkbox("Draw gradients", &currentColours.DrawGradients);
  itemTooltip(gradientsTooltip);
  ImGui::SameLine();
  ImGui::Checkbox("Clear background colours", &currentColours.ClearBackgroundColours);
  itemTooltip(clearBackgroundsTooltip);
  // Hidden while the game's record is not there, so no memory is touched.
  if (std::uint8_t* flag = gameGaugesFlag()) {
    bool drawGameGauges = *flag != 0;
    if (ImGui::Checkbox("Let game draw gauges too", &drawGameGauges)) *flag = drawGameGauges ? 1 : 0;
    itemTooltip(gameGaugesTooltip);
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
  // A name already in use has its preset overwritten; a new one gets an entry.
  auto entry = presets.insert_or_assign(name, currentColours).first;
  Settings::saveSettings();
  // Both pointers lead into the stored entry itself, so they hold only as long as that entry
  // exists.
  activePreset = &entry->second;
  activePresetName = entry->first.c_str();
  return activePreset != nullptr && activePresetName != nullptr;
}

// Copies the whole preset, switches included, over currentColours, so unsaved edits are lost and
// later edits leave the stored preset alone. The pointer must lead to an existing preset, as it is
// dereferenced unchecked.
bool CustomHUD::loadPreset(void** preset, const char**) {
  currentColours = *static_cast<const Settings::HUDColourPreset*>(*preset);
  return true;
}

bool CustomHUD::updatePreset() {
  // With no preset selected there is no entry to write to, and false reports that.
  if (activePresetName == nullptr) return false;
  auto& presets = Settings::settingsType.Colours.HUDColourPresets;
  // The name is the text of the very key written to: assign through a copy.
  auto entry = presets.insert_or_assign(std::string(activePresetName), currentColours).first;
  activePreset = &entry->second;
  activePresetName = entry->first.c_str();
  return true;
}

// The entry is chosen by name alone. The active pair goes along because it may point into the very
// entry being deleted.
bool CustomHUD::deletePreset(void**, const char** name) {
  return deletePresetOf(Settings::settingsType.Colours.HUDColourPresets, *name, activePreset, activePresetName);
}

bool CustomHUD::listPresets(void** preset, const char** name) {
  return listPresetsOf(Settings::settingsType.Colours.HUDColourPresets, preset, name, activePresetName);
}

}  // namespace Extensions::InGameMenu
