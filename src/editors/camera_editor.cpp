#include "editors/camera_editor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include <windows.h>
#include <mmsystem.h>

#include "imgui_internal.h"
#include "memory/game_addresses.h"
#include "memory/memory.h"
#include "menu/tooltips.h"
#include "menu/value_widgets.h"
#include "overlay/overlay.h"
#include "settings/settings_document.h"

namespace Extensions::InGameMenu {
namespace {

// Relative: the chain to the current CameraInfo record: the pointer stored
// here, the pointer at its +0x7C, the pointer at that one's +0x108.
constexpr std::uintptr_t cameraInfoRootRelative = 0x519774;
constexpr std::uint32_t cameraInfoChain[] = {0x7C, 0x108, 0x0};
// int16: the FOV widening while nitrous is used; on a page the game keeps
// read-only, so only a protected store changes it.
constexpr std::uintptr_t nitrousFOVWideningAddress = 0x91112C;
// 4 bytes of game code that the controller view replaces while button 10 is down.
constexpr std::uintptr_t controllerViewPatchAddress = 0x6B6890;
constexpr std::uint8_t controllerViewPatchOn[4] = {0x83, 0xF0, 0x01, 0xC3};   // xor eax, 1; ret
constexpr std::uint8_t controllerViewPatchOff[4] = {0xD9, 0x81, 0xDC, 0x02};  // the game's own bytes

// Controller view.
constexpr float angleRangeBase = 5.0f;          // angleRange = this - ANGLE[0]
constexpr std::int32_t stickCentre = 32767;
constexpr std::int32_t positiveDeadZone = 15;  // deflections 0..15 above centre count as none
constexpr float stickThreshold = 0.05f;
constexpr float rAxisDistanceFactor = 1.8f;
// Speed FOV.
constexpr float metresPerSecondToKmh = 3.6f;
constexpr float speedFOVStartKmh = 10.0f;
constexpr float speedFOVFullKmh = 360.0f;
// The NOS slider shows the game's value divided by this.
constexpr float nitrousUnitsPerScale = 327.6f;
constexpr float nitrousScalePerUnit = 0.0030525f;

const ImVec4 red(1.0f, 0.0f, 0.0f, 1.0f);

// The eight pairs, as the game record and the settings record hold them.
struct FloatPair {
  float (CameraInfo::*game)[2];
  float (Settings::CameraInfoPreset::*stored)[2];
};
const FloatPair floatPairs[] = {
    {&CameraInfo::STIFFNESS, &Settings::CameraInfoPreset::Stiffness},
    {&CameraInfo::ANGLE, &Settings::CameraInfoPreset::Angle},
    {&CameraInfo::LAG, &Settings::CameraInfoPreset::Lag},
    {&CameraInfo::FOV, &Settings::CameraInfoPreset::FOV},
    {&CameraInfo::HEIGHT, &Settings::CameraInfoPreset::Height},
    {&CameraInfo::LATEOFFSET, &Settings::CameraInfoPreset::LateOffset},
};
struct FlagPair {
  std::uint8_t (CameraInfo::*game)[2];
  bool (Settings::CameraInfoPreset::*stored)[2];
};
const FlagPair flagPairs[] = {
    {&CameraInfo::TILTING, &Settings::CameraInfoPreset::Tilting},
    {&CameraInfo::SELECTABLE, &Settings::CameraInfoPreset::Selectable},
};

Settings::CameraInfoPreset readPairs(const CameraInfo& record) {
  Settings::CameraInfoPreset pairs;
  for (const FloatPair& p : floatPairs) std::copy_n(record.*p.game, 2, pairs.*p.stored);
  for (const FlagPair& p : flagPairs)
    for (int i = 0; i < 2; ++i) (pairs.*p.stored)[i] = (record.*p.game)[i] != 0;
  return pairs;
}

void writePairs(CameraInfo& record, const Settings::CameraInfoPreset& pairs) {
  for (const FloatPair& p : floatPairs) std::copy_n(pairs.*p.stored, 2, record.*p.game);
  for (const FlagPair& p : flagPairs)
    for (int i = 0; i < 2; ++i) (record.*p.game)[i] = (pairs.*p.stored)[i] ? 1 : 0;
}

// The values an active effect drives, in `pairs`, become their base from the
// snapshot: the record holds them with the effect's extra added.
void keepDrivenBases(Settings::CameraInfoPreset& pairs, const CameraInfoState& state) {
  if (state.controllerView) {
    pairs.Angle[0] = state.snapshot.Angle[0];
    pairs.Lag[0] = state.snapshot.Lag[0];
  }
  if (state.speedFOV) pairs.FOV[0] = state.snapshot.FOV[0];
}

void copyToAdvanced(CameraInfo& record) {
  for (const FloatPair& p : floatPairs) (record.*p.game)[1] = (record.*p.game)[0];
  for (const FlagPair& p : flagPairs) (record.*p.game)[1] = (record.*p.game)[0];
}

// The value rows of the page, top to bottom. Rows that an active effect
// drives are replaced by a red note while it is on.
enum class DrivenBy { nothing, controllerView, speedFOV };
struct ValueRow {
  const char* label;
  const char* id;
  float (CameraInfo::*field)[2];
  float (Settings::CameraInfoPreset::*stored)[2];
  float min, max;
  const char* format;
  const char* advancedLabel;
  const char* advancedId;
  const char* advancedFormat;
  DrivenBy drivenBy;
  const char* tooltip;
  const char* advancedTooltip;
};
// What every value row's tooltip ends with.
#define IN_THE_GAME " Written into the game's camera at once; \"Save Preset\" keeps it."
// What every advanced row's tooltip says of its pair.
#define COUNTERPART                                                                                            \
  ": the second value [1] of the pair whose first [0] the row above edits, in the same range. The game has " \
  "both for every camera; when it takes [1] instead of [0] is the game's own." IN_THE_GAME
const ValueRow valueRows[] = {
    {"Stiffness", "##CameraStiffness", &CameraInfo::STIFFNESS, &Settings::CameraInfoPreset::Stiffness, 0.0f, 1.0f,
     "%.3f", "STIFFNESS[1]", "##CameraStiffness_1", "%.3f", DrivenBy::nothing,
     "STIFFNESS[0]: how stiffly the camera follows the car, 0 to 1." IN_THE_GAME, "STIFFNESS[1]" COUNTERPART},
    {"Horizontal angle", "##CameraHorizontalAngle", &CameraInfo::ANGLE, &Settings::CameraInfoPreset::Angle, -45.0f,
     45.0f, "%.3f deg", "ANGLE[1]", "##CameraHorizontalAngle_1", "%.3f deg", DrivenBy::controllerView,
     "ANGLE[0]: the camera's horizontal angle, -45 to 45 degrees." IN_THE_GAME, "ANGLE[1]" COUNTERPART},
    {"Distance", "##CameraDistance", &CameraInfo::LAG, &Settings::CameraInfoPreset::Lag, -100.0f, 100.0f, "%.3f",
     "LAG[1]", "##CameraDistance_1", "%.3f", DrivenBy::controllerView,
     "LAG[0]: the camera's distance from the car, -100 to 100." IN_THE_GAME, "LAG[1]" COUNTERPART},
    {"FOV", "##CameraFOV", &CameraInfo::FOV, &Settings::CameraInfoPreset::FOV, 25.0f, 135.0f, "%.3f", "FOV[1]",
     "##CameraFOV_1", "%.3f", DrivenBy::speedFOV, "FOV[0]: the camera's field of view, 25 to 135." IN_THE_GAME,
     "FOV[1]" COUNTERPART},
    {"Height", "##CameraHeight", &CameraInfo::HEIGHT, &Settings::CameraInfoPreset::Height, 0.0f, 100.0f, "%.3f",
     "HEIGHT[1]", "##CameraHeight_1", "%.3f", DrivenBy::nothing,
     "HEIGHT[0]: the camera's height above the car, 0 to 100." IN_THE_GAME, "HEIGHT[1]" COUNTERPART},
    {"Vertical angle", "##CameraLateOffset", &CameraInfo::LATEOFFSET, &Settings::CameraInfoPreset::LateOffset, -89.0f,
     89.0f, "%.3f deg", "LATEOFFSET[1]", "##CameraLateOffset_1", "%.3f", DrivenBy::nothing,
     "LATEOFFSET[0]: the camera's vertical angle, -89 to 89 degrees." IN_THE_GAME, "LATEOFFSET[1]" COUNTERPART},
};

// The two flags of the camera, each with its advanced counterpart.
struct FlagRow {
  const char* label;
  std::uint8_t (CameraInfo::*field)[2];
  bool (Settings::CameraInfoPreset::*stored)[2];
  const char* advancedLabel;
  const char* tooltip;
  const char* advancedTooltip;
};
const FlagRow flagRows[] = {
    {"Tilting", &CameraInfo::TILTING, &Settings::CameraInfoPreset::Tilting, "TILTING[1]", "TILTING[0]: whether the camera tilts with the car." IN_THE_GAME,
     "TILTING[1]" COUNTERPART},
    {"Selectable", &CameraInfo::SELECTABLE, &Settings::CameraInfoPreset::Selectable, "SELECTABLE[1]",
     "SELECTABLE[0]: whether the game offers this camera when the player changes views." IN_THE_GAME,
     "SELECTABLE[1]" COUNTERPART},
};
#undef COUNTERPART
#undef IN_THE_GAME

constexpr const char* cameraIndexTooltip =
    "The game's current chase camera, 0 to 6; the game changes it too when the player changes views.";
constexpr const char* controllerViewTooltip =
    "Swings the camera with joystick 0: its U axis turns the camera and pulls it in, its R axis pulls it in "
    "further, from the angle and distance it had when ticked; held, button 10 patches a routine of the game "
    "for as long as it is down. Unticked, angle and distance go back. \"Save Preset\" keeps it.";
constexpr const char* speedFOVTooltip =
    "Widens the field of view with the car's speed: from 10 km/h, growing to Speed FOV Scale at 360 km/h. "
    "Unticked, the field of view goes back. \"Save Preset\" keeps it.";
constexpr const char* speedFOVScaleTooltip =
    "The extra field of view at 360 km/h and above, -50 to 50; a negative scale narrows the view.";
constexpr const char* nitrousFOVTooltip =
    "How much the game widens the field of view while nitrous burns, -30 to 30 (the game holds 327.6 times "
    "this as a whole number). Written into the game at once; \"Save Preset\" keeps it.";
constexpr const char* advancedTooltip =
    "Shows the second value [1] of every pair of the camera, beside the first [0] that the rows edit.";
constexpr const char* savePresetTooltip =
    "Stores this camera's values, its two effects and the NOS FOV under the camera's name and saves the "
    "settings file. At the next start they are applied the first time this camera is current.";
constexpr const char* copyToAdvancedTooltip =
    "Sets every second value [1] of this camera to its first [0], in the game at once. Saves nothing.";
constexpr const char* copyCameraTooltip =
    "Puts this camera's values, as \"Save Preset\" would store them, on the clipboard as their text in the "
    "settings file.";
constexpr const char* unnamedCameraCopyTooltip = "This camera has no name to store or copy its values under.";

constexpr const char* controllerViewNote =
    "Cannot change horizontal angle or distance while 'Controller View' is enabled!";
constexpr const char* speedFOVNote = "Cannot change FOV while 'Speed FOV' is enabled!";
// The second entry of every value's reset menu on the page.
constexpr const char* resetCameraLabel = "Reset this camera";
// Under the name of a camera whose name cannot be an element name of the settings file.
constexpr const char* unstorableNameNote =
    "This camera's name cannot be stored in the settings file: its preset lasts only until the game ends.";

void redText(const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, red);
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}

void verticalSeparator() {
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
}

// A checkbox over a game byte: shown ticked for any value but 0, and set to
// 1 or 0 by a click.
void byteCheckbox(const char* label, std::uint8_t& byte) {
  bool ticked = byte != 0;
  if (ImGui::Checkbox(label, &ticked)) byte = ticked ? 1 : 0;
}

// One stick axis as a deflection in -1..1; small positive deflections count
// as none (small negative ones stay below the threshold anyway).
float stickDeflection(DWORD position) {
  const std::int32_t offset = std::int32_t(position) - stickCentre;
  if (offset >= 0 && offset <= positiveDeadZone) return 0.0f;
  return float(offset) / float(stickCentre);
}

std::int32_t* resolveCameraIndex() {
  GameAddresses::GameRecord* record = GameAddresses::gameRecord();
  return record ? &record->cameraIndex : nullptr;
}

CameraInfo* resolveCameraInfo() {
  return reinterpret_cast<CameraInfo*>(Memory::readPointer(cameraInfoRootRelative, false, 3, cameraInfoChain[0],
                                                           cameraInfoChain[1], cameraInfoChain[2]));
}

void writeNitrousFOVWidening(std::int16_t value) { Memory::writeValue(nitrousFOVWideningAddress, value); }

std::int16_t readNitrousFOVWidening() { return *reinterpret_cast<const std::int16_t*>(nitrousFOVWideningAddress); }

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Menu item
//-----------------------------------------------------------------------------

void CameraEditor::loadData() { setEnabled(); }

bool CameraEditor::displayMenuItem(const ImVec2& buttonSize) { return ImGui::Button("Camera Editor", buttonSize); }

//-----------------------------------------------------------------------------
// [SECTION] Per frame
//-----------------------------------------------------------------------------

void CameraEditor::onFrame() {
  cameraIndexPtr = resolveCameraIndex();
  if (cameraIndexPtr == nullptr) {
    // The effects rest until the game's camera data is back; its code is
    // patched only while the controller view follows button 10.
    setControllerViewPatch(false);
    return;
  }
  const std::int32_t cameraIndex = *cameraIndexPtr;
  // The game may drop or replace its record without changing the index; the
  // effects then must not keep writing into the record it let go of.
  CameraInfo* const record = resolveCameraInfo();
  if (lastCameraIndex != cameraIndex || cameraInfo == nullptr || record != cameraInfo) takeUpRecord(record);
  lastCameraIndex = cameraIndex;
  if (cameraInfo == nullptr) return;

  currentState = &cameraStates[cameraInfo];
  if (currentState->controllerView) applyControllerView(*currentState);
  if (currentState->speedFOV) applySpeedFOV(*currentState);
}

// The camera changed, its record was gone or is found again: the game's code
// goes back to its own bytes with the record left behind, and the record in
// use now (none when null) is taken up: its stored preset the first time, its
// snapshot, its nitrous widening.
void CameraEditor::takeUpRecord(CameraInfo* record) {
  setControllerViewPatch(false);
  cameraInfo = record;
  if (cameraInfo == nullptr) return;
  if (!gameNitrousFOVWideningTaken) {
    gameNitrousFOVWidening = readNitrousFOVWidening();
    gameNitrousFOVWideningTaken = true;
  }
  currentState = &stateFor(cameraInfo);
  if (!currentState->loadedFromSettings && applyStoredPreset(*currentState)) {
    retakeSnapshot(*currentState);
    return;
  }
  refreshSnapshot(*currentState);
  writeNitrousFOVWidening(currentState->nitrousFOVWidening);
}

// A preset was just written into the record: the camera's values as they are
// now become the base of the effects, and its nitrous widening is handed to
// the game.
void CameraEditor::retakeSnapshot(CameraInfoState& state) {
  state.snapshot = readPairs(*cameraInfo);
  writeNitrousFOVWidening(state.nitrousFOVWidening);
}

// The entry of a record, created with the defaults for a record never seen
// and made afresh when the record now holds a camera of another name; a new
// entry keeps the game's own values of the record.
CameraInfoState& CameraEditor::stateFor(CameraInfo* record) {
  const std::string name = record->name != nullptr ? record->name : "";
  const auto [entry, created] = cameraStates.try_emplace(record);
  CameraInfoState& state = entry->second;
  if (!created && state.cameraName == name) return state;
  state = CameraInfoState{};
  state.cameraName = name;
  state.gameValues = readPairs(*record);
  return state;
}

// A camera without a name has no preset; without a stored preset the lookup
// is tried again at the next camera change. True when a preset was applied.
bool CameraEditor::applyStoredPreset(CameraInfoState& state) {
  if (cameraInfo->name == nullptr) return false;
  const auto& presets = Settings::settingsType.CameraPresets;
  const auto found = presets.find(cameraInfo->name);
  if (found == presets.end()) return false;
  const Settings::CameraPreset& preset = found->second;
  writePairs(*cameraInfo, preset.InfoPreset);
  state.controllerView = preset.JoyViewEnabled;
  state.speedFOV = preset.SpeedFOVEnabled;
  state.speedFOVScale = preset.SpeedFOVScale;
  state.nitrousFOVWidening = preset.NitrousFOVWidening;
  state.loadedFromSettings = true;
  return true;
}

// The record's values become the snapshot, but for those an active effect
// drives, which keep their base.
void CameraEditor::refreshSnapshot(CameraInfoState& state) {
  Settings::CameraInfoPreset pairs = readPairs(*cameraInfo);
  keepDrivenBases(pairs, state);
  state.snapshot = pairs;
}

// The U axis swings the camera and pulls it in by its deflection either way;
// the R axis pulls it in further, in its positive direction only.
void CameraEditor::applyControllerView(CameraInfoState& state) {
  if (!state.controllerInitialised) {
    state.angleRange = angleRangeBase - cameraInfo->ANGLE[0];
    state.distanceRange = -cameraInfo->LAG[0];
    state.controllerInitialised = true;
  }
  JOYINFOEX joystick = {};
  joystick.dwSize = sizeof(JOYINFOEX);
  joystick.dwFlags = JOY_RETURNR | JOY_RETURNU | JOY_RETURNBUTTONS;
  if (joyGetPosEx(JOYSTICKID1, &joystick) != JOYERR_NOERROR) return;

  const float u = stickDeflection(joystick.dwUpos);
  const float r = stickDeflection(joystick.dwRpos);
  float angle = 0.0f;
  float distance = 0.0f;
  if (u >= stickThreshold || u <= -stickThreshold) {
    angle = state.angleRange * u;
    distance = std::fabs(u) * state.distanceRange;
  }
  if (r >= stickThreshold) distance += rAxisDistanceFactor * r * state.distanceRange;
  cameraInfo->ANGLE[0] = state.snapshot.Angle[0] + angle;
  cameraInfo->LAG[0] = state.snapshot.Lag[0] + distance;
  setControllerViewPatch((joystick.dwButtons & JOY_BUTTON10) != 0);
}

// Above 10 km/h the FOV widens with the speed, up to the scale at 360 km/h.
void CameraEditor::applySpeedFOV(CameraInfoState& state) {
  const float kmh = *reinterpret_cast<const float*>(GameAddresses::playerSpeed) * metresPerSecondToKmh;
  float extra = 0.0f;
  if (kmh > speedFOVStartKmh) extra = std::min(state.speedFOVScale * kmh / speedFOVFullKmh, state.speedFOVScale);
  cameraInfo->FOV[0] = state.snapshot.FOV[0] + extra;
}

void CameraEditor::restoreCameraValues(bool angleAndDistance, bool fov) {
  if (cameraInfo == nullptr) return;
  const auto entry = cameraStates.find(cameraInfo);
  if (entry == cameraStates.end()) return;
  CameraInfoState& state = entry->second;
  if (angleAndDistance) {
    cameraInfo->ANGLE[0] = state.snapshot.Angle[0];
    cameraInfo->LAG[0] = state.snapshot.Lag[0];
    setControllerViewPatch(false);
    state.controllerInitialised = false;
  }
  if (fov) cameraInfo->FOV[0] = state.snapshot.FOV[0];
}

// Each write is a protection cycle on game code, so the bytes are written
// only when they differ from what is there.
void CameraEditor::setControllerViewPatch(bool on) {
  const std::uint8_t* wanted = on ? controllerViewPatchOn : controllerViewPatchOff;
  if (std::memcmp(reinterpret_cast<const void*>(controllerViewPatchAddress), wanted, 4) == 0) return;
  Memory::writeRaw(controllerViewPatchAddress, true, 4, wanted[0], wanted[1], wanted[2], wanted[3]);
}

//-----------------------------------------------------------------------------
// [SECTION] Page
//-----------------------------------------------------------------------------

bool CameraEditor::displayMenu() {
  ImGui::PushItemWidth(-1.0f);
  drawPage();
  ImGui::PopItemWidth();
  return true;
}

void CameraEditor::drawPage() {
  if (cameraIndexPtr == nullptr) {
    redText("CameraAI not yet initialized by the game.");
    restoreDisplacedValues();
    return;
  }
  drawCameraIndex();
  if (cameraInfo == nullptr) {
    redText("No active CameraInfo was found.");
    restoreDisplacedValues();
    return;
  }
  CameraInfoState& state = cameraStates[cameraInfo];
  currentState = &state;
  ImGui::TextWrapped("Camera Name: %s", cameraInfo->name != nullptr ? cameraInfo->name : "");
  if (cameraInfo->name != nullptr && !Settings::isStorablePresetName(cameraInfo->name)) redText(unstorableNameNote);
  drawEffectToggles(state);
  if (state.speedFOV) {
    valueSlider("##SpeedFOVScale", &state.speedFOVScale, -50.0f, 50.0f, "Speed FOV Scale: %.1f");
    itemTooltip(speedFOVScaleTooltip);
  }
  drawNitrousFOV(state);
  drawPresetLine(state);
  if (state.showAdvanced) {
    if (ImGui::Button("Copy values to their advanced counterparts")) copyToAdvanced(*cameraInfo);
    itemTooltip(copyToAdvancedTooltip);
  }
  drawValueRows(state);
  drawFlags(state);
}

// The game's index as a float slider; a typed value is truncated when it is
// written back, and a change makes the editor take up the new camera at
// once, as a camera change the game makes does.
void CameraEditor::drawCameraIndex() {
  ImGui::AlignTextToFramePadding();
  ImGui::TextWrapped("Camera Index");
  ImGui::SameLine();
  float index = float(*cameraIndexPtr);
  const bool changed = valueSlider("##CameraIndex", &index, 0.0f, 6.0f, "%.0f");
  itemTooltip(cameraIndexTooltip);
  if (!changed) return;
  *cameraIndexPtr = truncatedTo<std::int32_t>(index);
  lastCameraIndex = *cameraIndexPtr;
  takeUpRecord(resolveCameraInfo());
}

// With a chain broken, put back only what an active effect displaced, so that
// the player's own slider edits stay.
void CameraEditor::restoreDisplacedValues() {
  if (cameraInfo == nullptr) return;
  // Only into a record the game still renders with.
  if (resolveCameraInfo() != cameraInfo) return;
  const auto entry = cameraStates.find(cameraInfo);
  if (entry == cameraStates.end()) return;
  restoreCameraValues(entry->second.controllerView, entry->second.speedFOV);
}

// Ticking an effect takes its base from the record before the effect is on;
// a first, full snapshot keeps the base of the other effect if that one runs.
void CameraEditor::drawEffectToggles(CameraInfoState& state) {
  bool controllerView = state.controllerView;
  const bool controllerViewClicked = ImGui::Checkbox("Controller View", &controllerView);
  itemTooltip(controllerViewTooltip);
  if (controllerViewClicked) {
    if (controllerView) {
      if (!state.snapshotTaken) {
        refreshSnapshot(state);
        state.snapshotTaken = true;
      } else {
        std::copy_n(cameraInfo->ANGLE, 2, state.snapshot.Angle);
        std::copy_n(cameraInfo->LAG, 2, state.snapshot.Lag);
      }
      state.controllerView = true;
      joySetCapture(overlayWindow(), JOYSTICKID1, 1, FALSE);
    } else {
      state.controllerView = false;
      joyReleaseCapture(JOYSTICKID1);
      restoreCameraValues(true, false);
    }
  }
  verticalSeparator();
  bool speedFOV = state.speedFOV;
  const bool speedFOVClicked = ImGui::Checkbox("Speed FOV", &speedFOV);
  itemTooltip(speedFOVTooltip);
  if (speedFOVClicked) {
    if (speedFOV) {
      if (!state.snapshotTaken) {
        refreshSnapshot(state);
        state.snapshotTaken = true;
      } else {
        std::copy_n(cameraInfo->FOV, 2, state.snapshot.FOV);
      }
      state.speedFOV = true;
    } else {
      state.speedFOV = false;
      restoreCameraValues(false, true);
    }
  }
}

void CameraEditor::drawNitrousFOV(CameraInfoState& state) {
  constexpr const char* id = "##NitrousFOVScale";
  state.nitrousFOVScale = float(state.nitrousFOVWidening) * nitrousScalePerUnit;
  const bool changed = valueSlider(id, &state.nitrousFOVScale, -30.0f, 30.0f, "NOS FOV Scale: %.1f");
  itemTooltip(nitrousFOVTooltip);
  if (changed) {
    state.nitrousFOVWidening = truncatedTo<std::int16_t>(state.nitrousFOVScale * nitrousUnitsPerScale);
    writeNitrousFOVWidening(state.nitrousFOVWidening);
  }
  switch (valueResetMenu(id, resetCameraLabel)) {
    case ValueReset::thisValue:
      state.nitrousFOVWidening = gameNitrousFOVWidening;
      writeNitrousFOVWidening(state.nitrousFOVWidening);
      break;
    case ValueReset::wholeRecord: resetCamera(state); break;
    case ValueReset::none: break;
  }
}

void CameraEditor::drawPresetLine(CameraInfoState& state) {
  ImGui::Checkbox("Advanced options", &state.showAdvanced);
  itemTooltip(advancedTooltip);
  verticalSeparator();
  if (ImGui::Button("Save Preset")) savePreset(state);
  itemTooltip(savePresetTooltip);
  // On the same line: the page is as tall as a window can be with the
  // advanced rows shown.
  verticalSeparator();
  drawSharing(state);
}

// The camera's values as they are in the game now; a value an active effect
// drives is taken as its base, without the extra the effect adds this
// moment, so that the preset starts where the player set it.
Settings::CameraPreset CameraEditor::presetOfCamera(const CameraInfoState& state) const {
  Settings::CameraPreset preset;
  preset.InfoPreset = readPairs(*cameraInfo);
  keepDrivenBases(preset.InfoPreset, state);
  preset.JoyViewEnabled = state.controllerView;
  preset.SpeedFOVEnabled = state.speedFOV;
  preset.SpeedFOVScale = state.speedFOVScale;
  preset.NitrousFOVWidening = readNitrousFOVWidening();
  return preset;
}

// Stored under the camera's name; a camera without a name stores nothing.
// The stored preset is then what this camera has: it is not applied again at
// the next camera change.
void CameraEditor::savePreset(CameraInfoState& state) {
  if (cameraInfo->name == nullptr) return;
  Settings::settingsType.CameraPresets[cameraInfo->name] = presetOfCamera(state);
  state.loadedFromSettings = true;
  Settings::saveSettings();
}

// The camera's values go to the clipboard as the preset "Save Preset" would
// store. A pasted preset is stored under the camera name it carries: the
// current camera's own is applied at once, another camera's when that camera
// next becomes current.
void CameraEditor::drawSharing(CameraInfoState& state) {
  const Settings::CameraPreset preset = presetOfCamera(state);
  sharing.draw(Settings::settingsType.CameraPresets, cameraInfo->name, &preset,
               [&](const std::string& name, Settings::CameraPreset&) {
                 if (cameraInfo->name == nullptr || name != cameraInfo->name) {
                   presetReplacedFor(name);
                   return std::string("applied when that camera is current");
                 }
                 applyStoredPreset(state);
                 if (!state.controllerView) setControllerViewPatch(false);
                 retakeSnapshot(state);
                 return std::string("applied");
               },
               cameraInfo->name != nullptr ? copyCameraTooltip : unnamedCameraCopyTooltip);
}

// The stored preset of the camera `name` is new: the records that hold that
// camera take it when they next become current, as a record never seen does.
void CameraEditor::presetReplacedFor(const std::string& name) {
  for (auto& [record, state] : cameraStates)
    if (state.cameraName == name) state.loadedFromSettings = false;
}

void CameraEditor::drawValueRows(CameraInfoState& state) {
  bool controllerViewNoteShown = false;
  for (const ValueRow& row : valueRows) {
    if (row.drivenBy == DrivenBy::controllerView && state.controllerView) {
      if (!controllerViewNoteShown) redText(controllerViewNote);
      controllerViewNoteShown = true;
      continue;
    }
    if (row.drivenBy == DrivenBy::speedFOV && state.speedFOV) {
      redText(speedFOVNote);
      continue;
    }
    float (&values)[2] = cameraInfo->*row.field;
    const float (&gameValues)[2] = state.gameValues.*row.stored;
    ImGui::TextWrapped("%s", row.label);
    drawValueRow(state, row.id, values[0], gameValues[0], row.min, row.max, row.format, row.tooltip);
    if (state.showAdvanced) {
      ImGui::AlignTextToFramePadding();
      ImGui::Text("%s", row.advancedLabel);
      ImGui::SameLine();
      drawValueRow(state, row.advancedId, values[1], gameValues[1], row.min, row.max, row.advancedFormat,
                   row.advancedTooltip);
    }
  }
}

// One slider over a value of the record, with its reset menu.
void CameraEditor::drawValueRow(CameraInfoState& state, const char* id, float& value, float gameValue, float min,
                                float max, const char* format, const char* tooltip) {
  valueSlider(id, &value, min, max, format);
  itemTooltip(tooltip);
  switch (valueResetMenu(id, resetCameraLabel)) {
    case ValueReset::thisValue: value = gameValue; break;
    case ValueReset::wholeRecord: resetCamera(state); break;
    case ValueReset::none: break;
  }
}

void CameraEditor::drawFlags(CameraInfoState& state) {
  for (const FlagRow& row : flagRows) {
    std::uint8_t (&flags)[2] = cameraInfo->*row.field;
    const bool (&gameValues)[2] = state.gameValues.*row.stored;
    drawFlag(state, row.label, flags[0], gameValues[0], row.tooltip);
    if (state.showAdvanced) drawFlag(state, row.advancedLabel, flags[1], gameValues[1], row.advancedTooltip);
  }
}

void CameraEditor::drawFlag(CameraInfoState& state, const char* label, std::uint8_t& byte, bool gameValue,
                            const char* tooltip) {
  byteCheckbox(label, byte);
  itemTooltip(tooltip);
  switch (valueResetMenu(label, resetCameraLabel)) {
    case ValueReset::thisValue: byte = gameValue ? 1 : 0; break;
    case ValueReset::wholeRecord: resetCamera(state); break;
    case ValueReset::none: break;
  }
}

// Every value of the camera back to the game's own: its eight pairs and the
// NOS FOV widening. The values an active effect drives take the game's value
// as their base, so that the effect goes on from there.
void CameraEditor::resetCamera(CameraInfoState& state) {
  writePairs(*cameraInfo, state.gameValues);
  if (state.controllerView) {
    state.snapshot.Angle[0] = state.gameValues.Angle[0];
    state.snapshot.Lag[0] = state.gameValues.Lag[0];
  }
  if (state.speedFOV) state.snapshot.FOV[0] = state.gameValues.FOV[0];
  state.nitrousFOVWidening = gameNitrousFOVWidening;
  writeNitrousFOVWidening(state.nitrousFOVWidening);
}

}  // namespace Extensions::InGameMenu
