// Draws the overlay's draw data on the game's device: the states, vertices and
// draw calls of the widget library's Direct3D 9 back end, from vertex and
// index buffers of the overlay's own. A buffer that already holds the frame's
// vertices (or indices) is drawn from as it is, without a lock: under Wine's
// Direct3D 9 the frame's first lock waits until the device's command thread
// has worked through everything the game queued before it, and every lock and
// unlock is a round trip to that thread, so a frame that does not lock does
// not wait, and one whose widgets only moved locks the vertex buffer alone.
// The font texture is the overlay's own (font_texture.h).
//
// One renderer belongs to one overlay, on the render thread: made once the
// back ends are set up, render() per frame between the game's BeginScene and
// EndScene, invalidate() before a reset (the buffers live in the default
// pool), destroyed when the overlay is torn down. It holds a reference to
// the device for its life.
#pragma once

#include <cstdint>

struct IDirect3DDevice9;
struct ImDrawData;

class OverlayRenderer {
 public:
  explicit OverlayRenderer(IDirect3DDevice9* device);
  ~OverlayRenderer();
  OverlayRenderer(const OverlayRenderer&) = delete;
  OverlayRenderer& operator=(const OverlayRenderer&) = delete;

  // Releases the buffers; the next frame makes and fills them anew.
  void invalidate();
  // Draws `drawData`, restoring every device state it changes.
  void render(const ImDrawData& drawData);

  struct Buffers;

 private:
  IDirect3DDevice9* device_;
  Buffers* buffers_;
};

// The frames drawn since the process started, and how many of them were drawn
// from buffers that an earlier frame had filled.
struct OverlayDrawCounts {
  std::uint64_t frames;
  std::uint64_t fromFilledBuffers;
};
OverlayDrawCounts overlayDrawCounts();
