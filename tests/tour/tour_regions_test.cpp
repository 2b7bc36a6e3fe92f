// The tour's pictures respond to what the player does: regions of
// screenshots taken as the tour takes them are compared before and after an
// edit, and between two moments of the lap, so a picture that stops
// following the game's records fails here.
#include <cmath>

#include "tour_steps.h"

namespace {

using namespace tour;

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
