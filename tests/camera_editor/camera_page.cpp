/*
 * Support code for tests of the camera page. One part builds settings text with stored camera
 * presets and reads values back out of such text. Another reads and writes the running game's
 * memory at fixed addresses or through its camera records. The fixture starts the game, waits for
 * the add-on and then clicks its way to the page, while the message box watcher polls from its own
 * thread and hands its result over through an atomic flag.
 */
#include "camera_page.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "game_options.h"

namespace camerapage {
namespace {

const char* boolText(bool value) { return value ? "true" : "false"; }

// Bools are written as words and other types as numbers, so {true, false} under Tilting gives
// value0 "true" and value1 "false", one tab deeper than the element.
template <typename T>
std::string pairElement(const char* name, const T (&values)[2], const std::string& indent) {
  std::string text = indent + "<" + name + ">\n";
  for (int i = 0; i < 2; ++i) {
    const std::string value = std::is_same_v<T, bool> ? boolText(values[i]) : e2e::settingsNumber(float(values[i]));
    text += indent + "\t<value" + std::to_string(i) + ">" + value + "</value" + std::to_string(i) + ">\n";
  }
  return text + indent + "</" + name + ">\n";
}

// The line must occur in the document: if find returns npos, replace throws std::out_of_range.
// Only the first occurrence is replaced.
std::string replaceLine(std::string document, const std::string& line, const std::string& block) {
  document.replace(document.find(line), line.size(), block);
  return document;
}

BOOL CALLBACK keepMessageBox(HWND window, LPARAM result) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  // "#32770" is the window class of Windows dialogs, message boxes included. TRUE continues the
  // enumeration; FALSE ends it at the first visible match.
  if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(result) = window;
  return FALSE;
}

// The game thread's message box, if one is open.
HWND findMessageBox() {
  HWND found = nullptr;
  EnumThreadWindows(simgame::gameThreadId(), keepMessageBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

// These accessors dereference raw addresses, so they work only inside the game's process; volatile
// makes each call touch memory anew.
std::int16_t nitrousWidening() { return *reinterpret_cast<const volatile std::int16_t*>(nitrousWideningAddress); }
std::uint32_t patchBytes() { return *reinterpret_cast<const volatile std::uint32_t*>(patchAddress); }
void setCarSpeed(float metresPerSecond) { *reinterpret_cast<volatile float*>(carSpeedAddress) = metresPerSecond; }

// Returns a reference to the record's own array, so assigning to an element changes the camera
// itself.
float (&pairOf(simgame::memory::ChaseCameraRecord& camera, Pair pair))[2] {
  switch (pair) {
    case stiffness: return camera.springStiffness;
    case angle: return camera.yawDegrees;
    case lag: return camera.followDistance;
    case fov: return camera.fieldOfView;
    case height: return camera.eyeHeight;
    // lateOffset arrives here.
    default: return camera.pitchDegrees;
  }
}

std::string settingsWithCameras(const std::initializer_list<StoredCamera>& cameras, const std::string& carPresets) {
  std::string block = "\t\t<CameraPresets>\n";
  for (const StoredCamera& c : cameras) {
    block += "\t\t\t<" + c.name + ">\n";
    block += std::string("\t\t\t\t<JoyViewEnabled>") + boolText(c.joyView) + "</JoyViewEnabled>\n";
    block += std::string("\t\t\t\t<SpeedFOVEnabled>") + boolText(c.speedFOV) + "</SpeedFOVEnabled>\n";
    block += "\t\t\t\t<SpeedFOVScale>" + e2e::settingsNumber(c.speedFOVScale) + "</SpeedFOVScale>\n";
    block += "\t\t\t\t<NitrousFOVWidening>" + std::to_string(c.nitrousWidening) + "</NitrousFOVWidening>\n";
    block += "\t\t\t\t<InfoPreset>\n";
    for (int p = 0; p < pairCount; ++p) block += pairElement(pairElements[p], c.pairs[p], "\t\t\t\t\t");
    block += pairElement("Tilting", c.tilting, "\t\t\t\t\t");
    block += pairElement("Selectable", c.selectable, "\t\t\t\t\t");
    block += "\t\t\t\t</InfoPreset>\n";
    block += "\t\t\t</" + c.name + ">\n";
  }
  block += "\t\t</CameraPresets>\n";
  // The searched text includes the tabs and the newline, so it must match the document's layout
  // exactly.
  std::string document = replaceLine(e2e::settingsDocument(false), "\t\t<CameraPresets/>\n", block);
  if (!carPresets.empty())
    document = replaceLine(document, "\t\t<CarConfigurationPresets/>\n",
                           "\t\t<CarConfigurationPresets>\n" + carPresets + "\t\t</CarConfigurationPresets>\n");
  return document;
}

std::optional<std::string> cameraPresetInFile(const std::string& file, const std::string& name) {
  const std::string presets = e2e::textBetween(file, "<CameraPresets>", "</CameraPresets>");
  const std::string open = "<" + name + ">";
  // Tells a missing preset (nullopt) from one that is present but empty.
  if (presets.find(open) == std::string::npos) return std::nullopt;
  return e2e::textBetween(presets, open, "</" + name + ">");
}

std::string elementText(const std::string& text, const std::string& element) {
  return e2e::textBetween(text, "<" + element + ">", "</" + element + ">");
}

float pairValue(const std::string& preset, const std::string& element, int index) {
  const std::string value = elementText(elementText(preset, element), "value" + std::to_string(index));
  // NAN equals nothing, itself included, so an equality check against a missing value fails
  // instead of matching 0.
  return value.empty() ? NAN : std::strtof(value.c_str(), nullptr);
}

// The thread starts in the initializer list; watcher is declared last, so the strings and flags it
// uses already exist.
MessageBoxWatcher::MessageBoxWatcher()
    : watcher([this] {
        while (!stop.load()) {
          if (HWND box = findMessageBox()) {
            char buffer[1024] = {};
            GetWindowTextA(box, buffer, sizeof buffer);
            caption = buffer;
            GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);  // the box's text control
            text = buffer;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            // Set only after caption and text are filled, so whoever sees the flag can read both.
            // The thread then ends, handling one box per watcher.
            seen.store(true);
            return;
          }
          Sleep(20);
        }
      }) {}

MessageBoxWatcher::~MessageBoxWatcher() {
  // Must precede the join, or the loop would never end when no box appears.
  stop.store(true);
  watcher.join();
}

bool MessageBoxWatcher::waitForBox(int timeoutMs) {
  // After a false return the thread may still be writing caption and text, so leave them unread.
  if (!simgame::waitUntil([&] { return seen.load(); }, timeoutMs)) return false;
  // The box is gone once the game presents a frame after it again.
  simgame::runBeforeNextFrame([] {});
  return true;
}

void CameraPageTest::openPage(const std::optional<std::string>& settings) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  openPage(options, settings);
}

void CameraPageTest::openPage(const simgame::Options& options, const std::optional<std::string>& settings) {
  startGame(options, settings ? *settings : e2e::settingsDocument(false));
  waitForAddOn();
  click(pageButton);
  // A failed ASSERT returns from this function only; the calling test carries on.
  ASSERT_TRUE(waitForItem("Save Preset")) << "the camera editor's page did not open";
}

void CameraPageTest::selectCamera(int index) {
  simgame::runBeforeNextFrame([index] { simgame::options::record().chaseCamera = index; });
}

int CameraPageTest::cameraIndex() { return simgame::options::record().chaseCamera; }

std::string CameraPageTest::nameLine() {
  const std::string text = frameText();
  const std::size_t start = text.find("Camera Name:");
  if (start == std::string::npos) return "(no name line)";
  std::size_t end = text.find_first_of("\r\n", start);
  // A line ending at the end of the text has no terminator, so npos is passed on as the length.
  std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace camerapage
