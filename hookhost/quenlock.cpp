// Stand-in for the hook host plug-in: the five named exports through which
// plug-ins register their callbacks, and the game-side table through which the
// simulated game drives them (quenlock_host.h).
#include <atomic>
#include <cstdint>

#include <windows.h>

#include "quenlock_host.h"

namespace {

// Callback shapes by extension index; all are __stdcall.
using FrameBeginCallback = void(__stdcall*)(IDirect3DDevice9* device);
using FrameEndCallback = void(__stdcall*)(std::uint32_t unused);
using BeforeResetCallback = void(__stdcall*)(std::uint32_t unused1, std::uint32_t unused2);
using AfterResetCallback = void(__stdcall*)(IDirect3DDevice9* device, std::uint32_t unused);
using InputCallback = void(__stdcall*)(void* device, std::uint32_t size, void* data);

// Registrations grow on the plug-ins' threads while the game's threads walk
// them: fixed storage, each entry complete before the count that covers it.
template <typename Entry, int capacity>
struct Registry {
  Entry entries[capacity] = {};
  // Entries below this number are complete and may be read; it rises one slot at a time, in slot
  // order.
  std::atomic<int> count{0};
  // The next slot to hand out. It runs ahead of count while entries are being written, so readers
  // must not use it.
  std::atomic<int> reserved{0};

  void add(const Entry& entry) {
    // The atomic increment gives each caller a slot of its own, so two threads never write the
    // same entry.
    int slot = reserved.fetch_add(1);
    // A full registry drops the entry. reserved goes on growing, but count stops at capacity and
    // readers stay inside the array.
    if (slot >= capacity) return;
    entries[slot] = entry;
    int expected = slot;
    // Publishes only once all earlier slots are published. If slots 3 and 4 are filled together
    // and 4 is ready first, its thread waits here until count is 4, then makes it 5. The release
    // order makes the entry visible before the new count.
    while (!count.compare_exchange_weak(expected, slot + 1, std::memory_order_release)) {
      // A failed exchange overwrites expected with the count it found; without this reset the next
      // try could publish past an unfinished slot.
      expected = slot;
      Sleep(0);
    }
  }
  // The acquire pairs with the release in add: whoever sees the count also sees the entries below
  // it.
  int size() const { return count.load(std::memory_order_acquire); }
};

struct D3D9Extension {
  std::uint32_t index;
  void* callback;
  HMODULE module;  // the plug-in the callback lives in
};
struct DI8Extension {
  int deviceKind;
  int extensionKind;
  void* callback;
  HMODULE module;
};

// The flags make the call take an address inside a module instead of a name, and leave its
// reference count alone, so nothing has to be freed and the plug-in is not kept loaded. Null when
// no module holds the address; such a callback runs only while no filter is set.
HMODULE moduleOf(void* code) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCSTR>(code), &module);
  return module;
}

// When set, only this plug-in's callbacks are called (benchmarks take turns).
std::atomic<HMODULE> onlyModule{nullptr};

// Loads the filter once, so both comparisons see the same value even if it changes meanwhile.
bool called(HMODULE module) {
  const HMODULE only = onlyModule.load();
  return only == nullptr || only == module;
}

Registry<D3D9Extension, 64> d3d9Extensions;
Registry<DI8Extension, 64> di8Extensions;
// Holds pointers to string literals, not copies. After 256 calls further ones are no longer
// recorded.
Registry<const char*, 256> exportCalls;

std::atomic<HWND> gameWindow{nullptr};
std::atomic<IDirect3DDevice9*> gameDevice{nullptr};

// Filled in DllMain before the game gets the table, because timed divides by it.
LARGE_INTEGER counterFrequency;
double callbackSeconds = 0;  // of the frame in progress
std::atomic<double> lastFrameSeconds{0};
std::atomic<std::uint64_t> frames{0};

// Measures one callback call into the current frame's total.
template <typename Call>
void timed(Call call) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  call();
  QueryPerformanceCounter(&end);
  // Ticks divided by ticks per second: 5,000 ticks at 10 MHz add 0.0005 s.
  callbackSeconds += double(end.QuadPart - start.QuadPart) / double(counterFrequency.QuadPart);
}

// Callback cannot be deduced and the cast is unchecked, so the caller must name the shape that
// belongs to the index. Args are deduced, which is why callers spell out std::uint32_t{0}.
template <typename Callback, typename... Args>
void callD3D9(std::uint32_t index, Args... args) {
  // The count is read once: an extension added during the walk is first called at the next one.
  const int n = d3d9Extensions.size();
  for (int i = 0; i < n; ++i) {
    const D3D9Extension& e = d3d9Extensions.entries[i];
    if (e.index == index && called(e.module)) timed([&] { reinterpret_cast<Callback>(e.callback)(args...); });
  }
}

// --- game side -------------------------------------------------------------

void hostSetWindow(HWND window) { gameWindow.store(window); }
void hostSetDevice(IDirect3DDevice9* device) { gameDevice.store(device); }
void hostFrameBegin(IDirect3DDevice9* device) { callD3D9<FrameBeginCallback>(0, device); }
// The end callbacks run before the total is stored, so their time belongs to the frame they end.
// Time spent in input or reset callbacks after this point counts towards the next frame.
void hostFrameEnd() {
  callD3D9<FrameEndCallback>(1, std::uint32_t{0});
  lastFrameSeconds.store(callbackSeconds);
  callbackSeconds = 0;
  frames.fetch_add(1);
}
// The unused arguments must still be passed: a __stdcall function removes its own arguments from
// the stack, so their number has to match.
void hostBeforeReset() { callD3D9<BeforeResetCallback>(2, std::uint32_t{0}, std::uint32_t{0}); }
void hostAfterReset(IDirect3DDevice9* device) { callD3D9<AfterResetCallback>(3, device, std::uint32_t{0}); }

// Calls only extension kind 0; other kinds are registered and listed but not run here. Every
// callback gets the same buffer, so later ones see what earlier ones changed.
void hostInputRead(int deviceKind, void* device, std::uint32_t size, void* data) {
  const int n = di8Extensions.size();
  for (int i = 0; i < n; ++i) {
    const DI8Extension& e = di8Extensions.entries[i];
    if (e.deviceKind == deviceKind && e.extensionKind == 0 && called(e.module))
      timed([&] { reinterpret_cast<InputCallback>(e.callback)(device, size, data); });
  }
}

int hostD3D9ExtensionCount() { return d3d9Extensions.size(); }
// The position is not checked; it must lie below the matching count.
void hostD3D9Extension(int position, std::uint32_t* index, void** callback) {
  *index = d3d9Extensions.entries[position].index;
  *callback = d3d9Extensions.entries[position].callback;
}
int hostDI8ExtensionCount() { return di8Extensions.size(); }
void hostDI8Extension(int position, int* deviceKind, int* extensionKind, void** callback) {
  *deviceKind = di8Extensions.entries[position].deviceKind;
  *extensionKind = di8Extensions.entries[position].extensionKind;
  *callback = di8Extensions.entries[position].callback;
}
int hostExportCallCount() { return exportCalls.size(); }
const char* hostExportCall(int position) { return exportCalls.entries[position]; }
QuenlockHostStats hostStats() { return {lastFrameSeconds.load(), frames.load()}; }
void hostCallOnly(HMODULE module) { onlyModule.store(module); }

// Filled by position, so the order must match QuenlockHostInterface. Swapping two entries of the
// same signature, such as the two extension counts, would still compile.
const QuenlockHostInterface hostInterface = {
    hostSetWindow,          hostSetDevice,         hostFrameBegin,
    hostFrameEnd,           hostBeforeReset,       hostAfterReset,
    hostInputRead,          hostD3D9ExtensionCount, hostD3D9Extension,
    hostDI8ExtensionCount,  hostDI8Extension,      hostExportCallCount,
    hostExportCall,         hostStats,             hostCallOnly,
};

}  // namespace

// --- the plug-in exports (names set in the .def file) ------------------------

extern "C" {

int __cdecl quenlockPrepareFor(int /*plugin*/) {
  exportCalls.add("QuenlockInternals::PrepareFor");
  return 1;
}

HWND __cdecl quenlockGetWindowHandle() {
  exportCalls.add("QuenlockInternals::D3D9Extender::GetWindowHandle");
  return gameWindow.load();
}

IDirect3DDevice9* __cdecl quenlockGetD3D9Device() {
  exportCalls.add("QuenlockInternals::D3D9Extender::GetD3D9Device");
  return gameDevice.load();
}

// The call is logged before the arguments are checked, so a refused registration still shows in
// the export calls. Indexes above 3 have no callback shape and are dropped.
void __cdecl quenlockAddD3D9Extension(std::uint32_t index, void* callback) {
  exportCalls.add("QuenlockInternals::D3D9Extender::AddExtension");
  if (index <= 3 && callback) d3d9Extensions.add({index, callback, moduleOf(callback)});
}

void __cdecl quenlockAddDI8Extension(int deviceKind, int extensionKind, void* callback) {
  exportCalls.add("QuenlockInternals::DI8Extender::AddExtension");
  if (callback) di8Extensions.add({deviceKind, extensionKind, callback, moduleOf(callback)});
}

}  // extern "C"

// The frequency is read before attach, since the game may drive callbacks as soon as it has the
// table. attach runs under the loader lock, so it must not load libraries or wait for other
// threads.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(instance);
  QueryPerformanceFrequency(&counterFrequency);
  // A game that drives the stand-in exports its attach function.
  auto attach = reinterpret_cast<QuenlockHostAttachFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "QuenlockHostAttach")));
  // Without the export the pointer is null; the DLL still loads and accepts registrations, but
  // nothing drives them.
  if (attach) attach(&hostInterface);
  return TRUE;
}
