// The add-on's global state of the window: one instance each, for the life of
// the process. The overlay's state is the overlay's (overlay/overlay.h), the
// menu's the menu's (menu/main_menu.h, menu/menu_key.h).
#pragma once

#include <windows.h>

#include "startup/append_only_list.h"

// A window-message handler: nonzero means it consumed the message.
using WndProcExtension = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The game's main window (set by start-up before it subclasses the window).
extern HWND windowHandle;
// The game's own window procedure, kept when the window was subclassed.
extern WNDPROC gameWndProc;
// Handlers offered every message, in order; appended on the start-up thread
// while the window thread already walks the list.
extern AppendOnlyList<WndProcExtension, 8> wndProcExtensions;
