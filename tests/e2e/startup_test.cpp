// Start-up in the simulated game: what the add-on registers with the hook
// host and in which order, a hook host loaded late, and one lacking an export.
#include <string>
#include <vector>

#include "game_test.h"
#include "quenlock_host.h"

namespace {

using e2e::GameTest;
using e2e::GameThreadsTest;

bool folderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether the game window's procedure lies inside the add-on.
bool windowSubclassedByAddOn() {
  const auto procedure = reinterpret_cast<void*>(GetWindowLongA(simgame::window(), GWL_WNDPROC));
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(procedure, &info, sizeof info);
  HMODULE addOn = GetModuleHandleA("VellmarEd.asi");
  return addOn && info.AllocationBase == addOn;
}

// The export calls with repeats of one poll folded into one entry.
std::vector<std::string> exportCallsFolded(const QuenlockHostInterface* host) {
  std::vector<std::string> calls;
  for (int i = 0; i < host->exportCallCount(); ++i) {
    std::string name = host->exportCall(i);
    if (calls.empty() || calls.back() != name) calls.push_back(name);
  }
  return calls;
}

TEST_P(GameThreadsTest, StartUpRegistersEverythingInOrder) {
  startGame();
  waitForAddOn();
  const QuenlockHostInterface* host = simgame::hookHost();
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(simgame::waitUntil([&] { return host->di8ExtensionCount() == 2; })) << "input filters never registered";
  const ProbeState s = state();

  // In a window the windowed-mode set-up registers its after-reset callback
  // right after the window was found.
  const bool windowedSetUp = *reinterpret_cast<const volatile std::uint8_t*>(0x93E84C) != 0;
  std::vector<std::string> expectedCalls = {
      "QuenlockInternals::PrepareFor",
      "QuenlockInternals::D3D9Extender::GetWindowHandle",
      "QuenlockInternals::D3D9Extender::GetD3D9Device",
      "QuenlockInternals::D3D9Extender::AddExtension",
      "QuenlockInternals::DI8Extender::AddExtension",
  };
  if (windowedSetUp) expectedCalls.insert(expectedCalls.begin() + 2, "QuenlockInternals::D3D9Extender::AddExtension");
  EXPECT_EQ(exportCallsFolded(host), expectedCalls);

  // The overlay's four callbacks, in index order (a windowed-mode callback
  // may stand among them under index 3, before onAfterReset).
  std::vector<std::pair<std::uint32_t, void*>> overlayExtensions;
  for (int i = 0; i < host->d3d9ExtensionCount(); ++i) {
    std::uint32_t index;
    void* callback;
    host->d3d9Extension(i, &index, &callback);
    for (int k = 2; k < 6; ++k) {
      if (callback == s.callbacks[k]) overlayExtensions.push_back({index, callback});
    }
  }
  const std::vector<std::pair<std::uint32_t, void*>> expectedExtensions = {
      {0, s.callbacks[2]}, {1, s.callbacks[3]}, {2, s.callbacks[4]}, {3, s.callbacks[5]}};
  EXPECT_EQ(overlayExtensions, expectedExtensions);

  int kind, extension;
  void* callback;
  host->di8Extension(0, &kind, &extension, &callback);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(extension, 0);
  EXPECT_EQ(callback, s.callbacks[6]) << "keyboard filter first";
  host->di8Extension(1, &kind, &extension, &callback);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(extension, 0);
  EXPECT_EQ(callback, s.callbacks[7]) << "then the mouse filter";

  ASSERT_GE(s.wndProcExtensionCount, 2);
  EXPECT_EQ(s.wndProcExtensions[0], s.callbacks[0]) << "gameWindowHandler first";
  EXPECT_EQ(s.wndProcExtensions[s.wndProcExtensionCount - 1], s.callbacks[1]) << "overlayInputHandler last";
  EXPECT_TRUE(windowSubclassedByAddOn());
  EXPECT_TRUE(s.showUserGuide) << "a first run shows the user guide";
  EXPECT_TRUE(s.isMainWindowVisible);
}

TEST_F(GameTest, NothingHappensUntilTheHookHostIsLoaded) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.loadHookHostLate = true;
  startGame(options);
  ASSERT_NE(GetModuleHandleA("VellmarEd.asi"), nullptr);
  // What is checked is that nothing happens: 150 frames run first, at least
  // 1.5 s at the game's pace, in which the add-on's start-up looks for the
  // host again and again.
  const std::uint64_t start = simgame::frameCount();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= start + 150; }, 30000)) << "the game runs on";
  EXPECT_EQ(simgame::hookHost(), nullptr);
  EXPECT_FALSE(windowSubclassedByAddOn());
  EXPECT_FALSE(folderExists(workingDirectory + "\\VellmarEd")) << "the settings are loaded only after the host";

  ASSERT_TRUE(simgame::loadHookHost());
  waitForAddOn();
  EXPECT_TRUE(windowSubclassedByAddOn());
  EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn("##VellmarEd_Main"); }));
  EXPECT_TRUE(folderExists(workingDirectory + "\\VellmarEd"));
}

TEST_F(GameTest, AHookHostLackingAnExportLeavesTheGameAlone) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("missing-export");
  startGame(options);
  const QuenlockHostInterface* host = simgame::hookHost();
  ASSERT_NE(host, nullptr);
  // What is checked is that nothing happens: 150 frames run first, at least
  // 1.5 s at the game's pace, in which the add-on's start-up looks for the
  // host again and again.
  const std::uint64_t start = simgame::frameCount();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= start + 150; }, 30000)) << "the game runs on";
  EXPECT_EQ(host->exportCallCount(), 0) << "the add-on called the incomplete host";
  EXPECT_EQ(host->d3d9ExtensionCount(), 0);
  EXPECT_EQ(host->di8ExtensionCount(), 0);
  EXPECT_FALSE(windowSubclassedByAddOn());
  EXPECT_FALSE(folderExists(workingDirectory + "\\VellmarEd"));
}

}  // namespace
