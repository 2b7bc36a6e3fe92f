// The end-to-end fixture itself: a game thread that never answers ends the
// test within the wait limit with a message naming the wait, instead of
// running into the test's time limit; a passing test leaves no working folder
// behind, a failing one keeps it. Each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game_test.h"

namespace {

constexpr const char* stuckWaitVariable = "VELLMARED_STUCK_WAIT";
constexpr const char* failVariable = "VELLMARED_FAIL_ON_PURPOSE";
constexpr UINT blockMessage = WM_APP + 0x51;
constexpr int childWaitLimitMs = 2000;

// A hook on the game thread's message queue that never returns once the
// blocking message comes: the game thread stops inside its message pump.
HANDLE blocked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
LRESULT CALLBACK blockingHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && message->message == blockMessage) {
    SetEvent(blocked);
    for (;;) Sleep(1000);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool folderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TEST(GameFixture, AStuckGameThreadEndsTheTestWithinTheLimitNamingTheWait) {
  struct Case {
    const char* wait;
    const char* message;
  };
  const Case cases[] = {
      {"waitFrames", "did not present the frames waited for within 2000 ms"},
      {"runOnGameThread", "did not run the work given to runOnGameThread within 2000 ms"},
      {"screenshot", "did not take a screenshot within 2000 ms"},
      {"stop", "did not end after stop() within 2000 ms"},
  };
  for (const Case& c : cases) {
    const e2e::ChildRun run =
        e2e::runChildTest("GameFixtureChild.DISABLED_WaitsOnAStuckGameThread", {{stuckWaitVariable, c.wait}}, 60000);
    EXPECT_TRUE(run.passed.empty()) << c.wait;
    EXPECT_EQ(run.exitCode, 3u) << c.wait;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.wait;
    EXPECT_LT(run.milliseconds, 20000u) << c.wait << ": the child did not end soon after the limit";
  }
}

TEST(GameFixture, APassingTestRemovesItsWorkingFolderAndAFailingOneKeepsIt) {
  for (const bool fail : {false, true}) {
    const e2e::ChildRun run = e2e::runChildTest("GameFixtureChild.DISABLED_StartsTheGameAndEnds",
                                                {{failVariable, fail ? "1" : "0"}});
    const std::string tag = "working folder: ";
    const std::size_t at = run.output.find(tag);
    ASSERT_NE(at, std::string::npos) << "the child did not start its game";
    std::string folder = run.output.substr(at + tag.size());
    folder = folder.substr(0, folder.find_first_of("\r\n"));
    EXPECT_EQ(run.passed.size(), fail ? 0u : 1u) << (fail ? "failing" : "passing");
    EXPECT_EQ(folderExists(folder), fail) << folder;
    if (fail) e2e::removeFolder(folder);
  }
}

//-----------------------------------------------------------------------------
// The children
//-----------------------------------------------------------------------------

class GameFixtureChild : public e2e::GameTest {};

// Blocks the game thread, then waits on it the way the variable names.
TEST_F(GameFixtureChild, DISABLED_WaitsOnAStuckGameThread) {
  const char* wait = std::getenv(stuckWaitVariable);
  if (wait == nullptr) GTEST_SKIP() << "runs inside AStuckGameThreadEndsTheTestWithinTheLimitNamingTheWait";
  simgame::Options options;
  options.pluginFolder = "no plug-ins";
  startGame(options);
  simgame::setWaitLimit(childWaitLimitMs);
  ASSERT_NE(SetWindowsHookExA(WH_GETMESSAGE, blockingHook, nullptr, simgame::gameThreadId()), nullptr);
  // The hook may reach the game thread a few messages late: post until it blocks.
  for (int tries = 0; tries < 100 && WaitForSingleObject(blocked, 50) != WAIT_OBJECT_0; ++tries)
    PostMessageA(simgame::window(), blockMessage, 0, 0);
  ASSERT_EQ(WaitForSingleObject(blocked, 0), WAIT_OBJECT_0) << "the game thread never took the blocking message";
  const std::string which = wait;
  if (which == "waitFrames") simgame::waitFrames(1);
  if (which == "runOnGameThread") simgame::runOnGameThread([] {});
  if (which == "screenshot") simgame::screenshot(workingDirectory + "\\never.png");
  if (which == "stop") simgame::stop();
  ADD_FAILURE() << which << " returned while the game thread was stuck";
}

TEST_F(GameFixtureChild, DISABLED_StartsTheGameAndEnds) {
  const char* fail = std::getenv(failVariable);
  if (fail == nullptr) GTEST_SKIP() << "runs inside APassingTestRemovesItsWorkingFolderAndAFailingOneKeepsIt";
  startGame();
  waitForAddOn();
  std::printf("working folder: %s\n", workingDirectory.c_str());
  std::fflush(stdout);
  if (std::string(fail) == "1") ADD_FAILURE() << "failing on purpose: this case checks what a failure leaves";
}
