// Presets shared through the clipboard on each page: what "Copy to
// clipboard" puts there is the preset's element as the settings file holds
// it, and "Paste from clipboard" stores what the text holds (and applies it
// to the current camera, or to a lighting record, at once; to another camera
// when it is current again), refuses text that is not one preset of the
// page's kind, asks before it replaces a stored name, and says what it did.
#include <cmath>
#include <string>

#include <windows.h>

#include "camera_page.h"
#include "car_page.h"
#include "hud_fixture.h"
#include "lighting_page.h"

namespace {

using camerapage::pairOf;
using e2e::clipboardText;
using e2e::setClipboardText;

// One pair of labels serves the tests of all four pages, so a page that words either button
// differently fails its own test at the click.
constexpr const char* copyButton = "Copy to clipboard";
constexpr const char* pasteButton = "Paste from clipboard";

//-----------------------------------------------------------------------------
// The settings file's text
//-----------------------------------------------------------------------------

// The lines of the preset `name` inside the element `collection` of the
// file, from its opening tag's line to its closing tag's line break.
std::string presetLines(const std::string& file, const std::string& collection, const std::string& name) {
  // The preset is looked for from the collection's opening tag onwards, so an element of the same
  // name earlier in the file is passed over. A failed search hands npos on to the next step, and
  // all failures end in the single check below.
  const std::size_t inside = file.find("<" + collection + ">");
  const std::size_t open = inside == std::string::npos ? inside : file.find("<" + name + ">", inside);
  // The closing tag counts only with a CRLF behind it. In a text with bare line feeds no preset is
  // found, which is why tests wait for a CRLF in the settings file before they call this.
  const std::string close = "</" + name + ">\r\n";
  const std::size_t end = open == std::string::npos ? open : file.find(close, open);
  // A readable marker is returned instead of an empty string: it equals no real element, so a
  // comparison against it fails and prints which preset was missing.
  if (end == std::string::npos) return "<no preset " + name + " in " + collection + ">";
  // Starting after the previous line feed keeps the indentation before the opening tag. If there
  // is no line feed before it, npos + 1 wraps to 0 and the result starts with the text.
  const std::size_t lineStart = file.rfind('\n', open) + 1;
  return file.substr(lineStart, end + close.size() - lineStart);
}

// Changes the first occurrence and leaves later ones. When `from` does not occur, the text comes
// back unchanged without any report, so the caller's search text has to match the element exactly.
std::string replacedOnce(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The preset element renamed.
std::string renamed(const std::string& element, const std::string& from, const std::string& to) {
  // The angle brackets belong to the search, so a longer name is not touched: renaming Grip leaves
  // <Grip_2> as it is. The values between the tags stay byte for byte the same.
  return replacedOnce(replacedOnce(element, "<" + from + ">", "<" + to + ">"), "</" + from + ">", "</" + to + ">");
}

// The text of the first value0 after `element`'s opening tag, replaced.
std::string withFirstValue(const std::string& text, const std::string& element, const std::string& value) {
  // The text must hold the element and a value0 pair after it, as neither search is checked. With
  // "<Lag><value0>0.3</value0>" and "7.5", the three characters 0.3 are cut out and the result is
  // "<Lag><value0>7.5</value0>".
  const std::size_t at = text.find("<" + element + ">");
  // 8 is the length of "<value0>", which moves the start from the tag to the value behind it.
  const std::size_t start = text.find("<value0>", at) + 8;
  const std::size_t end = text.find("</value0>", start);
  std::string changed = text;
  changed.replace(start, end - start, value);
  return changed;
}

// A free function for any page fixture. It needs frameText to be public, hence the using
// declarations in the public part of the fixtures below.
template <class Page>
bool shows(Page& page, const std::string& text) {
  return page.frameText().find(text) != std::string::npos;
}

//-----------------------------------------------------------------------------
// The car configurator
//-----------------------------------------------------------------------------

class CarSharingTest : public carpage::CarPageTest {
 public:
  using carpage::CarPageTest::frameText;

 protected:
  // One stored preset, loaded, and the file written by the add-on.
  void openWithGrip() {
    // Going through "Update" makes the add-on write the file itself, so later comparisons are
    // against its own formatting and not the fixture's. The CRLF is the sign that this write has
    // happened.
    openPage(carpage::settingsWithPresets({{"Grip", 1500.0f, 0.5f, {0, 2.5f, 0, -2.0f, 0, 0, 0}}}));
    click("Load");
    click("Update 'Grip'");
    ASSERT_TRUE(simgame::waitUntil([&] { return readSettingsFile().find("\r\n") != std::string::npos; }));
  }
  // Reads the file anew at each call, so it can be polled inside waitUntil until a change arrives.
  std::string gripLines() { return presetLines(readSettingsFile(), "CarConfigurationPresets", "Grip"); }
};

// Runs one preset through copy, replace, keep both and a paste under a new name. The steps build
// on each other: the stored count goes from 1 to 2 to 3, and the clipboard text of one step is
// reused by the next.
TEST_F(CarSharingTest, CopyGivesTheActivePresetAsTheFileHoldsItAndPasteAsksBeforeItReplaces) {
  openWithGrip();
  const std::string grip = gripLines();
  // Known other text goes in first, so the wait below can end only when the button has really
  // written the clipboard.
  setClipboardText("something else");
  click(copyButton);
  ASSERT_TRUE(simgame::waitUntil([&] { return clipboardText() == grip; })) << clipboardText() << "\nfile:\n" << grip;

  // The same name: nothing changes until the player answers.
  const std::string heavier = replacedOnce(grip, "<Mass>1500</Mass>", "<Mass>2200</Mass>");
  setClipboardText(heavier);
  const std::string before = readSettingsFile();
  click(pasteButton);
  ASSERT_TRUE(waitForItem("Keep both")) << frameText();
  EXPECT_TRUE(shows(*this, "A preset named \"Grip\" is already stored."));
  EXPECT_EQ(readSettingsFile(), before);
  click("Replace");
  EXPECT_TRUE(simgame::waitUntil([&] { return gripLines() == heavier; })) << readSettingsFile();
  // Still one preset: the answer overwrote the stored element and did not add a second one.
  EXPECT_EQ(carpage::presetCount(readSettingsFile()), 1);
  EXPECT_FALSE(findItem("Keep both")) << "the question stays after its answer";

  // The clipboard still holds the heavier Grip, whose name is stored, so the same question comes
  // up again and can be given the other answer.
  click(pasteButton);
  click("Keep both");
  ASSERT_TRUE(simgame::waitUntil([&] { return carpage::presetCount(readSettingsFile()) == 2; }));
  const std::string file = readSettingsFile();
  EXPECT_EQ(presetLines(file, "CarConfigurationPresets", "Grip_2"), renamed(heavier, "Grip", "Grip_2"));
  EXPECT_EQ(gripLines(), heavier) << "keeping both left the stored one alone";

  // A name not stored yet is stored without a question.
  setClipboardText(renamed(grip, "Grip", "Drift"));
  // Drift is made from the first copy, with a mass of 1500, while Grip and Grip_2 now both hold
  // 2200. The mass read from the car at the end therefore tells Drift from the other two.
  click(pasteButton);
  ASSERT_TRUE(simgame::waitUntil([&] { return carpage::presetCount(readSettingsFile()) == 3; }));
  EXPECT_FALSE(findItem("Replace"));
  EXPECT_EQ(presetLines(readSettingsFile(), "CarConfigurationPresets", "Drift"), renamed(grip, "Grip", "Drift"));
  choosePreset("Drift");
  click("Load");
  EXPECT_EQ(car().mass, 1500.0f) << "the pasted preset loads as any other";
}

// Feeds the page one bad text after another and ends with a good one, which shows that a refusal
// does not block later pastes.
TEST_F(CarSharingTest, TextThatIsNotOneCarPresetIsRefusedWithItsReasonAndChangesNothing) {
  openWithGrip();
  const std::string grip = gripLines();
  struct Case {
    const char* what;
    std::string text;
    std::string reason;
  };
  // The cases fail at different stages: well-formed XML without the field Mass, an element whose
  // closing tag is cut off, text with no element, text over the size limit, and a complete preset
  // with one unusable value. Their reasons all differ, so a message left from the previous case
  // cannot satisfy the wait for the next.
  const Case cases[] = {
      {"a HUD preset", "<Sunset>\r\n\t<DrawGradients>true</DrawGradients>\r\n</Sunset>\r\n",
       "The clipboard holds no car preset: XML Parsing failed - provided NVP (Mass) not found"},
      {"a document cut short", grip.substr(0, grip.size() / 2),
       "The clipboard holds no car preset: XML Parsing failed - likely due to invalid characters or invalid naming"},
      {"plain text", "Grip: 1500 kg, handling 2.5", "The clipboard holds no car preset: the text holds no preset"},
      {"10 MB of text", std::string(10 * 1024 * 1024, 'x'), "The clipboard's text is far too long to be a preset."},
      {"a preset with a value that is no number", replacedOnce(grip, "<Mass>1500<", "<Mass>heavy<"),
       "The clipboard holds no car preset: XML Parsing failed - the value of (Mass) is not a number"},
  };
  // One snapshot serves the whole loop, since no case may change the file.
  const std::string before = readSettingsFile();
  for (const Case& c : cases) {
    setClipboardText(c.text);
    click(pasteButton);
    EXPECT_TRUE(simgame::waitUntil([&] { return shows(*this, c.reason); })) << c.what << ":\n" << frameText();
    EXPECT_FALSE(findItem("Replace")) << c.what;
    EXPECT_EQ(readSettingsFile(), before) << c.what;
  }
  setClipboardText(renamed(grip, "Grip", "Drift"));
  click(pasteButton);
  EXPECT_TRUE(simgame::waitUntil([&] { return carpage::presetCount(readSettingsFile()) == 2; }));
  // "The clipboard" begins all five reasons above, so this one search covers whichever was shown
  // last.
  EXPECT_FALSE(shows(*this, "The clipboard")) << "the reason stays after a paste that worked";
}

TEST_F(CarSharingTest, CopyAndPasteSayWhatTheyDidForAFewSecondsAndThePastedPresetIsChosen) {
  openWithGrip();
  const std::string grip = gripLines();
  click(copyButton);
  ASSERT_TRUE(simgame::waitUntil([&] { return shows(*this, "Copied \"Grip\"."); })) << frameText();
  EXPECT_EQ(redPixelsInPanel(), 0) << "the line that tells a copy worked is red";
  EXPECT_TRUE(simgame::waitUntil([&] { return !shows(*this, "Copied \"Grip\"."); }, 15000))
      << "the copy's line stays";

  // Drift is stored after Grip in the list, and becomes the chosen one.
  setClipboardText(replacedOnce(renamed(grip, "Grip", "Drift"), "<Mass>1500</Mass>", "<Mass>900</Mass>"));
  click(pasteButton);
  const std::string pasted = "Pasted \"Drift\": chosen above, Load applies it";
  ASSERT_TRUE(simgame::waitUntil([&] { return shows(*this, pasted); })) << frameText();
  EXPECT_EQ(redPixelsInPanel(), 0) << "the line that tells a paste worked is red";
  click("Load");
  EXPECT_TRUE(simgame::waitUntil([&] { return car().mass == 900.0f; }))
      << "Load did not apply the pasted preset: it is not the one chosen; mass " << car().mass;
  EXPECT_TRUE(simgame::waitUntil([&] { return !shows(*this, pasted); }, 15000)) << "the paste's line stays";

  setClipboardText("no preset here");
  click(pasteButton);
  ASSERT_TRUE(simgame::waitUntil([&] { return shows(*this, "The clipboard holds no car preset"); }));
  EXPECT_GT(redPixelsInPanel(), 0) << "the refusal is not red";
}

TEST_F(CarSharingTest, APresetSavedByAnEditorWithItsDeclarationInFrontIsRead) {
  openWithGrip();
  const std::string shared = renamed(gripLines(), "Grip", "Shared");
  setClipboardText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + shared);
  click(pasteButton);
  EXPECT_TRUE(simgame::waitUntil([&] { return carpage::presetCount(readSettingsFile()) == 2; }))
      << frameText();
  EXPECT_EQ(presetLines(readSettingsFile(), "CarConfigurationPresets", "Shared"), shared);
  EXPECT_FALSE(shows(*this, "The clipboard holds no")) << frameText();
}

TEST_F(CarSharingTest, TheQuestionAboutAStoredNameClosesWhenThatPresetIsDeleted) {
  openWithGrip();
  setClipboardText(replacedOnce(gripLines(), "<Mass>1500</Mass>", "<Mass>2200</Mass>"));
  click(pasteButton);
  ASSERT_TRUE(waitForItem("Keep both")) << frameText();
  click("Delete");
  ASSERT_TRUE(simgame::waitUntil([&] { return carpage::presetCount(readSettingsFile()) == 0; }));
  EXPECT_TRUE(simgame::waitUntil([&] { return !findItem("Keep both") && !findItem("Replace"); }))
      << "the question about the deleted Grip stays";
  EXPECT_FALSE(shows(*this, "is already stored")) << frameText();
  EXPECT_EQ(carpage::presetCount(readSettingsFile()), 0) << readSettingsFile();
}

//-----------------------------------------------------------------------------
// The camera editor
//-----------------------------------------------------------------------------

class CameraSharingTest : public camerapage::CameraPageTest {
 public:
  using camerapage::CameraPageTest::frameText;
};

// Follows one camera's preset through copy, cancel and replace, then pastes a preset for a
// different camera. Lag is the marker: 7.5 for the current camera and 3 for the other, so a value
// that reached the wrong camera would show.
TEST_F(CameraSharingTest, CopyGivesTheCamerasPresetAndAPasteForItIsAppliedAtOnce) {
  openPage();
  const int index = cameraIndex();
  const std::string name = simgame::cameras::startValues(index).title;
  const float lagAtStart = pairOf(camera(index), camerapage::lag)[0];
  click(copyButton);
  // Nothing is stored yet to compare with, so this waits just for the camera's element. The exact
  // comparison follows once "Save Preset" has written the same settings to the file.
  ASSERT_TRUE(simgame::waitUntil([&] { return clipboardText().find("<" + name + ">") != std::string::npos; }))
      << clipboardText();
  const std::string copied = clipboardText();
  click("Save Preset");
  ASSERT_TRUE(simgame::waitUntil([&] { return camerapage::cameraPresetInFile(readSettingsFile(), name).has_value(); }));
  EXPECT_EQ(presetLines(readSettingsFile(), "CameraPresets", name), copied)
      << "the copy is not the preset \"Save Preset\" stores";

  const std::string further = withFirstValue(copied, "Lag", "7.5");
  setClipboardText(further);
  const std::string stored = readSettingsFile();
  click(pasteButton);
  // The Cancel item is the sign that the question is open. Its name is stored by now, so the paste
  // has to ask.
  ASSERT_TRUE(waitForItem("Cancel")) << frameText();
  click("Cancel");
  // The camera and the file are read after the question has gone, so that the answer has been
  // handled by then.
  EXPECT_TRUE(simgame::waitUntil([&] { return !findItem("Cancel"); }));
  EXPECT_EQ(pairOf(camera(index), camerapage::lag)[0], lagAtStart) << "Cancel changed the camera";
  EXPECT_EQ(readSettingsFile(), stored) << "Cancel changed the file";

  click(pasteButton);
  click("Replace");
  EXPECT_TRUE(simgame::waitUntil([&] { return pairOf(camera(index), camerapage::lag)[0] == 7.5f; }))
      << "the current camera's preset was not applied at once: " << pairOf(camera(index), camerapage::lag)[0];
  EXPECT_EQ(presetLines(readSettingsFile(), "CameraPresets", name), further);

  // Another camera's preset is stored and waits for that camera.
  const int other = (index + 1) % simgame::cameras::cameraCount;
  // The remainder wraps the last camera round to index 0, so there is a neighbour whichever camera
  // is current at the start.
  const std::string otherName = simgame::cameras::startValues(other).title;
  setClipboardText(renamed(withFirstValue(copied, "Lag", "3"), name, otherName));
  click(pasteButton);
  // No "Replace" click is needed, as this camera's name has not been stored in this test. Once it
  // is in the file, the current camera is checked for its old value.
  EXPECT_TRUE(simgame::waitUntil(
      [&] { return camerapage::cameraPresetInFile(readSettingsFile(), otherName).has_value(); }));
  EXPECT_EQ(pairOf(camera(index), camerapage::lag)[0], 7.5f) << "another camera's preset reached the current camera";
  selectCamera(other);
  EXPECT_TRUE(simgame::waitUntil([&] { return pairOf(camera(other), camerapage::lag)[0] == 3.0f; }))
      << "the other camera did not take its pasted preset when it became current";
}

// Another camera was current earlier in the run: its stored preset was
// applied then, or the player saved one for it. A paste that replaces its
// preset reaches it when it is current again, and "Save Preset" there keeps
// the pasted values.
class CameraPastedForAnotherTest : public CameraSharingTest {
 protected:
  void pasteForACameraCurrentBefore(bool storedAtStart) {
    const int index = 0;
    const int other = 1;
    const std::string otherName = simgame::cameras::startValues(other).title;
    if (storedAtStart) {
      camerapage::StoredCamera stored = {
          otherName, false, false, 8.0f, 2222,
          {{0.25f, 0.5f}, {1.5f, 2.5f}, {-3.0f, -4.0f}, {60.0f, 65.0f}, {1.25f, 2.25f}, {4.0f, 5.0f}},
          {true, false},
          {true, true}};
      openPage(camerapage::settingsWithCameras({stored}));
    } else {
      openPage();
    }
    ASSERT_EQ(cameraIndex(), index);
    selectCamera(other);
    ASSERT_TRUE(simgame::waitUntil([&] { return nameLine() == "Camera Name: " + otherName; })) << nameLine();
    if (storedAtStart) {
      ASSERT_TRUE(simgame::waitUntil([&] { return pairOf(camera(other), camerapage::lag)[0] == -3.0f; }))
          << "the stored preset was not applied";
    } else {
      click("Save Preset");
      ASSERT_TRUE(simgame::waitUntil(
          [&] { return camerapage::cameraPresetInFile(readSettingsFile(), otherName).has_value(); }));
    }
    // The camera's preset as the file holds it, from the camera's own copy.
    click(copyButton);
    ASSERT_TRUE(simgame::waitUntil([&] { return shows(*this, "Copied \"" + otherName + "\"."); }));
    const std::string before = clipboardText();
    selectCamera(index);
    ASSERT_TRUE(simgame::waitUntil([&] { return cameraIndex() == index && nameLine() != "Camera Name: " + otherName; }));
    const float currentLag = pairOf(camera(index), camerapage::lag)[0];

    const std::string pasted = withFirstValue(before, "Lag", "7.5");
    setClipboardText(pasted);
    click(pasteButton);
    ASSERT_TRUE(waitForItem("Replace")) << frameText();
    click("Replace");
    ASSERT_TRUE(simgame::waitUntil([&] { return presetLines(readSettingsFile(), "CameraPresets", otherName) == pasted; }))
        << readSettingsFile();
    EXPECT_TRUE(simgame::waitUntil([&] {
      return shows(*this, "Pasted \"" + otherName + "\": applied when that camera is current");
    })) << frameText();
    EXPECT_EQ(pairOf(camera(index), camerapage::lag)[0], currentLag) << "the paste reached the current camera";

    selectCamera(other);
    EXPECT_TRUE(simgame::waitUntil([&] { return pairOf(camera(other), camerapage::lag)[0] == 7.5f; }))
        << "the camera kept its old values: Lag " << pairOf(camera(other), camerapage::lag)[0];
    ASSERT_TRUE(simgame::waitUntil([&] { return nameLine() == "Camera Name: " + otherName; })) << nameLine();
    setSlider("##CameraHeight", "3.5");
    click("Save Preset");
    EXPECT_TRUE(simgame::waitUntil([&] {
      const std::string lines = presetLines(readSettingsFile(), "CameraPresets", otherName);
      return camerapage::pairValue(lines, "Height", 0) == 3.5f;
    })) << readSettingsFile();
    const std::string saved = presetLines(readSettingsFile(), "CameraPresets", otherName);
    EXPECT_EQ(camerapage::pairValue(saved, "Lag", 0), 7.5f) << "\"Save Preset\" wrote the old values over the paste";
  }
};

TEST_F(CameraPastedForAnotherTest, ACameraWhoseStoredPresetWasAppliedTakesThePasteWhenCurrentAgain) {
  pasteForACameraCurrentBefore(true);
}

TEST_F(CameraPastedForAnotherTest, ACameraSavedThisRunTakesThePasteWhenCurrentAgain) {
  pasteForACameraCurrentBefore(false);
}

TEST_F(CameraSharingTest, ACameraNameTheFileCannotHoldIsNotOfferedForCopying) {
  openPage();
  simgame::runOnGameThread([] { simgame::cameras::setTitle(2, "My Cam&Co"); });
  selectCamera(2);
  ASSERT_TRUE(simgame::waitUntil([&] { return nameLine() == "Camera Name: My Cam&Co"; })) << nameLine();
  EXPECT_TRUE(shows(*this, "No copy: the settings file cannot hold this name")) << frameText();
  setClipboardText("left alone");
  click(copyButton);
  e2e::letFramesRun(10);
  EXPECT_EQ(clipboardText(), "left alone") << "the disabled copy put text on the clipboard";
  EXPECT_FALSE(shows(*this, "Copied")) << frameText();

  selectCamera(3);
  ASSERT_TRUE(simgame::waitUntil([&] { return nameLine() == "Camera Name: FAR"; })) << nameLine();
  EXPECT_FALSE(shows(*this, "No copy:")) << "the reason stays for a name the file holds";
  click(copyButton);
  EXPECT_TRUE(simgame::waitUntil([&] { return shows(*this, "Copied \"FAR\"."); })) << frameText();
}

//-----------------------------------------------------------------------------
// The time of day and lighting editor
//-----------------------------------------------------------------------------

class LightingSharingTest : public lightingpage::LightingPageTest {
 public:
  using lightingpage::LightingPageTest::frameText;
};

// The sets whose record the game renders with a FogSunFalloff of `value`.
int setsWithFogSunFalloff(float value) {
  // Each comparison adds 1 or 0. Exact float equality works for the 12.5 used below because binary
  // floating point holds that number exactly.
  int sets = 0;
  for (int set = 0; set < simgame::daylight::setCount; ++set)
    sets += lightingpage::gameRecord(set).fogSunFalloff == value;
  return sets;
}

TEST_F(LightingSharingTest, CopyGivesTheChosenLightingAndAPasteForItIsAppliedAtOnce) {
  openLightingPage();
  setClipboardText("");
  click(copyButton);
  ASSERT_TRUE(simgame::waitUntil([&] { return clipboardText().find("<LightingDataPreset>") != std::string::npos; }))
      << clipboardText();
  const std::string copied = clipboardText();
  // The first tag in the copied text gives the lighting's key, which then serves to find the
  // stored element in the file.
  const std::string key = e2e::textBetween(copied, "<", ">");
  ASSERT_EQ(key.rfind("0x", 0), 0u) << "the element is not named by a lighting key: " << copied;
  click("Save preset");
  ASSERT_TRUE(simgame::waitUntil([&] { return lightingpage::storedLightings(readSettingsFile()).count(key) == 1; }));
  EXPECT_EQ(presetLines(readSettingsFile(), "TimeOfDayLightingPresets", key), copied)
      << "the copy is not the preset \"Save preset\" stores";

  // The current falloff is not known here, so it is read out of the copy to build the exact text
  // to replace. The other fields stay as copied.
  const std::string changed = replacedOnce(
      copied, "<FogSunFalloff>" + e2e::textBetween(copied, "<FogSunFalloff>", "</FogSunFalloff>") + "</FogSunFalloff>",
      "<FogSunFalloff>12.5</FogSunFalloff>");
  // With no set at 12.5 beforehand, the count of 1 after the paste must come from the paste, and
  // it also shows that no second set was changed.
  ASSERT_EQ(setsWithFogSunFalloff(12.5f), 0);
  setClipboardText(changed);
  click(pasteButton);
  click("Replace");
  EXPECT_TRUE(simgame::waitUntil([&] { return setsWithFogSunFalloff(12.5f) == 1; }))
      << "the chosen lighting's preset was not applied at once";
  EXPECT_EQ(presetLines(readSettingsFile(), "TimeOfDayLightingPresets", key), changed);
}

// A paste for a lighting that is not chosen reaches its record at once, as
// a stored preset does at start: choosing it shows the pasted values.
TEST_F(LightingSharingTest, APasteForAnotherLightingReachesItsRecordAtOnce) {
  openLightingPage();
  setClipboardText("");
  click(copyButton);
  ASSERT_TRUE(simgame::waitUntil([&] { return clipboardText().find("<LightingDataPreset>") != std::string::npos; }));
  const std::string copied = clipboardText();
  const std::string chosenKey = e2e::textBetween(copied, "<", ">");
  int otherSet = -1;
  for (int set = 0; set < simgame::daylight::setCount && otherSet < 0; ++set)
    if (lightingpage::nameOfSet(set) != chosenKey && lightingpage::gameRecord(set).hasBlock) otherSet = set;
  ASSERT_GE(otherSet, 0) << "the game has one lighting with a block only";
  const std::string otherKey = lightingpage::nameOfSet(otherSet);

  const std::string pasted = replacedOnce(
      renamed(copied, chosenKey, otherKey),
      "<FogSunFalloff>" + e2e::textBetween(copied, "<FogSunFalloff>", "</FogSunFalloff>") + "</FogSunFalloff>",
      "<FogSunFalloff>12.5</FogSunFalloff>");
  ASSERT_EQ(setsWithFogSunFalloff(12.5f), 0);
  setClipboardText(pasted);
  click(pasteButton);
  ASSERT_TRUE(simgame::waitUntil(
      [&] { return presetLines(readSettingsFile(), "TimeOfDayLightingPresets", otherKey) == pasted; }))
      << readSettingsFile();
  EXPECT_TRUE(simgame::waitUntil([&] { return shows(*this, "Pasted \"" + otherKey + "\": applied"); }))
      << frameText();
  EXPECT_TRUE(simgame::waitUntil([&] { return lightingpage::gameRecord(otherSet).fogSunFalloff == 12.5f; }))
      << "the pasted lighting did not reach its record";
  EXPECT_EQ(setsWithFogSunFalloff(12.5f), 1) << "the paste reached another record too";

  chooseLighting(otherKey);
  click("Set active");
  EXPECT_TRUE(simgame::waitUntil([&] { return shows(*this, "12.500"); })) << "the page does not show the pasted value";
  EXPECT_EQ(lightingpage::gameRecord(otherSet).fogSunFalloff, 12.5f) << "choosing it undid the paste";
}

//-----------------------------------------------------------------------------
// The custom HUD
//-----------------------------------------------------------------------------

class HudSharingTest : public e2e::GameTest {
 public:
  using e2e::GameTest::frameText;
};

TEST_F(HudSharingTest, CopyGivesTheActivePresetAndKeepBothStoresAPasteUnderAFreeName) {
  startGame(hudtest::settingsWithHudPresets({{"Sunset", hudtest::sunsetHud()}}));
  waitForAddOn();
  click("Custom HUD");
  click("Enabled");
  click("Load");
  click("Update 'Sunset'");
  ASSERT_TRUE(simgame::waitUntil([&] { return readSettingsFile().find("\r\n") != std::string::npos; }));
  const std::string sunset = presetLines(readSettingsFile(), "HUDColourPresets", "Sunset");
  click(copyButton);
  ASSERT_TRUE(simgame::waitUntil([&] { return clipboardText() == sunset; })) << clipboardText() << "\nfile:\n"
                                                                               << sunset;
  click(pasteButton);
  click("Keep both");
  EXPECT_TRUE(simgame::waitUntil([&] {
    return presetLines(readSettingsFile(), "HUDColourPresets", "Sunset_2") == renamed(sunset, "Sunset", "Sunset_2");
  })) << readSettingsFile();
  // The paste is the chosen preset: Load makes it the active one.
  click("Load");
  EXPECT_TRUE(waitForItem("Update 'Sunset_2'")) << "the pasted preset is not the one chosen";
  EXPECT_EQ(presetLines(readSettingsFile(), "HUDColourPresets", "Sunset"), sunset);
}

}  // namespace
