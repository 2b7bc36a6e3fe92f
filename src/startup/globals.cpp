#include "startup/globals.h"

HWND windowHandle = nullptr;
WNDPROC gameWndProc = nullptr;
AppendOnlyList<WndProcExtension, 8> wndProcExtensions;
