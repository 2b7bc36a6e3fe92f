// The actions a player takes while driving, each on a key of the player's
// choice: "HUD on/off", "Next car preset" and "Next HUD colours". None is
// bound at first; the settings keep the bindings. A bound key reaches
// neither the widgets nor the game; its release runs the action on the next
// frame, with the menu shown or hidden, and with the menu hidden a short note
// says what it did.
#pragma once

#include <functional>
#include <string>

#include <windows.h>

namespace Extensions::InGameMenu {

enum class DrivingAction : int { hudOnOff, nextCarPreset, nextHUDColours };
constexpr int drivingActionCount = 3;

// The action's name as its page's key line shows it ("next car preset").
const char* drivingActionName(DrivingAction action);

// What the action does, set by its menu item's loadData before the item is
// enabled; the result is the note's text. An action without one does nothing.
void setDrivingAction(DrivingAction action, std::function<std::string()> run);

// The key bound to the action, 0 while none is; any thread.
int boundKey(DrivingAction action);
// Binds `key` (0: none) to the action. Start-up takes the settings' keys;
// the key chooser binds the player's choice.
void bindKey(DrivingAction action, int key);
// Binds the keys the settings hold; start-up, after the settings are loaded.
void bindStoredKeys();
// The action bound to `key`, if any.
bool actionOfKey(int key, DrivingAction* action);

// On the window thread, for a message that neither a text field nor a key
// choice takes: true when it is the press or release of a bound key, which is
// then consumed; a release marks its action to run.
bool takeDrivingActionKey(UINT message, WPARAM wParam);

// On the render thread, once per frame: the settings take the bindings the
// player changed (and are saved), then the marked actions run. With the menu
// hidden the note of the last one shows.
void runDrivingActions(bool menuShown);

}  // namespace Extensions::InGameMenu
