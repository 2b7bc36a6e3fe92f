// The game's display data (windowed_mode.h).
#include "windowed_mode.h"

#include <cstring>

#include "game_memory.h"

namespace simgame::memory {
namespace {

struct Resolution {
  std::int32_t width;
  std::int32_t height;
};
// The game's list of display modes, the same in both tables.
constexpr Resolution shippedResolutions[resolutionCount] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200},
};

ResolutionRecord& record(int table, int entry) {
  return at<ResolutionRecord>(resolutionRecords[table] + std::uintptr_t(entry) * resolutionRecordStride);
}

// A float operand inside code, which need not be aligned.
void writeFloat(std::uintptr_t address, float value) { std::memcpy(reinterpret_cast<void*>(address), &value, 4); }

void writeWord(std::uintptr_t address, std::uint32_t value) { std::memcpy(reinterpret_cast<void*>(address), &value, 4); }

template <std::size_t n>
void writeFloats(const std::uintptr_t (&sites)[n], float value) {
  for (std::uintptr_t site : sites) writeFloat(site, value);
}

// [SECTION] Game data

void placeResolutionTables() {
  for (int table = 0; table < 2; ++table) {
    for (int entry = 0; entry < resolutionCount; ++entry) {
      ResolutionRecord& mode = record(table, entry);
      mode = {};
      mode.width = shippedResolutions[entry].width;
      mode.height = shippedResolutions[entry].height;
      writeWord(resolutionTables[table] + std::uintptr_t(entry) * 4, std::uint32_t(reinterpret_cast<std::uintptr_t>(&mode)));
    }
  }
  at<std::int32_t>(resolutionIndex) = startResolution;
}

void placeShippedValues() {
  writeFloat(pictureWidthAt480, shippedPictureWidthAt480);
  writeFloat(unitPerRatio, shippedUnitPerRatio);
  writeFloat(horizontalScale, shippedHorizontalScale);
  writeFloats(halfWidthSites, shippedHalfWidth);
  writeFloats(halfWidthPlusMarginSites, shippedHalfWidthPlusMargin);
  writeFloats(halfWidthMinusMarginSites, shippedHalfWidthMinusMargin);
  at<std::uint8_t>(sizeChangeByte) = 1;
  at<std::uint8_t>(resetRequestByte) = 0;
}

// [SECTION] Game routines

// Little-endian bytes of a 32-bit operand, for instruction encodings.
constexpr std::uint8_t byte0(std::uintptr_t v) { return std::uint8_t(v); }
constexpr std::uint8_t byte1(std::uintptr_t v) { return std::uint8_t(v >> 8); }
constexpr std::uint8_t byte2(std::uintptr_t v) { return std::uint8_t(v >> 16); }
constexpr std::uint8_t byte3(std::uintptr_t v) { return std::uint8_t(v >> 24); }

// 0x6CF4EA viewAspect(view in ECX): st(0) = 0.75, EAX = view, flags of cmp ecx, 1.
void placeViewRoutine() {
  const std::uint8_t code[] = {
      0x8B, 0xC1,  // mov eax, ecx
      0xD9, 0x05, byte0(viewAspectConstant), byte1(viewAspectConstant),  // fld dword ptr [viewAspectConstant]
      byte2(viewAspectConstant), byte3(viewAspectConstant),
      0x83, 0xF9, 0x01,  // cmp ecx, 1
      0x90,              // nop
      0xC3,              // ret
  };
  static_assert(sizeof(code) == viewRoutineReplaceable + 1);
  writeCode(viewRoutine, code);
  writeFloat(viewAspectConstant, 0.75f);
}

// An instruction of two opcode bytes whose 32-bit memory operand starts at
// `operandSite`.
void placeOperandInstruction(std::uintptr_t operandSite, std::uint8_t opcode, std::uint8_t modrm,
                             std::uintptr_t target) {
  const std::uint8_t code[] = {opcode, modrm, byte0(target), byte1(target), byte2(target), byte3(target)};
  writeCode(operandSite - 2, code);
}

void placeViewOperands() {
  writeFloat(viewOperandAConstant, 1.0f);
  writeFloat(viewOperandBConstant, 0.5f);
  writeFloat(viewOperandCConstant, 1.0f);
  writeWord(fixedConstant, 0x2010);
  placeOperandInstruction(viewOperandASite, 0xD8, 0x0D, viewOperandAConstant);  // fmul dword ptr [A]
  placeOperandInstruction(viewOperandBSite, 0xD8, 0x0D, viewOperandBConstant);  // fmul dword ptr [B]
  placeOperandInstruction(viewOperandCSite, 0xD8, 0x0D, viewOperandCConstant);  // fmul dword ptr [C]
  const std::uint8_t load[] = {0xA1, byte0(fixedConstant), byte1(fixedConstant),  // mov eax, [fixedConstant]
                               byte2(fixedConstant), byte3(fixedConstant)};
  writeCode(fixedOperandSite - 1, load);
}

}  // namespace

void placeWindowedMode() {
  placeResolutionTables();
  placeShippedValues();
  placeViewRoutine();
  placeViewOperands();
}

void configureDisplay(bool fullScreen, int clientWidth, int clientHeight) {
  at<std::uint8_t>(windowedFlag) = fullScreen ? 0 : 1;
  at<std::int32_t>(resolutionIndex) = startResolution;
  for (int table = 0; table < 2; ++table) {
    record(table, startResolution).width = clientWidth;
    record(table, startResolution).height = clientHeight;
  }
}

bool takeResetRequest(int& width, int& height) {
  if (at<volatile std::uint8_t>(resetRequestByte) == 0) return false;
  at<volatile std::uint8_t>(resetRequestByte) = 0;
  const auto* mode = reinterpret_cast<const ResolutionRecord*>(
      at<std::uint32_t>(resolutionTables[0] + std::uintptr_t(at<std::int32_t>(resolutionIndex)) * 4));
  width = mode->width;
  height = mode->height;
  return true;
}

}  // namespace simgame::memory
