// The window procedure's handler chain, the game-window handler and the two
// DirectInput filters, called directly. This test program carries a small
// stand-in for the game's image: the input flag at 0x982C50 and a pause
// routine at 0x6050F0 that counts its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "imgui.h"
#include "imgui_impl_win32.h"
#include "overlay/overlay.h"
#include "overlay/overlay_input.h"
#include "settings/settings.h"
#include "startup/globals.h"
#include "window/window_procedure.h"

namespace {

// Covers 0x560000 up to 0x9C0000, which takes in both addresses the tests use. The attribute only
// names the section; its address is set at link time and has to equal gameImageStart for the
// game's absolute addresses to land in this array.
__attribute__((section(".gamemem"))) std::uint8_t gameImage[0x460000];
constexpr std::uintptr_t gameImageStart = 0x560000;
// Volatile because machine code placed at run time changes it, which the compiler cannot see.
volatile std::uint32_t pauseCalls = 0;

// Turns a game address into an element of the array: 0x982C50 becomes index 0x422C50. There is no
// range check, so the address must lie inside the image.
std::uint8_t& gameByte(std::uintptr_t address) { return gameImage[address - gameImageStart]; }

// inc dword [pauseCalls]; ret
void placePauseRoutine() {
  // Seven bytes in all: two of opcode, the counter's 32-bit absolute address and the return. This
  // encoding means an absolute address only in 32-bit code.
  std::uint8_t* code = &gameByte(0x6050F0);
  const std::uint32_t counter = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&pauseCalls));
  code[0] = 0xFF;
  code[1] = 0x05;
  std::memcpy(code + 2, &counter, 4);
  code[6] = 0xC3;
  DWORD old;
  // The array is data, so the routine could not run without this. Protection applies to whole
  // pages, so write access is kept for the image bytes that share the page.
  VirtualProtect(code, 7, PAGE_EXECUTE_READWRITE, &old);
}

// [SECTION] The handler chain
// ---------------------------------------------------------------------------

struct Call {
  int handler;
  UINT message;
};
// Handlers are plain functions with no argument for the test's own state, so they record into this
// list in the order they run.
std::vector<Call> calls;
LRESULT handlerResults[4] = {};  // by handler id; 0 is the game's procedure

// Each id makes a separate function, which lets the chain hold several recorders that can be told
// apart.
template <int id>
LRESULT recordingHandler(HWND, UINT message, WPARAM, LPARAM) {
  calls.push_back({id, message});
  return handlerResults[id];
}

LRESULT CALLBACK gameProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  calls.push_back({0, message});
  // The values the test passes to windowProcedure, so a parameter changed on the way to the game
  // shows up here.
  EXPECT_EQ(wParam, 11u);
  EXPECT_EQ(lParam, 22);
  return handlerResults[0];
}

TEST(WindowProcedureTest, EveryHandlerRunsAndTheGameSeesOnlyUnconsumedMessages) {
  gameWndProc = &gameProcedure;
  // The chain is global, and the order of these calls is the order the cases expect the handlers
  // to run in.
  wndProcExtensions.append(&recordingHandler<1>);
  wndProcExtensions.append(&recordingHandler<2>);
  wndProcExtensions.append(&recordingHandler<3>);
  struct Case {
    const char* name;
    LRESULT results[4];
    LRESULT result;
    std::vector<int> order;
  };
  // Slot 0 is the game's answer and slots 1 to 3 the handlers'. A nonzero handler result keeps the
  // message from the game but not from later handlers. In the last case handlers 1 and 3 return 7
  // and 1, and the procedure returns 1.
  const Case cases[] = {
      {"nobody consumes", {42, 0, 0, 0}, 42, {1, 2, 3, 0}},
      {"the first consumes", {42, 1, 0, 0}, 1, {1, 2, 3}},
      {"two consume, one with another nonzero value", {42, 7, 0, 1}, 1, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::copy(std::begin(c.results), std::end(c.results), handlerResults);
    calls.clear();
    EXPECT_EQ(windowProcedure(nullptr, WM_USER, 11, 22), c.result) << c.name;
    std::vector<int> order;
    for (const Call& call : calls) {
      order.push_back(call.handler);
      EXPECT_EQ(call.message, static_cast<UINT>(WM_USER)) << c.name;
    }
    EXPECT_EQ(order, c.order) << c.name;
  }
}

// [SECTION] Focus loss, cursor and Alt menu
// ---------------------------------------------------------------------------

TEST(GameWindowHandlerTest, FollowsThePreferences) {
  placePauseRoutine();
  auto& preferences = Settings::settingsType.GameModificationPreferences;
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool pause, disableMouse, disableAltMenu;
    LRESULT result;
    std::uint32_t pauses;
  };
  // A result of 1 keeps the message from the game. On deactivation the handler either pauses and
  // lets the message through (0, one pause) or hides it so the game runs on (1, no pause). For the
  // cursor the low word of lParam is the hit-test code. The low four bits of a system command
  // belong to Windows, so SC_KEYMENU | 0x5 still has to count as the Alt menu.
  const Case cases[] = {
      {"activation", WM_ACTIVATEAPP, 1, 0, true, true, true, 0, 0},
      {"deactivation, pausing", WM_ACTIVATEAPP, 0, 0, true, true, true, 0, 1},
      {"deactivation, running on", WM_ACTIVATEAPP, 0, 0, false, true, true, 1, 0},
      {"cursor over the client area", WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), true, true, true, 1, 0},
      {"cursor over the client area, mouse kept", WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, 0), true, false, true, 0, 0},
      {"cursor over the frame", WM_SETCURSOR, 0, MAKELPARAM(HTBOTTOMRIGHT, 0), true, true, true, 0, 0},
      {"Alt menu", WM_SYSCOMMAND, SC_KEYMENU, 0, true, true, true, 1, 0},
      {"Alt menu with its low bits", WM_SYSCOMMAND, SC_KEYMENU | 0x5, 0, true, true, true, 1, 0},
      {"Alt menu allowed", WM_SYSCOMMAND, SC_KEYMENU, 0, true, true, false, 0, 0},
      {"other system command", WM_SYSCOMMAND, SC_MINIMIZE, 0, true, true, true, 0, 0},
      {"other message", WM_KEYDOWN, VK_INSERT, 0, false, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    preferences.PauseGameplayOnFocusLoss = c.pause;
    preferences.WindowedModePreferences.DisableWindowsMouse = c.disableMouse;
    preferences.WindowedModePreferences.DisableAltMenu = c.disableAltMenu;
    // The counter runs on across cases, so each case is judged by how far it moved.
    const std::uint32_t before = pauseCalls;
    EXPECT_EQ(gameWindowHandler(nullptr, c.message, c.wParam, c.lParam), c.result) << c.name;
    EXPECT_EQ(pauseCalls - before, c.pauses) << c.name;
  }
}

// [SECTION] The overlay's input and the Insert key
// ---------------------------------------------------------------------------

class OverlayInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = CreateWindowA("STATIC", "overlay input", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ImGui::CreateContext();
    ImGui_ImplWin32_Init(window);
    imguiIO.store(&ImGui::GetIO());
    input = new OverlayInput(window);
  }
  void TearDown() override {
    delete input;
    isImGuiInitialized.store(false);
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    DestroyWindow(window);
  }
  LRESULT releaseInsert() { return overlayInputHandler(window, WM_KEYUP, VK_INSERT, 0xC0000001); }

  HWND window = nullptr;
  OverlayInput* input = nullptr;
};

TEST_F(OverlayInputTest, InsertTogglesTheMenuOnlyWhileNothingTakesTheKeyboard) {
  isImGuiInitialized.store(false);
  isMainWindowVisible.store(true);
  // The menu starts out visible, so a toggle made too early would show as a change in the next
  // check.
  EXPECT_EQ(releaseInsert(), 0) << "not set up: nothing is consumed";
  EXPECT_TRUE(isMainWindowVisible.load());

  isImGuiInitialized.store(true);
  EXPECT_EQ(releaseInsert(), 1);
  EXPECT_FALSE(isMainWindowVisible.load());
  EXPECT_EQ(releaseInsert(), 1);
  EXPECT_TRUE(isMainWindowVisible.load());
  // Only the release toggles the menu; the press is passed on and changes nothing.
  EXPECT_EQ(overlayInputHandler(window, WM_KEYDOWN, VK_INSERT, 1), 0) << "the press reaches the game";
  EXPECT_EQ(overlayInputHandler(window, WM_KEYUP, 'A', 0xC0000001), 0);
  EXPECT_TRUE(isMainWindowVisible.load());

  ImGui::GetIO().WantTextInput = true;
  // Flags set in the IO have to be published before the input code is asked, here and after each
  // later change.
  publishOverlayCapture();
  EXPECT_EQ(releaseInsert(), 0) << "typing into a text box";
  EXPECT_TRUE(isMainWindowVisible.load());
  // Cleared so that the next check rests on the keyboard capture alone.
  ImGui::GetIO().WantTextInput = false;
  ImGui::GetIO().WantCaptureKeyboard = true;
  publishOverlayCapture();
  EXPECT_EQ(releaseInsert(), 0) << "the menu has the keyboard";
  EXPECT_TRUE(isMainWindowVisible.load());
}

TEST_F(OverlayInputTest, TheMenuGetsWindowInputOnlyWhileShown) {
  isImGuiInitialized.store(true);
  isMainWindowVisible.store(false);
  overlayInputHandler(window, WM_CHAR, 'x', 1);
  input->deliverQueuedMessages();
  EXPECT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 0);
  isMainWindowVisible.store(true);
  EXPECT_EQ(overlayInputHandler(window, WM_CHAR, 'x', 1), 0) << "typed characters reach the game too";
  EXPECT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 0) << "the render thread hands them over";
  input->deliverQueuedMessages();
  ASSERT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 1);
  EXPECT_EQ(ImGui::GetIO().InputQueueCharacters[0], 'x');
}

TEST_F(OverlayInputTest, WmQuitLeavesTheContextToTheRenderThreadAndTakesNoMoreInput) {
  isImGuiInitialized.store(true);
  isMainWindowVisible.store(true);
  ImGui::GetIO().WantCaptureKeyboard = true;
  publishOverlayCapture();
  ASSERT_TRUE(overlayCapture().keyboard);

  EXPECT_EQ(overlayInputHandler(window, WM_QUIT, 0, 0), 0);
  EXPECT_NE(ImGui::GetCurrentContext(), nullptr) << "torn down outside the render thread's callbacks";
  EXPECT_FALSE(overlayCapture().keyboard) << "the filters still see the old capture";
  overlayInputHandler(window, WM_CHAR, 'x', 1);
  input->deliverQueuedMessages();
  EXPECT_EQ(ImGui::GetIO().InputQueueCharacters.Size, 0) << "input queued for an overlay being shut down";
  EXPECT_EQ(releaseInsert(), 0) << "Insert taken by an overlay being shut down";

  { OverlayCallbackScope renderThreadsNextCallback; }
  EXPECT_FALSE(isImGuiInitialized.load()) << "the render thread's next callback did not carry out the shutdown";
  EXPECT_FALSE(overlayTakesInput());
  isImGuiInitialized.store(true);
  EXPECT_TRUE(overlayTakesInput()) << "the shutdown carried out is still pending";
}

// [SECTION] DirectInput filters
// ---------------------------------------------------------------------------

class InputFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never shown, so it cannot be the foreground window; pointing windowHandle at it puts the
    // game in the background without moving the focus.
    other = CreateWindowA("STATIC", "another window", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // These globals outlive a test, so each one starts with the game's flag clear and no overlay.
    gameByte(0x982C50) = 0;
    isImGuiInitialized.store(false);
    imguiIO.store(nullptr);
  }
  void TearDown() override { DestroyWindow(other); }

  // The game's window is in front when windowHandle is the foreground window.
  void setGameInFront(bool inFront) { windowHandle = inFront ? GetForegroundWindow() : other; }

  HWND other = nullptr;
};

TEST_F(InputFilterTest, KeyboardStateIsBlankedWhileTheGameShouldNotSeeIt) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  struct Case {
    const char* name;
    std::uint32_t size;
    std::uint8_t inputFlag;
    bool overlaySetUp, overlayWantsKeyboard, gameInFront;
    bool blanked;
  };
  // Any one of three conditions blanks the keys: the game's flag, a menu that wants the keyboard,
  // or another window in front. The menu's wish counts only while the overlay is set up. In the
  // last case all three call for blanking, but 255 bytes is not the 256 of a keyboard state.
  const Case cases[] = {
      {"game in front", 256, 0, false, false, true, false},
      {"game's own flag", 256, 1, false, false, true, true},
      {"menu has the keyboard", 256, 0, true, true, true, true},
      {"capture flag of a torn-down overlay", 256, 0, false, true, true, false},
      {"another window in front", 256, 0, false, false, false, true},
      {"not a keyboard state", 255, 1, true, true, false, false},
  };
  for (const Case& c : cases) {
    gameByte(0x982C50) = c.inputFlag;
    isImGuiInitialized.store(c.overlaySetUp);
    imguiIO.store(&io);
    io.WantCaptureKeyboard = c.overlayWantsKeyboard;
    publishOverlayCapture();
    setGameInFront(c.gameInFront);
    std::uint8_t state[256];
    // DirectInput marks a pressed key with the top bit, so every key starts as held down.
    std::memset(state, 0x80, sizeof state);
    keyboardStateFilter(nullptr, c.size, state);
    const std::uint8_t expected = c.blanked ? 0 : 0x80;
    // All 256 bytes are checked even when the filter was told 255.
    for (std::uint8_t key : state) ASSERT_EQ(key, expected) << c.name;
  }
  // The overlay is marked as gone before its context is destroyed.
  isImGuiInitialized.store(false);
  ImGui::DestroyContext();
}

TEST_F(InputFilterTest, MouseButtonsAreReleasedWhileMovementPasses) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  struct Case {
    const char* name;
    std::uint8_t inputFlag;
    bool overlayWantsMouse, gameInFront;
    bool released;
  };
  const Case cases[] = {
      {"game in front", 0, false, true, false},
      {"game's own flag", 1, false, true, true},
      {"pointer over the menu", 0, true, true, true},
      {"another window in front", 0, false, false, true},
  };
  for (const Case& c : cases) {
    gameByte(0x982C50) = c.inputFlag;
    isImGuiInitialized.store(true);
    imguiIO.store(&io);
    io.WantCaptureMouse = c.overlayWantsMouse;
    publishOverlayCapture();
    setGameInFront(c.gameInFront);
    // X, Y, wheel, then eight buttons (DIMOUSESTATE2).
    std::uint8_t state[20];
    // Three 32-bit values fill bytes 0 to 11, so the buttons begin at offset 12.
    const std::int32_t movement[3] = {5, -7, 120};
    std::memcpy(state, movement, sizeof movement);
    std::memset(state + 12, 0x80, 8);
    mouseStateFilter(nullptr, sizeof state, state);
    EXPECT_EQ(std::memcmp(state, movement, sizeof movement), 0) << c.name;
    // Only the first four buttons, bytes 12 to 15, are released. The four extra ones in bytes 16
    // to 19 keep their state in every case.
    for (int i = 12; i < 16; ++i) EXPECT_EQ(state[i], c.released ? 0 : 0x80) << c.name << ", button " << i - 12;
    for (int i = 16; i < 20; ++i) EXPECT_EQ(state[i], 0x80) << c.name << ", extra button " << i - 12;
  }
  isImGuiInitialized.store(false);
  ImGui::DestroyContext();
}

TEST_F(InputFilterTest, AMouseStateTooShortForItsButtonsIsLeftAlone) {
  gameByte(0x982C50) = 1;
  // Twelve bytes of movement and two buttons, where the four buttons the filter clears need 16
  // bytes. The game's flag asks for a release, so it is the size alone that leaves the state
  // unchanged.
  std::uint8_t state[14];
  std::memset(state, 0x80, sizeof state);
  mouseStateFilter(nullptr, sizeof state, state);
  for (std::uint8_t b : state) EXPECT_EQ(b, 0x80);
}

}  // namespace
