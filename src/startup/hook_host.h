// The hook host plug-in Quenlock.asi: its five named exports, resolved once by
// start-up. The exports use the C calling convention; every callback handed to
// them uses __stdcall (the callee removes its arguments).
#pragma once

#include <cstdint>

#include <windows.h>

struct IDirect3DDevice9;
struct IDirectInputDevice8A;

namespace HookHost {

constexpr const char* moduleName = "Quenlock.asi";

// Direct3D 9 extension indexes.
enum D3D9ExtensionIndex : std::uint32_t {
  frameBeginExtension = 0,   // once per frame, before index 1: (device)
  frameEndExtension = 1,     // once per frame, draw calls allowed: (unused)
  beforeResetExtension = 2,  // just before a device reset: (unused, unused)
  afterResetExtension = 3,   // just after it: (device, unused)
};
// DirectInput 8 device kinds; extension kind 0 is the immediate-state read.
enum DI8DeviceKind : int { keyboardDevice = 0, mouseDevice = 1 };
constexpr int stateReadExtension = 0;

using FrameBeginCallback = void(__stdcall*)(IDirect3DDevice9* device);
using FrameEndCallback = void(__stdcall*)(std::uint32_t unused);
using BeforeResetCallback = void(__stdcall*)(std::uint32_t unused1, std::uint32_t unused2);
using AfterResetCallback = void(__stdcall*)(IDirect3DDevice9* device, std::uint32_t unused);
using InputStateCallback = void(__stdcall*)(IDirectInputDevice8A* device, std::uint32_t size, void* data);

struct Exports {
  int(__cdecl* prepareFor)(int plugin);
  HWND(__cdecl* getWindowHandle)();
  IDirect3DDevice9*(__cdecl* getD3D9Device)();
  void(__cdecl* addD3D9Extension)(std::uint32_t index, void* callback);
  void(__cdecl* addDI8Extension)(int deviceKind, int extensionKind, void* callback);
};
extern Exports exports;

// Resolves all five exports of the loaded hook host; false when one is missing.
bool resolveExports(HMODULE hookHost);

// Typed registration helpers.
void addD3D9Extension(D3D9ExtensionIndex index, void* callback);
void addInputStateFilter(DI8DeviceKind device, InputStateCallback filter);

}  // namespace HookHost
