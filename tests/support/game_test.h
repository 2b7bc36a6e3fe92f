// The end-to-end fixture: this test process is the game. Each test gets a
// fresh working directory (where the add-on keeps VellmarEd\VellmarEd.xml),
// starts the simulated game with the plug-ins of one folder, and drives the
// menu with real window messages at the widgets that the test build records.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "probe.h"
#include "simgame.h"

namespace e2e {

// The plug-in folders the build prepares next to the test executables.
std::string pluginFolder(const char* name);  // "test", "missing-export"

// A settings file as the add-on writes it, for tests that start from one.
std::string settingsDocument(bool isFirstTimeUser);
// A float as a settings file may hold it, with every digit it needs.
std::string settingsNumber(float value);
// The text between the first `open` and the `close` after it; empty when
// either is missing.
std::string textBetween(const std::string& text, const std::string& open, const std::string& close);

// Removes a folder with everything in it.
void removeFolder(const std::string& path);

// For a check that something does not happen: waits until `count` more
// frames have been presented, and fails the test when they are not within
// the suite's bound. Whatever is to be seen has a condition to wait for.
void letFramesRun(int count);

// Runs the cases matching `filter` (disabled ones included) in a new process
// of this test program, with the given variables set in its environment, and
// waits for it up to `timeoutMs` (then ends it). Its output is copied into
// this test's output. `passed` lists the cases that ran to the end and
// passed, as the child itself reports them: a filter that matches nothing, a
// skipped case, a failed one or a child that never got that far passes none.
struct ChildRun {
  std::vector<std::string> passed;
  DWORD exitCode = 0;
  std::string output;
  DWORD milliseconds = 0;  // from start to end
};
ChildRun runChildTest(const std::string& filter,
                      const std::vector<std::pair<std::string, std::string>>& environment = {},
                      int timeoutMs = 90000);

class GameTest : public ::testing::Test {
 protected:
  void TearDown() override;

  // Creates the working directory (with `settings` as VellmarEd\VellmarEd.xml
  // when given), then starts the game.
  void startGame(const simgame::Options& options, const std::optional<std::string>& settings = std::nullopt);
  void startGame(const std::optional<std::string>& settings = std::nullopt);
  // Ends this game and runs `childCase` of this program in a new process
  // that finds this test's working directory in the variable `folderVariable`
  // (it calls startRestartedGame); true when the child reports the case passed.
  bool passesAfterARestart(const std::string& childCase, const char* folderVariable);
  // In such a child: starts the game in the parent's working directory and
  // returns true; false, starting nothing, in any other process.
  bool startRestartedGame(const char* folderVariable);
  // Finds the test build's probe in the loaded add-on.
  void connectToAddOn();
  // Waits until the add-on's start-up has registered its input filters and
  // the overlay has drawn a frame.
  void waitForAddOn();

  ProbeState state();
  std::vector<ProbeItem> items();
  // The first item with `label` (in `window`, when one is named).
  std::optional<ProbeItem> findItem(const std::string& label, const std::string& window = "");
  // Waits until such an item was drawn.
  std::optional<ProbeItem> waitForItem(const std::string& label, int timeoutMs = 10000,
                                       const std::string& window = "");
  // The text the last frame rendered (ProbeTextFunction).
  std::string frameText();
  // Whether any item was drawn in the window named `window` in the last frame.
  bool windowDrawn(const std::string& window);

  void moveMouseTo(float clientX, float clientY);
  void click(const std::string& label, const std::string& window = "");
  // Clicks the middle of an item found before.
  void clickAt(const ProbeItem& item);
  // A click of the right button on an item found before.
  void rightClickAt(const ProbeItem& item);
  // A click with Ctrl held: on a slider it opens the slider's text input.
  void ctrlClick(const std::string& label, const std::string& window = "");
  // The same on an item found before.
  void ctrlClickAt(const ProbeItem& item);
  // Types `value` into the slider's text input and confirms it with Enter.
  void setSlider(const std::string& label, const std::string& value);
  void pressKey(UINT virtualKey);   // WM_KEYDOWN then WM_KEYUP
  void pressShiftTab();             // Tab with the left Shift held
  void typeText(const std::string& text);  // WM_CHAR per character

  // Start the game with its window, frames and input on three threads.
  bool threaded = false;

  // Made by startGame(); removed after a test that passed (a failed test's
  // is kept for a look).
  std::string workingDirectory;
  std::string settingsFile() const { return workingDirectory + "\\VellmarEd\\VellmarEd.xml"; }
  std::string readSettingsFile() const;

 private:
  ProbeItemsFunction probeItems = nullptr;
  ProbeStateFunction probeState = nullptr;
  ProbeTextFunction probeText = nullptr;
  bool started = false;
  bool madeWorkingDirectory = false;
};

// The cases that run with the game's work on one thread and on three
// (simgame::Options::threaded).
enum class GameThreads { one, three };
class GameThreadsTest : public GameTest, public ::testing::WithParamInterface<GameThreads> {
 protected:
  void SetUp() override { threaded = GetParam() == GameThreads::three; }
};
// "OneThread", "ThreeThreads": the cases' name suffixes.
std::string gameThreadsName(const ::testing::TestParamInfo<GameThreads>& info);
void PrintTo(GameThreads threads, std::ostream* out);

}  // namespace e2e

namespace e2e {
// The path of a demo screenshot: VELLMARED_DEMO_DIR\name, or name in the
// working directory when the variable is not set.
std::string demoScreenshotPath(const std::string& name);
}  // namespace e2e

namespace e2e {
// The Windows clipboard's Unicode text in UTF-8, as another program reads
// it ("<clipboard busy>" when it cannot be opened), and set from UTF-8.
std::string clipboardText();
void setClipboardText(const std::string& text);
}  // namespace e2e
