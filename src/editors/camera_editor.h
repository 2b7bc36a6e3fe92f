// "Camera Editor": edits the game's current chase-camera record (CameraInfo)
// live, adds a controller view on two stick axes, a field of view that widens
// with speed and a changeable nitrous widening, and keeps one preset per
// camera name, applied by itself the first time that camera becomes current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "menu/menu_item.h"
#include "menu/preset_sharing.h"
#include "settings/settings.h"

namespace Extensions::InGameMenu {

// The game's record of one chase camera, as far as the editor goes. Every
// value is a pair: element [0] is what the basic controls edit, element [1]
// its advanced counterpart.
struct CameraInfo {
  std::uint8_t unknown00[0x8];
  float STIFFNESS[2];
  std::uint8_t unknown10[0x8];
  float ANGLE[2];  // horizontal angle, degrees
  std::uint8_t unknown20[0x8];
  float LAG[2];  // distance
  std::uint8_t unknown30[0x8];
  float FOV[2];
  std::uint8_t unknown40[0x8];
  float HEIGHT[2];
  std::uint8_t unknown50[0x8];
  float LATEOFFSET[2];  // vertical angle, degrees
  const char* name;     // zero-terminated, owned by the game; may be null
  std::uint8_t unknown64[0x8];
  std::uint8_t TILTING[2];  // game bytes: 0 is off, anything else on
  std::uint8_t unknown6E[0x8];
  std::uint8_t SELECTABLE[2];
};
static_assert(offsetof(CameraInfo, STIFFNESS) == 0x08);
static_assert(offsetof(CameraInfo, ANGLE) == 0x18);
static_assert(offsetof(CameraInfo, LAG) == 0x28);
static_assert(offsetof(CameraInfo, FOV) == 0x38);
static_assert(offsetof(CameraInfo, HEIGHT) == 0x48);
static_assert(offsetof(CameraInfo, LATEOFFSET) == 0x58);
static_assert(offsetof(CameraInfo, name) == 0x60);
static_assert(offsetof(CameraInfo, TILTING) == 0x6C);
static_assert(offsetof(CameraInfo, SELECTABLE) == 0x76);

// What the editor keeps per CameraInfo record.
struct CameraInfoState {
  // The name of the camera this state belongs to: a record at an address
  // where another camera lived starts afresh.
  std::string cameraName;
  // The camera's eight pairs as last taken from the game: the base that the
  // controller view and the speed FOV add to. The values an active effect
  // drives are never taken again from the record, which holds them with the
  // effect's extra added.
  Settings::CameraInfoPreset snapshot;
  // The camera's eight pairs as the game had them when the editor first took
  // the record up, before any preset was written into it.
  Settings::CameraInfoPreset gameValues;
  bool showAdvanced = false;
  // The preset of this camera's name was applied, or stored from this
  // camera: it is not applied again at a camera change.
  bool loadedFromSettings = false;
  bool snapshotTaken = false;       // a full snapshot was taken by ticking an effect
  bool controllerView = false;
  float angleRange = 0.0f;     // horizontal swing per unit of stick
  float distanceRange = 0.0f;  // distance change per unit of stick
  bool controllerInitialised = false;  // the two ranges have been taken
  bool speedFOV = false;
  float speedFOVScale = 20.0f;  // extra FOV at full effect
  std::int16_t nitrousFOVWidening = 1638;
  float nitrousFOVScale = 5.0f;  // nitrousFOVWidening / 327.6, as the slider shows it
};

class CameraEditor final : public _BaseInGameMenuItem {
 public:
  void loadData() override;
  // Follows camera changes (presets, snapshot, nitrous widening) and applies
  // the controller view and the speed FOV, whether or not the menu is shown.
  void onFrame() override;
  bool displayMenuItem(const ImVec2& buttonSize) override;
  bool displayMenu() override;

  // Puts snapshot values back into the current record: ANGLE[0] and LAG[0]
  // (and the controller-view patch off) when `angleAndDistance`, FOV[0] when
  // `fov`. Nothing happens without a record or an entry for it.
  void restoreCameraValues(bool angleAndDistance, bool fov);
  // Writes the on or off bytes of the controller-view patch into game code.
  static void setControllerViewPatch(bool on);

 private:
  void takeUpRecord(CameraInfo* record);
  CameraInfoState& stateFor(CameraInfo* record);
  bool applyStoredPreset(CameraInfoState& state);
  void retakeSnapshot(CameraInfoState& state);
  void refreshSnapshot(CameraInfoState& state);
  void applyControllerView(CameraInfoState& state);
  void applySpeedFOV(CameraInfoState& state);

  void drawPage();
  void drawCameraIndex();
  void restoreDisplacedValues();
  void drawEffectToggles(CameraInfoState& state);
  void drawNitrousFOV(CameraInfoState& state);
  void drawPresetLine(CameraInfoState& state);
  void drawValueRows(CameraInfoState& state);
  void drawFlags(CameraInfoState& state);
  void drawValueRow(CameraInfoState& state, const char* id, float& value, float gameValue, float min, float max,
                    const char* format, const char* tooltip);
  void drawFlag(CameraInfoState& state, const char* label, std::uint8_t& byte, bool gameValue, const char* tooltip);
  void resetCamera(CameraInfoState& state);
  Settings::CameraPreset presetOfCamera(const CameraInfoState& state) const;
  void savePreset(CameraInfoState& state);
  void drawSharing(CameraInfoState& state);
  void presetReplacedFor(const std::string& name);

  std::map<CameraInfo*, CameraInfoState> cameraStates;  // one entry per record ever seen
  CameraInfoState* currentState = nullptr;
  std::int32_t lastCameraIndex = -1;  // -1 forces a refresh
  std::int32_t* cameraIndexPtr = nullptr;
  CameraInfo* cameraInfo = nullptr;
  // The game's NOS FOV widening before the editor first wrote its own.
  std::int16_t gameNitrousFOVWidening = 0;
  bool gameNitrousFOVWideningTaken = false;
  PresetSharing<Settings::CameraPreset> sharing{"camera preset", NameConflict::cancel};
};

}  // namespace Extensions::InGameMenu
