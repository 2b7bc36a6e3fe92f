// fontpack's streams, decoded by Dear ImGui's own compressed-font loader (built
// with its assertions on) and checked against zlib's Adler-32.

#include "compress.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t headerSize = 16;
constexpr std::size_t trailerSize = 6; // end code and Adler-32

std::uint32_t bigEndian32(const Bytes& b, std::size_t at)
{
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The bytes the library's loader recovers from `stream`: it decompresses into
// the font configuration it adds, and the atlas is never built.
Bytes decodeThroughImGui(const Bytes& stream)
{
    ImFontAtlas atlas;
    atlas.AddFontFromMemoryCompressedTTF(stream.data(), static_cast<int>(stream.size()), 13.0f);
    const ImFontConfig& config = atlas.ConfigData.back();
    const auto* data = static_cast<const std::uint8_t*>(config.FontData);
    return Bytes(data, data + config.FontDataSize);
}

// Header, trailer and, for a non-empty input, the decoded bytes.
void expectRoundTrip(const Bytes& input, const Bytes& stream)
{
    ASSERT_GE(stream.size(), headerSize + trailerSize);
    EXPECT_EQ(bigEndian32(stream, 0), 0x57BC0000u);
    EXPECT_EQ(bigEndian32(stream, 4), 0u);
    EXPECT_EQ(bigEndian32(stream, 8), input.size());
    const std::size_t end = stream.size() - trailerSize;
    EXPECT_EQ(stream[end], 0x05);
    EXPECT_EQ(stream[end + 1], 0xFA);
    const uLong zlibAdler = adler32(adler32(0, nullptr, 0), input.data(), static_cast<uInt>(input.size()));
    EXPECT_EQ(bigEndian32(stream, end + 2), zlibAdler);
    // The loader cannot take an empty font, so an empty stream stops here.
    if (input.empty()) {
        EXPECT_EQ(stream.size(), headerSize + trailerSize);
        return;
    }
    EXPECT_TRUE(decodeThroughImGui(stream) == input) << "decoded bytes differ from the input";
}

Bytes randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<std::uint8_t>(gen());
    return b;
}

// `period` random bytes followed by `length` more that repeat them, so the only
// back reference worth taking lies exactly `period` bytes back.
Bytes repeatAt(std::size_t period, std::size_t length, unsigned seed = 7)
{
    Bytes b = randomBytes(period, seed);
    for (std::size_t i = 0; i < length; ++i) b.push_back(b[i]);
    return b;
}

struct Case {
    std::string name;
    Bytes input;
    std::size_t window;
    std::size_t maxSize;     // the stream must be no longer than this
    std::size_t minSize = 0; // and no shorter than this
};

// Bytes without repeats stay about their own size: literal runs cost 3 bytes of
// token per 65536, and the odd short chance match that splits a run a little more.
std::size_t incompressibleBound(std::size_t n) { return headerSize + trailerSize + n + n / 1000 + 3 * (n / 65536 + 1); }

std::vector<Case> syntheticCases()
{
    const std::size_t w = Fontpack::maxWindow;
    std::vector<Case> cases = {
        {"empty", {}, w, 22},
        {"one byte", {0x41}, w, 24},
        {"three bytes", {1, 2, 3}, w, 26},
        {"four equal bytes", {9, 9, 9, 9}, w, 27},
        {"200000 zero bytes", Bytes(200000, 0), w, 60},
        {"repeated phrase", {}, w, 200},
        {"300000 random bytes", randomBytes(300000, 1), w, incompressibleBound(300000)},
    };
    const std::string phrase = "the quick brown fox jumps over the lazy dog ";
    for (int i = 0; i < 2000; ++i) cases[5].input.insert(cases[5].input.end(), phrase.begin(), phrase.end());

    // A repeat at each distance and length where the token changes form; a
    // found repeat leaves little more than the random part.
    const std::size_t distances[] = {1, 256, 257, 16384, 16385, 0x80000, 0x80001, 0x100000};
    const std::size_t lengths[] = {128, 129, 256, 257, 65536, 65537, 200000};
    for (const std::size_t d : distances) {
        for (const std::size_t n : lengths) {
            cases.push_back({"repeat at distance " + std::to_string(d) + " of length " + std::to_string(n),
                             repeatAt(d, n), w, incompressibleBound(d) + 40});
        }
    }

    // A small window: a repeat exactly at its edge is found, one byte beyond is not.
    cases.push_back({"repeat at the window's edge", repeatAt(4096, 1000), 4096, incompressibleBound(4096) + 10});
    cases.push_back({"repeat beyond the window", repeatAt(4097, 1000), 4096, incompressibleBound(5097), 5097});
    return cases;
}

TEST(FontpackTest, SyntheticInputsRoundTripWithinTheirBounds)
{
    for (const Case& c : syntheticCases()) {
        SCOPED_TRACE(c.name);
        const Bytes stream = Fontpack::compress(c.input.data(), c.input.size(), c.window);
        expectRoundTrip(c.input, stream);
        EXPECT_LE(stream.size(), c.maxSize);
        EXPECT_GE(stream.size(), c.minSize);
        EXPECT_EQ(bigEndian32(stream, 12), c.window);
    }
}

struct Face {
    const char* symbol;
    const char* path;
};

const Face faces[] = {
#include "faces.inc"
};

Bytes readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FontpackTest, FacesRoundTripSmaller)
{
    for (const Face& face : faces) {
        SCOPED_TRACE(face.symbol);
        const Bytes input = readFile(face.path);
        ASSERT_GT(input.size(), 10000u) << face.path;
        const Bytes stream = Fontpack::compress(input.data(), input.size());
        expectRoundTrip(input, stream);
        EXPECT_LT(stream.size(), input.size() * 9 / 10) << "compressed " << input.size() << " to " << stream.size();
    }
}

} // namespace
