// Windowed mode in the running simulated game: the real window's frame and
// size under Wine, resizing it, the game's device reset that follows, and
// the cases in which the add-on leaves window and game alone.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "game_locations.h"
#include "game_test.h"
#include "quenlock_host.h"
#include "windowed_mode.h"

#include <d3d9.h>

namespace {

namespace game = windowed_test::game_locations;
namespace simulation = simgame::memory;
using game::currentResolution;
using e2e::GameTest;

constexpr int startWidth = 800;
constexpr int startHeight = 600;
constexpr const char* mainWindow = "##VellmarEd_Main";

// Copies the four bytes because some of the addresses, such as 0x584EF6, are not aligned for a
// 32-bit read. Floats come back as their bit patterns, so the tests compare them exactly.
std::uint32_t wordAt(std::uintptr_t address) {
  std::uint32_t word;
  std::memcpy(&word, reinterpret_cast<const void*>(address), 4);
  return word;
}
// Volatile, so that each call reads memory again and sees what the game has changed since.
std::uint8_t byteAt(std::uintptr_t address) { return *reinterpret_cast<const volatile std::uint8_t*>(address); }

// Every location of game memory that windowed mode writes, as (address,
// value) pairs: bytes as bytes, everything else as 32-bit words.
using GameState = std::vector<std::pair<std::uintptr_t, std::uint32_t>>;
// The entries come in a fixed order, because differences() pairs two snapshots by position. Both
// must therefore be taken with the resolution index on the same side of the table limit.
GameState windowedModeState() {
  GameState state;
  auto word = [&](std::uintptr_t a) { state.push_back({a, wordAt(a)}); };
  auto byte = [&](std::uintptr_t a) { state.push_back({a, byteAt(a)}); };
  // An index the game's tables do not hold names no record.
  const bool indexInTables = wordAt(game::currentResolutionIndex) < std::uint32_t(simulation::displayModeCount);
  for (int table = 0; table < 2 && indexInTables; ++table) {
    const std::uintptr_t base = game::currentRecord(table);
    // Covers +10 to +19 of the record, ten bytes: the width, the two bytes between the fields and
    // the height. A write that spills into the gap shows up as well.
    for (std::uintptr_t offset = game::widthOffset; offset < game::heightOffset + 4; ++offset) byte(base + offset);
  }
  for (std::uintptr_t a : {game::ratioTimes480, game::reciprocalRatioScaled, game::scaleS}) word(a);
  for (std::uintptr_t a : game::dSites) word(a);
  for (std::uintptr_t a : game::dPlus130Sites) word(a);
  for (std::uintptr_t a : game::dMinus130Sites) word(a);
  // One byte more than the 12 that the hooks replace, so a patch that runs too long is noticed.
  for (std::uintptr_t a = game::perViewCode; a < game::perViewCode + 13; ++a) byte(a);
  for (std::uintptr_t a : {game::operandSiteOfViewA, game::operandSiteOfViewB, game::operandSiteOfViewC,
                           game::operandSiteOfFixed})
    word(a);
  byte(game::settledAfterResize);
  byte(game::deviceResetWanted);
  return state;
}

// Gives one "address: old -> new" item in hexadecimal for each changed value, and an empty string
// when the values compared are equal. Entries beyond the shorter snapshot are not compared.
std::string differences(const GameState& before, const GameState& after) {
  std::ostringstream text;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i].second != after[i].second)
      text << std::hex << "0x" << before[i].first << ": 0x" << before[i].second << " -> 0x" << after[i].second << "; ";
  }
  return text.str();
}

bool insideAddOn(std::uintptr_t address) {
  HMODULE module = nullptr;
  // Looks up the module that contains the address, without taking a reference that would have to
  // be released. An address outside any module leaves `module` null, and the null check below
  // keeps that from matching an add-on that is not loaded.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<const char*>(address), &module);
  return module != nullptr && module == GetModuleHandleA("VellmarEd.asi");
}

// The callbacks registered under Direct3D 9 extension index 3, in order.
std::vector<void*> afterResetCallbacks() {
  std::vector<void*> callbacks;
  const QuenlockHostInterface* host = simgame::hookHost();
  for (int i = 0; host && i < host->d3d9ExtensionCount(); ++i) {
    std::uint32_t index;
    void* callback;
    host->d3d9Extension(i, &index, &callback);
    if (index == 3) callbacks.push_back(callback);
  }
  return callbacks;
}

// Counts over the whole message list, so a test calls clearGameMessages() before the part it wants
// to measure.
int sizeMessagesToGame() {
  int count = 0;
  for (const simgame::Message& m : simgame::gameMessages()) count += m.message == WM_SIZE;
  return count;
}

RECT clientRect() {
  RECT client = {};
  GetClientRect(simgame::window(), &client);
  return client;
}

RECT windowRect() {
  RECT frame = {};
  GetWindowRect(simgame::window(), &frame);
  return frame;
}

// Makes the client area width x height, as a player dragging the frame would
// end up; on the game thread, so the WM_SIZE is handled before it returns.
void resizeClient(int width, int height) {
  HWND window = simgame::window();
  RECT frame = {0, 0, width, height};
  // SetWindowPos takes the outer size, so the client rectangle is first grown by the frame of the
  // window's present style. Reading the style each time matters because the add-on changes it.
  // SWP_NOMOVE makes the position 0, 0 irrelevant.
  AdjustWindowRect(&frame, GetWindowLongA(window, GWL_STYLE), FALSE);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string settingsWithImprovements(bool enabled) {
  std::string text = e2e::settingsDocument(false);
  if (!enabled) {
    // The settings document must contain this exact text: if it did not, find would return npos
    // and replace would throw std::out_of_range.
    const std::string on = "<EnableWindowedModeImprovements>true";
    text.replace(text.find(on), on.size(), "<EnableWindowedModeImprovements>false");
  }
  return text;
}

class WindowedGameTest : public GameTest {
 protected:
  // Starts the game with the hook host held back, so that `before` sees
  // window and memory as the game made them; then lets the add-on start.
  void startAndCapture(bool fullScreen, bool improvements, std::int32_t resolutionIndex = simulation::startDisplayMode) {
    simgame::Options options;
    options.pluginFolder = e2e::pluginFolder("test");
    options.clientWidth = startWidth;
    options.clientHeight = startHeight;
    options.fullScreen = fullScreen;
    options.loadHookHostLate = true;
    startGame(options, settingsWithImprovements(improvements));
    // The index is written before the snapshot, because windowedModeState uses it to decide
    // whether the two resolution records are included. All of this must precede loadHookHost(), or
    // the "before" values could already hold the add-on's changes.
    simgame::runOnGameThread([&] {
      std::memcpy(reinterpret_cast<void*>(game::currentResolutionIndex), &resolutionIndex, 4);
      styleBefore = GetWindowLongA(simgame::window(), GWL_STYLE);
      windowBefore = windowRect();
      memoryBefore = windowedModeState();
    });
    ASSERT_TRUE(simgame::loadHookHost());
    waitForAddOn();
  }

  // The add-on set nothing of windowed mode up: the window, the game's memory
  // and the handler chain are as they were, and WM_SIZE reaches the game.
  void expectLeftAlone() {
    EXPECT_EQ(GetWindowLongA(simgame::window(), GWL_STYLE), styleBefore);
    const RECT frame = windowRect();
    EXPECT_TRUE(EqualRect(&frame, &windowBefore)) << "the window keeps its place and size";
    EXPECT_EQ(differences(memoryBefore, windowedModeState()), "") << "no byte of game memory changes";

    const ProbeState s = state();
    ASSERT_EQ(s.wndProcExtensionCount, 2);
    EXPECT_EQ(s.wndProcExtensions[0], s.callbacks[0]) << "gameWindowHandler";
    EXPECT_EQ(s.wndProcExtensions[1], s.callbacks[1]) << "overlayInputHandler";
    EXPECT_EQ(afterResetCallbacks(), std::vector<void*>{s.callbacks[5]}) << "only onAfterReset under index 3";

    // Being idle at startup is not enough: a handler could still act on the first resize. So the
    // window is resized once, and the memory is compared again after a few frames.
    simgame::clearGameMessages();
    simgame::runOnGameThread([] { resizeClient(1024, 576); });
    EXPECT_GE(sizeMessagesToGame(), 1) << "WM_SIZE reaches the game's procedure";
    e2e::letFramesRun(5);  // no reset follows
    EXPECT_EQ(simgame::resetCount(), 0) << "nobody asked the game to reset";
    EXPECT_EQ(differences(memoryBefore, windowedModeState()), "");
  }

  // What startAndCapture saw before the add-on was loaded; the tests compare the later window and
  // memory with it.
  LONG styleBefore = 0;
  RECT windowBefore = {};
  GameState memoryBefore;
};

//-----------------------------------------------------------------------------
// [SECTION] In a window
//-----------------------------------------------------------------------------

TEST_F(WindowedGameTest, TheFrameBecomesResizableAroundTheSameClientArea) {
  // An ASSERT inside a helper only returns from that helper, so this wrapper is needed to stop the
  // test when the start fails.
  ASSERT_NO_FATAL_FAILURE(startAndCapture(false, true));
  ASSERT_EQ(styleBefore & WS_THICKFRAME, 0) << "the game makes a fixed frame";

  const LONG style = GetWindowLongA(simgame::window(), GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_EQ(style & ~WS_OVERLAPPEDWINDOW, styleBefore & ~WS_OVERLAPPEDWINDOW) << "the other style bits stay";
  const RECT client = clientRect();
  EXPECT_EQ(client.right, startWidth);
  EXPECT_EQ(client.bottom, startHeight);
  // Only the top left corner is compared: the client area keeps its size while the frame around it
  // changes, so the right and bottom edges may move.
  const RECT frame = windowRect();
  EXPECT_EQ(frame.left, windowBefore.left) << "the window stays where it was";
  EXPECT_EQ(frame.top, windowBefore.top);

  EXPECT_EQ(currentResolution(0).width, startWidth);
  EXPECT_EQ(currentResolution(1).height, startHeight);
  // At 800 x 600, s = 2 × 600 × 0.0020833334 / 800, about 0.003125, and d = 1 / s is just under
  // 320. The bit pattern pins the float rounding too: exactly 320 would be 0x43A00000.
  for (std::uintptr_t site : game::dSites) EXPECT_EQ(wordAt(site), 0x439FFFFFu) << "319.99997 at " << site;

  const auto* code = reinterpret_cast<const std::uint8_t*>(game::perViewCode);
  // 0xE8 is a near call. Its target is the address after the five-byte instruction plus the 32-bit
  // displacement at +1; the unsigned sum wraps, so backward calls work out as well.
  ASSERT_EQ(code[0], 0xE8);
  EXPECT_TRUE(insideAddOn(game::perViewCode + 5 + wordAt(game::perViewCode + 1))) << "the call goes into the add-on";
  for (std::uintptr_t site : {game::operandSiteOfViewA, game::operandSiteOfViewB, game::operandSiteOfViewC})
    EXPECT_TRUE(insideAddOn(wordAt(site))) << "operand at " << site;
  // Two reads: the operand in the code holds an address, and the word at that address is the value
  // checked.
  EXPECT_EQ(wordAt(wordAt(game::operandSiteOfFixed)), 0x4010u);

  const ProbeState s = state();
  ASSERT_EQ(s.wndProcExtensionCount, 3);
  EXPECT_EQ(s.wndProcExtensions[0], s.callbacks[0]) << "gameWindowHandler first";
  EXPECT_TRUE(insideAddOn(reinterpret_cast<std::uintptr_t>(s.wndProcExtensions[1]))) << "resizeHandler second";
  EXPECT_NE(s.wndProcExtensions[1], s.callbacks[1]);
  EXPECT_EQ(s.wndProcExtensions[2], s.callbacks[1]) << "overlayInputHandler last";
  const std::vector<void*> afterReset = afterResetCallbacks();
  ASSERT_EQ(afterReset.size(), 2u);
  EXPECT_TRUE(insideAddOn(reinterpret_cast<std::uintptr_t>(afterReset[0]))) << "restoreAfterReset first";
  EXPECT_EQ(afterReset[1], s.callbacks[5]) << "then onAfterReset";
}

TEST_F(WindowedGameTest, AResizeWritesTheNewSizeAndTheGameResetsToIt) {
  ASSERT_NO_FATAL_FAILURE(startAndCapture(false, true));
  simgame::clearGameMessages();
  // 0xFF is neither of the expected values 0 and 1, so a capture that did not happen cannot pass.
  std::uint8_t sizeChange = 0xFF, resetRequest = 0xFF;
  std::uint32_t halfWidth = 0;
  // Resize and reads share one task on the game thread, so the game's own handling of the request
  // cannot come between them and change the bytes before they are seen.
  simgame::runOnGameThread([&] {
    resizeClient(1280, 720);
    sizeChange = byteAt(game::settledAfterResize);
    resetRequest = byteAt(game::deviceResetWanted);
    halfWidth = wordAt(game::dSites[0]);
  });
  const RECT client = clientRect();
  ASSERT_EQ(client.right, 1280) << "the window could not be made that size";
  ASSERT_EQ(client.bottom, 720);
  EXPECT_EQ(sizeChange, 0) << "0x57CAA8 is 0 until the reset";
  EXPECT_EQ(resetRequest, 1) << "0x982C39 asks for the reset";
  // At 1280 x 720, s is about 0.00234375, so d = 1 / s is about 426.67. The later checks follow
  // from the same size: r × 480 = 1.7778 × 480, then d + 130 and d - 130.
  EXPECT_EQ(halfWidth, 0x43D55555u) << "426.66666";
  EXPECT_EQ(currentResolution(0).width, 1280);
  EXPECT_EQ(currentResolution(0).height, 720);
  EXPECT_EQ(currentResolution(1).width, 1280);
  EXPECT_EQ(currentResolution(1).height, 720);
  EXPECT_EQ(wordAt(game::ratioTimes480), 0x44555555u) << "853.3333";
  EXPECT_EQ(wordAt(game::dPlus130Sites[0]), 0x440B2AAAu) << "556.6666";
  EXPECT_EQ(wordAt(game::dMinus130Sites[1]), 0x43945555u) << "296.66666";

  ASSERT_TRUE(simgame::waitUntil([] { return simgame::resetCount() == 1; })) << "the game resets its device";
  EXPECT_EQ(simgame::resetFailures(), 0);
  EXPECT_EQ(byteAt(game::settledAfterResize), 1) << "restored after the reset";
  EXPECT_EQ(byteAt(game::deviceResetWanted), 0) << "the game took the request";
  // Zeroed, so a failed GetBackBuffer shows up as a wrong size below. The surface has to be
  // released, because Direct3D 9 refuses to reset a device while a reference to its back buffer is
  // held, and this test goes on to a second reset.
  D3DSURFACE_DESC backBuffer = {};
  simgame::runOnGameThread([&] {
    IDirect3DSurface9* surface = nullptr;
    if (SUCCEEDED(simgame::device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
      surface->GetDesc(&backBuffer);
      surface->Release();
    }
  });
  EXPECT_EQ(backBuffer.Width, 1280u) << "the game renders at the client size";
  EXPECT_EQ(backBuffer.Height, 720u);
  EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn(mainWindow); })) << "the menu survives the reset";

  // The same size again: still consumed, still a reset.
  LRESULT result = 0;
  simgame::runOnGameThread([&] {
    // Sent by hand, since moving the window to the size it already has would not normally produce
    // a WM_SIZE. This also makes the handler's return value visible.
    result = SendMessageA(simgame::window(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(1280, 720));
    resetRequest = byteAt(game::deviceResetWanted);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(resetRequest, 1);
  EXPECT_TRUE(simgame::waitUntil([] { return simgame::resetCount() == 2; }));
  EXPECT_EQ(byteAt(game::settledAfterResize), 1);
  EXPECT_EQ(sizeMessagesToGame(), 0) << "the game's procedure never sees WM_SIZE";
}

TEST_F(WindowedGameTest, AMinimisedWindowChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(startAndCapture(false, true));
  // Taken after the add-on has started, unlike memoryBefore, so that only changes caused by
  // minimising count.
  const GameState before = windowedModeState();
  simgame::clearGameMessages();
  LRESULT result = 0;
  bool minimised = false;
  simgame::runOnGameThread([&] {
    ShowWindow(simgame::window(), SW_MINIMIZE);
    minimised = IsIconic(simgame::window()) != 0;
    // The explicit message makes sure the handler gets a minimised WM_SIZE with a client size of 0
    // x 0, whatever ShowWindow itself sent, and lets the test read the result.
    result = SendMessageA(simgame::window(), WM_SIZE, SIZE_MINIMIZED, 0);
  });
  EXPECT_TRUE(minimised);
  EXPECT_EQ(result, 1) << "consumed";
  EXPECT_EQ(sizeMessagesToGame(), 0);
  EXPECT_EQ(differences(before, windowedModeState()), "");
  e2e::letFramesRun(5);  // no reset follows
  EXPECT_EQ(simgame::resetCount(), 0) << "no reset to a size of nothing";

  // Shows that ignoring the minimised size did not turn the handler off: the next real size is
  // written and leads to a single reset.
  simgame::runOnGameThread([] { ShowWindow(simgame::window(), SW_RESTORE); });
  EXPECT_TRUE(simgame::waitUntil([] { return simgame::resetCount() == 1; })) << "restoring is a resize";
  EXPECT_EQ(currentResolution(0).width, startWidth);
  EXPECT_EQ(currentResolution(0).height, startHeight);
  EXPECT_EQ(byteAt(game::settledAfterResize), 1);
}

//-----------------------------------------------------------------------------
// [SECTION] Left alone
//-----------------------------------------------------------------------------

TEST_F(WindowedGameTest, FullScreenLeavesWindowAndGameAlone) {
  ASSERT_NO_FATAL_FAILURE(startAndCapture(true, true));
  // Improvements are switched on here, so full screen is the one condition that should keep the
  // add-on away.
  ASSERT_EQ(byteAt(game::windowedFlag), 0) << "the game runs full screen";
  expectLeftAlone();
}

// The game's current resolution is not in its tables: there is no record to
// take the window's size, so windowed mode stays off.
TEST_F(WindowedGameTest, AResolutionIndexOutsideTheTablesLeavesWindowAndGameAlone) {
  ASSERT_NO_FATAL_FAILURE(startAndCapture(false, true, 100000));
  // Confirms that the game is windowed, so the index of 100000 is what keeps the mode off. With
  // that index the snapshots leave out the resolution records, as there is no valid pointer to
  // follow.
  ASSERT_NE(byteAt(game::windowedFlag), 0) << "the game runs in a window";
  expectLeftAlone();
}

TEST_F(WindowedGameTest, WithThePreferenceOffWindowAndGameAreLeftAlone) {
  ASSERT_NO_FATAL_FAILURE(startAndCapture(false, false));
  // Guards against passing for the wrong reason: in full screen the window would be left alone
  // whatever the preference says.
  ASSERT_NE(byteAt(game::windowedFlag), 0) << "the game runs in a window";
  expectLeftAlone();
}

}  // namespace
