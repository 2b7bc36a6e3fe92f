// The keys of the actions while driving, as a player uses them: a key bound
// to "Next car preset" loads the stored presets one after the other in name
// order with the menu hidden, each through the game's tuning routine, and
// says so in a short note at the top; the game never sees the key. "HUD
// on/off" switches the HUD. The bindings stay across a restart, and a file
// without them is the default file byte for byte.
#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "car_page.h"
#include "dashboard.h"
#include "hud_fixture.h"
#include "screen_sizes_fixture.h"

namespace {

using carpage::CarPageTest;
using simgame::car::TuningApplyCall;

constexpr const char* mainWindow = "##VellmarEd_Main";
constexpr const char* noteWindow = "##KeyNote";

const carpage::StoredPreset drift = {"Drift", 900.0f, 1.0f / 900.0f, {1.5f, -2.25f, 0.5f, 3.75f, -4.0f, 6.125f, -8.5f}};
const carpage::StoredPreset grip = {"Grip", 1600.0f, 1.0f / 1600.0f, {-3.0f, 4.5f, 2.0f, -1.25f, 5.0f, 0.75f, 7.5f}};

// `document` with `lines` after the windowed preferences, where the add-on
// writes the menu key and the action keys.
std::string withPreferenceLines(std::string document, const std::string& lines) {
  const std::string after = "\t\t\t</WindowedModePreferences>\n";
  document.insert(document.find(after) + after.size(), lines);
  return document;
}

int gameKeyMessages(UINT virtualKey) {
  int seen = 0;
  for (const simgame::Message& m : simgame::gameMessages())
    if (m.wParam == virtualKey && (m.message == WM_KEYDOWN || m.message == WM_KEYUP)) ++seen;
  return seen;
}

// The file as the add-on writes it: CR LF line breaks.
std::string onDisk(const std::string& document) {
  std::string text;
  for (const char c : document) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

constexpr const char* choosingText = "Press a key (Escape cancels)";

class CarKeyTest : public CarPageTest {
 protected:
  bool shows(const std::string& text) { return frameText().find(text) != std::string::npos; }
  // The HUD page with the HUD switched on: with it off the page is only its
  // switch, and the key lines come with the rest. The game's engine record is
  // let go first, so that the HUD begins no window and the frame's text the
  // probe reads is the menu's.
  void openHudPage() {
    simgame::runOnGameThread([] { simgame::dashboard::setEngineLink(simgame::dashboard::EngineLink::slotFreed); });
    click("Custom HUD");
    ASSERT_TRUE(waitForItem("Enabled"));
    if (!findItem("Change")) click("Enabled");
    ASSERT_TRUE(waitForItem("Change")) << "no key line on the HUD page:\n" << frameText();
  }
  bool waitForText(const std::string& text) { return simgame::waitUntil([&] { return shows(text); }); }
  // The `index`th "Change" button from the top of the menu.
  std::optional<ProbeItem> changeButton(int index) {
    std::vector<ProbeItem> buttons;
    for (const ProbeItem& item : items())
      if (std::string(item.label) == "Change") buttons.push_back(item);
    std::sort(buttons.begin(), buttons.end(), [](const ProbeItem& a, const ProbeItem& b) { return a.minY < b.minY; });
    if (index >= int(buttons.size())) return std::nullopt;
    return buttons[std::size_t(index)];
  }
  // "Change" on the `index`th key line of the page, then the key.
  void chooseKey(int index, UINT virtualKey) {
    const std::optional<ProbeItem> change = changeButton(index);
    ASSERT_TRUE(change) << "no key line " << index;
    clickAt(*change);
    ASSERT_TRUE(waitForText(choosingText)) << "\"Change\" did not begin the choice:\n" << frameText();
    pressKey(virtualKey);
  }
  bool waitForVisible(bool visible) {
    return simgame::waitUntil([&] { return state().isMainWindowVisible == visible; });
  }
  void hideMenu() {
    pressKey(VK_INSERT);
    ASSERT_TRUE(waitForVisible(false)) << "Insert did not hide the menu";
  }
  // The note's text while it is drawn; empty when it is not.
  std::string noteText() { return windowDrawn(noteWindow) ? frameText() : ""; }
  // Presses the key and waits for the game's tuning routine to take a preset.
  std::optional<TuningApplyCall> pressForPreset(UINT virtualKey) {
    const std::uint32_t before = simgame::car::tuningApplyCallCount();
    pressKey(virtualKey);
    if (!simgame::waitUntil([&] { return simgame::car::tuningApplyCallCount() > before; })) return std::nullopt;
    return simgame::car::tuningApplyCalls().back();
  }
  void expectLoaded(const std::optional<TuningApplyCall>& call, const carpage::StoredPreset& preset) {
    ASSERT_TRUE(call) << "the key loaded no preset";
    for (int i = 0; i < 7; ++i) EXPECT_EQ(call->tuning[i], preset.tuning[i]) << preset.name << ": " << carpage::tuningSliders[i];
    EXPECT_EQ(car().mass, preset.mass) << preset.name;
    EXPECT_EQ(car().inverseMass, preset.ooMass) << preset.name;
    EXPECT_TRUE(simgame::waitUntil([&] { return noteText().find("Car preset: " + preset.name) != std::string::npos; }))
        << "no note for " << preset.name;
  }
};

// With the game's window, frames and input on one thread and on three: the
// key is taken on the window's thread and its action runs on the frames'.
class CarKeyThreadsTest : public CarKeyTest, public ::testing::WithParamInterface<e2e::GameThreads> {
 protected:
  void SetUp() override { threaded = GetParam() == e2e::GameThreads::three; }
};

TEST_P(CarKeyThreadsTest, TheKeyLoadsTheNextCarPresetWithTheMenuHiddenAndWraps) {
  const std::string settings = carpage::settingsWithPresets({grip, drift});
  openPage(settings);
  ASSERT_TRUE(waitForText("Key for next car preset: none"));
  EXPECT_FALSE(findItem("Clear")) << "\"Clear\" with no key bound";
  simgame::clearGameMessages();
  chooseKey(0, VK_F6);
  ASSERT_TRUE(waitForText("Key for next car preset: F6"));
  EXPECT_TRUE(findItem("Clear"));
  // Kept where the menu key would be, after the windowed preferences.
  EXPECT_TRUE(simgame::waitUntil([&] {
    return readSettingsFile().find(onDisk("\t\t\t</WindowedModePreferences>\n\t\t\t<NextCarPresetKey>F6</NextCarPresetKey>\n"
                                          "\t\t</GameModificationPreferences>\n")) != std::string::npos;
  })) << readSettingsFile();
  EXPECT_EQ(gameKeyMessages(VK_F6), 0) << "the key pressed to choose reached the game";
  EXPECT_EQ(simgame::car::tuningApplyCallCount(), 0u) << "the key pressed to choose loaded a preset";
  hideMenu();
  simgame::clearGameMessages();

  // No preset is active yet: the first in name order, then the next, then
  // round again.
  expectLoaded(pressForPreset(VK_F6), drift);
  expectLoaded(pressForPreset(VK_F6), grip);
  expectLoaded(pressForPreset(VK_F6), drift);
  EXPECT_EQ(gameKeyMessages(VK_F6), 0) << "the key reached the game";
  EXPECT_FALSE(state().isMainWindowVisible) << "the key showed the menu";

  // The note goes after its time, and took no focus meanwhile.
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn(noteWindow); })) << "the note stays";
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
  EXPECT_GT(seconds, 0.5) << "the note went at once";
  EXPECT_LT(seconds, 3.0);
}

// While a text field takes the keyboard the key is the field's: the action
// does not run, the key is not taken from the text field's owner.
TEST_F(CarKeyTest, TheKeyDoesNothingWhileATextFieldHasTheKeyboard) {
  openPage(withPreferenceLines(carpage::settingsWithPresets({grip, drift}),
                               "\t\t\t<NextCarPresetKey>F6</NextCarPresetKey>\n"));
  ASSERT_TRUE(waitForText("Key for next car preset: F6"));
  click("Create preset");
  click("##PresetName");
  typeText("Race");
  pressKey(VK_F6);
  typeText("1");
  click("Save");
  ASSERT_TRUE(simgame::waitUntil([&] { return carpage::presetInFile(readSettingsFile(), "Race1").has_value(); }))
      << "the name typed around the key was not kept whole";
  EXPECT_EQ(simgame::car::tuningApplyCallCount(), 0u) << "the key loaded a preset while the name was typed";

  // Out of the field, the key works again.
  ASSERT_TRUE(pressForPreset(VK_F6)) << "the key does nothing after the typing";
}

INSTANTIATE_TEST_SUITE_P(GameThreads, CarKeyThreadsTest,
                         ::testing::Values(e2e::GameThreads::one, e2e::GameThreads::three), e2e::gameThreadsName);

// The lines of both pages refuse what the menu key's line refuses, and a
// key that the menu or another action has; the menu key's line refuses an
// action's key. A cleared key leaves the default file byte for byte.
TEST_F(CarKeyTest, KeyLinesRefuseTakenKeysAndAClearedKeyLeavesTheDefaultFile) {
  const std::string settings = e2e::settingsDocument(false);
  openPage(settings);
  struct Refused {
    UINT key;
    const char* note;
  };
  const Refused carLine[] = {
      {VK_INSERT, "Insert is the menu key."},
      {'A', "Keys for typing or for Windows cannot be the key for next car preset."},
      {VK_F10, "Keys for typing or for Windows cannot be the key for next car preset."},
  };
  for (const Refused& r : carLine) {
    ASSERT_NO_FATAL_FAILURE(chooseKey(0, r.key));
    EXPECT_TRUE(waitForText(r.note)) << r.key << ":\n" << frameText();
    EXPECT_TRUE(shows("Key for next car preset: none")) << r.key;
    EXPECT_TRUE(shows(choosingText)) << r.key << ": the choice goes on after a refusal";
    pressKey(VK_ESCAPE);
    ASSERT_TRUE(waitForItem("Change")) << "Escape did not end the choice";
  }
  ASSERT_NO_FATAL_FAILURE(chooseKey(0, VK_F6));
  ASSERT_TRUE(waitForText("Key for next car preset: F6"));

  // The HUD page's two lines, "HUD on/off" first.
  click("< Back");
  ASSERT_NO_FATAL_FAILURE(openHudPage());
  ASSERT_TRUE(waitForText("Key for HUD on/off: none"));
  ASSERT_TRUE(shows("Key for next HUD colours: none"));
  ASSERT_NO_FATAL_FAILURE(chooseKey(1, VK_F6));
  EXPECT_TRUE(waitForText("F6 is the key for next car preset.")) << frameText();
  pressKey(VK_F7);
  ASSERT_TRUE(waitForText("Key for next HUD colours: F7"));
  ASSERT_NO_FATAL_FAILURE(chooseKey(0, VK_F7));
  EXPECT_TRUE(waitForText("F7 is the key for next HUD colours.")) << frameText();
  pressKey(VK_ESCAPE);
  ASSERT_TRUE(waitForText("Key for HUD on/off: none"));

  // The menu key's line.
  click("< Back");
  ASSERT_TRUE(waitForText("Menu key: Insert"));
  click("Change");
  pressKey(VK_F6);
  EXPECT_TRUE(waitForText("F6 is the key for next car preset.")) << frameText();
  EXPECT_TRUE(shows("Menu key: Insert"));
  pressKey(VK_ESCAPE);

  // Both cleared: the file is the default one again, byte for byte.
  ASSERT_NO_FATAL_FAILURE(openHudPage());
  ASSERT_TRUE(waitForText("Key for next HUD colours: F7"));
  click("Clear");
  ASSERT_TRUE(waitForText("Key for next HUD colours: none"));
  click("< Back");
  click(carpage::pageButton);
  ASSERT_TRUE(waitForText("Key for next car preset: F6"));
  click("Clear");
  ASSERT_TRUE(waitForText("Key for next car preset: none"));
  EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile() == onDisk(settings); }))
      << "the file without bindings is not the default one byte for byte:\n" << readSettingsFile();
  simgame::clearGameMessages();
  pressKey(VK_F6);
  EXPECT_EQ(gameKeyMessages(VK_F6), 2) << "a cleared key goes to the game again";
}

// Across a restart: the bound keys work again and their lines show them.
constexpr const char* restartFolderVariable = "VELLMARED_DRIVING_KEYS_RESTART_DIR";

TEST_F(CarKeyTest, TheBindingsSurviveARestart) {
  openPage(carpage::settingsWithPresets({grip, drift}));
  ASSERT_NO_FATAL_FAILURE(chooseKey(0, VK_F6));
  ASSERT_TRUE(waitForText("Key for next car preset: F6"));
  click("< Back");
  ASSERT_NO_FATAL_FAILURE(openHudPage());
  ASSERT_TRUE(waitForText("Key for HUD on/off: none"));
  ASSERT_NO_FATAL_FAILURE(chooseKey(0, VK_F7));
  ASSERT_TRUE(waitForText("Key for HUD on/off: F7"));
  ASSERT_TRUE(simgame::waitUntil([&] {
    const std::string file = readSettingsFile();
    return file.find("<NextCarPresetKey>F6</NextCarPresetKey>") != std::string::npos &&
           file.find("<HUDOnOffKey>F7</HUDOnOffKey>") != std::string::npos;
  })) << readSettingsFile();
  EXPECT_TRUE(passesAfterARestart("CarKeyRestart.DISABLED_TheKeysAreBack", restartFolderVariable))
      << "the restarted game did not take the keys";
}

using CarKeyRestart = CarKeyTest;

// The restarted game of the test above; it runs only in that process.
TEST_F(CarKeyRestart, DISABLED_TheKeysAreBack) {
  if (!startRestartedGame(restartFolderVariable)) GTEST_SKIP() << "runs inside TheBindingsSurviveARestart";
  waitForAddOn();
  simgame::car::startRace();
  click(carpage::pageButton);
  ASSERT_TRUE(waitForText("Key for next car preset: F6"));
  hideMenu();
  expectLoaded(pressForPreset(VK_F6), drift);
  pressKey(VK_INSERT);
  click("< Back");
  ASSERT_NO_FATAL_FAILURE(openHudPage());
  EXPECT_TRUE(waitForText("Key for HUD on/off: F7"));
}

//-----------------------------------------------------------------------------
// HUD on/off
//-----------------------------------------------------------------------------

class HudKeyTest : public hudtest::HudTest {};

TEST_F(HudKeyTest, TheKeySwitchesTheHudWithTheMenuHiddenOrShown) {
  startHud(1280, false, withPreferenceLines(e2e::settingsDocument(false), "\t\t\t<HUDOnOffKey>F7</HUDOnOffKey>\n"));
  ASSERT_TRUE(waitForItem("Custom HUD"));
  // No race yet, so no engine: the HUD, switched on, begins no window, and
  // the note's text is the only text of the frame the probe reads.
  simgame::runOnGameThread([] { simgame::dashboard::setEngineLink(simgame::dashboard::EngineLink::slotFreed); });
  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return !state().isMainWindowVisible; }));
  simgame::clearGameMessages();

  struct Step {
    bool menuShown;
    bool hudOn;
    const char* note;  // null: none
  };
  const Step steps[] = {{false, true, "HUD on"}, {false, false, "HUD off"}, {true, true, nullptr}, {true, false, nullptr}};
  for (const Step& step : steps) {
    if (state().isMainWindowVisible != step.menuShown) {
      pressKey(VK_INSERT);
      ASSERT_TRUE(simgame::waitUntil([&] { return state().isMainWindowVisible == step.menuShown; }));
    }
    pressKey(VK_F7);
    EXPECT_TRUE(simgame::waitUntil([&] { return hud().isHUDEnabled == step.hudOn; }))
        << "the HUD is not " << (step.hudOn ? "on" : "off") << (step.menuShown ? " with the menu shown" : "");
    if (step.note != nullptr) {
      EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn(noteWindow) && frameText().find(step.note) != std::string::npos; }))
          << "no note \"" << step.note << "\"";
    } else {
      EXPECT_FALSE(windowDrawn(noteWindow)) << "a note with the menu shown";
    }
  }
  EXPECT_EQ(gameKeyMessages(VK_F7), 0) << "the key reached the game";
}

// "Next HUD colours" goes through the HUD colour presets as "Next car
// preset" goes through the car's: in name order, round again after the last.
TEST_F(HudKeyTest, TheKeyLoadsTheNextHudColoursInNameOrder) {
  const std::string settings = hudtest::settingsWithHudPresets({{"Neon", hudtest::distinctHud()}, {"Calm", hudtest::sunsetHud()}});
  startHud(1280, false, withPreferenceLines(settings, "\t\t\t<NextHUDColoursKey>F9</NextHUDColoursKey>\n"));
  ASSERT_TRUE(waitForItem("Custom HUD"));
  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return !state().isMainWindowVisible; }));
  ASSERT_FALSE(hud().drawGradients) << "the HUD does not start with its defaults";

  struct Step {
    const char* note;
    bool drawGradients;  // Calm draws them, Neon does not
  };
  const Step steps[] = {{"HUD colours: Calm", true}, {"HUD colours: Neon", false}, {"HUD colours: Calm", true}};
  for (const Step& step : steps) {
    pressKey(VK_F9);
    EXPECT_TRUE(simgame::waitUntil([&] { return windowDrawn(noteWindow) && frameText().find(step.note) != std::string::npos; }))
        << "no note \"" << step.note << "\"";
    EXPECT_EQ(hud().drawGradients, step.drawGradients) << step.note;
  }
  EXPECT_FALSE(hud().isHUDEnabled) << "loading colours switched the HUD on";
}

//-----------------------------------------------------------------------------
// The note at every size
//-----------------------------------------------------------------------------

}  // namespace
namespace screensizes {
void PrintTo(const Size& size, std::ostream* out) { *out << sizeName(size); }
}  // namespace screensizes
namespace {

class NoteAtEverySize : public CarKeyTest, public ::testing::WithParamInterface<screensizes::Size> {};

// The longest name a preset can have, in a note at the top of the display:
// inside it, and not in the way of the mouse.
TEST_P(NoteAtEverySize, TheNoteStaysInsideTheDisplayAndTakesNoInput) {
  const screensizes::Size size = GetParam();
  const std::string longName(63, 'W');
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.clientWidth = size.width;
  options.clientHeight = size.height;
  startGame(options, withPreferenceLines(carpage::settingsWithPresets({{longName, 1500.0f, 1.0f / 1500.0f, {}}}),
                                         "\t\t\t<NextCarPresetKey>F6</NextCarPresetKey>\n"));
  waitForAddOn();
  simgame::car::startRace();
  ASSERT_TRUE(waitForItem(carpage::pageButton));
  hideMenu();
  pressKey(VK_F6);
  std::optional<ProbeItem> note;
  ASSERT_TRUE(simgame::waitUntil([&] { return (note = findItem("#WINDOW", noteWindow)).has_value(); })) << "no note";
  const screensizes::Rect display = {0.0f, 0.0f, float(size.width), float(size.height)};
  EXPECT_TRUE(screensizes::inside(screensizes::rectOf(*note), display))
      << "the note spans " << note->minX << ".." << note->maxX << " x " << note->minY << ".." << note->maxY;
  EXPECT_LT(note->maxY, display.maxY / 2) << "the note is not at the top";
  EXPECT_NE(frameText().find("Car preset: WWW"), std::string::npos) << frameText();

  moveMouseTo((note->minX + note->maxX) / 2, (note->minY + note->maxY) / 2);
  EXPECT_TRUE(windowDrawn(noteWindow));
  EXPECT_FALSE(state().wantCaptureMouse) << "the note takes the mouse";
}

INSTANTIATE_TEST_SUITE_P(PlayerSizes, NoteAtEverySize, ::testing::ValuesIn(screensizes::playerSizes),
                         [](const ::testing::TestParamInfo<screensizes::Size>& info) {
                           return screensizes::sizeName(info.param);
                         });

}  // namespace
