#include "window/window_procedure.h"

#include <cstring>

#include "memory/game_addresses.h"
#include "menu/driving_actions.h"
#include "menu/menu_key.h"
#include "overlay/overlay.h"
#include "overlay/overlay_input.h"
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

}  // namespace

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
  if (MenuKey::takeChoiceMessage(message, wParam, lParam)) return 1;
  if (isMainWindowVisible.load()) passMessageToOverlay(window, message, wParam, lParam);
  const OverlayCapture capture = overlayCapture();
  if (capture.keyboard || capture.textInput) return 0;
  if (Extensions::InGameMenu::takeDrivingActionKey(message, wParam)) return 1;
  if (MenuKey::isRelease(message, wParam)) {
    isMainWindowVisible.store(!isMainWindowVisible.load());
    releaseOverlayInput(window);
    return 1;
  }
  return 0;
}

void __stdcall keyboardStateFilter(IDirectInputDevice8A*, std::uint32_t size, void* data) {
  if (size != keyboardStateSize) return;
  if (gameInputWithheld(overlayCapture().keyboard || MenuKey::withholdsKeyboard()))
    std::memset(data, 0, keyboardStateSize);
}

void __stdcall mouseStateFilter(IDirectInputDevice8A*, std::uint32_t size, void* data) {
  if (size < mouseButtonsOffset + 4) return;
  if (gameInputWithheld(overlayCapture().mouse)) {
    std::memset(static_cast<std::uint8_t*>(data) + mouseButtonsOffset, 0, 4);
  }
}
