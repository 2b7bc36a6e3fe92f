// The car configurator's page and its presets panel, played through the menu
// in the simulated game: the car's memory, the tuning routines' recorded calls
// and the settings file are what the player's clicks must change.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "car_page.h"

namespace {

using carpage::CarPageTest;
using carpage::pageButton;
using carpage::presetCount;
using carpage::presetInFile;
using carpage::StoredPreset;
using simgame::car::TuningApplyCall;

constexpr float valueAt24Step = 1.5f;

const StoredPreset alpha = {"Alpha", 1000.0f, 1.0f / 1000.0f, {1, 2, 3, 4, 5, 6, 7}};
const StoredPreset beta = {"Beta", 1100.0f, 1.0f / 1100.0f, {-1, -2, -3, -4, -5, -6, -7}};
const StoredPreset gamma = {"Gamma", 1200.0f, 1.0f / 1200.0f, {0.5f, 0.25f, 0, 0, 0, 0, -0.5f}};
const StoredPreset drift = {"Drift", 900.0f, 1.0f / 900.0f, {1.5f, -2.25f, 0.5f, 3.75f, -4.0f, 6.125f, -8.5f}};
const StoredPreset grip = {"Grip", 1600.0f, 1.0f / 1600.0f, {-9.0f, 8.0f, -7.5f, 0.0f, 2.0f, -0.125f, 10.0f}};

void expectTuning(const TuningApplyCall& call, const float (&tuning)[7], const std::string& what) {
  for (int i = 0; i < 7; ++i) EXPECT_EQ(call.tuning[i], tuning[i]) << what << ": " << carpage::tuningSliders[i];
}

bool anyUpdateButton(const std::vector<ProbeItem>& items) {
  for (const ProbeItem& item : items) {
    if (std::string(item.label).rfind("Update '", 0) == 0) return true;
  }
  return false;
}

//-----------------------------------------------------------------------------
// The page and the car
//-----------------------------------------------------------------------------

TEST_F(CarPageTest, WithoutACarThePageFallsBackToTheList) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  click(pageButton);
  // The page closes in one frame and the list is drawn in the next.
  EXPECT_TRUE(simgame::waitUntil([&] { return !state().activeMenuItemSet && drawn(pageButton); }))
      << "the page stayed open without a car";
  EXPECT_FALSE(drawn("Mass"));

  simgame::car::startRace();
  click(pageButton);
  ASSERT_TRUE(waitForItem("Mass"));
  EXPECT_TRUE(state().activeMenuItemSet);
  for (const char* label : {"< Back", "Create preset", "Mass", "OOMass", "Steering", "Handling", "Brakes",
                            "Ride Height", "Aerodynamics", "NOS", "Turbo", "Apply", "Auto Update"})
    EXPECT_TRUE(drawn(label)) << label;
  EXPECT_FALSE(drawn("Load")) << "no presets yet";

  simgame::car::removePlayerCar();
  EXPECT_TRUE(simgame::waitUntil([&] { return drawn(pageButton); })) << "the list did not come back";
  EXPECT_FALSE(state().activeMenuItemSet);
}

TEST_F(CarPageTest, ApplyHandsTheTuningToTheGameWhoeverRemovesTheArguments) {
  openPage();
  const float startValue = car().raisedOnApply;
  struct Case {
    const char* name;
    bool applyRemovesArguments;
  };
  const Case cases[] = {{"ret 8", true}, {"plain ret", false}, {"plain ret again", false}, {"ret 8 again", true}};
  std::uint32_t clicks = 0;
  for (const Case& c : cases) {
    simgame::car::setApplyRemovesArguments(c.applyRemovesArguments);
    click("Apply");
    ++clicks;
    const std::vector<TuningApplyCall> calls = simgame::car::tuningApplyCalls();
    ASSERT_EQ(calls.size(), clicks) << c.name;
    const TuningApplyCall& call = calls.back();
    EXPECT_EQ(call.object, simgame::car::tuningObject()) << c.name;
    EXPECT_EQ(call.firstArgument, 0u) << c.name;
    EXPECT_NE(call.tuningAddress, 0u) << c.name;
    expectTuning(call, {0, 0, 0, 0, 0, 0, 0}, std::string(c.name) + ", first visit");
    EXPECT_EQ(car().raisedOnApply, startValue + valueAt24Step * clicks) << c.name;
  }
  const std::vector<std::uint32_t> sourceCalls = simgame::car::tuningSourceCalls();
  ASSERT_EQ(sourceCalls.size(), clicks);
  for (std::uint32_t argument : sourceCalls) EXPECT_EQ(argument, 16u);

  // No tuning object: the source is asked, nothing is applied, and the manual
  // step still raises the float.
  simgame::car::setTuningSourceReturnsNull(true);
  click("Apply");
  EXPECT_EQ(simgame::car::tuningSourceCallCount(), clicks + 1);
  EXPECT_EQ(simgame::car::tuningApplyCallCount(), clicks);
  EXPECT_EQ(car().raisedOnApply, startValue + valueAt24Step * (clicks + 1));
  EXPECT_TRUE(waitForItem("Apply")) << "the menu stopped drawing after the game calls";
}

TEST_F(CarPageTest, TheSlidersReachTheCarAndTheGameInOrder) {
  openPage();
  // Each slider its own value, so that a swapped pair shows.
  const char* const typed[7] = {"1.5", "-2.25", "0.5", "3.75", "-4", "6.125", "-8.5"};
  const float expected[7] = {1.5f, -2.25f, 0.5f, 3.75f, -4.0f, 6.125f, -8.5f};
  for (int i = 0; i < 7; ++i) setSlider(carpage::tuningSliders[i], typed[i]);
  click("Apply");
  const std::vector<TuningApplyCall> calls = simgame::car::tuningApplyCalls();
  ASSERT_EQ(calls.size(), 1u);
  expectTuning(calls.back(), expected, "typed values");

  // The mass sliders write into the car record and do not follow each other.
  setSlider("Mass", "1234.5");
  EXPECT_EQ(car().mass, 1234.5f);
  EXPECT_EQ(car().inverseMass, simgame::car::startInverseMass);
  setSlider("OOMass", "0.002");
  EXPECT_EQ(car().inverseMass, 0.002f);
  EXPECT_EQ(car().mass, 1234.5f);
}

// A value typed with Ctrl+click stays within its slider's range; Escape ends
// the typing with the exact value from before, and the typed digits never
// reach the car meanwhile.
TEST_F(CarPageTest, ATypedValueIsHeldToItsSlidersRangeAndEscapeKeepsTheValueBeforeIt) {
  openPage();
  enum class Ending { enter, escape };
  struct Case {
    const char* slider;
    float simgame::memory::CarRecord::*field;
    float before;
    const char* typed;
    Ending ending;
    float after;
  };
  using Car = simgame::memory::CarRecord;
  const Case cases[] = {
      {"Mass", &Car::mass, 1500.0f, "0", Ending::enter, 0.1f},
      {"Mass", &Car::mass, 1500.0f, "-50", Ending::enter, 0.1f},
      {"Mass", &Car::mass, 1500.0f, "99999", Ending::enter, 3500.0f},
      {"OOMass", &Car::inverseMass, 0.001f, "5", Ending::enter, 0.003f},
      {"OOMass", &Car::inverseMass, 0.001f, "0", Ending::enter, 0.0001f},
      {"Mass", &Car::mass, 1234.5677f, "99", Ending::escape, 1234.5677f},
      {"OOMass", &Car::inverseMass, 0.0008103727f, "0.002", Ending::escape, 0.0008103727f},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.slider) + " typed " + c.typed;
    simgame::runOnGameThread([&] { car().*c.field = c.before; });
    ctrlClick(c.slider);
    typeText(c.typed);
    EXPECT_TRUE(simgame::waitUntil([&] { return frameText().find(c.typed) != std::string::npos; })) << what;
    EXPECT_EQ(car().*c.field, c.before) << what << ": the digits reached the car while typing";
    pressKey(c.ending == Ending::enter ? VK_RETURN : VK_ESCAPE);
    // The slider shows its value again, in its own format.
    char shown[32];
    std::snprintf(shown, sizeof shown, c.field == &Car::mass ? "%.3f" : "%.6f", c.after);
    EXPECT_TRUE(simgame::waitUntil([&] { return frameText().find(shown) != std::string::npos; })) << what;
    EXPECT_EQ(car().*c.field, c.after) << what;
  }

  // The tuning sliders' values go to the game held to -10..10.
  setSlider("Steering", "100");
  setSlider("Turbo", "-1e9");
  click("Apply");
  const TuningApplyCall call = simgame::car::tuningApplyCalls().back();
  EXPECT_EQ(call.tuning[0], 10.0f) << "Steering";
  EXPECT_EQ(call.tuning[6], -10.0f) << "Turbo";
}

// Typing into OOMass ends in the same frame as another slider above it is
// taken: its typed value still reaches the car, as after Enter.
TEST_F(CarPageTest, ATypedValueReachesTheCarWhenTheSliderAboveItIsTakenNext) {
  openPage();
  enum class Next { ctrlClickMass, shiftTab };
  struct Case {
    const char* name;
    Next next;
  };
  const Case cases[] = {{"Ctrl+click on Mass", Next::ctrlClickMass}, {"Shift+Tab", Next::shiftTab}};
  for (const Case& c : cases) {
    simgame::runOnGameThread([&] {
      car().mass = 1500.0f;
      car().inverseMass = 0.001f;
    });
    ctrlClick("OOMass");
    typeText("0.002");
    ASSERT_TRUE(simgame::waitUntil([&] { return frameText().find("0.002") != std::string::npos; })) << c.name;
    if (c.next == Next::ctrlClickMass) {
      ctrlClick("Mass");
      typeText("2000");
      pressKey(VK_RETURN);
      EXPECT_TRUE(simgame::waitUntil([&] { return car().mass == 2000.0f; })) << c.name << ": Mass";
    } else {
      pressShiftTab();
    }
    EXPECT_TRUE(simgame::waitUntil([&] { return car().inverseMass == 0.002f; }))
        << c.name << ": OOMass lost its typed value (" << car().inverseMass << ")";
    pressKey(VK_ESCAPE);
    if (c.next == Next::shiftTab) {
      EXPECT_EQ(car().mass, 1500.0f) << "Escape on Mass";
    }
  }
}

// A value being typed when the overlay is built again (the game made a new
// device, or a reset left the device unusable) belongs to the old widgets:
// it never reaches the car, however many frames the new overlay draws.
TEST_F(CarPageTest, AValueTypedBeforeTheOverlayIsBuiltAgainNeverReachesTheCar) {
  openPage();
  struct Case {
    const char* name;
    void (*rebuild)();
  };
  const Case cases[] = {
      {"a new device", [] { simgame::replaceDevice(); }},
      {"a reset without a usable device", [] { simgame::requestReset(true); }},
  };
  for (const Case& c : cases) {
    simgame::runOnGameThread([&] { car().mass = 1500.0f; });
    ctrlClick("Mass");
    typeText("2000");
    ASSERT_TRUE(simgame::waitUntil([&] { return frameText().find("2000") != std::string::npos; })) << c.name;
    const ProbeState typing = state();
    c.rebuild();
    ASSERT_TRUE(simgame::waitUntil([&] {
      const ProbeState now = state();
      return now.contextsCreated == typing.contextsCreated + 1 && now.frame > typing.frame + 2 && drawn("Mass");
    })) << c.name << ": the overlay was not built again with the page";
    EXPECT_EQ(car().mass, 1500.0f) << c.name << ": the abandoned typing reached the car";
    EXPECT_EQ(frameText().find("2000"), std::string::npos) << c.name << ": the new slider shows the old typing";
  }
}

TEST_F(CarPageTest, AutoUpdateAppliesEveryFrameAndLeavesTheFloat) {
  openPage();
  const float startValue = car().raisedOnApply;
  click("Auto Update");
  struct Sample {
    int frame;
    std::uint32_t applied;
    std::uint32_t asked;
  };
  auto sample = [&] {
    Sample s = {};
    simgame::runOnGameThread([&] {
      s = {state().frame, simgame::car::tuningApplyCallCount(), simgame::car::tuningSourceCallCount()};
    });
    return s;
  };
  const Sample first = sample();
  // Counted over frames of the overlay's own.
  simgame::waitUntil([&] { return sample().frame - first.frame >= 20; });
  const Sample second = sample();
  EXPECT_GE(second.frame - first.frame, 20);
  EXPECT_EQ(second.applied - first.applied, std::uint32_t(second.frame - first.frame)) << "once per frame";

  click("Apply");
  EXPECT_EQ(car().raisedOnApply, startValue) << "the float moves only after a manual apply";

  // No tuning object: the source is still asked every frame, nothing applied.
  simgame::runBeforeNextFrame([] { simgame::car::setTuningSourceReturnsNull(true); });
  const Sample nullFirst = sample();
  EXPECT_TRUE(simgame::waitUntil([&] { return sample().frame - nullFirst.frame >= 10; }));
  const Sample nullSecond = sample();
  EXPECT_EQ(nullSecond.applied, nullFirst.applied);
  EXPECT_EQ(nullSecond.asked - nullFirst.asked, std::uint32_t(nullSecond.frame - nullFirst.frame));
  simgame::car::setTuningSourceReturnsNull(false);

  // It stops while the menu is hidden and once the page is left.
  pressKey(VK_INSERT);
  const Sample hidden = sample();
  e2e::letFramesRun(10);
  EXPECT_EQ(sample().applied, hidden.applied) << "applied with the menu hidden";
  pressKey(VK_INSERT);
  ASSERT_TRUE(waitForItem("Apply"));
  EXPECT_GT(sample().applied, hidden.applied) << "the page is back, still ticked";
  click("< Back");
  const Sample left = sample();
  e2e::letFramesRun(10);
  EXPECT_EQ(sample().applied, left.applied) << "applied after the page was left";
  EXPECT_EQ(car().raisedOnApply, startValue);
}

//-----------------------------------------------------------------------------
// The presets panel
//-----------------------------------------------------------------------------

TEST_F(CarPageTest, TheNameBoxTakesOnlyLettersDigitsUnderscoreAndDash) {
  openPage();
  // Nothing but refused characters: the box stays empty, "Save" stores
  // nothing and the popup stays open for a name.
  click("Create preset");
  click("##PresetName");
  typeText(" .#!\"$%&/()=?*+~'<>|,;:@[]{}\\^`\t");
  click("Save");
  EXPECT_TRUE(drawn("##PresetName")) << "the popup closed on an empty name";
  EXPECT_EQ(presetCount(readSettingsFile()), 0) << readSettingsFile();
  EXPECT_FALSE(anyUpdateButton(items()));

  click("##PresetName");
  typeText("G r.i#p");
  click("Save");
  EXPECT_FALSE(drawn("##PresetName")) << "the popup stayed open";
  const std::string file = readSettingsFile();
  EXPECT_TRUE(presetInFile(file, "Grip")) << file;
  EXPECT_EQ(presetCount(file), 1) << file;
  const std::optional<ProbeItem> create = findItem("Create preset");
  const std::optional<ProbeItem> update = findItem("Update 'Grip'");
  ASSERT_TRUE(create && update) << "no Update button for the new preset";
  EXPECT_EQ(update->minY, create->minY) << "Update sits beside Create preset";
  EXPECT_GT(update->minX, create->maxX);
  EXPECT_TRUE(chooser());
  EXPECT_TRUE(drawn("Load") && drawn("Delete"));

  // 63 characters fit; the 64th is refused.
  const std::string typed = std::string(59, 'x') + "_-9Za";
  ASSERT_EQ(typed.size(), 64u);
  createPreset(typed);
  const std::string kept = typed.substr(0, 63);
  EXPECT_TRUE(presetInFile(readSettingsFile(), kept)) << readSettingsFile();
  EXPECT_EQ(presetCount(readSettingsFile()), 2);
  EXPECT_TRUE(drawn("Update '" + kept + "'"));
}

TEST_F(CarPageTest, SavingUnderAnExistingNameOverwritesIt) {
  openPage();
  setSlider("Mass", "1200");
  setSlider("Steering", "2.5");
  createPreset("Grip");
  setSlider("Mass", "1500");
  setSlider("Steering", "-1.5");
  createPreset("Grip");

  const std::string file = readSettingsFile();
  EXPECT_EQ(presetCount(file), 1) << file;
  const std::optional<std::string> stored = presetInFile(file, "Grip");
  ASSERT_TRUE(stored) << file;
  EXPECT_EQ(carpage::elementValue(*stored, "Mass"), 1500.0f);
  EXPECT_EQ(carpage::elementValue(*stored, "OOMass"), simgame::car::startInverseMass);
  EXPECT_EQ(carpage::elementValue(*stored, "Steering"), -1.5f);
  EXPECT_TRUE(drawn("Update 'Grip'"));
}

TEST_F(CarPageTest, LoadSetsTheSlidersAndTheCarAndUpdateStoresThem) {
  openPage(carpage::settingsWithPresets({drift, grip}));
  EXPECT_FALSE(anyUpdateButton(items())) << "no preset is active before one is loaded";
  const float startValue = car().raisedOnApply;

  // The chooser starts on the first preset by name.
  click("Load");
  EXPECT_EQ(car().mass, drift.mass);
  EXPECT_EQ(car().inverseMass, drift.ooMass);
  EXPECT_EQ(car().raisedOnApply, startValue + valueAt24Step);
  ASSERT_EQ(simgame::car::tuningApplyCallCount(), 1u) << "loading applies the tuning";
  expectTuning(simgame::car::tuningApplyCalls().back(), drift.tuning, "loaded Drift");
  EXPECT_TRUE(drawn("Update 'Drift'"));
  click("Apply");
  expectTuning(simgame::car::tuningApplyCalls().back(), drift.tuning, "the sliders after loading Drift");

  choosePreset("Grip");
  click("Load");
  EXPECT_EQ(car().mass, grip.mass);
  EXPECT_EQ(car().inverseMass, grip.ooMass);
  expectTuning(simgame::car::tuningApplyCalls().back(), grip.tuning, "loaded Grip");
  EXPECT_TRUE(drawn("Update 'Grip'"));

  setSlider("Mass", "1234");
  setSlider("OOMass", "0.0025");
  setSlider("Turbo", "9.5");
  click("Update 'Grip'");
  const std::string file = readSettingsFile();
  const std::optional<std::string> stored = presetInFile(file, "Grip");
  ASSERT_TRUE(stored) << file;
  EXPECT_EQ(carpage::elementValue(*stored, "Mass"), 1234.0f);
  EXPECT_EQ(carpage::elementValue(*stored, "OOMass"), 0.0025f);
  EXPECT_EQ(carpage::elementValue(*stored, "Turbo"), 9.5f);
  EXPECT_EQ(carpage::elementValue(*stored, "Steering"), grip.tuning[0]);
  const std::optional<std::string> other = presetInFile(file, "Drift");
  ASSERT_TRUE(other) << file;
  EXPECT_EQ(carpage::elementValue(*other, "Mass"), drift.mass) << "Update changed another preset";
}

// After a deletion the values on the page are no remaining preset's: the
// chooser shows the first one, and "Update" is offered only once the player
// has loaded one.
TEST_F(CarPageTest, DeletingSelectsTheFirstRemainingPresetAndLeavesNoneActiveUntilOneIsLoaded) {
  openPage(carpage::settingsWithPresets({alpha, beta, gamma}));
  choosePreset("Beta");
  click("Load");
  ASSERT_TRUE(drawn("Update 'Beta'"));
  EXPECT_EQ(redPixelsInPanel(), 0) << "\"None.\" while there are presets";

  struct Case {
    const char* chosen;  // null: delete what the chooser shows
    const char* deleted;
    const char* nowSelected;  // null: nothing left
    float nowLoaded;          // the mass "Load" gives afterwards
  };
  const Case cases[] = {
      {"Gamma", "Gamma", "Alpha", alpha.mass},  // not the active one
      {nullptr, "Alpha", "Beta", beta.mass},    // the active one
      {nullptr, "Beta", nullptr, 0},            // the last one
  };
  int remaining = 3;
  for (const Case& c : cases) {
    if (c.chosen) choosePreset(c.chosen);
    click("Delete");
    --remaining;
    const std::string file = readSettingsFile();
    EXPECT_FALSE(presetInFile(file, c.deleted)) << c.deleted << " is still stored";
    EXPECT_EQ(presetCount(file), remaining) << "after deleting " << c.deleted;
    EXPECT_FALSE(anyUpdateButton(items())) << "an active preset after deleting " << c.deleted;
    if (c.nowSelected) {
      click("Load");
      EXPECT_EQ(car().mass, c.nowLoaded) << "the chooser does not show " << c.nowSelected;
      EXPECT_TRUE(waitForItem(std::string("Update '") + c.nowSelected + "'")) << "after loading " << c.nowSelected;
    }
  }
  const std::vector<ProbeItem> last = items();
  EXPECT_FALSE(anyUpdateButton(last));
  EXPECT_FALSE(chooser());
  EXPECT_FALSE(drawn("Load") || drawn("Delete")) << "an Actions line without presets";
  EXPECT_GT(redPixelsInPanel(), 20) << "no red \"None.\"";
}

TEST_F(CarPageTest, AfterDeletingTheLoadedPresetNoClickOverwritesAnotherWithItsValues) {
  openPage();
  setSlider("Mass", "1500");
  createPreset("A");
  setSlider("Mass", "800");
  createPreset("B");
  choosePreset("A");
  click("Load");
  ASSERT_EQ(car().mass, 1500.0f);
  click("Delete");
  // A's values are on the page, and B is what the chooser shows.
  EXPECT_FALSE(anyUpdateButton(items())) << "Update is offered for a preset whose values are not on the page";
  EXPECT_FALSE(presetInFile(readSettingsFile(), "A"));
  const std::optional<std::string> b = presetInFile(readSettingsFile(), "B");
  ASSERT_TRUE(b);
  EXPECT_EQ(carpage::elementValue(*b, "Mass"), 800.0f);

  // Loading B makes it active again, and Update then stores the page's values.
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'B'"));
  EXPECT_EQ(car().mass, 800.0f);
  setSlider("Mass", "900");
  click("Update 'B'");
  EXPECT_EQ(carpage::elementValue(*presetInFile(readSettingsFile(), "B"), "Mass"), 900.0f);
}

//-----------------------------------------------------------------------------
// Across a restart
//-----------------------------------------------------------------------------

constexpr const char* restartFolderVariable = "VELLMARED_CAR_RESTART_DIR";

TEST_F(CarPageTest, PresetsAreInTheChooserAfterARestart) {
  openPage();
  setSlider("Mass", "1500");
  setSlider("Steering", "2.5");
  createPreset("Grip");
  setSlider("Mass", "800");
  createPreset("Drift");
  ASSERT_EQ(presetCount(readSettingsFile()), 2);
  simgame::stop();
  // The second half runs in a new game process, which must report its case
  // as passed.
  const e2e::ChildRun restarted =
      e2e::runChildTest("CarPageRestart.DISABLED_ThePresetsAreBack", {{restartFolderVariable, workingDirectory}});
  EXPECT_EQ(restarted.passed, std::vector<std::string>{"CarPageRestart.DISABLED_ThePresetsAreBack"})
      << "the restarted game did not find the presets";
}

using CarPageRestart = CarPageTest;

// The restarted game of the test above; it runs only in that process.
TEST_F(CarPageRestart, DISABLED_ThePresetsAreBack) {
  const char* folder = std::getenv(restartFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "runs inside PresetsAreInTheChooserAfterARestart";
  workingDirectory = folder;
  ASSERT_TRUE(SetCurrentDirectoryA(folder));
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  ASSERT_TRUE(simgame::start(options));
  waitForAddOn();
  simgame::car::startRace();
  click(pageButton);
  ASSERT_TRUE(waitForItem("Mass"));
  EXPECT_FALSE(anyUpdateButton(items())) << "a preset is active before one is loaded";

  click("Load");  // the first by name
  EXPECT_EQ(car().mass, 800.0f);
  choosePreset("Grip");
  click("Load");
  EXPECT_EQ(car().mass, 1500.0f);
  ASSERT_GE(simgame::car::tuningApplyCalls().size(), 2u);
  EXPECT_EQ(simgame::car::tuningApplyCalls().back().tuning[0], 2.5f);
  simgame::stop();
}

}  // namespace
