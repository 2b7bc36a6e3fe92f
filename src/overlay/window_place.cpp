/*
 * Works out window positions from the display size in ImGui's IO. One function corrects the
 * current window after its Begin; the method positions the next window before Begin, first taking
 * over a dragged window's last rectangle.
 */
#include "overlay/window_place.h"

#include "imgui_internal.h"

namespace {

bool hasArea(const ImVec2& display) { return display.x >= 1.0f && display.y >= 1.0f; }

}  // namespace

void keepWindowInsideDisplay() {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // A minimised window's display has no room: the window stays where it was.
  if (!hasArea(display)) return;
  // The floor of 0 keeps the clamp range valid: a window 900 wide on a display of 800 gets limit
  // 0, hence x = 0.
  const ImVec2 limit(ImMax(0.0f, display.x - window->Size.x), ImMax(0.0f, display.y - window->Size.y));
  const ImVec2 inside(ImClamp(window->Pos.x, 0.0f, limit.x), ImClamp(window->Pos.y, 0.0f, limit.y));
  if (inside.x != window->Pos.x || inside.y != window->Pos.y) ImGui::SetWindowPos(inside);
}

void CornerPlace::beforeBegin(const char* windowName) {
  const ImGuiContext& g = *GImGui;
  const ImVec2 display = g.IO.DisplaySize;
  // A minimised window's display has no room: the place waits for one.
  if (!hasArea(display)) return;
  const ImGuiWindow* window = ImGui::FindWindowByName(windowName);
  if (window != nullptr && g.MovingWindow == window) {
    const ImVec2 min = window->Pos;
    const ImVec2 max(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
    // Compares centres without halving: edges 500 and 700 on a display of 1000 give 1200 > 1000,
    // so right.
    corner_ = ImVec2((min.x + max.x) > display.x ? 1.0f : 0.0f, (min.y + max.y) > display.y ? 1.0f : 0.0f);
    distance_ = ImVec2(corner_.x > 0.5f ? display.x - max.x : min.x, corner_.y > 0.5f ? display.y - max.y : min.y);
  }
  const ImVec2 at(corner_.x > 0.5f ? display.x - distance_.x : distance_.x,
                  corner_.y > 0.5f ? display.y - distance_.y : distance_.y);
  // With corner_ as pivot, a right distance of 10 on a display of 1000 puts the window's right
  // edge at 990.
  ImGui::SetNextWindowPos(at, ImGuiCond_Always, corner_);
}
