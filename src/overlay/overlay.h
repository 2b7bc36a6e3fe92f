// The overlay's life: the widget-library context, its Win32 and Direct3D 9
// back ends, the fonts and the style, set up on the first frame; the frame
// begin with the text scaled to the window; device resets; shutdown.
//
// Everything runs on the render thread, except a shutdown on WM_QUIT and the
// window messages handed to the back end, which come from the window thread,
// and the capture flags, which the input filters read. One lock keeps those
// from overlapping an overlay callback.
#pragma once

#include <cstdint>

#include <windows.h>

struct IDirect3DDevice9;

// Font atlas indexes.
enum OverlayFont : int {
  defaultFont = 0,       // Roboto Medium 21 px
  titleMediumFont = 1,   // Cooper Hewitt Medium 64 px
  titleBoldFont = 2,     // Cooper Hewitt Bold 64 px
  hudSmallFont = 3,      // numeric display face 22 px
  hudLargeFont = 4,      // numeric display face 100 px
};

// Direct3D 9 extensions 0, 2 and 3.
void __stdcall onFrameBegin(IDirect3DDevice9* device);
void __stdcall onBeforeReset(std::uint32_t unused1, std::uint32_t unused2);
void __stdcall onAfterReset(IDirect3DDevice9* device, std::uint32_t unused);

// Tears the overlay down. Inside an overlay callback on the same thread (a
// message pumped by a modal box) it waits for that callback to end.
void shutdownOverlay();
// Sets the overlay's style on the current context.
void applyOverlayStyle();
// The menu fonts' scale for a client width: width / 1920, at least 0.6.
float fontScaleForWidth(LONG clientWidth);

// What the widget library wants of the input; all false while the overlay is
// not set up.
struct OverlayCapture {
  bool keyboard;
  bool textInput;
  bool mouse;
};
OverlayCapture overlayCapture();
// Hands a window message to the back end's handler (mouse, keys, characters).
void passMessageToOverlay(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Held by every overlay callback for its duration; re-entrant on one thread.
class OverlayCallbackScope {
 public:
  OverlayCallbackScope();
  ~OverlayCallbackScope();
  OverlayCallbackScope(const OverlayCallbackScope&) = delete;
  OverlayCallbackScope& operator=(const OverlayCallbackScope&) = delete;
};
