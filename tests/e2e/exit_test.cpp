// The game's exit with the add-on loaded: a game that ends its frames and
// exits as a program does (the C library's exit, then ExitProcess, which
// detaches every library) ends with its own exit code, soon, and with no
// crash, with the add-on's threads, hooks and device references in place; on
// one thread and on three. Each exit runs in a child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game_test.h"

namespace {

constexpr const char* exitCodeVariable = "VELLMARED_EXIT_CODE";
constexpr const char* threadsVariable = "VELLMARED_EXIT_THREADS";
constexpr const char* exitingLine = "the game exits now";

TEST(GameExit, TheGameEndsWithItsOwnCodeAndNoCrashWithTheAddOnLoaded) {
  for (const char* threads : {"1", "3"}) {
    // The child draws on the game's own threads, which end before it exits:
    // Direct3D's command thread, kept to the exit by the add-on's references
    // to the device, would be killed there with its GL context current, and
    // Wine's exit then races its clean-up (process_end.h).
    const e2e::ChildRun run = e2e::runChildTest(
        "GameExitChild.DISABLED_StartsTheGameAndExits",
        {{exitCodeVariable, "42"}, {threadsVariable, threads}, {"WINE_D3D_CONFIG", "csmt=0x0"}}, 60000);
    EXPECT_NE(run.output.find(exitingLine), std::string::npos) << threads << " thread(s): the game never got to exit";
    EXPECT_EQ(run.exitCode, 42u) << threads << " thread(s)";
    EXPECT_EQ(run.output.find("crashed:"), std::string::npos) << threads << " thread(s)";
    EXPECT_LT(run.milliseconds, 30000u) << threads << " thread(s): the exit took this long";
  }
}

//-----------------------------------------------------------------------------
// The child
//-----------------------------------------------------------------------------

class GameExitChild : public e2e::GameTest {};

// Starts the game with the add-on, lets the menu draw, ends the game's frames
// and exits with the code the variable gives.
TEST_F(GameExitChild, DISABLED_StartsTheGameAndExits) {
  const char* code = std::getenv(exitCodeVariable);
  const char* threads = std::getenv(threadsVariable);
  if (code == nullptr || threads == nullptr)
    GTEST_SKIP() << "runs inside TheGameEndsWithItsOwnCodeAndNoCrashWithTheAddOnLoaded";
  threaded = std::string(threads) == "3";
  startGame();
  waitForAddOn();
  simgame::stop();
  std::printf("%s\n", exitingLine);
  std::fflush(stdout);
  std::exit(std::atoi(code));
}

}  // namespace
