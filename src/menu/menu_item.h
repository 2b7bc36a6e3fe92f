// The abstract base of every menu item: an editor page with its own button and
// optional per-frame work. The virtual operations keep this slot order.
#pragma once

#include <atomic>

#include "imgui.h"

namespace Extensions::InGameMenu {

class _BaseInGameMenuItem {
 public:
  // Once, on the start-up thread: one-time set-up, which may wait for the
  // game; ends with setEnabled().
  virtual void loadData() = 0;
  // At the start of every overlay frame while enabled, whether or not a window
  // is shown.
  virtual void onFrame() = 0;
  // While the list is shown: draws the item's button; true when clicked.
  virtual bool displayMenuItem(const ImVec2& buttonSize) = 0;
  // While the item's page is open: draws the page; false closes it.
  virtual bool displayMenu() = 0;

  // Read on the render thread: the item's set-up is visible once this is true.
  bool enabled() const { return isEnabled.load(std::memory_order_acquire); }

 protected:
  _BaseInGameMenuItem() = default;
  ~_BaseInGameMenuItem() = default;
  // Publishes the item's finished set-up to the render thread.
  void setEnabled() { isEnabled.store(true, std::memory_order_release); }

  std::atomic<bool> isEnabled{false};
};

}  // namespace Extensions::InGameMenu
