// The simulated game's dashboard on its own: the engine and nitrous chains
// at their fixed addresses with every link breakable, the byte that hides
// overlay gauges, the lap, and the game's own gauges. Addresses and offsets
// are the game's: engine slot root 0x9142D0 (+0x20, then +0x2C ratio, +0x34
// idle, +0x3C redline), nitrous root 0x913E80 (+0x08, +0x60, then +0xA4).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
// Must stand before dinput.h, which otherwise picks a version by itself.
#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "dashboard.h"
#include "daylight.h"
#include "game_options.h"
#include "lap.h"
#include "simgame.h"

namespace {

// Reads this process's own memory, as the simulated game runs inside the test. An unreadable
// address faults instead of returning 0, so links are checked before they are followed.
std::uint32_t word(std::uint32_t address) { return *reinterpret_cast<const std::uint32_t*>(address); }
float floatAt(std::uint32_t address) { return *reinterpret_cast<const float*>(address); }

// The engine record's address as the add-on finds it, 0 for a null link.
std::uint32_t engineRecord() {
  // Only null is caught here. A freed slot holding 0xEEEEEEEE would be returned as if it were a
  // record, so the result must not be followed in that state.
  const std::uint32_t slot = word(0x9142D0);
  return slot ? word(slot + 0x20) : 0;
}
// The nitrous record's address, 0 for a null link on the way.
std::uint32_t nitrousRecord() {
  std::uint32_t p = word(0x913E80);
  if (p) p = word(p + 0x08);
  return p ? word(p + 0x60) : 0;
}

// Each test starts a game of its own, because the driving options differ and are given at the
// start. TearDown also runs after a failed assertion, so the game is stopped before the next test
// starts one.
class Dashboard : public ::testing::Test {
 protected:
  void startGame(bool driveLap, bool driveFromKeyboard = false) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    simgame::Options options;
    options.clientWidth = 640;
    options.clientHeight = 360;
    options.pluginFolder = std::string(temp) + "simgame-dashboard-" + std::to_string(GetCurrentProcessId());
    // The result is ignored because the folder may exist already: all tests of one process share
    // the name.
    CreateDirectoryA(options.pluginFolder.c_str(), nullptr);
    options.driveLap = driveLap;
    options.driveFromKeyboard = driveFromKeyboard;
    ASSERT_TRUE(simgame::start(options));
  }
  void TearDown() override { simgame::stop(); }
};

TEST_F(Dashboard, ChainsReachTheEngineAndTheTankAndBreakAtEachLink) {
  startGame(false);
  ASSERT_NE(engineRecord(), 0u);
  EXPECT_EQ(floatAt(engineRecord() + 0x2C), 1300.0f);
  EXPECT_EQ(floatAt(engineRecord() + 0x34), 900.0f);
  EXPECT_EQ(floatAt(engineRecord() + 0x3C), 7000.0f);
  ASSERT_NE(nitrousRecord(), 0u);
  EXPECT_EQ(floatAt(nitrousRecord() + 0xA4), 1.0f);
  EXPECT_EQ(*reinterpret_cast<const std::uint8_t*>(0x91CAE4), 0);

  using simgame::dashboard::EngineLink;
  const struct {
    EngineLink link;
    std::uint32_t root, slotValue;  // root: nonzero expected; slotValue: what +0x20 holds
  } engineCases[] = {{EngineLink::rootNull, 0, 0}, {EngineLink::slotEmpty, 1, 0}, {EngineLink::slotFreed, 1, 0xEEEEEEEE}};
  for (const auto& c : engineCases) {
    simgame::runOnGameThread([&] { simgame::dashboard::setEngineLink(c.link); });
    EXPECT_EQ(word(0x9142D0) != 0, c.root != 0) << int(c.link);
    if (c.root) {
      EXPECT_EQ(word(word(0x9142D0) + 0x20), c.slotValue) << int(c.link);
    }
  }
  // The loop ends with the slot freed, so the chain has to be linked again before the redline is
  // read through it.
  simgame::runOnGameThread([] { simgame::dashboard::setEngineLink(EngineLink::linked); });
  EXPECT_EQ(floatAt(engineRecord() + 0x3C), 7000.0f);

  using simgame::dashboard::NitrousLink;
  const struct {
    NitrousLink link;
    std::uint32_t nullAt;  // the offset whose link is null; 1 for the root itself
  } nitrousCases[] = {{NitrousLink::rootNull, 1}, {NitrousLink::holderNull, 0x08}, {NitrousLink::tankNull, 0x60}};
  // With holderNull the root is set and the holder is 0, so the tank is not looked at. With
  // tankNull the holder is set and its word at +0x60 must be 0.
  for (const auto& c : nitrousCases) {
    simgame::runOnGameThread([&] { simgame::dashboard::setNitrousLink(c.link); });
    const std::uint32_t root = word(0x913E80);
    if (c.nullAt == 1) {
      EXPECT_EQ(root, 0u);
      continue;
    }
    ASSERT_NE(root, 0u);
    const std::uint32_t holder = word(root + 0x08);
    EXPECT_EQ(holder == 0, c.nullAt == 0x08);
    if (holder) {
      EXPECT_EQ(word(holder + 0x60), 0u);
    }
  }
  simgame::runOnGameThread([] { simgame::dashboard::setNitrousLink(NitrousLink::linked); });
  EXPECT_EQ(floatAt(nitrousRecord() + 0xA4), 1.0f);
}

TEST_F(Dashboard, WithoutTheLapNothingMovesTheValues) {
  startGame(false);
  const float speed = floatAt(0x9142C8), ratio = floatAt(engineRecord() + 0x2C);
  // What is checked is that nothing moves: twenty frames run first.
  const std::uint64_t frames = simgame::frameCount();
  ASSERT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 20; }));
  EXPECT_EQ(floatAt(0x9142C8), speed) << "the speed moved without a lap";
  EXPECT_EQ(floatAt(engineRecord() + 0x2C), ratio);
  EXPECT_EQ(floatAt(nitrousRecord() + 0xA4), 1.0f);
}

TEST_F(Dashboard, TheLapMovesSpeedEngineAndNitrous) {
  startGame(true);
  // Starting at -1 makes the first sample count as a change for a value that is not itself -1, so
  // 40 samples give at most 40 changes.
  float lastSpeed = -1, lastRatio = -1, lastFill = -1;
  int speedChanges = 0, ratioChanges = 0, fillChanges = 0;
  simgame::runOnGameThread([] { simgame::lap::setLapTime(5.5f); });  // towards the boost
  for (int i = 0; i < 40; ++i) {
    simgame::runBeforeNextFrame([] {});  // a frame between two samples
    float s = 0, r = 0, f = 0;
    // One call reads all three values, so no frame can fall between them.
    simgame::runOnGameThread([&] { s = floatAt(0x9142C8), r = floatAt(engineRecord() + 0x2C), f = floatAt(nitrousRecord() + 0xA4); });
    speedChanges += s != lastSpeed, ratioChanges += r != lastRatio, fillChanges += f != lastFill;
    lastSpeed = s, lastRatio = r, lastFill = f;
  }
  EXPECT_GT(speedChanges, 30);
  EXPECT_GT(ratioChanges, 30);
  // The fill is expected to change in far fewer samples than speed and revs, hence the lower
  // bound.
  EXPECT_GT(fillChanges, 10);

  // The moment the demo shows: past the redline with half the nitrous.
  const simgame::lap::Moment shift = simgame::lap::momentAt(11.0f);
  EXPECT_GT(shift.revsOfRedline, 10000.0f);
  EXPECT_NEAR(shift.nitrousFill, 0.5f, 0.01f);
  EXPECT_GT(shift.speed, 40.0f);
}

// The phases build on one another: each starts from the speed and fill the one before left, and is
// compared with it. Their order therefore matters.
TEST_F(Dashboard, TheKeyboardDrivesTheCar) {
  startGame(false, true);
  const auto values = [] {
    float v[3] = {};
    simgame::runOnGameThread([&] {
      v[0] = floatAt(0x9142C8), v[1] = floatAt(engineRecord() + 0x2C), v[2] = floatAt(nitrousRecord() + 0xA4);
    });
    return std::vector<float>(v, v + 3);
  };
  const auto hold = [](std::initializer_list<int> codes) {
    // The array is indexed by DirectInput key codes, and the high bit 0x80 marks a key as held.
    // Every call passes a whole new array, so keys of the phase before are released.
    std::uint8_t keys[256] = {};
    for (int code : codes) keys[code] = 0x80;
    simgame::setKeyboardState(keys);
    // The car drives on the keys for thirty frames.
    const std::uint64_t frames = simgame::frameCount();
    ASSERT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 30; }));
  };
  hold({});
  const std::vector<float> parked = values();
  EXPECT_EQ(parked[0], 0.0f) << "the car moves with no key held";

  hold({DIK_UP});
  const std::vector<float> pulling = values();
  EXPECT_GT(pulling[0], parked[0]) << "Up does not speed the car up";
  EXPECT_GT(pulling[1], parked[1]) << "the engine does not rev";
  EXPECT_EQ(pulling[2], 1.0f) << "nitrous burnt without Space";

  hold({DIK_W, DIK_SPACE});
  const std::vector<float> boosting = values();
  EXPECT_GT(boosting[0], pulling[0]);
  EXPECT_LT(boosting[2], 1.0f) << "Space does not burn the nitrous";

  hold({DIK_DOWN});
  const std::vector<float> braking = values();
  EXPECT_LT(braking[0], boosting[0]) << "Down does not brake";
  EXPECT_GT(braking[2], boosting[2]) << "the tank does not refill";
  simgame::clearInputOverride();
}

// The lower-left corner of the picture where the game draws its bars.
int orangePixelsInGaugeCorner() {
  const std::string path = "dashboard.png";
  // Failure gives -1, which fails both kinds of check made on the result: equal to 0 and greater
  // than 50.
  if (!simgame::screenshot(path)) return -1;
  int width = 0, height = 0, channels = 0;
  // Asking for 3 channels gives three bytes a pixel whatever the PNG holds, which the index
  // arithmetic below depends on.
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!pixels) return -1;
  int orange = 0;
  // Covers the lowest fifth and the left third. At 640 x 360 that is rows 288 to 359 and columns 0
  // to 212.
  for (int y = height * 8 / 10; y < height; ++y) {
    for (int x = 0; x < width / 3; ++x) {
      const unsigned char* p = pixels + 3 * (y * width + x);
      // Green is bounded on both sides: (255, 150, 0) counts, while white fails on green and blue.
      if (p[0] > 230 && p[1] > 130 && p[1] < 180 && p[2] < 60) ++orange;
    }
  }
  stbi_image_free(pixels);
  return orange;
}

// The picture of the next frame, as its PNG's pixels.
std::vector<unsigned char> nextPicture(const std::string& path) {
  // An empty vector stands for failure. Callers must check for it before comparing, since two
  // failed pictures would be equal.
  if (!simgame::screenshot(path)) return {};
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!pixels) return {};
  std::vector<unsigned char> picture(pixels, pixels + std::size_t(width) * height * 3);
  stbi_image_free(pixels);
  DeleteFileA(path.c_str());
  return picture;
}

TEST_F(Dashboard, AWorldHeldStillKeepsTheLapTheDayAndThePictureUntilLetGo) {
  startGame(true);
  struct Moment {
    float lapTime, speed, fill, dayFraction;
    bool operator==(const Moment& o) const {
      // Exact comparison is meant here: a world held still has to repeat the very same values, not
      // merely close ones.
      return lapTime == o.lapTime && speed == o.speed && fill == o.fill && dayFraction == o.dayFraction;
    }
  };
  const auto moment = [] {
    Moment m = {};
    simgame::runOnGameThread([&] {
      m = {simgame::lap::lapTime(), floatAt(0x9142C8), floatAt(nitrousRecord() + 0xA4),
           simgame::daylight::clock().dayFraction};
    });
    return m;
  };
  ASSERT_TRUE(simgame::waitUntil([] { return simgame::daylight::worldLoaded(); }));

  // Held before the lap time is set, so the lap cannot run on from 7.0 before the moment is read.
  simgame::holdWorldStill(true);
  // Moved while still: the frame after shows that moment and stays there.
  simgame::runBeforeNextFrame([] { simgame::lap::setLapTime(7.0f); });
  const Moment held = moment();
  EXPECT_EQ(held.lapTime, 7.0f);
  EXPECT_EQ(held.speed, simgame::lap::momentAt(7.0f).speed);
  EXPECT_EQ(held.fill, simgame::lap::momentAt(7.0f).nitrousFill);
  const std::vector<unsigned char> first = nextPicture("still-1.png");
  const std::uint64_t frames = simgame::frameCount();
  // Ten frames pass between the two pictures, so even a slow drift has time to show.
  ASSERT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 10; }));
  const std::vector<unsigned char> second = nextPicture("still-2.png");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(moment() == held) << "the lap or the day moved while the world was held still";
  EXPECT_TRUE(first == second) << "the picture of a still world changed";

  simgame::holdWorldStill(false);
  EXPECT_TRUE(simgame::waitUntil([&] {
    const Moment now = moment();
    // All three must differ in the same sample. The fill is left out, so the check does not depend
    // on nitrous being burnt or refilled just then.
    return now.lapTime != held.lapTime && now.speed != held.speed && now.dayFraction != held.dayFraction;
  })) << "the lap and the day do not move on once let go";
  EXPECT_TRUE(nextPicture("moving.png") != first) << "the road does not move on once let go";
}

TEST_F(Dashboard, TheGameDrawsItsOwnGaugesWhileItsOptionSaysSo) {
  startGame(false);
  // Zero with the option off shows that the scene itself has no such orange in this corner, so
  // pixels counted later come from the gauges.
  EXPECT_EQ(orangePixelsInGaugeCorner(), 0);
  simgame::runOnGameThread([] { simgame::options::record().ownGaugesOn = 1; });
  EXPECT_GT(orangePixelsInGaugeCorner(), 50);
  // The option stays at 1 while the link is broken, so the gauges' disappearance is due to the
  // missing record alone.
  simgame::runOnGameThread([] { simgame::options::setBrokenLink(simgame::options::BrokenLink::record); });
  EXPECT_EQ(orangePixelsInGaugeCorner(), 0) << "drawn without the options record";
}

}  // namespace
