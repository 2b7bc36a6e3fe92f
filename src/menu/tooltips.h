// Tooltips over the pages' values and buttons: what a widget does in the game,
// its range, and what a button changes and saves. A page asks for the tooltip
// of the item it has just drawn; the one item the pointer rests on shows it,
// drawn once the main window's contents are complete, so that the tooltip's
// window never cuts into the page's own.
#pragma once

#include <string>

namespace Extensions::InGameMenu {

// Right after a widget: `text` is its tooltip while the pointer rests on it
// (a disabled widget too, which then says why it is disabled); none while the
// widget is being dragged or typed into.
void itemTooltip(const char* text);
void itemTooltip(const std::string& text);

// At the end of the main window's contents: shows the tooltip asked for in
// this frame, if any, and forgets it.
void drawItemTooltip();

// The text of the tooltip the last frame with the main window drew; empty
// when it drew none. The tooltips belong to the current widget-library context.
const std::string& shownTooltip();

}  // namespace Extensions::InGameMenu
