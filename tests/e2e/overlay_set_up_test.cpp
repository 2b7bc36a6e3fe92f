// An overlay whose Win32 back end cannot be set up: the performance counter
// the back end reads fails (the add-on's import of it is replaced), and the
// game must run on with the overlay off.
#include <cstring>

#include "game_test.h"
#include "quenlock_host.h"

namespace {

using e2e::GameTest;

BOOL WINAPI failingQueryPerformanceFrequency(LARGE_INTEGER*) { return FALSE; }

// Points the import slot of `function` from `dll` in `module` at `replacement`.
bool replaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD protection;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) return false;
      slots->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return true;
    }
  }
  return false;
}

bool gameSaw(UINT message, WPARAM wParam) {
  for (const simgame::Message& m : simgame::gameMessages()) {
    if (m.message == message && m.wParam == wParam) return true;
  }
  return false;
}

TEST_F(GameTest, AWin32BackEndThatCannotBeSetUpLeavesTheOverlayOff) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.loadHookHostLate = true;  // the add-on waits; its import is replaced before its first frame
  startGame(options, e2e::settingsDocument(false));
  connectToAddOn();
  ASSERT_TRUE(replaceImport(GetModuleHandleA("VellmarEd.asi"), "kernel32.dll", "QueryPerformanceFrequency",
                            reinterpret_cast<void*>(&failingQueryPerformanceFrequency)));
  ASSERT_TRUE(simgame::loadHookHost());
  const QuenlockHostInterface* host = simgame::hookHost();
  ASSERT_TRUE(simgame::waitUntil([&] { return host->d3d9ExtensionCount() >= 4; })) << "no frame callbacks";

  simgame::clearGameMessages();
  ASSERT_TRUE(simgame::postMessages({{WM_MOUSEMOVE, 0, MAKELPARAM(20, 20)},
                                     {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20)},
                                     {WM_LBUTTONUP, 0, MAKELPARAM(20, 20)},
                                     {WM_KEYUP, VK_INSERT, LPARAM(0xC0000001)}}))
      << "the game's window did not take the messages";
  e2e::letFramesRun(30);  // nothing sets the overlay up later either
  const ProbeState s = state();
  EXPECT_FALSE(s.isImGuiInitialized);
  EXPECT_EQ(s.imguiIO, nullptr);
  EXPECT_EQ(s.contextIO, nullptr) << "a context was left behind";
  EXPECT_TRUE(items().empty()) << "something was drawn";
  EXPECT_TRUE(gameSaw(WM_KEYUP, VK_INSERT)) << "the overlay took the Insert key";
  EXPECT_TRUE(s.isMainWindowVisible);
  EXPECT_EQ(host->di8ExtensionCount(), 0) << "the game's input is filtered without an overlay";
}

}  // namespace
