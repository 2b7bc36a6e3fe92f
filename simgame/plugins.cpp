// Loads the plug-ins (*.asi) of a folder as an ASI loader does at start.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "joystick.h"

namespace simgame::detail {
namespace {

// Turns a folder setting into an absolute path, lists the plug-in names in that folder and loads
// them one by one. An empty setting means the running executable's folder. The list holds bare
// file names, so loadPlugin needs the same folder again.
bool hasAsiExtension(const char* name) {
  // The length test rejects a bare ".asi" and keeps the subtraction inside the string.
  const std::size_t length = std::strlen(name);
  return length > 4 && _stricmp(name + length - 4, ".asi") == 0;
}

std::string executableFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  const std::size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

}  // namespace

std::string resolvePluginFolder(const std::string& folder) {
  const std::string given = folder.empty() ? executableFolder() : folder;
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(given.c_str(), MAX_PATH, full, nullptr);
  // A result of MAX_PATH or more is the size needed, with no path written to the buffer, so the
  // given folder is kept.
  return length == 0 || length >= MAX_PATH ? given : std::string(full, length);
}

std::vector<std::string> pluginFiles(const std::string& folder) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*.asi").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    // The wildcard can also match longer extensions through short 8.3 names, hence the second
    // check.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && hasAsiExtension(found.cFileName))
      files.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // Search order depends on the file system; sorting without regard to case puts "a.asi" before
  // "B.asi" everywhere.
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) < 0; });
  return files;
}

bool isHookHost(const std::string& fileName) { return _stricmp(fileName.c_str(), hookHostFileName) == 0; }

// A loaded plug-in reads its game controller from the virtual one.
bool loadPlugin(const std::string& folder, const std::string& fileName) {
  // The plug-in's DllMain runs inside this call, before its imports are connected.
  const HMODULE plugin = LoadLibraryA((folder + "\\" + fileName).c_str());
  joystick::connectImports(plugin);
  return plugin != nullptr;
}

}  // namespace simgame::detail
