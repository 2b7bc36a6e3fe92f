// The overlay's life and its frame: the widget-library context, its Win32
// and Direct3D 9 back ends, the platform input layer, the fonts and the style,
// set up on the first frame and torn down when the device goes; every frame
// begun, handed to the pages and rendered; device resets.
//
// Everything runs on the render thread. The window thread (messages for the
// back end, a shutdown on WM_QUIT) and the input filters (capture flags) reach
// the overlay only through calls that never wait for a callback.
#pragma once

#include <atomic>
#include <cstdint>

#include <windows.h>

struct IDirect3DDevice9;
struct ImGuiIO;

// Font atlas indexes.
enum OverlayFont : int {
  defaultFont = 0,       // Roboto Medium 21 px
  titleMediumFont = 1,   // Cooper Hewitt Medium 64 px
  titleBoldFont = 2,     // Cooper Hewitt Bold 64 px
  hudSmallFont = 3,      // numeric display face 22 px
  hudLargeFont = 4,      // numeric display face 100 px
};

// What the overlay draws, handed over once by start-up; the overlay calls
// each inside its frame.
struct OverlayPages {
  // Sets the text scales of the fonts the pages draw beside the menu's own,
  // for a display of that size; at set-up, before the atlas is baked.
  void (*scaleFonts)(float displayWidth, float displayHeight);
  // After the widget frame has begun: the items' own work of every frame
  // (the HUD's gauges, the camera's views).
  void (*onFrame)();
  // Before the frame is rendered: the menu's windows.
  void (*draw)();
};

// The window the overlay draws over and the pages; before the device
// extensions are registered.
void prepareOverlay(HWND window, const OverlayPages& pages);
// The window the overlay draws over (its clipboard owner, its joystick's).
HWND overlayWindow();

// Direct3D 9 extensions 0 to 3.
void __stdcall onFrameBegin(IDirect3DDevice9* device);
void __stdcall onFrameEnd(std::uint32_t unused);
void __stdcall onBeforeReset(std::uint32_t unused1, std::uint32_t unused2);
void __stdcall onAfterReset(IDirect3DDevice9* device, std::uint32_t unused);

// The overlay's state as the other threads see it: set up (the start-up
// thread waits for it, the window procedure and the filters poll it) and its
// context's input record.
extern std::atomic<bool> isImGuiInitialized;
extern std::atomic<ImGuiIO*> imguiIO;
// The main window and the user guide are drawn; the menu key flips it.
extern std::atomic<bool> isMainWindowVisible;

// Tears the overlay down: at once between callbacks on the render thread,
// otherwise (another thread, or inside a callback) as soon as the render
// thread's running callback has ended. The overlay takes no input from then on.
void shutdownOverlay();
// The overlay is set up and no shutdown is pending: it takes window input.
bool overlayTakesInput();

// Sets the overlay's style on the current context, its sizes (paddings,
// spacings, roundings, scrollbar and grab sizes) scaled with the menu's text
// as ImGuiStyle::ScaleAllSizes scales them: at scale 1 exactly the style the
// menu is laid out with.
void applyOverlayStyle(float scale);
// Around the Begin of a window laid out at a scale of its own (the HUD): its
// padding, least size and item spacing as the style has them at scale 1.
void pushUnscaledLayout();
void popUnscaledLayout();

// The menu is laid out for a 1920 x 1080 display and scaled by whichever
// side is the shorter for the display's shape, to no less than the smallest
// scale: width / 1920 on every 16:9 display.
constexpr float menuDesignWidth = 1920.0f;
constexpr float menuDesignHeight = 1080.0f;
constexpr float smallestTextScale = 0.6f;
// The menu's scale, its fonts' and its style's, for a client size.
float menuTextScale(float clientWidth, float clientHeight);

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
