#include "imgui.h"
#include "overlay/overlay.h"

namespace {

// Each row names the slot it fills, so rows may stand in any order; were a slot listed twice, the
// later row would win.
struct StyleColour {
  ImGuiCol colour;
  ImVec4 value;
};

// Drag-and-drop target and navigation highlights keep the library's defaults.
const StyleColour styleColours[] = {
    {ImGuiCol_Text, {1.00f, 1.00f, 1.00f, 1.00f}},
    {ImGuiCol_TextDisabled, {0.40f, 0.40f, 0.40f, 1.00f}},
    {ImGuiCol_WindowBg, {0.06f, 0.06f, 0.06f, 0.70f}},
    {ImGuiCol_ChildBg, {0.06f, 0.06f, 0.06f, 0.80f}},
    {ImGuiCol_PopupBg, {0.14f, 0.14f, 0.14f, 0.99f}},
    {ImGuiCol_Border, {1.00f, 1.00f, 1.00f, 0.39f}},
    {ImGuiCol_BorderShadow, {0.00f, 0.00f, 0.00f, 0.10f}},
    {ImGuiCol_FrameBg, {0.00f, 0.00f, 0.00f, 1.00f}},
    {ImGuiCol_FrameBgHovered, {0.26f, 0.59f, 0.98f, 0.40f}},
    {ImGuiCol_FrameBgActive, {0.26f, 0.59f, 0.98f, 0.67f}},
    {ImGuiCol_TitleBg, {0.04f, 0.04f, 0.04f, 1.00f}},
    {ImGuiCol_TitleBgActive, {0.18f, 0.18f, 0.18f, 1.00f}},
    {ImGuiCol_TitleBgCollapsed, {0.00f, 0.00f, 0.00f, 0.51f}},
    {ImGuiCol_MenuBarBg, {0.14f, 0.14f, 0.14f, 1.00f}},
    {ImGuiCol_ScrollbarBg, {0.02f, 0.02f, 0.02f, 0.53f}},
    {ImGuiCol_ScrollbarGrab, {0.31f, 0.31f, 0.31f, 0.80f}},
    {ImGuiCol_ScrollbarGrabHovered, {0.51f, 0.51f, 0.51f, 0.80f}},
    {ImGuiCol_ScrollbarGrabActive, {0.51f, 0.51f, 0.51f, 1.00f}},
    {ImGuiCol_CheckMark, {0.26f, 0.59f, 0.98f, 1.00f}},
    {ImGuiCol_SliderGrab, {0.26f, 0.59f, 0.98f, 0.78f}},
    {ImGuiCol_SliderGrabActive, {0.26f, 0.59f, 0.98f, 1.00f}},
    {ImGuiCol_Button, {0.26f, 0.59f, 0.98f, 0.40f}},
    {ImGuiCol_ButtonHovered, {0.26f, 0.59f, 0.98f, 1.00f}},
    {ImGuiCol_ButtonActive, {0.06f, 0.53f, 0.98f, 1.00f}},
    {ImGuiCol_Header, {0.26f, 0.59f, 0.98f, 0.31f}},
    {ImGuiCol_HeaderHovered, {0.26f, 0.59f, 0.98f, 0.80f}},
    {ImGuiCol_HeaderActive, {0.26f, 0.59f, 0.98f, 1.00f}},
    {ImGuiCol_Separator, {0.61f, 0.61f, 0.61f, 1.00f}},
    {ImGuiCol_SeparatorHovered, {0.26f, 0.59f, 0.98f, 0.78f}},
    {ImGuiCol_SeparatorActive, {0.26f, 0.59f, 0.98f, 1.00f}},
    {ImGuiCol_ResizeGrip, {0.00f, 0.00f, 0.00f, 0.00f}},
    {ImGuiCol_ResizeGripHovered, {0.26f, 0.59f, 0.98f, 0.67f}},
    {ImGuiCol_ResizeGripActive, {0.26f, 0.59f, 0.98f, 0.95f}},
    {ImGuiCol_PlotLines, {0.61f, 0.61f, 0.61f, 1.00f}},
    {ImGuiCol_PlotLinesHovered, {1.00f, 0.43f, 0.35f, 1.00f}},
    {ImGuiCol_PlotHistogram, {0.90f, 0.70f, 0.00f, 1.00f}},
    {ImGuiCol_PlotHistogramHovered, {1.00f, 0.60f, 0.00f, 1.00f}},
    {ImGuiCol_TextSelectedBg, {0.26f, 0.59f, 0.98f, 0.35f}},
    {ImGuiCol_ModalWindowDimBg, {0.80f, 0.80f, 0.80f, 0.35f}},
};

// The sizes that lay out a window's contents, at scale 1.
const ImVec2 windowPadding(10, 10);
const ImVec2 windowMinSize(150, 100);
const ImVec2 itemSpacing(8, 4);

}  // namespace

void pushUnscaledLayout() {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, windowPadding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, windowMinSize);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, itemSpacing);
}

void popUnscaledLayout() { ImGui::PopStyleVar(3); }

void applyOverlayStyle(float scale) {
  ImGuiStyle& style = ImGui::GetStyle();
  // From the library's defaults each time, so that sizes are scaled once.
  style = ImGuiStyle();
  style.Alpha = 0.9f;
  style.WindowPadding = windowPadding;
  style.WindowRounding = 0;
  style.WindowBorderSize = 0.1f;
  style.WindowMinSize = windowMinSize;
  style.WindowTitleAlign = ImVec2(0, 0.5f);
  style.ChildRounding = 0;
  style.ChildBorderSize = 0.3f;
  style.PopupBorderSize = 0.2f;
  style.FramePadding = ImVec2(4, 3);
  style.FrameRounding = 0;
  style.FrameBorderSize = 0;
  style.ItemSpacing = itemSpacing;
  style.ItemInnerSpacing = ImVec2(4, 4);
  style.IndentSpacing = 25;
  style.ScrollbarSize = 16;
  style.ScrollbarRounding = 9;
  style.GrabMinSize = 10;
  style.GrabRounding = 0;
  style.ButtonTextAlign = ImVec2(0, 0.5f);
  style.AntiAliasedLines = true;
  style.AntiAliasedFill = true;
  for (const StyleColour& c : styleColours) style.Colors[c.colour] = c.value;
  style.ScaleAllSizes(scale);
}
