// The camera editor's page in the running game: a fixture that opens the page
// and plays it as a player would, the game's camera values at the addresses
// of the game build, stored camera presets as the settings file holds them,
// and a watcher that reads and closes the settings' error box.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>

#include "chase_cameras.h"
#include "game_test.h"

namespace camerapage {

constexpr const char* pageButton = "Camera Editor";

// The game build's addresses.
constexpr std::uintptr_t nitrousWideningAddress = 0x91112C;  // int16
constexpr std::uintptr_t patchAddress = 0x6B6890;            // 4 bytes of code
constexpr std::uintptr_t carSpeedAddress = 0x9142C8;         // float, m/s
// The four bytes at patchAddress, read as one little-endian word.
constexpr std::uint32_t patchOn = 0xC301F083;   // 83 F0 01 C3
constexpr std::uint32_t patchOff = 0x02DC81D9;  // D9 81 DC 02

std::int16_t nitrousWidening();
std::uint32_t patchBytes();
void setCarSpeed(float metresPerSecond);

// The float pairs of a camera record in the game's order, and the two flags.
enum Pair { stiffness, angle, lag, fov, height, lateOffset, pairCount };
constexpr const char* pairElements[pairCount] = {"Stiffness", "Angle", "Lag", "FOV", "Height", "LateOffset"};
float (&pairOf(simgame::memory::ChaseCameraRecord& camera, Pair pair))[2];

// One stored camera preset as the settings file holds it.
struct StoredCamera {
  std::string name;
  bool joyView;
  bool speedFOV;
  float speedFOVScale;
  std::int16_t nitrousWidening;
  float pairs[pairCount][2];
  bool tilting[2];
  bool selectable[2];
};
// A settings file of a later run (no user guide) holding the camera presets,
// and `carPresets` (the inside of <CarConfigurationPresets>) when given.
std::string settingsWithCameras(const std::initializer_list<StoredCamera>& cameras,
                                const std::string& carPresets = "");
// The text between <name> and </name> inside <CameraPresets>, or nothing.
std::optional<std::string> cameraPresetInFile(const std::string& file, const std::string& name);
// The text of <element> inside `text`; for a pair, value `index` of it.
std::string elementText(const std::string& text, const std::string& element);
float pairValue(const std::string& preset, const std::string& element, int index);

// Watches the game thread for a message box, keeps its caption and text and
// closes it with OK; the game's frames go on once it is closed.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher();
  ~MessageBoxWatcher();
  // Waits until a box was closed (or the time is up); true when one was.
  bool waitForBox(int timeoutMs = 10000);
  std::string caption;
  std::string text;

 private:
  std::atomic<bool> stop{false};
  std::atomic<bool> seen{false};
  std::thread watcher;
};

class CameraPageTest : public e2e::GameTest {
 protected:
  // Starts the game (with `settings`, or a plain later-run file) and opens
  // the page.
  void openPage(const std::optional<std::string>& settings = std::nullopt);
  void openPage(const simgame::Options& options, const std::optional<std::string>& settings);

  // The game switches to another camera, as it does when the player picks
  // one: the options record's index changes between two frames.
  void selectCamera(int index);
  int cameraIndex();

  simgame::memory::ChaseCameraRecord& camera(int index) { return simgame::cameras::record(index); }
  bool drawn(const std::string& label) { return findItem(label).has_value(); }
  bool textShown(const std::string& text) { return frameText().find(text) != std::string::npos; }
  // The page's line that starts with "Camera Name:", as rendered.
  std::string nameLine();
};

}  // namespace camerapage
