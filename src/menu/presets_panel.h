// The presets block at the top of an editor page: create a preset from the
// page's current values, choose a stored one, load it, delete it, and update
// the active one. The panel owns no presets and knows no preset type: its
// owner supplies five callbacks and the addresses of its active-preset and
// active-preset-name pointers, and implements the chooser and the deletion
// with the standard helpers below over its own map.
#pragma once

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "imgui.h"
#include "settings/settings.h"

namespace Extensions::InGameMenu {

class PresetsPanel {
 public:
  // Stores the owner's current values under `name` and makes that preset
  // active; true when it did.
  using CreatePresetCallback = std::function<bool(const char* name)>;
  // Load, delete and list take the panel's selection ([in, out] for list).
  using PresetCallback = std::function<bool(void** preset, const char** name)>;
  // Overwrites the active preset with the owner's current values.
  using UpdatePresetCallback = std::function<bool()>;

  // Once, from the owner's loadData(), before the owner is enabled.
  void setup(CreatePresetCallback createPreset, PresetCallback loadPreset, UpdatePresetCallback updatePreset,
             PresetCallback deletePreset, PresetCallback listPresets, void** activePresetSlot,
             const char** activePresetNameSlot);
  // Draws the block at the cursor of the current window and handles its
  // buttons; once per frame from the owner's page.
  void draw();
  // The preset chosen in the list, which "Load" would make active; null
  // before the list has chosen one.
  const char* chosenPresetName() const { return selectedPresetName; }
  // Makes `preset`, stored under `name` in the owner's map, the chooser's
  // selection, as a click in its list would.
  void choose(void* preset, const char* name);
  // Loads `preset`, the owner's entry named `name`, exactly as choosing it
  // and pressing "Load" does, also while the page is not drawn; true when
  // the owner loaded it.
  bool load(void* preset, const char* name);

 private:
  void drawCreatePopup();
  void drawUpdateButton();
  void drawChooserAndActions();

  bool hasActivePreset = false;
  void** activePresetSlot = nullptr;
  const char** activePresetNameSlot = nullptr;
  void* selectedPreset = nullptr;        // the chosen value inside the owner's map
  const char* selectedPresetName = nullptr;  // its key's text
  CreatePresetCallback createPreset;
  PresetCallback loadPreset;
  UpdatePresetCallback updatePreset;
  PresetCallback deletePreset;
  PresetCallback listPresets;
};

// The characters a typed preset name may hold: ASCII letters, digits, '_'
// and '-'.
bool isPresetNameCharacter(ImWchar c);

// Preset names come from the settings file, which a player may edit by hand,
// so they may hold "##" or "###". The widget library would hide what follows
// "##" in a label and take "###" as an identifier; these widgets show a name
// as plain text and take their identifiers from elsewhere.
//
// The combo box `id`, showing `preview` as its text, marked as the active
// preset when `active`; true while it is open.
bool beginPlainTextCombo(const char* id, const char* preview, ImGuiComboFlags flags, bool active = false);
// A selectable entry showing `text`, identified by `index` among its
// siblings, marked as the active preset when `active`.
bool plainTextSelectable(int index, const char* text, bool selected, bool active = false);
// A button `id` of the default size for `text`, showing `text`.
bool plainTextButton(const char* id, const char* text);
// The presets list's tooltip, over the closed combo box just drawn.
void itemTooltipOfPresetsList();

// The tooltip of "Copy to clipboard" on a page whose Copy takes the active
// preset `activeName`, with `chosenName` chosen in the list; either may be null.
std::string activePresetCopyTooltip(const char* activeName, const char* chosenName);

// The standard chooser over an owner's map (ordered by name): false when the
// map is empty; otherwise selects the first entry when nothing is selected,
// draws the combo box "##Presets" and lets a click change the selection. The
// owner's active preset, the key text `activeName`, is marked in the list.
template <typename Preset>
bool listPresetsOf(std::map<std::string, Preset>& presets, void** preset, const char** name,
                   const char* activeName) {
  if (presets.empty()) return false;
  if (*preset == nullptr || *name == nullptr) {
    auto& first = *presets.begin();
    *preset = &first.second;
    *name = first.first.c_str();
  }
  // Entries are told apart by the key text they point at, not by any equal name.
  const bool open = beginPlainTextCombo("##Presets", *name, ImGuiComboFlags_HeightSmall, *name == activeName);
  if (!open) {
    itemTooltipOfPresetsList();
    return true;
  }
  int index = 0;
  for (auto& entry : presets) {
    const bool wasSelected = entry.first.c_str() == *name;
    if (plainTextSelectable(index++, entry.first.c_str(), wasSelected, entry.first.c_str() == activeName)) {
      *preset = &entry.second;
      *name = entry.first.c_str();
    }
    if (wasSelected) ImGui::SetItemDefaultFocus();
  }
  ImGui::EndCombo();
  return true;
}

// The preset after the one named `name` in an owner's map, in name order,
// and after the last the first; the first when `name` is null or names no
// stored preset. Null (and no name) when the map is empty.
template <typename Preset>
std::pair<Preset*, const char*> nextPresetOf(std::map<std::string, Preset>& presets, const char* name) {
  if (presets.empty()) return {nullptr, nullptr};
  auto next = presets.begin();
  if (name != nullptr) {
    const auto current = presets.find(name);
    if (current != presets.end() && std::next(current) != presets.end()) next = std::next(current);
  }
  return {&next->second, next->first.c_str()};
}

// The standard deletion over an owner's map: erases the preset `name`, saves
// the settings and leaves the owner without an active preset: the values on
// the page are those of no remaining preset until the player loads one. True
// while presets remain.
template <typename Preset>
bool deletePresetOf(std::map<std::string, Preset>& presets, const char* name, Preset*& activePreset,
                    const char*& activePresetName) {
  // `name` may be the text of the very key that is erased: compare a copy.
  if (name != nullptr) presets.erase(std::string(name));
  Settings::saveSettings();
  activePreset = nullptr;
  activePresetName = nullptr;
  return !presets.empty();
}

}  // namespace Extensions::InGameMenu
