#include "menu/presets_panel.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "imgui_internal.h"
#include "menu/tooltips.h"
#include "overlay/context_state.h"

namespace Extensions::InGameMenu {
namespace {

constexpr const char* createPopupId = "##CreatePresetPopup";
const ImVec4 noPresetsColour(1.0f, 0.0f, 0.0f, 1.0f);
// The mark of the active preset in the list, in the title's accent colour.
constexpr const char* activeMark = "(active)";
const ImVec4 activeMarkColour(1.0f, 0.565f, 0.0f, 1.0f);

constexpr const char* createTooltip =
    "Stores the page's current values as a preset under the name typed in the box that opens, makes it "
    "the active preset and saves the settings file. A stored name is replaced.";
constexpr const char* nameBoxTooltip =
    "Letters, digits, _ and - only: other characters are dropped as they are typed. Up to 63 characters.";
constexpr const char* saveTooltip = "Stores the preset under this name and saves the settings file.";
constexpr const char* loadTooltip =
    "Applies the chosen preset to the page and makes it the active preset. The settings file is not changed.";
constexpr const char* deleteTooltip =
    "Deletes the chosen preset and saves the settings file at once. No preset is active afterwards.";
constexpr const char* listTooltip =
    "The stored presets, by name; \"Load\" applies the chosen one. The active preset, the one \"Update\" "
    "and \"Copy to clipboard\" take, is marked (active).";

// Shared by every panel: only one page is shown at a time. Text typed and
// abandoned stays here until the next "Save".
struct TypedName {
  char text[64] = {};
};
ContextState<TypedName> typedName;

int filterPresetNameCharacter(ImGuiInputTextCallbackData* data) {
  return isPresetNameCharacter(data->EventChar) ? 0 : 1;  // nonzero drops the character
}

// The height of the panel's rows at the current text scale: "Create
// preset", a separator, the chooser and the actions.
float panelHeight() {
  const ImGuiStyle& style = ImGui::GetStyle();
  return 3.0f * ImGui::GetFrameHeight() + 3.0f * style.ItemSpacing.y;
}

void verticalSeparator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

}  // namespace

bool isPresetNameCharacter(ImWchar c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

//-----------------------------------------------------------------------------
// [SECTION] Names as plain text
//-----------------------------------------------------------------------------
// Each widget below has a label of its own without text, and its text is drawn
// straight into the window's draw list, which knows nothing of "##". The test
// build's item hooks learn that text as the widget's label.

namespace {

// The text is logged as rendered text is, so a log of the window holds it.
void drawPlainText(ImDrawList* drawList, const ImVec2& at, const ImVec2& clipMax, const char* text,
                   ImU32 colour = 0) {
  drawList->PushClipRect(at, clipMax, true);
  drawList->AddText(at, colour != 0 ? colour : ImGui::GetColorU32(ImGuiCol_Text), text);
  drawList->PopClipRect();
  ImGui::LogRenderedText(&at, text, text + std::strlen(text));
}

// The active mark after a name drawn at `at`, inside the same clip.
void drawActiveMark(ImDrawList* drawList, const ImVec2& at, const ImVec2& clipMax, const char* name) {
  const float gap = ImGui::CalcTextSize(" ").x;
  const ImVec2 markAt(at.x + ImGui::CalcTextSize(name, nullptr, false).x + gap, at.y);
  drawPlainText(drawList, markAt, clipMax, activeMark, ImGui::GetColorU32(activeMarkColour));
}

void tellTestHooks(const char* text) {
  ImGuiContext& g = *GImGui;
  IMGUI_TEST_ENGINE_ITEM_INFO(g.LastItemData.ID, text, g.LastItemData.StatusFlags);
  (void)g;
  (void)text;
}

}  // namespace

bool beginPlainTextCombo(const char* id, const char* preview, ImGuiComboFlags flags, bool active) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 frameMin = window->DC.CursorPos;
  const float width = ImGui::CalcItemWidth();
  const float height = ImGui::GetFrameHeight();
  const bool open = ImGui::BeginCombo(id, nullptr, flags);
  // The preview fills the frame left of the arrow button, inside the padding.
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImVec2 textAt(frameMin.x + padding.x, frameMin.y + padding.y);
  const ImVec2 clipMax(frameMin.x + width - height, frameMin.y + height);
  drawPlainText(window->DrawList, textAt, clipMax, preview);
  if (active) drawActiveMark(window->DrawList, textAt, clipMax, preview);
  return open;
}

bool plainTextSelectable(int index, const char* text, bool selected, bool active) {
  ImGui::PushID(index);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 at = window->DC.CursorPos;
  ImVec2 size = ImGui::CalcTextSize(text, nullptr, false);
  if (active) size.x += ImGui::CalcTextSize(" ").x + ImGui::CalcTextSize(activeMark).x;
  const bool clicked = ImGui::Selectable("##Entry", selected, ImGuiSelectableFlags_SpanAvailWidth, ImVec2(size.x, 0));
  tellTestHooks(text);
  const ImVec2 clipMax(window->ClipRect.Max.x, at.y + size.y);
  drawPlainText(window->DrawList, at, clipMax, text);
  if (active) drawActiveMark(window->DrawList, at, clipMax, text);
  ImGui::PopID();
  return clicked;
}

void itemTooltipOfPresetsList() { itemTooltip(listTooltip); }

std::string activePresetCopyTooltip(const char* activeName, const char* chosenName) {
  const std::string takes = ": Copy takes the active preset.";
  if (activeName != nullptr)
    return std::string("Puts the active preset \"") + activeName +
           "\" on the clipboard as its text in the settings file, to share it or keep it.";
  if (chosenName != nullptr) return std::string("Load \"") + chosenName + "\" first" + takes;
  return "Create or load a preset first" + takes;
}

bool plainTextButton(const char* id, const char* text) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 padding = ImGui::GetStyle().FramePadding;
  const ImVec2 textSize = ImGui::CalcTextSize(text, nullptr, false);
  const bool clicked = ImGui::Button(id, ImVec2(textSize.x + padding.x * 2, textSize.y + padding.y * 2));
  tellTestHooks(text);
  const ImVec2 min = ImGui::GetItemRectMin();
  drawPlainText(window->DrawList, ImVec2(min.x + padding.x, min.y + padding.y), ImGui::GetItemRectMax(), text);
  return clicked;
}

void PresetsPanel::setup(CreatePresetCallback create, PresetCallback load, UpdatePresetCallback update,
                         PresetCallback remove, PresetCallback list, void** activeSlot, const char** activeNameSlot) {
  createPreset = std::move(create);
  loadPreset = std::move(load);
  updatePreset = std::move(update);
  deletePreset = std::move(remove);
  listPresets = std::move(list);
  activePresetSlot = activeSlot;
  activePresetNameSlot = activeNameSlot;
}

bool PresetsPanel::load(void* preset, const char* name) {
  choose(preset, name);
  if (!loadPreset(&selectedPreset, &selectedPresetName)) return false;
  *activePresetSlot = selectedPreset;
  *activePresetNameSlot = selectedPresetName;
  hasActivePreset = true;
  return true;
}

void PresetsPanel::draw() {
  // Each page's panel is a region of its own, with its own scroll position.
  ImGui::PushID(this);
  if (ImGui::BeginChild("##Presets", ImVec2(0, panelHeight()), false, 0)) {
    if (ImGui::Button("Create preset")) ImGui::OpenPopup(createPopupId);
    itemTooltip(createTooltip);
    drawCreatePopup();
    drawUpdateButton();
    ImGui::Separator();
    drawChooserAndActions();
  }
  ImGui::EndChild();
  ImGui::PopID();
  ImGui::Separator();
}

void PresetsPanel::choose(void* preset, const char* name) {
  selectedPreset = preset;
  selectedPresetName = name;
}

// The name box and "Save". An empty name cannot be stored (it would be an
// element name in the settings file), so "Save" then does nothing and the
// popup stays open for a name.
void PresetsPanel::drawCreatePopup() {
  if (!ImGui::BeginPopup(createPopupId, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Preset name: ");
  ImGui::SameLine();
  char (&presetNameBuffer)[64] = typedName->text;
  ImGui::InputText("##PresetName", presetNameBuffer, sizeof presetNameBuffer, ImGuiInputTextFlags_CallbackCharFilter,
                   filterPresetNameCharacter);
  itemTooltip(nameBoxTooltip);
  ImGui::SameLine();
  const bool savePressed = ImGui::Button("Save");
  itemTooltip(saveTooltip);
  if (savePressed && presetNameBuffer[0] != '\0') {
    const bool created = createPreset(presetNameBuffer);
    if (!created) {
      *activePresetSlot = nullptr;
      *activePresetNameSlot = nullptr;
    }
    hasActivePreset = created;
    std::memset(presetNameBuffer, 0, sizeof presetNameBuffer);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// Beside "Create preset", while there is an active preset.
void PresetsPanel::drawUpdateButton() {
  if (!hasActivePreset || *activePresetSlot == nullptr || *activePresetNameSlot == nullptr) return;
  verticalSeparator();
  char updateLabel[128];
  std::snprintf(updateLabel, sizeof updateLabel, "Update '%s'", *activePresetNameSlot);
  const bool updatePressed = plainTextButton("##UpdatePreset", updateLabel);
  itemTooltip(std::string("Overwrites the active preset \"") + *activePresetNameSlot +
              "\" with the page's current values and saves the settings file.");
  if (updatePressed && updatePreset()) Settings::saveSettings();
}

void PresetsPanel::drawChooserAndActions() {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Presets: ");
  ImGui::SameLine();
  if (!listPresets(&selectedPreset, &selectedPresetName)) {
    ImGui::TextColored(noPresetsColour, "None.");
    return;
  }
  if (selectedPreset == nullptr || selectedPresetName == nullptr) return;

  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Actions: ");
  ImGui::SameLine();
  const bool loadPressed = ImGui::Button("Load");
  itemTooltip(loadTooltip);
  if (loadPressed) load(selectedPreset, selectedPresetName);
  verticalSeparator();
  // After a deletion the chooser takes the first remaining preset, and no
  // preset is active, so "Update" offers to overwrite none with values that
  // are not its own until the player loads one.
  const bool deletePressed = ImGui::Button("Delete");
  itemTooltip(deleteTooltip);
  if (deletePressed) {
    deletePreset(&selectedPreset, &selectedPresetName);
    selectedPreset = nullptr;
    selectedPresetName = nullptr;
    hasActivePreset = false;
  }
}

}  // namespace Extensions::InGameMenu
