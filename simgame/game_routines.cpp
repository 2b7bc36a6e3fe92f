// The game's routines, as machine code at their addresses in the game's code.
// Each routine is written by one function, called from memory::setUp().
#include "game_memory.h"

namespace simgame::memory {
namespace {

// Little-endian bytes of a 32-bit operand, for instruction encodings.
constexpr std::uint8_t byte0(std::uintptr_t v) { return std::uint8_t(v); }
constexpr std::uint8_t byte1(std::uintptr_t v) { return std::uint8_t(v >> 8); }
constexpr std::uint8_t byte2(std::uintptr_t v) { return std::uint8_t(v >> 16); }
constexpr std::uint8_t byte3(std::uintptr_t v) { return std::uint8_t(v >> 24); }

}  // namespace

// 0x6050F0 pause(): counts its call in the data word pauseCallCount
// and returns; the counter is what the tests read as "the game paused".
void placePauseGameplay() {
  const std::uint8_t code[] = {
      0xFF, 0x05, byte0(pauseCallCount), byte1(pauseCallCount),  // inc dword ptr [pauseCallCount]
      byte2(pauseCallCount), byte3(pauseCallCount),
      0xC3,  // ret
  };
  writeCode(pauseRoutine, code);
}

}  // namespace simgame::memory
