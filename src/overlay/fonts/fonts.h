// The overlay's faces, embedded in the add-on in the compressed format that
// ImFontAtlas::AddFontFromMemoryCompressedTTF reads.
#pragma once

namespace Fonts {

// A compressed TrueType blob: `size` bytes at `data`, static for the life of
// the process (set during static initialisation, so read it from code that
// runs later, not from another static initialiser). The atlas decompresses
// into its own copy, so the blob is never handed over.
struct CompressedFont {
    const void* data;
    int size;
};

extern const CompressedFont robotoMedium;       // Roboto Medium
extern const CompressedFont cooperHewittMedium; // Cooper Hewitt Medium
extern const CompressedFont cooperHewittBold;   // Cooper Hewitt Bold
extern const CompressedFont numericDisplay;     // DSEG14 Classic Bold: digits and the HUD's unit letters

} // namespace Fonts
