// The virtual controller (joystick.h).
#include "joystick.h"

#include <cstring>
#include <mutex>

#include <mmsystem.h>

namespace simgame::joystick {
namespace {

// Shared between the thread a plug-in calls on and the tests' thread.
struct Controller {
  // Guards all fields below; every function that touches them takes it first. It is not recursive,
  // so none of them may call another while holding it.
  std::mutex mutex;
  std::uint32_t u = centre;
  std::uint32_t r = centre;
  std::uint32_t buttons = 0;
  bool connected = true;
  // Counts failed reads as well as successful ones.
  std::uint32_t reads = 0;
  Read lastRead = {};
  std::vector<CaptureCall> captureCalls;
};
// Plug-ins may still call in while the process exits: never destroyed.
Controller& controller = *new Controller;

// The call is counted and recorded before its outcome is decided, so tests also see reads of other
// joysticks, reads while unplugged and reads with a null info. The requested flags are only
// recorded: a successful read fills the same fields whatever they ask for.
MMRESULT WINAPI virtualJoyGetPosEx(UINT joystick, LPJOYINFOEX info) {
  std::lock_guard<std::mutex> lock(controller.mutex);
  ++controller.reads;
  const bool answers = controller.connected && joystick == JOYSTICKID1 && info != nullptr;
  controller.lastRead = {joystick, info ? info->dwSize : 0, info ? info->dwFlags : 0, answers};
  if (!answers) return JOYERR_UNPLUGGED;
  info->dwXpos = info->dwYpos = info->dwZpos = info->dwVpos = centre;
  info->dwRpos = controller.r;
  info->dwUpos = controller.u;
  info->dwButtons = controller.buttons;
  info->dwButtonNumber = 0;
  // Clearing the lowest set bit on each pass makes the loop run once per pressed button: 1010
  // becomes 1000, then 0, which gives 2.
  for (std::uint32_t b = controller.buttons; b != 0; b &= b - 1) ++info->dwButtonNumber;
  info->dwPOV = JOY_POVCENTERED;
  return JOYERR_NOERROR;
}

MMRESULT WINAPI virtualJoySetCapture(HWND window, UINT joystick, UINT period, BOOL changedOnly) {
  std::lock_guard<std::mutex> lock(controller.mutex);
  // Recorded even when unplugged; only the returned code differs.
  controller.captureCalls.push_back({true, joystick, window, period, changedOnly});
  return controller.connected ? JOYERR_NOERROR : JOYERR_UNPLUGGED;
}

MMRESULT WINAPI virtualJoyReleaseCapture(UINT joystick) {
  std::lock_guard<std::mutex> lock(controller.mutex);
  controller.captureCalls.push_back({false, joystick, nullptr, 0, FALSE});
  return JOYERR_NOERROR;
}

struct Replacement {
  const char* name;
  void* function;
};
const Replacement replacements[] = {
    {"joyGetPosEx", reinterpret_cast<void*>(&virtualJoyGetPosEx)},
    {"joySetCapture", reinterpret_cast<void*>(&virtualJoySetCapture)},
    {"joyReleaseCapture", reinterpret_cast<void*>(&virtualJoyReleaseCapture)},
};

// Compares case-sensitively, as exported function names are. Null means the import is not one of
// ours and its slot stays untouched.
void* replacementFor(const char* name) {
  for (const Replacement& r : replacements) {
    if (std::strcmp(r.name, name) == 0) return r.function;
  }
  return nullptr;
}

// Import slots may lie in a read-only page, so the page is made writable for the store and then
// gets its former protection back. If that fails the slot keeps its old function. The second call
// reuses the variable because VirtualProtect needs somewhere to write the old protection.
void setSlot(void** slot, void* function) {
  DWORD previous = 0;
  if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &previous)) return;
  *slot = function;
  VirtualProtect(slot, sizeof(void*), previous, &previous);
}

}  // namespace

void setState(std::uint32_t u, std::uint32_t r, std::uint32_t buttons) {
  std::lock_guard<std::mutex> lock(controller.mutex);
  controller.u = u;
  controller.r = r;
  controller.buttons = buttons;
}

void setConnected(bool connected) {
  std::lock_guard<std::mutex> lock(controller.mutex);
  controller.connected = connected;
}

std::uint32_t readCount() {
  std::lock_guard<std::mutex> lock(controller.mutex);
  return controller.reads;
}

Read lastRead() {
  std::lock_guard<std::mutex> lock(controller.mutex);
  return controller.lastRead;
}

std::vector<CaptureCall> captureCalls() {
  std::lock_guard<std::mutex> lock(controller.mutex);
  return controller.captureCalls;
}

void reset() {
  // The fields are reset one by one because the mutex among them is held and can't be assigned. A
  // new field needs its start value here as well as in Controller.
  std::lock_guard<std::mutex> lock(controller.mutex);
  controller.u = controller.r = centre;
  controller.buttons = 0;
  controller.connected = true;
  controller.reads = 0;
  controller.lastRead = {};
  controller.captureCalls.clear();
}

// Walks the module's imports from winmm.dll by name and replaces the slots of
// the three joystick functions.
void connectImports(HMODULE module) {
  if (module == nullptr) return;
  auto* base = reinterpret_cast<std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return;
  // Addresses in the headers are offsets from the module's base. The descriptor list ends with an
  // entry whose Name is zero.
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name;
       ++entry) {
    // The spelling of a DLL name varies in case between modules. The walk goes on after a match,
    // so a second winmm.dll entry is handled too.
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "winmm.dll") != 0) continue;
    if (entry->OriginalFirstThunk == 0) continue;  // no names to go by
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    // Names and slots are parallel arrays and must advance together, also when an entry is
    // skipped. The names are read from their own table because the loader has overwritten the
    // slots with function addresses.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal holds a number here, not the offset of a name, so following it would
      // read a wrong address.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (void* function = replacementFor(reinterpret_cast<const char*>(byName->Name)))
        setSlot(reinterpret_cast<void**>(&slots->u1.Function), function);
    }
  }
}

}  // namespace simgame::joystick
