// Input as players and games deliver it: a press and its release that reach
// the window between two frames, a focus lost and given back before the
// frame, a key held from before "Change" was clicked. What the widgets hold
// and take follows what the player did, whatever the batch.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>
#include <windows.h>

#include "car_page.h"
#include "game_test.h"

namespace {

using e2e::GameThreads;

constexpr const char* mainWindow = "##VellmarEd_Main";
constexpr const char* choosingText = "Press a key (Escape cancels)";
constexpr const char* refusedKeyNote = "Keys for typing or for Windows cannot be the menu key.";
constexpr LPARAM firstPress = 1;           // repeat count 1, the key was up
constexpr LPARAM repeatedPress = 0x40000001;  // the key was already down
constexpr LPARAM release = static_cast<LPARAM>(0xC0000001);

// Keys typed on the keyboard at once, each pressed and released: the game's
// window takes each press, the character its TranslateMessage makes of it
// and the release, in that order.
void typeOnTheKeyboard(const std::vector<WORD>& keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT press = {};
    press.type = INPUT_KEYBOARD;
    press.ki.wVk = key;
    INPUT lift = press;
    lift.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(press);
    inputs.push_back(lift);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool gameSaw(UINT message, WPARAM wParam) {
  for (const simgame::Message& m : simgame::gameMessages()) {
    if (m.message == message && m.wParam == wParam) return true;
  }
  return false;
}

LPARAM pointAt(const ProbeItem& item) {
  return MAKELPARAM(static_cast<int>((item.minX + item.maxX) / 2), static_cast<int>((item.minY + item.maxY) / 2));
}

int gameKeyReleases(UINT virtualKey) {
  int releases = 0;
  for (const simgame::Message& m : simgame::gameMessages()) releases += m.message == WM_KEYUP && m.wParam == virtualKey;
  return releases;
}

class InputBatchesTest : public carpage::CarPageTest, public ::testing::WithParamInterface<GameThreads> {
 protected:
  void SetUp() override { threaded = GetParam() == GameThreads::three; }

  bool shows(const std::string& text) { return frameText().find(text) != std::string::npos; }

  // "Grip" typed into a new preset's name and saved: a Backspace still held
  // would take the letters as they come, and the file would hold no "Grip".
  void storeGrip() {
    click("Create preset");
    click("##PresetName");
    typeText("Grip");
    ASSERT_TRUE(simgame::waitUntil([&] { return shows("Grip") && !state().keysDown[VK_BACK]; })) << frameText();
    click("Save");
    EXPECT_TRUE(simgame::waitUntil([&] { return carpage::presetInFile(readSettingsFile(), "Grip").has_value(); }))
        << readSettingsFile();
  }

  // Gives the window input that the overlay's next frame finds in one batch:
  // the game is held up in its frame loop (a slow frame, a loading step)
  // until the input is given and, on three threads, until the window thread
  // has taken it (`taken`); a game on one thread takes it all as its next
  // frame begins.
  void inOneBatch(const std::function<void()>& give, const std::function<bool()>& taken) {
    std::atomic<bool> holding{false}, given{false};
    std::thread holder([&] {
      simgame::runOnGameThread([&] {
        holding.store(true);
        simgame::waitUntil([&] { return given.load() && (!threaded || taken()); });
      });
    });
    const bool held = simgame::waitUntil([&] { return holding.load(); });
    if (held) give();
    given.store(true);
    holder.join();
    ASSERT_TRUE(held) << "the game's frame loop was not held up";
    ASSERT_TRUE(simgame::waitUntil(taken)) << "the window did not take the input";
  }
};

// A touchpad tap: press and release in one batch, and the page opens.
TEST_P(InputBatchesTest, ATapOnAMenuButtonOpensItsPage) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  simgame::car::startRace();
  const std::optional<ProbeItem> button = waitForItem(carpage::pageButton, 10000, mainWindow);
  ASSERT_TRUE(button);
  moveMouseTo((button->minX + button->maxX) / 2, (button->minY + button->maxY) / 2);
  const LPARAM at = pointAt(*button);
  simgame::clearGameMessages();
  inOneBatch(
      [&] {
        PostMessageA(simgame::window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(simgame::window(), WM_LBUTTONUP, 0, at);
      },
      [] { return gameSaw(WM_LBUTTONUP, 0); });
  EXPECT_TRUE(waitForItem("Mass")) << "the tap did not open the car configurator";
}

// "7", "9", Backspace, "5" typed faster than a frame: each key counts, in
// order, with its character.
TEST_P(InputBatchesTest, KeysTypedWithinOneFrameTypeWhatThePlayerTyped) {
  openPage();
  click("Create preset");
  click("##PresetName");
  simgame::clearGameMessages();
  inOneBatch([] { typeOnTheKeyboard({'7', '9', VK_BACK, '5'}); }, [] { return gameSaw(WM_KEYUP, '5'); });
  // The click's messages reach the overlay after the keys'.
  click("Save");
  EXPECT_TRUE(simgame::waitUntil([&] { return carpage::presetInFile(readSettingsFile(), "75").has_value(); }))
      << readSettingsFile();
  EXPECT_FALSE(carpage::presetInFile(readSettingsFile(), "795").has_value());
}

// A box in a single-thread game holds the frames: the focus goes and comes
// back before the overlay's next frame. A key held when the focus went is up
// afterwards: it does not repeat in the next text field.
TEST_P(InputBatchesTest, AFocusLostAndBackInOneBatchLetsGoOfTheKeysHeld) {
  openPage();
  ASSERT_TRUE(simgame::postMessages({{WM_KEYDOWN, VK_BACK, firstPress}}));
  ASSERT_TRUE(simgame::waitUntil([&] { return state().keysDown[VK_BACK]; }));
  simgame::clearGameMessages();
  inOneBatch(
      [] {
        PostMessageA(simgame::window(), WM_KILLFOCUS, 0, 0);
        PostMessageA(simgame::window(), WM_SETFOCUS, 0, 0);
      },
      [] { return gameSaw(WM_SETFOCUS, 0); });
  EXPECT_TRUE(simgame::waitUntil([&] { return !state().keysDown[VK_BACK]; })) << "Backspace is still held";
  storeGrip();
}

// The player holds Backspace, clicks "Change", lets go and cancels the
// choice with Escape: the choice took no key of Backspace's, so its release
// reaches the widgets and the game, and "Grip" typed next is stored whole.
// While the key is being chosen the game does not read the keys pressed.
TEST_P(InputBatchesTest, AKeyHeldAcrossChangeIsLetGoAndTheChoiceBlanksTheGamesKeys) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  simgame::car::startRace();
  ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000, mainWindow));
  simgame::clearGameMessages();
  ASSERT_TRUE(simgame::postMessages({{WM_KEYDOWN, VK_BACK, firstPress}}));
  ASSERT_TRUE(simgame::waitUntil([&] { return state().keysDown[VK_BACK]; }));
  click("Change");
  ASSERT_TRUE(simgame::waitUntil([&] { return shows(choosingText); })) << frameText();

  {
    SCOPED_TRACE("while the key is chosen");
    std::uint8_t keys[256] = {};
    keys[DIK_ESCAPE] = keys[DIK_RETURN] = 0x80;
    simgame::setKeyboardState(keys);
    const std::uint64_t reads = simgame::inputReadCount();
    ASSERT_TRUE(simgame::waitUntil([&] { return simgame::inputReadCount() >= reads + 2; }));
    const std::vector<std::uint8_t> read = simgame::lastKeyboardState();
    EXPECT_EQ(read[DIK_ESCAPE], 0) << "the game read Escape while the menu key was being chosen";
    EXPECT_EQ(read[DIK_RETURN], 0) << "the game read Enter while the menu key was being chosen";
  }

  ASSERT_TRUE(simgame::postMessages({{WM_KEYDOWN, VK_BACK, repeatedPress}}));
  ASSERT_TRUE(simgame::postMessages({{WM_KEYUP, VK_BACK, release}}));
  EXPECT_FALSE(shows(refusedKeyNote)) << "Backspace, held from before, was taken as the choice";
  EXPECT_TRUE(shows(choosingText));
  EXPECT_TRUE(simgame::waitUntil([&] { return !state().keysDown[VK_BACK]; })) << "Backspace is still held";
  EXPECT_EQ(gameKeyReleases(VK_BACK), 1) << "the game's window did not get Backspace's release";
  pressKey(VK_ESCAPE);
  ASSERT_TRUE(waitForItem("Change")) << "Escape did not end the choice";
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::lastKeyboardState()[DIK_ESCAPE] == 0x80; }))
      << "the game's keys are still blanked after the choice";
  simgame::clearInputOverride();

  click(carpage::pageButton);
  ASSERT_TRUE(waitForItem("Mass"));
  storeGrip();
}

INSTANTIATE_TEST_SUITE_P(Game, InputBatchesTest, ::testing::Values(GameThreads::one, GameThreads::three),
                         e2e::gameThreadsName);

}  // namespace
