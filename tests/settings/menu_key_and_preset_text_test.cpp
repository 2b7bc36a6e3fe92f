// The menu key in the settings file, and one preset as the text a player
// copies and pastes. Runs in both builds.
#define CEREAL_XML_STRING_VALUE "VellmarEd"
#include <gtest/gtest.h>

#include <sstream>

#include <cereal/archives/xml.hpp>
#include <cereal/cereal.hpp>

#include "settings/menu_key.h"
#include "settings/settings_document.h"
#include "settings_test_support.h"

using namespace SettingsTest;
using Settings::SettingsType;

namespace {

// Hands back the exception's message, or the empty string when the load succeeds. The settings are
// filled in place, so a caller can also look at what a load left in them.
std::string readError(const std::string& document, SettingsType& settings) {
  try {
    Settings::readSettingsDocument(document, settings);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The tabs and the line break belong to the search text. It has to match the default document
// exactly, or there is no place for the menu key to go.
const std::string closedWindowedPreferences = "\t\t\t</WindowedModePreferences>\n";

// The default document with a menu key element where the writer puts it.
std::string withMenuKeyElement(const std::string& value) {
  // The closing tag is put back in front of the new element, so the result differs from the
  // default document by one line only. The value goes in unescaped, which lets a test pass blanks
  // or an empty text.
  return replaced(defaultDocument, closedWindowedPreferences,
                  closedWindowedPreferences + "\t\t\t<MenuKey>" + value + "</MenuKey>\n");
}

}  // namespace

//-----------------------------------------------------------------------------
// The menu key
//-----------------------------------------------------------------------------

TEST(SettingsMenuKey, IsWrittenByNameAfterTheOtherPreferencesOnlyWhenItIsNotInsert) {
  // Checks both writers against one expected text, then reads that text back. For Insert the
  // expected text is the plain default document.
  struct Case {
    int virtualKey;
    const char* element;  // null: no element at all
  };
  // The function keys run from 0x70 for F1 to 0x87 for F24, so both ends of that range are
  // covered, with F8 at 0x70 + 7 = 0x77 between them.
  const Case cases[] = {
      {0x2D, nullptr}, {0x77, "F8"}, {0x13, "Pause"}, {0x91, "ScrollLock"}, {0x70, "F1"}, {0x87, "F24"},
  };
  for (const Case& c : cases) {
    SettingsType settings;
    settings.GameModificationPreferences.MenuKey = c.virtualKey;
    const std::string expected = c.element ? withMenuKeyElement(c.element) : std::string(defaultDocument);
    EXPECT_EQ(Settings::writeSettingsDocument(settings), expected) << c.virtualKey;
    EXPECT_EQ(Settings::writeSettingsDocumentThroughArchive(settings), expected) << c.virtualKey;
    SettingsType read;
    // Starts from a key that is in none of the cases. A reader that left the field alone would
    // fail, and for Insert this shows that a missing element sets the key back to 0x2D instead of
    // keeping the earlier value.
    read.GameModificationPreferences.MenuKey = 0x7B;
    ASSERT_EQ(readError(expected, read), "") << c.virtualKey;
    EXPECT_EQ(read.GameModificationPreferences.MenuKey, c.virtualKey) << "read back, " << c.virtualKey;
  }
}

TEST(SettingsMenuKey, ReadsNamesInAnyCase) {
  struct Case {
    const char* text;
    int virtualKey;
  };
  const Case cases[] = {{"F8", 0x77}, {"f8", 0x77}, {" pause ", 0x13}, {"INSERT", 0x2D}, {"\n\tscrolllock\n", 0x91}};
  for (const Case& c : cases) {
    SettingsType read;
    read.GameModificationPreferences.UnknownMenuKey = "left from before";
    ASSERT_EQ(readError(withMenuKeyElement(c.text), read), "") << '"' << c.text << '"';
    EXPECT_EQ(read.GameModificationPreferences.MenuKey, c.virtualKey) << '"' << c.text << '"';
    EXPECT_FALSE(read.GameModificationPreferences.UnknownMenuKey) << '"' << c.text << '"';
  }
}

// A text that names no key that can be the menu key is no error: the key is
// Insert, everything after the element is read, and the element is written
// back as the file held it until another key is set.
TEST(SettingsMenuKey, ATextThatNamesNoMenuKeyReadsAsInsertAndIsWrittenBackAsItWas) {
  struct Case {
    const char* what;
    std::string element;  // as the file holds it
    std::string text;     // as it is kept
  };
  const Case cases[] = {
      {"F10, the window menu's key", "F10", "F10"},
      {"a key for typing", "Home", "Home"},
      {"nothing", "", ""},
      {"no key at all", "Banana", "Banana"},
      {"a number", "119", "119"},
      {"a name with more after it", "F8x", "F8x"},
      {"markup characters", "F&amp;&lt;&gt;&quot;&apos;", "F&<>\"'"},
      {"10,000 characters", std::string(10000, 'K'), std::string(10000, 'K')},
  };
  for (const Case& c : cases) {
    SettingsType settings;
    settings.CarConfigurationPresets["Grip"].Mass = 1500.0f;
    const std::string document = replaced(Settings::writeSettingsDocument(settings), closedWindowedPreferences,
                                          closedWindowedPreferences + "\t\t\t<MenuKey>" + c.element + "</MenuKey>\n");
    SettingsType read;
    read.GameModificationPreferences.MenuKey = 0x7B;
    ASSERT_EQ(readError(document, read), "") << c.what;
    EXPECT_EQ(read.GameModificationPreferences.MenuKey, 0x2D) << c.what;
    ASSERT_TRUE(read.GameModificationPreferences.UnknownMenuKey) << c.what;
    EXPECT_EQ(*read.GameModificationPreferences.UnknownMenuKey, c.text) << c.what;
    EXPECT_EQ(read.CarConfigurationPresets.count("Grip"), 1u) << c.what << ": the presets after it were not read";
    EXPECT_EQ(Settings::writeSettingsDocument(read), document) << c.what;
    EXPECT_EQ(Settings::writeSettingsDocumentThroughArchive(read), document) << c.what;

    read.GameModificationPreferences.MenuKey = 0x77;
    EXPECT_EQ(Settings::writeSettingsDocument(read), replaced(document, "<MenuKey>" + c.element + "<", "<MenuKey>F8<"))
        << c.what << ": a key set in its place";
  }
}

// The note shown while a key is chosen lists the keys that can be chosen;
// each it names is one the file takes, and the keys it leaves out are not.
TEST(SettingsMenuKey, TheListOfKeysThatCanBeChosenNamesExactlyThoseTheFileTakes) {
  EXPECT_EQ(Settings::menuKeyChoices(), "Insert, Pause, ScrollLock, F1 to F9 or F11 to F24");
  for (int number = 1; number <= 24; ++number) {
    const std::string name = "F" + std::to_string(number);
    EXPECT_EQ(Settings::menuKeyFromName(name) != 0, number != 10) << name;
  }
  for (const char* name : {"Insert", "Pause", "ScrollLock"}) EXPECT_NE(Settings::menuKeyFromName(name), 0) << name;
}

// A reader that knows only the elements of a file without a menu key: the
// preferences record and the collection after it, read through cereal's
// archive as any such reader would.
struct PreferencesWithoutMenuKey {
  // The switches are kept as the text in the file, so the test compares the characters written and
  // depends on no conversion to bool.
  std::string pause, improvements, altMenu, windowsMouse;
  std::vector<std::string> cameraNames;
};

// Each of these helpers handles one nesting level and passes on a reference to the same result,
// which must outlive the archive call.
struct WindowedElements {
  PreferencesWithoutMenuKey& read;
  template <class Archive>
  void serialize(Archive& archive) {
    archive(cereal::make_nvp("EnableWindowedModeImprovements", read.improvements),
            cereal::make_nvp("DisableAltMenu", read.altMenu), cereal::make_nvp("DisableWindowsMouse", read.windowsMouse));
  }
};
struct PreferenceElements {
  PreferencesWithoutMenuKey& read;
  template <class Archive>
  void serialize(Archive& archive) {
    WindowedElements windowed{read};
    // The archive looks elements up by name. A MenuKey after these two is never asked for, and
    // leaving the preferences element moves on past it.
    archive(cereal::make_nvp("PauseGameplayOnFocusLoss", read.pause), cereal::make_nvp("WindowedModePreferences", windowed));
  }
};
struct CameraNames {
  PreferencesWithoutMenuKey& read;
  template <class Archive>
  void load(Archive& archive) {
    // The node name is that of the next child and becomes null after the last one, which ends the
    // loop.
    while (const char* name = archive.getNodeName()) {
      read.cameraNames.emplace_back(name);
      // Entering and leaving the child is what moves the archive to the next one. Without this
      // pair the loop would see the same name for ever.
      archive.startNode();
      archive.finishNode();
    }
  }
};
// Asks for two elements only. The others in the file are passed over by the lookup by name.
struct SettingsElements {
  PreferencesWithoutMenuKey& read;
  template <class Archive>
  void load(Archive& archive) {
    PreferenceElements preferences{read};
    CameraNames cameras{read};
    archive(cereal::make_nvp("GameModificationPreferences", preferences), cereal::make_nvp("CameraPresets", cameras));
  }
};

TEST(SettingsMenuKey, AReaderThatKnowsNoMenuKeyStillReadsAFileThatHasOne) {
  SettingsType settings;
  settings.GameModificationPreferences.MenuKey = 0x77;
  // Two switches are turned off and the other two keep their default, which is expected as true
  // below, so a mix-up between elements would show.
  settings.GameModificationPreferences.PauseGameplayOnFocusLoss = false;
  settings.GameModificationPreferences.WindowedModePreferences.DisableWindowsMouse = false;
  settings.CameraPresets["CloseChase"];
  settings.CameraPresets["FarChase"];
  const std::string document = Settings::writeSettingsDocument(settings);
  // Makes sure the document really holds a menu key; without one the rest of the test would prove
  // nothing.
  ASSERT_NE(document.find("<MenuKey>F8</MenuKey>"), std::string::npos);

  PreferencesWithoutMenuKey read;
  std::istringstream stream(document);
  // The archive finds its root by CEREAL_XML_STRING_VALUE, so that macro has to be defined before
  // cereal's XML header is included.
  cereal::XMLInputArchive archive(stream);
  SettingsElements elements{read};
  ASSERT_NO_THROW(archive(cereal::make_nvp("Settings", elements)));
  EXPECT_EQ(read.pause, "false");
  EXPECT_EQ(read.improvements, "true");
  EXPECT_EQ(read.altMenu, "true");
  EXPECT_EQ(read.windowsMouse, "false");
  EXPECT_EQ(read.cameraNames, (std::vector<std::string>{"CloseChase", "FarChase"}));
}

//-----------------------------------------------------------------------------
// The keys of the actions while driving
//-----------------------------------------------------------------------------

namespace {

// The default document with the given lines after the windowed preferences,
// where the writer puts the menu key and the action keys.
std::string withPreferenceLines(const std::string& lines) {
  return replaced(defaultDocument, closedWindowedPreferences, closedWindowedPreferences + lines);
}

std::string keyLine(const char* element, const char* name) {
  return std::string("\t\t\t<") + element + ">" + name + "</" + element + ">\n";
}

struct ActionKeys {
  int hudOnOff, nextCarPreset, nextHUDColours;
};
ActionKeys actionKeysOf(const SettingsType& settings) {
  const auto& p = settings.GameModificationPreferences;
  return {p.HUDOnOffKey, p.NextCarPresetKey, p.NextHUDColoursKey};
}

}  // namespace

TEST(SettingsActionKeys, AreWrittenByNameAfterTheMenuKeyOnlyWhileBound) {
  struct Case {
    const char* what;
    int menuKey;
    ActionKeys keys;
    std::string lines;  // after the windowed preferences
  };
  const Case cases[] = {
      {"none bound", 0x2D, {0, 0, 0}, ""},
      {"one bound", 0x2D, {0, 0x75, 0}, keyLine("NextCarPresetKey", "F6")},
      {"all bound, after a menu key", 0x77, {0x13, 0x2D, 0x87},
       keyLine("MenuKey", "F8") + keyLine("HUDOnOffKey", "Pause") + keyLine("NextCarPresetKey", "Insert") +
           keyLine("NextHUDColoursKey", "F24")},
  };
  for (const Case& c : cases) {
    SettingsType settings;
    auto& p = settings.GameModificationPreferences;
    p.MenuKey = c.menuKey;
    p.HUDOnOffKey = c.keys.hudOnOff;
    p.NextCarPresetKey = c.keys.nextCarPreset;
    p.NextHUDColoursKey = c.keys.nextHUDColours;
    const std::string expected = withPreferenceLines(c.lines);
    EXPECT_EQ(Settings::writeSettingsDocument(settings), expected) << c.what;
    EXPECT_EQ(Settings::writeSettingsDocumentThroughArchive(settings), expected) << c.what;

    SettingsType read;
    read.GameModificationPreferences.NextCarPresetKey = 0x7B;
    ASSERT_EQ(readError(expected, read), "") << c.what;
    const ActionKeys back = actionKeysOf(read);
    EXPECT_EQ(back.hudOnOff, c.keys.hudOnOff) << c.what;
    EXPECT_EQ(back.nextCarPreset, c.keys.nextCarPreset) << c.what;
    EXPECT_EQ(back.nextHUDColours, c.keys.nextHUDColours) << c.what;
  }
}

// A binding the file cannot give leaves its action unbound and the rest of
// the file loads: never a load error.
TEST(SettingsActionKeys, ReadAKeyNoActionCanHaveAsUnbound) {
  struct Case {
    const char* what;
    std::string lines;
    ActionKeys expected;
  };
  const Case cases[] = {
      {"a name in another case", keyLine("NextHUDColoursKey", "f9"), {0, 0, 0x78}},
      {"a name no key has", keyLine("NextCarPresetKey", "Hyper") + keyLine("HUDOnOffKey", "F7"), {0x76, 0, 0}},
      {"a key for typing", keyLine("HUDOnOffKey", "A") + keyLine("NextCarPresetKey", "F6"), {0, 0x75, 0}},
      {"F10", keyLine("HUDOnOffKey", "F10"), {0, 0, 0}},
      {"an empty element", keyLine("NextCarPresetKey", ""), {0, 0, 0}},
      {"the menu key", keyLine("MenuKey", "F8") + keyLine("NextCarPresetKey", "F8"), {0, 0, 0}},
      {"Insert, the default menu key", keyLine("HUDOnOffKey", "Insert"), {0, 0, 0}},
      {"a key bound before", keyLine("HUDOnOffKey", "F6") + keyLine("NextHUDColoursKey", "F6"), {0x75, 0, 0}},
  };
  for (const Case& c : cases) {
    SettingsType read;
    ASSERT_EQ(readError(withPreferenceLines(c.lines), read), "") << c.what;
    const ActionKeys keys = actionKeysOf(read);
    EXPECT_EQ(keys.hudOnOff, c.expected.hudOnOff) << c.what;
    EXPECT_EQ(keys.nextCarPreset, c.expected.nextCarPreset) << c.what;
    EXPECT_EQ(keys.nextHUDColours, c.expected.nextHUDColours) << c.what;
  }
}

//-----------------------------------------------------------------------------
// One preset as text
//-----------------------------------------------------------------------------

namespace {

// The lines of the element `name` inside the settings file's text, from its
// opening tag to its closing tag, line breaks included.
std::string fileLinesOf(const std::string& document, const std::string& name) {
  // The first opening tag of that name counts, so the name must not be used by an earlier element.
  const std::size_t open = document.find("<" + name + ">");
  // Goes back to the line break before the tag so that the indentation is included. With no line
  // break before it, npos + 1 wraps to 0, the start of the text.
  const std::size_t lineStart = document.rfind('\n', open) + 1;
  // The closing tag is matched together with its CRLF, so the document has to be written with that
  // line ending.
  const std::string close = "</" + name + ">\r\n";
  const std::size_t end = document.find(close, open);
  // Checking this late is fine: a search starting at npos finds nothing, so a missing opening tag
  // gives npos for the end as well.
  if (open == std::string::npos || end == std::string::npos) return "<missing>";
  return document.substr(lineStart, end + close.size() - lineStart);
}

// Puts one preset into each of the four collections, with switches, a colour, floats, array
// elements and a negative integer among the values set.
SettingsType oneOfEachKind() {
  SettingsType settings;
  Settings::HUDColourPreset& hud = settings.Colours.HUDColourPresets["Sunset"];
  hud.DrawGradients = true;
  hud.RPMGauge_Needle_Foreground_Colour = Settings::colourFromBytes(250, 120, 20, 255);
  Settings::CameraPreset& camera = settings.CameraPresets["CloseChase"];
  camera.SpeedFOVEnabled = true;
  camera.SpeedFOVScale = 12.5f;
  camera.NitrousFOVWidening = -1638;
  camera.InfoPreset.Lag[0] = 0.1f;
  camera.InfoPreset.Selectable[1] = true;
  Settings::CarConfigurationPreset& car = settings.CarConfigurationPresets["Grip"];
  car.Mass = 1500.0f;
  car.OOMass = 1.0f / 1500.0f;
  car.PhysicsTuning.Turbo = -2.0f;
  // This name begins with a digit, which standard XML does not allow for an element but the
  // settings file does.
  Settings::TimeOfDayLightingPreset& lighting = settings.TimeOfDayLightingPresets["0x1A2B3C4D"];
  lighting.LightingDataPreset.FogSkyColour[3] = 0.25f;
  lighting.FogSunFalloff = 3.0f;
  return settings;
}

template <class Preset>
void expectTheFilesElementAndBack(const std::map<std::string, Preset>& presets, const std::string& document) {
  // Takes the first preset only, and the map must not be empty.
  const auto& [name, preset] = *presets.begin();
  const std::string text = Settings::writePresetElement(name, preset, "\r\n");
  EXPECT_EQ(text, fileLinesOf(document, name)) << name;
  std::string readName;
  Preset read;
  ASSERT_NO_THROW(Settings::readPresetElement(text, readName, read)) << name;
  EXPECT_EQ(readName, name);
  // Comparing the rewritten text covers every field the writer prints without listing them here.
  EXPECT_EQ(Settings::writePresetElement(readName, read, "\r\n"), text) << name << " read back";
}

}  // namespace

TEST(SettingsPresetText, IsThePresetsElementAsTheFileHoldsItAndReadsBack) {
  const SettingsType settings = oneOfEachKind();
  // The line ending must be the one the helper passes to writePresetElement, or the texts would
  // differ at each line break.
  const std::string document = Settings::writeSettingsDocument(settings, "\r\n");
  expectTheFilesElementAndBack(settings.Colours.HUDColourPresets, document);
  expectTheFilesElementAndBack(settings.CameraPresets, document);
  expectTheFilesElementAndBack(settings.CarConfigurationPresets, document);
  expectTheFilesElementAndBack(settings.TimeOfDayLightingPresets, document);
}

TEST(SettingsPresetText, ReadsPastTheDeclarationAnEditorPutsInFront) {
  const SettingsType settings = oneOfEachKind();
  const std::string car = Settings::writePresetElement("Grip", settings.CarConfigurationPresets.at("Grip"), "\r\n");
  const std::string fronts[] = {
      "<?xml version=\"1.0\"?>",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n",
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n",
      "\r\n  <?xml version='1.0'?>\n<!-- shared on a forum -->\n",
  };
  for (const std::string& front : fronts) {
    std::string name;
    Settings::CarConfigurationPreset read;
    ASSERT_NO_THROW(Settings::readPresetElement(front + car, name, read)) << front;
    EXPECT_EQ(name, "Grip") << front;
    EXPECT_EQ(Settings::writePresetElement(name, read, "\r\n"), car) << front;
  }
}

TEST(SettingsPresetText, RefusesTextThatIsNotOnePresetOfTheKindWithItsReason) {
  const SettingsType settings = oneOfEachKind();
  const std::string car = Settings::writePresetElement("Grip", settings.CarConfigurationPresets.at("Grip"), "\r\n");
  const std::string camera =
      Settings::writePresetElement("CloseChase", settings.CameraPresets.at("CloseChase"), "\r\n");
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "<a>";
  struct Case {
    const char* what;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"a camera preset", camera, "XML Parsing failed - provided NVP (Mass) not found"},
      {"a document cut short", car.substr(0, car.size() / 2),
       "XML Parsing failed - likely due to invalid characters or invalid naming"},
      {"plain text", "Grip: mass 1500", "the text holds no preset"},
      {"nothing", "", "the text holds no preset"},
      {"two presets", car + car, "the text holds more than one preset"},
      {"a whole settings file", Settings::writeSettingsDocument(settings),
       "XML Parsing failed - provided NVP (Mass) not found"},
      {"nesting deeper than a settings file", deep,
       "XML Parsing failed - likely due to invalid characters or invalid naming"},
      {"a value that is no number", replaced(car, "<Mass>1500<", "<Mass>heavy<"),
       "XML Parsing failed - the value of (Mass) is not a number"},
      {"a declaration left open", "<?xml version=\"1.0\"" + car,
       "XML Parsing failed - likely due to invalid characters or invalid naming"},
      {"a second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?>" + car,
       "XML Parsing failed - provided NVP (Mass) not found"},
  };
  for (const Case& c : cases) {
    std::string name;
    Settings::CarConfigurationPreset preset;
    std::string error;
    try {
      Settings::readPresetElement(c.text, name, preset);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.what;
  }
}
