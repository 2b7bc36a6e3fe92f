// The value widgets of the editor pages: sliders, drags and colour editors
// over values that are often the game's own. Every value the player sets is
// held to the widget's range, whether dragged or typed (Ctrl+click). While
// the player types, the value stays as it is and the widget shows the text;
// Enter, Tab or a click elsewhere writes the typed value, Escape leaves the
// value exactly as it was before the typing began.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "imgui.h"

namespace Extensions::InGameMenu {

// A slider value as an integer of the game: truncated toward zero and held to
// the integer type's range; NaN gives 0.
template <typename Integer>
Integer truncatedTo(float value) {
  if (std::isnan(value)) return 0;
  const double truncated = std::trunc(double(value));
  constexpr double lowest = double(std::numeric_limits<Integer>::min());
  constexpr double highest = double(std::numeric_limits<Integer>::max());
  return Integer(std::clamp(truncated, lowest, highest));
}

// `value` held to [minimum, maximum]; NaN gives `minimum`.
float heldTo(float value, float minimum, float maximum);

// ImGui::SliderFloat over `*value`; true when the player's edit changed it.
bool valueSlider(const char* id, float* value, float minimum, float maximum, const char* format);
// ImGui::DragFloat over `*value`; true when the player's edit changed it.
bool valueDrag(const char* id, float* value, float speed, float minimum, float maximum, const char* format);
// ImGui::ColorEdit4 over the four components at `colour`, each held to 0..1;
// a component the edit did not move keeps its exact value. True when the
// player's edit changed the colour.
bool colourEditor(const char* id, float* colour);

// What the player chose in a value's reset menu.
enum class ValueReset { none, thisValue, wholeRecord };
// Called right after a value's widget, with the widget's `id`: a right-click
// on the widget opens its small menu with "Reset to the game's value" and,
// when `wholeRecordLabel` is given, a second entry under that label. Returns
// the entry chosen this frame; the caller writes the value as the widget
// would. The widget stays the last item for whatever is called after this.
ValueReset valueResetMenu(const char* id, const char* wholeRecordLabel = nullptr);

}  // namespace Extensions::InGameMenu
