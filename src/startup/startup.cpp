#include "startup/startup.h"

#include <d3d9.h>

#include "hud/hud_scale.h"
#include "memory/memory.h"
#include "menu/driving_actions.h"
#include "menu/main_menu.h"
#include "menu/menu_key.h"
#include "overlay/overlay.h"
#include "settings/settings.h"
#include "startup/globals.h"
#include "startup/hook_host.h"
#include "window/window_procedure.h"
#include "windowed/windowed_mode.h"

namespace {

constexpr DWORD pollInterval = 100;
constexpr DWORD overlayIoPollInterval = 10;

HMODULE waitForHookHost() {
  HMODULE hookHost = nullptr;
  do {
    hookHost = GetModuleHandleA(HookHost::moduleName);
    // Sleeps after a hit too, so at least 100 ms pass between finding the module and using its
    // exports.
    Sleep(pollInterval);
  } while (hookHost == nullptr);
  return hookHost;
}

void waitForGameWindow() {
  while (windowHandle == nullptr) {
    windowHandle = HookHost::exports.getWindowHandle();
    Sleep(pollInterval);
  }
}

IDirect3DDevice9* waitForDevice() {
  IDirect3DDevice9* device = nullptr;
  do {
    device = HookHost::exports.getD3D9Device();
    Sleep(pollInterval);
  } while (device == nullptr);
  return device;
}

// The game's procedure is kept before ours takes its place: the window's
// thread may hand ours a message at once, and it passes it on to the game's.
void subclassGameWindow() {
  gameWndProc = reinterpret_cast<WNDPROC>(GetWindowLongA(windowHandle, GWL_WNDPROC));
  const auto replaced = reinterpret_cast<WNDPROC>(
      SetWindowLongA(windowHandle, GWL_WNDPROC, reinterpret_cast<LONG>(&windowProcedure)));
  // The swap returns the procedure it really replaced, which differs from the one read above if
  // another subclass slipped in between. Null means the call gave none, and the earlier reading
  // stays.
  if (replaced != nullptr) gameWndProc = replaced;
}

void registerDeviceExtensions() {
  prepareOverlay(windowHandle, {&setHudFontScales, &runMenuItemFrames, &drawMenu});
  HookHost::addD3D9Extension(HookHost::frameBeginExtension, reinterpret_cast<void*>(&onFrameBegin));
  HookHost::addD3D9Extension(HookHost::frameEndExtension, reinterpret_cast<void*>(&onFrameEnd));
  HookHost::addD3D9Extension(HookHost::beforeResetExtension, reinterpret_cast<void*>(&onBeforeReset));
  HookHost::addD3D9Extension(HookHost::afterResetExtension, reinterpret_cast<void*>(&onAfterReset));
}

void applyWindowedModeTo(HWND window) {
  if (!applyWindowedMode(window)) return;
  wndProcExtensions.append(&resizeHandler);
  HookHost::addD3D9Extension(HookHost::afterResetExtension, reinterpret_cast<void*>(&restoreAfterReset));
}

void waitForOverlay() {
  while (!isImGuiInitialized.load(std::memory_order_acquire)) Sleep(pollInterval);
  while (imguiIO.load() == nullptr) Sleep(overlayIoPollInterval);
}

void registerInputFilters() {
  HookHost::addInputStateFilter(HookHost::keyboardDevice, &keyboardStateFilter);
  HookHost::addInputStateFilter(HookHost::mouseDevice, &mouseStateFilter);
}

}  // namespace

DWORD WINAPI startupThread(LPVOID) {
  const HMODULE hookHost = waitForHookHost();
  // A hook host without every export cannot carry the add-on: leave the game
  // alone.
  if (!HookHost::resolveExports(hookHost)) return 0;
  HookHost::exports.prepareFor(0);

  Memory::initialize();
  Settings::loadSettings();
  MenuKey::useStored();
  Extensions::InGameMenu::bindStoredKeys();

  waitForGameWindow();
  subclassGameWindow();
  wndProcExtensions.append(&gameWindowHandler);
  if (Settings::settingsType.GameModificationPreferences.WindowedModePreferences.EnableWindowedModeImprovements)
    applyWindowedModeTo(windowHandle);

  showUserGuide = Settings::settingsType.isFirstTimeUser;

  IDirect3DDevice9* device = waitForDevice();
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  registerDeviceExtensions();
  wndProcExtensions.append(&overlayInputHandler);

  waitForOverlay();
  registerInputFilters();

  createMenuItems();
  return 1;
}
