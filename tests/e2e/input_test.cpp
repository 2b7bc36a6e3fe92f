// Focus loss, the cursor and the Alt menu through the real window, and the
// DirectInput state the game sees after the add-on's filters.
#include <cstring>
#include <string>

#include "game_test.h"
#include "player_car.h"
#include "quenlock_host.h"

namespace {

using e2e::GameTest;
using e2e::GameThreadsTest;

bool gameSaw(UINT message, WPARAM wParam) {
  for (const simgame::Message& m : simgame::gameMessages()) {
    if (m.message == message && m.wParam == wParam) return true;
  }
  return false;
}

std::string withPreference(std::string settings, const std::string& name, bool value) {
  const std::string from = "<" + name + ">true<";
  settings.replace(settings.find(from), from.size(), "<" + name + ">" + (value ? "true" : "false") + "<");
  return settings;
}

void waitForFilters() {
  ASSERT_TRUE(simgame::waitUntil([] { return simgame::hookHost()->di8ExtensionCount() == 2; }));
  // A read that began after they were registered has ended.
  const std::uint64_t reads = simgame::inputReadCount();
  ASSERT_TRUE(simgame::waitUntil([&] { return simgame::inputReadCount() >= reads + 2; }));
}

// Waits until the game's last keyboard read gave `value` for `key`.
bool gameReadKey(int key, std::uint8_t value) {
  return simgame::waitUntil([&] { return simgame::lastKeyboardState()[key] == value; });
}

TEST_F(GameTest, FocusLossPausesTheGameAndTheGameSeesIt) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  simgame::clearGameMessages();
  SendMessageA(simgame::window(), WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(simgame::pauseCalls(), 1u);
  EXPECT_TRUE(gameSaw(WM_ACTIVATEAPP, FALSE));
}

TEST_F(GameTest, WithoutPausingTheGameNeverSeesTheFocusLoss) {
  startGame(withPreference(e2e::settingsDocument(false), "PauseGameplayOnFocusLoss", false));
  waitForAddOn();
  simgame::clearGameMessages();
  SendMessageA(simgame::window(), WM_ACTIVATEAPP, FALSE, 0);
  SendMessageA(simgame::window(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(simgame::pauseCalls(), 0u);
  EXPECT_FALSE(gameSaw(WM_ACTIVATEAPP, FALSE));
  EXPECT_TRUE(gameSaw(WM_ACTIVATEAPP, TRUE)) << "activation is passed on";
}

TEST_F(GameTest, TheAltMenuAndTheClientCursorAreWithheld) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  HWND window = simgame::window();
  simgame::clearGameMessages();
  SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCAPTION, WM_MOUSEMOVE));
  EXPECT_FALSE(gameSaw(WM_SYSCOMMAND, SC_KEYMENU));
  int cursorMessages = 0;
  for (const simgame::Message& m : simgame::gameMessages()) {
    if (m.message == WM_SETCURSOR) {
      ++cursorMessages;
      EXPECT_EQ(LOWORD(m.lParam), HTCAPTION) << "over the client area the cursor is the add-on's business";
    }
  }
  EXPECT_EQ(cursorMessages, 1) << "the frame's cursor reaches the game";
}

TEST_P(GameThreadsTest, MouseButtonsReadAsReleasedOverTheMenuWhileMovementPasses) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  waitForFilters();
  const std::uint8_t buttons[8] = {0x80, 0, 0x80, 0, 0x80, 0, 0, 0};
  simgame::setMouseState(3, -4, 120, buttons);

  moveMouseTo(900, 500);  // over the game, away from the menu
  std::vector<std::uint8_t> state;
  EXPECT_TRUE(simgame::waitUntil([&] { return (state = simgame::lastMouseState())[12] == 0x80; }));
  EXPECT_EQ(state[14], 0x80);

  moveMouseTo(20, 20);  // over the main window
  EXPECT_TRUE(simgame::waitUntil([&] { return (state = simgame::lastMouseState())[12] == 0; }))
      << "the buttons pass over the menu";
  std::int32_t movement[3];
  std::memcpy(movement, state.data(), sizeof movement);
  EXPECT_EQ(movement[0], 3);
  EXPECT_EQ(movement[1], -4);
  EXPECT_EQ(movement[2], 120);
  EXPECT_EQ(state[14], 0);
  EXPECT_EQ(state[16], 0x80) << "buttons after the fourth pass";
}

TEST_P(GameThreadsTest, KeyboardStateIsWithheldByTheGamesFlagAndAnotherWindowInFront) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  waitForFilters();
  std::uint8_t keys[256] = {};
  keys[0x11] = 0x80;  // DIK_W
  simgame::setKeyboardState(keys);
  moveMouseTo(900, 500);
  EXPECT_TRUE(gameReadKey(0x11, 0x80)) << "the game in front, nothing withheld";

  auto& inputWithheld = *reinterpret_cast<volatile std::uint8_t*>(0x982C50);
  inputWithheld = 1;
  EXPECT_TRUE(gameReadKey(0x11, 0)) << "the game's own flag";
  inputWithheld = 0;
  EXPECT_TRUE(gameReadKey(0x11, 0x80));

  HWND other = CreateWindowA("STATIC", "another application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(simgame::waitUntil([&] { return GetForegroundWindow() == other; }));
  EXPECT_TRUE(gameReadKey(0x11, 0)) << "another window in front";
  DestroyWindow(other);
}

// Ctrl held on the window's thread reaches the widgets on the render thread:
// a Ctrl+click turns the slider into a text box, and the typed value is set.
TEST_P(GameThreadsTest, CtrlClickTypesASlidersValueWhereverTheWindowIsPumped) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  simgame::car::startRace();
  click("Car Configurator");
  ASSERT_TRUE(waitForItem("Mass"));
  setSlider("Mass", "1234");
  EXPECT_EQ(simgame::car::playerCar()->Mass, 1234.0f) << "Ctrl+click did not open the slider's text box";
  EXPECT_FALSE(state().keysDown[VK_LCONTROL]) << "Ctrl is still held after its release";
}

}  // namespace
