// A thousand device resets with the menu shown, every tenth handing the
// overlay a device it cannot use (so it is torn down and rebuilt): the
// process's handles and memory stay flat. Prints its figures.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game_test.h"

namespace {

// VELLMARED_RESETS changes the number of resets (for a quick run).
int resetsToRun() {
  const char* text = std::getenv("VELLMARED_RESETS");
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 1000;
}

constexpr int warmUpResets = 100;  // the heap and the driver reach their steady size
constexpr DWORD handleGrowthAllowed = 8;
constexpr SIZE_T memoryGrowthAllowed = 1024 * 1024;

struct Figures {
  DWORD handles = 0;           // open kernel handles, counted one by one
  DWORD handleCount = 0;       // as GetProcessHandleCount reports them (Wine: 0)
  SIZE_T privateBytes = 0;     // committed private memory, summed over the address space
  SIZE_T pagefileUsage = 0;    // as PROCESS_MEMORY_COUNTERS reports them
  SIZE_T workingSet = 0;
};

// Wine answers GetProcessHandleCount and PrivateUsage with 0, so the figures
// that are checked are counted here: every handle value that names an open
// handle, and every committed private page.
DWORD countOpenHandles() {
  DWORD open = 0;
  for (std::uintptr_t value = 4; value < 0x40000; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++open;
  }
  return open;
}

SIZE_T committedPrivateBytes() {
  SIZE_T total = 0;
  MEMORY_BASIC_INFORMATION region = {};
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    if (static_cast<const char*>(region.BaseAddress) + region.RegionSize < at) break;
  }
  return total;
}

Figures measure() {
  Figures figures;
  figures.handles = countOpenHandles();
  GetProcessHandleCount(GetCurrentProcess(), &figures.handleCount);
  figures.privateBytes = committedPrivateBytes();
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  figures.pagefileUsage = memory.PagefileUsage;
  figures.workingSet = memory.WorkingSetSize;
  return figures;
}

void print(const char* when, const Figures& figures) {
  std::printf("%-30s handles %5lu (system's count %lu)   committed private %9.1f KB   "
              "pagefile usage %9.1f KB   working set %9.1f KB\n",
              when, figures.handles, figures.handleCount, figures.privateBytes / 1024.0,
              figures.pagefileUsage / 1024.0, figures.workingSet / 1024.0);
}

class ResetSoak : public e2e::GameTest {};

}  // namespace

TEST_F(ResetSoak, AThousandResetsLeaveHandlesAndMemoryFlat) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  const int resets = resetsToRun();
  const Figures atStart = measure();
  const int contextsAtStart = state().contextsCreated;
  Figures afterWarmUp;
  for (int reset = 1; reset <= resets; ++reset) {
    const bool unusable = reset % 10 == 0;
    const int contexts = unusable ? state().contextsCreated : 0;
    simgame::requestReset(unusable);
    ASSERT_TRUE(simgame::waitUntil([&] { return simgame::resetCount() == reset; })) << "reset " << reset;
    if (unusable) {
      ASSERT_TRUE(simgame::waitUntil([&] {
        const ProbeState s = state();
        return s.contextsCreated == contexts + 1 && s.isImGuiInitialized;
      })) << "reset " << reset << ": the overlay was not rebuilt";
    }
    if (reset == std::min(warmUpResets, resets)) afterWarmUp = measure();
  }
  e2e::letFramesRun(5);  // the figures after frames that follow the last reset
  const Figures atEnd = measure();
  const ProbeState last = state();

  std::printf("%d resets, %d of them with an unusable device; %d failed Reset calls; %d contexts created\n", resets,
              resets / 10, simgame::resetFailures(), last.contextsCreated - contextsAtStart);
  print("at start:", atStart);
  print("after the first resets:", afterWarmUp);
  print(("after " + std::to_string(resets) + " resets:").c_str(), atEnd);
  std::printf("growth after the first resets: %ld handles, %.1f KB committed private memory\n",
              long(atEnd.handles) - long(afterWarmUp.handles),
              (double(atEnd.privateBytes) - double(afterWarmUp.privateBytes)) / 1024.0);
  std::fflush(stdout);

  EXPECT_EQ(simgame::resetFailures(), 0) << "the overlay held device objects across a reset";
  EXPECT_EQ(last.contextsCreated - contextsAtStart, resets / 10);
  EXPECT_TRUE(last.isImGuiInitialized && windowDrawn("##VellmarEd_Main"));
  EXPECT_LE(atEnd.handles, afterWarmUp.handles + handleGrowthAllowed);
  EXPECT_LE(atEnd.privateBytes, afterWarmUp.privateBytes + memoryGrowthAllowed);
}

// The two meters see a leak of the size the soak allows.
TEST(ResetSoakMeters, SeeLeakedHandlesAndMemory) {
  const Figures before = measure();
  std::vector<HANDLE> handles;
  for (DWORD n = 0; n <= handleGrowthAllowed; ++n) handles.push_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  void* memory = VirtualAlloc(nullptr, memoryGrowthAllowed + 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const Figures leaking = measure();
  for (HANDLE handle : handles) CloseHandle(handle);
  VirtualFree(memory, 0, MEM_RELEASE);
  EXPECT_GT(leaking.handles, before.handles + handleGrowthAllowed);
  EXPECT_GT(leaking.privateBytes, before.privateBytes + memoryGrowthAllowed);
}
