// Focus loss, the cursor and the Alt menu through the real window, and the
// DirectInput state the game sees after the add-on's filters.
#include <cfloat>
#include <cstring>
#include <functional>
#include <vector>
#include <string>

#include "game_test.h"
#include "player_car.h"
#include "quenlock_host.h"

namespace {

using e2e::GameTest;
using e2e::GameThreads;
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

// Moves the real pointer to a point of the screen without a message of the
// test's own: whatever the game's window hears of it comes from the window
// system.
void movePointerOnScreen(POINT screen) { SetCursorPos(screen.x, screen.y); }

// The pointer on its way over the game, the menu, off the window and back,
// and while another application takes the foreground and gives it back: the
// pointer the widget library takes in each frame, and the game's mouse
// buttons, which read as released while the pointer is over the menu or
// another window is in front, while movement always passes.
TEST_P(GameThreadsTest, MouseButtonsReadAsReleasedOverTheMenuWhileMovementPasses) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  waitForFilters();
  const std::uint8_t buttons[8] = {0x80, 0, 0x80, 0, 0x80, 0, 0, 0};
  simgame::setMouseState(3, -4, 120, buttons);

  RECT frame = {};
  GetWindowRect(simgame::window(), &frame);
  HWND other = nullptr;
  const auto bringOtherToFront = [&] {
    // Beside the game's window, so that the pointer still rests over the menu.
    other = CreateWindowA("STATIC", "another application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, frame.right + 50,
                          frame.top, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
  };
  const auto bringGameBack = [&] {
    DestroyWindow(other);
    SetForegroundWindow(simgame::window());
  };

  constexpr float off = -FLT_MAX;
  struct Step {
    const char* what;
    std::function<void()> act;
    float pointerX, pointerY;  // as the widget library takes it
    bool buttonsPass;
  };
  const Step steps[] = {
      {"over the game", [&] { moveMouseTo(900, 500); }, 900, 500, true},
      {"over the main window", [&] { moveMouseTo(20, 20); }, 20, 20, false},
      {"off the window", [&] { movePointerOnScreen({frame.right + 100, frame.bottom + 100}); }, off, off, true},
      {"back over the main window", [&] { moveMouseTo(24, 24); }, 24, 24, false},
      {"another application in front", bringOtherToFront, off, off, false},
      {"the game back in front, the pointer resting over the main window", bringGameBack, 24, 24, false},
      {"over the game again", [&] { moveMouseTo(900, 500); }, 900, 500, true},
  };
  for (const Step& step : steps) {
    step.act();
    const std::uint8_t expected = step.buttonsPass ? 0x80 : 0;
    ProbeState seen = {};
    std::vector<std::uint8_t> state;
    const bool reached = simgame::waitUntil([&] {
      seen = this->state();
      state = simgame::lastMouseState();
      return seen.mousePos[0] == step.pointerX && seen.mousePos[1] == step.pointerY && state[12] == expected &&
             state[14] == expected;
    }, 5000);
    EXPECT_TRUE(reached) << step.what << ": the pointer is at (" << seen.mousePos[0] << ", " << seen.mousePos[1]
                         << "), the first button reads " << int(state[12]);
    std::int32_t movement[3];
    std::memcpy(movement, state.data(), sizeof movement);
    EXPECT_EQ(movement[0], 3) << step.what;
    EXPECT_EQ(movement[1], -4) << step.what;
    EXPECT_EQ(movement[2], 120) << step.what;
    EXPECT_EQ(state[16], 0x80) << step.what << ": buttons after the fourth pass";
  }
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
  EXPECT_EQ(simgame::car::raceCar()->mass, 1234.0f) << "Ctrl+click did not open the slider's text box";
  EXPECT_FALSE(state().keysDown[VK_LCONTROL]) << "Ctrl is still held after its release";
}

//-----------------------------------------------------------------------------
// Held keys and buttons: what the widgets hold must follow what the player
// holds, whatever happens to the releases.
//-----------------------------------------------------------------------------

class HeldInputTest : public GameThreadsTest {
 protected:
  // The car configurator's page over a running race, the game's own left
  // button held in its DirectInput state.
  void openCarPage() {
    startGame(e2e::settingsDocument(false));
    waitForAddOn();
    waitForFilters();
    simgame::car::startRace();
    click("Car Configurator");
    ASSERT_TRUE(waitForItem("Mass"));
    const std::uint8_t buttons[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
    simgame::setMouseState(0, 0, 0, buttons);
  }

  // Whether the game reads its left button as held: it does once no widget
  // wants the mouse (nothing active, the pointer over the game).
  static bool gameSeesItsButton() { return simgame::lastMouseState()[12] == 0x80; }

  void press(const ProbeItem& item) {
    const int x = int((item.minX + item.maxX) / 2), y = int((item.minY + item.maxY) / 2);
    moveMouseTo(float(x), float(y));
    PostMessageA(simgame::window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  }
};

// Keys and a button held while the menu is hidden and let go before it is
// shown again are not held by the widgets afterwards: the caret does not
// run, and the first click on the page is a click.
TEST_P(HeldInputTest, KeysAndButtonsLetGoWhileTheMenuIsHiddenAreReleased) {
  ASSERT_NO_FATAL_FAILURE(openCarPage());
  HWND window = simgame::window();
  moveMouseTo(900, 500);  // over the game
  PostMessageA(window, WM_KEYDOWN, VK_LEFT, 1);
  PostMessageA(window, WM_KEYDOWN, VK_BACK, 1);
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(900, 500));
  ASSERT_TRUE(simgame::waitUntil([&] { const ProbeState s = state(); return s.keysDown[VK_LEFT] && s.keysDown[VK_BACK]; }));

  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return !state().isMainWindowVisible; }));
  PostMessageA(window, WM_KEYUP, VK_LEFT, 0xC0000001);
  PostMessageA(window, WM_KEYUP, VK_BACK, 0xC0000001);
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(900, 500));
  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return state().isMainWindowVisible && windowDrawn("##VellmarEd_Main"); }));
  const ProbeState shown = state();
  EXPECT_FALSE(shown.keysDown[VK_LEFT]) << "the left arrow is still held";
  EXPECT_FALSE(shown.keysDown[VK_BACK]) << "Backspace is still held";

  // The button let go over the game while hidden does not swallow this click.
  click("< Back");
  EXPECT_TRUE(simgame::waitUntil([&] { return findItem("Car Configurator").has_value(); }))
      << "the first click after showing the menu was not a click";
}

// The player presses on "Mass" and the press is lost before its release:
// another window comes to the front and takes the release, another window
// takes the mouse capture, or the system cancels the mode. Afterwards no
// button is held in the widgets, so the slider follows nothing and the game
// gets its mouse buttons back.
TEST_P(HeldInputTest, LosingTheFocusOrTheCaptureInTheMiddleOfADragReleasesTheSlider) {
  ASSERT_NO_FATAL_FAILURE(openCarPage());
  HWND elsewhere = CreateWindowA("STATIC", "another application", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(elsewhere, nullptr);
  struct Loss {
    const char* what;
    std::function<void()> lose;
  };
  const Loss losses[] = {
      {"another window in front and back",
       [&] {
         ShowWindow(elsewhere, SW_SHOW);
         SetForegroundWindow(elsewhere);
         ASSERT_TRUE(simgame::waitUntil([&] { return GetForegroundWindow() == elsewhere; }));
         ShowWindow(elsewhere, SW_HIDE);
         SetForegroundWindow(simgame::window());
         ASSERT_TRUE(simgame::waitUntil([&] { return GetForegroundWindow() == simgame::window(); }));
       }},
      {"the capture taken by another window",
       [&] {
         ASSERT_TRUE(simgame::postMessages({{WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(elsewhere)}}));
       }},
      {"the mode cancelled", [&] { ASSERT_TRUE(simgame::postMessages({{WM_CANCELMODE, 0, 0}})); }},
  };
  for (const Loss& loss : losses) {
    SCOPED_TRACE(loss.what);
    const std::optional<ProbeItem> mass = waitForItem("Mass");
    ASSERT_TRUE(mass);
    simgame::clearGameMessages();
    press(*mass);
    // The window has taken the press (the game's procedure sees it too)
    // before the press is lost.
    ASSERT_TRUE(simgame::waitUntil([&] { return gameSaw(WM_LBUTTONDOWN, MK_LBUTTON) && !gameSeesItsButton(); }));
    loss.lose();

    const float massBefore = simgame::car::raceCar()->mass;
    moveMouseTo(900, 500);  // over the game, along the slider's row as far as it goes
    EXPECT_TRUE(simgame::waitUntil([&] { return gameSeesItsButton(); }))
        << "the slider still holds the mouse after the press was lost";
    EXPECT_EQ(simgame::car::raceCar()->mass, massBefore) << "the slider followed the pointer";
  }
  DestroyWindow(elsewhere);
}

// The window that holds the mouse capture on the window's thread.
HWND captureWindow() {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(simgame::window(), nullptr), &info)) return nullptr;
  return info.hwndCapture;
}

void sendButton(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

// A real press on "Mass", the pointer dragged out of the window and the
// button released there: the window holds the capture from the press on, so
// the release comes back to it and the slider lets go, whichever thread
// pumps the window.
TEST_P(HeldInputTest, ADragReleasedOutsideTheWindowEndsThere) {
  ASSERT_NO_FATAL_FAILURE(openCarPage());
  const std::optional<ProbeItem> mass = waitForItem("Mass");
  ASSERT_TRUE(mass);
  moveMouseTo((mass->minX + mass->maxX) / 2, (mass->minY + mass->maxY) / 2);
  sendButton(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(simgame::waitUntil([] { return captureWindow() == simgame::window(); }))
      << "the window did not capture the mouse for the press";

  RECT frame = {};
  GetWindowRect(simgame::window(), &frame);
  SetCursorPos((frame.left + frame.right) / 2, frame.bottom + 40);
  sendButton(MOUSEEVENTF_LEFTUP);
  EXPECT_TRUE(simgame::waitUntil([] { return captureWindow() == nullptr; })) << "the capture was not given back";
  EXPECT_TRUE(simgame::waitUntil([&] { return gameSeesItsButton(); }))
      << "the slider still holds the mouse after the release outside the window";
  const float released = simgame::car::raceCar()->mass;
  moveMouseTo(mass->minX + 2, (mass->minY + mass->maxY) / 2);
  EXPECT_EQ(simgame::car::raceCar()->mass, released) << "the slider follows the pointer";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Game, HeldInputTest, ::testing::Values(GameThreads::one, GameThreads::three),
                         e2e::gameThreadsName);
