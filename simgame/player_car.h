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
// The game keeps the car it races with here: a CarRecord once the race has
// started, null before.
constexpr std::uintptr_t raceCarPointer = 0x9383B0;
// int kind on the stack (the caller takes it off again); EAX: the object that
// holds the tuning of that kind.
constexpr std::uintptr_t findTuningRoutine = 0x627400;
// ECX: such an object; on the stack a flag word and the address of seven
// floats, which the object takes as its new tuning. Variants of the game
// differ in whether the routine or its caller takes the two words off.
constexpr std::uintptr_t setTuningRoutine = 0x625840;

// The car the game races with: its mass, which the game keeps a second time
// as a reciprocal, and before them a float that each tuning applied by hand
// raises.
struct CarRecord {
  std::uint32_t leading[9];
  float raisedOnApply;  // +0x24: up by 1.5 with each manual apply; the game reads no more into it
  std::uint32_t gap28;
  float mass;  // +0x2C: kilograms
  std::uint32_t gap30[3];
  float inverseMass;  // +0x3C: the game never derives it from mass
  std::uint32_t trailing[16];
};
static_assert(offsetof(CarRecord, raisedOnApply) == 0x24);
static_assert(offsetof(CarRecord, mass) == 0x2C);
static_assert(offsetof(CarRecord, inverseMass) == 0x3C);
static_assert(sizeof(CarRecord) == 0x80);

// Writes both tuning routines and clears the car pointer; part of setUp().
void placePlayerCar();

}  // namespace simgame::memory

namespace simgame::car {

// --- [SECTION] The race ------------------------------------------------------
// The values the car starts the race with.
constexpr float startMass = 1400.0f;
constexpr float startInverseMass = 1.0f / 1400.0f;
constexpr float startRaisedOnApply = 2.0f;

// Starts the race: the game makes its player car record (with the start
// values above) and stores its address at 0x9383B0. Runs between two frames.
void startRace();
// Takes the car away again: the pointer at 0x9383B0 becomes null.
void removePlayerCar();
// The car record, or null while there is none.
memory::CarRecord* raceCar();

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
