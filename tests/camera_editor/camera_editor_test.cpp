// The camera editor played through the menu in the simulated game: the
// current camera record, the nitrous widening, the patched game code, the
// virtual controller's calls and the settings file are what the player's
// clicks and the stick must change.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "camera_page.h"
#include "game_options.h"
#include "joystick.h"

namespace {

using camerapage::CameraPageTest;
using camerapage::nitrousWidening;
using camerapage::pageButton;
using camerapage::pairOf;
using camerapage::patchBytes;
using camerapage::patchOff;
using camerapage::patchOn;
using camerapage::setCarSpeed;
using simgame::memory::ChaseCameraRecord;
namespace cameras = simgame::cameras;
namespace joystick = simgame::joystick;

// The four texts below are matched against what the page draws, so they must stay letter for
// letter the page's own. The test of broken chains also tells its two kinds of failure apart by
// which of the first two constants a case points at.
constexpr const char* cameraAIMissing = "CameraAI not yet initialized by the game.";
constexpr const char* cameraInfoMissing = "No active CameraInfo was found.";
constexpr const char* controllerViewNote =
    "Cannot change horizontal angle or distance while 'Controller View' is enabled!";
constexpr const char* speedFOVNote = "Cannot change FOV while 'Speed FOV' is enabled!";
// An absolute margin for values that the test works out with float arithmetic of its own. Values
// that must be put back or stored unchanged are compared with EXPECT_EQ instead, where no rounding
// is allowed.
constexpr float tolerance = 1e-4f;

// Takes the name from the start values, whose title must not be null because std::string cannot be
// built from a null pointer. Tests that rename a camera compare with the literal new name instead.
std::string nameOf(int index) { return cameras::startValues(index).title; }

// Every byte the editor could write: the camera records, the nitrous
// widening and the patched code.
struct GameBytes {
  // The records in index order, then two bytes of nitrous widening, then four of patched code.
  // Both sides of a comparison are built in this order, so equal vectors mean equal memory.
  std::vector<std::uint8_t> bytes;
  bool operator==(const GameBytes& other) const { return bytes == other.bytes; }
};
GameBytes gameBytes() {
  GameBytes g;
  // All the copying happens in one call on the game thread, so the pieces belong to the same
  // moment and no frame runs between two records. The lambda fills g by reference, so g is
  // complete only once this call has returned.
  simgame::runOnGameThread([&] {
    for (int i = 0; i < cameras::cameraCount; ++i) {
      const auto* record = reinterpret_cast<const std::uint8_t*>(&cameras::record(i));
      g.bytes.insert(g.bytes.end(), record, record + sizeof(ChaseCameraRecord));
    }
    const std::int16_t nitrous = nitrousWidening();
    const std::uint32_t patch = patchBytes();
    g.bytes.insert(g.bytes.end(), reinterpret_cast<const std::uint8_t*>(&nitrous),
                   reinterpret_cast<const std::uint8_t*>(&nitrous) + 2);
    g.bytes.insert(g.bytes.end(), reinterpret_cast<const std::uint8_t*>(&patch),
                   reinterpret_cast<const std::uint8_t*>(&patch) + 4);
  });
  return g;
}

DWORD protectionAt(std::uintptr_t address) {
  // Starts zeroed, so a query that fills nothing in gives 0, which the tests cannot mistake for
  // PAGE_READONLY.
  MEMORY_BASIC_INFORMATION info = {};
  VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info);
  return info.Protect;
}

//-----------------------------------------------------------------------------
// The page and the game's camera
//-----------------------------------------------------------------------------

TEST_F(CameraPageTest, ABrokenChainShowsItsRedTextWritesNothingAndThePageComesBack) {
  openPage();
  // The player's own edit: no failure path may undo it.
  setSlider("##CameraDistance", "-12.5");
  // Stops here if the edit never arrived: the later checks for -12.5 would otherwise say nothing
  // about undoing it.
  ASSERT_EQ(camera(0).followDistance[0], -12.5f);

  using simgame::options::BrokenLink;
  using CameraLink = cameras::BrokenLink;
  // One link of the two pointer chains, the switch that breaks or mends it, and the text the page
  // must show meanwhile. The link's name only serves the failure messages.
  struct Case {
    const char* link;
    void (*setBroken)(bool broken);
    const char* redText;
  };
  const Case cases[] = {
      {"root at 0x91CF90", [](bool b) { simgame::options::setBrokenLink(b ? BrokenLink::root : BrokenLink::none); },
       cameraAIMissing},
      {"record at +0x10", [](bool b) { simgame::options::setBrokenLink(b ? BrokenLink::record : BrokenLink::none); },
       cameraAIMissing},
      {"root at 0x919774", [](bool b) { cameras::setBrokenLink(b ? CameraLink::director : CameraLink::none); },
       cameraInfoMissing},
      {"link at +0x7C", [](bool b) { cameras::setBrokenLink(b ? CameraLink::view : CameraLink::none); },
       cameraInfoMissing},
      {"link at +0x108", [](bool b) { cameras::setBrokenLink(b ? CameraLink::camera : CameraLink::none); },
       cameraInfoMissing},
  };
  for (const Case& c : cases) {
    // Compares the pointers, not the letters. That works because the table stores these very
    // constants; a case with its own copy of the text would be taken for a CameraAI failure.
    const bool cameraInfoBroken = c.redText == cameraInfoMissing;
    // One link is broken at a time and mended at the end of the round, so each red text can be put
    // down to its own link. From camera 0, the three CameraInfo cases move on to cameras 1, 2 and
    // 3.
    simgame::runOnGameThread([&] { c.setBroken(true); });
    // The record is looked up when the camera changes: the game picks the next one.
    if (cameraInfoBroken) selectCamera(cameraIndex() + 1);
    EXPECT_TRUE(simgame::waitUntil([&] { return textShown(c.redText); })) << c.link << ":\n" << frameText();
    EXPECT_FALSE(drawn("##CameraStiffness")) << c.link;
    EXPECT_FALSE(drawn("Save Preset")) << c.link;
    // The index slider tells the two failures apart: it stays when only the CameraInfo is missing,
    // so the player can still change cameras, and goes when the CameraAI chain is broken.
    EXPECT_EQ(drawn("##CameraIndex"), cameraInfoBroken) << c.link;

    // Taken only after the red text is up, so anything the page does on noticing the failure is
    // already in the snapshot. The ten frames that follow must then leave every one of these bytes
    // as it is.
    const GameBytes broken = gameBytes();
    e2e::letFramesRun(10);
    EXPECT_TRUE(gameBytes() == broken) << c.link << ": game memory written while the chain was broken";
    EXPECT_EQ(camera(0).followDistance[0], -12.5f) << c.link << ": the player's edit was undone";

    // Mending the link must be enough: the page has to return without another camera change, under
    // the name of the camera that is current now.
    simgame::runOnGameThread([&] { c.setBroken(false); });
    EXPECT_TRUE(simgame::waitUntil([&] { return drawn("##CameraStiffness"); })) << c.link << ": no page";
    EXPECT_EQ(nameLine(), "Camera Name: " + nameOf(cameraIndex())) << c.link;
  }
}

// Each effect runs on a camera of its own while the player edits a value the effect does not
// drive. Then the chain breaks: the driven values must return to their start, the edit must stay,
// and a comparison of the whole record catches a write to anything else.
TEST_F(CameraPageTest, WithAnEffectOnABrokenChainPutsBackOnlyWhatTheEffectDisplaced) {
  using camerapage::Pair;
  openPage();
  setCarSpeed(100.0f);  // 360 km/h: the speed FOV adds its whole scale
  // Both axes at their upper end with button 10 held, so the controller view moves angle and
  // distance and patches the code. With only the speed FOV ticked this state must have no effect.
  joystick::setState(65535, 65535, 0x200);
  struct Case {
    const char* effect;
    // The speed FOV drives a single value, so its row names the same pair twice and the second
    // check merely repeats the first.
    Pair displaced1, displaced2;  // what the effect drives
    const char* editSlider;       // what the player sets by hand after ticking it
    Pair edited;
  };
  const Case cases[] = {
      {"Controller View", camerapage::angle, camerapage::lag, "##CameraFOV", camerapage::fov},
      {"Speed FOV", camerapage::fov, camerapage::fov, "##CameraHorizontalAngle", camerapage::angle},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Cameras 1 and 2 in turn. Neither was touched before, so the start values are a true picture
    // of the record before the effect.
    selectCamera(++index);
    ChaseCameraRecord expected = cameras::startValues(index);
    click(c.effect);
    setSlider(c.editSlider, "42.5");
    // The effect must be seen to have moved its value before the chain is broken. Without this
    // wait an unmoved record would pass as one that was put back.
    ASSERT_TRUE(simgame::waitUntil([&] { return pairOf(camera(index), c.displaced1)[0] != pairOf(expected, c.displaced1)[0]; }))
        << c.effect << " moved nothing";

    simgame::runOnGameThread([] { simgame::options::setBrokenLink(simgame::options::BrokenLink::root); });
    ASSERT_TRUE(simgame::waitUntil([&] { return textShown(cameraAIMissing); })) << c.effect;
    // The edit is the one difference allowed from the start values; the memcmp below relies on
    // expected holding exactly that.
    pairOf(expected, c.edited)[0] = 42.5f;
    EXPECT_EQ(pairOf(camera(index), c.displaced1)[0], pairOf(expected, c.displaced1)[0]) << c.effect << ": not put back";
    EXPECT_EQ(pairOf(camera(index), c.displaced2)[0], pairOf(expected, c.displaced2)[0]) << c.effect << ": not put back";
    EXPECT_EQ(pairOf(camera(index), c.edited)[0], 42.5f) << c.effect << ": the player's edit was undone";
    EXPECT_EQ(patchBytes(), patchOff) << c.effect;
    EXPECT_EQ(std::memcmp(&camera(index), &expected, sizeof expected), 0) << c.effect << ": other bytes changed";

    simgame::runOnGameThread([] { simgame::options::setBrokenLink(simgame::options::BrokenLink::none); });
    ASSERT_TRUE(waitForItem("Save Preset"));
    // The click toggles, so it must wait for the page to be back, and it leaves the next case with
    // only its own effect running.
    click(c.effect);  // off again
  }
}

TEST_F(CameraPageTest, ATypedCameraIndexIsTruncatedAndThePageFollowsTheNewRecord) {
  openPage();
  EXPECT_EQ(nameLine(), "Camera Name: " + nameOf(0));
  struct Case {
    const char* typed;
    int index;
  };
  // Typed beyond the slider's 0 to 6, the index is held to it.
  const Case cases[] = {{"3.7", 3}, {"5.999", 5}, {"0.5", 0}, {"2", 2}, {"9", 6}, {"-1", 0}};
  // The stiffness each camera should hold by now, edits of earlier cases included. Camera 0 is
  // visited twice: the first visit shows its start value, the second expects the 0.1 typed in the
  // first, shown as "{ 0.100 }".
  float stiffness[cameras::cameraCount];
  for (int i = 0; i < cameras::cameraCount; ++i) stiffness[i] = cameras::startValues(i).springStiffness[0];
  for (const Case& c : cases) {
    setSlider("##CameraIndex", c.typed);
    EXPECT_EQ(cameraIndex(), c.index) << c.typed;
    EXPECT_TRUE(simgame::waitUntil([&] { return nameLine() == "Camera Name: " + nameOf(c.index); }))
        << c.typed << ": " << nameLine();
    char shown[32];
    std::snprintf(shown, sizeof shown, "{ %.3f }", stiffness[c.index]);
    EXPECT_TRUE(textShown(shown)) << c.typed << ": the Stiffness slider does not show the new camera's value";

    // The sliders now write into the new record, and only there.
    const std::string typed = "0." + std::to_string(c.index + 1);
    setSlider("##CameraStiffness", typed);
    // Parsed from the same text that was typed, so that the expected float is the nearest one to
    // it and the comparison can be exact.
    stiffness[c.index] = std::strtof(typed.c_str(), nullptr);
    for (int i = 0; i < cameras::cameraCount; ++i)
      EXPECT_EQ(camera(i).springStiffness[0], stiffness[i]) << c.typed << ": camera " << i;
  }
}

TEST_F(CameraPageTest, EachSliderWritesItsFieldAndCopyingFillsTheAdvancedCounterparts) {
  openPage();
  EXPECT_FALSE(drawn("##CameraStiffness_1")) << "advanced rows before they were asked for";
  EXPECT_FALSE(drawn("Copy values to their advanced counterparts"));
  click("Advanced options");
  ASSERT_TRUE(waitForItem("##CameraLateOffset_1"));
  for (const char* label : {"STIFFNESS[1]", "ANGLE[1]", "LAG[1]", "FOV[1]", "HEIGHT[1]", "LATEOFFSET[1]"})
    EXPECT_TRUE(textShown(label)) << label;

  using namespace camerapage;
  struct Case {
    const char* slider;
    Pair pair;
    int element;
    const char* typed;
    float value;
  };
  // The rows run in order on one camera, and the last two type again into sliders used above:
  // FOV[0] goes from 95.5 to the limit 135, HEIGHT[1] from 3.75 to 0. The numbers all have an
  // exact float form, so no margin is needed.
  const Case cases[] = {
      {"##CameraStiffness", stiffness, 0, "0.125", 0.125f},
      {"##CameraStiffness_1", stiffness, 1, "0.875", 0.875f},
      {"##CameraHorizontalAngle", angle, 0, "-12.5", -12.5f},
      {"##CameraHorizontalAngle_1", angle, 1, "33.25", 33.25f},
      {"##CameraDistance", lag, 0, "-40.5", -40.5f},
      {"##CameraDistance_1", lag, 1, "75.75", 75.75f},
      {"##CameraFOV", fov, 0, "95.5", 95.5f},
      {"##CameraFOV_1", fov, 1, "30.25", 30.25f},
      {"##CameraHeight", height, 0, "12.5", 12.5f},
      {"##CameraHeight_1", height, 1, "3.75", 3.75f},
      {"##CameraLateOffset", lateOffset, 0, "-45.5", -45.5f},
      {"##CameraLateOffset_1", lateOffset, 1, "60.125", 60.125f},
      // Typed beyond the slider's range: held to it.
      {"##CameraFOV", fov, 0, "200", 135.0f},
      {"##CameraHeight_1", height, 1, "-5", 0.0f},
  };
  // Grows with each row, so the comparison of the whole record after the loop also catches a
  // slider that wrote a neighbouring field as well as its own.
  ChaseCameraRecord expected = cameras::startValues(0);
  for (const Case& c : cases) {
    setSlider(c.slider, c.typed);
    pairOf(expected, c.pair)[c.element] = c.value;
    EXPECT_EQ(pairOf(camera(0), c.pair)[c.element], c.value) << c.slider;
  }
  // The flags: camera 0 starts not tilting, selectable, both [1] off.
  click("Tilting");
  click("SELECTABLE[1]");
  click("Selectable");
  expected.rollsWithCar[0] = 1;
  expected.playerCanPick[1] = 1;
  expected.playerCanPick[0] = 0;
  EXPECT_EQ(std::memcmp(&camera(0), &expected, sizeof expected), 0) << "a control wrote the wrong bytes";

  // Copying goes from [0] to [1] in all six pairs and both flags. The steps above left the two
  // sides different, for example FOV 135 against 30.25 and Selectable 0 against 1, so a pair that
  // is not copied cannot pass.
  click("Copy values to their advanced counterparts");
  for (int p = 0; p < pairCount; ++p) {
    pairOf(expected, Pair(p))[1] = pairOf(expected, Pair(p))[0];
    EXPECT_EQ(pairOf(camera(0), Pair(p))[1], pairOf(expected, Pair(p))[0]) << pairElements[p];
  }
  EXPECT_EQ(camera(0).rollsWithCar[1], 1) << "TILTING[1]";
  EXPECT_EQ(camera(0).playerCanPick[1], 0) << "SELECTABLE[1]";
  expected.rollsWithCar[1] = 1;
  expected.playerCanPick[1] = 0;
  EXPECT_EQ(std::memcmp(&camera(0), &expected, sizeof expected), 0) << "copying wrote other bytes";
}

//-----------------------------------------------------------------------------
// The effects
//-----------------------------------------------------------------------------

// A stick axis as the controller view reads it.
float deflection(std::uint32_t position) {
  // Converted to signed before subtracting, since an unsigned position below the centre would
  // wrap. Position 0 gives -1 and 65535 gives 32768 / 32767, a touch above 1.
  const std::int32_t offset = std::int32_t(position) - 32767;
  // The dead zone lies on one side only: 0 to 15 above the centre counts as nothing, while one
  // step below it already gives a small negative deflection.
  return offset >= 0 && offset <= 15 ? 0.0f : float(offset) / 32767.0f;
}

// The expected position is always worked out from the angle and distance held when the view was
// ticked, never from the last position. A view that took its base anew from the moved camera would
// drift away from it over the cases, which share one camera and are never reset.
TEST_F(CameraPageTest, ControllerViewSwingsAndPullsTheCameraWithTheStick) {
  openPage();
  // The base is what the record holds when the view is ticked.
  setSlider("##CameraHorizontalAngle", "2");
  const float angle0 = camera(0).yawDegrees[0];
  const float lag0 = camera(0).followDistance[0];
  // The full swing takes the angle to 5 degrees, so from the base of 2 the range is 3.
  const float angleRange = 5.0f - angle0;
  // A full pull on U brings the distance to 0, as the base plus its own negative. R can go past
  // that point, because it is weighted by 1.8.
  const float distanceRange = -lag0;
  ASSERT_TRUE(joystick::captureCalls().empty());

  click("Controller View");
  const std::vector<joystick::CaptureCall> captured = joystick::captureCalls();
  // The checks below index the first call, so the count has to be asserted before them.
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_TRUE(captured[0].capture);
  EXPECT_EQ(captured[0].joystick, 0u);
  EXPECT_EQ(captured[0].window, simgame::window());
  EXPECT_EQ(captured[0].period, 1u);
  EXPECT_EQ(captured[0].changedOnly, FALSE);
  const joystick::Read read = joystick::lastRead();
  EXPECT_EQ(read.joystick, 0u);
  EXPECT_EQ(read.structureSize, 52u);
  EXPECT_EQ(read.flags, 0x98u);
  EXPECT_TRUE(textShown(controllerViewNote));
  // The view writes these two values itself, so their sliders give way to the note; the FOV is not
  // driven by it and keeps its slider.
  EXPECT_FALSE(drawn("##CameraHorizontalAngle") || drawn("##CameraDistance"));
  EXPECT_TRUE(drawn("##CameraFOV"));

  constexpr std::uint32_t c = 32767;
  // The raw axis positions and button bits, with what is expected of them. The column moves is
  // written by hand, as a check on the formula in the loop that works out the exact amount.
  struct Case {
    const char* stick;
    std::uint32_t u, r, buttons;
    bool moves;
    std::uint32_t patch;
  };
  // The 4% and 6% rows lie on both sides of the 0.05 threshold: 1310 / 32767 is 0.04 and 1966 /
  // 32767 is 0.06. U works in both directions, R only upward. Of the buttons only the 0x200 bit
  // patches the code, whether or not other buttons are held with it, and the row for button 9 must
  // find the patch gone again.
  const Case cases[] = {
      {"centred", c, c, 0, false, patchOff},
      {"U 4% up", c + 1310, c, 0, false, patchOff},
      {"U 4% down", c - 1310, c, 0, false, patchOff},
      {"U 15 above centre", c + 15, c, 0, false, patchOff},
      {"R 4% up", c, c + 1310, 0, false, patchOff},
      {"R half down", c, c - 16384, 0, false, patchOff},
      {"R full down", c, 0, 0, false, patchOff},
      {"U 6% up", c + 1966, c, 0, true, patchOff},
      {"U half up", c + 16384, c, 0, true, patchOff},
      {"U half down", c - 16384, c, 0, true, patchOff},
      {"U full down", 0, c, 0, true, patchOff},
      {"U full up", 65535, c, 0, true, patchOff},
      {"R half up", c, c + 16384, 0, true, patchOff},
      {"U half down, R full up", c - 16384, 65535, 0, true, patchOff},
      {"button 10", c, c, 0x200, false, patchOn},
      {"button 10 and button 1, U half up", c + 16384, c, 0x201, true, patchOn},
      {"button 9", c, c, 0x100, false, patchOff},
      {"buttons released", c, c, 0, false, patchOff},
  };
  for (const Case& k : cases) {
    joystick::setState(k.u, k.r, k.buttons);
    // Several reads of the new state: the ranges must not be taken again from
    // the moved camera.
    const std::uint32_t reads = joystick::readCount();
    ASSERT_TRUE(simgame::waitUntil([&] { return joystick::readCount() >= reads + 4; })) << k.stick;
    const float u = deflection(k.u);
    const float r = deflection(k.r);
    float angle = 0.0f, distance = 0.0f;
    // U below 0.05 either way counts for nothing. Half up, u is about 0.5: the angle goes from 2
    // to about 3.5 and the distance loses half its length. Half down gives an angle of about 0.5
    // with the same distance, because the pull takes the size of u and not its sign.
    if (std::fabs(u) >= 0.05f) {
      angle = angleRange * u;
      distance = std::fabs(u) * distanceRange;
    }
    // Added on top of U's share. With U half down and R full up the factor is 0.5 + 1.8 = 2.3, so
    // the distance ends near -1.3 times its base, on the other side of zero.
    if (r >= 0.05f) distance += 1.8f * r * distanceRange;
    // Holds the formula to the table. It can do so because neither range is zero: a zero range
    // would leave the sum at 0 with the stick far out.
    EXPECT_EQ(angle != 0.0f || distance != 0.0f, k.moves) << k.stick;
    EXPECT_NEAR(camera(0).yawDegrees[0], angle0 + angle, tolerance) << k.stick;
    EXPECT_NEAR(camera(0).followDistance[0], lag0 + distance, tolerance) << k.stick;
    EXPECT_EQ(patchBytes(), k.patch) << k.stick;
  }

  // Unplugged: the reads fail and the camera stays where the stick left it.
  joystick::setState(c + 16384, c, 0x200);
  // The last case left the code unpatched, so the patch appearing shows that this new stick state
  // has been read and acted on before the position is noted.
  ASSERT_TRUE(simgame::waitUntil([&] { return patchBytes() == patchOn; }));
  const float movedAngle = camera(0).yawDegrees[0];
  const float movedLag = camera(0).followDistance[0];
  joystick::setConnected(false);
  // A state that would swing the camera the other way and drop the patch if it were used. It is
  // set after the unplugging, so no successful read can pick it up.
  joystick::setState(0, 65535, 0);
  const std::uint32_t readsUnplugged = joystick::readCount();
  // Several failed reads: the camera must stay through all of them.
  ASSERT_TRUE(simgame::waitUntil([&] { return joystick::readCount() >= readsUnplugged + 4; }));
  EXPECT_FALSE(joystick::lastRead().succeeded);
  EXPECT_EQ(camera(0).yawDegrees[0], movedAngle);
  EXPECT_EQ(camera(0).followDistance[0], movedLag);
  EXPECT_EQ(patchBytes(), patchOn);
  joystick::setConnected(true);
  joystick::setState(c + 16384, c, 0x200);
  ASSERT_TRUE(simgame::waitUntil([] { return joystick::lastRead().succeeded; }));

  // Unticked: released, angle, distance and code back, the stick no longer read.
  click("Controller View");
  const std::vector<joystick::CaptureCall> calls = joystick::captureCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[1].capture);
  EXPECT_EQ(calls[1].joystick, 0u);
  // Compared exactly: the kept base has to come back bit for bit, which subtracting an offset from
  // the moved value would not ensure.
  EXPECT_EQ(camera(0).yawDegrees[0], angle0);
  EXPECT_EQ(camera(0).followDistance[0], lag0);
  EXPECT_EQ(patchBytes(), patchOff);
  const std::uint32_t reads = joystick::readCount();
  e2e::letFramesRun(5);
  EXPECT_EQ(joystick::readCount(), reads) << "the stick is read with the view off";
  EXPECT_TRUE(drawn("##CameraHorizontalAngle") && drawn("##CameraDistance"));
}

TEST_F(CameraPageTest, SpeedFOVWidensWithTheCarsSpeedUpToItsScale) {
  openPage();
  setSlider("##CameraFOV", "75");
  // Standing still when the effect is ticked, so the first row starts from the typed 75 with
  // nothing added.
  setCarSpeed(0.0f);
  EXPECT_FALSE(drawn("##SpeedFOVScale"));
  click("Speed FOV");
  EXPECT_TRUE(textShown(speedFOVNote));
  EXPECT_TRUE(textShown("Speed FOV Scale: 20.0")) << "the scale starts at 20";
  EXPECT_FALSE(drawn("##CameraFOV"));
  EXPECT_TRUE(drawn("##CameraDistance"));

  struct Case {
    const char* scale;  // typed into the scale slider, or null to keep it
    float kmh;
    float extra;
  };
  // The rows depend on their order, as a null scale keeps the one typed last: 720 km/h runs with
  // 50, the second 360 with -20. They fit the smaller of scale * kmh / 360 and the scale itself,
  // with nothing added at 9 km/h: 20 at 90 km/h gives 5, 50 at 72 gives 10. A negative scale thus
  // applies in full early: at 36 km/h the smaller of -2 and -20 is -20.
  const Case cases[] = {
      {nullptr, 0.0f, 0.0f},   {nullptr, 9.0f, 0.0f},   {nullptr, 90.0f, 5.0f},  {nullptr, 180.0f, 10.0f},
      {nullptr, 360.0f, 20.0f}, {nullptr, 540.0f, 20.0f}, {"50", 72.0f, 10.0f},   {nullptr, 720.0f, 50.0f},
      {"-20", 9.0f, 0.0f},     {nullptr, 36.0f, -20.0f}, {nullptr, 360.0f, -20.0f}, {"0", 200.0f, 0.0f},
  };
  for (const Case& c : cases) {
    if (c.scale) setSlider("##SpeedFOVScale", c.scale);
    setCarSpeed(c.kmh / 3.6f);
    // The result is ignored on purpose of the check below: when the wait runs out, EXPECT_NEAR
    // still reports the FOV that was found, along with the scale and speed.
    simgame::waitUntil([&] { return std::fabs(camera(0).fieldOfView[0] - (75.0f + c.extra)) <= tolerance; });
    EXPECT_NEAR(camera(0).fieldOfView[0], 75.0f + c.extra, tolerance) << "scale " << (c.scale ? c.scale : "kept")
                                                                      << ", " << c.kmh << " km/h";
  }

  click("Speed FOV");
  EXPECT_EQ(camera(0).fieldOfView[0], 75.0f) << "FOV[0] is not what it was before the effect";
  setCarSpeed(100.0f);
  e2e::letFramesRun(3);  // the effect is off: frames at the new speed leave the FOV
  EXPECT_EQ(camera(0).fieldOfView[0], 75.0f);
  EXPECT_TRUE(drawn("##CameraFOV"));
}

TEST_F(CameraPageTest, NitrousWideningIsSetForEachCameraAndFollowsItsSlider) {
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  // The widening lies in a page that cannot be written as it stands. Whoever writes it has to lift
  // the protection and put it back, which is checked again after every edit.
  ASSERT_EQ(protectionAt(camerapage::nitrousWideningAddress), DWORD(PAGE_READONLY));
  // The page was never opened: the first camera sets the widening all the same.
  EXPECT_TRUE(simgame::waitUntil([] { return nitrousWidening() == 1638; })) << nitrousWidening();

  click(pageButton);
  ASSERT_TRUE(waitForItem("##NitrousFOVScale"));
  EXPECT_TRUE(textShown("NOS FOV Scale: 5.0")) << frameText();
  struct Case {
    const char* typed;
    std::int16_t widening;
    const char* shown;
  };
  // The widenings fit 327.6 for each 1.0 of the scale, cut off toward zero: 5.0 gives 1638, 12.5
  // gives 4095, 30 gives 9828. At 0.1 the product is 32.76, so the rows expect 32 and -32, not 33
  // or -33.
  const Case cases[] = {
      {"12.5", 4095, "NOS FOV Scale: 12.5"},
      {"0.1", 32, "NOS FOV Scale: 0.1"},
      {"-0.1", -32, "NOS FOV Scale: -0.1"},            // toward zero
      {"1000", 9828, "NOS FOV Scale: 30.0"},           // typed beyond the slider: held to its range
      {"-30", -9828, "NOS FOV Scale: -30.0"},
  };
  for (const Case& c : cases) {
    setSlider("##NitrousFOVScale", c.typed);
    EXPECT_EQ(nitrousWidening(), c.widening) << c.typed;
    EXPECT_TRUE(textShown(c.shown)) << c.typed << ":\n" << frameText();
    EXPECT_EQ(protectionAt(camerapage::nitrousWideningAddress), DWORD(PAGE_READONLY)) << c.typed;
  }
  // Each camera has its own widening, written when it becomes current.
  selectCamera(1);
  // Camera 1 was never edited and gets the widening of the starting scale 5.0; going back to
  // camera 0 must bring the last value typed for it.
  EXPECT_EQ(nitrousWidening(), 1638);
  selectCamera(0);
  EXPECT_EQ(nitrousWidening(), -9828);
}

//-----------------------------------------------------------------------------
// A session: cameras left and taken up again
//-----------------------------------------------------------------------------

class CameraSessionTest : public CameraPageTest {
 public:
  // Waits until the page shows camera `index` by its name.
  bool pageShows(int index) {
    return simgame::waitUntil([&] { return nameLine() == "Camera Name: " + nameOf(index); });
  }
  // Changes the camera through the game, whereas typeIndex does it through the page's slider. Both
  // return only once the page has the new name, so the next step does not act on the old camera.
  void switchTo(int index) {
    selectCamera(index);
    EXPECT_TRUE(pageShows(index)) << nameLine();
  }
  void typeIndex(int index) {
    setSlider("##CameraIndex", std::to_string(index));
    EXPECT_TRUE(pageShows(index)) << nameLine();
  }
  void dropRecord(bool dropped) {
    simgame::runOnGameThread([dropped] {
      cameras::setBrokenLink(dropped ? cameras::BrokenLink::camera : cameras::BrokenLink::none);
    });
    // One condition serves both directions: after dropping it waits for the red text to appear,
    // after giving back for it to vanish. The index slider must be there in both states.
    EXPECT_TRUE(simgame::waitUntil([&] { return textShown(cameraInfoMissing) == dropped && drawn("##CameraIndex"); }));
  }
};

// How a player's session leaves camera 0 and comes back to it: the page ends
// showing camera 0 again.
struct Departure {
  const char* name;
  // Plain function pointers, so the lambdas in the table capture nothing and reach the page
  // through the argument. That is also why the fixture's helpers are public. Each leave must be
  // followed by its comeBack before the next one starts.
  void (*leave)(CameraSessionTest& page);
  void (*comeBack)(CameraSessionTest& page);
};
const Departure departures[] = {
    {"another camera and back", [](CameraSessionTest& p) { p.switchTo(1); }, [](CameraSessionTest& p) { p.switchTo(0); }},
    {"the record gone for a moment", [](CameraSessionTest& p) { p.dropRecord(true); },
     [](CameraSessionTest& p) { p.dropRecord(false); }},
    {"the index slider moved and back", [](CameraSessionTest& p) { p.typeIndex(1); },
     [](CameraSessionTest& p) { p.typeIndex(0); }},
};

// The camera record as the game thread has it between two frames.
ChaseCameraRecord cameraNow(int index) {
  // Copied in one go on the game thread, so the fields of the copy belong together and it can be
  // examined at leisure while frames go on.
  ChaseCameraRecord record;
  simgame::runOnGameThread([&] { record = cameras::record(index); });
  return record;
}

// With an effect on, a camera that is left and taken up again keeps its own
// values as the base the effect adds to: the extra never becomes the
// camera's own, and unticking the effect gives the camera's own values back.
TEST_F(CameraSessionTest, AnEffectAddsToTheCamerasOwnValuesWheneverTheCameraIsTakenUpAgain) {
  // Runs each effect through each way of leaving, twice over, and ticks it afresh for every way.
  // The expected values are always computed from the start values, so an extra that got into the
  // base at any point stays visible.
  openPage();
  setCarSpeed(100.0f);  // 360 km/h: the speed FOV adds its whole scale of 20
  constexpr std::uint32_t halfUp = 32767 + 16384;
  joystick::setState(halfUp, 32767, 0);
  const ChaseCameraRecord own = cameras::startValues(0);
  const float u = deflection(halfUp);
  struct Effect {
    const char* checkbox;
    float fov, angle, lag;  // what the record holds while the effect runs
  };
  // Only one effect is on at a time, so each row changes just what its own effect drives. For the
  // controller view at u of about 0.5, the angle stands halfway between its own value and 5, and
  // the distance at half its own.
  const Effect effects[] = {
      {"Speed FOV", own.fieldOfView[0] + 20.0f, own.yawDegrees[0], own.followDistance[0]},
      {"Controller View", own.fieldOfView[0], own.yawDegrees[0] + (5.0f - own.yawDegrees[0]) * u,
       own.followDistance[0] + u * -own.followDistance[0]},
  };
  for (const Effect& e : effects) {
    for (const Departure& d : departures) {
      const std::string where = std::string(e.checkbox) + ", " + d.name;
      ChaseCameraRecord now;
      // Keeps the last record it saw in now, so that a failure message can print the values the
      // camera really had. All three fields must fit at once, which also catches an effect that
      // moves a value it should leave alone.
      const auto effectRuns = [&] {
        return simgame::waitUntil(
            [&] {
              now = cameraNow(0);
              return std::fabs(now.fieldOfView[0] - e.fov) < tolerance && std::fabs(now.yawDegrees[0] - e.angle) < tolerance &&
                     std::fabs(now.followDistance[0] - e.lag) < tolerance;
            },
            3000);
      };
      click(e.checkbox);
      ASSERT_TRUE(effectRuns()) << where << ": FOV " << now.fieldOfView[0] << ", angle " << now.yawDegrees[0]
                                << ", distance " << now.followDistance[0];
      // A base taken from the displaced record would show as a FOV 40 above the camera's own
      // instead of 20 after the first return. The second round does the same to a camera that has
      // already been taken up again.
      for (int round = 0; round < 2; ++round) {
        d.leave(*this);
        d.comeBack(*this);
        EXPECT_TRUE(effectRuns()) << where << ", round " << round << ": FOV " << now.fieldOfView[0] << ", angle "
                                  << now.yawDegrees[0] << ", distance " << now.followDistance[0];
      }
      click(e.checkbox);
      now = cameraNow(0);
      EXPECT_EQ(now.fieldOfView[0], own.fieldOfView[0]) << where << ": unticked";
      EXPECT_EQ(now.yawDegrees[0], own.yawDegrees[0]) << where << ": unticked";
      EXPECT_EQ(now.followDistance[0], own.followDistance[0]) << where << ": unticked";
    }
  }
}

// Button 10 held patches the game's code while the controller view follows
// it; a camera that is left, however, takes its patch along.
TEST_F(CameraSessionTest, LeavingACameraWithButton10HeldPutsTheGamesCodeBack) {
  openPage();
  click("Controller View");
  // The stick is centred and only the button is held, and the state never changes during the loop.
  // So the patch must go and come back through leaving and returning alone, without a new press.
  joystick::setState(32767, 32767, 0x200);
  ASSERT_TRUE(simgame::waitUntil([] { return patchBytes() == patchOn; }));
  for (const Departure& d : departures) {
    d.leave(*this);
    EXPECT_TRUE(simgame::waitUntil([] { return patchBytes() == patchOff; }, 3000)) << d.name << ": still patched";
    d.comeBack(*this);
    EXPECT_TRUE(simgame::waitUntil([] { return patchBytes() == patchOn; }, 3000)) << d.name << ": not patched again";
  }
}

TEST_F(CameraSessionTest, EditsAfterSavingStayWhenTheCameraIsLeftAndTakenUpAgain) {
  openPage();
  for (const Departure& d : departures) {
    // The saved and the later value differ, which separates the two outcomes: -20 in the game
    // means the edit survived, -10 would mean the preset was applied again. The file must still
    // say -10, as leaving a camera is not saving it.
    setSlider("##CameraDistance", "-10");
    click("Save Preset");
    setSlider("##CameraDistance", "-20");
    d.leave(*this);
    d.comeBack(*this);
    EXPECT_EQ(cameraNow(0).followDistance[0], -20.0f) << d.name << ": the saved preset was applied again";
    const std::optional<std::string> stored = camerapage::cameraPresetInFile(readSettingsFile(), nameOf(0));
    ASSERT_TRUE(stored) << d.name;
    EXPECT_EQ(camerapage::pairValue(*stored, "Lag", 0), -10.0f) << d.name;
  }
}

// The game's flags are bytes: any value but 0 shows ticked, and a click sets
// 0 or 1, never another value.
TEST_F(CameraPageTest, AFlagByteOtherThanOneShowsTickedAndClicksSetItToZeroAndOne) {
  openPage();
  click("Advanced options");
  struct Case {
    const char* checkbox;
    // Gives a reference into the live record, so that the same function serves to plant the odd
    // byte and to read what the clicks made of it.
    std::uint8_t& (*byte)();
  };
  const Case cases[] = {
      {"Tilting", [] () -> std::uint8_t& { return cameras::record(0).rollsWithCar[0]; }},
      {"TILTING[1]", [] () -> std::uint8_t& { return cameras::record(0).rollsWithCar[1]; }},
      {"Selectable", [] () -> std::uint8_t& { return cameras::record(0).playerCanPick[0]; }},
      {"SELECTABLE[1]", [] () -> std::uint8_t& { return cameras::record(0).playerCanPick[1]; }},
  };
  for (const Case& c : cases) {
    // A ticked box with the value 2 must go to 0 on the first click, as any ticked box does, and
    // then to 1. Merely flipping the lowest bit would give 3 and then 2.
    simgame::runOnGameThread([&] { c.byte() = 2; });
    EXPECT_TRUE(simgame::waitUntil([&] { return textShown(std::string("[x] ") + c.checkbox); })) << c.checkbox;
    click(c.checkbox);
    EXPECT_EQ(c.byte(), 0) << c.checkbox << ": the first click";
    click(c.checkbox);
    EXPECT_EQ(c.byte(), 1) << c.checkbox << ": the second click";
  }
}

// Ctrl+click, typed digits, Escape: the value from before the edit, exactly,
// and the digits never reached the game meanwhile.
TEST_F(CameraPageTest, EscapeAfterTypingLeavesTheCamerasExactValue) {
  openPage();
  // The exact values have more digits than a slider shows: 0.123456791 appears as 0.123 on the
  // stiffness slider. An edit that wrote the shown text back on Escape would therefore be caught
  // by the exact comparison.
  struct Case {
    const char* slider;
    float& (*field)();
    float exact;
  };
  const Case cases[] = {
      {"##CameraFOV", [] () -> float& { return cameras::record(0).fieldOfView[0]; }, 55.1234589f},
      {"##CameraStiffness", [] () -> float& { return cameras::record(0).springStiffness[0]; }, 0.123456791f},
  };
  for (const Case& c : cases) {
    simgame::runOnGameThread([&] { c.field() = c.exact; });
    ctrlClick(c.slider);
    typeText("0.75");
    // Waits until the digits are on the page, so that the check after it really looks at the
    // record in the middle of an edit.
    EXPECT_TRUE(simgame::waitUntil([&] { return textShown("0.75"); })) << c.slider << ": the typed text is not shown";
    EXPECT_EQ(c.field(), c.exact) << c.slider << ": the typed digits reached the game";
    pressKey(VK_ESCAPE);
    EXPECT_TRUE(simgame::waitUntil([&] { return !textShown("0.75"); })) << c.slider << ": still typing";
    EXPECT_EQ(c.field(), c.exact) << c.slider;
  }
}

// Typing into Height ends in the frame that a slider above it is taken: the
// typed value still reaches the camera, and the slider taken next keeps its
// own value when its typing is cancelled.
TEST_F(CameraPageTest, ATypedValueReachesTheCameraWhenASliderAboveItIsTakenNext) {
  openPage();
  enum class Next { ctrlClickStiffness, shiftTab };
  struct Case {
    const char* name;
    Next next;
  };
  const Case cases[] = {{"Ctrl+click on Stiffness", Next::ctrlClickStiffness}, {"Shift+Tab", Next::shiftTab}};
  for (const Case& c : cases) {
    simgame::runOnGameThread([&] {
      camera(0).eyeHeight[0] = 1.5f;
      camera(0).springStiffness[0] = 0.25f;
      camera(0).fieldOfView[0] = 60.0f;
    });
    ctrlClick("##CameraHeight");
    typeText("7.5");
    ASSERT_TRUE(simgame::waitUntil([&] { return textShown("7.5"); })) << c.name;
    if (c.next == Next::ctrlClickStiffness) {
      ctrlClick("##CameraStiffness");
    } else {
      pressShiftTab();
    }
    EXPECT_TRUE(simgame::waitUntil([&] { return camera(0).eyeHeight[0] == 7.5f; }))
        << c.name << ": Height lost its typed value (" << camera(0).eyeHeight[0] << ")";
    pressKey(VK_ESCAPE);
    EXPECT_EQ(camera(0).springStiffness[0], 0.25f) << c.name;
    EXPECT_EQ(camera(0).fieldOfView[0], 60.0f) << c.name;
  }
}

//-----------------------------------------------------------------------------
// Presets
//-----------------------------------------------------------------------------

// What an active effect adds at the moment of saving is not the camera's
// own: the values it drives are stored as their bases, so that the next run,
// with the effect on again, starts where the player set them.
TEST_F(CameraPageTest, SavePresetStoresTheGameValuesUnderTheCameraName) {
  openPage();
  selectCamera(2);
  setSlider("##CameraStiffness", "0.375");
  click("Advanced options");
  // All edits come before the effects are ticked, and none of them touches a value an effect
  // drives. The first angle, distance and FOV thus still have their start values as bases.
  setSlider("##CameraFOV_1", "99.5");
  setSlider("##NitrousFOVScale", "10");
  // Both effects on, with offsets in the record.
  setCarSpeed(100.0f);
  click("Speed FOV");
  joystick::setState(65535, 32767, 0);
  click("Controller View");
  ASSERT_TRUE(simgame::waitUntil([&] {
    return camera(2).yawDegrees[0] != cameras::startValues(2).yawDegrees[0] &&
           camera(2).fieldOfView[0] == cameras::startValues(2).fieldOfView[0] + 20.0f;
  })) << "the controller view and the speed FOV never moved the camera";
  // The value stored is the one the game holds, read back at the moment.
  simgame::runOnGameThread([] {
    DWORD previous = 0;
    // The page is normally read-only, so it is opened for the write and then given back its former
    // protection. The value 777 is not what the slider's 10 comes to, so finding it in the file
    // proves that the number was read from the game.
    VirtualProtect(reinterpret_cast<void*>(camerapage::nitrousWideningAddress), 2, PAGE_READWRITE, &previous);
    *reinterpret_cast<std::int16_t*>(camerapage::nitrousWideningAddress) = 777;
    // The former protection is passed by value before the call overwrites the variable;
    // VirtualProtect needs a valid pointer for the old value even when nobody looks at it.
    VirtualProtect(reinterpret_cast<void*>(camerapage::nitrousWideningAddress), 2, previous, &previous);
  });

  click("Save Preset");
  const std::string file = readSettingsFile();
  const std::optional<std::string> stored = camerapage::cameraPresetInFile(file, nameOf(2));
  ASSERT_TRUE(stored) << file;
  EXPECT_EQ(camerapage::elementText(*stored, "JoyViewEnabled"), "true");
  EXPECT_EQ(camerapage::elementText(*stored, "SpeedFOVEnabled"), "true");
  EXPECT_EQ(std::strtof(camerapage::elementText(*stored, "SpeedFOVScale").c_str(), nullptr), 20.0f);
  EXPECT_EQ(camerapage::elementText(*stored, "NitrousFOVWidening"), "777");
  ChaseCameraRecord inGame;
  simgame::runOnGameThread([&] { inGame = camera(2); });
  ChaseCameraRecord bases = inGame;
  ChaseCameraRecord start = cameras::startValues(2);
  // Only the first element of these pairs is driven, so only that is set back to its start value;
  // the [1] values and the other pairs are expected just as the game holds them.
  for (const camerapage::Pair driven : {camerapage::angle, camerapage::lag, camerapage::fov})
    pairOf(bases, driven)[0] = pairOf(start, driven)[0];
  for (int p = 0; p < camerapage::pairCount; ++p) {
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(camerapage::pairValue(*stored, camerapage::pairElements[p], i), pairOf(bases, camerapage::Pair(p))[i])
          << camerapage::pairElements[p] << "[" << i << "]";
  }
  // This check and the next two make sure the offsets were in the record at the time. If they were
  // not, stored bases and live values would be the same and the comparison above would prove
  // nothing.
  EXPECT_EQ(inGame.fieldOfView[0], cameras::startValues(2).fieldOfView[0] + 20.0f) << "no speed FOV offset";
  EXPECT_NE(inGame.yawDegrees[0], cameras::startValues(2).yawDegrees[0]) << "no controller view offset";
  EXPECT_NE(inGame.followDistance[0], cameras::startValues(2).followDistance[0]) << "no controller view offset";
  EXPECT_EQ(camerapage::pairValue(*stored, "FOV", 1), 99.5f);
  EXPECT_EQ(camerapage::elementText(camerapage::elementText(*stored, "Tilting"), "value0"),
            camera(2).rollsWithCar[0] ? "true" : "false");
  EXPECT_EQ(camerapage::elementText(camerapage::elementText(*stored, "Selectable"), "value0"),
            camera(2).playerCanPick[0] ? "true" : "false");
}

// The twelve numbers all differ and the two flag pairs are mirrored, so values swapped between
// fields or elements cannot go unnoticed. Each has an exact float form and survives the way
// through text unchanged.
const camerapage::StoredCamera nearPreset = {
    "NEAR", true, false, 12.0f, 2222,
    {{0.625f, 0.75f}, {1.5f, 2.5f}, {-20.0f, -25.0f}, {80.0f, 85.0f}, {3.5f, 4.5f}, {-7.0f, -8.0f}},
    {true, false},
    {false, true}};

TEST_F(CameraPageTest, AStoredPresetIsAppliedOnceWhenItsCameraFirstBecomesCurrent) {
  startGame(camerapage::settingsWithCameras({nearPreset}));
  waitForAddOn();
  // Camera 0 has no preset: taken up, it gets the page's own widening.
  ASSERT_TRUE(simgame::waitUntil([] { return nitrousWidening() == 1638; }))
      << "camera 0 was never taken up; the widening is " << nitrousWidening();
  // Not current yet: the game's own values.
  const ChaseCameraRecord gameValues = cameras::startValues(2);
  // The whole record is compared, so loading the settings must not have touched a camera that is
  // not current yet.
  EXPECT_EQ(std::memcmp(&camera(2), &gameValues, sizeof gameValues), 0);

  // The page has not been opened in this run, so the preset must be applied without it. The
  // controller view is already on by then; the exact comparisons below hold only while the stick
  // is at rest, and it is moved after them.
  selectCamera(2);
  for (int p = 0; p < camerapage::pairCount; ++p) {
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(pairOf(camera(2), camerapage::Pair(p))[i], nearPreset.pairs[p][i]) << camerapage::pairElements[p];
  }
  EXPECT_EQ(camera(2).rollsWithCar[0], 1);
  EXPECT_EQ(camera(2).rollsWithCar[1], 0);
  EXPECT_EQ(camera(2).playerCanPick[0], 0);
  EXPECT_EQ(camera(2).playerCanPick[1], 1);
  EXPECT_EQ(nitrousWidening(), 2222);

  // Its controller view runs: the stick is read, never captured.
  const std::uint32_t reads = joystick::readCount();
  joystick::setState(32767 + 16384, 32767, 0);
  EXPECT_TRUE(simgame::waitUntil([&] { return joystick::readCount() >= reads + 2; }));
  EXPECT_TRUE(joystick::captureCalls().empty());
  // The base is the preset's 1.5 and the range 3.5, so the half deflection should bring the angle
  // to about 3.25.
  const float angleRange = 5.0f - nearPreset.pairs[camerapage::angle][0];
  EXPECT_NEAR(camera(2).yawDegrees[0], nearPreset.pairs[camerapage::angle][0] + angleRange * deflection(32767 + 16384),
              tolerance);
  joystick::setState(32767, 32767, 0);

  // Away and back in the same run: not applied again.
  click(pageButton);
  ASSERT_TRUE(waitForItem("Save Preset"));
  EXPECT_TRUE(textShown("[x] Controller View")) << frameText();
  // Differs from the preset's 0.625, so a second application would be seen after the change to
  // camera 0 and back.
  setSlider("##CameraStiffness", "0.125");
  selectCamera(0);
  selectCamera(2);
  EXPECT_EQ(camera(2).springStiffness[0], 0.125f) << "the preset was applied again";
  EXPECT_EQ(nitrousWidening(), 2222);
}

TEST_F(CameraPageTest, ACameraNameTheFileCannotHoldIsReportedAndANullNameStoresNothing) {
  // A car's section that has nothing to do with cameras. Together with the HOOD preset it shows
  // that refusing one camera's name does not cost the rest of the file.
  const std::string carPreset =
      "\t\t\t<Grip>\n\t\t\t\t<Mass>1600</Mass>\n\t\t\t\t<OOMass>0.000625</OOMass>\n\t\t\t\t<PhysicsTuning>\n"
      "\t\t\t\t\t<Steering>1</Steering>\n\t\t\t\t\t<Handling>2</Handling>\n\t\t\t\t\t<Brakes>3</Brakes>\n"
      "\t\t\t\t\t<RideHeight>4</RideHeight>\n\t\t\t\t\t<Aerodynamics>5</Aerodynamics>\n\t\t\t\t\t<NOS>6</NOS>\n"
      "\t\t\t\t\t<Turbo>7</Turbo>\n\t\t\t\t</PhysicsTuning>\n\t\t\t</Grip>\n";
  camerapage::StoredCamera hood = nearPreset;
  hood.name = "HOOD";
  openPage(camerapage::settingsWithCameras({hood}, carPreset));

  // Renamed before it is selected, so the camera is first taken up under this name.
  simgame::runOnGameThread([] { cameras::setTitle(3, "NEAR <1>"); });
  selectCamera(3);
  EXPECT_EQ(nameLine(), "Camera Name: NEAR <1>");
  const std::string lastsUntilTheEnd = "its preset lasts only until the game ends";
  EXPECT_TRUE(textShown(lastsUntilTheEnd)) << frameText();
  {
    // Must exist before the click, as it is the click that raises the box. The scope ends the
    // watcher once its texts have been checked.
    camerapage::MessageBoxWatcher box;
    click("Save Preset");
    ASSERT_TRUE(box.waitForBox()) << "no error box";
    EXPECT_EQ(box.caption, "Error during saving settings.");
    EXPECT_NE(box.text.find("\"NEAR <1>\""), std::string::npos) << box.text;
  }
  const std::string file = readSettingsFile();
  EXPECT_EQ(file.find("NEAR <1>"), std::string::npos) << file;
  EXPECT_TRUE(camerapage::cameraPresetInFile(file, "HOOD")) << file;
  EXPECT_NE(file.find("<Mass>1600</Mass>"), std::string::npos) << file;

  // A camera without a name: no name shown, and nothing stored or saved.
  simgame::runOnGameThread([] { cameras::setTitle(4, nullptr); });
  selectCamera(4);
  EXPECT_EQ(nameLine(), "Camera Name:");
  EXPECT_FALSE(textShown(lastsUntilTheEnd)) << frameText();
  click("Save Preset");
  // The file is compared as a whole with the one the previous save left, so for a nameless camera
  // even a harmless change would be noticed.
  EXPECT_EQ(readSettingsFile(), file);
  EXPECT_TRUE(drawn("Save Preset")) << "the page stopped drawing";
}

// Unlike nearPreset in each number, each flag and the controller view, so anything left over from
// NEAR in the reused record stands out.
const camerapage::StoredCamera farPreset = {
    "FAR", false, false, 8.0f, 3333,
    {{0.125f, 0.25f}, {-4.5f, -5.5f}, {-30.0f, -35.0f}, {50.0f, 55.0f}, {6.5f, 7.5f}, {2.0f, 3.0f}},
    {false, true},
    {true, false}};

// A record at an address where another camera lived belongs to that new
// camera: its stored preset applies, and the other camera's effects do not.
TEST_F(CameraSessionTest, ARecordThatHoldsAnotherCameraStartsAfresh) {
  openPage(camerapage::settingsWithCameras({nearPreset, farPreset}));
  // Camera 2 is NEAR, whose preset switches the controller view on.
  selectCamera(2);
  ASSERT_TRUE(simgame::waitUntil([&] { return nameLine() == "Camera Name: NEAR"; })) << nameLine();
  ASSERT_TRUE(simgame::waitUntil([&] { return textShown("[x] Controller View"); }));
  // The record is left before it is renamed, so the new name is met only when camera 2 is taken up
  // again.
  switchTo(0);
  // The game puts FAR where NEAR was.
  simgame::runOnGameThread([] { cameras::setTitle(2, "FAR"); });
  selectCamera(2);
  // Compared with the literal name, because switchTo would wait for the title in the start values.
  ASSERT_TRUE(simgame::waitUntil([&] { return nameLine() == "Camera Name: FAR"; })) << nameLine();
  EXPECT_TRUE(simgame::waitUntil([&] { return textShown("[ ] Controller View"); })) << "NEAR's controller view";
  ChaseCameraRecord farCamera = cameraNow(2);
  for (int p = 0; p < camerapage::pairCount; ++p)
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(pairOf(farCamera, camerapage::Pair(p))[i], farPreset.pairs[p][i])
          << "FAR's preset: " << camerapage::pairElements[p] << "[" << i << "]";
  EXPECT_EQ(nitrousWidening(), 3333);

  // Camera 4 with the speed FOV on gives its record to a camera without a
  // preset, with a FOV of its own.
  switchTo(4);
  setCarSpeed(100.0f);
  click("Speed FOV");
  const float ownFOV = cameras::startValues(4).fieldOfView[0];
  ASSERT_TRUE(simgame::waitUntil([&] { return cameraNow(4).fieldOfView[0] == ownFOV + 20.0f; }));
  switchTo(0);
  // Name and FOV change in one call on the game thread, so no frame can see the new camera with
  // the old FOV. Since 66 comes from the game, it must stay: neither 86, with the old effect on
  // top, nor the former camera's own FOV put back over it.
  simgame::runOnGameThread([] {
    cameras::setTitle(4, "OTHER");
    cameras::record(4).fieldOfView[0] = 66.0f;
  });
  selectCamera(4);
  ASSERT_TRUE(simgame::waitUntil([&] { return nameLine() == "Camera Name: OTHER"; })) << nameLine();
  EXPECT_TRUE(simgame::waitUntil([&] { return textShown("[ ] Speed FOV"); })) << "the other camera's speed FOV";
  EXPECT_EQ(cameraNow(4).fieldOfView[0], 66.0f);
  EXPECT_EQ(nitrousWidening(), 1638) << "the other camera's widening";
}

}  // namespace
