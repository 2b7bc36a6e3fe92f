// Keeping the overlay's windows on the display: inside it whatever its size,
// and, for a window the player places, at the same distance from its nearest
// display corner when the display changes size.
#pragma once

#include "imgui.h"

// Right after a window's Begin: moves the current window so that it lies
// wholly inside the display; one larger than the display goes to its top left.
void keepWindowInsideDisplay();

// A window's place as its distance from one corner of the display. The
// window is put there on every frame, so that it keeps that corner through
// changes of the display's size and of its own; while the player drags the
// window, the place follows it and its corner becomes the nearest one.
class CornerPlace {
 public:
  // `corner` is (0 or 1, 0 or 1): left or right, top or bottom; `distance`
  // the gap between that display corner and the window's own.
  CornerPlace(const ImVec2& corner, const ImVec2& distance) : corner_(corner), distance_(distance) {}

  // Before the window's Begin.
  void beforeBegin(const char* windowName);

 private:
  ImVec2 corner_;
  ImVec2 distance_;
};
