// The frame benchmark's hold on the add-on's menu (only in the benchmark's
// build of VellmarEd.asi): which windows are drawn, whether a page is open,
// how many frames the overlay drew from buffers filled before them, the HUD
// switched on and off, and the sizes the fonts are baked at. Called on the
// game thread between frames.
#include <cstdint>

#include "hud/custom_hud.h"
#include "menu/main_menu.h"
#include "overlay/font_scale.h"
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

// Switches the custom HUD on or off, as its page's "Enabled" does.
extern "C" __declspec(dllexport) void __cdecl VellmarEdBench_enableHud(bool enabled) {
  for (Extensions::InGameMenu::_BaseInGameMenuItem* item : menuItems) {
    if (auto* hud = dynamic_cast<Extensions::InGameMenu::CustomHUD*>(item)) hud->isHUDEnabled = enabled;
  }
}

// The pixel size `font` is baked at in the overlay's atlas now.
extern "C" __declspec(dllexport) float __cdecl VellmarEdBench_bakedPixelSize(int font) {
  return fontBakedPixelSize(font);
}
