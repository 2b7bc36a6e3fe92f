// The text scale of each font of the atlas, and the atlas baked for it.
//
// A font's text scale is its drawn size over the pixel size of the font
// table (21, 64, 64, 22 and 100 px). The atlas holds each font rasterised at
// the size it is drawn at, up to the size it is drawn at on a 3840 x 2160
// display, so that text stays as sharp on a 4K display as at 1920 x 1080: the
// font's own `Scale` is only what is left between its baked size and its drawn
// size. When the scales ask for other sizes, the atlas is
// baked anew once they have stayed the same for a moment, not on every frame
// of a window being dragged to a new size. The layout never changes with the
// bake: a font's line height and widths follow from its text scale alone (the
// HUD's faces, whose glyphs are placed at whole pixels, up to the rounding of
// each glyph's advance).
//
// Everything here runs on the render thread.
#pragma once

struct ImFontAtlas;

// Sets the text scale of `font` (an OverlayFont) for this frame; a scale that
// is not a positive number is ignored.
void setFontTextScale(int font, float scale);
// The text scale last set for `font` (1 until one is set).
float fontTextScale(int font);
// The pixel size `font` is baked at in the current atlas.
float fontBakedPixelSize(int font);

// Adds the five fonts to `atlas`, each baked for its current text scale (or
// its 3840 x 2160 scale, when that is smaller) with the characters its users
// draw.
void addBakedFonts(ImFontAtlas& atlas);
// At a frame's begin, before the back ends' new frame, with the time since
// the last frame: bakes the atlas anew once the text scales have asked for
// other sizes for long enough. True when it did: the caller recreates the
// font texture.
bool rebakeFontsWhenSettled(float secondsSinceLastFrame);
