// The game's day clock and its lighting sets. The clock object is reached
// through the pointer at 0x9B392C, which stays null until the game's world has
// loaded; it names the lighting set the game renders with, and a chain of
// world records leads from it to the table of lighting sets (12-byte slots
// ending at the key 0xAAAAAAAA). Each frame the clock moves on by its rate, and
// the scene takes its sky, haze and ground light from the current set.
//
// [SECTION] Memory map (the clock, the chain, the slots and the sets)
// [SECTION] The world (when it loads, what the sets hold at load)
// [SECTION] Per frame (the clock, the scene's light)
#pragma once

#include <cstddef>
#include <cstdint>

namespace simgame {
struct Options;
}

namespace simgame::memory {

// --- [SECTION] Memory map ----------------------------------------------------
// pointer: the day clock; null until the world has loaded.
constexpr std::uintptr_t dayClockPointer = 0x9B392C;

// The values block a lighting set points at; colours are red, green, blue,
// alpha.
struct LightingValues {
  float specular[4];      // 0
  float diffuse[4];       // 16: with the ambient colour, the light on the ground
  float ambient[4];       // 32
  float haze[4];          // 48: the sky's colour at the horizon
  float sky[4];           // 64: the sky's colour overhead
  float fogDistance;      // 80
  float hazeStrength;     // 84
  float skyFogStrength;   // 88
  float skyBrightness;    // 92
  float carSheen;         // 96
  std::uint8_t engineOwned[12];  // 100: the game's own bookkeeping
  float fogSky[4];        // 112
};
static_assert(offsetof(LightingValues, diffuse) == 16);
static_assert(offsetof(LightingValues, ambient) == 32);
static_assert(offsetof(LightingValues, haze) == 48);
static_assert(offsetof(LightingValues, sky) == 64);
static_assert(offsetof(LightingValues, fogDistance) == 80);
static_assert(offsetof(LightingValues, carSheen) == 96);
static_assert(offsetof(LightingValues, engineOwned) == 100);
static_assert(offsetof(LightingValues, fogSky) == 112);
static_assert(sizeof(LightingValues) == 128);

// One lighting set of the game.
struct LightingSet {
  std::uint8_t gap00[0x18];
  LightingValues* values;  // 0x18: null for a set the game keeps without values
  std::uint8_t gap1C[0x24];
  float inLightScatter;  // 0x40
  std::uint8_t gap44[0x8];
  float sunFalloff;  // 0x4C
  std::uint8_t gap50[0x10];
};
static_assert(offsetof(LightingSet, values) == 0x18);
static_assert(offsetof(LightingSet, inLightScatter) == 0x40);
static_assert(offsetof(LightingSet, sunFalloff) == 0x4C);

// The lighting table is a run of these slots; a slot keyed endOfSlotsKey
// closes it.
struct LightingSlot {
  std::uint32_t key;  // 0: an unused slot; endOfSlotsKey: the end of the table
  LightingSet* set;   // 4
  std::uint32_t flags;  // 8: the game's own
};
static_assert(sizeof(LightingSlot) == 12);
constexpr std::uint32_t endOfSlotsKey = 0xAAAAAAAA;

// The chain from the clock to the table: clock +0xEC -> world, world +0x14 ->
// bank, bank +0x1C -> the first slot.
struct LightingBank {
  std::uint8_t gap00[0x1C];
  LightingSlot* slots;  // 0x1C: null until the table has loaded
};
static_assert(offsetof(LightingBank, slots) == 0x1C);

struct WorldRecord {
  std::uint8_t gap00[0x14];
  LightingBank* lighting;  // 0x14
};
static_assert(offsetof(WorldRecord, lighting) == 0x14);

struct DayClock {
  float skyAnimationRate;    // 0x00
  std::int32_t clockRate;    // 0x04: whole steps; 1 runs a day in dayLengthSeconds
  float dayFraction;         // 0x08: 0 to 1 over the day
  float sunPitch;            // 0x0C: radians
  float sunYaw;              // 0x10: radians
  std::uint8_t gap14[0xB0];
  LightingSet* currentSet;            // 0xC4: the scene is lit by this set
  LightingValues* currentValues;      // 0xC8: that set's values
  std::uint8_t gapCC[0x20];
  WorldRecord* world;  // 0xEC
  std::uint8_t gapF0[0x10];
};
static_assert(offsetof(DayClock, clockRate) == 0x04);
static_assert(offsetof(DayClock, dayFraction) == 0x08);
static_assert(offsetof(DayClock, sunPitch) == 0x0C);
static_assert(offsetof(DayClock, sunYaw) == 0x10);
static_assert(offsetof(DayClock, currentSet) == 0xC4);
static_assert(offsetof(DayClock, currentValues) == 0xC8);
static_assert(offsetof(DayClock, world) == 0xEC);

// Clears the clock pointer and puts every set back to its load values; part
// of setUp().
void placeDaylight();

}  // namespace simgame::memory

namespace simgame::daylight {

// --- [SECTION] The world -----------------------------------------------------
constexpr float dayLengthSeconds = 120.0f;
// The clock the world loads with.
constexpr float startSkyAnimationRate = 1.0f;
constexpr std::int32_t startClockRate = 1;
constexpr float startDayFraction = 0.6f;
constexpr float startSunPitch = 0.5f;
constexpr float startSunYaw = -1.25f;

// The table's slots in order (the end slot not counted) and the set each
// names. The key-0 slot names a set no other slot uses; set 4 has no values
// block; two keys name set 3, the one the world loads with as current.
constexpr int setCount = 5;
constexpr int slotCount = 6;
struct Slot {
  std::uint32_t key;
  int set;
};
constexpr Slot slots[slotCount] = {
    {0x1D4C0A01, 0}, {0x00000000, 1}, {0x3E71B802, 2}, {0x5A09F303, 3}, {0x7C2D6404, 4}, {0x9B3E1505, 3},
};
constexpr int startSet = 3;
constexpr int setWithoutValues = 4;
constexpr int setOfKeyZero = 1;

// What set `set` holds when the world loads.
struct SetAtLoad {
  bool hasValues;
  memory::LightingValues values;
  float inLightScatter;
  float sunFalloff;
};
SetAtLoad atLoad(int set);

// Called by the game thread once the options are known: the world loads
// `worldLoadDelayMs` after this call (at the first frame when 0), or never.
// A delayed world makes its clock first and its lighting table a little later.
void scheduleWorldLoad(const Options& options);
bool worldLoaded();
// The clock and the sets (fixed storage; the clock is reachable through
// 0x9B392C only once the world has loaded). Read and write them on the game
// thread (runOnGameThread).
memory::DayClock& clock();
memory::LightingSet& set(int set);
// The set the clock renders with, as an index, or -1.
int currentSet();
// The set loses its values block (its pointer becomes null); between frames.
void dropValues(int set);

// Which link from the clock pointer to the slots is cut. Takes effect at once
// (call between frames); a part of the world that has not loaded yet stays
// unlinked whatever is asked.
enum class CutLink {
  none,   // 0x9B392C -> clock -> world -> bank -> slots
  clock,  // the pointer at 0x9B392C is null
  world,  // the clock's +0xEC is null
  bank,   // the world's +0x14 is null
  slots,  // the bank's +0x1C is null
};
void cutLink(CutLink link);
// The slot (0 .. slotCount - 1) names no set while `empty`, as while the game
// rebuilds that set; between frames, or before the world loads.
void setSlotEmpty(int slot, bool empty);
// Writes the end slot of a table that came without one
// (Options::lightingTableWithoutEnd); between frames.
void writeTableEnd();

// --- [SECTION] Per frame -----------------------------------------------------
// Loads the world when it is due and moves the clock on by `seconds`.
void advance(float seconds);


}  // namespace simgame::daylight
