// fontpack: the compressed-font stream that Dear ImGui's
// AddFontFromMemoryCompressedTTF reads.
//
// Stream layout (every multi-byte number big-endian):
//   0x57 0xBC 0x00 0x00   signature
//   0x00000000            high word of the length (always zero)
//   length                decompressed size in bytes
//   window                how far back the matcher looked (not read by the loader)
//   tokens...             literal runs and back references, see compress.cpp
//   0x05 0xFA             end code
//   adler32               Adler-32 of the decompressed bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fontpack {

// The farthest back reference the stream can encode (a 24-bit distance).
constexpr std::size_t maxWindow = std::size_t{1} << 24;

// Largest input the stream can describe: its length field is 32 bits wide.
constexpr std::size_t maxInputSize = 0xFFFFFFFFu;

// Compresses `size` bytes at `data` (which may be null when `size` is 0).
// `window` bounds the distance of back references; it is clamped to
// 1..maxWindow. `size` must not exceed maxInputSize.
std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size,
                                   std::size_t window = maxWindow);

// Adler-32 (as zlib defines it) of `size` bytes at `data`.
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);

} // namespace Fontpack
