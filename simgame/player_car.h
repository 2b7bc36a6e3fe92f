// The player car of the simulated game: its record behind the pointer at
// 0x9383B0, which stays null until the race has started, and the two tuning
// routines the game applies its physics tuning with. Both routines are machine
// code in game code that record every call in the simulation's own memory;
// tests read those records here.
//
// [SECTION] Memory map (the game's addresses and records)
// [SECTION] The race (tests create and remove the car)
// [SECTION] The tuning routines' recorded calls and switches
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace simgame::memory {

// --- [SECTION] Memory map ----------------------------------------------------
// pointer: the player car record; null while there is no player car.
constexpr std::uintptr_t playerCarPointer = 0x9383B0;
// void* __cdecl tuningSource(int kind): one stack argument, removed by the
// caller; returns the tuning object in EAX.
constexpr std::uintptr_t tuningSourceRoutine = 0x627400;
// void __thiscall tuningApply(object in ECX, int first, const float* tuning):
// two stack arguments; whether it removes them depends on the variant.
constexpr std::uintptr_t tuningApplyRoutine = 0x625840;

// The player car record, as far as the game's tuning and mass go.
struct PlayerCarRecord {
  std::uint8_t unknown00[0x24];
  float valueAt24;  // raised by 1.5 after a manual tuning apply; the game's own meaning
  std::uint8_t unknown28[0x4];
  float Mass;
  std::uint8_t unknown30[0xC];
  float OOMass;  // one over the mass, as the game holds it
  std::uint8_t unknown40[0x40];
};
static_assert(offsetof(PlayerCarRecord, valueAt24) == 0x24);
static_assert(offsetof(PlayerCarRecord, Mass) == 0x2C);
static_assert(offsetof(PlayerCarRecord, OOMass) == 0x3C);

// Writes both tuning routines and clears the car pointer; part of setUp().
void placePlayerCar();

}  // namespace simgame::memory

namespace simgame::car {

// --- [SECTION] The race ------------------------------------------------------
// The values the car starts the race with.
constexpr float startMass = 1400.0f;
constexpr float startOOMass = 1.0f / 1400.0f;
constexpr float startValueAt24 = 2.0f;

// Starts the race: the game makes its player car record (with the start
// values above) and stores its address at 0x9383B0. Runs between two frames.
void startRace();
// Takes the car away again: the pointer at 0x9383B0 becomes null.
void removePlayerCar();
// The car record, or null while there is none.
memory::PlayerCarRecord* playerCar();

// --- [SECTION] The tuning routines -------------------------------------------
// The object the tuning source returns (unless it is switched to null).
std::uintptr_t tuningObject();

// One call of the tuning apply routine, as the routine saw it.
struct TuningApplyCall {
  std::uint32_t object;         // ECX
  std::uint32_t firstArgument;  // first stack argument
  std::uint32_t tuningAddress;  // second stack argument
  float tuning[7];              // the seven floats it pointed at
};
static_assert(sizeof(TuningApplyCall) == 40);

// The routines keep their last `recordCapacity` calls, and count all of them.
constexpr std::uint32_t recordCapacity = 4096;

std::uint32_t tuningSourceCallCount();
std::uint32_t tuningApplyCallCount();
// The kept calls, oldest first.
std::vector<std::uint32_t> tuningSourceCalls();  // each call's argument
std::vector<TuningApplyCall> tuningApplyCalls();

// The apply routine removes its two arguments (ret 8) when true, else leaves
// them to its caller (ret). Starts true.
void setApplyRemovesArguments(bool removes);
// While set, the tuning source returns null.
void setTuningSourceReturnsNull(bool returnsNull);

}  // namespace simgame::car
