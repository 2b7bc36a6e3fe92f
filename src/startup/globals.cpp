/*
 * Gives the shared state its values before start-up runs: null window and overlay pointers, empty
 * lists, a shown menu and Insert as its key.
 */
#include "startup/globals.h"

HWND windowHandle = nullptr;
WNDPROC gameWndProc = nullptr;
AppendOnlyList<WndProcExtension, 8> wndProcExtensions;
AppendOnlyList<Extensions::InGameMenu::_BaseInGameMenuItem*, 8> menuItems;
std::atomic<bool> isImGuiInitialized{false};
std::atomic<ImGuiIO*> imguiIO{nullptr};
std::atomic<bool> isMainWindowVisible{true};
std::atomic<int> menuKey{VK_INSERT};
bool showUserGuide = false;
