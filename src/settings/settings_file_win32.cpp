// The settings file on Windows: where it lives, reading it, and replacing it
// in one step. Paths are wide-character strings throughout, so a game folder
// whose path holds any characters works.
//
// Index
//   [SECTION] Paths           fixed from the working directory at initialisation
//   [SECTION] Messages        the error box and the texts of file system errors
//   [SECTION] File system     reading, folder creation, replacing the file
//   [SECTION] Load and save
#include <windows.h>

#include <set>
#include <string>
#include <utility>

#include "settings/settings.h"
#include "settings/settings_document.h"

namespace Settings {

//-----------------------------------------------------------------------------
// [SECTION] Paths
//-----------------------------------------------------------------------------

std::wstring settingsFolderPath;
std::wstring settingsFilePath;

namespace {

const wchar_t* const folderName = L"\\VellmarEd";
const wchar_t* const fileName = L"\\VellmarEd.xml";
const wchar_t* const temporarySuffix = L".saving";
const wchar_t* const unreadableSuffix = L".unreadable";

// CreateDirectoryW takes at most MAX_PATH - 12 characters; the other calls
// MAX_PATH - 1. The longest file name used is the numbered unreadable copy.
constexpr std::size_t maxFolderPathLength = MAX_PATH - 12 - 1;
constexpr std::size_t maxFilePathLength = MAX_PATH - 1 - 16;

std::wstring currentWorkingDirectory() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0)
    return {};
  std::wstring directory(length, L'\0');
  const DWORD written = GetCurrentDirectoryW(length, directory.data());
  if (written == 0 || written >= length)
    return {};
  directory.resize(written);
  return directory;
}

// True when a settings file was there but could not be read: the next save
// keeps it under another name before replacing it.
bool settingsFileUnreadable = false;

// The presets left out of the file that a box has named in this session;
// each is named once, not at every later save.
std::set<std::string> reportedLeftOutPresets;

}  // namespace

bool setSettingsFolder(const std::wstring& workingDirectory) {
  settingsFolderPath.clear();
  settingsFilePath.clear();
  settingsFileUnreadable = false;
  reportedLeftOutPresets.clear();
  if (workingDirectory.empty())
    return false;
  std::wstring folder = workingDirectory;
  if (folder.back() == L'\\' || folder.back() == L'/')
    folder.pop_back();  // a drive's root ends in a separator
  folder += folderName;
  const std::wstring file = folder + fileName;
  if (folder.size() > maxFolderPathLength || file.size() > maxFilePathLength)
    return false;
  settingsFolderPath = folder;
  settingsFilePath = file;
  return true;
}

namespace {
// Runs while the library is initialised: nothing may escape it.
bool fixSettingsFolder() noexcept {
  try {
    return setSettingsFolder(currentWorkingDirectory());
  } catch (...) {
    settingsFolderPath.clear();
    settingsFilePath.clear();
    return false;
  }
}
[[maybe_unused]] const bool settingsFolderFixed = fixSettingsFolder();
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Messages
//-----------------------------------------------------------------------------

namespace {

void messageBox(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_OK);
}

// A path as the message box shows it, in the system's code page.
std::string displayPath(const std::wstring& path) {
  const int size = WideCharToMultiByte(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), nullptr, 0,
                                       nullptr, nullptr);
  if (size <= 0)
    return "?";
  std::string text(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), text.data(), size, nullptr,
                      nullptr);
  return text;
}

// "Could not <what> <path>: <the system's text for the error>".
[[noreturn]] void throwFileError(const char* what, const std::wstring& path, DWORD error) {
  char* systemText = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<char*>(&systemText), 0, nullptr);
  std::string reason = length > 0 ? std::string(systemText, length) : "error " + std::to_string(error);
  if (systemText != nullptr)
    LocalFree(systemText);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  throw SettingsError(std::string("Could not ") + what + " " + displayPath(path) + ": " + reason + ".");
}

void requireSettingsPaths() {
  if (settingsFilePath.empty())
    throw SettingsError(
        "The settings cannot be kept: the game folder could not be determined or its path is too long. "
        "Changes stay in effect until the game ends.");
}

}  // namespace

MessageBoxFunction showMessageBox = messageBox;

unsigned long __stdcall systemFileAttributes(const wchar_t* path) { return GetFileAttributesW(path); }

FileSystemSteps fileSystemSteps = {FlushFileBuffers, MoveFileExW, systemFileAttributes};

//-----------------------------------------------------------------------------
// [SECTION] File system
//-----------------------------------------------------------------------------

namespace {

bool pathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

enum class SettingsFileState { missing, present, readOnly };

// Whether the settings file is there. Only "file not found" and "path not
// found" mean that it is not; any other failure to ask (access denied, a
// delete pending while a scanner or a sync tool holds the file, a network
// error) is an error of the step `what`, so a file that is there is never
// taken for missing and replaced without a copy.
SettingsFileState settingsFileState(const char* what) {
  const DWORD attributes = fileSystemSteps.fileAttributes(settingsFilePath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_READONLY) ? SettingsFileState::readOnly : SettingsFileState::present;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return SettingsFileState::missing;
  throwFileError(what, settingsFilePath, error);
}

// The largest settings file read: 8,000 presets of each kind, every value
// with all its 17 digits, take about 41 MB. A load holds the text, the
// parser's copy of it and the parsed tree at once, several times the file's
// size, in a 32-bit game's memory; a larger file is read as empty, which the
// reader reports.
constexpr LONGLONG maxSettingsFileSize = 64 * 1024 * 1024;

// The whole file; a file that cannot be opened or read is read as empty.
std::string readWholeFile(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {};
  std::string text;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart <= maxSettingsFileSize) {
    text.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!text.empty() && !ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr))
      read = 0;
    text.resize(read);
  }
  CloseHandle(file);
  return text;
}

// Creates the folder and any missing parents; an existing folder is fine, an
// existing file of that name is an error.
void createFolderWithParents(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      return;
    throwFileError("create the settings folder", folder, ERROR_ALREADY_EXISTS);
  }
  const std::size_t parentEnd = folder.find_last_of(L"\\/");
  if (parentEnd != std::wstring::npos && parentEnd > 0 && folder[parentEnd - 1] != L':' &&
      folder[parentEnd - 1] != L'\\')
    createFolderWithParents(folder.substr(0, parentEnd));
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    throwFileError("create the settings folder", folder, GetLastError());
}

// Writes the whole text to a new file and makes it durable before returning:
// the file is about to take the settings file's place, and a power cut soon
// after must find its contents on the disk, not a file of the new name that
// holds nothing. A name in the way that is not a file (a folder) fails the
// write and is left alone.
void writeNewFile(const std::wstring& path, const std::string& contents) {
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    throwFileError("write the settings file", path, GetLastError());
  DWORD written = 0;
  bool complete = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
                  written == contents.size();
  complete = complete && fileSystemSteps.flushFile(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!complete) {
    DeleteFileW(path.c_str());
    throwFileError("write the settings file", path, error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
  }
}

// Makes a copy's contents durable: the copy must be on the disk before the
// file it copies is replaced, or a power cut could leave neither.
void flushCopy(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool flushed = file != INVALID_HANDLE_VALUE && fileSystemSteps.flushFile(file);
  const DWORD error = GetLastError();
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  if (!flushed) {
    DeleteFileW(path.c_str());
    throwFileError("keep the unreadable settings file as", path, error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
  }
}

// Keeps a copy of the unreadable settings file, as "VellmarEd.xml.unreadable"
// or, when that is taken, the first free "VellmarEd.xml.unreadable.N". The
// file itself stays where it is until the new one replaces it in one step, so
// a save that fails at any point leaves it as it was.
void keepUnreadableFile() {
  for (int number = 1; number < 1000; ++number) {
    std::wstring keptPath = settingsFilePath + unreadableSuffix;
    if (number > 1)
      keptPath += L"." + std::to_wstring(number);
    if (pathExists(keptPath))
      continue;
    if (!CopyFileW(settingsFilePath.c_str(), keptPath.c_str(), TRUE))
      throwFileError("keep the unreadable settings file as", keptPath, GetLastError());
    flushCopy(keptPath);
    return;
  }
  throwFileError("keep the unreadable settings file", settingsFilePath, ERROR_FILE_EXISTS);
}

// Writes the whole text to a temporary file beside the settings file and then
// puts it in the settings file's place in one step, so the settings file is
// always either the old one or the new one.
void replaceSettingsFile(const std::string& contents) {
  const std::wstring temporaryPath = settingsFilePath + temporarySuffix;
  writeNewFile(temporaryPath, contents);
  try {
    // Windows refuses to replace a read-only file; say so the same way everywhere.
    const SettingsFileState state = settingsFileState("replace the settings file");
    if (state == SettingsFileState::readOnly)
      throwFileError("replace the settings file", settingsFilePath, ERROR_ACCESS_DENIED);
    if (settingsFileUnreadable && state != SettingsFileState::missing)
      keepUnreadableFile();
    settingsFileUnreadable = false;
    if (!fileSystemSteps.moveFile(temporaryPath.c_str(), settingsFilePath.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      throwFileError("replace the settings file", settingsFilePath, GetLastError());
  } catch (...) {
    DeleteFileW(temporaryPath.c_str());
    throw;
  }
}

// The presets left out of the file that no box has named yet in this
// session; they count as named from now on.
std::vector<std::string> newlyLeftOutPresets() {
  std::vector<std::string> presets;
  for (std::string& preset : unstorablePresets(settingsType))
    if (reportedLeftOutPresets.insert(preset).second)
      presets.push_back(std::move(preset));
  return presets;
}

std::string leftOutMessage(const std::vector<std::string>& presets) {
  std::string message = "These presets were not saved, because their names cannot be stored in the settings file:";
  for (const std::string& preset : presets)
    message += "\n" + preset;
  return message;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Load and save
//-----------------------------------------------------------------------------

bool loadSettings() {
  bool firstRun = false;
  std::string text;
  const bool found = runReportingErrors(loadErrorCaption, [&] {
    requireSettingsPaths();
    firstRun = settingsFileState("read the settings file") == SettingsFileState::missing;
    if (!firstRun)
      text = readWholeFile(settingsFilePath);
  });
  if (!found) {
    // A file that may be there but could not be asked for is kept by the next save.
    settingsFileUnreadable = true;
    return false;
  }
  if (firstRun) {
    saveSettings();  // the defaults, into a new folder and file
    return true;
  }
  settingsFileUnreadable = !loadSettingsText(text);
  return !settingsFileUnreadable;
}

bool saveSettings() {
  return runReportingErrors(saveErrorCaption, [] {
    requireSettingsPaths();
    createFolderWithParents(settingsFolderPath);
    // One buffer for every save: it keeps its storage, so a save in the
    // middle of a frame does not wait for fresh memory.
    static std::string document;
    writeSettingsDocument(settingsType, document, "\r\n");
    replaceSettingsFile(document);
    const std::vector<std::string> leftOut = newlyLeftOutPresets();
    if (!leftOut.empty())
      throw SettingsError(leftOutMessage(leftOut));
  });
}

}  // namespace Settings
