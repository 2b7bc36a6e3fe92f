// The game's display data: whether it runs in a window, its lists of display
// modes, the virtual screen it lays its overlay out on, its per-view aspect
// routine, and the byte that asks it to reset its device at the current mode.
//
// [SECTION] Memory map (the game's addresses and records)
// [SECTION] Set-up (part of setUp(), and when the game thread starts)
// [SECTION] Device reset (the frame loop)
#pragma once

#include <cstddef>
#include <cstdint>

namespace simgame::memory {

// --- [SECTION] Memory map ----------------------------------------------------
// The display modes the game offers, in two lists of six pointers to mode
// blocks (the same modes in both). The device is made, and reset, at the size
// of the first list's mode that displayModeIndex names.
constexpr std::uintptr_t displayModeIndex = 0x90181C;  // int32
constexpr std::uintptr_t displayModeLists[] = {0x6C2870, 0x6C2950};
constexpr int displayModeCount = 6;
// The mode the game was set to start with; a window's client area gets its
// size.
constexpr int startDisplayMode = 3;
// Where the game keeps the mode blocks: one run of them per list.
constexpr std::uintptr_t displayModeBlocks[] = {0x8B4000, 0x8B4100};

// One display mode. Only its size in pixels means anything here; the rest is
// the game's and stays as the game filled it.
struct __attribute__((packed)) DisplayMode {
  std::uint16_t leadingWords[5];
  std::int32_t pixelsAcross;  // +0x0A
  std::uint16_t middleWord;
  std::int32_t pixelsDown;  // +0x10
  std::uint8_t trailingBytes[12];
};
static_assert(offsetof(DisplayMode, pixelsAcross) == 0x0A);
static_assert(offsetof(DisplayMode, pixelsDown) == 0x10);
static_assert(sizeof(DisplayMode) == 0x20);

// The game lays out its 2D overlay on a virtual screen 480 units high and as
// wide as the picture's ratio makes it (640 at the 4:3 it ships for). It keeps
// that width, its reciprocal and the scale from virtual units to the clip
// space's -1..1 in data; half the width, its centre, also sits inside code as
// instruction operands and in one constant, and the centre moved 130 units
// either way in four more operands. The scene reads the width for its aspect
// ratio; the other values are only placed.
constexpr std::uintptr_t virtualScreenWidth = 0x8AE8F8;        // 640
constexpr std::uintptr_t virtualScreenWidthInverse = 0x8AFA08;  // 1 / 640
constexpr std::uintptr_t virtualToClipScale = 0x8AF9A4;         // 2 / 640
constexpr std::uintptr_t virtualCentreSites[] = {0x56FED4, 0x584EF6, 0x599E80, 0x59A127,
                                                 0x59A5B2, 0x59A845, 0x5A44CC, 0x894B40};
constexpr std::uintptr_t rightOfCentreSites[] = {0x6E70C0, 0x6E70FF};  // centre + 130
constexpr std::uintptr_t leftOfCentreSites[] = {0x6E70D3, 0x6E70E9};   // centre - 130
constexpr float shippedVirtualWidth = 640.0f;
constexpr float centreOffset = 130.0f;

// A byte inside code, 1 as the game ships.
constexpr std::uintptr_t resizeCodeByte = 0x57CAA8;
// The game polls this byte each frame: at 1 it puts it back to 0 and resets
// its device at the current mode of the first list.
constexpr std::uintptr_t deviceResetRequest = 0x982C39;

// The game's view code. Its aspect routine takes the view in ECX and gives the
// view's aspect factor in st(0) (0.75 for every view as shipped) and the view
// again in EAX; it ends on cmp ecx, 1, whose flags the caller uses. Its
// twelve bytes of body and their ret:
//   mov eax, ecx / fld dword ptr [viewAspectFactor] / cmp ecx, 1 / nop / ret
constexpr std::uintptr_t viewAspectRoutine = 0x6CF4EA;
constexpr std::size_t viewAspectRoutineBody = 12;
constexpr std::uintptr_t viewAspectFactor = 0x6CF610;  // float 0.75
// Three fmul dword ptr [m32] further on in the view code, and a
// mov eax, dword ptr [m32], with the address of the 32-bit operand each
// instruction reads. The simulation places them but never runs them.
struct OperandSite {
  std::uintptr_t operand;    // the 4 bytes of the instruction that hold m32
  std::uintptr_t readsFrom;  // m32 as shipped
};
constexpr OperandSite viewScaleSites[] = {
    {0x6CF568, 0x6CF614},  // float 1.0
    {0x6CF57A, 0x6CF618},  // float 0.5
    {0x6CF5DE, 0x6CF61C},  // float 1.0
};
constexpr float shippedViewScales[] = {1.0f, 0.5f, 1.0f};
constexpr OperandSite wordLoadSite = {0x6DA8B1, 0x6CF620};
constexpr std::uint32_t shippedLoadedWord = 0x2010;

// --- [SECTION] Set-up --------------------------------------------------------
// Writes the mode lists and blocks, the virtual screen's shipped values and
// the view code; part of setUp().
void placeWindowedMode();
// When the game thread starts: the display byte (0 for full screen), the
// current mode index, and the client size into that mode in both lists.
void configureDisplay(bool fullScreen, int clientWidth, int clientHeight);

// --- [SECTION] Device reset --------------------------------------------------
// When a device reset is requested: clears the request and gives the size of
// the first list's current mode; false otherwise.
bool takeResetRequest(int& width, int& height);

}  // namespace simgame::memory
