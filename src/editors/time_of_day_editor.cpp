#include "editors/time_of_day_editor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <windows.h>

#include "imgui_internal.h"
#include "memory/memory.h"
#include "menu/tooltips.h"
#include "menu/value_widgets.h"

namespace Extensions::InGameMenu {
namespace {

// pointer: the game's time-of-day object; null until the game's world exists.
constexpr std::uintptr_t timeOfDayPointer = 0x9B392C;
// The same pointer, relative: the base of the chain to the lighting table.
constexpr std::uintptr_t timeOfDayPointerRelative = 0x5B392C;
// The chain from the time-of-day object to the word that holds the address of
// the lighting table's first entry.
constexpr std::uint32_t tableChain[3] = {0xEC, 0x14, 0x1C};
// The key of the entry that ends the lighting table.
constexpr std::uint32_t tableEndKey = 0xAAAAAAAA;
// The most entries a lighting table is read for; a walk that finds no end
// within them, or runs into memory that cannot be read, found a table the
// game has not finished yet.
constexpr std::size_t maxTableEntries = 4096;

constexpr DWORD pollIntervalMs = 100;
// The time the chosen record is made active at.
constexpr float activeTimeOfDay = 0.5f;

// The orbit angles are shown in degrees and stored in radians.
constexpr float degreesPerRadian = 57.2957763671875f;
constexpr float fullTurnRadians = 6.2831855f;
constexpr float oneOver360 = 0.0027777778f;

constexpr const char* clockLabelMeasure = "Time of day progression speed multiplier...";
constexpr const char* lightingLabelMeasure = "FixedFunctionSkyColour...";
constexpr const char* noLightingDataText = "This lighting has no lighting data.";
constexpr const char* lightingIssueText = "There was an issue setting up the lighting info.";

using Data = GameTimeOfDayLightingData;
using Values = Settings::TimeOfDayLightingDataPreset;

// The colour rows of the data block, in the order the page shows them; the
// sky colour at 112 comes after the five scale rows. Each row names the
// game's field and the preset's field that stores it.
// What every lighting row's tooltip ends with.
#define OF_THE_LIGHTING " of the chosen lighting, as the game names it; the game renders with it at once."
#define COLOUR_RANGE " Red, green, blue and alpha, 0 to 255."

struct ColourRow {
  const char* label;
  const char* id;
  float (Data::*colour)[4];
  float (Values::*stored)[4];
  const char* tooltip;
};
const ColourRow leadingColourRows[] = {
    {"SpecularColour", "##SpecularColour", &Data::SpecularColour, &Values::SpecularColour,
     "The specular (highlight) colour" OF_THE_LIGHTING COLOUR_RANGE},
    {"DiffuseColour", "##DiffuseColour", &Data::DiffuseColour, &Values::DiffuseColour,
     "The diffuse colour, the sunlight's," OF_THE_LIGHTING COLOUR_RANGE},
    {"AmbientColour", "##AmbientColour", &Data::AmbientColour, &Values::AmbientColour,
     "The ambient colour, the light in the shade," OF_THE_LIGHTING COLOUR_RANGE},
    {"FogHazeColour", "##FogHazeColour", &Data::FogHazeColour, &Values::FogHazeColour,
     "The fog's haze colour" OF_THE_LIGHTING COLOUR_RANGE},
    {"FixedFunctionSkyColour", "##FixedFunctionSkyColour", &Data::FixedFunctionSkyColour,
     &Values::FixedFunctionSkyColour, "The sky colour of the game's fixed-function drawing" OF_THE_LIGHTING COLOUR_RANGE},
};
const ColourRow fogSkyColourRow = {"FogSkyColour", "##FogSkyColour", &Data::FogSkyColour, &Values::FogSkyColour,
                                   "The fog's sky colour" OF_THE_LIGHTING COLOUR_RANGE};

// The five scale rows: drags with a speed, or a slider where speed is 0.
struct ScaleRow {
  const char* label;
  const char* id;
  float Data::*value;
  float Values::*stored;
  float speed;
  float minimum, maximum;
  const char* tooltip;
};
const ScaleRow scaleRows[] = {
    {"FogDistanceScale", "##FogDistanceScale", &Data::FogDistanceScale, &Values::FogDistanceScale, 10.0f, -100.0f,
     1000.0f, "The fog's distance scale" OF_THE_LIGHTING " -100 to 1000; drag, or Ctrl+click to type."},
    {"FogHazeColourScale", "##FogHazeColourScale", &Data::FogHazeColourScale, &Values::FogHazeColourScale, 10.0f,
     0.0f, 1000.0f, "The scale of the fog's haze colour" OF_THE_LIGHTING " 0 to 1000; drag, or Ctrl+click to type."},
    {"FogSkyColourScale", "##FogSkyColourScale", &Data::FogSkyColourScale, &Values::FogSkyColourScale, 10.0f, 0.0f,
     1000.0f, "The scale of the fog's sky colour" OF_THE_LIGHTING " 0 to 1000; drag, or Ctrl+click to type."},
    {"EnvSkyBrightness", "##EnvSkyBrightness", &Data::EnvSkyBrightness, &Values::EnvSkyBrightness, 0.0f, 0.0f,
     10.0f, "The brightness of the sky in reflections" OF_THE_LIGHTING " 0 to 10."},
    {"CarSpecScale", "##CarSpecScale", &Data::CarSpecScale, &Values::CarSpecScale, 0.25f, 0.0f, 100.0f,
     "The scale of the cars' highlights" OF_THE_LIGHTING " 0 to 100; drag, or Ctrl+click to type."},
};
constexpr const char* fogInLightScatterTooltip =
    "The fog's in-light scatter" OF_THE_LIGHTING " -100 to 100.";
constexpr const char* fogSunFalloffTooltip = "The fall-off of the fog around the sun" OF_THE_LIGHTING " -100 to 100.";
#undef COLOUR_RANGE
#undef OF_THE_LIGHTING

constexpr const char* skySpeedTooltip = "How fast the game animates the sky, -100 to 100. Not saved.";
constexpr const char* progressionSpeedTooltip =
    "How fast the game's clock advances, -100 to 100 in whole steps. Not saved.";
constexpr const char* timeOfDayTooltip =
    "The time as the fraction of the game's day cycle it has run, 0.05 to 0.95; the clock keeps running. "
    "Not saved.";
constexpr const char* orbitXTooltip =
    "The sun's default orbit about the horizontal axis, -360 to 360 degrees. Not saved.";
constexpr const char* orbitYTooltip =
    "The sun's default orbit about the vertical axis, -360 to 360 degrees. Not saved.";
constexpr const char* chooserTooltip =
    "The game's lighting records, each named by its key in the game; the page opens on the one the game "
    "renders with. A lighting's preset is stored under its key and applied again at every start.";
constexpr const char* setActiveTooltip =
    "Makes the chosen lighting the one the game renders with, and sets the time of day to 0.5. Saves nothing.";
constexpr const char* savePresetTooltip =
    "Stores the chosen lighting as its preset and saves the settings file; it is applied again at every start.";
constexpr const char* overrideAllTooltip =
    "Copies the chosen lighting over every lighting record of the game, and stores it as every record's "
    "preset in the settings file.";
constexpr const char* restoreTooltip =
    "Puts every lighting back as the game had it at start, and deletes every lighting preset from the "
    "settings file.";
constexpr const char* copyLightingTooltip =
    "Puts the chosen lighting, as \"Save preset\" would store it, on the clipboard as its text in the "
    "settings file.";
constexpr const char* noDataCopyTooltip = "This lighting has no lighting data: there is nothing to copy.";

// The labelled rows start their widgets in one column at `labelWidth`.
float labelWidth = 0.0f;

float measuredLabelWidth(const char* text) {
  return ImGui::CalcTextSize(text).x + ImGui::GetStyle().WindowPadding.x;
}

void rowLabel(const char* label) {
  ImGui::AlignTextToFramePadding();
  ImGui::Text("%s", label);
  ImGui::SameLine(labelWidth, -1.0f);
}

// A colour of the block; `gameData` is the block as the game had it, or null.
void drawColourRow(const ColourRow& row, Data& data, const Data* gameData) {
  rowLabel(row.label);
  colourEditor(row.id, data.*row.colour);
  itemTooltip(row.tooltip);
  if (gameData != nullptr && valueResetMenu(row.id) == ValueReset::thisValue)
    std::memcpy(data.*row.colour, gameData->*row.colour, sizeof(float[4]));
}

// One of the record's two fog values, with the game's value it resets to.
void drawFogRow(const char* label, const char* id, float& value, float gameValue, const char* tooltip) {
  rowLabel(label);
  valueSlider(id, &value, -100.0f, 100.0f, "%.3f");
  itemTooltip(tooltip);
  if (valueResetMenu(id) == ValueReset::thisValue) value = gameValue;
}

// The orbit angle in radians as whole degrees on a slider; the player's edit
// is written back in radians.
void orbitRow(const char* label, const char* id, float& radians, const char* tooltip) {
  rowLabel(label);
  float degrees = radians * degreesPerRadian;
  const bool changed = valueSlider(id, &degrees, -360.0f, 360.0f, "%.0f deg");
  itemTooltip(tooltip);
  if (!changed) return;
  radians = orbitRadians(degrees);
}

// The clock runs while the page is open. Until the player takes hold of its
// slider, the slider shows the time as its text does, to the thousandth, so
// that the page's picture changes only when the time shown changes and the
// frames between are drawn as they were; once taken hold of, dragged or typed
// into, it works on the exact time.
void timeOfDaySlider(float& time) {
  constexpr const char* id = "##ToDValue";
  constexpr const char* format = "%.3f";
  if (ImGui::GetActiveID() == ImGui::GetID(id)) {
    valueSlider(id, &time, 0.05f, 0.95f, format);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, format, time);
  float shown = std::strtof(text, nullptr);
  const bool changed = valueSlider(id, &shown, 0.05f, 0.95f, format);
  itemTooltip(timeOfDayTooltip);
  if (changed) time = shown;
}

//-----------------------------------------------------------------------------
// [SECTION] Lighting copies
//-----------------------------------------------------------------------------

// The copies of default blocks that records which lost their own block are
// given back by a restore, parallel to lightingEntries; made when first needed
// and kept for the rest of the process, so that later edits of such a record
// never reach its snapshot.
std::vector<Data*>& restoredBlocks = *new std::vector<Data*>;

void copyColour(float (&destination)[4], const float (&source)[4]) { std::memcpy(destination, source, sizeof destination); }

Settings::TimeOfDayLightingPreset presetOf(const GameTimeOfDayLighting& record) {
  Settings::TimeOfDayLightingPreset preset;
  if (const Data* data = record.LightingData) {
    Values& values = preset.LightingDataPreset;
    for (const ColourRow& row : leadingColourRows) copyColour(values.*row.stored, data->*row.colour);
    for (const ScaleRow& row : scaleRows) values.*row.stored = data->*row.value;
    copyColour(values.*fogSkyColourRow.stored, data->*fogSkyColourRow.colour);
  }
  preset.FogInLightScatter = record.FogInLightScatter;
  preset.FogSunFalloff = record.FogSunFalloff;
  return preset;
}

// A record without a block takes only the two fog values.
void applyPreset(const Settings::TimeOfDayLightingPreset& preset, GameTimeOfDayLighting& record) {
  if (Data* data = record.LightingData) {
    const Values& values = preset.LightingDataPreset;
    for (const ColourRow& row : leadingColourRows) copyColour(data->*row.colour, values.*row.stored);
    for (const ScaleRow& row : scaleRows) data->*row.value = values.*row.stored;
    copyColour(data->*fogSkyColourRow.colour, values.*fogSkyColourRow.stored);
  }
  record.FogInLightScatter = preset.FogInLightScatter;
  record.FogSunFalloff = preset.FogSunFalloff;
}

// One lighting over another: the two fog values, then the block where both
// records have one.
void copyLighting(GameTimeOfDayLighting& destination, const GameTimeOfDayLighting& source) {
  if (&destination == &source) return;
  destination.FogInLightScatter = source.FogInLightScatter;
  destination.FogSunFalloff = source.FogSunFalloff;
  if (destination.LightingData != nullptr && source.LightingData != nullptr)
    copyLightingData(destination.LightingData, source.LightingData);
}

LightingSnapshot snapshotOf(const GameTimeOfDayLighting& record) {
  LightingSnapshot snapshot;
  snapshot.FogInLightScatter = record.FogInLightScatter;
  snapshot.FogSunFalloff = record.FogSunFalloff;
  if (record.LightingData != nullptr) {
    snapshot.hasLightingData = true;
    copyLightingData(&snapshot.lightingData, record.LightingData);
  }
  return snapshot;
}

// Puts record i back to its snapshot. A record that has lost its block gets
// a kept copy of the default block; one that never had a block keeps what it
// has now; an entry whose record the game has let go of is left alone.
void restoreEntry(std::size_t i) {
  if (lightingEntries[i]->Lighting == nullptr) return;
  GameTimeOfDayLighting& record = *lightingEntries[i]->Lighting;
  const LightingSnapshot& snapshot = defaultLightings[i];
  if (snapshot.hasLightingData) {
    if (record.LightingData == nullptr) {
      if (restoredBlocks.size() < lightingEntries.size()) restoredBlocks.resize(lightingEntries.size(), nullptr);
      if (restoredBlocks[i] == nullptr) restoredBlocks[i] = new Data(snapshot.lightingData);
      copyLightingData(restoredBlocks[i], &snapshot.lightingData);
      record.LightingData = restoredBlocks[i];
    } else {
      copyLightingData(record.LightingData, &snapshot.lightingData);
    }
  }
  record.FogInLightScatter = snapshot.FogInLightScatter;
  record.FogSunFalloff = snapshot.FogSunFalloff;
}

bool lightingNameAt(void* names, int index, const char** text) {
  const auto& list = *static_cast<const std::vector<std::string>*>(names);
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
  *text = list[static_cast<std::size_t>(index)].c_str();
  return true;
}

// The table's first entry as the scan found it; the page edits the table's
// records only while the game's chain still leads to this table.
GameLightingTableEntry* lightingTable = nullptr;

// Whether the `size` bytes at `address` lie in committed memory that may be
// read.
bool isReadable(const void* address, std::size_t size) {
  constexpr DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                             PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  auto* at = static_cast<const std::uint8_t*>(address);
  const std::uint8_t* const end = at + size;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region = {};
    if (VirtualQuery(at, &region, sizeof region) == 0) return false;
    if (region.State != MEM_COMMIT || (region.Protect & readable) == 0 || (region.Protect & PAGE_GUARD) != 0)
      return false;
    at = static_cast<const std::uint8_t*>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

// The word at the end of the chain from the time-of-day pointer, which holds
// the address of the table's first entry; 0 while a link is null.
std::uintptr_t tableWordAddress() {
  return Memory::readPointer(timeOfDayPointerRelative, false, 3, tableChain[0], tableChain[1], tableChain[2]);
}

bool tableStillReachable() {
  const std::uintptr_t tableWord = tableWordAddress();
  return tableWord != 0 && *reinterpret_cast<GameLightingTableEntry**>(tableWord) == lightingTable;
}

}  // namespace

std::vector<GameLightingTableEntry*>& lightingEntries = *new std::vector<GameLightingTableEntry*>;
std::vector<LightingSnapshot>& defaultLightings = *new std::vector<LightingSnapshot>;

// The stored product rounds to float: x87 code would otherwise carry it to
// the second factor at the unit's precision.
float orbitRadians(float degrees) {
  const volatile float turns = degrees * fullTurnRadians;
  return turns * oneOver360;
}

void copyLightingData(GameTimeOfDayLightingData* destination, const GameTimeOfDayLightingData* source) {
  const std::size_t coloursAndScales = offsetof(Data, untouched100);  // bytes 0 to 99
  std::memcpy(destination, source, coloursAndScales);
  copyColour(destination->FogSkyColour, source->FogSkyColour);
}

// The game may still be building its table while the start-up thread reads
// it: the chain may be there before the table, the table before its records
// or its end marker. Such a table is not loaded yet, and nothing of it is
// kept until one walk has read it whole.
bool setupLightingInfo() {
  if (!lightingEntries.empty()) return true;
  const std::uintptr_t tableWord = tableWordAddress();
  if (tableWord == 0) return false;
  auto* const first = *reinterpret_cast<GameLightingTableEntry**>(tableWord);
  if (first == nullptr) return false;

  std::vector<GameLightingTableEntry*> entries;
  std::vector<LightingSnapshot> snapshots;
  GameLightingTableEntry* entry = first;
  for (std::size_t walked = 0;; ++walked, ++entry) {
    if (walked == maxTableEntries || !isReadable(entry, sizeof *entry)) return false;
    if (entry->Key == tableEndKey) break;
    if (entry->Key == 0) continue;
    if (entry->Lighting == nullptr) return false;
    snapshots.push_back(snapshotOf(*entry->Lighting));
    entries.push_back(entry);
  }
  if (entries.empty()) return false;
  lightingEntries = std::move(entries);
  defaultLightings = std::move(snapshots);
  lightingTable = first;
  return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Menu item
//-----------------------------------------------------------------------------

void TimeOfDayEditor::loadData() {
  while (timeOfDay == nullptr) {
    timeOfDay = reinterpret_cast<GameTimeOfDay*>(Memory::readPointer(timeOfDayPointer, true, 0));
    Sleep(pollIntervalMs);
  }
  while (!setupLightingInfo()) Sleep(pollIntervalMs);

  auto& presets = Settings::settingsType.TimeOfDayLightingPresets;
  for (std::size_t i = 0; i < lightingEntries.size(); ++i) {
    const GameLightingTableEntry& entry = *lightingEntries[i];
    char name[11];
    std::snprintf(name, sizeof name, "0x%08X", static_cast<unsigned>(entry.Key));
    lightingNames.emplace_back(name);
    if (entry.Lighting == nullptr) continue;
    if (auto preset = presets.find(name); preset != presets.end()) applyPreset(preset->second, *entry.Lighting);
    if (entry.Lighting == timeOfDay->ActiveLighting) selectedLightingIndex = static_cast<std::int32_t>(i);
  }
  selectedLighting = lightingEntries[static_cast<std::size_t>(selectedLightingIndex)]->Lighting;
  setEnabled();
}

bool TimeOfDayEditor::displayMenuItem(const ImVec2& buttonSize) {
  return ImGui::Button("Time of day and lighting editor", buttonSize);
}

// The game may let go of its time-of-day object, its lighting table or a
// record while the page is open: each draw looks the object up again and
// edits the table's records only while the chain still leads to the table
// that was scanned, so nothing is written into memory the game gave up.
bool TimeOfDayEditor::displayMenu() {
  GameTimeOfDay* const gameTimeOfDay = reinterpret_cast<GameTimeOfDay*>(Memory::readPointer(timeOfDayPointer, true, 0));
  if (gameTimeOfDay == nullptr) {
    ImGui::Text("%s", lightingIssueText);
    return true;
  }
  timeOfDay = gameTimeOfDay;
  drawClockRows();
  ImGui::Separator();
  selectedLighting = nullptr;
  if (!tableStillReachable()) {
    ImGui::Text("%s", lightingIssueText);
    return true;
  }
  selectEntry(selectedLightingIndex);
  // The chosen entry's record may be one the game has emptied, before the
  // chooser or by its choice: the chooser stays, so that another lighting can
  // be chosen, and nothing of the empty one is drawn.
  drawChooser();
  if (selectedLighting == nullptr) {
    ImGui::Text("%s", lightingIssueText);
    return true;
  }
  drawChosenRecordButtons();
  drawSharing();
  drawRestoreButton();
  drawLightingRows();
  return true;
}

void TimeOfDayEditor::selectEntry(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= lightingEntries.size()) return;
  selectedLighting = lightingEntries[static_cast<std::size_t>(index)]->Lighting;
}

// The clock and the sun's default orbit, written straight into the game's
// time-of-day object.
void TimeOfDayEditor::drawClockRows() {
  labelWidth = measuredLabelWidth(clockLabelMeasure);
  ImGui::PushItemWidth(labelWidth * 0.625f);

  rowLabel("Skybox animation speed multiplier");
  valueSlider("##SkySpeedMult", &timeOfDay->SkyboxAnimationSpeedMultiplier, -100.0f, 100.0f, "%.3f");
  itemTooltip(skySpeedTooltip);

  // A whole number in the game, edited as a float and written back truncated.
  rowLabel("Time of day progression speed multiplier");
  float progressionSpeed = static_cast<float>(timeOfDay->TimeOfDayProgressionSpeedMultiplier);
  const bool progressionChanged = valueSlider("##ToDSpeedMult", &progressionSpeed, -100.0f, 100.0f, "%.0f");
  itemTooltip(progressionSpeedTooltip);
  if (progressionChanged)
    timeOfDay->TimeOfDayProgressionSpeedMultiplier = truncatedTo<std::int32_t>(progressionSpeed);

  rowLabel("Time of day");
  timeOfDaySlider(timeOfDay->TimeOfDay);

  orbitRow("Sun default orbit X-Axis (Horizontal)", "##SunOrbitXAxis", timeOfDay->SunDefaultOrbitXAxis, orbitXTooltip);
  orbitRow("Sun default orbit Y-Axis (Vertical)", "##SunOrbitYAxis", timeOfDay->SunDefaultOrbitYAxis, orbitYTooltip);
  ImGui::PopItemWidth();
}

void TimeOfDayEditor::drawChooser() {
  ImGui::AlignTextToFramePadding();
  ImGui::Text("Lighting ");
  ImGui::SameLine();
  const bool chosen = ImGui::Combo("##ActiveLighting", &selectedLightingIndex, lightingNameAt, &lightingNames,
                                   static_cast<int>(lightingNames.size()));
  itemTooltip(chooserTooltip);
  if (chosen) selectEntry(selectedLightingIndex);
}

// The buttons that act on the chosen record. A record without a block can be
// neither made active nor stored nor copied.
void TimeOfDayEditor::drawChosenRecordButtons() {
  if (selectedLighting->LightingData == nullptr) return;

  ImGui::SameLine();
  const bool setActive = ImGui::Button("Set active");
  itemTooltip(setActiveTooltip);
  if (setActive) {
    timeOfDay->ActiveLighting = selectedLighting;
    timeOfDay->ActiveLightingData = selectedLighting->LightingData;
    timeOfDay->TimeOfDay = activeTimeOfDay;
  }

  auto& presets = Settings::settingsType.TimeOfDayLightingPresets;
  const bool savePreset = ImGui::Button("Save preset");
  itemTooltip(savePresetTooltip);
  if (savePreset) {
    presets.insert_or_assign(lightingNames[static_cast<std::size_t>(selectedLightingIndex)], presetOf(*selectedLighting));
    Settings::saveSettings();
  }
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  const bool overrideAll = ImGui::Button("Override all and save");
  itemTooltip(overrideAllTooltip);
  if (overrideAll) {
    const Settings::TimeOfDayLightingPreset selected = presetOf(*selectedLighting);
    for (std::size_t i = 0; i < lightingEntries.size(); ++i) {
      presets.insert_or_assign(lightingNames[i], selected);
      if (GameTimeOfDayLighting* record = lightingEntries[i]->Lighting) copyLighting(*record, *selectedLighting);
    }
    Settings::saveSettings();
  }
}

// The chosen record's lighting goes to the clipboard as "Save preset" would
// store it; a record without a block has none to copy. A pasted preset is
// stored under the lighting key it carries and, as a stored preset is at
// start, applied at once to the record of that key when the table holds one.
void TimeOfDayEditor::drawSharing() {
  const std::string& key = lightingNames[static_cast<std::size_t>(selectedLightingIndex)];
  const bool hasData = selectedLighting->LightingData != nullptr;
  const Settings::TimeOfDayLightingPreset preset = presetOf(*selectedLighting);
  sharing.draw(Settings::settingsType.TimeOfDayLightingPresets, hasData ? key.c_str() : nullptr, &preset,
               [&](const std::string& name, Settings::TimeOfDayLightingPreset& stored) {
                 GameTimeOfDayLighting* const record = recordOfKey(name);
                 if (record == nullptr) return std::string("stored, for a lighting this game has not loaded");
                 applyPreset(stored, *record);
                 return std::string("applied");
               },
               hasData ? copyLightingTooltip : noDataCopyTooltip);
}

// The record of the lighting key `name` in the scanned table, or null when
// the table has no such key or the game has let go of its record.
GameTimeOfDayLighting* TimeOfDayEditor::recordOfKey(const std::string& name) const {
  for (std::size_t i = 0; i < lightingNames.size() && i < lightingEntries.size(); ++i)
    if (lightingNames[i] == name) return lightingEntries[i]->Lighting;
  return nullptr;
}

void TimeOfDayEditor::drawRestoreButton() {
  const bool restore = ImGui::Button("Restore all to defaults");
  itemTooltip(restoreTooltip);
  if (!restore) return;
  // The scan fills the entries and their snapshots together.
  if (setupLightingInfo()) {
    for (std::size_t i = 0; i < lightingEntries.size(); ++i) restoreEntry(i);
  }
  // The presets go in any case, those of keys the table does not hold too.
  Settings::settingsType.TimeOfDayLightingPresets.clear();
  Settings::saveSettings();
}

// The chosen record's block and its two fog values, edited in place. Each
// value's reset menu puts back the game's value from the record's snapshot;
// a block the game had not given the record when it was taken has none.
void TimeOfDayEditor::drawLightingRows() {
  labelWidth = measuredLabelWidth(lightingLabelMeasure);
  ImGui::PushItemWidth(-1.0f);
  const LightingSnapshot& game = defaultLightings[static_cast<std::size_t>(selectedLightingIndex)];
  const Data* gameData = game.hasLightingData ? &game.lightingData : nullptr;
  if (Data* data = selectedLighting->LightingData) {
    for (const ColourRow& row : leadingColourRows) drawColourRow(row, *data, gameData);
    for (const ScaleRow& row : scaleRows) {
      rowLabel(row.label);
      float& value = data->*row.value;
      if (row.speed > 0.0f)
        valueDrag(row.id, &value, row.speed, row.minimum, row.maximum, "%.3f");
      else
        valueSlider(row.id, &value, row.minimum, row.maximum, "%.3f");
      itemTooltip(row.tooltip);
      if (gameData != nullptr && valueResetMenu(row.id) == ValueReset::thisValue) value = gameData->*row.value;
    }
    drawColourRow(fogSkyColourRow, *data, gameData);
  } else {
    ImGui::Text("%s", noLightingDataText);
  }
  drawFogRow("FogInLightScatter", "##FogInLightScatter", selectedLighting->FogInLightScatter, game.FogInLightScatter,
             fogInLightScatterTooltip);
  drawFogRow("FogSunFalloff", "##FogSunFalloff", selectedLighting->FogSunFalloff, game.FogSunFalloff,
             fogSunFalloffTooltip);
  ImGui::PopItemWidth();
}

}  // namespace Extensions::InGameMenu
