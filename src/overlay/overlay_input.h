// The overlay's Win32 platform layer: the game window's input for the widget
// library. It implements
//  - the filter of the window messages the overlay acts on, and their queue
//    from the window's thread to the render thread, where the frame hands
//    them to the Win32 back end;
//  - the mouse capture, taken on the window's thread from the first button
//    pressed over the window until the last is released;
//  - the left and right sides of Ctrl, Shift and Alt, read on the window's
//    thread;
//  - the pointer from the window's own messages, and the cursor shape;
//  - the platform part of the frame (display size, time step, pointer), in
//    place of the back end's new frame, which would ask the window system
//    for the cursor and the foreground window in every frame;
//  - what the widgets wanted of the input in the last frame, published for
//    the window procedure and the DirectInput filters.
//
// The window thread and the input thread never wait for the render thread:
// the queue, the capture and the published flags belong to the process and
// outlive any one overlay; what only the render thread uses is an
// OverlayInput, which the overlay makes with its context.
#pragma once

#include <cfloat>
#include <cstdint>

#include <windows.h>

#include "imgui.h"

// [SECTION] Window thread and input thread

// Queues a window message for the back end's handler (mouse, keys,
// characters), while the overlay takes input; any thread, never waits for an
// overlay callback.
void passMessageToOverlay(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The menu was hidden or shown: the widgets let go of every key and button
// they hold, and the window's capture taken for them is given back. On the
// window's thread; never waits for an overlay callback.
void releaseOverlayInput(HWND window);

// What the widget library wanted of the input in the last frame; all false
// while the overlay is not set up or is being shut down. Any thread.
struct OverlayCapture {
  bool keyboard;
  bool textInput;
  bool mouse;
};
OverlayCapture overlayCapture();

// [SECTION] Render thread

// Publishes the current context's capture flags; the frame calls it right
// after the widget library's new frame.
void publishOverlayCapture();

// The render thread's side of the input of one overlay: the pointer, the
// cursor shape and the frame clock. Made with the overlay's context and
// destroyed with it; destroying it drops what is still queued and the
// published flags.
class OverlayInput {
 public:
  explicit OverlayInput(HWND window);
  ~OverlayInput();
  OverlayInput(const OverlayInput&) = delete;
  OverlayInput& operator=(const OverlayInput&) = delete;

  // Hands the queued messages to the back end; before the widget library's
  // new frame.
  void deliverQueuedMessages();
  // The platform part of a frame begun at `counter` (the performance
  // counter): the display size and the time step, and while the menu is
  // `shown` the pointer, scaled from the client area to the display, and the
  // cursor shape.
  void beginFrame(LARGE_INTEGER counter, bool shown, ImVec2 displaySize);

 private:
  ImVec2 askPointer() const;
  void applyCursorShape(const ImGuiIO& io);
  void forgetPointer();
  bool takePointerMessage(UINT message, WPARAM wParam, LPARAM lParam);

  struct Taken;

  HWND window_;
  Taken* taken_;
  ImVec2 pointer_{-FLT_MAX, -FLT_MAX};
  // No message has said where the pointer is since the overlay was set up,
  // the menu was hidden or the window came back to the front; the next shown
  // frame asks the window system once.
  bool pointerUnknown_ = true;
  // The cursor shape last set for the widget library; COUNT: none yet.
  ImGuiMouseCursor appliedCursor_ = ImGuiMouseCursor_COUNT;
  // The performance counter at the last frame's begin; 0 before the first.
  LONGLONG lastFrameCounter_ = 0;
};
