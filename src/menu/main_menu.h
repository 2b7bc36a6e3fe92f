// The main menu window with its title line and either the list of item
// buttons or the open item's page, and the first-run user guide.
#pragma once

#include <cstdint>

namespace Extensions::InGameMenu {
class _BaseInGameMenuItem;
}

// The item whose page is open; null while the list is shown.
extern Extensions::InGameMenu::_BaseInGameMenuItem* activeMenuItem;

// Direct3D 9 extension 1: draws the menu's windows, finishes the widget frame
// and renders it over the game's image.
void __stdcall onFrameEnd(std::uint32_t unused);
