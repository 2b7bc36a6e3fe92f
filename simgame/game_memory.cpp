// The game's memory and what the simulation places in it (game_memory.h).
#include "game_memory.h"
#include "daylight.h"
#include "dashboard.h"
#include "chase_cameras.h"
#include "game_options.h"
#include "player_car.h"
#include "windowed_mode.h"

#include <cstring>
#include <stdexcept>

#include <windows.h>

namespace simgame::memory {
namespace {

// The game's code and data, at 0x560000..0x9C0000 in this image.
__attribute__((section(".gamemem"), used, aligned(4096))) std::uint8_t gameMemory[gameMemorySize];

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

  // Routines, each written by its own function (game_routines.cpp).
  placePauseGameplay();
  placePlayerCar();
  placeWindowedMode();

  // Initial values of the game's data (game_globals.cpp), then the records
  // the game has made by the time its window exists.
  setInitialGlobals();
  placeGameOptions();
  placeDaylight();
  placeDashboard();
  placeChaseCameras();

  FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(gameCodeStart), gameCodeEnd - gameCodeStart);
  protect(gameCodeStart, gameCodeEnd, PAGE_EXECUTE_READ);
  // Writable pages of an image: VirtualQuery may report them as
  // PAGE_WRITECOPY (Wine always does), which is as writable as PAGE_READWRITE.
  protect(gameDataStart, gameDataEnd, PAGE_READWRITE);
  protectNitrousViewWidening();
}

}  // namespace simgame::memory
