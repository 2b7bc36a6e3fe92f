// The main window and the user guide over the running game, the Insert key,
// the font scale, and the overlay across device resets and WM_QUIT.
#include <cmath>
#include <string>

#include <d3d9.h>

#include "game_test.h"

namespace {

using e2e::GameTest;
using e2e::GameThreadsTest;

// Runs the overlay through its life in the game: first and later starts, hiding, resizing, device
// loss and teardown. The tests act through window messages or simgame requests and then poll
// snapshots from state(), because the add-on answers in a later frame. Whether the overlay was
// kept or rebuilt is read from contextsCreated, compared with a snapshot taken before the
// disturbance, and from imguiIO, which has to belong to the living context. A window being drawn
// again shows that the overlay works after the change.
constexpr const char* mainWindow = "##VellmarEd_Main";
constexpr const char* userGuide = "User Guide";

FILETIME lastWrite(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  // If the file cannot be read, the zeroed data gives a time of zero, and two such results compare
  // as equal.
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

bool sameTime(const FILETIME& a, const FILETIME& b) {
  // A FILETIME is one 64-bit count split into halves; the low half alone wraps about every seven
  // minutes, so both have to match.
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

TEST_F(GameTest, AFirstRunShowsTheUserGuideAndClearsTheFlagOnce) {
  startGame();
  waitForAddOn();
  ASSERT_TRUE(simgame::waitUntil([&] { return windowDrawn(userGuide) && windowDrawn(mainWindow); }));
  ASSERT_TRUE(simgame::waitUntil([&] {
    return readSettingsFile().find("<isFirstTimeUser>false</isFirstTimeUser>") != std::string::npos;
  })) << readSettingsFile();
  // The time is taken only after the cleared flag is on disk. Taken earlier, the one expected
  // write would itself look like a second one.
  const FILETIME written = lastWrite(settingsFile());
  e2e::letFramesRun(30);
  EXPECT_TRUE(sameTime(written, lastWrite(settingsFile()))) << "the settings were written again";
  EXPECT_TRUE(windowDrawn(userGuide)) << "the guide stays until it is closed";
}

TEST_F(GameTest, LaterRunsShowOnlyTheMainWindow) {
  const std::string settings = e2e::settingsDocument(false);
  startGame(settings);
  waitForAddOn();
  ASSERT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); }));
  e2e::letFramesRun(10);  // the guide does not come later either
  EXPECT_FALSE(windowDrawn(userGuide));
  EXPECT_FALSE(state().showUserGuide);
}

TEST_F(GameTest, TheGuidesCloseButtonHidesItForTheRun) {
  startGame();
  waitForAddOn();
  // The guide first shows once the menu has its size, beside it.
  ASSERT_TRUE(simgame::waitUntil([&] {
    // Both windows must exist and the guide must start at or right of the menu's right edge: with
    // a menu from 0 to 400, a guide at 400 passes and one at 399 does not. Waiting for this keeps
    // the click from aiming at a place the guide is about to leave.
    const auto guide = findItem("#WINDOW", userGuide), menu = findItem("#WINDOW", mainWindow);
    return guide && menu && guide->minX >= menu->maxX;
  })) << "the guide is not beside the menu";
  click("#CLOSE", userGuide);
  EXPECT_FALSE(state().showUserGuide);
  EXPECT_FALSE(windowDrawn(userGuide));
  // Two presses hide the menu and show it again, so the menu ends visible and only the guide's own
  // flag keeps the guide away.
  pressKey(VK_INSERT);
  pressKey(VK_INSERT);
  EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); }));
  EXPECT_FALSE(windowDrawn(userGuide)) << "Insert does not bring the guide back";
}

TEST_P(GameThreadsTest, InsertHidesAndShowsTheMenuWhileRenderingGoesOn) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  ASSERT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); }));
  moveMouseTo(20, 20);
  EXPECT_TRUE(state().mouseDrawCursor) << "the overlay draws its cursor over its window";

  simgame::clearGameMessages();
  pressKey(VK_INSERT);
  const int hiddenFrame = state().frame;
  ProbeState hidden = {};
  // The lambda stores each snapshot in hidden, so the checks below use the frame that ended the
  // wait: with hiddenFrame at 100, one numbered 105 or later.
  EXPECT_TRUE(simgame::waitUntil([&] { return (hidden = state()).frame >= hiddenFrame + 5; }))
      << "the overlay's frames do not go on";
  EXPECT_FALSE(hidden.isMainWindowVisible);
  // Nothing may be drawn while the menu is hidden, so each item found is reported by name as its
  // own failure.
  for (const ProbeItem& item : items()) ADD_FAILURE() << "drawn while hidden: " << item.label << " in " << item.window;
  EXPECT_FALSE(hidden.mouseDrawCursor);
  EXPECT_GT(hidden.frame, hiddenFrame) << "the overlay's frames go on";
  int presses = 0, releases = 0;
  for (const simgame::Message& m : simgame::gameMessages()) {
    if (m.wParam != VK_INSERT) continue;
    presses += m.message == WM_KEYDOWN;
    releases += m.message == WM_KEYUP;
  }
  // The menu toggles on the release, which is why the game still sees the press but not what
  // follows it.
  EXPECT_EQ(presses, 1) << "the press reaches the game";
  EXPECT_EQ(releases, 0) << "the release that toggles the menu does not";

  pressKey(VK_INSERT);
  EXPECT_TRUE(state().isMainWindowVisible);
  EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); }));
}

// By the smaller of width / 1920 and height / 1080, to no less than 0.6.
TEST_F(GameTest, MenuFontsFollowTheClientSize) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  struct Case {
    int width, height;
    float scale;
  };
  const Case cases[] = {{1920, 1080, 1.0f},       {1280, 720, 0.6666667f}, {1000, 600, 0.6f},
                        {3840, 2160, 2.0f},       {3440, 1440, 1.3333334f}, {1920, 700, 0.6481481f}};
  HWND window = simgame::window();
  const ProbeState atStart = state();
  for (const Case& c : cases) {
    simgame::runOnGameThread([&] {
      RECT frame = {0, 0, c.width, c.height};
      AdjustWindowRect(&frame, GetWindowLongA(window, GWL_STYLE), FALSE);
      SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
    RECT client = {};
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, c.width) << "the window could not be made that wide";
    ASSERT_EQ(client.bottom, c.height) << "the window could not be made that high";
    ProbeState s = {};
    EXPECT_TRUE(simgame::waitUntil([&] { return (s = state()).fontScales[0] == c.scale; })) << c.width;
    for (int font = 0; font < 3; ++font) EXPECT_FLOAT_EQ(s.fontScales[font], c.scale) << c.width << ", font " << font;
    for (int font = 3; font < 5; ++font)
      EXPECT_FLOAT_EQ(s.fontScales[font], atStart.fontScales[font]) << c.width << ", HUD font " << font;
    // Once the size has settled, the atlas holds the menu fonts at the size
    // they are drawn at.
    const float tableSizes[3] = {21.0f, 64.0f, 64.0f};
    EXPECT_TRUE(simgame::waitUntil([&] {
      const ProbeState now = state();
      for (int font = 0; font < 3; ++font)
        if (std::fabs(now.fontBakedSizes[font] - tableSizes[font] * c.scale) > 0.01f) return false;
      return true;
    })) << c.width << ": the fonts are not baked for the scale";
  }
}

TEST_P(GameThreadsTest, AResetWithAUsableDeviceKeepsTheOverlay) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  const ProbeState before = state();
  simgame::requestReset(false);
  ASSERT_TRUE(simgame::waitUntil([] { return simgame::resetCount() == 1; }));
  // Direct3D 9 refuses a Reset while resources in the default pool are still held, so a failure
  // count of zero shows the overlay let go of its own in time.
  EXPECT_EQ(simgame::resetFailures(), 0) << "the overlay held device objects across the reset";
  e2e::letFramesRun(5);  // frames after the reset make no context of their own
  const ProbeState after = state();
  EXPECT_EQ(after.contextsCreated, before.contextsCreated);
  // The same pointer and an unchanged context count together show that the context lived through
  // the reset.
  EXPECT_EQ(after.imguiIO, before.imguiIO);
  EXPECT_TRUE(windowDrawn(mainWindow));
}

// On a 3840 x 2160 display the font texture, made from the atlas's one-byte
// pixels, outlives a device reset: the widget library allocates no block the
// size of a colour copy of the atlas (four bytes a pixel) on the way, and
// afterwards the atlas keeps neither a colour copy nor its one-byte pixels,
// which the texture holds.
TEST_F(GameTest, AResetOnA4kDisplayMakesNoColourCopyOfTheAtlas) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.clientWidth = 3840;
  options.clientHeight = 2160;
  startGame(options, e2e::settingsDocument(false));
  waitForAddOn();
  const auto largestBlock = reinterpret_cast<ProbeLargestBlockFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("VellmarEd.asi"), probeLargestBlockExport)));
  ASSERT_TRUE(largestBlock) << "the add-on is not the test build";
  // The menu's face at twice its 21 px, the HUD's large face at 0.8 x 3 x 100 px.
  ASSERT_TRUE(simgame::waitUntil([&] {
    const ProbeState s = state();
    return std::fabs(s.fontBakedSizes[0] - 42.0f) < 0.01f && std::fabs(s.fontBakedSizes[4] - 240.0f) < 0.01f &&
           s.fontTextureSize[0] > 0 && windowDrawn(mainWindow);
  })) << "the fonts are not baked and drawn for 3840 x 2160";

  largestBlock(true);
  const ProbeState before = state();
  simgame::requestReset(false);
  ASSERT_TRUE(simgame::waitUntil([] { return simgame::resetCount() == 1; }));
  EXPECT_EQ(simgame::resetFailures(), 0) << "the overlay held device objects across the reset";
  ProbeState after = {};
  ASSERT_TRUE(simgame::waitUntil([&] {
    after = state();
    return after.frame > before.frame + 2 && after.fontTextureSize[0] > 0 && windowDrawn(mainWindow);
  })) << "no font texture after the reset";

  const std::uint64_t colourCopyBytes = 4ull * std::uint64_t(after.atlasSize[0]) * std::uint64_t(after.atlasSize[1]);
  EXPECT_LT(largestBlock(false), colourCopyBytes) << "a colour copy of the atlas was made";
  EXPECT_FALSE(after.atlasColourCopy) << "the atlas keeps a colour copy";
  EXPECT_FALSE(after.atlasOneByteCopy) << "the atlas keeps its pixels beside the texture";
  EXPECT_EQ(after.fontTexture, before.fontTexture) << "the font texture was made again";
  EXPECT_EQ(after.fontTextureSize[0], after.atlasSize[0]);
  EXPECT_EQ(after.fontTextureSize[1], after.atlasSize[1]);
  EXPECT_EQ(after.contextsCreated, before.contextsCreated) << "the overlay was rebuilt";
}

TEST_P(GameThreadsTest, AnUnusableDeviceAfterAResetRebuildsTheOverlay) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  const ProbeState before = state();
  simgame::requestReset(true);
  // The count rises when the new context is made, which can be before the menu is drawn in it, so
  // the next wait covers the rest of the rebuild.
  ASSERT_TRUE(simgame::waitUntil([&] { return state().contextsCreated == before.contextsCreated + 1; }))
      << "no new context";
  ASSERT_TRUE(simgame::waitUntil([&] { return state().isImGuiInitialized && windowDrawn(mainWindow); }));
  const ProbeState after = state();
  // A pointer kept from the old context would differ from contextIO here.
  EXPECT_EQ(after.imguiIO, after.contextIO) << "imguiIO points into the new context";
  EXPECT_TRUE(after.isMainWindowVisible) << "the add-on's own state survives";
}

// The game gives up its device and makes a new one: the overlay lets go of
// the old device and everything made on it, and is built again on the new one.
TEST_P(GameThreadsTest, ANewDeviceRebuildsTheOverlayOnIt) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  const ProbeState before = state();
  IDirect3DDevice9* old = simgame::device();
  simgame::replaceDevice();
  ASSERT_TRUE(simgame::waitUntil([&] {
    return simgame::deviceReplacements() == 1 && state().contextsCreated == before.contextsCreated + 1 &&
           windowDrawn(mainWindow);
  })) << "the overlay was not built again";
  EXPECT_NE(simgame::device(), old);
  EXPECT_EQ(state().imguiIO, state().contextIO);
  EXPECT_EQ(simgame::oldDeviceReferences(), 0) << "the overlay still holds the old device";
}

TEST_P(GameThreadsTest, WmQuitTearsTheOverlayDownAndTheNextFrameRebuildsIt) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  const ProbeState before = state();
  // Sent straight to the window procedure, WM_QUIT never enters the message queue, so the game's
  // message loop does not end and frames go on to rebuild the overlay.
  SendMessageA(simgame::window(), WM_QUIT, 0, 0);
  ASSERT_TRUE(simgame::waitUntil([&] { return state().contextsCreated == before.contextsCreated + 1; }));
  ASSERT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); }));
  EXPECT_EQ(state().imguiIO, state().contextIO);
}

}  // namespace
