// The game's display data (windowed_mode.h).
#include "windowed_mode.h"

#include <cstring>
#include <iterator>

#include "game_memory.h"

namespace simgame::memory {
namespace {

// Fills the game's display data at its fixed addresses and later reads it back for device resets.
// placeWindowedMode writes the mode lists, the virtual screen values and the view code;
// configureDisplay then puts the client size into the start mode. During the frame loop
// takeResetRequest polls the request byte and follows the first list's pointer to the current
// mode. Values that may sit unaligned inside code go through writeUnaligned and readUnaligned.
struct Size {
  std::int32_t across;
  std::int32_t down;
};
// The game's display modes, the same in both lists.
constexpr Size shippedModes[displayModeCount] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200},
};

DisplayMode& modeBlock(int list, int mode) {
  // Blocks of a list lie back to back, 0x20 bytes each: list 1, mode 3 is at 0x8B4100 + 0x60 =
  // 0x8B4160. Six blocks take 0xC0 bytes, so the first run ends before the second begins.
  return at<DisplayMode>(displayModeBlocks[list] + std::uintptr_t(mode) * sizeof(DisplayMode));
}

// A 32-bit value inside code or data, which need not be aligned.
template <typename T>
void writeUnaligned(std::uintptr_t address, T value) {
  // The copy below is fixed at 4 bytes, so a double or a 16-bit value must not compile.
  static_assert(sizeof(T) == 4);
  std::memcpy(reinterpret_cast<void*>(address), &value, 4);
}

std::uint32_t readUnaligned(std::uintptr_t address) {
  std::uint32_t value;
  std::memcpy(&value, reinterpret_cast<const void*>(address), 4);
  return value;
}

template <std::size_t n>
void writeFloats(const std::uintptr_t (&sites)[n], float value) {
  for (std::uintptr_t site : sites) writeUnaligned(site, value);
}

// [SECTION] Game data

void placeDisplayModes() {
  for (int list = 0; list < 2; ++list) {
    for (int mode = 0; mode < displayModeCount; ++mode) {
      DisplayMode& block = modeBlock(list, mode);
      // Zeroes the words around the two sizes as well.
      block = {};
      block.pixelsAcross = shippedModes[mode].across;
      block.pixelsDown = shippedModes[mode].down;
      // List entries are 32-bit addresses, 4 bytes apart, whatever the pointer size of the build.
      writeUnaligned(displayModeLists[list] + std::uintptr_t(mode) * 4,
                     std::uint32_t(reinterpret_cast<std::uintptr_t>(&block)));
    }
  }
  at<std::int32_t>(displayModeIndex) = startDisplayMode;
}

void placeVirtualScreen() {
  // With the shipped width of 640 the centre is 320, so the sites right of it get 450 and those
  // left of it 190.
  const float centre = shippedVirtualWidth / 2.0f;
  writeUnaligned(virtualScreenWidth, shippedVirtualWidth);
  writeUnaligned(virtualScreenWidthInverse, 1.0f / shippedVirtualWidth);
  writeUnaligned(virtualToClipScale, 2.0f / shippedVirtualWidth);
  writeFloats(virtualCentreSites, centre);
  writeFloats(rightOfCentreSites, centre + centreOffset);
  writeFloats(leftOfCentreSites, centre - centreOffset);
  at<std::uint8_t>(resizeCodeByte) = 1;
  at<std::uint8_t>(deviceResetRequest) = 0;
}

// [SECTION] Game routines

// Little-endian bytes of a 32-bit operand, for instruction encodings.
constexpr std::uint8_t byte0(std::uintptr_t v) { return std::uint8_t(v); }
// The cast keeps the low eight bits after the shift: 0x6CF610 gives 0x10, 0xF6, 0x6C, 0x00 from
// byte0 to byte3.
constexpr std::uint8_t byte1(std::uintptr_t v) { return std::uint8_t(v >> 8); }
constexpr std::uint8_t byte2(std::uintptr_t v) { return std::uint8_t(v >> 16); }
constexpr std::uint8_t byte3(std::uintptr_t v) { return std::uint8_t(v >> 24); }

// 0x6CF4EA aspect(view in ECX): st(0) = 0.75, EAX = view, flags of cmp ecx, 1.
void placeViewAspectRoutine() {
  // The cmp comes after the load, and neither nop nor ret changes the flags, so the caller still
  // sees its result.
  const std::uint8_t code[] = {
      0x8B, 0xC1,  // mov eax, ecx
      0xD9, 0x05, byte0(viewAspectFactor), byte1(viewAspectFactor),  // fld dword ptr [viewAspectFactor]
      byte2(viewAspectFactor), byte3(viewAspectFactor),
      0x83, 0xF9, 0x01,  // cmp ecx, 1
      0x90,              // nop
      0xC3,              // ret
  };
  // The body is 2 + 6 + 3 + 1 = 12 bytes, plus one for the ret.
  static_assert(sizeof(code) == viewAspectRoutineBody + 1);
  writeCode(viewAspectRoutine, code);
  // The routine loads this by address on each call, so a new value here changes its result without
  // touching the code.
  writeUnaligned(viewAspectFactor, 0.75f);
}

// An instruction whose opcode bytes end just before its 32-bit memory operand.
template <std::size_t n>
void placeOperandInstruction(const OperandSite& site, const std::uint8_t (&opcode)[n]) {
  std::uint8_t code[n + 4];
  std::memcpy(code, opcode, n);
  const std::uintptr_t m32 = site.readsFrom;
  const std::uint8_t operand[] = {byte0(m32), byte1(m32), byte2(m32), byte3(m32)};
  std::memcpy(code + n, operand, 4);
  // The site names the operand, so the instruction starts n bytes earlier: for 0x6CF568 and a
  // two-byte opcode, D8 0D 14 F6 6C 00 is written from 0x6CF566.
  writeCode(site.operand - n, code);
}

void placeViewScaleReads() {
  const std::uint8_t fmulM32[] = {0xD8, 0x0D};  // fmul dword ptr [m32]
  // Sites and shipped scales are matched by index, so both arrays must keep the same length and
  // order.
  for (std::size_t i = 0; i < std::size(viewScaleSites); ++i) {
    writeUnaligned(viewScaleSites[i].readsFrom, shippedViewScales[i]);
    placeOperandInstruction(viewScaleSites[i], fmulM32);
  }
  const std::uint8_t movEaxM32[] = {0xA1};  // mov eax, dword ptr [m32]
  writeUnaligned(wordLoadSite.readsFrom, shippedLoadedWord);
  placeOperandInstruction(wordLoadSite, movEaxM32);
}

}  // namespace

// Must run before configureDisplay: placing the modes refills each block and would wipe out the
// client size stored there.
void placeWindowedMode() {
  placeDisplayModes();
  placeVirtualScreen();
  placeViewAspectRoutine();
  placeViewScaleReads();
}

void configureDisplay(bool fullScreen, int clientWidth, int clientHeight) {
  at<std::uint8_t>(windowedDisplay) = fullScreen ? 0 : 1;
  at<std::int32_t>(displayModeIndex) = startDisplayMode;
  for (int list = 0; list < 2; ++list) {
    // Replaces the shipped 1280 x 960 of mode 3, so a reset requested with the index unchanged
    // keeps the client size.
    modeBlock(list, startDisplayMode).pixelsAcross = clientWidth;
    modeBlock(list, startDisplayMode).pixelsDown = clientHeight;
  }
}

bool takeResetRequest(int& width, int& height) {
  // Volatile because the byte can be set by code the compiler does not see, so each poll has to
  // read memory again. Without a request, width and height are left untouched.
  if (at<volatile std::uint8_t>(deviceResetRequest) == 0) return false;
  // Cleared before the size is read, so a request made after this point stays set for the next
  // poll.
  at<volatile std::uint8_t>(deviceResetRequest) = 0;
  // Index 3 reads the pointer at 0x6C2870 + 12 = 0x6C287C. The index must be within 0..5. Pointer
  // and size are looked up afresh for each request, so a change to the index, the list or the
  // block takes effect at the next reset.
  const std::uintptr_t current = displayModeLists[0] + std::uintptr_t(at<std::int32_t>(displayModeIndex)) * 4;
  const auto* mode = reinterpret_cast<const DisplayMode*>(readUnaligned(current));
  width = mode->pixelsAcross;
  height = mode->pixelsDown;
  return true;
}

}  // namespace simgame::memory
