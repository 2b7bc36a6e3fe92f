// The menu key: the key whose release shows and hides the menu, the player's
// choice of another, and keeping that choice in the settings file. The same
// choice picks the key of an action while driving (menu/driving_actions.h).
//
// The choice is begun and ended by the menu on the render thread and taken on
// the window thread: after "Change" the window thread takes the next key
// pressed, which reaches neither the widgets nor the game, nor does its
// release. Escape ends the choice; a key that can be the menu key and that
// neither the menu nor another action has becomes the key chosen for and ends
// the choice; any other key, or a mouse button, is refused and the choice
// goes on. The render thread stores a chosen key in the settings and saves
// them.
#pragma once

#include <windows.h>

#include "menu/driving_actions.h"

namespace MenuKey {

using Extensions::InGameMenu::DrivingAction;

// The menu key's virtual-key code; any thread.
int current();
// The menu key's name as the settings file and the menu give it.
const char* currentName();
// Takes the key the settings name; at start, before the window is subclassed.
void useStored();

// [SECTION] Window thread

// True when the message belongs to the choice in progress and is consumed: a
// key pressed while choosing, its repeats and its release. A key held from
// before the choice, and a refused mouse button, still reach the widgets and
// the game.
bool takeChoiceMessage(UINT message, WPARAM wParam, LPARAM lParam);
// The message is the release of the menu key.
bool isRelease(UINT message, WPARAM wParam);

// [SECTION] Input thread

// While a key is being chosen, and until the keys pressed for the choice are
// released, the game reads no keys (Escape that cancels, a refused Enter).
bool withholdsKeyboard();

// [SECTION] Render thread

// A key for typing or for Windows, a mouse button, or a key that the menu or
// another action already has.
enum class Refusal { none, typingKey, mouseButton, takenKey };
// A choice of the menu key.
void beginChoice();
void endChoice();
bool choosing();
// A choice of an action's key, in place of any choice in progress.
void beginChoice(DrivingAction action);
// Ends a choice of any action's key.
void endActionChoice();
bool choosing(DrivingAction action);
// Why the last key pressed during the current choice was refused.
Refusal refusal();
// Stores a key the player chose in the settings and saves them; each frame.
void keepChosen();
// "Menu key: Insert" and "Change", under it in red a name the settings file
// gives that is no menu key; or the choice in progress with the reason the
// last key was refused and the keys that can be chosen. The texts wrap at
// `wrapAt` from the window's left edge.
void drawLine(float wrapAt);
// "Key for next car preset: none" and "Change", with "Clear" while a key is
// bound, or the choice in progress as drawLine shows it.
void drawActionLine(DrivingAction action);

}  // namespace MenuKey
