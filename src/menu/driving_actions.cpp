#include "menu/driving_actions.h"

#include <atomic>

#include "menu/key_note.h"
#include "settings/settings.h"

namespace Extensions::InGameMenu {
namespace {

struct Action {
  const char* name;
  int Settings::GameModificationsPreferences::*storedKey;
};
const Action actions[drivingActionCount] = {
    {"HUD on/off", &Settings::GameModificationsPreferences::HUDOnOffKey},
    {"next car preset", &Settings::GameModificationsPreferences::NextCarPresetKey},
    {"next HUD colours", &Settings::GameModificationsPreferences::NextHUDColoursKey},
};

// Each action's binding and its pending run are shared between the window
// thread and the render thread. What an action does is set on the start-up
// thread and published by its flag.
struct ActionState {
  std::atomic<int> key{0};
  std::atomic<bool> pressed{false};
  std::function<std::string()> run;
  std::atomic<bool> runSet{false};
};
ActionState states[drivingActionCount];

ActionState& stateOf(DrivingAction action) { return states[static_cast<int>(action)]; }

// The press whose release is still to come goes nowhere either. Window
// thread only.
WPARAM heldActionKey = 0;

// The settings take a binding the player changed.
bool keepBoundKeys() {
  bool changed = false;
  for (int i = 0; i < drivingActionCount; ++i) {
    int& stored = Settings::settingsType.GameModificationPreferences.*actions[i].storedKey;
    const int bound = states[i].key.load();
    if (stored == bound) continue;
    stored = bound;
    changed = true;
  }
  return changed;
}

}  // namespace

const char* drivingActionName(DrivingAction action) { return actions[static_cast<int>(action)].name; }

void setDrivingAction(DrivingAction action, std::function<std::string()> run) {
  ActionState& state = stateOf(action);
  state.run = std::move(run);
  state.runSet.store(true, std::memory_order_release);
}

int boundKey(DrivingAction action) { return stateOf(action).key.load(); }

void bindKey(DrivingAction action, int key) { stateOf(action).key.store(key); }

void bindStoredKeys() {
  for (int i = 0; i < drivingActionCount; ++i)
    states[i].key.store(Settings::settingsType.GameModificationPreferences.*actions[i].storedKey);
}

bool actionOfKey(int key, DrivingAction* action) {
  if (key == 0) return false;
  for (int i = 0; i < drivingActionCount; ++i) {
    if (states[i].key.load() != key) continue;
    *action = static_cast<DrivingAction>(i);
    return true;
  }
  return false;
}

bool takeDrivingActionKey(UINT message, WPARAM wParam) {
  const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
  if (!press && !release) return false;
  DrivingAction action;
  if (!actionOfKey(static_cast<int>(wParam), &action)) {
    // A key bound while it was held, or unbound since: its release goes
    // where its press went.
    if (release && wParam == heldActionKey) {
      heldActionKey = 0;
      return true;
    }
    return false;
  }
  if (press) {
    heldActionKey = wParam;
    return true;
  }
  heldActionKey = 0;
  stateOf(action).pressed.store(true);
  return true;
}

void runDrivingActions(bool menuShown) {
  if (keepBoundKeys()) Settings::saveSettings();
  if (menuShown) clearKeyNote();
  for (ActionState& state : states) {
    if (!state.pressed.exchange(false)) continue;
    if (!state.runSet.load(std::memory_order_acquire)) continue;
    const std::string note = state.run();
    if (!menuShown && !note.empty()) showKeyNote(note);
  }
}

}  // namespace Extensions::InGameMenu
