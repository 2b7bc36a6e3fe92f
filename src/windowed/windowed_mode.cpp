// Windowed-mode improvements (windowed_mode.h): the window's frame, the
// resolution values written into the game, the view hooks and resizing.
//
// [SECTION] Game addresses
// [SECTION] Set-up
// [SECTION] Resolution
// [SECTION] View hooks
// [SECTION] Resizing
#include "windowed/windowed_mode.h"

#include <cstddef>
#include <cstring>

#include "memory/game_addresses.h"
#include "memory/memory.h"

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Game addresses
//-----------------------------------------------------------------------------

// 32-bit integer: index of the game's current resolution in both tables.
constexpr std::uintptr_t resolutionIndex = 0x90181C;
// Tables of pointers to resolution records, written in this order.
constexpr std::uintptr_t resolutionTables[] = {0x6C2870, 0x6C2950};
// The first table ends where the second begins: no index beyond this many
// entries can name a record.
constexpr std::int32_t resolutionTableEntries = (resolutionTables[1] - resolutionTables[0]) / 4;

// A resolution record, as far as its size goes.
struct __attribute__((packed)) ResolutionRecord {
  std::uint8_t unknown00[10];
  std::int32_t width;
  std::uint8_t unknown0E[2];
  std::int32_t height;
};
static_assert(offsetof(ResolutionRecord, width) == 10);
static_assert(offsetof(ResolutionRecord, height) == 16);
// One protection cycle covers both fields: from the width to the height's last byte.
constexpr std::uint32_t resolutionSpan = offsetof(ResolutionRecord, height) + 4 - offsetof(ResolutionRecord, width);

// Floats derived from the width-to-height ratio r (all single precision):
// r × 480, the width of a picture 480 units high;
constexpr std::uintptr_t pictureWidthAt480 = 0x8AE8F8;
// 0.0020833334 / r;
constexpr std::uintptr_t unitPerRatio = 0x8AFA08;
// s = 2 × height / (480 × width);
constexpr std::uintptr_t horizontalScale = 0x8AF9A4;
// d = 1 / s, half that picture's width, in code operands and data, written in
// this order;
constexpr std::uintptr_t halfWidthSites[] = {0x56FED4, 0x584EF6, 0x599E80, 0x59A127,
                                             0x59A5B2, 0x59A845, 0x5A44CC, 0x894B40};
// d + 130 and d - 130, in code operands.
constexpr std::uintptr_t halfWidthPlusMarginSites[] = {0x6E70C0, 0x6E70FF};
constexpr std::uintptr_t halfWidthMinusMarginSites[] = {0x6E70D3, 0x6E70E9};
constexpr float halfWidthMargin = 130.0f;

constexpr float referenceRatio = 1.3333334f;       // 4:3, the ratio the game was drawn for
constexpr float unitsPerLine = 0.0020833334f;      // 1 / 480
constexpr float linesPerPicture = 480.0f;

// The game's per-view routine (relative): its first 12 bytes become a call to
// viewAspectHook (5 bytes), a nop and cmp ecx, 1 (4 bytes), and three nops.
constexpr std::uintptr_t viewRoutineRelative = 0x2CF4EA;
constexpr std::uintptr_t viewRoutineCompareRelative = 0x2CF4EF;
constexpr std::uintptr_t viewRoutineTailRelative = 0x2CF4F3;
// 32-bit memory operands in the game's view code, pointed at our variables.
constexpr std::uintptr_t viewOperandASite = 0x6CF568;
constexpr std::uintptr_t viewOperandBSite = 0x6CF57A;
constexpr std::uintptr_t viewOperandCSite = 0x6CF5DE;
constexpr std::uintptr_t fixedOperandSite = 0x6DA8B1;

// Byte: 0 from a resize until the device reset that follows it, 1 otherwise.
constexpr std::uintptr_t sizeChangeByte = 0x57CAA8;
// Byte: set to 1, the game resets its device at the new size.
constexpr std::uintptr_t resetRequestByte = 0x982C39;

// Rounds to single precision. The game's values are computed in single
// precision step by step; x87 code would otherwise carry a wider intermediate
// from one step into the next.
float single(float value) {
  volatile float stored = value;
  return stored;
}

std::uintptr_t addressOf(const void* variable) { return reinterpret_cast<std::uintptr_t>(variable); }

bool hasArea(float width, float height) { return width > 0.0f && height > 0.0f; }

//-----------------------------------------------------------------------------
// [SECTION] Set-up
//-----------------------------------------------------------------------------

bool gameRunsInWindow() {
  return *reinterpret_cast<const volatile std::uint8_t*>(Memory::baseAddress + GameAddresses::windowedFlagRelative) != 0;
}

// The game's current resolution record in `table`, or null when the game's
// index lies outside the tables or the entry holds no record.
ResolutionRecord* currentResolutionRecord(std::uintptr_t table) {
  const std::int32_t index = *reinterpret_cast<const volatile std::int32_t*>(resolutionIndex);
  if (index < 0 || index >= resolutionTableEntries) return nullptr;
  return reinterpret_cast<ResolutionRecord* const volatile*>(table)[index];
}

bool resolutionRecordsKnown() {
  for (std::uintptr_t table : resolutionTables)
    if (currentResolutionRecord(table) == nullptr) return false;
  return true;
}

// Adds the full overlapped frame (caption, sizing border, minimise and
// maximise boxes) and lets it take effect.
void giveWindowFullFrame(HWND windowHandle) {
  const LONG style = GetWindowLongA(windowHandle, GWL_STYLE);
  SetWindowLongA(windowHandle, GWL_STYLE, style | WS_OVERLAPPEDWINDOW);
  SetWindowPos(windowHandle, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Grows the window by what the new frame took from the client area, so that
// the client area has its former size again; the position stays and the
// window goes to the top.
void restoreClientSize(HWND windowHandle, const RECT& clientBefore) {
  RECT window = {};
  RECT clientAfter = {};
  GetWindowRect(windowHandle, &window);
  GetClientRect(windowHandle, &clientAfter);
  const int width = clientBefore.right - clientAfter.right + (window.right - window.left);
  const int height = clientBefore.bottom - clientAfter.bottom + (window.bottom - window.top);
  SetWindowPos(windowHandle, HWND_TOP, 0, 0, width, height, SWP_NOMOVE | SWP_FRAMECHANGED);
}

}  // namespace

bool applyWindowedMode(HWND window) {
  // Without the game's current resolution records there is nowhere to put
  // the window's size: the window and the game are left as they are.
  if (!gameRunsInWindow() || !resolutionRecordsKnown()) return false;
  RECT clientBefore = {};
  GetClientRect(window, &clientBefore);
  giveWindowFullFrame(window);
  restoreClientSize(window, clientBefore);

  RECT client = {};
  GetClientRect(window, &client);
  const float width = static_cast<float>(client.right);
  const float height = static_cast<float>(client.bottom);
  // A minimised window has no client area; its first real size comes as WM_SIZE.
  if (hasArea(width, height)) applyResolution(width, height);

  installViewHooks();
  return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Resolution
//-----------------------------------------------------------------------------

namespace {

// The current entry of both tables gets the size, truncated toward zero.
void writeResolutionRecords(float width, float height) {
  const std::int32_t widthPixels = static_cast<std::int32_t>(width);
  const std::int32_t heightPixels = static_cast<std::int32_t>(height);
  for (std::uintptr_t table : resolutionTables) {
    ResolutionRecord* record = currentResolutionRecord(table);
    if (record == nullptr) continue;
    Memory::ProtectionScope scope(addressOf(&record->width), resolutionSpan);
    if (!scope.writable()) continue;
    std::memcpy(&record->width, &widthPixels, sizeof widthPixels);
    std::memcpy(&record->height, &heightPixels, sizeof heightPixels);
  }
}

template <std::size_t n>
void writeAll(const std::uintptr_t (&sites)[n], float value) {
  for (std::uintptr_t site : sites) Memory::writeValue<float>(site, value);
}

}  // namespace

void applyResolution(float width, float height) {
  const float r = single(width / height);
  writeResolutionRecords(width, height);
  WindowedMode::aspectCorrection.store(single(referenceRatio / r));
  Memory::writeValue<float>(pictureWidthAt480, single(r * linesPerPicture));
  Memory::writeValue<float>(unitPerRatio, single(unitsPerLine / r));
  float s = single(single(height * unitsPerLine) / width);
  s = single(s + s);
  Memory::writeValue<float>(horizontalScale, s);
  // From s, not as 240 × r: for 800 × 600 the game gets 319.99997.
  const float d = single(1.0f / s);
  writeAll(halfWidthSites, d);
  writeAll(halfWidthPlusMarginSites, single(d + halfWidthMargin));
  writeAll(halfWidthMinusMarginSites, single(d - halfWidthMargin));
}

//-----------------------------------------------------------------------------
// [SECTION] View hooks
//-----------------------------------------------------------------------------

void installViewHooks() {
  Memory::writeCall(viewRoutineRelative, false, reinterpret_cast<const void*>(&viewAspectHook));
  Memory::writeRaw(viewRoutineCompareRelative, false, 4, 0x90, 0x83, 0xF9, 0x01);  // nop, then cmp ecx, 1 as the game expects after the call
  Memory::writeRaw(viewRoutineTailRelative, false, 3, 0x90, 0x90, 0x90);  // the rest of the replaced bytes
  Memory::writeValue<std::uint32_t>(viewOperandASite, addressOf(&WindowedMode::viewOperandA));
  Memory::writeValue<std::uint32_t>(viewOperandBSite, addressOf(&WindowedMode::viewOperandB));
  Memory::writeValue<std::uint32_t>(viewOperandCSite, addressOf(&WindowedMode::viewOperandC));
  Memory::writeValue<std::uint32_t>(fixedOperandSite, addressOf(&WindowedMode::fixedOperand));
}

//-----------------------------------------------------------------------------
// [SECTION] Resizing
//-----------------------------------------------------------------------------

LRESULT resizeHandler(HWND, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_SIZE) return 0;
  const float width = static_cast<float>(LOWORD(lParam));
  const float height = static_cast<float>(HIWORD(lParam));
  // Minimised: no ratio to apply and nothing to reset to; the game keeps its
  // last size.
  if (!hasArea(width, height)) return 1;
  applyResolution(width, height);
  WindowedMode::resizePending.store(true);
  Memory::writeValue<std::uint8_t>(sizeChangeByte, 0);
  Memory::writeValue<std::uint8_t>(resetRequestByte, 1);
  return 1;
}

void __stdcall restoreAfterReset(IDirect3DDevice9*, std::uint32_t) {
  if (!WindowedMode::resizePending.exchange(false)) return;
  Memory::writeValue<std::uint8_t>(sizeChangeByte, 1);
}
