// Game memory access: the game's image base, protected stores into the game's
// code and static data, byte and call patches, and pointer chains.
//
// A game address is either absolute (an address in the game process, used
// unchanged) or relative (an offset from the game's image base; the writers add
// Memory::baseAddress). Every operation that takes an address takes `isAbsolute`
// beside it, so that nobody adds the base twice.
//
// Every store into the game's image is one protection cycle under memoryLock:
// enter the lock, openMemoryAccess on exactly the bytes about to be written,
// store, restoreMemoryAccess, leave the lock. Records the game allocated at run
// time are written with plain stores; reads are direct and take no lock.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <windows.h>

namespace Memory {

// The game executable's image base, set once by start-up.
extern std::uintptr_t baseAddress;
// Guards the protection-cycle record; re-entrant for the thread that holds it.
extern CRITICAL_SECTION memoryLock;

// The range currently made writable; null and 0 between cycles.
struct ProtectionCycle {
  std::uintptr_t address;
  std::uint32_t size;
  DWORD previousProtection;
};
extern ProtectionCycle protectionCycle;

// Initialises memoryLock and baseAddress (start-up does this before any write).
void initialize();

// Makes [address, address + size) writable and executable, keeping its former
// protection in the record. Caller holds memoryLock.
void openMemoryAccess(std::uintptr_t address, std::uint32_t size);
// Puts the recorded range's protection back and clears the record. Caller holds
// memoryLock.
void restoreMemoryAccess();

// Holds memoryLock for one protection cycle over [address, address + size).
class ProtectionScope {
 public:
  ProtectionScope(std::uintptr_t address, std::uint32_t size) {
    EnterCriticalSection(&memoryLock);
    openMemoryAccess(address, size);
  }
  ~ProtectionScope() {
    restoreMemoryAccess();
    LeaveCriticalSection(&memoryLock);
  }
  ProtectionScope(const ProtectionScope&) = delete;
  ProtectionScope& operator=(const ProtectionScope&) = delete;
};

// Stores one value (byte, 16- or 32-bit integer, float, address) at an absolute
// address in one protection cycle over exactly the value's width.
template <typename T>
void writeValue(std::uintptr_t address, T value) {
  static_assert(sizeof(T) <= 4, "the game's values are at most 32 bits wide");
  ProtectionScope scope(address, sizeof(T));
  std::memcpy(reinterpret_cast<void*>(address), &value, sizeof(T));
}

// Writes `count` bytes, each passed as an int of which the low 8 bits are
// written, to consecutive addresses from the resolved address on.
void writeRaw(std::uintptr_t address, bool isAbsolute, int count, ...);

// Overwrites 5 bytes at the resolved address with a relative near call
// (0xE8, then function - (resolved + 5) as a little-endian 32-bit value).
void writeCall(std::uintptr_t address, bool isAbsolute, const void* function);

// Follows a chain of pointers: reads the pointer at the (resolved) base, then
// for each but the last offset reads the pointer at p + offset; returns p plus
// the last offset (the address of the final field, never read). With no
// offsets, returns the pointer stored at the base. Returns 0 at the first null
// link.
std::uintptr_t readPointer(std::uintptr_t baseAddress, bool isBaseAbsolute, int offsetCount, ...);

}  // namespace Memory
