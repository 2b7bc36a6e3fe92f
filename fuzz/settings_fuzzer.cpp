// Feeds arbitrary bytes to the settings reader and to the reader of a pasted
// preset. Every input must end as a complete load or as one of the load
// errors; a complete load must write a document that reads back and writes
// again to the same text. Read as a pasted preset of each kind, every input
// must end as one preset or as a refusal with its reason; a preset read must
// write an element that reads back as the same name and writes again to the
// same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/settings_document.h"

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isLoadError(const std::string& message) {
  return message == "XML Parsing failed - likely due to invalid characters or invalid naming" ||
         message == "Could not detect cereal root node - likely due to empty or invalid input" ||
         (startsWith(message, "XML Parsing failed - provided NVP (") && endsWith(message, ") not found")) ||
         (startsWith(message, "XML Parsing failed - the value of (") &&
          (endsWith(message, ") is not a number") || endsWith(message, ") is out of range"))) ||
         (startsWith(message, "XML Parsing failed - (") && message.find(") holds fewer than ") != std::string::npos);
}

// The reasons a paste is refused: the reader's own, and those of a text that
// is not one preset the file can hold.
bool isPasteRefusal(const std::string& message) {
  return isLoadError(message) || message == "the text holds no preset" ||
         message == "the text holds more than one preset" ||
         message == "the preset's name cannot be written in the settings file";
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

void checkDocument(const std::string& text) {
  Settings::SettingsType settings;
  try {
    Settings::readSettingsDocument(text, settings);
  } catch (const std::exception& error) {
    if (!isLoadError(error.what()))
      fail("not a load error", error.what());
    return;
  }

  const std::string first = Settings::writeSettingsDocument(settings);
  Settings::SettingsType again;
  try {
    Settings::readSettingsDocument(first, again);
  } catch (const std::exception& error) {
    fail("a written document does not read back", error.what());
  }
  if (Settings::writeSettingsDocument(again) != first)
    fail("a written document reads back differently", first);
}

template <class Preset>
void checkPaste(const std::string& text) {
  std::string name;
  Preset preset;
  try {
    Settings::readPresetElement(text, name, preset);
  } catch (const std::exception& error) {
    if (!isPasteRefusal(error.what()))
      fail("not a refusal of a paste", error.what());
    return;
  }

  const std::string first = Settings::writePresetElement(name, preset, "\r\n");
  std::string nameAgain;
  Preset again;
  try {
    Settings::readPresetElement(first, nameAgain, again);
  } catch (const std::exception& error) {
    fail("a copied preset does not paste back", error.what() + ("\n" + first));
  }
  if (nameAgain != name)
    fail("a copied preset pastes back under another name", first);
  if (Settings::writePresetElement(nameAgain, again, "\r\n") != first)
    fail("a copied preset pastes back differently", first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkDocument(text);
  checkPaste<Settings::HUDColourPreset>(text);
  checkPaste<Settings::CameraPreset>(text);
  checkPaste<Settings::CarConfigurationPreset>(text);
  checkPaste<Settings::TimeOfDayLightingPreset>(text);
  return 0;
}
