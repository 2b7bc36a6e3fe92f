#include "editors/car_configurator.h"

#include <string>

#include "memory/memory.h"
#include "menu/driving_actions.h"
#include "menu/menu_key.h"
#include "menu/tooltips.h"
#include "menu/value_widgets.h"

namespace Extensions::InGameMenu {
namespace {

// pointer: the player car record; null while there is no player car.
constexpr std::uintptr_t playerCarPointer = 0x9383B0;
// Game routine, cdecl, one stack argument: returns the tuning object in EAX.
constexpr std::uintptr_t tuningSourceRoutine = 0x627400;
// Game member routine, object in ECX, two stack arguments (0, the tuning).
constexpr std::uintptr_t tuningApplyRoutine = 0x625840;
// The argument the tuning source is asked with.
constexpr std::uint32_t tuningSourceKind = 16;

constexpr float indentWidth = 5.0f;
constexpr float valueAt24Step = 1.5f;

// The stack pointer of applyPhysicsTuning between its pushal and popal. The
// game's routines may leave any register changed, so it is kept in memory;
// only the render thread calls them.
std::uintptr_t savedStackPointer = 0;

constexpr const char* massTooltip =
    "The car's mass, written straight into the game's record of the car. 0.1 to 3500. "
    "OOMass does not follow it: set both.";
constexpr const char* ooMassTooltip =
    "One over the mass (1 / Mass), written straight into the car's record, where the game reads it "
    "apart from Mass. 0.0001 to 0.003.";
constexpr const char* applyTooltip =
    "Hands the seven tuning values to the game's tuning of the car, once. Saves nothing: "
    "\"Create preset\" or \"Update\" keeps them.";
constexpr const char* autoUpdateTooltip =
    "While ticked, the seven tuning values go to the game on every frame this page is open, so a "
    "slider acts as it moves. Saves nothing.";

// What every tuning slider's tooltip ends with.
#define TUNING_RANGE                                                                                \
  " -10 to 10. The game takes it with the other six on \"Apply\" or \"Auto Update\"; the sliders " \
  "start at 0.000, not at the car's own tuning, until a preset is loaded."

struct TuningSlider {
  const char* label;
  float Settings::CarPhysicsTuningPreset::*value;
  const char* tooltip;
};
const TuningSlider tuningSliders[] = {
    {"Steering", &Settings::CarPhysicsTuningPreset::Steering, "The car's steering tuning." TUNING_RANGE},
    {"Handling", &Settings::CarPhysicsTuningPreset::Handling, "The car's handling tuning." TUNING_RANGE},
    {"Brakes", &Settings::CarPhysicsTuningPreset::Brakes, "The car's brakes tuning." TUNING_RANGE},
    {"Ride Height", &Settings::CarPhysicsTuningPreset::RideHeight, "The car's ride height tuning." TUNING_RANGE},
    {"Aerodynamics", &Settings::CarPhysicsTuningPreset::Aerodynamics,
     "The car's aerodynamics tuning." TUNING_RANGE},
    {"NOS", &Settings::CarPhysicsTuningPreset::NOS, "The car's nitrous tuning." TUNING_RANGE},
    {"Turbo", &Settings::CarPhysicsTuningPreset::Turbo, "The car's turbo tuning." TUNING_RANGE},
};
#undef TUNING_RANGE

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Menu item
//-----------------------------------------------------------------------------

void CarConfigurator::loadData() {
  presetsPanel.setup([this](const char* name) { return createPreset(name); },
                     [this](void** preset, const char** name) { return loadPreset(preset, name); },
                     [this] { return updatePreset(); },
                     [this](void** preset, const char** name) { return deletePreset(preset, name); },
                     [this](void** preset, const char** name) { return listPresets(preset, name); },
                     reinterpret_cast<void**>(&activePreset), &activePresetName);
  setDrivingAction(DrivingAction::nextCarPreset, [this]() -> std::string {
    if (Settings::settingsType.CarConfigurationPresets.empty()) return "No car presets";
    const char* loaded = loadNextPreset();
    return loaded != nullptr ? std::string("Car preset: ") + loaded : "No car to load a preset into";
  });
  setEnabled();
}

bool CarConfigurator::displayMenuItem(const ImVec2& buttonSize) { return ImGui::Button("Car Configurator", buttonSize); }

bool CarConfigurator::displayMenu() {
  playerCar = reinterpret_cast<PlayerCar*>(Memory::readPointer(playerCarPointer, true, 0));
  if (playerCar == nullptr) return false;
  takeUpGameMass();

  presetsPanel.draw();
  // The panel's active preset goes to the clipboard; a paste is stored and
  // chosen in the panel's list, for the player to load.
  sharing.draw(
      Settings::settingsType.CarConfigurationPresets, activePresetName, activePreset,
      [this](const std::string& name, auto& stored) {
        presetsPanel.choose(&stored, name.c_str());
        return std::string("chosen above, Load applies it");
      },
      activePresetCopyTooltip(activePresetName, presetsPanel.chosenPresetName()));
  drawObjectData();
  drawPhysicsTuning();
  ImGui::Separator();
  MenuKey::drawActionLine(DrivingAction::nextCarPreset);
  return true;
}

// The game's own mass values are those of the car record as the page (or a
// preset key) first reads it, before anything of the add-on is loaded into
// it; another record (another car) is read afresh.
void CarConfigurator::takeUpGameMass() {
  if (playerCar == gameMassCar) return;
  gameMassCar = playerCar;
  gameMass = playerCar->Mass;
  gameOOMass = playerCar->OOMass;
}

// The car record's mass values, written straight into the game.
void CarConfigurator::drawObjectData() {
  ImGui::TextWrapped("Object Data");
  ImGui::Indent(indentWidth);
  valueSlider("Mass", &playerCar->Mass, 0.1f, 3500.0f, "%.3f");
  itemTooltip(massTooltip);
  if (valueResetMenu("Mass") == ValueReset::thisValue) playerCar->Mass = gameMass;
  valueSlider("OOMass", &playerCar->OOMass, 0.0001f, 0.003f, "%.6f");
  itemTooltip(ooMassTooltip);
  if (valueResetMenu("OOMass") == ValueReset::thisValue) playerCar->OOMass = gameOOMass;
  ImGui::Unindent(indentWidth);
}

// The seven tuning values, handed to the game by "Apply" or on every frame
// while "Auto Update" is ticked.
void CarConfigurator::drawPhysicsTuning() {
  ImGui::TextWrapped("Physics Tuning");
  ImGui::Indent(indentWidth);
  // The game never gives its tuning: its own value is 0, handed over as any
  // slider value is.
  for (const TuningSlider& slider : tuningSliders) {
    float& value = currentValues.PhysicsTuning.*slider.value;
    valueSlider(slider.label, &value, -10.0f, 10.0f, "%.3f");
    itemTooltip(slider.tooltip);
    if (valueResetMenu(slider.label) == ValueReset::thisValue) value = 0.0f;
  }

  const bool applyClicked = ImGui::Button("Apply");
  itemTooltip(applyTooltip);
  if (applyClicked || isAutoUpdateEnabled) {
    applyPhysicsTuning(&currentValues.PhysicsTuning);
    if (!isAutoUpdateEnabled) playerCar->valueAt24 += valueAt24Step;
  }
  ImGui::SameLine();
  ImGui::Checkbox("Auto Update", &isAutoUpdateEnabled);
  itemTooltip(autoUpdateTooltip);
  ImGui::Unindent(indentWidth);
}

// The page may not be drawn: the car record is looked up as the page does.
const char* CarConfigurator::loadNextPreset() {
  playerCar = reinterpret_cast<PlayerCar*>(Memory::readPointer(playerCarPointer, true, 0));
  if (playerCar == nullptr) return nullptr;
  takeUpGameMass();
  const auto [preset, name] = nextPresetOf(Settings::settingsType.CarConfigurationPresets, activePresetName);
  if (preset == nullptr || !presetsPanel.load(preset, name)) return nullptr;
  return name;
}

//-----------------------------------------------------------------------------
// [SECTION] Game calls
//-----------------------------------------------------------------------------

// pushal keeps every general register; the saved stack pointer brings ESP
// back whether or not the apply routine removed its own two arguments. The
// game's routines may use the whole x87 stack and write any memory: the block
// says so, and stays one routine of its own, so that no caller's values sit in
// the x87 registers across the calls.
__attribute__((noinline)) void CarConfigurator::applyPhysicsTuning(Settings::CarPhysicsTuningPreset* tuning) {
  asm volatile(
      "pushal\n\t"
      "movl %%esp, %[saved]\n\t"
      "pushl %[tuning]\n\t"  // stays on the stack across the source call
      "pushl %[kind]\n\t"
      "movl %[source], %%eax\n\t"
      "call *%%eax\n\t"
      "addl $4, %%esp\n\t"  // the source's argument is the caller's to remove
      "testl %%eax, %%eax\n\t"
      "jz 1f\n\t"
      "movl (%%esp), %%edx\n\t"
      "movl %%eax, %%ecx\n\t"  // the tuning object
      "pushl %%edx\n\t"
      "pushl $0\n\t"
      "movl %[apply], %%eax\n\t"
      "call *%%eax\n\t"
      "1:\n\t"
      "movl %[saved], %%esp\n\t"
      "popal\n\t"
      : [saved] "+m"(savedStackPointer)
      : [tuning] "r"(tuning), [kind] "i"(tuningSourceKind), [source] "i"(tuningSourceRoutine),
        [apply] "i"(tuningApplyRoutine)
      : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

//-----------------------------------------------------------------------------
// [SECTION] Preset callbacks
//-----------------------------------------------------------------------------

bool CarConfigurator::createPreset(const char* name) {
  currentValues.Mass = playerCar->Mass;
  currentValues.OOMass = playerCar->OOMass;
  auto& presets = Settings::settingsType.CarConfigurationPresets;
  auto entry = presets.insert_or_assign(name, currentValues).first;
  Settings::saveSettings();
  activePreset = &entry->second;
  activePresetName = entry->first.c_str();
  return activePreset != nullptr && activePresetName != nullptr;
}

bool CarConfigurator::loadPreset(void** preset, const char**) {
  const auto* chosen = static_cast<const Settings::CarConfigurationPreset*>(*preset);
  playerCar->Mass = chosen->Mass;
  playerCar->OOMass = chosen->OOMass;
  currentValues.PhysicsTuning = chosen->PhysicsTuning;
  applyPhysicsTuning(&currentValues.PhysicsTuning);
  playerCar->valueAt24 += valueAt24Step;
  return true;
}

bool CarConfigurator::updatePreset() {
  if (activePreset == nullptr) return false;
  currentValues.Mass = playerCar->Mass;
  currentValues.OOMass = playerCar->OOMass;
  *activePreset = currentValues;
  return true;
}

bool CarConfigurator::deletePreset(void**, const char** name) {
  return deletePresetOf(Settings::settingsType.CarConfigurationPresets, *name, activePreset, activePresetName);
}

bool CarConfigurator::listPresets(void** preset, const char** name) {
  return listPresetsOf(Settings::settingsType.CarConfigurationPresets, preset, name, activePresetName);
}

}  // namespace Extensions::InGameMenu
