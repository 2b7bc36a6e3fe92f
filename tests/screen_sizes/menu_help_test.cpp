// The menu explains itself: the pointer resting on any value or button of the
// four pages shows its tooltip, a greyed "Copy to clipboard" says why it is
// greyed, and the presets list marks the active preset.
#include <cstring>
#include <vector>

#include "screen_sizes_fixture.h"

namespace {

using namespace screensizes;

// The window the widget library draws a tooltip in.
constexpr const char* tooltipWindow = "##Tooltip_00";
constexpr const char* aList = "<list>";

// A widget of a page, by its label in the probe (the `occurrence`-th item so
// labelled on the page, for the colour editors' red fields "##X"; `aList` for
// the page's list of presets or lightings, a combo box that shows a name in
// place of a label), and a text that only its tooltip says.
struct Widget {
  const char* label;
  int occurrence;
  const char* tooltipSays;
};

class MenuHelpTest : public ScreenSizeTest {
 protected:
  std::optional<ProbeItem> nthItem(const char* label, int occurrence) {
    int seen = 0;
    for (const ProbeItem& item : items()) {
      // The menu's windows: the main window, its regions and its popups.
      const std::string window = item.window;
      if (window.rfind(mainWindow, 0) != 0 && window.rfind("##Popup_", 0) != 0) continue;
      const bool matches = std::strcmp(label, aList) == 0 ? item.id != 0 && item.label[0] == 0
                                                         : std::strcmp(item.label, label) == 0;
      if (matches && seen++ == occurrence) return item;
    }
    return std::nullopt;
  }

  // The tooltip's window is drawn, with `text` in it.
  bool tooltipShows(const std::string& text) {
    return findItem("#WINDOW", tooltipWindow).has_value() &&
           std::string(state().tooltip).find(text) != std::string::npos;
  }

  // The pointer rests on each widget in turn; each shows its own tooltip.
  void expectTooltips(const char* page, const std::vector<Widget>& widgets) {
    for (const Widget& w : widgets) {
      std::optional<ProbeItem> item;
      ASSERT_TRUE(simgame::waitUntil([&] { return (item = nthItem(w.label, w.occurrence)).has_value(); }))
          << page << ": no " << w.label << " #" << w.occurrence;
      moveMouseTo((item->minX + item->maxX) / 2, (item->minY + item->maxY) / 2);
      EXPECT_TRUE(simgame::waitUntil([&] { return tooltipShows(w.tooltipSays); }))
          << page << ", " << w.label << " #" << w.occurrence << ": no tooltip saying \"" << w.tooltipSays
          << "\"; the tooltip is \"" << state().tooltip << '"';
    }
    // Away from every widget, no tooltip.
    moveMouseTo(display().maxX - 20, display().maxY / 2);
    EXPECT_TRUE(simgame::waitUntil([&] { return !findItem("#WINDOW", tooltipWindow); }))
        << page << ": a tooltip stays with the pointer away";
  }
};

TEST_F(MenuHelpTest, EveryValueAndButtonOfTheFourPagesHasATooltip) {
  ASSERT_NO_FATAL_FAILURE(startAt({1920, 1080}));
  ProbeHud hud = hudtest::distinctHud();
  hud.drawGradients = true;  // the gradient ends' editors shown too
  setHud(hud);

  // The key line moves down when the last page's button has joined the list.
  ASSERT_TRUE(waitForItem(pages[3].button, 20000));
  expectTooltips("the list", {{"Change", 0, "It can be Insert, Pause, ScrollLock, F1 to F9 or F11 to F24."}});

  ASSERT_NO_FATAL_FAILURE(openPage(pages[0]));
  click("Load");
  ASSERT_TRUE(waitForItem("Update 'Grip'"));
  expectTooltips("car", {
                            {"< Back", 0, "Back to the list of pages"},
                            {"Create preset", 0, "under the name typed in the box"},
                            {"Update 'Grip'", 0, "Overwrites the active preset \"Grip\""},
                            {aList, 0, "is marked (active)"},
                            {"Load", 0, "makes it the active preset"},
                            {"Delete", 0, "No preset is active afterwards"},
                            {"Copy to clipboard", 0, "Puts the active preset \"Grip\" on the clipboard"},
                            {"Paste from clipboard", 0, "A name already stored asks first"},
                            {"Mass", 0, "0.1 to 3500"},
                            {"OOMass", 0, "One over the mass"},
                            {"Steering", 0, "steering tuning. -10 to 10"},
                            {"Handling", 0, "handling tuning. -10 to 10"},
                            {"Brakes", 0, "brakes tuning. -10 to 10"},
                            {"Ride Height", 0, "ride height tuning. -10 to 10"},
                            {"Aerodynamics", 0, "aerodynamics tuning. -10 to 10"},
                            {"NOS", 0, "nitrous tuning. -10 to 10"},
                            {"Turbo", 0, "turbo tuning. -10 to 10"},
                            {"Apply", 0, "Hands the seven tuning values"},
                            {"Auto Update", 0, "on every frame this page is open"},
                            {"Change", 0, "The next key pressed becomes the key for next car preset"},
                        });
  click("Create preset");
  ASSERT_TRUE(waitForItem("##PresetName"));
  expectTooltips("the create popup", {
                                         {"##PresetName", 0, "Letters, digits, _ and - only"},
                                         {"Save", 0, "Stores the preset under this name"},
                                     });
  // A click on the game, away from the popup, closes it.
  ProbeItem game = {};
  game.minX = game.maxX = display().maxX - 20;
  game.minY = game.maxY = display().maxY / 2;
  clickAt(game);
  ASSERT_TRUE(simgame::waitUntil([&] { return !findItem("##PresetName"); })) << "the popup stays open";

  ASSERT_NO_FATAL_FAILURE(openPage(pages[1]));
  expectTooltips("camera", {
                               {"##CameraIndex", 0, "current chase camera, 0 to 6"},
                               {"Controller View", 0, "Swings the camera with joystick 0"},
                               {"Speed FOV", 0, "Widens the field of view with the car's speed"},
                               {"##NitrousFOVScale", 0, "while nitrous burns, -30 to 30"},
                               {"Advanced options", 0, "Shows the second value [1]"},
                               {"Save Preset", 0, "under the camera's name"},
                               {"Copy to clipboard", 0, "Puts this camera's values"},
                               {"Paste from clipboard", 0, "A name already stored asks first"},
                               {"##CameraStiffness", 0, "STIFFNESS[0]: how stiffly"},
                               {"##CameraHorizontalAngle", 0, "ANGLE[0]: the camera's horizontal angle, -45 to 45"},
                               {"##CameraDistance", 0, "LAG[0]: the camera's distance"},
                               {"##CameraFOV", 0, "FOV[0]: the camera's field of view, 25 to 135"},
                               {"##CameraHeight", 0, "HEIGHT[0]: the camera's height"},
                               {"##CameraLateOffset", 0, "LATEOFFSET[0]: the camera's vertical angle, -89 to 89"},
                               {"Tilting", 0, "TILTING[0]"},
                               {"Selectable", 0, "SELECTABLE[0]"},
                           });
  click("Advanced options");
  click("Speed FOV");
  ASSERT_TRUE(waitForItem("##SpeedFOVScale"));
  expectTooltips("camera, advanced", {
                                         {"Copy values to their advanced counterparts", 0, "to its first [0]"},
                                         {"##SpeedFOVScale", 0, "at 360 km/h and above, -50 to 50"},
                                         {"##CameraStiffness_1", 0, "STIFFNESS[1]: the second value"},
                                         {"##CameraHorizontalAngle_1", 0, "ANGLE[1]: the second value"},
                                         {"##CameraDistance_1", 0, "LAG[1]: the second value"},
                                         {"##CameraHeight_1", 0, "HEIGHT[1]: the second value"},
                                         {"##CameraLateOffset_1", 0, "LATEOFFSET[1]: the second value"},
                                         {"TILTING[1]", 0, "TILTING[1]: the second value"},
                                         {"SELECTABLE[1]", 0, "SELECTABLE[1]: the second value"},
                                     });
  click("Speed FOV");
  ASSERT_TRUE(waitForItem("##CameraFOV_1"));
  expectTooltips("camera, FOV[1]", {{"##CameraFOV_1", 0, "FOV[1]: the second value"}});

  ASSERT_NO_FATAL_FAILURE(openPage(pages[2]));
  const char* const colourSays[] = {
      "background arc below the red line.", "background arc below the red line ends its gradient",
      "fills with the engine's revs below the red line.", "revs' arc below the red line ends its gradient",
      "background arc of the red range.", "red range's background arc ends its gradient",
      "fills with the engine's revs in the red range.", "revs' arc in the red range ends its gradient",
      "The tachometer's needle.", "The speed's unit",
      "pad the speed to three digits", "The speed's own digits",
      "dashes beyond the nitrous left", "dashes up to the nitrous left",
  };
  std::vector<Widget> hudWidgets = {
      {"Enabled", 0, "Off after every start"},
      {"Create preset", 0, "under the name typed in the box"},
      {aList, 0, "is marked (active)"},
      {"Load", 0, "makes it the active preset"},
      {"Delete", 0, "No preset is active afterwards"},
      {"Copy to clipboard", 0, "Load \"Night\" first: Copy takes the active preset."},
      {"Paste from clipboard", 0, "A name already stored asks first"},
      {"Draw gradients", 0, "four arcs with gradients"},
      {"Clear background colours", 0, "only where its fill has not reached"},
      {"Let game draw gauges too", 0, "its own gauges under the custom HUD"},
      {"Change", 0, "The next key pressed becomes the key for HUD on/off"},
      {"Change", 1, "The next key pressed becomes the key for next HUD colours"},
  };
  for (int row = 0; row < 14; ++row) hudWidgets.push_back({"##X", row, colourSays[row]});
  expectTooltips("HUD", hudWidgets);

  ASSERT_NO_FATAL_FAILURE(openPage(pages[3]));
  const char* const lightingColourSays[] = {
      "specular (highlight) colour", "diffuse colour", "ambient colour",
      "fog's haze colour",           "fixed-function drawing", "fog's sky colour",
  };
  std::vector<Widget> lightingWidgets = {
      {"##SkySpeedMult", 0, "animates the sky, -100 to 100"},
      {"##ToDSpeedMult", 0, "clock advances, -100 to 100"},
      {"##ToDValue", 0, "day cycle it has run, 0.05 to 0.95"},
      {"##SunOrbitXAxis", 0, "about the horizontal axis, -360 to 360"},
      {"##SunOrbitYAxis", 0, "about the vertical axis, -360 to 360"},
      {aList, 0, "each named by its key in the game"},
      {"Set active", 0, "sets the time of day to 0.5"},
      {"Save preset", 0, "Stores the chosen lighting as its preset"},
      {"Override all and save", 0, "over every lighting record"},
      {"Copy to clipboard", 0, "Puts the chosen lighting"},
      {"Paste from clipboard", 0, "A name already stored asks first"},
      {"Restore all to defaults", 0, "deletes every lighting preset"},
      {"##FogDistanceScale", 0, "fog's distance scale"},
      {"##FogHazeColourScale", 0, "fog's haze colour of the chosen"},
      {"##FogSkyColourScale", 0, "fog's sky colour of the chosen lighting, as the game names it; the game renders "
                                 "with it at once. 0 to 1000"},
      {"##EnvSkyBrightness", 0, "sky in reflections"},
      {"##CarSpecScale", 0, "cars' highlights"},
      {"##FogInLightScatter", 0, "in-light scatter"},
      {"##FogSunFalloff", 0, "fog around the sun"},
  };
  for (int row = 0; row < 6; ++row) lightingWidgets.push_back({"##X", row, lightingColourSays[row]});
  expectTooltips("lighting", lightingWidgets);
}

// Only the active preset is marked, in the list and beside the chosen name;
// with none active, the greyed Copy names the preset to load.
TEST_F(MenuHelpTest, ThePresetsListMarksTheActivePresetAndAGreyedCopySaysWhy) {
  ASSERT_NO_FATAL_FAILURE(startAt({1280, 720}));
  // The HUD off: the text the frame logs is then the menu's alone.
  ProbeHud hud = hudtest::distinctHud();
  hud.isHUDEnabled = false;
  setHud(hud);
  ASSERT_NO_FATAL_FAILURE(openPage(pages[0]));
  const std::optional<ProbeItem> copy = findItem("Copy to clipboard");
  ASSERT_TRUE(copy);
  moveMouseTo((copy->minX + copy->maxX) / 2, (copy->minY + copy->maxY) / 2);
  EXPECT_TRUE(simgame::waitUntil([&] { return tooltipShows("Load \"Grip\" first: Copy takes the active preset."); }))
      << state().tooltip;
  ASSERT_NE(frameText().find("Grip"), std::string::npos) << "the chosen preset's name is not in the text:\n"
                                                         << frameText();
  EXPECT_EQ(frameText().find("(active)"), std::string::npos) << "a preset is marked before any is loaded";

  // A second preset, made active by its creation.
  click("Create preset");
  click("##PresetName");
  typeText("Wet");
  click("Save");
  ASSERT_TRUE(waitForItem("Update 'Wet'"));

  struct Case {
    const char* load;    // chosen in the list and loaded first; null: none
    const char* marked;  // the one marked
    const char* plain;   // the one not marked
  };
  const Case cases[] = {{nullptr, "Wet", "Grip"}, {"Grip", "Grip", "Wet"}};
  for (const Case& c : cases) {
    const auto openList = [&] {
      const std::optional<ProbeItem> list = nthItem(aList, 0);
      ASSERT_TRUE(list);
      clickAt(*list);
    };
    if (c.load != nullptr) {
      ASSERT_NO_FATAL_FAILURE(openList());
      click(c.load);
      click("Load");
      ASSERT_TRUE(waitForItem(std::string("Update '") + c.load + "'")) << c.load;
    }
    ASSERT_NO_FATAL_FAILURE(openList());
    ASSERT_TRUE(waitForItem(c.plain)) << "the list did not open";
    EXPECT_TRUE(simgame::waitUntil([&] {
      return frameText().find(std::string(c.marked) + " (active)") != std::string::npos;
    })) << c.marked << " is not marked:\n" << frameText();
    EXPECT_EQ(frameText().find(std::string(c.plain) + " (active)"), std::string::npos)
        << c.plain << " is marked:\n" << frameText();
    click(c.marked);  // closes the list with the active one chosen
    ASSERT_TRUE(simgame::waitUntil([&] { return !findItem(c.plain); }));
  }
}

}  // namespace
