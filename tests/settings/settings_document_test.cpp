// The settings document: the text the writer produces and what the reader
// accepts, refuses and leaves behind. Runs in both builds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "settings/settings_document.h"
#include "settings_test_support.h"

using namespace SettingsTest;
using Settings::readSettingsDocument;
using Settings::SettingsType;
using Settings::writeSettingsDocument;

namespace {

// The wording of this message and the next is that of cereal's own XML archive. This one stands
// for malformed markup and for nesting beyond the limit alike.
const char* const parseFailed = "XML Parsing failed - likely due to invalid characters or invalid naming";
const char* const noRoot = "Could not detect cereal root node - likely due to empty or invalid input";

// Also cereal's wording, given when an element that must be there is missing. The name is that of
// the first one not found.
std::string notFound(const std::string& name) { return "XML Parsing failed - provided NVP (" + name + ") not found"; }

// The message of the error the document raises, or "" when it reads completely.
std::string readError(const std::string& document, SettingsType& settings) {
  // The settings are filled in place and keep whatever was read before the exception, which some
  // tests below look at.
  try {
    readSettingsDocument(document, settings);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// Elements nested levels deep, closed or left open.
std::string nested(int levels, bool closed = false) {
  std::string text;
  for (int i = 0; i < levels; ++i)
    text += "<a>";
  // The flag is part of the loop condition, so without it no closing tag is added. Two levels give
  // <a><a>, or <a><a></a></a> when closed.
  for (int i = 0; closed && i < levels; ++i)
    text += "</a>";
  return text;
}

// Compares the bytes because == would call 0 and -0 equal and would never find a NaN equal to
// itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// The preset is stored under the name Hud, which the callers use to find it again after reading.
std::string oneHudPresetDocument(const Settings::HUDColourPreset& preset) {
  SettingsType settings;
  settings.Colours.HUDColourPresets["Hud"] = preset;
  return writeSettingsDocument(settings);
}

}  // namespace

//-----------------------------------------------------------------------------
// The text written
//-----------------------------------------------------------------------------

TEST(SettingsDocumentWriter, WritesTheGripExampleByteForByte) {
  // Whole strings are compared, so indentation, line breaks and the order of elements are all
  // fixed by this test.
  EXPECT_EQ(writeSettingsDocument(gripExampleSettings()), gripExampleDocument);
}

TEST(SettingsDocumentWriter, WritesTheDefaultsOfAFirstRun) {
  // Many tests below edit this same text, so a change in the defaults or the layout reaches them
  // as well.
  EXPECT_EQ(writeSettingsDocument(SettingsType{}), defaultDocument);
}

// The float is printed with the digits of its exact value, not the shortest text that would read
// back. So 0.1f becomes 0.10000000149011612, while 1500 gets no trailing zeros, and very small or
// large values take an exponent.
TEST(SettingsDocumentWriter, WritesFloatsWithSeventeenSignificantDigits) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {1500.0f, "1500"},
      {0.5f, "0.5"},
      {-2.0f, "-2"},
      {0.1f, "0.10000000149011612"},
      {1.0f / 1500.0f, "0.00066666665952652693"},
      {1e-5f, "9.9999997473787516e-06"},
      {3.0e38f, "3.0000000054977558e+38"},
  };
  for (const Case& c : cases) {
    SettingsType settings;
    settings.CarConfigurationPresets["Car"].Mass = c.value;
    const std::string document = writeSettingsDocument(settings);
    EXPECT_EQ(elementText(document, "Mass"), c.text) << "case " << c.text;

    SettingsType read;
    ASSERT_EQ(readError(document, read), "") << "case " << c.text;
    // The read value must be the same float to the last bit, not merely a close one.
    EXPECT_TRUE(sameBits(read.CarConfigurationPresets["Car"].Mass, c.value)) << "case " << c.text;
  }
}

// Every float of every kind of preset made not finite, in turn NaN, infinity
// and minus infinity: the file gets the records' defaults, which read back.
TEST(SettingsDocumentWriter, WritesValuesThatAreNotFiniteAsTheDefaults) {
  const float notFinite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
  // Counts through all the fields below, so neighbouring fields get different kinds of value:
  // field 0 gets NaN, 1 infinity, 2 minus infinity, 3 NaN again.
  int next = 0;
  auto spoil = [&](float& value) { value = notFinite[next++ % 3]; };
  // Taking the array by reference keeps its length, so the same lambda serves the pairs and the
  // colours of four.
  auto spoilAll = [&](auto& values) {
    for (float& value : values) spoil(value);
  };
  SettingsType spoilt;
  Settings::CameraPreset& camera = spoilt.CameraPresets["Cam"];
  spoil(camera.SpeedFOVScale);
  // These are pointers to whole arrays. A plain float pointer would lose the length that spoilAll
  // needs for its loop.
  for (float(*pair)[2] : {&camera.InfoPreset.Stiffness, &camera.InfoPreset.Angle, &camera.InfoPreset.Lag,
                          &camera.InfoPreset.FOV, &camera.InfoPreset.Height, &camera.InfoPreset.LateOffset})
    spoilAll(*pair);
  Settings::CarConfigurationPreset& car = spoilt.CarConfigurationPresets["Car"];
  // The fields are listed by hand. A float added to one of these records has to be added here too,
  // or it keeps its default and is not tested.
  for (float* value : {&car.Mass, &car.OOMass, &car.PhysicsTuning.Steering, &car.PhysicsTuning.Handling,
                       &car.PhysicsTuning.Brakes, &car.PhysicsTuning.RideHeight, &car.PhysicsTuning.Aerodynamics,
                       &car.PhysicsTuning.NOS, &car.PhysicsTuning.Turbo})
    spoil(*value);
  Settings::TimeOfDayLightingPreset& lighting = spoilt.TimeOfDayLightingPresets["Dusk"];
  Settings::TimeOfDayLightingDataPreset& data = lighting.LightingDataPreset;
  for (float(*colour)[4] : {&data.SpecularColour, &data.DiffuseColour, &data.AmbientColour, &data.FogHazeColour,
                            &data.FixedFunctionSkyColour, &data.FogSkyColour})
    spoilAll(*colour);
  for (float* value : {&data.FogDistanceScale, &data.FogHazeColourScale, &data.FogSkyColourScale,
                       &data.EnvSkyBrightness, &data.CarSpecScale, &lighting.FogInLightScatter,
                       &lighting.FogSunFalloff})
    spoil(*value);

  // Indexing creates each preset with its defaults under the same name as above, so the two
  // documents can differ only where a value that is not finite was not replaced.
  SettingsType defaults;
  defaults.CameraPresets["Cam"];
  defaults.CarConfigurationPresets["Car"];
  defaults.TimeOfDayLightingPresets["Dusk"];
  const std::string document = writeSettingsDocument(spoilt);
  EXPECT_EQ(document, writeSettingsDocument(defaults));
  // The archive's writer has to make the same replacement as the direct one.
  EXPECT_EQ(Settings::writeSettingsDocumentThroughArchive(spoilt), document);
  // The reader refuses nan and inf as not a number, so a single such value in the file would make
  // the load fail.
  SettingsType read;
  EXPECT_EQ(readError(document, read), "");
}

// The number is red + green * 256 + blue * 65536 + alpha * 16777216. For the first case 161 +
// 49408 + 5177344 + 4278190080 = 4283416993.
TEST(SettingsDocumentWriter, PacksColoursRedInTheLowByte) {
  struct Case {
    const char* name;
    ImVec4 colour;
    const char* text;
  };
  // Components are limited to 0 through 1, scaled by 255 and rounded, so 0.5 gives 127.5 and then
  // 128. In the last case the NaN counts as 0 and only alpha is left: 255 * 16777216 = 4278190080.
  const Case cases[] = {
      {"default NOS bar value", Settings::colourFromBytes(161, 193, 79, 255), "4283416993"},
      {"default filler text", ImVec4(0.7f, 0.7f, 0.7f, 0.6f), "2578690995"},  // 179, 179, 179, 153
      {"clamped and rounded", ImVec4(1.5f, -0.2f, 0.5f, 1.0f), "4286578943"},  // 255, 0, 128, 255
      {"all zero", ImVec4(0, 0, 0, 0), "0"},
      {"not a number is zero", ImVec4(NAN, 0, 0, 1.0f), "4278190080"},
  };
  for (const Case& c : cases) {
    Settings::HUDColourPreset preset;
    preset.RPMGauge_BackColour = c.colour;
    EXPECT_EQ(elementText(oneHudPresetDocument(preset), "RPMGauge_BackColour"), c.text) << "case " << c.name;
  }
}

// The first write rounds each component to a byte. After that the colour must not drift, however
// often it is saved and loaded.
TEST(SettingsDocumentWriter, KeepsEveryByteOfAColourThroughTheFile) {
  Settings::HUDColourPreset preset;
  preset.RPMGauge_BackColour = ImVec4(0.7f, 0.123f, 0.999f, 0.0001f);
  const std::string first = oneHudPresetDocument(preset);
  SettingsType read;
  ASSERT_EQ(readError(first, read), "");
  const Settings::HUDColourPreset& once = read.Colours.HUDColourPresets["Hud"];
  // 0.7 * 255 = 178.5 is stored as 179. The expected value is a product with 1.0f / 255.0f because
  // the comparison is exact, and a division by 255 may differ in the last bit.
  EXPECT_EQ(once.RPMGauge_BackColour.x, 179 * (1.0f / 255.0f));
  // 0.0001 * 255 is about 0.03, which rounds to the byte 0.
  EXPECT_EQ(once.RPMGauge_BackColour.w, 0.0f);
  EXPECT_EQ(oneHudPresetDocument(once), first);
}

TEST(SettingsDocumentWriter, WritesEmptyCollectionsAsSelfClosingTagsAndReadsThemBackEmpty) {
  SettingsType settings;
  // This preset is not in the document and has to be gone after the load: an empty collection in
  // the file empties the one in memory instead of being merged with it.
  settings.CameraPresets["Stale"];
  ASSERT_EQ(readError(defaultDocument, settings), "");
  EXPECT_TRUE(settings.CameraPresets.empty());
  EXPECT_NE(std::string(defaultDocument).find("\t\t<CameraPresets/>\n"), std::string::npos);
}

TEST(SettingsDocumentWriter, WritesPresetsInByteOrderOfTheirNames) {
  SettingsType settings;
  // Inserted out of order on purpose, so the order in the file cannot come from the order of
  // insertion.
  for (const char* name : {"b", "_u", "Z", "A", "9", "a"})
    settings.CarConfigurationPresets[name];
  const std::string document = writeSettingsDocument(settings);
  // Zero works as the start because the document begins with other text, so even the first
  // preset's tag lies beyond it.
  std::size_t previous = 0;
  // The byte values are 0x39 for 9, 0x41 for A, 0x5A for Z, 0x5F for the underscore and 0x61 for
  // a. Capitals therefore come before the underscore, and small letters after it.
  for (const char* name : {"9", "A", "Z", "_u", "a", "b"}) {
    const std::size_t at = document.find(std::string("<") + name + ">");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, previous) << name;
    previous = at;
  }
}

//-----------------------------------------------------------------------------
// The names of presets
//-----------------------------------------------------------------------------

TEST(SettingsDocumentPresetNames, WritesStorableNamesUnchangedAndLeavesOutTheRest) {
  struct Case {
    std::string name;
    bool storable;
  };
  // The names that can be stored here are made of letters, digits, hyphens and underscores, and
  // may begin with a digit. The refused ones are empty or hold a blank, a control character or
  // other punctuation.
  const Case cases[] = {
      {"2fast", true},      {"Grip", true},      {"0x0000BEEF", true}, {"drift-setup_2", true},
      {"", false},          {" ", false},        {"two words", false}, {"tab\there", false},
      {"<b>", false},       {"a&b", false},      {"say\"hi\"", false}, {"it's", false},
      {"a/b", false},       {"a=b", false},      {"why?", false},      {"!bang", false},
      {"line\nbreak", false},
  };
  for (const Case& c : cases) {
    SettingsType settings;
    settings.CarConfigurationPresets[c.name].Mass = 1234.0f;
    const std::string document = writeSettingsDocument(settings);
    SettingsType read;
    // A name that cannot be stored must not spoil the file for the others, so the document has to
    // load in every case.
    ASSERT_EQ(readError(document, read), "") << "case '" << c.name << "'";
    EXPECT_EQ(read.CarConfigurationPresets.count(c.name), c.storable ? 1u : 0u) << "case '" << c.name << "'";
    // The list of presets left out must agree with what the writer really does, as it is what
    // tells a caller about the loss.
    EXPECT_EQ(Settings::unstorablePresets(settings).size(), c.storable ? 0u : 1u) << "case '" << c.name << "'";
    if (!c.storable) {
      // The mass serves as a marker. If it is missing from the text, the preset was dropped as a
      // whole and not written under a changed name.
      EXPECT_EQ(document.find("1234"), std::string::npos) << "case '" << c.name << "'";
    }
  }
}

TEST(SettingsDocumentPresetNames, NamesTheKindOfEachPresetLeftOut) {
  SettingsType settings;
  settings.CameraPresets["NEAR CAM"];
  settings.TimeOfDayLightingPresets["<dusk>"];
  settings.Colours.HUDColourPresets["ok"];
  // Each entry gives the kind and then the name in quotes, with no escaping of markup characters.
  // The HUD preset has a storable name and is not listed.
  const std::vector<std::string> expected = {"camera preset \"NEAR CAM\"", "time of day lighting preset \"<dusk>\""};
  EXPECT_EQ(Settings::unstorablePresets(settings), expected);
}

//-----------------------------------------------------------------------------
// The gradient end of the redline foreground
//-----------------------------------------------------------------------------

TEST(SettingsDocumentRedlineGradientEnd, IsWrittenAsItsOwnElementAndReadBack) {
  // All eight bytes differ, so swapped channels or swapped elements would show.
  Settings::HUDColourPreset preset;
  preset.RPMGauge_Redline_Foreground_Colour = Settings::colourFromBytes(1, 2, 3, 4);
  preset.RPMGauge_Redline_Foreground_Colour_GradientEnd = Settings::colourFromBytes(5, 6, 7, 8);
  const std::string document = oneHudPresetDocument(preset);
  // The sum is written out instead of using ImGui's conversion, which keeps the expected value
  // independent of it: 5 + 1536 + 458752 + 134217728 = 134678021.
  EXPECT_EQ(elementText(document, "RPMGauge_Redline_Foreground_Colour_GradientEnd"),
            std::to_string(5 + 6 * 256 + 7 * 65536 + 8 * 16777216));
  // Element 11 follows element 10 directly.
  EXPECT_NE(document.find("</RPMGauge_Redline_Foreground_Colour>\n\t\t\t\t\t<RPMGauge_Redline_Foreground_Colour_"
                          "GradientEnd>"),
            std::string::npos);

  SettingsType read;
  ASSERT_EQ(readError(document, read), "");
  const Settings::HUDColourPreset& back = read.Colours.HUDColourPresets["Hud"];
  // Colours are compared in packed form, since four bytes are all that the file keeps of them.
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(back.RPMGauge_Redline_Foreground_Colour_GradientEnd),
            ImGui::ColorConvertFloat4ToU32(preset.RPMGauge_Redline_Foreground_Colour_GradientEnd));
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(back.RPMGauge_Redline_Foreground_Colour),
            ImGui::ColorConvertFloat4ToU32(preset.RPMGauge_Redline_Foreground_Colour));
}

// In the older form the gradient end had the same element name as the redline colour, so that name
// appears twice in a row.
TEST(SettingsDocumentRedlineGradientEnd, AFileOfTheOlderFormLoadsWithTheDefaultGradientEnd) {
  Settings::HUDColourPreset preset;
  preset.RPMGauge_Redline_Foreground_Colour = Settings::colourFromBytes(1, 2, 3, 4);
  preset.RPMGauge_Redline_Foreground_Colour_GradientEnd = Settings::colourFromBytes(5, 6, 7, 8);
  // The opening and closing tags need separate replacements, because the slash keeps either search
  // text from matching the other tag.
  const std::string older = replaced(replaced(oneHudPresetDocument(preset),
                                              "<RPMGauge_Redline_Foreground_Colour_GradientEnd>",
                                              "<RPMGauge_Redline_Foreground_Colour>"),
                                     "</RPMGauge_Redline_Foreground_Colour_GradientEnd>",
                                     "</RPMGauge_Redline_Foreground_Colour>");
  const std::string redline = std::to_string(1 + 2 * 256 + 3 * 65536 + 4 * 16777216);
  // Gives the second element the first one's value as well, so both hold 1 + 512 + 196608 +
  // 67108864 = 67305985.
  const std::string older11 = replaced(older, ">" + std::to_string(5 + 6 * 256 + 7 * 65536 + 8 * 16777216) + "<",
                                       ">" + redline + "<");

  SettingsType read;
  ASSERT_EQ(readError(older11, read), "");
  const Settings::HUDColourPreset& back = read.Colours.HUDColourPresets["Hud"];
  // The repeated element must not be taken for the gradient end; the field keeps the value of a
  // newly made preset.
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(back.RPMGauge_Redline_Foreground_Colour_GradientEnd),
            ImGui::ColorConvertFloat4ToU32(Settings::HUDColourPreset{}.RPMGauge_Redline_Foreground_Colour_GradientEnd));
  EXPECT_EQ(std::to_string(ImGui::ColorConvertFloat4ToU32(back.RPMGauge_Redline_Foreground_Colour)), redline);
  // The needle colour was not set above and has to come back as opaque white, so the repeated
  // element has not disturbed it either.
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(back.RPMGauge_Needle_Foreground_Colour), 0xFFFFFFFFu);
}

//-----------------------------------------------------------------------------
// What the reader accepts
//-----------------------------------------------------------------------------

TEST(SettingsDocumentReader, ReadsFieldsInAnyOrderAndIgnoresUnknownElements) {
  // The elements stand in a different order from the writer's, with a comment before the root, an
  // unknown element that has a child, and blanks around one number. All of this must be passed
  // over or sorted out by looking elements up by name.
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!-- kept by hand -->\n"
      "<VellmarEd><Settings>\n"
      "<TimeOfDayLightingPresets/>\n"
      "<Unknown><Deep>1</Deep></Unknown>\n"
      "<CarConfigurationPresets><Grip>\n"
      "  <PhysicsTuning><Turbo>3</Turbo><NOS>2</NOS><Aerodynamics>0</Aerodynamics><RideHeight>-2</RideHeight>"
      "<Brakes>0</Brakes><Handling>2.5</Handling><Steering>1</Steering></PhysicsTuning>\n"
      "  <OOMass> 0.5 </OOMass><Mass>2</Mass>\n"
      "</Grip></CarConfigurationPresets>\n"
      "<CameraPresets/>\n"
      "<GameModificationPreferences><WindowedModePreferences><DisableWindowsMouse>false</DisableWindowsMouse>"
      "<DisableAltMenu>false</DisableAltMenu><EnableWindowedModeImprovements>false</EnableWindowedModeImprovements>"
      "</WindowedModePreferences><PauseGameplayOnFocusLoss>false</PauseGameplayOnFocusLoss>"
      "</GameModificationPreferences>\n"
      "<Colours><HUDColourPresets/></Colours>\n"
      "<isFirstTimeUser>false</isFirstTimeUser>\n"
      "</Settings></VellmarEd>\n";
  SettingsType read;
  ASSERT_EQ(readError(document, read), "");
  EXPECT_FALSE(read.isFirstTimeUser);
  EXPECT_FALSE(read.GameModificationPreferences.PauseGameplayOnFocusLoss);
  EXPECT_FALSE(read.GameModificationPreferences.WindowedModePreferences.EnableWindowedModeImprovements);
  EXPECT_FALSE(read.GameModificationPreferences.WindowedModePreferences.DisableAltMenu);
  EXPECT_FALSE(read.GameModificationPreferences.WindowedModePreferences.DisableWindowsMouse);
  const Settings::CarConfigurationPreset& grip = read.CarConfigurationPresets.at("Grip");
  // The car's values differ enough that a reader going by position would be caught, for instance
  // by exchanging Mass 2 and OOMass 0.5.
  EXPECT_EQ(grip.Mass, 2.0f);
  EXPECT_EQ(grip.OOMass, 0.5f);
  EXPECT_EQ(grip.PhysicsTuning.Steering, 1.0f);
  EXPECT_EQ(grip.PhysicsTuning.Turbo, 3.0f);
  EXPECT_EQ(grip.PhysicsTuning.RideHeight, -2.0f);
}

TEST(SettingsDocumentReader, ReadsOnlyTrueAsTrue) {
  struct Case {
    const char* text;
    bool value;
  };
  // Surrounding blanks are ignored but letter case is not. Any other text, even an empty one,
  // means false and raises no error.
  const Case cases[] = {{"true", true}, {" true ", true}, {"TRUE", false}, {"1", false},
                        {"True", false}, {"", false},     {"yes", false}};
  for (const Case& c : cases) {
    SettingsType read;
    // Starts from the opposite value, so a reader that skipped the field would fail.
    read.isFirstTimeUser = !c.value;
    const std::string document =
        replaced(defaultDocument, "<isFirstTimeUser>true<", std::string("<isFirstTimeUser>") + c.text + "<");
    ASSERT_EQ(readError(document, read), "") << "case '" << c.text << "'";
    EXPECT_EQ(read.isFirstTimeUser, c.value) << "case '" << c.text << "'";
  }
}

// A repeated preset name is no error. The later one is ignored, and reading goes on with the next
// preset.
TEST(SettingsDocumentReader, KeepsTheFirstOfTwoPresetsWithOneName) {
  const std::string grip = "<Grip><Mass>1</Mass><OOMass>1</OOMass><PhysicsTuning><Steering>0</Steering>"
                           "<Handling>0</Handling><Brakes>0</Brakes><RideHeight>0</RideHeight>"
                           "<Aerodynamics>0</Aerodynamics><NOS>0</NOS><Turbo>0</Turbo></PhysicsTuning></Grip>";
  // Same name, different mass, so the mass tells which of the two was kept.
  const std::string second = replaced(grip, "<Mass>1<", "<Mass>2<");
  // The third preset is made from the second. The search text Grip> matches both its opening and
  // its closing tag, so the renamed element stays well formed.
  const std::string document =
      replaced(defaultDocument, "<CarConfigurationPresets/>",
               "<CarConfigurationPresets>" + grip + second + replaced(second, "Grip>", "2fast>") +
                   "</CarConfigurationPresets>");
  SettingsType read;
  ASSERT_EQ(readError(document, read), "");
  ASSERT_EQ(read.CarConfigurationPresets.size(), 2u);
  EXPECT_EQ(read.CarConfigurationPresets.at("Grip").Mass, 1.0f);
  EXPECT_EQ(read.CarConfigurationPresets.at("2fast").Mass, 2.0f);
}

TEST(SettingsDocumentReader, ReadsIntegersOfUpTo32BitsIntoTheLow16Bits) {
  struct Case {
    const char* text;
    std::int16_t value;
  };
  // Only the low 16 bits are kept: 70000 - 65536 = 4464, and -32769 + 65536 = 32767. Text after
  // the digits is ignored, so 12abc reads as 12.
  const Case cases[] = {{"-7", -7}, {"32767", 32767}, {"70000", 4464}, {"-32769", 32767}, {"12abc", 12}};
  for (const Case& c : cases) {
    SettingsType settings;
    settings.CameraPresets["Cam"];
    // The replacement relies on the default of this field being written as 0.
    const std::string document = replaced(writeSettingsDocument(settings), "<NitrousFOVWidening>0<",
                                          std::string("<NitrousFOVWidening>") + c.text + "<");
    SettingsType read;
    ASSERT_EQ(readError(document, read), "") << "case " << c.text;
    EXPECT_EQ(read.CameraPresets["Cam"].NitrousFOVWidening, c.value) << "case " << c.text;
  }
}

// 1e-40 lies below the smallest normal float, about 1.2e-38, but can still be held with less
// precision. The C library may report such a result as a range error, so that report alone must
// not lead to a refusal. 1e-50, which is too small even for this, is refused in the table of
// errors.
TEST(SettingsDocumentReader, AcceptsValuesOnlyRepresentableAsSubnormals) {
  const std::string document = replaced(writeSettingsDocument(gripExampleSettings()), "<NOS>0<", "<NOS>1e-40<");
  SettingsType read;
  ASSERT_EQ(readError(document, read), "");
  EXPECT_EQ(std::fpclassify(read.CarConfigurationPresets["Grip"].PhysicsTuning.NOS), FP_SUBNORMAL);
}

//-----------------------------------------------------------------------------
// What the reader refuses, and what it leaves behind
//-----------------------------------------------------------------------------

TEST(SettingsDocumentReader, ReportsEachErrorWithItsMessage) {
  // A std::string copy, so that the cases can cut it and append to it.
  const std::string example = gripExampleDocument;
  // Each document has one thing wrong with it, and the whole message is compared. Every child of a
  // collection is taken for a preset, whatever its name, which is why the stray Note is reported
  // as a missing Mass.
  struct Case {
    const char* name;
    std::string document;
    std::string message;
  };
  // The largest float is about 3.4e38, so 1e39 is out of range. The C conversion functions accept
  // nan, inf and hexadecimal numbers such as 0x1p4, which is 16, so the reader has to turn these
  // away itself.
  const Case cases[] = {
      {"empty", "", noRoot},
      {"declaration only", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", noRoot},
      {"other root", "<Settings></Settings>", noRoot},
      {"truncated", example.substr(0, example.size() / 2), parseFailed},
      {"text outside", example + "stray", parseFailed},
      {"empty element name", replaced(example, "<CameraPresets/>", "<>x</>"), parseFailed},
      {"attribute left open", replaced(example, "<Grip>", "<Grip a=\"x>"), parseFailed},
      {"no Settings", "<VellmarEd><Other/></VellmarEd>", notFound("Settings")},
      {"no PauseGameplayOnFocusLoss", replaced(example, "PauseGameplayOnFocusLoss>true</PauseGameplayOnFocusLoss",
                                               "Pause>true</Pause"),
       notFound("PauseGameplayOnFocusLoss")},
      {"stray element in a collection", replaced(example, "<Grip>", "<Note/><Grip>"), notFound("Mass")},
      {"float not a number", replaced(example, "<Mass>1500<", "<Mass>heavy<"),
       "XML Parsing failed - the value of (Mass) is not a number"},
      {"float too large", replaced(example, "<Mass>1500<", "<Mass>1e39<"),
       "XML Parsing failed - the value of (Mass) is out of range"},
      {"float too small", replaced(example, "<Mass>1500<", "<Mass>1e-50<"),
       "XML Parsing failed - the value of (Mass) is out of range"},
      {"float nan", replaced(example, "<Mass>1500<", "<Mass>nan<"),
       "XML Parsing failed - the value of (Mass) is not a number"},
      {"float inf", replaced(example, "<Mass>1500<", "<Mass>inf<"),
       "XML Parsing failed - the value of (Mass) is not a number"},
      {"float -infinity", replaced(example, "<Mass>1500<", "<Mass>-infinity<"),
       "XML Parsing failed - the value of (Mass) is not a number"},
      {"float in hexadecimal", replaced(example, "<Mass>1500<", "<Mass>0x1p4<"),
       "XML Parsing failed - the value of (Mass) is not a number"},
      {"float in hexadecimal with a sign", replaced(example, "<Mass>1500<", "<Mass>-0X1.8p3<"),
       "XML Parsing failed - the value of (Mass) is not a number"},
      {"array too short",
       replaced(writeSettingsDocument([] {
                  // Builds a document with one default camera preset, whose Stiffness holds two
                  // zeros. The replacement then takes out value1 together with its indentation and
                  // leaves one value where two are needed.
                  SettingsType s;
                  s.CameraPresets["Cam"];
                  return s;
                }()),
                "\t\t\t\t\t\t<value1>0</value1>\n\t\t\t\t\t</Stiffness>", "</Stiffness>"),
       "XML Parsing failed - (Stiffness) holds fewer than 2 values"},
      {"nested too deep", nested(100000), parseFailed},
      {"nested as deep as allowed", "<VellmarEd>" + nested(Settings::maxDocumentDepth - 1, true) + "</VellmarEd>",
       notFound("Settings")},
      {"nested one level too deep", "<VellmarEd>" + nested(Settings::maxDocumentDepth, true) + "</VellmarEd>",
       parseFailed},
  };
  // The nesting cases count the root as a level. With maxDocumentDepth - 1 elements inside it the
  // limit is just met, so parsing succeeds and only the lookup of Settings fails. One more element
  // gives the parse error.
  for (const Case& c : cases) {
    SettingsType read;
    EXPECT_EQ(readError(c.document, read), c.message) << "case " << c.name;
  }
}

TEST(SettingsDocumentReader, ReportsColourAndIntegerValuesOutOfRange) {
  struct Case {
    const char* element;
    const char* text;
    const char* problem;
  };
  // 4294967296 is 2^32, one more than the largest packed colour. -1 must be refused and not wrap
  // round to 4294967295, which would be opaque white. 5000000000 does not fit into 32 bits,
  // whereas a value such as 70000 does and is cut to 16 bits.
  const Case cases[] = {
      {"RPMGauge_BackColour", "4294967296", "is out of range"},
      {"RPMGauge_BackColour", "-1", "is out of range"},
      {"RPMGauge_BackColour", "red", "is not a number"},
      {"NitrousFOVWidening", "5000000000", "is out of range"},
      {"NitrousFOVWidening", "wide", "is not a number"},
  };
  SettingsType settings;
  settings.Colours.HUDColourPresets["Hud"];
  settings.CameraPresets["Cam"];
  const std::string document = writeSettingsDocument(settings);
  for (const Case& c : cases) {
    const std::string open = std::string("<") + c.element + ">";
    // Looks up the value now in the document, so the test does not depend on the defaults of these
    // fields.
    const std::string bad = replaced(document, open + elementText(document, c.element) + "<", open + c.text + "<");
    SettingsType read;
    EXPECT_EQ(readError(bad, read), std::string("XML Parsing failed - the value of (") + c.element + ") " + c.problem)
        << "case " << c.element << " " << c.text;
  }
}

// The reader works through the settings in a fixed order and does not undo anything on an error.
// What comes before the failing element has its new value, and what comes after it keeps the old
// one.
TEST(SettingsDocumentReader, KeepsWhatWasReadBeforeAnError) {
  Settings::HUDColourPreset hud;
  hud.DrawGradients = true;
  SettingsType written = gripExampleSettings();
  written.Colours.HUDColourPresets["Hud"] = hud;
  // Renames the element that the preferences are read from first, so the error comes after the
  // colours and before the windowed mode preferences.
  const std::string document = replaced(writeSettingsDocument(written), "PauseGameplayOnFocusLoss>true</PauseGameplayOnFocusLoss", "Pause>true</Pause");

  SettingsType read;
  read.CameraPresets["Before"];
  // Set to a value that can be recognised later, as is the camera preset above, to show that the
  // reader did not get this far.
  read.GameModificationPreferences.WindowedModePreferences.DisableAltMenu = false;
  ASSERT_EQ(readError(document, read), notFound("PauseGameplayOnFocusLoss"));
  EXPECT_FALSE(read.isFirstTimeUser);
  ASSERT_EQ(read.Colours.HUDColourPresets.count("Hud"), 1u);
  EXPECT_TRUE(read.Colours.HUDColourPresets["Hud"].DrawGradients);
  EXPECT_FALSE(read.GameModificationPreferences.WindowedModePreferences.DisableAltMenu);  // not reached
  // The camera collection comes after the error, so it has not been emptied.
  EXPECT_EQ(read.CameraPresets.count("Before"), 1u);
  // The document does hold a car preset, but the reader never came to it.
  EXPECT_TRUE(read.CarConfigurationPresets.empty());
}

// Within a collection the presets before the failing one are kept. The failing one is not stored,
// not even in part.
TEST(SettingsDocumentReader, KeepsThePresetsOfACollectionReadBeforeAnError) {
  SettingsType written;
  // A sorts before B and is therefore written and read first, so the error in B comes when A is
  // already stored.
  written.CarConfigurationPresets["A"].Mass = 1;
  written.CarConfigurationPresets["B"].Mass = 2;
  const std::string document = replaced(writeSettingsDocument(written), "<Mass>2<", "<Mass>two<");
  SettingsType read;
  // This preset has to be gone afterwards, although the load fails: the old contents are dropped
  // before the first new preset is stored.
  read.CarConfigurationPresets["Old"];
  ASSERT_NE(readError(document, read), "");
  ASSERT_EQ(read.CarConfigurationPresets.size(), 1u);
  EXPECT_EQ(read.CarConfigurationPresets.at("A").Mass, 1.0f);
}

TEST(SettingsDocumentReader, SurvivesMalformedMarkupTheParserMishandles) {
  // Unfinished declarations, a document type with a nested bracket, a byte order mark, and
  // elements without any text where a value is expected.
  const char* const documents[] = {
      "<?>", "<VellmarEd><?></VellmarEd>", "<VellmarEd><Settings><?", "<!DOCTYPE x [<!ELEMENT a>]><VellmarEd/>",
      "<VellmarEd><Settings><isFirstTimeUser/></Settings></VellmarEd>", "\xEF\xBB\xBF<VellmarEd/>",
      "<VellmarEd><Settings><CameraPresets><C><InfoPreset><Stiffness/></InfoPreset></C></CameraPresets>"
      "</Settings></VellmarEd>",
  };
  for (const char* document : documents) {
    SettingsType read;
    // Only the fact that an exception is raised matters here, not its message. A crash or a hang
    // would stop the whole test program.
    EXPECT_NE(readError(document, read), "") << "document " << document;
  }
}

//-----------------------------------------------------------------------------
// Round trip
//-----------------------------------------------------------------------------

namespace {

// Makes random settings from one engine, whose state moves on with every call. A test gets its
// sequence from the seed it passes in, so adding or removing a draw changes all the values after
// it.
struct Generator {
  std::mt19937 random;
  // Picks one of four kinds with equal chance: zero, a whole number from -1000 to 1000, a real
  // number up to a million either way, or any bit pattern at all.
  float number() {
    switch (random() % 4) {
      case 0: return 0.0f;
      // The cast to int comes before the subtraction because the engine's numbers are unsigned. A
      // remainder of 0 has to give -1000 and not a huge positive number.
      case 1: return static_cast<float>(static_cast<int>(random() % 2001) - 1000);
      case 2: return std::uniform_real_distribution<float>(-1e6f, 1e6f)(random);
      default: {
        // Arbitrary bits reach very large, very small and subnormal floats that the other branches
        // hardly ever produce.
        const std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        // NaN and infinity are swapped for 1, as the writer would replace them with defaults and
        // the value drawn would not reach the file.
        return std::isfinite(value) ? value : 1.0f;
      }
    }
  }
  bool flag() { return random() % 2 == 0; }
  ImVec4 colour() {
    // The range goes beyond 0 and 1 on both sides, so the limiting of components is exercised too.
    std::uniform_real_distribution<float> component(-0.5f, 1.5f);
    // The order in which the four arguments are drawn is up to the compiler. The tests only
    // compare texts made from the same settings, so it does not matter to them.
    return ImVec4(component(random), component(random), component(random), component(random));
  }
  std::string name() {
    // Only characters that a storable name may have, with digits and the hyphen also possible in
    // first place.
    static const char letters[] = "abcXYZ019_-";
    std::string name;
    // The length is from 1 to 8, never 0, since an empty name cannot be stored. The - 1 below
    // keeps the string's terminating zero out of the draw.
    for (int length = 1 + random() % 8; length > 0; --length)
      name += letters[random() % (sizeof(letters) - 1)];
    return name;
  }
  // The length is deduced from the array, so pairs and colours of four can both be filled.
  template <std::size_t N>
  void fill(float (&values)[N]) {
    for (float& v : values)
      v = number();
  }
  // Sets a selection of the fields of each kind and leaves the others at their defaults.
  SettingsType settings() {
    SettingsType s;
    s.isFirstTimeUser = flag();
    s.GameModificationPreferences.PauseGameplayOnFocusLoss = flag();
    s.GameModificationPreferences.WindowedModePreferences.DisableAltMenu = flag();
    // Draws 0 to 3 presets, so empty collections occur as well. If a name comes up twice, the
    // second round overwrites the first preset and there is one fewer.
    for (int i = random() % 4; i > 0; --i) {
      Settings::HUDColourPreset& hud = s.Colours.HUDColourPresets[name()];
      hud.DrawGradients = flag();
      hud.RPMGauge_BackColour = colour();
      hud.RPMGauge_Redline_Foreground_Colour_GradientEnd = colour();
      hud.NOSBar_Value_Foreground_Colour = colour();
    }
    for (int i = random() % 4; i > 0; --i) {
      Settings::CameraPreset& camera = s.CameraPresets[name()];
      camera.JoyViewEnabled = flag();
      camera.SpeedFOVScale = number();
      // The cast keeps the low 16 bits, so negative values turn up as well.
      camera.NitrousFOVWidening = static_cast<std::int16_t>(random());
      fill(camera.InfoPreset.Stiffness);
      fill(camera.InfoPreset.LateOffset);
      camera.InfoPreset.Tilting[1] = flag();
    }
    for (int i = random() % 4; i > 0; --i) {
      Settings::CarConfigurationPreset& car = s.CarConfigurationPresets[name()];
      car.Mass = number();
      car.OOMass = number();
      car.PhysicsTuning.Turbo = number();
    }
    for (int i = random() % 4; i > 0; --i) {
      Settings::TimeOfDayLightingPreset& lighting = s.TimeOfDayLightingPresets[name()];
      fill(lighting.LightingDataPreset.SpecularColour);
      fill(lighting.LightingDataPreset.FogSkyColour);
      lighting.LightingDataPreset.CarSpecScale = number();
      lighting.FogSunFalloff = number();
    }
    return s;
  }
};

}  // namespace

// Two separate writers have to give identical text. Whoever changes the layout or adds a field has
// to do so in both.
TEST(SettingsDocumentRoundTrip, TheWriterPrintsWhatTheArchivePrints) {
  Generator generator{std::mt19937(7)};
  // Two fixed texts come first, since the random cases show only that the writers agree and not
  // that they are right.
  EXPECT_EQ(Settings::writeSettingsDocumentThroughArchive(SettingsType{}), defaultDocument);
  EXPECT_EQ(Settings::writeSettingsDocumentThroughArchive(gripExampleSettings()), gripExampleDocument);
  for (int iteration = 0; iteration < 100; ++iteration) {
    SettingsType settings = generator.settings();
    // The blank makes this name unstorable, so each round also checks that both writers leave out
    // the same preset.
    settings.CameraPresets["left out"];
    ASSERT_EQ(writeSettingsDocument(settings), Settings::writeSettingsDocumentThroughArchive(settings))
        << "iteration " << iteration;
  }
}

// Texts are compared and not settings, because the first write already rounds colours to bytes.
// From then on, reading and writing must change nothing.
TEST(SettingsDocumentRoundTrip, WritingReadingAndWritingAgainGivesTheSameText) {
  Generator generator{std::mt19937(20240611)};
  for (int iteration = 0; iteration < 200; ++iteration) {
    const std::string first = writeSettingsDocument(generator.settings());
    SettingsType read;
    ASSERT_EQ(readError(first, read), "") << "iteration " << iteration;
    ASSERT_EQ(writeSettingsDocument(read), first) << "iteration " << iteration;
  }
}
