#include <initializer_list>

#include "editors/camera_editor.h"
#include "editors/car_configurator.h"
#include "editors/time_of_day_editor.h"
#include "hud/custom_hud.h"
#include "menu/main_menu.h"
#include "menu/menu_item.h"
#include "startup/startup.h"

using Extensions::InGameMenu::_BaseInGameMenuItem;

void createMenuItems() {
  // Each item exists once, constructed the first time this runs.
  static Extensions::InGameMenu::CarConfigurator carConfigurator;
  static Extensions::InGameMenu::CameraEditor cameraEditor;
  static Extensions::InGameMenu::CustomHUD customHUD;
  static Extensions::InGameMenu::TimeOfDayEditor timeOfDayEditor;
  const std::initializer_list<_BaseInGameMenuItem*> itemsInButtonOrder = {&carConfigurator, &cameraEditor, &customHUD,
                                                                          &timeOfDayEditor};
  // The list keeps these raw pointers, which the static items outlive. A second call would append
  // the same four again.
  for (_BaseInGameMenuItem* item : itemsInButtonOrder) menuItems.append(item);

  for (_BaseInGameMenuItem* item : menuItems) {
    if (!item->enabled()) item->loadData();
  }
}
