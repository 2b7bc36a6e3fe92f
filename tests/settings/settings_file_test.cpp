// The settings file on disk: first runs, files in the way, read-only and
// unreadable files, and game folders with any characters in their path.
// Each case works in a fresh folder of its own, made the working directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings/settings_document.h"
#include "settings_test_support.h"

using namespace SettingsTest;

namespace {

// Puts a carriage return before each line feed, so "a\nb" (3 characters) becomes "a\r\nb" (4). The
// input must hold bare line feeds: text that already has CR LF would come out as CR CR LF.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// Works depth first, because RemoveDirectoryW removes only empty folders. Results are ignored: for
// a path that does not exist the search fails, the removal fails too, and nothing happens, which
// lets useFolderNamed call this before the folder has been made.
void removeTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..")
        continue;
      const std::wstring child = path + L"\\" + name;
      // DeleteFileW refuses read-only files, and one case here makes the settings file read-only.
      // The directory test below uses the attributes recorded by the search, so clearing them on
      // disk does not affect it.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(child);
      else
        DeleteFileW(child.c_str());
    } while (FindNextFileW(search, &found));
    // The search holds a handle to the folder, so it is closed before the folder itself is
    // removed.
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t buffer[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, buffer);
    // Must be stored before useFolderNamed changes the working directory. On this first call
    // folder is still empty, so no earlier folder is cleaned up.
    original = buffer;
    useFolderNamed(L"vellmared-settings");
  }

  void TearDown() override {
    Settings::fileSystemSteps = realSteps;
    // Windows does not remove a directory that is a process's working directory, so the process
    // leaves the folder before the tree is deleted.
    SetCurrentDirectoryW(original.c_str());
    if (!folder.empty())
      removeTree(folder);
  }

  // A fresh working directory under the temporary folder.
  void useFolderNamed(const std::wstring& name) {
    // On a second call within one case, the previous folder is removed here, because the
    // assignment to folder below overwrites the only record of its path.
    if (!folder.empty()) {
      SetCurrentDirectoryW(original.c_str());
      removeTree(folder);
    }
    wchar_t buffer[MAX_PATH];
    GetTempPathW(MAX_PATH, buffer);
    // GetTempPathW ends its result with a backslash, so none is added before the name. The process
    // id keeps test processes that run at the same time out of each other's folders.
    folder = std::wstring(buffer) + name + L"-" + std::to_wstring(GetCurrentProcessId());
    // Clears what an interrupted run with the same process id may have left, since
    // CreateDirectoryW fails if the folder exists.
    removeTree(folder);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    // The library keeps its paths in globals, so changing the working directory alone would not
    // move them. They are set again for each new folder.
    ASSERT_TRUE(Settings::setSettingsFolder(folder));
    // Settings live in a global as well, so the values of the previous case or loop pass are
    // replaced by the defaults.
    Settings::settingsType = Settings::SettingsType{};
    Settings::fileSystemSteps = realSteps;
    captureBoxes();
  }

  std::wstring path(const std::wstring& relative) const { return folder + L"\\" + relative; }

  // Binary mode keeps the carriage returns, which a text stream on Windows would drop, so
  // comparisons see the exact bytes. A file that cannot be opened reads as an empty string.
  static std::string read(const std::wstring& file) {
    std::ifstream in(file.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Binary mode writes the bytes as given, so callers add CR LF themselves through withCrLf. An
  // existing file is replaced, and the stream closes on return, so the file is complete before the
  // library looks at it.
  static void write(const std::wstring& file, const std::string& contents) {
    std::ofstream out(file.c_str(), std::ios::binary);
    out << contents;
  }

  // Folders count as well as files, and a failed query for whatever reason reads as "does not
  // exist".
  static bool exists(const std::wstring& file) { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // The names in the settings folder.
  std::set<std::wstring> settingsFolderNames() const {
    // A set makes comparisons independent of the order in which the file system lists names. A
    // missing folder gives an empty set, and comparing the whole set also catches leftover files
    // that a case does not name.
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(path(L"VellmarEd\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
      return names;
    do {
      if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
        names.insert(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  void writeSettingsFile(const std::string& document) {
    // The result is ignored because the folder may already be there. If it could not be made, the
    // write below would fail without notice and the case's own checks would show it.
    CreateDirectoryW(path(L"VellmarEd").c_str(), nullptr);
    write(path(L"VellmarEd\\VellmarEd.xml"), document);
  }

  std::wstring original;
  // Empty until the first useFolderNamed, which is how that method and TearDown know whether there
  // is a tree to remove.
  std::wstring folder;
  // Copied when the fixture object is built, before SetUp runs. GoogleTest builds a new fixture
  // for each case, so this holds the real steps only because TearDown puts them back.
  const Settings::FileSystemSteps realSteps = Settings::fileSystemSteps;
};

// Stand-ins for the two steps a save's safety rests on.
std::vector<std::string> stepsSeen;  // "flush <size of the file>", "move <from> -> <to>"

// Returns what follows the last backslash: "C:\x\VellmarEd.xml" gives "VellmarEd.xml". Without a
// backslash, find_last_of returns npos, adding 1 wraps to 0, and the whole string is kept. The
// cast keeps one byte per character, which suits the plain ASCII names compared here.
std::string fileName(const wchar_t* path) {
  const std::wstring full = path;
  std::string name;
  for (const wchar_t c : full.substr(full.find_last_of(L'\\') + 1))
    name += static_cast<char>(c);
  return name;
}

int __stdcall recordingFlush(void* handle) {
  LARGE_INTEGER size{};
  // The size is taken at the moment of the flush, so a flush made before all the data was written
  // would be recorded with a smaller number than the test expects.
  GetFileSizeEx(handle, &size);
  stepsSeen.push_back("flush " + std::to_string(size.QuadPart));
  return FlushFileBuffers(handle);
}

int __stdcall recordingMove(const wchar_t* from, const wchar_t* to, unsigned long flags) {
  // Recorded before the real move is tried, so a move that fails still shows up in the list.
  stepsSeen.push_back("move " + fileName(from) + " -> " + fileName(to));
  return MoveFileExW(from, to, flags);
}

int __stdcall failingFlush(void*) {
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

// Fails to flush the copy of an unreadable file; other flushes work.
int __stdcall failingFlushOfTheCopy(void* handle) {
  wchar_t name[MAX_PATH] = {};
  // The flush step receives only a handle, so the file's name has to be recovered from it to tell
  // the copy from the new settings file. Both are flushed in the same save.
  GetFinalPathNameByHandleW(handle, name, MAX_PATH, 0);
  // A substring match, so numbered copies such as VellmarEd.xml.unreadable.2 are caught too.
  if (std::wstring(name).find(L".unreadable") != std::wstring::npos) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return FlushFileBuffers(handle);
}

// Fails to put anything in the settings file's place; other moves work.
int __stdcall failingMoveOntoTheSettingsFile(const wchar_t* from, const wchar_t* to, unsigned long flags) {
  // Only the destination is compared, so a move away from the settings file would still go
  // through.
  if (fileName(to) == "VellmarEd.xml") {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return MoveFileExW(from, to, flags);
}

// Asking for the settings file's attributes fails with this error; every
// other path is asked as usual.
DWORD attributesError = ERROR_SUCCESS;
unsigned long __stdcall failingSettingsFileAttributes(const wchar_t* path) {
  if (fileName(path) != "VellmarEd.xml")
    return GetFileAttributesW(path);
  SetLastError(attributesError);
  return INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST_F(SettingsFile, PathsLieUnderTheWorkingDirectory) {
  EXPECT_EQ(Settings::settingsFolderPath, folder + L"\\VellmarEd");
  EXPECT_EQ(Settings::settingsFilePath, folder + L"\\VellmarEd\\VellmarEd.xml");
}

TEST_F(SettingsFile, AFirstRunCreatesTheFolderAndWritesTheDefaults) {
  EXPECT_TRUE(Settings::loadSettings());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), withCrLf(defaultDocument));
  // The exact set shows that the save which wrote the defaults left no VellmarEd.xml.saving
  // behind.
  EXPECT_EQ(settingsFolderNames(), std::set<std::wstring>{L"VellmarEd.xml"});
}

TEST_F(SettingsFile, AFolderWithoutFileGetsTheDefaultsAndKeepsItsOtherFiles) {
  CreateDirectoryW(path(L"VellmarEd").c_str(), nullptr);
  write(path(L"VellmarEd\\notes.txt"), "mine");
  EXPECT_TRUE(Settings::loadSettings());
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), withCrLf(defaultDocument));
  EXPECT_EQ(read(path(L"VellmarEd\\notes.txt")), "mine");
}

TEST_F(SettingsFile, SavesTheGripExampleWithCrLfLineBreaks) {
  Settings::settingsType = gripExampleSettings();
  EXPECT_TRUE(Settings::saveSettings());
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), withCrLf(gripExampleDocument));

  // Resets memory after the save, so the values checked below can only have come from the file.
  Settings::settingsType = Settings::SettingsType{};
  EXPECT_TRUE(Settings::loadSettings());
  EXPECT_FALSE(Settings::settingsType.isFirstTimeUser);
  // 2.5 is exact in binary, so comparing floats for equality holds after the trip through text.
  EXPECT_EQ(Settings::settingsType.CarConfigurationPresets.at("Grip").PhysicsTuning.Handling, 2.5f);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsFile, AFileNamedLikeTheFolderFailsEverySaveButNotTheLoad) {
  // A plain file now occupies the name the folder needs, so the folder cannot be created. The load
  // still returns true: no settings file was found, the defaults in memory are valid, and only
  // writing them failed, which the box reports.
  write(path(L"VellmarEd"), "in the way");
  EXPECT_TRUE(Settings::loadSettings());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error during saving settings.");
  EXPECT_NE(boxes[0].text.find("Could not create the settings folder"), std::string::npos) << boxes[0].text;

  // Emptied so that the explicit save has to raise a box of its own, not rely on the one from the
  // load.
  clearBoxes();
  EXPECT_FALSE(Settings::saveSettings());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error during saving settings.");
  EXPECT_EQ(read(path(L"VellmarEd")), "in the way");
}

TEST_F(SettingsFile, AReadOnlyFileLoadsAndEverySaveReportsThatItLeftTheFileAlone) {
  const std::string document = withCrLf(gripExampleDocument);
  writeSettingsFile(document);
  SetFileAttributesW(path(L"VellmarEd\\VellmarEd.xml").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(Settings::loadSettings());
  EXPECT_FALSE(Settings::settingsType.isFirstTimeUser);
  EXPECT_TRUE(boxes.empty());

  // Indexing the map creates a preset called "New", so memory now differs from the file. Had the
  // save gone through, the byte comparison below would fail.
  Settings::settingsType.CarConfigurationPresets["New"];
  EXPECT_FALSE(Settings::saveSettings());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error during saving settings.");
  EXPECT_NE(boxes[0].text.find("Could not replace the settings file"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), document);
  EXPECT_EQ(settingsFolderNames(), std::set<std::wstring>{L"VellmarEd.xml"});  // no temporary file left
}

TEST_F(SettingsFile, ASaveReplacesTheFileWithoutLeavingATemporaryFile) {
  writeSettingsFile(withCrLf(defaultDocument));
  Settings::settingsType = gripExampleSettings();
  EXPECT_TRUE(Settings::saveSettings());
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), withCrLf(gripExampleDocument));
  EXPECT_EQ(settingsFolderNames(), std::set<std::wstring>{L"VellmarEd.xml"});
}

TEST_F(SettingsFile, ATruncatedFileLeavesTheDefaultsAndIsKeptByTheNextSave) {
  const std::string example = withCrLf(gripExampleDocument);
  // Cutting the document in half leaves its root element unclosed, so it no longer parses.
  const std::string truncated = example.substr(0, example.size() / 2);
  writeSettingsFile(truncated);
  EXPECT_FALSE(Settings::loadSettings());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "XML Parsing failed - likely due to invalid characters or invalid naming");
  EXPECT_EQ(boxes[0].caption, "Error during loading settings.");
  EXPECT_TRUE(Settings::settingsType.isFirstTimeUser);
  EXPECT_TRUE(Settings::settingsType.CarConfigurationPresets.empty());

  Settings::settingsType.isFirstTimeUser = false;  // as the main menu does after the user guide
  EXPECT_TRUE(Settings::saveSettings());
  // The copy must hold the damaged bytes exactly as they were, since they may be all that is left
  // of the user's settings.
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml.unreadable")), truncated);
  EXPECT_EQ(Settings::settingsType.isFirstTimeUser, false);
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")).find("<isFirstTimeUser>false<") != std::string::npos, true);

  // Only the file that failed is kept: later saves replace the file in place.
  EXPECT_TRUE(Settings::saveSettings());
  // Had the second save still taken the file for unreadable, a copy named
  // VellmarEd.xml.unreadable.2 would appear here.
  EXPECT_EQ(settingsFolderNames(), (std::set<std::wstring>{L"VellmarEd.xml", L"VellmarEd.xml.unreadable"}));
}

TEST_F(SettingsFile, AnUnreadableFileIsKeptUnderTheNextFreeNumber) {
  // Well-formed XML, but nearly all fields are missing, so the load fails on its content rather
  // than its syntax.
  writeSettingsFile("<VellmarEd><Settings><isFirstTimeUser>false</isFirstTimeUser></Settings></VellmarEd>");
  // The first copy carries no number and the second ends in .2, so with both names taken the next
  // free one is .3. Neither existing copy may be overwritten.
  write(path(L"VellmarEd\\VellmarEd.xml.unreadable"), "first");
  write(path(L"VellmarEd\\VellmarEd.xml.unreadable.2"), "second");
  EXPECT_FALSE(Settings::loadSettings());
  EXPECT_TRUE(Settings::saveSettings());
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml.unreadable")), "first");
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml.unreadable.2")), "second");
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml.unreadable.3")),
            "<VellmarEd><Settings><isFirstTimeUser>false</isFirstTimeUser></Settings></VellmarEd>");
}

TEST_F(SettingsFile, AFileLackingAFieldKeepsWhatCameBeforeIt) {
  Settings::SettingsType written = gripExampleSettings();
  // A value other than the default, placed before the field that is removed, so its presence after
  // the failed load shows that earlier values were kept.
  written.Colours.HUDColourPresets["Night"].DrawGradients = true;
  writeSettingsFile(withCrLf(replaced(Settings::writeSettingsDocument(written),
                                      "<PauseGameplayOnFocusLoss>true</PauseGameplayOnFocusLoss>", "")));
  EXPECT_FALSE(Settings::loadSettings());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "XML Parsing failed - provided NVP (PauseGameplayOnFocusLoss) not found");
  EXPECT_EQ(boxes[0].caption, "Error during loading settings.");
  EXPECT_FALSE(Settings::settingsType.isFirstTimeUser);
  EXPECT_TRUE(Settings::settingsType.Colours.HUDColourPresets.at("Night").DrawGradients);
  EXPECT_TRUE(Settings::settingsType.GameModificationPreferences.WindowedModePreferences.DisableWindowsMouse);
  // The file does hold the "Grip" preset, but car presets are read after the missing field, so the
  // load ends before it reaches them.
  EXPECT_TRUE(Settings::settingsType.CarConfigurationPresets.empty());
}

TEST_F(SettingsFile, AValueThatIsNotANumberEndsTheLoadThroughTheBox) {
  // The pattern includes the opening tag and the next bracket, so only a Mass of exactly 1500 is
  // changed and not the same digits elsewhere.
  writeSettingsFile(withCrLf(replaced(gripExampleDocument, "<Mass>1500<", "<Mass>heavy<")));
  EXPECT_FALSE(Settings::loadSettings());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "XML Parsing failed - the value of (Mass) is not a number");
  EXPECT_EQ(boxes[0].caption, "Error during loading settings.");
  EXPECT_FALSE(Settings::settingsType.isFirstTimeUser);  // read before the error
}

TEST_F(SettingsFile, APresetWithAnUnstorableNameIsLeftOutAndNamed) {
  Settings::settingsType = gripExampleSettings();
  // Presets are stored as elements named after them, and a space or angle bracket cannot be part
  // of an element name.
  Settings::settingsType.CameraPresets["NEAR <1>"];
  // False here does not mean that nothing was written: the file is saved without the preset, and
  // the result and the box report the omission.
  EXPECT_FALSE(Settings::saveSettings());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error during saving settings.");
  EXPECT_NE(boxes[0].text.find("camera preset \"NEAR <1>\""), std::string::npos) << boxes[0].text;
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), withCrLf(gripExampleDocument));
  EXPECT_EQ(Settings::settingsType.CameraPresets.count("NEAR <1>"), 1u);  // still in memory
}

TEST_F(SettingsFile, WorksInAGameFolderWithAnyCharactersInItsPath) {
  useFolderNamed(L"Spiel \u00dcbung \u6e38\u620f \u0418\u0433\u0440\u0430");
  Settings::settingsType = gripExampleSettings();
  EXPECT_TRUE(Settings::saveSettings());
  EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), withCrLf(gripExampleDocument));
  Settings::settingsType = Settings::SettingsType{};
  EXPECT_TRUE(Settings::loadSettings());
  EXPECT_FALSE(Settings::settingsType.isFirstTimeUser);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsFile, APathTooLongKeepsTheSettingsInMemoryAndWritesNothing) {
  // The name alone has 250 characters. With the separator and at least 20 for
  // "vellmared-settings-" and the process id, the path has 271 or more, past the 260 of MAX_PATH.
  // The folder is never created; only its length matters.
  const std::wstring deep = folder + L"\\" + std::wstring(250, L'd');
  EXPECT_FALSE(Settings::setSettingsFolder(deep));
  // A refused folder clears both paths instead of keeping the previous ones, so a later save
  // cannot land in the folder used before.
  EXPECT_TRUE(Settings::settingsFilePath.empty());
  EXPECT_TRUE(Settings::settingsFolderPath.empty());

  // The default is true, so false serves as a marker: a load that reset the settings would turn it
  // back.
  Settings::settingsType.isFirstTimeUser = false;
  EXPECT_FALSE(Settings::loadSettings());
  EXPECT_FALSE(Settings::settingsType.isFirstTimeUser);  // untouched
  EXPECT_FALSE(Settings::saveSettings());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Error during loading settings.");
  EXPECT_EQ(boxes[1].caption, "Error during saving settings.");
  EXPECT_FALSE(exists(path(L"VellmarEd")));
  EXPECT_FALSE(Settings::setSettingsFolder(L""));
}

// Uses no fixture, because SetUp would call setSettingsFolder and overwrite the very paths being
// checked.
TEST(SettingsPaths, AreFixedFromTheWorkingDirectoryWhenTheLibraryStarts) {
  wchar_t directory[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, directory), 0u);
  EXPECT_EQ(Settings::settingsFolderPath, std::wstring(directory) + L"\\VellmarEd");
  EXPECT_EQ(Settings::settingsFilePath, std::wstring(directory) + L"\\VellmarEd\\VellmarEd.xml");
}

// The new file, and the copy kept of an unreadable one, are complete and
// flushed before the new file takes the old one's place.
TEST_F(SettingsFile, TheNewFileIsCompleteAndFlushedBeforeItTakesThePlaceOfTheOld) {
  struct Case {
    const char* name;
    std::string old;
    bool unreadable;
  };
  const Case cases[] = {
      {"a readable file", withCrLf(defaultDocument), false},
      {"an unreadable file, kept", "<VellmarEd><Settings>", true},
  };
  for (const Case& c : cases) {
    useFolderNamed(L"vellmared-flushed");
    writeSettingsFile(c.old);
    EXPECT_EQ(Settings::loadSettings(), !c.unreadable) << c.name;
    // Set after the load, so the document written is the same for both cases whatever the load
    // left in memory. The library still has to remember that the load failed.
    Settings::settingsType = gripExampleSettings();
    // The list is a global that the fixture does not clear, so it still holds the steps of the
    // previous pass.
    stepsSeen.clear();
    Settings::fileSystemSteps = {recordingFlush, recordingMove};
    EXPECT_TRUE(Settings::saveSettings()) << c.name;
    const std::string document = withCrLf(gripExampleDocument);
    // The exact list fixes number, order and sizes. For the unreadable case,
    // "<VellmarEd><Settings>" is 11 + 10 = 21 bytes, so the expected steps are the flush of the
    // full new document, then "flush 21" for the copy, then a single move.
    std::vector<std::string> expected = {"flush " + std::to_string(document.size())};
    if (c.unreadable) expected.push_back("flush " + std::to_string(c.old.size()));
    expected.push_back("move VellmarEd.xml.saving -> VellmarEd.xml");
    EXPECT_EQ(stepsSeen, expected) << c.name;
    EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), document) << c.name;
    if (c.unreadable) {
      EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml.unreadable")), c.old) << c.name;
    }
  }
}

// Whatever step of a save fails, the settings file stays as it was, the
// failure is reported and no temporary file is left behind.
TEST_F(SettingsFile, ASaveThatFailsAtAnyStepLeavesTheOldFile) {
  struct Case {
    const char* name;
    bool unreadableBefore;  // the file failed to load first
    bool folderInTheWay;    // a folder named VellmarEd.xml.saving
    Settings::FileSystemSteps steps;
    const char* reported;
  };
  const Settings::FileSystemSteps real = realSteps;
  // The first case keeps the real steps, because the folder in the way causes the failure by
  // itself. The others replace one step and leave its partner real, so the reported text can be
  // tied to that step.
  const Case cases[] = {
      {"a folder where the temporary file goes", false, true, real, "Could not write the settings file"},
      {"the flush fails", false, false, {failingFlush, real.moveFile}, "Could not write the settings file"},
      {"the last move fails", false, false, {real.flushFile, failingMoveOntoTheSettingsFile},
       "Could not replace the settings file"},
      {"the last move fails after a failed load", true, false, {real.flushFile, failingMoveOntoTheSettingsFile},
       "Could not replace the settings file"},
      {"the copy of the unreadable file cannot be flushed", true, false, {failingFlushOfTheCopy, real.moveFile},
       "Could not keep the unreadable settings file"},
  };
  for (const Case& c : cases) {
    useFolderNamed(L"vellmared-failing-save");
    const std::string old = c.unreadableBefore ? std::string("<VellmarEd><Settings>") : withCrLf(defaultDocument);
    writeSettingsFile(old);
    if (c.folderInTheWay) {
      ASSERT_TRUE(CreateDirectoryW(path(L"VellmarEd\\VellmarEd.xml.saving").c_str(), nullptr));
    }
    EXPECT_EQ(Settings::loadSettings(), !c.unreadableBefore) << c.name;
    // A failed load has raised its own box, which must go before the single box of the save can be
    // counted.
    clearBoxes();

    Settings::settingsType = gripExampleSettings();
    Settings::fileSystemSteps = c.steps;
    EXPECT_FALSE(Settings::saveSettings()) << c.name;
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].caption, "Error during saving settings.") << c.name;
    EXPECT_NE(boxes[0].text.find(c.reported), std::string::npos) << c.name << ": " << boxes[0].text;
    EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), old) << c.name;
    const std::set<std::wstring> names = settingsFolderNames();
    // The temporary file must be gone after a failed save, but a folder of that name was there
    // before the save and must survive the clean-up.
    EXPECT_EQ(names.count(L"VellmarEd.xml.saving"), c.folderInTheWay ? 1u : 0u) << c.name;
    EXPECT_TRUE(!c.folderInTheWay || GetFileAttributesW(path(L"VellmarEd\\VellmarEd.xml.saving").c_str()) &
                                         FILE_ATTRIBUTE_DIRECTORY)
        << c.name << ": the folder in the way was not left alone";

    // Once the step works again, the next save goes through.
    Settings::fileSystemSteps = realSteps;
    // This obstacle lies on disk and not in the steps, so restoring the real steps does not remove
    // it.
    if (c.folderInTheWay)
      RemoveDirectoryW(path(L"VellmarEd\\VellmarEd.xml.saving").c_str());
    clearBoxes();
    EXPECT_TRUE(Settings::saveSettings()) << c.name;
    EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), withCrLf(gripExampleDocument)) << c.name;
    // The failed save must not cancel the duty to keep the unreadable file: its bytes are still
    // found beside the new file once a save succeeds.
    if (c.unreadableBefore) {
      EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml.unreadable")), old) << c.name;
    }
  }
}

// A file that is there while its attributes cannot be read for a moment is
// an unreadable file, never a first run: nothing replaces it while the
// failure lasts, and the first save after it keeps a copy. Only "not found"
// answers start a first run.
TEST_F(SettingsFile, AFileWhoseAttributesCannotBeReadIsKeptNotTakenForMissing) {
  struct Case {
    const char* name;
    DWORD error;
    bool firstRun;
  };
  const Case cases[] = {
      {"access denied", ERROR_ACCESS_DENIED, false},
      {"delete pending", ERROR_DELETE_PENDING, false},
      {"network path gone", ERROR_BAD_NETPATH, false},
      {"file not found", ERROR_FILE_NOT_FOUND, true},
      {"path not found", ERROR_PATH_NOT_FOUND, true},
  };
  for (const Case& c : cases) {
    useFolderNamed(L"vellmared-attributes");
    const std::string players = withCrLf(gripExampleDocument);
    writeSettingsFile(players);
    attributesError = c.error;
    Settings::fileSystemSteps.fileAttributes = failingSettingsFileAttributes;

    EXPECT_EQ(Settings::loadSettings(), c.firstRun) << c.name;
    if (c.firstRun) {
      EXPECT_TRUE(boxes.empty()) << c.name;
      // The file was on disk all along, yet it is replaced by the defaults. The library goes by
      // the answer it gets, which is why it matters so much which errors count as "not found".
      EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), withCrLf(defaultDocument)) << c.name;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].caption, "Error during loading settings.") << c.name;
    EXPECT_NE(boxes[0].text.find("Could not read the settings file"), std::string::npos) << c.name << ": " << boxes[0].text;
    EXPECT_TRUE(Settings::settingsType.isFirstTimeUser) << c.name << ": the defaults stay";

    // The main menu saves after the user guide while the failure lasts: the
    // save fails and the player's file stays.
    clearBoxes();
    Settings::settingsType.isFirstTimeUser = false;
    EXPECT_FALSE(Settings::saveSettings()) << c.name;
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_NE(boxes[0].text.find("Could not replace the settings file"), std::string::npos) << c.name << ": " << boxes[0].text;
    EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml")), players) << c.name;
    // Neither a copy nor a temporary file remains, so repeated saves during a lasting failure do
    // not fill the folder.
    EXPECT_EQ(settingsFolderNames(), std::set<std::wstring>{L"VellmarEd.xml"}) << c.name;

    // The failure passes: the next save keeps the player's file beside the new one.
    Settings::fileSystemSteps = realSteps;
    clearBoxes();
    EXPECT_TRUE(Settings::saveSettings()) << c.name;
    EXPECT_TRUE(boxes.empty()) << c.name;
    EXPECT_EQ(read(path(L"VellmarEd\\VellmarEd.xml.unreadable")), players) << c.name;
    // The new file carries the value set in memory during the failure, so the choice made then is
    // not lost.
    EXPECT_NE(read(path(L"VellmarEd\\VellmarEd.xml")).find("<isFirstTimeUser>false<"), std::string::npos) << c.name;
  }
}

// A preset whose name the file cannot hold is named in one box, at the first
// save that leaves it out; later saves of other pages stay quiet about it,
// and a second such preset gets its own box.
TEST_F(SettingsFile, APresetLeftOutIsReportedOncePerSession) {
  Settings::settingsType = gripExampleSettings();
  Settings::settingsType.CameraPresets["NEAR <1>"];
  EXPECT_FALSE(Settings::saveSettings());
  ASSERT_EQ(boxes.size(), 1u);

  clearBoxes();
  Settings::settingsType.CarConfigurationPresets["Drift"].Mass = 1200.0f;
  // True although "NEAR <1>" is still left out of the file: an omission already reported no longer
  // counts as a failure.
  EXPECT_TRUE(Settings::saveSettings());
  // GoogleTest evaluates the streamed message only when the check fails, and then there is at
  // least one box, so boxes[0] is not read from an empty list.
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  EXPECT_NE(read(path(L"VellmarEd\\VellmarEd.xml")).find("<Drift>"), std::string::npos);

  Settings::settingsType.CameraPresets["FAR <2>"];
  EXPECT_FALSE(Settings::saveSettings());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("camera preset \"FAR <2>\""), std::string::npos) << boxes[0].text;
  // Both presets are missing from this save, but the box names only the one not reported before.
  EXPECT_EQ(boxes[0].text.find("NEAR <1>"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(Settings::settingsType.CameraPresets.count("NEAR <1>"), 1u);  // still in memory
}
