// The frame benchmark's hold on the add-on's menu (only in the benchmark's
// build of VellmarEd.asi): which windows are drawn, whether a page is open,
// and how many frames the overlay drew from buffers filled before them.
// Called on the game thread between frames.
#include <cstdint>

#include "menu/main_menu.h"
#include "overlay/overlay_renderer.h"
#include "overlay/overlay.h"

// Shows or hides the main window and the user guide, and returns the main
// window to its list of item buttons.
extern "C" __declspec(dllexport) void __cdecl VellmarEdBench_showList(bool mainWindow, bool userGuide) {
  isMainWindowVisible.store(mainWindow);
  showUserGuide = userGuide;
  activeMenuItem = nullptr;
}

extern "C" __declspec(dllexport) bool __cdecl VellmarEdBench_pageOpen() { return activeMenuItem != nullptr; }

// The frames the overlay has drawn so far, and of them those drawn from
// buffers an earlier frame filled.
extern "C" __declspec(dllexport) void __cdecl VellmarEdBench_drawCounts(std::uint64_t* frames,
                                                                       std::uint64_t* fromFilledBuffers) {
  const OverlayDrawCounts counts = overlayDrawCounts();
  *frames = counts.frames;
  *fromFilledBuffers = counts.fromFilledBuffers;
}
