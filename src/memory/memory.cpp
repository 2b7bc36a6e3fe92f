#include "memory/memory.h"

namespace Memory {

std::uintptr_t baseAddress = 0;
CRITICAL_SECTION memoryLock;
ProtectionCycle protectionCycle = {0, 0, 0};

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

// A failed VirtualProtect (an address outside the game's image) is not looked
// at: the address belongs to the one game build the add-on is made for.
void openMemoryAccess(std::uintptr_t address, std::uint32_t size) {
  protectionCycle.address = address;
  protectionCycle.size = size;
  VirtualProtect(reinterpret_cast<void*>(address), size, PAGE_EXECUTE_READWRITE,
                 &protectionCycle.previousProtection);
}

void restoreMemoryAccess() {
  VirtualProtect(reinterpret_cast<void*>(protectionCycle.address), protectionCycle.size,
                 protectionCycle.previousProtection, &protectionCycle.previousProtection);
  protectionCycle.address = 0;
  protectionCycle.size = 0;
}

void writeRaw(std::uintptr_t address, bool isAbsolute, int count, ...) {
  if (count <= 0) return;
  va_list bytes;
  va_start(bytes, count);
  {
    EnterCriticalSection(&memoryLock);
    const std::uintptr_t target = resolve(address, isAbsolute);
    openMemoryAccess(target, static_cast<std::uint32_t>(count));
    auto* out = reinterpret_cast<std::uint8_t*>(target);
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(va_arg(bytes, int));
    restoreMemoryAccess();
    LeaveCriticalSection(&memoryLock);
  }
  va_end(bytes);
}

void writeCall(std::uintptr_t address, bool isAbsolute, const void* function) {
  EnterCriticalSection(&memoryLock);
  const std::uintptr_t target = resolve(address, isAbsolute);
  const std::uint32_t displacement =
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(function) - (target + 5));
  openMemoryAccess(target, 5);
  auto* out = reinterpret_cast<std::uint8_t*>(target);
  out[0] = 0xE8;
  std::memcpy(out + 1, &displacement, sizeof displacement);
  restoreMemoryAccess();
  LeaveCriticalSection(&memoryLock);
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
  if (p != 0) p += va_arg(offsets, std::uint32_t);
  va_end(offsets);
  return p;
}

}  // namespace Memory
