// The short note at the top of the display that says what an action's key
// did while the menu is hidden ("Car preset: Grip", "HUD off"). It is a
// window of the overlay's fonts that takes no focus and no input, and it
// stays inside the display at every size.
#pragma once

#include <string>

namespace Extensions::InGameMenu {

// How long a note shows.
constexpr int keyNoteMilliseconds = 1500;

// Shows `text` from now on for keyNoteMilliseconds, in place of any note
// shown before.
void showKeyNote(const std::string& text);
// Ends the note at once.
void clearKeyNote();
// Draws the note while its time lasts; once per frame while the menu is
// hidden, inside the overlay's frame.
void drawKeyNote();

}  // namespace Extensions::InGameMenu
