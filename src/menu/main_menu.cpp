#include "menu/main_menu.h"

#include "imgui.h"
#include "imgui_internal.h"
#include "menu/driving_actions.h"
#include "menu/key_note.h"
#include "menu/menu_item.h"
#include "menu/menu_key.h"
#include "menu/tooltips.h"
#include "overlay/context_state.h"
#include "overlay/overlay.h"
#include "overlay/window_place.h"
#include "settings/settings.h"

using Extensions::InGameMenu::_BaseInGameMenuItem;

AppendOnlyList<_BaseInGameMenuItem*, 8> menuItems;
_BaseInGameMenuItem* activeMenuItem = nullptr;
bool showUserGuide = false;

namespace {

// "v" and the major and minor numbers of the version file, from the build.
constexpr const char* versionText = VELLMARED_TITLE_VERSION;
const ImVec4 titleAccentColour(1.0f, 0.565f, 0.0f, 1.0f);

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

constexpr const char* mainWindowName = "##VellmarEd_Main";
constexpr const char* userGuideName = "User Guide";
// The main window's first place, and its least distance from the display's
// far edges when a page is taller or wider than the display.
constexpr float mainWindowMargin = 5.0f;
// Between the main window and the user guide beside it.
constexpr float userGuideGap = 10.0f;

struct MenuWindows {
  // While the menu is hidden its windows are not drawn, and the widget
  // library would move the focus away from the one that has it, closing
  // every open popup on the way; so would the menu's windows, which take the
  // focus when they appear again. The focus is set aside instead, the windows
  // appear without taking it, and it is given back once they are drawn, so
  // that a popup open when the menu hides is open again.
  ImGuiWindow* focusWhileHidden = nullptr;
  // Set once the player drags the guide or the main window or opens a page:
  // from then on the guide stays where it is.
  bool userGuideSettled = false;
};
ContextState<MenuWindows> menuWindows;

ImGuiWindowFlags appearingFlags() {
  return menuWindows->focusWhileHidden != nullptr ? ImGuiWindowFlags_NoFocusOnAppearing : 0;
}

void setFocusAside() {
  ImGuiContext& g = *GImGui;
  if (g.NavWindow == nullptr) return;
  menuWindows->focusWhileHidden = g.NavWindow;
  g.NavWindow = nullptr;
  g.NavId = 0;
}

void giveFocusBack() {
  ImGuiWindow* window = menuWindows->focusWhileHidden;
  menuWindows->focusWhileHidden = nullptr;
  if (window != nullptr && GImGui->Windows.contains(window)) ImGui::FocusWindow(window);
}

// The guide first shows beside the main window and in front of it, so that
// the menu never covers it; it waits for the main window to have measured
// its contents, and follows its right edge while the list grows (its item
// buttons join it as the items finish their set-up).
bool placeUserGuide() {
  const ImGuiContext& g = *GImGui;
  const ImGuiWindow* guide = ImGui::FindWindowByName(userGuideName);
  const ImGuiWindow* mainWindow = ImGui::FindWindowByName(mainWindowName);
  if (activeMenuItem != nullptr ||
      (g.MovingWindow != nullptr && (g.MovingWindow == guide || g.MovingWindow == mainWindow)))
    menuWindows->userGuideSettled = true;
  if (menuWindows->userGuideSettled) return true;
  if (mainWindow == nullptr || !mainWindow->WasActive || mainWindow->ContentSize.x <= 0.0f) return guide != nullptr;
  ImGui::SetNextWindowPos(ImVec2(mainWindow->Pos.x + mainWindow->Size.x + userGuideGap, mainWindow->Pos.y));
  if (guide == nullptr) ImGui::SetNextWindowFocus();
  return true;
}

void drawUserGuide() {
  if (!placeUserGuide()) return;
  if (ImGui::Begin(userGuideName, &showUserGuide, appearingFlags())) {
    keepWindowInsideDisplay();
    ImGui::BulletText("Press %s to show/hide VellmarEd.", MenuKey::currentName());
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

void drawItemList(float buttonWidth) {
  for (_BaseInGameMenuItem* item : menuItems) {
    if (item->enabled() && item->displayMenuItem(ImVec2(buttonWidth, 0))) activeMenuItem = item;
  }
  MenuKey::drawLine(ImGui::GetStyle().WindowPadding.x + buttonWidth);
}

void drawActivePage() {
  const bool back = ImGui::Button("< Back");
  Extensions::InGameMenu::itemTooltip(
      "Back to the list of pages. What the page set stays in the game; only its presets are saved.");
  if (back) {
    activeMenuItem = nullptr;
    return;
  }
  if (!activeMenuItem->displayMenu()) activeMenuItem = nullptr;
}

void drawMainWindow() {
  ImGui::SetNextWindowPos(ImVec2(mainWindowMargin, mainWindowMargin), ImGuiCond_Once);
  // The window grows with its page up to the display's size; what does not
  // fit then scrolls.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f),
                                      ImVec2(ImMax(0.0f, display.x - 2.0f * mainWindowMargin),
                                             ImMax(0.0f, display.y - 2.0f * mainWindowMargin)));
  if (ImGui::Begin(mainWindowName, nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | appearingFlags())) {
    keepWindowInsideDisplay();
    const float buttonWidth = drawTitleLine();
    if (activeMenuItem == nullptr) {
      // A choice of an action's key lasts only while its page is shown.
      MenuKey::endActionChoice();
      drawItemList(buttonWidth);
    } else {
      // A choice of the menu key lasts only while its line is shown.
      MenuKey::endChoice();
      drawActivePage();
    }
    Extensions::InGameMenu::drawItemTooltip();
  }
  ImGui::End();
}

}  // namespace

void runMenuItemFrames() {
  for (_BaseInGameMenuItem* item : menuItems) {
    if (item->enabled()) item->onFrame();
  }
}

void drawMenu() {
  ImGuiIO& io = ImGui::GetIO();
  MenuKey::keepChosen();
  Extensions::InGameMenu::runDrivingActions(isMainWindowVisible.load());
  if (isMainWindowVisible.load()) {
    if (showUserGuide) drawUserGuide();
    drawMainWindow();
    giveFocusBack();
    // The library draws its own cursor only over the overlay's windows.
    io.MouseDrawCursor = ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow);
  } else {
    io.MouseDrawCursor = false;
    setFocusAside();
    Extensions::InGameMenu::drawKeyNote();
  }
}
