#include "menu/menu_key.h"

#include <atomic>
#include <bitset>

#include "imgui.h"
#include "settings/menu_key.h"
#include "settings/settings.h"

namespace MenuKey {
namespace {

const ImVec4 refusalColour(1.0f, 0.0f, 0.0f, 1.0f);

// Set at start from the settings and on the window thread when the player
// chooses another key.
std::atomic<int> menuKey{Settings::defaultMenuKey};
// The choice: begun and ended on the render thread, taken on the window thread.
std::atomic<bool> choosingMenuKey{false};
std::atomic<Refusal> lastRefusal{Refusal::none};
// The keys whose press went to the choice: their repeats and their releases
// go nowhere either. A key pressed before the choice began is not among
// them, so its repeats and its release reach the widgets and the game as
// ever. Window thread only; whether any is held, for the input thread.
std::bitset<256> keysTaken;
std::atomic<bool> takenKeysHeld{false};

void choose(int virtualKey) {
  if (virtualKey == VK_ESCAPE) {
    choosingMenuKey.store(false);
    return;
  }
  if (Settings::menuKeyName(virtualKey) == nullptr) {
    lastRefusal.store(Refusal::typingKey);
    return;
  }
  menuKey.store(virtualKey);
  lastRefusal.store(Refusal::none);
  choosingMenuKey.store(false);
}

bool isMouseButtonPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

}  // namespace

int current() { return menuKey.load(); }

const char* currentName() {
  const char* name = Settings::menuKeyName(menuKey.load());
  return name != nullptr ? name : "?";
}

void useStored() { menuKey.store(Settings::settingsType.GameModificationPreferences.MenuKey); }

bool takeChoiceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
  const bool key = (press || release) && wParam < keysTaken.size();
  if (key && keysTaken[wParam]) {
    if (release) keysTaken[wParam] = false;
    takenKeysHeld.store(keysTaken.any());
    return true;
  }
  if (!choosingMenuKey.load()) return false;
  // Bit 30: the key was already down, a repeat of a press made before.
  const bool repeat = (lParam & (1 << 30)) != 0;
  if (key && press && !repeat) {
    keysTaken[wParam] = true;
    takenKeysHeld.store(true);
    choose(static_cast<int>(wParam));
    return true;
  }
  if (isMouseButtonPress(message)) lastRefusal.store(Refusal::mouseButton);
  return false;
}

bool withholdsKeyboard() { return choosingMenuKey.load() || takenKeysHeld.load(); }

bool isRelease(UINT message, WPARAM wParam) {
  return message == WM_KEYUP && wParam == static_cast<WPARAM>(menuKey.load());
}

void beginChoice() {
  lastRefusal.store(Refusal::none);
  choosingMenuKey.store(true);
}

void endChoice() { choosingMenuKey.store(false); }

bool choosing() { return choosingMenuKey.load(); }

Refusal refusal() { return lastRefusal.load(); }

void keepChosen() {
  int& stored = Settings::settingsType.GameModificationPreferences.MenuKey;
  const int chosen = menuKey.load();
  if (chosen == stored) return;
  stored = chosen;
  Settings::saveSettings();
}

void drawLine() {
  ImGui::Text("Menu key: %s", currentName());
  ImGui::SameLine();
  if (!choosing()) {
    if (ImGui::Button("Change")) beginChoice();
    return;
  }
  ImGui::TextUnformatted("Press a key (Escape cancels)");
  switch (refusal()) {
    case Refusal::typingKey:
      ImGui::TextColored(refusalColour, "Keys for typing or for Windows cannot be the menu key.");
      break;
    case Refusal::mouseButton:
      ImGui::TextColored(refusalColour, "A mouse button cannot be the menu key.");
      break;
    case Refusal::none:
      break;
  }
}

}  // namespace MenuKey
