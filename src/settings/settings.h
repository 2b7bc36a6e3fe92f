// The settings subsystem: every value the add-on keeps between runs, held in
// one object, Settings::settingsType, and moved to and from the settings file
// VellmarEd\VellmarEd.xml (under the game's working directory) by
// Settings::loadSettings and Settings::saveSettings.
//
// Index
//   [SECTION] Records        the data model; fields are named as their XML elements
//   [SECTION] The settings   the one global instance
//   [SECTION] Load and save  the only ways to and from the file
//   [SECTION] Paths          where the file lives (Windows build)
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "imgui.h"
#include "settings/menu_key.h"

namespace Settings {

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

// A colour given as four 8-bit components, each scaled by the single-precision
// value of 1/255, as the colours read back from the file come out.
ImVec4 colourFromBytes(int red, int green, int blue, int alpha);

// One set of custom-HUD colours.
struct HUDColourPreset {
  bool DrawGradients = false;
  bool ClearBackgroundColours = true;
  ImVec4 RPMGauge_BackColour = colourFromBytes(0, 0, 0, 0);
  ImVec4 RPMGauge_NormalRange_Background_Colour = colourFromBytes(150, 150, 150, 100);
  ImVec4 RPMGauge_NormalRange_Background_Colour_GradientEnd = colourFromBytes(150, 150, 150, 100);
  ImVec4 RPMGauge_NormalRange_Foreground_Colour = colourFromBytes(255, 255, 255, 200);
  ImVec4 RPMGauge_NormalRange_Foreground_Colour_GradientEnd = colourFromBytes(255, 255, 255, 200);
  ImVec4 RPMGauge_Redline_Background_Colour = colourFromBytes(182, 22, 54, 100);
  ImVec4 RPMGauge_Redline_Background_Colour_GradientEnd = colourFromBytes(182, 22, 54, 100);
  ImVec4 RPMGauge_Redline_Foreground_Colour = colourFromBytes(217, 26, 64, 200);
  ImVec4 RPMGauge_Redline_Foreground_Colour_GradientEnd = colourFromBytes(217, 26, 64, 200);
  ImVec4 RPMGauge_Needle_Foreground_Colour = colourFromBytes(255, 255, 255, 255);
  ImVec4 SpeedDisplay_FillerText_Colour = ImVec4(0.7f, 0.7f, 0.7f, 0.6f);
  ImVec4 SpeedDisplay_ValueText_Colour = ImVec4(1.0f, 1.0f, 1.0f, 0.8f);
  ImVec4 SpeedDisplay_UnitTypeText_Colour = colourFromBytes(255, 255, 255, 255);
  ImVec4 NOSBar_Background_Colour = colourFromBytes(0, 0, 0, 0);
  ImVec4 NOSBar_Value_Background_Colour = colourFromBytes(22, 27, 10, 255);
  ImVec4 NOSBar_Value_Foreground_Colour = colourFromBytes(161, 193, 79, 255);
};

struct Colours {
  std::map<std::string, HUDColourPreset> HUDColourPresets;
};

// Stored under the element name "WindowedModePreferences".
struct WindowedModeModifications {
  bool EnableWindowedModeImprovements = true;
  bool DisableAltMenu = true;
  bool DisableWindowsMouse = true;
};

// Stored under the element name "GameModificationPreferences".
struct GameModificationsPreferences {
  bool PauseGameplayOnFocusLoss = true;
  WindowedModeModifications WindowedModePreferences;
  // The virtual key that shows and hides the menu; stored by its name, and
  // only when it is not Insert.
  int MenuKey = defaultMenuKey;
  // The text of a menu key element that names no key this build can take
  // (a typing slip, a key of a later version). MenuKey is then Insert, and
  // while it stays Insert a save writes the element back with this text, so
  // the player's file keeps what it said. Cleared when a key is chosen.
  std::optional<std::string> UnknownMenuKey;
  // The keys of the actions a player takes while driving: virtual keys of
  // the menu key's kind, 0 while unbound; stored by name, each only while it
  // is bound. "HUD on/off", "Next car preset", "Next HUD colours".
  int HUDOnOffKey = 0;
  int NextCarPresetKey = 0;
  int NextHUDColoursKey = 0;
};

// The game's per-camera attributes, each a pair of values.
struct CameraInfoPreset {
  float Stiffness[2] = {};
  float Angle[2] = {};
  float Lag[2] = {};
  float FOV[2] = {};
  float Height[2] = {};
  float LateOffset[2] = {};
  bool Tilting[2] = {};
  bool Selectable[2] = {};
};

// One chase-camera setup; always filled from the game's camera when created.
struct CameraPreset {
  bool JoyViewEnabled = false;
  bool SpeedFOVEnabled = false;
  float SpeedFOVScale = 0.0f;
  std::int16_t NitrousFOVWidening = 0;  // in the game's own units
  CameraInfoPreset InfoPreset;
};

struct CarPhysicsTuningPreset {
  float Steering = 0.0f;
  float Handling = 0.0f;
  float Brakes = 0.0f;
  float RideHeight = 0.0f;
  float Aerodynamics = 0.0f;
  float NOS = 0.0f;
  float Turbo = 0.0f;
};

struct CarConfigurationPreset {
  float Mass = 0.0f;    // as the game holds it
  float OOMass = 0.0f;  // one over the mass, as the game holds it
  CarPhysicsTuningPreset PhysicsTuning;
};

// The game's lighting data values.
struct TimeOfDayLightingDataPreset {
  float SpecularColour[4] = {};
  float DiffuseColour[4] = {};
  float AmbientColour[4] = {};
  float FogHazeColour[4] = {};
  float FixedFunctionSkyColour[4] = {};
  float FogDistanceScale = 0.0f;
  float FogHazeColourScale = 0.0f;
  float FogSkyColourScale = 0.0f;
  float EnvSkyBrightness = 0.0f;
  float CarSpecScale = 0.0f;
  float FogSkyColour[4] = {};
};

struct TimeOfDayLightingPreset {
  TimeOfDayLightingDataPreset LightingDataPreset;
  float FogInLightScatter = 0.0f;
  float FogSunFalloff = 0.0f;
};

// The root record. The preset collections are ordered by the byte values of
// their names and keep every entry at a fixed address until it is erased, so
// the editors may hold pointers to a selected name and record.
struct SettingsType {
  bool isFirstTimeUser = true;
  Settings::Colours Colours;
  GameModificationsPreferences GameModificationPreferences;
  std::map<std::string, CameraPreset> CameraPresets;
  std::map<std::string, CarConfigurationPreset> CarConfigurationPresets;
  std::map<std::string, TimeOfDayLightingPreset> TimeOfDayLightingPresets;
};

//-----------------------------------------------------------------------------
// [SECTION] The settings
//-----------------------------------------------------------------------------

extern SettingsType settingsType;

//-----------------------------------------------------------------------------
// [SECTION] Load and save
//-----------------------------------------------------------------------------

// Reads the settings file into settingsType; writes the current settings to a
// new file when there is none. Returns false after an error has been shown.
bool loadSettings();

// Writes the whole of settingsType to the settings file, replacing it in one
// step. Returns false after an error has been shown.
bool saveSettings();

// The one way the subsystem shows an error box; tests replace it. In the game:
// MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_OK).
using MessageBoxFunction = void (*)(const char* text, const char* caption);
extern MessageBoxFunction showMessageBox;

//-----------------------------------------------------------------------------
// [SECTION] Paths
//-----------------------------------------------------------------------------

#ifdef _WIN32
// The working directory followed by "\VellmarEd", and that followed by
// "\VellmarEd.xml". Fixed from the working directory while the library is
// initialised; both are empty when no usable path could be made, and then the
// settings stay in memory only.
extern std::wstring settingsFolderPath;
extern std::wstring settingsFilePath;

// Places the settings folder under the given directory and starts a new
// session there (nothing known of its file, no preset reported yet). Start-up
// uses the working directory at library initialisation; returns false (and
// empties both paths) when the directory is empty or the paths would be too
// long.
bool setSettingsFolder(const std::wstring& workingDirectory);

// The steps a load's and a save's safety rest on: making a new file's
// contents durable, putting it in the settings file's place, and asking
// whether the settings file is there. In the game they are FlushFileBuffers,
// MoveFileExW and GetFileAttributesW; tests replace them to see their order
// or to make one of them fail. flushFile and moveFile return nonzero on
// success, fileAttributes returns 0xFFFFFFFF on failure, and each sets the
// thread's last error when it fails.
unsigned long __stdcall systemFileAttributes(const wchar_t* path);
struct FileSystemSteps {
  int(__stdcall* flushFile)(void* handle);
  int(__stdcall* moveFile)(const wchar_t* from, const wchar_t* to, unsigned long flags);
  unsigned long(__stdcall* fileAttributes)(const wchar_t* path) = systemFileAttributes;
};
extern FileSystemSteps fileSystemSteps;
#endif

}  // namespace Settings
