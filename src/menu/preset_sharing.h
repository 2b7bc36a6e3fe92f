// "Copy to clipboard" and "Paste from clipboard" on an editor page, so that
// players can share their set-ups: a preset travels as the text of its
// element in the settings file, and can as well be pasted into the file by
// hand. A paste is read with the settings reader and its limits: text that is
// not one preset of the page's kind is refused with its reason in red and
// changes nothing; a name that is already stored asks what to do; what is
// stored is saved as after any other store. A copy or a paste that worked
// says so for a few seconds; a preset whose name the file cannot hold is not
// offered for copying, since its paste would refuse it.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "settings/settings.h"
#include "settings/settings_document.h"

namespace Extensions::InGameMenu {

// What a paste under a stored name offers besides "Replace".
enum class NameConflict {
  keepBoth,  // "Keep both": the paste is stored under a free name
  cancel,    // "Cancel": the paste is dropped
};

// The parts that know no preset type.
namespace Sharing {

// Pasted text longer than this is no preset (the largest is about 1,300).
constexpr std::size_t maxPastedCharacters = 64 * 1024;

// The line under the buttons: why the last copy or paste failed, in red,
// until the next one; or what it did, in the page's text colour, for a few
// seconds.
struct Note {
  std::string text;
  bool isRefusal = false;
  std::chrono::steady_clock::time_point shownUntil;
};
void refuse(Note& note, std::string text);
void tellDone(Note& note, std::string text);
void drawNote(Note& note);

enum class Action { none, copy, paste };
// The two buttons. "Copy to clipboard" is disabled without something to
// copy, and for a preset whose name the settings file cannot hold, with that
// reason beside it; its tooltip is `copyTooltip`, what it copies or why it
// is disabled, or that reason.
Action drawButtons(const char* name, bool hasPreset, const std::string& copyTooltip);
// Puts the text of the preset `name` on the clipboard and tells how that went.
void copyText(const std::string& text, const std::string& name, Note& note);
// The clipboard's text, or false with the note saying why there is none.
bool pastedText(std::string& text, Note& note);
// "Pasted "Drift": " followed by where it went.
void tellPasted(Note& note, const std::string& name, const std::string& whereItWent);

enum class Answer { none, replace, keepBoth, cancel };
// The question about a paste under the stored name `name`.
Answer drawQuestion(const std::string& name, NameConflict conflict);

// A name for a copy of the preset `name` that is not `taken`, made of the
// characters the presets panel accepts and as long as it accepts ("Grip_2").
std::string freeName(const std::string& name, const std::function<bool(const std::string&)>& taken);

}  // namespace Sharing

template <class Preset>
class PresetSharing {
 public:
  // Called after a paste was stored in the map and the settings were saved;
  // returns where the preset went, as the player is told ("applied").
  using StoredCallback = std::function<std::string(const std::string& name, Preset& stored)>;

  // `kind` names the page's presets in a refusal ("car preset").
  PresetSharing(const char* kind, NameConflict conflict) : kind(kind), conflict(conflict) {}

  // Draws the buttons and, below them, the pending question or the note.
  // "Copy" copies `preset` under `name`; either null disables it.
  // `copyTooltip` says what Copy takes, or why it cannot.
  void draw(std::map<std::string, Preset>& presets, const char* name, const Preset* preset,
            const StoredCallback& stored, const std::string& copyTooltip) {
    switch (Sharing::drawButtons(name, preset != nullptr, copyTooltip)) {
      case Sharing::Action::copy:
        pending.reset();
        Sharing::copyText(Settings::writePresetElement(std::string(name), *preset, "\r\n"), name, note);
        break;
      case Sharing::Action::paste:
        paste(presets, stored);
        break;
      case Sharing::Action::none:
        break;
    }
    // A question about a preset deleted meanwhile has nothing left to replace.
    if (pending && presets.count(pending->first) == 0) pending.reset();
    if (pending) answer(presets, stored);
    Sharing::drawNote(note);
  }

 private:
  void paste(std::map<std::string, Preset>& presets, const StoredCallback& stored) {
    pending.reset();
    note = Sharing::Note{};
    std::string text;
    if (!Sharing::pastedText(text, note)) return;
    std::string name;
    Preset preset;
    try {
      Settings::readPresetElement(text, name, preset);
    } catch (const std::exception& error) {
      Sharing::refuse(note, std::string("The clipboard holds no ") + kind + ": " + error.what());
      return;
    }
    if (presets.count(name) != 0) {
      pending.emplace(std::move(name), std::move(preset));
      return;
    }
    store(presets, name, preset, stored);
  }

  void answer(std::map<std::string, Preset>& presets, const StoredCallback& stored) {
    switch (Sharing::drawQuestion(pending->first, conflict)) {
      case Sharing::Answer::replace:
        store(presets, pending->first, pending->second, stored);
        pending.reset();
        break;
      case Sharing::Answer::keepBoth: {
        const std::string name =
            Sharing::freeName(pending->first, [&](const std::string& n) { return presets.count(n) != 0; });
        store(presets, name, pending->second, stored);
        pending.reset();
        break;
      }
      case Sharing::Answer::cancel:
        pending.reset();
        break;
      case Sharing::Answer::none:
        break;
    }
  }

  // Replacing assigns in place, so pointers into the map stay valid.
  void store(std::map<std::string, Preset>& presets, const std::string& name, const Preset& preset,
             const StoredCallback& stored) {
    auto entry = presets.insert_or_assign(name, preset).first;
    Settings::saveSettings();
    Sharing::tellPasted(note, entry->first, stored ? stored(entry->first, entry->second) : std::string("stored"));
  }

  const char* kind;
  NameConflict conflict;
  std::optional<std::pair<std::string, Preset>> pending;  // a paste under a stored name
  Sharing::Note note;
};

}  // namespace Extensions::InGameMenu
