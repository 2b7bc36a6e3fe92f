// The game record behind the root pointer at 0x91CF90. The root points at a
// holder the game allocates at start; the word at +0x10 of the holder points
// at the record itself, which holds the camera index the game renders with,
// the unit its speedometer shows and whether it draws its own gauges.
//
// [SECTION] Memory map (the record and its holder)
// [SECTION] The chain (tests break and restore its links)
#pragma once

#include <cstddef>
#include <cstdint>

namespace simgame::memory {

// --- [SECTION] Memory map ----------------------------------------------------
struct GameOptionsRecord {
  std::uint8_t unknown00[0x3B];
  std::uint8_t speedUnit;  // 0x3B: 0 miles per hour, 1 kilometres per hour, else metres per second
  std::uint8_t unknown3C[0x44];
  std::uint8_t drawGameGauges;  // 0x80: the game draws its own gauges while nonzero
  std::uint8_t unknown81[0xB];
  std::int32_t cameraIndex;  // 0x8C: the chase camera in use
  std::uint8_t unknown90[0x70];
};
static_assert(offsetof(GameOptionsRecord, speedUnit) == 0x3B);
static_assert(offsetof(GameOptionsRecord, drawGameGauges) == 0x80);
static_assert(offsetof(GameOptionsRecord, cameraIndex) == 0x8C);

struct GameOptionsHolder {
  std::uint8_t unknown00[0x10];
  GameOptionsRecord* record;  // 0x10
  std::uint8_t unknown14[0x2C];
};
static_assert(offsetof(GameOptionsHolder, record) == 0x10);

// Builds holder and record (speed unit km/h, own gauges off, camera 0) and
// stores the holder at 0x91CF90; part of setUp().
void placeGameOptions();

}  // namespace simgame::memory

namespace simgame::options {

// --- [SECTION] The chain -----------------------------------------------------
// Which link of the chain is null. Changes take effect at once; call them
// between two frames (runOnGameThread) while plug-ins run.
enum class BrokenLink {
  none,    // root -> holder -> record
  root,    // the pointer at 0x91CF90 is null
  record,  // the holder's +0x10 is null
};
void setBrokenLink(BrokenLink link);

// The record and its holder; they exist for the whole run, linked or not.
memory::GameOptionsRecord& record();
memory::GameOptionsHolder& holder();

}  // namespace simgame::options
