// The game record behind the root pointer at 0x91CF90. The root points at a
// holder the game allocates at start; the word at +0x10 of the holder points
// at the record itself, which names the chase camera the game renders with,
// the unit its speedometer shows and whether it draws its own gauges.
//
// [SECTION] Memory map (the record and its holder)
// [SECTION] The chain (tests break and restore its links)
#pragma once

#include <cstddef>
#include <cstdint>

namespace simgame::memory {

// --- [SECTION] Memory map ----------------------------------------------------
// What the player chose in the game's options. The game's frame loop reads it:
// each frame it renders with the chase camera this record names and draws its
// own gauges while the record asks for them.
struct GameOptionsRecord {
  std::uint8_t before3B[0x3B];
  // +0x3B: the speedometer's unit; 0 miles per hour, 1 kilometres per hour,
  // any other value metres per second.
  std::uint8_t speedometerUnit;
  std::uint8_t before80[0x44];
  std::uint8_t ownGaugesOn;  // +0x80: nonzero, the game draws its plain gauges over the scene
  std::uint8_t before8C[0xB];
  std::int32_t chaseCamera;  // +0x8C: which of the game's chase cameras it renders with
  std::uint8_t after90[0x70];
};
static_assert(offsetof(GameOptionsRecord, speedometerUnit) == 0x3B);
static_assert(offsetof(GameOptionsRecord, ownGaugesOn) == 0x80);
static_assert(offsetof(GameOptionsRecord, chaseCamera) == 0x8C);
static_assert(sizeof(GameOptionsRecord) == 0x100);

// The block the root points at; only its link to the record matters here.
struct GameOptionsHolder {
  std::uint32_t before10[4];
  GameOptionsRecord* options;  // +0x10
  std::uint32_t after14[11];
};
static_assert(offsetof(GameOptionsHolder, options) == 0x10);
static_assert(sizeof(GameOptionsHolder) == 0x40);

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
