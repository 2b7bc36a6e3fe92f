// The embedded faces: each compressed blob, loaded through the atlas' compressed
// loader, gives the same glyphs as the face's file loaded as it is, and each
// face draws the characters its users print.

#include "overlay/fonts/fonts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <string>

// The faces' files, embedded unchanged by the test build (faces.cmake).
extern const unsigned char robotoMediumRaw[];
extern const int robotoMediumRawSize;
extern const unsigned char cooperHewittMediumRaw[];
extern const int cooperHewittMediumRawSize;
extern const unsigned char cooperHewittBoldRaw[];
extern const int cooperHewittBoldRawSize;
extern const unsigned char numericDisplayRaw[];
extern const int numericDisplayRawSize;

namespace {

// The overlay's atlas, in its order: the blob, the same face's file, the pixel
// size, and characters the font must draw.
struct Face {
    const char* name;
    const Fonts::CompressedFont* compressed;
    const unsigned char* raw;
    const int* rawSize;
    float pixelSize;
    const char16_t* drawn;
};

const Face faces[] = {
    {"Roboto Medium 21 px", &Fonts::robotoMedium, robotoMediumRaw, &robotoMediumRawSize, 21.0f,
     u"AMWagjy019?%\u00E9\u00DF"}, // and é, ß from Latin-1
    {"Cooper Hewitt Medium 64 px", &Fonts::cooperHewittMedium, cooperHewittMediumRaw, &cooperHewittMediumRawSize,
     64.0f, u"VellmarEd"},
    {"Cooper Hewitt Bold 64 px", &Fonts::cooperHewittBold, cooperHewittBoldRaw, &cooperHewittBoldRawSize, 64.0f,
     u"VellmarEd"},
    // The HUD's speed, its leading zeros and its unit letters.
    {"numeric display 22 px", &Fonts::numericDisplay, numericDisplayRaw, &numericDisplayRawSize, 22.0f,
     u"0123456789KMHPS"},
    {"numeric display 100 px", &Fonts::numericDisplay, numericDisplayRaw, &numericDisplayRawSize, 100.0f,
     u"0123456789KMHPS"},
};
constexpr int faceCount = static_cast<int>(sizeof faces / sizeof faces[0]);

// Two atlases built like the overlay's, no configuration and no glyph
// ranges: one from the embedded blobs, one from the files as they are.
class FontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImFontConfig borrowed;
        borrowed.FontDataOwnedByAtlas = false; // the files' bytes are static
        for (const Face& face : faces) {
            fromBlob.AddFontFromMemoryCompressedTTF(face.compressed->data, face.compressed->size, face.pixelSize);
            fromFile.AddFontFromMemoryTTF(const_cast<unsigned char*>(face.raw), *face.rawSize, face.pixelSize,
                                          &borrowed);
        }
        ASSERT_TRUE(fromBlob.Build());
        ASSERT_TRUE(fromFile.Build());
        ASSERT_EQ(fromBlob.Fonts.Size, faceCount);
        ASSERT_EQ(fromFile.Fonts.Size, faceCount);
        fromBlob.GetTexDataAsAlpha8(&blobPixels, &blobWidth, &blobHeight);
        fromFile.GetTexDataAsAlpha8(&filePixels, &fileWidth, &fileHeight);
    }

    ImFontAtlas fromBlob, fromFile;
    unsigned char *blobPixels = nullptr, *filePixels = nullptr;
    int blobWidth = 0, blobHeight = 0, fileWidth = 0, fileHeight = 0;
};

std::string codePointName(unsigned int c)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", c);
    return name;
}

// A glyph's coverage as the atlas rasterised it, row by row.
std::string glyphAlpha(const ImFontGlyph& g, const unsigned char* pixels, int width, int height)
{
    const int x0 = static_cast<int>(g.U0 * width + 0.5f), x1 = static_cast<int>(g.U1 * width + 0.5f);
    const int y0 = static_cast<int>(g.V0 * height + 0.5f), y1 = static_cast<int>(g.V1 * height + 0.5f);
    std::string alpha;
    for (int y = y0; y < y1; ++y) alpha.append(reinterpret_cast<const char*>(pixels + y * width + x0), x1 - x0);
    return alpha;
}

TEST_F(FontsTest, BlobsGiveTheGlyphsOfTheirFiles)
{
    for (int i = 0; i < faceCount; ++i) {
        SCOPED_TRACE(faces[i].name);
        const ImFont& blob = *fromBlob.Fonts[i];
        const ImFont& file = *fromFile.Fonts[i];
        EXPECT_LT(faces[i].compressed->size, *faces[i].rawSize * 9 / 10) << "the blob is not compressed";
        EXPECT_EQ(blob.FontSize, faces[i].pixelSize);
        EXPECT_EQ(blob.Ascent, file.Ascent);
        EXPECT_EQ(blob.Descent, file.Descent);
        EXPECT_EQ(blob.FallbackAdvanceX, file.FallbackAdvanceX);
        ASSERT_EQ(blob.Glyphs.Size, file.Glyphs.Size);
        for (int g = 0; g < blob.Glyphs.Size; ++g) {
            const ImFontGlyph &a = blob.Glyphs[g], &b = file.Glyphs[g];
            SCOPED_TRACE("glyph " + codePointName(a.Codepoint));
            EXPECT_EQ(a.Codepoint, b.Codepoint);
            EXPECT_EQ(a.Visible, b.Visible);
            EXPECT_EQ(a.AdvanceX, b.AdvanceX);
            EXPECT_EQ(a.X0, b.X0);
            EXPECT_EQ(a.Y0, b.Y0);
            EXPECT_EQ(a.X1, b.X1);
            EXPECT_EQ(a.Y1, b.Y1);
        }
    }
}

TEST_F(FontsTest, FacesDrawTheirUsersCharactersAsTheirFilesDo)
{
    for (int i = 0; i < faceCount; ++i) {
        const ImFont& blob = *fromBlob.Fonts[i];
        const ImFont& file = *fromFile.Fonts[i];
        for (const char16_t* c = faces[i].drawn; *c != 0; ++c) {
            SCOPED_TRACE(std::string(faces[i].name) + ", " + codePointName(*c));
            const ImFontGlyph* a = blob.FindGlyphNoFallback(static_cast<ImWchar>(*c));
            const ImFontGlyph* b = file.FindGlyphNoFallback(static_cast<ImWchar>(*c));
            ASSERT_NE(a, nullptr) << "the face has no such glyph";
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(a->Visible);
            const std::string alpha = glyphAlpha(*a, blobPixels, blobWidth, blobHeight);
            EXPECT_NE(alpha.find_first_not_of('\0'), std::string::npos) << "the glyph is blank";
            EXPECT_TRUE(alpha == glyphAlpha(*b, filePixels, fileWidth, fileHeight)) << "the glyphs' pixels differ";
        }
    }
}

} // namespace
