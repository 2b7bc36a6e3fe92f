#include "menu/preset_sharing.h"

#include <utility>

#include "imgui.h"
#include "menu/clipboard.h"
#include "menu/presets_panel.h"
#include "menu/tooltips.h"
#include "overlay/overlay.h"

namespace Extensions::InGameMenu::Sharing {
namespace {

const ImVec4 refusalColour(1.0f, 0.0f, 0.0f, 1.0f);
// The longest name the presets panel's name box takes.
constexpr std::size_t maxTypedNameLength = 63;
// How long the line says what a copy or a paste did.
constexpr std::chrono::seconds doneShownFor(4);

constexpr const char* unstorableNameReason =
    "No copy: the settings file cannot hold this name, so a paste could not read it back.";
constexpr const char* pasteTooltip =
    "Stores a preset of this page copied as text, by \"Copy to clipboard\" or from a settings file, and "
    "saves the settings file. A name already stored asks first.";
constexpr const char* replaceTooltip = "Stores the pasted preset over the stored one of that name and saves.";
constexpr const char* keepBothTooltip = "Stores the pasted preset under a new name beside the stored one and saves.";
constexpr const char* cancelTooltip = "Drops the pasted preset; nothing is stored.";

}  // namespace

void refuse(Note& note, std::string text) {
  note.text = std::move(text);
  note.isRefusal = true;
}

void tellDone(Note& note, std::string text) {
  note.text = std::move(text);
  note.isRefusal = false;
  note.shownUntil = std::chrono::steady_clock::now() + doneShownFor;
}

void drawNote(Note& note) {
  if (!note.isRefusal && std::chrono::steady_clock::now() >= note.shownUntil) note.text.clear();
  if (note.text.empty()) return;
  if (note.isRefusal) ImGui::PushStyleColor(ImGuiCol_Text, refusalColour);
  // The text may hold a name from the clipboard: shown as plain text.
  ImGui::TextWrapped("%s", note.text.c_str());
  if (note.isRefusal) ImGui::PopStyleColor();
}

Action drawButtons(const char* name, bool hasPreset, const std::string& copyTooltip) {
  const bool storable = name == nullptr || Settings::isStorablePresetName(name);
  Action action = Action::none;
  ImGui::BeginDisabled(name == nullptr || !hasPreset || !storable);
  if (ImGui::Button("Copy to clipboard")) action = Action::copy;
  ImGui::EndDisabled();
  itemTooltip(storable ? copyTooltip.c_str() : unstorableNameReason);
  ImGui::SameLine();
  if (ImGui::Button("Paste from clipboard")) action = Action::paste;
  itemTooltip(pasteTooltip);
  if (!storable) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", unstorableNameReason);
    ImGui::PopStyleColor();
  }
  return action;
}

void copyText(const std::string& text, const std::string& name, Note& note) {
  if (Clipboard::putText(overlayWindow(), text))
    tellDone(note, "Copied \"" + name + "\".");
  else
    refuse(note, "The clipboard could not be opened: try again.");
}

bool pastedText(std::string& text, Note& note) {
  switch (Clipboard::takeText(overlayWindow(), text, maxPastedCharacters)) {
    case Clipboard::ReadResult::text:
      return true;
    case Clipboard::ReadResult::noText:
      refuse(note, "The clipboard holds no text.");
      return false;
    case Clipboard::ReadResult::tooLong:
      refuse(note, "The clipboard's text is far too long to be a preset.");
      return false;
    case Clipboard::ReadResult::unavailable:
      refuse(note, "The clipboard could not be opened: try again.");
      return false;
  }
  return false;
}

void tellPasted(Note& note, const std::string& name, const std::string& whereItWent) {
  tellDone(note, "Pasted \"" + name + "\": " + whereItWent);
}

Answer drawQuestion(const std::string& name, NameConflict conflict) {
  // The name is shown as plain text: it came from the clipboard.
  const std::string question = "A preset named \"" + name + "\" is already stored.";
  ImGui::TextWrapped("%s", question.c_str());
  Answer answer = Answer::none;
  if (ImGui::Button("Replace")) answer = Answer::replace;
  itemTooltip(replaceTooltip);
  ImGui::SameLine();
  if (conflict == NameConflict::keepBoth) {
    if (ImGui::Button("Keep both")) answer = Answer::keepBoth;
    itemTooltip(keepBothTooltip);
  } else {
    if (ImGui::Button("Cancel")) answer = Answer::cancel;
    itemTooltip(cancelTooltip);
  }
  return answer;
}

std::string freeName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  std::string base;
  for (const char c : name) base += isPresetNameCharacter(static_cast<unsigned char>(c)) ? c : '_';
  // Counts up until `taken` refuses a candidate, so `taken` must turn false for some number or the
  // loop never ends.
  for (int number = 2;; ++number) {
    const std::string suffix = "_" + std::to_string(number);
    // The base gives way to the suffix: a 63-character name loses its last two characters to "_2"
    // and three to "_10", staying at 63.
    const std::string candidate = base.substr(0, maxTypedNameLength - suffix.size()) + suffix;
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace Extensions::InGameMenu::Sharing
