#include <initializer_list>

#include "menu/menu_item.h"
#include "startup/globals.h"
#include "startup/startup.h"

using Extensions::InGameMenu::_BaseInGameMenuItem;

void createMenuItems() {
  // Each item exists once, constructed the first time this runs.
  const std::initializer_list<_BaseInGameMenuItem*> itemsInButtonOrder = {};
  for (_BaseInGameMenuItem* item : itemsInButtonOrder) menuItems.append(item);

  for (_BaseInGameMenuItem* item : menuItems) {
    if (!item->enabled()) item->loadData();
  }
}
