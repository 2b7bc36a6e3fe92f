// The time of day and lighting editor, played through the menu in the
// simulated game: the game's clock and lighting records and the settings file
// are what start-up and the player's clicks must change.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lighting_page.h"
#include "stb_image.h"  // its implementation is the car page's

namespace {

namespace daylight = simgame::daylight;
using lightingpage::differences;
using lightingpage::gameRecord;
using lightingpage::GameRecord;
using lightingpage::keyName;
using lightingpage::Lighting;
using lightingpage::LightingPageTest;
using lightingpage::nameOfSet;
using lightingpage::pageButton;
using lightingpage::recordAtLoad;
using lightingpage::storedLightings;

// Names of the table's records as the chooser lists them: every slot but the
// key-0 one, in table order.
std::vector<std::string> namedSlots() {
  std::vector<std::string> names;
  for (const daylight::Slot& slot : daylight::slots)
    if (slot.key != 0) names.push_back(keyName(slot.key));
  return names;
}

// The sets the named slots lead to (set 3 twice).
const int setsWithNames[] = {0, 2, 3, 4};
const int setsWithBlocks[] = {0, 2, 3};

bool fileHasNoLightingPresets(const std::string& file) {
  return file.find("<TimeOfDayLightingPresets/>") != std::string::npos;
}

//-----------------------------------------------------------------------------
// The game's side, without the add-on
//-----------------------------------------------------------------------------

std::uint32_t word(std::uintptr_t address) { return *reinterpret_cast<const std::uint32_t*>(address); }

TEST_F(LightingPageTest, TheGameKeepsItsLightingTableBehindTheClockAndRunsTheClockByItsRate) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string emptyFolder = std::string(temp) + "vellmared-no-plugins-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(emptyFolder.c_str(), nullptr);
  simgame::Options options;
  options.pluginFolder = emptyFolder;
  startGame(options);

  // The chain 0x9B392C -> +0xEC -> +0x14 -> +0x1C, then 12-byte entries up to
  // the key 0xAAAAAAAA; the active record and its block at +0xC4 and +0xC8.
  std::vector<std::uint32_t> keys;
  std::uint32_t activeRecord = 0, activeBlock = 0, blockOfLastEntry = 0, lastRecord = 0;
  simgame::runOnGameThread([&] {
    const std::uint32_t timeOfDay = word(0x9B392C);
    if (timeOfDay == 0) return;
    activeRecord = word(timeOfDay + 0xC4);
    activeBlock = word(timeOfDay + 0xC8);
    const std::uint32_t table = word(word(word(timeOfDay + 0xEC) + 0x14) + 0x1C);
    for (std::uint32_t entry = table; table != 0 && word(entry) != 0xAAAAAAAA; entry += 12) {
      keys.push_back(word(entry));
      lastRecord = word(entry + 4);
      blockOfLastEntry = word(lastRecord + 0x18);
    }
  });
  std::vector<std::uint32_t> expectedKeys;
  for (const daylight::Slot& slot : daylight::slots) expectedKeys.push_back(slot.key);
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_EQ(activeRecord, lastRecord) << "the last entry shares the active record";
  EXPECT_EQ(activeBlock, blockOfLastEntry);

  // Each frame moves the clock on by its 10 ms of a day that lasts
  // dayLengthSeconds at rate 1.
  for (const std::int32_t rate : {6, -6, 0}) {
    constexpr float start = 0.5f;
    float after = 0.0f;
    std::uint64_t frames = 0;
    simgame::runOnGameThread([&] {
      daylight::clock().clockRate = rate;
      daylight::clock().dayFraction = start;
      frames = simgame::frameCount();
    });
    // The clock's step is measured over fifty frames.
    EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 50; }));
    simgame::runOnGameThread([&] {
      after = daylight::clock().dayFraction;
      frames = simgame::frameCount() - frames;
    });
    const float expected = start + float(frames) * 0.01f * float(rate) / daylight::dayLengthSeconds;
    EXPECT_NEAR(after, expected, 1e-4f) << "rate " << rate << " over " << frames << " frames";
  }
}

//-----------------------------------------------------------------------------
// Start-up
//-----------------------------------------------------------------------------

TEST_F(LightingPageTest, TheItemWaitsForTheWorldWhileTheOthersWork) {
  simgame::Options options;
  options.worldLoadDelayMs = 3000;
  startWorld(options);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(daylight::worldLoaded()) << "the world loaded before its delay";
  EXPECT_FALSE(drawn(pageButton)) << "a button before the game's data exists";
  simgame::car::startRace();
  click("Car Configurator");
  EXPECT_TRUE(waitForItem("Mass")) << "the car configurator does not work while the world loads";
  click("< Back");

  ASSERT_TRUE(simgame::waitUntil([] { return daylight::worldLoaded(); }, 10000));
  ASSERT_TRUE(waitForItem(pageButton, 5000)) << "no button once the world exists";
  click(pageButton);
  EXPECT_TRUE(waitForItem("Set active")) << "the page has no record";
}

// The table may be read while the game still writes it: a table whose end
// slot is not there yet is not read past its last slot, and the item sets
// itself up once the end is written.
TEST_F(LightingPageTest, ATableWithoutItsEndIsNotReadPastAndTheItemWaitsForIt) {
  simgame::Options options;
  options.lightingTableWithoutEnd = true;
  startWorld(options);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(daylight::worldLoaded());
  EXPECT_FALSE(simgame::waitUntil([&] { return drawn(pageButton); }, 2000)) << "set up from a table without its end";
  const std::uint64_t frames = simgame::frameCount();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() > frames; })) << "the game stopped";

  simgame::runOnGameThread([] { daylight::writeTableEnd(); });
  ASSERT_TRUE(waitForItem(pageButton, 5000)) << "no button once the table has its end";
  click(pageButton);
  ASSERT_TRUE(waitForItem("Set active"));
  EXPECT_EQ(chooserNames(), namedSlots());
}

TEST_F(LightingPageTest, WithoutAWorldTheGameRunsOnAndTheItemNeverShows) {
  simgame::Options options;
  options.worldNeverLoads = true;
  startWorld(options);
  if (HasFatalFailure()) return;
  const std::uint64_t frames = simgame::frameCount();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 200; }, 30000)) << "the game stopped";
  EXPECT_TRUE(simgame::running());
  EXPECT_FALSE(daylight::worldLoaded());
  EXPECT_FALSE(drawn(pageButton));
  EXPECT_TRUE(drawn("Car Configurator"));
}

//-----------------------------------------------------------------------------
// Presets applied at set-up
//-----------------------------------------------------------------------------

TEST_F(LightingPageTest, StoredPresetsReachTheirRecordsAtSetUp) {
  // Set 3 has two keys and no preset; the key-0 record and an unknown key
  // have presets that must not be applied; the record without a block takes
  // only its fog values.
  const Lighting forSet0 = lightingpage::distinctLighting(1), forSet2 = lightingpage::distinctLighting(2);
  const Lighting forSet4 = lightingpage::distinctLighting(3), forKeyZero = lightingpage::distinctLighting(4);
  const Lighting forUnknownKey = lightingpage::distinctLighting(5);
  openLightingPage(lightingpage::settingsWithLightings({
      {nameOfSet(0), forSet0},
      {nameOfSet(2), forSet2},
      {nameOfSet(4), forSet4},
      {"0x00000000", forKeyZero},
      {"0x12345678", forUnknownKey},
  }));

  struct Case {
    int set;
    Lighting expected;
  };
  const Case cases[] = {
      {0, forSet0},
      {1, lightingpage::lightingOf(recordAtLoad(1))},
      {2, forSet2},
      {3, lightingpage::lightingOf(recordAtLoad(3))},
      {4, forSet4},
  };
  for (const Case& c : cases) {
    const GameRecord record = gameRecord(c.set);
    EXPECT_EQ(differences(c.expected, record), "") << "set " << c.set;
    EXPECT_EQ(record.hasBlock, recordAtLoad(c.set).hasBlock) << "set " << c.set;
    EXPECT_TRUE(lightingpage::sameUntouchedBytes(record, recordAtLoad(c.set))) << "bytes 100..111 of set " << c.set;
  }
  EXPECT_EQ(differences(lightingpage::lightingOf(recordAtLoad(1)), gameRecord(1)), "")
      << "the key-0 record took the preset named 0x00000000";

  // Both keys of set 3 lead to the active record; the later one is selected,
  // so that is the name "Save preset" stores under.
  click("Save preset");
  const auto stored = storedLightings(readSettingsFile());
  EXPECT_EQ(stored.count(keyName(daylight::slots[5].key)), 1u) << readSettingsFile();
  EXPECT_EQ(stored.count(keyName(daylight::slots[3].key)), 0u) << "the earlier key was selected";
  ASSERT_EQ(stored.count("0x12345678"), 1u) << "a preset of an unknown key left the file";
  EXPECT_EQ(lightingpage::presetDifferences(forUnknownKey, stored.at("0x12345678")), "");
  EXPECT_EQ(stored.size(), 6u);
}

//-----------------------------------------------------------------------------
// The clock rows
//-----------------------------------------------------------------------------

TEST_F(LightingPageTest, TheClockRowsWriteTheTimeOfDayObject) {
  openLightingPage();
  using simgame::memory::DayClock;
  struct Case {
    const char* widget;
    const char* typed;
    float (*stored)(const DayClock&);
    float expected;
  };
  const auto rate = [](const DayClock& c) { return float(c.clockRate); };
  const auto pitch = [](const DayClock& c) { return c.sunPitch; };
  const Case cases[] = {
      {"##ToDSpeedMult", "2.7", rate, 2.0f},  // truncated toward zero
      {"##ToDSpeedMult", "-2.7", rate, -2.0f},
      {"##ToDSpeedMult", "3e9", rate, 100.0f},  // typed beyond the slider: held to it
      {"##ToDSpeedMult", "-3e9", rate, -100.0f},
      {"##ToDSpeedMult", "0", rate, 0.0f},  // the clock stands still for the rows below
      {"##ToDValue", "2", [](const DayClock& c) { return c.dayFraction; }, 0.95f},
      {"##ToDValue", "0.25", [](const DayClock& c) { return c.dayFraction; }, 0.25f},
      {"##SkySpeedMult", "12.5", [](const DayClock& c) { return c.skyAnimationRate; }, 12.5f},
      {"##SunOrbitXAxis", "400", pitch, 6.2831855f},  // 360 degrees by the two factors
      {"##SunOrbitXAxis", "90", pitch, 1.5707964f},
      {"##SunOrbitYAxis", "-45", [](const DayClock& c) { return c.sunYaw; }, -0.78539819f},
  };
  for (const Case& c : cases) {
    setSlider(c.widget, c.typed);
    float stored = 0.0f;
    simgame::runOnGameThread([&] { stored = c.stored(daylight::clock()); });
    EXPECT_EQ(stored, c.expected) << c.widget << " typed " << c.typed;
  }
  // Drawn on, the page leaves the angle the player set as it is: 1.5707964
  // shows as 90 and stays what it is.
  e2e::letFramesRun(20);
  float after = 0.0f;
  simgame::runOnGameThread([&] { after = pitch(daylight::clock()); });
  EXPECT_EQ(after, 1.5707964f);

  // The game's own values reach the game unchanged however the rows show
  // them: a rate beyond a float's whole numbers, an angle whose trip through
  // degrees would land one step away.
  simgame::runOnGameThread([] {
    daylight::clock().clockRate = 16777217;
    daylight::clock().sunYaw = 0.6f;
  });
  const bool rewritten = simgame::waitUntil(
      [] { return daylight::clock().clockRate != 16777217 || daylight::clock().sunYaw != 0.6f; }, 1500);
  EXPECT_FALSE(rewritten) << "rate " << daylight::clock().clockRate << ", Y-axis orbit " << daylight::clock().sunYaw;
}

// The time shown by the clock row's "%.3f".
float shownTime(float dayFraction) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", dayFraction);
  return std::strtof(text, nullptr);
}

// The clock runs while the page is open (a thousandth of the day every 12
// frames at rate 1): the page is drawn anew only when the time its row shows
// moves, and the frames between are drawn from the buffers filled before
// them. Held by the player, the row's slider holds the clock exactly where it
// was put, and lets it run again once released.
TEST_F(LightingPageTest, TheRunningClockRedrawsThePageOnlyWhenItsShownTimeMovesAndAHeldSliderHoldsIt) {
  openLightingPage();
  simgame::runOnGameThread([] {
    daylight::clock().clockRate = 1;
    daylight::clock().dayFraction = 0.4444f;
  });
  const auto dayFraction = [] {
    float fraction = 0.0f;
    simgame::runOnGameThread([&] { fraction = daylight::clock().dayFraction; });
    return fraction;
  };
  const auto rowShows = [&](const char* digits) { return frameText().find(digits) != std::string::npos; };
  ASSERT_TRUE(simgame::waitUntil([&] { return rowShows("0.44"); })) << "the row does not show the time set";
  const std::uint64_t drawnAsBefore = state().overlayFramesFromFilledBuffers;
  EXPECT_TRUE(simgame::waitUntil([&] { return state().overlayFramesFromFilledBuffers >= drawnAsBefore + 5; }))
      << "every frame of the running clock was drawn anew";
  // About 190 frames of the clock at rate 1, however slowly a loaded machine draws them.
  EXPECT_TRUE(simgame::waitUntil([&] { return rowShows("0.46"); }, 60000))
      << "the row does not follow the clock, now at " << dayFraction() << ": " << frameText();

  const std::optional<ProbeItem> slider = waitForItem("##ToDValue");
  ASSERT_TRUE(slider);
  const float x = (slider->minX + slider->maxX) / 2, y = (slider->minY + slider->maxY) / 2;
  moveMouseTo(x, y);
  ASSERT_TRUE(simgame::postMessages({{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(int(x), int(y))}}));
  // The press puts the clock at the time under the pointer, a shown time.
  float held = 0.0f;
  ASSERT_TRUE(simgame::waitUntil([&] {
    held = dayFraction();
    return std::fabs(held - 0.5f) < 0.02f && held == shownTime(held);
  })) << "the press did not set the time: " << dayFraction();
  const bool moved = simgame::waitUntil([&] { return dayFraction() != held; }, 1500);
  EXPECT_FALSE(moved) << "the held slider let the clock run from " << held << " to " << dayFraction();
  ASSERT_TRUE(simgame::postMessages({{WM_LBUTTONUP, 0, MAKELPARAM(int(x), int(y))}}));
  EXPECT_TRUE(simgame::waitUntil([&] { return dayFraction() > held; })) << "released, the clock stays at " << held;
}

// The values block of the record the page shows at start.
simgame::memory::LightingValues& shownValues() { return *daylight::set(daylight::startSet).values; }

// Typed values beyond a row's range are held to it; Escape ends the typing
// with the exact value from before, and the typed digits never reach the
// game meanwhile.
TEST_F(LightingPageTest, TypedValuesAreHeldToTheirRangesAndEscapeKeepsTheValueBeforeTyping) {
  openLightingPage();
  stopClock();
  enum class Ending { enter, escape };
  struct Case {
    const char* widget;
    const char* typed;
    Ending ending;
    float& (*field)();
    float before, after;
  };
  const Case cases[] = {
      {"##EnvSkyBrightness", "51.5", Ending::enter, []() -> float& { return shownValues().skyBrightness; }, 1.0f, 10.0f},
      {"##FogDistanceScale", "5432.5", Ending::enter, []() -> float& { return shownValues().fogDistance; }, 300.0f, 1000.0f},
      {"##CarSpecScale", "-3.25", Ending::enter, []() -> float& { return shownValues().carSheen; }, 1.0f, 0.0f},
      {"##FogInLightScatter", "512.5", Ending::enter, []() -> float& { return daylight::set(daylight::startSet).inLightScatter; }, 1.0f, 100.0f},
      {"##X", "301", Ending::enter, []() -> float& { return shownValues().specular[0]; }, 0.5f, 1.0f},
      {"##ToDValue", "0.875", Ending::escape, []() -> float& { return daylight::clock().dayFraction; }, 0.123456f, 0.123456f},
      {"##SunOrbitXAxis", "11.5", Ending::escape, []() -> float& { return daylight::clock().sunPitch; }, 0.5f, 0.5f},
      {"##FogDistanceScale", "7.125", Ending::escape, []() -> float& { return shownValues().fogDistance; }, 321.123456f, 321.123456f},
      {"##X", "17", Ending::escape, []() -> float& { return shownValues().specular[0]; }, 0.1234567f, 0.1234567f},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.widget) + " typed " + c.typed;
    simgame::runOnGameThread([&] { c.field() = c.before; });
    ctrlClick(c.widget);
    typeText(c.typed);
    const auto typedShown = [&] { return frameText().find(c.typed) != std::string::npos; };
    EXPECT_TRUE(simgame::waitUntil(typedShown)) << what;
    float now = 0.0f;
    simgame::runOnGameThread([&] { now = c.field(); });
    EXPECT_EQ(now, c.before) << what << ": the digits reached the game while typing";
    pressKey(c.ending == Ending::enter ? VK_RETURN : VK_ESCAPE);
    EXPECT_TRUE(simgame::waitUntil([&] { return !typedShown(); })) << what << ": still typing";
    simgame::runOnGameThread([&] { now = c.field(); });
    EXPECT_EQ(now, c.after) << what;
  }
}

//-----------------------------------------------------------------------------
// The chooser and its buttons
//-----------------------------------------------------------------------------

TEST_F(LightingPageTest, TheChooserSetActiveSavePresetAndOverrideAll) {
  openLightingPage();
  EXPECT_EQ(chooserNames(), namedSlots());

  stopClock();
  chooseLighting(nameOfSet(2));
  click("Set active");
  int current = -1;
  bool currentValuesOfSet2 = false;
  float dayFraction = 0.0f;
  simgame::runOnGameThread([&] {
    current = daylight::currentSet();
    currentValuesOfSet2 = daylight::clock().currentValues == daylight::set(2).values;
    dayFraction = daylight::clock().dayFraction;
  });
  EXPECT_EQ(current, 2);
  EXPECT_TRUE(currentValuesOfSet2);
  EXPECT_EQ(dayFraction, 0.5f);

  const Lighting noon = lightingpage::lightingOf(gameRecord(2));
  click("Save preset");
  auto stored = storedLightings(readSettingsFile());
  ASSERT_EQ(stored.size(), 1u) << readSettingsFile();
  ASSERT_EQ(stored.count(nameOfSet(2)), 1u);
  EXPECT_EQ(lightingpage::presetDifferences(noon, stored.at(nameOfSet(2))), "");

  click("Override all and save");
  stored = storedLightings(readSettingsFile());
  EXPECT_EQ(stored.size(), namedSlots().size()) << readSettingsFile();
  for (const std::string& name : namedSlots()) {
    ASSERT_EQ(stored.count(name), 1u) << name;
    EXPECT_EQ(lightingpage::presetDifferences(noon, stored.at(name)), "") << name;
  }
  for (int set : setsWithNames) {
    const GameRecord record = gameRecord(set);
    EXPECT_EQ(differences(noon, record), "") << "set " << set;
    EXPECT_TRUE(lightingpage::sameUntouchedBytes(record, recordAtLoad(set))) << "bytes 100..111 of set " << set;
  }
  EXPECT_FALSE(gameRecord(4).hasBlock);
  EXPECT_EQ(differences(lightingpage::lightingOf(recordAtLoad(1)), gameRecord(1)), "") << "the key-0 record";
}

TEST_F(LightingPageTest, ARecordWithoutABlockOffersOnlyItsFogValues) {
  openLightingPage();
  chooseLighting(nameOfSet(4));
  ASSERT_TRUE(waitForItem("##FogInLightScatter"));
  for (const char* label : {"Set active", "Save preset", "Override all and save", "##SpecularColour", "##X",
                            "##FogDistanceScale", "##EnvSkyBrightness"})
    EXPECT_FALSE(drawn(label)) << label;
  for (const char* label : {"Restore all to defaults", "##FogInLightScatter", "##FogSunFalloff"})
    EXPECT_TRUE(drawn(label)) << label;

  setSlider("##FogInLightScatter", "7.5");
  setSlider("##FogSunFalloff", "-8.25");
  const GameRecord record = gameRecord(4);
  EXPECT_EQ(record.fogInLightScatter, 7.5f);
  EXPECT_EQ(record.fogSunFalloff, -8.25f);
  EXPECT_FALSE(record.hasBlock);

  chooseLighting(nameOfSet(0));
  EXPECT_TRUE(waitForItem("Set active")) << "the buttons did not come back with a block";
}

//-----------------------------------------------------------------------------
// Restoring the game's values
//-----------------------------------------------------------------------------

TEST_F(LightingPageTest, RestoreAllPutsEveryRecordBackAndRemovesEveryPreset) {
  openLightingPage(lightingpage::settingsWithLightings({
      {nameOfSet(0), lightingpage::distinctLighting(1)},
      {nameOfSet(4), lightingpage::distinctLighting(2)},
      {"0x12345678", lightingpage::distinctLighting(3)},
  }));
  // Edits on the selected record, on the record without a block, and one
  // lighting over all.
  setColour(4, 255, 0, 0);
  setSlider("##FogDistanceScale", "640");
  click("Override all and save");
  chooseLighting(nameOfSet(4));
  setSlider("##FogInLightScatter", "-33");
  for (int set : setsWithBlocks)
    ASSERT_NE(differences(lightingpage::lightingOf(recordAtLoad(set)), gameRecord(set)), "") << "set " << set;
  // The game itself changes the key-0 record, which has no snapshot to go
  // back to.
  constexpr float changedByTheGame = 77.0f;
  simgame::runOnGameThread([] { daylight::set(daylight::setOfKeyZero).inLightScatter = changedByTheGame; });

  click("Restore all to defaults");
  EXPECT_EQ(gameRecord(daylight::setOfKeyZero).fogInLightScatter, changedByTheGame) << "the key-0 record was restored";
  for (int set : setsWithNames) {
    const GameRecord record = gameRecord(set), atLoad = recordAtLoad(set);
    EXPECT_EQ(record.hasBlock, atLoad.hasBlock) << "set " << set;
    EXPECT_EQ(std::memcmp(record.block, atLoad.block, sizeof record.block), 0) << "the block of set " << set;
    EXPECT_EQ(differences(lightingpage::lightingOf(atLoad), record), "") << "set " << set;
  }
  const std::string file = readSettingsFile();
  EXPECT_TRUE(fileHasNoLightingPresets(file)) << file;
  EXPECT_TRUE(storedLightings(file).empty());
}

TEST_F(LightingPageTest, ARecordThatLostItsBlockGetsACopyThatLaterEditsDoNotReachTheDefaults) {
  openLightingPage();
  daylight::dropValues(0);
  click("Restore all to defaults");
  const GameRecord restored = gameRecord(0);
  ASSERT_TRUE(restored.hasBlock) << "the record was not given a block";
  EXPECT_EQ(differences(lightingpage::lightingOf(recordAtLoad(0)), restored), "");

  // Edit the record through its new block, then restore again.
  chooseLighting(nameOfSet(0));
  setSlider("##FogDistanceScale", "999");
  ASSERT_EQ(lightingpage::lightingOf(gameRecord(0)).block[80 / 4], 999.0f) << "the edit did not reach the record";
  click("Restore all to defaults");
  EXPECT_EQ(differences(lightingpage::lightingOf(recordAtLoad(0)), gameRecord(0)), "")
      << "the second restore did not bring the game's values back";
}

//-----------------------------------------------------------------------------
// The scene
//-----------------------------------------------------------------------------

TEST_F(LightingPageTest, AColourEditChangesTheRecordAndTheNextPicture) {
  openLightingPage();
  // The active record is selected at start; its sky colour is the scene's.
  setColour(4, 255, 0, 0);
  const GameRecord record = gameRecord(daylight::startSet);
  const Lighting lighting = lightingpage::lightingOf(record);
  EXPECT_EQ(lighting.block[64 / 4 + 0], 1.0f);
  EXPECT_EQ(lighting.block[64 / 4 + 1], 0.0f);
  EXPECT_EQ(lighting.block[64 / 4 + 2], 0.0f);

  moveMouseTo(900, 500);
  const std::string path = workingDirectory + "\\sky.png";
  ASSERT_TRUE(simgame::screenshot(path));
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  const unsigned char* top = pixels + 3 * (1 * width + (width - 20));  // the top right, clear of the menu
  EXPECT_GE(top[0], 245);
  EXPECT_LE(top[1], 10);
  EXPECT_LE(top[2], 10);
  stbi_image_free(pixels);
}

}  // namespace
