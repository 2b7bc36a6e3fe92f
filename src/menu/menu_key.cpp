#include "menu/menu_key.h"

#include <atomic>
#include <bitset>
#include <cstdio>
#include <optional>
#include <string>

#include "imgui.h"
#include "menu/tooltips.h"
#include "settings/menu_key.h"
#include "settings/settings.h"

namespace MenuKey {
namespace {

using Extensions::InGameMenu::actionOfKey;
using Extensions::InGameMenu::bindKey;
using Extensions::InGameMenu::boundKey;
using Extensions::InGameMenu::drivingActionName;

// A light red that stays readable over the translucent window and a bright sky.
const ImVec4 refusalColour(1.0f, 0.55f, 0.45f, 1.0f);

// What the choice in progress picks a key for: nothing, the menu, or the
// action of that index.
constexpr int choosingNothing = -2;
constexpr int choosingMenuKey = -1;
int targetOf(DrivingAction action) { return static_cast<int>(action); }

// Set at start from the settings and on the window thread when the player
// chooses another key.
std::atomic<int> menuKey{Settings::defaultMenuKey};
// The choice: begun and ended on the render thread, taken on the window thread.
std::atomic<int> choiceTarget{choosingNothing};
std::atomic<Refusal> lastRefusal{Refusal::none};
// The key of a takenKey refusal.
std::atomic<int> refusedKey{0};
// A menu key was chosen (the one it was, too) and the settings have not kept
// it yet.
std::atomic<bool> keyChosen{false};
// The keys whose press went to the choice: their repeats and their releases
// go nowhere either. A key pressed before the choice began is not among
// them, so its repeats and its release reach the widgets and the game as
// ever. Window thread only; whether any is held, for the input thread.
std::bitset<256> keysTaken;
std::atomic<bool> takenKeysHeld{false};

// Whether the menu or an action other than the one chosen for has the key.
bool takenByAnother(int virtualKey, int target) {
  if (target != choosingMenuKey && virtualKey == menuKey.load()) return true;
  DrivingAction owner;
  return actionOfKey(virtualKey, &owner) && targetOf(owner) != target;
}

void choose(int virtualKey) {
  const int target = choiceTarget.load();
  if (virtualKey == VK_ESCAPE) {
    choiceTarget.store(choosingNothing);
    return;
  }
  if (Settings::menuKeyName(virtualKey) == nullptr) {
    lastRefusal.store(Refusal::typingKey);
    return;
  }
  if (takenByAnother(virtualKey, target)) {
    refusedKey.store(virtualKey);
    lastRefusal.store(Refusal::takenKey);
    return;
  }
  if (target == choosingMenuKey) {
    menuKey.store(virtualKey);
    keyChosen.store(true);
  } else {
    bindKey(static_cast<DrivingAction>(target), virtualKey);
  }
  lastRefusal.store(Refusal::none);
  choiceTarget.store(choosingNothing);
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

void begin(int target) {
  lastRefusal.store(Refusal::none);
  choiceTarget.store(target);
}

// A refusal in red, wrapped as the line's texts are.
void drawRefusal(const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, refusalColour);
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

// A refusal, and the keys that can be chosen instead.
void drawRefusalWithChoices(const std::string& refusal) {
  drawRefusal(refusal + " It can be " + Settings::menuKeyChoices() + ".");
}

// What has the key of a takenKey refusal, as the note names it.
void drawTakenKeyNote() {
  const int key = refusedKey.load();
  const char* name = Settings::menuKeyName(key);
  if (name == nullptr) return;
  DrivingAction owner;
  if (key == menuKey.load())
    drawRefusal(std::string(name) + " is the menu key.");
  else if (actionOfKey(key, &owner))
    drawRefusal(std::string(name) + " is the key for " + drivingActionName(owner) + ".");
}

// The choice in progress for `what` ("the menu key", "the key for next car
// preset"), with the reason the last key was refused.
void drawChoice(const char* what) {
  ImGui::TextWrapped("Press a key (Escape cancels)");
  switch (refusal()) {
    case Refusal::typingKey:
      drawRefusalWithChoices(std::string("Keys for typing or for Windows cannot be ") + what + ".");
      break;
    case Refusal::mouseButton:
      drawRefusalWithChoices(std::string("A mouse button cannot be ") + what + ".");
      break;
    case Refusal::takenKey:
      drawTakenKeyNote();
      break;
    case Refusal::none:
      break;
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
  if (choiceTarget.load() == choosingNothing) return false;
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

bool withholdsKeyboard() { return choiceTarget.load() != choosingNothing || takenKeysHeld.load(); }

bool isRelease(UINT message, WPARAM wParam) {
  return message == WM_KEYUP && wParam == static_cast<WPARAM>(menuKey.load());
}

void beginChoice() { begin(choosingMenuKey); }

void endChoice() {
  int target = choosingMenuKey;
  choiceTarget.compare_exchange_strong(target, choosingNothing);
}

bool choosing() { return choiceTarget.load() == choosingMenuKey; }

void beginChoice(DrivingAction action) { begin(targetOf(action)); }

void endActionChoice() {
  if (choiceTarget.load() >= 0) choiceTarget.store(choosingNothing);
}

bool choosing(DrivingAction action) { return choiceTarget.load() == targetOf(action); }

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

void drawLine(float wrapAt) {
  ImGui::PushTextWrapPos(wrapAt);
  ImGui::AlignTextToFramePadding();
  ImGui::Text("Menu key: %s", currentName());
  ImGui::SameLine();
  if (!choosing()) {
    if (ImGui::Button("Change")) beginChoice();
    Extensions::InGameMenu::itemTooltip(
        "The next key pressed becomes the key that shows and hides the menu, and is saved in the settings file; "
        "Escape keeps the old one. It can be " + Settings::menuKeyChoices() + ".");
    drawUnknownStoredKey();
  } else {
    drawChoice("the menu key");
  }
  ImGui::PopTextWrapPos();
}

void drawActionLine(DrivingAction action) {
  const char* name = drivingActionName(action);
  const char* keyName = Settings::menuKeyName(boundKey(action));
  ImGui::PushID(name);
  ImGui::AlignTextToFramePadding();
  ImGui::Text("Key for %s: %s", name, keyName != nullptr ? keyName : "none");
  ImGui::SameLine();
  if (choosing(action)) {
    char what[64];
    std::snprintf(what, sizeof what, "the key for %s", name);
    drawChoice(what);
  } else {
    if (ImGui::Button("Change")) beginChoice(action);
    Extensions::InGameMenu::itemTooltip(std::string("The next key pressed becomes the key for ") + name +
                                        ", which works while driving with the menu shown or hidden, and is saved "
                                        "in the settings file; Escape keeps what there was. It can be " +
                                        Settings::menuKeyChoices() + ", but not a key the menu or another action has.");
    if (keyName != nullptr) {
      ImGui::SameLine();
      if (ImGui::Button("Clear")) bindKey(action, 0);
      Extensions::InGameMenu::itemTooltip(std::string("Takes the key away from ") + name +
                                          " and saves the settings file.");
    }
  }
  ImGui::PopID();
}

}  // namespace MenuKey
