// The tour's pictures respond to what the player does: regions of
// screenshots taken as the tour takes them are compared before and after an
// edit, and between two moments of the lap, so a picture that stops
// following the game's records fails here.
#include <cmath>

#include "tour_steps.h"

namespace {

using namespace tour;

TEST_F(CameraTour, TheCameraEditReachesTheRecordInUseAndMovesThePicture) {
  openPage();
  // The car stays where it is on the road and the day stands: only the edit
  // changes the picture.
  simgame::holdWorldStill(true);
  const simgame::memory::ChaseCameraRecord start = simgame::cameras::startValues(0);
  pressKey(VK_INSERT);  // the menu hides: the whole picture is the game's
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn("##VellmarEd_Main"); })) << "the menu is still drawn";
  const std::optional<Picture> before = shoot(workingDirectory + "\\before.png");
  const std::optional<Picture> still = shoot(workingDirectory + "\\still.png");
  pressKey(VK_INSERT);
  ASSERT_TRUE(waitForItem("Save Preset"));
  swingTheCamera();
  pressKey(VK_INSERT);
  ASSERT_TRUE(simgame::waitUntil([&] { return !windowDrawn("##VellmarEd_Main"); })) << "the menu is still drawn";
  const std::optional<Picture> after = shoot(workingDirectory + "\\after.png");
  ASSERT_TRUE(before && still && after);
  const Region whole = {0, 0, before->width, before->height};
  EXPECT_EQ(meanDifference(*before, *still, whole), 0.0) << "the still world's picture changes by itself";
  EXPECT_GT(meanDifference(*before, *after, whole), 12.0) << "the camera edit left the picture as it was";

  // The game renders with the record at the end of the chain from 0x919774.
  simgame::memory::ChaseCameraRecord inUse;
  bool chained = false;
  simgame::runOnGameThread([&] {
    const auto director = *reinterpret_cast<simgame::memory::CameraDirector* const*>(0x919774);
    chained = director != nullptr && director->view != nullptr && director->view->camera != nullptr;
    if (chained) inUse = *director->view->camera;
  });
  ASSERT_TRUE(chained) << "no camera record in use";
  const struct {
    const char* name;
    const float* pair;
    float typed, untouched;
  } values[] = {
      {"ANGLE", inUse.yawDegrees, swungCamera.angle, start.yawDegrees[1]},
      {"LAG", inUse.followDistance, swungCamera.distance, start.followDistance[1]},
      {"HEIGHT", inUse.eyeHeight, swungCamera.height, start.eyeHeight[1]},
      {"FOV", inUse.fieldOfView, swungCamera.fov, start.fieldOfView[1]},
  };
  for (const auto& v : values) {
    EXPECT_EQ(v.pair[0], v.typed) << v.name << "[0]";
    EXPECT_EQ(v.pair[1], v.untouched) << v.name << "[1] is not the page's to change";
  }
  EXPECT_EQ(inUse.pitchDegrees[0], start.pitchDegrees[0]) << "LATEOFFSET[0] was not edited";
}

TEST_F(LightingTour, NightFallingOnThePageDarkensSkyAndGround) {
  openLightingPage();
  simgame::holdWorldStill(true);  // only the typed colours change the light
  moveMouseTo(1000, 600);
  const std::optional<Picture> before = shoot(workingDirectory + "\\before.png");
  letNightFall();
  const std::optional<Picture> after = shoot(workingDirectory + "\\after.png");
  ASSERT_TRUE(before && after);

  // Night's sky (6, 10, 34) and haze (34, 40, 78) are blue, its light dim.
  const struct {
    const char* name;
    Region region;
    bool turnsBlue;
  } regions[] = {{"sky", skyRegion, true}, {"haze", hazeRegion, true}, {"field", fieldRegion, false}};
  for (const auto& [name, region, turnsBlue] : regions) {
    const Rgb was = meanColour(*before, region), is = meanColour(*after, region);
    const std::string change = std::string(name) + " went from " + std::to_string(was.r) + "," +
                               std::to_string(was.g) + "," + std::to_string(was.b) + " to " +
                               std::to_string(is.r) + "," + std::to_string(is.g) + "," + std::to_string(is.b);
    EXPECT_LT(brightness(is), brightness(was) * 6 / 10) << change;
    if (turnsBlue) {
      EXPECT_TRUE(is.b > is.r && is.b > is.g) << change;
    }
  }
}

TEST_F(HudTour, TheNeedleTurnsAndTheNitrousBarShrinksAlongTheLap) {
  startOnLap();
  simgame::holdWorldStill(true);  // the lap stays at each moment it is moved to
  pressKey(VK_INSERT);
  moveMouseTo(640, 200);
  moveLapTo(earlyLapTime);
  const Region hud = hudRegion();
  const std::optional<Picture> early = shoot(workingDirectory + "\\early.png");
  moveLapTo(lateLapTime);
  ASSERT_EQ(hudRegion().left, hud.left) << "the HUD window moved";
  const std::optional<Picture> late = shoot(workingDirectory + "\\late.png");
  ASSERT_TRUE(early && late);

  const ColourSpread needleEarly = spreadOf(*early, hud, needleColour, 24);
  const ColourSpread needleLate = spreadOf(*late, hud, needleColour, 24);
  ASSERT_GT(needleEarly.count, 20) << "no needle in the early picture";
  ASSERT_GT(needleLate.count, 20) << "no needle in the late picture";
  // About 5,800 against 11,000 ten-thousandths of the redline: the needle's
  // middle travels well across the gauge.
  const float moved = std::hypot(needleLate.x - needleEarly.x, needleLate.y - needleEarly.y);
  EXPECT_GT(moved, 15.0f) << "the needle stayed near (" << needleEarly.x << ", " << needleEarly.y << ")";

  // A full tank, then half of it.
  const int fullBar = spreadOf(*early, hud, nitrousColour, 24).count;
  const int halfBar = spreadOf(*late, hud, nitrousColour, 24).count;
  ASSERT_GT(fullBar, 50) << "no nitrous bar in the early picture";
  EXPECT_LT(halfBar, fullBar * 3 / 4);
  EXPECT_GT(halfBar, fullBar / 4);
}

}  // namespace
