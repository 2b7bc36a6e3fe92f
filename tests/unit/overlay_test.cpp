#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "hud/speed_text.h"
#include "imgui.h"
#include "overlay/font_scale.h"
#include "hud/hud_scale.h"
#include "overlay/overlay.h"

namespace {

// Width / 1920 on every 16:9 display; on wider ones the height bounds it.
TEST(FontScaleTest, IsTheSmallerOfWidthAndHeightOverTheMenusOwnSizeWithALowerLimit) {
  struct Case {
    LONG width, height;
    float scale;
  };
  const Case cases[] = {
      {1920, 1080, 1.0f},       {1280, 720, 0.6666667f}, {3840, 2160, 2.0f}, {2560, 1440, 1.3333334f},
      {3440, 1440, 1.3333334f}, {2560, 1080, 1.0f},      {1000, 600, 0.6f},  {1152, 648, 0.6f},
      {1153, 900, 0.6005208f},  {1920, 700, 0.6481481f}, {800, 600, 0.6f},   {0, 0, 0.6f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(menuTextScale(float(c.width), float(c.height)), c.scale) << c.width << " x " << c.height;
}

// Width / 1280 on every 16:9 display; on wider ones the height bounds it.
TEST(HudScaleTest, IsTheSmallerOfWidthAndHeightOverTheHudsOwnSizeWithALowerLimit) {
  struct Case {
    LONG width, height;
    float scale;
  };
  const Case cases[] = {
      {1280, 720, 1.0f},   {1920, 1080, 1.5f}, {2560, 1440, 2.0f}, {3840, 2160, 3.0f},
      {3440, 1440, 2.0f},  {5120, 1440, 2.0f}, {1920, 720, 1.0f},  {800, 600, 0.625f},
      {1024, 768, 0.8f},   {700, 720, 0.6f},   {1280, 300, 0.6f},  {0, 0, 0.6f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(hudScaleForDisplay(float(c.width), float(c.height)), c.scale) << c.width << " x " << c.height;
}

// The atlas is baked anew only once the text scales have held still for a
// quarter of a second: a window dragged through many sizes bakes once, at the
// size it stops at.
class FontBakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    setAllScales(1.0f);
    addBakedFonts(*ImGui::GetIO().Fonts);
    ImGui::GetIO().Fonts->Build();
  }
  void TearDown() override { ImGui::DestroyContext(); }

  static void setAllScales(float scale) {
    for (int font = 0; font < 5; ++font) setFontTextScale(font, scale);
  }
  // Frames of `seconds` each at `scale`; how many of them baked the atlas.
  static int framesAt(float scale, int frames, float seconds) {
    int bakes = 0;
    for (int i = 0; i < frames; ++i) {
      setAllScales(scale);
      if (rebakeFontsWhenSettled(seconds)) ++bakes;
    }
    return bakes;
  }
};

TEST_F(FontBakeTest, ADragBakesOnceAtTheSizeItStopsAt) {
  ImGuiIO& io = ImGui::GetIO();
  EXPECT_EQ(framesAt(1.0f, 30, 0.1f), 0) << "nothing changed";

  // Every frame of the drag asks for another size, up to 1.6 (3072 wide).
  int bakes = 0;
  float scale = 1.0f;
  for (int frame = 0; frame < 30; ++frame) bakes += framesAt(scale += 0.02f, 1, 0.1f);
  EXPECT_EQ(bakes, 0) << "baked during the drag";
  EXPECT_FLOAT_EQ(fontBakedPixelSize(defaultFont), 21.0f);
  // Meanwhile the fonts are drawn at the asked size from the old bake.
  EXPECT_FLOAT_EQ(io.Fonts->Fonts[defaultFont]->Scale, scale);

  // Two frames (0.2 s) at the last size are not yet enough; the third is.
  EXPECT_EQ(framesAt(scale, 2, 0.1f), 0);
  EXPECT_EQ(framesAt(scale, 1, 0.1f), 1);
  EXPECT_EQ(framesAt(scale, 20, 0.1f), 0) << "baked again for the same size";

  const float tableSizes[5] = {21.0f, 64.0f, 64.0f, 22.0f, 100.0f};
  for (int font = 0; font < 5; ++font) {
    EXPECT_FLOAT_EQ(fontBakedPixelSize(font), scale * tableSizes[font]) << "font " << font;
    EXPECT_FLOAT_EQ(io.Fonts->Fonts[font]->FontSize, scale * tableSizes[font]) << "font " << font;
    // The text's drawn size is the same as before the bake.
    EXPECT_FLOAT_EQ(io.Fonts->Fonts[font]->FontSize * io.Fonts->Fonts[font]->Scale, scale * tableSizes[font]);
  }
  EXPECT_EQ(io.FontDefault, io.Fonts->Fonts[defaultFont]);
  EXPECT_TRUE(io.Fonts->IsBuilt());
}

// Past a 3840 x 2160 display the atlas stays baked for that display (4096 x
// 4096 pixels) and the fonts are drawn scaled up from it.
TEST_F(FontBakeTest, LargerDisplaysDrawFromTheBakeOfA4kDisplay) {
  ImGuiIO& io = ImGui::GetIO();
  const float largestBakes[5] = {2.0f * 21.0f, 2.0f * 64.0f, 2.0f * 64.0f, 2.4f * 22.0f, 2.4f * 100.0f};
  const float tableSizes[5] = {21.0f, 64.0f, 64.0f, 22.0f, 100.0f};
  for (float scale : {4.0f, 3.0f}) {
    EXPECT_EQ(framesAt(scale, 10, 0.1f), scale == 4.0f ? 1 : 0) << scale << ": one bake for the largest size";
    for (int font = 0; font < 5; ++font) {
      EXPECT_FLOAT_EQ(io.Fonts->Fonts[font]->FontSize, largestBakes[font]) << scale << ", font " << font;
      EXPECT_FLOAT_EQ(io.Fonts->Fonts[font]->FontSize * io.Fonts->Fonts[font]->Scale, scale * tableSizes[font])
          << scale << ", font " << font;
    }
    EXPECT_LE(io.Fonts->TexWidth, 4096) << scale;
    EXPECT_LE(io.Fonts->TexHeight, 4096) << scale;
  }
}

// Every character the menu, its title and the HUD draw has a glyph of its own
// in the face that draws it: none falls back to the face's stand-in.
TEST_F(FontBakeTest, EachFaceHasAGlyphForEveryCharacterItsUsersDraw) {
  struct Case {
    std::string what;
    int font;
    std::vector<unsigned> characters;
  };
  const auto charactersOf = [](const std::string& text) { return std::vector<unsigned>(text.begin(), text.end()); };
  std::vector<unsigned> printableLatin;  // labels, values and preset names
  for (unsigned c = 0x20; c <= 0x7E; ++c) printableLatin.push_back(c);
  for (unsigned c = 0xA0; c <= 0xFF; ++c) printableLatin.push_back(c);
  std::vector<Case> cases = {
      {"the menu's text", defaultFont, printableLatin},
      {"the title's first word", titleMediumFont, charactersOf("Vellmar")},
      {"the title's second word", titleBoldFont, charactersOf("Ed")},
  };
  for (const char* unit : {"KMH", "MPH", "MPS"}) cases.push_back({unit, hudSmallFont, charactersOf(unit)});
  // The speed as the HUD writes it, with and without its leading zeros.
  const float speeds[] = {0.0f, 7.4f, 88.5f, 123.6f, 999.5f, 16777216.0f, 1e30f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (float speed : speeds) {
    char padded[Extensions::InGameMenu::speedTextCapacity], value[Extensions::InGameMenu::speedTextCapacity];
    Extensions::InGameMenu::formatSpeed(speed, padded, value);
    cases.push_back({std::string("speed ") + padded, hudLargeFont, charactersOf(padded)});
    cases.push_back({std::string("speed ") + value, hudLargeFont, charactersOf(value)});
  }

  const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
  for (const Case& c : cases) {
    for (unsigned character : c.characters) {
      EXPECT_NE(fonts[c.font]->FindGlyphNoFallback(ImWchar(character)), nullptr)
          << c.what << ": no glyph for U+" << std::hex << character << " in font " << std::dec << c.font;
    }
  }
}

// Baked for a 3840 x 2160 display, the atlas holds the glyphs its faces draw
// and no others: it is a fraction of the 4096 x 4096 pixels that the faces'
// whole default range takes at those sizes.
TEST_F(FontBakeTest, TheAtlasOfA4kDisplayHoldsOnlyTheGlyphsItsFacesDraw) {
  const float scales[5] = {2.0f, 2.0f, 2.0f, 2.4f, 2.4f};
  int bakes = 0;
  for (int frame = 0; frame < 10; ++frame) {
    for (int font = 0; font < 5; ++font) setFontTextScale(font, scales[font]);
    if (rebakeFontsWhenSettled(0.1f)) ++bakes;
  }
  ASSERT_EQ(bakes, 1);
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ASSERT_FLOAT_EQ(atlas.Fonts[hudLargeFont]->FontSize, 240.0f);
  EXPECT_LE(std::int64_t(atlas.TexWidth) * atlas.TexHeight, 2048 * 2048)
      << atlas.TexWidth << " x " << atlas.TexHeight;
}

TEST_F(FontBakeTest, ScalesThatAreNoPositiveNumbersAreIgnored) {
  for (float scale : {0.0f, -1.0f, NAN, INFINITY}) {
    setFontTextScale(defaultFont, scale);
    EXPECT_FLOAT_EQ(fontTextScale(defaultFont), 1.0f) << scale;
  }
  EXPECT_EQ(framesAt(1.0f, 10, 0.1f), 0);
}

}  // namespace
