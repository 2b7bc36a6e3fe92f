// Times Settings::saveSettings and Settings::loadSettings with 10, 100 and
// 1,000 presets of each kind, in a fresh folder under the temporary folder.
// Prints the median of several runs of each, and for 10 and 100 presets
// whether a save fits its limit: one frame at 144 Hz with 10 of each kind,
// four frames with 100. A save runs inside the frame in which the player
// stored the preset, so the longest save of 100 presets of each kind is that
// frame's hitch; it is held to one frame at 144 Hz too.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace {

// Stands in for the settings code's message box, so a report goes to stderr and the bench does not
// stop at a dialog.
void quiet(const char* text, const char* caption) { std::fprintf(stderr, "%s: %s\n", caption, text); }

// Presets filled with values that need all their digits.
Settings::SettingsType settingsWith(int presets) {
  Settings::SettingsType settings;
  settings.isFirstTimeUser = false;
  for (int i = 0; i < presets; ++i) {
    const std::string name = "Preset_" + std::to_string(i);
    // The + 3 keeps the divisor above zero and starts the series at one third, which a float can
    // only hold rounded.
    const float value = 1.0f / static_cast<float>(i + 3);
    // Indexing by a new name adds the preset; the fields not set here keep their defaults and are
    // still there to be saved.
    Settings::HUDColourPreset& hud = settings.Colours.HUDColourPresets[name];
    hud.RPMGauge_BackColour = ImVec4(value, value, value, value);
    Settings::CameraPreset& camera = settings.CameraPresets[name];
    camera.SpeedFOVScale = value;
    for (float& stiffness : camera.InfoPreset.Stiffness)
      stiffness = value;
    Settings::CarConfigurationPreset& car = settings.CarConfigurationPresets[name];
    car.Mass = 1000.0f + i;
    // Derived from Mass, so it must follow it: preset 0 gets 1000 and 0.001.
    car.OOMass = 1.0f / car.Mass;
    car.PhysicsTuning.Handling = value;
    Settings::TimeOfDayLightingPreset& lighting = settings.TimeOfDayLightingPresets[name];
    for (float& component : lighting.LightingDataPreset.DiffuseColour)
      component = value;
    lighting.FogSunFalloff = value;
  }
  return settings;
}

// The times of `runs` runs of `operation`, shortest first.
template <class Operation>
std::vector<double> timesMilliseconds(int runs, Operation operation) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    operation();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times;
}
double median(const std::vector<double>& sorted) { return sorted[sorted.size() / 2]; }

// One frame is about 6.9 ms, four are about 27.8 ms.
double framesAt144Hz(int frames) { return frames * 1000.0 / 144.0; }

}  // namespace

int main() {
  Settings::showMessageBox = quiet;
  wchar_t temporary[MAX_PATH];
  GetTempPathW(MAX_PATH, temporary);
  const std::wstring folder = std::wstring(temporary) + L"vellmared-settings-bench-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  Settings::setSettingsFolder(folder);

  std::printf("settings: median of the runs, presets of each of the four kinds\n");
  double longestSaveOf100 = 0;
  for (const int presets : {10, 100, 1000}) {
    const int runs = presets >= 1000 ? 9 : 31;
    Settings::settingsType = settingsWith(presets);
    const std::vector<double> saves = timesMilliseconds(runs, [] { Settings::saveSettings(); });
    const double save = median(saves);
    const double load = median(timesMilliseconds(runs, [] { Settings::loadSettings(); }));
    WIN32_FILE_ATTRIBUTE_DATA file{};
    GetFileAttributesExW(Settings::settingsFilePath.c_str(), GetFileExInfoStandard, &file);
    std::printf("settings: %5d presets  save %8.3f ms  load %8.3f ms  file %7lu bytes", presets, save, load,
                static_cast<unsigned long>(file.nFileSizeLow));
    const double limit = presets == 10 ? framesAt144Hz(1) : presets == 100 ? framesAt144Hz(4) : 0;
    if (limit > 0) std::printf("  save limit %.1f ms: %s", limit, save <= limit ? "holds" : "DOES NOT HOLD");
    std::printf("\n");
    if (presets == 100) longestSaveOf100 = saves.back();
  }
  std::printf("settings: longest of the saves with 100 presets of each kind %.3f ms  limit %.1f ms: %s\n",
              longestSaveOf100, framesAt144Hz(1), longestSaveOf100 <= framesAt144Hz(1) ? "holds" : "DOES NOT HOLD");

  DeleteFileW(Settings::settingsFilePath.c_str());
  RemoveDirectoryW(Settings::settingsFolderPath.c_str());
  RemoveDirectoryW(folder.c_str());
  return 0;
}
