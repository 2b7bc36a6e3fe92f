/*
 * Points this program's import of VirtualProtect at a function that forwards each call and notes
 * it, so that the calls can be checked as pairs of opening and restoring. The constructor finds
 * the import slot, saves the real address and swaps the recorder in; the destructor puts the
 * address back. In between, the calls gather in a list that takeCycles pairs up and empties. List
 * and saved address belong to the file, not to an object, so only one recorder may live at a time.
 */
#include "protection_recorder.h"

#include <cstring>
#include <iomanip>
#include <sstream>

#include <windows.h>

namespace windowed_test {
namespace {

using VirtualProtectFunction = BOOL(WINAPI*)(LPVOID, SIZE_T, DWORD, PDWORD);

struct Call {
  std::uintptr_t address;
  std::uint32_t size;
  DWORD protection;
  DWORD previous;
};

VirtualProtectFunction realVirtualProtect = nullptr;
std::vector<Call> calls;

BOOL WINAPI recordingVirtualProtect(LPVOID address, SIZE_T size, DWORD protection, PDWORD previous) {
  const BOOL result = realVirtualProtect(address, size, protection, previous);
  // `*previous` is read after the real call, which fills it in. A failed call is recorded too.
  calls.push_back({reinterpret_cast<std::uintptr_t>(address), static_cast<std::uint32_t>(size), protection,
                   previous ? *previous : 0});
  return result;
}

// The slot of this program's import address table through which its code
// calls `function` of `dll`.
void** importSlot(const char* dll, const char* function) {
  auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
       ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    // Both thunk arrays run in step: one keeps the imported names, the other the addresses the
    // loader filled in, so a name's position gives its slot.
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

void setSlot(void** slot, void* value) {
  DWORD old;
  VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof(void*), old, &old);
}

}  // namespace

std::string describe(const std::vector<Cycle>& cycles) {
  std::ostringstream text;
  for (const Cycle& c : cycles) text << std::hex << "0x" << c.address << "+" << std::dec << c.size << " ";
  return text.str();
}

ProtectionRecorder::ProtectionRecorder() {
  void** slot = importSlot("kernel32.dll", "VirtualProtect");
  if (!slot) {
    problem = "no import of VirtualProtect";
    return;
  }
  // Must be set before the swap: the second VirtualProtect in setSlot can already go through the
  // recorder. Clearing `calls` last keeps that call out of the first cycles.
  realVirtualProtect = reinterpret_cast<VirtualProtectFunction>(*slot);
  setSlot(slot, reinterpret_cast<void*>(&recordingVirtualProtect));
  calls.clear();
}

ProtectionRecorder::~ProtectionRecorder() {
  if (void** slot = importSlot("kernel32.dll", "VirtualProtect"); slot && realVirtualProtect)
    setSlot(slot, reinterpret_cast<void*>(realVirtualProtect));
}

void ProtectionRecorder::clear() {
  calls.clear();
  problem.clear();
}

std::vector<Cycle> ProtectionRecorder::takeCycles() {
  std::vector<Cycle> cycles;
  std::ostringstream issues;
  // Calls 0 and 1 form the first cycle, 2 and 3 the next. A mismatch ends the pairing, since later
  // positions no longer tell opening from restoring.
  for (std::size_t i = 0; i < calls.size(); i += 2) {
    const Call& open = calls[i];
    if (open.protection != PAGE_EXECUTE_READWRITE || i + 1 == calls.size()) {
      issues << "call " << i << " does not open a cycle; ";
      break;
    }
    const Call& restore = calls[i + 1];
    if (restore.address != open.address || restore.size != open.size || restore.protection != open.previous) {
      issues << "cycle at 0x" << std::hex << open.address << std::dec << " is not closed by the next call; ";
      break;
    }
    cycles.push_back({open.address, open.size});
  }
  calls.clear();
  problem += issues.str();
  return cycles;
}

}  // namespace windowed_test
