// What the test build of the add-on tells the tests: the items the widget
// library drew in the last completed frame, and the add-on's own state. The
// test build exports these functions; tests find them with GetProcAddress.
#pragma once

#include <cstdint>

struct ProbeItem {
  std::uint32_t id;
  float minX, minY, maxX, maxY;  // in client coordinates
  char label[128];
  char window[64];  // the window the item was drawn in
};

struct ProbeState {
  int frame;                   // the widget library's frame count of the last completed frame
  int contextsCreated;         // widget-library contexts seen so far
  bool isImGuiInitialized;
  bool isMainWindowVisible;
  bool showUserGuide;
  bool activeMenuItemSet;
  bool mouseDrawCursor;
  int wndProcExtensionCount;
  void* wndProcExtensions[8];
  int menuItemCount;
  void* imguiIO;               // the add-on's pointer
  void* contextIO;             // the current context's IO block
  float fontScales[5];
  bool keysDown[256];          // the current context's keys held, by virtual key
  void* callbacks[8];          // gameWindowHandler, overlayInputHandler, onFrameBegin, onFrameEnd,
                               // onBeforeReset, onAfterReset, keyboardStateFilter, mouseStateFilter
};

// Besides the widgets, every window drawn in the frame is one item labelled
// "#WINDOW" with the window's rectangle; the title bar's buttons are "#CLOSE"
// and "#COLLAPSE".
// Copies up to `capacity` items of the last completed frame; returns how many
// there were.
using ProbeItemsFunction = int(__cdecl*)(ProbeItem* items, int capacity);
// Fills the state; call it between frames (on the game thread).
using ProbeStateFunction = void(__cdecl*)(ProbeState* state);

constexpr const char* probeItemsExport = "VellmarEdProbe_items";
constexpr const char* probeStateExport = "VellmarEdProbe_state";
