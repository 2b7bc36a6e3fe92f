#include "overlay/font_scale.h"

#include <cmath>

#include "imgui.h"
#include "overlay/fonts/fonts.h"
#include "overlay/overlay.h"

namespace {

constexpr int fontCount = 5;
const Fonts::CompressedFont* const faces[fontCount] = {&Fonts::robotoMedium, &Fonts::cooperHewittMedium,
                                                       &Fonts::cooperHewittBold, &Fonts::numericDisplay,
                                                       &Fonts::numericDisplay};
const float tablePixelSizes[fontCount] = {21.0f, 64.0f, 64.0f, 22.0f, 100.0f};

// The characters each face is baked with: those its users draw, as pairs of
// first and last character closed by 0. Every glyph costs room in the atlas,
// and the HUD's and the title's faces are baked at up to 240 and 128 px.
// The menu's face: Basic Latin and Latin-1 Supplement, the widget library's
// default range, for labels, values and preset names; its '?' stands in for
// any other character.
const ImWchar menuGlyphs[] = {0x0020, 0x00FF, 0};
// The title's faces: the letters of "Vellmar" and "Ed".
const ImWchar titleGlyphs[] = {' ', ' ', 'E', 'E', 'V', 'V', 'a', 'a', 'd', 'e', 'l', 'm', 'r', 'r', 0};
// The HUD's small numeric face: the units "KMH", "MPH" and "MPS".
const ImWchar hudUnitGlyphs[] = {' ', ' ', 'H', 'H', 'K', 'K', 'M', 'M', 'P', 'P', 'S', 'S', 0};
// The HUD's large numeric face: the speed's digits, and the sign and the
// letters of a speed that is no number or infinite ("nan", "inf"), which the
// speed shows when the game's value is one.
const ImWchar hudSpeedGlyphs[] = {' ', ' ', '-', '-', '0', '9', 'a', 'a', 'f', 'f', 'i', 'i', 'n', 'n', 0};
const ImWchar* const faceGlyphs[fontCount] = {menuGlyphs, titleGlyphs, titleGlyphs, hudUnitGlyphs, hudSpeedGlyphs};
// The HUD's faces are rasterised once per glyph and drawn at whole pixels:
// the speed's digits are the atlas's largest glyphs (240 px on a 4K display),
// and three copies of each at shifted places, which the other faces keep for
// text placed between pixels, would take most of the atlas. Baked at the size
// they are drawn at, whole-pixel glyphs are as sharp as the rasteriser makes
// them.
const bool wholePixelFaces[fontCount] = {false, false, false, true, true};
// The largest scale each font is baked for: its scale on a 3840 x 2160
// display (the menu's 3840 / 1920; the HUD's 0.8 x 2160 / 720). Such an atlas
// is 1024 x 2048 pixels; on larger displays the fonts are drawn scaled up
// from it, so that the atlas stays within what a device takes and what a
// 32-bit process can spare whatever the display.
const float largestBakedScales[fontCount] = {2.0f, 2.0f, 2.0f, 2.4f, 2.4f};

// How long the scales must ask for other sizes before the atlas is baked anew.
constexpr float settleSeconds = 0.25f;

// Kept across overlay set-ups, so that a rebuilt overlay bakes for the scales
// it was drawn at.
float textScales[fontCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
float bakedScales[fontCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
float pendingScales[fontCount] = {};
float pendingSeconds = 0.0f;

bool sameScale(float a, float b) { return std::fabs(a - b) <= 1e-4f * b; }

bool scalesEqual(const float (&a)[fontCount], const float (&b)[fontCount]) {
  for (int i = 0; i < fontCount; ++i) {
    if (!sameScale(a[i], b[i])) return false;
  }
  return true;
}

void copyScales(float (&to)[fontCount], const float (&from)[fontCount]) {
  for (int i = 0; i < fontCount; ++i) to[i] = from[i];
}

bool validFont(int font) { return font >= 0 && font < fontCount; }

// The scales the atlas should be baked for, given the text scales.
void wantedBakedScales(float (&wanted)[fontCount]) {
  for (int i = 0; i < fontCount; ++i) wanted[i] = std::fmin(textScales[i], largestBakedScales[i]);
}

}  // namespace

void setFontTextScale(int font, float scale) {
  if (!validFont(font) || !(scale > 0.0f) || !std::isfinite(scale)) return;
  textScales[font] = scale;
  ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
  if (font < fonts.Size) fonts[font]->Scale = scale / bakedScales[font];
}

float fontTextScale(int font) { return validFont(font) ? textScales[font] : 0.0f; }

float fontBakedPixelSize(int font) { return validFont(font) ? tablePixelSizes[font] * bakedScales[font] : 0.0f; }

void addBakedFonts(ImFontAtlas& atlas) {
  wantedBakedScales(bakedScales);
  pendingSeconds = 0.0f;
  for (int i = 0; i < fontCount; ++i) {
    ImFontConfig config;
    if (wholePixelFaces[i]) {
      config.OversampleH = 1;
      config.PixelSnapH = true;
    }
    ImFont* font = atlas.AddFontFromMemoryCompressedTTF(faces[i]->data, faces[i]->size,
                                                        tablePixelSizes[i] * bakedScales[i], &config, faceGlyphs[i]);
    font->Scale = textScales[i] / bakedScales[i];
  }
}

bool rebakeFontsWhenSettled(float secondsSinceLastFrame) {
  float wanted[fontCount];
  wantedBakedScales(wanted);
  if (scalesEqual(wanted, bakedScales)) {
    pendingSeconds = 0.0f;
    return false;
  }
  if (!scalesEqual(wanted, pendingScales)) {
    copyScales(pendingScales, wanted);
    pendingSeconds = 0.0f;
    return false;
  }
  pendingSeconds += secondsSinceLastFrame;
  if (pendingSeconds < settleSeconds) return false;

  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  addBakedFonts(*io.Fonts);
  io.Fonts->Build();
  io.FontDefault = io.Fonts->Fonts[defaultFont];
  return true;
}

