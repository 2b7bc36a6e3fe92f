/*
 * Looks the game record up afresh on each call: readPointer gives the slot's address, one further
 * read the record.
 */
#include "memory/game_addresses.h"

#include "memory/memory.h"

namespace GameAddresses {

GameRecord* gameRecord() {
  const std::uintptr_t slot = Memory::readPointer(gameRecordRootRelative, false, 1, gameRecordRootOffset);
  return slot == 0 ? nullptr : *reinterpret_cast<GameRecord**>(slot);
}

}  // namespace GameAddresses
