/*
 * Carries lightings between the game's raw blocks, arrays of floats and the settings file's XML so
 * that tests can compare them, and drives the editor's page by clicks and typed values. One table
 * of block fields steers the conversions and comparisons, so a field missing there is neither
 * written, read nor compared. The game's present records are copied out on the game thread and
 * examined afterwards as copies. The widget helpers need the page open, so openLightingPage has to
 * run before them.
 */
#include "lighting_page.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace lightingpage {
namespace {

// The data block's values as the settings file names them, with each one's
// byte offset in the game's block and its number of floats.
struct BlockField {
  const char* element;
  int offset;
  int count;
};
// Offsets are in bytes, and divided by 4 they index Lighting::block: the third float of
// FogSkyColour is block[112 / 4 + 2], which is block[30].
constexpr BlockField blockFields[] = {
    {"SpecularColour", 0, 4},       {"DiffuseColour", 16, 4},     {"AmbientColour", 32, 4},
    {"FogHazeColour", 48, 4},       {"FixedFunctionSkyColour", 64, 4}, {"FogDistanceScale", 80, 1},
    {"FogHazeColourScale", 84, 1},  {"FogSkyColourScale", 88, 1}, {"EnvSkyBrightness", 92, 1},
    {"CarSpecScale", 96, 1},        {"FogSkyColour", 112, 4},
};
// The gap between the end of CarSpecScale, 96 + 4 = 100, and FogSkyColour at 112.
constexpr int untouchedOffset = 100;
constexpr int untouchedSize = 12;

std::string number(float value) {
  std::ostringstream text;
  // Nine significant digits bring any float back exactly when parsed; 0.1f is written as
  // 0.100000001.
  text.precision(9);
  text << value;
  return text.str();
}

// Returns an empty string both when a tag is missing and when nothing stands between the tags. For
// "<a>5</a>" the opening is found at 0 and the closing at 4, which leaves one character from
// position 3.
std::string between(const std::string& text, const std::string& open, const std::string& close,
                    std::size_t from = 0) {
  const std::size_t start = text.find(open, from);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return "";
  return text.substr(start + open.size(), end - start - open.size());
}

float elementValue(const std::string& text, const std::string& element) {
  // The angle brackets are part of the search, so FogHazeColour does not match FogHazeColourScale.
  const std::string value = between(text, "<" + element + ">", "</" + element + ">");
  // A missing value becomes NaN, which equals nothing, so compare reports it and does not take it
  // for a zero.
  if (value.empty()) return NAN;
  return std::strtof(value.c_str(), nullptr);
}

float blockFloat(const std::uint8_t (&block)[128], int offset) {
  float value;
  // Copied bytewise because a byte array may not be read through a float pointer.
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

std::string valueName(const BlockField& field, int i) {
  return field.count == 1 ? field.element : std::string(field.element) + "[" + std::to_string(i) + "]";
}

void compare(std::ostringstream& out, const std::string& name, float expected, float actual) {
  if (!(expected == actual)) out << name << ": " << actual << " where " << expected << " was expected\n";
}

}  // namespace

std::string keyName(std::uint32_t key) {
  // Room for "0x", eight digits and the terminator.
  char name[11];
  std::snprintf(name, sizeof name, "0x%08X", static_cast<unsigned>(key));
  return name;
}

std::string nameOfSet(int set) {
  for (const simgame::daylight::Slot& slot : simgame::daylight::slots)
    if (slot.set == set) return keyName(slot.key);
  return "";
}

Lighting distinctLighting(int seed) {
  Lighting lighting;
  // Eighths and 128ths are exact in binary. Seed 1 runs from 0.625 at index 0 to 0.8671875 at
  // index 31, and the next seed is 0.125 higher at each index.
  for (int k = 0; k < 32; ++k) lighting.block[k] = 0.5f + 0.125f * float(seed) + 0.0078125f * float(k);
  lighting.fogInLightScatter = 40.0f + float(seed);
  lighting.fogSunFalloff = -40.0f - float(seed);
  return lighting;
}

GameRecord gameRecord(int set) {
  GameRecord record;
  // Pointer, block and fog values are read in one go on the game thread, so no frame can change
  // the record halfway through.
  simgame::runOnGameThread([&] {
    const simgame::memory::LightingSet& game = simgame::daylight::set(set);
    record.hasBlock = game.values != nullptr;
    record.blockAddress = reinterpret_cast<std::uintptr_t>(game.values);
    // A set may have no block; the copy then keeps its zeros and only hasBlock tells that from a
    // block of zeros.
    if (game.values) std::memcpy(record.block, game.values, sizeof record.block);
    record.fogInLightScatter = game.inLightScatter;
    record.fogSunFalloff = game.sunFalloff;
  });
  return record;
}

GameRecord recordAtLoad(int set) {
  const simgame::daylight::SetAtLoad atLoad = simgame::daylight::atLoad(set);
  // blockAddress stays 0 here, as the snapshot is not the game's own block; only the contents can
  // be compared with gameRecord.
  GameRecord record;
  record.hasBlock = atLoad.hasValues;
  if (atLoad.hasValues) std::memcpy(record.block, &atLoad.values, sizeof record.block);
  record.fogInLightScatter = atLoad.inLightScatter;
  record.fogSunFalloff = atLoad.sunFalloff;
  return record;
}

Lighting lightingOf(const GameRecord& record) {
  Lighting lighting;
  // Bytes 100 to 111 belong to no field and stay zero in the result.
  for (const BlockField& field : blockFields)
    for (int i = 0; i < field.count; ++i)
      lighting.block[field.offset / 4 + i] = blockFloat(record.block, field.offset + 4 * i);
  lighting.fogInLightScatter = record.fogInLightScatter;
  lighting.fogSunFalloff = record.fogSunFalloff;
  return lighting;
}

std::string differences(const Lighting& expected, const GameRecord& record) {
  std::ostringstream out;
  // A missing block is not reported as a difference, so a caller to whom it matters must check
  // hasBlock as well.
  if (record.hasBlock) {
    for (const BlockField& field : blockFields)
      for (int i = 0; i < field.count; ++i)
        compare(out, valueName(field, i), expected.block[field.offset / 4 + i],
                blockFloat(record.block, field.offset + 4 * i));
  }
  compare(out, "FogInLightScatter", expected.fogInLightScatter, record.fogInLightScatter);
  compare(out, "FogSunFalloff", expected.fogSunFalloff, record.fogSunFalloff);
  return out.str();
}

bool sameUntouchedBytes(const GameRecord& a, const GameRecord& b) {
  return std::memcmp(a.block + untouchedOffset, b.block + untouchedOffset, untouchedSize) == 0;
}

std::string settingsWithLightings(const std::vector<std::pair<std::string, Lighting>>& presets) {
  std::string block = "\t\t<TimeOfDayLightingPresets>\n";
  for (const auto& [name, lighting] : presets) {
    block += "\t\t\t<" + name + ">\n\t\t\t\t<LightingDataPreset>\n";
    for (const BlockField& field : blockFields) {
      const std::string open = std::string("<") + field.element + ">", close = std::string("</") + field.element + ">";
      // Single values stand directly in their element, while colours nest value0 to value3 inside
      // it; storedLightings reads the same two shapes.
      if (field.count == 1) {
        block += "\t\t\t\t\t" + open + number(lighting.block[field.offset / 4]) + close + "\n";
        continue;
      }
      block += "\t\t\t\t\t" + open + "\n";
      for (int i = 0; i < field.count; ++i) {
        const std::string value = "value" + std::to_string(i);
        block += "\t\t\t\t\t\t<" + value + ">" + number(lighting.block[field.offset / 4 + i]) + "</" + value + ">\n";
      }
      block += "\t\t\t\t\t" + close + "\n";
    }
    block += "\t\t\t\t</LightingDataPreset>\n";
    block += "\t\t\t\t<FogInLightScatter>" + number(lighting.fogInLightScatter) + "</FogInLightScatter>\n";
    block += "\t\t\t\t<FogSunFalloff>" + number(lighting.fogSunFalloff) + "</FogSunFalloff>\n";
    block += "\t\t\t</" + name + ">\n";
  }
  block += "\t\t</TimeOfDayLightingPresets>\n";

  std::string document = e2e::settingsDocument(false);
  const std::string empty = "\t\t<TimeOfDayLightingPresets/>\n";
  // The plain document must contain the empty element exactly as spelled above, tabs and line
  // break included: otherwise find returns npos and replace throws std::out_of_range.
  document.replace(document.find(empty), empty.size(), block);
  return document;
}

std::map<std::string, Lighting> storedLightings(const std::string& file) {
  std::map<std::string, Lighting> presets;
  // For a file with the self-closed empty element this is an empty string, and the result is an
  // empty map.
  const std::string all = between(file, "<TimeOfDayLightingPresets>", "</TimeOfDayLightingPresets>");
  std::size_t at = 0;
  while ((at = all.find('<', at)) != std::string::npos) {
    const std::size_t nameEnd = all.find('>', at);
    if (nameEnd == std::string::npos) break;
    const std::string name = all.substr(at + 1, nameEnd - at - 1);
    const std::string close = "</" + name + ">";
    const std::size_t end = all.find(close, nameEnd);
    // A preset without its closing tag ends the reading; those read before it are kept.
    if (end == std::string::npos) break;
    const std::string text = all.substr(nameEnd + 1, end - nameEnd - 1);
    Lighting lighting;
    for (const BlockField& field : blockFields) {
      if (field.count == 1) {
        lighting.block[field.offset / 4] = elementValue(text, field.element);
        continue;
      }
      // Each colour has its own value0 to value3, so the search is first narrowed to this field's
      // text; otherwise every colour would get the numbers of the first.
      const std::string values = between(text, std::string("<") + field.element + ">",
                                         std::string("</") + field.element + ">");
      for (int i = 0; i < field.count; ++i)
        lighting.block[field.offset / 4 + i] = elementValue(values, "value" + std::to_string(i));
    }
    lighting.fogInLightScatter = elementValue(text, "FogInLightScatter");
    lighting.fogSunFalloff = elementValue(text, "FogSunFalloff");
    presets[name] = lighting;
    // Continues behind the closing tag, so the elements inside a preset are not taken for presets
    // themselves.
    at = end + close.size();
  }
  return presets;
}

std::string presetDifferences(const Lighting& expected, const Lighting& stored) {
  std::ostringstream out;
  for (const BlockField& field : blockFields)
    for (int i = 0; i < field.count; ++i)
      compare(out, valueName(field, i), expected.block[field.offset / 4 + i], stored.block[field.offset / 4 + i]);
  compare(out, "FogInLightScatter", expected.fogInLightScatter, stored.fogInLightScatter);
  compare(out, "FogSunFalloff", expected.fogSunFalloff, stored.fogSunFalloff);
  return out.str();
}

void LightingPageTest::openLightingPage(const std::optional<std::string>& settings) {
  startGame(settings ? *settings : e2e::settingsDocument(false));
  waitForAddOn();
  click(pageButton);
  // ASSERT_TRUE leaves only this function; the calling test goes on unless it checks
  // HasFatalFailure.
  ASSERT_TRUE(waitForItem("##ToDValue")) << "the page did not open";
}

void LightingPageTest::startWorld(simgame::Options options) {
  // Replaces whatever folder the caller set; options is a copy, so the caller's own stays
  // unchanged.
  options.pluginFolder = e2e::pluginFolder("test");
  startGame(options, e2e::settingsDocument(false));
  waitForAddOn();
  ASSERT_TRUE(waitForItem("Car Configurator")) << "the first item waits for the world too";
}

std::optional<ProbeItem> LightingPageTest::lightingChooser() {
  for (const ProbeItem& item : items()) {
    if (item.id != 0 && item.label[0] == 0 && std::strcmp(item.window, "##VellmarEd_Main") == 0) return item;
  }
  return std::nullopt;
}

std::vector<std::string> LightingPageTest::chooserNames() {
  std::vector<std::string> names;
  const std::optional<ProbeItem> combo = lightingChooser();
  if (!combo) return names;
  clickAt(*combo);
  for (const ProbeItem& item : items()) {
    // The list is a popup window whose name starts with "##Combo_". Labels starting with '#' are
    // left out, among them the recorder's "#WINDOW" entry for the popup itself.
    if (std::strncmp(item.window, "##Combo_", 8) == 0 && item.label[0] != 0 && item.label[0] != '#')
      names.push_back(item.label);
  }
  // A click on the game's scene, clear of the menu, closes the list.
  ProbeItem scene = {};
  // Equal corners shrink the rectangle to the single point 1000, 600.
  scene.minX = scene.maxX = 1000;
  scene.minY = scene.maxY = 600;
  clickAt(scene);
  return names;
}

void LightingPageTest::chooseLighting(const std::string& name) {
  const std::optional<ProbeItem> combo = lightingChooser();
  ASSERT_TRUE(combo) << "the chooser is not drawn";
  clickAt(*combo);
  click(name);
}

std::array<std::optional<ProbeItem>, 3> colourFields(const std::vector<ProbeItem>& items, int row) {
  const char* const components[3] = {"##X", "##Y", "##Z"};
  std::array<std::optional<ProbeItem>, 3> fields;
  for (int c = 0; c < 3; ++c) {
    int seen = 0;
    for (const ProbeItem& item : items) {
      // The rows repeat the same labels, so a row is found by counting matches in frame order: for
      // row 1 the first "##X" is passed over and the second taken. seen rises only on a matching
      // label.
      if (std::strcmp(item.label, components[c]) == 0 && seen++ == row) fields[c] = item;
    }
  }
  return fields;
}

void LightingPageTest::setColour(int row, int red, int green, int blue) {
  const int values[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) {
    // Looked up again for each component, so that the click uses the rectangle from the latest
    // frame.
    const std::optional<ProbeItem> field = colourFields(items(), row)[c];
    ASSERT_TRUE(field) << "no colour row " << row;
    ctrlClickAt(*field);
    typeText(std::to_string(values[c]));
    pressKey(VK_RETURN);
  }
}

void LightingPageTest::stopClock() {
  // The clock advances by its rate each frame, so a rate of 0 freezes it and leaves the time of
  // day as it is.
  simgame::runOnGameThread([] { simgame::daylight::clock().clockRate = 0; });
}

}  // namespace lightingpage
