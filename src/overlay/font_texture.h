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
// Life cycle, on the render thread: createFontTexture() at a frame's begin
// (it does nothing while there is one), releaseFontTexture() when the atlas
// is baked anew and when the overlay is torn down.
#pragma once

struct IDirect3DDevice9;

// Makes the texture from the current context's atlas, hands it to the atlas
// as its texture identifier and clears the atlas's pixels; does nothing when
// there is a texture already. False when the device could not make or fill
// it; the next call tries again.
bool createFontTexture(IDirect3DDevice9* device);
// Releases the texture and clears the atlas's texture identifier.
void releaseFontTexture();
