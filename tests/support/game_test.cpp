#include "game_test.h"

#include "default_settings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// Posts one message to the game's window and waits for the first frame that
// began after the window procedure took it.
void deliver(UINT message, WPARAM wParam, LPARAM lParam) {
  // A failure here returns from this function only. Callers carry on with their next step unless
  // they check HasFatalFailure themselves.
  ASSERT_TRUE(simgame::postMessages({{message, wParam, lParam}}))
      << "no frame began after the game's window took message 0x" << std::hex << message;
}

// Waits until the frame after the current one has been presented. The
// widgets act on input in the frame that takes it, and the add-on's per-frame
// work sees what they changed in the next: after this, both have run.
void waitForTheNextFrame() { simgame::runBeforeNextFrame([] {}); }

// The path is cut before its last backslash, so the result has no trailing separator and callers
// add their own.
std::string executableFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\'));
}

// Sets or clears Ctrl in the key state of the thread that pumps the game's
// window, as a real key press does there, then posts the key's message.
// Attached threads share one key state, so the state is set through an
// attachment to that thread.
void holdModifier(UINT modifier, UINT leftKey, bool down) {
  const DWORD self = GetCurrentThreadId();
  const DWORD windowThread = GetWindowThreadProcessId(simgame::window(), nullptr);
  ASSERT_TRUE(AttachThreadInput(self, windowThread, TRUE)) << "cannot share the window thread's key state";
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  const BYTE state = down ? 0x80 : 0x00;
  keys[modifier] = keys[leftKey] = state;
  SetKeyboardState(keys);
  AttachThreadInput(self, windowThread, FALSE);
  deliver(down ? WM_KEYDOWN : WM_KEYUP, modifier, down ? 1 : 0xC0000001);
}

void holdControl(bool down) { holdModifier(VK_CONTROL, VK_LCONTROL, down); }

std::string makeWorkingDirectory() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "vellmared-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Binary mode keeps line breaks as they are stored. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string readWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// --- what a child process tells its parent ---------------------------------

// The file where a child run of this program lists the cases that passed.
constexpr const char* passedCasesVariable = "VELLMARED_CHILD_PASSED_FILE";

// Appends each case that ran to the end and passed to that file.
class PassedCasesListener : public ::testing::EmptyTestEventListener {
  // Opens, appends and closes the file for each case, so the cases that passed before a crash or a
  // timeout stay recorded. Without the variable, as in a run that no parent started, it does
  // nothing.
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const char* file = std::getenv(passedCasesVariable);
    if (file == nullptr || !test.result()->Passed()) return;
    std::ofstream(file, std::ios::binary | std::ios::app)
        << test.test_suite_name() << "." << test.name() << "\n";
  }
};

// The initializer runs before main, so the listener is in place before a test starts. The listener
// list takes ownership of the object, which is why nothing here deletes it.
[[maybe_unused]] const bool passedCasesListened = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new PassedCasesListener);
  return true;
}();

}  // namespace

// Runs this same executable again with its output sent to a file, and takes the result from that
// file and from the list the child's listener writes. The filter goes onto the command line
// without quotes, so it must not contain spaces. When the output file or the process cannot be
// created, the test fails and the returned run lists no passed case.
ChildRun runChildTest(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& environment,
                      int timeoutMs) {
  ChildRun run;
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string stem = std::string(temp) + "vellmared-child-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(GetTickCount());
  const std::string outputFile = stem + ".out";
  const std::string passedFile = stem + ".passed";
  // The child only appends to this file, so an old one under the same name would add cases that
  // this run did not pass.
  DeleteFileA(passedFile.c_str());

  // The TRUE makes the file handle inheritable; without it the child could not write to the handle
  // given as its standard output.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const HANDLE output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot create " << outputFile;
    return run;
  }
  // The child gets a copy of this process's environment when it is created, so the variables must
  // be set before CreateProcessA and can be removed right after it.
  SetEnvironmentVariableA(passedCasesVariable, passedFile.c_str());
  for (const auto& [name, value] : environment) SetEnvironmentVariableA(name.c_str(), value.c_str());

  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string commandLine = std::string("\"") + exe + "\" --gtest_also_run_disabled_tests --gtest_filter=" + filter;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process = {};
  const DWORD began = GetTickCount();
  const bool created =
      CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  // The child holds its own inherited handle by now, so closing this one does not cut off its
  // output.
  CloseHandle(output);
  SetEnvironmentVariableA(passedCasesVariable, nullptr);
  // The variables are deleted here, not set back to an earlier value, so that later children and
  // tests do not see them.
  for (const auto& variable : environment) SetEnvironmentVariableA(variable.first.c_str(), nullptr);
  if (!created) {
    ADD_FAILURE() << "cannot start " << commandLine;
    return run;
  }
  // The wait ends when the process does, or after timeoutMs. A child that is ended here gets the
  // exit code 1002, and the second wait lets it finish dying before its exit code and files are
  // read.
  if (WaitForSingleObject(process.hProcess, DWORD(timeoutMs)) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the child " << filter << " did not end within " << timeoutMs << " ms; ended it";
    TerminateProcess(process.hProcess, 1002);
    WaitForSingleObject(process.hProcess, 10000);
  }
  // Unsigned subtraction gives the right duration even when the tick count wraps to zero in
  // between. After a timeout it includes the time taken to end the child.
  run.milliseconds = GetTickCount() - began;
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  run.output = readWholeFile(outputFile);
  std::istringstream lines(run.output);
  std::printf("--- output of the child %s (exit code %lu):\n", filter.c_str(), run.exitCode);
  // The prefix sets the child's lines apart from this process's own test output.
  for (std::string line; std::getline(lines, line);) std::printf("child| %s\n", line.c_str());
  std::printf("--- end of the child's output\n");
  std::fflush(stdout);
  std::istringstream passed(readWholeFile(passedFile));
  for (std::string name; std::getline(passed, name);)
    if (!name.empty()) run.passed.push_back(name);
  DeleteFileA(outputFile.c_str());
  DeleteFileA(passedFile.c_str());
  return run;
}

// The target counts from the frames presented at the call: with 100 presented and a count of 2, it
// waits for 102. A miss is a non-fatal failure, so the caller goes on.
void letFramesRun(int count) {
  const std::uint64_t target = simgame::frameCount() + std::uint64_t(count);
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= target; }))
      << "the game did not present " << count << " frames";
}

void removeFolder(const std::string& path) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // In a do-while loop, continue still evaluates the condition, so the search moves on to the
      // next entry.
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      // Windows refuses to delete a read-only file, so the attribute is cleared first. The
      // directory test below uses the attributes that the search returned.
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeFolder(child);
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(search, &found));
    // The search keeps the folder open, so it has to be closed before the folder itself can be
    // removed.
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

// Goes two levels up from the executable's folder: from C:\b\x\y, the name "test" leads to
// C:\b\plugins\test.
std::string pluginFolder(const char* name) { return executableFolder() + "\\..\\..\\plugins\\" + name; }

std::string settingsDocument(bool isFirstTimeUser) {
  std::string text = defaultSettingsDocument;
  if (!isFirstTimeUser) {
    const std::string flag = "<isFirstTimeUser>true<";
    // The flag's text must occur in the default document exactly as written here; if it did not,
    // find would return npos and replace would throw.
    text.replace(text.find(flag), flag.size(), "<isFirstTimeUser>false<");
  }
  return text;
}

std::string settingsNumber(float value) {
  std::ostringstream text;
  // Nine significant digits are enough to read any float back to the same value: 0.1f becomes
  // 0.100000001, while 0.5f stays 0.5.
  text.precision(9);
  text << value;
  return text.str();
}

// With the text "<a>12</a>", open "<a>" and close "</a>", start is 0 and end is 5, so two
// characters from index 3 are returned: "12". An empty result can also mean that nothing stood
// between the two.
std::string textBetween(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t start = text.find(open);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return "";
  return text.substr(start + open.size(), end - start - open.size());
}

// GoogleTest puts this into the case's name, where spaces are not allowed, unlike in the text that
// PrintTo writes.
std::string gameThreadsName(const ::testing::TestParamInfo<GameThreads>& info) {
  return info.param == GameThreads::one ? "OneThread" : "ThreeThreads";
}

void PrintTo(GameThreads threads, std::ostream* out) {
  *out << (threads == GameThreads::one ? "one thread" : "three threads");
}

void GameTest::TearDown() {
  // The game is stopped before the folder is removed, as files it still holds open could not be
  // deleted.
  if (started) simgame::stop();
  // In a restarted child the flag stays false, so the child leaves its parent's folder alone.
  if (madeWorkingDirectory && !HasFailure()) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    SetCurrentDirectoryA(temp);  // the working directory itself cannot be removed
    removeFolder(workingDirectory);
  }
}

void GameTest::startGame(const std::optional<std::string>& settings) {
  simgame::Options options;
  options.pluginFolder = pluginFolder("test");
  startGame(options, settings);
}

void GameTest::startGame(const simgame::Options& givenOptions, const std::optional<std::string>& settings) {
  simgame::Options options = givenOptions;
  // This can only switch threading on; options that already ask for it keep it when the fixture's
  // flag is false.
  if (threaded) options.threaded = true;
  workingDirectory = makeWorkingDirectory();
  madeWorkingDirectory = true;
  if (settings) {
    // Opening a file for writing does not create its folder, so the folder has to come first.
    CreateDirectoryA((workingDirectory + "\\VellmarEd").c_str(), nullptr);
    std::ofstream(settingsFile(), std::ios::binary) << *settings;
  }
  // The add-on fixes its settings paths from the working directory when it is
  // loaded, so the directory is set before the game loads its plug-ins.
  ASSERT_TRUE(SetCurrentDirectoryA(workingDirectory.c_str()));
  ASSERT_TRUE(simgame::start(options));
  // Set only after a successful start, so that TearDown does not stop a game that never ran.
  started = true;
}

// The child's list must hold exactly this one name, so childCase has to be a full "Suite.Case"
// name; a wildcard filter would never compare equal.
bool GameTest::passesAfterARestart(const std::string& childCase, const char* folderVariable) {
  if (started) simgame::stop();
  // Keeps TearDown from stopping the game a second time.
  started = false;
  const ChildRun restarted = runChildTest(childCase, {{folderVariable, workingDirectory}});
  return restarted.passed == std::vector<std::string>{childCase};
}

bool GameTest::startRestartedGame(const char* folderVariable) {
  const char* folder = std::getenv(folderVariable);
  if (folder == nullptr) return false;
  workingDirectory = folder;
  EXPECT_TRUE(SetCurrentDirectoryA(folder));
  simgame::Options options;
  options.pluginFolder = pluginFolder("test");
  started = simgame::start(options);
  EXPECT_TRUE(started) << "the restarted game did not start";
  return started;
}

void GameTest::connectToAddOn() {
  // This call does not add a reference to the module, so the pointers taken below are good only
  // while the add-on stays loaded.
  HMODULE addOn = GetModuleHandleA("VellmarEd.asi");
  ASSERT_NE(addOn, nullptr) << "the add-on was not loaded";
  probeItems = reinterpret_cast<ProbeItemsFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeItemsExport)));
  probeState = reinterpret_cast<ProbeStateFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeStateExport)));
  probeText = reinterpret_cast<ProbeTextFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeTextExport)));
  ASSERT_TRUE(probeItems && probeState && probeText) << "the add-on is not the test build";
}

void GameTest::waitForAddOn() {
  connectToAddOn();
  // A failed ASSERT in connectToAddOn returns from that function alone; without this check the
  // wait below would run its full 20 seconds with no probe.
  if (HasFatalFailure()) return;
  const bool ready = simgame::waitUntil([&] { return state().isImGuiInitialized && state().frame > 0; }, 20000);
  ASSERT_TRUE(ready) << "the overlay never drew a frame";
}

// Gives an all-zero state before connectToAddOn has succeeded, so conditions that poll it simply
// stay false.
ProbeState GameTest::state() {
  ProbeState s = {};
  if (!probeState) return s;
  if (GetCurrentThreadId() == simgame::gameThreadId()) {
    probeState(&s);
  } else {
    // The probe may only be called between frames, so other threads pass the call to the game
    // thread. It writes into a local variable, so it has to be finished before s is returned.
    simgame::runOnGameThread([&] { probeState(&s); });
  }
  return s;
}

// Needs a successful connectToAddOn first, as the pointer is not checked here. The probe returns
// how many items there were, which can exceed what it copied: 600 drawn items give the first 512,
// 40 give 40.
std::vector<ProbeItem> GameTest::items() {
  std::vector<ProbeItem> result(512);
  const int n = probeItems(result.data(), static_cast<int>(result.size()));
  result.resize(n < 512 ? n : 512);
  return result;
}

std::optional<ProbeItem> GameTest::findItem(const std::string& label, const std::string& window) {
  for (const ProbeItem& item : items()) {
    if (label == item.label && (window.empty() || window == item.window)) return item;
  }
  return std::nullopt;
}

std::optional<ProbeItem> GameTest::waitForItem(const std::string& label, int timeoutMs, const std::string& window) {
  std::optional<ProbeItem> found;
  // Each attempt overwrites found, so after a timeout it holds the empty result of the last
  // attempt.
  simgame::waitUntil([&] { return (found = findItem(label, window)).has_value(); }, timeoutMs);
  return found;
}

std::string GameTest::frameText() {
  // The first call only asks for the length. The extra 4096 bytes leave room for a longer text, as
  // another frame may complete before the second call.
  std::string text(probeText(nullptr, 0) + 4096, '\0');
  const int n = probeText(text.data(), static_cast<int>(text.size()));
  // Cuts the string to the text without its terminator. With a first length of 1000 the buffer has
  // 5096 bytes: a second length of 1200 keeps 1200, and one of 5096 or more keeps 5095.
  text.resize(n < static_cast<int>(text.size()) ? n : text.size() - 1);
  return text;
}

// A window is itself recorded as an item, so one without widgets counts as drawn too.
bool GameTest::windowDrawn(const std::string& window) {
  for (const ProbeItem& item : items()) {
    if (window == item.window) return true;
  }
  return false;
}

void GameTest::moveMouseTo(float clientX, float clientY) {
  HWND window = simgame::window();
  SetForegroundWindow(window);
  POINT point = {static_cast<LONG>(clientX), static_cast<LONG>(clientY)};
  ClientToScreen(window, &point);
  // The real cursor goes to the same point as the message, converted to screen coordinates, so
  // that both ways of reading the pointer agree.
  SetCursorPos(point.x, point.y);
  deliver(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<int>(clientX), static_cast<int>(clientY)));
  waitForTheNextFrame();
}

void GameTest::click(const std::string& label, const std::string& window) {
  const std::optional<ProbeItem> item = waitForItem(label, 10000, window);
  ASSERT_TRUE(item) << "no item \"" << label << "\" was drawn";
  clickAt(*item);
}

void GameTest::clickAt(const ProbeItem& item) {
  // The middle is cut to whole pixels for the message: edges at 10 and 25 give 17.5, sent as 17.
  const float x = (item.minX + item.maxX) / 2;
  const float y = (item.minY + item.maxY) / 2;
  moveMouseTo(x, y);
  const LPARAM at = MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
  // The press and the release reach the overlay in frames of their own, as
  // the widgets take a click only from a press seen before its release.
  deliver(WM_LBUTTONDOWN, MK_LBUTTON, at);
  deliver(WM_LBUTTONUP, 0, at);
  waitForTheNextFrame();
}

void GameTest::rightClickAt(const ProbeItem& item) {
  const float x = (item.minX + item.maxX) / 2;
  const float y = (item.minY + item.maxY) / 2;
  moveMouseTo(x, y);
  const LPARAM at = MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
  deliver(WM_RBUTTONDOWN, MK_RBUTTON, at);
  deliver(WM_RBUTTONUP, 0, at);
  waitForTheNextFrame();
}

void GameTest::ctrlClick(const std::string& label, const std::string& window) {
  const std::optional<ProbeItem> item = waitForItem(label, 10000, window);
  ASSERT_TRUE(item) << "no item \"" << label << "\" was drawn";
  ctrlClickAt(*item);
}

void GameTest::ctrlClickAt(const ProbeItem& item) {
  holdControl(true);
  clickAt(item);
  // Failed checks inside clickAt return instead of throwing, so Ctrl is released after a failed
  // click as well.
  holdControl(false);
}

void GameTest::setSlider(const std::string& label, const std::string& value) {
  ctrlClick(label);
  typeText(value);
  pressKey(VK_RETURN);
}

void GameTest::pressKey(UINT virtualKey) {
  deliver(WM_KEYDOWN, virtualKey, 1);
  deliver(WM_KEYUP, virtualKey, 0xC0000001);
  waitForTheNextFrame();
}

void GameTest::pressShiftTab() {
  holdModifier(VK_SHIFT, VK_LSHIFT, true);
  pressKey(VK_TAB);
  holdModifier(VK_SHIFT, VK_LSHIFT, false);
  waitForTheNextFrame();
}

void GameTest::typeText(const std::string& text) {
  std::vector<simgame::Message> characters;
  // The cast keeps a byte above 0x7F from being sign-extended into a huge wParam. Each byte
  // becomes a message of its own, so a multi-byte character would arrive in pieces.
  for (char c : text) characters.push_back({WM_CHAR, static_cast<unsigned char>(c), 1});
  ASSERT_TRUE(simgame::postMessages(characters)) << "no frame began after the game's window took \"" << text << "\"";
  waitForTheNextFrame();
}

std::string GameTest::readSettingsFile() const { return readWholeFile(settingsFile()); }

}  // namespace e2e

namespace e2e {
std::string demoScreenshotPath(const std::string& name) {
  char folder[MAX_PATH] = {};
  // The call returns 0 for an unset variable and for an empty one, and both give the bare name.
  if (GetEnvironmentVariableA("VELLMARED_DEMO_DIR", folder, MAX_PATH) == 0) return name;
  return std::string(folder) + "\\" + name;
}
}  // namespace e2e

namespace e2e {

std::string clipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "<clipboard busy>";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // A length of -1 makes the size include the terminator, so the string gets one character
      // less; "abc" gives a size of 4 and a string of 3.
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      text.assign(size > 0 ? size - 1 : 0, '\0');
      if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void setClipboardText(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  // Clipboard data must be in movable global memory. The size already counts the terminating zero,
  // which CF_UNICODETEXT requires.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size) * sizeof(wchar_t));
  ASSERT_NE(memory, nullptr);
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, static_cast<wchar_t*>(GlobalLock(memory)), size);
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Once this succeeds the system owns the memory, so it must not be freed or written here.
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
  CloseClipboard();
}

}  // namespace e2e
