// Feeds arbitrary bytes to the settings reader. Every input must end as a
// complete load or as one of the load errors; a complete load must write a
// document that reads back and writes again to the same text.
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

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Settings::SettingsType settings;
  try {
    Settings::readSettingsDocument(text, settings);
  } catch (const std::exception& error) {
    if (!isLoadError(error.what()))
      fail("not a load error", error.what());
    return 0;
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
  return 0;
}
