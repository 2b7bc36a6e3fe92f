// The overlay's life: the widget-library context, its Win32 and Direct3D 9
// back ends, the fonts and the style, set up on the first frame; the frame
// begin with the text scaled to the window; device resets; shutdown.
//
// Everything runs on the render thread. The window thread (messages for the
// back end, a shutdown on WM_QUIT) and the input filters (capture flags) reach
// the overlay only through calls that never wait for a callback.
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

// False when the frame being built lost the back end's device objects to a
// reset from inside a callback; that frame's draw data must not be rendered.
bool overlayFrameDrawable();

// Tears the overlay down: at once between callbacks on the render thread,
// otherwise (another thread, or inside a callback) as soon as the render
// thread's running callback has ended. The overlay takes no input from then on.
void shutdownOverlay();
// Sets the overlay's style on the current context.
void applyOverlayStyle();
// The menu fonts' scale for a client width: width / 1920, at least 0.6.
float fontScaleForWidth(LONG clientWidth);
// The HUD's scale for a client size: it is drawn for 1280 x 720 and scaled
// by whichever side is the shorter for that shape, at least 0.6.
float hudScaleForClient(LONG clientWidth, LONG clientHeight);
// The HUD fonts' text scale for a HUD scale.
constexpr float hudFontScaleFor(float hudScale) { return 0.8f * hudScale; }

// The overlay is set up and no shutdown is pending: it takes window input.
bool overlayTakesInput();
// What the widget library wanted of the input in the last frame; all false
// while the overlay is not set up or is being shut down. Any thread; never
// waits for an overlay callback.
struct OverlayCapture {
  bool keyboard;
  bool textInput;
  bool mouse;
};
OverlayCapture overlayCapture();
// Publishes the current context's capture flags; the frame begin calls it
// right after the widget library's new frame.
void publishOverlayCapture();
// Queues a window message for the back end's handler (mouse, keys,
// characters); any thread, never waits for an overlay callback.
void passMessageToOverlay(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The menu was hidden or shown: the widgets let go of every key and button
// they hold, and the window's capture taken for them is given back. On the
// window's thread; never waits for an overlay callback.
void releaseOverlayInput(HWND window);
// Hands the queued messages to the back end; on the render thread, before the
// widget library's new frame.
void deliverQueuedMessages();

// Marks an overlay callback on the render thread for its duration. A callback
// entered while another runs on the same thread (a message pumped by a modal
// box) is nested and does nothing; a requested shutdown is carried out when
// the outermost callback begins or ends.
class OverlayCallbackScope {
 public:
  OverlayCallbackScope();
  ~OverlayCallbackScope();
  OverlayCallbackScope(const OverlayCallbackScope&) = delete;
  OverlayCallbackScope& operator=(const OverlayCallbackScope&) = delete;
  bool nested() const { return nested_; }

 private:
  bool nested_;
};
