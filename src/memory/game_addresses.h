// Game addresses that several subsystems share (absolute unless named
// relative). The game executable's image base is 0x400000.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GameAddresses {

// Root pointer of a game record; the chain with the single offset 0x10 gives
// the address of the pointer to that record (camera index at +0x8C, speed unit
// byte at +0x3B, game gauges flag at +0x80).
constexpr std::uintptr_t gameRecordRootRelative = 0x51CF90;
constexpr std::uint32_t gameRecordRootOffset = 0x10;

// That record, as far as the add-on goes.
struct GameRecord {
  std::uint8_t unknown00[0x3B];
  std::uint8_t speedUnit;  // 0 miles per hour, 1 kilometres per hour, else metres per second
  std::uint8_t unknown3C[0x44];
  std::uint8_t drawGameGauges;  // the game draws its own gauges while nonzero
  std::uint8_t unknown81[0xB];
  std::int32_t cameraIndex;  // the current chase camera
};
static_assert(offsetof(GameRecord, speedUnit) == 0x3B);
static_assert(offsetof(GameRecord, drawGameGauges) == 0x80);
static_assert(offsetof(GameRecord, cameraIndex) == 0x8C);

// The record, or null while a link of its chain is null.
GameRecord* gameRecord();

// float: the player car's speed in metres per second.
constexpr std::uintptr_t playerSpeed = 0x9142C8;
// byte: while nonzero the add-on withholds keyboard and mouse input from the game.
constexpr std::uintptr_t inputWithheld = 0x982C50;
// byte, relative: nonzero when the game runs in a window.
constexpr std::uintptr_t windowedFlagRelative = 0x53E84C;
// Game routine, no arguments: pauses gameplay.
constexpr std::uintptr_t pauseGameplayRoutine = 0x6050F0;

}  // namespace GameAddresses
