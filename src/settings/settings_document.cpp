// The settings records as the XML document of the settings file.
//
// Each record has one serialization routine that lists its named fields in
// file order. Three archives run these routines:
//  - cereal's XML input archive reads a document: it parses the whole text
//    first and then looks each named field up among the children of its
//    parent (the next unread child when its name matches, otherwise the first
//    child of that name, and reading goes on after it);
//  - DocumentWriter writes a document, in one pass into one buffer;
//  - cereal's XML output archive (17 significant digits, indented, no type
//    or size attributes) prints the same text more slowly; the tests hold the
//    two texts equal.
//
// Index
//   [SECTION] Value texts        bool, float, int16 and colour as element text
//   [SECTION] Archive adapters   leaf values, fixed arrays, preset collections, the writer
//   [SECTION] Records            one serialization routine per record
//   [SECTION] Document           depth check, writing, reading, one preset as text, error reports
#define CEREAL_XML_STRING_VALUE "VellmarEd"
#include "settings/settings_document.h"

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <iterator>
#include <sstream>
#include <type_traits>
#include <utility>

#include <cereal/archives/xml.hpp>
#include <cereal/cereal.hpp>

namespace Settings {

SettingsType settingsType;

const char* const loadErrorCaption = "Error during loading settings.";
const char* const saveErrorCaption = "Error during saving settings.";

ImVec4 colourFromBytes(int red, int green, int blue, int alpha) {
  const float scale = 1.0f / 255.0f;
  return ImVec4(red * scale, green * scale, blue * scale, alpha * scale);
}

namespace {

//-----------------------------------------------------------------------------
// [SECTION] Value texts
//-----------------------------------------------------------------------------

[[noreturn]] void throwBadValue(const char* name, const char* problem) {
  throw SettingsError(std::string("XML Parsing failed - the value of (") + name + ") " + problem);
}

// The text of one value, formatted without touching the heap.
struct ValueText {
  char text[40];
  std::size_t size = 0;

  template <class Number, class... Format>
  static ValueText of(Number number, Format... format) {
    ValueText value;
    value.size = static_cast<std::size_t>(
        std::to_chars(value.text, value.text + sizeof(value.text), number, format...).ptr - value.text);
    return value;
  }
  std::string string() const { return std::string(text, size); }
};

ValueText formatValue(bool value) {
  ValueText text;
  text.size = value ? 4 : 5;
  std::memcpy(text.text, value ? "true" : "false", text.size);
  return text;
}

// The value widened to double, 17 significant digits, general notation.
// Whole numbers below 1e16 print as integers in that notation, and printing
// them as integers is much quicker. A value that is not finite (no slider
// makes one, but the game's records may hold one) is written as 0, the
// default of every float field of the records, since the reader takes
// decimal numbers only.
ValueText formatValue(float value) {
  if (!std::isfinite(value))
    return ValueText::of(0);
  if (value == std::trunc(value) && std::fabs(value) < 1e16f && !(value == 0.0f && std::signbit(value)))
    return ValueText::of(static_cast<long long>(value));
  return ValueText::of(static_cast<double>(value), std::chars_format::general, 17);
}

ValueText formatValue(std::int16_t value) { return ValueText::of(static_cast<int>(value)); }

// One 8-bit component: clamped to 0..1, times 255, plus 0.5, truncated, all
// in single precision (the library builds this file with SSE arithmetic: with
// the x87 unit's wider intermediates 0.7 would give 178 instead of 179). A
// component that is not a number counts as 0.
ImU32 colourByte(float component) {
  if (!(component > 0.0f))
    return 0;
  const float clamped = component < 1.0f ? component : 1.0f;
  return static_cast<ImU32>(clamped * 255.0f + 0.5f);
}

// Red in the low byte, alpha in the high byte.
ValueText formatValue(const ImVec4& colour) {
  const ImU32 packed = colourByte(colour.x) << IM_COL32_R_SHIFT | colourByte(colour.y) << IM_COL32_G_SHIFT |
                       colourByte(colour.z) << IM_COL32_B_SHIFT | colourByte(colour.w) << IM_COL32_A_SHIFT;
  return ValueText::of(packed);
}

// Only "true" is true; any other text is false.
void parseValue(const char*, const std::string& text, bool& value) { value = text == "true"; }

// True when the text, after leading white space, starts like a decimal
// number: an optional sign, then a digit, or a point and a digit. strtof
// would also take "nan", "inf", "infinity" and hexadecimal forms ("0x1p4");
// those would put values into the game's records that no slider can make.
bool startsWithDecimalNumber(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text)))
    ++text;
  if (*text == '+' || *text == '-')
    ++text;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return false;
  if (*text == '.')
    ++text;
  return std::isdigit(static_cast<unsigned char>(*text)) != 0;
}

// A decimal number in single precision; text after it is ignored. Values
// beyond the float range are errors, values only representable as
// subnormals are accepted.
void parseValue(const char* name, const std::string& text, float& value) {
  const char* start = text.c_str();
  if (!startsWithDecimalNumber(start))
    throwBadValue(name, "is not a number");
  char* end = nullptr;
  errno = 0;
  const float parsed = std::strtof(start, &end);
  if (end == start)
    throwBadValue(name, "is not a number");
  if (errno == ERANGE && std::fpclassify(parsed) != FP_SUBNORMAL)
    throwBadValue(name, "is out of range");
  value = parsed;
}

// A signed integer of up to 32 bits, kept in its low 16 bits.
void parseValue(const char* name, const std::string& text, std::int16_t& value) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(start, &end, 10);
  if (end == start)
    throwBadValue(name, "is not a number");
  if (errno == ERANGE || parsed < std::numeric_limits<std::int32_t>::min() ||
      parsed > std::numeric_limits<std::int32_t>::max())
    throwBadValue(name, "is out of range");
  value = static_cast<std::int16_t>(static_cast<std::uint16_t>(parsed & 0xFFFF));
}

// An unsigned integer of up to 32 bits, red in byte 0, alpha in byte 3.
void parseValue(const char* name, const std::string& text, ImVec4& colour) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(start, &end, 10);
  if (end == start)
    throwBadValue(name, "is not a number");
  const bool negative = text.find('-') < static_cast<std::size_t>(end - start);
  if (errno == ERANGE || negative || parsed > std::numeric_limits<std::uint32_t>::max())
    throwBadValue(name, "is out of range");
  colour = ImGui::ColorConvertU32ToFloat4(static_cast<ImU32>(parsed));
}

// The menu key element's text: a key's name as menuKeyName gives it when
// written; as the file holds it when read, whatever it says, since a name
// this build does not know is no error (the preferences record decides what
// it means).
struct MenuKeyText {
  std::string text;
};

void parseValue(const char*, const std::string& text, MenuKeyText& key) { key.text = text; }

// The white space the archive trims around element text; text that keeps
// some at either end would be written with an attribute to preserve it.
bool isXmlWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string withoutSurroundingWhiteSpace(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isXmlWhiteSpace(text[begin]))
    ++begin;
  while (end > begin && isXmlWhiteSpace(text[end - 1]))
    --end;
  return text.substr(begin, end - begin);
}

//-----------------------------------------------------------------------------
// [SECTION] Archive adapters
//-----------------------------------------------------------------------------

// One value held as the text of its own element. The name is kept for the
// error message only; the element itself is named by the name-value pair.
template <class T>
struct Leaf {
  const char* name;
  T& value;
};

template <class T>
void save(cereal::XMLOutputArchive& archive, const Leaf<T>& leaf) {
  archive.saveValue(formatValue(leaf.value).string());
}

void save(cereal::XMLOutputArchive& archive, const Leaf<MenuKeyText>& leaf) { archive.saveValue(leaf.value.text); }

template <class T>
void load(cereal::XMLInputArchive& archive, Leaf<T>& leaf) {
  std::string text;
  archive.loadValue(text);
  parseValue(leaf.name, text, leaf.value);
}

// A fixed array: one child per value, named "value0", "value1", ... when
// written and taken by position when read.
template <class T, std::size_t N>
struct Array {
  const char* name;
  T (&values)[N];
};

template <class T, std::size_t N>
void save(cereal::XMLOutputArchive& archive, const Array<T, N>& array) {
  for (T& value : array.values)
    archive(Leaf<T>{array.name, value});
}

template <class T, std::size_t N>
void load(cereal::XMLInputArchive& archive, Array<T, N>& array) {
  for (T& value : array.values) {
    // An unnamed read past the last child would step onto a null node.
    if (archive.getNodeName() == nullptr)
      throw SettingsError(std::string("XML Parsing failed - (") + array.name + ") holds fewer than " +
                          std::to_string(N) + " values");
    archive(Leaf<T>{array.name, value});
  }
}

// A preset collection: one child per preset, named by the preset's name.
template <class Preset>
struct Collection {
  std::map<std::string, Preset>& presets;
};

template <class Preset>
void save(cereal::XMLOutputArchive& archive, const Collection<Preset>& collection) {
  for (auto& [name, preset] : collection.presets) {
    if (!isStorablePresetName(name))
      continue;
    archive.setNextName(name.c_str());
    archive(preset);
  }
}

// Every child is a preset; when two share a name the first one stays.
template <class Preset>
void load(cereal::XMLInputArchive& archive, Collection<Preset>& collection) {
  collection.presets.clear();
  while (const char* childName = archive.getNodeName()) {
    std::string name(childName);
    Preset preset;
    archive(preset);
    collection.presets.emplace(std::move(name), std::move(preset));
  }
}

template <class Archive>
void field(Archive& archive, const char* name, bool& value) {
  archive(cereal::make_nvp(name, Leaf<bool>{name, value}));
}
template <class Archive>
void field(Archive& archive, const char* name, float& value) {
  archive(cereal::make_nvp(name, Leaf<float>{name, value}));
}
template <class Archive>
void field(Archive& archive, const char* name, std::int16_t& value) {
  archive(cereal::make_nvp(name, Leaf<std::int16_t>{name, value}));
}
template <class Archive>
void field(Archive& archive, const char* name, ImVec4& value) {
  archive(cereal::make_nvp(name, Leaf<ImVec4>{name, value}));
}
template <class Archive>
void field(Archive& archive, const char* name, MenuKeyText& value) {
  archive(cereal::make_nvp(name, Leaf<MenuKeyText>{name, value}));
}
template <class Archive, class T, std::size_t N>
void field(Archive& archive, const char* name, T (&values)[N]) {
  archive(cereal::make_nvp(name, Array<T, N>{name, values}));
}
template <class Archive, class Preset>
void field(Archive& archive, const char* name, std::map<std::string, Preset>& presets) {
  archive(cereal::make_nvp(name, Collection<Preset>{presets}));
}
template <class Archive, class Record>
void field(Archive& archive, const char* name, Record& record) {
  archive(cereal::make_nvp(name, record));
}

// Writes the text that cereal's XML output archive prints for the same
// serialization routines (tab indentation, one element per line, a value
// inline, an empty element self-closed), straight into one string. The
// archive builds a node tree and prints it one character at a time through a
// stream, which takes longer than a frame for a few hundred presets; saves run
// inside the frame. A test holds both texts equal.
class DocumentWriter {
 public:
  // Writes into text, whose storage is reused: fresh memory is slow to touch
  // for the first time under some systems, and a save should not pay for it.
  DocumentWriter(std::string& text, const char* lineBreak)
      : text(text), lineBreak(lineBreak), lineBreakSize(std::strlen(lineBreak)) {
    text.resize(std::max<std::size_t>(text.capacity(), 64 * 1024));
    put("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    put(lineBreak);
    open("VellmarEd");
  }

  // Writes one element at `depth`, without the declaration and the root.
  struct Fragment {};
  DocumentWriter(std::string& text, const char* lineBreak, int depth, Fragment)
      : text(text), lineBreak(lineBreak), lineBreakSize(std::strlen(lineBreak)), depth(depth) {}

  void finish() {
    close("VellmarEd");
    text.resize(used);
  }

  void finishFragment() { text.resize(used); }

  void open(const char* name) {
    indent();
    put("<");
    put(name);
    openTagEnd = used;
    put(">");
    put(lineBreak);
    ++depth;
  }

  // An element that received no children becomes "<name/>".
  void close(const char* name) {
    --depth;
    if (openTagEnd + 1 + lineBreakSize == used) {
      used = openTagEnd;
      put("/>");
    } else {
      indent();
      put("</");
      put(name);
      put(">");
    }
    put(lineBreak);
  }

  // "<name>text</name>" with the five markup characters written as the
  // archive's printer writes them.
  void escapedLeaf(const char* name, const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
      switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '\'': escaped += "&apos;"; break;
        case '"': escaped += "&quot;"; break;
        case '&': escaped += "&amp;"; break;
        default: escaped += c;
      }
    }
    leaf(name, escaped.data(), escaped.size());
  }

  void leaf(const char* name, const ValueText& value) { leaf(name, value.text, value.size); }

 private:
  // "<name>value</name>" on a line of its own, written in one piece: there
  // are thousands of these in a document with many presets.
  void leaf(const char* name, const char* value, std::size_t valueSize) {
    const std::size_t nameSize = std::strlen(name);
    char* at = space(depth + 2 * nameSize + valueSize + 5 + lineBreakSize);
    at = std::fill_n(at, depth, '\t');
    *at++ = '<';
    at = std::copy_n(name, nameSize, at);
    *at++ = '>';
    at = std::copy_n(value, valueSize, at);
    *at++ = '<';
    *at++ = '/';
    at = std::copy_n(name, nameSize, at);
    *at++ = '>';
    std::copy_n(lineBreak, lineBreakSize, at);
  }

  // Room for size more characters at the end of the text.
  char* space(std::size_t size) {
    if (used + size > text.size())
      text.resize(std::max(2 * text.size(), used + size));
    char* at = &text[used];
    used += size;
    return at;
  }
  void put(const char* part) {
    const std::size_t size = std::strlen(part);
    std::copy_n(part, size, space(size));
  }
  void indent() { std::fill_n(space(depth), depth, '\t'); }

  std::string& text;  // the first `used` characters are the document so far
  std::size_t used = 0;
  const char* lineBreak;
  std::size_t lineBreakSize;
  int depth = 0;
  std::size_t openTagEnd = 0;
};

void field(DocumentWriter& writer, const char* name, bool& value) { writer.leaf(name, formatValue(value)); }
void field(DocumentWriter& writer, const char* name, float& value) { writer.leaf(name, formatValue(value)); }
void field(DocumentWriter& writer, const char* name, std::int16_t& value) { writer.leaf(name, formatValue(value)); }
void field(DocumentWriter& writer, const char* name, ImVec4& value) { writer.leaf(name, formatValue(value)); }
void field(DocumentWriter& writer, const char* name, MenuKeyText& value) { writer.escapedLeaf(name, value.text); }

template <class T, std::size_t N>
void field(DocumentWriter& writer, const char* name, T (&values)[N]) {
  static const char* const valueNames[] = {"value0", "value1", "value2", "value3"};
  static_assert(N <= sizeof(valueNames) / sizeof(valueNames[0]), "name the further values");
  writer.open(name);
  for (std::size_t i = 0; i < N; ++i)
    writer.leaf(valueNames[i], formatValue(values[i]));
  writer.close(name);
}

template <class Preset>
void field(DocumentWriter& writer, const char* name, std::map<std::string, Preset>& presets) {
  writer.open(name);
  for (auto& [presetName, preset] : presets)
    if (isStorablePresetName(presetName))
      field(writer, presetName.c_str(), preset);
  writer.close(name);
}

template <class Record>
void field(DocumentWriter& writer, const char* name, Record& record) {
  writer.open(name);
  serialize(writer, record);
  writer.close(name);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Records
//-----------------------------------------------------------------------------

// The gradient end of the redline foreground follows the redline foreground.
// Older files carry the redline foreground a second time in its place; those
// keep the default gradient end, and the second copy is read as the redline
// foreground again.
template <class Archive>
void redlineForegroundGradientEnd(Archive& archive, HUDColourPreset& preset) {
  field(archive, "RPMGauge_Redline_Foreground_Colour_GradientEnd",
        preset.RPMGauge_Redline_Foreground_Colour_GradientEnd);
}

void redlineForegroundGradientEnd(cereal::XMLInputArchive& archive, HUDColourPreset& preset) {
  try {
    field(archive, "RPMGauge_Redline_Foreground_Colour_GradientEnd",
          preset.RPMGauge_Redline_Foreground_Colour_GradientEnd);
  } catch (const cereal::Exception&) {
    // Only the archive's lookup raises cereal::Exception here: the element is
    // missing, and the lookup left the archive where it was.
    field(archive, "RPMGauge_Redline_Foreground_Colour", preset.RPMGauge_Redline_Foreground_Colour);
  }
}

template <class Archive>
void serialize(Archive& archive, HUDColourPreset& preset) {
  field(archive, "DrawGradients", preset.DrawGradients);
  field(archive, "ClearBackgroundColours", preset.ClearBackgroundColours);
  field(archive, "RPMGauge_BackColour", preset.RPMGauge_BackColour);
  field(archive, "RPMGauge_NormalRange_Background_Colour", preset.RPMGauge_NormalRange_Background_Colour);
  field(archive, "RPMGauge_NormalRange_Background_Colour_GradientEnd",
        preset.RPMGauge_NormalRange_Background_Colour_GradientEnd);
  field(archive, "RPMGauge_NormalRange_Foreground_Colour", preset.RPMGauge_NormalRange_Foreground_Colour);
  field(archive, "RPMGauge_NormalRange_Foreground_Colour_GradientEnd",
        preset.RPMGauge_NormalRange_Foreground_Colour_GradientEnd);
  field(archive, "RPMGauge_Redline_Background_Colour", preset.RPMGauge_Redline_Background_Colour);
  field(archive, "RPMGauge_Redline_Background_Colour_GradientEnd",
        preset.RPMGauge_Redline_Background_Colour_GradientEnd);
  field(archive, "RPMGauge_Redline_Foreground_Colour", preset.RPMGauge_Redline_Foreground_Colour);
  redlineForegroundGradientEnd(archive, preset);
  field(archive, "RPMGauge_Needle_Foreground_Colour", preset.RPMGauge_Needle_Foreground_Colour);
  field(archive, "SpeedDisplay_FillerText_Colour", preset.SpeedDisplay_FillerText_Colour);
  field(archive, "SpeedDisplay_ValueText_Colour", preset.SpeedDisplay_ValueText_Colour);
  field(archive, "SpeedDisplay_UnitTypeText_Colour", preset.SpeedDisplay_UnitTypeText_Colour);
  field(archive, "NOSBar_Background_Colour", preset.NOSBar_Background_Colour);
  field(archive, "NOSBar_Value_Background_Colour", preset.NOSBar_Value_Background_Colour);
  field(archive, "NOSBar_Value_Foreground_Colour", preset.NOSBar_Value_Foreground_Colour);
}

template <class Archive>
void serialize(Archive& archive, Colours& colours) {
  field(archive, "HUDColourPresets", colours.HUDColourPresets);
}

template <class Archive>
void serialize(Archive& archive, WindowedModeModifications& preferences) {
  field(archive, "EnableWindowedModeImprovements", preferences.EnableWindowedModeImprovements);
  field(archive, "DisableAltMenu", preferences.DisableAltMenu);
  field(archive, "DisableWindowsMouse", preferences.DisableWindowsMouse);
}

// The menu key comes last among the preferences and is written only when it
// is not Insert, so a file with the default key has no such element; a text
// the file held that names no key this build can take is written back as it
// was while the key stays Insert. A file without the element reads as
// Insert. A reader that knows no menu key still reads a file that has one:
// cereal's input archive leaves a record's children that no field asks for
// unread, and the element ends its record, so no field of the record is
// looked up after it.
template <class Archive>
void menuKeyField(Archive& archive, GameModificationsPreferences& preferences) {
  MenuKeyText key;
  if (const char* name = menuKeyName(preferences.MenuKey); name != nullptr && preferences.MenuKey != defaultMenuKey)
    key.text = name;
  else if (preferences.MenuKey == defaultMenuKey && preferences.UnknownMenuKey)
    key.text = *preferences.UnknownMenuKey;
  else
    return;
  field(archive, "MenuKey", key);
}

// A name in any letter case is the key; any other text, the empty one too,
// reads as Insert and is kept to be written back.
void menuKeyField(cereal::XMLInputArchive& archive, GameModificationsPreferences& preferences) {
  preferences.MenuKey = defaultMenuKey;
  preferences.UnknownMenuKey.reset();
  MenuKeyText key;
  try {
    field(archive, "MenuKey", key);
  } catch (const cereal::Exception&) {
    // Only the archive's lookup raises cereal::Exception here: the element is
    // missing, and the lookup left the archive where it was.
    return;
  }
  const std::string text = withoutSurroundingWhiteSpace(key.text);
  if (const int virtualKey = menuKeyFromName(text); virtualKey != 0)
    preferences.MenuKey = virtualKey;
  else
    preferences.UnknownMenuKey = text;
}

// The keys of the actions while driving follow the menu key, by the same
// names, each written only while it is bound, so a file without bindings has
// none of them. A file without one reads it as unbound, as it does a name
// that no such key has (a typing slip, a key of a later version): never a
// load error.
template <class Archive>
void actionKeyField(Archive& archive, const char* name, int& key) {
  const char* keyName = menuKeyName(key);
  if (keyName == nullptr) return;
  MenuKeyText text{keyName};
  field(archive, name, text);
}

void actionKeyField(cereal::XMLInputArchive& archive, const char* name, int& key) {
  key = 0;
  MenuKeyText text;
  try {
    field(archive, name, text);
  } catch (const cereal::Exception&) {
    // The element is missing; the lookup left the archive where it was.
    return;
  }
  key = menuKeyFromName(withoutSurroundingWhiteSpace(text.text));
}

// One key does one thing: a file that binds the menu key, or a key bound
// before in file order, to an action leaves that action unbound.
void dropTakenActionKeys(GameModificationsPreferences& preferences) {
  int* const actionKeys[] = {&preferences.HUDOnOffKey, &preferences.NextCarPresetKey,
                             &preferences.NextHUDColoursKey};
  for (std::size_t i = 0; i < std::size(actionKeys); ++i) {
    int& key = *actionKeys[i];
    if (key == preferences.MenuKey) key = 0;
    for (std::size_t earlier = 0; earlier < i; ++earlier)
      if (key == *actionKeys[earlier]) key = 0;
  }
}

template <class Archive>
void serialize(Archive& archive, GameModificationsPreferences& preferences) {
  field(archive, "PauseGameplayOnFocusLoss", preferences.PauseGameplayOnFocusLoss);
  field(archive, "WindowedModePreferences", preferences.WindowedModePreferences);
  menuKeyField(archive, preferences);
  actionKeyField(archive, "HUDOnOffKey", preferences.HUDOnOffKey);
  actionKeyField(archive, "NextCarPresetKey", preferences.NextCarPresetKey);
  actionKeyField(archive, "NextHUDColoursKey", preferences.NextHUDColoursKey);
  if constexpr (std::is_same_v<Archive, cereal::XMLInputArchive>) dropTakenActionKeys(preferences);
}

template <class Archive>
void serialize(Archive& archive, CameraInfoPreset& info) {
  field(archive, "Stiffness", info.Stiffness);
  field(archive, "Angle", info.Angle);
  field(archive, "Lag", info.Lag);
  field(archive, "FOV", info.FOV);
  field(archive, "Height", info.Height);
  field(archive, "LateOffset", info.LateOffset);
  field(archive, "Tilting", info.Tilting);
  field(archive, "Selectable", info.Selectable);
}

template <class Archive>
void serialize(Archive& archive, CameraPreset& preset) {
  field(archive, "JoyViewEnabled", preset.JoyViewEnabled);
  field(archive, "SpeedFOVEnabled", preset.SpeedFOVEnabled);
  field(archive, "SpeedFOVScale", preset.SpeedFOVScale);
  field(archive, "NitrousFOVWidening", preset.NitrousFOVWidening);
  field(archive, "InfoPreset", preset.InfoPreset);
}

template <class Archive>
void serialize(Archive& archive, CarPhysicsTuningPreset& tuning) {
  field(archive, "Steering", tuning.Steering);
  field(archive, "Handling", tuning.Handling);
  field(archive, "Brakes", tuning.Brakes);
  field(archive, "RideHeight", tuning.RideHeight);
  field(archive, "Aerodynamics", tuning.Aerodynamics);
  field(archive, "NOS", tuning.NOS);
  field(archive, "Turbo", tuning.Turbo);
}

template <class Archive>
void serialize(Archive& archive, CarConfigurationPreset& preset) {
  field(archive, "Mass", preset.Mass);
  field(archive, "OOMass", preset.OOMass);
  field(archive, "PhysicsTuning", preset.PhysicsTuning);
}

template <class Archive>
void serialize(Archive& archive, TimeOfDayLightingDataPreset& data) {
  field(archive, "SpecularColour", data.SpecularColour);
  field(archive, "DiffuseColour", data.DiffuseColour);
  field(archive, "AmbientColour", data.AmbientColour);
  field(archive, "FogHazeColour", data.FogHazeColour);
  field(archive, "FixedFunctionSkyColour", data.FixedFunctionSkyColour);
  field(archive, "FogDistanceScale", data.FogDistanceScale);
  field(archive, "FogHazeColourScale", data.FogHazeColourScale);
  field(archive, "FogSkyColourScale", data.FogSkyColourScale);
  field(archive, "EnvSkyBrightness", data.EnvSkyBrightness);
  field(archive, "CarSpecScale", data.CarSpecScale);
  field(archive, "FogSkyColour", data.FogSkyColour);
}

template <class Archive>
void serialize(Archive& archive, TimeOfDayLightingPreset& preset) {
  field(archive, "LightingDataPreset", preset.LightingDataPreset);
  field(archive, "FogInLightScatter", preset.FogInLightScatter);
  field(archive, "FogSunFalloff", preset.FogSunFalloff);
}

template <class Archive>
void serialize(Archive& archive, SettingsType& settings) {
  field(archive, "isFirstTimeUser", settings.isFirstTimeUser);
  field(archive, "Colours", settings.Colours);
  field(archive, "GameModificationPreferences", settings.GameModificationPreferences);
  field(archive, "CameraPresets", settings.CameraPresets);
  field(archive, "CarConfigurationPresets", settings.CarConfigurationPresets);
  field(archive, "TimeOfDayLightingPresets", settings.TimeOfDayLightingPresets);
}

//-----------------------------------------------------------------------------
// [SECTION] Document
//-----------------------------------------------------------------------------

namespace {

const char* const parseFailedMessage = "XML Parsing failed - likely due to invalid characters or invalid naming";

// Skips from text to just past the first occurrence of terminator, or to the
// end of the text.
std::size_t skipPast(const std::string& text, std::size_t from, const char* terminator) {
  const std::size_t at = text.find(terminator, from);
  return at == std::string::npos ? text.size() : at + std::strlen(terminator);
}

// Skips a document type declaration, whose internal subset may hold "<...>".
std::size_t skipDoctype(const std::string& text, std::size_t from) {
  int brackets = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '[')
      ++brackets;
    else if (text[i] == ']')
      --brackets;
    else if (text[i] == '>' && brackets <= 0)
      return i + 1;
  }
  return text.size();
}

// Skips a start tag (attribute values may hold ">"); tells whether it closes itself.
std::size_t skipStartTag(const std::string& text, std::size_t from, bool& selfClosing) {
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote)
        quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      selfClosing = i > from && text[i - 1] == '/';
      return i + 1;
    }
  }
  selfClosing = false;
  return text.size();
}

// The parser recurses once per element level; refuse documents nested deeper
// than a settings document can be, before they reach it. Comments, character
// data, processing instructions and declarations are skipped as the parser
// skips them, so the count never falls short of the parser's depth.
void checkNestingDepth(const std::string& text) {
  int depth = 0;
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string::npos) {
    if (text.compare(i, 4, "<!--") == 0) {
      i = skipPast(text, i + 4, "-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      i = skipPast(text, i + 9, "]]>");
    } else if (text.compare(i, 9, "<!DOCTYPE") == 0) {
      i = skipDoctype(text, i + 9);
    } else if (text.compare(i, 2, "<!") == 0) {
      i = skipPast(text, i + 2, ">");
    } else if (text.compare(i, 2, "<?") == 0) {
      i = skipPast(text, i + 2, "?>");
    } else if (text.compare(i, 2, "</") == 0) {
      depth = depth > 0 ? depth - 1 : 0;
      i += 2;
    } else {
      bool selfClosing = false;
      i = skipStartTag(text, i + 1, selfClosing);
      if (!selfClosing && ++depth > maxDocumentDepth)
        throw cereal::Exception(parseFailedMessage);
    }
  }
}

// A stream that reads a text where it lies. The archive copies its input
// before parsing it; a string stream would make one more copy of the whole
// file on the way.
class TextStream : private std::streambuf, public std::istream {
 public:
  explicit TextStream(const std::string& text) : std::istream(static_cast<std::streambuf*>(this)) {
    char* begin = const_cast<char*>(text.data());  // only ever read
    setg(begin, begin, begin + text.size());
  }
};

template <class Preset>
void listUnstorable(const std::map<std::string, Preset>& presets, const char* kind,
                    std::vector<std::string>& names) {
  for (const auto& entry : presets)
    if (!isStorablePresetName(entry.first))
      names.push_back(std::string(kind) + " \"" + entry.first + "\"");
}

}  // namespace

bool isStorablePresetName(const std::string& name) {
  if (name.empty() || name[0] == '!')
    return false;
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || std::strchr("<>&\"'/=?", c) != nullptr)
      return false;
  }
  return true;
}

std::vector<std::string> unstorablePresets(const SettingsType& settings) {
  std::vector<std::string> names;
  listUnstorable(settings.Colours.HUDColourPresets, "HUD colour preset", names);
  listUnstorable(settings.CameraPresets, "camera preset", names);
  listUnstorable(settings.CarConfigurationPresets, "car configuration preset", names);
  listUnstorable(settings.TimeOfDayLightingPresets, "time of day lighting preset", names);
  return names;
}

void writeSettingsDocument(const SettingsType& settings, std::string& document, const char* lineBreak) {
  DocumentWriter writer(document, lineBreak);
  field(writer, "Settings", const_cast<SettingsType&>(settings));
  writer.finish();
}

std::string writeSettingsDocument(const SettingsType& settings, const char* lineBreak) {
  std::string document;
  writeSettingsDocument(settings, document, lineBreak);
  return document;
}

std::string writeSettingsDocumentThroughArchive(const SettingsType& settings) {
  std::ostringstream text;
  {
    // 17 significant digits, indented, no type or size attributes; the text
    // is printed when the archive goes out of scope.
    cereal::XMLOutputArchive archive(text, cereal::XMLOutputArchive::Options(17, true, false, false));
    field(archive, "Settings", const_cast<SettingsType&>(settings));
  }
  // The printer ends the document with an empty line; the file ends with the
  // root's closing tag and its line break.
  std::string document = text.str();
  while (document.size() >= 2 && document[document.size() - 1] == '\n' && document[document.size() - 2] == '\n')
    document.pop_back();
  return document;
}

void readSettingsDocument(const std::string& text, SettingsType& settings) {
  checkNestingDepth(text);
  TextStream stream(text);
  cereal::XMLInputArchive archive(stream);
  field(archive, "Settings", settings);
}

namespace {

// A preset's element sits at this depth in the settings file: the HUD colour
// presets one level further in, under "Colours".
int presetDepth(const HUDColourPreset&) { return 4; }
template <class Preset>
int presetDepth(const Preset&) {
  return 3;
}

// The one preset a text holds, read from the element around it.
template <class Preset>
struct OnePreset {
  std::string& name;
  Preset& preset;
};

template <class Preset>
void load(cereal::XMLInputArchive& archive, OnePreset<Preset>& one) {
  const char* childName = archive.getNodeName();
  if (childName == nullptr)
    throw SettingsError("the text holds no preset");
  one.name = childName;
  archive(one.preset);
  if (archive.getNodeName() != nullptr)
    throw SettingsError("the text holds more than one preset");
}

// Where the preset's element starts in a pasted text. Editors save a text
// with a byte-order mark and an XML declaration in front; inside the element
// the text is read in, the declaration would be taken for a preset of its
// own, so both are passed over.
std::size_t pastedElementStart(const std::string& text) {
  std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < text.size() && isXmlWhiteSpace(text[at]))
    ++at;
  const std::size_t name = at + 5;
  if (text.compare(at, 5, "<?xml") != 0 || name >= text.size() || !(isXmlWhiteSpace(text[name]) || text[name] == '?'))
    return 0;
  const std::size_t end = text.find("?>", name);
  return end == std::string::npos ? 0 : end + 2;
}

}  // namespace

template <class Preset>
std::string writePresetElement(const std::string& name, const Preset& preset, const char* lineBreak) {
  std::string text;
  DocumentWriter writer(text, lineBreak, presetDepth(preset), DocumentWriter::Fragment{});
  field(writer, name.c_str(), const_cast<Preset&>(preset));
  writer.finishFragment();
  return text;
}

template <class Preset>
void readPresetElement(const std::string& text, std::string& name, Preset& preset) {
  // Inside a root and a collection of its own, the text is read as the
  // settings file's presets are, with the same depth limit.
  const std::string document =
      "<VellmarEd><Presets>" + text.substr(pastedElementStart(text)) + "</Presets></VellmarEd>";
  checkNestingDepth(document);
  std::istringstream stream(document);
  cereal::XMLInputArchive archive(stream);
  OnePreset<Preset> one{name, preset};
  archive(cereal::make_nvp("Presets", one));
  if (!isStorablePresetName(name))
    throw SettingsError("the preset's name cannot be written in the settings file");
}

template std::string writePresetElement(const std::string&, const HUDColourPreset&, const char*);
template std::string writePresetElement(const std::string&, const CameraPreset&, const char*);
template std::string writePresetElement(const std::string&, const CarConfigurationPreset&, const char*);
template std::string writePresetElement(const std::string&, const TimeOfDayLightingPreset&, const char*);
template void readPresetElement(const std::string&, std::string&, HUDColourPreset&);
template void readPresetElement(const std::string&, std::string&, CameraPreset&);
template void readPresetElement(const std::string&, std::string&, CarConfigurationPreset&);
template void readPresetElement(const std::string&, std::string&, TimeOfDayLightingPreset&);

void reportError(const char* message, const char* caption) {
  if (message == nullptr || *message == '\0')
    message = "Unknown exception";
  if (showMessageBox != nullptr)
    showMessageBox(message, caption);
}

bool loadSettingsText(const std::string& text) {
  return runReportingErrors(loadErrorCaption, [&] { readSettingsDocument(text, settingsType); });
}

}  // namespace Settings
