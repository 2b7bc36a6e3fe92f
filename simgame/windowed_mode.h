// The game's display data: whether it runs in a window, its resolution
// tables, the values it derives from the 4:3 picture it was drawn for, its
// per-view aspect routine, and the byte that asks it to reset its device at
// the current resolution.
//
// [SECTION] Memory map (the game's addresses and records)
// [SECTION] Set-up (part of setUp(), and when the game thread starts)
// [SECTION] Device reset (the frame loop)
#pragma once

#include <cstddef>
#include <cstdint>

namespace simgame::memory {

// --- [SECTION] Memory map ----------------------------------------------------
// 32-bit integer: index of the current resolution in both tables.
constexpr std::uintptr_t resolutionIndex = 0x90181C;
// Tables of pointers to resolution records; the device uses the first.
constexpr std::uintptr_t resolutionTables[] = {0x6C2870, 0x6C2950};
constexpr int resolutionCount = 6;
// The entry the game was configured to start with (its size is the client
// size the game starts with).
constexpr int startResolution = 3;
// The records the tables point to: one block per table, in the game's data.
constexpr std::uintptr_t resolutionRecords[] = {0x8B4000, 0x8B4100};
constexpr std::uintptr_t resolutionRecordStride = 0x20;

// A resolution record, as far as its size goes.
struct __attribute__((packed)) ResolutionRecord {
  std::uint8_t unknown00[10];
  std::int32_t width;
  std::uint8_t unknown0E[2];
  std::int32_t height;
};
static_assert(offsetof(ResolutionRecord, width) == 10);
static_assert(offsetof(ResolutionRecord, height) == 16);
static_assert(sizeof(ResolutionRecord) <= resolutionRecordStride);

// Floats the game derives from its ratio r = 4:3, with the values it ships:
// r × 480 (640),
constexpr std::uintptr_t pictureWidthAt480 = 0x8AE8F8;
// 0.0020833334 / r (0.0015625),
constexpr std::uintptr_t unitPerRatio = 0x8AFA08;
// s = 2 × height / (480 × width) (0.003125),
constexpr std::uintptr_t horizontalScale = 0x8AF9A4;
// d = 1 / s (320): operands in code, and one float in constant data,
constexpr std::uintptr_t halfWidthSites[] = {0x56FED4, 0x584EF6, 0x599E80, 0x59A127,
                                             0x59A5B2, 0x59A845, 0x5A44CC, 0x894B40};
// d + 130 (450) and d - 130 (190), operands in code.
constexpr std::uintptr_t halfWidthPlusMarginSites[] = {0x6E70C0, 0x6E70FF};
constexpr std::uintptr_t halfWidthMinusMarginSites[] = {0x6E70D3, 0x6E70E9};
constexpr float shippedPictureWidthAt480 = 640.0f;
constexpr float shippedUnitPerRatio = 0.0015625f;
constexpr float shippedHorizontalScale = 0.003125f;
constexpr float shippedHalfWidth = 320.0f;
constexpr float shippedHalfWidthPlusMargin = 450.0f;
constexpr float shippedHalfWidthMinusMargin = 190.0f;

// Byte in code, 1 as shipped.
constexpr std::uintptr_t sizeChangeByte = 0x57CAA8;
// Byte: when the game finds it 1 it clears it and resets its device at the
// current resolution of the first table.
constexpr std::uintptr_t resetRequestByte = 0x982C39;

// float viewAspect(view in ECX): the per-view routine. It returns the view's
// aspect factor in st(0) (0.75 as shipped) and the view in EAX, and compares
// ECX with 1 before it returns. Its first 12 bytes:
//   mov eax, ecx / fld dword ptr [viewAspectConstant] / cmp ecx, 1 / nop
// then ret at viewRoutine + 12.
constexpr std::uintptr_t viewRoutine = 0x6CF4EA;
constexpr std::size_t viewRoutineReplaceable = 12;
// Later instructions of the game's view code, which the simulation never
// runs: each reads a float (or, at the last, a 32-bit value) through a
// memory operand at the second address.
//   fmul dword ptr [viewOperandAConstant]  at 0x6CF566, operand 0x6CF568
//   fmul dword ptr [viewOperandBConstant]  at 0x6CF578, operand 0x6CF57A
//   fmul dword ptr [viewOperandCConstant]  at 0x6CF5DC, operand 0x6CF5DE
//   mov eax, dword ptr [fixedConstant]      at 0x6DA8B0, operand 0x6DA8B1
constexpr std::uintptr_t viewOperandASite = 0x6CF568;
constexpr std::uintptr_t viewOperandBSite = 0x6CF57A;
constexpr std::uintptr_t viewOperandCSite = 0x6CF5DE;
constexpr std::uintptr_t fixedOperandSite = 0x6DA8B1;
// The game's own constants those operands point to as shipped.
constexpr std::uintptr_t viewAspectConstant = 0x6CF610;    // float 0.75
constexpr std::uintptr_t viewOperandAConstant = 0x6CF614;  // float 1.0
constexpr std::uintptr_t viewOperandBConstant = 0x6CF618;  // float 0.5
constexpr std::uintptr_t viewOperandCConstant = 0x6CF61C;  // float 1.0
constexpr std::uintptr_t fixedConstant = 0x6CF620;         // 32-bit 0x2010

// --- [SECTION] Set-up --------------------------------------------------------
// Writes the tables, records, shipped values and the view code; part of
// setUp().
void placeWindowedMode();
// When the game thread starts: the windowed flag (0 for full screen), the
// current resolution index, and the client size into that entry's records.
void configureDisplay(bool fullScreen, int clientWidth, int clientHeight);

// --- [SECTION] Device reset --------------------------------------------------
// When the reset request byte is set: clears it and gives the current
// resolution of the first table; false otherwise.
bool takeResetRequest(int& width, int& height);

}  // namespace simgame::memory
