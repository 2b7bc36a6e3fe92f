// The add-on's global state: one instance each, for the life of the process.
#pragma once

#include <atomic>

#include <windows.h>

#include "startup/append_only_list.h"

struct ImGuiIO;
namespace Extensions::InGameMenu {
class _BaseInGameMenuItem;
}

// A window-message handler: nonzero means it consumed the message.
using WndProcExtension = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The game's main window (set by start-up before it subclasses the window).
extern HWND windowHandle;
// The game's own window procedure, kept when the window was subclassed.
extern WNDPROC gameWndProc;
// Handlers offered every message, in order; appended on the start-up thread
// while the window thread already walks the list.
extern AppendOnlyList<WndProcExtension, 8> wndProcExtensions;
// The menu items in button order; appended on the start-up thread while the
// render thread already walks the list.
extern AppendOnlyList<Extensions::InGameMenu::_BaseInGameMenuItem*, 8> menuItems;

// Overlay state, written on the render thread (and by a shutdown on the window
// thread) and polled by the start-up thread, the window procedure and the
// input filters.
extern std::atomic<bool> isImGuiInitialized;
extern std::atomic<ImGuiIO*> imguiIO;
// The main window and the user guide are drawn; the menu key flips it.
extern std::atomic<bool> isMainWindowVisible;
// The virtual key whose release flips isMainWindowVisible: set by start-up
// from the settings, and on the window thread when the player chooses
// another; the menu keeps it in the settings.
extern std::atomic<int> menuKey;
// The user guide window is drawn; its close button clears it.
extern bool showUserGuide;
