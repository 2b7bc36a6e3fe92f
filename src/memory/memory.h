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

// The most runs of differently protected pages one cycle can put back; a
// range over more is not made writable. The game's stores span two pages at
// most.
constexpr int maxProtectionRuns = 4;

// Consecutive pages of one protection inside a cycle's range.
struct ProtectionRun {
  std::uintptr_t address;
  std::uint32_t size;
  DWORD protection;
};

// The range currently made writable; null and 0 between cycles.
struct ProtectionCycle {
  std::uintptr_t address;
  std::uint32_t size;
  DWORD previousProtection;  // of the range's first page
  // Each page's own protection before the cycle, in runs from the first page.
  ProtectionRun runs[maxProtectionRuns];
  int runCount;
};
extern ProtectionCycle protectionCycle;

// Initialises memoryLock and baseAddress (start-up does this before any write).
void initialize();

// Makes [address, address + size) writable and executable, keeping each
// page's former protection in the record. Returns false, with the record
// cleared and nothing changed, when the protection cannot be changed (memory
// that is not committed, a view that may not be written, more runs of
// protections than the record holds): the caller must not store. Caller holds
// memoryLock.
bool openMemoryAccess(std::uintptr_t address, std::uint32_t size);
// Puts each page of the recorded range back to its own former protection and
// clears the record; does nothing when no range is open. Caller holds
// memoryLock.
void restoreMemoryAccess();

// Holds memoryLock for one protection cycle over [address, address + size).
// Store only when writable() says the range was made writable.
class ProtectionScope {
 public:
  ProtectionScope(std::uintptr_t address, std::uint32_t size) {
    EnterCriticalSection(&memoryLock);
    writable_ = openMemoryAccess(address, size);
  }
  ~ProtectionScope() {
    if (writable_) restoreMemoryAccess();
    LeaveCriticalSection(&memoryLock);
  }
  ProtectionScope(const ProtectionScope&) = delete;
  ProtectionScope& operator=(const ProtectionScope&) = delete;
  bool writable() const { return writable_; }

 private:
  bool writable_;
};

// Stores one value (byte, 16- or 32-bit integer, float, address) at an absolute
// address in one protection cycle over exactly the value's width. Returns
// false, having stored nothing, when the range could not be made writable.
template <typename T>
bool writeValue(std::uintptr_t address, T value) {
  static_assert(sizeof(T) <= 4, "the game's values are at most 32 bits wide");
  ProtectionScope scope(address, sizeof(T));
  if (!scope.writable()) return false;
  std::memcpy(reinterpret_cast<void*>(address), &value, sizeof(T));
  return true;
}

// Writes `count` bytes, each passed as an int of which the low 8 bits are
// written, to consecutive addresses from the resolved address on. Returns
// false, having written nothing, when the range could not be made writable.
bool writeRaw(std::uintptr_t address, bool isAbsolute, int count, ...);

// Overwrites 5 bytes at the resolved address with a relative near call
// (0xE8, then function - (resolved + 5) as a little-endian 32-bit value).
// Returns false, having written nothing, when they could not be made writable.
bool writeCall(std::uintptr_t address, bool isAbsolute, const void* function);

// Follows a chain of pointers: reads the pointer at the (resolved) base, then
// for each but the last offset reads the pointer at p + offset; returns p plus
// the last offset (the address of the final field, never read). With no
// offsets, returns the pointer stored at the base. Returns 0 at the first null
// link.
std::uintptr_t readPointer(std::uintptr_t baseAddress, bool isBaseAbsolute, int offsetCount, ...);

}  // namespace Memory
