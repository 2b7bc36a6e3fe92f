// The game's threads while a save's error box is open on the render thread:
// the window keeps answering, the input filters keep returning, a key released
// meanwhile is not left held, and WM_QUIT waits for the running callback
// without making the window wait. Every case of GameThreadsTest runs with the
// game's work on one thread and on three.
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

}  // namespace

INSTANTIATE_TEST_SUITE_P(Game, GameThreadsTest, ::testing::Values(GameThreads::one, GameThreads::three),
                         e2e::gameThreadsName);
INSTANTIATE_TEST_SUITE_P(Game, SaveErrorBoxTest, ::testing::Values(GameThreads::one, GameThreads::three),
                         e2e::gameThreadsName);
