#include "menu/tooltips.h"

#include "imgui.h"
#include "overlay/context_state.h"

namespace Extensions::InGameMenu {
namespace {

// The tooltip of the item hovered in this frame (only one item is hovered),
// and the one the last frame drew.
struct Tooltips {
  std::string hovered;
  std::string drawn;
};
ContextState<Tooltips> tooltips;

// The tooltip's width in lines of text of the current size.
constexpr float wrapWidthInFontSizes = 28.0f;

}  // namespace

void itemTooltip(const char* text) {
  if (text == nullptr || ImGui::IsItemActive()) return;
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) tooltips->hovered = text;
}

void itemTooltip(const std::string& text) { itemTooltip(text.c_str()); }

void drawItemTooltip() {
  Tooltips& state = tooltips.get();
  state.drawn.swap(state.hovered);
  state.hovered.clear();
  if (state.drawn.empty()) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * wrapWidthInFontSizes);
  ImGui::TextUnformatted(state.drawn.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

const std::string& shownTooltip() {
  static const std::string none;
  const Tooltips* state = tooltips.existing();
  return state != nullptr ? state->drawn : none;
}

}  // namespace Extensions::InGameMenu
