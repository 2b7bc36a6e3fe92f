// The game locations that windowed mode reads and writes, written out as the
// game build has them, so that the tests hold the add-on to the game's own
// addresses rather than to a copy of either side's constants.
#pragma once

#include <cstdint>
#include <cstring>

namespace windowed_test::game_locations {

// byte: nonzero when the game runs in a window.
constexpr std::uintptr_t windowedFlag = 0x93E84C;
// 32-bit integer: index i of the current resolution.
constexpr std::uintptr_t currentResolutionIndex = 0x90181C;
// The two tables of 32-bit pointers; entry i points to a record that holds the
// 32-bit width at +10 and the 32-bit height at +16.
constexpr std::uintptr_t resolutionPointerTables[] = {0x6C2870, 0x6C2950};
constexpr std::uintptr_t widthOffset = 10;
constexpr std::uintptr_t heightOffset = 16;

// The floats written from the ratio r = width / height, in their order:
// r × 480, 0.0020833334 / r, s = 2 × height × 0.0020833334 / width,
// d = 1 / s at eight places, d + 130 at two and d - 130 at two.
constexpr std::uintptr_t ratioTimes480 = 0x8AE8F8;
constexpr std::uintptr_t reciprocalRatioScaled = 0x8AFA08;
constexpr std::uintptr_t scaleS = 0x8AF9A4;
constexpr std::uintptr_t dSites[] = {0x56FED4, 0x584EF6, 0x599E80, 0x59A127,
                                             0x59A5B2, 0x59A845, 0x5A44CC, 0x894B40};
constexpr std::uintptr_t dPlus130Sites[] = {0x6E70C0, 0x6E70FF};
constexpr std::uintptr_t dMinus130Sites[] = {0x6E70D3, 0x6E70E9};

// The game's per-view routine, whose first 12 bytes the view hooks replace,
// and the 32-bit operand addresses in the view code they redirect.
constexpr std::uintptr_t perViewCode = 0x6CF4EA;
constexpr std::uintptr_t operandSiteOfViewA = 0x6CF568;
constexpr std::uintptr_t operandSiteOfViewB = 0x6CF57A;
constexpr std::uintptr_t operandSiteOfViewC = 0x6CF5DE;
constexpr std::uintptr_t operandSiteOfFixed = 0x6DA8B1;

// byte: cleared by each resize and set to 1 again once the game has reset its
// device.
constexpr std::uintptr_t settledAfterResize = 0x57CAA8;
// byte: set to 1 on every resize.
constexpr std::uintptr_t deviceResetWanted = 0x982C39;

// The record that entry i of resolution table `table` points to.
inline std::uintptr_t currentRecord(int table) {
  std::uint32_t index, record;
  std::memcpy(&index, reinterpret_cast<const void*>(currentResolutionIndex), 4);
  std::memcpy(&record, reinterpret_cast<const void*>(resolutionPointerTables[table] + index * 4), 4);
  return record;
}

struct Resolution {
  std::int32_t width, height;
};
// What that record holds at +10 and +16.
inline Resolution currentResolution(int table) {
  const std::uintptr_t record = currentRecord(table);
  Resolution resolution;
  std::memcpy(&resolution.width, reinterpret_cast<const void*>(record + widthOffset), 4);
  std::memcpy(&resolution.height, reinterpret_cast<const void*>(record + heightOffset), 4);
  return resolution;
}

}  // namespace windowed_test::game_locations
