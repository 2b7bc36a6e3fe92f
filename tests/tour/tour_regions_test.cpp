// The tour's pictures respond to what the player does: regions of
// screenshots taken as the tour takes them are compared before and after an
// edit, and between two moments of the lap, so a picture that stops
// following the game's records fails here.
#include <cmath>

#include "tour_steps.h"

namespace {

using namespace tour;

TEST_F(CameraTour, TheCameraEditReachesTheRecordThePictureIsTakenFrom) {
  openPage();
  const simgame::memory::ChaseCameraRecord start = simgame::cameras::startValues(0);
  swingTheCamera();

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
  moveMouseTo(1000, 600);
  simgame::waitFrames(2);
  const std::optional<Picture> before = shoot(workingDirectory + "\\before.png");
  letNightFall();
  const std::optional<Picture> after = shoot(workingDirectory + "\\after.png");
  ASSERT_TRUE(before && after);

  const struct {
    const char* name;
    Region region;
  } regions[] = {{"sky", skyRegion}, {"grass", grassRegion}};
  for (const auto& [name, region] : regions) {
    const Rgb was = meanColour(*before, region), is = meanColour(*after, region);
    EXPECT_LT(brightness(is), brightness(was) - 60)
        << name << " went from " << was.r << "," << was.g << "," << was.b << " to " << is.r << "," << is.g
        << "," << is.b;
  }
  // The night's sky is the typed colour (6, 10, 34), bluest of its channels.
  const Rgb sky = meanColour(*after, skyRegion);
  EXPECT_GT(sky.b, sky.r);
  EXPECT_LT(brightness(sky), 120);
}

TEST_F(HudTour, TheNeedleTurnsAndTheNitrousBarShrinksAlongTheLap) {
  startOnLap();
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
