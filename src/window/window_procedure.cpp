#include "window/window_procedure.h"

#include <atomic>
#include <cstring>

#include "memory/game_addresses.h"
#include "menu/driving_actions.h"
#include "overlay/overlay.h"
#include "settings/menu_key.h"
#include "settings/settings.h"
#include "startup/globals.h"

namespace {

using PauseGameplay = void(__cdecl*)();

const Settings::GameModificationsPreferences& preferences() {
  return Settings::settingsType.GameModificationPreferences;
}

// The game's input is withheld while its own flag says so or the overlay wants
// that input; otherwise while another window is in front.
bool gameInputWithheld(bool overlayWantsInput) {
  if (*reinterpret_cast<const volatile std::uint8_t*>(GameAddresses::inputWithheld) != 0) return true;
  if (overlayWantsInput) return true;
  return GetForegroundWindow() != windowHandle;
}

// Offset of the four button bytes in DirectInput's mouse state, after the X,
// Y and wheel values.
constexpr std::uint32_t mouseButtonsOffset = 12;
constexpr std::uint32_t keyboardStateSize = 256;

// The menu key choice: begun and ended on the render thread, taken on the
// window thread.
std::atomic<bool> choosingMenuKey{false};
std::atomic<MenuKeyRefusal> lastRefusal{MenuKeyRefusal::none};
// The key whose press went to the choice; its release goes nowhere either.
// Window thread only.
WPARAM keyUpToSwallow = 0;

void chooseMenuKey(int virtualKey) {
  if (virtualKey == VK_ESCAPE) {
    choosingMenuKey.store(false);
    return;
  }
  if (Settings::menuKeyName(virtualKey) == nullptr) {
    lastRefusal.store(MenuKeyRefusal::typingKey);
    return;
  }
  menuKey.store(virtualKey);
  lastRefusal.store(MenuKeyRefusal::none);
  choosingMenuKey.store(false);
}

bool isMouseButtonPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

// True when the message belongs to the menu key choice and is consumed. A
// refused mouse button still reaches the widgets and the game.
bool takeMenuKeyChoice(UINT message, WPARAM wParam) {
  if (keyUpToSwallow != 0 && (message == WM_KEYUP || message == WM_SYSKEYUP) && wParam == keyUpToSwallow) {
    keyUpToSwallow = 0;
    return true;
  }
  if (!choosingMenuKey.load()) return false;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    keyUpToSwallow = wParam;
    chooseMenuKey(static_cast<int>(wParam));
    return true;
  }
  if (isMouseButtonPress(message)) lastRefusal.store(MenuKeyRefusal::mouseButton);
  return false;
}

}  // namespace

void beginMenuKeyChoice() {
  lastRefusal.store(MenuKeyRefusal::none);
  choosingMenuKey.store(true);
}

void endMenuKeyChoice() { choosingMenuKey.store(false); }

bool isChoosingMenuKey() { return choosingMenuKey.load(); }

MenuKeyRefusal menuKeyRefusal() { return lastRefusal.load(); }

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool consumed = false;
  for (WndProcExtension handler : wndProcExtensions) {
    if (handler(window, message, wParam, lParam) != 0) consumed = true;
  }
  if (consumed) return 1;
  return CallWindowProcA(gameWndProc, window, message, wParam, lParam);
}

LRESULT gameWindowHandler(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATEAPP:
      if (wParam != 0) return 0;
      if (preferences().PauseGameplayOnFocusLoss) {
        reinterpret_cast<PauseGameplay>(GameAddresses::pauseGameplayRoutine)();
        return 0;
      }
      return 1;  // the game never sees the deactivation and keeps running
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && preferences().WindowedModePreferences.DisableWindowsMouse) {
        SetCursor(nullptr);
        return 1;
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_KEYMENU) return preferences().WindowedModePreferences.DisableAltMenu ? 1 : 0;
      return 0;
    default:
      return 0;
  }
}

LRESULT overlayInputHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Set up, and not being shut down after a WM_QUIT.
  if (!overlayTakesInput()) return 0;
  if (message == WM_QUIT) {
    shutdownOverlay();
    return 0;
  }
  if (takeMenuKeyChoice(message, wParam)) return 1;
  if (isMainWindowVisible.load()) passMessageToOverlay(window, message, wParam, lParam);
  const OverlayCapture capture = overlayCapture();
  if (capture.keyboard || capture.textInput) return 0;
  if (Extensions::InGameMenu::takeDrivingActionKey(message, wParam)) return 1;
  if (message == WM_KEYUP && wParam == static_cast<WPARAM>(menuKey.load())) {
    isMainWindowVisible.store(!isMainWindowVisible.load());
    releaseOverlayInput(window);
    return 1;
  }
  return 0;
}

void __stdcall keyboardStateFilter(IDirectInputDevice8A*, std::uint32_t size, void* data) {
  if (size != keyboardStateSize) return;
  if (gameInputWithheld(overlayCapture().keyboard)) std::memset(data, 0, keyboardStateSize);
}

void __stdcall mouseStateFilter(IDirectInputDevice8A*, std::uint32_t size, void* data) {
  if (size < mouseButtonsOffset + 4) return;
  if (gameInputWithheld(overlayCapture().mouse)) {
    std::memset(static_cast<std::uint8_t*>(data) + mouseButtonsOffset, 0, 4);
  }
}
