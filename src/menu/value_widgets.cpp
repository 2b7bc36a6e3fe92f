#include "menu/value_widgets.h"

#include <cstring>

#include "imgui_internal.h"
#include "overlay/context_state.h"

namespace Extensions::InGameMenu {
namespace {

constexpr int maxComponents = 4;

// A widget being typed into: its ID, what its text says so far, and the
// frame that last drew it. An edit whose widget was not drawn in the frame
// before (its page was left) is dropped and writes nothing.
struct TypedEdit {
  ImGuiID widget = 0;
  float typed[maxComponents] = {};
  int frame = -1;
};

// Only one widget takes the keyboard at a time, but the typing of one ends in
// the frame that another is taken (Ctrl+click or Shift+Tab onto a widget drawn
// above it), and the upper widget starts its typing before the lower one
// sees its own end: each widget keeps its own edit until then.
struct TypedEdits {
  TypedEdit edits[4];

  TypedEdit* find(ImGuiID widget) {
    for (TypedEdit& edit : edits)
      if (edit.widget == widget) return &edit;
    return nullptr;
  }
  // A free edit for `widget`, or the one drawn longest ago.
  TypedEdit& take(ImGuiID widget) {
    TypedEdit* oldest = &edits[0];
    for (TypedEdit& edit : edits) {
      if (edit.widget == 0) {
        oldest = &edit;
        break;
      }
      if (edit.frame < oldest->frame) oldest = &edit;
    }
    *oldest = TypedEdit{};
    oldest->widget = widget;
    return *oldest;
  }
};
ContextState<TypedEdits> typedEdits;

// Whether the item just drawn is a slider or drag the player types into
// (Ctrl+click turns it into a text box until Enter, Escape or a click away).
bool typingIntoLastItem() {
  const ImGuiContext& g = *GImGui;
  return ImGui::IsItemActive() && g.TempInputId != 0 && g.TempInputId == g.ActiveId;
}

// The widget `id` draws over a copy of the `count` values at `value`, shown
// from the typed text while the player types; `hold` then holds the copy to
// the widget's range. The copy is written back when the player changed it
// with the mouse or confirmed a typed value, never while typing, and not when
// Escape ended the typing.
template <typename Widget, typename Hold>
bool editHeld(const char* id, float* value, int count, Widget&& widget, Hold&& hold) {
  const ImGuiID widgetId = ImGui::GetID(id);
  const int frame = ImGui::GetFrameCount();
  TypedEdits& edits = typedEdits.get();
  TypedEdit* edit = edits.find(widgetId);
  const bool wasTyping = edit != nullptr && edit->frame == frame - 1;
  float before[maxComponents];
  std::memcpy(before, value, sizeof(float) * count);
  float edited[maxComponents];
  std::memcpy(edited, wasTyping ? edit->typed : value, sizeof(float) * count);

  const bool changed = widget(edited);
  hold(edited, before);

  if (typingIntoLastItem()) {
    if (!wasTyping) edit = &edits.take(widgetId);
    std::memcpy(edit->typed, edited, sizeof(float) * count);
    edit->frame = frame;
    return false;
  }
  if (edit != nullptr) *edit = TypedEdit{};
  const bool cancelled = wasTyping && ImGui::IsKeyPressedMap(ImGuiKey_Escape);
  if (cancelled || !(changed || wasTyping)) return false;
  if (std::memcmp(edited, value, sizeof(float) * count) == 0) return false;
  std::memcpy(value, edited, sizeof(float) * count);
  return true;
}

// The held copy of one value.
auto heldToRange(float minimum, float maximum) {
  return [minimum, maximum](float* edited, const float*) { edited[0] = heldTo(edited[0], minimum, maximum); };
}

// A colour component as ColorEdit4's 0..255 fields show it, rounded as the
// widget rounds it.
int colourStep(float component) { return int(component * 255.0f + (component >= 0.0f ? 0.5f : -0.5f)); }

// ColorEdit4 writes every component back as its step over 255; a component
// whose step the edit did not change was not moved.
bool movedByEdit(float edited, float before) { return colourStep(edited) != colourStep(before); }

}  // namespace

float heldTo(float value, float minimum, float maximum) {
  if (std::isnan(value)) return minimum;
  return std::clamp(value, minimum, maximum);
}

bool valueSlider(const char* id, float* value, float minimum, float maximum, const char* format) {
  return editHeld(
      id, value, 1,
      [&](float* edited) {
        return ImGui::SliderFloat(id, edited, minimum, maximum, format, ImGuiSliderFlags_AlwaysClamp);
      },
      heldToRange(minimum, maximum));
}

bool valueDrag(const char* id, float* value, float speed, float minimum, float maximum, const char* format) {
  return editHeld(
      id, value, 1,
      [&](float* edited) {
        return ImGui::DragFloat(id, edited, speed, minimum, maximum, format, ImGuiSliderFlags_AlwaysClamp);
      },
      heldToRange(minimum, maximum));
}

bool colourEditor(const char* id, float* colour) {
  return editHeld(
      id, colour, 4, [&](float* edited) { return ImGui::ColorEdit4(id, edited, 0); },
      [](float* edited, const float* before) {
        for (int i = 0; i < 4; ++i) edited[i] = movedByEdit(edited[i], before[i]) ? heldTo(edited[i], 0.0f, 1.0f) : before[i];
      });
}

// The menu is a popup in the widget's own ID scope. A colour editor's own
// right-click menu gives way to it: the popup opened last in a frame is the
// one that stays open.
ValueReset valueResetMenu(const char* id, const char* wholeRecordLabel) {
  ImGuiContext& g = *GImGui;
  const ImGuiLastItemData widget = g.LastItemData;
  ValueReset chosen = ValueReset::none;
  ImGui::PushID(id);
  if (ImGui::BeginPopupContextItem("##ValueReset")) {
    if (ImGui::MenuItem("Reset to the game's value")) chosen = ValueReset::thisValue;
    if (wholeRecordLabel != nullptr && ImGui::MenuItem(wholeRecordLabel)) chosen = ValueReset::wholeRecord;
    ImGui::EndPopup();
  }
  ImGui::PopID();
  g.LastItemData = widget;
  return chosen;
}

}  // namespace Extensions::InGameMenu
