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
// The largest scale each font is baked for: its scale on a 3840 x 2160
// display (the menu's 3840 / 1920; the HUD's 0.8 x 2160 / 720). Such an atlas
// is 4096 x 4096 pixels; on larger displays the fonts are drawn scaled up
// from it, since an atlas baked for them would outgrow what a device takes
// and what a 32-bit process can spare (4096 x 16384 at twice that size).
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
    ImFont* font = atlas.AddFontFromMemoryCompressedTTF(faces[i]->data, faces[i]->size,
                                                        tablePixelSizes[i] * bakedScales[i]);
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

void releaseAtlasColourCopy() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (atlas.TexPixelsRGBA32 == nullptr || atlas.TexID == nullptr) return;
  ImGui::MemFree(atlas.TexPixelsRGBA32);
  atlas.TexPixelsRGBA32 = nullptr;
}
