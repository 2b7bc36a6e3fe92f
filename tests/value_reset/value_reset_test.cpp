// A value's right-click menu on the camera, car and lighting pages: after a
// change, "Reset to the game's value" puts the game's own value back into the
// game (not a stored preset's, which the page may have applied first), and
// nothing reaches the settings file until the player saves.
#include <cmath>
#include <optional>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "camera_page.h"
#include "lighting_page.h"

namespace {

namespace cameras = simgame::cameras;
using lightingpage::LightingPageTest;

constexpr const char* resetValue = "Reset to the game's value";
constexpr const char* resetCamera = "Reset this camera";

// The camera the game renders with at start (camera 0), stored with values
// that differ from every one of the game's, so that the page applies them as
// soon as it takes the camera up.
camerapage::StoredCamera storedFirstCamera() {
  return {cameras::startValues(0).title, false, false, 20.0f, 2222,
          {{0.625f, 0.75f}, {1.5f, 2.5f}, {-20.0f, -25.0f}, {80.0f, 85.0f}, {3.5f, 4.5f}, {-7.0f, -8.0f}},
          {true, false},
          {false, true}};
}

// The pages' fixtures, open to the table of cases below.
class ValueResetTest : public LightingPageTest {
 public:
  using LightingPageTest::click;
  using LightingPageTest::items;
  using LightingPageTest::openPage;
  using LightingPageTest::setColour;
  using LightingPageTest::setSlider;
  using LightingPageTest::waitForItem;

  void openCameraPage() {
    startGame(camerapage::settingsWithCameras({storedFirstCamera()}));
    waitForAddOn();
    click(camerapage::pageButton);
    ASSERT_TRUE(waitForItem("Save Preset")) << "the camera editor's page did not open";
  }
  void openLightingPageWithPreset() {
    openLightingPage(lightingpage::settingsWithLightings({{lightingpage::nameOfSet(0), lightingpage::distinctLighting(1)}}));
    chooseLighting(lightingpage::nameOfSet(0));
  }
  // Right-clicks the item and picks `entry` of the menu that opens.
  void resetFromMenu(const ProbeItem& item, const char* entry) {
    rightClickAt(item);
    ASSERT_TRUE(waitForItem(entry)) << "no \"" << entry << "\" after a right-click on " << item.label;
    click(entry);
  }
  void resetFromMenu(const std::string& label, const char* entry) {
    const std::optional<ProbeItem> item = waitForItem(label);
    ASSERT_TRUE(item) << "no item " << label;
    resetFromMenu(*item, entry);
  }
  // The tuning the game was handed last.
  float lastAppliedTuning(int index) {
    const std::vector<simgame::car::TuningApplyCall> calls = simgame::car::tuningApplyCalls();
    return calls.empty() ? NAN : calls.back().tuning[index];
  }
};

// One value of one page: how the page is opened, how the player changes the
// value, the widget whose menu resets it, and the value the game holds.
struct Case {
  const char* name;
  std::function<void(ValueResetTest&)> open;
  std::function<void(ValueResetTest&)> change;
  std::function<std::optional<ProbeItem>(ValueResetTest&)> widget;
  // Handed to the game after the change and after the reset, as the page
  // hands it; nothing when the widget writes into the game itself.
  std::function<void(ValueResetTest&)> handOver;
  std::function<float(ValueResetTest&)> gameValue;
  std::function<float()> ownValue;  // the game's value before the add-on changed it
};

std::optional<ProbeItem> itemLabelled(ValueResetTest& t, const char* label) { return t.waitForItem(label); }

const Case cases[] = {
    {"CameraPair",
     [](ValueResetTest& t) { t.openCameraPage(); },
     [](ValueResetTest& t) { t.setSlider("##CameraStiffness", "0.9"); },
     [](ValueResetTest& t) { return itemLabelled(t, "##CameraStiffness"); },
     nullptr,
     [](ValueResetTest&) { return cameras::record(0).springStiffness[0]; },
     [] { return cameras::startValues(0).springStiffness[0]; }},
    {"LightingColour",
     [](ValueResetTest& t) { t.openLightingPageWithPreset(); },
     [](ValueResetTest& t) { t.setColour(1, 10, 20, 30); },
     [](ValueResetTest& t) { return lightingpage::colourFields(t.items(), 1)[1]; },
     nullptr,
     // DiffuseColour's green, at byte 20 of the block.
     [](ValueResetTest&) { return lightingpage::lightingOf(lightingpage::gameRecord(0)).block[5]; },
     [] { return lightingpage::lightingOf(lightingpage::recordAtLoad(0)).block[5]; }},
    {"Mass",
     [](ValueResetTest& t) { t.openPage(); },
     [](ValueResetTest& t) { t.setSlider("Mass", "2500"); },
     [](ValueResetTest& t) { return itemLabelled(t, "Mass"); },
     nullptr,
     [](ValueResetTest&) { return simgame::car::raceCar()->mass; },
     [] { return simgame::car::startMass; }},
    {"Tuning",
     [](ValueResetTest& t) { t.openPage(); },
     [](ValueResetTest& t) { t.setSlider("Handling", "4"); },
     [](ValueResetTest& t) { return itemLabelled(t, "Handling"); },
     [](ValueResetTest& t) { t.click("Apply"); },
     [](ValueResetTest& t) { return t.lastAppliedTuning(1); },
     [] { return 0.0f; }},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ValueResetCase : public ValueResetTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ValueResetCase, TheGameHoldsItsOwnValueAgainAndNothingIsSaved) {
  const Case& c = GetParam();
  c.open(*this);
  const std::string fileBefore = readSettingsFile();
  c.change(*this);
  if (c.handOver) c.handOver(*this);
  const float own = c.ownValue();
  ASSERT_NE(c.gameValue(*this), own) << "the change did not reach the game";

  const std::optional<ProbeItem> widget = c.widget(*this);
  ASSERT_TRUE(widget) << "the value's widget is not drawn";
  resetFromMenu(*widget, resetValue);
  if (c.handOver) c.handOver(*this);
  EXPECT_EQ(c.gameValue(*this), own);
  EXPECT_FALSE(findItem(resetValue)) << "the menu stayed open";
  EXPECT_EQ(readSettingsFile(), fileBefore);
}

INSTANTIATE_TEST_SUITE_P(Pages, ValueResetCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The camera page's menu also puts every value of the camera back at once:
// its eight pairs and the nitrous widening, each to the game's own, not to
// the stored preset the page applied when it took the camera up.
TEST_F(ValueResetTest, ResetThisCameraPutsBackEveryValueOfTheCamera) {
  openCameraPage();
  simgame::memory::ChaseCameraRecord game = cameras::startValues(0);
  setSlider("##CameraHeight", "42");
  for (int p = 0; p < camerapage::pairCount; ++p)
    ASSERT_NE(camerapage::pairOf(cameras::record(0), camerapage::Pair(p))[0], camerapage::pairOf(game, camerapage::Pair(p))[0])
        << camerapage::pairElements[p] << " starts as the game's: the fixture shows nothing";
  ASSERT_EQ(camerapage::nitrousWidening(), 2222);

  resetFromMenu("##CameraHeight", resetCamera);
  simgame::memory::ChaseCameraRecord now = cameras::record(0);
  for (int p = 0; p < camerapage::pairCount; ++p) {
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(camerapage::pairOf(now, camerapage::Pair(p))[i], camerapage::pairOf(game, camerapage::Pair(p))[i])
          << camerapage::pairElements[p] << "[" << i << "]";
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(now.rollsWithCar[i], game.rollsWithCar[i]) << "Tilting[" << i << "]";
    EXPECT_EQ(now.playerCanPick[i], game.playerCanPick[i]) << "Selectable[" << i << "]";
  }
  EXPECT_EQ(camerapage::nitrousWidening(), cameras::startNitrousViewWidening);
  // The page shows the game's values again.
  EXPECT_EQ(frameText().find("42.000"), std::string::npos) << frameText();
}

// Each value on its own: a reset on one row leaves the others as the player
// set them, and the advanced counterpart resets to its own game value.
TEST_F(ValueResetTest, AResetTouchesOnlyItsOwnValue) {
  openCameraPage();
  click("Advanced options");
  setSlider("##CameraFOV", "100");
  setSlider("##CameraFOV_1", "110");
  resetFromMenu("##CameraFOV_1", resetValue);
  EXPECT_EQ(cameras::record(0).fieldOfView[1], cameras::startValues(0).fieldOfView[1]);
  EXPECT_EQ(cameras::record(0).fieldOfView[0], 100.0f);
  EXPECT_EQ(cameras::record(0).springStiffness[0], storedFirstCamera().pairs[camerapage::stiffness][0]);
}

}  // namespace
