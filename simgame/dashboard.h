// What the game's dashboard reads: the player's engine state behind a racer
// slot, the nitrous tank behind two holders, and the byte that hides any
// overlay gauges (the game sets it in menus and cut scenes). While the game
// options record asks for it, the game draws its own plain gauges over the
// scene.
//
// [SECTION] Memory map (the game's addresses and records)
// [SECTION] The chains (tests break and restore their links)
// [SECTION] The game's own gauges (drawn at the end of the scene)
#pragma once

#include <cstddef>
#include <cstdint>

struct IDirect3DDevice9;

namespace simgame::memory {

// --- [SECTION] Memory map ----------------------------------------------------
// pointer: the player's racer slot; its +0x20 points at the engine state.
constexpr std::uintptr_t racerSlotRoot = 0x9142D0;
// pointer: the nitrous system; +0x08 points at the tank holder, whose +0x60
// points at the tank.
constexpr std::uintptr_t nitrousSystemRoot = 0x913E80;
// byte: set while a menu or a cut scene covers the race, when nothing is to
// be drawn over the picture.
constexpr std::uintptr_t gaugesHidden = 0x91CAE4;
// The value the game leaves in a freed engine slot.
constexpr std::uint32_t freedSlotMarker = 0xEEEEEEEE;

struct EngineState {
  std::uint8_t gap00[0x2C];
  float revsOfRedline;  // 0x2C: the revs as a share of redlineRevs, 10000 at the redline
  std::uint8_t gap30[0x4];
  float idleRevs;  // 0x34: the engine speed at idle
  std::uint8_t gap38[0x4];
  float redlineRevs;  // 0x3C: the revs at which the red band of a rev counter begins
  std::uint8_t gap40[0x20];
};
static_assert(offsetof(EngineState, revsOfRedline) == 0x2C);
static_assert(offsetof(EngineState, idleRevs) == 0x34);
static_assert(offsetof(EngineState, redlineRevs) == 0x3C);

struct RacerSlot {
  std::uint8_t gap00[0x20];
  std::uint32_t engine;  // 0x20: address of the EngineState, or the freed marker
  std::uint8_t gap24[0x1C];
};
static_assert(offsetof(RacerSlot, engine) == 0x20);

struct NitrousTank {
  std::uint8_t gap00[0xA4];
  float fill;  // 0xA4: 0 empty .. 1 full
  std::uint8_t gapA8[0x18];
};
static_assert(offsetof(NitrousTank, fill) == 0xA4);

struct NitrousTankHolder {
  std::uint8_t gap00[0x60];
  NitrousTank* tank;  // 0x60
  std::uint8_t gap64[0x1C];
};
static_assert(offsetof(NitrousTankHolder, tank) == 0x60);

struct NitrousSystem {
  std::uint8_t gap00[0x08];
  NitrousTankHolder* holder;  // 0x08
  std::uint8_t gap0C[0x34];
};
static_assert(offsetof(NitrousSystem, holder) == 0x08);

// Builds slot, engine and nitrous records with the start values below, links
// them and clears the hiding byte; part of setUp().
void placeDashboard();

}  // namespace simgame::memory

namespace simgame::dashboard {

// The engine and tank the game starts with: idling, a full tank.
constexpr float startIdleRevs = 900.0f;
constexpr float startRedlineRevs = 7000.0f;
constexpr float startRevsOfRedline = 1300.0f;  // 910, just above idle
constexpr float startNitrousFill = 1.0f;

// --- [SECTION] The chains ----------------------------------------------------
// Call these between two frames (runOnGameThread) while plug-ins run.
enum class EngineLink {
  linked,     // root -> slot -> engine
  rootNull,   // the pointer at 0x9142D0 is null
  slotEmpty,  // the slot's +0x20 is null
  slotFreed,  // the slot's +0x20 holds 0xEEEEEEEE
};
void setEngineLink(EngineLink link);

enum class NitrousLink {
  linked,      // root -> system -> holder -> tank
  rootNull,    // the pointer at 0x913E80 is null
  holderNull,  // the system's +0x08 is null
  tankNull,    // the holder's +0x60 is null
};
void setNitrousLink(NitrousLink link);

// The records; they exist for the whole run, linked or not.
memory::EngineState& engine();
memory::NitrousTank& nitrous();
memory::RacerSlot& racerSlot();

// --- [SECTION] The game's own gauges -------------------------------------------
// Draws the game's plain engine-speed and speed bars at the lower left while
// the options record's gauge byte is set; states as the scene left them.
void drawOwnGauges(IDirect3DDevice9* device, int width, int height);

}  // namespace simgame::dashboard
