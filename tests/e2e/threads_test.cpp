// The game's threads while a save's error box is open on the render thread:
// the window keeps answering, the input filters keep returning, a key released
// meanwhile is not left held, and WM_QUIT waits for the running callback
// without making the window wait. Every case of GameThreadsTest runs with the
// game's work on one thread and on three.
#include <functional>
#include <string>

#include "game_test.h"
#include "player_car.h"

namespace {

using e2e::GameThreads;
using e2e::GameThreadsTest;

constexpr const char* saveErrorCaption = "Error during saving settings.";
constexpr DWORD boxTimeoutMs = 10000;

// The add-on's message box with `caption`, once it is shown.
HWND waitForBox(const char* caption) {
  HWND box = nullptr;
  simgame::waitUntil([&] { return (box = FindWindowA("#32770", caption)) != nullptr; }, boxTimeoutMs);
  return box;
}

bool closeBox(HWND box) {
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return simgame::waitUntil([&] { return !IsWindow(box); }, boxTimeoutMs);
}

// Whether the window answered a sent message within `timeoutMs`.
bool windowAnswers(UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(simgame::window(), message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result) != 0;
}

class SaveErrorBoxTest : public GameThreadsTest {
 protected:
  // The car configurator's page, with the settings folder replaced by a file
  // of its name, so that every save fails at the folder step.
  void openPageWithSavesFailing() {
    startGame(e2e::settingsDocument(false));
    waitForAddOn();
    simgame::car::startRace();
    click("Car Configurator");
    ASSERT_TRUE(waitForItem("Create preset"));
    const std::string folder = workingDirectory + "\\VellmarEd";
    ASSERT_TRUE(DeleteFileA(settingsFile().c_str()));
    ASSERT_TRUE(RemoveDirectoryA(folder.c_str()));
    HANDLE file = CreateFileA(folder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }

  // Creates a preset, whose save raises the box on the render thread. The
  // release of "Save" is not followed by frames: the box holds them up.
  HWND createPresetRaisingTheBox(const std::string& name) {
    click("Create preset");
    click("##PresetName");
    typeText(name);
    const std::optional<ProbeItem> save = waitForItem("Save");
    if (!save) return nullptr;
    const float x = (save->minX + save->maxX) / 2, y = (save->minY + save->maxY) / 2;
    moveMouseTo(x, y);
    if (!simgame::postMessages({{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(int(x), int(y))}})) return nullptr;
    PostMessageA(simgame::window(), WM_LBUTTONUP, 0, MAKELPARAM(int(x), int(y)));
    return waitForBox(saveErrorCaption);
  }
};

TEST_P(SaveErrorBoxTest, HoldsUpOnlyTheFrameThatRaisedIt) {
  openPageWithSavesFailing();
  ASSERT_TRUE(simgame::postMessages({{WM_KEYDOWN, VK_F5, 1}}));
  ASSERT_TRUE(state().keysDown[VK_F5]) << "the overlay never saw the key pressed";

  HWND box = createPresetRaisingTheBox("Held");
  ASSERT_NE(box, nullptr) << "no save error box";
  EXPECT_TRUE(windowAnswers(WM_MOUSEMOVE, 0, MAKELPARAM(900, 500), boxTimeoutMs))
      << "the game's window stopped answering while the box was open";
  if (threaded) {
    const std::uint64_t reads = simgame::inputReadCount();
    EXPECT_TRUE(simgame::waitUntil([&] { return simgame::inputReadCount() >= reads + 10; }))
        << "the input filters waited for the box";
  }
  // Released while the box is open: the box's own loop (one thread) or the
  // window thread (three) takes the message.
  ASSERT_TRUE(simgame::postMessagesUntilTaken({{WM_KEYUP, VK_F5, LPARAM(0xC0000001)}})) << "no one took the release";
  ASSERT_TRUE(IsWindow(box)) << "the box closed before the release was taken";
  ASSERT_TRUE(closeBox(box));
  EXPECT_TRUE(simgame::waitUntil([&] { return !state().keysDown[VK_F5]; }))
      << "the key released while the box was open is still held";
  EXPECT_TRUE(waitForItem("Create preset")) << "the page is gone after the box";
}

TEST_P(SaveErrorBoxTest, WmQuitWhileTheBoxIsOpenWaitsForTheCallbackNotTheWindow) {
  openPageWithSavesFailing();
  const ProbeState before = state();
  HWND box = createPresetRaisingTheBox("Quit");
  ASSERT_NE(box, nullptr) << "no save error box";
  // The box stays open until it is closed below: a WM_QUIT that waited for
  // it would get no answer within the bound.
  EXPECT_TRUE(windowAnswers(WM_QUIT, 0, 0, boxTimeoutMs)) << "WM_QUIT waited for the box";
  ASSERT_TRUE(IsWindow(box)) << "the box closed with the overlay";
  ASSERT_TRUE(closeBox(box));
  // The frame that raised the box ends, then the overlay is torn down and
  // the next frame sets it up again.
  ASSERT_TRUE(simgame::waitUntil([&] { return state().contextsCreated == before.contextsCreated + 1; }))
      << "the overlay was not rebuilt";
  EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn("##VellmarEd_Main"); }));
  EXPECT_EQ(state().imguiIO, state().contextIO);
}

bool gameSaw(UINT message, WPARAM wParam) {
  for (const simgame::Message& m : simgame::gameMessages())
    if (m.message == message && m.wParam == wParam) return true;
  return false;
}

// The pointer moves a long way while the box holds the frames up; every
// move comes with its WM_SETCURSOR, as real pointer movement does. A key and
// a button released after all of them still reach the widgets.
TEST_P(SaveErrorBoxTest, ReleasesAfterManyMovesAreNotLost) {
  openPageWithSavesFailing();
  HWND window = simgame::window();
  // F5, which no widget acts on: a held Backspace would repeat in the preset
  // name typed next and could empty it before it is saved.
  PostMessageA(window, WM_KEYDOWN, VK_F5, 1);
  ASSERT_TRUE(simgame::waitUntil([&] { return state().keysDown[VK_F5]; })) << "the overlay never saw the key pressed";

  HWND box = createPresetRaisingTheBox("Moves");
  ASSERT_NE(box, nullptr) << "no save error box";
  simgame::clearGameMessages();
  PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(900, 500));  // over the game
  for (int i = 0; i < 1000; ++i) {
    PostMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400 + i % 500, 100 + i % 300));
  }
  PostMessageA(window, WM_KEYUP, VK_F5, 0xC0000001);
  PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(900, 500));
  const DWORD start = GetTickCount();
  while (!gameSaw(WM_LBUTTONUP, 0) && GetTickCount() - start < boxTimeoutMs) Sleep(20);
  ASSERT_TRUE(gameSaw(WM_LBUTTONUP, 0)) << "the window did not take the messages while the box was open";
  ASSERT_TRUE(closeBox(box));
  EXPECT_TRUE(simgame::waitUntil([&] { return !state().keysDown[VK_F5]; }))
      << "F5 is still held: its release was lost behind the moves";
  // A button still held would make this press no click.
  click("< Back");
  EXPECT_TRUE(simgame::waitUntil([&] { return findItem("Car Configurator").has_value(); }))
      << "the left button is still held: its release was lost behind the moves";
}

// A single-thread game resets its device from its window procedure while
// the save's error box pumps that window's messages: the overlay's device
// objects go, so the reset works, and the overlay draws on after the box.
class ResetWhileTheBoxIsOpenTest : public SaveErrorBoxTest {
 protected:
  // Polls `condition` while no frame runs (the box holds them up).
  static bool becomesTrue(const std::function<bool()>& condition) {
    const DWORD start = GetTickCount();
    while (!condition()) {
      if (GetTickCount() - start > boxTimeoutMs) return false;
      Sleep(20);
    }
    return true;
  }
};

TEST_P(ResetWhileTheBoxIsOpenTest, ReleasesTheDeviceObjectsAndTheOverlayDrawsOn) {
  openPageWithSavesFailing();
  const ProbeState before = state();
  HWND box = createPresetRaisingTheBox("Reset");
  ASSERT_NE(box, nullptr) << "no save error box";
  PostMessageA(simgame::window(), simgame::resetMessage, 0, 0);
  EXPECT_TRUE(becomesTrue([] { return simgame::resetCount() + simgame::resetFailures() > 0; }))
      << "the game's window procedure did not reset";
  EXPECT_EQ(simgame::resetCount(), 1);
  EXPECT_EQ(simgame::resetFailures(), 0) << "Reset failed on the overlay's device objects";
  ASSERT_TRUE(closeBox(box));
  EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn("##VellmarEd_Main") && findItem("Create preset"); }))
      << "the overlay stopped drawing after the box";
  EXPECT_EQ(state().contextsCreated, before.contextsCreated) << "a usable device keeps the overlay";
  EXPECT_EQ(simgame::resetFailures(), 0);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Game, ResetWhileTheBoxIsOpenTest, ::testing::Values(GameThreads::one), e2e::gameThreadsName);
INSTANTIATE_TEST_SUITE_P(Game, GameThreadsTest, ::testing::Values(GameThreads::one, GameThreads::three),
                         e2e::gameThreadsName);
INSTANTIATE_TEST_SUITE_P(Game, SaveErrorBoxTest, ::testing::Values(GameThreads::one, GameThreads::three),
                         e2e::gameThreadsName);
