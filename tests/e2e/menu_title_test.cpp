// The version in the main window's title line: "v" and the major and minor
// numbers of the tree's VERSION file, the same file the plug-in's version
// resource and the release archive take theirs from.
#include <fstream>
#include <string>

#include "game_test.h"

namespace {

using e2e::GameTest;

// "v1.0" for a VERSION file holding 1.0.0.
std::string titleVersionOfTree() {
  std::ifstream file(VELLMARED_VERSION_FILE);
  std::string version;
  std::getline(file, version);
  const std::size_t minorEnd = version.find('.', version.find('.') + 1);
  return minorEnd == std::string::npos ? "(VERSION holds \"" + version + "\")" : "v" + version.substr(0, minorEnd);
}

TEST_F(GameTest, TheTitleShowsTheMajorAndMinorVersionOfTheTree) {
  const std::string expected = titleVersionOfTree();
  ASSERT_EQ(expected.rfind("v", 0), 0u) << expected;
  startGame(e2e::settingsDocument(false));
  waitForAddOn();
  std::string titleLine;
  ASSERT_TRUE(simgame::waitUntil([&] {
    const std::string text = frameText();
    titleLine = text.substr(0, text.find_first_of("\r\n"));
    return titleLine.find("Vellmar") != std::string::npos;
  })) << frameText();
  EXPECT_EQ(titleLine.substr(titleLine.rfind(' ') + 1), expected) << "title line: " << titleLine;
}

}  // namespace
