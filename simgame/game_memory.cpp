// The game's memory and what the simulation places in it (game_memory.h).
#include "game_memory.h"

#include <cstring>
#include <stdexcept>

#include <windows.h>

namespace simgame::memory {
namespace {

// The game's code and data, at 0x560000..0x9C0000 in this image.
__attribute__((section(".gamemem"), used, aligned(4096))) std::uint8_t gameMemory[gameMemorySize];

// Little-endian bytes of a 32-bit operand, for instruction encodings.
constexpr std::uint8_t byte0(std::uintptr_t v) { return std::uint8_t(v); }
constexpr std::uint8_t byte1(std::uintptr_t v) { return std::uint8_t(v >> 8); }
constexpr std::uint8_t byte2(std::uintptr_t v) { return std::uint8_t(v >> 16); }
constexpr std::uint8_t byte3(std::uintptr_t v) { return std::uint8_t(v >> 24); }

// [SECTION] Game routines

// 0x6050F0 pauseGameplay(): counts its call in the data word pauseCallCount
// and returns; the counter is what the tests read as "the game paused".
void placePauseGameplay() {
  const std::uint8_t code[] = {
      0xFF, 0x05, byte0(pauseCallCount), byte1(pauseCallCount),  // inc dword ptr [pauseCallCount]
      byte2(pauseCallCount), byte3(pauseCallCount),
      0xC3,  // ret
  };
  writeCode(pauseGameplayRoutine, code);
}

// [SECTION] Game data

// The globals the game has set by the time its window exists.
void setInitialGlobals() {
  at<float>(playerCarSpeed) = 27.777779f;  // 100 km/h
  at<void*>(gameRecordRoot) = nullptr;
  at<std::uint8_t>(windowedFlag) = 1;  // the simulation always runs in a window
  at<std::uint8_t>(inputWithheld) = 0;
}

// [SECTION] Protection

void protect(std::uintptr_t start, std::uintptr_t end, DWORD protection) {
  DWORD previous = 0;
  if (!VirtualProtect(reinterpret_cast<void*>(start), end - start, protection, &previous))
    throw std::runtime_error("VirtualProtect of the game memory failed");
}

}  // namespace

void writeCode(std::uintptr_t address, const std::uint8_t* bytes, std::size_t size) {
  if (address < gameCodeStart || address + size > gameCodeEnd)
    throw std::logic_error("routine outside the game's code region");
  std::memcpy(reinterpret_cast<void*>(address), bytes, size);
}

void setUp() {
  static_assert(sizeof(gameMemory) == 0x460000);
  if (reinterpret_cast<std::uintptr_t>(gameMemory) != gameMemoryStart)
    throw std::logic_error("the game memory is not at 0x560000: link with vellmared_game_image");
  protect(gameMemoryStart, gameMemoryEnd, PAGE_READWRITE);

  placePauseGameplay();

  setInitialGlobals();

  FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(gameCodeStart), gameCodeEnd - gameCodeStart);
  protect(gameCodeStart, gameCodeEnd, PAGE_EXECUTE_READ);
  // Writable pages of an image: VirtualQuery may report them as
  // PAGE_WRITECOPY (Wine always does), which is as writable as PAGE_READWRITE.
  protect(gameDataStart, gameDataEnd, PAGE_READWRITE);
}

}  // namespace simgame::memory
