// What the test build of the add-on tells the tests: the items the widget
// library drew in the last completed frame, and the add-on's own state. The
// test build exports these functions; tests find them with GetProcAddress.
#pragma once

#include <cstdint>

struct ProbeItem {
  std::uint32_t id;
  // In the display's pixels: the back buffer's, which are the client's
  // unless their sizes differ.
  float minX, minY, maxX, maxY;
  char label[128];
  char window[64];  // the window the item was drawn in
  std::uint32_t scopeId;  // the top of the window's ID stack when the item was added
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
  float fontScales[5];          // each font's text scale: its drawn size over its size in the font table
  bool keysDown[256];          // the current context's keys held, by virtual key
  void* callbacks[8];          // gameWindowHandler, overlayInputHandler, onFrameBegin, onFrameEnd,
                               // onBeforeReset, onAfterReset, keyboardStateFilter, mouseStateFilter
  float mousePos[2];           // the pointer the last frame took, in the display's pixels; -FLT_MAX: none
  bool wantCaptureMouse;       // the last frame's capture flag
  float fontBakedSizes[5];     // the pixel size each font is rasterised at in the atlas
  std::uint64_t overlayFramesDrawn;             // frames the overlay has drawn on the device so far
  std::uint64_t overlayFramesFromFilledBuffers;  // of them, drawn from buffers an earlier frame filled
  bool atlasColourCopy;        // the atlas holds a four-byte colour copy of its pixels
  bool atlasOneByteCopy;       // the atlas holds its one-byte pixels
  int atlasSize[2];            // the atlas's width and height in pixels
  void* fontTexture;           // the atlas's texture identifier
  int fontTextureSize[2];      // that texture's width and height; 0 while there is none
  char tooltip[512];           // the text of the menu's tooltip in the last frame; empty: none
};

// Besides the widgets, every window drawn in the frame is one item labelled
// "#WINDOW" with the window's rectangle; the title bar's buttons are "#CLOSE"
// and "#COLLAPSE".
// Copies up to `capacity` items of the last completed frame; returns how many
// there were.
using ProbeItemsFunction = int(__cdecl*)(ProbeItem* items, int capacity);
// Copies the text that the last completed frame rendered (labels, texts and
// the values that widgets show, one line per row of widgets) as a
// zero-terminated string of at most `capacity` bytes; returns its full length.
// Text drawn after a popup or a second top-level window has ended is missing.
using ProbeTextFunction = int(__cdecl*)(char* text, int capacity);
// Fills the state; call it between frames (on the game thread).
using ProbeStateFunction = void(__cdecl*)(ProbeState* state);

// The largest block the widget library has allocated since the last call with
// `restart` (or since the add-on was loaded); any thread.
using ProbeLargestBlockFunction = std::uint64_t(__cdecl*)(bool restart);

constexpr const char* probeItemsExport = "VellmarEdProbe_items";
constexpr const char* probeStateExport = "VellmarEdProbe_state";
constexpr const char* probeTextExport = "VellmarEdProbe_text";
constexpr const char* probeLargestBlockExport = "VellmarEdProbe_largestBlock";

// --- The custom HUD ----------------------------------------------------------
// One vertex of the "##HUD" window's draw list, position in client
// coordinates, colour packed R | G << 8 | B << 16 | A << 24.
struct ProbeVertex {
  float x, y;
  float u, v;
  std::uint32_t colour;
};

// The HUD's switches and its sixteen colours (RGBA floats), in the order of
// the HUD colour preset: RPMGauge_BackColour, the normal range's background,
// its gradient end, foreground, its gradient end, the red range's four in
// the same order, the needle, the speed display's filler, value and unit
// texts, NOSBar_Background_Colour, the nitrous bar's background and
// foreground.
struct ProbeHud {
  bool isHUDEnabled;
  bool drawGradients;
  bool clearBackgroundColours;
  float colours[16][4];
};

// Copies up to `capacity` vertices of the "##HUD" window as the last
// completed frame left them; returns how many there were, or -1 when that
// frame began no such window.
using ProbeHudVerticesFunction = int(__cdecl*)(ProbeVertex* vertices, int capacity);
// Reads the HUD's switches and colours into `hud`, or with `write` sets them
// from it; false when there is no HUD item. Call it between frames.
using ProbeHudFunction = bool(__cdecl*)(ProbeHud* hud, bool write);
// The texture rectangle (u0, v0, u1, v1) of `codepoint` in font `font`;
// false when the overlay has no such font.
using ProbeGlyphFunction = bool(__cdecl*)(int font, unsigned codepoint, float* uv);
// The ID the widget library gives `label` inside the ID scope `scopeId`.
using ProbeHashFunction = std::uint32_t(__cdecl*)(const char* label, std::uint32_t scopeId);

constexpr const char* probeHudVerticesExport = "VellmarEdProbe_hudVertices";
constexpr const char* probeHudExport = "VellmarEdProbe_hud";
constexpr const char* probeGlyphExport = "VellmarEdProbe_glyph";
constexpr const char* probeHashExport = "VellmarEdProbe_hash";
