#include "menu/tooltips.h"

#include "imgui.h"

namespace Extensions::InGameMenu {
namespace {

// The tooltip of the item hovered in this frame; only one item is hovered.
std::string hoveredTooltip;
std::string drawnTooltip;

// The tooltip's width in lines of text of the current size.
constexpr float wrapWidthInFontSizes = 28.0f;

}  // namespace

void itemTooltip(const char* text) {
  if (text == nullptr || ImGui::IsItemActive()) return;
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) hoveredTooltip = text;
}

void itemTooltip(const std::string& text) { itemTooltip(text.c_str()); }

void drawItemTooltip() {
  drawnTooltip.swap(hoveredTooltip);
  hoveredTooltip.clear();
  if (drawnTooltip.empty()) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * wrapWidthInFontSizes);
  ImGui::TextUnformatted(drawnTooltip.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

const std::string& shownTooltip() { return drawnTooltip; }

}  // namespace Extensions::InGameMenu
