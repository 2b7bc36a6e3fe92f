// The menu key of the player's choice: the line at the end of the main
// window's list, the keys it takes and refuses, what the chosen key does in
// Insert's place, the setting in the settings file across a restart, and a
// name in the file that is no menu key.
#include <ostream>
#include <string>
#include <vector>

#include "game_test.h"

namespace {

using e2e::GameTest;
using e2e::GameThreadsTest;

constexpr const char* mainWindow = "##VellmarEd_Main";
constexpr const char* refusedKeyNote = "Keys for typing or for Windows cannot be the menu key.";
constexpr const char* mouseButtonNote = "A mouse button cannot be the menu key.";
constexpr const char* choosingText = "Press a key (Escape cancels)";
// What each refusal goes on with: the keys that can be chosen.
constexpr const char* choices = "It can be Insert, Pause, ScrollLock, F1 to F9 or F11 to F24.";

// The file as the add-on writes it: CR LF line breaks.
std::string onDisk(const std::string& document) {
  // Expects text with bare line feeds; a document that already held CR LF would come out with the
  // carriage return doubled.
  std::string text;
  for (const char c : document) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

// A later run's file with the menu key element where the add-on writes it.
std::string settingsWithMenuKey(const std::string& name) {
  std::string text = e2e::settingsDocument(false);
  // The search text has a bare line feed, so the element has to go in before onDisk converts the
  // document. The insertion point is just past that line, which makes the new element the next
  // line at the same depth of three tabs.
  const std::string after = "\t\t\t</WindowedModePreferences>\n";
  text.insert(text.find(after) + after.size(), "\t\t\t<MenuKey>" + name + "</MenuKey>\n");
  return text;
}

struct KeyMessages {
  int presses = 0;
  int releases = 0;
};
// Counts what the game's own window procedure recorded since the last clearGameMessages. One full
// press and release that both reach the game gives {1, 1}; a key whose release toggles the menu
// gives {1, 0}.
KeyMessages gameKeyMessages(UINT virtualKey) {
  KeyMessages seen;
  for (const simgame::Message& m : simgame::gameMessages()) {
    if (m.wParam != virtualKey) continue;
    seen.presses += m.message == WM_KEYDOWN;
    seen.releases += m.message == WM_KEYUP;
  }
  return seen;
}

class MenuKeyTest : public GameTest {
 protected:
  // Starts the game and waits for the whole list: the key line moves down
  // when the last item has set itself up.
  void startMenu(const std::string& settings) {
    startGame(settings);
    waitForAddOn();
    ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000));
  }
  bool shows(const std::string& text) { return frameText().find(text) != std::string::npos; }
  bool waitForText(const std::string& text) { return simgame::waitUntil([&] { return shows(text); }); }
  // Polls because a toggle shows in the add-on's state only after the window has handled the key.
  // It returns at once if the menu is already in the wanted state, so it proves a change only when
  // the state was the opposite before.
  bool waitForVisible(bool visible) {
    return simgame::waitUntil([&] { return state().isMainWindowVisible == visible; });
  }
  // "Change", then the key.
  void chooseKey(UINT virtualKey) {
    // The key may go out only once the prompt is drawn: sent earlier, it would act as an ordinary
    // key, and Insert would toggle the menu instead of being chosen.
    click("Change");
    ASSERT_TRUE(waitForText(choosingText)) << "\"Change\" did not begin the choice:\n" << frameText();
    pressKey(virtualKey);
  }
};

class MenuKeyThreadsTest : public MenuKeyTest, public ::testing::WithParamInterface<e2e::GameThreads> {
 protected:
  // SetUp runs before the test body, so the thread setup is fixed before startMenu starts the
  // game.
  void SetUp() override { threaded = GetParam() == e2e::GameThreads::three; }
};

// Change to F8, F8 hides and shows, Insert goes to the game, then back to
// Insert, which leaves the file as it was.
TEST_P(MenuKeyThreadsTest, TheChosenKeyDoesWhatInsertDidAndInsertGoesBackToTheGame) {
  const std::string settings = e2e::settingsDocument(false);
  startMenu(settings);
  ASSERT_TRUE(waitForText("Menu key: Insert"));

  simgame::clearGameMessages();
  chooseKey(VK_F8);
  ASSERT_TRUE(waitForText("Menu key: F8"));
  EXPECT_TRUE(findItem("Change")) << "the choice ended";
  // Waiting for the file also gives the press and release of F8 time to arrive, so the zero counts
  // below are not read too early.
  EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile() == onDisk(settingsWithMenuKey("F8")); }))
      << readSettingsFile();
  EXPECT_EQ(gameKeyMessages(VK_F8).presses, 0) << "the key pressed to choose went to the choice";
  EXPECT_EQ(gameKeyMessages(VK_F8).releases, 0);
  EXPECT_TRUE(state().isMainWindowVisible) << "the release of the chosen key did not toggle the menu";

  // From here F8 is pressed twice and Insert once, which is where the expected counts of 2 and 1
  // come from.
  simgame::clearGameMessages();
  pressKey(VK_F8);
  ASSERT_TRUE(waitForVisible(false)) << "F8 does not hide the menu";
  pressKey(VK_INSERT);
  EXPECT_FALSE(state().isMainWindowVisible) << "Insert still toggles the menu";
  pressKey(VK_F8);
  ASSERT_TRUE(waitForVisible(true)) << "F8 does not show the menu";
  EXPECT_EQ(gameKeyMessages(VK_F8).presses, 2) << "the presses reach the game";
  EXPECT_EQ(gameKeyMessages(VK_F8).releases, 0) << "the releases that toggle the menu do not";
  EXPECT_EQ(gameKeyMessages(VK_INSERT).presses, 1);
  EXPECT_EQ(gameKeyMessages(VK_INSERT).releases, 1) << "Insert's release now reaches the game";

  chooseKey(VK_INSERT);
  ASSERT_TRUE(waitForText("Menu key: Insert"));
  // The expected text is the start document with only its line breaks converted: choosing the
  // default key again takes the MenuKey element out rather than writing Insert into it.
  EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile() == onDisk(settings); }))
      << "the file with Insert again is not the default one byte for byte:\n" << readSettingsFile();
  simgame::clearGameMessages();
  pressKey(VK_INSERT);
  EXPECT_TRUE(waitForVisible(false)) << "Insert does not hide the menu again";
  EXPECT_EQ(gameKeyMessages(VK_INSERT).releases, 0);
}

INSTANTIATE_TEST_SUITE_P(GameThreads, MenuKeyThreadsTest,
                         ::testing::Values(e2e::GameThreads::one, e2e::GameThreads::three), e2e::gameThreadsName);

TEST_F(MenuKeyTest, KeysForTypingAndMouseButtonsAreRefusedAndEscapeCancels) {
  const std::string settings = e2e::settingsDocument(false);
  startMenu(settings);
  struct Case {
    const char* what;
    UINT key;
  };
  const Case cases[] = {
      {"a letter", 'A'},     {"a digit", '5'},     {"Space", VK_SPACE},
      {"Enter", VK_RETURN},  {"Tab", VK_TAB},      {"Delete", VK_DELETE},
      {"an arrow", VK_LEFT}, {"Shift", VK_SHIFT},  {"F10", VK_F10},
  };
  // The notes wrap inside the window as the list has it.
  const auto mainWindowWidth = [&] {
    const std::optional<ProbeItem> window = findItem("#WINDOW", mainWindow);
    return window ? window->maxX - window->minX : 0.0f;
  };
  const float listWidth = mainWindowWidth();
  ASSERT_GT(listWidth, 0.0f);
  for (const Case& c : cases) {
    simgame::clearGameMessages();
    chooseKey(c.key);
    EXPECT_TRUE(waitForText(refusedKeyNote)) << c.what << " was not refused";
    EXPECT_TRUE(shows(std::string(refusedKeyNote) + " " + choices)) << c.what << ":\n" << frameText();
    EXPECT_EQ(mainWindowWidth(), listWidth) << c.what << ": the note made the window wider";
    EXPECT_TRUE(shows("Menu key: Insert")) << c.what;
    EXPECT_TRUE(shows(choosingText)) << c.what << ": the choice goes on after a refusal";
    EXPECT_EQ(gameKeyMessages(c.key).presses, 0) << c.what << " reached the game";
    pressKey(VK_ESCAPE);
    ASSERT_TRUE(waitForItem("Change")) << "Escape did not end the choice after " << c.what;
    EXPECT_FALSE(shows(refusedKeyNote)) << c.what;
  }
  EXPECT_EQ(gameKeyMessages(VK_ESCAPE).presses, 0) << "Escape went to the choice, not to the game";

  click("Change");
  ASSERT_TRUE(waitForText(choosingText));
  const std::optional<ProbeItem> title = findItem("#WINDOW", mainWindow);
  ASSERT_TRUE(title);
  const LPARAM at = MAKELPARAM(static_cast<int>(title->minX + 20), static_cast<int>(title->minY + 20));
  PostMessageA(simgame::window(), WM_RBUTTONDOWN, MK_RBUTTON, at);
  PostMessageA(simgame::window(), WM_RBUTTONUP, 0, at);
  EXPECT_TRUE(waitForText(std::string(mouseButtonNote) + " " + choices)) << frameText();
  EXPECT_EQ(mainWindowWidth(), listWidth) << "the mouse button's note made the window wider";
  pressKey(VK_ESCAPE);
  ASSERT_TRUE(waitForItem("Change"));
  EXPECT_TRUE(shows("Menu key: Insert"));
  EXPECT_EQ(readSettingsFile(), settings) << "a refused or cancelled choice wrote the file";

  pressKey(VK_INSERT);
  EXPECT_TRUE(waitForVisible(false)) << "Insert is still the menu key";
}

//-----------------------------------------------------------------------------
// A name in the file that is no menu key
//-----------------------------------------------------------------------------

// The car preset of the settings file's worked example, after the menu key.
const char* const gripPreset =
    "\t\t<CarConfigurationPresets>\n"
    "\t\t\t<Grip>\n"
    "\t\t\t\t<Mass>1500</Mass>\n"
    "\t\t\t\t<OOMass>0.00066666665952652693</OOMass>\n"
    "\t\t\t\t<PhysicsTuning>\n"
    "\t\t\t\t\t<Steering>0</Steering>\n"
    "\t\t\t\t\t<Handling>2.5</Handling>\n"
    "\t\t\t\t\t<Brakes>0</Brakes>\n"
    "\t\t\t\t\t<RideHeight>-2</RideHeight>\n"
    "\t\t\t\t\t<Aerodynamics>0</Aerodynamics>\n"
    "\t\t\t\t\t<NOS>0</NOS>\n"
    "\t\t\t\t\t<Turbo>0</Turbo>\n"
    "\t\t\t\t</PhysicsTuning>\n"
    "\t\t\t</Grip>\n"
    "\t\t</CarConfigurationPresets>\n";

// A later run's file with the menu key element holding `name` (none when
// null) and the car preset Grip after it.
std::string settingsWithMenuKeyAndGrip(const char* name) {
  std::string text = name ? settingsWithMenuKey(name) : e2e::settingsDocument(false);
  const std::string empty = "\t\t<CarConfigurationPresets/>\n";
  text.replace(text.find(empty), empty.size(), gripPreset);
  return text;
}

class UnknownMenuKeyTest : public MenuKeyTest {
 protected:
  // "Restore all to defaults" on the lighting page saves the settings and,
  // with no lighting presets stored, changes nothing else in them.
  void saveFromTheLightingPage() {
    click("Time of day and lighting editor");
    click("Restore all to defaults");
    click("< Back");
  }
};

// A name the menu cannot take, and the red line that says so.
struct UnknownName {
  const char* what;  // the case's name suffix
  std::string name;
  std::string note;
};
void PrintTo(const UnknownName& name, std::ostream* out) { *out << name.what; }

const UnknownName unknownNames[] = {
    {"F10", "F10", "F10 in the settings file is not a menu key: Insert is used"},
    {"Home", "Home", "Home in the settings file is not a menu key: Insert is used"},
    {"Empty", "", "The empty MenuKey in the settings file is not a menu key: Insert is used"},
    {"Banana", "Banana", "Banana in the settings file is not a menu key: Insert is used"},
    {"TenThousandCharacters", std::string(10000, 'K'),
     std::string(24, 'K') + "... in the settings file is not a menu key: Insert is used"},
};

class UnknownMenuKeyNameTest : public UnknownMenuKeyTest, public ::testing::WithParamInterface<UnknownName> {};

// The name reads as Insert and costs nothing: the load goes on (a load
// error would hold the start-up in its box, and the list would never come),
// every preset after the element is read, and the element is written back
// as the file held it.
TEST_P(UnknownMenuKeyNameTest, ReadsAsInsertAndIsWrittenBackAsItWas) {
  const UnknownName& c = GetParam();
  const std::string settings = settingsWithMenuKeyAndGrip(c.name.c_str());
  startMenu(settings);
  ASSERT_TRUE(waitForText("Menu key: Insert")) << frameText().substr(0, 2000);
  EXPECT_TRUE(waitForText(c.note)) << frameText().substr(0, 2000);
  pressKey(VK_INSERT);
  EXPECT_TRUE(waitForVisible(false)) << "Insert does not hide the menu";
  pressKey(VK_INSERT);
  ASSERT_TRUE(waitForVisible(true)) << "Insert does not show the menu";

  saveFromTheLightingPage();
  EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile() == onDisk(settings); }))
      << "the saved file is not the one read, byte for byte:\n" << readSettingsFile().substr(0, 3000);
}

INSTANTIATE_TEST_SUITE_P(Names, UnknownMenuKeyNameTest, ::testing::ValuesIn(unknownNames),
                         [](const ::testing::TestParamInfo<UnknownName>& info) { return std::string(info.param.what); });

constexpr const char* bananaNote = "Banana in the settings file is not a menu key: Insert is used";

TEST_F(UnknownMenuKeyTest, AChosenKeyTakesThePlaceOfANameThatIsNoMenuKey) {
  startMenu(settingsWithMenuKeyAndGrip("Banana"));
  ASSERT_TRUE(waitForText(bananaNote));
  chooseKey(VK_F8);
  ASSERT_TRUE(waitForText("Menu key: F8"));
  EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile() == onDisk(settingsWithMenuKeyAndGrip("F8")); }))
      << readSettingsFile();
  EXPECT_FALSE(shows(bananaNote)) << "the note stays after a key was chosen";
}

// Insert was the key already; choosing it is still the player's choice.
TEST_F(UnknownMenuKeyTest, ChoosingInsertDropsANameThatIsNoMenuKey) {
  startMenu(settingsWithMenuKeyAndGrip("Banana"));
  ASSERT_TRUE(waitForText(bananaNote));
  chooseKey(VK_INSERT);
  EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile() == onDisk(settingsWithMenuKeyAndGrip(nullptr)); }))
      << "choosing Insert kept the name that is no menu key:\n" << readSettingsFile();
  EXPECT_TRUE(simgame::waitUntil([&] { return !shows(bananaNote); }));
}

TEST_F(UnknownMenuKeyTest, ANameInOtherLettersIsStillTheKey) {
  startMenu(settingsWithMenuKeyAndGrip("f8"));
  ASSERT_TRUE(waitForText("Menu key: F8")) << frameText().substr(0, 2000);
  EXPECT_FALSE(shows("is not a menu key")) << frameText().substr(0, 2000);
  pressKey(VK_F8);
  EXPECT_TRUE(waitForVisible(false)) << "F8 does not hide the menu";
  pressKey(VK_F8);
  ASSERT_TRUE(waitForVisible(true));
  saveFromTheLightingPage();
  EXPECT_TRUE(simgame::waitUntil([&] { return readSettingsFile() == onDisk(settingsWithMenuKeyAndGrip("F8")); }))
      << readSettingsFile();
}

//-----------------------------------------------------------------------------
// Across a restart
//-----------------------------------------------------------------------------

constexpr const char* restartFolderVariable = "VELLMARED_MENU_KEY_RESTART_DIR";

TEST_F(MenuKeyTest, TheChosenKeySurvivesARestart) {
  startMenu(e2e::settingsDocument(false));
  chooseKey(VK_F8);
  ASSERT_TRUE(waitForText("Menu key: F8"));
  // The new process reads its key from this file, so the restart must not begin before the element
  // is on disk.
  ASSERT_TRUE(simgame::waitUntil([&] { return readSettingsFile().find("<MenuKey>F8</MenuKey>") != std::string::npos; }));
  EXPECT_TRUE(passesAfterARestart("MenuKeyRestart.DISABLED_TheKeyIsBack", restartFolderVariable))
      << "the restarted game did not take F8 as the menu key";
}

using MenuKeyRestart = MenuKeyTest;

// The restarted game of the test above; it runs only in that process.
TEST_F(MenuKeyRestart, DISABLED_TheKeyIsBack) {
  // The DISABLED_ prefix keeps the test out of ordinary runs; if it is run by hand without the
  // folder variable, it skips instead of failing.
  if (!startRestartedGame(restartFolderVariable)) GTEST_SKIP() << "runs inside TheChosenKeySurvivesARestart";
  waitForAddOn();
  ASSERT_TRUE(waitForItem("Time of day and lighting editor", 20000));
  ASSERT_TRUE(waitForText("Menu key: F8"));
  // Insert goes first, while the menu is visible. Were both keys to toggle it, F8 would bring the
  // menu back and the last wait would fail too.
  pressKey(VK_INSERT);
  EXPECT_TRUE(state().isMainWindowVisible) << "Insert toggled the menu after the restart";
  pressKey(VK_F8);
  EXPECT_TRUE(waitForVisible(false)) << "F8 does not hide the menu after the restart";
}

}  // namespace
