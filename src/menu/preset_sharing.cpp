#include "menu/preset_sharing.h"

#include "imgui.h"
#include "menu/clipboard.h"
#include "menu/presets_panel.h"
#include "overlay/overlay.h"

namespace Extensions::InGameMenu::Sharing {
namespace {

const ImVec4 noteColour(1.0f, 0.0f, 0.0f, 1.0f);
// The longest name the presets panel's name box takes.
constexpr std::size_t maxTypedNameLength = 63;

}  // namespace

Action drawButtons(bool canCopy) {
  Action action = Action::none;
  ImGui::BeginDisabled(!canCopy);
  if (ImGui::Button("Copy to clipboard")) action = Action::copy;
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button("Paste from clipboard")) action = Action::paste;
  return action;
}

void copyText(const std::string& text, std::string& note) {
  if (!Clipboard::putText(overlayWindow(), text)) note = "The clipboard could not be opened: try again.";
}

bool pastedText(std::string& text, std::string& note) {
  switch (Clipboard::takeText(overlayWindow(), text, maxPastedCharacters)) {
    case Clipboard::ReadResult::text:
      return true;
    case Clipboard::ReadResult::noText:
      note = "The clipboard holds no text.";
      return false;
    case Clipboard::ReadResult::tooLong:
      note = "The clipboard's text is far too long to be a preset.";
      return false;
    case Clipboard::ReadResult::unavailable:
      note = "The clipboard could not be opened: try again.";
      return false;
  }
  return false;
}

Answer drawQuestion(const std::string& name, NameConflict conflict) {
  // The name is shown as plain text: it came from the clipboard.
  const std::string question = "A preset named \"" + name + "\" is already stored.";
  ImGui::TextWrapped("%s", question.c_str());
  Answer answer = Answer::none;
  if (ImGui::Button("Replace")) answer = Answer::replace;
  ImGui::SameLine();
  if (conflict == NameConflict::keepBoth) {
    if (ImGui::Button("Keep both")) answer = Answer::keepBoth;
  } else if (ImGui::Button("Cancel")) {
    answer = Answer::cancel;
  }
  return answer;
}

void drawNote(const std::string& note) {
  if (note.empty()) return;
  ImGui::PushStyleColor(ImGuiCol_Text, noteColour);
  ImGui::TextWrapped("%s", note.c_str());
  ImGui::PopStyleColor();
}

std::string freeName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  std::string base;
  for (const char c : name) base += isPresetNameCharacter(static_cast<unsigned char>(c)) ? c : '_';
  for (int number = 2;; ++number) {
    const std::string suffix = "_" + std::to_string(number);
    const std::string candidate = base.substr(0, maxTypedNameLength - suffix.size()) + suffix;
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace Extensions::InGameMenu::Sharing
