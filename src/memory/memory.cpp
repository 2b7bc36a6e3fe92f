/*
 * Patches the game's memory and follows its pointer chains. The writers resolve an address, open a
 * ProtectionScope over exactly the bytes they store, and store only if that succeeded; the scope's
 * destructor restores the protections and leaves the lock. The cycles share one protectionCycle
 * record, so memoryLock must be held from opening to restoring. initialize must run first, because
 * it creates that lock and sets the base that relative addresses need.
 */
#include "memory/memory.h"

namespace Memory {

std::uintptr_t baseAddress = 0;
CRITICAL_SECTION memoryLock;
ProtectionCycle protectionCycle = {};

namespace {

std::uintptr_t resolve(std::uintptr_t address, bool isAbsolute) {
  return isAbsolute ? address : address + baseAddress;
}

std::uint32_t readWord(std::uintptr_t address) {
  return *reinterpret_cast<const std::uint32_t*>(address);
}

}  // namespace

void initialize() {
  InitializeCriticalSection(&memoryLock);
  baseAddress = reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
}

namespace {

void clearProtectionCycle() { protectionCycle = {}; }

// Splits [address, address + size) into runs of pages of one protection, as
// the system reports them; false when the range holds more runs than the
// record keeps, or memory that is not committed.
bool recordProtectionRuns(std::uintptr_t address, std::uint32_t size) {
  const std::uintptr_t end = address + size;
  for (std::uintptr_t at = address; at < end;) {
    MEMORY_BASIC_INFORMATION region = {};
    // The test for a full record comes first, so that the store to runs[runCount] below stays
    // inside the array.
    if (protectionCycle.runCount == maxProtectionRuns ||
        VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0 ||
        region.State != MEM_COMMIT)
      return false;
    const std::uintptr_t regionEnd = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    // A region may reach past the range, so the run is cut at its end: 5 bytes at 0x401FFE with a
    // change of protection at 0x402000 give runs of 2 and 3 bytes.
    const std::uintptr_t runEnd = regionEnd < end ? regionEnd : end;
    protectionCycle.runs[protectionCycle.runCount++] = {at, static_cast<std::uint32_t>(runEnd - at), region.Protect};
    at = runEnd;
  }
  return true;
}

}  // namespace

bool openMemoryAccess(std::uintptr_t address, std::uint32_t size) {
  clearProtectionCycle();
  protectionCycle.address = address;
  protectionCycle.size = size;
  // The runs must be recorded before VirtualProtect, which gives the whole range one protection
  // and reports only the first page's old one.
  if (!recordProtectionRuns(address, size) ||
      !VirtualProtect(reinterpret_cast<void*>(address), size, PAGE_EXECUTE_READWRITE,
                      &protectionCycle.previousProtection)) {
    clearProtectionCycle();
    return false;
  }
  return true;
}

// A range of one protection is put back in one call; one over pages of
// different protections run by run, each to its own.
void restoreMemoryAccess() {
  if (protectionCycle.address == 0) return;
  if (protectionCycle.runCount == 1) {
    VirtualProtect(reinterpret_cast<void*>(protectionCycle.address), protectionCycle.size,
                   protectionCycle.previousProtection, &protectionCycle.previousProtection);
  } else {
    for (int i = 0; i < protectionCycle.runCount; ++i) {
      const ProtectionRun& run = protectionCycle.runs[i];
      // VirtualProtect fails without a place for the old protection, so it is received here and
      // dropped.
      DWORD replaced;
      VirtualProtect(reinterpret_cast<void*>(run.address), run.size, run.protection, &replaced);
    }
  }
  clearProtectionCycle();
}

bool writeRaw(std::uintptr_t address, bool isAbsolute, int count, ...) {
  if (count <= 0) return true;
  const std::uintptr_t target = resolve(address, isAbsolute);
  ProtectionScope scope(target, static_cast<std::uint32_t>(count));
  if (!scope.writable()) return false;
  va_list bytes;
  va_start(bytes, count);
  auto* out = reinterpret_cast<std::uint8_t*>(target);
  for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(va_arg(bytes, int));
  va_end(bytes);
  return true;
}

bool writeCall(std::uintptr_t address, bool isAbsolute, const void* function) {
  const std::uintptr_t target = resolve(address, isAbsolute);
  // Counted from the instruction after the 5-byte call; a function below it wraps round: from
  // 0x401000 to 0x400800 gives 0xFFFFF7FB.
  const std::uint32_t displacement =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(function) - (target + 5));
  ProtectionScope scope(target, 5);
  if (!scope.writable()) return false;
  auto* out = reinterpret_cast<std::uint8_t*>(target);
  out[0] = 0xE8;
  std::memcpy(out + 1, &displacement, sizeof displacement);
  return true;
}

std::uintptr_t readPointer(std::uintptr_t base, bool isBaseAbsolute, int offsetCount, ...) {
  std::uintptr_t p = readWord(resolve(base, isBaseAbsolute));
  if (p == 0) return 0;
  if (offsetCount <= 0) return p;
  va_list offsets;
  va_start(offsets, offsetCount);
  for (int i = 0; i < offsetCount - 1; ++i) {
    p = readWord(p + va_arg(offsets, std::uint32_t));
    if (p == 0) break;
  }
  // A broken chain must stay 0: adding the last offset would turn it into a small address that
  // passes a caller's null test.
  if (p != 0) p += va_arg(offsets, std::uint32_t);
  va_end(offsets);
  return p;
}

}  // namespace Memory
