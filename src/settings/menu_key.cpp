#include "settings/menu_key.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace Settings {
namespace {

struct NamedKey {
  int virtualKey;
  const char* name;
};

// The keys that may be the menu key, with their names in the settings file.
const NamedKey namedKeys[] = {
    {0x2D, "Insert"}, {0x13, "Pause"}, {0x91, "ScrollLock"},
    {0x70, "F1"},     {0x71, "F2"},    {0x72, "F3"},  {0x73, "F4"},  {0x74, "F5"},  {0x75, "F6"},
    {0x76, "F7"},     {0x77, "F8"},    {0x78, "F9"},  {0x7A, "F11"}, {0x7B, "F12"}, {0x7C, "F13"},
    {0x7D, "F14"},    {0x7E, "F15"},   {0x7F, "F16"}, {0x80, "F17"}, {0x81, "F18"}, {0x82, "F19"},
    {0x83, "F20"},    {0x84, "F21"},   {0x85, "F22"}, {0x86, "F23"}, {0x87, "F24"},
};

bool sameNameIgnoringCase(const std::string& text, const char* name) {
  std::size_t i = 0;
  for (; i < text.size() && name[i] != '\0'; ++i) {
    // tolower takes only EOF and unsigned char values, so a negative char has to be converted
    // first.
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(name[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  // Both must end together: "F1" against "F11" stops at i = 2 with a '1' left over, so a prefix is
  // no match.
  return i == text.size() && name[i] == '\0';
}

// The number of a function key's name ("F7" gives 7), or 0 for another key.
int functionKeyNumber(const char* name) {
  if (name[0] != 'F' || !std::isdigit(static_cast<unsigned char>(name[1]))) return 0;
  return std::atoi(name + 1);
}

}  // namespace

std::string menuKeyChoices() {
  std::vector<std::string> parts;
  // Function keys in runs of consecutive numbers ("F1 to F9").
  int runStart = 0, runEnd = 0;
  const auto endRun = [&] {
    if (runStart == 0) return;
    parts.push_back(runStart == runEnd ? "F" + std::to_string(runStart)
                                       : "F" + std::to_string(runStart) + " to F" + std::to_string(runEnd));
    runStart = runEnd = 0;
  };
  for (const NamedKey& key : namedKeys) {
    const int number = functionKeyNumber(key.name);
    if (number == 0) {
      endRun();
      parts.push_back(key.name);
      continue;
    }
    if (runStart != 0 && number == runEnd + 1) {
      runEnd = number;
      continue;
    }
    endRun();
    runStart = runEnd = number;
  }
  endRun();
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " or " : ", ";
    text += parts[i];
  }
  return text;
}

const char* menuKeyName(int virtualKey) {
  for (const NamedKey& key : namedKeys)
    if (key.virtualKey == virtualKey) return key.name;
  return nullptr;
}

int menuKeyFromName(const std::string& name) {
  for (const NamedKey& key : namedKeys)
    if (sameNameIgnoringCase(name, key.name)) return key.virtualKey;
  // No table row has code 0, so it cannot be mistaken for a key.
  return 0;
}

}  // namespace Settings
