// The main menu window with its title line and either the list of item
// buttons or the open item's page, and the first-run user guide; drawn by the
// overlay inside its frame.
#pragma once

#include "startup/append_only_list.h"

namespace Extensions::InGameMenu {
class _BaseInGameMenuItem;
}

// The menu items in button order; appended on the start-up thread while the
// render thread already walks the list.
extern AppendOnlyList<Extensions::InGameMenu::_BaseInGameMenuItem*, 8> menuItems;
// The item whose page is open; null while the list is shown.
extern Extensions::InGameMenu::_BaseInGameMenuItem* activeMenuItem;
// The user guide window is drawn; its close button clears it.
extern bool showUserGuide;

// The enabled items' work of every frame, after the widget frame has begun.
void runMenuItemFrames();
// The menu's windows, before the frame is rendered.
void drawMenu();
