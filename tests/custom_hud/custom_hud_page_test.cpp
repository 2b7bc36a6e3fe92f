// The HUD's page and its colour presets, driven through the menu as a player
// would: the green button, the page growing with its switches, the game's
// gauge flag, and presets created, replaced, updated and loaded after a
// restart.
#include <cstdlib>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"

#include "game_options.h"
#include "hud_fixture.h"

namespace {

using namespace hudtest;

constexpr const char* pageButton = "Custom HUD";
constexpr const char* mainWindow = "##VellmarEd_Main";

// The colour editors in page order, without and with the gradient ends.
const std::vector<std::string> plainEditors = {
    "RPMGauge_NormalRange_Background_Colour", "RPMGauge_NormalRange_Foreground_Colour",
    "RPMGauge_Redline_Background_Colour",     "RPMGauge_Redline_Foreground_Colour",
    "RPMGauge_Needle_Foreground_Color",       "SpeedDisplay_UnitTypeText_Color",
    "SpeedDisplay_FillerText_Color",          "SpeedDisplay_ValueText_Color",
    "NOSBar_Value_Background_Color",          "NOSBar_Value_Foreground_Color"};
const std::vector<std::string> gradientEditors = {"RPMGauge_NormalRange_Background_Colour",
                                                  "RPMGauge_NormalRange_Background_Colour_GradientEnd",
                                                  "RPMGauge_NormalRange_Foreground_Colour",
                                                  "RPMGauge_NormalRange_Foreground_Colour_GradientEnd",
                                                  "RPMGauge_Redline_Background_Colour",
                                                  "RPMGauge_Redline_Background_Colour_GradientEnd",
                                                  "RPMGauge_Redline_Foreground_Colour",
                                                  "RPMGauge_Redline_Foreground_Colour_GradientEnd",
                                                  "RPMGauge_Needle_Foreground_Color",
                                                  "SpeedDisplay_UnitTypeText_Color",
                                                  "SpeedDisplay_FillerText_Color",
                                                  "SpeedDisplay_ValueText_Color",
                                                  "NOSBar_Value_Background_Color",
                                                  "NOSBar_Value_Foreground_Color"};
const std::vector<std::string> allEditorLabels = gradientEditors;

std::string between(const std::string& text, const std::string& open, const std::string& close) {
  const std::size_t start = text.find(open);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(close, start + open.size());
  if (end == std::string::npos) return "";
  return text.substr(start + open.size(), end - start - open.size());
}

// The preset `name` inside <HUDColourPresets> of a settings file.
std::string hudPresetInFile(const std::string& file, const std::string& name) {
  return between(between(file, "<HUDColourPresets>", "</HUDColourPresets>"), "<" + name + ">", "</" + name + ">");
}

int occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// A colour as the settings file holds it: R | G << 8 | B << 16 | A << 24.
std::string packedText(Rgba c) {
  return std::to_string(std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16 |
                        std::uint32_t(c.a) << 24);
}

bool sameHud(const ProbeHud& a, const ProbeHud& b, std::string& difference) {
  if (a.drawGradients != b.drawGradients) return difference = "DrawGradients", false;
  if (a.clearBackgroundColours != b.clearBackgroundColours) return difference = "ClearBackgroundColours", false;
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (std::fabs(a.colours[i][j] - b.colours[i][j]) > 0.5f / 255.0f)
        return difference = "colour " + std::to_string(i) + ", component " + std::to_string(j), false;
    }
  }
  return true;
}

class HudPageTest : public HudTest {
 protected:
  void openPage(const std::optional<std::string>& settings = std::nullopt) {
    startHud(1280, false, settings);
    click(pageButton);
    ASSERT_TRUE(waitForItem("Enabled")) << "the HUD's page did not open";
  }

  // Switches the HUD on and drags its window off the page, as a player
  // does: it first appears over the menu.
  void enableHud() {
    click("Enabled");
    moveHudWindow(700, 150);
  }

  // The colour editors drawn in the last frame, in drawing order: each is
  // known by the ID of its "##ColorButton", which it draws in the ID scope
  // of its label.
  std::vector<std::string> editorsDrawn() {
    const std::optional<ProbeItem> enabled = findItem("Enabled", mainWindow);
    if (!enabled) return {};
    HMODULE addOn = GetModuleHandleA("VellmarEd.asi");
    const auto hash = reinterpret_cast<ProbeHashFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeHashExport)));
    std::vector<std::string> found;
    for (const ProbeItem& item : items()) {
      if (std::string(item.window) != mainWindow) continue;
      for (const std::string& candidate : allEditorLabels) {
        if (item.id == hash("##ColorButton", hash(candidate.c_str(), enabled->scopeId))) found.push_back(candidate);
      }
    }
    return found;
  }

  void createPreset(const std::string& name) {
    click("Create preset");
    click("##PresetName");
    typeText(name);
    click("Save");
  }

  // The field `component` ("##X" red .. "##W" alpha) of the colour editor
  // `editor`, which draws it in the ID scope of its label.
  std::optional<ProbeItem> componentOf(const std::string& editor, const char* component) {
    const std::optional<ProbeItem> enabled = findItem("Enabled", mainWindow);
    if (!enabled) return std::nullopt;
    HMODULE addOn = GetModuleHandleA("VellmarEd.asi");
    const auto hash = reinterpret_cast<ProbeHashFunction>(reinterpret_cast<void*>(GetProcAddress(addOn, probeHashExport)));
    const std::uint32_t id = hash(component, hash(editor.c_str(), enabled->scopeId));
    for (const ProbeItem& item : items())
      if (item.id == id) return item;
    return std::nullopt;
  }

  // Opens the presets chooser and clicks `name` in its list.
  void choosePreset(const std::string& name) {
    std::optional<ProbeItem> combo;
    for (const ProbeItem& item : items())
      if (item.label[0] == 0 && std::string(item.window).find("/##Presets_") != std::string::npos) combo = item;
    ASSERT_TRUE(combo) << "the chooser is not drawn";
    clickAt(*combo);
    click(name);
  }

  bool anyUpdateButton() {
    for (const ProbeItem& item : items())
      if (std::string(item.label).rfind("Update '", 0) == 0) return true;
    return false;
  }

  // The pixel at a fraction of an item's width, on its middle line.
  Rgba pixelIn(const ProbeItem& item, float fraction) {
    const std::string path = workingDirectory + "\\menu.png";
    if (!simgame::screenshot(path)) return {-1, -1, -1, -1};
    int width = 0, height = 0, channelsInFile = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channelsInFile, 3);
    if (!pixels) return {-1, -1, -1, -1};
    const int x = int(item.minX + fraction * (item.maxX - item.minX)), y = int((item.minY + item.maxY) / 2);
    const unsigned char* p = pixels + 3 * (y * width + x);
    const Rgba colour = {p[0], p[1], p[2], 255};
    stbi_image_free(pixels);
    return colour;
  }
};

// [SECTION] The button and the page

TEST_F(HudPageTest, ButtonIsGreenAndThePageGrowsWithItsSwitches) {
  startHud(1280);
  moveMouseTo(900, 600);  // nothing hovered
  const std::optional<ProbeItem> hudButton = findItem(pageButton), carButton = findItem("Car Configurator");
  ASSERT_TRUE(hudButton && carButton);
  // Right of the labels, the buttons show their own colours over the window:
  // green for the HUD, the style's blue for the others.
  const Rgba green = pixelIn(*hudButton, 0.9f), blue = pixelIn(*carButton, 0.9f);
  EXPECT_GT(green.g, green.r + 40) << green.r << "," << green.g << "," << green.b;
  EXPECT_GT(green.g, green.b + 20) << green.r << "," << green.g << "," << green.b;
  EXPECT_GT(blue.b, blue.g) << blue.r << "," << blue.g << "," << blue.b;

  click(pageButton);
  ASSERT_TRUE(waitForItem("Enabled"));
  for (const char* label : {"Create preset", "Draw gradients", "Clear background colours", "Let game draw gauges too"})
    EXPECT_FALSE(findItem(label)) << label << " drawn while the HUD is off";
  EXPECT_TRUE(editorsDrawn().empty());
  EXPECT_FALSE(hudVertices()) << "the HUD is drawn while off";

  enableHud();
  EXPECT_TRUE(hud().isHUDEnabled);
  EXPECT_TRUE(hudVertices()) << "the HUD is not drawn while on";
  const auto top = [&](const char* label) {
    const std::optional<ProbeItem> item = findItem(label);
    return item ? item->minY : -1.0f;
  };
  // Top to bottom: the switch, the presets panel, the two drawing switches on
  // one line, the game's flag, the colour editors.
  EXPECT_LT(top("Enabled"), top("Create preset"));
  EXPECT_LT(findItem("Create preset")->maxY, top("Draw gradients"));
  EXPECT_EQ(top("Draw gradients"), top("Clear background colours"));
  EXPECT_LT(top("Draw gradients"), top("Let game draw gauges too"));
  EXPECT_EQ(editorsDrawn(), plainEditors);

  // The gradient ends, each right after its base colour; switched off they
  // go away with their values kept.
  ProbeHud withEnd = hud();
  setColour(withEnd, normalForegroundEnd, {1, 2, 3, 4});
  setHud(withEnd);
  click("Draw gradients");
  EXPECT_TRUE(hud().drawGradients);
  EXPECT_EQ(editorsDrawn(), gradientEditors);
  click("Draw gradients");
  EXPECT_FALSE(hud().drawGradients);
  EXPECT_EQ(editorsDrawn(), plainEditors);
  std::string difference;
  EXPECT_TRUE(sameHud(hud(), [&] { ProbeHud h = withEnd; h.drawGradients = false; return h; }(), difference))
      << difference;

  click("Clear background colours");
  EXPECT_FALSE(hud().clearBackgroundColours);

  click("Enabled");
  EXPECT_FALSE(hud().isHUDEnabled);
  EXPECT_FALSE(findItem("Create preset"));
  EXPECT_TRUE(editorsDrawn().empty());
}

TEST_F(HudPageTest, LetGameDrawGaugesTooTogglesTheGamesFlagWhileItsRecordIsThere) {
  openPage();
  enableHud();
  auto& flag = simgame::options::record().ownGaugesOn;
  ASSERT_EQ(flag, 0);
  click("Let game draw gauges too");
  EXPECT_EQ(flag, 1);
  click("Let game draw gauges too");
  EXPECT_EQ(flag, 0);
  click("Let game draw gauges too");
  EXPECT_EQ(flag, 1);

  using simgame::options::BrokenLink;
  for (BrokenLink link : {BrokenLink::record, BrokenLink::root}) {
    simgame::runOnGameThread([&] { simgame::options::setBrokenLink(link); });
    EXPECT_TRUE(simgame::waitUntil([&] { return !findItem("Let game draw gauges too"); }))
        << "drawn without the game's record";
    EXPECT_TRUE(findItem("Draw gradients")) << "the rest of the page is gone";
    EXPECT_EQ(flag, 1) << "the record was touched";
  }
  simgame::runOnGameThread([] { simgame::options::setBrokenLink(BrokenLink::none); });
  ASSERT_TRUE(waitForItem("Let game draw gauges too"));
  click("Let game draw gauges too");
  EXPECT_EQ(flag, 0);
}

// [SECTION] Presets

constexpr const char* restartFolderVariable = "VELLMARED_HUD_RESTART_DIR";

// The colours the preset test stores: every colour of its own, gradients on,
// backgrounds not cleared.
ProbeHud storedHud() {
  ProbeHud hud = distinctHud();
  hud.drawGradients = true;
  hud.clearBackgroundColours = false;
  setColour(hud, backColour, {1, 2, 3, 4});
  setColour(hud, normalBackgroundEnd, {11, 12, 13, 14});
  setColour(hud, normalForegroundEnd, {21, 22, 23, 24});
  setColour(hud, redBackgroundEnd, {31, 32, 33, 34});
  setColour(hud, redForegroundEnd, {41, 42, 43, 44});
  setColour(hud, nitrousBackColour, {51, 52, 53, 54});
  setColour(hud, needle, {90, 91, 92, 93});
  return hud;
}

// Runs the second half of the restart test in a new game process.
DWORD runRestartedGame(const std::string& folder) {
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string commandLine =
      std::string("\"") + exe + "\" --gtest_also_run_disabled_tests --gtest_filter=HudPageRestart.DISABLED_*";
  SetEnvironmentVariableA(restartFolderVariable, folder.c_str());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 1000;
  const DWORD waited = WaitForSingleObject(process.hProcess, 90000);
  DWORD exitCode = 1001;
  if (waited == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &exitCode);
  else TerminateProcess(process.hProcess, 1002);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exitCode;
}

// A component typed beyond 0..255 is held to it, the other components keep
// their exact values; Escape ends the typing with the colour from before,
// which the HUD kept all along.
TEST_F(HudPageTest, ATypedColourIsHeldToItsRangeAndEscapeKeepsTheColourBeforeIt) {
  openPage();
  enableHud();
  const float exact[4] = {0.1234567f, 0.5f, 0.2512345f, 0.75f};
  enum class Ending { enter, escape };
  struct Case {
    const char* component;
    int index;
    const char* typed;
    Ending ending;
    float after;
  };
  const Case cases[] = {
      {"##X", 0, "301", Ending::enter, 1.0f},
      {"##Y", 1, "-5", Ending::enter, 0.0f},
      {"##Z", 2, "-7", Ending::escape, exact[2]},
  };
  const std::string editor = "RPMGauge_Needle_Foreground_Color";
  for (const Case& c : cases) {
    const std::string what = std::string(c.component) + " typed " + c.typed;
    ProbeHud colours = hud();
    std::copy(exact, exact + 4, colours.colours[needle]);
    setHud(colours);
    const std::optional<ProbeItem> field = componentOf(editor, c.component);
    ASSERT_TRUE(field) << what << ": no such field";
    ctrlClickAt(*field);
    typeText(c.typed);
    EXPECT_EQ(hud().colours[needle][c.index], exact[c.index]) << what << ": the digits reached the HUD while typing";
    pressKey(c.ending == Ending::enter ? VK_RETURN : VK_ESCAPE);
    const ProbeHud after = hud();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(after.colours[needle][i], i == c.index ? c.after : exact[i]) << what << ": component " << i;
  }
}

// After deleting the loaded preset its colours stay on the page, so no
// Update is offered until the player loads one.
TEST_F(HudPageTest, AfterDeletingTheLoadedPresetNoClickOverwritesAnotherWithItsColours) {
  openPage();
  enableHud();
  ProbeHud colours = hud();
  setColour(colours, needle, {10, 20, 30, 255});
  setHud(colours);
  createPreset("A");
  setColour(colours, needle, {40, 50, 60, 255});
  setHud(colours);
  createPreset("B");
  const std::string storedB = hudPresetInFile(readSettingsFile(), "B");
  ASSERT_FALSE(storedB.empty());
  choosePreset("A");
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'A'"));
  click("Delete");
  EXPECT_FALSE(anyUpdateButton()) << "Update is offered for a preset whose colours are not on the page";
  EXPECT_TRUE(hudPresetInFile(readSettingsFile(), "A").empty());
  EXPECT_EQ(hudPresetInFile(readSettingsFile(), "B"), storedB);

  click("Load");
  EXPECT_TRUE(waitForItem("Update 'B'")) << "B, the first remaining preset, is not the one the chooser shows";
  std::string difference;
  EXPECT_TRUE(sameHud(hud(), colours, difference)) << "not B's colours: " << difference;
}

TEST_F(HudPageTest, CreatingUnderTheActiveNameReplacesItAndThePresetSurvivesARestart) {
  openPage();
  enableHud();
  ProbeHud colours = storedHud();
  setHud(colours);
  createPreset("Dusk");
  ASSERT_TRUE(waitForItem("Update 'Dusk'"));
  std::string preset = hudPresetInFile(readSettingsFile(), "Dusk");
  EXPECT_NE(preset.find("<DrawGradients>true</DrawGradients>"), std::string::npos) << preset;
  EXPECT_NE(preset.find("<ClearBackgroundColours>false</ClearBackgroundColours>"), std::string::npos) << preset;
  EXPECT_NE(preset.find("<RPMGauge_Needle_Foreground_Colour>" + packedText({90, 91, 92, 93}) + "<"),
            std::string::npos)
      << preset;

  // Created again under the active name: one preset, the new colours, the
  // Update button keeps the name.
  setColour(colours, needle, {100, 101, 102, 103});
  setHud(colours);
  createPreset("Dusk");
  const std::string newNeedle = "<RPMGauge_Needle_Foreground_Colour>" + packedText({100, 101, 102, 103}) + "<";
  EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile().find(newNeedle) != std::string::npos; }));
  const std::string file = readSettingsFile();
  EXPECT_EQ(occurrences(file, "<Dusk>"), 1);
  preset = hudPresetInFile(file, "Dusk");
  EXPECT_NE(preset.find("<RPMGauge_Needle_Foreground_Colour>" + packedText({100, 101, 102, 103}) + "<"),
            std::string::npos)
      << preset;
  EXPECT_TRUE(findItem("Update 'Dusk'"));

  // Update stores the page's colours under that name.
  setColour(colours, needle, {110, 111, 112, 113});
  setHud(colours);
  click("Update 'Dusk'");
  preset = hudPresetInFile(readSettingsFile(), "Dusk");
  EXPECT_NE(preset.find("<RPMGauge_Needle_Foreground_Colour>" + packedText({110, 111, 112, 113}) + "<"),
            std::string::npos)
      << preset;

  // A second, later preset, so that the restarted game's chooser has a first.
  ProbeHud later = defaultHud();
  later.isHUDEnabled = true;
  setHud(later);
  createPreset("Noon");
  simgame::stop();
  EXPECT_EQ(runRestartedGame(workingDirectory), 0u) << "the restarted game did not bring the preset back";
}

using HudPageRestart = HudPageTest;

// The restarted game of the test above; it runs only in that process.
TEST_F(HudPageRestart, DISABLED_ThePresetIsBackAndLoadAppliesIt) {
  const char* folder = std::getenv(restartFolderVariable);
  if (folder == nullptr) GTEST_SKIP() << "runs inside CreatingUnderTheActiveNameReplacesItAndThePresetSurvivesARestart";
  workingDirectory = folder;
  ASSERT_TRUE(SetCurrentDirectoryA(folder));
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.clientWidth = 1280;
  ASSERT_TRUE(simgame::start(options));
  waitForAddOn();
  startHudProbes();
  click(pageButton);
  ASSERT_TRUE(waitForItem("Enabled"));
  click("Enabled");
  moveHudWindow(700, 150);

  // The HUD starts with the defaults; the chooser shows the first preset.
  std::string difference;
  EXPECT_TRUE(sameHud(hud(), defaultHud(), difference)) << difference;
  EXPECT_FALSE(findItem("Update 'Dusk'")) << "a preset is active before one is loaded";
  click("Load");
  ProbeHud expected = storedHud();
  setColour(expected, needle, {110, 111, 112, 113});
  EXPECT_TRUE(sameHud(hud(), expected, difference)) << difference;
  EXPECT_TRUE(waitForItem("Update 'Dusk'"));
  simgame::stop();
}

}  // namespace
