// The settings document: the whole of a SettingsType as the text of the
// settings file, and back. Builds on every platform; the file system code is
// kept apart (settings_file_win32.cpp).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace Settings {

// An error of the settings subsystem that cereal does not raise itself: a
// value that is not a number or out of range, a preset left out, a file
// system step that failed. Shown like the archive's own errors.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const loadErrorCaption;  // "Error during loading settings."
extern const char* const saveErrorCaption;  // "Error during saving settings."

// Deepest element nesting a settings document may have. A real document is
// seven levels deep; deeper ones are refused before parsing, because the
// parser recurses once per level.
constexpr int maxDocumentDepth = 32;

// True when the name can be written as an element name and read back as the
// same name: not empty, no white space or control characters, no markup
// characters, not starting with "!".
bool isStorablePresetName(const std::string& name);

// The names of the presets that the writer leaves out, each with the kind of
// preset ("camera preset \"a b\""), in document order.
std::vector<std::string> unstorablePresets(const SettingsType& settings);

// The document for the given settings, each line ended by lineBreak. Presets
// whose names are not storable are left out.
std::string writeSettingsDocument(const SettingsType& settings, const char* lineBreak = "\n");

// The same into document, reusing its storage.
void writeSettingsDocument(const SettingsType& settings, std::string& document, const char* lineBreak);

// The same document as cereal's XML output archive prints it, with "\n" line
// breaks: the reference the faster writer above is held to.
std::string writeSettingsDocumentThroughArchive(const SettingsType& settings);

// Fills settings from the element "Settings" of the document. Throws
// cereal::Exception or SettingsError at the first error; what was read before
// it stays in settings, the rest keeps its previous value.
void readSettingsDocument(const std::string& text, SettingsType& settings);

// One preset's element exactly as the settings file holds it under its
// collection (indented to its depth there, each line ended by lineBreak), so
// that it can be pasted into the file by hand. For every preset record type.
template <class Preset>
std::string writePresetElement(const std::string& name, const Preset& preset, const char* lineBreak);

// Reads text that holds the element of exactly one preset of the record's
// kind, as the settings file holds it, into name and preset. Throws
// cereal::Exception or SettingsError as readSettingsDocument does, and
// SettingsError when the text holds no preset or more than one, or a name
// the file cannot hold; name and preset may then hold part of the text.
template <class Preset>
void readPresetElement(const std::string& text, std::string& name, Preset& preset);

// Reads the document into settingsType and shows any error with the load
// caption. Returns true when the document was read completely.
bool loadSettingsText(const std::string& text);

// Runs one step of a load or save; an exception that comes out of it is shown
// through showMessageBox with the caption. Returns true when none did.
template <class Step>
bool runReportingErrors(const char* caption, Step&& step);

void reportError(const char* message, const char* caption);

template <class Step>
bool runReportingErrors(const char* caption, Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    reportError(error.what(), caption);
  } catch (...) {
    reportError(nullptr, caption);
  }
  return false;
}

}  // namespace Settings
