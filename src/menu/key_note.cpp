#include "menu/key_note.h"

#include <chrono>

#include "imgui.h"
#include "overlay/context_state.h"

namespace Extensions::InGameMenu {
namespace {

using Clock = std::chrono::steady_clock;

// The note goes with the context it is drawn in. Its time is kept on a
// steady clock, not the widget library's.
struct KeyNote {
  std::string text;
  Clock::time_point until;
};
ContextState<KeyNote> note;

constexpr const char* noteWindowName = "##KeyNote";
// From the display's top and sides.
constexpr float noteMargin = 8.0f;
constexpr ImGuiWindowFlags noteFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;

}  // namespace

void showKeyNote(const std::string& text) {
  note->text = text;
  note->until = Clock::now() + std::chrono::milliseconds(keyNoteMilliseconds);
}

void clearKeyNote() { note->text.clear(); }

// Centred at the top; a text wider than the display wraps inside it.
void drawKeyNote() {
  if (note->text.empty()) return;
  if (Clock::now() >= note->until) {
    clearKeyNote();
    return;
  }
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float widest = display.x - 2.0f * noteMargin;
  if (widest <= 0.0f) return;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, noteMargin), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(widest, display.y - 2.0f * noteMargin));
  // As small as its text: the menu's windows have a least size.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(0.0f, 0.0f));
  const bool open = ImGui::Begin(noteWindowName, nullptr, noteFlags);
  ImGui::PopStyleVar();
  if (open) {
    const float available = widest - 2.0f * ImGui::GetStyle().WindowPadding.x;
    const bool fits = ImGui::CalcTextSize(note->text.c_str()).x <= available;
    ImGui::PushTextWrapPos(fits ? -1.0f : ImGui::GetCursorPosX() + available);
    ImGui::TextUnformatted(note->text.c_str());
    ImGui::PopTextWrapPos();
  }
  ImGui::End();
}

}  // namespace Extensions::InGameMenu
