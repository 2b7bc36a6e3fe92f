// Each item of the menu with the game's pointer chains cut, one link at a
// time, while its page is open and while its per-frame work runs: the game
// keeps running, nothing is written into the records the game let go of, the
// page says so (or the item draws nothing), and once the link is back the
// item works on the game's records again.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "camera_page.h"
#include "car_page.h"
#include "dashboard.h"
#include "daylight.h"
#include "game_memory.h"
#include "game_options.h"
#include "hud_fixture.h"
#include "joystick.h"
#include "lighting_page.h"

namespace {

//-----------------------------------------------------------------------------
// Game bytes: named regions of the game's records, compared before and after
//-----------------------------------------------------------------------------

struct Region {
  const char* name;
  const void* start;
  std::size_t size;
};
template <typename T>
Region regionOf(const char* name, const T& record) {
  return {name, &record, sizeof record};
}

using Bytes = std::vector<std::vector<std::uint8_t>>;

// Call on the game thread.
Bytes bytesOf(const std::vector<Region>& regions) {
  Bytes bytes;
  for (const Region& r : regions) {
    const auto* p = static_cast<const std::uint8_t*>(r.start);
    bytes.emplace_back(p, p + r.size);
  }
  return bytes;
}

// The names of the regions whose bytes differ; empty when none does.
std::string changedRegions(const std::vector<Region>& regions, const Bytes& before, const Bytes& after) {
  std::string changed;
  for (std::size_t i = 0; i < regions.size(); ++i)
    if (before[i] != after[i]) changed += std::string(changed.empty() ? "" : ", ") + regions[i].name;
  return changed;
}

// The game runs on: frames keep being presented.
void expectGameRuns(const std::string& where) {
  const std::uint64_t frames = simgame::frameCount();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::frameCount() >= frames + 5; })) << where;
  EXPECT_TRUE(simgame::running()) << where;
}

//-----------------------------------------------------------------------------
// Car configurator: the car at 0x9383B0
//-----------------------------------------------------------------------------

using carpage::CarPageTest;

TEST_F(CarPageTest, WithoutItsCarThePageFallsBackAndAutoUpdateWritesNothingUntilTheCarIsBack) {
  openPage();
  click("Auto Update");
  const std::uint32_t applied = simgame::car::tuningApplyCallCount();
  ASSERT_TRUE(simgame::waitUntil([&] { return simgame::car::tuningApplyCallCount() > applied; }))
      << "\"Auto Update\" applies nothing";

  simgame::memory::CarRecord* record = simgame::car::raceCar();
  const std::vector<Region> regions = {regionOf("the car record", *record)};
  Bytes before;
  std::uint32_t sourceCalls = 0, applyCalls = 0;
  simgame::runOnGameThread([&] {
    simgame::memory::at<simgame::memory::CarRecord*>(0x9383B0) = nullptr;
    before = bytesOf(regions);
  });
  sourceCalls = simgame::car::tuningSourceCallCount();
  applyCalls = simgame::car::tuningApplyCallCount();

  EXPECT_TRUE(simgame::waitUntil([&] { return drawn(carpage::pageButton); })) << "the list did not come back";
  click(carpage::pageButton);  // the player tries again without a car
  e2e::letFramesRun(10);
  EXPECT_FALSE(state().activeMenuItemSet) << "the page stayed open without a car";
  EXPECT_FALSE(drawn("Mass"));
  Bytes after;
  simgame::runOnGameThread([&] { after = bytesOf(regions); });
  EXPECT_EQ(changedRegions(regions, before, after), "");
  EXPECT_EQ(simgame::car::tuningSourceCallCount(), sourceCalls) << "the tuning was applied without a car";
  EXPECT_EQ(simgame::car::tuningApplyCallCount(), applyCalls) << "the tuning was applied without a car";
  expectGameRuns("without a car");

  simgame::car::startRace();
  click(carpage::pageButton);
  ASSERT_TRUE(waitForItem("Mass")) << "the page did not come back with the car";
  const std::uint32_t appliedAgain = simgame::car::tuningApplyCallCount();
  EXPECT_TRUE(simgame::waitUntil([&] { return simgame::car::tuningApplyCallCount() > appliedAgain; }))
      << "\"Auto Update\" did not resume";
  setSlider("Mass", "1234");
  EXPECT_EQ(car().mass, 1234.0f) << "the slider does not reach the new car";
}

//-----------------------------------------------------------------------------
// Camera editor: the camera index and the CameraInfo record
//-----------------------------------------------------------------------------

using camerapage::CameraPageTest;
using camerapage::setCarSpeed;
namespace cameras = simgame::cameras;
namespace joystick = simgame::joystick;

constexpr const char* cameraAIMissing = "CameraAI not yet initialized by the game.";
constexpr const char* cameraInfoMissing = "No active CameraInfo was found.";

// Everything the camera editor could write: the camera records, the camera
// index, the nitrous widening and the patched game code.
std::vector<Region> cameraRegions() {
  static char names[cameras::cameraCount][16];
  std::vector<Region> regions;
  for (int i = 0; i < cameras::cameraCount; ++i) {
    std::snprintf(names[i], sizeof names[i], "camera %d", i);
    regions.push_back(regionOf(names[i], cameras::record(i)));
  }
  regions.push_back(regionOf("the options record", simgame::options::record()));
  regions.push_back({"the nitrous widening", reinterpret_cast<const void*>(camerapage::nitrousWideningAddress), 2});
  regions.push_back({"the patched code", reinterpret_cast<const void*>(camerapage::patchAddress), 4});
  return regions;
}

TEST_F(CameraPageTest, ACutChainStopsTheEffectsWritingOnThePageAndBehindTheMenuAndTheyResume) {
  openPage();
  setCarSpeed(50.0f);
  click("Speed FOV");
  click("Controller View");
  joystick::setState(65535, 50000, 0x200);
  ASSERT_TRUE(simgame::waitUntil([] { return camerapage::patchBytes() == camerapage::patchOn; }))
      << "the controller view does not run";

  using OptionsLink = simgame::options::BrokenLink;
  using CameraLink = cameras::BrokenLink;
  const auto optionsLink = [](OptionsLink link) { simgame::options::setBrokenLink(link); };
  struct Case {
    const char* link;
    OptionsLink options;
    CameraLink camera;
    const char* redText;
  };
  const Case cases[] = {
      {"index root at 0x91CF90", OptionsLink::root, CameraLink::none, cameraAIMissing},
      {"index record at +0x10", OptionsLink::record, CameraLink::none, cameraAIMissing},
      {"CameraInfo root at 0x919774", OptionsLink::none, CameraLink::director, cameraInfoMissing},
      {"CameraInfo link at +0x7C", OptionsLink::none, CameraLink::view, cameraInfoMissing},
      {"CameraInfo link at +0x108", OptionsLink::none, CameraLink::camera, cameraInfoMissing},
      {"index root and CameraInfo +0x108 at once", OptionsLink::root, CameraLink::camera, cameraAIMissing},
  };
  const std::vector<Region> regions = cameraRegions();
  for (const bool pageOpen : {true, false}) {
    if (!pageOpen) {
      pressKey(VK_INSERT);
      ASSERT_FALSE(state().isMainWindowVisible) << "the menu did not hide";
    }
    for (const Case& c : cases) {
      const std::string where = std::string(c.link) + (pageOpen ? ", page open" : ", menu hidden");
      // The page puts back what the effects displaced while only the index is
      // missing and the record is still the game's; after that nothing may
      // be written. Otherwise nothing may be written from the cut on.
      const bool putsBack = pageOpen && c.options != OptionsLink::none && c.camera == CameraLink::none;
      Bytes before;
      simgame::runBeforeNextFrame([&] {
        optionsLink(c.options);
        cameras::setBrokenLink(c.camera);
        before = bytesOf(regions);
      });
      // Whichever link is cut, the effects stop, and the game's code gets its
      // own bytes back at once: button 10 no longer reaches it.
      std::memcpy(before.back().data(), &camerapage::patchOff, sizeof camerapage::patchOff);
      if (pageOpen) {
        EXPECT_TRUE(simgame::waitUntil([&] { return textShown(c.redText); })) << where << ":\n" << frameText();
      }
      if (putsBack) simgame::runOnGameThread([&] { before = bytesOf(regions); });
      if (pageOpen) {
        EXPECT_FALSE(drawn("##CameraStiffness")) << where;
        EXPECT_FALSE(drawn("Save Preset")) << where;
      }
      // Speed, stick and button 10 move on: effects still at work would
      // follow them.
      // Each state stands for a whole frame.
      for (int i = 0; i < 8; ++i) {
        simgame::runBeforeNextFrame([&] {
          setCarSpeed(20.0f + 7.0f * float(i));
          joystick::setState(i % 2 ? 65535 : 0, 40000 + 2000 * std::uint32_t(i), i % 2 ? 0 : 0x200);
        });
      }
      Bytes after;
      simgame::runOnGameThread([&] { after = bytesOf(regions); });
      EXPECT_EQ(changedRegions(regions, before, after), "") << where << ": written while the chain was cut";
      expectGameRuns(where);

      simgame::runOnGameThread([&] {
        optionsLink(OptionsLink::none);
        cameras::setBrokenLink(CameraLink::none);
      });
      if (pageOpen) {
        EXPECT_TRUE(simgame::waitUntil([&] { return drawn("Save Preset"); })) << where << ": no page";
        EXPECT_EQ(nameLine(), std::string("Camera Name: ") + cameras::startValues(cameraIndex()).title) << where;
      }
      // The speed FOV follows the speed again, on the camera's own FOV: 180
      // km/h adds half of its scale of 20, 90 km/h a quarter. An extra taken
      // for the camera's own value at the cut would show here.
      {
        const float base = cameras::startValues(cameraIndex()).fieldOfView[0];
        float fov = 0.0f;
        const auto fovIs = [&](float expected) {
          return simgame::waitUntil([&] {
            fov = cameras::current()->fieldOfView[0];
            return std::fabs(fov - expected) < 1e-3f;
          });
        };
        setCarSpeed(50.0f);
        EXPECT_TRUE(fovIs(base + 10.0f)) << where << ": FOV " << fov << " at 180 km/h, camera's own " << base;
        setCarSpeed(25.0f);
        EXPECT_TRUE(fovIs(base + 5.0f)) << where << ": FOV " << fov << " at 90 km/h, camera's own " << base;
      }
      joystick::setState(65535, 50000, 0x200);
      EXPECT_TRUE(simgame::waitUntil([] { return camerapage::patchBytes() == camerapage::patchOn; }))
          << where << ": the controller view did not resume";
    }
  }
}

//-----------------------------------------------------------------------------
// Custom HUD: engine, speed unit and gauge flag, nitrous
//-----------------------------------------------------------------------------

using hudtest::HudTest;
using simgame::dashboard::EngineLink;
using simgame::dashboard::NitrousLink;

std::uint32_t rgbOfColour(const ProbeHud& hud, hudtest::Colour which) {
  const float* c = hud.colours[which];
  return hudtest::rgbOf(hudtest::Rgba{int(c[0] * 255 + 0.5f), int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f), 255});
}

TEST_F(HudTest, ACutChainLeavesOutWhatItFeedsWhileThePageIsOpenAndItAllComesBack) {
  startHud(1280);
  click("Custom HUD");
  ASSERT_TRUE(waitForItem("Enabled")) << "the HUD's page did not open";
  click("Enabled");
  moveHudWindow(700, 150);  // it first appears over the menu
  const ProbeHud colours = hudtest::distinctHud();
  setHud(colours);
  setEngine(5000, 900, 7000);
  setNitrous(1.0f);
  ASSERT_TRUE(waitForItem("Let game draw gauges too"));

  using OptionsLink = simgame::options::BrokenLink;
  struct Case {
    const char* link;
    EngineLink engine;
    OptionsLink options;
    NitrousLink nitrous;
    bool hudDrawn;       // an engine to show
    const char* unit;    // the speed unit shown
    bool nitrousDrawn;   // the nitrous bar
    bool gaugeFlagShown; // "Let game draw gauges too"
  };
  const Case cases[] = {
      {"engine root at 0x9142D0", EngineLink::rootNull, OptionsLink::none, NitrousLink::linked, false, "", false, true},
      {"engine slot +0x20 null", EngineLink::slotEmpty, OptionsLink::none, NitrousLink::linked, false, "", false, true},
      {"engine slot +0x20 freed", EngineLink::slotFreed, OptionsLink::none, NitrousLink::linked, false, "", false,
       true},
      {"options root at 0x91CF90", EngineLink::linked, OptionsLink::root, NitrousLink::linked, true, "MPS", true, false},
      {"options record at +0x10", EngineLink::linked, OptionsLink::record, NitrousLink::linked, true, "MPS", true,
       false},
      {"nitrous root at 0x913E80", EngineLink::linked, OptionsLink::none, NitrousLink::rootNull, true, "KMH", false,
       true},
      {"nitrous holder at +0x08", EngineLink::linked, OptionsLink::none, NitrousLink::holderNull, true, "KMH", false,
       true},
      {"nitrous tank at +0x60", EngineLink::linked, OptionsLink::none, NitrousLink::tankNull, true, "KMH", false, true},
  };
  const std::vector<Region> regions = {
      regionOf("the options record", simgame::options::record()),
      regionOf("the options holder", simgame::options::holder()),
      regionOf("the engine", simgame::dashboard::engine()),
      regionOf("the racer slot", simgame::dashboard::racerSlot()),
      regionOf("the nitrous tank", simgame::dashboard::nitrous()),
  };
  const std::uint32_t nitrousColour = rgbOfColour(colours, hudtest::nitrousForeground);
  const std::uint32_t unitColour = rgbOfColour(colours, hudtest::unitText);
  const auto link = [](EngineLink engine, OptionsLink options, NitrousLink nitrous) {
    simgame::dashboard::setEngineLink(engine);
    simgame::options::setBrokenLink(options);
    simgame::dashboard::setNitrousLink(nitrous);
  };
  for (const Case& c : cases) {
    Bytes before;
    simgame::runOnGameThread([&] {
      link(c.engine, c.options, c.nitrous);
      before = bytesOf(regions);
    });
    const auto vertices = hudVertices();
    EXPECT_EQ(vertices.has_value(), c.hudDrawn) << c.link;
    if (vertices && c.hudDrawn) {
      EXPECT_EQ(textIn(*vertices, unitColour, 3), c.unit) << c.link;
      EXPECT_EQ(!hudtest::withRgb(*vertices, nitrousColour).empty(), c.nitrousDrawn) << c.link;
    }
    EXPECT_EQ(findItem("Let game draw gauges too").has_value(), c.gaugeFlagShown) << c.link;
    EXPECT_TRUE(findItem("Draw gradients")) << c.link << ": the rest of the page is gone";
    e2e::letFramesRun(10);
    Bytes after;
    simgame::runOnGameThread([&] { after = bytesOf(regions); });
    EXPECT_EQ(changedRegions(regions, before, after), "") << c.link << ": written while the chain was cut";
    expectGameRuns(c.link);

    simgame::runOnGameThread([&] { link(EngineLink::linked, OptionsLink::none, NitrousLink::linked); });
    const auto again = hudVertices();
    ASSERT_TRUE(again) << c.link << ": the HUD did not come back";
    EXPECT_EQ(textIn(*again, unitColour, 3), "KMH") << c.link;
    EXPECT_FALSE(hudtest::withRgb(*again, nitrousColour).empty()) << c.link << ": no nitrous bar";
    EXPECT_TRUE(findItem("Let game draw gauges too")) << c.link;
  }
  click("Let game draw gauges too");
  EXPECT_EQ(simgame::options::record().ownGaugesOn, 1) << "the flag does not reach the game's record";
}

//-----------------------------------------------------------------------------
// Time of day and lighting editor: the clock and the lighting table
//-----------------------------------------------------------------------------

using lightingpage::LightingPageTest;
namespace daylight = simgame::daylight;

constexpr const char* lightingIssue = "There was an issue setting up the lighting info.";
// The slot of the record the page starts on: the last of the two slots that
// name the set the world loads with.
constexpr int startSlot = 5;
// A slot whose record the page does not show.
constexpr int otherSlot = 0;

// Everything the editor could write: the clock, every set and its values,
// the table's slots (read on the game thread).
std::vector<Region> lightingRegions() {
  static char names[2 * daylight::setCount][24];
  std::vector<Region> regions = {regionOf("the clock", daylight::clock())};
  for (int s = 0; s < daylight::setCount; ++s) {
    std::snprintf(names[2 * s], sizeof names[0], "set %d", s);
    regions.push_back(regionOf(names[2 * s], daylight::set(s)));
    if (const auto* values = daylight::set(s).values) {
      std::snprintf(names[2 * s + 1], sizeof names[0], "values of set %d", s);
      regions.push_back(regionOf(names[2 * s + 1], *values));
    }
  }
  return regions;
}

TEST_F(LightingPageTest, ACutChainOrAMissingRecordShowsTheIssueWritesNothingAndThePageComesBack) {
  openLightingPage();
  stopClock();
  ASSERT_TRUE(drawn("##FogDistanceScale"));
  using daylight::CutLink;
  struct Case {
    const char* link;
    CutLink cut;
    int emptySlot;        // -1: none
    bool clockRowsShown;  // the clock's own object is still there
  };
  const Case cases[] = {
      {"clock pointer at 0x9B392C", CutLink::clock, -1, false},
      {"world at clock +0xEC", CutLink::world, -1, true},
      {"lighting bank at world +0x14", CutLink::bank, -1, true},
      {"slots at bank +0x1C", CutLink::slots, -1, true},
      {"the shown record's slot", CutLink::none, startSlot, true},
  };
  const std::vector<Region> regions = lightingRegions();
  for (const Case& c : cases) {
    Bytes before;
    simgame::runOnGameThread([&] {
      daylight::cutLink(c.cut);
      if (c.emptySlot >= 0) daylight::setSlotEmpty(c.emptySlot, true);
      // A rate that the page's float round trip would change: a page still
      // writing the clock back shows.
      daylight::clock().clockRate = 16777217;
      before = bytesOf(regions);
    });
    EXPECT_TRUE(simgame::waitUntil([&] { return frameText().find(lightingIssue) != std::string::npos; }))
        << c.link << ":\n" << frameText();
    EXPECT_FALSE(drawn("##FogDistanceScale")) << c.link;
    EXPECT_FALSE(drawn("Set active")) << c.link;
    EXPECT_EQ(drawn("##ToDValue"), c.clockRowsShown) << c.link;
    e2e::letFramesRun(5);
    Bytes after;
    simgame::runOnGameThread([&] {
      after = bytesOf(regions);
      daylight::clock().clockRate = 0;
    });
    // With the clock there, the game moves it on at its rate: that object
    // is still the game's, and its region changes by the game's own hand.
    std::vector<Region> compared = regions;
    if (c.clockRowsShown) {
      compared.erase(compared.begin());
      before.erase(before.begin());
      after.erase(after.begin());
    }
    EXPECT_EQ(changedRegions(compared, before, after), "") << c.link << ": written while the chain was cut";
    expectGameRuns(c.link);

    simgame::runOnGameThread([&] {
      daylight::cutLink(CutLink::none);
      if (c.emptySlot >= 0) daylight::setSlotEmpty(c.emptySlot, false);
    });
    EXPECT_TRUE(simgame::waitUntil([&] { return drawn("##FogDistanceScale") && drawn("Set active"); }))
        << c.link << ": the page did not come back";
    setSlider("##FogDistanceScale", "321");
    EXPECT_EQ(lightingpage::lightingOf(lightingpage::gameRecord(daylight::startSet)).block[80 / 4], 321.0f)
        << c.link << ": the page does not edit the game's record again";
  }
}

// The chooser may offer an entry whose record the game has emptied: chosen,
// it shows the issue and nothing of the record until the record is back, and
// the chooser stays for another lighting.
TEST_F(LightingPageTest, ChoosingALightingWhoseRecordTheGameEmptiedShowsTheIssueUntilItIsBack) {
  openLightingPage();
  stopClock();
  const int emptied = otherSlot;
  const int set = daylight::slots[emptied].set;
  const auto chooseEmptied = [&] {
    chooseLighting(lightingpage::keyName(daylight::slots[emptied].key));
    EXPECT_TRUE(simgame::waitUntil([&] { return frameText().find(lightingIssue) != std::string::npos; }))
        << frameText();
    EXPECT_FALSE(drawn("##FogDistanceScale"));
    EXPECT_FALSE(drawn("Set active"));
    EXPECT_TRUE(lightingChooser()) << "no chooser beside the issue";
  };
  simgame::runOnGameThread([&] { daylight::setSlotEmpty(emptied, true); });
  chooseEmptied();
  expectGameRuns("an emptied lighting chosen");

  // Another lighting chosen meanwhile is shown and edited as ever.
  chooseLighting(lightingpage::keyName(daylight::slots[startSlot].key));
  ASSERT_TRUE(simgame::waitUntil([&] { return drawn("##FogDistanceScale") && drawn("Set active"); }))
      << "the other lighting is not shown";
  setSlider("##FogDistanceScale", "123");
  EXPECT_EQ(lightingpage::lightingOf(lightingpage::gameRecord(daylight::slots[startSlot].set)).block[80 / 4], 123.0f);
  chooseEmptied();

  simgame::runOnGameThread([&] { daylight::setSlotEmpty(emptied, false); });
  ASSERT_TRUE(simgame::waitUntil([&] { return drawn("##FogDistanceScale") && drawn("Set active"); }))
      << "the page did not come back";
  setSlider("##FogDistanceScale", "321");
  EXPECT_EQ(lightingpage::lightingOf(lightingpage::gameRecord(set)).block[80 / 4], 321.0f)
      << "the page does not edit the chosen record";
}

TEST_F(LightingPageTest, ARecordMissingFromTheTableIsLeftAloneByOverrideAndRestore) {
  openLightingPage();
  stopClock();
  const int otherSet = daylight::slots[otherSlot].set;
  std::vector<Region> regions = {regionOf("the record of the emptied slot", daylight::set(otherSet)),
                                 regionOf("its values", *daylight::set(otherSet).values)};
  Bytes before;
  simgame::runOnGameThread([&] {
    daylight::setSlotEmpty(otherSlot, true);
    before = bytesOf(regions);
  });
  e2e::letFramesRun(3);  // the page keeps the record it shows
  EXPECT_TRUE(drawn("##FogDistanceScale")) << "the shown record is still the game's";
  click("Override all and save");
  click("Restore all to defaults");
  expectGameRuns("override and restore with a slot emptied");
  Bytes after;
  simgame::runOnGameThread([&] { after = bytesOf(regions); });
  EXPECT_EQ(changedRegions(regions, before, after), "");

  // Back in its slot the record takes part again.
  simgame::runOnGameThread([&] {
    daylight::setSlotEmpty(otherSlot, false);
    daylight::set(otherSet).inLightScatter = 77.0f;
  });
  click("Restore all to defaults");
  EXPECT_EQ(lightingpage::gameRecord(otherSet).fogInLightScatter, daylight::atLoad(otherSet).inLightScatter);
}

TEST_F(LightingPageTest, ARecordNotYetMadeWhenTheTableIsFoundIsWaitedFor) {
  simgame::Options options;
  options.pluginFolder = e2e::pluginFolder("test");
  options.worldLoadDelayMs = 2500;
  startGame(options, e2e::settingsDocument(false));
  bool loadedEarly = true;
  simgame::runOnGameThread([&] {
    daylight::setSlotEmpty(2, true);
    loadedEarly = simgame::memory::at<std::uintptr_t>(simgame::memory::dayClockPointer) != 0;
  });
  ASSERT_FALSE(loadedEarly) << "the world loaded before the slot was emptied";
  waitForAddOn();
  ASSERT_TRUE(simgame::waitUntil([] { return daylight::worldLoaded(); }, 10000));
  e2e::letFramesRun(30);  // the item does not set itself up
  expectGameRuns("the table scanned with a slot emptied");
  EXPECT_FALSE(drawn(lightingpage::pageButton)) << "the item set itself up without the slot's record";

  simgame::runOnGameThread([] { daylight::setSlotEmpty(2, false); });
  ASSERT_TRUE(waitForItem(lightingpage::pageButton, 5000)) << "no button once the record is there";
  click(lightingpage::pageButton);
  ASSERT_TRUE(waitForItem("Set active"));
  std::vector<std::string> expected;
  for (const auto& slot : daylight::slots)
    if (slot.key != 0) expected.push_back(lightingpage::keyName(slot.key));
  EXPECT_EQ(chooserNames(), expected);
}

}  // namespace
