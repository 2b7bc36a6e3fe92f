// A save killed at any moment: a program saves the settings in a loop through
// the add-on's own save code and is ended by TerminateProcess at random
// moments. After every kill the settings file must be one of the two complete
// documents the loop writes, and must load without an error box.
// VELLMARED_KILLS sets the number of kills (50 by default).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "save_loop_settings.h"
#include "settings/settings.h"
#include "settings_test_support.h"

using namespace SettingsTest;

namespace {

// The path ends without a backslash, so callers add their own. The loop program is looked up
// beside the test's executable, whatever the current directory is.
std::wstring executableFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring full = path;
  return full.substr(0, full.find_last_of(L'\\'));
}

std::string readFile(const std::wstring& file) {
  // Binary mode keeps every byte as stored, so documents can be compared exactly. A file that
  // cannot be opened reads as an empty string.
  std::ifstream in(file.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int killCount() {
  const char* text = std::getenv("VELLMARED_KILLS");
  // atoi gives 0 for text that is no number, so an unset variable, "abc", "0" and "-3" all lead to
  // 50, while "200" gives 200.
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 50;
}

// RemoveDirectoryW removes only an empty folder, so the order is files, inner folder, outer
// folder. Failures are ignored, which lets it run when nothing is there yet.
void removeFolder(const std::wstring& folder) {
  for (const wchar_t* name : {L"VellmarEd.xml", L"VellmarEd.xml.saving"})
    DeleteFileW((folder + L"\\VellmarEd\\" + name).c_str());
  RemoveDirectoryW((folder + L"\\VellmarEd").c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

TEST(SettingsKill, EveryKillLeavesTheOldOrTheNewCompleteDocument) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"vellmared-kill-" + std::to_wstring(GetCurrentProcessId());
  // Process ids are reused, so a folder left by an earlier run may bear this name, and
  // CreateDirectoryW fails on an existing folder.
  removeFolder(folder);
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(Settings::setSettingsFolder(folder));
  captureBoxes();

  // The two documents, as the save code writes them.
  Settings::settingsType = SaveLoop::second();
  ASSERT_TRUE(Settings::saveSettings());
  const std::string secondDocument = readFile(Settings::settingsFilePath);
  Settings::settingsType = SaveLoop::first();
  ASSERT_TRUE(Settings::saveSettings());
  const std::string firstDocument = readFile(Settings::settingsFilePath);
  // Were the two equal, a match below could not tell which save the file came from.
  ASSERT_NE(firstDocument, secondDocument);

  const std::wstring eventName = L"vellmared-save-loop-" + std::to_wstring(GetCurrentProcessId());
  // A manual-reset event, not yet set. It has to exist before the program starts, because the
  // program only opens it and exits with 1 if it cannot.
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_NE(ready, nullptr);
  const std::wstring program = executableFolder() + L"\\settings_save_loop.exe";
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 40000);

  const int kills = killCount();
  int leftFirst = 0, leftSecond = 0, leftTemporary = 0;
  for (int kill = 0; kill < kills; ++kill) {
    // The event stays set after a wait, so without this the next round would take the previous
    // round's signal for its own.
    ResetEvent(ready);
    std::wstring commandLine = L"\"" + program + L"\" \"" + folder + L"\" " + eventName;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << "cannot start " << std::string(program.begin(), program.end());
    const HANDLE started[2] = {ready, process.hProcess};
    // Waiting on the process as well ends the wait early if it exits before its first save.
    const DWORD waited = WaitForMultipleObjects(2, started, FALSE, 20000);
    if (waited == WAIT_OBJECT_0) {
      // A random moment within the next saves, to the microsecond.
      LARGE_INTEGER frequency, now, end;
      QueryPerformanceFrequency(&frequency);
      QueryPerformanceCounter(&now);
      // Multiplying before dividing keeps the precision: at 10,000,000 ticks a second, a delay of
      // 12,345 gives 123,450 ticks.
      end.QuadPart = now.QuadPart + frequency.QuadPart * delayUs(random) / 1000000;
      // Sleeps while more than 2 ms remain, then spins, since Sleep is too coarse for the last
      // stretch.
      while (QueryPerformanceCounter(&now), now.QuadPart < end.QuadPart)
        if (end.QuadPart - now.QuadPart > frequency.QuadPart / 500)
          Sleep(1);
      // A process that has already ended keeps its own exit code, which the check below then
      // reports.
      TerminateProcess(process.hProcess, SaveLoop::killedExitCode);
    } else {
      TerminateProcess(process.hProcess, 1);
    }
    // TerminateProcess returns before the process is gone, so the exit code and the file are read
    // only after this wait.
    WaitForSingleObject(process.hProcess, 20000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "kill " << kill << ": the save loop never completed its first save";
    ASSERT_EQ(exitCode, SaveLoop::killedExitCode) << "kill " << kill << ": the save loop ended by itself";

    const std::string left = readFile(Settings::settingsFilePath);
    const bool isFirst = left == firstDocument;
    ASSERT_TRUE(isFirst || left == secondDocument)
        << "kill " << kill << ": the settings file is neither document (" << left.size() << " bytes)";
    (isFirst ? leftFirst : leftSecond) += 1;
    if (GetFileAttributesW((Settings::settingsFilePath + L".saving").c_str()) != INVALID_FILE_ATTRIBUTES)
      ++leftTemporary;

    // Emptied first, so that the presets counted below must come from the file and not from an
    // earlier round.
    Settings::settingsType = Settings::SettingsType{};
    clearBoxes();
    ASSERT_TRUE(Settings::loadSettings()) << "kill " << kill;
    ASSERT_TRUE(boxes.empty()) << "kill " << kill << ": " << boxes[0].text;
    ASSERT_EQ(Settings::settingsType.CarConfigurationPresets.size(),
              (isFirst ? SaveLoop::first() : SaveLoop::second()).CarConfigurationPresets.size())
        << "kill " << kill;
  }
  CloseHandle(ready);
  std::printf("%d kills: the first document left %d times, the second %d times; "
              "a temporary file was left %d times\n",
              kills, leftFirst, leftSecond, leftTemporary);
  removeFolder(folder);
}
