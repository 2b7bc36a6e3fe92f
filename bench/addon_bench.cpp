// The frame benchmark's hold on the add-on's menu (only in the benchmark's
// build of VellmarEd.asi): which windows are drawn and whether a page is open.
// Called on the game thread between frames.
#include "menu/main_menu.h"
#include "startup/globals.h"

// Shows or hides the main window and the user guide, and returns the main
// window to its list of item buttons.
extern "C" __declspec(dllexport) void __cdecl VellmarEdBench_showList(bool mainWindow, bool userGuide) {
  isMainWindowVisible.store(mainWindow);
  showUserGuide = userGuide;
  activeMenuItem = nullptr;
}

extern "C" __declspec(dllexport) bool __cdecl VellmarEdBench_pageOpen() { return activeMenuItem != nullptr; }
