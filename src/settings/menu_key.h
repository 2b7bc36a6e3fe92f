// The key that shows and hides the menu, and the keys of the actions while
// driving: Windows virtual-key codes, kept in the settings file by name.
// Only keys that nothing else in the menu needs can be one: the widgets take
// letters, digits, punctuation, the editing and moving keys and the modifiers
// for typing, and Windows takes F10 and Alt for the window menu.
#pragma once

#include <string>

namespace Settings {

// VK_INSERT: the menu key of a file that names none.
constexpr int defaultMenuKey = 0x2D;

// The name the settings file and the menu give the key ("F8", "Insert"), or
// null when the key cannot be the menu key.
const char* menuKeyName(int virtualKey);

// The keys that can be the menu key, by name, as a note to the player lists
// them: "Insert, Pause, ScrollLock, F1 to F9 or F11 to F24".
std::string menuKeyChoices();

// The key of a name as menuKeyName gives it, in any letter case; 0 when no
// key that can be the menu key has that name.
int menuKeyFromName(const std::string& name);

}  // namespace Settings
