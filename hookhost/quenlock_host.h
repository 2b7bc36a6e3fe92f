// The game's side of the stand-in hook host.
//
// A real hook host hooks Direct3D 9 and DirectInput 8 itself. The stand-in is
// told instead: when it is loaded it looks for the export "QuenlockHostAttach"
// in the game executable and, when the game has one, hands it this table. The
// game then tells the host its window and device and calls it at the points
// where the real host's hooks would fire.
#pragma once

#include <cstdint>

#include <windows.h>

struct IDirect3DDevice9;

struct QuenlockHostStats {
  // Time spent inside the plug-ins' callbacks during the last frame, and the
  // number of frames seen, measured with the performance counter.
  double lastFrameCallbackSeconds;
  std::uint64_t frames;
};

struct QuenlockHostInterface {
  void (*setWindow)(HWND window);
  void (*setDevice)(IDirect3DDevice9* device);

  // Frame: begin (extension index 0) and end (index 1), both between the
  // game's BeginScene and EndScene.
  void (*frameBegin)(IDirect3DDevice9* device);
  void (*frameEnd)();

  // Device reset: before (index 2) and after (index 3). `device` is what the
  // after-reset callbacks receive.
  void (*beforeReset)();
  void (*afterReset)(IDirect3DDevice9* device);

  // After the game filled an immediate device state: deviceKind 0 keyboard,
  // 1 mouse. The extensions may change the buffer.
  void (*inputRead)(int deviceKind, void* device, std::uint32_t size, void* data);

  // What plug-ins registered, in registration order, for tests.
  int (*d3d9ExtensionCount)();
  void (*d3d9Extension)(int position, std::uint32_t* index, void** callback);
  int (*di8ExtensionCount)();
  void (*di8Extension)(int position, int* deviceKind, int* extensionKind, void** callback);
  // The names of the exports called so far, in call order, one per call.
  int (*exportCallCount)();
  const char* (*exportCall)(int position);

  QuenlockHostStats (*stats)();
  // Calls only the callbacks that live in `module` from now on (null: all), so
  // that plug-ins loaded together can take turns.
  void (*callOnly)(HMODULE module);
};

// Exported by the game executable (not by the hook host).
using QuenlockHostAttachFunction = void(__cdecl*)(const QuenlockHostInterface* host);
