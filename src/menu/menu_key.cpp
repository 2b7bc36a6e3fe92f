#include "menu/menu_key.h"

#include <atomic>
#include <optional>
#include <string>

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
// A key was chosen (the one it was, too) and the settings have not kept it yet.
std::atomic<bool> keyChosen{false};
// The key whose press went to the choice; its release goes nowhere either.
// Window thread only.
WPARAM keyUpToSwallow = 0;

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
  keyChosen.store(true);
  lastRefusal.store(Refusal::none);
  choosingMenuKey.store(false);
}

// The longest name of a file's menu key the line shows whole, in characters.
constexpr std::size_t shownNameLength = 24;

// The file's text as one short line: control characters as spaces, and a
// long text cut after whole characters, "..." marking the cut.
std::string shownName(const std::string& text) {
  std::string shown;
  std::size_t characters = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool startsCharacter = (byte & 0xC0) != 0x80;
    if (startsCharacter && ++characters > shownNameLength) return shown + "...";
    shown += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  return shown;
}

// A menu key the settings file names but the menu cannot take: Insert is
// used in its place, and the line says so.
void drawUnknownStoredKey() {
  const std::optional<std::string>& unknown = Settings::settingsType.GameModificationPreferences.UnknownMenuKey;
  if (!unknown) return;
  const std::string note = unknown->empty()
                               ? std::string("The empty MenuKey in the settings file is not a menu key: Insert is used")
                               : shownName(*unknown) + " in the settings file is not a menu key: Insert is used";
  ImGui::PushStyleColor(ImGuiCol_Text, refusalColour);
  ImGui::TextWrapped("%s", note.c_str());
  ImGui::PopStyleColor();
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

bool takeChoiceMessage(UINT message, WPARAM wParam) {
  if (keyUpToSwallow != 0 && (message == WM_KEYUP || message == WM_SYSKEYUP) && wParam == keyUpToSwallow) {
    keyUpToSwallow = 0;
    return true;
  }
  if (!choosingMenuKey.load()) return false;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    keyUpToSwallow = wParam;
    choose(static_cast<int>(wParam));
    return true;
  }
  if (isMouseButtonPress(message)) lastRefusal.store(Refusal::mouseButton);
  return false;
}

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

// A choice replaces a key the file named but the menu could not take, even
// when the player chose Insert, which it stood for.
void keepChosen() {
  if (!keyChosen.exchange(false)) return;
  Settings::GameModificationsPreferences& preferences = Settings::settingsType.GameModificationPreferences;
  const int chosen = menuKey.load();
  if (chosen == preferences.MenuKey && !preferences.UnknownMenuKey) return;
  preferences.MenuKey = chosen;
  preferences.UnknownMenuKey.reset();
  Settings::saveSettings();
}

void drawLine() {
  ImGui::Text("Menu key: %s", currentName());
  ImGui::SameLine();
  if (!choosing()) {
    if (ImGui::Button("Change")) beginChoice();
    drawUnknownStoredKey();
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
