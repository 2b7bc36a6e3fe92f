// The keys of the actions while driving, as a player uses them: a key bound
// to "Next car preset" loads the stored presets one after the other in name
// order with the menu hidden, each through the game's tuning routine, and
// says so in a short note at the top; the game never sees the key. "HUD
// on/off" switches the HUD. The bindings stay across a restart, and a file
// without them is the default file byte for byte.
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

class CarKeyTest : public CarPageTest {
 protected:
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

TEST_F(CarKeyTest, TheKeyLoadsTheNextCarPresetWithTheMenuHiddenAndWraps) {
  startGame(withPreferenceLines(carpage::settingsWithPresets({grip, drift}), "\t\t\t<NextCarPresetKey>F6</NextCarPresetKey>\n"));
  waitForAddOn();
  simgame::car::startRace();
  ASSERT_TRUE(waitForItem(carpage::pageButton));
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
