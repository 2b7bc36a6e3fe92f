#include "menu/main_menu.h"

#include "imgui.h"
#include "imgui_impl_dx9.h"
#include "menu/menu_item.h"
#include "overlay/overlay.h"
#include "settings/menu_key.h"
#include "settings/settings.h"
#include "startup/globals.h"
#include "window/window_procedure.h"

using Extensions::InGameMenu::_BaseInGameMenuItem;

_BaseInGameMenuItem* activeMenuItem = nullptr;

namespace {

// "v" and the major and minor numbers of the version file, from the build.
constexpr const char* versionText = VELLMARED_TITLE_VERSION;
const ImVec4 titleAccentColour(1.0f, 0.565f, 0.0f, 1.0f);
const ImVec4 refusalColour(1.0f, 0.0f, 0.0f, 1.0f);

const char* menuKeyText() {
  const char* name = Settings::menuKeyName(menuKey.load());
  return name != nullptr ? name : "?";
}

// The guide's first line names the menu key; the other lines follow it.
const char* const userGuideLines[] = {
    "Double-click on title bar to collapse windows.",
    "Click and drag on lower right corner to resize windows.",
    "Click and drag on any empty space to move windows.",
    "Mouse Wheel to scroll.",
    "TAB/SHIFT+TAB to cycle through keyboard editable fields.",
    "CTRL+Click on a slider to input text.",
    "While editing text:\n"
    "- Hold SHIFT+Left/Right or use mouse to select text\n"
    "- CTRL+Left/Right to word jump\n"
    "- CTRL+A or double-click to select all\n"
    "- CTRL+X, CTRL+C, CTRL+V clipboard\n"
    "- CTRL+Z, CTRL+Y to undo/redo\n"
    "- ESCAPE to cancel\n"
    "- You can apply arithmetic operators +,*,/ on numerical values.\n",
    "Click on the button at the top-right of this window to close it.",
};

void drawUserGuide() {
  if (ImGui::Begin("User Guide", &showUserGuide)) {
    ImGui::BulletText("Press %s to show/hide VellmarEd.", menuKeyText());
    for (const char* line : userGuideLines) ImGui::BulletText("%s", line);
  }
  ImGui::End();

  // The guide opens by itself only on the very first run.
  Settings::SettingsType& settings = Settings::settingsType;
  if (settings.isFirstTimeUser) {
    settings.isFirstTimeUser = false;
    Settings::saveSettings();
  }
}

// "Vellmar" in the medium title face, "Ed" in the bold one a pixel lower,
// then the version. Returns the line's right edge from the window's left edge.
float drawTitleLine() {
  ImFont** fonts = ImGui::GetIO().Fonts->Fonts.Data;
  ImGui::PushFont(fonts[titleMediumFont]);
  ImGui::TextUnformatted("Vellmar");
  const float firstWordWidth = ImGui::CalcTextSize("Vellmar").x;
  ImGui::PopFont();

  ImGui::PushFont(fonts[titleBoldFont]);
  ImGui::SameLine(firstWordWidth + 10);
  ImGui::SetCursorPosY(ImGui::GetStyle().WindowPadding.y + 1);
  ImGui::TextColored(titleAccentColour, "Ed");
  ImGui::PopFont();

  ImGui::SameLine(0, 3);
  const float rightEdge = ImGui::GetCursorPosX() + ImGui::CalcTextSize(versionText).x;
  ImGui::TextUnformatted(versionText);
  return rightEdge;
}

// "Menu key: Insert" and "Change"; after "Change" the window thread takes
// the next key pressed.
void drawMenuKeyLine() {
  ImGui::Text("Menu key: %s", menuKeyText());
  ImGui::SameLine();
  if (!isChoosingMenuKey()) {
    if (ImGui::Button("Change")) beginMenuKeyChoice();
    return;
  }
  ImGui::TextUnformatted("Press a key (Escape cancels)");
  switch (menuKeyRefusal()) {
    case MenuKeyRefusal::typingKey:
      ImGui::TextColored(refusalColour, "Keys for typing or for Windows cannot be the menu key.");
      break;
    case MenuKeyRefusal::mouseButton:
      ImGui::TextColored(refusalColour, "A mouse button cannot be the menu key.");
      break;
    case MenuKeyRefusal::none:
      break;
  }
}

void drawItemList(float buttonWidth) {
  for (_BaseInGameMenuItem* item : menuItems) {
    if (item->enabled() && item->displayMenuItem(ImVec2(buttonWidth, 0))) activeMenuItem = item;
  }
  drawMenuKeyLine();
}

// The window thread sets the key the player chose; the settings keep it.
void keepChosenMenuKey() {
  int& stored = Settings::settingsType.GameModificationPreferences.MenuKey;
  const int chosen = menuKey.load();
  if (chosen == stored) return;
  stored = chosen;
  Settings::saveSettings();
}

void drawActivePage() {
  if (ImGui::Button("< Back")) {
    activeMenuItem = nullptr;
    return;
  }
  if (!activeMenuItem->displayMenu()) activeMenuItem = nullptr;
}

// A frame with nothing to draw leaves the device alone. The back end would
// capture every device state in a state block, lock its buffers, set its own
// states and restore the captured ones, all to draw nothing: the picture and
// the device's states come out the same without it.
void renderDrawData(ImDrawData* drawData) {
  if (drawData->CmdListsCount == 0 || !overlayFrameDrawable()) return;
  ImGui_ImplDX9_RenderDrawData(drawData);
}

void drawMainWindow() {
  ImGui::SetNextWindowPos(ImVec2(5, 5), ImGuiCond_Once);
  if (ImGui::Begin("##VellmarEd_Main", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize)) {
    const float buttonWidth = drawTitleLine();
    if (activeMenuItem == nullptr) {
      drawItemList(buttonWidth);
    } else {
      // A choice of the menu key lasts only while its line is shown.
      endMenuKeyChoice();
      drawActivePage();
    }
  }
  ImGui::End();
}

}  // namespace

void __stdcall onFrameEnd(std::uint32_t) {
  OverlayCallbackScope scope;
  if (scope.nested() || !isImGuiInitialized.load()) return;
  ImGuiIO& io = ImGui::GetIO();

  keepChosenMenuKey();
  if (isMainWindowVisible.load()) {
    if (showUserGuide) drawUserGuide();
    drawMainWindow();
    // The library draws its own cursor only over the overlay's windows.
    io.MouseDrawCursor = ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow);
  } else {
    io.MouseDrawCursor = false;
  }

  ImGui::Render();
  renderDrawData(ImGui::GetDrawData());
}
