// "Time of day and lighting editor": edits the game's time-of-day clock, the
// sun's default orbit and every lighting record of the game's lighting table
// in place. A record's lighting is kept as a preset under the record's key,
// stored presets are applied when the item sets itself up, one lighting can be
// copied over all records, and every record can be put back to the values the
// game had before the add-on touched it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "menu/menu_item.h"
#include "menu/preset_sharing.h"
#include "settings/settings.h"

namespace Extensions::InGameMenu {

//-----------------------------------------------------------------------------
// [SECTION] Game records
//-----------------------------------------------------------------------------

// The block of lighting values a lighting record points at. Colours are four
// floats R, G, B, A.
struct GameTimeOfDayLightingData {
  float SpecularColour[4];
  float DiffuseColour[4];
  float AmbientColour[4];
  float FogHazeColour[4];
  float FixedFunctionSkyColour[4];
  float FogDistanceScale;
  float FogHazeColourScale;
  float FogSkyColourScale;
  float EnvSkyBrightness;
  float CarSpecScale;
  std::uint8_t untouched100[12];  // the game's own; never read or written here
  float FogSkyColour[4];
};
static_assert(offsetof(GameTimeOfDayLightingData, DiffuseColour) == 16);
static_assert(offsetof(GameTimeOfDayLightingData, AmbientColour) == 32);
static_assert(offsetof(GameTimeOfDayLightingData, FogHazeColour) == 48);
static_assert(offsetof(GameTimeOfDayLightingData, FixedFunctionSkyColour) == 64);
static_assert(offsetof(GameTimeOfDayLightingData, FogDistanceScale) == 80);
static_assert(offsetof(GameTimeOfDayLightingData, FogHazeColourScale) == 84);
static_assert(offsetof(GameTimeOfDayLightingData, FogSkyColourScale) == 88);
static_assert(offsetof(GameTimeOfDayLightingData, EnvSkyBrightness) == 92);
static_assert(offsetof(GameTimeOfDayLightingData, CarSpecScale) == 96);
static_assert(offsetof(GameTimeOfDayLightingData, untouched100) == 100);
static_assert(offsetof(GameTimeOfDayLightingData, FogSkyColour) == 112);
static_assert(sizeof(GameTimeOfDayLightingData) == 128);

// A lighting record of the game, as far as the editor touches it.
struct GameTimeOfDayLighting {
  std::uint8_t unknown00[0x18];
  GameTimeOfDayLightingData* LightingData;  // null for a record without a block
  std::uint8_t unknown1C[0x24];
  float FogInLightScatter;
  std::uint8_t unknown44[0x8];
  float FogSunFalloff;
};
static_assert(offsetof(GameTimeOfDayLighting, LightingData) == 0x18);
static_assert(offsetof(GameTimeOfDayLighting, FogInLightScatter) == 0x40);
static_assert(offsetof(GameTimeOfDayLighting, FogSunFalloff) == 0x4C);

// One element of the game's lighting table.
struct GameLightingTableEntry {
  std::uint32_t Key;  // 0: skipped; 0xAAAAAAAA: the end of the table
  GameTimeOfDayLighting* Lighting;
  std::uint8_t unknown08[4];
};
static_assert(offsetof(GameLightingTableEntry, Lighting) == 0x04);
static_assert(sizeof(GameLightingTableEntry) == 12);

// The game's time-of-day object.
struct GameTimeOfDay {
  float SkyboxAnimationSpeedMultiplier;
  std::int32_t TimeOfDayProgressionSpeedMultiplier;  // whole numbers
  float TimeOfDay;                                   // fraction of the day cycle
  float SunDefaultOrbitXAxis;                        // radians
  float SunDefaultOrbitYAxis;                        // radians
  std::uint8_t unknown14[0xB0];
  GameTimeOfDayLighting* ActiveLighting;  // the record the game renders with
  GameTimeOfDayLightingData* ActiveLightingData;
  std::uint8_t unknownCC[0x20];
  void* lightingTableLink;  // first link of the chain to the lighting table
};
static_assert(offsetof(GameTimeOfDay, TimeOfDayProgressionSpeedMultiplier) == 0x04);
static_assert(offsetof(GameTimeOfDay, TimeOfDay) == 0x08);
static_assert(offsetof(GameTimeOfDay, SunDefaultOrbitXAxis) == 0x0C);
static_assert(offsetof(GameTimeOfDay, SunDefaultOrbitYAxis) == 0x10);
static_assert(offsetof(GameTimeOfDay, ActiveLighting) == 0xC4);
static_assert(offsetof(GameTimeOfDay, ActiveLightingData) == 0xC8);
static_assert(offsetof(GameTimeOfDay, lightingTableLink) == 0xEC);

//-----------------------------------------------------------------------------
// [SECTION] Process-wide state
//-----------------------------------------------------------------------------

// A record's lighting as the game had it before the add-on touched it. A
// record without a block has a snapshot without one.
struct LightingSnapshot {
  float FogInLightScatter = 0.0f;
  float FogSunFalloff = 0.0f;
  bool hasLightingData = false;
  GameTimeOfDayLightingData lightingData = {};  // bytes 100 to 111 stay zero
};

// The table's entries in table order, key-0 entries left out; the game's
// default lightings, parallel to them. Filled once by setupLightingInfo on the
// start-up thread, before the item is enabled; never freed.
extern std::vector<GameLightingTableEntry*>& lightingEntries;
extern std::vector<LightingSnapshot>& defaultLightings;

// Copies the five colours, the colour at 112 and the five floats at 80 to 99;
// the 12 bytes at 100 are never copied.
void copyLightingData(GameTimeOfDayLightingData* destination, const GameTimeOfDayLightingData* source);

// Scans the game's lighting table once: fills lightingEntries and
// defaultLightings on its first success; later calls only report success.
bool setupLightingInfo();

// The sun's orbit angle in radians for `degrees` as its row shows them: the
// degrees times 6.2831855, rounded to float, times 0.0027777778. The same in
// any build, whatever precision the x87 unit is set to.
float orbitRadians(float degrees);

//-----------------------------------------------------------------------------
// [SECTION] Menu item
//-----------------------------------------------------------------------------

class TimeOfDayEditor final : public _BaseInGameMenuItem {
 public:
  void loadData() override;
  void onFrame() override {}
  bool displayMenuItem(const ImVec2& buttonSize) override;
  bool displayMenu() override;

 private:
  void drawClockRows();
  void drawChooser();
  void drawChosenRecordButtons();
  void drawSharing();
  void drawRestoreButton();
  void drawLightingRows();
  void selectEntry(int index);
  GameTimeOfDayLighting* recordOfKey(const std::string& name) const;

  std::int32_t selectedLightingIndex = 0;
  GameTimeOfDayLighting* selectedLighting = nullptr;
  std::vector<std::string> lightingNames;
  GameTimeOfDay* timeOfDay = nullptr;
  PresetSharing<Settings::TimeOfDayLightingPreset> sharing{"lighting preset", NameConflict::cancel};
};

}  // namespace Extensions::InGameMenu
