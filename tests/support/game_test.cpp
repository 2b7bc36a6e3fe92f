#include "game_test.h"

#include "default_settings.h"

#include <fstream>
#include <sstream>

namespace e2e {

namespace {

std::string executableFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\'));
}

// Sets or clears Ctrl in the game thread's key state, where the overlay's
// back end reads it when it sees VK_CONTROL.
void holdControl(bool down) {
  simgame::runOnGameThread([down] {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE state = down ? 0x80 : 0x00;
    keys[VK_CONTROL] = keys[VK_LCONTROL] = state;
    SetKeyboardState(keys);
  });
  PostMessageA(simgame::window(), down ? WM_KEYDOWN : WM_KEYUP, VK_CONTROL, down ? 1 : 0xC0000001);
  simgame::waitFrames(2);
}

std::string makeWorkingDirectory() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "vellmared-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

}  // namespace

std::string pluginFolder(const char* name) { return executableFolder() + "\\..\\..\\plugins\\" + name; }

std::string settingsDocument(bool isFirstTimeUser) {
  std::string text = defaultSettingsDocument;
  if (!isFirstTimeUser) {
    const std::string flag = "<isFirstTimeUser>true<";
    text.replace(text.find(flag), flag.size(), "<isFirstTimeUser>false<");
  }
  return text;
}

std::string settingsNumber(float value) {
  std::ostringstream text;
  text.precision(9);
  text << value;
  return text.str();
}

std::string textBetween(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t start = text.find(open);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return "";
  return text.substr(start + open.size(), end - start - open.size());
}

std::string gameThreadsName(const ::testing::TestParamInfo<GameThreads>& info) {
  return info.param == GameThreads::one ? "OneThread" : "ThreeThreads";
}

void PrintTo(GameThreads threads, std::ostream* out) {
  *out << (threads == GameThreads::one ? "one thread" : "three threads");
}

void GameTest::TearDown() {
  if (started) simgame::stop();
}

void GameTest::startGame(const std::optional<std::string>& settings) {
  simgame::Options options;
  options.pluginFolder = pluginFolder("test");
  startGame(options, settings);
}

void GameTest::startGame(const simgame::Options& givenOptions, const std::optional<std::string>& settings) {
  simgame::Options options = givenOptions;
  if (threaded) options.threaded = true;
  workingDirectory = makeWorkingDirectory();
  if (settings) {
    CreateDirectoryA((workingDirectory + "\\VellmarEd").c_str(), nullptr);
    std::ofstream(settingsFile(), std::ios::binary) << *settings;
  }
  // The add-on fixes its settings paths from the working directory when it is
  // loaded, so the directory is set before the game loads its plug-ins.
  ASSERT_TRUE(SetCurrentDirectoryA(workingDirectory.c_str()));
  ASSERT_TRUE(simgame::start(options));
  started = true;
}

void GameTest::connectToAddOn() {
  HMODULE addOn = GetModuleHandleA("VellmarEd.asi");
  ASSERT_NE(addOn, nullptr) << "the add-on was not loaded";
  probeItems = reinterpret_cast<ProbeItemsFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeItemsExport)));
  probeState = reinterpret_cast<ProbeStateFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeStateExport)));
  probeText = reinterpret_cast<ProbeTextFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeTextExport)));
  ASSERT_TRUE(probeItems && probeState && probeText) << "the add-on is not the test build";
}

void GameTest::waitForAddOn() {
  connectToAddOn();
  if (HasFatalFailure()) return;
  const bool ready = simgame::waitUntil([&] { return state().isImGuiInitialized && state().frame > 0; }, 20000);
  ASSERT_TRUE(ready) << "the overlay never drew a frame";
}

ProbeState GameTest::state() {
  ProbeState s = {};
  if (!probeState) return s;
  if (GetCurrentThreadId() == simgame::gameThreadId()) {
    probeState(&s);
  } else {
    simgame::runOnGameThread([&] { probeState(&s); });
  }
  return s;
}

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
  simgame::waitUntil([&] { return (found = findItem(label, window)).has_value(); }, timeoutMs);
  return found;
}

std::string GameTest::frameText() {
  std::string text(probeText(nullptr, 0) + 4096, '\0');
  const int n = probeText(text.data(), static_cast<int>(text.size()));
  text.resize(n < static_cast<int>(text.size()) ? n : text.size() - 1);
  return text;
}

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
  SetCursorPos(point.x, point.y);
  PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<int>(clientX), static_cast<int>(clientY)));
  simgame::waitFrames(3);
}

void GameTest::click(const std::string& label, const std::string& window) {
  const std::optional<ProbeItem> item = waitForItem(label, 10000, window);
  ASSERT_TRUE(item) << "no item \"" << label << "\" was drawn";
  clickAt(*item);
}

void GameTest::clickAt(const ProbeItem& item) {
  const float x = (item.minX + item.maxX) / 2;
  const float y = (item.minY + item.maxY) / 2;
  moveMouseTo(x, y);
  const LPARAM at = MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
  PostMessageA(simgame::window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  simgame::waitFrames(2);
  PostMessageA(simgame::window(), WM_LBUTTONUP, 0, at);
  simgame::waitFrames(3);
}

void GameTest::ctrlClick(const std::string& label, const std::string& window) {
  const std::optional<ProbeItem> item = waitForItem(label, 10000, window);
  ASSERT_TRUE(item) << "no item \"" << label << "\" was drawn";
  ctrlClickAt(*item);
}

void GameTest::ctrlClickAt(const ProbeItem& item) {
  holdControl(true);
  clickAt(item);
  holdControl(false);
}

void GameTest::setSlider(const std::string& label, const std::string& value) {
  ctrlClick(label);
  typeText(value);
  pressKey(VK_RETURN);
}

void GameTest::pressKey(UINT virtualKey) {
  PostMessageA(simgame::window(), WM_KEYDOWN, virtualKey, 1);
  simgame::waitFrames(2);
  PostMessageA(simgame::window(), WM_KEYUP, virtualKey, 0xC0000001);
  simgame::waitFrames(2);
}

void GameTest::typeText(const std::string& text) {
  for (char c : text) PostMessageA(simgame::window(), WM_CHAR, static_cast<unsigned char>(c), 1);
  simgame::waitFrames(3);
}

std::string GameTest::readSettingsFile() const {
  std::ifstream file(settingsFile(), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace e2e

namespace e2e {
std::string demoScreenshotPath(const std::string& name) {
  char folder[MAX_PATH] = {};
  if (GetEnvironmentVariableA("VELLMARED_DEMO_DIR", folder, MAX_PATH) == 0) return name;
  return std::string(folder) + "\\" + name;
}
}  // namespace e2e
