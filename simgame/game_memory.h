// The game's memory map: the addresses of the game build's code and data that
// the add-on relies on, inside this program's image at their fixed places.
//
// [SECTION] Regions
// [SECTION] Game data: globals at fixed addresses
// [SECTION] Game routines
// [SECTION] Simulation bookkeeping (data words only the simulation uses)
// [SECTION] Access
//
// The whole map is one zero-filled array in the section ".gamemem", which the
// link places at 0x560000 (vellmared_game_image). setUp() writes the routines
// and initial values, then gives the code region the protection of the game's
// .text (PAGE_EXECUTE_READ) and the data region PAGE_READWRITE. From then on
// anything that writes game code has to open the pages first, as the add-on
// does with its protection cycles.
//
// Adding to the map: a record gets its own struct with static_assert'ed
// offsets and a constant for its address, and a function (in a file of its
// own) that sets it up; a routine gets one small function that writes its
// machine code. Each such function is declared below and called from setUp().
#pragma once

#include <cstddef>
#include <cstdint>

namespace simgame::memory {

// --- [SECTION] Regions --------------------------------------------------------
constexpr std::uintptr_t imageBase = 0x400000;
constexpr std::uintptr_t gameMemoryStart = 0x560000;
constexpr std::uintptr_t gameMemoryEnd = 0x9C0000;
constexpr std::size_t gameMemorySize = gameMemoryEnd - gameMemoryStart;  // 0x460000
// [gameCodeStart, gameCodeEnd): code, PAGE_EXECUTE_READ; the rest: data.
constexpr std::uintptr_t gameCodeStart = gameMemoryStart;
constexpr std::uintptr_t gameCodeEnd = 0x8A0000;
constexpr std::uintptr_t gameDataStart = gameCodeEnd;
constexpr std::uintptr_t gameDataEnd = gameMemoryEnd;

// --- [SECTION] Game data: globals at fixed addresses -------------------------
// float, metres per second: how fast the race car goes. Each frame the road
// moves on by it, and the game's own gauges show it.
constexpr std::uintptr_t playerCarSpeed = 0x9142C8;
// pointer: root of the game options record (game_options.h): it points at a
// holder whose +0x10 points at the record.
constexpr std::uintptr_t gameOptionsRoot = 0x91CF90;
// byte: the display the game started on, 1 a window, 0 the full screen.
constexpr std::uintptr_t windowedDisplay = 0x93E84C;
// byte: 0 as the game starts; while it is nonzero no keyboard or mouse state
// is to reach the game.
constexpr std::uintptr_t inputHeldBack = 0x982C50;

// --- [SECTION] Game routines -------------------------------------------------
// void pause(): stops the race where it is; no arguments, no result.
constexpr std::uintptr_t pauseRoutine = 0x6050F0;

// --- [SECTION] Simulation bookkeeping ----------------------------------------
// Data words at the top of the data region that no game address uses; the
// simulated routines count their calls here.
constexpr std::uintptr_t bookkeepingStart = 0x9BF000;
// std::uint32_t: calls of the pause routine.
constexpr std::uintptr_t pauseCallCount = bookkeepingStart + 0x0;

// --- [SECTION] Access --------------------------------------------------------
// Writes the routines and initial values and sets the pages' protection.
// Once per process, before any plug-in is loaded.
void setUp();

// What setUp() places, in its order. Routines (game_routines.cpp):
void placePauseGameplay();
// Data (game_globals.cpp):
void setInitialGlobals();

// The game value of type T at `address` (a plain reference into game memory).
template <typename T>
T& at(std::uintptr_t address) {
  return *reinterpret_cast<T*>(address);
}

// Machine code for the routine at `address`; only while setUp() runs, before
// the code region is protected.
void writeCode(std::uintptr_t address, const std::uint8_t* bytes, std::size_t size);
template <std::size_t n>
void writeCode(std::uintptr_t address, const std::uint8_t (&bytes)[n]) {
  writeCode(address, bytes, n);
}

}  // namespace simgame::memory
