// fontpack: a hash-chain LZ compressor that writes the stream Dear ImGui's
// compressed-font loader decodes.
//
// Index of this file:
// [SECTION] Tokens
// [SECTION] Match finder
// [SECTION] Compressor
// [SECTION] Adler-32

#include "compress.h"

#include <algorithm>

namespace Fontpack {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Tokens
//-----------------------------------------------------------------------------
// A token's first byte says what it is; d is the distance back (1 = the byte
// just written), n a count. The decoder copies a back reference one byte at a
// time, so a reference may overlap the bytes it produces (runs).
//   0x80-0xFF  d:8       n = b0-0x7F       back reference, n 1..128, d 1..256
//   0x40-0x7F  d:14 n:8                    back reference, n 1..256, d 1..16384
//   0x20-0x3F                              b0-0x1F literal bytes follow (1..32)
//   0x18-0x1F  d:19 n:8                    back reference, n 1..256, d 1..524288
//   0x10-0x17  d:19 n:16                   back reference, n 1..65536, d 1..524288
//   0x08-0x0F  n:11                        literal run of 1..2048 bytes
//   0x07       n:16                        literal run of 1..65536 bytes
//   0x06       d:24 n:8                    back reference, n 1..256, d 1..16M
//   0x04       d:24 n:16                   back reference, n 1..65536, d 1..16M
// Every field stores its value minus one, after the opcode bits.

constexpr std::uint32_t signature = 0x57BC0000;
constexpr std::size_t maxMatchLength = 65536;
constexpr std::size_t maxLiteralRun = 65536;

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out(out) {}

    void put8(std::uint32_t v) { out.push_back(static_cast<std::uint8_t>(v)); }
    void put16(std::uint32_t v) { put8(v >> 8); put8(v); }
    void put24(std::uint32_t v) { put8(v >> 16); put16(v); }
    void put32(std::uint32_t v) { put16(v >> 16); put16(v); }
    void putBytes(const std::uint8_t* data, std::size_t n) { out.insert(out.end(), data, data + n); }

private:
    std::vector<std::uint8_t>& out;
};

// Bytes the token for a back reference of `length` at `distance` takes.
std::size_t matchCost(std::size_t distance, std::size_t length)
{
    if (length <= 128 && distance <= 256) return 2;
    if (length <= 256 && distance <= 0x4000) return 3;
    if (length <= 256 && distance <= 0x80000) return 4;
    if (distance <= 0x80000) return 5;
    if (length <= 256) return 5;
    return 6;
}

// One back reference; 1 <= length <= maxMatchLength, 1 <= distance <= maxWindow.
void putMatch(Writer& w, std::uint32_t distance, std::uint32_t length)
{
    const std::uint32_t d = distance - 1, n = length - 1;
    if (length <= 128 && distance <= 256) {
        w.put8(0x80 + n);
        w.put8(d);
    } else if (length <= 256 && distance <= 0x4000) {
        w.put16(0x4000 + d);
        w.put8(n);
    } else if (length <= 256 && distance <= 0x80000) {
        w.put24(0x180000 + d);
        w.put8(n);
    } else if (distance <= 0x80000) {
        w.put24(0x100000 + d);
        w.put16(n);
    } else if (length <= 256) {
        w.put8(0x06);
        w.put24(d);
        w.put8(n);
    } else {
        w.put8(0x04);
        w.put24(d);
        w.put16(n);
    }
}

// Any number of literal bytes, as runs of at most maxLiteralRun.
void putLiterals(Writer& w, const std::uint8_t* data, std::size_t count)
{
    while (count > 0) {
        const std::size_t run = std::min(count, maxLiteralRun);
        const std::uint32_t n = static_cast<std::uint32_t>(run - 1);
        if (run <= 32) {
            w.put8(0x20 + n);
        } else if (run <= 2048) {
            w.put16(0x0800 + n);
        } else {
            w.put8(0x07);
            w.put16(n);
        }
        w.putBytes(data, run);
        data += run;
        count -= run;
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Match finder
//-----------------------------------------------------------------------------
// Positions are chained by a hash of their first three bytes; a search walks
// the chain from the nearest position back, at most maxChainSteps links and
// never farther than the window.

struct Match {
    std::size_t distance = 0;
    std::size_t length = 0;
    long saving = 0; // bytes saved against sending the same bytes as literals
};

class MatchFinder {
public:
    MatchFinder(const std::uint8_t* data, std::size_t size, std::size_t window)
        : data(data), size(size), window(window), head(std::size_t{1} << hashBits, none), prev(size, none)
    {
    }

    // Makes `pos` findable by later searches.
    void insert(std::size_t pos)
    {
        if (pos + minMatch > size) return;
        std::uint32_t& first = head[hash(pos)];
        prev[pos] = first;
        first = static_cast<std::uint32_t>(pos);
    }

    // The back reference that saves most at `pos`, among inserted positions.
    Match find(std::size_t pos) const
    {
        Match best;
        if (pos + minMatch > size) return best;
        const std::size_t longest = std::min(maxMatchLength, size - pos);
        int steps = maxChainSteps;
        for (std::uint32_t cand = head[hash(pos)]; cand != none && steps-- > 0; cand = prev[cand]) {
            const std::size_t distance = pos - cand;
            if (distance > window) break;
            const std::size_t length = matchLength(cand, pos, longest);
            if (length < minMatch) continue;
            const long saving = static_cast<long>(length) - static_cast<long>(matchCost(distance, length));
            if (saving > best.saving) best = {distance, length, saving};
            // Candidates further down the chain are farther away, so they
            // cost at least as much and can be no longer.
            if (length == longest) break;
        }
        return best;
    }

private:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    static constexpr int hashBits = 16;
    static constexpr std::size_t minMatch = 3;
    static constexpr int maxChainSteps = 256;

    std::uint32_t hash(std::size_t pos) const
    {
        const std::uint32_t v = (std::uint32_t{data[pos]} << 16) | (std::uint32_t{data[pos + 1]} << 8) | data[pos + 2];
        return (v * 2654435761u) >> (32 - hashBits);
    }

    std::size_t matchLength(std::size_t from, std::size_t pos, std::size_t longest) const
    {
        std::size_t n = 0;
        while (n < longest && data[from + n] == data[pos + n]) ++n;
        return n;
    }

    const std::uint8_t* data;
    std::size_t size;
    std::size_t window;
    std::vector<std::uint32_t> head;
    std::vector<std::uint32_t> prev;
};

} // namespace

//-----------------------------------------------------------------------------
// [SECTION] Compressor
//-----------------------------------------------------------------------------
// Greedy parse with one step of lazy evaluation: a match is taken unless the
// match starting one byte later saves more.

std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size, std::size_t window)
{
    window = std::clamp<std::size_t>(window, 1, maxWindow);
    std::vector<std::uint8_t> out;
    out.reserve(size / 2 + 64);
    Writer w(out);

    w.put32(signature);
    w.put32(0);
    w.put32(static_cast<std::uint32_t>(size));
    w.put32(static_cast<std::uint32_t>(window));

    MatchFinder finder(data, size, window);
    std::size_t pos = 0, literalStart = 0;
    while (pos < size) {
        const Match match = finder.find(pos);
        finder.insert(pos);
        if (match.saving <= 0 || finder.find(pos + 1).saving > match.saving) {
            ++pos;
            continue;
        }
        putLiterals(w, data + literalStart, pos - literalStart);
        putMatch(w, static_cast<std::uint32_t>(match.distance), static_cast<std::uint32_t>(match.length));
        for (std::size_t k = 1; k < match.length; ++k) finder.insert(pos + k);
        pos += match.length;
        literalStart = pos;
    }
    putLiterals(w, data + literalStart, size - literalStart);

    w.put16(0x05FA);
    w.put32(adler32(data, size));
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Adler-32
//-----------------------------------------------------------------------------

std::uint32_t adler32(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint32_t modulus = 65521;
    // The largest block whose sums cannot overflow 32 bits before reduction.
    constexpr std::size_t block = 5552;
    std::uint32_t s1 = 1, s2 = 0;
    while (size > 0) {
        const std::size_t n = std::min(size, block);
        for (std::size_t i = 0; i < n; ++i) {
            s1 += data[i];
            s2 += s1;
        }
        s1 %= modulus;
        s2 %= modulus;
        data += n;
        size -= n;
    }
    return (s2 << 16) | s1;
}

} // namespace Fontpack
