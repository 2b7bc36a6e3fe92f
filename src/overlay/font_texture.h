// The font texture: the atlas's pixels on the game's device, the texture the
// overlay's text and shapes are drawn with.
//
// The atlas rasterises its glyphs in one byte a pixel (their coverage). The
// texture is made from those pixels as they are uploaded: white, with the
// coverage as its alpha, two bytes a pixel (luminance and alpha), the picture
// a four-byte colour copy would give. No colour copy of the atlas is ever
// made. The texture lives in the managed pool, so the device keeps it across
// resets itself: a reset neither makes it again nor waits to upload it, and
// once it is made the atlas lets go of its own pixels. Between resets the
// process holds one copy of the atlas's pixels, the device's.
//
// One font texture belongs to one overlay, on the render thread: make() at a
// frame's begin (it does nothing while there is a texture), release() when
// the atlas is baked anew; destroyed when the overlay is torn down, before
// the widget-library context.
#pragma once

struct IDirect3DDevice9;
struct IDirect3DTexture9;

class FontTexture {
 public:
  explicit FontTexture(IDirect3DDevice9* device) : device_(device) {}
  ~FontTexture() { release(); }
  FontTexture(const FontTexture&) = delete;
  FontTexture& operator=(const FontTexture&) = delete;

  // Makes the texture from the current context's atlas, hands it to the atlas
  // as its texture identifier and clears the atlas's pixels; does nothing when
  // there is a texture already. False when the device could not make or fill
  // it; the next call tries again.
  bool make();
  // Releases the texture and clears the atlas's texture identifier.
  void release();

 private:
  IDirect3DDevice9* device_;
  IDirect3DTexture9* texture_ = nullptr;
};
