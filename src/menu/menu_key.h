// The menu key: the key whose release shows and hides the menu, the player's
// choice of another, and keeping that choice in the settings file.
//
// The choice is begun and ended by the menu on the render thread and taken on
// the window thread: after "Change" the window thread takes the next key
// pressed, which reaches neither the widgets nor the game, nor does its
// release. Escape ends the choice; a key that can be the menu key becomes it
// and ends the choice; any other key, or a mouse button, is refused and the
// choice goes on. The render thread stores a chosen key in the settings and
// saves them.
#pragma once

#include <windows.h>

namespace MenuKey {

// The menu key's virtual-key code; any thread.
int current();
// The menu key's name as the settings file and the menu give it.
const char* currentName();
// Takes the key the settings name; at start, before the window is subclassed.
void useStored();

// [SECTION] Window thread

// True when the message belongs to the choice in progress and is consumed. A
// refused mouse button still reaches the widgets and the game.
bool takeChoiceMessage(UINT message, WPARAM wParam);
// The message is the release of the menu key.
bool isRelease(UINT message, WPARAM wParam);

// [SECTION] Render thread

enum class Refusal { none, typingKey, mouseButton };
void beginChoice();
void endChoice();
bool choosing();
// Why the last key pressed during the current choice was refused.
Refusal refusal();
// Stores a key the player chose in the settings and saves them; each frame.
void keepChosen();
// "Menu key: Insert" and "Change", under it in red a name the settings file
// gives that is no menu key; or the choice in progress with the reason the
// last key was refused.
void drawLine();

}  // namespace MenuKey
